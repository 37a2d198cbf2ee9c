/*
 * Tests the daily backup the window starts when it opens a database. It is written in the
 * background to a Backups folder inside the Tarvio folder: one copy per database and day, never
 * over an existing file of today's name, keeping the ten newest. A failure is said once while work
 * goes on, and closing the window or opening another database first completes a running copy. Hash
 * and Count inspect the copies from outside, and each test builds its own TGuiFixture before Start
 * shows the window.
 */
#include "foundation/globals.h"
#include "foundation/uitexts.h"
#include "ratedb/backup.h"
#include "ratedb/care.h"
#include "reference/countrypage.h"
#include "shell/dailybackup.h"
#include "tests/support/guifixture.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <sqlite3.h>

using namespace tarvio;

namespace {

// The SHA-256 of the whole file, or an empty array when it cannot be opened; comparing it before
// and after shows that a copy was left untouched.
QByteArray Hash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Returns the first column of the first row, or -1 when the query cannot be prepared or yields no
// row, so a missing copy fails the comparison instead of crashing. Opening read-only keeps the
// check from creating a file.
qint64 Count(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    qint64 n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return n;
}

// Enough price points that the copy takes many slices.
const QString LargeCatalogue = QStringLiteral(
    "INSERT INTO dbx_country (id, name) VALUES (1, 'Land');"
    "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z');"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000)"
    " INSERT INTO dbx_preis (zone_id, gewicht, preis) SELECT 1, i, i * 1.5 FROM n;");

// Every error message shown so far; its size proves that a failure was said exactly once.
QStringList Errors()
{
    return TMessages::Texts(TMessages::Kind::Error);
}

} // namespace

class TestBackupWindow : public QObject {
    Q_OBJECT

    static QString BackupsOf(test::TGuiFixture &f) { return f.TarvioFolder() + QStringLiteral("/Backups"); }
    // Where today's copy of the named database is expected; example.dbx is the database the
    // fixture opens, as the window title shows.
    static QString TodaysCopy(test::TGuiFixture &f, const QString &name = QStringLiteral("example.dbx"))
    {
        return BackupsOf(f) + u'/' + BackupFileName(name, QDate::currentDate());
    }

private Q_SLOTS:
    // German locale before each test, so texts and numbers read the same in every run.
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void open_leavesTodaysCopy_onceADay()
    {
        test::TGuiFixture f(LargeCatalogue);
        TForm1 &w = f.Start();
        // The window is up and working while the copy is still being written.
        QVERIFY(w.DailyBackup->Running());
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - example.dbx"));
        QTRY_VERIFY(!w.DailyBackup->Running());
        const QString copy = TodaysCopy(f);
        QVERIFY(QFileInfo::exists(copy));
        QCOMPARE(Count(copy, "SELECT count(*) FROM dbx_preis"), 60000);
        // Hidden files are listed too, so a temporary file left beside the copy would make this
        // fail.
        QCOMPARE(QDir(BackupsOf(f)).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(copy).fileName()});
        const QByteArray written = Hash(copy);

        // Another database, then back: one copy each a day, and the first is left alone.
        const QString other = f.CreateDatabase(QStringLiteral("other.dbx"));
        QVERIFY(w.OpenDatabase(other));
        QTRY_VERIFY(!w.DailyBackup->Running());
        QVERIFY(QFileInfo::exists(TodaysCopy(f, QStringLiteral("other.dbx"))));
        w.ZConnection1.exec(QStringLiteral("DELETE FROM dbx_preis WHERE id > 10"));
        QVERIFY(w.OpenDatabase(f.TarvioFolder() + QStringLiteral("/example.dbx")));
        // Today's copy of example.dbx already exists, so reopening it starts nothing, and the rows
        // deleted in other.dbx cannot reach its copy.
        QVERIFY(!w.DailyBackup->Running());
        // A start later the same day writes nothing either.
        f.Start();
        QVERIFY(!f.Window().DailyBackup->Running());
        QCOMPARE(Hash(copy), written);
        // One copy for example.dbx and one for other.dbx.
        QCOMPARE(QDir(BackupsOf(f)).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QCOMPARE(Errors(), QStringList{});
    }

    // A file already bearing today's name is kept byte for byte, and no error is said.
    void copy_neverOverwritesAFileOfTodaysName()
    {
        test::TGuiFixture f;
        QDir().mkpath(BackupsOf(f));
        {
            QFile marker(TodaysCopy(f));
            QVERIFY(marker.open(QIODevice::WriteOnly));
            marker.write("somebody's file");
        }
        TForm1 &w = f.Start();
        // Gives the event loop a moment, in which a copy would start if it were going to.
        QTest::qWait(50);
        QVERIFY(!w.DailyBackup->Running());
        QFile marker(TodaysCopy(f));
        QVERIFY(marker.open(QIODevice::ReadOnly));
        QCOMPARE(marker.readAll(), QByteArray("somebody's file"));
        QCOMPARE(Errors(), QStringList{});
    }

