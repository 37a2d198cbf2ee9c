#include "calc/calculation.h"

#include "calc/formula.h"
#include "foundation/globals.h"
#include "foundation/uitexts.h"
#include "ratedb/schema.h"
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
// The largest step with its price, for a zone whose prices continue beyond it.
const QString LastStepQuery =
    QStringLiteral("SELECT gewicht, preis FROM dbx_preis WHERE zone_id = '%d' ORDER BY gewicht DESC LIMIT 1");
// The rules' columns, read only from a file that has them all.
const QString TarifRuleColumns = QStringLiteral(
    ", dbx_tarif.pricing AS Pricing, dbx_tarif.round_up AS RoundUp, dbx_tarif.price_per_weight AS PricePerWeight, "
    "dbx_tarif.max_piece_weight AS MaxPieceWeight, dbx_tarif.max_length AS MaxLength, dbx_tarif.max_girth AS "
    "MaxGirth, dbx_tarif.valid_from AS TarifValidFrom, dbx_tarif.valid_to AS TarifValidTo");
const QString ZoneRuleColumns = QStringLiteral(
    ", dbx_zone.min_price AS MinPrice, dbx_zone.extra_weight AS ExtraWeight, dbx_zone.extra_price AS ExtraPrice");
// How many columns ZoneColumns and TarifRuleColumns select.
constexpr int ZoneColumnCount = 7;
constexpr int TarifRuleColumnCount = 8;

