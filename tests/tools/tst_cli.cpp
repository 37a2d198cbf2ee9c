// What every command shares with the programs around it: --help and --version on
// standard output with status 0, --opt=value beside --opt value, -- before a file name
// that starts with a dash, "prog: message" and status 2 for a command line that cannot
// run, and a failed write to standard output reported as a failure (status 74), never
// as success. The window's --help and --version answer without a display.

#include "tests/support/helptext.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace tarvio;

namespace {

// Result of one run. code stays -1 when the program did not finish normally within the time limit.
struct TRun {
    int code = -1;
    QString out;
    QString err;
};

// Runs bin/`tool` in `folder`; standard output goes to `outputFile` when one is named.
// The environment has no display at all: a command that needs none must not notice.
TRun Run(const QString &tool, const QStringList &args, const QString &folder = QString(),
         const QString &outputFile = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")); // aborts if a window were opened
    p.setProcessEnvironment(env);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    if (!outputFile.isEmpty())
        p.setStandardOutputFile(outputFile);
    p.start(test::BinaryPath(QStringLiteral("bin/") + tool), args);
    // A timeout or a crash returns the default TRun, so code -1 fails any check for a real exit
    // status.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    // Standard output is empty here when it was sent to outputFile.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Reads the currency unit straight from the file; the result is empty when the table or its row is
// missing.
QString UnitOf(const QString &database)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    QString unit;
    if (sqlite3_prepare_v2(db, "SELECT unit_currency FROM dbx_config", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        unit = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return unit;
}

// A small language source whose dump must reproduce it byte for byte, including the final newline.
const QString LanguageSource = QStringLiteral("Version=1\nLeftToRight=1\nNameInEnglish=xx_XX\nNameInTranslation=X\n"
                                              "LanguageSymbol=XXX\nDecimalSeparator=,\nThousendSeparator=.\n"
                                              "CurrencySymbol=X\nShortDateFormat=dd.MM.yyyy\nShortTimeFormat=hh:mm\n"
                                              "1=one\n");

} // namespace

// Runs each command-line program as a child process and checks only exit codes, output text and
// the files left in its folder.
class TestCommandLines : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;
    // Database shared by the quote and fullDisk tests; it is created once and lives in fDir until
    // the whole test case ends.
    QString fDb;

private Q_SLOTS:
    // One shipper, tariff, zone and country Land, with a single price row of 20 at weight 10, so
    // each quote for Land below totals 20.
    void initTestCase()
    {
        fDb = test::CreateRateDatabase(
            fDir, QStringLiteral("INSERT INTO dbx_spedition (id, name) VALUES (1, 'S');"
                                 "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (1, 1, 'T', '0');"
                                 "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z');"
                                 "INSERT INTO dbx_country (id, name) VALUES (1, 'Land');"
                                 "INSERT INTO dbx_zone_has_country VALUES (1, 1);"
                                 "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 10, 20);"));
    }

    // Each row names a program, its arguments, options the help must list, and commands it must
    // name.
    void help_onStandardOutput_everyOptionDescribed_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("options"); // some it must list, not all
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("tarvio-quote --help")
            << "tarvio-quote" << QStringList{"--help"}
            << QStringList{"--db", "--country", "--country-id", "--goods-value", "--package", "--json", "--pdf",
                           "--language", "--help", "-h", "--version"}
            << QStringList{};
        // -h still wins when it follows other options, and only --db is required in that output.
        QTest::newRow("tarvio-quote -h, beside other options")
            << "tarvio-quote" << QStringList{"--db", "x.dbx", "-h"} << QStringList{"--db"} << QStringList{};
        QTest::newRow("tarvio-db --help")
            << "tarvio-db" << QStringList{"--help"}
            << QStringList{"--currency", "--weight", "--length", "--tariff", "--countries", "--merge", "--dry-run",
                           "--help", "--version"}
            << QStringList{"check", "upgrade", "new", "import-rates", "export-rates"};
        // --help after a command still prints the usage and creates no file named x.dbx.
        QTest::newRow("tarvio-db, after a command") << "tarvio-db" << QStringList{"new", "x.dbx", "--help"}
                                                    << QStringList{"--currency"} << QStringList{"new"};
        QTest::newRow("tarvio-lng --help") << "tarvio-lng" << QStringList{"--help"}
                                           << QStringList{"--help", "--version"}
                                           << QStringList{"build", "pack", "dump"};
        QTest::newRow("tarvio-serve --help")
            << "tarvio-serve" << QStringList{"--help"}
            << QStringList{"--db", "--listen", "--token-file", "--threads", "--watch-interval", "--language", "--help",
                           "--version"}
            << QStringList{};
        // The window program must answer --help without a display, which the environment Run sets
        // up makes sure of.
        QTest::newRow("tarvio --help, no display") << "tarvio" << QStringList{"--help"}
                                                   << QStringList{"-L", "--help", "--version"} << QStringList{};
        QTest::newRow("tarvio -h after the switch")
            << "tarvio" << QStringList{"-Len_US", "-h"} << QStringList{"-L"} << QStringList{};
    }
    // Checks the usage text on standard output with status 0, a description for every option, and
    // no side effect on the folder.
    void help_onStandardOutput_everyOptionDescribed()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, args);
        QFETCH(QStringList, options);
        QFETCH(QStringList, commands);
        QTemporaryDir dir;
        const TRun r = Run(tool, args, dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // The first line must be "Usage: <tool> ", so the tool names itself exactly as it is
        // called.
        QVERIFY2(r.out.startsWith(QStringLiteral("Usage: ") + tool + u' '), qPrintable(r.out));
        const QMap<QString, QString> listed = test::HelpOptions(r.out);
        for (const QString &option : options)
            QVERIFY2(listed.contains(option), qPrintable(option + QStringLiteral(" in:\n") + r.out));
        // Every listed option, not only the required ones, needs a description longer than 10
        // characters.
        for (auto it = listed.cbegin(); it != listed.cend(); ++it)
            QVERIFY2(it.value().size() > 10, qPrintable(it.key() + QStringLiteral(" has no description")));
        for (const QString &command : commands)
            QVERIFY2(test::HelpCommands(r.out).contains(command), qPrintable(command));
        // asking for help does nothing else
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    }

    // Lists all five programs for the shared --version test.
    void version_nameVersionAndHolder_data()
    {
        QTest::addColumn<QString>("tool");
        for (const char *tool : {"tarvio-quote", "tarvio-db", "tarvio-lng", "tarvio-serve", "tarvio"})
            QTest::newRow(tool) << QString::fromLatin1(tool);
    }
    // The first line is "<tool> (Tarvio) <version>", using the TARVIO_VERSION the tests were built
    // with; the holder and licence may appear on any later line.
    void version_nameVersionAndHolder()
    {
        QFETCH(QString, tool);
        const TRun r = Run(tool, {QStringLiteral("--version")});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        const QStringList lines = r.out.split(u'\n');
        QCOMPARE(lines.first(), tool + QStringLiteral(" (Tarvio) " TARVIO_VERSION));
        QVERIFY2(r.out.contains(QStringLiteral("The Tarvio authors")), qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("GPL-3.0-or-later")));
    }

    // Each row gives arguments that cannot run, and a word the one-line error must contain.
    void usageErrors_programColonMessage_exitTwo_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("quote: unknown option") << "tarvio-quote" << QStringList{"--db", "x", "--xml"} << "xml";
        QTest::newRow("quote: an argument that is no option")
            << "tarvio-quote" << QStringList{"--db", "x", "--country", "L", "--package", "1,1,1,1,1", "extra"}
            << "extra";
        QTest::newRow("quote: value missing at the end") << "tarvio-quote" << QStringList{"--db"} << "db";
        QTest::newRow("db: unknown option") << "tarvio-db" << QStringList{"check", "a.dbx", "--fast"} << "fast";
        // Without --, a file name starting with a dash is read as an unknown option.
        QTest::newRow("db: a dash file without --") << "tarvio-db" << QStringList{"check", "-odd.dbx"} << "odd";
        QTest::newRow("db: a rate-card option for another command")
            << "tarvio-db" << QStringList{"check", "a.dbx", "--tariff", "1"} << "tariff";
        QTest::newRow("db: an import option for export")
            << "tarvio-db" << QStringList{"export-rates", "a.dbx", "--tariff", "1", "out.csv", "--merge"} << "merge";
        // Sheets are counted from 1, so --sheet=0 is a usage error; this row also uses the
        // --opt=value forms.
        QTest::newRow("db: a sheet from 1") << "tarvio-db"
                                           << QStringList{"import-rates", "a.dbx", "--tariff=1", "c.ods", "--sheet=0"}
                                           << "sheet";
        QTest::newRow("db: a third file") << "tarvio-db"
                                          << QStringList{"import-rates", "a.dbx", "--tariff", "1", "c.csv", "d.csv"}
                                          << "d.csv";
        QTest::newRow("lng: unknown command") << "tarvio-lng" << QStringList{"convert", "a"} << "convert";
        QTest::newRow("lng: unknown option") << "tarvio-lng" << QStringList{"dump", "--all", "a.lng"} << "all";
        // With no arguments at all, the message must mention the missing command.
        QTest::newRow("lng: nothing") << "tarvio-lng" << QStringList{} << "command";
        QTest::newRow("serve: unknown option") << "tarvio-serve" << QStringList{"--db", "x", "--port", "80"} << "port";
        QTest::newRow("serve: an argument") << "tarvio-serve" << QStringList{"--db", "x", "extra"} << "extra";
    }
    // A usage error exits with 2, writes nothing to standard output, and writes exactly one stderr
    // line of the form "tool: ... (--help shows the usage)". It must create no file in the working
    // folder.
    void usageErrors_programColonMessage_exitTwo()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, args);
        QFETCH(QString, mentions);
        QTemporaryDir dir;
        const TRun r = Run(tool, args, dir.path());
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.startsWith(tool + QStringLiteral(": ")), qPrintable(r.err));
        QVERIFY2(r.err.contains(mentions), qPrintable(r.err));
        QVERIFY2(r.err.endsWith(QStringLiteral(" (--help shows the usage)\n")), qPrintable(r.err));
        // Exactly one newline means a single line that ends with a newline.
        QCOMPARE(r.err.count(u'\n'), 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    }

    // --opt=value means what --opt value means.
    void quote_optionWithEquals_sameAsWithBlank()
    {
        // Run twice with the same settings, first with separate values and then with --opt=value;
        // the outputs must match byte for byte.
        const TRun blank =
            Run(QStringLiteral("tarvio-quote"), {"--db", fDb, "--country", "Land", "--package", "1,1,1,1,5", "--json"});
        const TRun equals = Run(QStringLiteral("tarvio-quote"),
                                {"--db=" + fDb, "--country=Land", "--package=1,1,1,1,5", "--json"});
        QCOMPARE(blank.code, 0);
        // 20 is the single price in fDb, so this also proves that the options were understood.
        QVERIFY2(blank.out.contains(QStringLiteral("\"total\": 20")), qPrintable(blank.out));
        QCOMPARE(equals.code, 0);
        QCOMPARE(equals.out, blank.out);
    }

    // A file whose name starts with a dash, after --, with a unit given as --opt=value.
    void db_fileAfterDoubleDash_andUnitWithEquals()
    {
        QTemporaryDir dir;
        // The currency is given as --opt=value, and -- lets "-odd.dbx" through as a file name.
        TRun r = Run(QStringLiteral("tarvio-db"), {"new", "--currency=CHF", "--", "-odd.dbx"}, dir.path());
        QCOMPARE(r.code, 0);
        // Reads the unit from the new file itself, not from anything the tool printed.
        QCOMPARE(UnitOf(dir.filePath(QStringLiteral("-odd.dbx"))), QStringLiteral("CHF"));
        r = Run(QStringLiteral("tarvio-db"), {"check", "--", "-odd.dbx"}, dir.path());
        QCOMPARE(r.code, 0);
        // The report's last line says nothing is missing, so the new file already has everything
        // check looks for.
        QVERIFY2(r.out.endsWith(QStringLiteral("\nnothing missing\n")), qPrintable(r.out));
    }

    void lng_fileAfterDoubleDash()
    {
        QTemporaryDir dir;
        // Both the source and the built file start with a dash, so every file argument here needs
        // --.
        QFile source(dir.filePath(QStringLiteral("-x.txt")));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(LanguageSource.toUtf8());
        source.close();
        TRun r = Run(QStringLiteral("tarvio-lng"), {"build", "--", "-x.lng", "-x.txt"}, dir.path());
        QCOMPARE(r.code, 0);
        r = Run(QStringLiteral("tarvio-lng"), {"dump", "--", "-x.lng"}, dir.path());
        QCOMPARE(r.code, 0);
        // The dump must reproduce the source exactly, which proves that build read the dash-named
        // file.
        QCOMPARE(r.out, LanguageSource);
    }

    // A full disk: the output is lost, and the status says so.
    void fullDisk_isAFailureNotASuccess_data()
    {
        // Placeholders @db, @out and @lng are replaced by real paths in the test, because they are
        // only known at run time.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("quote, text") << "tarvio-quote"
                                     << QStringList{"--db", "@db", "--country", "Land", "--package", "1,1,1,1,5"};
        QTest::newRow("quote, JSON") << "tarvio-quote"
                                     << QStringList{"--db", "@db", "--country", "Land", "--package", "1,1,1,1,5",
                                                    "--json"};
        QTest::newRow("quote, help") << "tarvio-quote" << QStringList{"--help"};
        QTest::newRow("db check") << "tarvio-db" << QStringList{"check", "@db"};
        QTest::newRow("db version") << "tarvio-db" << QStringList{"--version"};
        QTest::newRow("db export-rates") << "tarvio-db" << QStringList{"export-rates", "@db", "--tariff", "1", "@out"};
        QTest::newRow("lng dump") << "tarvio-lng" << QStringList{"dump", "@lng"};
        QTest::newRow("lng help") << "tarvio-lng" << QStringList{"--help"};
        QTest::newRow("serve help") << "tarvio-serve" << QStringList{"--help"};
        QTest::newRow("window help") << "tarvio" << QStringList{"--help"};
    }
    // Standard output goes to /dev/full, where every write fails. Each program must then exit with
    // 74 and begin its stderr with "tool: cannot write the output: ".
    void fullDisk_isAFailureNotASuccess()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, args);
        args.replaceInStrings(QStringLiteral("@db"), fDb);
        // The export writes its card to a file, but its standard output still goes to /dev/full.
        args.replaceInStrings(QStringLiteral("@out"), fDir.filePath(QStringLiteral("card.csv")));
        args.replaceInStrings(QStringLiteral("@lng"), test::BinaryPath(QStringLiteral("bin/Tarvio.lng")));
        // /dev/full exists only on some systems; without it the test fails rather than passing
        // vacuously.
        QVERIFY(QFileInfo::exists(QStringLiteral("/dev/full")));
        const TRun r = Run(tool, args, QString(), QStringLiteral("/dev/full"));
        QCOMPARE(r.code, 74);
        QVERIFY2(r.err.startsWith(tool + QStringLiteral(": cannot write the output: ")), qPrintable(r.err));
    }
};

// No GUI application is created, so the test runner itself needs no display either.
QTEST_GUILESS_MAIN(TestCommandLines)
#include "tst_cli.moc"
