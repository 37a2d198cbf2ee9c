#pragma once

// The one place where numbers turn into text and back. Three conversions exist and
// they must never be mixed up:
//   - SQL literals: two decimals, '.', no grouping, whatever the user's locale;
//   - display: the user's locale with digit grouping and exactly two decimals;
//   - input: the user's locale decimal separator, no grouping.

#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace tarvio {

// Rounds v to `decimals` places, halves away from zero, judged on the shortest
// decimal text that reads back as v (so 2.675 and 1.005 round up as a clerk expects,
// although their binary values lie just below the half).
double RoundDecimal(double v, int decimals);

// Fixed notation with exactly `decimals` decimals, '.', no grouping, rounded as above.
// Non-finite values have no such form and throw std::invalid_argument.
QString FormatFixed(double v, int decimals);

// The '%f' of every SQL statement: FormatFixed(v, 2).
QString SqlFloat(double v);

// Display form in the given locale: digit grouping, exactly two decimals, rounded to at
// most eight significant digits. Totals of 100,000,000 and more keep all their digits.
QString FormatAmount(double v, const QLocale &locale = QLocale());

// Strict input: the locale's decimal separator, no digit grouping; surrounding blanks
// are ignored. Returns nothing for empty or malformed text and for non-finite values.
std::optional<double> ParseNumber(const QString &text, const QLocale &locale = QLocale());

// Like ParseNumber but also accepts the locale's digit grouping ("1.250,00" in German):
// for reading back what FormatAmount wrote.
std::optional<double> ParseGroupedNumber(const QString &text, const QLocale &locale = QLocale());

// Amounts in dialogs are fixed-point with four decimals (value x 10000).
using Fixed4 = qint64;
constexpr Fixed4 Fixed4Scale = 10000;
Fixed4 ToFixed4(double v);
inline double FromFixed4(Fixed4 v) { return double(v) / double(Fixed4Scale); }

} // namespace tarvio
