// The language tool, run as a program: sources in, language files and containers out,
// and back again.

#include "foundation/filesystem.h"
#include "foundation/languagemanager.h"
#include "tests/support/bytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvio;
using namespace tarvio::test;

namespace {

// Result of one tool run. `code` stays -1 when the process does not finish normally, so a test
// expecting 0, 1 or 2 fails instead of reading empty output as a success.
struct TRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Path of the tool under test, built from the environment. If TARVIO_BINARY_DIR is unset this
// becomes "/bin/tarvio-lng", and initTestCase then stops everything with a "not built" message.
QString ToolPath()
{
    return qEnvironmentVariable("TARVIO_BINARY_DIR") + QStringLiteral("/bin/tarvio-lng");
}

// Starts the tool with `args` and blocks until it ends. The exit code and both output streams are
// collected only after it has finished, so `out` and `err` are complete.
TRun Run(const QStringList &args)
{
    QProcess process;
    process.start(ToolPath(), args);
    TRun run;
    // A failed start, a run over sixty seconds or a crash all land here. The TRun goes back with
    // code -1 and no output.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Serialises a language in memory through the same WriteToStream the library uses. A file written
// by the tool can then be compared byte for byte with one built through the API.
QByteArray Bytes(const TLanguage &language)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    language.WriteToStream(&out);
    return out.data();
}

// Apart from its leading comment line, this text is already canonical: header keys in the required
// order, no blank lines, entries as a dump writes them. dump_canonicalForm depends on that.
const char *const GermanSource = "# Deutsch\n"
                                 "Version=1\n"
                                 "LeftToRight=1\n"
                                 "NameInEnglish=de_DE\n"
                                 "NameInTranslation=Deutsch\n"
                                 "LanguageSymbol=DEU\n"
                                 "DecimalSeparator=,\n"
                                 "ThousendSeparator=.\n"
                                 "CurrencySymbol=€\n"
                                 "ShortDateFormat=dd.MM.yyyy\n"
                                 "ShortTimeFormat=hh:mm\n"
                                 "1=Beenden\n"
                                 "2=Datei\n";

QByteArray Source(const QByteArray &name, const QByteArray &entries)
{
    return "Version=1\nLeftToRight=1\nNameInEnglish=" + name + "\nNameInTranslation=" + name
        + "\nLanguageSymbol=X\nDecimalSeparator=.\nThousendSeparator=,\nCurrencySymbol=$\n"
          "ShortDateFormat=d\nShortTimeFormat=t\n"
        + entries;
}

} // namespace

