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

const QString LargestStepQuery =
    QStringLiteral("SELECT MAX(gewicht) AS largest FROM dbx_preis WHERE zone_id = '%d'");

// A line that entered the sums: its number, its cells and its count.
struct TReadLine {
    int line = 0;
    const TPackageRow *cells = nullptr;
    double count = 0.0;
};

// The package lines as the calculation reads them, whatever the formula: a line is
// used unless a cell is empty, its count or weight does not read, or count × weight is
// not a finite number (a line beyond any number cannot take the other lines' offers
// with it). A cell of blanks counts as filled but does not read.
struct TPackageLines {
    std::vector<TReadLine> used;
    double realWeight = 0.0;
};

TPackageLines ReadPackageLines(const TShipment &shipment, const QLocale &locale, TCalcResult *result)
{
    TPackageLines lines;
    auto skip = [&](int line, int column, const QString &cell, TReason reason) {
        if (result)
            result->fSkipped.push_back({line, column, cell, reason, false});
    };
    // a cell that holds nothing readable is empty to the user, blanks or not
    auto unread = [](const QString &cell) {
        return cell.trimmed().isEmpty() ? TReason::EmptyCell : TReason::UnreadableNumber;
    };
    for (int i = 0; i < PackageRowCount; ++i) {
        const TPackageRow &row = shipment.Rows[size_t(i)];
        const int line = i + 1;
        if (std::all_of(row.begin(), row.end(), [](const QString &cell) { return cell.trimmed().isEmpty(); }))
            continue;
        if (result)
            ++result->fFilledLines;
        const auto empty = std::find_if(row.begin(), row.end(), [](const QString &cell) { return cell.isEmpty(); });
        if (empty != row.end()) {
            skip(line, int(empty - row.begin()), QString(), TReason::EmptyCell);
            continue;
        }
        const auto count = ParseNumber(row[0], locale);
        if (!count) {
            skip(line, 0, row[0], unread(row[0]));
            continue;
        }
        const auto weight = ParseNumber(row[4], locale);
        if (!weight) {
            skip(line, 4, row[4], unread(row[4]));
            continue;
        }
        const double lineWeight = *count * *weight;
        if (!std::isfinite(lineWeight)) {
            skip(line, 4, row[4], TReason::NumberTooLarge);
            continue;
        }
        lines.realWeight += lineWeight;
        lines.used.push_back({line, &row, *count});
        if (result)
            result->fUsedLines.push_back(line);
    }
    return lines;
}

// The grid column of a formula variable, -1 for a name that is not a measure.
int MeasureColumn(const QString &variable)
{
    const QString v = variable.trimmed().toUpper();
    if (v == u"L")
        return 1;
    if (v == u"B" || v == u"W")
        return 2;
    if (v == u"H")
        return 3;
    return -1;
}

// The volumetric weight of the used lines by one formula. A line whose formula fails or
// gives a volume that is not finite keeps its real weight and adds no volume; a measure
// the formula could not read is noted once per line and cell.
struct TVolume {
    double weight = 0.0;
    int failures = 0;
};

