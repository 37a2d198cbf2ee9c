#include "catalogue/spedition.h"

#include "catalogue/memoedit.h"
#include "foundation/uitexts.h"
#include "ui/plaintext.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace tarvio {

namespace {

QLineEdit *LineEdit(int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

TFormSpedition::TFormSpedition(QWidget *parent) : TEditorWindow(QStringLiteral("spedition"), parent)
{
    setWindowTitle(DialogTitle(35));
    QWidget *page = ElTabSheet1;
    Name = LineEdit(100, page);
    Telefon = LineEdit(50, page);
    Fax = LineEdit(50, page);
    EMail = LineEdit(200, page);
    Internet = LineEdit(250, page);
    Bemerkungen = new TMemoEdit(20000, page);
    LabelName = PlainLabel(UiText(47), page);
    LabelTelefon = PlainLabel(UiText(48), page);
    LabelFax = PlainLabel(UiText(49), page);
    LabelEMail = PlainLabel(UiText(50), page);
    LabelInternet = PlainLabel(UiText(51), page);
    LabelBemerkungen = PlainLabel(UiText(52), page);
    LabelName->setBuddy(Name);
    LabelTelefon->setBuddy(Telefon);
    LabelFax->setBuddy(Fax);
    LabelEMail->setBuddy(EMail);
    LabelInternet->setBuddy(Internet);
    LabelBemerkungen->setBuddy(Bemerkungen);

    // first row name, phone, fax; second e-mail and the wider web address; notes below
    auto *grid = new QGridLayout(page);
    grid->addWidget(LabelName, 0, 0, 1, 2);
    grid->addWidget(LabelTelefon, 0, 2);
    grid->addWidget(LabelFax, 0, 3);
    grid->addWidget(Name, 1, 0, 1, 2);
    grid->addWidget(Telefon, 1, 2);
    grid->addWidget(Fax, 1, 3);
    // the e-mail address and the web address share the row in halves: an address
    // of forty characters ("kundenservice@beispiel-spedition.de") must show whole
    grid->addWidget(LabelEMail, 2, 0, 1, 2);
    grid->addWidget(LabelInternet, 2, 2, 1, 2);
    grid->addWidget(EMail, 3, 0, 1, 2);
    grid->addWidget(Internet, 3, 2, 1, 2);
    EMail->setMinimumWidth(EMail->fontMetrics().averageCharWidth() * 40 + 12);
    grid->addWidget(LabelBemerkungen, 4, 0, 1, 4);
    grid->addWidget(Bemerkungen, 5, 0, 1, 4);
    grid->setRowStretch(5, 1);
    // the name gets the room it usually needs, the phone numbers enough for
    // international ones
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 2);
    grid->setColumnStretch(3, 2);

    FinishLayout();
    resize(620, 420);
}

} // namespace tarvio
