// Checks of tarvio-bench-gen, the writer of the large benchmark database. Benchmarks are
// only worth comparing when the database is the same every time and looks like a real
// catalogue to the calculation, and the tool must never destroy a file by accident.

#include "calc/formula.h"
#include "ratedb/query.h"
#include "tests/support/testdb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvio;

namespace {

// Holds one generator run; the -1 default is what a timeout or crash leaves, so such a run fails
// every test, whether it expects exit code 0, 1 or 2.
struct TRun {
    int fExitCode = -1;
    QString fOutput;
};

// Runs the built tool with the given arguments and merges stderr into the output, so a failure
// message shows both streams. It waits at most 120000 ms; a timeout or an abnormal end returns the
// default TRun.
TRun RunGenerator(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(test::BinaryPath(QStringLiteral("bin/tarvio-bench-gen")), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

// SHA-256 of the whole file. An unreadable file gives an empty array, so two missing files would
// compare equal.
QByteArray Digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

// Reads the column aliased "n" from the first row, so every query passed here must name its count
// "n". It returns -1 when no row comes back, which keeps an empty result apart from a real count
// of 0.
int Count(TConnection &db, const QString &sql)
{
    TQuery q(db);
    q.setText(sql);
    q.open();
    return q.eof() ? -1 : q.fieldAsInt(QStringLiteral("n"));
}

// Collects the column aliased "r" from every row, in the order the query returns them.
QStringList Rows(TConnection &db, const QString &sql)
{
    QStringList out;
    TQuery q(db);
    q.setText(sql);
    q.open();
    for (; !q.eof(); q.next())
        out << q.fieldAsString(QStringLiteral("r"));
    return out;
}

// Small enough to run in a blink: 6 of the 60 zones serve Benchland.
const QStringList Small = {QStringLiteral("--carriers"), QStringLiteral("3"),        QStringLiteral("--tariffs"),
                           QStringLiteral("6"),          QStringLiteral("--zones"),  QStringLiteral("60"),
                           QStringLiteral("--prices-per-zone"), QStringLiteral("5"), QStringLiteral("--countries"),
                           QStringLiteral("10")};

} // namespace

// All slots write into the one fDir, each under its own file name, so runs do not overwrite each
// other.
class TestBenchGen : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;

    // Files in the folder other than the expected ones: a run must leave no temporary behind.
    QStringList strayFiles(const QStringList &expected) const
    {
        // QDir::Files lists plain files only. removeAll drops every entry with an expected name,
        // so what is left is what no test asked for.
        QStringList names = QDir(fDir.path()).entryList(QDir::Files);
        for (const QString &e : expected)
            names.removeAll(e);
        return names;
    }

private Q_SLOTS:
    // Stops the whole run early if the temporary folder could not be made or the tool has not been
    // built.
    void initTestCase()
    {
        QVERIFY(fDir.isValid());
        QVERIFY2(QFile::exists(test::BinaryPath(QStringLiteral("bin/tarvio-bench-gen"))),
                 "build the tarvio-bench-gen target first");
    }

    void smallDatabase_hasTheShapeTheBenchmarksExpect()
    {
        const QString path = fDir.filePath(QStringLiteral("small.dbx"));
        const TRun run = RunGenerator(QStringList{path} + Small);
        QVERIFY2(run.fExitCode == 0, qPrintable(run.fOutput));
        // The tool reports one extra zone, id 61, carrying 10000 price points on top of the 60
        // zones asked for; the counts below check exactly that.
        QVERIFY2(run.fOutput.contains(QStringLiteral("id 61, 10000 price points")), qPrintable(run.fOutput));

        TConnection db;
        db.open(path);
        QCOMPARE(Count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_spedition")), 3);
        QCOMPARE(Count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_tarif")), 6);
        // 61 = the 60 zones from Small plus the large zone with id 61.
        QCOMPARE(Count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_zone")), 61);
        // 60 zones with 5 steps each give 300 rows, plus the large zone's 10000, so 10300.
        QCOMPARE(Count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_preis")), 60 * 5 + 10000);
        QCOMPARE(Rows(db, QStringLiteral("SELECT name AS r FROM dbx_country WHERE id = 1")),
                 QStringList{QStringLiteral("Benchland")});
        QCOMPARE(Count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_config")), 1);

        // Benchland: a tenth of the zones, over every tariff, never twice the same zone.
        QCOMPARE(Count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_zone_has_country WHERE country_id = 1")), 6);
        // The number of distinct zones equals the number of links (6), so no zone is linked to
        // Benchland twice.
        QCOMPARE(Count(db, QStringLiteral("SELECT count(DISTINCT zone_id) AS n FROM dbx_zone_has_country "
                                          "WHERE country_id = 1")),
                 6);
        // 6 distinct tariffs across 6 zones, with 6 tariffs in the database: each tariff has
        // exactly one Benchland zone.
        QCOMPARE(Count(db, QStringLiteral("SELECT count(DISTINCT z.tarif_id) AS n FROM dbx_zone_has_country zc "
                                          "JOIN dbx_zone z ON z.id = zc.zone_id WHERE zc.country_id = 1")),
                 6);

        // Each Benchland zone, its tariff and its carrier carry two or three fees, numbered 1..n.
        const QString feeCheck = QStringLiteral(
            "SELECT count(*) AS n FROM (SELECT %2 AS owner FROM dbx_zone_has_country zc "
            "JOIN dbx_zone z ON z.id = zc.zone_id JOIN dbx_tarif t ON t.id = z.tarif_id WHERE zc.country_id = 1 "
            "GROUP BY %2) o WHERE (SELECT count(*) FROM dbx_%1_has_fee f WHERE f.%1_id = o.owner) NOT BETWEEN 2 AND 3 "
            "OR (SELECT max(sort) FROM dbx_%1_has_fee f WHERE f.%1_id = o.owner) <> "
            "(SELECT count(DISTINCT sort) FROM dbx_%1_has_fee f WHERE f.%1_id = o.owner)");
        // %1 picks the fee table and %2 the owner column. The inner query lists each owner of a
        // Benchland zone once, and the outer query counts owners whose fees break the rule. For
        // example, sorts 1,2,3 pass (max 3, three distinct values); sorts 1,3 fail (max 3, two
        // values); 0,1,2 fail (max 2, three values).
        QCOMPARE(Count(db, feeCheck.arg(QStringLiteral("zone"), QStringLiteral("z.id"))), 0);
        QCOMPARE(Count(db, feeCheck.arg(QStringLiteral("tarif"), QStringLiteral("t.id"))), 0);
        QCOMPARE(Count(db, feeCheck.arg(QStringLiteral("spedition"), QStringLiteral("t.spedition_id"))), 0);
        // ... of mixed kinds: fixed sums and percentages on each level.
        for (const QString &level : {QStringLiteral("spedition"), QStringLiteral("tarif"), QStringLiteral("zone")})
            QCOMPARE(Count(db, QStringLiteral("SELECT count(DISTINCT unit) AS n FROM dbx_%1_has_fee").arg(level)), 2);

        // Every zone serves some country and has a price list that never makes more weight cheaper.
        QCOMPARE(Count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_zone "
                                          "WHERE id NOT IN (SELECT zone_id FROM dbx_zone_has_country)")),
                 0);
        // Every link points at a country that exists.
        QCOMPARE(Count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_zone_has_country "
                                          "WHERE country_id NOT IN (SELECT id FROM dbx_country)")),
                 0);
        // The self-join finds any heavier step in the same zone that costs less; zero such pairs
        // means prices never fall as weight rises.
        QCOMPARE(Count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_preis a JOIN dbx_preis b "
                                          "ON b.zone_id = a.zone_id AND b.gewicht > a.gewicht AND b.preis < a.preis")),
                 0);
        // Each weight appears at most once per zone.
        QCOMPARE(Count(db, QStringLiteral("SELECT count(*) AS n FROM (SELECT zone_id, gewicht FROM dbx_preis "
                                          "GROUP BY zone_id, gewicht HAVING count(*) > 1)")),
                 0);
        // All 10000 extra points belong to zone 61.
        QCOMPARE(Count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_preis WHERE zone_id = 61")), 10000);
        // two decimals, as the program would have stored them
        QCOMPARE(Count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_preis "
                                          "WHERE abs(gewicht * 100 - round(gewicht * 100)) > 1e-6 "
                                          "OR abs(preis * 100 - round(preis * 100)) > 1e-6")),
                 0);
        // Only small.dbx is expected. QtTest runs the slots in declaration order, so this one runs
        // before any other slot has written into fDir.
        QVERIFY(strayFiles({QStringLiteral("small.dbx")}).isEmpty());
    }

