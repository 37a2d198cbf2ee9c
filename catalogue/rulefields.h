#pragma once

// The fields of the optional pricing rules as the tariff, zone and fee editors show
// them: labels with a free Alt letter each (in whatever language the texts are), amounts
// with the database's own units, and dates of validity that may be left open.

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

// Read a record's rules from the current row of a SELECT * of its table.
TTarifRules ReadTarifRules(const TQuery &query);
TZoneRules ReadZoneRules(const TQuery &query);
TFeeRules ReadFeeRuleFields(const TQuery &query);

// Write the rules' columns of one record.
void SaveTarifRules(TQuery &query, qint32 id, const TTarifRules &rules);
void SaveZoneRules(TQuery &query, qint32 id, const TZoneRules &rules);
void SaveFeeRules(TQuery &query, const QString &table, qint32 id, const TFeeRules &rules);

} // namespace tarvio
