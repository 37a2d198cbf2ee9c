/*
 * Builds the ordered list of folders where the program's data may lie, and resolves a relative
 * name against them. DataFolders starts with the program folder, derives the prefix above it, and
 * appends lib/tarvio and share/tarvio under that prefix without repeats. FindDataFile walks this
 * list and falls back to the program folder.
 */
#include "foundation/datafiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tarvio {

namespace {

const QString PrivateFolder = QStringLiteral("lib/tarvio");
const QString SharedFolder = QStringLiteral("share/tarvio");

} // namespace

QStringList DataFolders(const QString &programFolder)
{
    const QString folder = QDir::cleanPath(QDir(programFolder).absolutePath());
    // The window sits two levels below the prefix, the commands one.
    const QString prefix = QDir::cleanPath(folder + (folder.endsWith(u'/' + PrivateFolder) ? QStringLiteral("/../..")
                                                                                          : QStringLiteral("/..")));
    QStringList folders{folder};
    for (const QString &below : {PrivateFolder, SharedFolder}) {
        const QString candidate = QDir::cleanPath(prefix + u'/' + below);
        // A program in /usr/lib/tarvio gives that same folder as a candidate, so it would be
        // listed twice without this check.
        if (!folders.contains(candidate))
            folders << candidate;
    }
    return folders;
}

QString FindDataFile(const QString &relative, const QString &programFolder)
{
    const QStringList folders = DataFolders(programFolder);
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(relative);
        if (QFileInfo::exists(path))
            return path;
    }
    // The list always starts with the program folder, so a missing file is reported there.
    return QDir(folders.first()).filePath(relative);
}

QString FindDataFile(const QString &relative)
{
    return FindDataFile(relative, QCoreApplication::applicationDirPath());
}

} // namespace tarvio
