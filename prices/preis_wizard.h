#pragma once

// The price wizard: start weight, step and end weight, start price and price step; on
// OK the caller writes the evenly spaced series (see TPriceSeries).

#include "pricedata/pricedb.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

namespace tarvio {

class TAmountEdit;

class TDialogPreisWizard final : public QDialog {
    Q_OBJECT
public:
    explicit TDialogPreisWizard(QWidget *parent = nullptr);

    TPriceSeries Series() const;
    void SetSeries(const TPriceSeries &series);

    QGroupBox *GroupGewicht = nullptr;
    QLabel *LabelStartgewicht = nullptr;
    TAmountEdit *Startgewicht = nullptr;
    QLabel *LabelIncGewicht = nullptr;
    TAmountEdit *IncGewicht = nullptr;
    QLabel *LabelEndgewicht = nullptr;
    TAmountEdit *Endgewicht = nullptr;
    QGroupBox *GroupPreis = nullptr;
    QLabel *LabelStartpreis = nullptr;
    TAmountEdit *Startpreis = nullptr;
    QLabel *LabelIncPreis = nullptr;
    TAmountEdit *IncPreis = nullptr;
    QPushButton *ElPopupButton1 = nullptr; // OK
    QPushButton *ElPopupButton2 = nullptr; // Abbrechen

protected:
    // Esc leaves the wizard open: five values typed in are too many to lose to a key
    // pressed out of habit. "Abbrechen" and the window's close box still cancel.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void UpdateOK();
};

} // namespace tarvio
