/*
 * Turns weights into whole hundredths and applies a tariff's optional rules to them: rounding up
 * to a multiple, prices beyond the largest step, per-unit step prices, validity dates, per-piece
 * limits, a minimum price, and fee floors and caps. RuleWeight, ContinuationPrice,
 * ContinuationSteps and CheckPiece all convert through ToHundredths, so every comparison of
 * weights or measures is made on integers. The functions share no state. ContinuationSteps builds
 * its rows by calling ContinuationPrice, so the listed steps match what a calculation charges.
 */
#include "calc/pricingrules.h"

#include "foundation/numbers.h"

#include <algorithm>
#include <cmath>

namespace tarvio {

namespace {

// Weights beyond this many hundredths no longer count exactly in a double.
constexpr double MaxHundredths = 1e15;

} // namespace

std::optional<qint64> ToHundredths(double weight)
{
    // A weight that is not finite, or whose hundredfold passes MaxHundredths, yields nothing; this
    // also keeps llround's result inside qint64. For example, 12.5 gives 1250.
    if (!std::isfinite(weight) || std::fabs(weight) * 100.0 > MaxHundredths)
        return std::nullopt;
    // RoundDecimal rounds as the lookup's literal does; the result is the double nearest
    // to a number of two decimals, so a hundredfold lies within a hair of a whole number
    return std::llround(RoundDecimal(weight, 2) * 100.0);
}

qint64 RoundUpHundredths(qint64 h, double roundUp)
{
    // The comparison is negated so that a NaN roundUp also leaves h unchanged.
    if (!(roundUp > 0.0))
        return h;
    const std::optional<qint64> q = ToHundredths(roundUp);
    // A roundUp below half a hundredth becomes 0 hundredths and would divide by zero below, so it
    // is ignored.
    if (!q || *q <= 0)
        return h;
    // C++ division truncates, so for h at or below 0, subtracting the remainder moves towards
    // zero: h -250 with q 100 gives -250 - (-50) = -200.
    if (h <= 0)
        return h - h % *q; // towards zero is up for a weight not above 0
    // This is the ceiling to a multiple of q: h 1230 with q 50 gives (1230 + 49) / 50 = 25, times
    // 50 = 1250.
    return (h + *q - 1) / *q * *q;
}

std::optional<qint64> RuleWeight(double weight, double roundUp)
{
    const std::optional<qint64> h = ToHundredths(weight);
    if (!h)
        return std::nullopt;
    const qint64 up = RoundUpHundredths(*h, roundUp);
    // Rounding up can push a weight just under the limit past it, so the limit is checked again
    // after rounding.
    return std::fabs(double(up)) > MaxHundredths ? std::nullopt : std::optional<qint64>(up);
}

std::optional<double> ContinuationPrice(qint64 h, qint64 largestStep, double largestPrice, const TZoneRules &zone)
{
    if (!zone.Continues() || h <= largestStep)
        return std::nullopt;
    const std::optional<qint64> each = ToHundredths(zone.extraWeight);
    // Without a positive step, the count below would divide by zero.
    if (!each || *each <= 0)
        return std::nullopt;
    // Started steps are counted by rounding up: with largestStep 2000 and each 500, h 2100 gives
    // (100 + 499) / 500 = 1 step, and h 2600 gives 2.
    const qint64 started = (h - largestStep + *each - 1) / *each;
    return largestPrice + double(started) * zone.extraPrice;
}

double StepPrice(double found, qint64 h, bool perWeight)
{
    // With perWeight, found is a price per weight unit and is multiplied by h in units: found 1.20
    // and h 1250 give 1.20 × 12.5 = 15.00.
    return perWeight ? found * (double(h) / 100.0) : found;
}

bool ValidOn(const QDate &from, const QDate &to, const QDate &day)
{
    // Both comparisons are strict, so a day equal to either bound is valid.
    if (from.isValid() && day < from)
        return false;
    if (to.isValid() && day > to)
        return false;
    return true;
}

TPieceCheck CheckPiece(const TTarifRules &rules, double weight, std::optional<double> length,
                       std::optional<double> width, std::optional<double> height)
{
    auto over = [](double value, double limit) {
        const std::optional<qint64> v = ToHundredths(value);
        const std::optional<qint64> l = ToHundredths(limit);
        return !v || !l || *v > *l; // beyond any number is beyond any limit
    };
    // A limit of 0 or below means no limit. Weight is checked before any measure, so an overweight
    // piece with unreadable measures reports its weight.
    if (rules.maxPieceWeight > 0.0 && over(weight, rules.maxPieceWeight))
        return {TPieceFit::OverWeight, weight, rules.maxPieceWeight};
    // Without a size limit the measures do not matter, even when they are missing.
    if (!rules.HasSizeLimit())
        return {};
    if (!length || !width || !height)
        return {TPieceFit::MeasuresUnreadable, 0.0, 0.0};
    // Signs are dropped and the sides sorted ascending, so sides[2] is the longest side whatever
    // order the measures were typed in.
    double sides[3] = {std::fabs(*length), std::fabs(*width), std::fabs(*height)};
    std::sort(std::begin(sides), std::end(sides));
    if (rules.maxLength > 0.0 && over(sides[2], rules.maxLength))
        return {TPieceFit::OverLength, sides[2], rules.maxLength};
    if (rules.maxGirth > 0.0) {
        // girth from the sides' hundredths, so that a girth exactly at the limit fits
        const auto a = ToHundredths(sides[2]), b = ToHundredths(sides[1]), c = ToHundredths(sides[0]);
        const auto limit = ToHundredths(rules.maxGirth);
        if (!a || !b || !c || !limit)
            return {TPieceFit::OverGirth, sides[2] + 2.0 * (sides[1] + sides[0]), rules.maxGirth};
        // Girth is the longest side plus twice the other two: 120 × 60 × 40 gives 12000 + 2 ×
        // (6000 + 4000) = 32000 hundredths, shown as 320.00.
        const qint64 girth = *a + 2 * (*b + *c);
        if (girth > *limit)
            return {TPieceFit::OverGirth, double(girth) / 100.0, rules.maxGirth};
    }
    return {};
}

double ApplyMinimum(double listPrice, double minPrice, bool &raised)
{
    // raised is written on every call, including when the minimum does not apply.
    raised = minPrice > 0.0 && listPrice < minPrice;
    return raised ? minPrice : listPrice;
}

double ChargedFee(double value, bool fixedSum, const TFeeRules &rules, double pieces, double chargedWeight)
{
    if (fixedSum) {
        // Other chargePer values keep the sum as it stands; a value that is not a fixed sum is
        // never multiplied.
        if (rules.chargePer == ChargePerPiece)
            value *= pieces;
        else if (rules.chargePer == ChargePerWeight)
            value *= chargedWeight;
    }
    // Example: 2.50 per piece for 3 pieces gives 7.50, which a minAmount of 10.00 raises to 10.00.
    if (rules.minAmount > 0.0 && value < rules.minAmount)
        value = rules.minAmount;
    // The cap comes after the floor, so when minAmount exceeds maxAmount the result is maxAmount.
    if (rules.maxAmount > 0.0 && value > rules.maxAmount)
        value = rules.maxAmount;
    return value;
}

std::vector<TContinuedStep> ContinuationSteps(double largestWeight, double largestPrice, const TZoneRules &zone,
                                              int count)
{
    std::vector<TContinuedStep> steps;
    const std::optional<qint64> largest = ToHundredths(largestWeight);
    const std::optional<qint64> extra = ToHundredths(zone.extraWeight);
    if (!zone.Continues() || !largest || !extra || *extra <= 0)
        return steps;
    // Each k lands exactly k steps above the largest, so ContinuationPrice counts k started steps:
    // largest 2000, extra 500, price 10 and extraPrice 2 give (25.00, 12) and (30.00, 14).
    for (int k = 1; k <= count; ++k) {
        const qint64 h = *largest + k * *extra;
        const std::optional<double> price = ContinuationPrice(h, *largest, largestPrice, zone);
        // On a failure the list ends there, so the returned steps stay contiguous.
        if (!price)
            break;
        steps.push_back({double(h) / 100.0, *price});
    }
    return steps;
}

} // namespace tarvio
