#pragma once

// The print step of a quote: who it is for, under which reference and number, and,
// for the page of one offer, whether the carrier's notes and contact data go on it.

#include "ui/quoteoutput.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace tarvio {

class TDialog_QuoteDetails final : public QDialog {
    Q_OBJECT
public:
    // `offerPage`: the check box for the carrier's notes and contact data is offered.
    TDialog_QuoteDetails(QWidget *parent, bool offerPage);

    void SetDetails(const TQuoteDetails &details);
    TQuoteDetails Details() const;

    QLineEdit *Edit_Customer = nullptr;
    QLineEdit *Edit_Reference = nullptr;
    QLineEdit *Edit_Number = nullptr;
    QCheckBox *Check_Internal = nullptr; // hidden on the comparison page
};

// Shows the dialog with `details` and copies the answers back on OK.
bool RunQuoteDetailsDialog(QWidget *parent, TQuoteDetails &details, bool offerPage);

} // namespace tarvio
