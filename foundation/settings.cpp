#include "foundation/settings.h"

#include "foundation/streamstring.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace tarvio {

namespace {

const QString SettingsFile = QStringLiteral("settings.cfg");

// More named settings than any version of the program writes: a damaged file that
// repeats pairs endlessly must not fill the memory.
constexpr int MaxNamedSettings = 1000;

} // namespace

QString DocumentsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

TGlobalSettings::TGlobalSettings()
    : TGlobalSettings(DocumentsFolder())
{
}

TGlobalSettings::TGlobalSettings(const QString &aDocumentsFolder)
    : fLanguageName(QStringLiteral("de"))
    , fDatabaseName(aDocumentsFolder + QStringLiteral("/Tarvio/default.dbx"))
{
    fDatabaseFolder = fDatabaseName.left(fDatabaseName.lastIndexOf(QLatin1Char('/')) + 1);
}

QString TGlobalSettings::SettingsFileName() const
{
    return fDatabaseFolder + SettingsFile;
}

bool TGlobalSettings::WriteContent(QIODevice *out) const
{
    // Both strings are always attempted, as the reader expects them in this order.
    const bool language = WriteStreamString(out, fLanguageName);
    const bool database = WriteStreamString(out, fDatabaseName);
    bool named = true;
    for (auto it = fValues.cbegin(); it != fValues.cend(); ++it)
        named = WriteStreamString(out, it.key()) && WriteStreamString(out, it.value()) && named;
    return language && database && named;
}

void TGlobalSettings::SetValue(const QString &name, const QString &value)
{
    if (value.isEmpty())
        fValues.remove(name);
    else
        fValues.insert(name, value);
}

void TGlobalSettings::SaveToFile()
{
    if (!QDir().mkpath(fDatabaseFolder))
        throw FileError(TErrorKind::Other, TErrorAction::Writing, fDatabaseFolder, QString());

    // Written beside the old file and renamed over it only when complete: a crash or a
    // full disk in the middle must not leave a cut file that loses both settings.
    const QString path = SettingsFileName();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(TErrorKind::Other, TErrorAction::Writing, path, file.errorString());
    if (!WriteContent(&file)) {
        file.cancelWriting();
        throw FileError(TErrorKind::Other, TErrorAction::Writing, path, file.errorString());
    }
    if (!file.commit())
        throw FileError(TErrorKind::Other, TErrorAction::Writing, path, file.errorString());
}

void TGlobalSettings::LoadFromFile()
{
    const QString path = SettingsFileName();
    if (!QFileInfo::exists(path))
        SaveToFile();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(TErrorKind::Other, TErrorAction::Opening, path, file.errorString());
    // A value that cannot be read keeps what it had; the second read is tried regardless.
    ReadStreamString(&file, fLanguageName);
    ReadStreamString(&file, fDatabaseName);
    // A pair cut short by a damaged file is left out; what came before it stays.
    for (int i = 0; i < MaxNamedSettings && !file.atEnd(); ++i) {
        QString name;
        QString value;
        if (!ReadStreamString(&file, name) || !ReadStreamString(&file, value))
            break;
        SetValue(name, value);
    }
}

} // namespace tarvio
