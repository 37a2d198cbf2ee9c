/*
 * Checks the length-prefixed string format that WriteStreamString and ReadStreamString use, and
 * the ReadExactly and ReadAtMost helpers. The tests run against QBuffer and two hand-made devices:
 * TSequentialDevice hides its size the way a pipe does, and TFullDevice refuses bytes past a
 * capacity the way a full disk does. Each read test runs the same bytes through a QBuffer and then
 * a TSequentialDevice. Tests that feed huge counts run under test::TMemoryLimit, so a reader that
 * allocates what a header claims throws std::bad_alloc instead of passing.
 */
#include "foundation/streamstring.h"
#include "tests/foundation/tst_memorylimit.h"

#include <QBuffer>
#include <QtTest>

#include <cstring>
#include <new>

using namespace tarvio;

namespace {

// A device without a known size, like a pipe: the reader cannot ask how much is left and
// must not trust the count either.
class TSequentialDevice : public QIODevice {
public:
    // Opens itself read-only at once, so a test can hand it to a reader straight after
    // construction.
    explicit TSequentialDevice(const QByteArray &data)
        : fData(data)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    // Adds the bytes QIODevice already holds in its own buffer to those readData has not handed
    // out yet.
    qint64 bytesAvailable() const override { return fData.size() - fOffset + QIODevice::bytesAvailable(); }
    // Counts bytes pulled through readData, including any that QIODevice has buffered but the
    // caller has not yet taken.
    qint64 consumed() const { return fOffset; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Clamps to what is left; at the end n is 0, so a reader gets no further bytes.
        const qint64 n = std::min(maxSize, fData.size() - fOffset);
        std::memcpy(data, fData.constData() + fOffset, size_t(n));
        fOffset += n;
        return n;
    }
    // Writing is refused with -1, because the device exists only to be read.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray fData;
    qint64 fOffset = 0;
};

// Accepts only the first `capacity` bytes, like a full disk.
class TFullDevice : public QIODevice {
public:
    // The capacity counts bytes over the device's whole life, not per write call.
    explicit TFullDevice(qint64 capacity)
        : fCapacity(capacity)
    {
        open(QIODevice::WriteOnly);
    }
    // Every byte accepted so far, in order, so tests can compare it with what should have been
    // written.
    QByteArray written;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // Takes as much of this write as still fits: with capacity 6, a 4-byte write goes through
        // whole and a following 6-byte write gets only 2 bytes accepted.
        const qint64 n = std::min(size, fCapacity - written.size());
        // Once full, the write fails with -1 rather than returning 0.
        if (n <= 0)
            return -1;
        written.append(data, n);
        return n;
    }

private:
    qint64 fCapacity;
};

// Serialises text into a fresh in-memory buffer. On failure it returns a marker text, so a layout
// comparison shows the failure instead of matching some bytes by chance.
QByteArray Written(const QString &text)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!WriteStreamString(&out, text))
        return QByteArray("write failed");
    return out.data();
}

} // namespace

