#pragma once

// The cost calculation: for a consignment (destination country, goods value, up to
// fifteen package lines) every zone serving the country gets an offer with chargeable
// weight, list price and the fees of zone, tariff and carrier, cheapest first.
// GUI-free: the window and the command-line quote feed it plain values.

#include "calc/pricingrules.h"
#include "foundation/numbers.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace tarvio {

class TConnection;

// One line of a cost breakdown.
class TFee {
public:
    TFee() = default;
    TFee(QString name, double value) : fName(std::move(name)), fValue(value) {}
    QString fName;
    double fValue = 0.0;
};

// One package line of a tariff that prices each piece on its own.
struct TLineCharge {
    int fLine = 0;          // 1 to 15
    double fCount = 0.0;    // pieces of the line
    double fWeight = 0.0;   // the weight looked up for one piece
    double fPrice = 0.0;    // the price of one piece
};

// The figures behind one offer row; the cost report is built from it.
class TOfferData {
public:
    std::vector<TFee> fFees; // list price first, then every fee in the order applied
    double fRealWeight = 0.0;
    double fVolumeWeight = 0.0;
    double fTotal = 0.0;
    double fListPrice = 0.0;
    qint32 fSpeditionID = 0;
    qint32 fTarifID = 0;
    qint32 fZoneID = 0;
    // What the tariff's rules made of the consignment: the weight that was looked up
    // (for a tariff that prices each piece, the pieces' weights added up), the number of
    // pieces, the pricing mode, whether the zone's minimum replaced the list price, and
    // for a tariff that prices each piece one entry per package line.
    double fChargedWeight = 0.0;
    double fPieces = 0.0;
    int fPricing = PricingConsignment;
    bool fMinimumApplied = false;
    std::vector<TLineCharge> fLines;

    double ChargeableWeight() const { return fRealWeight > fVolumeWeight ? fRealWeight : fVolumeWeight; }
};

// A row of the offer list: the three names, the total as shown, and the record.
struct TOffer {
    QString SpeditionName;
    QString TarifName;
    QString ZoneName;
    QString TotalText;
    std::unique_ptr<TOfferData> Data;
};

constexpr int PackageRowCount = 15;
constexpr int PackageColumnCount = 5; // count, length, width, height, weight
using TPackageRow = std::array<QString, PackageColumnCount>;

struct TShipment {
    std::optional<qint32> CountryID;       // none: no destination chosen
    Fixed4 Warenwert = 0;                  // goods value, four decimals
    std::array<TPackageRow, PackageRowCount> Rows; // the cell texts as typed
    QDate ShipDate;                        // invalid: today
};

// Fee codes as stored in the fee tables.
enum TFeeBasis { FeeBasisListPrice = 0, FeeBasisGoodsValue = 1, FeeBasisRunningTotal = 2 };

// The fee lists of a zone, its tariff and its carrier, each taking the owner's id: the
// calculation applies them in this order, and so must anything that repeats its totals.
extern const QString ZoneFeeQuery;
extern const QString TarifFeeQuery;
extern const QString SpeditionFeeQuery;

// Computes one fee, adds it to the running total and appends its breakdown line.
// A unit of 0 is a fixed sum, any other unit a percentage of the basis; an unknown
// basis adds the amount as a fixed sum.
void ApplyFee(double &runningTotal, const QString &name, int unit, std::vector<TFee> &fees, int basis, double amount,
              double listPrice, double goodsValue);
// The value ApplyFee adds, the running total being the one before this fee.
double FeeValue(int unit, int basis, double amount, double listPrice, double goodsValue, double runningTotal);

// Why a zone gave no offer or a package line was left out. The keyword of each is fixed
// English for scripts and services; the sentence comes from the text table. New reasons
// go at the end, each with its keyword and its sentence.
enum class TReason {
    // a zone that serves the country but gave no offer
    AboveLargestStep, // the chargeable weight lies above the zone's largest step
    NoPriceList,      // the zone has no price step at all
    NoWeight,         // the chargeable weight is 0 (no usable line, or weights of 0)
    FormulaFailed,    // no weight, and the tariff's formula failed for every usable line
    ZeroPrice,        // the step found carries a price of 0
    WeightTooLarge,   // the chargeable weight is beyond any number
    TotalTooLarge,    // the fees drive the total beyond any number
    // a package line, or the volume of one
    UnreadableNumber, // not a number in the user's format
    EmptyCell,        // a cell left empty (or only blanks)
    NumberTooLarge,   // count × weight is beyond any number
    // a zone left out by its tariff's rules
    TariffNotValid,        // the tariff is not valid on the ship date
    PieceOverWeightLimit,  // a piece weighs more than the tariff takes
    PieceOverSizeLimit,    // a piece is longer or has more girth than the tariff takes
    MeasuresUnreadable,    // a piece's measures do not read, so its size cannot be checked
    PieceAboveLargestStep, // a piece priced on its own lies above the zone's largest step
};

