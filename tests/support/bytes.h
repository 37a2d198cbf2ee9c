#pragma once

// Small builders for the binary formats' tests: the pieces of a stream string, a
// container entry or a language file, and fixture files in a temporary folder.

#include "foundation/streamstring.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

namespace tarvio::test {

inline QByteArray StreamString(const QString &text)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    WriteStreamString(&out, text);
    return out.data();
}

inline QByteArray UInt32(quint32 value)
{
    QByteArray raw(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(value, raw.data());
    return raw;
}

inline QByteArray Int64(qint64 value)
{
    QByteArray raw(8, Qt::Uninitialized);
    qToLittleEndian<qint64>(value, raw.data());
    return raw;
}

// Writes `bytes` to `name` inside `dir` (folders included) and returns the path; a
// fixture that cannot be written ends the test run.
inline QString WriteFixture(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

// The whole file, or "<missing>" when it cannot be read.
inline QByteArray ReadFixture(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace tarvio::test
