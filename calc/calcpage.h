#pragma once

// The page "Berechnung": destination country, goods value and up to fifteen package
// lines, the template drop-down and the two buttons.

#include "calc/calculation.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvio {

class TAmountEdit;
class TForm1;

class TCalcPage : public QWidget {
    Q_OBJECT
public:
    explicit TCalcPage(TForm1 &form, QWidget *parent = nullptr);

    // The consignment as it stands in the controls.
    TShipment Shipment() const;

    QLabel *LabelLand = nullptr;
    QComboBox *ComboBoxLand = nullptr;
    QLabel *LabelWarenwert = nullptr;
    TAmountEdit *Warenwert = nullptr;
    QLabel *LabelPakete = nullptr;
    QTableWidget *StringGrid1 = nullptr;
    QPushButton *Button1 = nullptr; // "Leeren"
    QPushButton *Button2 = nullptr; // "Berechnen"

private:
    TForm1 &fForm;
};

} // namespace tarvio
