#pragma once

// The database side of a zone's price list: plain functions on the query object and a
// zone or price id, so that the menu commands, the import and the wizard share one
// statement each and can be tried without a window. Nothing here shows anything.

#include "foundation/numbers.h"
#include "ratedb/query.h"

#include <QList>

#include <functional>
#include <optional>

namespace tarvio {

// One price point as the dialogs and the import hand it over: the price applies up to
// the weight. Stored with two decimals; see InsertPricePoint.
struct TPricePoint {
    double Gewicht = 0;
    double Preis = 0;
};

// Writes one price point into the zone. A zone id below 0 stands for "no zone selected"
// and writes nothing. Weight and price go into the statement with two decimals, so a
// point is stored as the clerk would round it (0.125 becomes 0.13).
void InsertPricePoint(TQuery &query, qint32 zoneID, double weight, double price);

// Progress of a bulk write: points written so far and in all. Returning false cancels
// the write, and then nothing of it stays.
using TPriceProgress = std::function<bool(qint64 done, qint64 total)>;

// Writes all points into the zone in one transaction: either every point lands or, when
// a statement fails or the progress asks to stop, none does; the user can then simply
// try again. One transaction also spares the disk a sync per point, which is what makes
// a list of ten thousand points a matter of a moment. Returns false when cancelled.
// `replaceIDs`: price points of the zone that the new ones replace; they are deleted in
// the same transaction, so a cancel or a failure leaves them in place.
bool InsertPricePoints(TQuery &query, qint32 zoneID, const QList<TPricePoint> &points,
                       const TPriceProgress &progress = {}, const QList<qint32> &replaceIDs = {});

// The stored weight and price of a price point; nothing when it is gone.
std::optional<TPricePoint> LoadPricePoint(TQuery &query, qint32 priceID);

// Sets weight and price of a stored price point (two decimals, as above).
void UpdatePricePoint(TQuery &query, qint32 priceID, double weight, double price);

// One DELETE per id, in the given order.
void DeletePricePoints(TQuery &query, const QList<qint32> &priceIDs);

// Removes every price point of the zone with one statement.
void DeleteZonePrices(TQuery &query, qint32 zoneID);

// ---- The price wizard's series -----------------------------------------------------

// What the wizard asks for, as fixed-point values (x 10000).
struct TPriceSeries {
    Fixed4 Startgewicht = 0;
    Fixed4 IncGewicht = 0;
    Fixed4 Endgewicht = 0;
    Fixed4 Startpreis = 0;
    Fixed4 IncPreis = 0;
};

// The wizard's OK rule: both start values and both steps above 0, and at least one whole
// step between start and end weight. Sums and comparisons stay on the fixed-point values.
bool PriceSeriesValid(const TPriceSeries &series);

// The number of steps from start to end weight, (end - start) / step rounded to the
// nearest whole number with ties to even (2.5 gives 2, 3.5 gives 4). The series does
// not stop at the end weight: its last point lies within half a step of it. Computed on
// the fixed-point integers, so no binary fraction tips a tie either way.
qint64 PriceSeriesSteps(const TPriceSeries &series);

// Number of points the series writes: steps + 1, both ends included; 0 when the steps
// come out negative.
qint64 PriceSeriesCount(const TPriceSeries &series);

// Point i of the series, computed afresh from the start values (no running sum, so no
// error creeps in along a long series).
TPricePoint PriceSeriesPoint(const TPriceSeries &series, qint64 i);

// Writes the whole series into the zone in one transaction, like InsertPricePoints.
// Returns false when cancelled through the progress.
bool InsertPriceSeries(TQuery &query, qint32 zoneID, const TPriceSeries &series,
                       const TPriceProgress &progress = {}, const QList<qint32> &replaceIDs = {});

// The weights of the series, first to last.
QList<double> PriceSeriesWeights(const TPriceSeries &series);

// ---- Weights a zone would hold twice -----------------------------------------------

struct TDuplicateWeights {
    qint64 Weights = 0;        // new points whose weight the zone already has
    QList<qint32> ExistingIDs; // the zone's price points with one of those weights
    bool Any() const { return Weights > 0; }
};

// Which of the new weights the zone already has.
TDuplicateWeights FindDuplicateWeights(TQuery &query, qint32 zoneID, const QList<double> &weights);

// What to do with new points whose weight the zone already has.
enum class TDuplicateChoice { Replace, KeepBoth, Cancel };

} // namespace tarvio
