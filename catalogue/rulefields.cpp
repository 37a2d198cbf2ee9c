#include "catalogue/rulefields.h"

#include "calc/pricingrules.h"
#include "foundation/globals.h"
#include "foundation/numbers.h"
#include "foundation/uitexts.h"
#include "ratedb/query.h"
#include "ratedb/schema.h"
#include "ratedb/sql.h"
#include "ui/amountedit.h"
#include "ui/messages.h"
#include "ui/plaintext.h"
#include "ui/ruledateedit.h"

#include <QLabel>

namespace tarvio {

QLabel *RuleLabel(const QString &text, QWidget *buddy, QString &taken, QWidget *parent)
{
    QLabel *label = PlainLabel(WithFreeMnemonic(text, taken), parent);
    label->setBuddy(buddy);
    return label;
}

namespace {

TAmountEdit *UnitEdit(QWidget *parent, const QString &unit, int decimals)
{
    auto *edit = new TAmountEdit(parent);
    edit->setDecimals(decimals);
    edit->setSuffix(u' ' + unit);
    edit->setMinimumWidth(120);
    return edit;
}

} // namespace

TAmountEdit *WeightEdit(QWidget *parent)
{
    // weights are stored and looked up to hundredths
    return UnitEdit(parent, UnitWeight, 2);
}

TAmountEdit *LengthEdit(QWidget *parent)
{
    return UnitEdit(parent, UnitDimension, 2);
}

TAmountEdit *MoneyEdit(QWidget *parent)
{
    return UnitEdit(parent, UnitCurrency, CurrencyDecimals());
}

bool CheckRuleDates(QWidget *parent, std::initializer_list<TRuleDateEdit *> fields)
{
    for (TRuleDateEdit *field : fields) {
        if (!field || !field->isEnabled() || field->isAcceptable())
            continue;
        TMessages::Error(parent, FillTemplate(UiText(728), QStringList{field->text().trimmed(), field->example()}));
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        return false;
    }
    return true;
}

bool RulesAvailable(TQuery &query, const char *table)
{
    return HasOptionalColumns(query.connection(), QLatin1StringView(table));
}

namespace {

QString StoredDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Text that is no date reads as open, as the calculation reads it.
QDate ReadDate(const TQuery &query, const QString &column)
{
    return ReadRuleDate(query.fieldAsString(column));
}

} // namespace

TTarifRules ReadTarifRules(const TQuery &query)
{
    TTarifRules rules;
    rules.pricing = query.fieldAsInt(QStringLiteral("pricing"));
    rules.roundUp = query.fieldAsDouble(QStringLiteral("round_up"));
    rules.pricePerWeight = query.fieldAsInt(QStringLiteral("price_per_weight")) == 1;
    rules.maxPieceWeight = query.fieldAsDouble(QStringLiteral("max_piece_weight"));
    rules.maxLength = query.fieldAsDouble(QStringLiteral("max_length"));
    rules.maxGirth = query.fieldAsDouble(QStringLiteral("max_girth"));
    rules.validFrom = ReadDate(query, QStringLiteral("valid_from"));
    rules.validTo = ReadDate(query, QStringLiteral("valid_to"));
    return rules;
}

TZoneRules ReadZoneRules(const TQuery &query)
{
    TZoneRules rules;
    rules.minPrice = query.fieldAsDouble(QStringLiteral("min_price"));
    rules.extraWeight = query.fieldAsDouble(QStringLiteral("extra_weight"));
    rules.extraPrice = query.fieldAsDouble(QStringLiteral("extra_price"));
    return rules;
}

TFeeRules ReadFeeRuleFields(const TQuery &query)
{
    TFeeRules rules;
    rules.chargePer = query.fieldAsInt(QStringLiteral("charge_per"));
    rules.minAmount = query.fieldAsDouble(QStringLiteral("min_amount"));
    rules.maxAmount = query.fieldAsDouble(QStringLiteral("max_amount"));
    rules.validFrom = ReadDate(query, QStringLiteral("valid_from"));
    rules.validTo = ReadDate(query, QStringLiteral("valid_to"));
    return rules;
}

void SaveTarifRules(TQuery &query, qint32 id, const TTarifRules &rules)
{
    query.setSql(QStringLiteral("UPDATE dbx_tarif SET pricing = '%d', round_up = '%f', price_per_weight = '%d', "
                                "max_piece_weight = '%f', max_length = '%f', max_girth = '%f', valid_from = '%s', "
                                "valid_to = '%s' WHERE id = '%d';"),
                 {rules.Pricing(), rules.roundUp, rules.pricePerWeight ? 1 : 0, rules.maxPieceWeight, rules.maxLength,
                  rules.maxGirth, EscapeSQL(StoredDate(rules.validFrom)), EscapeSQL(StoredDate(rules.validTo)), id});
    query.execSql();
}

void SaveZoneRules(TQuery &query, qint32 id, const TZoneRules &rules)
{
    query.setSql(QStringLiteral("UPDATE dbx_zone SET min_price = '%f', extra_weight = '%f', extra_price = '%f' "
                                "WHERE id = '%d';"),
                 {rules.minPrice, rules.extraWeight, rules.extraPrice, id});
    query.execSql();
}

void SaveFeeRules(TQuery &query, const QString &table, qint32 id, const TFeeRules &rules)
{
    query.setSql(QStringLiteral("UPDATE ") + table +
                     QStringLiteral(" SET charge_per = '%d', min_amount = '%f', max_amount = '%f', valid_from = "
                                    "'%s', valid_to = '%s' WHERE id = '%d';"),
                 {rules.chargePer, rules.minAmount, rules.maxAmount, EscapeSQL(StoredDate(rules.validFrom)),
                  EscapeSQL(StoredDate(rules.validTo)), id});
    query.execSql();
}

} // namespace tarvio
