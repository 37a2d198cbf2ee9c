/*
 * Tests of the daily backup that the main window writes when it opens a database. Each test builds
 * its own TGuiFixture, starts the window and then looks at the Backups folder beside the example
 * database. It checks that folder by file lists, SHA-256 hashes and row counts read through a
 * separate read-only SQLite connection, and it checks TMessages for errors reported. The cases
 * cover one copy per database and day, files of today's name left alone, pruning of old copies,
 * failures reported once while work goes on, copies finished before close or before another open,
 * damaged, locked and read-only sources, and leftovers of an unfinished copy.
 */
#include "foundation/globals.h"
#include "foundation/uitexts.h"
#include "ratedb/backup.h"
#include "ratedb/care.h"
#include "reference/countrypage.h"
#include "shell/dailybackup.h"
#include "tests/shell/guifixture.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

using namespace tarvio;

namespace {

// Hashes the whole file with SHA-256. A file that cannot be opened gives an empty array, so an
// equal comparison proves an unchanged file only when the file could be read both times.
QByteArray Hash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Runs a single-value query on its own read-only connection, apart from the window's, so it sees
// what is on disk. When the statement cannot be prepared or yields no row, the result stays -1,
// and any comparison with a real count fails.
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

// The error messages TMessages recorded, in the order they were shown; the tests count them to
// prove that a failure was reported once and no more.
QStringList Errors()
{
    return TMessages::Texts(TMessages::Kind::Error);
}

} // namespace

// The path helpers derive everything from the fixture's Tarvio folder, so they stay valid across
// restarts of the same fixture within one test.
class TestBackupWindow : public QObject {
    Q_OBJECT

    static QString BackupsOf(test::TGuiFixture &f) { return f.TarvioFolder() + QStringLiteral("/Backups"); }
    // The full path of the database the fixture starts with; BackupFileName is always given a full
    // path, never a bare file name.
    static QString Example(test::TGuiFixture &f) { return f.TarvioFolder() + QStringLiteral("/example.dbx"); }
    // The day's copy of a database, the example database unless another is named.
    static QString TodaysCopy(test::TGuiFixture &f, const QString &database = QString())
    {
        // The day part comes from QDate::currentDate, so every expectation is the name of the day
        // on which the test runs.
        return BackupsOf(f) + u'/' +
               BackupFileName(database.isEmpty() ? Example(f) : database, QDate::currentDate());
    }

private Q_SLOTS:
    // Runs before each test, so that every test starts under the same default locale whatever the
    // machine's own locale is.
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // With 60000 price rows the copy is still running right after Start, which shows that it
    // proceeds from the event loop while the window is already usable and titled.
    void open_leavesTodaysCopy_onceADay()
    {
        test::TGuiFixture f(LargeCatalogue);
        TForm1 &w = f.Start();
        // The window is up and working while the copy is still being written.
        QVERIFY(w.DailyBackup->Running());
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - example.dbx"));
        // QTRY_VERIFY keeps processing events while it polls, and it is this that lets the sliced
        // copy go on to its end.
        QTRY_VERIFY(!w.DailyBackup->Running());
        const QString copy = TodaysCopy(f);
        QVERIFY(QFileInfo::exists(copy));
        QCOMPARE(Count(copy, "SELECT count(*) FROM dbx_preis"), 60000);
        // QDir::Hidden is included so that any hidden temporary file of the copy would show up in
        // the list; exactly one name means that only the finished copy remains.
        QCOMPARE(QDir(BackupsOf(f)).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(copy).fileName()});
        // The hash is taken now so that the later reopen and restart can be shown to leave the
        // copy byte for byte as it was.
        const QByteArray written = Hash(copy);

