#include "foundation/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace tarvio {

namespace {

// Decimal digits of |v| as integer and fraction parts, from the shortest text that
// reads back as v.
struct DecimalText {
    bool negative = false;
    std::string intPart;  // at least one digit
    std::string fracPart; // may be empty
};

DecimalText ShortestDecimal(double v)
{
    if (!std::isfinite(v))
        throw std::invalid_argument("number is not finite");
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    DecimalText d;
    if (!s.empty() && s[0] == '-') {
        d.negative = true;
        s.erase(0, 1);
    }
    auto dot = s.find('.');
    if (dot == std::string::npos) {
        d.intPart = s;
    } else {
        d.intPart = s.substr(0, dot);
        d.fracPart = s.substr(dot + 1);
    }
    if (d.intPart.empty())
        d.intPart = "0";
    return d;
}

// Rounds the decimal text to `decimals` places (half away from zero) and writes it in
// fixed notation with exactly that many places.
std::string RoundText(DecimalText d, int decimals)
{
    std::string digits = d.intPart + d.fracPart;
    const size_t intLen = d.intPart.size();
    // pad the fraction so that a digit after the rounding position exists
    while (digits.size() < intLen + size_t(decimals) + 1)
        digits.push_back('0');
    const size_t keep = intLen + size_t(decimals);
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    size_t newIntLen = intLen;
    if (roundUp) {
        int i = int(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[size_t(i)] == '9') {
                digits[size_t(i)] = '0';
            } else {
                ++digits[size_t(i)];
                break;
            }
        }
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++newIntLen;
        }
    }
    std::string out = digits.substr(0, newIntLen);
    // strip leading zeros of the integer part, keep one
    size_t nz = out.find_first_not_of('0');
    out = nz == std::string::npos ? "0" : out.substr(nz);
    if (decimals > 0)
        out += "." + digits.substr(newIntLen);
    const bool isZero = out.find_first_not_of("0.") == std::string::npos;
    if (d.negative && !isZero)
        out.insert(out.begin(), '-');
    return out;
}

int IntegerDigits(const DecimalText &d)
{
    size_t nz = d.intPart.find_first_not_of('0');
    return nz == std::string::npos ? 0 : int(d.intPart.size() - nz);
}

// Decimal places for the display: two, fewer when that would exceed eight significant
// digits, and never fewer than none.
int DisplayDecimals(const DecimalText &d)
{
    const int intDigits = IntegerDigits(d);
    if (intDigits > 8)
        return 2;
    return std::max(0, std::min(2, 8 - intDigits));
}

std::optional<double> ParseWith(const QString &text, const QLocale &locale, bool grouping)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The calculation reads thousands of cells with the same locale; configuring a copy
    // of it allocates, so keep the configured copy for the next call.
    static thread_local QLocale cached[2];
    static thread_local bool primed[2] = {false, false};
    QLocale &reader = cached[grouping];
    if (!primed[grouping] || reader.language() != locale.language() || reader.territory() != locale.territory() ||
        reader.script() != locale.script()) {
        reader = locale;
        reader.setNumberOptions(grouping ? QLocale::DefaultNumberOptions : QLocale::RejectGroupSeparator);
        primed[grouping] = true;
    }
    bool ok = false;
    const double v = reader.toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

double RoundDecimal(double v, int decimals)
{
    return std::stod(RoundText(ShortestDecimal(v), decimals));
}

QString FormatFixed(double v, int decimals)
{
    return QString::fromStdString(RoundText(ShortestDecimal(v), decimals));
}

QString SqlFloat(double v)
{
    return FormatFixed(v, 2);
}

QString FormatAmount(double v, const QLocale &locale)
{
    if (!std::isfinite(v))
        return locale.toString(v);
    const DecimalText d = ShortestDecimal(v);
    // Round once, to whichever of two decimals and eight significant digits is coarser;
    // the rounded value is then printed with exactly two decimals (zeros padded).
    const double rounded = std::stod(RoundText(d, DisplayDecimals(d)));
    // A calculation formats thousands of totals in one locale; configuring a copy of it
    // allocates, so keep the configured copy while the locale stays the same.
    static thread_local QLocale source;
    static thread_local QLocale writer;
    static thread_local bool primed = false;
    if (!primed || !(source == locale)) {
        source = locale;
        writer = locale;
        writer.setNumberOptions(QLocale::DefaultNumberOptions);
        primed = true;
    }
    return writer.toString(rounded == 0.0 ? 0.0 : rounded, 'f', 2);
}

int CurrencyDecimals(const QLocale &locale)
{
    // The locale knows the places of its currency only through its currency format:
    // format one unit with a neutral symbol and count the digits after the separator.
    const QString one = locale.toCurrencyString(1.0, QStringLiteral("X"));
    const qsizetype dp = one.lastIndexOf(locale.decimalPoint());
    if (dp < 0)
        return 0;
    int digits = 0;
    for (qsizetype i = dp + locale.decimalPoint().size(); i < one.size() && one.at(i).isDigit(); ++i)
        ++digits;
    return std::clamp(digits, 0, 4);
}

QString FormatDecimals(double v, int decimals, const QLocale &locale)
{
    if (!std::isfinite(v))
        return locale.toString(v);
    const double rounded = RoundDecimal(v, decimals);
    QLocale l = locale;
    l.setNumberOptions(QLocale::DefaultNumberOptions);
    return l.toString(rounded == 0.0 ? 0.0 : rounded, 'f', decimals);
}

qint64 WeightKey(double weight)
{
    return qRound64(RoundDecimal(weight, 2) * 100.0);
}

std::optional<double> ParseNumber(const QString &text, const QLocale &locale)
{
    return ParseWith(text, locale, false);
}

std::optional<double> ParseGroupedNumber(const QString &text, const QLocale &locale)
{
    return ParseWith(text, locale, true);
}

Fixed4 ToFixed4(double v)
{
    // Beyond this the four decimals no longer fit in 64 bits: clamp instead of wrapping
    // round to a negative amount.
    constexpr double limit = 9.0e14;
    if (std::isnan(v))
        return 0;
    if (std::abs(v) >= limit)
        return Fixed4(std::copysign(limit, v)) * Fixed4Scale;
    return Fixed4(std::llround(RoundDecimal(v, 4) * double(Fixed4Scale)));
}

} // namespace tarvio
