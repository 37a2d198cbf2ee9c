/*
 * Builds the preferences dialog: three editable unit boxes, then a sender group with a logo row
 * and a validity spin box, above OK and Cancel. The Set… methods fill the widgets and the getters
 * read them back, so a caller sets the values, runs the dialog and reads the results after it is
 * accepted. The "..." button goes through the replaceable ChooseLogoFile, and accept() keeps the
 * dialog open while the logo path cannot be read as an image.
 */
#include "shell/dlg_settings.h"

#include "foundation/settings.h"
#include "foundation/uitexts.h"
#include "ui/dialogs.h"
#include "ui/messages.h"
#include "ui/plaintext.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tarvio {

namespace {

// A name, a line of an address, a number: longer than any of these, shorter than a
// page is wide.
constexpr int MaxSenderField = 120;

QComboBox *UnitBox(const QStringList &suggestions, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    box->addItems(suggestions);
    // Three characters hold every suggestion, such as "€" or "lbs"; no longer label can be typed.
    box->lineEdit()->setMaxLength(3); // a label, not a description
    // A typed label becomes the current text but is never added to the list of suggestions.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QLineEdit *SenderEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(MaxSenderField);
    return edit;
}

QString RunLogoDialog(QWidget *parent, const QString &current)
{
    // An empty field starts the dialog in the documents folder. Otherwise it starts in the folder
    // of the current path, even when that file no longer exists.
    const QString folder = current.isEmpty() ? DocumentsFolder() : QFileInfo(current).absolutePath();
    return QFileDialog::getOpenFileName(parent, DialogTitle(QuoteLogoText), folder,
                                        UiText(ImageFilesText) + QStringLiteral(" (*.png *.jpg *.jpeg *.bmp *.gif)"));
}

} // namespace

std::function<QString(QWidget *, const QString &)> TDialog_Settings::ChooseLogoFile = RunLogoDialog;

