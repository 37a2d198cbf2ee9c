// The launcher (bin/tarvio): on every start it copies the example databases that are
// missing from <documents>/Tarvio/, never replaces anything there, and then runs the
// program with the arguments it was given. It runs here in a small installed layout of
// its own, with a stand-in program that writes down how it was started.

#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvio;

namespace {

const QByteArray ExampleBytes = "example database\n";
const QByteArray BeispielBytes = "Beispieldatenbank\n";

bool WriteFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return permissions ? f.setPermissions(permissions) : true;
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QFile::Permissions Executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// A prefix as the package installs it: bin/tarvio, lib/tarvio/tarvio (here a stand-in
// that writes its arguments, one a line, to <prefix>/started) and the examples.
class TInstalled {
public:
    TInstalled()
    {
        QVERIFY(QFile::copy(test::SourcePath(QStringLiteral("desktop/tarvio")), Launcher()));
        QVERIFY(QFile::setPermissions(Launcher(), Executable));
        QVERIFY(WriteFile(fPrefix.filePath(QStringLiteral("lib/tarvio/tarvio")),
                          "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/../../started\"\n"
                          "exit 7\n",
                          Executable));
        QVERIFY(WriteFile(Examples() + QStringLiteral("/example.dbx"), ExampleBytes));
        QVERIFY(WriteFile(Examples() + QStringLiteral("/beispiel.dbx"), BeispielBytes));
    }

    QString Prefix() const { return fPrefix.path(); }
    QString Launcher() const
    {
        QDir(fPrefix.path()).mkpath(QStringLiteral("bin"));
        return fPrefix.filePath(QStringLiteral("bin/tarvio"));
    }
    QString Examples() const { return fPrefix.filePath(QStringLiteral("share/tarvio/examples")); }
    // The arguments the program got; none when it did not start.
    std::optional<QStringList> Started() const
    {
        const QString path = fPrefix.filePath(QStringLiteral("started"));
        if (!QFile::exists(path))
            return std::nullopt;
        QStringList args = QString::fromUtf8(ReadFile(path)).split(QLatin1Char('\n'));
        args.removeLast();
        return args;
    }

private:
    QTemporaryDir fPrefix;
};

struct TRun {
    int code = -1;
    QString out;
    QString err;
};

TRun RunLauncher(const QString &launcher, const QString &home, const QStringList &args,
                 const QProcessEnvironment &extra = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("TARVIO_PROGRAM"));
    env.remove(QStringLiteral("TARVIO_EXAMPLES"));
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    p.setProcessEnvironment(env);
    p.start(launcher, args);
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The documents folder the program finds for this home folder.
QString ProgramsDocumentsFolder(const QString &home)
{
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    qputenv("HOME", oldHome);
    if (!oldConfig.isNull())
        qputenv("XDG_CONFIG_HOME", oldConfig);
    return folder;
}

} // namespace

