/*
 * Lets the user enter a country name and an optional two-letter code. UpdateOK decides whether OK
 * is enabled and recomputes this on every text change in either field and after each setter. The
 * code field accepts only letters and turns them to upper case as they are typed. The name field
 * completes from the ISO names in the active language, and picking one fills an empty code through
 * IsoCodeForName. Whether another country already holds the code is asked through the CodeOwner
 * callback.
 */
#include "reference/dlg_land.h"

#include "foundation/globals.h"
#include "foundation/languagemanager.h"
#include "foundation/uitexts.h"
#include "ratedb/countrycodes.h"
#include "ui/dialogs.h"
#include "ui/plaintext.h"

#include <QCompleter>
#include <QFrame>
#include <QRegularExpressionValidator>
#include <QStringListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvio {

namespace {

constexpr int MaxNameLength = 150;

// Code points up to 0x20 (space and the ASCII controls), other control characters and every
// Unicode space count as blank: "  \t" is all blanks, " a" is not.
bool IsBlank(QChar c)
{
    return c.unicode() <= 0x20 || c.category() == QChar::Other_Control || c.isSpace();
}

} // namespace

// Empty text gives false.
bool HasNameText(const QString &text)
{
    for (const QChar c : text)
        if (!IsBlank(c))
            return true;
    return false;
}

TDialog_Land::TDialog_Land(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(DialogTitle(71));
    ElLabel1 = PlainLabel(UiText(64), this);
    ElEdit1 = new QLineEdit(this);
    ElEdit1->setMaxLength(MaxNameLength);
    ElEdit1->setMinimumWidth(300);
    ElLabel1->setBuddy(ElEdit1);

    // The ISO names in the user's language, so that names need not be typed by hand.
    const QString language = LanguageManager ? LanguageManager->ActiveLanguageName() : QString();
    QStringList isoNames;
    for (const TIsoCountry &country : IsoCountries())
        isoNames.append(IsoCountryName(country, language));
    isoNames.sort(Qt::CaseInsensitive);
    auto *completer = new QCompleter(new QStringListModel(isoNames, this), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Typing "land" offers every ISO name that contains it anywhere, in any case.
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    ElEdit1->setCompleter(completer);
    // Picking an entry from the popup sends its text to NamePicked.
    connect(completer, qOverload<const QString &>(&QCompleter::activated), this, &TDialog_Land::NamePicked);

    ElLabel2 = PlainLabel(UiText(800), this);
    ElEdit2 = new QLineEdit(this);
    ElEdit2->setMaxLength(2);
    // The validator admits zero to two letters in either case. textEdited fires only on the user's
    // own edits, so the upper-casing setText and SetCode do not trigger it again.
    ElEdit2->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z]{0,2}")), ElEdit2));
    // Wide enough for four "W" glyphs plus a margin.
    ElEdit2->setMaximumWidth(ElEdit2->fontMetrics().horizontalAdvance(QStringLiteral("WWWW")) + 12);
    ElLabel2->setBuddy(ElEdit2);
    ElLabel3 = PlainLabel(this);
    ElLabel3->hide();
    connect(ElEdit2, &QLineEdit::textEdited, this, [this](const QString &text) {
        // codes are upper case; keep the cursor where the typing is
        const int at = ElEdit2->cursorPosition();
        ElEdit2->setText(text.toUpper());
        ElEdit2->setCursorPosition(at);
    });
    // textChanged also fires for the upper-casing setText, so UpdateOK always sees the final code.
    connect(ElEdit2, &QLineEdit::textChanged, this, &TDialog_Land::UpdateOK);

    ElPopupButton1 = new QPushButton(UiText(29), this);
    ElPopupButton2 = new QPushButton(UiText(30), this);
    ElPopupButton1->setDefault(true);
    // OK stays off until UpdateOK finds a name.
    ElPopupButton1->setEnabled(false);
    connect(ElPopupButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ElPopupButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ElEdit1, &QLineEdit::textChanged, this, &TDialog_Land::UpdateOK);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ElLabel1);
    layout->addWidget(ElEdit1);
    layout->addWidget(ElLabel2);
    layout->addWidget(ElEdit2);
    layout->addWidget(ElLabel3);
    layout->addSpacing(8);
    AddOkCancelRow(layout, ElPopupButton1, ElPopupButton2);
    // A fixed size lets the dialog grow and shrink as the code row and ElLabel3 are shown or
    // hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ElEdit1->setFocus();
}

QString TDialog_Land::Name() const
{
    return ElEdit1->text();
}

void TDialog_Land::SetName(const QString &name)
{
    ElEdit1->setText(name);
    // setText with the text already there sends no change; the rule must still hold
    UpdateOK();
}

QString TDialog_Land::Code() const
{
    // With the field hidden, the code is empty whatever text the field holds.
    return fCodeAvailable ? ElEdit2->text().toUpper() : QString();
}

void TDialog_Land::SetCode(const QString &code)
{
    ElEdit2->setText(code.toUpper());
    UpdateOK();
}

void TDialog_Land::SetCodeAvailable(bool available)
{
    fCodeAvailable = available;
    ElLabel2->setVisible(available);
    ElEdit2->setVisible(available);
    // Code() changes meaning with availability, so the OK rule is checked again.
    UpdateOK();
}

void TDialog_Land::NamePicked(const QString &name)
{
    // a name taken from the ISO list brings its code along, unless one is typed already
    if (!ElEdit2->text().isEmpty())
        return;
    // An empty result, meaning no ISO code is found for the name, leaves the field as it was.
    const QString code = IsoCodeForName(name);
    if (!code.isEmpty())
        SetCode(code);
}

void TDialog_Land::UpdateOK()
{
    const QString code = Code();
    QString problem;
    // A code that fails LooksLikeIsoCode is refused without asking CodeOwner. Only a well-formed
    // code is passed to the owner lookup, and that lookup runs on every change of either field.
    if (!code.isEmpty() && !LooksLikeIsoCode(code))
        problem = UiText(801);
    else if (!code.isEmpty() && CodeOwner)
        if (const QString owner = CodeOwner(code); !owner.isEmpty())
            problem = UiText(802, owner);
    ElLabel3->setText(problem);
    ElLabel3->setVisible(!problem.isEmpty());
    // An empty code is never a problem, so a name alone is enough to enable OK.
    ElPopupButton1->setEnabled(HasNameText(ElEdit1->text()) && problem.isEmpty());
}

} // namespace tarvio
