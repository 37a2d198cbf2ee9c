/*
 * Runs a main window in throw-away folders. The constructor redirects HOME and puts the example
 * databases, and optionally the language file, in place. Start and Stop pair GlobalsStart with
 * GlobalsEnd around the window's lifetime, and the destructor undoes everything in reverse order.
 */
#include "tests/shell/guifixture.h"

#include "foundation/globals.h"
#include "tests/support/testdb.h"
#include "ui/messages.h"

#include <QDir>
#include <QFile>

namespace tarvio::test {

TGuiFixture::TGuiFixture(const QString &exampleSql, bool withLanguages, const QString &germanSql)
{
    // Keeps the old HOME to restore in the destructor.
    fOldHome = qgetenv("HOME");
    qputenv("HOME", fHome.path().toUtf8());
    QDir(fHome.path()).mkpath(QStringLiteral("Documents/Tarvio"));
    // Each database is built in a scratch folder and only the finished file is copied in; the
    // scratch folder is removed when the constructor returns.
    QTemporaryDir tmp;
    const QString example = CreateRateDatabase(tmp, exampleSql, QStringLiteral("example.dbx"));
    QFile::copy(example, TarvioFolder() + QStringLiteral("/example.dbx"));
    // isNull, not isEmpty: an empty but non-null string still creates beispiel.dbx with the schema
    // only.
    if (!germanSql.isNull()) {
        const QString german = CreateRateDatabase(tmp, germanSql, QStringLiteral("beispiel.dbx"));
        QFile::copy(german, TarvioFolder() + QStringLiteral("/beispiel.dbx"));
    }
    if (withLanguages)
        QFile::copy(BinaryPath(QStringLiteral("bin/Tarvio.lng")), fProgram.filePath(QStringLiteral("Tarvio.lng")));
    TMessages::StartScripting();
}

TGuiFixture::~TGuiFixture()
{
    // The window and the settings end before message scripting stops and HOME is restored.
    Stop();
    TMessages::StopScripting();
    qputenv("HOME", fOldHome);
}

QString TGuiFixture::TarvioFolder() const
{
    return fHome.path() + QStringLiteral("/Documents/Tarvio");
}

TForm1 &TGuiFixture::Start(const QStringList &arguments)
{
    // A second Start first ends the previous window and settings, so GlobalsStart never runs twice
    // without a GlobalsEnd in between.
    Stop();
    GlobalsStart();
    fGlobalsStarted = true;
    fWindow = std::make_unique<TForm1>(arguments, fProgram.path());
    return *fWindow;
}

void TGuiFixture::Stop()
{
    // The window goes before GlobalsEnd; the flag keeps GlobalsEnd from running without a matching
    // start.
    fWindow.reset();
    if (fGlobalsStarted) {
        fGlobalsStarted = false;
        GlobalsEnd();
    }
}

QString TGuiFixture::CreateDatabase(const QString &name, const QString &sql)
{
    QDir(fHome.path()).mkpath(QStringLiteral("other"));
    QTemporaryDir tmp;
    const QString path = CreateRateDatabase(tmp, sql, name);
    const QString target = fHome.path() + QStringLiteral("/other/") + name;
    // QFile::copy does not overwrite, so an earlier file with this name is removed first.
    QFile::remove(target);
    QFile::copy(path, target);
    return target;
}

} // namespace tarvio::test
