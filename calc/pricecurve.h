#pragma once

// Prices over weight, for the charts: the steps of one zone's price list, and for an
// offer the total it would cost at every chargeable weight, computed the way the
// calculation prices a consignment (list price of the step, then the fees of zone,
// tariff and carrier). GUI-free, so the charts only draw what is computed here.

#include "calc/calculation.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarvio {

class TConnection;

// One price point of a zone: its price holds for every weight above the step before it
// up to and including its own weight.
struct TPriceStep {
    qint32 fID = 0;
    double fWeight = 0.0;
    double fPrice = 0.0;
};

// One weight band of a step line: from fFrom (exclusive; 0 for the first) up to fTo
// (inclusive) the value is fValue.
struct TStepSegment {
    double fFrom = 0.0;
    double fTo = 0.0;
    double fValue = 0.0;
};

// The price points of a zone in the order of the price list (by weight). Database
// errors propagate.
std::vector<TPriceStep> ReadPriceSteps(TConnection &db, qint32 zoneID);

// The price list as a step line: one band per price point, the first from 0. Points
// with the same weight after the first give no band of their own, since the price list
// lookup never reaches them.
std::vector<TStepSegment> PriceStepSegments(const std::vector<TPriceStep> &steps);

// The bands a chart draws of a long step line: all of them when there are at most
// 4 * `buckets`; otherwise the weight range is cut into `buckets` equal parts and each
// part keeps its first and last band and the bands of its lowest and highest value, in
// their order. A chart a few hundred pixels wide shows the same picture, and a band out
// of line still stands out, at a cost that does not grow with the price list.
std::vector<TStepSegment> ThinStepSegments(const std::vector<TStepSegment> &bands, size_t buckets = 1000);

// A fee row as stored, ready to be applied to any list price.
struct TFeeRule {
    QString fName;
    int fUnit = 0;
    int fBasis = 0;
    double fAmount = 0.0;
};

// The total of one offer over the chargeable weight.
class TOfferCurve {
public:
    qint32 fSpeditionID = 0;
    qint32 fTarifID = 0;
    qint32 fZoneID = 0;
    QString fLabel; // "carrier, tariff, zone"
    // Bands with the offer's total; a band whose list price is not above 0 gives no
    // offer and is left out, so there may be gaps.
    std::vector<TStepSegment> fSegments;
    // The offer as calculated for the consignment.
    double fChargeableWeight = 0.0;
    double fTotal = 0.0;

    // The largest weight the zone prices at all; 0 without price points.
    double LastWeight() const { return fSegments.empty() ? 0.0 : fSegments.back().fTo; }
    // The total at a chargeable weight, looked up like the calculation does (weight
    // rounded to two decimals, the first step at or above it); none where that zone
    // gives no offer.
    std::optional<double> TotalAt(double weight) const;

    // The price steps, fee rules and goods value behind the bands, kept for TotalAt.
    std::vector<TPriceStep> fSteps;
    std::vector<TFeeRule> fFees;
    double fGoodsValue = 0.0;
};

// The fees of zone, tariff and carrier, in the order the calculation applies them.
std::vector<TFeeRule> ReadFeeRules(TConnection &db, qint32 zoneID, qint32 tarifID, qint32 speditionID);

// The total for a list price with these fees and this goods value (fees on the goods
// value do not depend on the weight, the others on the list price of the step).
double TotalForListPrice(double listPrice, const std::vector<TFeeRule> &fees, double goodsValue);

// The curve of one offer for the goods value of its consignment; `label` names it.
TOfferCurve ComputeOfferCurve(TConnection &db, const TOfferData &offer, const QString &label, double goodsValue);

// "carrier, tariff, zone": how the charts and the pages name an offer.
QString OfferLabel(const QString &spedition, const QString &tarif, const QString &zone);

struct TCurveInput {
    const TOfferData *fData = nullptr;
    QString fLabel;
};

// The curves of all offers in their order (cheapest first), and the weight axis they
// share: from 0 to the largest step among them.
struct TComparisonCurves {
    std::vector<TOfferCurve> fCurves;
    double fMaxWeight = 0.0;
};
TComparisonCurves ComputeComparisonCurves(TConnection &db, const std::vector<TCurveInput> &offers,
                                          double goodsValue);

// How many of the cheapest offers the comparison draws at first; the others can be
// switched on.
constexpr int ComparisonInitiallyShown = 8;

// What the comparison chart has to show of the curves it draws (`shown[i]` for curve i;
// missing entries count as not drawn): the weights up to the largest step or
// chargeable weight among them (0 when none is drawn) ...
double DrawnMaxWeight(const TComparisonCurves &curves, const std::vector<bool> &shown);
// ... and the highest total they reach at a weight from `from` to `to`, their own offers'
// points included (0 when none is drawn there).
double DrawnMaxTotal(const TComparisonCurves &curves, const std::vector<bool> &shown, double from, double to);

} // namespace tarvio
