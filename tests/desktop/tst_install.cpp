// The installed program: cmake --install into a temporary prefix gives the layout a
// Linux desktop expects; the installed commands find their data in share/tarvio/ and
// speak the language asked for; the desktop entry, the type of rate databases and the
// metainfo pass the desktop's own checks; the manual pages name every option their
// program's --help lists; copyright and changelog have Debian's form.

#include "tests/support/helptext.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvio;

namespace {

const QString AppId = QStringLiteral("example.tarvio.Tarvio");

struct TRun {
    int code = -1;
    QString output;
};

TRun Run(const QString &program, const QStringList &args,
         const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below `root`, relative to it.
QStringList FilesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The text of a file compressed with gzip.
QByteArray Gunzip(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    return p.waitForFinished(30000) && p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

// An option or command as a manual page writes it: every dash escaped.
QByteArray InRoff(const QString &word)
{
    return word.toUtf8().replace("-", "\\-");
}

// The newest release of NEWS.md: its version and day.
QPair<QString, QString> NewestRelease()
{
    static const QRegularExpression section(QStringLiteral("^## (\\S+) \\((\\d{4}-\\d\\d-\\d\\d)\\)$"),
                                            QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = section.match(QString::fromUtf8(ReadFile(test::SourcePath(QStringLiteral("NEWS.md")))));
    return {m.captured(1), m.captured(2)};
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir fPrefix;

    QString Installed(const QString &relative) const { return fPrefix.filePath(relative); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(fPrefix.isValid());
        // The installed type of rate databases is read from the prefix as from /usr.
        qputenv("XDG_DATA_DIRS", fPrefix.filePath(QStringLiteral("share")).toUtf8() + ':' +
                                     qgetenv("XDG_DATA_DIRS").append(qEnvironmentVariableIsSet("XDG_DATA_DIRS")
                                                                         ? ""
                                                                         : "/usr/local/share:/usr/share"));
        const TRun run = Run(QStringLiteral(TARVIO_CMAKE_COMMAND),
                             {QStringLiteral("--install"), test::BinaryPath(QString()), QStringLiteral("--prefix"),
                              fPrefix.path()});
        QVERIFY2(run.code == 0, qPrintable(run.output));
    }

    void install_placesEveryFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        // The window in its private folder; what is the same on every architecture in
        // share/tarvio/, where every program's data lookup finds it.
        QTest::newRow("program") << QStringLiteral("lib/tarvio/tarvio") << true;
        QTest::newRow("language container") << QStringLiteral("share/tarvio/Tarvio.lng") << false;
        QTest::newRow("English manual") << QStringLiteral("share/tarvio/doc/pdf/Tarvio-Manual-en.pdf") << false;
        QTest::newRow("German manual") << QStringLiteral("share/tarvio/doc/pdf/Handbuch-de.pdf") << false;
        QTest::newRow("French manual") << QStringLiteral("share/tarvio/doc/pdf/Manuel-fr.pdf") << false;
        // The commands.
        QTest::newRow("launcher") << QStringLiteral("bin/tarvio") << true;
        QTest::newRow("quote") << QStringLiteral("bin/tarvio-quote") << true;
        QTest::newRow("database tool") << QStringLiteral("bin/tarvio-db") << true;
        QTest::newRow("language tool") << QStringLiteral("bin/tarvio-lng") << true;
        QTest::newRow("quote service") << QStringLiteral("bin/tarvio-serve") << true;
        // The shared data.
        QTest::newRow("English example") << QStringLiteral("share/tarvio/examples/example.dbx") << false;
        QTest::newRow("German example") << QStringLiteral("share/tarvio/examples/beispiel.dbx") << false;
        QTest::newRow("desktop entry") << QStringLiteral("share/applications/%1.desktop").arg(AppId) << false;
        QTest::newRow("metainfo") << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId) << false;
        QTest::newRow("type of rate databases") << QStringLiteral("share/mime/packages/%1.xml").arg(AppId) << false;
        QTest::newRow("scalable icon") << QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(AppId)
                                       << false;
        for (const char *page : {"tarvio", "tarvio-quote", "tarvio-db", "tarvio-lng", "tarvio-serve"})
            QTest::newRow(page) << QStringLiteral("share/man/man1/%1.1.gz").arg(QLatin1String(page)) << false;
        QTest::newRow("copyright") << QStringLiteral("share/doc/tarvio/copyright") << false;
        QTest::newRow("changelog") << QStringLiteral("share/doc/tarvio/changelog.gz") << false;
        QTest::newRow("quote service's unit") << QStringLiteral("lib/systemd/system/tarvio-serve.service") << false;
    }

    // The unit runs the installed program as a dynamic user that sees the system read-only.
    void install_serviceUnitConfinesTheService()
    {
        const QByteArray unit = ReadFile(Installed(QStringLiteral("lib/systemd/system/tarvio-serve.service")));
        // by its bare name, found where the package or an install into another prefix put it
        QVERIFY2(unit.contains("\nExecStart=tarvio-serve --db "), unit.constData());
        for (const QByteArray &line : {QByteArray("DynamicUser=yes"), QByteArray("ProtectSystem=strict"),
                                       QByteArray("ProtectHome=read-only"), QByteArray("NoNewPrivileges=yes"),
                                       QByteArray("PrivateTmp=yes"), QByteArray("WantedBy=multi-user.target")})
            QVERIFY2(unit.contains(QByteArray("\n" + line + "\n")), line.constData());
    }

    void install_placesEveryFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo info(Installed(path));
        QVERIFY2(info.isFile(), qPrintable(path));
        QVERIFY(info.size() > 0);
        QCOMPARE(info.isExecutable(), executable);
    }

    // bin/ holds the commands and nothing else: the program's own files belong
    // to its private folder, where it looks for them.
    void install_binHoldsOnlyTheCommands()
    {
        QCOMPARE(FilesBelow(Installed(QStringLiteral("bin"))),
                 (QStringList{QStringLiteral("tarvio"), QStringLiteral("tarvio-db"), QStringLiteral("tarvio-lng"),
                              QStringLiteral("tarvio-quote"), QStringLiteral("tarvio-serve")}));
        QVERIFY(ReadFile(Installed(QStringLiteral("bin/tarvio"))).startsWith("#!/bin/sh"));
        // nothing of the program's own beside it but the program
        QCOMPARE(FilesBelow(Installed(QStringLiteral("lib/tarvio"))), QStringList{QStringLiteral("tarvio")});
    }

    // The installed commands, run as a new user would run them (a home of their own),
    // find the language container and speak the language asked for, in the JSON and on
    // the PDF page alike.
    void installedQuote_speaksTheLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("listPrice");
        QTest::newRow("--language en_US") << "de_DE.UTF-8" << QStringList{"--language", "en_US"} << "List price";
        QTest::newRow("--language=fr_FR") << "C.UTF-8" << QStringList{"--language=fr_FR"} << "Prix catalogue";
        QTest::newRow("the locale's language") << "de_DE.UTF-8" << QStringList{} << "Listenpreis";
        QTest::newRow("English without either") << "C.UTF-8" << QStringList{} << "List price";
    }
    void installedQuote_speaksTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, extra);
        QFETCH(QString, listPrice);
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("LANG"), locale);
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.remove(QStringLiteral("LANGUAGE"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(Installed(QStringLiteral("bin/tarvio-quote")),
                QStringList{"--db", Installed(QStringLiteral("share/tarvio/examples/example.dbx")), "--country",
                            "Germany", "--package", "1,40,30,20,5", "--json"} +
                    extra);
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QJsonArray offers = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        QVERIFY(!offers.isEmpty());
        const QJsonObject first = offers[0].toObject()[QStringLiteral("fees")].toArray()[0].toObject();
        QCOMPARE(first[QStringLiteral("name")].toString(), listPrice);
    }

    void installedQuote_writesAnEnglishPdf()
    {
        QTemporaryDir home;
        const QString pdf = home.filePath(QStringLiteral("quote.pdf"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        const TRun run = Run(Installed(QStringLiteral("bin/tarvio-quote")),
                             {"--db", Installed(QStringLiteral("share/tarvio/examples/example.dbx")), "--country",
                              "Germany", "--package", "1,40,30,20,5", "--pdf", pdf, "--language", "en_US"},
                             env);
        QVERIFY2(run.code == 0, qPrintable(run.output));
        const TRun text = Run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.code == 0, "pdftotext (poppler-utils) is needed");
        // the PDF's ligatures (the "ff" of "Offer") read as their letters
        const QString read = text.output.normalized(QString::NormalizationForm_KC);
        QVERIFY2(read.contains(QStringLiteral("Offer comparison")), qPrintable(read));
        QVERIFY(!read.contains(QStringLiteral("Angebotsvergleich")));
    }

    // Debian's machine-readable form, with the holder the sources name everywhere.
    void copyright_machineReadable_sameHolderEverywhere()
    {
        const QString copyright = QString::fromUtf8(ReadFile(Installed(QStringLiteral("share/doc/tarvio/copyright"))));
        const QStringList lines = copyright.split(u'\n');
        QCOMPARE(lines.first(), QStringLiteral("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));
        QVERIFY(lines.contains(QStringLiteral("Files: *")));
        QVERIFY(lines.contains(QStringLiteral("License: GPL-3+")));
        QVERIFY(copyright.contains(QStringLiteral("/usr/share/common-licenses/GPL-3")));
        static const QRegularExpression holder(QStringLiteral("^Copyright: (\\d{4}(-\\d{4})?) The Tarvio authors$"),
                                               QRegularExpression::MultilineOption);
        const QRegularExpressionMatch years = holder.match(copyright);
        QVERIFY2(years.hasMatch(), qPrintable(copyright));
        const QByteArray notice = "Copyright (C) " + years.captured(1).toUtf8() + " The Tarvio authors";
        QVERIFY(ReadFile(test::SourcePath(QStringLiteral("LICENSE"))).left(400).contains(notice));
        QVERIFY(ReadFile(test::SourcePath(QStringLiteral("README.md"))).contains("The Tarvio authors"));
    }

    // The changelog and the metainfo's releases come from NEWS.md: the same version and
    // the day of its release, not of the build.
    void changelogAndReleases_followNews()
    {
        const auto [version, day] = NewestRelease();
        QCOMPARE(version, QStringLiteral(TARVIO_PROJECT_VERSION));
        const QString changelog =
            QString::fromUtf8(Gunzip(Installed(QStringLiteral("share/doc/tarvio/changelog.gz"))));
        QVERIFY2(changelog.startsWith(QStringLiteral("tarvio (%1) unstable; urgency=medium\n").arg(version)),
                 qPrintable(changelog));
        const QDate date = QDate::fromString(day, Qt::ISODate);
        const QString stamp = QStringLiteral(">  %1, %2 %3 %4 12:00:00 +0000\n")
                                  .arg(QLocale::c().dayName(date.dayOfWeek(), QLocale::ShortFormat))
                                  .arg(date.day(), 2, 10, QLatin1Char('0'))
                                  .arg(QLocale::c().monthName(date.month(), QLocale::ShortFormat))
                                  .arg(date.year());
        QVERIFY2(changelog.contains(stamp), qPrintable(stamp + changelog));
        for (const QString &line : changelog.split(u'\n'))
            QVERIFY2(line.size() <= 80, qPrintable(line));
        const QString metainfo =
            QString::fromUtf8(ReadFile(Installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId))));
        QVERIFY(metainfo.contains(QStringLiteral("<release version=\"%1\" date=\"%2\">").arg(version, day)));
    }

    void install_iconsAtEverySize_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 32, 48, 64, 128, 256})
            QTest::newRow(qPrintable(QStringLiteral("%1 px").arg(size))) << size;
    }

    void install_iconsAtEverySize()
    {
        QFETCH(int, size);
        const QString path = Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId));
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), QSize(size, size));
        const QImage image = reader.read();
        // The tile's corners are rounded off: (nearly) transparent corner, opaque middle.
        QVERIFY(qAlpha(image.pixel(0, 0)) < 64);
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
    }

    void install_desktopEntryStartsTheLauncher()
    {
        const QString path = Installed(QStringLiteral("share/applications/%1.desktop").arg(AppId));
        const QStringList lines = QString::fromUtf8(ReadFile(path)).split(QLatin1Char('\n'));
        // the file a file manager opens it with, the window's class, the type of rate databases
        QVERIFY(lines.contains(QStringLiteral("Exec=tarvio %f")));
        QVERIFY(lines.contains(QStringLiteral("StartupWMClass=Tarvio")));
        QVERIFY(lines.contains(QStringLiteral("MimeType=application/x-tarvio-rates;")));
        QVERIFY(lines.contains(QStringLiteral("Icon=") + AppId));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        const QString metainfo =
            QString::fromUtf8(ReadFile(Installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId))));
        QVERIFY(metainfo.contains(QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(AppId)));
        QVERIFY(metainfo.contains(QStringLiteral("<release version=\"%1\"").arg(QStringLiteral(TARVIO_PROJECT_VERSION))));
        QVERIFY2(!metainfo.contains(QLatin1Char('@')), "a placeholder was left unfilled");
        for (const char *binary : {"tarvio", "tarvio-quote", "tarvio-db", "tarvio-lng"})
            QVERIFY2(metainfo.contains(QStringLiteral("<binary>%1</binary>").arg(QLatin1String(binary))), binary);
        QVERIFY(metainfo.contains(QStringLiteral("<mediatype>application/x-tarvio-rates</mediatype>")));
        for (const char *type : {"homepage", "bugtracker", "help"})
            QVERIFY2(metainfo.contains(QStringLiteral("<url type=\"%1\">https://").arg(QLatin1String(type))), type);
        // the screenshots are the manual's pictures, by their place in the sources
        static const QRegularExpression image(QStringLiteral("<image>https://\\S+/raw/branch/main/(\\S+)</image>"));
        int screenshots = 0;
        for (auto it = image.globalMatch(metainfo); it.hasNext(); ++screenshots) {
            const QString picture = it.next().captured(1);
            QVERIFY2(QFileInfo(test::SourcePath(picture)).isFile(), qPrintable(picture));
        }
        QVERIFY(screenshots > 0);
    }

    // A file manager knows a .dbx as a rate database and offers Tarvio for it; a plain
    // SQLite file of another name stays a plain SQLite file.
    void mimeType_dbxIsARateDatabase()
    {
        QMimeDatabase types;
        const QMimeType rates = types.mimeTypeForName(QStringLiteral("application/x-tarvio-rates"));
        QVERIFY2(rates.isValid(), "the installed type is not read: is XDG_DATA_DIRS honoured?");
        QVERIFY(rates.globPatterns().contains(QStringLiteral("*.dbx")));
        QVERIFY(rates.inherits(QStringLiteral("application/vnd.sqlite3")));
        const QString example = Installed(QStringLiteral("share/tarvio/examples/example.dbx"));
        QCOMPARE(types.mimeTypeForFile(example).name(), rates.name());
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("rates.sqlite3"));
        QVERIFY(QFile::copy(example, copy));
        QCOMPARE(types.mimeTypeForFile(copy).name(), QStringLiteral("application/vnd.sqlite3"));
    }

    // The desktop's own checks, on the installed files.
    void install_passesTheDesktopChecks_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop entry") << QStringLiteral("desktop-file-validate") << QStringList{}
                                       << QStringLiteral("share/applications/%1.desktop").arg(AppId);
        QTest::newRow("metainfo") << QStringLiteral("appstreamcli")
                                  << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net")}
                                  << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId);
        QTest::newRow("type of rate databases") << QStringLiteral("xmllint") << QStringList{QStringLiteral("--noout")}
                                                << QStringLiteral("share/mime/packages/%1.xml").arg(AppId);
    }

    void install_passesTheDesktopChecks()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, args);
        QFETCH(QString, file);
        const QString program = QStandardPaths::findExecutable(tool);
        QVERIFY2(!program.isEmpty(), qPrintable(tool + QStringLiteral(" is missing: run scripts/install-deps")));
        const TRun run = Run(program, args << Installed(file));
        QVERIFY2(run.code == 0, qPrintable(run.output));
    }

    // The manual pages are compressed as Debian wants them (gzip -9, no name, no time)
    // and name every option and command their installed program's --help lists.
    void manualPages_documentWhatHelpLists_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *command : {"tarvio", "tarvio-quote", "tarvio-db", "tarvio-lng", "tarvio-serve"})
            QTest::newRow(command) << QString::fromLatin1(command);
    }
    void manualPages_documentWhatHelpLists()
    {
        QFETCH(QString, command);
        const QString path = Installed(QStringLiteral("share/man/man1/%1.1.gz").arg(command));
        const QByteArray compressed = ReadFile(path);
        QVERIFY(compressed.size() > 10);
        QCOMPARE(compressed.left(2), QByteArray("\x1f\x8b"));
        QCOMPARE(compressed[3] & 0x08, 0);                  // no file name
        QCOMPARE(compressed.mid(4, 4), QByteArray(4, '\0')); // no time
        QCOMPARE(int(compressed[8]), 2);                     // the best compression
        const QByteArray page = Gunzip(path);
        const QByteArray title = ".TH " + command.toUpper().toUtf8() + " 1 \"" + NewestRelease().second.toUtf8() +
                                 "\" \"Tarvio " TARVIO_PROJECT_VERSION "\"";
        QVERIFY2(page.startsWith(title), page.left(80).constData());
        QVERIFY2(!page.contains('@'), "a placeholder was left unfilled");

        // The launcher answers --help itself without copying anything into the home folder.
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("DISPLAY"));
        QProcess help;
        help.setProcessEnvironment(env);
        help.start(Installed(QStringLiteral("bin/") + command), {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(60000));
        QCOMPARE(help.exitCode(), 0);
        const QString text = QString::fromUtf8(help.readAllStandardOutput());
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});

        const QStringList options = test::HelpOptions(text).keys();
        QVERIFY2(options.contains(QStringLiteral("--help")), qPrintable(text));
        for (const QString &option : options)
            QVERIFY2(page.contains(InRoff(option)), qPrintable(option + QStringLiteral(" is not in ") + path));
        for (const QString &word : test::HelpCommands(text))
            QVERIFY2(QRegularExpression(QStringLiteral("^\\.B[IR]? (\\\\fB)?(tarvio\\S* )?%1\\b").arg(word),
                                        QRegularExpression::MultilineOption)
                         .match(QString::fromUtf8(page))
                         .hasMatch(),
                     qPrintable(word + QStringLiteral(" is not in ") + path));
        // the service's page names what it answers besides its options
        if (command == QLatin1String("tarvio-serve"))
            for (const char *endpoint : {"/v1/quote", "/v1/countries", "/healthz", "/metrics"})
                QVERIFY2(page.contains(endpoint), endpoint);
        // the status of a failed write is documented in both places
        QVERIFY(page.contains(".SH EXIT STATUS\n"));
        QVERIFY(page.contains("74"));
        if (command != QLatin1String("tarvio"))
            QVERIFY2(text.contains(QLatin1String("74 the output could not be written")), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
