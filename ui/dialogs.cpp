#include "ui/dialogs.h"

#include "foundation/uitexts.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace tarvio {

namespace {
TDialogHandler gHandler;
}

int ExecDialog(QDialog &dialog)
{
    return gHandler ? gHandler(dialog) : dialog.exec();
}

void SetDialogHandler(TDialogHandler handler)
{
    gHandler = std::move(handler);
}

QDialogButtonBox *OkCancelButtons(QDialog &dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(UiText(29));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(UiText(30));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

} // namespace tarvio
