#include "foundation/streamstring.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace tarvio {

namespace {

// Sequential devices cannot say how much is still to come, so they are read in steps
// of this size and the buffer only grows as far as data really arrives.
constexpr qint64 ReadChunk = qint64(1) << 20;

bool WriteAll(QIODevice *stream, const char *data, qint64 size)
{
    return stream && stream->write(data, size) == size;
}

template <typename T> bool WriteLE(QIODevice *stream, T value)
{
    char raw[sizeof(T)];
    qToLittleEndian<T>(value, raw);
    return WriteAll(stream, raw, qint64(sizeof(T)));
}

template <typename T> bool ReadLE(QIODevice *stream, T &value)
{
    if (!stream)
        return false;
    char raw[sizeof(T)];
    if (stream->read(raw, qint64(sizeof(T))) != qint64(sizeof(T)))
        return false;
    value = qFromLittleEndian<T>(raw);
    return true;
}

} // namespace

bool ReadExactly(QIODevice *stream, qint64 count, QByteArray &out)
{
    out.clear();
    if (!stream || count < 0 || count > std::numeric_limits<qsizetype>::max())
        return false;
    if (count == 0)
        return true;
    const bool sequential = stream->isSequential();
    // A random-access device knows what is left: a claim beyond that fails before any
    // buffer is allocated for it.
    if (!sequential && stream->size() - stream->pos() < count)
        return false;
    qint64 have = 0;
    while (have < count) {
        const qint64 step = sequential ? std::min(ReadChunk, count - have) : count - have;
        out.resize(qsizetype(have + step));
        const qint64 got = stream->read(out.data() + have, step);
        if (got <= 0)
            return false;
        have += got;
    }
    return true;
}

QByteArray ReadAtMost(QIODevice *stream, qint64 maxCount)
{
    QByteArray out;
    if (!stream || maxCount <= 0)
        return out;
    if (!stream->isSequential())
        maxCount = std::min(maxCount, std::max<qint64>(0, stream->size() - stream->pos()));
    qint64 have = 0;
    while (have < maxCount) {
        const qint64 step = std::min(ReadChunk, maxCount - have);
        out.resize(qsizetype(have + step));
        const qint64 got = stream->read(out.data() + have, step);
        if (got <= 0)
            break;
        have += got;
    }
    out.resize(qsizetype(have));
    return out;
}

bool WriteInt32(QIODevice *stream, qint32 value) { return WriteLE(stream, value); }
bool WriteUInt32(QIODevice *stream, quint32 value) { return WriteLE(stream, value); }
bool WriteInt64(QIODevice *stream, qint64 value) { return WriteLE(stream, value); }
bool ReadInt32(QIODevice *stream, qint32 &value) { return ReadLE(stream, value); }
bool ReadUInt32(QIODevice *stream, quint32 &value) { return ReadLE(stream, value); }
bool ReadInt64(QIODevice *stream, qint64 &value) { return ReadLE(stream, value); }

bool WriteStreamString(QIODevice *stream, const QString &text)
{
    if (!stream)
        return false;
    // The count is 32 bits wide; a longer text cannot be stored and must not wrap round.
    if (text.size() > std::numeric_limits<qint32>::max())
        return false;
    const qint32 n = qint32(text.size());
    if (!WriteInt32(stream, n))
        return false;
    if (n == 0)
        return true;
    // Code units go out as they are: no normalisation, lone surrogates included.
    QByteArray raw(qsizetype(n) * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), n, raw.data());
    return WriteAll(stream, raw.constData(), raw.size());
}

bool ReadStreamString(QIODevice *stream, QString &text)
{
    qint32 n = 0;
    if (!ReadInt32(stream, n))
        return false;
    if (n < 0)
        return false; // invalid string header
    if (n == 0) {
        text.clear();
        return true;
    }
    QByteArray raw;
    if (!ReadExactly(stream, qint64(n) * 2, raw))
        return false;
    QString decoded(n, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(raw.constData(), n, decoded.data());
    text = decoded;
    return true;
}

} // namespace tarvio
