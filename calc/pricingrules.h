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

#include "ratedb/rules.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace tarvio {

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
