#pragma once

// A main window on a throw-away home folder: HOME points into a temporary folder, whose
// Documents/Tarvio holds the example database(s) the test asks for, the program folder
// is another temporary folder (with or without a language container), the settings are
// started as at program start, and message boxes are scripted (TMessages) so that no
// test blocks on a modal box.

#include "shell/mainwindow.h"

#include <QTemporaryDir>

#include <memory>

namespace tarvio::test {

class TGuiFixture {
public:
    // `exampleSql`: SQL run after the schema for Documents/Tarvio/example.dbx (and
    // beispiel.dbx when `germanSql` is given). `withLanguages`: copy the built
    // Tarvio.lng into the program folder.
    explicit TGuiFixture(const QString &exampleSql = QString(), bool withLanguages = false,
                         const QString &germanSql = QString());
    ~TGuiFixture();

    // Builds the main window (runs the whole start-up) with these arguments.
    TForm1 &Start(const QStringList &arguments = {});
    TForm1 &Window() { return *fWindow; }
    // Ends the window and the settings as at program end.
    void Stop();

    QString Home() const { return fHome.path(); }
    QString TarvioFolder() const; // <home>/Documents/Tarvio
    QString ProgramFolder() const { return fProgram.path(); }
    // Another database file from the schema and `sql`, outside the Tarvio folder.
    QString CreateDatabase(const QString &name, const QString &sql = QString());

private:
    QTemporaryDir fHome;
    QTemporaryDir fProgram;
    QByteArray fOldHome;
    std::unique_ptr<TForm1> fWindow;
    bool fGlobalsStarted = false;
};

} // namespace tarvio::test
