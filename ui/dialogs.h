#pragma once

// Runs a modal dialog. Tests install a handler that fills and accepts (or rejects) the
// dialog instead, so flows that open dialogs can be tested without a person at the
// keyboard.

#include <QDialog>

#include <functional>

namespace tarvio {

using TDialogHandler = std::function<int(QDialog &dialog)>;

// exec() unless a handler is installed.
int ExecDialog(QDialog &dialog);
// Installs a handler for every following dialog; an empty one restores exec().
void SetDialogHandler(TDialogHandler handler);

} // namespace tarvio
