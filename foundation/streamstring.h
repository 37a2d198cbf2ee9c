#pragma once

// The stream string: a signed 32-bit little-endian count of UTF-16 code units followed
// by the units themselves, little-endian, with no terminator and no byte-order mark.
// The settings file, the file container and the language files all store their texts
// this way, so the three formats share one reader and one writer.
//
// Lengths and sizes read from a file are only claims: the readers here never allocate
// more than the stream can actually deliver, so a damaged header that promises two
// gigabytes in a forty-byte file costs nothing.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;

namespace tarvio {

// Writes text at the stream's position. False when the text is too long for the 32-bit
// count or when a write cannot be completed; bytes already written stay. Never throws.
bool WriteStreamString(QIODevice *stream, const QString &text);

// Reads one stream string at the stream's position into text. False on a short header, a
// negative count or fewer units than the count promises; text is then left as it was and
// the stream stays where the failed read left it. Never throws.
bool ReadStreamString(QIODevice *stream, QString &text);

// Reads exactly `count` bytes into out. False when the stream ends first (out is then
// unspecified); the buffer grows only with bytes that have actually arrived.
bool ReadExactly(QIODevice *stream, qint64 count, QByteArray &out);

// Reads up to `maxCount` bytes, fewer when the stream ends first.
QByteArray ReadAtMost(QIODevice *stream, qint64 maxCount);

// Little-endian integers in the formats' byte order. The readers return false when the
// stream holds fewer bytes than the value needs.
bool WriteInt32(QIODevice *stream, qint32 value);
bool WriteUInt32(QIODevice *stream, quint32 value);
bool WriteInt64(QIODevice *stream, qint64 value);
bool ReadInt32(QIODevice *stream, qint32 &value);
bool ReadUInt32(QIODevice *stream, quint32 &value);
bool ReadInt64(QIODevice *stream, qint64 &value);

} // namespace tarvio
