#pragma once

// The fields of the optional pricing rules as the tariff, zone and fee editors show
// them: labels with a free Alt letter each (in whatever language the texts are), amounts
// with the database's own units, and dates of validity that may be left open.

#include "ratedb/rules.h"

#include <QString>

#include <initializer_list>

class QLabel;
class QWidget;

namespace tarvio {

class TAmountEdit;
class TQuery;
class TRuleDateEdit;
struct TFeeRules;
struct TTarifRules;
struct TZoneRules;

// A plain label for `buddy` whose text gets the first letter not yet in `taken`.
QLabel *RuleLabel(const QString &text, QWidget *buddy, QString &taken, QWidget *parent);

// Amount fields with the unit of the database's unit labels.
TAmountEdit *WeightEdit(QWidget *parent);
TAmountEdit *LengthEdit(QWidget *parent);
TAmountEdit *MoneyEdit(QWidget *parent);

// True when every field holds a date or nothing; otherwise says which text is not a date,
// puts the keyboard into that field and returns false.
bool CheckRuleDates(QWidget *parent, std::initializer_list<TRuleDateEdit *> fields);

// Whether the open file's `table` has the rules' columns; a file from before them has
// none, and its editors neither show nor write them.
bool RulesAvailable(TQuery &query, const char *table);

} // namespace tarvio
