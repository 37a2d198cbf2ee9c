/*
 * An event filter swallows key presses that carry printable text together with Alt, Ctrl or Meta
 * and passes every other event on. It is installed both on the combo box and on its drop-down
 * view, which receives the keys while the list is open. The box is the filter's parent.
 */
#include "ui/typeahead.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>

namespace tarvio {

namespace {

class TPlainTypeAhead final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<const QKeyEvent *>(event);
        // Alt+Down and the like carry no text and keep their meaning.
        const bool chord = key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
        const QString text = key->text();
        return chord && !text.isEmpty() && text.at(0).isPrint();
    }
};

} // namespace

void TypeAheadPlainLettersOnly(QComboBox *box)
{
    auto *filter = new TPlainTypeAhead(box);
    box->installEventFilter(filter);
    box->view()->installEventFilter(filter);
}

} // namespace tarvio
