// The installed program: cmake --install into a temporary prefix gives the layout a
// Linux desktop expects, the program finds its language container and manual folder
// beside itself, and the desktop entry and metainfo pass the desktop's own checks.

#include "tests/support/testdb.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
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

TRun Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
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

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir fPrefix;

    QString Installed(const QString &relative) const { return fPrefix.filePath(relative); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(fPrefix.isValid());
        const TRun run = Run(QStringLiteral(TARVIO_CMAKE_COMMAND),
                             {QStringLiteral("--install"), test::BinaryPath(QString()), QStringLiteral("--prefix"),
                              fPrefix.path()});
        QVERIFY2(run.code == 0, qPrintable(run.output));
    }

    void install_placesEveryFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        // The program with what it looks for beside itself, in its private folder.
        QTest::newRow("program") << QStringLiteral("lib/tarvio/tarvio") << true;
        QTest::newRow("language container") << QStringLiteral("lib/tarvio/Tarvio.lng") << false;
        QTest::newRow("English manual") << QStringLiteral("lib/tarvio/doc/pdf/Tarvio-Manual-en.pdf") << false;
        QTest::newRow("German manual") << QStringLiteral("lib/tarvio/doc/pdf/Handbuch-de.pdf") << false;
        QTest::newRow("French manual") << QStringLiteral("lib/tarvio/doc/pdf/Manuel-fr.pdf") << false;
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
        QTest::newRow("scalable icon") << QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(AppId)
                                       << false;
        QTest::newRow("manual page") << QStringLiteral("share/man/man1/tarvio-quote.1") << false;
        QTest::newRow("database tool's manual page") << QStringLiteral("share/man/man1/tarvio-db.1") << false;
        QTest::newRow("quote service's manual page") << QStringLiteral("share/man/man1/tarvio-serve.1") << false;
        QTest::newRow("quote service's unit") << QStringLiteral("lib/systemd/system/tarvio-serve.service") << false;
        QTest::newRow("licence") << QStringLiteral("share/doc/tarvio/copyright") << false;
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
        QCOMPARE(ReadFile(Installed(QStringLiteral("share/doc/tarvio/copyright"))),
                 ReadFile(test::SourcePath(QStringLiteral("LICENSE"))));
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
        QVERIFY(lines.contains(QStringLiteral("Exec=tarvio")));
        QVERIFY(lines.contains(QStringLiteral("Icon=") + AppId));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        const QString metainfo =
            QString::fromUtf8(ReadFile(Installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId))));
        QVERIFY(metainfo.contains(QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(AppId)));
        QVERIFY(metainfo.contains(QStringLiteral("<release version=\"%1\"").arg(QStringLiteral(TARVIO_PROJECT_VERSION))));
        QVERIFY2(!metainfo.contains(QLatin1Char('@')), "a placeholder was left unfilled");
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

    // The installed manual pages read as such, and name every option of their command.
    void install_manualPageNamesTheCommand_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QByteArrayList>("words");
        QTest::newRow("tarvio-quote") << QStringLiteral("tarvio-quote.1") << QByteArray(".TH TARVIO-QUOTE 1")
                                      << QByteArrayList{"\\-\\-db", "\\-\\-country", "\\-\\-country\\-id",
                                                        "\\-\\-goods\\-value", "\\-\\-package", "\\-\\-json"};
        QTest::newRow("tarvio-db") << QStringLiteral("tarvio-db.1") << QByteArray(".TH TARVIO-DB 1")
                                   << QByteArrayList{"check", "upgrade", "new", "\\-\\-currency", "\\-\\-weight",
                                                     "\\-\\-length", "\\-\\-help"};
        QTest::newRow("tarvio-serve") << QStringLiteral("tarvio-serve.1") << QByteArray(".TH TARVIO-SERVE 1")
                                      << QByteArrayList{"\\-\\-db", "\\-\\-listen", "\\-\\-token\\-file",
                                                        "\\-\\-threads", "\\-\\-watch\\-interval",
                                                        "\\-\\-language", "\\-\\-help", "\\-\\-version",
                                                        "/v1/quote", "/v1/countries", "/healthz", "/metrics"};
    }

    void install_manualPageNamesTheCommand()
    {
        QFETCH(QString, page);
        QFETCH(QByteArray, title);
        QFETCH(QByteArrayList, words);
        const QByteArray text = ReadFile(Installed(QStringLiteral("share/man/man1/") + page));
        QVERIFY(text.startsWith(title));
        QVERIFY(text.contains("Tarvio " TARVIO_PROJECT_VERSION));
        QVERIFY2(!text.contains('@'), "a placeholder was left unfilled");
        for (const QByteArray &word : words)
            QVERIFY2(text.contains(word), word.constData());
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
