/*
 * Routes every modal dialog through one replaceable handler and builds the two OK / Cancel footers
 * that dialogs use. ExecDialog reads the handler that SetDialogHandler stored at the moment of
 * each call, so a handler installed between two dialogs governs the next one. OkCancelButtons
 * gives a ready button box, while AddOkCancelRow lays out buttons a dialog made itself.
 */
#include "ui/dialogs.h"

#include "foundation/uitexts.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvio {

namespace {
// Empty at start, so ExecDialog falls back to exec() until a handler is set.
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

void AddOkCancelRow(QVBoxLayout *layout, QPushButton *ok, QPushButton *cancel)
{
    auto *line = new QFrame(layout->parentWidget());
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The stretch before the buttons pushes them to the right edge of the row.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addWidget(line);
    layout->addLayout(buttons);
}

} // namespace tarvio
