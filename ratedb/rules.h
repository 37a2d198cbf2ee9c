#pragma once

// The columns of the optional pricing rules of tariffs, zones and fees: their records,
// and their reads and writes as the editors use them. A file from before the rules lacks
// them (HasOptionalColumns): neither read nor write them there. What the rules do to a
// price is the calculation's (calc/pricingrules.h).

#include <QDate>
#include <QString>

namespace tarvio {

class TQuery;

// How a tariff prices a consignment of several pieces.
enum TPricing {
    PricingConsignment = 0, // the consignment as a whole: real sum against volumetric sum
    PricingRatedPieces = 1, // each piece rated on its own, the rated weights added, one price
    PricingEachPiece = 2,   // each piece priced on its own, the prices added
};

struct TTarifRules {
    int pricing = PricingConsignment; // any other value prices the consignment as a whole
    double roundUp = 0.0;             // the weight looked up is raised to a multiple of this
    bool pricePerWeight = false;      // the price found is per weight unit
    double maxPieceWeight = 0.0;      // 0: no limit
    double maxLength = 0.0;           // longest side; 0: no limit
    double maxGirth = 0.0;            // longest side + 2 × the other two; 0: no limit
    QDate validFrom;                  // invalid: open
    QDate validTo;

    int Pricing() const { return pricing == PricingRatedPieces || pricing == PricingEachPiece ? pricing : 0; }
    bool HasSizeLimit() const { return maxLength > 0.0 || maxGirth > 0.0; }
    bool operator==(const TTarifRules &) const = default;
};

struct TZoneRules {
    double minPrice = 0.0;    // 0: no minimum
    double extraWeight = 0.0; // beyond the largest step: extraPrice for each started extraWeight
    double extraPrice = 0.0;

    bool Continues() const { return extraWeight > 0.0 && extraPrice > 0.0; }
    bool operator==(const TZoneRules &) const = default;
};

// How a fixed-sum fee is multiplied.
enum TChargePer { ChargeOnce = 0, ChargePerPiece = 1, ChargePerWeight = 2 };

struct TFeeRules {
    int chargePer = ChargeOnce;
    double minAmount = 0.0; // 0: no floor
    double maxAmount = 0.0; // 0: no cap
    QDate validFrom;
    QDate validTo;
    bool operator==(const TFeeRules &) const = default;
};

// A date of a rule as stored ("YYYY-MM-DD"); anything else, the empty text too, is open.
QDate ReadRuleDate(const QString &text);
// True when `text` is empty or a date as stored; false for text that reads as open only
// because it is not a date.
bool IsRuleDateText(const QString &text);

// Read a record's rules from the current row of a SELECT * of its table.
TTarifRules ReadTarifRules(const TQuery &query);
TZoneRules ReadZoneRules(const TQuery &query);
TFeeRules ReadFeeRuleFields(const TQuery &query);

// Write the rules' columns of one record.
void SaveTarifRules(TQuery &query, qint32 id, const TTarifRules &rules);
void SaveZoneRules(TQuery &query, qint32 id, const TZoneRules &rules);
// `table`: one of the three fee tables (FeeTable).
void SaveFeeRules(TQuery &query, const QString &table, qint32 id, const TFeeRules &rules);

} // namespace tarvio
