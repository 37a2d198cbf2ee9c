#include "calc/calculation.h"

#include "calc/formula.h"
#include "foundation/globals.h"
#include "foundation/uitexts.h"
#include "ratedb/sql.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace tarvio {

namespace {

const QString ZoneQuery = QStringLiteral(
    "SELECT %s FROM ( ( dbx_zone_has_country LEFT OUTER JOIN dbx_zone ON dbx_zone_has_country.zone_id = dbx_zone.id "
    ") LEFT OUTER JOIN dbx_tarif ON dbx_zone.tarif_id = dbx_tarif.id ) LEFT OUTER JOIN dbx_spedition ON  "
    "dbx_tarif.spedition_id = dbx_spedition.id WHERE dbx_zone_has_country.country_id = '%d';");
const QString ZoneColumns = QStringLiteral(
    "dbx_spedition.id AS SpeditionID, dbx_spedition.name AS SpeditionName, dbx_tarif.id AS TarifID, dbx_tarif.name "
    "AS TarifName, dbx_zone.id AS ZoneID, dbx_zone.name AS ZoneName, dbx_tarif.volumengewicht AS Volumengewicht");
const QString PriceQuery = QStringLiteral(
    "SELECT gewicht, preis FROM dbx_preis WHERE gewicht >= '%f' AND zone_id = '%d' ORDER BY gewicht ASC LIMIT 1");

bool AllCellsFilled(const TPackageRow &row)
{
    return std::all_of(row.begin(), row.end(), [](const QString &cell) { return !cell.isEmpty(); });
}

// Sums of one zone over the package lines. A line whose count or weight does not read,
// or whose count × weight is not a finite number, is left out; a line whose formula
// fails or gives a volume that is not finite still counts its real weight.
void SumPackages(const TShipment &shipment, TExpressionEval &eval, const QString &formula, const QLocale &locale,
                 double &realWeight, double &volumeWeight)
{
    for (const TPackageRow &row : shipment.Rows) {
        if (!AllCellsFilled(row))
            continue;
        eval.setExpression(formula);
        eval.clearVariables();
        eval.addVariable(QStringLiteral("L=") + row[1]);
        eval.addVariable(QStringLiteral("B=") + row[2]);
        eval.addVariable(QStringLiteral("W=") + row[2]);
        eval.addVariable(QStringLiteral("H=") + row[3]);

        const auto count = ParseNumber(row[0], locale);
        if (!count)
            continue;
        const auto weight = ParseNumber(row[4], locale);
        if (!weight)
            continue;
        // A line whose weight is beyond any number (10 × 1e308) cannot be read as a
        // weight: it is left out like any other unreadable line, so it cannot take the
        // other lines' offers with it. A volume beyond any number counts like a formula
        // that fails: the line keeps its real weight.
        const double lineWeight = *count * *weight;
        if (!std::isfinite(lineWeight))
            continue;
        realWeight += lineWeight;
        const TEvalResult volume = eval.result();
        if (!volume.ok())
            continue;
        const double lineVolume = *count * volume.value;
        if (!std::isfinite(lineVolume))
            continue;
        volumeWeight += lineVolume;
    }
}

void ApplyFees(TQuery &query, const QString &tmpl, qint32 owner, TOfferData &offer, double &runningTotal,
               double goodsValue)
{
    query.setSql(tmpl, {owner});
    query.open();
    while (!query.eof()) {
        ApplyFee(runningTotal, query.fieldAsString(QStringLiteral("name")), query.fieldAsInt(QStringLiteral("unit")),
                 offer.fFees, query.fieldAsInt(QStringLiteral("basis")), query.fieldAsDouble(QStringLiteral("amount")),
                 offer.fListPrice, goodsValue);
        query.next();
    }
    query.close();
}

} // namespace

// Fees of one owner with equal sort values are applied by id, so that a percentage of
// the running total never depends on the order the database happens to return.
const QString ZoneFeeQuery = QStringLiteral("SELECT * FROM dbx_zone_has_fee WHERE zone_id = '%d' ORDER BY sort, id;");
const QString TarifFeeQuery = QStringLiteral("SELECT * FROM dbx_tarif_has_fee WHERE tarif_id = '%d' ORDER BY sort, id;");
const QString SpeditionFeeQuery =
    QStringLiteral("SELECT * FROM dbx_spedition_has_fee WHERE spedition_id = '%d' ORDER BY sort, id;");

void ApplyFee(double &runningTotal, const QString &name, int unit, std::vector<TFee> &fees, int basis, double amount,
              double listPrice, double goodsValue)
{
    double value = amount;
    if (unit != 0) {
        switch (basis) {
        case FeeBasisListPrice:
            value = amount * listPrice / 100.0;
            break;
        case FeeBasisGoodsValue:
            value = amount * goodsValue / 100.0;
            break;
        case FeeBasisRunningTotal:
            value = amount * runningTotal / 100.0;
            break;
        default:
            break; // unknown basis: the amount as it stands
        }
    }
    runningTotal += value;
    fees.emplace_back(name, value);
}

