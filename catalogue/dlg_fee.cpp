/*
 * A dialog for one fee. It holds an editable name with suggestions, an amount with its unit (money
 * or percent), a basis that is shown only for percentages, and a group of rules: what the fee is
 * charged per, a minimum and a maximum, and validity dates. The caller fills it through the
 * setters, runs it, and after acceptance reads the getters back. The unit combo drives the basis
 * and charge-per fields through ElComboBox_UnitCloseUp. OK accepts only once the rule dates pass
 * their check. The combos' indexes are themselves the stored unit, basis and charge-per values.
 */
#include "catalogue/dlg_fee.h"

#include "catalogue/rulefields.h"
#include "foundation/globals.h"
#include "foundation/uitexts.h"
#include "ui/amountedit.h"
#include "ui/dialogs.h"
#include "ui/plaintext.h"
#include "ui/ruledateedit.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvio {

namespace {

constexpr int NameMaxLength = 100;
const QString PercentSign = QStringLiteral("%");

} // namespace

QString FeeUnitText(int unit)
{
    // Any unit other than money counts as a percentage, so an unknown stored value shows "%".
    return unit != FeeUnitCurrency ? PercentSign : UnitCurrency;
}

QString FeeBasisText(int basis)
{
    switch (basis) {
    case FeeBasisListPrice:
        return UiText(59);
    case FeeBasisGoodsValue:
        return UiText(14);
    default:
        // Any value other than list price or goods value gets the third text, the same one the
        // basis list shows last.
        return UiText(60);
    }
}

