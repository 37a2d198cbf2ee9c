#include "ui/dialogs.h"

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

} // namespace tarvio
