// The one lookup of the program's data: beside the program in the build tree, in
// share/tarvio/ (or lib/tarvio/) of an installed tree, whether the program lives in
// bin/ (the commands) or in lib/tarvio/ (the window).

#include "foundation/datafiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvio;

namespace {

// Creates the parent folders and then a one-byte file at the path; the result is true only when
// the file opened for writing and its byte went in.
bool Touch(const QString &path)
{
    // The mkpath result is not checked; a folder that cannot be made shows up as a failed open
    // just below.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

} // namespace

class TestDataFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void folders_followTheInstalledLayout_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("folders");
        // The expected folders are in search order: the program's own folder, then lib/tarvio and
        // share/tarvio under the prefix above bin.
        QTest::newRow("command in bin") << "/usr/bin" << QStringList{"/usr/bin", "/usr/lib/tarvio", "/usr/share/tarvio"};
        // A program already in lib/tarvio gets two folders, not three, because its own folder and
        // lib/tarvio are the same and appear once.
        QTest::newRow("window in lib/tarvio")
            << "/usr/lib/tarvio" << QStringList{"/usr/lib/tarvio", "/usr/share/tarvio"};
        QTest::newRow("other prefix") << "/opt/t/bin" << QStringList{"/opt/t/bin", "/opt/t/lib/tarvio", "/opt/t/share/tarvio"};
        // The dots and the trailing slash are resolved, so the result is the same as for
        // "/opt/t/bin".
        QTest::newRow("untidy path") << "/opt/t/lib/tarvio/../../bin/"
                                     << QStringList{"/opt/t/bin", "/opt/t/lib/tarvio", "/opt/t/share/tarvio"};
    }
    void folders_followTheInstalledLayout()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, folders);
        // The two lists are compared as a whole, so the order of the folders is checked too.
        QCOMPARE(DataFolders(program), folders);
    }

    // Where the file lies (relative to a prefix), which programs find it there.
    void find_takesTheFirstFolderThatHasIt_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("expected"); // relative to the prefix
        QTest::newRow("build tree: beside the program")
            << QStringList{"bin/Tarvio.lng"} << "bin" << "bin/Tarvio.lng";
        QTest::newRow("installed: the command finds the shared copy")
            << QStringList{"share/tarvio/Tarvio.lng"} << "bin" << "share/tarvio/Tarvio.lng";
        QTest::newRow("installed: the window finds the shared copy")
            << QStringList{"share/tarvio/Tarvio.lng"} << "lib/tarvio" << "share/tarvio/Tarvio.lng";
        QTest::newRow("the private folder before the shared one")
            << QStringList{"lib/tarvio/Tarvio.lng", "share/tarvio/Tarvio.lng"} << "bin" << "lib/tarvio/Tarvio.lng";
        QTest::newRow("beside the program before both")
            << QStringList{"lib/tarvio/Tarvio.lng", "share/tarvio/Tarvio.lng"} << "lib/tarvio"
            << "lib/tarvio/Tarvio.lng";
        // Only the file inside is created; the folder doc/pdf exists through it, and the folder is
        // what the lookup asks for.
        QTest::newRow("a folder is found too")
            << QStringList{"share/tarvio/doc/pdf/Manual.pdf"} << "lib/tarvio" << "share/tarvio/doc/pdf";
        // Nothing exists but the program's folder, yet a path still comes back: the one beside the
        // program.
        QTest::newRow("nowhere: the place beside the program") << QStringList{} << "lib/tarvio"
                                                               << "lib/tarvio/Tarvio.lng";
    }
    void find_takesTheFirstFolderThatHasIt()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, program);
        QFETCH(QString, expected);
        QTemporaryDir prefix;
        // The program's folder exists in every row, also where the file itself lies elsewhere.
        QVERIFY(QDir().mkpath(prefix.filePath(program)));
        for (const QString &file : present)
            QVERIFY(Touch(prefix.filePath(file)));
        // Rows expecting a path that ends in "pdf" look up the folder doc/pdf; all other rows look
        // up Tarvio.lng.
        const QString wanted = expected.endsWith(QLatin1String("pdf")) ? QStringLiteral("doc/pdf")
                                                                         : QStringLiteral("Tarvio.lng");
        // The expected path is cleaned, so FindDataFile has to return a cleaned path under the
        // prefix for the comparison to hold.
        QCOMPARE(FindDataFile(wanted, prefix.filePath(program)), QDir::cleanPath(prefix.filePath(expected)));
    }
};

// Runs the tests with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