// "above_largest_step", "no_price_list", "no_weight", "formula_failed", "zero_price",
// "weight_too_large", "total_too_large", "unreadable_number", "empty_cell",
// "number_too_large", "tariff_not_valid", "piece_over_weight_limit",
// "piece_over_size_limit", "measures_unreadable", "piece_above_largest_step".
QString ReasonKeyword(TReason reason);

// A package line the calculation did not use as typed.
struct TSkippedLine {
    int fLine = 0;   // 1 to 15
    int fColumn = 0; // the cell that did not read: 0 count, 1 length, 2 width, 3 height, 4 weight
    QString fCell;   // its text as typed
    TReason fReason = TReason::UnreadableNumber;
    // A measure the formula could not read leaves out only the line's volumetric weight:
    // its real weight counted, so the line did enter the calculation.
    bool fRealWeightCounted = false;
};

// "weight '2.5' is not a number" in the active language.
QString SkippedLineReasonText(const TSkippedLine &line);
// "line 2: weight '2.5' is not a number".
QString SkippedLineText(const TSkippedLine &line);

// A zone that serves the country but gave no offer.
struct TNotOffered {
    QString SpeditionName;
    QString TarifName;
    QString ZoneName;
    qint32 fSpeditionID = 0;
    qint32 fTarifID = 0;
    qint32 fZoneID = 0;
    TReason fReason = TReason::NoPriceList;
    double fChargeableWeight = 0.0;
    // AboveLargestStep: the zone's largest step; ZeroPrice: the step that was found.
    double fStepWeight = 0.0;
    // The rules' reasons: the package line, the piece's weight, length or girth and the
    // limit it broke (which of them: fFit), the ship date the tariff is not valid on.
    int fLine = 0;
    double fPieceValue = 0.0;
    double fLimit = 0.0;
    TPieceFit fFit = TPieceFit::Fits;
    QDate fDate;
};

// "chargeable weight 1,200.00 kg is above the largest step 1,000.00 kg" in the active
// language, weights in the locale's display form.
QString NotOfferedReasonText(const TNotOffered &zone, const QLocale &locale = QLocale());

// Everything one calculation found: the offers cheapest first, the package lines it
// left out (ascending by line) and the zones without an offer (in the zones' order).
// The window, the printed page and the command line show this one result.
struct TCalcResult {
    std::vector<TOffer> fOffers;
    std::vector<TSkippedLine> fSkipped;
    std::vector<TNotOffered> fNotOffered;
    // Lines with any text in them, and those of them that entered the calculation
    // (1 to 15, ascending).
    int fFilledLines = 0;
    std::vector<int> fUsedLines;

    // True when a line was skipped or used only in part.
    bool HasSkippedLines() const { return !fSkipped.empty(); }
    // The line left out whole, if `line` was.
    const TSkippedLine *SkippedWhole(int line) const;
};

// "2 of 3 package lines used; line 2: weight '2.5' is not a number"; empty when no
// filled line was left out in whole or in part.
QString LinesUsedSummary(const TCalcResult &result);
QString LinesUsedSummary(int usedLines, int filledLines, const std::vector<TSkippedLine> &skipped);

// Rebuilds `offers` for the shipment and sorts them cheapest first. Returns false and
// leaves `offers` untouched when no country is chosen. Package cells and formulas are
// read with `locale`. A database error propagates as DatabaseError; offers built before
// it stay in `offers`, unsorted. Sends exactly the statements of the classic calculation.
bool CalculateShipping(TConnection &db, const TShipment &shipment, std::vector<TOffer> &offers,
                       const QLocale &locale = QLocale());

// The same calculation, the same offers to the last bit, and besides them the lines it
// left out and the zones without an offer, with their reasons. To name a zone's largest
// step it asks for it once more for each zone whose lookup found no step. Returns false
// and leaves `result` untouched when no country is chosen; after a database error
// `result` holds what was found before it, offers unsorted.
bool CalculateShipping(TConnection &db, const TShipment &shipment, TCalcResult &result,
                       const QLocale &locale = QLocale());

// Keeps only the digits and the locale's decimal separator of a displayed amount.
QString ExtractAmountText(const QString &text, const QLocale &locale = QLocale());

// The offer list's order: by the displayed totals as currency values (four decimals);
// a total that does not read counts as 0. Returns -1 when `a` sorts before `b`, else +1.
int CompareOfferTotals(const QString &a, const QString &b, const QLocale &locale = QLocale());
// The value CompareOfferTotals compares: the total's digits and decimal separator read
// in `locale` and taken to four decimals; 0 for a total that does not read.
Fixed4 OfferSortValue(const QString &total, const QLocale &locale = QLocale());

// Sorts offers by CompareOfferTotals; equal totals keep their order.
void SortOffers(std::vector<TOffer> &offers, const QLocale &locale = QLocale());

} // namespace tarvio
