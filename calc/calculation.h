#pragma once

// The cost calculation: for a consignment (destination country, goods value, up to
// fifteen package lines) every zone serving the country gets an offer with chargeable
// weight, list price and the fees of zone, tariff and carrier, cheapest first.
// GUI-free: the window and the command-line quote feed it plain values.

#include "foundation/numbers.h"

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

// Rebuilds `offers` for the shipment and sorts them cheapest first. Returns false and
// leaves `offers` untouched when no country is chosen. Package cells and formulas are
// read with `locale`. A database error propagates as DatabaseError; offers built before
// it stay in `offers`, unsorted.
bool CalculateShipping(TConnection &db, const TShipment &shipment, std::vector<TOffer> &offers,
                       const QLocale &locale = QLocale());

// Keeps only the digits and the locale's decimal separator of a displayed amount.
QString ExtractAmountText(const QString &text, const QLocale &locale = QLocale());

// The offer list's order: by the displayed totals as currency values (four decimals);
// a total that does not read counts as 0. Returns -1 when `a` sorts before `b`, else +1.
int CompareOfferTotals(const QString &a, const QString &b, const QLocale &locale = QLocale());

// Sorts offers by CompareOfferTotals; equal totals keep their order.
void SortOffers(std::vector<TOffer> &offers, const QLocale &locale = QLocale());

} // namespace tarvio
