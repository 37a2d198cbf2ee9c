#pragma once

// Where the file dialogs of the price export and import start: in the folder last used
// for the same task (remembered in the settings file), else in the user's documents
// folder. The program's own folder is a last resort and only while it can be written
// to: once installed it belongs to the system, and a file saved there fails.

#include <QString>

namespace tarvio {

enum class TFileTask { PriceImport, PriceExport };

// The rule above on given folders, for the callers and the tests: the first of
// `lastUsed` and `documents` that is an existing folder, else `programFolder` when it
// is a writable folder, else the home folder.
QString ChooseStartFolder(const QString &lastUsed, const QString &documents, const QString &programFolder);

// The start folder of a task from the settings (GlobalSettings) and the documents folder.
QString StartFolder(TFileTask task, const QString &programFolder);

// Remembers the folder of a chosen file for the next dialog of the same task; it reaches
// the settings file with the next save.
void RememberFolder(TFileTask task, const QString &chosenFile);

} // namespace tarvio