// A line that entered the sums: its number, its cells and its count.
struct TReadLine {
    int line = 0;
    const TPackageRow *cells = nullptr;
    double count = 0.0;
    double weight = 0.0; // of one piece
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
        lines.used.push_back({line, &row, *count, *weight});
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
    // per used line, the volumetric weight of one piece; NaN where the formula failed
    std::vector<double> piece;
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
        const bool ok = r.ok() && std::isfinite(lineVolume);
        volume.piece.push_back(ok ? r.value : std::nan(""));
        if (!ok) {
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

// What the fee rules need beside the fee itself.
struct TFeeContext {
    bool rules = false; // the fee table has the rules' columns
    QDate day;
    double pieces = 0.0;
    double chargedWeight = 0.0;
};

// Most rows leave their dates open: only a date that is there is read as text.
QDate ReadDateField(const TQuery &query, int column)
{
    return query.fieldIsEmptyAt(column) ? QDate() : ReadRuleDate(query.fieldAsStringAt(column));
}

// The fee statements' columns by position; the statement texts below fix the order.
enum TFeeColumn {
    FeeName,
    FeeAmount,
    FeeUnit,
    FeeBasis,
    FeeChargePer,
    FeeMinAmount,
    FeeMaxAmount,
    FeeValidFrom,
    FeeValidTo
};

TFeeRules ReadFeeRules(const TQuery &query)
{
    TFeeRules rules;
    rules.chargePer = query.fieldAsIntAt(FeeChargePer);
    rules.minAmount = query.fieldAsDoubleAt(FeeMinAmount);
    rules.maxAmount = query.fieldAsDoubleAt(FeeMaxAmount);
    rules.validFrom = ReadDateField(query, FeeValidFrom);
    rules.validTo = ReadDateField(query, FeeValidTo);
    return rules;
}

void ApplyFees(TQuery &query, const QString &tmpl, qint32 owner, TOfferData &offer, double &runningTotal,
               double goodsValue, const TFeeContext &context)
{
    query.setSql(tmpl, {owner});
    query.open();
    while (!query.eof()) {
        const int unit = query.fieldAsIntAt(FeeUnit);
        const int basis = query.fieldAsIntAt(FeeBasis);
        const double amount = query.fieldAsDoubleAt(FeeAmount);
        const QString name = query.fieldAsStringAt(FeeName);
        if (!context.rules) {
            ApplyFee(runningTotal, name, unit, offer.fFees, basis, amount, offer.fListPrice, goodsValue);
        } else {
            const TFeeRules rules = ReadFeeRules(query);
            // a fee outside its dates is not charged and gets no line
            if (ValidOn(rules.validFrom, rules.validTo, context.day)) {
                double value = FeeValue(unit, basis, amount, offer.fListPrice, goodsValue, runningTotal);
                const bool fixedSum = unit == 0 || basis < FeeBasisListPrice || basis > FeeBasisRunningTotal;
                value = ChargedFee(value, fixedSum, rules, context.pieces, context.chargedWeight);
                runningTotal += value;
                offer.fFees.emplace_back(name, value);
            }
        }
        query.next();
    }
    query.close();
}

} // namespace

// Fees of one owner with equal sort values are applied by id, so that a percentage of
// the running total never depends on the order the database happens to return.
// Only the columns the calculation reads: every further column of a fee row is carried
// through the sort for each of the thousands of fees of a large catalogue.
const QString ZoneFeeQuery =
    QStringLiteral("SELECT name, amount, unit, basis FROM dbx_zone_has_fee WHERE zone_id = '%d' ORDER BY sort, id;");
const QString TarifFeeQuery =
    QStringLiteral("SELECT name, amount, unit, basis FROM dbx_tarif_has_fee WHERE tarif_id = '%d' ORDER BY sort, id;");
const QString SpeditionFeeQuery = QStringLiteral(
    "SELECT name, amount, unit, basis FROM dbx_spedition_has_fee WHERE spedition_id = '%d' ORDER BY sort, id;");

namespace {

// The same lists with the rules' columns, for a fee table that has them.
const QString FeeRuleColumns =
    QStringLiteral("name, amount, unit, basis, charge_per, min_amount, max_amount, valid_from, valid_to FROM");
QString WithRuleColumns(const QString &query)
{
    QString rules = query;
    return rules.replace(QStringLiteral("name, amount, unit, basis FROM"), FeeRuleColumns);
}
const QString ZoneFeeRuleQuery = WithRuleColumns(ZoneFeeQuery);
const QString TarifFeeRuleQuery = WithRuleColumns(TarifFeeQuery);
const QString SpeditionFeeRuleQuery = WithRuleColumns(SpeditionFeeQuery);

} // namespace

double FeeValue(int unit, int basis, double amount, double listPrice, double goodsValue, double runningTotal)
{
    if (unit == 0)
        return amount;
    switch (basis) {
    case FeeBasisListPrice:
        return amount * listPrice / 100.0;
    case FeeBasisGoodsValue:
        return amount * goodsValue / 100.0;
    case FeeBasisRunningTotal:
        return amount * runningTotal / 100.0;
    default:
        return amount; // unknown basis: the amount as it stands
    }
}

void ApplyFee(double &runningTotal, const QString &name, int unit, std::vector<TFee> &fees, int basis, double amount,
              double listPrice, double goodsValue)
{
    const double value = FeeValue(unit, basis, amount, listPrice, goodsValue, runningTotal);
    runningTotal += value;
    fees.emplace_back(name, value);
}

namespace {

// The one calculation behind both entry points. Without `result` it sends exactly the
// classic statements and gathers no reasons; the tariffs' rules add statements only
// where a rule asks for them (a price per piece, a price beyond the largest step).
void Calculate(TConnection &db, const TShipment &shipment, const QLocale &locale, std::vector<TOffer> &offers,
               TCalcResult *result)
{
    using namespace Qt::Literals::StringLiterals;
    const double goodsValue = FromFixed4(shipment.Warenwert);
    const QString listPriceName = UiText(59);
    const QString minimumName = UiText(700);
    const TPackageLines lines = ReadPackageLines(shipment, locale, result);
    const QDate day = shipment.ShipDate.isValid() ? shipment.ShipDate : QDate::currentDate();

    // An older file lacks the rules' columns: it is priced as if they held their defaults.
    const bool tarifRules = HasOptionalColumns(db, "dbx_tarif"_L1);
    const bool zoneRules = HasOptionalColumns(db, "dbx_zone"_L1);
    const bool zoneFeeRules = HasOptionalColumns(db, "dbx_zone_has_fee"_L1);
    const bool tarifFeeRules = HasOptionalColumns(db, "dbx_tarif_has_fee"_L1);
    const bool speditionFeeRules = HasOptionalColumns(db, "dbx_spedition_has_fee"_L1);

    double pieces = 0.0;
    for (const TReadLine &line : lines.used)
        pieces += line.count;
    // the measures of each used line, read when a tariff limits the size
    std::vector<std::array<std::optional<double>, 3>> measures;
    auto measuresOf = [&](size_t i) -> const std::array<std::optional<double>, 3> & {
        if (measures.empty())
            for (const TReadLine &line : lines.used)
                measures.push_back({ParseNumber((*line.cells)[1], locale), ParseNumber((*line.cells)[2], locale),
                                    ParseNumber((*line.cells)[3], locale)});
        return measures[i];
    };

    // The volumetric weight depends on the package lines and the formula text alone,
    // not on the zone: each distinct formula is evaluated over the lines once per
    // calculation, and every zone of that formula takes the same sum.
    struct TFormulaWeights {
        TVolume volume;
        std::optional<qint64> lookedUp; // the chargeable weight as the lookup rounds it
    };
    QHash<QString, TFormulaWeights> volumeByFormula;

    TQuery zones(db);
    TQuery lookup(db);
    QString columns = ZoneColumns;
    if (tarifRules)
        columns += TarifRuleColumns;
    if (zoneRules)
        columns += ZoneRuleColumns;
    zones.setSql(ZoneQuery, {columns, *shipment.CountryID});
    zones.open();
    while (!zones.eof()) {
        const qint32 zoneId = zones.fieldAsInt(QStringLiteral("ZoneID"));
        const qint32 tarifId = zones.fieldAsInt(QStringLiteral("TarifID"));
        const qint32 speditionId = zones.fieldAsInt(QStringLiteral("SpeditionID"));
        const QString formula = zones.fieldAsString(QStringLiteral("Volumengewicht"));

        auto known = volumeByFormula.find(formula);
        if (known == volumeByFormula.end()) {
            TExpressionEval eval(locale);
            known = volumeByFormula.insert(formula, {SumVolume(lines, eval, formula, result), std::nullopt});
        }
        const TVolume &volume = known->volume;
        const double realWeight = lines.realWeight;
        const double volumeWeight = volume.weight;

        // the rules' columns by position, in the order of TarifRuleColumns and ZoneRuleColumns
        TTarifRules tarif;
        if (tarifRules) {
            int c = ZoneColumnCount;
            tarif.pricing = zones.fieldAsIntAt(c++);
            tarif.roundUp = zones.fieldAsDoubleAt(c++);
            tarif.pricePerWeight = zones.fieldAsIntAt(c++) == 1;
            tarif.maxPieceWeight = zones.fieldAsDoubleAt(c++);
            tarif.maxLength = zones.fieldAsDoubleAt(c++);
            tarif.maxGirth = zones.fieldAsDoubleAt(c++);
            tarif.validFrom = ReadDateField(zones, c++);
            tarif.validTo = ReadDateField(zones, c++);
        }
        TZoneRules zone;
        if (zoneRules) {
            int c = ZoneColumnCount + (tarifRules ? TarifRuleColumnCount : 0);
            zone.minPrice = zones.fieldAsDoubleAt(c++);
            zone.extraWeight = zones.fieldAsDoubleAt(c++);
            zone.extraPrice = zones.fieldAsDoubleAt(c++);
        }
        const int pricing = tarif.Pricing();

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
        // only to name the reason: the zone's largest step, or none at all
        auto aboveLargestStep = [&](TReason above) {
            if (!result)
                return;
            lookup.setSql(LargestStepQuery, {zoneId});
            lookup.open();
            const bool any = !lookup.eof() && !lookup.fieldIsNull(QStringLiteral("largest"));
            missing.fStepWeight = any ? lookup.fieldAsDouble(QStringLiteral("largest")) : 0.0;
            lookup.close();
            notOffered(any ? above : TReason::NoPriceList);
        };

        // The price of one weight in hundredths: the smallest step at or above it, or
        // beyond the largest step where the zone continues.
        struct TStep {
            bool found = false;
            double price = 0.0;
            double stepWeight = 0.0;
        };
        auto priceOf = [&](qint64 h) {
            TStep step;
            lookup.setSql(PriceQuery, {double(h) / 100.0, zoneId});
            lookup.open();
            if (!lookup.eof()) {
                step.found = true;
                step.stepWeight = lookup.fieldAsDouble(QStringLiteral("gewicht"));
                step.price = StepPrice(lookup.fieldAsDouble(QStringLiteral("preis")), h, tarif.pricePerWeight);
            }
            lookup.close();
            if (!step.found && zone.Continues() && !tarif.pricePerWeight) {
                lookup.setSql(LastStepQuery, {zoneId});
                lookup.open();
                if (!lookup.eof()) {
                    const auto largest = ToHundredths(lookup.fieldAsDouble(QStringLiteral("gewicht")));
                    const auto price =
                        largest ? ContinuationPrice(h, *largest, lookup.fieldAsDouble(QStringLiteral("preis")), zone)
                                : std::nullopt;
                    if (price) {
                        step.found = true;
                        step.price = *price;
                        step.stepWeight = double(h) / 100.0;
                    }
                }
                lookup.close();
            }
            return step;
        };

        const double chargeable = realWeight > volumeWeight ? realWeight : volumeWeight;
        missing.fChargeableWeight = chargeable;
        // the zone's price before the minimum; 0 while none was found
        double listPrice = 0.0;
        double chargedWeight = 0.0;
        std::vector<TLineCharge> charges;
        bool priced = false;

        // the rated weight of one piece of a used line: the greater of real and volumetric
        auto rated = [&](size_t i) {
            const double v = volume.piece[i];
            const double w = lines.used[i].weight;
            return std::isnan(v) || w > v ? w : v;
        };

        bool usable = ValidOn(tarif.validFrom, tarif.validTo, day);
        if (!usable) {
            missing.fDate = day;
            notOffered(TReason::TariffNotValid);
        }
        if (usable && (tarif.maxPieceWeight > 0.0 || tarif.HasSizeLimit())) {
            for (size_t i = 0; usable && i < lines.used.size(); ++i) {
                const auto &m = measuresOf(i);
                const TPieceCheck check = CheckPiece(tarif, lines.used[i].weight, m[0], m[1], m[2]);
                if (check.fit == TPieceFit::Fits)
                    continue;
                usable = false;
                missing.fLine = lines.used[i].line;
                missing.fPieceValue = check.value;
                missing.fLimit = check.limit;
                missing.fFit = check.fit;
                notOffered(check.fit == TPieceFit::OverWeight           ? TReason::PieceOverWeightLimit
                           : check.fit == TPieceFit::MeasuresUnreadable ? TReason::MeasuresUnreadable
                                                                        : TReason::PieceOverSizeLimit);
            }
        }

        if (!usable) {
            // left out by the tariff's rules
        } else if (pricing == PricingConsignment) {
            // A sum that overflowed has no price step at or above it: such a zone gets no
            // offer, like any zone whose steps end below the weight.
            if (!(chargeable > 0.0 && std::isfinite(chargeable))) {
                if (!std::isfinite(chargeable))
                    notOffered(TReason::WeightTooLarge);
                else if (!lines.used.empty() && volume.failures == int(lines.used.size()))
                    notOffered(TReason::FormulaFailed);
                else
                    notOffered(TReason::NoWeight);
            } else if (tarif.roundUp > 0.0 || tarif.pricePerWeight || zone.Continues()) {
                const std::optional<qint64> h = RuleWeight(chargeable, tarif.roundUp);
                if (!h) {
                    notOffered(TReason::WeightTooLarge);
                } else {
                    const TStep step = priceOf(*h);
                    missing.fChargeableWeight = double(*h) / 100.0;
                    missing.fStepWeight = step.stepWeight;
                    if (step.found) {
                        priced = true;
                        listPrice = step.price;
                        chargedWeight = double(*h) / 100.0;
                    } else {
                        aboveLargestStep(TReason::AboveLargestStep);
                    }
                }
            } else {
                // no rule touches the weight: looked up exactly as it always was
                lookup.setSql(PriceQuery, {chargeable, zoneId});
                lookup.open();
                if (!lookup.eof()) {
                    priced = true;
                    listPrice = lookup.fieldAsDouble(QStringLiteral("preis"));
                    missing.fStepWeight = lookup.fieldAsDouble(QStringLiteral("gewicht"));
                }
                lookup.close();
                if (priced) {
                    if (!known->lookedUp)
                        known->lookedUp = ToHundredths(chargeable);
                    chargedWeight = known->lookedUp ? double(*known->lookedUp) / 100.0 : chargeable;
                } else {
                    aboveLargestStep(TReason::AboveLargestStep);
                }
            }
        } else {
            // Each piece rated on its own: its real weight against its own volumetric
            // weight, to hundredths and rounded up on its own.
            double raw = 0.0;
            for (size_t i = 0; i < lines.used.size(); ++i)
                raw += lines.used[i].count * rated(i);
            if (!std::isfinite(raw)) {
                notOffered(TReason::WeightTooLarge);
            } else if (!(raw > 0.0)) {
                notOffered(TReason::NoWeight);
            } else if (pricing == PricingRatedPieces) {
                double sum = 0.0;
                bool counted = true;
                for (size_t i = 0; i < lines.used.size(); ++i) {
                    const std::optional<qint64> h = RuleWeight(rated(i), tarif.roundUp);
                    counted = counted && h.has_value();
                    if (h)
                        sum += lines.used[i].count * (double(*h) / 100.0);
                }
                const std::optional<qint64> h = counted ? ToHundredths(sum) : std::nullopt;
                if (!h || *h <= 0) {
                    notOffered(h ? TReason::NoWeight : TReason::WeightTooLarge);
                } else {
                    const TStep step = priceOf(*h);
                    missing.fChargeableWeight = double(*h) / 100.0;
                    missing.fStepWeight = step.stepWeight;
                    if (step.found) {
                        priced = true;
                        listPrice = step.price;
                        chargedWeight = double(*h) / 100.0;
                    } else {
                        aboveLargestStep(TReason::AboveLargestStep);
                    }
                }
            } else {
                // each piece priced on its own: a piece above every step leaves the zone out
                std::vector<std::pair<qint64, TStep>> steps;
                priced = true;
                for (size_t i = 0; priced && i < lines.used.size(); ++i) {
                    const double r = rated(i);
                    if (!(r > 0.0))
                        continue;
                    const std::optional<qint64> h = RuleWeight(r, tarif.roundUp);
                    if (!h) {
                        priced = false;
                        notOffered(TReason::WeightTooLarge);
                        break;
                    }
                    auto it = std::find_if(steps.begin(), steps.end(), [&](const auto &k) { return k.first == *h; });
                    if (it == steps.end())
                        it = steps.insert(steps.end(), {*h, priceOf(*h)});
                    const TStep &step = it->second;
                    if (!step.found) {
                        priced = false;
                        missing.fLine = lines.used[i].line;
                        missing.fPieceValue = double(*h) / 100.0;
                        missing.fChargeableWeight = double(*h) / 100.0;
                        aboveLargestStep(TReason::PieceAboveLargestStep);
                        break;
                    }
                    const double count = lines.used[i].count;
                    charges.push_back({lines.used[i].line, count, double(*h) / 100.0, step.price});
                    listPrice += count * step.price;
                    chargedWeight += count * (double(*h) / 100.0);
                    missing.fStepWeight = step.stepWeight;
                }
                missing.fChargeableWeight = chargedWeight;
            }
        }

        if (!priced) {
            // the reason is noted
        } else if (!(listPrice > 0.0)) {
            notOffered(TReason::ZeroPrice);
        } else {
            bool raised = false;
            listPrice = ApplyMinimum(listPrice, zone.minPrice, raised);
            auto offer = std::make_unique<TOfferData>();
            offer->fListPrice = listPrice;
            offer->fFees.emplace_back(raised ? minimumName : listPriceName, listPrice);
            offer->fChargedWeight = chargedWeight;
            offer->fPieces = pieces;
            offer->fPricing = pricing;
            offer->fMinimumApplied = raised;
            offer->fLines = std::move(charges);
            double runningTotal = listPrice;
            TFeeContext context{false, day, pieces, chargedWeight};
            context.rules = zoneFeeRules;
            ApplyFees(lookup, zoneFeeRules ? ZoneFeeRuleQuery : ZoneFeeQuery, zoneId, *offer, runningTotal,
                      goodsValue, context);
            context.rules = tarifFeeRules;
            ApplyFees(lookup, tarifFeeRules ? TarifFeeRuleQuery : TarifFeeQuery, tarifId, *offer, runningTotal,
                      goodsValue, context);
            context.rules = speditionFeeRules;
            ApplyFees(lookup, speditionFeeRules ? SpeditionFeeRuleQuery : SpeditionFeeQuery, speditionId, *offer,
                      runningTotal, goodsValue, context);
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
    case TReason::TariffNotValid:
        return QStringLiteral("tariff_not_valid");
    case TReason::PieceOverWeightLimit:
        return QStringLiteral("piece_over_weight_limit");
    case TReason::PieceOverSizeLimit:
        return QStringLiteral("piece_over_size_limit");
    case TReason::MeasuresUnreadable:
        return QStringLiteral("measures_unreadable");
    case TReason::PieceAboveLargestStep:
        return QStringLiteral("piece_above_largest_step");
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

QString LengthText(double length, const QLocale &locale)
{
    return FormatAmount(length, locale) + u' ' + UnitDimension;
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
    case TReason::TariffNotValid:
        return FillTemplate(UiText(701), locale.toString(zone.fDate, QLocale::ShortFormat));
    case TReason::PieceOverWeightLimit:
        return FillTemplate(UiText(702), QStringList{QString::number(zone.fLine), WeightText(zone.fPieceValue, locale),
                                                     WeightText(zone.fLimit, locale)});
    case TReason::PieceOverSizeLimit:
        return FillTemplate(UiText(zone.fFit == TPieceFit::OverGirth ? 704 : 703),
                            QStringList{QString::number(zone.fLine), LengthText(zone.fPieceValue, locale),
                                        LengthText(zone.fLimit, locale)});
    case TReason::MeasuresUnreadable:
        return FillTemplate(UiText(705), QString::number(zone.fLine));
    case TReason::PieceAboveLargestStep:
        return FillTemplate(UiText(706), QStringList{QString::number(zone.fLine), WeightText(zone.fPieceValue, locale),
                                                     WeightText(zone.fStepWeight, locale)});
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

// The value of an amount text of digits, at most one decimal point and up to four
// decimals, as a whole number of ten-thousandths; none for any other text. Up to eleven
// digits before the point the number has at most fifteen significant digits, which a
// double holds exactly enough that reading and rounding it to four decimals gives this
// same whole number: the short way to what the locale's reader and ToFixed4 give.
std::optional<Fixed4> PlainAmount(QStringView text, QStringView decimal)
{
    // stop at a digit too many, before the number could overflow
    Fixed4 whole = 0;
    int digits = 0;
    qsizetype i = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        if (++digits > 11)
            return std::nullopt;
        whole = whole * 10 + (text[i].unicode() - u'0');
    }
    if (digits == 0)
        return std::nullopt;
    Fixed4 fraction = 0;
    int places = 0;
    if (i < text.size()) {
        if (!text.mid(i).startsWith(decimal))
            return std::nullopt;
        for (i += decimal.size(); i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            if (++places > 4)
                return std::nullopt;
            fraction = fraction * 10 + (text[i].unicode() - u'0');
        }
        if (places == 0 || i != text.size())
            return std::nullopt;
    }
    for (int p = places; p < 4; ++p)
        fraction *= 10;
    return whole * Fixed4Scale + fraction;
}

} // namespace

Fixed4 OfferSortValue(const QString &total, const QLocale &locale)
{
    const QString text = ExtractAmountText(total, locale);
    // the totals of a calculation are plain amounts: read them without the locale's
    // reader, which costs more than the rest of the sort
    if (locale.zeroDigit() == u"0")
        if (const auto plain = PlainAmount(text, locale.decimalPoint()))
            return *plain;
    const auto v = ParseNumber(text, locale);
    return v ? ToFixed4(*v) : 0;
}

int CompareOfferTotals(const QString &a, const QString &b, const QLocale &locale)
{
    return OfferSortValue(b, locale) > OfferSortValue(a, locale) ? -1 : 1;
}

void SortOffers(std::vector<TOffer> &offers, const QLocale &locale)
{
    // Read each total once; the comparison itself is the one above.
    std::vector<std::pair<Fixed4, size_t>> keys;
    keys.reserve(offers.size());
    for (size_t i = 0; i < offers.size(); ++i)
        keys.emplace_back(OfferSortValue(offers[i].TotalText, locale), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
    std::vector<TOffer> sorted;
    sorted.reserve(offers.size());
    for (const auto &k : keys)
        sorted.push_back(std::move(offers[k.second]));
    offers = std::move(sorted);
}


} // namespace tarvio