TVolume SumVolume(const TPackageLines &lines, TExpressionEval &eval, const QString &formula, TCalcResult *result)
{
    TVolume volume;
    for (const TReadLine &line : lines.used) {
        const TPackageRow &row = *line.cells;
        eval.setExpression(formula);
        eval.clearVariables();
        eval.addVariable(QStringLiteral("L=") + row[1]);
        eval.addVariable(QStringLiteral("B=") + row[2]);
        eval.addVariable(QStringLiteral("W=") + row[2]);
        eval.addVariable(QStringLiteral("H=") + row[3]);
        const TEvalResult r = eval.result();
        const double lineVolume = line.count * r.value;
        if (!r.ok() || !std::isfinite(lineVolume)) {
            ++volume.failures;
            const int column = r.error == TEvalError::BadValue ? MeasureColumn(r.variable) : -1;
            if (result && column > 0) {
                const bool known = std::any_of(result->fSkipped.begin(), result->fSkipped.end(), [&](const auto &s) {
                    return s.fLine == line.line && s.fColumn == column;
                });
                if (!known)
                    result->fSkipped.push_back({line.line, column, row[size_t(column)],
                                                row[size_t(column)].trimmed().isEmpty() ? TReason::EmptyCell
                                                                                        : TReason::UnreadableNumber,
                                                true});
            }
            continue;
        }
        volume.weight += lineVolume;
    }
    return volume;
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

namespace {

// The one calculation behind both entry points. Without `result` it sends exactly the
// classic statements and gathers no reasons.
void Calculate(TConnection &db, const TShipment &shipment, const QLocale &locale, std::vector<TOffer> &offers,
               TCalcResult *result)
{
    const double goodsValue = FromFixed4(shipment.Warenwert);
    const QString listPriceName = UiText(59);
    const TPackageLines lines = ReadPackageLines(shipment, locale, result);

    // The volumetric weight depends on the package lines and the formula text alone,
    // not on the zone: each distinct formula is evaluated over the lines once per
    // calculation, and every zone of that formula takes the same sum.
    QHash<QString, TVolume> volumeByFormula;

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

        auto known = volumeByFormula.constFind(formula);
        if (known == volumeByFormula.cend()) {
            TExpressionEval eval(locale);
            known = volumeByFormula.insert(formula, SumVolume(lines, eval, formula, result));
        }
        const double realWeight = lines.realWeight;
        const double volumeWeight = known->weight;

        TNotOffered missing;
        auto notOffered = [&](TReason reason) {
            if (!result)
                return;
            missing.SpeditionName = zones.fieldAsString(QStringLiteral("SpeditionName"));
            missing.TarifName = zones.fieldAsString(QStringLiteral("TarifName"));
            missing.ZoneName = zones.fieldAsString(QStringLiteral("ZoneName"));
            missing.fSpeditionID = speditionId;
            missing.fTarifID = tarifId;
            missing.fZoneID = zoneId;
            missing.fReason = reason;
            result->fNotOffered.push_back(missing);
        };

        const double chargeable = realWeight > volumeWeight ? realWeight : volumeWeight;
        missing.fChargeableWeight = chargeable;
        // A sum that overflowed has no price step at or above it: such a zone gets no
        // offer, like any zone whose steps end below the weight.
        const bool priced = chargeable > 0.0 && std::isfinite(chargeable);
        bool stepFound = false;
        if (priced) {
            lookup.setSql(PriceQuery, {chargeable, zoneId});
            lookup.open();
            stepFound = !lookup.eof();
            if (stepFound) {
                listPrice = lookup.fieldAsDouble(QStringLiteral("preis"));
                missing.fStepWeight = lookup.fieldAsDouble(QStringLiteral("gewicht"));
            }
            lookup.close();
        }
        if (!priced) {
            if (!std::isfinite(chargeable))
                notOffered(TReason::WeightTooLarge);
            else if (!lines.used.empty() && known->failures == int(lines.used.size()))
                notOffered(TReason::FormulaFailed);
            else
                notOffered(TReason::NoWeight);
        } else if (!stepFound) {
            if (result) {
                // only to name the reason: the largest step, or none at all
                lookup.setSql(LargestStepQuery, {zoneId});
                lookup.open();
                const bool any = !lookup.eof() && !lookup.fieldIsNull(QStringLiteral("largest"));
                missing.fStepWeight = any ? lookup.fieldAsDouble(QStringLiteral("largest")) : 0.0;
                lookup.close();
                notOffered(any ? TReason::AboveLargestStep : TReason::NoPriceList);
            }
        } else if (!(listPrice > 0.0)) {
            notOffered(TReason::ZeroPrice);
        } else {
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
            } else {
                notOffered(TReason::TotalTooLarge);
            }
        }
        zones.next();
    }
    zones.close();
    SortOffers(offers, locale);
    if (result)
        std::stable_sort(result->fSkipped.begin(), result->fSkipped.end(),
                         [](const TSkippedLine &a, const TSkippedLine &b) {
                             return a.fLine != b.fLine ? a.fLine < b.fLine : a.fColumn < b.fColumn;
                         });
}

} // namespace

