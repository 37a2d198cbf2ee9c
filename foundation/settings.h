#pragma once

// The program's persistent settings: the language chosen last and the database opened
// last, kept in "settings.cfg" in the Tarvio folder of the user's documents folder.
// The file starts with these two stream strings. Further settings (the quote's sender,
// the folders last used) follow as pairs of stream strings, name then value, and only
// when one is set: a file without them is exactly the two strings, and a reader that
// knows only the two strings reads such a file as before.

#include "foundation/errors.h"

#include <QMap>
#include <QString>

#include <stdexcept>

class QIODevice;

namespace tarvio {

// A file or folder that could not be created, opened or written; file() names it,
// message() gives the system's reason.
class FileError : public TFileProblem {
public:
    using TFileProblem::TFileProblem;
};

// The user's documents folder without a trailing separator; empty when the system
// cannot tell.
QString DocumentsFolder();

class TGlobalSettings {
public:
    // LanguageName "de", DatabaseName <documents>/Tarvio/default.dbx; reads nothing.
    TGlobalSettings();
    // The same with a given documents folder (empty: the paths begin with "/Tarvio/").
    explicit TGlobalSettings(const QString &aDocumentsFolder);
    virtual ~TGlobalSettings() = default;

    QString LanguageName() const { return fLanguageName; }
    void SetLanguageName(const QString &value) { fLanguageName = value; }
    QString DatabaseName() const { return fDatabaseName; }
    void SetDatabaseName(const QString &value) { fDatabaseName = value; }

    // A named further setting; empty when not set. Setting an empty value removes it.
    // Names the program does not know (written by a later version) are kept and
    // written back unchanged.
    QString Value(const QString &name) const { return fValues.value(name); }
    void SetValue(const QString &name, const QString &value);
    const QMap<QString, QString> &Values() const { return fValues; }

    // Where the settings file lies. It stays there whatever DatabaseName becomes later.
    QString SettingsFileName() const;

    // Writes the settings file, creating its folder first. The file is replaced in one
    // step, so a write that fails half-way leaves the previous file as it was. Throws
    // FileError when the folder or the file cannot be created or written.
    void SaveToFile();

    // Reads the settings file, writing it first when it is missing. A value whose string
    // cannot be read (file too short, negative length) keeps its current value; reading
    // the named settings stops at the first pair that cannot be read whole. Throws
    // FileError when the file cannot be written or opened.
    void LoadFromFile();

protected:
    // The file's content: the two strings and the named settings. Separate so that a test can break a write off
    // in the middle.
    virtual bool WriteContent(QIODevice *out) const;

private:
    QString fLanguageName;
    QString fDatabaseName;
    QString fDatabaseFolder; // with a trailing separator; set once, never stored
    QMap<QString, QString> fValues;
};

} // namespace tarvio
