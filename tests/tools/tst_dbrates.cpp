// tarvio-db import-rates and export-rates as a user runs them, and the country codes
// that upgrade adds to an older file.

#include "ratecard/ratecardreader.h"
#include "ratecard/spreadsheetwriter.h"
#include "tests/support/testdb.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>


using namespace tarvio;

namespace {

// Outcome of one tool run; code stays -1 when the process did not finish in time, so every
// exit-code comparison then fails, and each output stream is split into its non-empty lines.
struct Run {
    int code = -1;
    QStringList out;
    QStringList err;
};

// Runs tarvio-db with HOME set to the given folder, so the day's backup lands inside the test's
// temporary directory and can be looked for there.
Run Db(const QStringList &args, const QString &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // the day's backup goes to the documents folder under this home
    env.insert(QStringLiteral("HOME"), home);
    // The tool's configuration is kept under the same temporary home, away from the real user's
    // settings.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    p.setProcessEnvironment(env);
    p.start(test::BinaryPath(QStringLiteral("bin/tarvio-db")), args);
    // Waits up to 120 s; a run that takes longer yields a default Run with code -1 and no lines.
    if (!p.waitForFinished(120000))
        return {};
    // SkipEmptyParts drops the empty piece after the final newline, so err.size() counts the lines
    // actually printed and a single message gives 1.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
            QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts)};
}

// SHA-256 of the whole file, used to show a run left the database byte for byte as it was; an
// unopenable file gives an empty array.
QByteArray Hash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList Select(const QString &path, const char *sql)
{
    return test::SelectRows(path, sql);
}

// On a failed open, QVERIFY records the failure and returns from this helper only; the calling
// test goes on and fails later on its own checks.
void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// One carrier and tariff 1 with zone Z1 priced 1 → 4 and 5 → 9, two countries with codes DE and
// PL, and one zone–country link.
const QString Fixture = QStringLiteral(
    "INSERT INTO dbx_spedition (id, name) VALUES (1, 'S');"
    "INSERT INTO dbx_tarif (id, spedition_id, name) VALUES (1, 1, 'T');"
    "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z1');"
    "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 1, 4), (1, 5, 9);"
    "INSERT INTO dbx_country (id, name, iso_code) VALUES (1, 'Deutschland', 'DE'), (2, 'Polen', 'PL');"
    "INSERT INTO dbx_zone_has_country VALUES (1, 1);");

} // namespace