bool CalculateShipping(TConnection &db, const TShipment &shipment, std::vector<TOffer> &offers, const QLocale &locale)
{
    if (!shipment.CountryID)
        return false;
    offers.clear();

    const double goodsValue = FromFixed4(shipment.Warenwert);
    const QString listPriceName = UiText(59);

    // Real and volumetric weight depend on the package lines and the formula text alone,
    // not on the zone: each distinct formula is evaluated over the lines once per
    // calculation, and every zone of that formula takes the same two sums.
    struct TSums {
        double real = 0.0;
        double volume = 0.0;
    };
    QHash<QString, TSums> sumsByFormula;

    TQuery zones(db);
    TQuery lookup(db);
    zones.setSql(ZoneQuery, {ZoneColumns, *shipment.CountryID});
    zones.open();
    while (!zones.eof()) {
        double listPrice = 0.0;
        const qint32 zoneId = zones.fieldAsInt(QStringLiteral("ZoneID"));
        const qint32 tarifId = zones.fieldAsInt(QStringLiteral("TarifID"));
        const qint32 speditionId = zones.fieldAsInt(QStringLiteral("SpeditionID"));
        const QString formula = zones.fieldAsString(QStringLiteral("Volumengewicht"));

        auto known = sumsByFormula.constFind(formula);
        if (known == sumsByFormula.cend()) {
            TSums sums;
            TExpressionEval eval(locale);
            SumPackages(shipment, eval, formula, locale, sums.real, sums.volume);
            known = sumsByFormula.insert(formula, sums);
        }
        const double realWeight = known->real;
        const double volumeWeight = known->volume;

        const double chargeable = realWeight > volumeWeight ? realWeight : volumeWeight;
        // A sum that overflowed has no price step at or above it: such a zone gets no
        // offer, like any zone whose steps end below the weight.
        const bool priced = chargeable > 0.0 && std::isfinite(chargeable);
        if (priced) {
            lookup.setSql(PriceQuery, {chargeable, zoneId});
            lookup.open();
            if (!lookup.eof())
                listPrice = lookup.fieldAsDouble(QStringLiteral("preis"));
            lookup.close();
        }
        if (priced && listPrice > 0.0) {
            auto offer = std::make_unique<TOfferData>();
            offer->fListPrice = listPrice;
            offer->fFees.emplace_back(listPriceName, listPrice);
            double runningTotal = listPrice;
            ApplyFees(lookup, ZoneFeeQuery, zoneId, *offer, runningTotal, goodsValue);
            ApplyFees(lookup, TarifFeeQuery, tarifId, *offer, runningTotal, goodsValue);
            ApplyFees(lookup, SpeditionFeeQuery, speditionId, *offer, runningTotal, goodsValue);
            offer->fSpeditionID = speditionId;
            offer->fTarifID = tarifId;
            offer->fZoneID = zoneId;
            offer->fTotal = runningTotal;
            offer->fRealWeight = realWeight;
            offer->fVolumeWeight = volumeWeight;

            // fees that overflow the total leave nothing to show or to sort by
            if (std::isfinite(runningTotal)) {
                TOffer row;
                row.SpeditionName = zones.fieldAsString(QStringLiteral("SpeditionName"));
                row.TarifName = zones.fieldAsString(QStringLiteral("TarifName"));
                row.ZoneName = zones.fieldAsString(QStringLiteral("ZoneName"));
                row.TotalText = FormatAmount(runningTotal, locale);
                row.Data = std::move(offer);
                offers.push_back(std::move(row));
            }
        }
        zones.next();
    }
    zones.close();
    SortOffers(offers, locale);
    return true;
}

QString ExtractAmountText(const QString &text, const QLocale &locale)
{
    const QString decimal = locale.decimalPoint();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9') {
            out += c;
        } else if (QStringView(text).mid(i).startsWith(decimal)) {
            out += decimal;
            i += decimal.size() - 1;
        }
    }
    return out;
}

namespace {

Fixed4 SortValue(const QString &total, const QLocale &locale)
{
    const auto v = ParseNumber(ExtractAmountText(total, locale), locale);
    return v ? ToFixed4(*v) : 0;
}

} // namespace

int CompareOfferTotals(const QString &a, const QString &b, const QLocale &locale)
{
    return SortValue(b, locale) > SortValue(a, locale) ? -1 : 1;
}

void SortOffers(std::vector<TOffer> &offers, const QLocale &locale)
{
    // Read each total once; the comparison itself is the one above.
    std::vector<std::pair<Fixed4, size_t>> keys;
    keys.reserve(offers.size());
    for (size_t i = 0; i < offers.size(); ++i)
        keys.emplace_back(SortValue(offers[i].TotalText, locale), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
    std::vector<TOffer> sorted;
    sorted.reserve(offers.size());
    for (const auto &k : keys)
        sorted.push_back(std::move(offers[k.second]));
    offers = std::move(sorted);
}

} // namespace tarvio
