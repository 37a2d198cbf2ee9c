#pragma once

// The optional pricing rules of carriers, tariffs, zones and fees: per-piece pricing,
// rounding of the weight looked up, prices per weight unit, limits per piece, a minimum
// list price, prices beyond the largest step, fees charged per piece or per weight unit
// with a floor and a cap, and dates of validity. Every rule at its default leaves the
// calculation as it always was.
//
// Weights here are whole hundredths, rounded exactly as the price lookup rounds its
// literal, so that every boundary (a step, a rounding multiple, a limit) is an integer
// comparison and never a floating-point one.

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace tarvio {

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

// A weight in whole hundredths as the price lookup's literal rounds it (halves away from
// zero on the shortest decimal form); nothing for a weight that is not finite or too
// large to count in hundredths.
std::optional<qint64> ToHundredths(double weight);

// `h` raised to the next multiple of `roundUp` taken to hundredths; `h` itself when
// `roundUp` is not above 0 or its hundredths are 0.
qint64 RoundUpHundredths(qint64 h, double roundUp);

// The weight a rule takes: to hundredths, then rounded up as the tariff says.
std::optional<qint64> RuleWeight(double weight, double roundUp);

// The price beyond the largest step: `largestPrice` plus `extraPrice` for each started
// `extraWeight` above the largest step `largestStep` (hundredths). Nothing when the zone
// does not continue or `h` is not above the step.
std::optional<double> ContinuationPrice(qint64 h, qint64 largestStep, double largestPrice, const TZoneRules &zone);

// The first `count` steps beyond the largest one, as the calculation prices them: at each
// further `extraWeight` the price grows by `extraPrice`. Nothing when the zone does not
// continue or the largest step is not a weight.
struct TContinuedStep {
    double weight = 0.0;
    double price = 0.0;
};
std::vector<TContinuedStep> ContinuationSteps(double largestWeight, double largestPrice, const TZoneRules &zone,
                                              int count);

// A step's price for the weight looked up, per weight unit or as it stands.
double StepPrice(double found, qint64 h, bool perWeight);

// A date of a rule as stored ("YYYY-MM-DD"); anything else, the empty text too, is open.
QDate ReadRuleDate(const QString &text);
// True when `text` is empty or a date as stored; false for text that reads as open only
// because it is not a date.
bool IsRuleDateText(const QString &text);
// Both days included; an invalid bound is open.
bool ValidOn(const QDate &from, const QDate &to, const QDate &day);

// What a piece does against a tariff's limits.
enum class TPieceFit { Fits, OverWeight, OverLength, OverGirth, MeasuresUnreadable };

struct TPieceCheck {
    TPieceFit fit = TPieceFit::Fits;
    double value = 0.0; // the piece's weight, length or girth that broke the limit
    double limit = 0.0;
};

// Checks one piece (weight, and its three measures when they read) against the limits,
// weight first, then length, then girth; all in hundredths.
TPieceCheck CheckPiece(const TTarifRules &rules, double weight, std::optional<double> length,
                       std::optional<double> width, std::optional<double> height);

// The list price after the minimum; `raised` tells whether the minimum applied.
double ApplyMinimum(double listPrice, double minPrice, bool &raised);

// A fee's value after its rules: a fixed sum multiplied by pieces or weight, then
// raised to the floor and capped. `fixedSum` is true for a fee that adds its amount as
// it stands (unit 0, or a basis the calculation does not know).
double ChargedFee(double value, bool fixedSum, const TFeeRules &rules, double pieces, double chargedWeight);

} // namespace tarvio