bool CalculateShipping(TConnection &db, const TShipment &shipment, std::vector<TOffer> &offers, const QLocale &locale)
{
    if (!shipment.CountryID)
        return false;
    offers.clear();
    Calculate(db, shipment, locale, offers, nullptr);
    return true;
}

bool CalculateShipping(TConnection &db, const TShipment &shipment, TCalcResult &result, const QLocale &locale)
{
    if (!shipment.CountryID)
        return false;
    result = TCalcResult();
    Calculate(db, shipment, locale, result.fOffers, &result);
    return true;
}

QString ReasonKeyword(TReason reason)
{
    switch (reason) {
    case TReason::AboveLargestStep:
        return QStringLiteral("above_largest_step");
    case TReason::NoPriceList:
        return QStringLiteral("no_price_list");
    case TReason::NoWeight:
        return QStringLiteral("no_weight");
    case TReason::FormulaFailed:
        return QStringLiteral("formula_failed");
    case TReason::ZeroPrice:
        return QStringLiteral("zero_price");
    case TReason::WeightTooLarge:
        return QStringLiteral("weight_too_large");
    case TReason::TotalTooLarge:
        return QStringLiteral("total_too_large");
    case TReason::UnreadableNumber:
        return QStringLiteral("unreadable_number");
    case TReason::EmptyCell:
        return QStringLiteral("empty_cell");
    case TReason::NumberTooLarge:
        return QStringLiteral("number_too_large");
    }
    return QString();
}

namespace {

// The cells' names inside a sentence: count, length, width, height, weight.
constexpr int CellNameTexts[PackageColumnCount] = {300, 301, 302, 303, 304};

QString WeightText(double weight, const QLocale &locale)
{
    return FormatAmount(weight, locale) + u' ' + UnitWeight;
}

} // namespace

QString SkippedLineReasonText(const TSkippedLine &line)
{
    const QString cell = UiText(CellNameTexts[std::clamp(line.fColumn, 0, PackageColumnCount - 1)]);
    QString text;
    switch (line.fReason) {
    case TReason::EmptyCell:
        text = FillTemplate(UiText(306), cell);
        break;
    case TReason::NumberTooLarge:
        text = UiText(307);
        break;
    default:
        text = FillTemplate(UiText(305), QStringList{cell, line.fCell.trimmed()});
        break;
    }
    return line.fRealWeightCounted ? FillTemplate(UiText(309), text) : text;
}

QString SkippedLineText(const TSkippedLine &line)
{
    return FillTemplate(UiText(308), QStringList{QString::number(line.fLine), SkippedLineReasonText(line)});
}

QString NotOfferedReasonText(const TNotOffered &zone, const QLocale &locale)
{
    switch (zone.fReason) {
    case TReason::AboveLargestStep:
        return FillTemplate(UiText(313), QStringList{WeightText(zone.fChargeableWeight, locale),
                                                     WeightText(zone.fStepWeight, locale)});
    case TReason::NoPriceList:
        return UiText(314);
    case TReason::NoWeight:
        return UiText(315);
    case TReason::FormulaFailed:
        return UiText(316);
    case TReason::ZeroPrice:
        return FillTemplate(UiText(317), WeightText(zone.fStepWeight, locale));
    case TReason::WeightTooLarge:
        return UiText(318);
    case TReason::TotalTooLarge:
        return UiText(319);
    default:
        return ReasonKeyword(zone.fReason);
    }
}

const TSkippedLine *TCalcResult::SkippedWhole(int line) const
{
    for (const TSkippedLine &s : fSkipped)
        if (s.fLine == line && !s.fRealWeightCounted)
            return &s;
    return nullptr;
}

QString LinesUsedSummary(const TCalcResult &result)
{
    return LinesUsedSummary(int(result.fUsedLines.size()), result.fFilledLines, result.fSkipped);
}

QString LinesUsedSummary(int usedLines, int filledLines, const std::vector<TSkippedLine> &skipped)
{
    if (skipped.empty())
        return QString();
    QStringList parts{FillTemplate(UiText(310), QStringList{QString::number(usedLines), QString::number(filledLines)})};
    for (const TSkippedLine &line : skipped)
        parts << SkippedLineText(line);
    return parts.join(QStringLiteral("; "));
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