        // Another database, then back: one copy each a day, and the first is left alone.
        const QString other = f.CreateDatabase(QStringLiteral("other.dbx"));
        QVERIFY(w.OpenDatabase(other));
        QTRY_VERIFY(!w.DailyBackup->Running());
        QVERIFY(QFileInfo::exists(TodaysCopy(f, other)));
        // The window is on the other database here, so the delete changes only that file after its
        // copy was made. Reopening the example must then start no copy, because today's copy of it
        // already exists; this is checked at once, without waiting.
        w.ZConnection1.exec(QStringLiteral("DELETE FROM dbx_preis WHERE id > 10"));
        QVERIFY(w.OpenDatabase(f.TarvioFolder() + QStringLiteral("/example.dbx")));
        QVERIFY(!w.DailyBackup->Running());
        // A start later the same day writes nothing either.
        f.Start();
        // The restarted window is reached through f.Window(), not through w.
        QVERIFY(!f.Window().DailyBackup->Running());
        QCOMPARE(Hash(copy), written);
        // Two files: one copy of the example and one of the other database, and nothing from the
        // restart.
        QCOMPARE(QDir(BackupsOf(f)).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QCOMPARE(Errors(), QStringList{});
    }

    // A file that already has today's backup name is left exactly as it was: no copy starts, and
    // no error is reported.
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
        // The pause gives a wrongly started copy time to begin before Running is checked.
        QTest::qWait(50);
        QVERIFY(!w.DailyBackup->Running());
        QFile marker(TodaysCopy(f));
        QVERIFY(marker.open(QIODevice::ReadOnly));
        QCOMPARE(marker.readAll(), QByteArray("somebody's file"));
        QCOMPARE(Errors(), QStringList{});
    }

    // Twelve older copies are dated one to twelve days back, and there is one file with the
    // database's stem but no backup name. The expected result is today's copy plus the copies of
    // the nine days before, ten in all. The copies ten to twelve days old are removed, and the
    // unrelated file stays.
    void copy_keepsTheTenNewest()
    {
        test::TGuiFixture f;
        QDir().mkpath(BackupsOf(f));
        const QDate today = QDate::currentDate();
        for (int i = 1; i <= 12; ++i) {
            QFile old(BackupsOf(f) + u'/' + BackupFileName(Example(f), today.addDays(-i)));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.flush();
            // The modification time is set to one hour past the start of each day. The flush comes
            // first so that buffered data written at close cannot change the time again.
            QVERIFY(old.setFileTime(today.addDays(-i).startOfDay().addSecs(3600), QFileDevice::FileModificationTime));
        }
        QFile unrelated(BackupsOf(f) + QStringLiteral("/example-mine.dbx"));
        QVERIFY(unrelated.open(QIODevice::WriteOnly));
        unrelated.close();

        TForm1 &w = f.Start();
        QTRY_VERIFY(!w.DailyBackup->Running());
        QStringList expected = {QFileInfo(TodaysCopy(f)).fileName(), QStringLiteral("example-mine.dbx")};
        for (int i = 1; i <= 9; ++i)
            expected << BackupFileName(Example(f), today.addDays(-i));
        // Both lists are sorted, because entryList returns its own order rather than the order
        // built here.
        expected.sort();
        QStringList present = QDir(BackupsOf(f)).entryList(QDir::Files | QDir::Hidden);
        present.sort();
        QCOMPARE(present, expected);
    }

    // A plain file stands at the path of the Backups folder, so the folder cannot be created.
    void failingCopy_saidOnce_databaseStaysOpenAndUsable()
    {
        test::TGuiFixture f(QStringLiteral("INSERT INTO dbx_country (id, name) VALUES (1, 'Land');"));
        // A file stands where the Backups folder belongs.
        {
            QFile blocker(BackupsOf(f));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        TForm1 &w = f.Start();
        // The failure is reported from the event loop after start, hence the polling compare. The
        // message begins with UiText(140) filled with the folder in native separators and contains
        // UiText(141); on failure the message is printed.
        QTRY_COMPARE(Errors().size(), 1);
        const QString message = Errors().first();
        QVERIFY2(message.startsWith(UiText(140, QDir::toNativeSeparators(BackupsOf(f)))), qPrintable(message));
        QVERIFY2(message.contains(UiText(141)), qPrintable(message));

        QVERIFY(w.ZConnection1.isOpen());
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - example.dbx"));
        // The country list shows the inserted row, so the window loaded the database even though
        // its copy failed.
        QCOMPARE(w.CountryPage->CountryTable->topLevelItemCount(), 1);
        // Work goes on: a write lands, and the lists show it.
        w.ZConnection1.exec(QStringLiteral("INSERT INTO dbx_country (id, name) VALUES (2, 'Neu')"));
        // The row was inserted straight through the connection, so the list is reloaded explicitly
        // before it is counted.
        w.UpdateCountries(2);
        QCOMPARE(w.CountryPage->CountryTable->topLevelItemCount(), 2);

        // Said once per folder and run: neither another database nor Refresh repeats it.
        QVERIFY(w.OpenDatabase(f.CreateDatabase(QStringLiteral("other.dbx"))));
        w.MenuItem_RefreshClick();
        // The pause lets a repeated report arrive, if there is one, before the messages are
        // counted.
        QTest::qWait(50);
        QCOMPARE(Errors().size(), 1);
        // The blocking file is still a file: nothing removed it or replaced it with a folder.
        QVERIFY(QFileInfo(BackupsOf(f)).isFile());
    }

    // With the language container and -Len_US, the whole English sentence is compared, with the
    // folder in native separators filled in.
    void failingCopy_inEnglish_namesFolderAndReason()
    {
        test::TGuiFixture f(QString(), /*withLanguages=*/true);
        {
            QFile blocker(BackupsOf(f));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        f.Start({QStringLiteral("-Len_US")});
        QTRY_COMPARE(Errors().size(), 1);
        const QString folder = QDir::toNativeSeparators(BackupsOf(f));
        QCOMPARE(Errors().first(),
                 QStringLiteral("Tarvio could not write a backup copy of the database to the folder \"%1\"; the database "
                                "stays open, and you can go on working. The folder cannot be created, or Tarvio may not "
                                "write to it.")
                     .arg(folder));
    }

    // Stop while the copy is still running: the copy is finished, not abandoned. It holds all
    // 60000 rows and is the only file in the folder, so no temporary file is left behind.
    void closingWindow_completesTheRunningCopy()
    {
        test::TGuiFixture f(LargeCatalogue);
        TForm1 &w = f.Start();
        QVERIFY(w.DailyBackup->Running());
        f.Stop();
        QCOMPARE(Count(TodaysCopy(f), "SELECT count(*) FROM dbx_preis"), 60000);
        QCOMPARE(QDir(BackupsOf(f)).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // OpenDatabase returns only after the running copy is complete, because the row count is read
    // at once without any wait. The other database's own copy starts afterwards and is awaited.
    void openingAnother_completesTheRunningCopyFirst()
    {
        test::TGuiFixture f(LargeCatalogue);
        TForm1 &w = f.Start();
        QVERIFY(w.DailyBackup->Running());
        const QString other = f.CreateDatabase(QStringLiteral("other.dbx"));
        QVERIFY(w.OpenDatabase(other));
        QCOMPARE(Count(TodaysCopy(f), "SELECT count(*) FROM dbx_preis"), 60000);
        QTRY_VERIFY(!w.DailyBackup->Running());
        QVERIFY(QFileInfo::exists(TodaysCopy(f, other)));
    }

    // BackupsKept good copies of the days before, then the live file is damaged. No copy is
    // written for today, pruning removes none of the old copies, and one error is reported naming
    // the database and copies.first(), the copy of the day before.
    void damagedSource_noCopy_everyGoodCopyKept_saidOnceADay()
    {
        test::TGuiFixture f(LargeCatalogue);
        // ten good copies of the days before
        QDir().mkpath(BackupsOf(f));
        const QDate today = QDate::currentDate();
        QStringList copies;
        for (int i = 1; i <= BackupsKept; ++i) {
            copies << BackupsOf(f) + u'/' + BackupFileName(Example(f), today.addDays(-i));
            QVERIFY(QFile::copy(Example(f), copies.last()));
            QFile copy(copies.last());
            // QFile::setFileTime works on an open file, so each copy is opened again just to set
            // its date.
            QVERIFY(copy.open(QIODevice::ReadWrite));
            QVERIFY(copy.setFileTime(today.addDays(-i).startOfDay().addSecs(3600), QFileDevice::FileModificationTime));
        }
        // 40 bytes of 0xFF over the head of a page of prices in the middle of the file
        {
            QFile file(Example(f));
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The test takes 4096 bytes as the page size: a file of 100 pages has the first 40
            // bytes of page 50, at byte 204800, overwritten.
            const qint64 pages = file.size() / 4096;
            file.seek((pages / 2) * 4096);
            file.write(QByteArray(40, '\xff'));
        }
        TForm1 &w = f.Start();
        QTRY_VERIFY(!w.DailyBackup->Running());
        QVERIFY(!QFileInfo::exists(TodaysCopy(f)));
        for (const QString &copy : copies)
            QVERIFY2(QFileInfo::exists(copy), qPrintable(copy));
        QTRY_COMPARE(Errors().size(), 1);
        QCOMPARE(Errors().first(), FillTemplate(UiText(202), {QDir::toNativeSeparators(Example(f)),
                                                              QDir::toNativeSeparators(copies.first())}));
        // the window works on: the database is open
        QVERIFY(w.ZConnection1.isOpen());
        // once a day: a second start says nothing more, and writes no copy either
        f.Start();
        // The pause lets a wrongly started copy or a repeated message appear before the checks;
        // the folder still holds exactly BackupsKept .dbx files.
        QTest::qWait(100);
        QVERIFY(!f.Window().DailyBackup->Running());
        QCOMPARE(Errors().size(), 1);
        QVERIFY(!QFileInfo::exists(TodaysCopy(f)));
        QCOMPARE(QDir(BackupsOf(f)).entryList({QStringLiteral("*.dbx")}, QDir::Files).size(), BackupsKept);
    }

    // Two databases named example.dbx in different folders: their copies get different names, each
    // copy holds its own database's row, and each name still starts with the stem and a dash.
    void sameNameInTwoFolders_eachGetsItsCopy()
    {
        test::TGuiFixture f(QStringLiteral("INSERT INTO dbx_country (id, name) VALUES (1, 'Hier');"));
        TForm1 &w = f.Start();
        QTRY_VERIFY(!w.DailyBackup->Running());
        const QString other = f.CreateDatabase(QStringLiteral("example.dbx"),
                                               QStringLiteral("INSERT INTO dbx_country (id, name) VALUES (1, 'Dort');"));
        QVERIFY(w.OpenDatabase(other));
        QTRY_VERIFY(!w.DailyBackup->Running());
        QVERIFY(TodaysCopy(f) != TodaysCopy(f, other));
        QCOMPARE(Count(TodaysCopy(f), "SELECT count(*) FROM dbx_country WHERE name = 'Hier'"), 1);
        QCOMPARE(Count(TodaysCopy(f, other), "SELECT count(*) FROM dbx_country WHERE name = 'Dort'"), 1);
        QVERIFY(QFileInfo(TodaysCopy(f)).fileName().startsWith(QStringLiteral("example-")));
        QCOMPARE(Errors(), QStringList{});
    }

    // The source may be read but not written, and its copy is still made. The copy is writable by
    // its owner, so the source's permissions are not carried over to it.
    void readOnlySource_getsItsCopy()
    {
        test::TGuiFixture f(QStringLiteral("INSERT INTO dbx_country (id, name) VALUES (1, 'Land');"));
        QVERIFY(QFile::setPermissions(Example(f), QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                                      QFileDevice::ReadGroup | QFileDevice::ReadOther));
        TForm1 &w = f.Start();
        QTRY_VERIFY(!w.DailyBackup->Running());
        QCOMPARE(Count(TodaysCopy(f), "SELECT count(*) FROM dbx_country"), 1);
        QVERIFY(QFileInfo(TodaysCopy(f)).permissions().testFlag(QFileDevice::WriteOwner));
        QCOMPARE(Errors(), QStringList{});
    }

    // A hidden partial copy and its journal, two days old and named like a temporary file of a
    // backup; after the start only today's copy remains, so both were removed.
    void leftoverPartialCopy_removedAtTheNextStart()
    {
        test::TGuiFixture f;
        QDir().mkpath(BackupsOf(f));
        const QString leftover = BackupsOf(f) + QStringLiteral("/.") + BackupFileName(Example(f), QDate(2026, 1, 2)) +
                                 QStringLiteral(".WccgiD");
        for (const QString &name : QStringList{leftover, leftover + QStringLiteral("-journal")}) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("partial");
            file.flush();
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        }
        TForm1 &w = f.Start();
        QTRY_VERIFY(!w.DailyBackup->Running());
        QCOMPARE(QDir(BackupsOf(f)).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(TodaysCopy(f)).fileName()});
    }

    // A second connection holds an exclusive lock on the database while the window's copy runs.
    void lockedSource_eventLoopGoesOn_copyFollowsTheLock()
    {
        test::TGuiFixture f(LargeCatalogue);
        // Another program holds the database locked from before the window opens it
        // to after the check, so that every step of the copy finds it locked.
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open_v2(Example(f).toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // The busy timeout lets BEGIN EXCLUSIVE wait, up to 10 s, while the window may still be
        // reading the file.
        sqlite3_busy_timeout(other, 10000); // the check may be reading just now
        TForm1 &w = f.Start();
        // The delete turns the transaction into a write under an exclusive lock. The later
        // ROLLBACK discards it, which is why the finished copy must still hold all 60000 rows.
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE; DELETE FROM dbx_preis WHERE id < 10;", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // The event loop keeps turning: the longest pause between two ticks of a
        // 10 ms timer while the copy is held up.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longest = 0;
        QTimer tick;
        // The timer records the largest gap between two consecutive ticks; a bound of 500 ms over
        // 3 s shows that a copy step which meets the lock returns to the event loop instead of
        // blocking it.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        tick.start(10);
        QTest::qWait(3000);
        tick.stop();
        QVERIFY(w.DailyBackup->Running());
        QVERIFY2(longest < 500, qPrintable(QStringLiteral("the event loop stood still for %1 ms").arg(longest)));
        // After three seconds under the lock the copy is still running and no file of today's name
        // exists yet.
        QVERIFY(!QFileInfo::exists(TodaysCopy(f)));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // Once the lock is released, the copy is given up to 10 s to finish.
        QTRY_VERIFY_WITH_TIMEOUT(!w.DailyBackup->Running(), 10000);
        QCOMPARE(Count(TodaysCopy(f), "SELECT count(*) FROM dbx_preis"), 60000);
        QCOMPARE(Errors(), QStringList{});
    }

    // A database made by NewRateDatabase with CHF, lb and in opens without error, sets the global
    // units to these three, and has no countries.
    void newDatabase_opensInTheWindow()
    {
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        const QString path = f.Home() + QStringLiteral("/Meine Preise.dbx");
        NewRateDatabase(path, {QStringLiteral("CHF"), QStringLiteral("lb"), QStringLiteral("in")});
        QVERIFY(w.OpenDatabase(path));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - Meine Preise.dbx"));
        QTest::qWait(20); // a failure would be said from the event loop
        QCOMPARE(Errors(), QStringList{});
        QCOMPARE((QStringList{UnitCurrency, UnitWeight, UnitDimension}),
                 (QStringList{QStringLiteral("CHF"), QStringLiteral("lb"), QStringLiteral("in")}));
        QCOMPARE(w.CountryPage->CountryTable->topLevelItemCount(), 0);
    }
};

// QTEST_MAIN creates the application and runs every private slot; the .moc include is needed
// because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
