/*
 * Builds the tariff's first page (name, weight formula, a group of pricing rules, notes) and
 * copies the rules between TTarifRules and the group's fields. Rules() and SetRules() map the
 * combo's index straight to the pricing value, so the item order here must match those values.
 * SetRulesAvailable hides and disables the whole group for files without the columns. OK runs the
 * formula check first, then the date check, and closes only when both pass.
 */
#include "catalogue/tarif.h"

#include "catalogue/memoedit.h"
#include "catalogue/rulefields.h"
#include "foundation/globals.h"
#include "foundation/uitexts.h"
#include "ui/amountedit.h"
#include "ui/messages.h"
#include "ui/plaintext.h"
#include "ui/ruledateedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tarvio {

TFormTarif::TFormTarif(QWidget *parent) : TEditorWindow(QStringLiteral("tarif"), parent)
{
    setWindowTitle(DialogTitle(36));
    QWidget *page = ElTabSheet1;
    Bezeichnung = new QLineEdit(page);
    Bezeichnung->setMaxLength(100);
    FormelGewicht = new TMemoEdit(200, page);
    FormelGewicht->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The formula shows two lines high and scrolls once it grows longer.
    FormelGewicht->setVisibleLines(2);
    // which letters a formula may use, before the first one is typed and while typing
    FormelGewicht->setPlaceholderText(UiText(144));
    SetPlainToolTip(FormelGewicht, UiText(145));
    Beschreibung = new TMemoEdit(20000, page);
    LabelBezeichnung = PlainLabel(UiText(64), page);
    LabelFormelGewicht = PlainLabel(UiText(65), page);
    LabelBeschreibung = PlainLabel(UiText(52), page);
    LabelBezeichnung->setBuddy(Bezeichnung);
    LabelFormelGewicht->setBuddy(FormelGewicht);
    LabelBeschreibung->setBuddy(Beschreibung);

    GroupRules = new QGroupBox(UiText(729), page);
    ComboPricing = new QComboBox(GroupRules);
    // Index 0, 1 and 2 are the stored pricing values, so these three texts must stay in this
    // order.
    ComboPricing->addItems({UiText(710), UiText(711), UiText(712)});
    EditRoundUp = WeightEdit(GroupRules);
    CheckPricePerWeight = new QCheckBox(GroupRules);
    EditMaxPieceWeight = WeightEdit(GroupRules);
    EditMaxLength = LengthEdit(GroupRules);
    EditMaxGirth = LengthEdit(GroupRules);
    // All three limits share one tooltip.
    for (TAmountEdit *limit : {EditMaxPieceWeight, EditMaxLength, EditMaxGirth})
        SetPlainToolTip(limit, UiText(731));
    EditValidFrom = new TRuleDateEdit(GroupRules);
    EditValidTo = new TRuleDateEdit(GroupRules);

    // Alt letters in the order of the page, whatever the language
    QString taken;
    auto *rules = new QGridLayout(GroupRules);
    rules->addWidget(RuleLabel(UiText(709), ComboPricing, taken, GroupRules), 0, 0);
    rules->addWidget(ComboPricing, 0, 1, 1, 3);
    rules->addWidget(RuleLabel(UiText(713), EditRoundUp, taken, GroupRules), 1, 0);
    rules->addWidget(EditRoundUp, 1, 1);
    // The check box has no buddy label. Its own text, with the weight unit filled into the
    // template, claims the next letter from the same `taken`.
    CheckPricePerWeight->setText(WithFreeMnemonic(FillTemplate(UiText(714), UnitWeight), taken));
    rules->addWidget(CheckPricePerWeight, 1, 2, 1, 2);
    rules->addWidget(RuleLabel(UiText(715), EditMaxPieceWeight, taken, GroupRules), 2, 0);
    rules->addWidget(EditMaxPieceWeight, 2, 1);
    rules->addWidget(RuleLabel(UiText(716), EditMaxLength, taken, GroupRules), 3, 0);
    rules->addWidget(EditMaxLength, 3, 1);
    rules->addWidget(RuleLabel(UiText(717), EditMaxGirth, taken, GroupRules), 3, 2);
    rules->addWidget(EditMaxGirth, 3, 3);
    rules->addWidget(RuleLabel(UiText(718), EditValidFrom, taken, GroupRules), 4, 0);
    rules->addWidget(EditValidFrom, 4, 1);
    rules->addWidget(RuleLabel(UiText(719), EditValidTo, taken, GroupRules), 4, 2);
    rules->addWidget(EditValidTo, 4, 3);
    // Only the field columns stretch, while the label columns 0 and 2 keep their natural width.
    rules->setColumnStretch(1, 1);
    rules->setColumnStretch(3, 1);

    auto *column = new QVBoxLayout(page);
    column->addWidget(LabelBezeichnung);
    column->addWidget(Bezeichnung);
    column->addSpacing(4);
    column->addWidget(LabelFormelGewicht);
    column->addWidget(FormelGewicht);
    column->addSpacing(4);
    column->addWidget(GroupRules);
    column->addSpacing(4);
    column->addWidget(LabelBeschreibung);
    // Stretch 1 gives the notes all spare height.
    column->addWidget(Beschreibung, 1);

    // Tab goes down the page in reading order, row by row through the rules
    setTabOrder(Bezeichnung, FormelGewicht);
    // Each setTabOrder call puts `w` right after `previous`, so walking the list once fixes the
    // whole chain from the formula to the notes.
    QWidget *previous = FormelGewicht;
    for (QWidget *w : {static_cast<QWidget *>(ComboPricing), static_cast<QWidget *>(EditRoundUp),
                       static_cast<QWidget *>(CheckPricePerWeight), static_cast<QWidget *>(EditMaxPieceWeight),
                       static_cast<QWidget *>(EditMaxLength), static_cast<QWidget *>(EditMaxGirth),
                       static_cast<QWidget *>(EditValidFrom), static_cast<QWidget *>(EditValidTo),
                       static_cast<QWidget *>(Beschreibung)}) {
        setTabOrder(previous, w);
        previous = w;
    }

    FinishLayout();
    resize(620, 560);
}

