/*
 * Checks TFileSystem, a container file of entries that each hold a name string, a 64-bit size and
 * that many data bytes. FindFirst and FindNext walk the entries and return the offset of each
 * entry's data, leaving FileInfo, FileSize, FilePosition and the stream on that entry.
 * GetStartPosition looks a name up without moving the walk. Add appends a file from disk as a new
 * entry, and Open and Close switch containers. Every container is built byte by byte with Entry
 * and stored in one temporary folder, so damaged, oversized and 2 GiB containers are tried as well
 * as good ones.
 */
#include "foundation/filesystem.h"
#include "foundation/streamstring.h"
#include "tests/foundation/tst_memorylimit.h"
#include "tests/support/bytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <new>

using namespace tarvio;
using namespace tarvio::test;

namespace {

// One entry as it lies in a container: name, size, data.
QByteArray Entry(const QString &name, const QByteArray &data)
{
    // The name goes in as a 4-byte length and its UTF-16 characters, then the size as 8 bytes. For
    // the name "a" with no data that is 4 + 2 + 8 = 14 bytes, which is why zero-size entries have
    // their data at 14 and 28.
    return StreamString(name) + Int64(data.size()) + data;
}

// The bytes count up from first, 'a' to 'j' for ten, so data read from a wrong offset shows as a
// mismatch.
QByteArray Data(int size, char first)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(first + i);
    return data;
}

// Two entries with six-character names, 10 and 20 data bytes: 78 bytes in all, the data
// beginning at 24 and 58.
QByteArray TwoEntries()
{
    // Traced: 4 + 12 bytes of name plus 8 of size put the first data at 24, ending at 34; the
    // second entry's 24 bytes of name and size put its data at 58, ending at 78.
    return Entry(QStringLiteral("abcdef"), Data(10, 'a')) + Entry(QStringLiteral("ghijkl"), Data(20, 'A'));
}

// Every offset a walk yields, stopping at 100 so that a walk that loops still ends.
QList<qint64> Walk(TFileSystem &container)
{
    QList<qint64> offsets;
    // Stops at the first negative offset, which is how the container reports the end of the walk.
    for (qint64 offset = container.FindFirst(); offset >= 0 && offsets.size() < 100; offset = container.FindNext())
        offsets << offset;
    return offsets;
}

} // namespace

class TestFileSystem : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;

    // Stores the bytes under the name in the shared folder and returns the path that the container
    // is then opened from.
    QString write(const QString &name, const QByteArray &bytes) { return test::WriteFixture(fDir, name, bytes); }
    static QByteArray read(const QString &path) { return test::ReadFixture(path); }

