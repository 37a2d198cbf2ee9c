#include "offers/templatepicker.h"

#include "calc/calculation.h"
#include "foundation/numbers.h"
#include "ui/typeahead.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTimer>

namespace tarvio {

namespace {

// A measure as the template list shows it, in the form the calculation reads: the list
// groups the digits (1.234,50) and the calculation takes no grouping, so the separators
// go; a line copied from a template must never be skipped for its own formatting.
QString UngroupedMeasure(const QString &shown)
{
    const QLocale locale;
    if (!ParseGroupedNumber(shown, locale))
        return shown;
    QString text = shown;
    text.remove(locale.groupSeparator());
    return text;
}

} // namespace

bool IsEnterKey(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
}

TTemplatePicker::TTemplatePicker(const QAbstractItemModel &templates, QTableWidget *grid, QWidget *boxParent,
                                 THooks hooks, QObject *parent)
    : QObject(parent), fTemplates(templates), fGrid(grid), fHooks(std::move(hooks))
{
    fBox = new QComboBox(boxParent);
    fBox->setEditable(false);
    TypeAheadPlainLettersOnly(fBox);
    QPalette blue = fBox->palette();
    for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
        blue.setColor(role, Qt::blue);
    fBox->setPalette(blue);
    fBox->hide();
    fBox->installEventFilter(this);
    // Enter in the open list needs its own rule (see eventFilter).
    fList = fBox->view();
    fList->installEventFilter(this);
    // The box lives only as long as its list is open: a closed box over the line would
    // hide the line's values, and arrow keys on it would put a template in silently.
    fPopup = fList->window();
    fPopup->installEventFilter(this);
    connect(fBox, &QComboBox::activated, this, &TTemplatePicker::Pick);
}

QString TTemplatePicker::TemplateText(int row, int column) const
{
    return fTemplates.index(row, column).data(Qt::DisplayRole).toString();
}

void TTemplatePicker::Toggle(int row)
{
    if (row < 1 || row > PackageRowCount)
        return;
    if (!fBox->isHidden() && fRow == row) {
        Close();
        return;
    }
    fBox->clear();
    for (int i = 0; i < fTemplates.rowCount(); ++i) {
        fBox->addItem(TemplateText(i, 0));
        // The open list is a window of its own that takes no palette from the box (the
        // style may even paint it as a menu); the entries carry their colour themselves.
        fBox->setItemData(i, QBrush(Qt::blue), Qt::ForegroundRole);
    }
    fBox->setCurrentIndex(-1);
    // Nothing is chosen until the user picks. A list that gets the keyboard without a
    // current entry makes its first entry current, so Enter would take it and the first
    // Down would skip it; setting "no entry" through the view itself prevents that.
    fList->setCurrentIndex(QModelIndex());
    fRow = row;
    fPendingRow = 0;
    fSwallowMoveRelease = false;
    // the line first into sight, then the box over it
    fGrid->scrollTo(fGrid->model()->index(row - 1, 0));
    fHooks.PlaceBox();
    fBox->show();
    fBox->raise();
    fBox->setFocus(Qt::OtherFocusReason);
    // A click outside the open list closes it; whether the toolkit then passes that
    // click on is the picker's business alone (see eventFilter), never twice.
    fPopup->setAttribute(Qt::WA_NoMouseReplay, false);
    if (IsEmpty()) {
        // Nothing to open: the box stands closed until a key or a click sends it away.
        if (!fWatchingClicks) {
            qApp->installEventFilter(this);
            fWatchingClicks = true;
        }
        return;
    }
    fBox->showPopup();
}

bool TTemplatePicker::IsEmpty() const
{
    return fBox->count() == 0;
}

bool TTemplatePicker::EmptyBoxKey(const QKeyEvent *key)
{
    // With nothing to choose, every key that would open, pick from or leave the list
    // closes the box and hands the keyboard back to the line.
    switch (key->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Space:
    case Qt::Key_F4:
        Close();
        return true;
    default:
        return false;
    }
}

void TTemplatePicker::Pick(int index)
{
    const int row = fRow - 1;
    if (index >= 0 && index < fTemplates.rowCount() && row >= 0 && row < PackageRowCount) {
        // an editor still open on the line would write its old text back over the template
        fHooks.CommitEditor();
        for (int c = 1; c < PackageColumnCount; ++c)
            fGrid->item(row, c)->setText(UngroupedMeasure(TemplateText(index, c)));
        QTableWidgetItem *count = fGrid->item(row, 0);
        if (count->text().trimmed().isEmpty())
            count->setText(QStringLiteral("1"));
        fGrid->setCurrentCell(row, 0);
    }
    Close();
}

void TTemplatePicker::Leave()
{
    if (!fBox->isHidden())
        fBox->hide();
    if (fWatchingClicks) {
        qApp->removeEventFilter(this);
        fWatchingClicks = false;
    }
}

void TTemplatePicker::Close()
{
    const bool hadFocus = fBox->hasFocus();
    fBox->hidePopup();
    Leave();
    if (hadFocus)
        fGrid->setFocus(Qt::OtherFocusReason);
}

bool TTemplatePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (fWatchingClicks && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        // A click beside the empty box closes it and goes on to where it was aimed. The
        // "..." buttons keep their own rule: their line's closes, another line's moves
        // the box.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->globalPosition().toPoint();
        const bool onBox = fBox->rect().contains(fBox->mapFromGlobal(at));
        if (!onBox && !fHooks.ButtonRowAt(at))
            Close();
        return false;
    }
    if (watched == fList && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!fList->currentIndex().isValid()) {
            // Enter in the open list before anything was picked closes it, as Escape
            // does; the list itself would ignore it and stay open.
            if (IsEnterKey(key)) {
                fBox->hidePopup();
                return true;
            }
            // The list opens with no entry current, and a list without one answers
            // every move with its first entry. Home, End and the page keys start from
            // the top instead, so End reaches the last entry as in any list.
            switch (key->key()) {
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                if (fList->model()->rowCount(fList->rootIndex()) > 0)
                    fList->selectionModel()->setCurrentIndex(
                        fList->model()->index(0, fBox->modelColumn(), fList->rootIndex()),
                        QItemSelectionModel::NoUpdate);
                break;
            default:
                break;
            }
        }
    }
    if (watched == fPopup && event->type() == QEvent::MouseButtonRelease && std::exchange(fSwallowMoveRelease, false))
        return true;
    if (watched == fPopup && event->type() == QEvent::MouseButtonPress) {
        fSwallowMoveRelease = false; // a new click: the last one's release has come
        // The open list closes on a click outside it and would swallow that click. A
        // click on another line's "..." button must still move the box there, at once;
        // one on this line's button just closes it.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->globalPosition().toPoint();
        if (!fPopup->rect().contains(fPopup->mapFromGlobal(at))) {
            if (const int row = fHooks.ButtonRowAt(at)) {
                fPendingRow = row == fRow ? 0 : row;
                fPopup->setAttribute(Qt::WA_NoMouseReplay);
            }
        }
    }
    if (watched == fPopup && event->type() == QEvent::Hide) {
        // closed by a pick, by Escape, by Enter without a pick or by a click elsewhere
        QTimer::singleShot(0, this, [this] {
            const int moveTo = std::exchange(fPendingRow, 0);
            if (fPopup->isVisible())
                return;
            if (moveTo) {
                fBox->hide();
                Toggle(moveTo);
                // The press opened the list at its new line; the button is still held,
                // and the open list takes the mouse, so the release comes to the list,
                // which closes on a release outside it.
                fSwallowMoveRelease = true;
                return;
            }
            if (fBox->isHidden())
                return;
            // The keyboard goes back to the lines, unless a click elsewhere took it.
            QWidget *focus = QApplication::focusWidget();
            const bool ours = !focus || focus == fBox || focus == fPopup || fPopup->isAncestorOf(focus);
            fBox->hide();
            if (ours)
                fGrid->setFocus(Qt::OtherFocusReason);
        });
    }
    if (watched == fBox) {
        if (event->type() == QEvent::FocusOut) {
            // Its own open list takes the focus for a while; that is no leaving. Judge
            // once the focus has come to rest.
            QTimer::singleShot(0, this, [this] {
                if (!fBox->hasFocus() && !fBox->view()->isVisible())
                    Leave();
            });
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (IsEmpty())
                return EmptyBoxKey(key) || QObject::eventFilter(watched, event);
            if (key->key() == Qt::Key_Escape) {
                Close();
                return true;
            }
            if (IsEnterKey(key)) {
                fBox->showPopup();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tarvio
