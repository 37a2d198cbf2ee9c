#include "catalogue/dlg_fee.h"

#include "foundation/globals.h"
#include "foundation/uitexts.h"
#include "ui/amountedit.h"
#include "ui/dialogs.h"
#include "ui/plaintext.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvio {

namespace {

constexpr int NameMaxLength = 100;
const QString PercentSign = QStringLiteral("%");

} // namespace

QString FeeUnitText(int unit)
{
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
        return UiText(60);
    }
}

TDialogFee::TDialogFee(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(DialogTitle(55));

    LabelName = PlainLabel(UiText(64), this);
    ElComboBox_Name = new QComboBox(this);
    ElComboBox_Name->setEditable(true);
    ElComboBox_Name->setInsertPolicy(QComboBox::NoInsert);
    ElComboBox_Name->addItems({UiText(104), UiText(105), UiText(106), UiText(107)});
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
    ElComboBox_Unit->addItems({UnitCurrency, PercentSign});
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

    ElPopupButton1 = new QPushButton(UiText(29), this);
    ElPopupButton1->setDefault(true);
    ElPopupButton2 = new QPushButton(UiText(30), this);
    ElPopupButton2->setAutoDefault(false);
    connect(ElPopupButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ElPopupButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ElComboBox_Unit, &QComboBox::currentIndexChanged, this, [this] { ElComboBox_UnitCloseUp(); });

    auto *fields = new QGridLayout;
    fields->addWidget(LabelName, 0, 0, 1, 2);
    fields->addWidget(ElComboBox_Name, 1, 0, 1, 2);
    fields->addWidget(LabelAmount, 2, 0, 1, 2);
    fields->addWidget(ElFloatSpinEdit_Amount, 3, 0);
    fields->addWidget(ElComboBox_Unit, 3, 1);
    fields->addWidget(LabelBasis, 4, 0, 1, 2);
    fields->addWidget(ElComboBox_Basis, 5, 0, 1, 2);
    fields->setColumnStretch(0, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(6);
    AddOkCancelRow(layout, ElPopupButton1, ElPopupButton2);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
}

void TDialogFee::ElComboBox_UnitCloseUp()
{
    const bool percent = ElComboBox_Unit->currentIndex() == FeeUnitPercent;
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
    ElComboBox_Unit->setCurrentIndex(index != FeeUnitCurrency ? FeeUnitPercent : FeeUnitCurrency);
}

int TDialogFee::BasisIndex() const
{
    return ElComboBox_Basis->currentIndex();
}

void TDialogFee::SetBasisIndex(int index)
{
    ElComboBox_Basis->setCurrentIndex(index == FeeBasisListPrice || index == FeeBasisGoodsValue ? index
                                                                                               : FeeBasisRunningTotal);
}

} // namespace tarvio
