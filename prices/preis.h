#pragma once

// The price dialog: one weight and the price that applies up to it. Used by the price
// list's new and edit commands and by the import's review grid; the caller reads the
// two values after OK and does the writing itself.

#include "foundation/numbers.h"

#include <QDialog>
#include <QLocale>

class QLabel;
class QPushButton;

namespace tarvio {

class TAmountEdit;

class TDialog_Preis final : public QDialog {
    Q_OBJECT
public:
    explicit TDialog_Preis(QWidget *parent = nullptr);

    Fixed4 Weight() const;
    Fixed4 Price() const;
    void SetValues(Fixed4 weight, Fixed4 price);

    QLabel *LabelGewicht = nullptr;
    TAmountEdit *Startgewicht = nullptr;
    QLabel *LabelPreis = nullptr;
    TAmountEdit *Startpreis = nullptr;
    QPushButton *ElPopupButton1 = nullptr; // OK
    QPushButton *ElPopupButton2 = nullptr; // Abbrechen

private:
    // OK only for a weight and a price above 0.
    void UpdateOK();
};

} // namespace tarvio