private Q_SLOTS:
    // Every container file of these tests is written into this folder.
    void initTestCase() { QVERIFY(fDir.isValid()); }

    void walk_twoEntries()
    {
        const QByteArray bytes = TwoEntries();
        QCOMPARE(bytes.size(), 78);
        // The flags are Open's read-only and create arguments, as the open tests below show:
        // read-only, and no file is created.
        TFileSystem container(write(QStringLiteral("two.lng"), bytes), true, false);
        QVERIFY(container.FileStream());

        // This is the offset of the data, not of the entry; the 24 bytes of name and size come
        // before it.
        QCOMPARE(container.FindFirst(), 24);
        QCOMPARE(container.FileInfo().FileName, QStringLiteral("abcdef"));
        QCOMPARE(container.FileSize(), 10);
        QCOMPARE(container.FilePosition(), 24);
        // The reader takes the data straight from the stream.
        QCOMPARE(container.FileStream()->pos(), 24);
        QCOMPARE(container.FileStream()->read(10), Data(10, 'a'));
        // The name is followed by the size in parentheses, with a space on each side.
        QCOMPARE(container.FileInfoText(), QStringLiteral("abcdef ( 10 )"));

        QCOMPARE(container.FindNext(), 58);
        QCOMPARE(container.FileInfo().FileName, QStringLiteral("ghijkl"));
        QCOMPARE(container.FileSize(), 20);
        QCOMPARE(container.FileStream()->read(20), Data(20, 'A'));

        // After the last entry the walk reports -1.
        QCOMPARE(container.FindNext(), -1);
        // The walk stays ended and the last entry stays described.
        QCOMPARE(container.FindNext(), -1);
        QCOMPARE(container.FileInfo().FileName, QStringLiteral("ghijkl"));
    }

    void walk_emptyContainer()
    {
        TFileSystem container(write(QStringLiteral("empty.lng"), QByteArray()), true, false);
        QVERIFY(container.FileStream());
        // An empty file is a container with no entries: the walk yields nothing, the name stays
        // empty, and size and position are -1.
        QCOMPARE(container.FindFirst(), -1);
        QCOMPARE(container.FileInfo().FileName, QString());
        QCOMPARE(container.FileSize(), -1);
        QCOMPARE(container.FilePosition(), -1);
        QCOMPARE(container.FindNext(), -1);
    }

    void findNext_withoutFindFirst_startsAtFirst()
    {
        TFileSystem container(write(QStringLiteral("two.lng"), TwoEntries()), true, false);
        // A walk that was never started begins at the first entry.
        QCOMPARE(container.FindNext(), 24);
        QCOMPARE(container.FindNext(), 58);
    }

    void walk_withoutContainer()
    {
        // A missing file that may not be created leaves the container without a stream, and every
        // query gives -1.
        TFileSystem container(fDir.filePath(QStringLiteral("missing.lng")), true, false);
        QVERIFY(!container.FileStream());
        QCOMPARE(container.FindFirst(), -1);
        QCOMPARE(container.FindNext(), -1);
        QCOMPARE(container.GetStartPosition(QStringLiteral("abcdef")), -1);
    }

    // Containers cut short or damaged: the offsets the walk yields. A walk never yields an
    // offset twice and never starts over.
    void walk_damaged_data()
    {
        const QByteArray first = Entry(QStringLiteral("abcdef"), Data(10, 'a'));
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<qint64>>("offsets");
        // The first entry is whole, while the second has its name but only 5 of its 8 size bytes,
        // so it is not yielded.
        QTest::newRow("cut inside the last size")
            << first + StreamString(QStringLiteral("ghijkl")) + Int64(20).left(5) << QList<qint64>{24};
        // The second name stops after its length and 5 of its 12 bytes.
        QTest::newRow("cut inside the last name")
            << first + StreamString(QStringLiteral("ghijkl")).left(9) << QList<qint64>{24};
        // Seven bytes are only the length prefix and three bytes of the name, so not even the
        // first entry is found.
        QTest::newRow("cut inside the first name") << StreamString(QStringLiteral("abcdef")).left(7) << QList<qint64>{};
        // Three bytes are too few for the next name's length, so they end the walk without an
        // entry.
        QTest::newRow("three stray bytes at the end") << first + QByteArray("xyz") << QList<qint64>{24};
        // Found, though its data runs past the end; nothing can follow it.
        QTest::newRow("data beyond the end")
            << first + StreamString(QStringLiteral("b")) + Int64(1000) + "yy" << QList<qint64>{24, 48};
        // In this row and the one above, entry "b" has its data at 34 + 4 + 2 + 8 = 48. Here its
        // size added to 48 would pass the 64-bit range; the walk must not wrap round and yield the
        // copy of the first entry behind it.
        QTest::newRow("size near the 64-bit limit")
            << first + StreamString(QStringLiteral("b")) + Int64(0x7fffffffffffffffLL) + first << QList<qint64>{24, 48};
        // Each empty entry takes 14 bytes, so the data lies at 14 and 28.
        QTest::newRow("zero-size entries")
            << Entry(QStringLiteral("a"), QByteArray()) + Entry(QStringLiteral("b"), QByteArray())
            << QList<qint64>{14, 28};
        // Stepping "over" a negative size would lead back to an entry found before.
        QTest::newRow("negative size leading back to the start")
            << first + StreamString(QStringLiteral("b")) + Int64(-48) + first << QList<qint64>{24};
        // Entry "b" has its data at 48, so the -48 above leads back to offset 0 and the -1 here to
        // 47, inside b's own size field. In both rows b itself is not yielded.
        QTest::newRow("size -1") << first + StreamString(QStringLiteral("b")) + Int64(-1) + first << QList<qint64>{24};
        // Even as the very first entry, an entry with a negative size yields nothing.
        QTest::newRow("first entry size -1")
            << StreamString(QStringLiteral("b")) + Int64(-1) + first << QList<qint64>{};
        // An entry with an empty name ends the walk, and the whole entry behind it is never
        // reached.
        QTest::newRow("empty name") << first + Entry(QString(), Data(3, 'x')) + first << QList<qint64>{24};
        // A length read as negative where the next name should begin ends the walk the same way.
        QTest::newRow("negative name length") << first + QByteArray::fromHex("ffffffff") + first << QList<qint64>{24};
    }
    void walk_damaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<qint64>, offsets);
        TFileSystem container(write(QStringLiteral("damaged.lng"), bytes), true, false);
        QCOMPARE(Walk(container), offsets);
        // Asked again after the end, the walk does not come back to life.
        QCOMPARE(container.FindNext(), -1);
        QCOMPARE(container.FindNext(), -1);
    }

    void walk_oversizeClaims_allocateNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<qint64>>("offsets");
        // The length claims a 2 GiB name, but only 36 bytes follow it.
        QTest::newRow("2 GiB name in 40 bytes")
            << QByteArray::fromHex("ffffff7f") + QByteArray(36, 'n') << QList<qint64>{};
        // Entry "a" with its one data byte is 15 bytes long, with its data at 14; the oversized
        // name comes right after it.
        QTest::newRow("2 GiB name after an entry")
            << Entry(QStringLiteral("a"), "x") + QByteArray::fromHex("ffffff7f") + QByteArray(21, 'n')
            << QList<qint64>{14};
        // The entry is still yielded at 14, like any entry whose data runs past the end, but its
        // claimed size must not be allocated.
        QTest::newRow("8 EiB of data") << StreamString(QStringLiteral("a")) + Int64(0x7fffffffffffffffLL) + "xy"
                                       << QList<qint64>{14};
    }
    void walk_oversizeClaims_allocateNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<qint64>, offsets);
        const QString path = write(QStringLiteral("claims.lng"), bytes);
        // Construction, walk and lookup all run while the limit object lives; a std::bad_alloc
        // from any of them fails the test.
        test::TMemoryLimit limit;
        QVERIFY(limit.IsActive());
        try {
            TFileSystem container(path, true, false);
            QCOMPARE(Walk(container), offsets);
            // A name that is not in the container makes the lookup pass over every entry, so it
            // meets the same claims.
            QCOMPARE(container.GetStartPosition(QStringLiteral("zzz")), -1);
        } catch (const std::bad_alloc &) {
            QFAIL("a size claimed in the file was allocated");
        }
    }

    void getStartPosition_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("position");
        QTest::newRow("first") << QStringLiteral("abcdef") << qint64(24);
        QTest::newRow("second") << QStringLiteral("ghijkl") << qint64(58);
        // Names match exactly: letter case is not folded.
        QTest::newRow("other letter case") << QStringLiteral("GHIJKL") << qint64(-1);
        // A name that is only the start of an entry's name does not match either.
        QTest::newRow("prefix") << QStringLiteral("ghijk") << qint64(-1);
        QTest::newRow("missing") << QStringLiteral("nothere") << qint64(-1);
        // An empty name finds nothing.
        QTest::newRow("empty") << QString() << qint64(-1);
    }
    void getStartPosition()
    {
        QFETCH(QString, name);
        QFETCH(qint64, position);
        TFileSystem container(write(QStringLiteral("two.lng"), TwoEntries()), true, false);
        QCOMPARE(container.FindFirst(), 24);
        QCOMPARE(container.GetStartPosition(name), position);
        // Only a found entry moves the stream to its data.
        if (position >= 0)
            QCOMPARE(container.FileStream()->pos(), position);
        // The lookup leaves the walk where it was.
        QCOMPARE(container.FileInfo().FileName, QStringLiteral("abcdef"));
        // FindNext goes on from the entry it last gave, although the lookup moved the stream, so
        // the walk keeps its own place.
        QCOMPARE(container.FindNext(), 58);
    }

    void getStartPosition_firstOfEqualNamesWins()
    {
        const QByteArray bytes = Entry(QStringLiteral("x"), "first") + Entry(QStringLiteral("x"), "second");
        TFileSystem container(write(QStringLiteral("twice.lng"), bytes), true, false);
        // Both entries are named "x"; the first one's data, at 14, is what comes back.
        QCOMPARE(container.GetStartPosition(QStringLiteral("x")), 14);
        QCOMPARE(container.FileStream()->read(5), QByteArray("first"));
    }

    void getStartPosition_stopsAtDamage()
    {
        // Behind a negative size the lookup must neither loop nor find anything.
        const QByteArray bytes = Entry(QStringLiteral("a"), "x") + StreamString(QStringLiteral("b")) + Int64(-29)
            + Entry(QStringLiteral("c"), "y");
        // Entry "a" is 15 bytes, so "b" has its data at 15 + 14 = 29, and a size of -29 leads back
        // to offset 0.
        TFileSystem container(write(QStringLiteral("loop.lng"), bytes), true, false);
        // "c" lies behind the bad entry and is never reached.
        QCOMPARE(container.GetStartPosition(QStringLiteral("c")), -1);
        // A later lookup starts again from the beginning, so "a" is still found.
        QCOMPARE(container.GetStartPosition(QStringLiteral("a")), 14);
    }

    void add_buildsTheSameBytes()
    {
        QTemporaryDir sources;
        QDir().mkpath(sources.filePath(QStringLiteral("sub")));
        const QString a = sources.filePath(QStringLiteral("abcdef"));
        const QString g = sources.filePath(QStringLiteral("sub/ghijkl"));
        // The second file lies in a subfolder, so the test can see that only its bare name is
        // stored.
        for (const auto &[path, data] : {std::pair{a, Data(10, 'a')}, std::pair{g, Data(20, 'A')}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(data);
        }
        const QString path = fDir.filePath(QStringLiteral("built.lng"));
        // Removed first, so the container is created new and holds only what is added here.
        QFile::remove(path);
        {
            // Kept in its own block, so the container is destroyed before the file is read back.
            TFileSystem container(path, false, true);
            QVERIFY(container.FileStream());
            QVERIFY(container.Add(a));
            QVERIFY(container.Add(g)); // stored under its bare name
        }
        // Files added from disk give exactly the bytes that the hand-built container holds.
        QCOMPARE(read(path).toHex(), TwoEntries().toHex());

        // A second Add of the same file appends again; a lookup still finds the first.
        {
            TFileSystem container(path, false, false);
            QVERIFY(container.Add(a));
            QCOMPARE(container.GetStartPosition(QStringLiteral("abcdef")), 24);
            // The third entry starts at 78, the old end of the file, and its data at 78 + 24 =
            // 102.
            QCOMPARE(Walk(container), (QList<qint64>{24, 58, 102}));
        }
    }

    void add_refusals_leaveContainerAlone()
    {
        const QString path = write(QStringLiteral("fixed.lng"), TwoEntries());
        {
            TFileSystem container(path, false, false);
            // A missing file, a folder and an empty path are all refused.
            QVERIFY(!container.Add(fDir.filePath(QStringLiteral("no-such-file"))));
            QVERIFY(!container.Add(fDir.path())); // a folder
            QVERIFY(!container.Add(QString()));
        }
        {
            // Opened read-only: the append fails and nothing of it stays.
            TFileSystem container(path, true, false);
            // QtTest fails the test if this warning does not come, so the read-only append is
            // expected to warn.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*ReadOnly.*")));
            QVERIFY(!container.Add(write(QStringLiteral("payload"), "data")));
        }
        // A default-constructed container has no file to add to.
        TFileSystem closed;
        QVERIFY(!closed.Add(write(QStringLiteral("payload"), "data")));
        // After all the refusals, the file still holds its original 78 bytes.
        QCOMPARE(read(path), TwoEntries());
    }

    void open_rules()
    {
        const QString first = write(QStringLiteral("first.lng"), TwoEntries());
        const QString second = write(QStringLiteral("second.lng"), Entry(QStringLiteral("z"), "123"));
        const QString missing = fDir.filePath(QStringLiteral("missing.lng"));
        // The folder is shared by all tests, so a file of this name could be left over; removing
        // it makes the creation further down real.
        QFile::remove(missing);

        TFileSystem container;
        QVERIFY(container.Open(first, true, false));
        QCOMPARE(container.FindFirst(), 24);

        // A missing file that may not be created changes nothing: the container stays
        // open and the walk goes on.
        QVERIFY(!container.Open(missing, true, false));
        // The failed Open created no file.
        QVERIFY(!QFileInfo::exists(missing));
        QVERIFY(container.FileStream());
        QCOMPARE(container.FindNext(), 58);

        // A folder is no container.
        QVERIFY(!container.Open(fDir.path(), true, false));
        QVERIFY(container.FileStream());

        // Another container: the walk there begins at its own start, not at an offset
        // left over from the one before.
        QVERIFY(container.Open(second, true, false));
        // 14 is the data offset of the new container's only entry, "z".
        QCOMPARE(container.FindNext(), 14);
        QCOMPARE(container.FileInfo().FileName, QStringLiteral("z"));

        // Created empty when allowed.
        QVERIFY(container.Open(missing, false, true));
        QVERIFY(QFileInfo(missing).isFile());
        // A newly created container is an empty file of 0 bytes.
        QCOMPARE(QFileInfo(missing).size(), 0);
        QCOMPARE(container.FindFirst(), -1);

        container.Close();
        // After Close there is no stream, and the walk yields nothing.
        QVERIFY(!container.FileStream());
        QCOMPARE(container.FindFirst(), -1);
    }

    void isExistingFile()
    {
        // Only an existing regular file counts; a missing path, a folder and an empty path do not.
        QVERIFY(IsExistingFile(write(QStringLiteral("exists"), "x")));
        QVERIFY(!IsExistingFile(fDir.filePath(QStringLiteral("nope"))));
        QVERIFY(!IsExistingFile(fDir.path()));
        QVERIFY(!IsExistingFile(QString()));
    }

    // Offsets are kept below 2 GiB. Sparse files stand in for real ones of that size.
    void walk_stopsAtTheTwoGigabyteLimit()
    {
        // Offsets from here on are out of reach, while MaxContainerSize itself is a size a
        // container may reach, as the Add test below shows.
        const qint64 limit = TFileSystem::MaxContainerSize + 1; // 2 GiB
        const QString path = fDir.filePath(QStringLiteral("huge.lng"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The first entry's data runs up to exactly 2 GiB ...
            file.write(StreamString(QStringLiteral("a")) + Int64(limit - 14));
            // ... where a well-formed second entry lies, out of reach.
            if (!file.seek(limit) || file.write(Entry(QStringLiteral("b"), "x")) != 15)
                QSKIP("no room for a sparse 2 GiB file here");
        }
        TFileSystem container(path, true, false);
        // The first entry's data starts at 14; the entry lying at 2 GiB is neither yielded by the
        // walk nor found by name.
        QCOMPARE(container.FindFirst(), 14);
        QCOMPARE(container.FindNext(), -1);
        QCOMPARE(container.GetStartPosition(QStringLiteral("b")), -1);
        container.Close();
        QFile::remove(path);
    }

    void add_refusesToGrowPastTheLimit()
    {
        const QString path = fDir.filePath(QStringLiteral("nearly-full.lng"));
        // The file is made 20 bytes short of the limit and holds one entry whose data fills it: 14
        // bytes of name and size, then size - 14 bytes of data.
        const qint64 size = TFileSystem::MaxContainerSize - 20;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(StreamString(QStringLiteral("a")) + Int64(size - 14));
            // Growing the file this way leaves it sparse; the test is skipped where the file
            // system refuses.
            if (!file.resize(size))
                QSKIP("no room for a sparse 2 GiB file here");
        }
        const QString payload = write(QStringLiteral("p"), QByteArray(10, 'p')); // needs 4 + 2 + 8 + 10 = 24 bytes
        const QString small = write(QStringLiteral("q"), QByteArray(6, 'q'));    // needs exactly 20 bytes
        {
            TFileSystem container(path, false, false);
            // These 24 bytes would end 4 bytes past the limit, so the Add fails and the file keeps
            // its size.
            QVERIFY(!container.Add(payload));
            QCOMPARE(QFileInfo(path).size(), size);
            // These 20 bytes end exactly at the limit, which is allowed.
            QVERIFY(container.Add(small));
            QCOMPARE(QFileInfo(path).size(), TFileSystem::MaxContainerSize);
            // The new entry's 6 data bytes are the last of the file, so its data starts at
            // MaxContainerSize - 6.
            QCOMPARE(container.GetStartPosition(QStringLiteral("q")), TFileSystem::MaxContainerSize - 6);
        }
        QFile::remove(path);
    }
};

// Runs the tests with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