TTarifRules TFormTarif::Rules() const
{
    TTarifRules rules;
    // currentIndex() is -1 when no item is current, and then the consignment pricing is stored
    // instead.
    rules.pricing = ComboPricing->currentIndex() < 0 ? PricingConsignment : ComboPricing->currentIndex();
    rules.roundUp = EditRoundUp->valueAsDouble();
    rules.pricePerWeight = CheckPricePerWeight->isChecked();
    rules.maxPieceWeight = EditMaxPieceWeight->valueAsDouble();
    rules.maxLength = EditMaxLength->valueAsDouble();
    rules.maxGirth = EditMaxGirth->valueAsDouble();
    rules.validFrom = EditValidFrom->date();
    rules.validTo = EditValidTo->date();
    return rules;
}

void TFormTarif::SetRules(const TTarifRules &rules)
{
    // The index picks the matching item of the three added in the constructor.
    ComboPricing->setCurrentIndex(rules.Pricing());
    EditRoundUp->setValueFromDouble(rules.roundUp);
    CheckPricePerWeight->setChecked(rules.pricePerWeight);
    EditMaxPieceWeight->setValueFromDouble(rules.maxPieceWeight);
    EditMaxLength->setValueFromDouble(rules.maxLength);
    EditMaxGirth->setValueFromDouble(rules.maxGirth);
    EditValidFrom->setDate(rules.validFrom);
    EditValidTo->setDate(rules.validTo);
}

void TFormTarif::SetRulesAvailable(bool available)
{
    fRulesAvailable = available;
    GroupRules->setVisible(available);
    // Disabling also matters for OK: CheckRuleDates skips disabled fields, so hidden dates can
    // never block closing.
    GroupRules->setEnabled(available);
}

bool TFormTarif::FormulaCheck()
{
    QString message;
    ElExpressionEval1.setLocale(QLocale());
    ElExpressionEval1.setExpression(FormelGewicht->toPlainText());
    // Clearing first keeps repeated checks from piling up variables. With every measure at 1,
    // "L*B*H/5000" gives 0.0002 and passes.
    ElExpressionEval1.clearVariables();
    for (const char *variable : {"L=1", "B=1", "H=1", "W=1"})
        ElExpressionEval1.addVariable(QLatin1String(variable));
    const TEvalResult result = ElExpressionEval1.result();
    if (result.ok())
        return true; // any value will do, 0 and negative ones too
    // Division by zero gets its own text; any other error gets the general one, and the hint
    // follows on a new line.
    message = result.error == TEvalError::DivisionByZero ? UiText(98) : UiText(99);
    TMessages::Error(this, message + QStringLiteral("\r\n") + UiText(100));
    return false;
}

void TFormTarif::ElPopupButton1Click()
{
    // The && means the dates are checked only after the formula passes. Each click shows at most
    // one message, and the window stays open on either failure.
    if (FormulaCheck() && CheckRuleDates(this, {EditValidFrom, EditValidTo}))
        accept();
}

} // namespace tarvio