class TestLauncher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void launcher_copiesMissingExamplesOnly_data()
    {
        // `before`: what lies in <documents>/Tarvio before the start, as name=content
        // ("-> target" a symbolic link, "/" a folder, "!" the Tarvio folder itself
        // missing). `userDirs`: the user's user-dirs.dirs, or empty for none.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("userDirs");
        QTest::addColumn<QString>("expectedExample"); // content afterwards; "-> ..." a link
        QTest::addColumn<QString>("expectedBeispiel");

        const QString example = QString::fromUtf8(ExampleBytes);
        const QString beispiel = QString::fromUtf8(BeispielBytes);
        QTest::newRow("no documents folder yet") << QStringList{QStringLiteral("!")} << QString() << example << beispiel;
        QTest::newRow("empty Tarvio folder") << QStringList{} << QString() << example << beispiel;
        QTest::newRow("own example.dbx kept")
            << QStringList{QStringLiteral("example.dbx=my rates")} << QString() << QStringLiteral("my rates")
            << beispiel;
        QTest::newRow("own beispiel.dbx kept")
            << QStringList{QStringLiteral("beispiel.dbx=meine Preise")} << QString() << example
            << QStringLiteral("meine Preise");
        QTest::newRow("both present, both kept")
            << QStringList{QStringLiteral("example.dbx=a"), QStringLiteral("beispiel.dbx=b")} << QString()
            << QStringLiteral("a") << QStringLiteral("b");
        QTest::newRow("empty file kept")
            << QStringList{QStringLiteral("example.dbx=")} << QString() << QString() << beispiel;
        QTest::newRow("dangling link kept")
            << QStringList{QStringLiteral("example.dbx-> nowhere.dbx")} << QString()
            << QStringLiteral("-> nowhere.dbx") << beispiel;
        QTest::newRow("folder in the way kept")
            << QStringList{QStringLiteral("example.dbx/")} << QString() << QStringLiteral("/") << beispiel;
        QTest::newRow("documents folder from user-dirs.dirs")
            << QStringList{QStringLiteral("!")}
            << QStringLiteral("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                              "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n")
            << example << beispiel;
        QTest::newRow("absolute documents folder, last line counts")
            << QStringList{QStringLiteral("!")}
            << QStringLiteral("XDG_DOCUMENTS_DIR=\"$HOME/first\"\nXDG_DOCUMENTS_DIR=\"HOME/papers\"\n")
            << example << beispiel;
        QTest::newRow("documents line without quotes")
            << QStringList{QStringLiteral("example.dbx=kept")} << QStringLiteral("XDG_DOCUMENTS_DIR=$HOME/Docs\n")
            << QStringLiteral("kept") << beispiel;
    }

    void launcher_copiesMissingExamplesOnly()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, userDirs);
        QFETCH(QString, expectedExample);
        QFETCH(QString, expectedBeispiel);

        TInstalled installed;
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // "HOME/..." in the table stands for an absolute path inside the home folder.
        userDirs.replace(QLatin1String("\"HOME/"), QLatin1Char('"') + home.path() + QLatin1Char('/'));
        if (!userDirs.isEmpty())
            QVERIFY(WriteFile(home.filePath(QStringLiteral(".config/user-dirs.dirs")), userDirs.toUtf8()));
        const QString documents = ProgramsDocumentsFolder(home.path());
        QVERIFY(documents.startsWith(home.path()));
        const QString tarvio = documents + QStringLiteral("/Tarvio");
        if (!before.contains(QStringLiteral("!")))
            QVERIFY(QDir().mkpath(tarvio));
        for (const QString &entry : before) {
            if (entry == QLatin1String("!"))
                continue;
            if (entry.contains(QLatin1String("-> "))) {
                const QStringList parts = entry.split(QStringLiteral("-> "));
                QVERIFY(QFile::link(parts.at(1), tarvio + QLatin1Char('/') + parts.at(0)));
            } else if (entry.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir().mkpath(tarvio + QLatin1Char('/') + entry));
            } else {
                const int eq = entry.indexOf(QLatin1Char('='));
                QVERIFY(WriteFile(tarvio + QLatin1Char('/') + entry.left(eq), entry.mid(eq + 1).toUtf8()));
            }
        }

        const QStringList args{QStringLiteral("-Lde_DE"), QStringLiteral("two words"), QString()};
        const TRun run = RunLauncher(installed.Launcher(), home.path(), args);
        // The program ran with exactly the arguments given, and its status is the result.
        QCOMPARE(run.code, 7);
        QCOMPARE(installed.Started().value_or(QStringList{QStringLiteral("not started")}), args);

        const auto shown = [&tarvio](const QString &name) -> QString {
            const QFileInfo info(tarvio + QLatin1Char('/') + name);
            if (info.isSymLink())
                return QStringLiteral("-> ") + info.symLinkTarget().section(QLatin1Char('/'), -1);
            if (info.isDir())
                return QStringLiteral("/");
            return QString::fromUtf8(ReadFile(info.filePath()));
        };
        QCOMPARE(shown(QStringLiteral("example.dbx")), expectedExample);
        QCOMPARE(shown(QStringLiteral("beispiel.dbx")), expectedBeispiel);
        // A dangling link's target is not written through it.
        QVERIFY(!QFile::exists(tarvio + QStringLiteral("/nowhere.dbx")));
        // Copies can be written by their user, and no temporary file stays behind.
        for (const QString &name : {QStringLiteral("example.dbx"), QStringLiteral("beispiel.dbx")}) {
            const QFileInfo info(tarvio + QLatin1Char('/') + name);
            if (info.isFile())
                QVERIFY2(info.permissions() & QFile::WriteOwner, qPrintable(name));
        }
        const QStringList left = QDir(tarvio).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot
                                                        | QDir::System);
        for (const QString &name : left)
            QVERIFY2(!name.endsWith(QLatin1String(".part")), qPrintable(name));
        // The default documents folder stays untouched when another one is configured.
        if (documents != home.filePath(QStringLiteral("Documents")))
            QVERIFY(!QFile::exists(home.filePath(QStringLiteral("Documents"))));
    }

    // Started through a symbolic link (as /usr/bin/tarvio might be), it still finds the
    // program and the examples beside its real place.
    void launcher_startedThroughALink_findsItsLayout()
    {
        TInstalled installed;
        QTemporaryDir home;
        QTemporaryDir elsewhere;
        const QString link = elsewhere.filePath(QStringLiteral("tarvio"));
        QVERIFY(QFile::link(installed.Launcher(), link));
        const TRun run = RunLauncher(link, home.path(), {QStringLiteral("-Len_US")});
        QCOMPARE(run.code, 7);
        QCOMPARE(installed.Started().value_or(QStringList{}), QStringList{QStringLiteral("-Len_US")});
        QCOMPARE(ReadFile(home.filePath(QStringLiteral("Documents/Tarvio/example.dbx"))), ExampleBytes);
    }

    // The build folder's layout is named by TARVIO_PROGRAM and TARVIO_EXAMPLES
    // (scripts/start); nothing is looked for beside the launcher then.
    void launcher_takesTheBuildFoldersPlaces()
    {
        TInstalled stand; // provides a program and examples, in a prefix the launcher is not in
        QTemporaryDir home;
        QTemporaryDir bin;
        const QString launcher = bin.filePath(QStringLiteral("tarvio"));
        QVERIFY(QFile::copy(test::SourcePath(QStringLiteral("desktop/tarvio")), launcher));
        QVERIFY(QFile::setPermissions(launcher, Executable));
        QProcessEnvironment env;
        env.insert(QStringLiteral("TARVIO_PROGRAM"), stand.Prefix() + QStringLiteral("/lib/tarvio/tarvio"));
        env.insert(QStringLiteral("TARVIO_EXAMPLES"), stand.Examples());
        const TRun run = RunLauncher(launcher, home.path(), {}, env);
        QCOMPARE(run.code, 7);
        QVERIFY(stand.Started().has_value());
        QCOMPARE(ReadFile(home.filePath(QStringLiteral("Documents/Tarvio/beispiel.dbx"))), BeispielBytes);
    }

    // Without its examples the program still starts (it then says which file is
    // missing); without the program the launcher says so and fails.
    void launcher_reportsWhatIsMissing()
    {
        TInstalled installed;
        QTemporaryDir home;
        QVERIFY(QFile::remove(installed.Examples() + QStringLiteral("/beispiel.dbx")));
        TRun run = RunLauncher(installed.Launcher(), home.path(), {});
        QCOMPARE(run.code, 7);
        QVERIFY2(run.err.contains(QLatin1String("beispiel.dbx")), qPrintable(run.err));
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("Documents/Tarvio/example.dbx"))));
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("Documents/Tarvio/beispiel.dbx"))));

        QVERIFY(QFile::remove(installed.Prefix() + QStringLiteral("/lib/tarvio/tarvio")));
        run = RunLauncher(installed.Launcher(), home.path(), {});
        QCOMPARE(run.code, 127);
        QVERIFY2(run.err.contains(QLatin1String("lib/tarvio/tarvio")), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