class TestStreamString : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a string with its stored form: a 4-byte little-endian count of UTF-16 units,
    // then the units themselves, low byte first. For example, "ab" is the count 02000000 followed
    // by 6100 and 6200, and an empty string is the count alone.
    void write_layout_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QString() << QByteArray::fromHex("00000000");
        QTest::newRow("ab") << QStringLiteral("ab") << QByteArray::fromHex("0200000061006200");
        QTest::newRow("euro sign") << QStringLiteral("€") << QByteArray::fromHex("01000000ac20");
        // A surrogate pair counts as two units and is stored as it is.
        QTest::newRow("surrogate pair") << QStringLiteral("😀") << QByteArray::fromHex("020000003dd800de");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray::fromHex("0100000000d8");
        QTest::newRow("NUL inside") << QString::fromUtf16(u"a\0b", 3) << QByteArray::fromHex("03000000610000006200");
        // No normalisation: a decomposed umlaut stays two units.
        QTest::newRow("decomposed") << QString::fromUtf16(u"u\u0308") << QByteArray::fromHex("0200000075000803");
    }
    // Checks the bytes written, then checks that both device kinds read them back to the same
    // text.
    void write_layout()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Written(text).toHex(), bytes.toHex());

        // And back, through a random-access and a sequential device alike.
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        // Seeded with other content, so the test sees the read replace the target rather than
        // append to it or leave it alone.
        QString read = QStringLiteral("previous");
        QVERIFY(ReadStreamString(&in, read));
        QCOMPARE(read, text);
        // The read must stop exactly at the end of this string, neither short of it nor past it.
        QCOMPARE(in.pos(), bytes.size());

        TSequentialDevice pipe(bytes);
        read = QStringLiteral("previous");
        QVERIFY(ReadStreamString(&pipe, read));
        QCOMPARE(read, text);
    }

    // A zero count is a valid empty string and must overwrite the target, unlike a failed read.
    void read_emptyStringClearsTarget()
    {
        QBuffer in;
        in.setData(QByteArray::fromHex("00000000"));
        in.open(QIODevice::ReadOnly);
        QString text = QStringLiteral("held a value");
        QVERIFY(ReadStreamString(&in, text));
        QVERIFY(text.isEmpty());
    }

    void read_consecutiveStrings()
    {
        QBuffer in;
        in.setData(Written(QStringLiteral("first")) + Written(QString()) + Written(QStringLiteral("third")));
        in.open(QIODevice::ReadOnly);
        // b starts non-empty, so reading the empty middle string must visibly clear it.
        QString a, b = QStringLiteral("x"), c;
        QVERIFY(ReadStreamString(&in, a));
        QVERIFY(ReadStreamString(&in, b));
        QVERIFY(ReadStreamString(&in, c));
        QCOMPARE(a, QStringLiteral("first"));
        QCOMPARE(b, QString());
        QCOMPARE(c, QStringLiteral("third"));
        QVERIFY(!ReadStreamString(&in, c)); // nothing left
        // The failed read at the end keeps the last value in place.
        QCOMPARE(c, QStringLiteral("third"));
    }

    // Every row is a stream the reader must reject. Some are too short for the 4-byte count, some
    // carry a negative count, and some claim more units than the bytes that follow.
    void read_failureLeavesTargetAlone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("header cut short") << QByteArray::fromHex("020000");
        QTest::newRow("negative count") << QByteArray::fromHex("ffffffff");
        QTest::newRow("most negative count") << QByteArray::fromHex("00000080") + QByteArray(16, 'x');
        QTest::newRow("3 units, 2 there") << QByteArray::fromHex("0300000061006200");
        QTest::newRow("odd byte missing") << QByteArray::fromHex("020000006100620");
        QTest::newRow("2 GiB claim in 40 bytes") << QByteArray::fromHex("ffffff7f") + QByteArray(36, 'a');
        QTest::newRow("1 GiB claim in 40 bytes") << QByteArray::fromHex("00000040") + QByteArray(36, 'a');
    }
    void read_failureLeavesTargetAlone()
    {
        QFETCH(QByteArray, bytes);
        // A reader that believed the count would allocate up to 4 GiB here and fail on
        // the capped address space instead of reporting false.
        test::TMemoryLimit limit;
        QVERIFY(limit.IsActive());

        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        // The same target is reused for the sequential pass, because the first pass must have left
        // it as it was.
        QString text = QStringLiteral("unchanged");
        // A std::bad_alloc from the capped address space becomes a test failure with a message
        // instead of escaping the test function.
        try {
            QVERIFY(!ReadStreamString(&in, text));
        } catch (const std::bad_alloc &) {
            QFAIL("the reader allocated what the count claimed");
        }
        QCOMPARE(text, QStringLiteral("unchanged"));

        TSequentialDevice pipe(bytes);
        try {
            QVERIFY(!ReadStreamString(&pipe, text));
        } catch (const std::bad_alloc &) {
            QFAIL("the reader allocated what the count claimed");
        }
        QCOMPARE(text, QStringLiteral("unchanged"));
    }

    void memoryLimit_catchesGigabyteAllocation()
    {
        // The guard above is only worth something if it really stops a large allocation.
        test::TMemoryLimit limit;
        QVERIFY(limit.IsActive());
        // 4 GiB is about what a count of 0x7fffffff two-byte units would ask for, so this is the
        // size the guard has to stop.
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, QByteArray(qsizetype(4) * 1024 * 1024 * 1024, Qt::Uninitialized));
    }

    void read_afterNegativeHeader_streamStaysBehindIt()
    {
        // The settings file relies on this: a failed first value still lets the second
        // be read from where the first read stopped.
        QBuffer in;
        in.setData(QByteArray::fromHex("ffffffff") + Written(QStringLiteral("next")));
        in.open(QIODevice::ReadOnly);
        QString text;
        QVERIFY(!ReadStreamString(&in, text));
        // Only the 4 header bytes are consumed; the reader neither skips ahead nor rewinds.
        QCOMPARE(in.pos(), 4);
        QVERIFY(ReadStreamString(&in, text));
        QCOMPARE(text, QStringLiteral("next"));
    }

    void write_withoutStream_fails()
    {
        QString text = QStringLiteral("x");
        // A null device fails both ways, and the failed read leaves the target untouched.
        QVERIFY(!WriteStreamString(nullptr, text));
        QVERIFY(!ReadStreamString(nullptr, text));
        QCOMPARE(text, QStringLiteral("x"));
    }

    void write_failedWrite_reportsFalse_data()
    {
        // Capacity 2 cuts into the 4-byte count; capacity 6 lets the count through and cuts into
        // the six bytes of "abc".
        QTest::addColumn<qint64>("capacity");
        QTest::newRow("header does not fit") << qint64(2);
        QTest::newRow("units do not fit") << qint64(6);
    }
    void write_failedWrite_reportsFalse()
    {
        QFETCH(qint64, capacity);
        TFullDevice disk(capacity);
        QVERIFY(!WriteStreamString(&disk, QStringLiteral("abc")));
        // What got through stays, as with a file.
        QCOMPARE(disk.written, Written(QStringLiteral("abc")).left(disk.written.size()));
    }

    void write_readOnlyDevice_fails()
    {
        QBuffer in;
        in.setData(QByteArray());
        in.open(QIODevice::ReadOnly);
        // QIODevice warns when a device open read-only is written to. QTest::ignoreMessage
        // silences that warning, and it fails the test if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*ReadOnly.*")));
        QVERIFY(!WriteStreamString(&in, QStringLiteral("a")));
    }

    void readExactly_sequentialClaimBeyondData_fails()
    {
        test::TMemoryLimit limit;
        QVERIFY(limit.IsActive());
        TSequentialDevice pipe(QByteArray(100, 'x'));
        QByteArray out;
        try {
            // A 3 GiB request from a 100-byte pipe must fail, because the reader has no size to
            // check up front and must find the end by reading.
            QVERIFY(!ReadExactly(&pipe, qint64(3) * 1024 * 1024 * 1024, out));
        } catch (const std::bad_alloc &) {
            QFAIL("allocated the claimed size");
        }
        // All 100 bytes were pulled from the device before the end was found.
        QCOMPARE(pipe.consumed(), 100);
    }

    void readAtMost_stopsAtEndOrLimit_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("expected");
        QTest::newRow("below") << qint64(10) << 10;
        QTest::newRow("exact") << qint64(40) << 40;
        QTest::newRow("one byte") << qint64(1) << 1;
        QTest::newRow("2 GiB") << qint64(0x7fffffff) << 40;
        QTest::newRow("zero") << qint64(0) << 0;
        QTest::newRow("negative") << qint64(-5) << 0;
    }
    void readAtMost_stopsAtEndOrLimit()
    {
        QFETCH(qint64, limit);
        QFETCH(int, expected);
        test::TMemoryLimit cap;
        // Under the cap, a reader that reserved the whole 2 GiB limit up front would throw.
        QVERIFY(cap.IsActive());
        const QByteArray data = QByteArray(40, 'q');
        QBuffer in;
        in.setData(data);
        in.open(QIODevice::ReadOnly);
        QCOMPARE(ReadAtMost(&in, limit).size(), expected);
        TSequentialDevice pipe(data);
        QCOMPARE(ReadAtMost(&pipe, limit).size(), expected);
    }
};

// Creates a QCoreApplication rather than a GUI one and runs every private slot as a test.
QTEST_GUILESS_MAIN(TestStreamString)
#include "tst_streamstring.moc"
