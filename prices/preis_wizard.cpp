/*
 * Builds the price wizard's five amount edits in a weight group and a price group. Each edit
 * reruns UpdateOK on change, so OK is enabled only while PriceSeriesValid accepts the current
 * values. Series reads the edits back as a TPriceSeries, and SetSeries fills them. The key handler
 * keeps Esc from closing the dialog.
 */
#include "prices/preis_wizard.h"

#include "foundation/globals.h"
#include "foundation/uitexts.h"
#include "prices/preis.h"
#include "ui/amountedit.h"
#include "ui/plaintext.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvio {

TDialogPreisWizard::TDialogPreisWizard(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(DialogTitle(82));
    const int decimals = CurrencyDecimals();
    // All five edits are made here, so they share the decimals, the unit suffix and the link to
    // UpdateOK; an edit added without this lambda would not re-check OK.
    auto field = [&](QWidget *owner, const QString &unit) {
        auto *edit = new TAmountEdit(owner);
        edit->setDecimals(decimals);
        edit->setSuffix(QStringLiteral(" ") + unit);
        connect(edit, &TAmountEdit::valueChanged, this, &TDialogPreisWizard::UpdateOK);
        return edit;
    };
    auto label = [](const QString &text, QWidget *owner, QWidget *buddy) {
        auto *l = PlainLabel(text, owner);
        l->setBuddy(buddy);
        return l;
    };

    GroupGewicht = new QGroupBox(UnitText(21), this);
    Startgewicht = field(GroupGewicht, UnitWeight);
    IncGewicht = field(GroupGewicht, UnitWeight);
    Endgewicht = field(GroupGewicht, UnitWeight);
    // Labels are made after their edits because each label needs its edit as buddy; the two step
    // labels share text 85.
    LabelStartgewicht = label(UiText(83), GroupGewicht, Startgewicht);
    LabelIncGewicht = label(UiText(85), GroupGewicht, IncGewicht);
    LabelEndgewicht = label(UiText(84), GroupGewicht, Endgewicht);
    auto *weights = new QFormLayout(GroupGewicht);
    weights->addRow(LabelStartgewicht, Startgewicht);
    weights->addRow(LabelIncGewicht, IncGewicht);
    weights->addRow(LabelEndgewicht, Endgewicht);

    GroupPreis = new QGroupBox(UnitText(22), this);
    Startpreis = field(GroupPreis, UnitCurrency);
    IncPreis = field(GroupPreis, UnitCurrency);
    LabelStartpreis = label(UiText(86), GroupPreis, Startpreis);
    LabelIncPreis = label(UiText(85), GroupPreis, IncPreis);
    auto *prices = new QFormLayout(GroupPreis);
    prices->addRow(LabelStartpreis, Startpreis);
    prices->addRow(LabelIncPreis, IncPreis);

    ElPopupButton1 = new QPushButton(UiText(29), this);
    ElPopupButton1->setDefault(true);
    ElPopupButton1->setEnabled(false);
    ElPopupButton2 = new QPushButton(UiText(30), this);
    ElPopupButton2->setAutoDefault(false);
    connect(ElPopupButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ElPopupButton2, &QPushButton::clicked, this, &QDialog::reject);

    auto *groups = new QHBoxLayout;
    groups->addWidget(GroupGewicht);
    // The price group has two rows against the weight group's three, so it is pinned to the top
    // rather than stretched.
    groups->addWidget(GroupPreis, 0, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ElPopupButton1);
    buttons->addWidget(ElPopupButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    Startgewicht->setFocus();
}

TPriceSeries TDialogPreisWizard::Series() const
{
    // The braces must list the values in the order TPriceSeries takes them: start weight, weight
    // step, end weight, start price, price step.
    return {Startgewicht->value(), IncGewicht->value(), Endgewicht->value(), Startpreis->value(), IncPreis->value()};
}

void TDialogPreisWizard::SetSeries(const TPriceSeries &series)
{
    Startgewicht->setValue(series.Startgewicht);
    IncGewicht->setValue(series.IncGewicht);
    Endgewicht->setValue(series.Endgewicht);
    Startpreis->setValue(series.Startpreis);
    IncPreis->setValue(series.IncPreis);
    // The explicit call settles OK for the values just set, whether or not setValue reported a
    // change.
    UpdateOK();
}

void TDialogPreisWizard::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Esc is swallowed; Esc with a modifier and every other key get QDialog's
    // handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDialogPreisWizard::UpdateOK()
{
    ElPopupButton1->setEnabled(PriceSeriesValid(Series()));
}

} // namespace tarvio
