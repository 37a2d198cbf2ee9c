/*
 * Exercises the backup module through its public functions: copy names built from a database's tag
 * and day and read back by BackupDay, pruning of each database's copies, removal of stale
 * temporary copies, and the sliced copy TBackupCopy. Folders are filled with small files from
 * Touch, whose modification time each case sets, and are checked through the sorted listing of
 * Files. Copy cases open a source on a TConnection, drive step until it reports completion or call
 * finish, and then compare the rows of source and copy through Prices. The two refusal cases
 * expect a TFileProblem with the backing-up action, thrown by the TBackupCopy constructor before
 * any step.
 */
#include "foundation/uitexts.h"
#include "ratedb/backup.h"
#include "ratedb/query.h"
#include "ratedb/schema.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvio;

namespace {

// Hidden files are listed too, so dot-prefixed temporaries and journals show up. The names are
// sorted so that comparisons with literal lists do not depend on the order the directory returns.
QStringList Files(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// A file whose last change lies on `modified`, as a copy written that day has.
void Touch(const QString &path, const QDateTime &modified)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("copy");
    f.flush();
    // The buffer is flushed first, so no write at close can move the time set here back to now.
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

QStringList Prices(const QString &path)
{
    // Opened read-only, so reading a source or a copy cannot change it.
    TConnection db;
    db.open(path, /*readOnly=*/true);
    TQuery q(db);
    q.setText(QStringLiteral("SELECT id, zone_id, gewicht, preis FROM dbx_preis ORDER BY id"));
    q.open();
    QStringList rows;
    // Each row becomes "id/zone/weight/price" in id order, so two files compare equal only when
    // they hold the same rows under the same ids.
    for (; !q.eof(); q.next())
        rows << QStringLiteral("%1/%2/%3/%4")
                    .arg(q.fieldAsInt(QStringLiteral("id")))
                    .arg(q.fieldAsInt(QStringLiteral("zone_id")))
                    .arg(q.fieldAsDouble(QStringLiteral("gewicht")))
                    .arg(q.fieldAsDouble(QStringLiteral("preis")));
    q.close();
    return rows;
}

// Enough price points for a copy of a few hundred pages, so that it takes many steps.
QString ManyPrices()
{
    // One zone and twenty thousand prices from a recursive count, with weight i and price i * 1.5
    // for i from 1 to 20000. copy_waitsOutTheWindowsOwnTransaction counts on exactly that many
    // rows.
    return QStringLiteral("INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z');"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
                          " INSERT INTO dbx_preis (zone_id, gewicht, preis) SELECT 1, i, i * 1.5 FROM n;");
}

} // namespace

// Each private slot is one test, run in declaration order. A slot ending in _data supplies rows
// for the slot of the same name without it.
class TestBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The tag depends on the database's path, so rows carry a placeholder and the test substitutes
    // the real tag. The rows show three rules: the stem is everything before the last dot
    // ("rates.2025" keeps its dot); the extension is written as ".dbx" whatever its case was;
    // blanks and umlauts pass through unchanged.
    void fileName_afterDatabaseAndDay_data()
    {
        // "<tag>" stands for the database's tag
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("expected");
        QTest::newRow("example") << QStringLiteral("/home/u/Documents/Tarvio/example.dbx")
                                 << QStringLiteral("example-<tag>-2026-12-24.dbx");
        QTest::newRow("dots in the name") << QStringLiteral("/x/rates.2025.dbx")
                                          << QStringLiteral("rates.2025-<tag>-2026-12-24.dbx");
        QTest::newRow("other extension") << QStringLiteral("/x/Rates.DBX") << QStringLiteral("Rates-<tag>-2026-12-24.dbx");
        QTest::newRow("blank and umlaut") << QStringLiteral("/x/Preise Büro.dbx")
                                          << QStringLiteral("Preise Büro-<tag>-2026-12-24.dbx");
    }

    void fileName_afterDatabaseAndDay()
    {
        QFETCH(QString, database);
        QFETCH(QString, expected);
        const QDate day(2026, 12, 24);
        const QString tag = DatabaseTag(database);
        // The tag must be exactly eight lowercase hex digits; \A and \z anchor the match to the
        // whole string.
        QVERIFY(QRegularExpression(QStringLiteral("\\A[0-9a-f]{8}\\z")).match(tag).hasMatch());
        expected.replace(QStringLiteral("<tag>"), tag);
        QCOMPARE(BackupFileName(database, day), expected);
        // Round trip: the day read back from the built name must be the day it was built with.
        QCOMPARE(BackupDay(expected, database), day);
    }

