#include "catalogue/tarif.h"

#include "catalogue/memoedit.h"
#include "foundation/uitexts.h"
#include "ui/messages.h"
#include "ui/plaintext.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tarvio {

TFormTarif::TFormTarif(QWidget *parent) : TEditorWindow(QStringLiteral("tarif"), parent)
{
    setWindowTitle(DialogTitle(36));
    QWidget *page = ElTabSheet1;
    Bezeichnung = new QLineEdit(page);
    Bezeichnung->setMaxLength(100);
    FormelGewicht = new TMemoEdit(200, page);
    FormelGewicht->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FormelGewicht->setVisibleLines(2);
    // which letters a formula may use, before the first one is typed and while typing
    FormelGewicht->setPlaceholderText(UiText(144));
    SetPlainToolTip(FormelGewicht, UiText(145));
    Beschreibung = new TMemoEdit(20000, page);
    LabelBezeichnung = PlainLabel(UiText(64), page);
    LabelFormelGewicht = PlainLabel(UiText(65), page);
    LabelBeschreibung = PlainLabel(UiText(52), page);
    LabelBezeichnung->setBuddy(Bezeichnung);
    LabelFormelGewicht->setBuddy(FormelGewicht);
    LabelBeschreibung->setBuddy(Beschreibung);

    auto *column = new QVBoxLayout(page);
    column->addWidget(LabelBezeichnung);
    column->addWidget(Bezeichnung);
    column->addSpacing(4);
    column->addWidget(LabelFormelGewicht);
    column->addWidget(FormelGewicht);
    column->addSpacing(4);
    column->addWidget(LabelBeschreibung);
    column->addWidget(Beschreibung, 1);

    FinishLayout();
    resize(520, 400);
}

bool TFormTarif::FormulaCheck()
{
    QString message;
    ElExpressionEval1.setLocale(QLocale());
    ElExpressionEval1.setExpression(FormelGewicht->toPlainText());
    ElExpressionEval1.clearVariables();
    for (const char *variable : {"L=1", "B=1", "H=1", "W=1"})
        ElExpressionEval1.addVariable(QLatin1String(variable));
    const TEvalResult result = ElExpressionEval1.result();
    if (result.ok())
        return true; // any value will do, 0 and negative ones too
    message = result.error == TEvalError::DivisionByZero ? UiText(98) : UiText(99);
    TMessages::Error(this, message + QStringLiteral("\r\n") + UiText(100));
    return false;
}

void TFormTarif::ElPopupButton1Click()
{
    if (FormulaCheck())
        accept();
}

} // namespace tarvio