    // Twelve old copies, one to twelve days back, plus a file of another name. Afterwards today's
    // copy and the nine newest old ones remain, ten in all, so the ones ten, eleven and twelve
    // days back are gone and example-mine.dbx is untouched.
    void copy_keepsTheTenNewest()
    {
        test::TGuiFixture f;
        QDir().mkpath(BackupsOf(f));
        const QDate today = QDate::currentDate();
        for (int i = 1; i <= 12; ++i) {
            QFile old(BackupsOf(f) + u'/' + BackupFileName(QStringLiteral("example.dbx"), today.addDays(-i)));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.flush();
            // Each modification time falls at 01:00 of the date in its name, so age by name and
            // age by file time agree.
            QVERIFY(old.setFileTime(today.addDays(-i).startOfDay().addSecs(3600), QFileDevice::FileModificationTime));
        }
        QFile unrelated(BackupsOf(f) + QStringLiteral("/example-mine.dbx"));
        QVERIFY(unrelated.open(QIODevice::WriteOnly));
        unrelated.close();

        TForm1 &w = f.Start();
        QTRY_VERIFY(!w.DailyBackup->Running());
        QStringList expected = {QFileInfo(TodaysCopy(f)).fileName(), QStringLiteral("example-mine.dbx")};
        for (int i = 1; i <= 9; ++i)
            expected << BackupFileName(QStringLiteral("example.dbx"), today.addDays(-i));
        expected.sort();
        QStringList present = QDir(BackupsOf(f)).entryList(QDir::Files | QDir::Hidden);
        present.sort();
        QCOMPARE(present, expected);
    }

    // A plain file at the Backups path means the folder cannot be created, so the copy fails.
    void failingCopy_saidOnce_databaseStaysOpenAndUsable()
    {
        test::TGuiFixture f(QStringLiteral("INSERT INTO dbx_country (id, name) VALUES (1, 'Land');"));
        // A file stands where the Backups folder belongs.
        {
            QFile blocker(BackupsOf(f));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        TForm1 &w = f.Start();
        QTRY_COMPARE(Errors().size(), 1);
        const QString message = Errors().first();
        // The message begins with UI text 140, filled with the folder in native separators, and
        // includes text 141.
        QVERIFY2(message.startsWith(UiText(140, QDir::toNativeSeparators(BackupsOf(f)))), qPrintable(message));
        QVERIFY2(message.contains(UiText(141)), qPrintable(message));

        QVERIFY(w.ZConnection1.isOpen());
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - example.dbx"));
        QCOMPARE(w.CountryPage->CountryTable->topLevelItemCount(), 1);
        // Work goes on: a write lands, and the lists show it.
        w.ZConnection1.exec(QStringLiteral("INSERT INTO dbx_country (id, name) VALUES (2, 'Neu')"));
        // The country list reloads and shows the row written after the failure.
        w.UpdateCountries(2);
        QCOMPARE(w.CountryPage->CountryTable->topLevelItemCount(), 2);

        // Said once per folder and run: neither another database nor Refresh repeats it.
        QVERIFY(w.OpenDatabase(f.CreateDatabase(QStringLiteral("other.dbx"))));
        w.MenuItem_RefreshClick();
        QTest::qWait(50);
        // Neither opening other.dbx nor Refresh repeated the message.
        QCOMPARE(Errors().size(), 1);
        // The blocking file is still there: nothing replaced it with a folder.
        QVERIFY(QFileInfo(BackupsOf(f)).isFile());
    }

    void failingCopy_inEnglish_namesFolderAndReason()
    {
        test::TGuiFixture f(QString(), /*withLanguages=*/true);
        {
            QFile blocker(BackupsOf(f));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // withLanguages and the -Len_US argument give the English text, compared in full.
        f.Start({QStringLiteral("-Len_US")});
        QTRY_COMPARE(Errors().size(), 1);
        const QString folder = QDir::toNativeSeparators(BackupsOf(f));
        QCOMPARE(Errors().first(),
                 QStringLiteral("Tarvio could not write a backup copy of the database to the folder \"%1\"; the database "
                                "stays open, and you can go on working. The folder cannot be created, or Tarvio may not "
                                "write to it.")
                     .arg(folder));
    }

    void closingWindow_completesTheRunningCopy()
    {
        test::TGuiFixture f(LargeCatalogue);
        TForm1 &w = f.Start();
        QVERIFY(w.DailyBackup->Running());
        // Stop closes the window while the copy runs; afterwards the copy holds all 60000 rows and
        // is the only file.
        f.Stop();
        QCOMPARE(Count(TodaysCopy(f), "SELECT count(*) FROM dbx_preis"), 60000);
        QCOMPARE(QDir(BackupsOf(f)).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void openingAnother_completesTheRunningCopyFirst()
    {
        test::TGuiFixture f(LargeCatalogue);
        TForm1 &w = f.Start();
        QVERIFY(w.DailyBackup->Running());
        QVERIFY(w.OpenDatabase(f.CreateDatabase(QStringLiteral("other.dbx"))));
        // Counted without waiting: OpenDatabase has returned only after the running copy finished.
        QCOMPARE(Count(TodaysCopy(f), "SELECT count(*) FROM dbx_preis"), 60000);
        QTRY_VERIFY(!w.DailyBackup->Running());
        QVERIFY(QFileInfo::exists(TodaysCopy(f, QStringLiteral("other.dbx"))));
    }

    void newDatabase_opensInTheWindow()
    {
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        const QString path = f.Home() + QStringLiteral("/Meine Preise.dbx");
        // A new database with its own units; opening it sets the global units and brings no error.
        NewRateDatabase(path, {QStringLiteral("CHF"), QStringLiteral("lb"), QStringLiteral("in")});
        QVERIFY(w.OpenDatabase(path));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - Meine Preise.dbx"));
        // Waiting lets an error raised from the event loop show up before the check.
        QTest::qWait(20); // a failure would be said from the event loop
        QCOMPARE(Errors(), QStringList{});
        QCOMPARE((QStringList{UnitCurrency, UnitWeight, UnitDimension}),
                 (QStringList{QStringLiteral("CHF"), QStringLiteral("lb"), QStringLiteral("in")}));
        QCOMPARE(w.CountryPage->CountryTable->topLevelItemCount(), 0);
    }
};

// QTEST_MAIN, not the guiless form, because these tests show a window.
QTEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
