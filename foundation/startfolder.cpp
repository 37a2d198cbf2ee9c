/*
 * Picks the folder where a price import or export dialog opens, and remembers the folder of the
 * file chosen there. Each task keeps its own named setting in GlobalSettings. StartFolder reads
 * that setting and falls back through ChooseStartFolder. RememberFolder changes only the settings
 * held in memory.
 */
#include "foundation/startfolder.h"

#include "foundation/globals.h"
#include "foundation/settings.h"

#include <QDir>
#include <QFileInfo>

namespace tarvio {

namespace {

QString SettingName(TFileTask task)
{
    switch (task) {
    case TFileTask::PriceImport:
        return QStringLiteral("PriceImportFolder");
    case TFileTask::PriceExport:
        return QStringLiteral("PriceExportFolder");
    }
    return QString();
}

bool IsFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QString ChooseStartFolder(const QString &lastUsed, const QString &documents, const QString &programFolder)
{
    if (IsFolder(lastUsed))
        return lastUsed;
    if (IsFolder(documents))
        return documents;
    if (IsFolder(programFolder) && QFileInfo(programFolder).isWritable())
        return programFolder;
    return QDir::homePath();
}

QString StartFolder(TFileTask task, const QString &programFolder)
{
    const QString last = GlobalSettings ? GlobalSettings->Value(SettingName(task)) : QString();
    return ChooseStartFolder(last, DocumentsFolder(), programFolder);
}

void RememberFolder(TFileTask task, const QString &chosenFile)
{
    // An empty file name leaves the remembered folder as it was, and without GlobalSettings
    // nothing is kept.
    if (!GlobalSettings || chosenFile.isEmpty())
        return;
    GlobalSettings->SetValue(SettingName(task), QFileInfo(chosenFile).absolutePath());
}

} // namespace tarvio
