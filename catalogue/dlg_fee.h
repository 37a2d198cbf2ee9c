#pragma once

// The fee dialog: name, amount and unit of one fee or surcharge and, for a percentage,
// what it refers to. The flow that opened it reads the values after OK and does the
// writing itself; the dialog checks nothing (an empty name and an amount of 0 pass).

#include "calc/calculation.h"
#include "calc/pricingrules.h"
#include "foundation/numbers.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace tarvio {

class TAmountEdit;
class TRuleDateEdit;

// What a fee's unit column holds (the basis codes come with the calculation).
enum TFeeUnit { FeeUnitCurrency = 0, FeeUnitPercent = 1 };

class TDialogFee final : public QDialog {
    Q_OBJECT
public:
    explicit TDialogFee(QWidget *parent = nullptr);

    QString Name() const;
    void SetName(const QString &name);
    Fixed4 Amount() const;
    void SetAmount(Fixed4 amount);
    // Index into the unit list: 0 the database's currency, 1 percent.
    int UnitIndex() const;
    void SetUnitIndex(int index);
    // Index into the basis list: 0 list price, 1 goods value, 2 running total.
    int BasisIndex() const;
    void SetBasisIndex(int index);

    // The fee's rules: how a fixed sum is multiplied, floor and cap, dates of validity.
    TFeeRules Rules() const;
    void SetRules(const TFeeRules &rules);
    // A fee table without the rules' columns: the fields are hidden and nothing of them is
    // written.
    void SetRulesAvailable(bool available);
    bool RulesAvailable() const { return fRulesAvailable; }

    // A percentage needs to say what it is a percentage of; a sum of money is added in
    // full, so its basis is hidden and stored as the running total.
    void ElComboBox_UnitCloseUp();

    QLabel *LabelName = nullptr;
    QComboBox *ElComboBox_Name = nullptr;
    QLabel *LabelAmount = nullptr;
    TAmountEdit *ElFloatSpinEdit_Amount = nullptr;
    QComboBox *ElComboBox_Unit = nullptr;
    QLabel *LabelBasis = nullptr;
    QComboBox *ElComboBox_Basis = nullptr;
    QGroupBox *GroupRules = nullptr;
    QComboBox *ComboChargePer = nullptr;
    TAmountEdit *EditMinAmount = nullptr;
    TAmountEdit *EditMaxAmount = nullptr;
    TRuleDateEdit *EditValidFrom = nullptr;
    TRuleDateEdit *EditValidTo = nullptr;
    QPushButton *ElPopupButton1 = nullptr; // OK
    QPushButton *ElPopupButton2 = nullptr; // Abbrechen

    // OK: closes the dialog unless a date field holds text that is no date.
    void ElPopupButton1Click();

private:
    bool fRulesAvailable = true;
};

// The texts of a fee's unit and basis columns as the fee lists show them: "%" for any
// unit but the currency, the running total for any basis but the first two.
QString FeeUnitText(int unit);
QString FeeBasisText(int basis);

} // namespace tarvio