class TestDbRates : public QObject {
    Q_OBJECT
    QTemporaryDir fDir;

private Q_SLOTS:
    // Worked case for "replace": the card gives Z1 1 → 4.5 and 2 → 6 and a new Z2 2 → 7, so Z1's
    // weight 1 is replaced, 2 added and 5 removed; "merge" keeps 5 → 9. Failing rows expect the
    // original prices and exit codes 1 or 2.
    void importsWithPreview_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("prices");
        // An empty line means stdout is not checked for that row.
        QTest::addColumn<QString>("line"); // a line the preview holds
        const QStringList before{"Z1 1=4", "Z1 5=9"};
        QTest::newRow("replace") << QStringList{} << 0 << QStringList{"Z1 1=4.5", "Z1 2=6", "Z2 2=7"}
                                 << "zone \"Z1\": zone 1, 2 rows read, 1 replaced, 1 added, 1 removed, 0 unchanged";
        QTest::newRow("merge") << QStringList{"--merge"} << 0 << QStringList{"Z1 1=4.5", "Z1 2=6", "Z1 5=9", "Z2 2=7"}
                               << "zone \"Z2\": new zone, 1 rows read, 0 replaced, 1 added, 0 removed, 0 unchanged";
        QTest::newRow("dry run") << QStringList{"--dry-run"} << 0 << before << "dry run: nothing was changed";
        // Tariff 9 is not in the fixture, so the import stops with code 1.
        QTest::newRow("unknown tariff") << QStringList{"--tariff", "9"} << 1 << before << "";
        // The two modes exclude each other; a usage error gives code 2.
        QTest::newRow("both modes") << QStringList{"--merge", "--replace"} << 2 << before << "";
        // This row carries its own --tariff, so no default tariff is added and the option is left
        // without a value.
        QTest::newRow("no tariff value") << QStringList{"--tariff"} << 2 << before << "";
    }

    void importsWithPreview()
    {
        QFETCH(QStringList, options);
        QFETCH(int, code);
        QFETCH(QStringList, prices);
        QFETCH(QString, line);
        QTemporaryDir dir;
        const QString db = test::CreateRateDatabase(dir, Fixture);
        const QString card = dir.filePath(QStringLiteral("card.csv"));
        // Semicolons separate the cells and a comma is the decimal mark; the empty Z2 cell at
        // weight 1 means Z2 gets a single row.
        Write(card, "Gewicht;Z1;Z2\n1;4,5;\n2;6;7\n");
        const QByteArray before = Hash(db);
        QStringList args{"import-rates", db, card};
        // Adding the default only when the row has no --tariff keeps one --tariff on the command
        // line for the rows that set their own.
        if (!options.contains(QStringLiteral("--tariff")))
            args << QStringLiteral("--tariff") << QStringLiteral("1");
        const Run r = Db(args + options, dir.path());
        QCOMPARE(r.code, code);
        if (!line.isEmpty())
            QVERIFY2(r.out.contains(line), qPrintable(r.out.join(u'\n')));
        // Every failing run must explain itself in exactly one stderr line.
        if (code != 0)
            QCOMPARE(r.err.size(), 1);
        QStringList got = Select(db, "SELECT z.name || ' ' || p.gewicht || '=' || p.preis FROM dbx_preis p JOIN "
                                     "dbx_zone z ON z.id = p.zone_id ORDER BY z.id, p.gewicht");
        // SQLite prints REAL weights and prices with ".0", so "Z1 2.0=6.0" becomes "Z1 2=6" before
        // the comparison with the expected strings.
        got.replaceInStrings(QStringLiteral(".0="), QStringLiteral("=")).replaceInStrings(QRegularExpression(QStringLiteral("\\.0$")), QString());
        QCOMPARE(got, prices);
        // Unchanged prices must mean unchanged bytes, so a dry run or a refused import writes
        // nothing at all.
        if (prices == QStringList{"Z1 1=4", "Z1 5=9"})
            QCOMPARE(Hash(db), before);
        else // the day's backup was taken before the change
            QVERIFY(!QDir(dir.filePath(QStringLiteral("Documents/Tarvio/Backups"))).entryList(QDir::Files).isEmpty());
    }

    // A file with SQL that is not Tarvio's: the import leaves it alone, a dry run as well,
    // and takes no copy; the export reads it with triggers off and says what it saw.
    void foreignSql_data()
    {
        // The placeholders DB, CARD and OUT are replaced with real paths when the test runs.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        // With foreign triggers present the import refuses with code 1, whether or not it is a dry
        // run.
        QTest::newRow("import") << QStringList{"import-rates", "DB", "--tariff", "1", "CARD"} << 1
                                << "nothing was changed";
        QTest::newRow("import, dry run") << QStringList{"import-rates", "DB", "--tariff", "1", "CARD", "--dry-run"}
                                         << 1 << "nothing was changed";
        // The export still succeeds with code 0 but warns about what it found.
        QTest::newRow("export") << QStringList{"export-rates", "DB", "--tariff", "1", "OUT"} << 0 << "warning";
    }

    void foreignSql()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, says);
        QTemporaryDir dir;
        // Both triggers would empty dbx_country on any price insert or delete, so the final count
        // of two countries proves no price row was written with them active.
        const QString db = test::CreateRateDatabase(
            dir, Fixture + QStringLiteral("CREATE TRIGGER evil AFTER INSERT ON dbx_preis BEGIN DELETE FROM dbx_country; END;"
                                          "CREATE TRIGGER evil2 AFTER DELETE ON dbx_preis BEGIN DELETE FROM dbx_country; END;"));
        const QString card = dir.filePath(QStringLiteral("card.csv"));
        Write(card, "Gewicht;Z1\n1;4,5\n2;6\n");
        const QString out = dir.filePath(QStringLiteral("out.csv"));
        args.replaceInStrings(QStringLiteral("DB"), db).replaceInStrings(QStringLiteral("CARD"), card);
        args.replaceInStrings(QStringLiteral("OUT"), out);
        const QByteArray before = Hash(db);
        const Run r = Db(args, dir.path());
        QCOMPARE(r.code, code);
        // The single stderr line must name the trigger and carry the row's expected phrase.
        QCOMPARE(r.err.size(), 1);
        QVERIFY2(r.err.first().contains(QStringLiteral("TRIGGER evil ON dbx_preis")), qPrintable(r.err.first()));
        QVERIFY2(r.err.first().contains(says), qPrintable(r.err.first()));
        QCOMPARE(Hash(db), before);
        // The refusal comes before any backup is taken, so not even the backup folder is created.
        QVERIFY(!QDir(dir.filePath(QStringLiteral("Documents/Tarvio/Backups"))).exists());
        // The export file exists exactly when the run succeeded.
        QCOMPARE(QFileInfo::exists(out), code == 0);
        QCOMPARE(Select(db, "SELECT count(*) FROM dbx_country"), QStringList{"2"});
    }

    // Cells that are not numbers block the import and are named; skipping takes the rest.
    void problemsBlockUntilSkipped()
    {
        QTemporaryDir dir;
        const QString db = test::CreateRateDatabase(dir, Fixture);
        const QString card = dir.filePath(QStringLiteral("card.csv"));
        // Row 3 counts the header as row 1, and column 2 is the Z1 column, where "auf Anfrage"
        // stands.
        Write(card, "Gewicht;Z1\n1;4,5\n2;auf Anfrage\n");
        const QByteArray before = Hash(db);
        Run r = Db({"import-rates", db, "--tariff", "1", card}, dir.path());
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.contains(QStringLiteral("problem row 3, column 2: \"auf Anfrage\" is not a number")));
        QCOMPARE(Hash(db), before);
        // With --skip-problems the good row is imported; being a replace, Z1's old weights 1 and 5
        // go and only 1 → 4.5 remains.
        r = Db({"import-rates", db, "--tariff", "1", card, "--skip-problems"}, dir.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(Select(db, "SELECT gewicht, preis FROM dbx_preis ORDER BY gewicht"), QStringList{"1.0|4.5"});
    }

    void countryListAndUnknownCountries()
    {
        QTemporaryDir dir;
        const QString db = test::CreateRateDatabase(dir, Fixture);
        const QString card = dir.filePath(QStringLiteral("card.csv"));
        const QString list = dir.filePath(QStringLiteral("list.csv"));
        // Fern is not in the fixture, so the import creates it as a new zone.
        Write(card, "Gewicht;Z1;Fern\n1;4;8\n");
        Write(list, "Land;Zone\nPologne;Z1\nJapon;Fern\n");
        // Pologne resolves to an existing country, but Japon (row 3, counting the header) matches
        // none, so the run fails with code 1.
        Run r = Db({"import-rates", db, "--tariff", "1", card, "--countries", list}, dir.path());
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.contains(QStringLiteral("problem country list row 3: unknown country \"Japon\"")));
        // --create-countries adds Japon with code JP; afterwards only the two listed pairs remain,
        // so the list also replaces Z1's earlier link.
        r = Db({"import-rates", db, "--tariff", "1", card, "--countries", list, "--create-countries"}, dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains(QStringLiteral("new country: Japon (JP)")));
        QCOMPARE(Select(db, "SELECT z.name || ':' || c.name FROM dbx_zone_has_country a JOIN dbx_zone z ON z.id = "
                            "a.zone_id JOIN dbx_country c ON c.id = a.country_id ORDER BY z.name"),
                 (QStringList{"Fern:Japon", "Z1:Polen"}));
    }

    // Export, edit one price, import: exactly that price changes.
    void exportEditImport_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("csv") << "csv";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("ods") << "ods";
    }

    void exportEditImport()
    {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        const QString example = dir.filePath(QStringLiteral("example.dbx"));
        // The shipped example is copied so the test only ever writes to its own copy.
        QVERIFY(QFile::copy(test::BinaryPath(QStringLiteral("examples/example.dbx")), example));
        const QString card = dir.filePath(QStringLiteral("card.") + suffix);
        const QString list = dir.filePath(QStringLiteral("list.") + suffix);
        QCOMPARE(Db({"export-rates", example, "--tariff", "3", card, "--countries", list}, dir.path()).code, 0);
        const QByteArray before = Hash(example);
        // Importing exactly what was exported must leave the file byte for byte unchanged.
        QCOMPARE(Db({"import-rates", example, "--tariff", "3", card, "--countries", list}, dir.path()).code, 0);
        QCOMPARE(Hash(example), before);

        // as a spreadsheet program would: one price changed
        const TRateCard parsed = ParseRateCard(ReadRateCardFile(card));
        // Header row: "Weight", then one column per zone in the card's order.
        QList<QStringList> rows{{QStringLiteral("Weight")}};
        for (const TRateCardZone &z : parsed.zones)
            rows[0] << z.name;
        // Rows are keyed by weight, and QMap keeps them in ascending order.
        QMap<double, QStringList> byWeight;
        for (int i = 0; i < parsed.zones.size(); ++i)
            for (const TRateCardPrice &p : parsed.zones[i].prices) {
                QStringList &row = byWeight[p.weight];
                if (row.isEmpty())
                    row = QStringList(parsed.zones.size() + 1);
                row[0] = FormatRateCardNumber(p.weight, u'.');
                // Only zone 0's first weight gets 123.45; every other cell keeps its exported
                // price.
                row[i + 1] = FormatRateCardNumber(i == 0 && p.weight == parsed.zones[0].prices[0].weight ? 123.45
                                                                                                         : p.price,
                                                  u'.');
            }
        rows += byWeight.values();
        // The old card is removed first, so a fresh file is written in its place.
        QFile::remove(card);
        WriteRateCardFile(card, rows, u',');
        // Rows not priced 123.45 are counted before the import; afterwards there must be exactly
        // one fewer, because one row now carries the new price.
        const QStringList others = Select(example, "SELECT id, zone_id, gewicht, preis FROM dbx_preis WHERE preis <> 123.45");
        const Run r = Db({"import-rates", example, "--tariff", "3", card}, dir.path());
        QCOMPARE(r.code, 0);
        // Exactly one output line may report " 1 replaced", since only one price in one zone
        // changed.
        QVERIFY2(r.out.filter(QStringLiteral(" 1 replaced")).size() == 1, qPrintable(r.out.join(u'\n')));
        QCOMPARE(Select(example, "SELECT count(*) FROM dbx_preis WHERE preis = 123.45"), QStringList{"1"});
        QCOMPARE(Select(example, "SELECT id, zone_id, gewicht, preis FROM dbx_preis WHERE preis <> 123.45").size(),
                 others.size() - 1);
    }

    void unusableFiles_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // Codes checked: 1 for a missing rate card, 4 for a missing database or an unwritable
        // output folder, 2 for a missing OUT argument.
        QTest::newRow("rate card missing") << QStringList{"import-rates", "DB", "--tariff", "1", "missing.csv"} << 1;
        QTest::newRow("database missing") << QStringList{"import-rates", "nothing.dbx", "--tariff", "1", "CARD"} << 4;
        QTest::newRow("export to a missing folder") << QStringList{"export-rates", "DB", "--tariff", "1", "/nonexistent/x.csv"}
                                                    << 4;
        QTest::newRow("export without OUT") << QStringList{"export-rates", "DB", "--tariff", "1"} << 2;
    }

    void unusableFiles()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QTemporaryDir dir;
        const QString db = test::CreateRateDatabase(dir, Fixture);
        const QString card = dir.filePath(QStringLiteral("card.csv"));
        // A minimal but valid card, so only the named missing file can make the run fail.
        Write(card, "G;Z1\n1;2\n");
        args.replaceInStrings(QStringLiteral("DB"), db).replaceInStrings(QStringLiteral("CARD"), card);
        const QByteArray before = Hash(db);
        const Run r = Db(args, dir.path());
        QCOMPARE(r.code, code);
        QCOMPARE(r.err.size(), 1);
        // Whatever the failure, the database bytes stay the same and exactly one stderr line
        // explains it.
        QCOMPARE(Hash(db), before);
    }

    // An older file gets the column and the codes of the names the ISO list knows.
    void upgradeAddsCountryCodes()
    {
        QTemporaryDir dir;
        // Dropping iso_code after inserting three countries without codes gives a file in the
        // older layout.
        const QString db = test::CreateRateDatabase(
            dir, QStringLiteral("INSERT INTO dbx_country (id, name) VALUES (1, 'Deutschland'), (2, 'Allemagne'),"
                                " (3, 'Narnia');"
                                "ALTER TABLE dbx_country DROP COLUMN iso_code;"));
        // check only reports the missing column (code 1); upgrade then adds it.
        Run r = Db({"check", db}, dir.path());
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.contains(QStringLiteral("missing column dbx_country.iso_code")));
        r = Db({"upgrade", db}, dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains(QStringLiteral("added column dbx_country.iso_code")));
        // Only Deutschland gets a code (DE); Allemagne and Narnia stay without one, which is why
        // the count is 1.
        QVERIFY(r.out.contains(QStringLiteral("country codes filled from names: 1")));
        QCOMPARE(Select(db, "SELECT name || '=' || iso_code FROM dbx_country ORDER BY id"),
                 (QStringList{"Deutschland=DE", "Allemagne=", "Narnia="}));
    }
};

// Runs the slots without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDbRates)
#include "tst_dbrates.moc"
