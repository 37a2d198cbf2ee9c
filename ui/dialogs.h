#pragma once

// Runs a modal dialog. Tests install a handler that fills and accepts (or rejects) the
// dialog instead, so flows that open dialogs can be tested without a person at the
// keyboard.

#include <QDialog>

#include <functional>

class QDialogButtonBox;
class QPushButton;
class QVBoxLayout;

namespace tarvio {

using TDialogHandler = std::function<int(QDialog &dialog)>;

// exec() unless a handler is installed.
int ExecDialog(QDialog &dialog);
// Installs a handler for every following dialog; an empty one restores exec().
void SetDialogHandler(TDialogHandler handler);

// The OK / Cancel row of a dialog in the user's language (texts 29 and 30), OK the
// default button, wired to accept() and reject().
QDialogButtonBox *OkCancelButtons(QDialog &dialog);

// The foot of a dialog that makes its own OK and Cancel buttons: a sunken line across,
// then the two buttons on the right, appended to the dialog's main layout (which must
// already be set on the dialog).
void AddOkCancelRow(QVBoxLayout *layout, QPushButton *ok, QPushButton *cancel);

} // namespace tarvio
