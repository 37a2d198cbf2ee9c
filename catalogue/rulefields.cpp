/*
 * Builds the pieces the rule editors share: labels that claim a free Alt letter through one
 * `taken` string, unit-suffixed amount edits, a check over several date fields, and a probe for
 * the rules' optional columns.
 */
#include "catalogue/rulefields.h"

#include "foundation/globals.h"
#include "foundation/numbers.h"
#include "foundation/uitexts.h"
#include "ratedb/query.h"
#include "ratedb/rules.h"
#include "ratedb/schema.h"
#include "ui/amountedit.h"
#include "ui/messages.h"
#include "ui/plaintext.h"
#include "ui/ruledateedit.h"

#include <QLabel>

namespace tarvio {

QLabel *RuleLabel(const QString &text, QWidget *buddy, QString &taken, QWidget *parent)
{
    // `taken` is passed on by reference, so labels built one after another draw from the same set
    // of letters.
    QLabel *label = PlainLabel(WithFreeMnemonic(text, taken), parent);
    label->setBuddy(buddy);
    return label;
}

namespace {

TAmountEdit *UnitEdit(QWidget *parent, const QString &unit, int decimals)
{
    auto *edit = new TAmountEdit(parent);
    edit->setDecimals(decimals);
    // The space keeps the unit apart from the number in the field.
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
    // Money follows CurrencyDecimals() rather than the fixed two places of weights and lengths.
    return UnitEdit(parent, UnitCurrency, CurrencyDecimals());
}

bool CheckRuleDates(QWidget *parent, std::initializer_list<TRuleDateEdit *> fields)
{
    for (TRuleDateEdit *field : fields) {
        // Null, disabled and acceptable fields are skipped, and only the first bad one is
        // reported, so the user sees one message at a time.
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

} // namespace tarvio
