#pragma once

// The tariff editor: name, volumetric-weight formula and notes on the first page, the
// tariff's fees on the second. OK (or "Weiter") closes the window only for a formula
// that evaluates with every measure at 1; otherwise the user sees why and keeps the
// input.

#include "calc/formula.h"
#include "calc/pricingrules.h"
#include "catalogue/editorwindow.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace tarvio {

class TAmountEdit;
class TMemoEdit;
class TRuleDateEdit;

class TFormTarif final : public TEditorWindow {
    Q_OBJECT
public:
    explicit TFormTarif(QWidget *parent = nullptr);

    TQuery *ZQuery = nullptr;
    qint32 TarifID = -1;

    QLineEdit *Bezeichnung = nullptr;
    TMemoEdit *FormelGewicht = nullptr;
    TMemoEdit *Beschreibung = nullptr;
    QLabel *LabelBezeichnung = nullptr;
    QLabel *LabelFormelGewicht = nullptr;
    QLabel *LabelBeschreibung = nullptr;
    TExpressionEval ElExpressionEval1;

    // The pricing rules: how pieces are priced, rounding, price per weight unit, limits
    // per piece and the dates of validity.
    QGroupBox *GroupRules = nullptr;
    QComboBox *ComboPricing = nullptr;
    TAmountEdit *EditRoundUp = nullptr;
    QCheckBox *CheckPricePerWeight = nullptr;
    TAmountEdit *EditMaxPieceWeight = nullptr;
    TAmountEdit *EditMaxLength = nullptr;
    TAmountEdit *EditMaxGirth = nullptr;
    TRuleDateEdit *EditValidFrom = nullptr;
    TRuleDateEdit *EditValidTo = nullptr;

    TTarifRules Rules() const;
    void SetRules(const TTarifRules &rules);
    // A file without the rules' columns: the fields are hidden and nothing of them is
    // written.
    void SetRulesAvailable(bool available);
    bool RulesAvailable() const { return fRulesAvailable; }

    // Evaluates the formula field with L, B, H and W at 1. On failure shows why and
    // returns false.
    bool FormulaCheck();
    void ElPopupButton1Click() override;

protected:
    TQuery *EditorQuery() const override { return ZQuery; }
    qint32 EditorRecordID() const override { return TarifID; }

private:
    bool fRulesAvailable = true;
};

} // namespace tarvio
