#pragma once

// Reading a price file for the import: the reader's lines turned into rows of display
// texts, weight first, price second, further columns as they come. Loading stops at the
// first value that is not a number, and says where, so that a shortened list is never
// taken for the whole file.

#include "foundation/csvreader.h"

#include <QLocale>
#include <QStringList>

#include <optional>

namespace tarvio {

// Where loading stopped: the line of the file (counted from 1, blank lines included)
// and the value found there (empty when the line ended before the field).
struct TImportStop {
    int FileLine = 0;
    QString Value;
};

struct TPriceImportData {
    // The header's values, the column titles.
    QStringList Fieldnames;
    // One row per data line in display form; the row where loading stopped keeps the
    // columns read before the bad value.
    QList<QStringList> Rows;
    std::optional<TImportStop> Stop;
};

// Separator ';', quote '"', blanks trimmed, no numbers column.
void SetupPriceReader(TCSVReader &reader);

// A value of the file or of the review grid as a number, in the user's locale. Plain
// numbers are read strictly; digit grouping is accepted where the text also carries the
// decimal separator, the way the price list and the export show every value ("1.250,00").
// A grouped text without decimals ("1.250") stays refused: in a German file it could as
// well be an English 1.25, and a price off by a thousand must not slip in unnoticed.
std::optional<double> ParsePriceValue(const QString &text, const QLocale &locale = QLocale());

// Loads the file (CsvError when it cannot be read) and collects its rows.
TPriceImportData ReadPriceFile(TCSVReader &reader, const QString &fileName);
// The same from a text, for callers that have the content at hand.
TPriceImportData ReadPriceText(TCSVReader &reader, const QString &text);

} // namespace tarvio
