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

// The decimal places that amounts of money take in the locale (2 for the euro and the
// dollar, 0 for the yen, 3 for the Bahraini dinar); amount fields show and accept these.
int CurrencyDecimals(const QLocale &locale = QLocale());

// Display form with a fixed number of decimals: digit grouping, rounded as RoundDecimal
// does. For printed figures that must line up (measures and weights with two, amounts
// with the currency's decimals).
QString FormatDecimals(double v, int decimals, const QLocale &locale = QLocale());

// Strict input: the locale's decimal separator, no digit grouping; surrounding blanks
// are ignored. Returns nothing for empty or malformed text and for non-finite values.
std::optional<double> ParseNumber(const QString &text, const QLocale &locale = QLocale());

// Like ParseNumber but also accepts the locale's digit grouping ("1.250,00" in German):
// for reading back what FormatAmount wrote.
std::optional<double> ParseGroupedNumber(const QString &text, const QLocale &locale = QLocale());

// A weight as the price lookup tells weights apart: in whole hundredths, rounded as the
// statements round it. Two price points of a zone with the same key compete for the
// same consignments, and which of them prices one is left to chance.
qint64 WeightKey(double weight);

// Amounts in dialogs are fixed-point with four decimals (value x 10000).
using Fixed4 = qint64;
constexpr Fixed4 Fixed4Scale = 10000;
Fixed4 ToFixed4(double v);
inline double FromFixed4(Fixed4 v) { return double(v) / double(Fixed4Scale); }

} // namespace tarvio
