#pragma once

// Writing a table as a spreadsheet (.xlsx or .ods) of one sheet: the parts are written
// by hand into a zip archive stored without compression (every spreadsheet program
// reads that), so no further library is needed; the spreadsheet library used for
// reading only reads.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tarvio {

// A zip archive of the given entries (name, content), stored uncompressed.
QByteArray StoredZip(const QList<QPair<QString, QByteArray>> &entries);

// The table as the bytes of an .xlsx or .ods file. Cells that read as numbers with '.'
// as the decimal separator (as FormatRateCardNumber writes them) become number cells,
// all others text cells.
QByteArray XlsxBytes(const QList<QStringList> &rows, const QString &sheetName);
QByteArray OdsBytes(const QList<QStringList> &rows, const QString &sheetName);

// Writes `rows` to `path` as CSV (';', the given decimal separator), .xlsx or .ods by
// the name's ending; replaces the file only once it is completely written. The rows'
// numbers are given with '.'. Throws TFileProblem.
void WriteRateCardFile(const QString &path, const QList<QStringList> &rows, QChar csvDecimal);

} // namespace tarvio