TDialog_Settings::TDialog_Settings(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(TitleText(UiText(4)));
    auto *group = new QGroupBox(UiText(31), this);
    auto *form = new QFormLayout(group);
    ElComboBox_Currency = UnitBox({QStringLiteral("€"), QStringLiteral("$"), QStringLiteral("£")}, group);
    ElComboBox_Weight = UnitBox({QStringLiteral("kg"), QStringLiteral("lb"), QStringLiteral("lbs")}, group);
    ElComboBox_Dimension =
        UnitBox({QStringLiteral("cm"), QStringLiteral("m"), QStringLiteral("ft"), QStringLiteral("in")}, group);
    form->addRow(PlainLabel(UiText(32), group), ElComboBox_Currency);
    form->addRow(PlainLabel(UiText(33), group), ElComboBox_Weight);
    form->addRow(PlainLabel(UiText(34), group), ElComboBox_Dimension);

    // The sender: what the customer's page carries as its letterhead.
    auto *sender = new QGroupBox(UiText(QuoteSenderText), this);
    auto *senderForm = new QFormLayout(sender);
    Edit_Company = SenderEdit(sender);
    Edit_Address = new QPlainTextEdit(sender);
    Edit_Address->setTabChangesFocus(true);
    Edit_Address->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Four text lines plus 12 pixels for the frame. With a line spacing of 16 that is 16 × 4 + 12
    // = 76 pixels.
    Edit_Address->setFixedHeight(Edit_Address->fontMetrics().lineSpacing() * 4 + 12);
    Edit_Phone = SenderEdit(sender);
    Edit_Email = SenderEdit(sender);
    // Wide enough for about 36 average characters, which fits a typical address without scrolling.
    Edit_Email->setMinimumWidth(Edit_Email->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 36);
    Edit_Logo = new QLineEdit(sender);
    Button_Logo = new QPushButton(QStringLiteral("..."), sender);
    // The text width plus 24 pixels of padding keeps the button no wider than its three dots need.
    Button_Logo->setFixedWidth(Button_Logo->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    // Without this, Enter in a field of the form could press the browse button instead of OK.
    Button_Logo->setAutoDefault(false);
    auto *logoRow = new QHBoxLayout;
    logoRow->addWidget(Edit_Logo, 1);
    logoRow->addWidget(Button_Logo);
    Spin_ValidDays = new QSpinBox(sender);
    // setValue clamps to this range, so SetValidDays with 0 or too large a number shows 1 or
    // MaxQuoteValidDays.
    Spin_ValidDays->setRange(1, MaxQuoteValidDays);
    Spin_ValidDays->setValue(DefaultQuoteValidDays);
    Spin_ValidDays->setSuffix(u' ' + UiText(QuoteDaysText));
    // The buddy lets the label's shortcut focus the field. For the logo row the label's buddy is
    // the line edit, while the form row holds the whole layout, edit and button together.
    auto addRow = [&](int text, QWidget *field, QLayout *layout = nullptr) {
        QLabel *label = PlainLabel(UiText(text), sender);
        label->setBuddy(field);
        if (layout)
            senderForm->addRow(label, layout);
        else
            senderForm->addRow(label, field);
    };
    addRow(QuoteCompanyText, Edit_Company);
    addRow(QuoteAddressText, Edit_Address);
    addRow(48, Edit_Phone);
    addRow(50, Edit_Email);
    addRow(QuoteLogoText, Edit_Logo, logoRow);
    addRow(QuoteValidForText, Spin_ValidDays);
    connect(Button_Logo, &QPushButton::clicked, this, [this] {
        const QString file = ChooseLogoFile(this, Edit_Logo->text().trimmed());
        // An empty result means the dialog was cancelled, and the text typed so far stays as it
        // is.
        if (!file.isEmpty())
            Edit_Logo->setText(QDir::toNativeSeparators(file));
    });

    QDialogButtonBox *buttons = OkCancelButtons(*this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(sender);
    layout->addWidget(buttons);

    // The caption must not be cut: the window is at least as wide as its title needs,
    // with room for the title bar's buttons.
    QFont titleFont = font();
    titleFont.setBold(true);
    // The bold window font stands in for the title bar's font. The extra 160 pixels leave room for
    // the title bar's buttons.
    setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 160);
}

void TDialog_Settings::SetUnits(const QString &currency, const QString &weight, const QString &dimension)
{
    ElComboBox_Currency->setCurrentText(currency);
    ElComboBox_Weight->setCurrentText(weight);
    ElComboBox_Dimension->setCurrentText(dimension);
}

QString TDialog_Settings::Currency() const
{
    return ElComboBox_Currency->currentText();
}

QString TDialog_Settings::Weight() const
{
    return ElComboBox_Weight->currentText();
}

QString TDialog_Settings::Dimension() const
{
    return ElComboBox_Dimension->currentText();
}

void TDialog_Settings::SetSender(const TQuoteSender &sender)
{
    Edit_Company->setText(sender.fCompany);
    Edit_Address->setPlainText(sender.fAddress);
    Edit_Phone->setText(sender.fPhone);
    Edit_Email->setText(sender.fEmail);
    Edit_Logo->setText(sender.fLogoFile);
}

TQuoteSender TDialog_Settings::Sender() const
{
    // The values fill TQuoteSender by position, so their order must follow its members. Each value
    // is trimmed, so stray spaces never reach a printed quote.
    return {Edit_Company->text().trimmed(), Edit_Address->toPlainText().trimmed(), Edit_Phone->text().trimmed(),
            Edit_Email->text().trimmed(), Edit_Logo->text().trimmed()};
}

void TDialog_Settings::SetValidDays(int days)
{
    Spin_ValidDays->setValue(days);
}

int TDialog_Settings::ValidDays() const
{
    return Spin_ValidDays->value();
}

void TDialog_Settings::accept()
{
    const QString logo = Edit_Logo->text().trimmed();
    // An empty field means no logo and passes. Any other path must open as a format QImageReader
    // knows.
    if (!logo.isEmpty() && !QImageReader(logo).canRead()) {
        TMessages::Error(this, UiText(LogoUnreadableText, QDir::toNativeSeparators(logo)));
        // The dialog stays open with the cursor in the logo field, so the user can correct or
        // clear it.
        Edit_Logo->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace tarvio
