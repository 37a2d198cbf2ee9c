/*
 * Tests the tarvio-quote command-line program end to end. Each test starts the built binary as a
 * child process with a rate database, a destination country and packages, then checks its exit
 * status, standard output and standard error. initTestCase builds one shared database, and tests
 * that need other rates or fees build their own in a temporary folder through
 * test::CreateRateDatabase. Quote and the Run record carry the result of one plain run; tests that
 * must set LANG, LC_ALL, HOME or display variables start their own QProcess instead. PDF tests
 * read the written page back through the external pdftotext tool, and Hash compares SHA-256
 * digests to show that the database and settings files are left unchanged.
 */
#include "tests/support/testdb.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QLocale>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvio;

namespace {

// Result of one run of the program; code stays -1 and both streams stay empty when the run does
// not finish in time.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// Starts the program with args in the test's own environment and waits up to 60 seconds; both
// streams are decoded as UTF-8.
Run Quote(const QStringList &args)
{
    QProcess p;
    p.start(test::BinaryPath(QStringLiteral("bin/tarvio-quote")), args);
    // A run still going after the timeout returns the default Run, whose code of -1 matches no
    // exit status any test expects.
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// SHA-256 digest of a whole file, compared before and after a run to show the program left the
// file byte for byte as it was.
QByteArray Hash(const QString &path)
{
    QFile f(path);
    // An unreadable or absent file yields an empty digest rather than failing here.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestQuote : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;
    // Path of the shared rate database built once in initTestCase and read by most tests; it lives
    // inside fDir, so it exists as long as the test object does.
    QString fDb;

private Q_SLOTS:
    // Traced through the later expectations, the tariffs divide L*B*H by 5000 and 6000 for the
    // volumetric weight, each zone prices up to 10 and up to 30 kg, and the one Insurance fee on
    // Cheap adds 1 per 100 of goods value: 1.00 at a goods value of 100, 2.50 at 250. The two
    // countries sharing a name are in no zone, which is what the ambiguity test needs.
    void initTestCase()
    {
        // Two carriers for "Land"; the cheaper one is listed first. Two countries share a name.
        fDb = test::CreateRateDatabase(
            fDir, QStringLiteral(
                      "INSERT INTO dbx_spedition (id, name) VALUES (1, 'Dear'), (2, 'Cheap');"
                      "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (1, 1, 'T1', 'L*B*H/5000'),"
                      " (2, 2, 'T2', 'L*B*H/6000');"
                      "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z1'), (2, 2, 'Z2');"
                      "INSERT INTO dbx_country (id, name) VALUES (1, 'Land'), (2, 'Twin'), (3, 'Twin');"
                      "INSERT INTO dbx_zone_has_country VALUES (1, 1), (2, 1);"
                      "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 10, 20), (1, 30, 40), (2, 10, 8.5),"
                      " (2, 30, 15);"
                      "INSERT INTO dbx_spedition_has_fee (spedition_id, name, amount, unit, basis, sort) VALUES"
                      " (2, 'Insurance', 1, 1, 1, 1);"));
    }

    // Each row breaks one rule of the command line. Several rows point --db at a path such as x
    // that does not exist, so exit status 2 shows the arguments are checked before any database is
    // opened, which would otherwise end with 4.
    void usageErrors_exitTwoWithOneLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("no db") << QStringList{"--country", "Land", "--package", "1,1,1,1,1"};
        QTest::newRow("no country") << QStringList{"--db", "x.dbx", "--package", "1,1,1,1,1"};
        // --country and --country-id together are rejected rather than one of them winning.
        QTest::newRow("two countries") << QStringList{"--db", "x", "--country", "A", "--country-id", "1", "--package",
                                                      "1,1,1,1,1"};
        QTest::newRow("no package") << QStringList{"--db", "x.dbx", "--country", "Land"};
        QTest::newRow("short package") << QStringList{"--db", "x", "--country", "Land", "--package", "1,1,1,1"};
        // A package is exactly five comma-separated numbers: count, length, width, height and
        // weight, as the weight traces in later tests show. A decimal comma therefore yields six
        // fields and is refused; the command line takes only '.' as decimal mark.
        QTest::newRow("comma decimal") << QStringList{"--db", "x", "--country", "Land", "--package", "1,1,1,1,2,5"};
        QTest::newRow("letter") << QStringList{"--db", "x", "--country", "Land", "--package", "1,a,1,1,1"};
        QTest::newRow("bad id") << QStringList{"--db", "x", "--country-id", "one", "--package", "1,1,1,1,1"};
        QTest::newRow("negative goods") << QStringList{"--db", "x", "--country", "L", "--goods-value", "-1", "--package",
                                                       "1,1,1,1,1"};
        // 1e16 is a valid non-negative number, yet it is refused as too large for the goods value.
        QTest::newRow("goods value beyond the field") << QStringList{"--db", "x", "--country", "L", "--goods-value",
                                                                     "1e16", "--package", "1,1,1,1,1"};
        QTest::newRow("unknown option") << QStringList{"--db", "x", "--country", "L", "--package", "1,1,1,1,1", "--xml"};
        // Both date rows need a real calendar day in year-month-day form: a day its month lacks
        // and a dotted day.month.year form are both usage errors.
        QTest::newRow("date not a date") << QStringList{"--db", "x", "--country", "L", "--package", "1,1,1,1,1",
                                                        "--date", "2026-02-30"};
        QTest::newRow("date in another form") << QStringList{"--db", "x", "--country", "L", "--package", "1,1,1,1,1",
                                                             "--date", "1.3.2026"};
        // Sixteen --package options exceed the number the program accepts, even though each
        // package on its own is valid.
        QStringList sixteen{"--db", "x", "--country", "L"};
        for (int i = 0; i < 16; ++i)
            sixteen << "--package" << "1,1,1,1,1";
        QTest::newRow("sixteen packages") << sixteen;
    }
    // Every usage error must exit with 2, print nothing to standard output and write to standard
    // error a message starting with the program name and a colon.
    void usageErrors_exitTwoWithOneLine()
    {
        QFETCH(QStringList, args);
        const Run r = Quote(args);
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.startsWith(QLatin1String("tarvio-quote: ")), qPrintable(r.err));
        // Exactly one newline character may appear, so a usage text printed after the message
        // fails the row.
        QCOMPARE(r.err.count(u'\n'), 1);
    }

