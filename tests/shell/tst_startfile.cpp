// A rate database named on the command line (what a file manager passes on a double
// click) opens instead of the example database; a file that cannot be used is reported
// and the example opens after all. With a window running already, a second start hands
// the file to that window, which opens it once no dialog is in the way.

#include "foundation/globals.h"
#include "foundation/settings.h"
#include "foundation/uitexts.h"
#include "shell/mainwindow.h"
#include "shell/singleinstance.h"
#include "tests/shell/guifixture.h"
#include "tests/support/testdb.h"
#include "ui/messages.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace tarvio;

namespace {

QStringList Errors()
{
    return TMessages::Texts(TMessages::Kind::Error);
}

// The database the settings file in `documents`/Tarvio names: the one a window opened last.
QString RememberedDatabase(const QString &documents)
{
    TGlobalSettings settings(documents);
    settings.LoadFromFile();
    return settings.DatabaseName();
}

} // namespace

class TestStartFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void databaseArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        const QString here = QDir::currentPath();
        QTest::newRow("nothing") << QStringList{} << QString();
        QTest::newRow("only the switch") << QStringList{"-Len_US"} << QString();
        QTest::newRow("a file") << QStringList{"rates.dbx"} << here + "/rates.dbx";
        QTest::newRow("after the switch") << QStringList{"-Lfr_FR", "/data/rates.dbx"} << "/data/rates.dbx";
        QTest::newRow("after a switch with blanks") << QStringList{" -Lde_DE\t", "rates.dbx"} << here + "/rates.dbx";
        QTest::newRow("the first of two") << QStringList{"/a/one.dbx", "/a/two.dbx"} << "/a/one.dbx";
        QTest::newRow("options are passed over") << QStringList{"-Len_US", "--sync", "/a/one.dbx"} << "/a/one.dbx";
        QTest::newRow("file address") << QStringList{"file:///home/u/my%20rates.dbx"} << "/home/u/my rates.dbx";
        QTest::newRow("a dash file after --") << QStringList{"--", "-odd.dbx"} << here + "/-odd.dbx";
        QTest::newRow("-- at the end") << QStringList{"-Len_US", "--"} << QString();
    }
    void databaseArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(DatabaseArgument(arguments), expected);
    }

    void start_givenDatabase_opensInsteadOfTheExample()
    {
        test::TGuiFixture f;
        const QString rates = f.CreateDatabase(QStringLiteral("rates.dbx"));
        TForm1 &w = f.Start({QStringLiteral("-Len_US"), rates});
        QVERIFY2(Errors().isEmpty(), qPrintable(Errors().join(u'\n')));
        QCOMPARE(w.ZConnection1.path(), rates);
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - rates.dbx"));
        QCOMPARE(GlobalSettings->DatabaseName(), rates);
        // Refresh goes back to the example, as it does after File > Open.
        w.MenuItem_Refresh->trigger();
        QCOMPARE(w.ZConnection1.path(), f.TarvioFolder() + QStringLiteral("/example.dbx"));
    }

    void start_unusableDatabase_isReportedThenTheExampleOpens_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: no such file
        QTest::addColumn<bool>("missing");
        QTest::newRow("missing") << "gone.dbx" << QByteArray() << true;
        QTest::newRow("not a database") << "notes.dbx" << QByteArray(4096, 'x') << false;
        QTest::newRow("another SQLite database") << "other.dbx" << QByteArray() << false;
    }
    void start_unusableDatabase_isReportedThenTheExampleOpens()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, missing);
        test::TGuiFixture f;
        QTemporaryDir dir;
        QString path = dir.filePath(name);
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        } else if (!missing) {
            // an SQLite file without a single rate table
            path = test::CreateRateDatabase(dir, QStringLiteral("DROP TABLE dbx_preis;"), name);
        }
        TForm1 &w = f.Start({path});
        QCOMPARE(Errors().size(), 1);
        if (missing)
            QCOMPARE(Errors().first(), UiText(108, path));
        QVERIFY2(Errors().first().contains(name), qPrintable(Errors().first()));
        QCOMPARE(w.ZConnection1.path(), f.TarvioFolder() + QStringLiteral("/example.dbx"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - example.dbx"));
        QCOMPARE(missing, !QFile::exists(path)); // nothing was created in its place
    }

    // The request travels whole, whatever characters the file name holds, and comes
    // before the request to show the window.
    void handOver_carriesTheFileToTheRunningInstance_data()
    {
        QTest::addColumn<QString>("database");
        QTest::newRow("none") << QString();
        QTest::newRow("plain") << "/home/u/rates.dbx";
        QTest::newRow("blanks, umlauts, percent") << "/home/u/Preise 100% Ü.dbx";
        QTest::newRow("line break") << "/home/u/two\nlines.dbx";
        QTest::newRow("long") << "/home/u/" + QString(3000, u'n') + ".dbx";
    }
    void handOver_carriesTheFileToTheRunningInstance()
    {
        QFETCH(QString, database);
        QTemporaryDir dir;
        TSingleInstance first(QStringLiteral("TARVIOMAP"), dir.path());
        QVERIFY(first.Claim());
        QStringList heard;
        connect(&first, &TSingleInstance::OpenRequested, this, [&](const QString &path) { heard << u"open " + path; });
        connect(&first, &TSingleInstance::RaiseRequested, this, [&] { heard << QStringLiteral("raise"); });
        TSingleInstance second(QStringLiteral("TARVIOMAP"), dir.path());
        QVERIFY(!second.Claim());
        bool answered = false;
        QTimer::singleShot(0, this, [&] { answered = second.ActivateRunning(database, 2000); });
        QTRY_VERIFY(heard.contains(QStringLiteral("raise")));
        QTRY_VERIFY(answered);
        const QStringList expected = database.isEmpty() ? QStringList{QStringLiteral("raise")}
                                                        : QStringList{u"open " + database, QStringLiteral("raise")};
        QCOMPARE(heard, expected);
    }

    // A dialog works on the open database: the handed-over file waits until it closes.
    void handOver_waitsForTheOpenDialog()
    {
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        w.show();
        const QString rates = f.CreateDatabase(QStringLiteral("rates.dbx"));
        QDialog dialog(&w);
        dialog.setModal(true);
        dialog.show();
        QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);
        w.OpenHandedOver(rates);
        QTest::qWait(700);
        QCOMPARE(w.ZConnection1.path(), f.TarvioFolder() + QStringLiteral("/example.dbx"));
        dialog.close();
        QTRY_COMPARE(w.ZConnection1.path(), rates);
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - rates.dbx"));
        QVERIFY(Errors().isEmpty());
    }

    // The real program: started with a file it opens that file; started again with
    // another file while it runs, the first window opens that one and the second start
    // ends with status 0.
    void program_opensItsFile_andTakesOverASecondStartsFile()
    {
        QTemporaryDir home, runtime, data;
        const QString documents = home.filePath(QStringLiteral("Documents"));
        QVERIFY(QDir().mkpath(documents + QStringLiteral("/Tarvio")));
        QVERIFY(QFile::copy(test::BinaryPath(QStringLiteral("examples/example.dbx")),
                            documents + QStringLiteral("/Tarvio/example.dbx")));
        const QString one = data.filePath(QStringLiteral("one.dbx"));
        const QString two = data.filePath(QStringLiteral("two.dbx"));
        QVERIFY(QFile::copy(test::BinaryPath(QStringLiteral("examples/example.dbx")), one));
        QVERIFY(QFile::copy(test::BinaryPath(QStringLiteral("examples/example.dbx")), two));
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString program = test::BinaryPath(QStringLiteral("bin/tarvio"));

        QProcess first;
        first.setProcessEnvironment(env);
        first.setWorkingDirectory(data.path());
        first.start(program, {QStringLiteral("-Len_US"), QStringLiteral("one.dbx")}); // relative to its folder
        QVERIFY(first.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(RememberedDatabase(documents), one, 30000);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(program, {QStringLiteral("-Len_US"), two});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(RememberedDatabase(documents), two, 30000);
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }
};

QTEST_MAIN(TestStartFile)
#include "tst_startfile.moc"
