/*
 * Runs tarvio-db as a child process against database files made from the schema plus Catalogue,
 * and judges it by exit code, report lines and whether files changed. Hash fingerprints a file, so
 * "unchanged" means byte for byte, and Rows dumps the fixture tables, so that "data untouched" can
 * be compared even when the schema changed. WithPrefix picks report lines by their leading word,
 * such as "missing " or "added ". Exit codes seen here are 0 for success, 1 for something found or
 * refused, 2 for usage errors and 4 for unusable files.
 */
#include "tests/support/testdb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

// code stays -1 when the tool did not finish within the time limit; out and err hold non-empty
// lines only.
struct Run {
    int code = -1;
    QStringList out;
    QStringList err;
};

// Empty lines are dropped, so a trailing newline adds no empty last element.
QStringList Lines(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
}

// Runs in the test's own working directory, unlike usageErrors_exitTwoWithOneLine, which sets its
// own.
Run Db(const QStringList &args)
{
    QProcess p;
    p.start(tarvio::test::BinaryPath(QStringLiteral("bin/tarvio-db")), args);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitCode(), Lines(p.readAllStandardOutput()), Lines(p.readAllStandardError())};
}

// An unreadable or missing file hashes to an empty array, which differs from every real SHA-256
// digest.
QByteArray Hash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The rows of the tables the fixtures fill, as text.
QStringList Rows(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QStringList rows;
    // Each row is prefixed with its table's letter, and ordered by id or rowid, so the list is
    // stable between runs.
    for (const char *sql : {"SELECT 'c', id, name FROM dbx_country ORDER BY id",
                            "SELECT 'p', id, zone_id, gewicht, preis FROM dbx_preis ORDER BY id",
                            "SELECT 'z', id, tarif_id, name, notes FROM dbx_zone ORDER BY id",
                            "SELECT 'a', zone_id, country_id FROM dbx_zone_has_country ORDER BY rowid"}) {
        sqlite3_stmt *stmt = nullptr;
        // A table that cannot be read is skipped, not failed, so a damaged or partial schema still
        // gives a comparable list.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                cells << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)));
            rows << cells.join(u'|');
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

// Returns only the lines starting with prefix, with the prefix cut off; "missing table x" with
// prefix "missing " gives "table x".
QStringList WithPrefix(const QStringList &lines, const QString &prefix)
{
    QStringList result;
    for (const QString &line : lines)
        if (line.startsWith(prefix))
            result << line.mid(prefix.size());
    return result;
}

// Two zones of one tariff, three prices (two in zone 1, one in zone 2), and each zone assigned one
// country.
const QString Catalogue = QStringLiteral(
    "INSERT INTO dbx_spedition (id, name) VALUES (1, 'S');"
    "INSERT INTO dbx_tarif (id, spedition_id, name) VALUES (1, 1, 'T');"
    "INSERT INTO dbx_zone (id, tarif_id, name, notes) VALUES (1, 1, 'Z1', 'a'), (2, 1, 'Z2', 'b');"
    "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 10, 20), (1, 30, 40.5), (2, 5, 7);"
    "INSERT INTO dbx_country (id, name) VALUES (1, 'Land'), (2, 'Other');"
    "INSERT INTO dbx_zone_has_country VALUES (1, 1), (2, 2);");

} // namespace

class TestDbTool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row removes one part of the schema and gives the exact line that check must print after
    // "missing ", and that upgrade must then print after "added ".
    void lackingFile_checkNamesIt_upgradeAddsIt_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("missing");

        QTest::newRow("table") << QStringLiteral("DROP TABLE dbx_paket;") << QStringList{QStringLiteral("table dbx_paket")};
        QTest::newRow("column") << QStringLiteral("ALTER TABLE dbx_zone DROP COLUMN laufzeit;")
                                << QStringList{QStringLiteral("column dbx_zone.laufzeit")};
        QTest::newRow("trigger") << QStringLiteral("DROP TRIGGER trg_zone_delete;")
                                 << QStringList{QStringLiteral("delete trigger trg_zone_delete on dbx_zone")};
        QTest::newRow("index") << QStringLiteral("DROP INDEX idx_preis_zone_gewicht;")
                               << QStringList{QStringLiteral("index idx_preis_zone_gewicht on dbx_preis (zone_id, gewicht)")};
        QTest::newRow("config row") << QStringLiteral("DELETE FROM dbx_config;")
                                    << QStringList{QStringLiteral("row of dbx_config (the units)")};
        // No SQL: every index and trigger of the file is dropped, and the lines expected
        // are read from the file before.
        QTest::newRow("every trigger and index") << QString() << QStringList{};
    }

    // Check must name what is missing without changing the file. Upgrade must add exactly that,
    // after a dated backup copy beside the file, and leave all rows alone. A second upgrade must
    // find nothing and make no new copy.
    void lackingFile_checkNamesIt_upgradeAddsIt()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, missing);
        QTemporaryDir dir;
        QString path;
        // Only the row built with QString() is null; the other rows hold SQL, so the test uses
        // isNull, not isEmpty.
        if (sql.isNull()) {
            // Everything the schema adds beyond the tables, dropped by name as the file
            // itself lists it: the check must name each of them.
            path = tarvio::test::CreateRateDatabase(dir, Catalogue);
            sqlite3 *db = nullptr;
            sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_stmt *stmt = nullptr;
            // Rows with NULL sql are indexes SQLite creates by itself, which cannot be dropped, so
            // they are left out. Ordering by type puts every index before every trigger.
            sqlite3_prepare_v2(db, "SELECT type, name, tbl_name FROM sqlite_master WHERE type IN ('index', 'trigger') "
                               "AND sql IS NOT NULL ORDER BY type, rowid", -1, &stmt, nullptr);
            QStringList drops;
            QStringList indexes, triggers;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
                const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
                const QString table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)));
                drops << QStringLiteral("DROP %1 %2;").arg(type.toUpper(), name);
                if (type == QStringLiteral("index"))
                    indexes << QStringLiteral("index %1 on %2 (").arg(name, table);
                else
                    triggers << QStringLiteral("delete trigger %1 on %2").arg(name, table);
            }
            sqlite3_finalize(stmt);
            sqlite3_exec(db, drops.join(u' ').toUtf8().constData(), nullptr, nullptr, nullptr);
            sqlite3_close(db);
            // Guards against the branch passing with too little dropped: at least 5 indexes, and
            // all 4 triggers.
            QVERIFY(indexes.size() >= 5 && triggers.size() == 4);
            const Run check = Db({QStringLiteral("check"), path});
            QCOMPARE(check.code, 1);
            const QStringList lines = WithPrefix(check.out, QStringLiteral("missing "));
            // One missing line per dropped item: index lines first, matched by prefix, then
            // trigger lines, matched exactly.
            QCOMPARE(lines.size(), indexes.size() + triggers.size());
            for (int i = 0; i < indexes.size(); ++i)
                QVERIFY2(lines.at(i).startsWith(indexes.at(i)), qPrintable(lines.at(i)));
            QCOMPARE(lines.mid(indexes.size()), triggers);
            // The exact lines from check become the expected "added " lines for the upgrade steps
            // below.
            missing = lines;
        } else {
            path = tarvio::test::CreateRateDatabase(dir, Catalogue + sql);
            // Hashed before check runs, to show that check never writes, not even a header change.
            const QByteArray before = Hash(path);
            const Run check = Db({QStringLiteral("check"), path});
            QCOMPARE(check.code, 1);
            QCOMPARE(WithPrefix(check.out, QStringLiteral("missing ")), missing);
            QVERIFY(check.out.contains(QStringLiteral("integrity check: ok")));
            QCOMPARE(check.err, QStringList{});
            // check never changes the file
            QCOMPARE(Hash(path), before);
        }
        // Taken after any drops, so the comparison after upgrade sees only what upgrade itself did
        // to the data.
        const QStringList rowsBefore = Rows(path);

        const Run upgrade = Db({QStringLiteral("upgrade"), path});
        QCOMPARE(upgrade.code, 0);
        QCOMPARE(WithPrefix(upgrade.out, QStringLiteral("added ")), missing);
        // Exactly one backup line; its path must lie in the same folder as the file.
        const QStringList copies = WithPrefix(upgrade.out, QStringLiteral("backup copy: "));
        QCOMPARE(copies.size(), 1);
        // The copy lies beside the file and is the file as it was.
        QCOMPARE(QFileInfo(copies.first()).absolutePath(), QFileInfo(path).absolutePath());
        // The file is test.dbx, the fixture's default name, so the copy must be named
        // test-before-upgrade- followed by a four-digit year, two-digit month and two-digit day,
        // with .dbx.
        QVERIFY(QRegularExpression(QStringLiteral("^test-before-upgrade-\\d{4}-\\d{2}-\\d{2}\\.dbx$"))
                    .match(QFileInfo(copies.first()).fileName())
                    .hasMatch());
        // Checking the copy gives the same missing list, which shows it is the file as it was
        // before upgrade.
        QCOMPARE(WithPrefix(Db({QStringLiteral("check"), copies.first()}).out, QStringLiteral("missing ")), missing);

        QCOMPARE(Rows(path), rowsBefore);
        // After the upgrade, check exits 0 and its last line says that nothing is missing.
        const Run again = Db({QStringLiteral("check"), path});
        QCOMPARE(again.code, 0);
        QCOMPARE(again.out.last(), QStringLiteral("nothing missing"));

        // With nothing to add there is no backup, so the folder still holds only the file and the
        // first copy.
        const Run second = Db({QStringLiteral("upgrade"), path});
        QCOMPARE(second.code, 0);
        QCOMPARE(WithPrefix(second.out, QStringLiteral("added ")), QStringList{});
        QVERIFY(second.out.contains(QStringLiteral("nothing to add")));
        // Nothing to change, so no second copy either.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    // The delete trigger on dbx_zone is dropped before zone 2 is deleted, so its price (5, 7) and
    // its assignment (2, 2) stay as one orphan each. Rebuilding dbx_country drops the table's own
    // trigger along with the old table, and the new table has no AUTOINCREMENT. Upgrade adds both
    // triggers, counts the orphans without deleting them, reports AUTOINCREMENT as impossible, and
    // exits 1.
    void upgrade_reportsOrphansAndWhatItCannotAdd()
    {
        QTemporaryDir dir;
        const QString path = tarvio::test::CreateRateDatabase(
            dir, Catalogue + QStringLiteral("DROP TRIGGER trg_zone_delete; DELETE FROM dbx_zone WHERE id = 2;"
                                            "ALTER TABLE dbx_country RENAME TO old;"
                                            "CREATE TABLE dbx_country (id INTEGER PRIMARY KEY, name TEXT);"
                                            "INSERT INTO dbx_country SELECT * FROM old; DROP TABLE old;"));
        const QStringList rowsBefore = Rows(path);
        const Run upgrade = Db({QStringLiteral("upgrade"), path});
        QCOMPARE(upgrade.code, 1);
        QVERIFY(upgrade.out.contains(QStringLiteral("added delete trigger trg_zone_delete on dbx_zone")));
        QVERIFY(upgrade.out.contains(QStringLiteral("added delete trigger trg_country_delete on dbx_country")));
        QVERIFY(upgrade.out.contains(QStringLiteral("cannot add AUTOINCREMENT on dbx_country.id (only a new table would "
                                                    "have it)")));
        // The price and the assignment of the deleted zone stay; they are only counted.
        QVERIFY(upgrade.out.contains(QStringLiteral("orphaned rows in dbx_preis: 1 (prices of missing zones), not deleted")));
        QVERIFY(upgrade.out.contains(
            QStringLiteral("orphaned rows in dbx_zone_has_country: 1 (assignments of missing zones or countries), not "
                           "deleted")));
        // Orphans are reported but not deleted, so every row is still there.
        QCOMPARE(Rows(path), rowsBefore);
        const Run check = Db({QStringLiteral("check"), path});
        // AUTOINCREMENT is the only item still missing afterwards, so check keeps exiting 1.
        QCOMPARE(check.code, 1);
        QCOMPARE(WithPrefix(check.out, QStringLiteral("missing ")),
                 QStringList{QStringLiteral("AUTOINCREMENT on dbx_country.id")});
    }

    // new must build a file that passes check, store the given units, refuse to replace an
    // existing file, and exit 4 for a missing folder.
    void newDatabase_passesCheck_andIsNeverReplaced()
    {
        QTemporaryDir dir;
        // A name with a space proves that paths are passed through whole.
        const QString path = dir.filePath(QStringLiteral("Meine Preise.dbx"));
        const Run created = Db({QStringLiteral("new"), path, QStringLiteral("--currency"), QStringLiteral("CHF"),
                                QStringLiteral("--length"), QStringLiteral("in")});
        QCOMPARE(created.code, 0);
        QCOMPARE(created.err, QStringList{});
        const Run check = Db({QStringLiteral("check"), path});
        QCOMPARE(check.code, 0);
        QCOMPARE(WithPrefix(check.out, QStringLiteral("missing ")), QStringList{});

        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *stmt = nullptr;
        // The weight was not given, so the stored "kg" is the default, while CHF and in come from
        // the options.
        sqlite3_prepare_v2(db, "SELECT unit_currency || '/' || unit_weight || '/' || unit_dimension FROM dbx_config", -1,
                           &stmt, nullptr);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                 QStringLiteral("CHF/kg/in"));
        sqlite3_finalize(stmt);
        sqlite3_close(db);

        const QByteArray before = Hash(path);
        const Run refused = Db({QStringLiteral("new"), path});
        // Refusal exits 1 with exactly one error line, leaves the file's bytes alone, and leaves
        // no temporary or hidden file behind.
        QCOMPARE(refused.code, 1);
        QCOMPARE(refused.err.size(), 1);
        QCOMPARE(Hash(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Meine Preise.dbx")});

        const Run noFolder = Db({QStringLiteral("new"), dir.filePath(QStringLiteral("missing/x.dbx"))});
        // The folder does not exist, so the file cannot be created: exit 4, not 1.
        QCOMPARE(noFolder.code, 4);
    }

    void unusableFiles_exitFour_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::newRow("check missing") << QStringLiteral("check") << QByteArray();
        QTest::newRow("upgrade missing") << QStringLiteral("upgrade") << QByteArray();
        QTest::newRow("check text") << QStringLiteral("check") << QByteArray("not a database at all, just some text\n");
        QTest::newRow("upgrade text") << QStringLiteral("upgrade") << QByteArray("not a database at all\n");
    }

    // A missing file must not be created, and a text file must keep its exact bytes; either way
    // the tool exits 4 with one stderr line.
    void unusableFiles_exitFour()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.dbx"));
        // Only rows with content write a file; the empty rows leave the path absent.
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const Run run = Db({command, path});
        QCOMPARE(run.code, 4);
        QCOMPARE(run.err.size(), 1);
        QVERIFY(run.err.first().startsWith(QStringLiteral("tarvio-db: ")));
        QCOMPARE(QFileInfo::exists(path), !content.isEmpty());
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), content);
        }
        // The folder holds nothing, or just the original file, so no backup or side file was made.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), content.isEmpty() ? 0 : 1);
    }

    // A valid SQLite file with none of the rate tables: upgrade refuses with 4 and makes no copy,
    // while check still runs and reports the missing parts with 1.
    void upgrade_leavesSomebodyElsesDatabaseAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("other.db"));
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db, "CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('mine');", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        const QByteArray before = Hash(path);
        const Run run = Db({QStringLiteral("upgrade"), path});
        QCOMPARE(run.code, 4);
        QCOMPARE(Hash(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
        // check still says what it lacks
        QCOMPARE(Db({QStringLiteral("check"), path}).code, 1);
    }

    void damagedFile_checkSaysSo_upgradeRefuses()
    {
        QTemporaryDir dir;
        const QString path = tarvio::test::CreateRateDatabase(dir, Catalogue + QStringLiteral("DROP TRIGGER trg_zone_delete;"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Overwrites bytes 4104 to 6103 and leaves the first 4096 bytes intact, so the file still
        // opens but fails the integrity check.
        f.seek(4096 + 8);
        f.write(QByteArray(2000, '\x7f'));
        f.close();
        const QByteArray before = Hash(path);
        const Run check = Db({QStringLiteral("check"), path});
        QCOMPARE(check.code, 1);
        // The integrity line must be something other than "ok"; the dropped trigger is there so
        // that upgrade would have something to add.
        QVERIFY(!WithPrefix(check.out, QStringLiteral("integrity check: ")).contains(QStringLiteral("ok")));
        const Run upgrade = Db({QStringLiteral("upgrade"), path});
        // Upgrade exits 1 on a damaged file, adds nothing, keeps the bytes and makes no backup
        // copy.
        QCOMPARE(upgrade.code, 1);
        QCOMPARE(WithPrefix(upgrade.out, QStringLiteral("added ")), QStringList{});
        QCOMPARE(Hash(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    // Every row is a command line that must fail as a usage error before any file is touched.
    void usageErrors_exitTwoWithOneLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"mend", "x.dbx"};
        QTest::newRow("no file") << QStringList{"check"};
        QTest::newRow("two files") << QStringList{"check", "a.dbx", "b.dbx"};
        QTest::newRow("unit for check") << QStringList{"check", "a.dbx", "--currency", "$"};
        QTest::newRow("unknown option") << QStringList{"new", "a.dbx", "--colour", "red"};
        QTest::newRow("unit without value") << QStringList{"new", "a.dbx", "--weight"};
        // Units "kg", "in" and "CHF" are accepted elsewhere, while the four-letter "kilo" is
        // rejected here.
        QTest::newRow("unit too long") << QStringList{"new", "a.dbx", "--weight", "kilo"};
        QTest::newRow("empty unit") << QStringList{"new", "a.dbx", "--length", ""};
    }

    // Runs in an empty temporary folder, so any file created by mistake, hidden ones too, shows up
    // in the final check.
    void usageErrors_exitTwoWithOneLine()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(tarvio::test::BinaryPath(QStringLiteral("bin/tarvio-db")), args);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
        const QStringList err = Lines(p.readAllStandardError());
        QCOMPARE(err.size(), 1);
        QVERIFY2(err.first().startsWith(QStringLiteral("tarvio-db: ")) &&
                     err.first().endsWith(QStringLiteral("(--help shows the usage)")),
                 qPrintable(err.first()));
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    // --help after a command and a file prints the full usage, starting with the check form, and
    // exits 0.
    void help_printsTheUsage()
    {
        const Run run = Db({QStringLiteral("new"), QStringLiteral("x.dbx"), QStringLiteral("--help")});
        QCOMPARE(run.code, 0);
        QVERIFY(run.out.first().startsWith(QStringLiteral("Usage: tarvio-db check FILE")));
        QCOMPARE(run.err, QStringList{});
        // Db sets no working directory, so x.dbx would appear in the test's own current directory.
        QVERIFY(!QFileInfo::exists(QStringLiteral("x.dbx")));
    }
};

QTEST_GUILESS_MAIN(TestDbTool)
#include "tst_db.moc"
