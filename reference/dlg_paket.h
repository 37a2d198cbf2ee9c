#pragma once

// The package template dialog: a name and the four measures of a standard package.

#include "foundation/numbers.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvio {

class TAmountEdit;

class TDialog_Paket : public QDialog {
    Q_OBJECT
public:
    explicit TDialog_Paket(QWidget *parent = nullptr);

    QString Name() const;
    Fixed4 Laenge() const;
    Fixed4 Breite() const;
    Fixed4 Hoehe() const;
    Fixed4 Gewicht() const;
    // Fills the fields from stored values, each rounded to the two decimals shown.
    void SetValues(const QString &name, double length, double width, double height, double weight);

    QLabel *ElLabel1 = nullptr;
    QLineEdit *ElEdit_Bezeichnung = nullptr;
    QLabel *LabelLaenge = nullptr;
    TAmountEdit *ElEdit_Laenge = nullptr;
    QLabel *LabelBreite = nullptr;
    TAmountEdit *ElEdit_Breite = nullptr;
    QLabel *LabelHoehe = nullptr;
    TAmountEdit *ElEdit_Hoehe = nullptr;
    QLabel *LabelGewicht = nullptr;
    TAmountEdit *ElEdit_Gewicht = nullptr;
    QPushButton *ElPopupButton1 = nullptr; // OK
    QPushButton *ElPopupButton2 = nullptr; // Abbrechen

private:
    void UpdateOK();
};

} // namespace tarvio
