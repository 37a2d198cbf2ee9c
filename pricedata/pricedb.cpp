/*
 * Runs the zone price statements on the caller's query object. Single inserts, loads, updates and
 * deletes each build one statement from a template and its arguments. Point lists and wizard
 * series both pass through WriteBulk, which deletes the replaced points and inserts the new ones
 * inside one transaction and reports progress every 200 points. The series helpers compute the
 * count, each point and the weights from the fixed-point values, so the weights checked for
 * duplicates are the same points the series would write. Duplicate detection reads the zone's
 * stored weights once and matches the new weights against them by WeightKey.
 */
#include "pricedata/pricedb.h"

#include "ratedb/sql.h"

#include <QMultiHash>
#include <QSet>

#include <algorithm>

namespace tarvio {

namespace {

// How often a bulk write reports its progress: often enough for a smooth bar, rarely
// enough that repainting it costs nothing next to the statements.
constexpr qint64 ProgressInterval = 200;

// Only runs the statement; no result set is opened, unlike the SELECTs below, which open and close
// one.
void Exec(TQuery &query, const QString &tmpl, std::initializer_list<TSqlArg> args)
{
    query.setSql(tmpl, args);
    query.execSql();
}

// Writes `count` points from `point` in one transaction; rolled back on any failure and
// on a cancel from the progress.
bool WriteBulk(TQuery &query, qint32 zoneID, qint64 count, const std::function<TPricePoint(qint64)> &point,
               const TPriceProgress &progress, const QList<qint32> &replaceIDs)
{
    // No zone or nothing to write counts as success: no transaction is opened and the replaced
    // points stay.
    if (zoneID < 0 || count <= 0)
        return true;
    TTransaction transaction(query.connection());
    if (progress && !progress(0, count))
        return false;
    // The replaced points are deleted only after the first progress call has agreed, so a cancel
    // at 0 touches nothing.
    DeletePricePoints(query, replaceIDs);
    for (qint64 i = 0; i < count; ++i) {
        const TPricePoint p = point(i);
        InsertPricePoint(query, zoneID, p.Gewicht, p.Preis);
        // For 450 points the progress hears 200, 400 and 450: the last point always reports, so
        // the bar reaches its end.
        if (progress && ((i + 1) % ProgressInterval == 0 || i + 1 == count) && !progress(i + 1, count))
            return false;
    }
    transaction.commit();
    return true;
}

} // namespace

void InsertPricePoint(TQuery &query, qint32 zoneID, double weight, double price)
{
    if (zoneID < 0)
        return;
    const QString sql = QStringLiteral("INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( '%d', '%f', '%f' )");
    Exec(query, sql, {zoneID, weight, price});
}

bool InsertPricePoints(TQuery &query, qint32 zoneID, const QList<TPricePoint> &points, const TPriceProgress &progress,
                       const QList<qint32> &replaceIDs)
{
    return WriteBulk(query, zoneID, points.size(), [&points](qint64 i) { return points.at(i); }, progress,
                     replaceIDs);
}

std::optional<TPricePoint> LoadPricePoint(TQuery &query, qint32 priceID)
{
    query.setSql(QStringLiteral("SELECT * FROM dbx_preis WHERE id = '%d';"), {priceID});
    query.open();
    std::optional<TPricePoint> point;
    // eof straight after open means no row has that id, and the optional stays empty.
    if (!query.eof())
        point = TPricePoint{query.fieldAsDouble(QStringLiteral("gewicht")),
                            query.fieldAsDouble(QStringLiteral("preis"))};
    query.close();
    return point;
}

void UpdatePricePoint(TQuery &query, qint32 priceID, double weight, double price)
{
    Exec(query, QStringLiteral("UPDATE dbx_preis SET gewicht = '%f', preis = '%f' WHERE id = '%d';"),
         {weight, price, priceID});
}

void DeletePricePoints(TQuery &query, const QList<qint32> &priceIDs)
{
    for (const qint32 id : priceIDs)
        Exec(query, QStringLiteral("DELETE FROM dbx_preis WHERE id = '%d'"), {id});
}

void DeleteZonePrices(TQuery &query, qint32 zoneID)
{
    Exec(query, QStringLiteral("DELETE FROM dbx_preis WHERE zone_id = '%d';"), {zoneID});
}

bool PriceSeriesValid(const TPriceSeries &s)
{
    // Example: start weight 1.0000 (10000) with step 0.5000 (5000) needs an end weight of at least
    // 15000; an end of 12000 fails.
    return s.Startpreis > 0 && s.IncPreis > 0 && s.Startgewicht > 0 && s.IncGewicht > 0 &&
           s.Startgewicht + s.IncGewicht <= s.Endgewicht;
}

qint64 PriceSeriesSteps(const TPriceSeries &s)
{
    // A step of 0 or below gives -1, which PriceSeriesCount turns into 0 points.
    if (s.IncGewicht <= 0)
        return -1;
    // floor division, then round the remainder against half a step, ties to even
    const Fixed4 span = s.Endgewicht - s.Startgewicht;
    qint64 q = span / s.IncGewicht;
    Fixed4 r = span % s.IncGewicht;
    // Integer division truncates toward zero, so a negative span is moved to floor. Example: span
    // -3 with step 2 gives q -1 and r -1, which become q -2 and r 1.
    if (r < 0) {
        --q;
        r += s.IncGewicht;
    }
    const Fixed4 twice = 2 * r;
    // Span 25000 with step 10000 gives q 2 and r 5000; this is a tie and q is even, so the result
    // stays 2. Span 35000 gives q 3, which is odd, so the result becomes 4.
    if (twice > s.IncGewicht || (twice == s.IncGewicht && q % 2 != 0))
        ++q;
    return q;
}

qint64 PriceSeriesCount(const TPriceSeries &series)
{
    const qint64 steps = PriceSeriesSteps(series);
    // An end weight equal to the start weight gives 0 steps and therefore one point.
    return steps < 0 ? 0 : steps + 1;
}

TPricePoint PriceSeriesPoint(const TPriceSeries &s, qint64 i)
{
    return {FromFixed4(s.Startgewicht + i * s.IncGewicht), FromFixed4(s.Startpreis + i * s.IncPreis)};
}

bool InsertPriceSeries(TQuery &query, qint32 zoneID, const TPriceSeries &series, const TPriceProgress &progress,
                       const QList<qint32> &replaceIDs)
{
    return WriteBulk(query, zoneID, PriceSeriesCount(series),
                     [&series](qint64 i) { return PriceSeriesPoint(series, i); }, progress, replaceIDs);
}

QList<double> PriceSeriesWeights(const TPriceSeries &series)
{
    QList<double> weights;
    const qint64 count = PriceSeriesCount(series);
    weights.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        weights.append(PriceSeriesPoint(series, i).Gewicht);
    return weights;
}

TDuplicateWeights FindDuplicateWeights(TQuery &query, qint32 zoneID, const QList<double> &weights)
{
    TDuplicateWeights found;
    if (zoneID < 0 || weights.isEmpty())
        return found;
    // A zone may hold one weight under several ids, so the ids are kept in a multi-hash keyed by
    // WeightKey rather than compared as raw doubles.
    QMultiHash<qint64, qint32> stored;
    query.setSql(QStringLiteral("SELECT id, gewicht FROM dbx_preis WHERE zone_id = '%d';"), {zoneID});
    query.open();
    for (; !query.eof(); query.next())
        stored.insert(WeightKey(query.fieldAsDouble(QStringLiteral("gewicht"))),
                      query.fieldAsInt(QStringLiteral("id")));
    query.close();
    if (stored.isEmpty())
        return found;
    QSet<qint64> listed;
    for (const double weight : weights) {
        const qint64 key = WeightKey(weight);
        if (!stored.contains(key))
            continue;
        // Counted per new weight, so two new points at one stored weight add 2 here.
        ++found.Weights;
        // a weight that the new points repeat names its stored points once
        if (!listed.contains(key)) {
            listed.insert(key);
            found.ExistingIDs.append(stored.values(key));
        }
    }
    // Sorted because the hash returns its values in no fixed order.
    std::sort(found.ExistingIDs.begin(), found.ExistingIDs.end());
    return found;
}

} // namespace tarvio
