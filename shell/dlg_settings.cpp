#include "shell/dlg_settings.h"

#include "foundation/uitexts.h"
#include "ui/plaintext.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvio {

namespace {

QComboBox *UnitBox(const QStringList &suggestions, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    box->addItems(suggestions);
    box->lineEdit()->setMaxLength(3); // a label, not a description
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

} // namespace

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

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(UiText(29));
    buttons->button(QDialogButtonBox::Cancel)->setText(UiText(30));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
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

} // namespace tarvio