    // --pdf writes the comparison page without a display, in the language asked for and
    // the user's number format; the offers stay in the order of the text output.
    void pdf_writesTheComparison_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("expected");
        // The fragments must appear in this order in the extracted text. Cheap 11,00 is the list
        // price 8,50 for the 5 kg real weight (the volumetric 1000/6000 kg is smaller) plus 2,50
        // Insurance on the goods value of 250; Dear has no fee and costs 20,00 for up to 10 kg.
        QTest::newRow("German") << "de_DE.UTF-8" << "de_DE"
                                << QStringList{"Angebotsvergleich", "Land", "250,00", "Realgewicht", "5,00 kg",
                                               "Cheap", "T2", "Z2", "11,00", "Dear", "T1", "Z1", "20,00"};
        QTest::newRow("English") << "en_US.UTF-8" << "en_US"
                                 << QStringList{"Offer comparison", "Land", "250.00", "Actual weight", "5.00 kg",
                                                "Cheap", "11.00", "Dear", "20.00"};
    }

    void pdf_writesTheComparison()
    {
        QFETCH(QString, lang);
        QFETCH(QString, language);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("quote.pdf"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LANG and LC_ALL are both set, so the locale the child sees, and with it the number
        // format on the page, is the row's; LC_ALL would otherwise override LANG.
        env.insert(QStringLiteral("LANG"), lang);
        env.insert(QStringLiteral("LC_ALL"), lang);
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // it must find its way without a display
        env.remove(QStringLiteral("DISPLAY"));
        p.setProcessEnvironment(env);
        p.start(test::BinaryPath(QStringLiteral("bin/tarvio-quote")),
                {"--db", fDb, "--country", "Land", "--goods-value", "250", "--package", "1,10,10,10,5", "--pdf", pdf,
                 "--language", language});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // The PDF is written in addition to the text output, which still lists the cheapest
        // carrier first.
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).startsWith(QStringLiteral("Cheap\t")));

        QProcess text;
        // Given '-' as target, pdftotext writes the page text to standard output; -layout keeps
        // the page's physical arrangement, so a row's fields stay together.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(text.waitForFinished(30000), "pdftotext (poppler-utils) is needed");
        // NFKC folds compatibility characters the extracted text may hold into their plain forms
        // before the plain substring searches.
        const QString read =
            QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        // Each fragment is searched from the end of the previous match, so order is checked as
        // well as presence: in the German row Cheap with T2, Z2 and 11,00 must come before Dear.
        qsizetype from = 0;
        for (const QString &part : expected) {
            const qsizetype at = read.indexOf(part, from);
            QVERIFY2(at >= 0, qPrintable(part + QStringLiteral(" in:\n") + read));
            from = at + part.size();
        }
    }

    // --pdf prints the sender of the window's preferences, read from the settings file
    // in the documents folder, and the customer and reference of the command line;
    // without a settings file the page has no letterhead and no file is created.
    void pdf_senderFromTheSettings_customerAndReferenceFromTheCommandLine()
    {
        // HOME points at a fresh folder and the XDG variables are removed, so the documents
        // folder, and with it the settings file, is looked up under this temporary home.
        QTemporaryDir home;
        const QString settings = home.filePath(QStringLiteral("Documents/Tarvio/settings.cfg"));
        // Runs the program with the shared database, the German locale, --pdf into the temporary
        // home and any extra arguments, then stores the page's extracted text in read.
        auto run = [&](const QStringList &extra, QString &read) {
            const QString pdf = home.filePath(QStringLiteral("quote.pdf"));
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), home.path());
            env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
            env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
            env.remove(QStringLiteral("XDG_CONFIG_HOME"));
            env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
            p.setProcessEnvironment(env);
            p.start(test::BinaryPath(QStringLiteral("bin/tarvio-quote")),
                    QStringList{"--db", fDb, "--country", "Land", "--package", "1,10,10,10,5", "--pdf", pdf,
                                "--language", "de_DE"} +
                        extra);
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 0);
            QProcess text;
            text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
            QVERIFY2(text.waitForFinished(30000), "pdftotext (poppler-utils) is needed");
            read = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        };

        QString read;
        // With no settings file yet, the customer and reference still appear, but no sender
        // company does.
        run({"--customer", "Beispiel AG", "--reference", "Anfrage 12.03."}, read);
        QVERIFY2(read.contains(QStringLiteral("Kunde:")) && read.contains(QStringLiteral("Beispiel AG")),
                 qPrintable(read));
        QVERIFY(read.contains(QStringLiteral("Anfrage 12.03.")));
        QVERIFY(!read.contains(QStringLiteral("Muster")));
        QVERIFY(!QFile::exists(settings)); // a quote writes no settings

        // the settings file as the window writes it: the two strings, then the sender
        QVERIFY(QDir().mkpath(QFileInfo(settings).absolutePath()));
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Writes one string as a 32-bit count of UTF-16 code units followed by those units, both
        // in the machine's native byte order.
        auto put = [&file](const QString &text) {
            const qint32 n = qint32(text.size());
            file.write(reinterpret_cast<const char *>(&n), 4); // little-endian on this machine
            file.write(reinterpret_cast<const char *>(text.utf16()), 2 * n);
        };
        // A language code and a database path come first and form no pair; after them each key is
        // followed by its value, giving the sender company, its two address lines and a validity
        // of 30 days.
        for (const QString &text : {QStringLiteral("de_DE"), QStringLiteral("/x.dbx"),
                                    QStringLiteral("QuoteSenderAddress"), QStringLiteral("Hafenstraße 1\n20457 Hamburg"),
                                    QStringLiteral("QuoteSenderCompany"), QStringLiteral("Spedition Muster GmbH"),
                                    QStringLiteral("QuoteValidDays"), QStringLiteral("30")})
            put(text);
        file.close();
        // Digest taken before the run, so the later comparison shows reading the settings did not
        // rewrite them.
        const QByteArray before = Hash(settings);
        run({"--customer", "Beispiel AG"}, read);
        // The validity date is today plus the stored 30 days in German day.month.year form, so the
        // expectation moves with the day the test runs.
        const QString validUntil = QLocale(QLocale::German).toString(QDate::currentDate().addDays(30), "dd.MM.yyyy");
        qsizetype from = 0;
        // Letterhead order: sender company and both address lines, then the heading, the
        // valid-until line and the customer.
        for (const QString &part : {QStringLiteral("Spedition Muster GmbH"), QStringLiteral("Hafenstraße 1"),
                                    QStringLiteral("20457 Hamburg"), QStringLiteral("Angebot"),
                                    QStringLiteral("Gültig bis:"), validUntil, QStringLiteral("Kunde:"),
                                    QStringLiteral("Beispiel AG")}) {
            const qsizetype at = read.indexOf(part, from);
            QVERIFY2(at >= 0, qPrintable(part + QStringLiteral(" in:\n") + read));
            from = at + part.size();
        }
        QVERIFY(!read.contains(QStringLiteral("Referenz"))); // none given: no label
        QCOMPARE(Hash(settings), before);
    }

    // Each row pairs a faulty --pdf use with its exit status: 5 when the file cannot be written, 2
    // for a usage error such as an unknown language or --pdf without a file name.
    void pdf_problems_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("code");
        QTest::newRow("folder missing") << QStringList{"--pdf", "/nonexistent/folder/q.pdf"} << 5;
        QTest::newRow("unknown language") << QStringList{"--pdf", "q.pdf", "--language", "xx_XX"} << 2;
        QTest::newRow("no file name") << QStringList{"--pdf"} << 2;
    }

    void pdf_problems()
    {
        QFETCH(QStringList, extra);
        QFETCH(int, code);
        const Run r = Quote(QStringList{"--db", fDb, "--country", "Land", "--package", "1,10,10,10,5"} + extra);
        QCOMPARE(r.code, code);
        QVERIFY(r.err.contains(QStringLiteral("tarvio-quote: ")));
        // q.pdf is a relative path, so it would land in the test's working folder; no row may
        // leave it behind.
        QVERIFY(!QFile::exists(QStringLiteral("q.pdf")));
    }

    // --help counts as success: usage text on standard output starting with the synopsis and
    // naming exit status 0, and nothing on standard error.
    void help_printsUsageAndSucceeds()
    {
        const Run r = Quote({"--help"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith(QLatin1String("Usage: tarvio-quote --db FILE")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QLatin1String("Exit status: 0")), qPrintable(r.out));
        QVERIFY(r.err.isEmpty());
    }

    // A weight that overflows leaves the zone without an offer; it never aborts.
    void overflowingWeight_isNoOfferNotACrash()
    {
        // Two packages of 1e308 kg each sum to more than a double can hold, so the real weight is
        // infinite, fits no weight step, and both carriers drop out; the run still exits 0 with
        // both streams empty.
        const Run r = Quote({"--db", fDb, "--country", "Land", "--package", "1,1,1,1,1e308", "--package", "1,1,1,1,1e308"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    }

    // Formulas are read in the user's locale, as in the window; the command line keeps '.'.
    void formulaWithDecimalComma_readInTheUsersLocale_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("total");
        // L*0,5 with L = 10 is 5 kg under German rules (price step 5 -> 50); elsewhere the
        // comma separates arguments, the formula fails and the real weight of 1 kg counts
        QTest::newRow("German") << "de_DE.UTF-8" << "50.00";
        QTest::newRow("C") << "C.UTF-8" << "10.00";
    }
    void formulaWithDecimalComma_readInTheUsersLocale()
    {
        QFETCH(QString, lang);
        QFETCH(QString, total);
        QTemporaryDir dir;
        // The formula uses only L. With the package's length of 10 the German reading gives 5 kg,
        // which beats the real 1 kg and lands exactly on the 5 kg step priced 50; the real 1 kg
        // alone falls in the up to 1.5 kg step priced 10.
        const QString db = test::CreateRateDatabase(
            dir, QStringLiteral("INSERT INTO dbx_spedition (id, name) VALUES (1, 'S');"
                                "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (1, 1, 'T', 'L*0,5');"
                                "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z');"
                                "INSERT INTO dbx_country (id, name) VALUES (1, 'Land');"
                                "INSERT INTO dbx_zone_has_country VALUES (1, 1);"
                                "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 1.5, 10), (1, 5, 50);"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LANG"), lang);
        env.insert(QStringLiteral("LC_ALL"), lang);
        p.setProcessEnvironment(env);
        p.start(test::BinaryPath(QStringLiteral("bin/tarvio-quote")),
                {"--db", db, "--country", "Land", "--package", "1,10,2.5,1,1.0"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Text output is one line per offer: carrier, tariff, zone and the total with two
        // decimals, separated by tabs, with '.' as decimal mark even under the German locale.
        QCOMPARE(out, QStringLiteral("S\tT\tZ\t%1\n").arg(total));
    }

    void textOutput_cheapestFirstTabSeparated()
    {
        // Digest of the shared database, to show a quote reads it without writing.
        const QByteArray before = Hash(fDb);
        const Run r = Quote({"--db", fDb, "--country", "Land", "--goods-value", "100", "--package", "2,10,10,10,2.5"});
        QCOMPARE(r.code, 0);
        // Cheap: real weight 2 x 2.5 = 5 kg beats volumetric 2 x 1000/6000, so the up to 10 kg
        // price of 8.50 plus 1.00 Insurance on 100 gives 9.50. Dear: 20.00 for up to 10 kg. The
        // cheaper offer comes first although its carrier has the higher id.
        QCOMPARE(r.out, QStringLiteral("Cheap\tT2\tZ2\t9.50\nDear\tT1\tZ1\t20.00\n"));
        QCOMPARE(Hash(fDb), before); // a quote never changes the file
    }

    void jsonOutput_carriesEveryFigure()
    {
        // --country-id picks the country by its id; --json prints an array of offer objects,
        // cheapest first.
        const Run r = Quote({"--db", fDb, "--country-id", "1", "--goods-value", "100", "--package", "1,40,30,20,3",
                             "--package", "2,10,10,10,1", "--json"});
        QCOMPARE(r.code, 0);
        const QJsonArray offers = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(offers.size(), 2);
        // Cheap: real 3 + 2 = 5 beats volumetric 4 + 1/3; Dear: volumetric 4.8 + 0.4 beats real 5
        const QJsonObject first = offers[0].toObject();
        QCOMPARE(first[QStringLiteral("carrier")].toString(), QStringLiteral("Cheap"));
        QCOMPARE(first[QStringLiteral("tariff")].toString(), QStringLiteral("T2"));
        QCOMPARE(first[QStringLiteral("zone")].toString(), QStringLiteral("Z2"));
        QCOMPARE(first[QStringLiteral("spedition_id")].toInt(), 2);
        QCOMPARE(first[QStringLiteral("tarif_id")].toInt(), 2);
        QCOMPARE(first[QStringLiteral("zone_id")].toInt(), 2);
        // real_weight and volume_weight sum over all packages, each package counted as often as
        // its count says.
        QCOMPARE(first[QStringLiteral("real_weight")].toDouble(), 5.0);
        QCOMPARE(first[QStringLiteral("volume_weight")].toDouble(), 4.0 + 2.0 / 6.0);
        // The chargeable 5 kg falls in zone Z2's up to 10 kg step.
        QCOMPARE(first[QStringLiteral("list_price")].toDouble(), 8.5);
        QCOMPARE(first[QStringLiteral("total")].toDouble(), 9.5);
        // fees opens with a line holding the list price, followed by the carrier's fee rows, so
        // its values add up to total: 8.5 + 1.0 = 9.5.
        const QJsonArray fees = first[QStringLiteral("fees")].toArray();
        QCOMPARE(fees.size(), 2);
        QCOMPARE(fees[0].toObject()[QStringLiteral("value")].toDouble(), 8.5);
        QCOMPARE(fees[1].toObject()[QStringLiteral("name")].toString(), QStringLiteral("Insurance"));
        QCOMPARE(fees[1].toObject()[QStringLiteral("value")].toDouble(), 1.0);
        const QJsonObject second = offers[1].toObject();
        // Dear: the chargeable 5.2 kg still falls in its up to 10 kg step, priced 20 with no fees.
        QCOMPARE(second[QStringLiteral("volume_weight")].toDouble(), 5.2);
        QCOMPARE(second[QStringLiteral("total")].toDouble(), 20.0);
    }

    // The ship date decides which tariffs and fees apply; --json names it with the
    // weight looked up, the pieces, and for a tariff that prices each piece its lines.
    void date_andTheRulesFigures()
    {
        // The tariff's volumetric formula is 0, so only real weight counts. The tariff prices each
        // piece on its own weight, as the lines below show; it ends on the day queried first, and
        // the fuel fee starts earlier in that same month.
        QTemporaryDir dir;
        const QString db = test::CreateRateDatabase(
            dir, QStringLiteral(
                     "INSERT INTO dbx_spedition (id, name) VALUES (1, 'Parcel');"
                     "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht, pricing, valid_to) VALUES"
                     " (1, 1, 'Each', '0', 2, '2026-06-30');"
                     "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z');"
                     "INSERT INTO dbx_country (id, name) VALUES (1, 'Land');"
                     "INSERT INTO dbx_zone_has_country VALUES (1, 1);"
                     "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 5, 6), (1, 31.5, 11.88);"
                     "INSERT INTO dbx_zone_has_fee (zone_id, name, amount, unit, basis, sort, charge_per, valid_from)"
                     " VALUES (1, 'Fuel', 0.5, 0, 0, 1, 1, '2026-06-01');"));
        // Two pieces of 20 kg and one of 3 kg give a chargeable 2 x 20 + 3 = 43 kg over 3 pieces.
        // Each 20 kg piece takes the up to 31.5 kg price of 11.88, the 3 kg piece the up to 5 kg
        // price of 6, and the fuel fee of 0.5 per piece adds 1.5. The tariff's last valid day
        // still yields the offer.
        Run r = Quote({"--db", db, "--country-id", "1", "--package", "2,40,30,20,20", "--package", "1,10,10,10,3",
                       "--json", "--date", "2026-06-30"});
        QCOMPARE(r.code, 0);
        QJsonArray offers = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(offers.size(), 1);
        const QJsonObject offer = offers[0].toObject();
        QCOMPARE(offer[QStringLiteral("date")].toString(), QStringLiteral("2026-06-30"));
        QCOMPARE(offer[QStringLiteral("chargeable_weight")].toDouble(), 43.0);
        QCOMPARE(offer[QStringLiteral("pieces")].toDouble(), 3.0);
        QCOMPARE(offer[QStringLiteral("list_price")].toDouble(), 2 * 11.88 + 6);
        QCOMPARE(offer[QStringLiteral("total")].toDouble(), 2 * 11.88 + 6 + 1.5);
        // One line per package given, numbered from 1, with its piece count, its weight per piece
        // and its price per piece.
        const QJsonArray lines = offer[QStringLiteral("lines")].toArray();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].toObject()[QStringLiteral("line")].toInt(), 1);
        QCOMPARE(lines[0].toObject()[QStringLiteral("count")].toDouble(), 2.0);
        QCOMPARE(lines[0].toObject()[QStringLiteral("weight")].toDouble(), 20.0);
        QCOMPARE(lines[0].toObject()[QStringLiteral("price")].toDouble(), 11.88);
        QCOMPARE(lines[1].toObject()[QStringLiteral("price")].toDouble(), 6.0);

        // before the surcharge, no fuel line
        r = Quote({"--db", db, "--country-id", "1", "--package", "1,1,1,1,3", "--json", "--date", "2026-05-31"});
        offers = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(offers.size(), 1);
        // Only the list-price line remains, so the fee's start day is honoured.
        QCOMPARE(offers[0].toObject()[QStringLiteral("fees")].toArray().size(), 1);
        // after the tariff's last day, no offer, and the reason says why
        r = Quote({"--db", db, "--country-id", "1", "--package", "1,1,1,1,3", "--json", "--not-offered", "--date",
                   "2026-07-01"});
        QCOMPARE(r.code, 0);
        // With --not-offered the JSON output becomes an object holding the offers array beside the
        // reasons for tariffs left out; past the tariff's end the reason code tariff_not_valid
        // appears.
        const QJsonObject all = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QVERIFY(all[QStringLiteral("offers")].toArray().isEmpty());
        QVERIFY2(r.out.contains(QLatin1String("tariff_not_valid")), qPrintable(r.out));
    }

    // The breakdown's list-price line speaks the language of --language, else the one
    // of the user's locale, else English; the keys stay the same in every language.
    void jsonOutput_listPriceLineFollowsTheLanguage_data()
    {
        // lang sets the child's locale, extra may add --language, and listPrice is the expected
        // name of the first fee line.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("listPrice");
        QTest::newRow("German locale") << "de_DE.UTF-8" << QStringList{} << "Listenpreis";
        QTest::newRow("Austrian locale") << "de_AT.UTF-8" << QStringList{} << "Listenpreis";
        QTest::newRow("French locale") << "fr_FR.UTF-8" << QStringList{} << "Prix catalogue";
        QTest::newRow("English locale") << "en_GB.UTF-8" << QStringList{} << "List price";
        // A locale whose language has no translation falls back to English, as does the C locale.
        QTest::newRow("Italian locale, no such language") << "it_IT.UTF-8" << QStringList{} << "List price";
        QTest::newRow("C locale") << "C" << QStringList{} << "List price";
        QTest::newRow("--language over the locale")
            << "de_DE.UTF-8" << QStringList{"--language", "fr_FR"} << "Prix catalogue";
        // --language matches regardless of letter case, even with both parts in swapped case.
        QTest::newRow("--language in any letter case")
            << "fr_FR.UTF-8" << QStringList{"--language", "DE_de"} << "Listenpreis";
    }
    void jsonOutput_listPriceLineFollowsTheLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, extra);
        QFETCH(QString, listPrice);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LANG"), lang);
        env.insert(QStringLiteral("LC_ALL"), lang);
        // LANGUAGE is removed so that only LANG and LC_ALL pick the language of the run.
        env.remove(QStringLiteral("LANGUAGE"));
        p.setProcessEnvironment(env);
        p.start(test::BinaryPath(QStringLiteral("bin/tarvio-quote")),
                QStringList{"--db", fDb, "--country", "Land", "--package", "1,10,10,10,5", "--json"} + extra);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QJsonArray offers = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        QCOMPARE(offers.size(), 2);
        for (const QJsonValue &offer : offers) {
            const QJsonObject first = offer.toObject()[QStringLiteral("fees")].toArray()[0].toObject();
            // QJsonObject::keys returns the keys sorted, so this demands exactly name and value
            // and no other key, in every language.
            QCOMPARE(first.keys(), QStringList({QStringLiteral("name"), QStringLiteral("value")}));
            QCOMPARE(first[QStringLiteral("name")].toString(), listPrice);
            QCOMPARE(first[QStringLiteral("value")].toDouble(), offer.toObject()[QStringLiteral("list_price")].toDouble());
        }
        // the fee rows keep their stored names
        QCOMPARE(offers[0].toObject()[QStringLiteral("fees")].toArray()[1].toObject()[QStringLiteral("name")].toString(),
                 QStringLiteral("Insurance"));
    }

    void unknownLanguage_isAUsageErrorAlsoWithoutPdf_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("text") << QStringList{};
        QTest::newRow("json") << QStringList{"--json"};
    }
    void unknownLanguage_isAUsageErrorAlsoWithoutPdf()
    {
        QFETCH(QStringList, extra);
        const Run r =
            Quote(QStringList{"--db", fDb, "--country", "Land", "--package", "1,10,10,10,5", "--language", "xx_XX"} +
                  extra);
        // An unknown language is rejected with exit 2 before any offer is printed, in text and
        // JSON output alike.
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.startsWith(QStringLiteral("tarvio-quote: ")) && r.err.contains(QStringLiteral("xx_XX")),
                 qPrintable(r.err));
        // and names the ones there are
        QVERIFY2(r.err.contains(QStringLiteral("de_DE, en_US, fr_FR")), qPrintable(r.err));
    }

    void textOutput_controlCharactersInNames_oneOfferPerLine()
    {
        // A zone name made to look like a cheaper offer of another carrier on a line of
        // its own, and a carrier name that would clear the terminal.
        QTemporaryDir dir;
        const QString db = test::CreateRateDatabase(
            dir, QStringLiteral("INSERT INTO dbx_spedition (id, name) VALUES (1, 'Real' || char(27) || '[2J'), (2, 'B');"
                                "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (1, 1, 'T', '0'),"
                                " (2, 2, 'U', '0');"
                                "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Germany same day' || char(9) || "
                                "'0.01' || char(10) || 'AAA Fake Carrier' || char(9) || 'Promo' || char(9) || 'Germany'),"
                                " (2, 2, 'Z' || char(13));"
                                "INSERT INTO dbx_country (id, name) VALUES (1, 'Land');"
                                "INSERT INTO dbx_zone_has_country VALUES (1, 1), (2, 1);"
                                "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 10, 66.16), (2, 10, 70);"));
        const Run r = Quote({"--db", db, "--country", "Land", "--package", "1,10,10,10,5"});
        QCOMPARE(r.code, 0);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        // In text output ESC becomes \x1b, and tab, line feed and carriage return become \t, \n
        // and \r, so no name can start a second line or add a field; Real stays first at 66.16
        // against 70.00.
        QCOMPARE(lines, (QStringList{QStringLiteral("Real\\x1b[2J\tT\tGermany same day\\t0.01\\nAAA Fake Carrier\\t"
                                                    "Promo\\tGermany\t66.16"),
                                     QStringLiteral("B\tU\tZ\\r\t70.00")}));
        // Exactly four tab-separated fields remain on every line.
        for (const QString &line : lines)
            QCOMPARE(line.split(u'\t').size(), 4);
        // --json keeps the names as they are
        const Run json = Quote({"--db", db, "--country", "Land", "--package", "1,10,10,10,5", "--json"});
        // The raw JSON holds the names with JSON's own escapes, so after parsing they equal the
        // stored names.
        QVERIFY(json.out.contains(QStringLiteral("Germany same day\\t0.01\\nAAA Fake Carrier")));
    }

    void noOffer_isSuccessWithEmptyOutput()
    {
        // 500 kg exceeds the highest weight step of either zone, so no offer remains; that is not
        // an error.
        Run r = Quote({"--db", fDb, "--country", "Land", "--package", "1,1,1,1,500"});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.isEmpty());
        r = Quote({"--db", fDb, "--country", "Land", "--package", "1,1,1,1,500", "--json"});
        QCOMPARE(r.code, 0);
        QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).array().size(), 0);
        // array() of unparsable text is also empty, so this confirms the output is an actual empty
        // JSON array.
        QVERIFY(QJsonDocument::fromJson(r.out.toUtf8()).isArray());
    }

    void country_unknownOrAmbiguous_exitThree()
    {
        // An unknown name exits 3 and the message repeats the name.
        Run r = Quote({"--db", fDb, "--country", "Atlantis", "--package", "1,1,1,1,1"});
        QCOMPARE(r.code, 3);
        QVERIFY(r.err.contains(QLatin1String("Atlantis")));
        // Two countries share this name; the message lists their ids so one can be chosen with
        // --country-id.
        r = Quote({"--db", fDb, "--country", "Twin", "--package", "1,1,1,1,1"});
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains(QLatin1String("2, 3")), qPrintable(r.err));
        // without regard to case when nothing matches exactly
        r = Quote({"--db", fDb, "--country", "LAND", "--package", "1,1,1,1,1"});
        QCOMPARE(r.code, 0);
        QVERIFY(!r.out.isEmpty());
    }

    void databaseErrors_exitFour_andCreateNothing()
    {
        // Opening a missing path must not create an empty database there; exit 4 covers files that
        // cannot be used as a database.
        const QString missing = fDir.filePath(QStringLiteral("missing.dbx"));
        Run r = Quote({"--db", missing, "--country", "Land", "--package", "1,1,1,1,1"});
        QCOMPARE(r.code, 4);
        QVERIFY(!r.err.isEmpty());
        QVERIFY(!QFileInfo::exists(missing));

        const QString text = fDir.filePath(QStringLiteral("notes.txt"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of text: a file that exists and is readable but is not a database.
        f.write(QByteArray(4096, 'x'));
        f.close();
        r = Quote({"--db", text, "--country", "Land", "--package", "1,1,1,1,1"});
        QCOMPARE(r.code, 4);
        QVERIFY2(r.err.contains(QLatin1String("not a database")), qPrintable(r.err));
    }

    void exampleDatabases_quoteTheirHomeCountry_data()
    {
        // Example databases found next to the built binary, each quoted for its home country named
        // in its own language.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("country");
        QTest::newRow("example.dbx") << "examples/example.dbx" << "Germany";
        QTest::newRow("beispiel.dbx") << "examples/beispiel.dbx" << "Deutschland";
    }
    void exampleDatabases_quoteTheirHomeCountry()
    {
        QFETCH(QString, file);
        QFETCH(QString, country);
        const QString db = test::BinaryPath(file);
        const QByteArray before = Hash(db);
        // Real weight is 1 x 5 + 2 x 1.5 = 8 kg in every offer.
        const Run r = Quote({"--db", db, "--country", country, "--goods-value", "250", "--package", "1,40,30,20,5",
                             "--package", "2,30,20,10,1.5", "--json"});
        QCOMPARE(r.code, 0);
        const QJsonArray offers = QJsonDocument::fromJson(r.out.toUtf8()).array();
        // At least four offers, without fixing which carriers they come from.
        QVERIFY2(offers.size() >= 4, qPrintable(r.out));
        double previous = 0;
        for (const QJsonValue &v : offers) {
            const QJsonObject o = v.toObject();
            const double total = o[QStringLiteral("total")].toDouble();
            // No total may fall by more than 0.005 from one offer to the next, which holds the
            // cheapest-first order to within half a cent.
            QVERIFY(total >= previous - 0.005);
            previous = total;
            QCOMPARE(o[QStringLiteral("real_weight")].toDouble(), 8.0);
            double sum = 0;
            for (const QJsonValue &fee : o[QStringLiteral("fees")].toArray())
                sum += fee.toObject()[QStringLiteral("value")].toDouble();
            // The fee lines, the first being the list price, must add up to total within 1e-9.
            QVERIFY(qAbs(sum - total) < 1e-9);
            QCOMPARE(o[QStringLiteral("fees")].toArray().first().toObject()[QStringLiteral("value")].toDouble(),
                     o[QStringLiteral("list_price")].toDouble());
        }
        // The example file must be byte for byte unchanged after the quote.
        QCOMPARE(Hash(db), before);
    }
};

// Runs the tests under a QCoreApplication without a GUI; the PDF is produced by the child process,
// not here.
QTEST_GUILESS_MAIN(TestQuote)
#include "tst_quote.moc"
