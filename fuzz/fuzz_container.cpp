// Walks a container the way the language manager does and looks entries up by name. A
// walk must end, its offsets must only grow, the stream must stand on each entry's data,
// and the lookup by name must agree with the walk. Then the language manager loads the
// same file.

#include "foundation/filesystem.h"
#include "foundation/languagemanager.h"

#include <QFile>
#include <QHash>
#include <QIODevice>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The container reads files, so every input becomes one; the runner starts us in a
    // scratch folder.
    const QString path = QStringLiteral("fuzz-container.bin");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        if (file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }

    tarvio::TFileSystem container(path, true, false);
    if (!container.FileStream())
        std::abort();

    QHash<QString, qint64> firstOffset;
    qint64 last = -1;
    int steps = 0;
    for (qint64 offset = container.FindFirst(); offset >= 0; offset = container.FindNext()) {
        // Every entry header takes at least 14 bytes, so more steps than bytes is a loop.
        if (offset <= last || ++steps > int(size) || container.FileStream()->pos() != offset
            || container.FilePosition() != offset || container.FileSize() < 0
            || container.FileInfo().FileName.isEmpty())
            std::abort();
        last = offset;
        if (!firstOffset.contains(container.FileInfo().FileName))
            firstOffset.insert(container.FileInfo().FileName, offset);
    }
    // After the end the walk stays ended.
    if (container.FindNext() >= 0 && steps > 0)
        std::abort();

    const tarvio::TFileSystem_FileInfo before = container.FileInfo();
    for (auto it = firstOffset.cbegin(); it != firstOffset.cend(); ++it) {
        if (container.GetStartPosition(it.key()) != it.value() || container.FileStream()->pos() != it.value())
            std::abort();
    }
    if (container.GetStartPosition(QString()) != -1)
        std::abort();
    if (container.FileInfo().DataPos != before.DataPos || container.FileInfo().FileSize != before.FileSize)
        std::abort();

    tarvio::TLanguageManager manager;
    if (!manager.LoadFromFileSystem(path, QStringLiteral("en_US")) || manager.Languages().Count() != steps)
        std::abort();
    return 0;
}
