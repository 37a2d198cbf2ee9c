#pragma once

// Where the program's own data lies: the language container Tarvio.lng and the manual
// folder doc/pdf/. In the build tree they lie beside the programs (build/bin). Installed,
// the window lives in PREFIX/lib/tarvio/ and the commands in PREFIX/bin/, while data
// that is the same on every architecture lies in PREFIX/share/tarvio/. Every program
// asks this one lookup, so that all of them find the same files wherever they run from.

#include <QString>
#include <QStringList>

namespace tarvio {

// The folders searched, in order: `programFolder` itself, then PREFIX/lib/tarvio and
// PREFIX/share/tarvio, PREFIX being the folder above bin/ or above lib/tarvio/.
QStringList DataFolders(const QString &programFolder);

// The path of `relative` (a file or a folder) in the first of DataFolders that has it;
// when none has it, the path in `programFolder`, so that a message names a sensible place.
QString FindDataFile(const QString &relative, const QString &programFolder);
// The same for the running program's folder.
QString FindDataFile(const QString &relative);

} // namespace tarvio
