/*
 * Asks for the customer, reference and number of a quote and, on an offer page, shows the check
 * box for the carrier's notes and contact data. RunQuoteDetailsDialog builds the dialog, fills it
 * from the caller's details with SetDetails, and copies Details() back only on OK. Details() trims
 * each text. Off the offer page the check box stays hidden and the caller's fInternal is kept.
 */
#include "ui/quotedetailsdialog.h"

#include "foundation/uitexts.h"
#include "ui/dialogs.h"
#include "ui/plaintext.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvio {

namespace {

constexpr int MaxDetailLength = 120;

// Each detail field holds at most MaxDetailLength (120) characters and is at least as wide as 40
// letters x in its font.
QLineEdit *DetailEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(MaxDetailLength);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    return edit;
}

} // namespace

TDialog_QuoteDetails::TDialog_QuoteDetails(QWidget *parent, bool offerPage) : QDialog(parent)
{
    setWindowTitle(DialogTitle(QuoteTitleText));
    auto *form = new QFormLayout;
    Edit_Customer = DetailEdit(this);
    Edit_Reference = DetailEdit(this);
    Edit_Number = DetailEdit(this);
    // Each row pairs a text id with its field; the label's buddy lets the label's shortcut letter
    // move the focus into the field.
    const std::pair<int, QLineEdit *> rows[] = {
        {QuoteCustomerText, Edit_Customer}, {QuoteReferenceText, Edit_Reference}, {QuoteNumberText, Edit_Number}};
    for (const auto &[text, edit] : rows) {
        QLabel *label = PlainLabel(UiText(text), this);
        label->setBuddy(edit);
        form->addRow(label, edit);
    }
    Check_Internal = new QCheckBox(UiText(QuoteInternalText), this);
    Check_Internal->setVisible(offerPage);

    QDialogButtonBox *buttons = OkCancelButtons(*this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Check_Internal);
    layout->addWidget(buttons);
    // The dialog is at least as wide as the title's text width plus 160 pixels.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 160);
    Edit_Customer->setFocus();
}

void TDialog_QuoteDetails::SetDetails(const TQuoteDetails &details)
{
    Edit_Customer->setText(details.fCustomer);
    Edit_Reference->setText(details.fReference);
    Edit_Number->setText(details.fNumber);
    Check_Internal->setChecked(details.fInternal);
}

TQuoteDetails TDialog_QuoteDetails::Details() const
{
    return {Edit_Customer->text().trimmed(), Edit_Reference->text().trimmed(), Edit_Number->text().trimmed(),
            Check_Internal->isChecked()};
}

bool RunQuoteDetailsDialog(QWidget *parent, TQuoteDetails &details, bool offerPage)
{
    TDialog_QuoteDetails dialog(parent, offerPage);
    dialog.SetDetails(details);
    // On cancel, `details` is left exactly as it came in.
    if (ExecDialog(dialog) != QDialog::Accepted)
        return false;
    const bool internal = details.fInternal;
    details = dialog.Details();
    // the comparison page has no such choice; the offer page's answer stays for it
    if (!offerPage)
        details.fInternal = internal;
    return true;
}

} // namespace tarvio