    // Stored formulas must run in the calculation whatever the user's decimal separator.
    void generatedFormulas_evaluateInGermanAndEnglish()
    {
        const QString path = fDir.filePath(QStringLiteral("formulas.dbx"));
        const TRun run = RunGenerator(QStringList{path} + Small);
        QVERIFY2(run.fExitCode == 0, qPrintable(run.fOutput));
        TConnection db;
        db.open(path);
        // DISTINCT, so the check below counts different formulas and not tariffs.
        const QStringList formulas = Rows(db, QStringLiteral("SELECT DISTINCT volumengewicht AS r FROM dbx_tarif"));
        QVERIFY(formulas.size() >= 4);
        for (const QString &f : formulas) {
            // Index 0 holds the German result, index 1 the English one.
            double values[2] = {0, 0};
            int i = 0;
            for (const QLocale &locale : {QLocale(QLocale::German, QLocale::Germany),
                                          QLocale(QLocale::English, QLocale::UnitedStates)}) {
                TExpressionEval e(locale);
                e.setExpression(f);
                e.clearVariables();
                // B and W both get 20, so a formula gives the same figure whichever of the two
                // names it uses.
                for (const char *v : {"L=10", "B=20", "W=20", "H=30"})
                    e.addVariable(QString::fromLatin1(v));
                const TEvalResult r = e.result();
                QVERIFY2(r.ok(), qPrintable(f + u": " + r.message));
                values[i++] = r.value;
            }
            // Exact equality: the same text must give the same number whether the decimal
            // separator is a comma or a point.
            QCOMPARE(values[0], values[1]);
            QVERIFY2(values[0] > 0, qPrintable(f));
        }
    }

