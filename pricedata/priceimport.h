#pragma once

// Reading a price file for the import: the reader's lines turned into rows of display
// texts, weight first, price second, further columns as they come. Loading stops at the
// first value that is not a number, and says where, so that a shortened list is never
// taken for the whole file.

#include "foundation/csvreader.h"

#include <QLocale>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarvio {

// Where loading stopped: the line of the file (counted from 1, blank lines included),
// the field (counted from 0) and the value found there (empty when the line ended
// before the field, or the field was left empty).
struct TImportStop {
    int FileLine = 0;
    int Field = 0;
    QString Value;
    // A weight or price that reads as a number but cannot be one (0, negative, or more
    // than MaxPriceValue).
    bool OutOfRange = false;
    // A line that simply ends is a different slip from a value that is not a number,
    // and the note says so.
    bool NoValue() const { return Value.isEmpty(); }
};

// What the file turned out to hold, for the files that give nothing to review.
enum class TPriceFileContent {
    Prices,     // a header and at least one line after it
    Empty,      // nothing but blank lines
    HeaderOnly, // a header and nothing after it
    NotText,    // bytes no text file holds (a picture, a spreadsheet)
};

// The most a weight or a price may be: what the price dialog takes, so that every row
// the import loads can also be edited there, and what the display writes back so that
// it reads again.
constexpr double MaxPriceValue = 999999999.0;

// Whether a weight or price can be written as a price point: a number above 0 and at
// most MaxPriceValue. Loading and the review's OK judge by this one rule.
bool UsablePriceValue(double value);

// Progress of a long load: done and total (total 0 while the total is not known yet).
// Returning false cancels.
using TImportProgress = std::function<bool(qint64 done, qint64 total)>;

struct TPriceImportData {
    TPriceFileContent Content = TPriceFileContent::Prices;
    // The user cancelled the load through its progress; nothing else is filled then.
    bool Cancelled = false;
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

// Loads the file (CsvError when it cannot be read) and collects its rows. The progress
// hears of the reading (total 0) and of the collecting (half of the total: the review
// fills its grid in the other half).
TPriceImportData ReadPriceFile(TCSVReader &reader, const QString &fileName, const TImportProgress &progress = {});
// The same from a text, for callers that have the content at hand.
TPriceImportData ReadPriceText(TCSVReader &reader, const QString &text, const TImportProgress &progress = {});

// Whether the start of a file's bytes shows binary content: a NUL byte, which no text
// in a single-byte or UTF-8 encoding holds (UTF-16 text announces itself by its mark).
bool LooksBinary(QByteArrayView head);

} // namespace tarvio
