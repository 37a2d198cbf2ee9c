/*
 * Collects a package template's name and four measures, each held as Fixed4 in a TAmountEdit that
 * shows two decimals and a unit suffix. The suffixes read UnitDimension and UnitWeight while the
 * dialog is being built, so later changes to those labels do not reach an open dialog. UpdateOK
 * enables OK only while every measure is above zero and the name has text by HasNameText. UpdateOK
 * runs on each change of the name or any measure, and again after SetValues.
 */
#include "reference/dlg_paket.h"

#include "foundation/globals.h"
#include "foundation/uitexts.h"
#include "reference/dlg_land.h"
#include "ui/amountedit.h"
#include "ui/dialogs.h"
#include "ui/plaintext.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvio {

namespace {

// The name field holds at most 100 characters.
constexpr int MaxNameLength = 100;

TAmountEdit *MeasureEdit(const QString &unit, QWidget *parent)
{
    auto *edit = new TAmountEdit(parent);
    edit->setDecimals(2); // measures and weights are stored with two
    // The suffix is a space followed by the unit label, read once here.
    edit->setSuffix(QStringLiteral(" ") + unit);
    return edit;
}

} // namespace

TDialog_Paket::TDialog_Paket(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(DialogTitle(74));
    ElLabel1 = PlainLabel(UiText(64), this);
    ElEdit_Bezeichnung = new QLineEdit(this);
    ElEdit_Bezeichnung->setMaxLength(MaxNameLength);
    ElLabel1->setBuddy(ElEdit_Bezeichnung);

    // The captions come from the unit texts, the same ones the package list uses for its column
    // headings.
    LabelLaenge = PlainLabel(UnitText(18), this);
    ElEdit_Laenge = MeasureEdit(UnitDimension, this);
    LabelBreite = PlainLabel(UnitText(19), this);
    ElEdit_Breite = MeasureEdit(UnitDimension, this);
    LabelHoehe = PlainLabel(UnitText(20), this);
    ElEdit_Hoehe = MeasureEdit(UnitDimension, this);
    LabelGewicht = PlainLabel(UnitText(21), this);
    ElEdit_Gewicht = MeasureEdit(UnitWeight, this);

    ElPopupButton1 = new QPushButton(UiText(29), this);
    ElPopupButton2 = new QPushButton(UiText(30), this);
    ElPopupButton1->setDefault(true);
    ElPopupButton1->setEnabled(false);
    connect(ElPopupButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ElPopupButton2, &QPushButton::clicked, this, &QDialog::reject);

    // A name change rechecks the OK rule; each measure is connected in the loop below.
    connect(ElEdit_Bezeichnung, &QLineEdit::textChanged, this, &TDialog_Paket::UpdateOK);
    auto *fields = new QGridLayout;
    fields->addWidget(ElLabel1, 0, 0, 1, 2);
    fields->addWidget(ElEdit_Bezeichnung, 1, 0, 1, 2);
    // Each pair links a caption to its field. Row 0 holds the name caption and row 1 the name
    // field, both spanning two columns, so the measures start at row 2.
    const std::pair<QLabel *, TAmountEdit *> measures[] = {
        {LabelLaenge, ElEdit_Laenge}, {LabelBreite, ElEdit_Breite}, {LabelHoehe, ElEdit_Hoehe},
        {LabelGewicht, ElEdit_Gewicht}};
    int row = 2;
    for (const auto &[label, edit] : measures) {
        label->setBuddy(edit);
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row, 1);
        connect(edit, &TAmountEdit::valueChanged, this, &TDialog_Paket::UpdateOK);
        ++row;
    }
    // Only the field column stretches, so the captions keep their natural width.
    fields->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(8);
    AddOkCancelRow(layout, ElPopupButton1, ElPopupButton2);
    setMinimumWidth(360);

    // The explicit order is: name, the four measures from top to bottom, OK, then Cancel.
    setTabOrder(ElEdit_Bezeichnung, ElEdit_Laenge);
    setTabOrder(ElEdit_Laenge, ElEdit_Breite);
    setTabOrder(ElEdit_Breite, ElEdit_Hoehe);
    setTabOrder(ElEdit_Hoehe, ElEdit_Gewicht);
    setTabOrder(ElEdit_Gewicht, ElPopupButton1);
    setTabOrder(ElPopupButton1, ElPopupButton2);
    ElEdit_Bezeichnung->setFocus();
}

QString TDialog_Paket::Name() const
{
    return ElEdit_Bezeichnung->text();
}

Fixed4 TDialog_Paket::Laenge() const
{
    return ElEdit_Laenge->value();
}

Fixed4 TDialog_Paket::Breite() const
{
    return ElEdit_Breite->value();
}

Fixed4 TDialog_Paket::Hoehe() const
{
    return ElEdit_Hoehe->value();
}

Fixed4 TDialog_Paket::Gewicht() const
{
    return ElEdit_Gewicht->value();
}

// Each setValue may already call UpdateOK through valueChanged; the explicit call below covers the
// values that did not change.
void TDialog_Paket::SetValues(const QString &name, double length, double width, double height, double weight)
{
    ElEdit_Bezeichnung->setText(name);
    ElEdit_Laenge->setValue(ToFixed4(length));
    ElEdit_Breite->setValue(ToFixed4(width));
    ElEdit_Hoehe->setValue(ToFixed4(height));
    ElEdit_Gewicht->setValue(ToFixed4(weight));
    // a value equal to the one before sends no change; the rule must hold all the same
    UpdateOK();
}

void TDialog_Paket::UpdateOK()
{
    // A single measure at 0.00, for example a weight left empty, keeps OK disabled even with a
    // valid name.
    ElPopupButton1->setEnabled(Laenge() > 0 && Breite() > 0 && Hoehe() > 0 && Gewicht() > 0 &&
                               HasNameText(ElEdit_Bezeichnung->text()));
}

} // namespace tarvio
