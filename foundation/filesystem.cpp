#include "foundation/filesystem.h"

#include "foundation/streamstring.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tarvio {

bool IsExistingFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

TFileSystem::TFileSystem() = default;

TFileSystem::TFileSystem(const QString &FileName, bool ReadOnly, bool CreateIfNotExists)
{
    Open(FileName, ReadOnly, CreateIfNotExists);
}

TFileSystem::~TFileSystem()
{
    Close();
}

bool TFileSystem::Open(const QString &FileSystemName, bool ReadOnly, bool CreateIfNotExists)
{
    if (IsExistingFile(FileSystemName)) {
        Close();
        auto file = std::make_unique<QFile>(FileSystemName);
        if (!file->open(ReadOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite))
            return false;
        fFileStream = std::move(file);
        return true;
    }
    if (CreateIfNotExists) {
        Close();
        auto file = std::make_unique<QFile>(FileSystemName);
        if (!file->open(QIODevice::ReadWrite | QIODevice::NewOnly))
            return false;
        fFileStream = std::move(file);
        return true;
    }
    return false;
}

void TFileSystem::Close()
{
    fFileStream.reset();
    // The entry found last belongs to the container just closed; kept, a FindNext on the
    // next container would start at an offset that means nothing there.
    fFileInfo = TFileSystem_FileInfo();
}

QIODevice *TFileSystem::FileStream() const
{
    return fFileStream.get();
}

bool TFileSystem::ReadHeader(qint64 offset, QString &name, qint64 &size)
{
    if (!fFileStream || offset < 0 || offset > MaxContainerSize || offset >= fFileStream->size())
        return false;
    if (!fFileStream->seek(offset))
        return false;
    QString entryName;
    qint64 entrySize = 0;
    if (!ReadStreamString(fFileStream.get(), entryName) || !ReadInt64(fFileStream.get(), entrySize))
        return false;
    // A nameless entry or a negative size is damage, not an entry: stepping "over" a
    // negative size would lead backwards, into entries found before.
    if (entryName.isEmpty() || entrySize < 0)
        return false;
    if (fFileStream->pos() > MaxContainerSize)
        return false;
    name = entryName;
    size = entrySize;
    return true;
}

qint64 TFileSystem::FindFirst()
{
    fFileInfo = TFileSystem_FileInfo();
    if (!fFileStream || fFileStream->size() == 0)
        return -1;
    QString name;
    qint64 size = 0;
    if (!ReadHeader(0, name, size))
        return -1;
    fFileInfo = {name, size, fFileStream->pos()};
    return fFileInfo.DataPos;
}

qint64 TFileSystem::FindNext()
{
    if (!fFileStream || fFileInfo.DataPos == -1 || fFileInfo.FileSize == -1)
        return FindFirst();
    const qint64 end = fFileStream->size();
    // Compared by subtraction: a size near the 64-bit limit must not wrap the sum round.
    if (fFileInfo.FileSize >= end - fFileInfo.DataPos)
        return -1;
    QString name;
    qint64 size = 0;
    if (!ReadHeader(fFileInfo.DataPos + fFileInfo.FileSize, name, size))
        return -1;
    fFileInfo = {name, size, fFileStream->pos()};
    return fFileInfo.DataPos;
}

qint64 TFileSystem::GetStartPosition(const QString &FileName)
{
    if (FileName.isEmpty() || !fFileStream)
        return -1;
    const qint64 end = fFileStream->size();
    qint64 offset = 0;
    while (offset < end) {
        QString name;
        qint64 size = 0;
        if (!ReadHeader(offset, name, size))
            return -1;
        const qint64 dataPos = fFileStream->pos();
        if (name == FileName)
            return dataPos;
        if (size >= end - dataPos)
            return -1;
        offset = dataPos + size;
    }
    return -1;
}

bool TFileSystem::Add(const QString &FileName)
{
    if (!IsExistingFile(FileName) || !fFileStream)
        return false;
    QFile source(FileName);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QString name = QFileInfo(FileName).fileName();
    const qint64 dataSize = source.size();
    const qint64 oldSize = fFileStream->size();
    const qint64 entrySize = 4 + 2 * qint64(name.size()) + 8 + dataSize;
    if (entrySize > MaxContainerSize - oldSize)
        return false;

    bool ok = fFileStream->seek(oldSize) && WriteStreamString(fFileStream.get(), name)
        && WriteInt64(fFileStream.get(), dataSize);
    // The size is in the header already, so exactly that many bytes must follow, even
    // if the file changes while it is copied.
    constexpr qint64 Chunk = 64 * 1024;
    QByteArray buffer;
    for (qint64 copied = 0; ok && copied < dataSize;) {
        buffer = source.read(std::min(Chunk, dataSize - copied));
        ok = !buffer.isEmpty() && fFileStream->write(buffer) == buffer.size();
        copied += buffer.size();
    }
    ok = ok && fFileStream->flush();
    if (!ok) {
        // Half an entry at the end would turn into a damaged last entry for every reader.
        fFileStream->resize(oldSize);
        return false;
    }
    return true;
}

QString TFileSystem::FileInfoText() const
{
    return fFileInfo.FileName + QStringLiteral(" ( ") + QString::number(fFileInfo.FileSize) + QStringLiteral(" )");
}

} // namespace tarvio
