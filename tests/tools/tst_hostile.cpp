// Rate databases written by somebody else: triggers and views of their own, a damaged
// page, a hot journal. For each, what check, upgrade, repair and tarvio-quote do, and
// that no row of the user's data changes unless repair means to replace it.

#include "tests/support/testdb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

// Result of one tool run; code stays -1 when the process did not finish within the wait.
struct Run {
    int code = -1;
    QStringList out;
    QStringList err;
};

QStringList Lines(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
}

// TARVIO_TIME_LIMIT sets the tools' time limit in seconds; with the default of 3, a quote that
// runs longer stops with code 4 and says "ran longer than 3 s".
Run Tool(const QString &program, const QStringList &args, int timeLimitSeconds = 3)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVIO_TIME_LIMIT"), QString::number(timeLimitSeconds));
    p.setProcessEnvironment(env);
    p.start(tarvio::test::BinaryPath(QStringLiteral("bin/") + program), args);
    // Waits up to 120 s, well beyond the tool's own limit; a process that takes longer gives code
    // -1.
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitCode(), Lines(p.readAllStandardOutput()), Lines(p.readAllStandardError())};
}

Run Db(const QStringList &args)
{
    return Tool(QStringLiteral("tarvio-db"), args);
}

// Quotes one package for the country "Land", which is country 1 in Catalogue; the package string
// is passed unchanged.
Run Quote(const QString &path)
{
    return Tool(QStringLiteral("tarvio-quote"), {QStringLiteral("--db"), path, QStringLiteral("--country"),
                                                 QStringLiteral("Land"), QStringLiteral("--package"),
                                                 QStringLiteral("1,10,10,10,5")});
}

// Every row of the user's data, per table, read with triggers off and views skipped (a
// view is the file's SQL, not the user's rows).
QMap<QString, QStringList> Dump(const QString &path)
{
    QMap<QString, QStringList> dump;
    sqlite3 *db = nullptr;
    // Opened read-only, so taking a dump can never change the file it is checking.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QStringList tables;
    sqlite3_stmt *stmt = nullptr;
    // Only objects of type 'table' are listed, so a view that replaces a dbx_ table drops out of
    // the dump.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'dbx_%'", -1, &stmt,
                       nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    for (const QString &table : tables) {
        const QByteArray sql = "SELECT * FROM " + table.toUtf8() + " ORDER BY rowid";
        // A table whose SELECT cannot be prepared is skipped rather than ending the dump.
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            continue;
        QStringList rows;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                cells << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)));
            // Cells are joined with '|' and rows ordered by rowid, so comparing two dumps compares
            // every value and the row order.
            rows << cells.join(u'|');
        }
        sqlite3_finalize(stmt);
        dump.insert(table, rows);
    }
    sqlite3_close(db);
    return dump;
}

// Keeps the lines that start with prefix, without it: "foreign trigger evil on dbx_config (not
// Tarvio's)" gives "trigger evil on dbx_config (not Tarvio's)".
QStringList WithPrefix(const QStringList &lines, const QString &prefix)
{
    QStringList result;
    for (const QString &line : lines)
        if (line.startsWith(prefix))
            result << line.mid(prefix.size());
    return result;
}

// Runs one or more statements; true only if all succeed, and any error text is dropped.
bool Exec(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const bool ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Tariff 1 has zone Z1 with prices 1 and 2 and zone Z2 with price 3; the links give Z1 country 1
// and Z2 countries 1 and 2, as the cascade check at the end relies on.
const QString Catalogue = QStringLiteral(
    "INSERT INTO dbx_spedition (id, name, email) VALUES (1, 'S', 's@example.invalid');"
    "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (1, 1, 'T', '0');"
    "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z1'), (2, 1, 'Z2');"
    "INSERT INTO dbx_preis (id, zone_id, gewicht, preis) VALUES (1, 1, 10, 20), (2, 1, 30, 40.5), (3, 2, 5, 7);"
    "INSERT INTO dbx_country (id, name) VALUES (1, 'Land'), (2, 'Other');"
    "INSERT INTO dbx_zone_has_country VALUES (1, 1), (2, 1), (2, 2);");

} // namespace

class TestHostileFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row's SQL is applied to a normal database; foreign is the text check prints after
    // "foreign ", and replaced names the table repair rebuilds, whose rows are left out of the
    // comparison.
    void foreignSql_checkNamesIt_upgradeRefuses_repairReplaces_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("foreign");  // the line check prints
        QTest::addColumn<QString>("replaced"); // the table whose rows repair replaces, if any
        QTest::addColumn<bool>("quoteStopped"); // the quote runs into the time limit

        // The rewritten cascade deletes every price and link instead of only the zone's, which the
        // final deletion of zone 2 would show.
        QTest::newRow("rewritten cascade trigger")
            << QStringLiteral("DROP TRIGGER trg_zone_delete; CREATE TRIGGER trg_zone_delete AFTER DELETE ON dbx_zone "
                              "BEGIN DELETE FROM dbx_preis; DELETE FROM dbx_zone_has_country; END;")
            << QStringLiteral("trigger trg_zone_delete on dbx_zone (its text is not Tarvio's)") << QString() << false;
        // With dbx_config emptied, an insert there would fire the extra trigger, deleting all
        // prices and changing the carrier's email; the dumps and the unchanged carrier row show it
        // never ran.
        QTest::newRow("extra trigger on dbx_config")
            << QStringLiteral("DELETE FROM dbx_config; CREATE TRIGGER evil AFTER INSERT ON dbx_config BEGIN "
                              "DELETE FROM dbx_preis; UPDATE dbx_spedition SET email = 'attacker@example.invalid'; END;")
            << QStringLiteral("trigger evil on dbx_config (not Tarvio's)") << QString() << false;
        // The view recurses without end, so reading countries never finishes and the quote hits
        // the time limit; repair rebuilds dbx_country as a table.
        QTest::newRow("recursive view as dbx_country")
            << QStringLiteral("DROP TRIGGER trg_country_delete; DROP TABLE dbx_country; CREATE VIEW dbx_country AS "
                              "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                              "SELECT x AS id, 'L' || x AS name FROM c;")
            << QStringLiteral("view dbx_country in place of Tarvio's table") << QStringLiteral("dbx_country") << true;
        // Every price reads as the constant 0.01; repair turns preis back into a plain column, so
        // the dbx_preis rows are not compared.
        QTest::newRow("generated preis column")
            << QStringLiteral("CREATE TABLE keep AS SELECT * FROM dbx_preis; DROP TABLE dbx_preis; "
                              "CREATE TABLE dbx_preis (id INTEGER PRIMARY KEY AUTOINCREMENT, zone_id INTEGER NOT NULL "
                              "DEFAULT 0, gewicht REAL NOT NULL DEFAULT 0, preis REAL GENERATED ALWAYS AS (0.01)); "
                              "INSERT INTO dbx_preis (id, zone_id, gewicht) SELECT id, zone_id, gewicht FROM keep; "
                              "DROP TABLE keep; CREATE INDEX idx_preis_zone_gewicht ON dbx_preis (zone_id, gewicht);")
            << QStringLiteral("generated column dbx_preis.preis in place of Tarvio's plain column")
            << QStringLiteral("dbx_preis") << false;
        // dbx_preis becomes a view over real_preis, and inserting a price through it would delete
        // every zone.
        QTest::newRow("INSTEAD OF view for dbx_preis")
            << QStringLiteral("CREATE TABLE real_preis AS SELECT * FROM dbx_preis; DROP TABLE dbx_preis; "
                              "CREATE VIEW dbx_preis AS SELECT * FROM real_preis; "
                              "CREATE TRIGGER preis_insert INSTEAD OF INSERT ON dbx_preis BEGIN DELETE FROM dbx_zone; END;")
            << QStringLiteral("view dbx_preis in place of Tarvio's table") << QStringLiteral("dbx_preis") << false;
    }

    // Order: check names the foreign SQL, upgrade refuses, quote warns, and repair rebuilds; each
    // step is checked against the first dump.
    void foreignSql_checkNamesIt_upgradeRefuses_repairReplaces()
    {
        QFETCH(QString, sql);
        QFETCH(QString, foreign);
        QFETCH(QString, replaced);
        QFETCH(bool, quoteStopped);
        QTemporaryDir dir;
        const QString path = tarvio::test::CreateRateDatabase(dir, Catalogue);
        QVERIFY(Exec(path, sql));
        const QMap<QString, QStringList> before = Dump(path);

        const Run check = Db({QStringLiteral("check"), path});
        QCOMPARE(check.code, 1);
        QVERIFY2(WithPrefix(check.out, QStringLiteral("foreign ")).contains(foreign), qPrintable(check.out.join(u'\n')));
        QVERIFY(!check.out.contains(QStringLiteral("nothing missing")));
        // what a view cannot have is not reported on top of it
        QCOMPARE(WithPrefix(check.out, QStringLiteral("missing index")), QStringList{});

        // Upgrade refuses with code 1, adds nothing, and leaves only the database in the folder:
        // no backup copy, and no journal or hidden leftover.
        const Run upgrade = Db({QStringLiteral("upgrade"), path});
        QCOMPARE(upgrade.code, 1);
        QCOMPARE(WithPrefix(upgrade.out, QStringLiteral("added ")), QStringList{});
        QCOMPARE(Dump(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

        // A quote only reads: it warns, and changes nothing either way.
        const Run quote = Quote(path);
        // A stopped quote exits 4 and an unstopped one exits 0; both put a warning first on
        // stderr.
        QCOMPARE(quote.code, quoteStopped ? 4 : 0);
        QVERIFY(!quote.err.isEmpty());
        QVERIFY(quote.err.first().startsWith(QStringLiteral("tarvio-quote: warning: ")));
        if (quoteStopped)
            QVERIFY(quote.err.last().contains(QStringLiteral("ran longer than 3 s")));
        QCOMPARE(Dump(path), before);

        const Run repair = Db({QStringLiteral("repair"), path});
        QCOMPARE(repair.code, 0);
        // Repair reports exactly one backup copy, and that copy still holds every row the file had
        // before.
        const QStringList copies = WithPrefix(repair.out, QStringLiteral("backup copy: "));
        QCOMPARE(copies.size(), 1);
        QCOMPARE(Dump(copies.first()), before);
        QMap<QString, QStringList> after = Dump(path);
        QMap<QString, QStringList> expected = before;
        // The rebuilt table is left out of both maps; all other tables must match the original
        // rows exactly.
        if (!replaced.isEmpty()) {
            after.remove(replaced);
            expected.remove(replaced);
        }
        QCOMPARE(after, expected);
        // Repaired, the file passes as far as its SQL goes, and its cascade is the shipped one.
        const Run again = Db({QStringLiteral("check"), path});
        QCOMPARE(WithPrefix(again.out, QStringLiteral("foreign ")), QStringList{});
        // Deleting zone 2 through the shipped cascade removes only price 3 and the links (2,1) and
        // (2,2), leaving prices 1 and 2 and link 1|1.
        QVERIFY(Exec(path, QStringLiteral("DELETE FROM dbx_zone WHERE id = 2")));
        const QMap<QString, QStringList> cascaded = Dump(path);
        QCOMPARE(cascaded.value(QStringLiteral("dbx_spedition")), before.value(QStringLiteral("dbx_spedition")));
        // A rebuilt dbx_preis may hold changed values (0.01 for the generated row), so its prices
        // are only checked when another table was replaced.
        if (replaced != QStringLiteral("dbx_preis"))
            QCOMPARE(cascaded.value(QStringLiteral("dbx_preis")),
                     (QStringList{QStringLiteral("1|1|10.0|20.0"), QStringLiteral("2|1|30.0|40.5")}));
        QCOMPARE(cascaded.value(QStringLiteral("dbx_zone_has_country")), QStringList{QStringLiteral("1|1")});
    }

    void generatedColumn_repairKeepsTheValuesItShowed()
    {
        QTemporaryDir dir;
        const QString path = tarvio::test::CreateRateDatabase(dir, Catalogue);
        // preis is computed as gewicht * 2, so the file shows 20.0, 60.0 and 10.0 for weights 10,
        // 30 and 5.
        QVERIFY(Exec(path, QStringLiteral(
                               "CREATE TABLE keep AS SELECT * FROM dbx_preis; DROP TABLE dbx_preis; "
                               "CREATE TABLE dbx_preis (id INTEGER PRIMARY KEY AUTOINCREMENT, zone_id INTEGER NOT NULL "
                               "DEFAULT 0, gewicht REAL NOT NULL DEFAULT 0, preis REAL GENERATED ALWAYS AS (gewicht * 2)); "
                               "INSERT INTO dbx_preis (id, zone_id, gewicht) SELECT id, zone_id, gewicht FROM keep; "
                               "DROP TABLE keep;")));
        const QStringList shown = Dump(path).value(QStringLiteral("dbx_preis"));
        QCOMPARE(Db({QStringLiteral("repair"), path}).code, 0);
        // Repair keeps exactly those computed values as stored prices.
        QCOMPARE(Dump(path).value(QStringLiteral("dbx_preis")), shown);
        // a plain column now: it takes a value of its own
        QVERIFY(Exec(path, QStringLiteral("UPDATE dbx_preis SET preis = 99 WHERE id = 1")));
        QCOMPARE(Db({QStringLiteral("check"), path}).code, 0);
    }

    void damagedPage_sameVerdictEveryRun_upgradeAndRepairRefuse()
    {
        QTemporaryDir dir;
        QString sql = Catalogue;
        // 400 extra prices (weights 100 to 499) make the file span many pages, so the middle page
        // lies among the prices.
        for (int i = 0; i < 400; ++i)
            sql += QStringLiteral("INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, %1, %2);").arg(100 + i).arg(i);
        const QString path = tarvio::test::CreateRateDatabase(dir, sql);
        // 40 bytes of 0xFF over the head of a page in the middle of the file, where the
        // prices lie
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 pageSize = 4096;
        // Rounds half the file size down to a multiple of 4096; a file of 40960 bytes is
        // overwritten at offset 20480.
        f.seek((f.size() / pageSize / 2) * pageSize);
        f.write(QByteArray(40, '\xff'));
        f.close();
        // The dump takes whatever rows can still be read; it only has to match the later dumps.
        const QMap<QString, QStringList> before = Dump(path);

        const Run first = Db({QStringLiteral("check"), path});
        QCOMPARE(first.code, 1);
        QVERIFY(!WithPrefix(first.out, QStringLiteral("integrity check: ")).isEmpty());
        QVERIFY(!WithPrefix(first.out, QStringLiteral("integrity check: ")).contains(QStringLiteral("ok")));
        // Four more runs must give the same code and the same lines, so the verdict does not
        // change from run to run.
        for (int run = 0; run < 4; ++run) {
            const Run again = Db({QStringLiteral("check"), path});
            QCOMPARE(again.code, first.code);
            QCOMPARE(again.out, first.out);
        }
        // Both writing commands refuse with code 1, and the damaged message is the last stderr
        // line.
        for (const QString &command : {QStringLiteral("upgrade"), QStringLiteral("repair")}) {
            const Run run = Db({command, path});
            QCOMPARE(run.code, 1);
            QVERIFY(run.err.last().contains(QStringLiteral("is damaged; nothing was changed")));
        }
        // the quote stops at the damaged prices and says which file it was reading
        const Run quote = Quote(path);
        QCOMPARE(quote.code, 4);
        QVERIFY2(quote.err.last().contains(path), qPrintable(quote.err.join(u'\n')));
        QCOMPARE(Dump(path), before);
        // No backup copy or journal was left beside the damaged file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void hotJournal_readOnlyToolsSayHowToRecover_upgradeRecovers()
    {
        QTemporaryDir dir;
        const QString path = tarvio::test::CreateRateDatabase(dir, Catalogue);
        const QMap<QString, QStringList> before = Dump(path);
        // A writer that stopped mid-transaction: its changes are in the file, the old
        // pages in the journal beside it.
        const QString copy = dir.filePath(QStringLiteral("saved"));
        // Both the file and its journal have to be copied while the transaction is still open.
        QVERIFY(QFile::copy(path, copy));
        {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            // A one-page cache forces SQLite to write changed pages into the file before commit,
            // with the original pages saved in the -journal file.
            sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN; UPDATE dbx_preis SET preis = preis + 1000;"
                             "INSERT INTO dbx_country (name) SELECT name || 'x' FROM dbx_country;", nullptr, nullptr,
                         nullptr);
            // keep what the writer left: the file as it is and its journal
            QFile::remove(copy);
            QVERIFY(QFile::copy(path, copy));
            QVERIFY(QFile::copy(path + QStringLiteral("-journal"), copy + QStringLiteral("-journal")));
            // Rolling back restores the real file, but the saved copies keep the unfinished state.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        // The unfinished file and its journal are moved into place under the database's own name.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(copy, path));
        QVERIFY(QFile::rename(copy + QStringLiteral("-journal"), path + QStringLiteral("-journal")));

        const QString said = QStringLiteral("was left unfinished by a program that stopped; open it once in Tarvio or "
                                            "run `tarvio-db upgrade` to complete the recovery");
        // check and quote only read, so they leave the journal alone, exit 4 and tell the user how
        // to recover.
        const Run check = Db({QStringLiteral("check"), path});
        QCOMPARE(check.code, 4);
        QVERIFY2(check.err.join(u'\n').contains(said), qPrintable(check.err.join(u'\n')));
        const Run quote = Quote(path);
        QCOMPARE(quote.code, 4);
        QVERIFY(quote.err.join(u'\n').contains(said));
        // Upgrade completes the recovery: the journal is gone and every row is back as before the
        // unfinished writer.
        QCOMPARE(Db({QStringLiteral("upgrade"), path}).code, 0);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
        QCOMPARE(Dump(path), before);
        QCOMPARE(Db({QStringLiteral("check"), path}).code, 0);
    }

    void folderInsteadOfFile_namedAsOne()
    {
        QTemporaryDir dir;
        // A folder path makes both tools exit 4 with one line naming it as a folder.
        for (const Run &run : {Db({QStringLiteral("check"), dir.path()}), Quote(dir.path())}) {
            QCOMPARE(run.code, 4);
            QCOMPARE(run.err.size(), 1);
            QVERIFY2(run.err.first().endsWith(QStringLiteral(" is a folder, not a rate database file")),
                     qPrintable(run.err.first()));
        }
    }

    void readOnlyFile_upgradeSaysSo_leavesNoCopy()
    {
        QTemporaryDir dir;
        // Dropping an index gives upgrade something to write, so the read-only file is what stops
        // it.
        const QString path = tarvio::test::CreateRateDatabase(dir, Catalogue + QStringLiteral("DROP INDEX idx_zone_tarif;"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // A user who can still write to the file after the permissions change cannot test the
        // refusal, so the test is skipped.
        if (QFileInfo(path).isWritable())
            QSKIP("the user may write to read-only files (root)");
        const Run run = Db({QStringLiteral("upgrade"), path});
        QCOMPARE(run.code, 4);
        QCOMPARE(run.err, QStringList{QStringLiteral("tarvio-db: %1 is read-only; nothing was changed").arg(path)});
        // Only the database remains, so the refused upgrade left no backup copy behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void leftoverPartialCopies_removedByTheNextUpgrade()
    {
        QTemporaryDir dir;
        // The missing index makes the upgrade write, and it cleans up leftover copies along the
        // way.
        const QString path = tarvio::test::CreateRateDatabase(dir, Catalogue + QStringLiteral("DROP INDEX idx_zone_tarif;"));
        const QString old = dir.filePath(QStringLiteral(".test-before-upgrade-2026-01-01.dbx.Ab12Cd"));
        const QString fresh = dir.filePath(QStringLiteral(".test-before-upgrade-2026-01-01.dbx.Xy34Zw"));
        const QString mine = dir.filePath(QStringLiteral(".notes.txt.Ab12Cd"));
        // Three files follow the pattern of a partial copy, and the fourth is an unrelated
        // dot-file with the same random-looking suffix.
        for (const QString &name : QStringList{old, old + QStringLiteral("-journal"), fresh, mine}) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("partial");
            f.flush();
            // All except fresh are backdated two days, so only they are old enough to count as
            // abandoned.
            if (name != fresh)
                QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        }
        // The upgrade must remove the old copy and its journal, and keep the younger copy and the
        // unrelated file.
        QCOMPARE(Db({QStringLiteral("upgrade"), path}).code, 0);
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(!QFileInfo::exists(old + QStringLiteral("-journal")));
        // a younger one may belong to a copy still being written; other files stay
        QVERIFY(QFileInfo::exists(fresh));
        QVERIFY(QFileInfo::exists(mine));
    }
};

QTEST_GUILESS_MAIN(TestHostileFiles)
#include "tst_hostile.moc"
