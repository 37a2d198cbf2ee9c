/*
 * Reads a zone's price points and the fee rules of zone, tariff and carrier, and turns them into
 * step lines of list price or offer total over chargeable weight. PriceStepSegments makes bands
 * from the ordered price points. MakeOfferCurve runs each band's price through the fee rules with
 * Total and keeps only the finite results. ThinStepSegments reduces long lines for drawing. The
 * public readers each open their own TQuery, while ComputeComparisonCurves shares one query across
 * all offers; TotalAt prices a single weight again from the steps and fees kept in the curve.
 */
#include "calc/pricecurve.h"

#include "foundation/numbers.h"
#include "foundation/safetext.h"
#include "ratedb/sql.h"

#include <algorithm>
#include <cmath>

namespace tarvio {

namespace {

// Ordering by id after weight puts points of equal weight in a fixed order, so the one
// PriceStepSegments keeps is always the one with the lowest id.
const QString StepQuery =
    QStringLiteral("SELECT id, gewicht, preis FROM dbx_preis WHERE zone_id = '%d' ORDER BY gewicht, id");

// Appends to fees without clearing it, so several calls build one list in the order of the calls.
void ReadFees(TQuery &query, const QString &tmpl, qint32 owner, std::vector<TFeeRule> &fees)
{
    query.setSql(tmpl, {owner});
    query.open();
    while (!query.eof()) {
        fees.push_back({query.fieldAsString(QStringLiteral("name")), query.fieldAsInt(QStringLiteral("unit")),
                        query.fieldAsInt(QStringLiteral("basis")), query.fieldAsDouble(QStringLiteral("amount"))});
        query.next();
    }
    query.close();
}

std::vector<TPriceStep> ReadSteps(TQuery &query, qint32 zoneID)
{
    std::vector<TPriceStep> steps;
    query.setSql(StepQuery, {zoneID});
    query.open();
    while (!query.eof()) {
        steps.push_back({query.fieldAsInt(QStringLiteral("id")), query.fieldAsDouble(QStringLiteral("gewicht")),
                         query.fieldAsDouble(QStringLiteral("preis"))});
        query.next();
    }
    query.close();
    return steps;
}

std::vector<TFeeRule> ReadOfferFees(TQuery &query, qint32 zoneID, qint32 tarifID, qint32 speditionID)
{
    std::vector<TFeeRule> fees;
    // the calculation's statements in the calculation's order
    ReadFees(query, ZoneFeeQuery, zoneID, fees);
    ReadFees(query, TarifFeeQuery, tarifID, fees);
    ReadFees(query, SpeditionFeeQuery, speditionID, fees);
    return fees;
}

// The fee lines go to `lines`, emptied first: a curve of many steps reuses one.
double Total(double listPrice, const std::vector<TFeeRule> &fees, double goodsValue, std::vector<TFee> &lines)
{
    // running starts at the list price and goes through ApplyFee once per rule in the order of
    // fees; the unchanged listPrice is passed alongside it.
    double running = listPrice;
    lines.clear();
    for (const TFeeRule &fee : fees)
        ApplyFee(running, fee.fName, fee.fUnit, lines, fee.fBasis, fee.fAmount, listPrice, goodsValue);
    return running;
}

// One query for every statement of every curve, so each is prepared once.
TOfferCurve MakeOfferCurve(TQuery &query, const TOfferData &offer, const QString &label, double goodsValue)
{
    TOfferCurve curve;
    curve.fSpeditionID = offer.fSpeditionID;
    curve.fTarifID = offer.fTarifID;
    curve.fZoneID = offer.fZoneID;
    curve.fLabel = label;
    curve.fChargeableWeight = offer.ChargeableWeight();
    curve.fTotal = offer.fTotal;
    curve.fGoodsValue = goodsValue;
    curve.fSteps = ReadSteps(query, offer.fZoneID);
    curve.fFees = ReadOfferFees(query, offer.fZoneID, offer.fTarifID, offer.fSpeditionID);
    std::vector<TFee> lines;
    lines.reserve(curve.fFees.size());
    for (const TStepSegment &band : PriceStepSegments(curve.fSteps)) {
        // a price of 0 or less gives no offer at these weights
        if (!(band.fValue > 0.0))
            continue;
        const double total = Total(band.fValue, curve.fFees, goodsValue, lines);
        // A total that is not finite leaves a gap in fSegments instead of a band, just like a
        // price not above 0.
        if (std::isfinite(total))
            curve.fSegments.push_back({band.fFrom, band.fTo, total});
    }
    return curve;
}

} // namespace

std::vector<TPriceStep> ReadPriceSteps(TConnection &db, qint32 zoneID)
{
    TQuery query(db);
    return ReadSteps(query, zoneID);
}

std::vector<TStepSegment> PriceStepSegments(const std::vector<TPriceStep> &steps)
{
    std::vector<TStepSegment> segments;
    double from = 0.0;
    for (const TPriceStep &step : steps) {
        // A point at or below the one before it (or at or below 0) holds for no weight a
        // consignment can have.
        if (!(step.fWeight > from) || !std::isfinite(step.fWeight))
            continue;
        segments.push_back({from, step.fWeight, step.fPrice});
        from = step.fWeight;
    }
    return segments;
}

std::vector<TStepSegment> ThinStepSegments(const std::vector<TStepSegment> &bands, size_t buckets)
{
    // Zero buckets means no thinning at all.
    if (buckets == 0 || bands.size() <= 4 * buckets)
        return bands;
    // This relies on fTo rising from band to band, as PriceStepSegments makes it. Bucket indices
    // of consecutive bands then never fall, so each bucket is one run of bands.
    const double span = bands.back().fTo;
    std::vector<TStepSegment> kept;
    kept.reserve(4 * buckets);
    size_t first = 0;
    while (first < bands.size()) {
        // the bands whose upper weight falls into the bucket of the first one
        const size_t bucket = std::min(buckets - 1, size_t(bands[first].fTo / span * double(buckets)));
        size_t end = first + 1;
        size_t low = first;
        size_t high = first;
        while (end < bands.size() &&
               std::min(buckets - 1, size_t(bands[end].fTo / span * double(buckets))) == bucket) {
            // Strict comparisons keep the earliest band among equal lowest or highest values.
            if (bands[end].fValue < bands[low].fValue)
                low = end;
            if (bands[end].fValue > bands[high].fValue)
                high = end;
            ++end;
        }
        size_t picks[] = {first, low, high, end - 1};
        // Sorting and skipping repeats keeps at most four bands per bucket, in their original
        // order, even when first, low, high and last coincide.
        std::sort(std::begin(picks), std::end(picks));
        for (size_t i = 0; i < 4; ++i)
            if (i == 0 || picks[i] != picks[i - 1])
                kept.push_back(bands[picks[i]]);
        first = end;
    }
    return kept;
}

std::vector<TFeeRule> ReadFeeRules(TConnection &db, qint32 zoneID, qint32 tarifID, qint32 speditionID)
{
    TQuery query(db);
    return ReadOfferFees(query, zoneID, tarifID, speditionID);
}

double TotalForListPrice(double listPrice, const std::vector<TFeeRule> &fees, double goodsValue)
{
    std::vector<TFee> lines;
    lines.reserve(fees.size());
    return Total(listPrice, fees, goodsValue, lines);
}

std::optional<double> TOfferCurve::TotalAt(double weight) const
{
    // The negated comparison also rejects NaN.
    if (!(weight > 0.0) || !std::isfinite(weight))
        return std::nullopt;
    // The calculation compares the step weights with the weight as a two-decimal literal.
    const double looked = RoundDecimal(weight, 2);
    // fSteps are in price-list order by weight, so the first match is the lowest step that covers
    // the weight. Example: 5.004 rounds to 5.00 and matches a step at 5.
    const auto step = std::find_if(fSteps.begin(), fSteps.end(), [looked](const TPriceStep &s) {
        return s.fWeight >= looked;
    });
    // Beyond the last step, or on a price not above 0, there is no offer, matching the gaps in
    // fSegments.
    if (step == fSteps.end() || !(step->fPrice > 0.0))
        return std::nullopt;
    return TotalForListPrice(step->fPrice, fFees, fGoodsValue);
}

QString OfferLabel(const QString &spedition, const QString &tarif, const QString &zone)
{
    // each name on its own: a direction mark in one must not reorder the next
    return IsolateBidi(spedition) + QStringLiteral(", ") + IsolateBidi(tarif) + QStringLiteral(", ") +
           IsolateBidi(zone);
}

TOfferCurve ComputeOfferCurve(TConnection &db, const TOfferData &offer, const QString &label, double goodsValue)
{
    TQuery query(db);
    return MakeOfferCurve(query, offer, label, goodsValue);
}

TComparisonCurves ComputeComparisonCurves(TConnection &db, const std::vector<TCurveInput> &offers,
                                          double goodsValue)
{
    TComparisonCurves result;
    result.fCurves.reserve(offers.size());
    TQuery query(db);
    for (const TCurveInput &input : offers) {
        // Inputs without data are skipped, so fCurves can be shorter than offers. Its indices,
        // which shown follows, then differ from those of offers.
        if (!input.fData)
            continue;
        result.fCurves.push_back(MakeOfferCurve(query, *input.fData, input.fLabel, goodsValue));
        result.fMaxWeight = std::max(result.fMaxWeight, result.fCurves.back().LastWeight());
    }
    return result;
}

double DrawnMaxWeight(const TComparisonCurves &curves, const std::vector<bool> &shown)
{
    double top = 0.0;
    // Stops at the shorter of the two vectors, so curves beyond the end of shown count as not
    // drawn.
    for (size_t i = 0; i < curves.fCurves.size() && i < shown.size(); ++i)
        if (shown[i])
            top = std::max({top, curves.fCurves[i].LastWeight(), curves.fCurves[i].fChargeableWeight});
    return top;
}

double DrawnMaxTotal(const TComparisonCurves &curves, const std::vector<bool> &shown, double from, double to)
{
    double top = 0.0;
    for (size_t i = 0; i < curves.fCurves.size() && i < shown.size(); ++i) {
        if (!shown[i])
            continue;
        const TOfferCurve &curve = curves.fCurves[i];
        // a band holds from just above fFrom up to fTo: it shows in the window when the
        // two overlap
        for (const TStepSegment &band : curve.fSegments)
            if (band.fTo >= from && band.fFrom < to)
                top = std::max(top, band.fValue);
        // The offer's own point counts only when its weight lies in [from, to], both ends
        // included.
        if (curve.fChargeableWeight >= from && curve.fChargeableWeight <= to)
            top = std::max(top, curve.fTotal);
    }
    return top;
}

} // namespace tarvio