    // Figures from different runs only compare when the database is the same.
    void sameOptions_writeTheSameFile()
    {
        const QString a = fDir.filePath(QStringLiteral("a.dbx"));
        const QString b = fDir.filePath(QStringLiteral("b.dbx"));
        QCOMPARE(RunGenerator(QStringList{a} + Small).fExitCode, 0);
        QCOMPARE(RunGenerator(QStringList{b} + Small).fExitCode, 0);
        QCOMPARE(Digest(b), Digest(a));
        // Needed because Digest returns empty for a file it cannot read, and the comparison above
        // would then pass.
        QVERIFY(!Digest(a).isEmpty());
    }

    void existingFile_isKeptUnlessForced()
    {
        const QString path = fDir.filePath(QStringLiteral("existing.dbx"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Written in its own scope, so the QFile is closed and its data is on disk before the
            // tool runs.
            f.write("precious");
        }
        const TRun refused = RunGenerator(QStringList{path} + Small);
        // Without --force the tool must fail, and its output must name the option that would allow
        // overwriting.
        QVERIFY2(refused.fExitCode != 0, qPrintable(refused.fOutput));
        QVERIFY(refused.fOutput.contains(QStringLiteral("--force")));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The refused run left the eight bytes untouched.
            QCOMPARE(f.readAll(), QByteArray("precious"));
        }

        const TRun forced = RunGenerator(QStringList{path, QStringLiteral("--force")} + Small);
        QVERIFY2(forced.fExitCode == 0, qPrintable(forced.fOutput));
        TConnection db;
        db.open(path);
        // 61 zones shows a whole generated database replaced the old content.
        QCOMPARE(Count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_zone")), 61);
    }

    // Each row passes only the faulty option, so the tool's defaults fill in the rest. Option
    // errors end with code 2 and an unreadable schema file with code 1; "more carriers than
    // tariffs" (20 over 10) and "only Benchland" (one country) are refused too.
    void badInvocation_writesNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("zero zones") << QStringList{QStringLiteral("--zones"), QStringLiteral("0")} << 2;
        QTest::newRow("not a number") << QStringList{QStringLiteral("--zones"), QStringLiteral("many")} << 2;
        QTest::newRow("trailing junk") << QStringList{QStringLiteral("--zones=10x")} << 2;
        QTest::newRow("negative") << QStringList{QStringLiteral("--countries"), QStringLiteral("-5")} << 2;
        QTest::newRow("missing value") << QStringList{QStringLiteral("--carriers")} << 2;
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate"), QStringLiteral("1")} << 2;
        QTest::newRow("more carriers than tariffs")
            << QStringList{QStringLiteral("--carriers"), QStringLiteral("20"), QStringLiteral("--tariffs"),
                           QStringLiteral("10")}
            << 2;
        QTest::newRow("only Benchland") << QStringList{QStringLiteral("--countries"), QStringLiteral("1")} << 2;
        QTest::newRow("schema missing")
            << QStringList{QStringLiteral("--schema"), QStringLiteral("/nonexistent/schema.sql")} << 1;
    }
    void badInvocation_writesNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        // A fresh folder per row, so the check below sees only what this run left behind; the
        // folder is removed when dir goes out of scope.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.dbx"));
        const TRun run = RunGenerator(QStringList{path} + args);
        QVERIFY2(run.fExitCode == exitCode, qPrintable(run.fOutput));
        // Not even a partial or temporary file may remain.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    // The default run is what the benchmarks time against: at least 10,000 zones and a
    // million price points, Benchland served by 1,000 zones across many tariffs.
    void defaultSizes_meetTheBenchmarkFigures()
    {
        const QString path = fDir.filePath(QStringLiteral("default.dbx"));
        // Only the path is given, so every size comes from the tool's defaults; the run must still
        // finish within RunGenerator's 120000 ms limit.
        const TRun run = RunGenerator({path});
        QVERIFY2(run.fExitCode == 0, qPrintable(run.fOutput));
        TConnection db;
        db.open(path);
        QVERIFY(Count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_zone")) >= 10000);
        QVERIFY(Count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_preis")) >= 1000000);
        // Exactly 1000, not a lower bound.
        QCOMPARE(Count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_zone_has_country WHERE country_id = 1")),
                 1000);
        QVERIFY(Count(db, QStringLiteral("SELECT count(DISTINCT z.tarif_id) AS n FROM dbx_zone_has_country zc "
                                         "JOIN dbx_zone z ON z.id = zc.zone_id WHERE zc.country_id = 1")) >= 100);
        // The largest price list reaches at least 10000 steps.
        QVERIFY(Count(db, QStringLiteral("SELECT max(n) AS n FROM (SELECT count(*) AS n FROM dbx_preis "
                                         "GROUP BY zone_id)")) >= 10000);
        // Fifteen package lines weigh some 70 kg; a Benchland zone whose list ends below
        // that gives no offer and the benchmark would never reach the fees.
        QCOMPARE(Count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_zone_has_country zc WHERE zc.country_id = 1 "
                                          "AND NOT EXISTS (SELECT 1 FROM dbx_preis p WHERE p.zone_id = zc.zone_id "
                                          "AND p.gewicht >= 70)")),
                 0);
        // The connection is closed first so the file is no longer open, then the largest file of
        // the run is removed at once.
        db.close();
        QFile::remove(path);
    }
};

// GUI-less main: the tests need only an event loop for QProcess and files, no windows.
QTEST_GUILESS_MAIN(TestBenchGen)
#include "tst_benchgen.moc"
