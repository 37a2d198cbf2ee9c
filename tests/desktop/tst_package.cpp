// The Debian package as a packager checks it: cpack -G DEB from the built tree, then
// lintian, which must find no error and no warning. Without lintian the test is
// skipped, saying so (scripts/install-deps installs it).

#include "tests/support/testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvio;

namespace {

// Holds the outcome of one external program; code stays -1 when the program did not finish
// normally, and err then carries the reason from QProcess.
struct TRun {
    int code = -1;
    QString out;
    QString err;
};

TRun Run(const QString &program, const QStringList &args, const QString &folder = QString())
{
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, args);
    // Waits up to 900000 ms (15 minutes), since packing and lintian can be slow; a timeout or
    // crash gives code -1 and no output.
    if (!p.waitForFinished(900000) || p.exitStatus() != QProcess::NormalExit)
        return {-1, QString(), p.errorString()};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Finds the first line whose trimmed text starts with "name:" and returns what follows, trimmed;
// for example "Depends: a, b" gives "a, b". An absent field gives an empty string.
QString Field(const QString &control, const QString &name)
{
    for (const QString &line : control.split(u'\n'))
        if (line.trimmed().startsWith(name + u':'))
            return line.trimmed().mid(name.size() + 1).trimmed();
    return QString();
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT

    QTemporaryDir fOut;
    // Set by initTestCase; the later test functions read the package from this path.
    QString fDeb;

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
            QSKIP("lintian is missing, so the package is not checked: scripts/install-deps installs it");
        QVERIFY(fOut.isValid());
        // The tree is built already: cpack only installs it into its own folder and packs.
        QElapsedTimer clock;
        clock.start();
        // Runs in the build folder and writes the package into the temporary folder through -B, so
        // every run starts from an empty output folder.
        const TRun pack = Run(QStringLiteral(TARVIO_CPACK_COMMAND),
                              {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), fOut.path(),
                               QStringLiteral("--config"), test::BinaryPath(QStringLiteral("CPackConfig.cmake"))},
                              test::BinaryPath(QString()));
        QVERIFY2(pack.code == 0, qPrintable(pack.out + pack.err));
        qInfo("cpack -G DEB: %.1f s", clock.elapsed() / 1000.0);
        // Exactly one matching package is required, so fDeb cannot pick an arbitrary one of
        // several.
        const QStringList debs = QDir(fOut.path()).entryList({QStringLiteral("tarvio_*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        fDeb = fOut.filePath(debs.first());
    }

    void lintian_noErrorNoWarning()
    {
        QElapsedTimer clock;
        clock.start();
        const TRun lint = Run(QStringLiteral("lintian"),
                              {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), QStringLiteral("--display-info"),
                               fDeb});
        qInfo("lintian: %.1f s", clock.elapsed() / 1000.0);
        // The informational notes are shown, not failed on.
        for (const QString &line : lint.out.split(u'\n', Qt::SkipEmptyParts))
            qInfo("%s", qPrintable(line));
        QStringList complaints;
        // Lines tagged "E: " or "W: " are collected so a failure names each error and warning.
        for (const QString &line : lint.out.split(u'\n'))
            if (line.startsWith(QLatin1String("E: ")) || line.startsWith(QLatin1String("W: ")))
                complaints << line;
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join(u'\n')));
        // The exit status is checked too, because --fail-on can fail the run without any tagged
        // line appearing in the output.
        QVERIFY2(lint.code == 0, qPrintable(lint.out + lint.err));
    }

    // The dependencies come from the programs; xdg-open is recommended for Help.
    void control_dependsFromTheLibrariesRecommendsXdgUtils()
    {
        const TRun info = Run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), fDeb});
        QCOMPARE(info.code, 0);
        // Depends entries are split on ", ", and filter then matches each library by a partial
        // name, whatever its version suffix.
        const QStringList depends = Field(info.out, QStringLiteral("Depends")).split(QStringLiteral(", "));
        QVERIFY2(depends.filter(QStringLiteral("libqt6widgets6")).size() == 1, qPrintable(info.out));
        QVERIFY2(depends.filter(QStringLiteral("libsqlite3")).size() == 1, qPrintable(info.out));
        // The platform plugins package must not be a hard dependency.
        QVERIFY2(depends.filter(QStringLiteral("qt6-qpa-plugins")).isEmpty(), qPrintable(info.out));
        QVERIFY(Field(info.out, QStringLiteral("Recommends")).split(QStringLiteral(", ")).contains(QStringLiteral("xdg-utils")));
        // The package version must equal the project version the build was configured with.
        QCOMPARE(Field(info.out, QStringLiteral("Version")), QStringLiteral(TARVIO_PROJECT_VERSION));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