// Drives the tarvio-lng program as a separate process for each of its commands: build, dump and
// pack, plus usage errors. All fixtures live in one temporary directory that is shared by every
// test.
class TestLngTool : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;

    // Writes a fixture into the shared directory and returns its path, so it can be passed
    // straight into the tool's argument list.
    QString write(const QString &name, const QByteArray &bytes) { return test::WriteFixture(fDir, name, bytes); }
    static QByteArray read(const QString &path) { return test::ReadFixture(path); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(fDir.isValid());
        // Without a built tool every later test would fail with code -1. This check gives one
        // clear message instead.
        QVERIFY2(QFileInfo(ToolPath()).isExecutable(), qPrintable(ToolPath() + QStringLiteral(" is not built")));
    }

    // The expected file below is built through the API instead of from bytes typed by hand. The
    // tool's output must therefore match what the library itself writes for the same header and
    // entries.
    void build_readsEveryFeatureOfTheFormat()
    {
        // A byte-order mark, comments, blank lines, Windows line ends, '=' and '#' inside
        // values, escapes, an empty translation, numbers out of order.
        const QByteArray source = "\xEF\xBB\xBF# header first\r\n"
                                  "Version=1\r\n"
                                  "LeftToRight=0\n"
                                  "\n"
                                  "NameInEnglish=fr_FR\n"
                                  "NameInTranslation=Fran\xC3\xA7" "ais\n"
                                  "LanguageSymbol=FRA\n"
                                  "   \n"
                                  "DecimalSeparator=,\n"
                                  "ThousendSeparator= \n"
                                  "CurrencySymbol=\xE2\x82\xAC\n"
                                  "ShortDateFormat=dd/MM/yyyy\n"
                                  "ShortTimeFormat=HH:mm\n"
                                  "# texts\n"
                                  "18=Longueur en %s\n"
                                  "1=Quitter\n"
                                  "5=a=b # not a comment\n"
                                  "6=#hash\n"
                                  "7=\n"
                                  "8=line\\nbreak\\ttab\\rreturn\\\\backslash\\\\n\n"
                                  "4294967295=largest\n"
                                  "9=trailing blank \n"
                                  "10=\xF0\x9F\x98\x80";
        const QString out = fDir.filePath(QStringLiteral("fr.lng"));
        // The argument order is command, then output file, then source file.
        const TRun run = Run({QStringLiteral("build"), out, write(QStringLiteral("fr.txt"), source)});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.err, QByteArray());

        // The defaults of a fresh TLanguage must match the source's Version=1. Only the fields
        // that differ from the defaults are set.
        TLanguage expected;
        expected.SetLeftToRight(false);
        expected.SetNameInEnglish(QStringLiteral("fr_FR"));
        expected.SetNameInTranslation(QStringLiteral("Français"));
        expected.SetLanguageSymbol(QStringLiteral("FRA"));
        expected.SetDecimalSeparator(QStringLiteral(","));
        expected.SetThousendSeparator(QStringLiteral(" "));
        expected.SetCurrencySymbol(QStringLiteral("€"));
        expected.SetShortDateFormat(QStringLiteral("dd/MM/yyyy"));
        expected.SetShortTimeFormat(QStringLiteral("HH:mm"));
        // Entries are added in the order the source lists them (18 before 1, the largest 32-bit
        // number before 9). The byte comparison therefore checks that the tool keeps that order.
        // `7=` must become an empty string, and the escaped line must turn into real control
        // characters.
        for (const auto &[id, text] : std::initializer_list<std::pair<quint32, QString>>{
                 {18, QStringLiteral("Longueur en %s")},
                 {1, QStringLiteral("Quitter")},
                 {5, QStringLiteral("a=b # not a comment")},
                 {6, QStringLiteral("#hash")},
                 {7, QString()},
                 {8, QStringLiteral("line\nbreak\ttab\rreturn\\backslash\\n")},
                 {0xffffffffu, QStringLiteral("largest")},
                 {9, QStringLiteral("trailing blank ")},
                 {10, QStringLiteral("😀")}})
            expected.Items().Add(std::make_unique<TLanguageItem>(id, text));
        // The two sides are compared as hex, so a mismatch shows readable bytes in the failure
        // message.
        QCOMPARE(read(out).toHex(), Bytes(expected).toHex());

        TLanguage loaded;
        // Loading the result through the library checks that the escaped text survives a real
        // read, not just the byte comparison.
        QVERIFY(loaded.LoadFromFile(out));
        QCOMPARE(loaded.GetString(8, QString()), QStringLiteral("line\nbreak\ttab\rreturn\\backslash\\n"));
    }

    // A build, then a dump, then a second build must give an identical file. That means dump
    // writes every field and escape in a form that build accepts.
    void dumpThenBuild_givesTheSameBytes()
    {
        // The source covers an escaped backslash followed by `\n`, an empty text, a tab, and a
        // number above 65535, so numbers wider than 16 bits must be kept.
        const QByteArray source = Source("xx_XX", "3=c\\\\d\\n\n1=\n2=tab\\there\n65536=\xC3\xBC\n");
        const QString first = fDir.filePath(QStringLiteral("first.lng"));
        QCOMPARE(Run({QStringLiteral("build"), first, write(QStringLiteral("rt.txt"), source)}).code, 0);

        const TRun dump = Run({QStringLiteral("dump"), first});
        QCOMPARE(dump.code, 0);
        // The dump must reproduce the source exactly. Only holds because Source() already writes
        // the header in canonical order with no comments or blank lines.
        QCOMPARE(dump.out, source); // the source was already in the canonical form
        const QString second = fDir.filePath(QStringLiteral("second.lng"));
        QCOMPARE(Run({QStringLiteral("build"), second, write(QStringLiteral("rt2.txt"), dump.out)}).code, 0);
        QCOMPARE(read(second), read(first));
    }

    void dump_canonicalForm()
    {
        const QString lng = fDir.filePath(QStringLiteral("de.lng"));
        QCOMPARE(Run({QStringLiteral("build"), lng, write(QStringLiteral("de.txt"), GermanSource)}).code, 0);
        const TRun dump = Run({QStringLiteral("dump"), lng});
        QCOMPARE(dump.code, 0);
        // A dump drops comments. The expected text is GermanSource with its first line ("#
        // Deutsch") cut off.
        QCOMPARE(dump.out, QByteArray(GermanSource).mid(QByteArray("# Deutsch\n").size()));
    }

    void build_malformedSource_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        const QByteArray header = Source("de_DE", QByteArray());
        QTest::newRow("header out of order")
            << QByteArray("Version=1\nNameInEnglish=de_DE\nLeftToRight=1\n") << 2 << "expected \"LeftToRight=...\"";
        QTest::newRow("header key repeated")
            << QByteArray("# c\nVersion=1\nVersion=1\n") << 3 << "expected \"LeftToRight=...\"";
        QTest::newRow("header key with blanks") << QByteArray("Version = 1\n") << 1 << "expected \"Version=...\"";
        QTest::newRow("header cut short")
            << QByteArray("Version=1\nLeftToRight=1\n\n# end\n") << 4 << "\"NameInEnglish\" is missing";
        QTest::newRow("empty file") << QByteArray() << 0 << "\"Version\" is missing";
        QTest::newRow("unknown version") << QByteArray("Version=2\n") << 1 << "unsupported version \"2\"";
        QTest::newRow("direction not 0 or 1") << QByteArray("Version=1\nLeftToRight=yes\n") << 2 << "LeftToRight";
        QTest::newRow("unknown escape") << header + "1=ok\n2=bad \\x escape\n" << 12 << "unknown escape \\x";
        QTest::newRow("backslash at the end") << header + "1=end\\\n" << 11 << "backslash at the end";
        QTest::newRow("escape in a header value")
            << QByteArray("Version=1\nLeftToRight=1\nNameInEnglish=a\\qb\n") << 3 << "unknown escape \\q";
        QTest::newRow("number missing") << header + "=text\n" << 11 << "expected \"number=translation\"";
        QTest::newRow("not a number") << header + "x1=text\n" << 11 << "expected \"number=translation\"";
        QTest::newRow("negative number") << header + "-1=text\n" << 11 << "expected \"number=translation\"";
        QTest::newRow("blank before the number") << header + " 1=text\n" << 11 << "expected \"number=translation\"";
        QTest::newRow("no '='") << header + "1 text\n" << 11 << "expected \"number=translation\"";
        QTest::newRow("header key among the texts") << header + "Version=1\n"
                                                    << 11 << "expected \"number=translation\"";
        QTest::newRow("number too large") << header + "4294967296=text\n" << 11 << "too large";
        QTest::newRow("number far too large") << header + "99999999999999999999999=x\n" << 11 << "too large";
        QTest::newRow("number twice") << header + "1=a\n\n1=b\n" << 13 << "appears a second time (first on line 11)";
        QTest::newRow("invalid UTF-8") << header + "1=ok\n2=caf\xE9\n" << 12 << "not valid UTF-8";
        QTest::newRow("invalid UTF-8 inside a line") << header + "1=\xFF" "ok\n" << 11 << "not valid UTF-8";
    }
    void build_malformedSource()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, line);
        QFETCH(QString, message);
        const QString src = write(QStringLiteral("bad.txt"), source);
        const QString out = fDir.filePath(QStringLiteral("bad.lng"));
        // The stale output from the previous data row is removed, so the existence check below
        // only sees what this run produced.
        QFile::remove(out);
        const TRun run = Run({QStringLiteral("build"), out, src});
        QCOMPARE(run.code, 1);
        const QString err = QString::fromLocal8Bit(run.err);
        // Errors must name the source path and line in the form "path:line: ", followed by the
        // message.
        QVERIFY2(err.contains(src + QStringLiteral(":%1: ").arg(line)), qPrintable(err));
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY(!QFileInfo::exists(out));

        // A failed build leaves the file of the last good build alone.
        write(QStringLiteral("bad.lng"), "previous build");
        // The same broken source is built again, this time over an existing output file.
        QCOMPARE(Run({QStringLiteral("build"), out, src}).code, 1);
        QCOMPARE(read(out), QByteArray("previous build"));
    }

    // Builds a container from two text sources and one already built .lng file. Pack accepts both
    // kinds of input and keeps the order of its arguments.
    void pack_buildsTheContainerInOrder()
    {
        const QString de = write(QStringLiteral("de_DE.txt"), GermanSource);
        const QString en = write(QStringLiteral("en_US.txt"), Source("en_US", "1=Exit\n"));
        const QString frSource = write(QStringLiteral("fr_FR.txt"), Source("fr_FR", "1=Quitter\n"));
        const QString fr = fDir.filePath(QStringLiteral("fr_FR.lng"));
        QCOMPARE(Run({QStringLiteral("build"), fr, frSource}).code, 0);

        const QString container = fDir.filePath(QStringLiteral("Tarvio.lng"));
        const TRun run = Run({QStringLiteral("pack"), container, de, en, fr});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.err, QByteArray());
        // Pack writes to a ".part" file next to the container, and that file must be gone after
        // success.
        QVERIFY(!QFileInfo::exists(container + QStringLiteral(".part")));

        TFileSystem walk(container, true, false);
        QStringList names;
        // FindFirst and FindNext return an entry offset, or a negative value once there are no
        // more entries. Each text input is stored under its base name with ".lng".
        for (qint64 offset = walk.FindFirst(); offset >= 0; offset = walk.FindNext())
            names << walk.FileInfo().FileName;
        QCOMPARE(names,
                 (QStringList{QStringLiteral("de_DE.lng"), QStringLiteral("en_US.lng"), QStringLiteral("fr_FR.lng")}));
        // The last entry holds the .lng file as it is.
        QVERIFY(walk.GetStartPosition(QStringLiteral("fr_FR.lng")) > 0);
        // After GetStartPosition, reading the stream to its end must give exactly the built fr_FR
        // file. That is only true because fr_FR is the last entry.
        QCOMPARE(walk.FileStream()->readAll(), read(fr));
        walk.Close();

        TLanguageManager manager;
        // The manager must find all three languages, in container order, and read their texts.
        QVERIFY(manager.LoadFromFileSystem(container, QStringLiteral("en_US")));
        QCOMPARE(manager.Languages().Count(), 3);
        QCOMPARE(manager.Languages()[0]->NameInEnglish(), QStringLiteral("de_DE"));
        QCOMPARE(manager.Languages()[1]->NameInEnglish(), QStringLiteral("en_US"));
        QCOMPARE(manager.Languages()[2]->NameInEnglish(), QStringLiteral("fr_FR"));
        QCOMPARE(manager.Languages()[0]->GetString(2, QString()), QStringLiteral("Datei"));

        // Every language of the container in the source form, and one by its entry name.
        const TRun all = Run({QStringLiteral("dump"), container});
        QCOMPARE(all.code, 0);
        QVERIFY(all.out.contains("# Entry: de_DE.lng\nVersion=1\n"));
        QVERIFY(all.out.contains("# Entry: fr_FR.lng\nVersion=1\n"));
        QVERIFY(all.out.contains("NameInEnglish=en_US\n"));
        const TRun one = Run({QStringLiteral("dump"), container, QStringLiteral("fr_FR.lng")});
        QCOMPARE(one.code, 0);
        // Dumping one entry must give the same text as dumping the matching standalone file.
        QCOMPARE(one.out, Run({QStringLiteral("dump"), fr}).out);
        // An entry name that is not in the container is an error with exit code 1.
        QCOMPARE(Run({QStringLiteral("dump"), container, QStringLiteral("it_IT.lng")}).code, 1);

        // Each block of the full dump builds back to its entry's bytes.
        const QList<QByteArray> blocks = all.out.split('#');
        QCOMPARE(blocks.size(), 4); // "", then one block per entry
        const QString rebuilt = fDir.filePath(QStringLiteral("rebuilt.lng"));
        // The '#' removed by the split is put back. The block then starts with a comment line
        // again, which build skips.
        QCOMPARE(Run({QStringLiteral("build"), rebuilt, write(QStringLiteral("block.txt"), '#' + blocks[3])}).code, 0);
        QCOMPARE(read(rebuilt), read(fr));
    }

    // Three failed packs in a row: a source with an error, a file that is not a language, and a
    // missing input. None of them may touch the existing container or leave a ".part" file behind.
    void pack_failureLeavesTheOldContainer()
    {
        const QString good = write(QStringLiteral("good.txt"), Source("en_US", "1=Exit\n"));
        const QString bad = write(QStringLiteral("broken.txt"), Source("de_DE", "1=a\n1=b\n"));
        const QString notLanguage = write(QStringLiteral("tiny.lng"), "xy");
        const QString container = write(QStringLiteral("old.lng"), "old container");

        TRun run = Run({QStringLiteral("pack"), container, good, bad});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("broken.txt:12:"), run.err.constData());
        run = Run({QStringLiteral("pack"), container, good, notLanguage});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("not a language file"), run.err.constData());
        run = Run({QStringLiteral("pack"), container, good, fDir.filePath(QStringLiteral("missing.lng"))});
        QCOMPARE(run.code, 1);
        QCOMPARE(read(container), QByteArray("old container"));
        QVERIFY(!QFileInfo::exists(container + QStringLiteral(".part")));
    }

    void dump_damagedFile_warns()
    {
        const QString lng = fDir.filePath(QStringLiteral("damaged.lng"));
        QCOMPARE(Run({QStringLiteral("build"), lng, write(QStringLiteral("d.txt"), GermanSource)}).code, 0);
        // The file is built from GermanSource, so its last entry is `2=Datei`, and chopping three
        // bytes cuts into that text.
        QByteArray bytes = read(lng);
        bytes.chop(3); // the last entry's text loses a unit and a half
        write(QStringLiteral("damaged.lng"), bytes);
        const TRun run = Run({QStringLiteral("dump"), lng});
        // A damaged file still prints what could be read (the header is checked below) but exits
        // with 1 and a warning.
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("damaged"), run.err.constData());
        QVERIFY(run.out.contains("NameInEnglish=de_DE\n"));

        // A file that does not exist is an error too.
        QCOMPARE(Run({QStringLiteral("dump"), fDir.filePath(QStringLiteral("nothing-here.lng"))}).code, 1);

        // A lone surrogate has no UTF-8 form: the dump says so instead of changing it silently.
        TLanguage language;
        language.SetNameInEnglish(QStringLiteral("xx"));
        // The library accepts and writes a lone surrogate. Only the dump, which has to produce
        // UTF-8, must refuse it.
        language.SetString(1, QString(QChar(0xD800)), true);
        const QString lone = fDir.filePath(QStringLiteral("lone.lng"));
        QVERIFY(language.WriteToFile(lone));
        const TRun loneRun = Run({QStringLiteral("dump"), lone});
        QCOMPARE(loneRun.code, 1);
        QVERIFY2(loneRun.err.contains("lone surrogate"), loneRun.err.constData());
    }

    // Any version and any non-zero direction byte read fine, but the source format has
    // only version 1 and 0 / 1: the dump says what changes and still builds again.
    void dump_unusualHeader_warnsAndBuildsAgain()
    {
        const QString lng = fDir.filePath(QStringLiteral("odd.lng"));
        QCOMPARE(Run({QStringLiteral("build"), lng, write(QStringLiteral("odd.txt"), GermanSource)}).code, 0);
        QByteArray bytes = read(lng);
        // The warnings checked below name a version of 2 and a direction byte of 5. This test
        // therefore relies on the version sitting at offset 0 and the direction byte at offset 2.
        bytes[0] = 2;
        bytes[2] = 5;
        write(QStringLiteral("odd.lng"), bytes);
        const TRun dump = Run({QStringLiteral("dump"), lng});
        // Exit code 1 marks the warnings. The dump is still complete and usable, and it carries no
        // "damaged" warning.
        QCOMPARE(dump.code, 1);
        QVERIFY2(dump.err.contains("version 2 is written back as 1"), dump.err.constData());
        QVERIFY2(dump.err.contains("direction byte 5 is written back as 1"), dump.err.constData());
        QVERIFY2(!dump.err.contains("damaged"), dump.err.constData());
        QVERIFY(dump.out.startsWith("Version=1\nLeftToRight=1\n"));
        const QString again = fDir.filePath(QStringLiteral("odd-again.lng"));
        QCOMPARE(Run({QStringLiteral("build"), again, write(QStringLiteral("odd2.txt"), dump.out)}).code, 0);
        // The rebuild must equal the altered file with only those two bytes set back to 1. Every
        // other byte has to survive the dump and build unchanged.
        QByteArray expected = bytes;
        expected[0] = 1;
        expected[2] = 1;
        QCOMPARE(read(again), expected);
    }

    // Each row is a command line that is wrong before any file is read.
    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no arguments") << QStringList();
        QTest::newRow("unknown command") << QStringList{QStringLiteral("convert"), QStringLiteral("a")};
        QTest::newRow("build without source") << QStringList{QStringLiteral("build"), QStringLiteral("out.lng")};
        QTest::newRow("pack without inputs") << QStringList{QStringLiteral("pack"), QStringLiteral("out.lng")};
    }
    void usage()
    {
        QFETCH(QStringList, args);
        const TRun run = Run(args);
        // Usage errors exit with 2, kept apart from the 1 used for bad input files. The message
        // goes to stderr in a fixed frame, and nothing goes to stdout.
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.startsWith("tarvio-lng: ") && run.err.endsWith(" (--help shows the usage)\n"),
                 run.err.constData());
        QVERIFY(run.out.isEmpty());
    }
};

// The tests need no GUI, so a plain core application runs them.
QTEST_GUILESS_MAIN(TestLngTool)
#include "tst_lngtool.moc"