TDialogFee::TDialogFee(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(DialogTitle(55));

    LabelName = PlainLabel(UiText(64), this);
    ElComboBox_Name = new QComboBox(this);
    ElComboBox_Name->setEditable(true);
    // The entries are suggestions only; NoInsert keeps typed names from being added to the list.
    ElComboBox_Name->setInsertPolicy(QComboBox::NoInsert);
    ElComboBox_Name->addItems({UiText(104), UiText(105), UiText(106), UiText(107)});
    // No suggestion is preselected, so the name stays empty until SetName or the user fills it.
    ElComboBox_Name->setCurrentIndex(-1);
    ElComboBox_Name->lineEdit()->setMaxLength(NameMaxLength);
    ElComboBox_Name->completer()->setCompletionMode(QCompleter::InlineCompletion);
    ElComboBox_Name->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    ElComboBox_Name->setMinimumWidth(260);
    LabelName->setBuddy(ElComboBox_Name);

    LabelAmount = PlainLabel(UiText(56), this);
    ElFloatSpinEdit_Amount = new TAmountEdit(this);
    ElFloatSpinEdit_Amount->setDecimals(CurrencyDecimals());
    LabelAmount->setBuddy(ElFloatSpinEdit_Amount);
    ElComboBox_Unit = new QComboBox(this);
    // The item order must match FeeUnitCurrency and FeeUnitPercent, since UnitIndex and
    // SetUnitIndex pass combo indexes as unit values.
    ElComboBox_Unit->addItems({UnitCurrency, PercentSign});
    // This runs before the unit signal is connected further down, so ElComboBox_UnitCloseUp does
    // not run here. That is why the basis row's hidden state is set by hand just below.
    ElComboBox_Unit->setCurrentIndex(FeeUnitCurrency);

    LabelBasis = PlainLabel(UiText(58), this);
    ElComboBox_Basis = new QComboBox(this);
    ElComboBox_Basis->addItems({UiText(59), UiText(14), UiText(60)});
    ElComboBox_Basis->setCurrentIndex(FeeBasisRunningTotal);
    LabelBasis->setBuddy(ElComboBox_Basis);
    // The basis row comes and goes with the unit, and the dialog shrinks and grows
    // with it (its size is fixed to what its rows need).
    for (QWidget *w : {static_cast<QWidget *>(LabelBasis), static_cast<QWidget *>(ElComboBox_Basis)}) {
        w->setEnabled(false);
        w->setVisible(false);
    }

    GroupRules = new QGroupBox(UiText(729), this);
    ComboChargePer = new QComboBox(GroupRules);
    ComboChargePer->addItems({UiText(723), UiText(724), FillTemplate(UiText(725), UnitWeight)});
    EditMinAmount = MoneyEdit(GroupRules);
    EditMaxAmount = MoneyEdit(GroupRules);
    SetPlainToolTip(EditMinAmount, UiText(731));
    SetPlainToolTip(EditMaxAmount, UiText(731));
    EditValidFrom = new TRuleDateEdit(GroupRules);
    EditValidTo = new TRuleDateEdit(GroupRules);
    // the name, amount and basis labels take no letter; the rules' fields each get one
    QString taken;
    auto *rules = new QGridLayout(GroupRules);
    rules->addWidget(RuleLabel(UiText(722), ComboChargePer, taken, GroupRules), 0, 0);
    rules->addWidget(ComboChargePer, 0, 1);
    rules->addWidget(RuleLabel(UiText(726), EditMinAmount, taken, GroupRules), 1, 0);
    rules->addWidget(EditMinAmount, 1, 1);
    rules->addWidget(RuleLabel(UiText(727), EditMaxAmount, taken, GroupRules), 2, 0);
    rules->addWidget(EditMaxAmount, 2, 1);
    rules->addWidget(RuleLabel(UiText(718), EditValidFrom, taken, GroupRules), 3, 0);
    rules->addWidget(EditValidFrom, 3, 1);
    rules->addWidget(RuleLabel(UiText(719), EditValidTo, taken, GroupRules), 4, 0);
    rules->addWidget(EditValidTo, 4, 1);
    rules->setColumnStretch(1, 1);

    ElPopupButton1 = new QPushButton(UiText(29), this);
    ElPopupButton1->setDefault(true);
    ElPopupButton2 = new QPushButton(UiText(30), this);
    // Cancel is kept from becoming the default, so Enter goes to OK.
    ElPopupButton2->setAutoDefault(false);
    connect(ElPopupButton1, &QPushButton::clicked, this, [this] { ElPopupButton1Click(); });
    connect(ElPopupButton2, &QPushButton::clicked, this, &QDialog::reject);
    // This fires on any index change, including a call to SetUnitIndex. Setting the unit therefore
    // resets basis and charge-per, so callers should set the unit before SetBasisIndex and
    // SetRules. Setting the index the combo already holds fires nothing.
    connect(ElComboBox_Unit, &QComboBox::currentIndexChanged, this, [this] { ElComboBox_UnitCloseUp(); });

    auto *fields = new QGridLayout;
    fields->addWidget(LabelName, 0, 0, 1, 2);
    fields->addWidget(ElComboBox_Name, 1, 0, 1, 2);
    fields->addWidget(LabelAmount, 2, 0, 1, 2);
    fields->addWidget(ElFloatSpinEdit_Amount, 3, 0);
    fields->addWidget(ElComboBox_Unit, 3, 1);
    fields->addWidget(LabelBasis, 4, 0, 1, 2);
    fields->addWidget(ElComboBox_Basis, 5, 0, 1, 2);
    fields->addWidget(GroupRules, 6, 0, 1, 2);
    fields->setColumnStretch(0, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(6);
    AddOkCancelRow(layout, ElPopupButton1, ElPopupButton2);
    // SetFixedSize ties the dialog to its size hint, which is why hiding the basis row or the
    // rules group shrinks it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
}

void TDialogFee::ElPopupButton1Click()
{
    // When the dates fail the check the dialog stays open, and CheckRuleDates is handed this
    // dialog as its parent.
    if (CheckRuleDates(this, {EditValidFrom, EditValidTo}))
        accept();
}

TFeeRules TDialogFee::Rules() const
{
    TFeeRules rules;
    // With nothing selected the index is -1, which is mapped to the first entry.
    rules.chargePer = std::max(0, ComboChargePer->currentIndex());
    rules.minAmount = EditMinAmount->valueAsDouble();
    rules.maxAmount = EditMaxAmount->valueAsDouble();
    rules.validFrom = EditValidFrom->date();
    rules.validTo = EditValidTo->date();
    return rules;
}

void TDialogFee::SetRules(const TFeeRules &rules)
{
    // Any stored value other than per piece or per weight shows as charged once.
    const bool known = rules.chargePer == ChargePerPiece || rules.chargePer == ChargePerWeight;
    ComboChargePer->setCurrentIndex(known ? rules.chargePer : ChargeOnce);
    EditMinAmount->setValueFromDouble(rules.minAmount);
    EditMaxAmount->setValueFromDouble(rules.maxAmount);
    EditValidFrom->setDate(rules.validFrom);
    EditValidTo->setDate(rules.validTo);
}

void TDialogFee::SetRulesAvailable(bool available)
{
    fRulesAvailable = available;
    // A hidden group still keeps its values, and Rules() reads them all the same.
    GroupRules->setVisible(available);
    GroupRules->setEnabled(available);
}

void TDialogFee::ElComboBox_UnitCloseUp()
{
    const bool percent = ElComboBox_Unit->currentIndex() == FeeUnitPercent;
    // only a sum of money is multiplied by pieces or weight; a percentage stays as it is
    ComboChargePer->setEnabled(!percent);
    // A percentage is forced to be charged once, so a per-piece or per-weight choice is lost on
    // switching to percent.
    if (percent)
        ComboChargePer->setCurrentIndex(ChargeOnce);
    // The basis is reset on every unit change: list price for percent, running total for money. A
    // basis chosen earlier does not survive a toggle of the unit.
    ElComboBox_Basis->setCurrentIndex(percent ? FeeBasisListPrice : FeeBasisRunningTotal);
    for (QWidget *w : {static_cast<QWidget *>(LabelBasis), static_cast<QWidget *>(ElComboBox_Basis)}) {
        w->setEnabled(percent);
        w->setVisible(percent);
    }
}

QString TDialogFee::Name() const
{
    return ElComboBox_Name->currentText();
}

void TDialogFee::SetName(const QString &name)
{
    ElComboBox_Name->setEditText(name);
}

Fixed4 TDialogFee::Amount() const
{
    return ElFloatSpinEdit_Amount->value();
}

void TDialogFee::SetAmount(Fixed4 amount)
{
    ElFloatSpinEdit_Amount->setValue(amount);
}

int TDialogFee::UnitIndex() const
{
    return ElComboBox_Unit->currentIndex();
}

void TDialogFee::SetUnitIndex(int index)
{
    // Any value other than money becomes percent, matching FeeUnitText.
    ElComboBox_Unit->setCurrentIndex(index != FeeUnitCurrency ? FeeUnitPercent : FeeUnitCurrency);
}

int TDialogFee::BasisIndex() const
{
    return ElComboBox_Basis->currentIndex();
}

void TDialogFee::SetBasisIndex(int index)
{
    // Unknown basis values fall back to running total, matching FeeBasisText's default text.
    ElComboBox_Basis->setCurrentIndex(index == FeeBasisListPrice || index == FeeBasisGoodsValue ? index
                                                                                               : FeeBasisRunningTotal);
}

} // namespace tarvio
