/*
 * Lays out the calculation page in a grid and reads it back as a consignment: the constructor
 * builds country, goods value, package grid and buttons and forwards the "Berechnen" click to the
 * main form, while Shipment copies the chosen country id, the value and every grid cell into a
 * TShipment.
 */
#include "calc/calcpage.h"

#include "shell/mainwindow.h"
#include "ui/amountedit.h"
#include "ui/itemtag.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace tarvio {

TCalcPage::TCalcPage(TForm1 &form, QWidget *parent) : QWidget(parent), fForm(form)
{
    auto *grid = new QGridLayout(this);
    LabelLand = new QLabel(QStringLiteral("Land des Empfängers"), this);
    ComboBoxLand = new QComboBox(this);
    LabelWarenwert = new QLabel(QStringLiteral("Warenwert"), this);
    Warenwert = new TAmountEdit(this);
    LabelPakete = new QLabel(QStringLiteral("Packstücke"), this);
    StringGrid1 = new QTableWidget(PackageRowCount, PackageColumnCount, this);
    Button1 = new QPushButton(QStringLiteral("Leeren"), this);
    Button2 = new QPushButton(QStringLiteral("Berechnen"), this);
    grid->addWidget(LabelLand, 0, 0);
    grid->addWidget(ComboBoxLand, 0, 1);
    grid->addWidget(LabelWarenwert, 1, 0);
    grid->addWidget(Warenwert, 1, 1);
    grid->addWidget(LabelPakete, 2, 0, 1, 2);
    grid->addWidget(StringGrid1, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 4, 0, 1, 2);
    connect(Button2, &QPushButton::clicked, this, [this] { fForm.Button2Click(); });
}

TShipment TCalcPage::Shipment() const
{
    TShipment s;
    // CountryID stays unset when nothing is selected or the entry carries no data, and
    // CalculateShipping then returns false without calculating.
    if (ComboBoxLand->currentIndex() >= 0) {
        const QVariant id = ComboBoxLand->currentData();
        if (id.isValid())
            s.CountryID = id.toInt();
    }
    s.Warenwert = Warenwert->value();
    for (int r = 0; r < PackageRowCount; ++r)
        for (int c = 0; c < PackageColumnCount; ++c) {
            const QTableWidgetItem *item = StringGrid1->item(r, c);
            // A cell never edited has no item and is read as an empty string, so an untouched row
            // counts as blank and the calculation skips it.
            s.Rows[size_t(r)][size_t(c)] = item ? item->text() : QString();
        }
    return s;
}

} // namespace tarvio
