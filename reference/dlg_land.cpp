#include "reference/dlg_land.h"

#include "foundation/uitexts.h"
#include "ui/dialogs.h"
#include "ui/plaintext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvio {

namespace {

constexpr int MaxNameLength = 150;

bool IsBlank(QChar c)
{
    return c.unicode() <= 0x20 || c.category() == QChar::Other_Control || c.isSpace();
}

} // namespace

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

    ElPopupButton1 = new QPushButton(UiText(29), this);
    ElPopupButton2 = new QPushButton(UiText(30), this);
    ElPopupButton1->setDefault(true);
    ElPopupButton1->setEnabled(false);
    connect(ElPopupButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ElPopupButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ElEdit1, &QLineEdit::textChanged, this, &TDialog_Land::UpdateOK);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ElLabel1);
    layout->addWidget(ElEdit1);
    layout->addSpacing(8);
    AddOkCancelRow(layout, ElPopupButton1, ElPopupButton2);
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

void TDialog_Land::UpdateOK()
{
    ElPopupButton1->setEnabled(HasNameText(ElEdit1->text()));
}

} // namespace tarvio
