/*
 * Builds the price dialog with two amount edits that use the currency's decimals and unit
 * suffixes, and wires OK and Abbrechen to accept and reject. UpdateOK runs on every value change,
 * so OK is enabled only while both values are above 0.
 */
#include "prices/preis.h"

#include "foundation/globals.h"
#include "foundation/uitexts.h"
#include "ui/amountedit.h"
#include "ui/plaintext.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvio {

TDialog_Preis::TDialog_Preis(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(DialogTitle(77));
    // The weight takes the same decimal count as the price.
    const int decimals = CurrencyDecimals();

    LabelGewicht = PlainLabel(UnitText(21), this);
    Startgewicht = new TAmountEdit(this);
    Startgewicht->setDecimals(decimals);
    Startgewicht->setSuffix(QStringLiteral(" ") + UnitWeight);
    // The buddy lets the label's mnemonic move focus into the edit.
    LabelGewicht->setBuddy(Startgewicht);

    LabelPreis = PlainLabel(UnitText(22), this);
    Startpreis = new TAmountEdit(this);
    Startpreis->setDecimals(decimals);
    Startpreis->setSuffix(QStringLiteral(" ") + UnitCurrency);
    LabelPreis->setBuddy(Startpreis);

    ElPopupButton1 = new QPushButton(UiText(29), this);
    ElPopupButton1->setDefault(true);
    // Disabled until UpdateOK sees a weight and a price above 0; because Abbrechen is not
    // auto-default, Enter goes to OK rather than to Abbrechen.
    ElPopupButton1->setEnabled(false);
    ElPopupButton2 = new QPushButton(UiText(30), this);
    ElPopupButton2->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(LabelGewicht, Startgewicht);
    form->addRow(LabelPreis, Startpreis);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ElPopupButton1);
    buttons->addWidget(ElPopupButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(ElPopupButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ElPopupButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Startgewicht, &TAmountEdit::valueChanged, this, &TDialog_Preis::UpdateOK);
    connect(Startpreis, &TAmountEdit::valueChanged, this, &TDialog_Preis::UpdateOK);
    Startgewicht->setFocus();
}

Fixed4 TDialog_Preis::Weight() const
{
    return Startgewicht->value();
}

Fixed4 TDialog_Preis::Price() const
{
    return Startpreis->value();
}

void TDialog_Preis::SetValues(Fixed4 weight, Fixed4 price)
{
    Startgewicht->setValue(weight);
    Startpreis->setValue(price);
    // Recomputes OK directly rather than relying on the edits' change signals, so a dialog opened
    // with stored values can be confirmed unchanged.
    UpdateOK();
}

void TDialog_Preis::UpdateOK()
{
    ElPopupButton1->setEnabled(Weight() > 0 && Price() > 0);
}

} // namespace tarvio
