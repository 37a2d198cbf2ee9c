// Reads stream strings one after another until one fails, through a random-access and a
// sequential device. Both must read the same strings; every string read must write back
// to exactly the bytes it came from; a failed read must leave its target alone.

#include "foundation/streamstring.h"

#include <QBuffer>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>

namespace {

// Sequential devices take the reader's step-by-step path instead of asking for the size.
// (A QBuffer that merely claims to be sequential would keep reading from its start.)
class SequentialDevice : public QIODevice {
public:
    explicit SequentialDevice(const QByteArray &data)
        : fData(data)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return fData.size() - fOffset + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, fData.size() - fOffset);
        std::memcpy(data, fData.constData() + fOffset, size_t(n));
        fOffset += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray fData;
    qint64 fOffset = 0;
};

QStringList ReadAll(QIODevice &in, const QByteArray &input)
{
    const QString untouched = QStringLiteral("untouched");
    QStringList strings;
    // Sequential devices have no position, so the offset is counted here: each string
    // read successfully took exactly the bytes it writes back to.
    qint64 start = 0;
    for (;;) {
        QString text = untouched;
        if (!tarvio::ReadStreamString(&in, text)) {
            if (text != untouched)
                std::abort();
            return strings;
        }
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        if (!tarvio::WriteStreamString(&out, text) || out.data() != input.mid(start, out.data().size()))
            std::abort();
        start += out.data().size();
        strings << text;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    QBuffer random;
    random.setData(input);
    random.open(QIODevice::ReadOnly);
    SequentialDevice sequential(input);

    if (ReadAll(random, input) != ReadAll(sequential, input))
        std::abort();
    return 0;
}
