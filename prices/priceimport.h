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

// Where loading stopped: the line of the file (counted from 1, blank lines included),
// the field (counted from 0) and the value found there (empty when the line ended
// before the field, or the field was left empty).
struct TImportStop {
    int FileLine = 0;
    int Field = 0;
    QString Value;
    // A line that simply ends is a different slip from a value that is not a number,
    // and the note says so.
    bool NoValue() const { return Value.isEmpty(); }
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
// numbers are read strictly. Digit grouping is accepted, with or without decimals, as
// long as it is the locale's own: the integer part must read exactly as the locale
// would write that number ("1.250" and "1.250,00" in German, "1,250" in English). A
// separator in the wrong place ("12.50", "1.25.0", "1234.567" in German), a grouped
// number with a leading zero ("0.250") or a grouped mantissa with an exponent is not a
// number: a shape the locale never writes is likely a value of another locale, and is
// refused rather than guessed at. The plain reading comes first, so the locale's
// decimal separator keeps its meaning ("1,250" in German is 1.25).
std::optional<double> ParsePriceValue(const QString &text, const QLocale &locale = QLocale());

// Loads the file (CsvError when it cannot be read) and collects its rows.
TPriceImportData ReadPriceFile(TCSVReader &reader, const QString &fileName);
// The same from a text, for callers that have the content at hand.
TPriceImportData ReadPriceText(TCSVReader &reader, const QString &text);

} // namespace tarvio