    void tag_onePerDatabase_notPerName()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a")) && QDir(dir.path()).mkpath(QStringLiteral("b")));
        const QString first = test::CreateRateDatabase(dir, QString(), QStringLiteral("a/example.dbx"));
        const QString second = test::CreateRateDatabase(dir, QString(), QStringLiteral("b/example.dbx"));
        const QDate day(2026, 12, 24);
        // Two databases with the same file name in two folders must get different copy names.
        QVERIFY(BackupFileName(first, day) != BackupFileName(second, day));
        // BackupDay, given the first database, rejects the second one's copy: stem and day match
        // but the tags differ.
        QVERIFY(!BackupDay(BackupFileName(second, day), first).isValid());
        // the same file, however it is reached
        QCOMPARE(DatabaseTag(dir.filePath(QStringLiteral("b/../a/example.dbx"))), DatabaseTag(first));
        // A link with a different name must also yield the first file's tag, so the name written
        // in the path plays no part.
        QVERIFY(QFile::link(first, dir.filePath(QStringLiteral("link.dbx"))));
        QCOMPARE(DatabaseTag(dir.filePath(QStringLiteral("link.dbx"))), DatabaseTag(first));
    }

    // Each row changes one thing in the pattern "<stem>-<tag>-YYYY-MM-DD.dbx", and only the first
    // row keeps a day; a null QDate means BackupDay rejected the name. "impossible date" shows the
    // date must be a real day, since February 30 gives none. "temporary" shows the dot-prefixed
    // name of a copy in progress does not count as a copy.
    void backupDay_onlyTheExactPattern_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QDate>("day");
        QTest::newRow("copy") << QStringLiteral("example-<tag>-2026-01-31.dbx") << QDate(2026, 1, 31);
        QTest::newRow("other database") << QStringLiteral("examples-<tag>-2026-01-31.dbx") << QDate();
        QTest::newRow("same name, other folder") << QStringLiteral("example-0123abcd-2026-01-31.dbx") << QDate();
        QTest::newRow("without a tag") << QStringLiteral("example-2026-01-31.dbx") << QDate();
        QTest::newRow("copy of a copy") << QStringLiteral("example-<tag>-2026-01-31-2026-02-01.dbx") << QDate();
        QTest::newRow("no date") << QStringLiteral("example-<tag>-old.dbx") << QDate();
        QTest::newRow("impossible date") << QStringLiteral("example-<tag>-2026-02-30.dbx") << QDate();
        QTest::newRow("other extension") << QStringLiteral("example-<tag>-2026-01-31.dbx.bak") << QDate();
        QTest::newRow("temporary") << QStringLiteral(".example-<tag>-2026-01-31.dbx.AbCdEf") << QDate();
        QTest::newRow("prefix") << QStringLiteral("my example-<tag>-2026-01-31.dbx") << QDate();
    }

    void backupDay_onlyTheExactPattern()
    {
        QFETCH(QString, fileName);
        QFETCH(QDate, day);
        const QString database = QStringLiteral("/somewhere/example.dbx");
        // Guards the "same name, other folder" row: its fixed tag must differ from this path's
        // real tag, or that row would match.
        QVERIFY(DatabaseTag(database) != QStringLiteral("0123abcd"));
        // replace changes fileName in place before the call, and rows without the placeholder pass
        // unchanged. The database path need not exist for its tag to be computed.
        QCOMPARE(BackupDay(fileName.replace(QStringLiteral("<tag>"), DatabaseTag(database)), database), day);
    }

    void prune_eachDatabaseKeepsItsOwnTen()
    {
        QTemporaryDir dir;
        const QString first = QStringLiteral("/one/example.dbx");
        const QString second = QStringLiteral("/two/example.dbx");
        const QDate day(2026, 3, 1);
        // Twelve copies per database go into one shared folder, 24 files in all. Each pruning may
        // take only its own database's two oldest, leaving 22 and then 20.
        for (int i = 0; i < 12; ++i) {
            // Each time is one minute into the copy's own day, so age and named day agree.
            Touch(dir.filePath(BackupFileName(first, day.addDays(i))), day.addDays(i).startOfDay().addSecs(60));
            Touch(dir.filePath(BackupFileName(second, day.addDays(i))), day.addDays(i).startOfDay().addSecs(60));
        }
        QCOMPARE(PruneBackups(dir.path(), first).size(), 2);
        QCOMPARE(Files(dir.path()).size(), 22);
        // The second database's oldest copy is still there after the first database was pruned.
        QVERIFY(QFileInfo::exists(dir.filePath(BackupFileName(second, day))));
        QCOMPARE(PruneBackups(dir.path(), second).size(), 2);
        QCOMPARE(Files(dir.path()).size(), 20);
    }

    void leftovers_olderThanADayRemoved_otherFilesStay()
    {
        QTemporaryDir dir;
        // Two days old, beyond the one day after which a temporary counts as abandoned.
        const QDateTime old = QDateTime::currentDateTime().addDays(-2);
        const QStringList leftovers = {QStringLiteral(".example-0123abcd-2026-01-31.dbx.AbCdEf"),
                                       QStringLiteral(".example-0123abcd-2026-01-31.dbx.AbCdEf-journal")};
        // A real copy, a hidden name with only a suffix, and ".example.dbx.toolong7" all stay, so
        // a leading dot plus a trailing suffix alone does not make a leftover.
        const QStringList kept = {QStringLiteral("example-0123abcd-2026-01-31.dbx"), QStringLiteral(".notes.AbCdEf"),
                                  QStringLiteral(".example.dbx.toolong7")};
        for (const QString &name : leftovers + kept)
            Touch(dir.filePath(name), old);
        // one that is being written now
        const QString young = QStringLiteral(".example-0123abcd-2026-02-01.dbx.XyZ123");
        Touch(dir.filePath(young), QDateTime::currentDateTime());
        // Returns the full paths it removed, in no order the test relies on, hence the sort.
        QStringList removed = RemoveLeftoverCopies(dir.path());
        removed.sort();
        QStringList expected;
        for (const QString &name : leftovers)
            expected << dir.filePath(name);
        expected.sort();
        QCOMPARE(removed, expected);
        QStringList remaining = kept + QStringList{young};
        remaining.sort();
        // The fresh temporary survives beside the kept files.
        QCOMPARE(Files(dir.path()), remaining);
    }

    void prune_keepsTheTenNewest_andTouchesNothingElse()
    {
        QTemporaryDir dir;
        const QString database = QStringLiteral("/elsewhere/example.dbx");
        const QDate first(2026, 3, 1);
        // Thirteen copies, written on their days, in no particular order of creation.
        for (int i : {5, 0, 12, 3, 7, 1, 9, 2, 11, 4, 6, 10, 8})
            Touch(dir.filePath(BackupFileName(database, first.addDays(i))), first.addDays(i).startOfDay().addSecs(3600));
        // These names fail the copy pattern for this database and are older than every copy. They
        // must survive, so pruning judges only names it recognises.
        const QStringList others = {QStringLiteral("example-old.dbx"), QStringLiteral("examples-2026-01-01.dbx"),
                                    QStringLiteral("example-2026-01-01-2026-01-02.dbx"),
                                    QStringLiteral("beispiel-2026-01-01.dbx"), QStringLiteral("notes.txt")};
        for (const QString &name : others)
            Touch(dir.filePath(name), QDateTime(QDate(2026, 1, 1), QTime(12, 0)));

        QStringList removed = PruneBackups(dir.path(), database);
        removed.sort();
        QStringList expectedRemoved;
        // Thirteen minus ten leaves three to remove: the three earliest days.
        for (int i : {0, 1, 2})
            expectedRemoved << dir.filePath(BackupFileName(database, first.addDays(i)));
        QCOMPARE(removed, expectedRemoved);

        QStringList expected = others;
        for (int i = 3; i <= 12; ++i)
            expected << BackupFileName(database, first.addDays(i));
        expected.sort();
        QCOMPARE(Files(dir.path()), expected);

        // Run again: ten are left, nothing more goes.
        QCOMPARE(PruneBackups(dir.path(), database), QStringList{});
    }

    void prune_keepsACopySomebodyWorkedIn()
    {
        QTemporaryDir dir;
        const QString database = QStringLiteral("/elsewhere/example.dbx");
        const QDate first(2026, 3, 1);
        for (int i = 0; i < 12; ++i)
            Touch(dir.filePath(BackupFileName(database, first.addDays(i))), first.addDays(i).startOfDay().addSecs(60));
        // The oldest was opened and changed three weeks after it was written.
        Touch(dir.filePath(BackupFileName(database, first)), first.addDays(21).startOfDay());

        const QStringList removed = PruneBackups(dir.path(), database);
        QCOMPARE(removed.size(), 1);
        QVERIFY(removed.first().endsWith(BackupFileName(database, first.addDays(1))));
        QVERIFY(QFileInfo::exists(dir.filePath(BackupFileName(database, first))));
    }

    void copy_holdsEveryRow_andOnlyItsName()
    {
        QTemporaryDir dir;
        const QString source = test::CreateRateDatabase(dir, ManyPrices());
        // Shared with a group, as a team's database may be.
        QVERIFY(QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::WriteGroup | QFileDevice::ReadUser |
                                                  QFileDevice::WriteUser));
        // The Backups folder does not exist yet, so the copy has to create it.
        const QString folder = dir.filePath(QStringLiteral("Backups"));
        TConnection db;
        db.open(source);
        const QString target = folder + QStringLiteral("/test-2026-12-24.dbx");
        TBackupCopy copy(db, target, /*waitForDisk=*/false);
        int steps = 0;
        // step returns true once the copy is complete. The loop counts the calls before that one,
        // and the small argument keeps each slice short.
        while (!copy.step(8))
            ++steps;
        QVERIFY2(steps > 5, "the copy was meant to take several steps");
        QVERIFY(copy.done());
        // Only the finished file is in the folder, so no temporary name or journal is left behind.
        QCOMPARE(Files(folder), QStringList{QStringLiteral("test-2026-12-24.dbx")});
        QCOMPARE(Prices(target), Prices(source));
        // The copy carries the source's permission bits, group write included.
        QCOMPARE(QFileInfo(target).permissions(), QFileInfo(source).permissions());
        // A copy is an ordinary rate database, which the window opens.
        TConnection opened;
        opened.open(target);
        CheckRateDatabase(opened);
    }

    void copy_takesChangesMadeWhileItRuns()
    {
        QTemporaryDir dir;
        const QString source = test::CreateRateDatabase(dir, ManyPrices());
        TConnection db;
        db.open(source);
        const QString target = dir.filePath(QStringLiteral("copy.dbx"));
        TBackupCopy copy(db, target);
        // The first slice must not finish the copy, so the change below lands while the copy is in
        // progress.
        QVERIFY(!copy.step(4));
        // The window writes through the same connection between two slices.
        db.exec(QStringLiteral("DELETE FROM dbx_preis WHERE id <= 100; UPDATE dbx_preis SET preis = 1 WHERE id = 20000"));
        // finish runs the remaining slices. The copy must show both the deletion and the update,
        // matching the source as it is at the end.
        copy.finish();
        QCOMPARE(Prices(target), Prices(source));
    }

    void copy_waitsOutTheWindowsOwnTransaction()
    {
        // An import runs in one transaction while its progress dialog keeps the event
        // loop, and so the copy's slices, going; a cancel rolls it back.
        QTemporaryDir dir;
        const QString source = test::CreateRateDatabase(dir, ManyPrices());
        TConnection db;
        db.open(source);
        const QString target = dir.filePath(QStringLiteral("copy.dbx"));
        TBackupCopy copy(db, target);
        QVERIFY(!copy.step(4));
        db.begin();
        // Inside the open transaction, all but ten rows are deleted.
        db.exec(QStringLiteral("DELETE FROM dbx_preis WHERE id > 10"));
        // None of three slices may report completion while the transaction is open.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!copy.step(64));
        db.rollback();
        copy.finish();
        // After the rollback, the copy holds all 20000 rows, not the ten the uncommitted
        // transaction had left.
        QCOMPARE(Prices(target).size(), 20000);
        QCOMPARE(Prices(target), Prices(source));
    }

    void copy_neverOverwrites()
    {
        QTemporaryDir dir;
        const QString source = test::CreateRateDatabase(dir);
        const QString target = dir.filePath(QStringLiteral("there.dbx"));
        // The existing file holds the four bytes "copy", which must survive the refused copy.
        Touch(target, QDateTime::currentDateTime());
        TConnection db;
        db.open(source);
        try {
            TBackupCopy copy(db, target);
            QFAIL("a copy onto an existing file was started");
        } catch (const TFileProblem &problem) {
            QCOMPARE(problem.action(), TErrorAction::BackingUp);
        }
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("copy"));
        // Nothing besides the source and the existing file appears in the folder.
        QCOMPARE(Files(dir.path()), (QStringList{QStringLiteral("test.dbx"), QStringLiteral("there.dbx")}));
    }

    void abandonedCopy_leavesNothing()
    {
        QTemporaryDir dir;
        const QString source = test::CreateRateDatabase(dir, ManyPrices());
        const QString folder = dir.filePath(QStringLiteral("Backups"));
        TConnection db;
        db.open(source);
        {
            // The copy is destroyed after one slice, before it completes.
            TBackupCopy copy(db, folder + QStringLiteral("/x.dbx"));
            QVERIFY(!copy.step(4));
        }
        // Neither the target nor any temporary is left in the folder.
        QCOMPARE(Files(folder), QStringList{});
        // The source is not held by the abandoned copy.
        db.exec(QStringLiteral("DELETE FROM dbx_preis"));
    }

    void readOnlySource_getsItsCopy_writableByTheUser()
    {
        QTemporaryDir dir;
        const QString source = test::CreateRateDatabase(dir, ManyPrices());
        // The source becomes read-only for everyone.
        QVERIFY(QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther));
        TConnection db;
        db.open(source, /*readOnly=*/true);
        const QString target = dir.filePath(QStringLiteral("Backups/copy.dbx"));
        TBackupCopy copy(db, target);
        // finish works alone, without a step before it.
        copy.finish();
        QCOMPARE(Prices(target), Prices(source));
        const QFileDevice::Permissions permissions = QFileInfo(target).permissions();
        // A read-only source does not give a read-only copy. The copy is writable by its owner and
        // readable by others, but not writable by them, unlike the writable source in
        // copy_holdsEveryRow_andOnlyItsName, whose bits are carried over as they are.
        QVERIFY(permissions.testFlag(QFileDevice::WriteOwner));
        QVERIFY(permissions.testFlag(QFileDevice::ReadOther));
        QVERIFY(!permissions.testFlag(QFileDevice::WriteOther));
        QCOMPARE(Files(dir.filePath(QStringLiteral("Backups"))), QStringList{QStringLiteral("copy.dbx")});
    }

    void lockedSource_stepReturnsAtOnce_whenAskedNotToWait()
    {
        QTemporaryDir dir;
        const QString source = test::CreateRateDatabase(dir, ManyPrices());
        TConnection db;
        db.open(source);
        TConnection other;
        other.open(source);
        // The other connection now holds an exclusive lock and an uncommitted delete.
        other.exec(QStringLiteral("BEGIN EXCLUSIVE; DELETE FROM dbx_preis WHERE id < 5"));
        TBackupCopy copy(db, dir.filePath(QStringLiteral("copy.dbx")));
        QElapsedTimer timer;
        timer.start();
        // With waitForLocks false, a locked slice gives up at once: it returns false, reports
        // busy(), and takes under a second.
        QVERIFY(!copy.step(8, /*waitForLocks=*/false));
        QVERIFY(copy.busy());
        QVERIFY2(timer.elapsed() < 1000, "a step waited for the lock");
        // the connection waits for locks as before
        QCOMPARE(db.busyTimeout(), 5000);
        // Rolling back releases the lock, so the next slice proceeds and busy() clears. The
        // finished copy lacks the rolled-back deletion, as the source does.
        other.rollback();
        QVERIFY(!copy.step(8, /*waitForLocks=*/false));
        QVERIFY(!copy.busy());
        copy.finish();
        QCOMPARE(Prices(dir.filePath(QStringLiteral("copy.dbx"))), Prices(source));
    }

    void folderThatCannotBeMade_namedInTheMessage()
    {
        QTemporaryDir dir;
        const QString source = test::CreateRateDatabase(dir);
        // A file stands where the folder should be.
        const QString folder = dir.filePath(QStringLiteral("Backups"));
        Touch(folder, QDateTime::currentDateTime());
        TConnection db;
        db.open(source);
        try {
            TBackupCopy copy(db, folder + QStringLiteral("/test-2026-12-24.dbx"));
            QFAIL("no error");
        } catch (const TFileProblem &problem) {
            QCOMPARE(problem.kind(), TErrorKind::FolderNotWritable);
            QCOMPARE(problem.action(), TErrorAction::BackingUp);
            // file() names the folder that could not be made, not the copy.
            QCOMPARE(problem.file(), folder);
            const QString sentence = ErrorSentence(problem);
            // The sentence must start with UiText(140) filled in with the folder in native
            // separators, and must also contain UiText(141).
            QVERIFY2(sentence.startsWith(UiText(140, QDir::toNativeSeparators(folder))), qPrintable(sentence));
            QVERIFY2(sentence.contains(UiText(141)), qPrintable(sentence));
        }
        // The blocking file stays a file, and nothing else is created beside it.
        QCOMPARE(Files(dir.path()), (QStringList{QStringLiteral("Backups"), QStringLiteral("test.dbx")}));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
