#pragma once

// A multi-column list in the way the program's pages use it: no root decoration,
// striped rows, whole-row selection, and the keys users expect: Enter edits, Insert
// creates, Delete deletes, a double click edits. A change of the current row to no
// row is refused while the list has rows, so the edit and delete commands always have
// a row to work on.

#include "ui/itemtag.h"

#include <QKeyEvent>
#include <QTreeWidget>

namespace tarvio {

// The keys that open a context menu from the keyboard: the menu key and Shift+F10.
bool IsContextMenuKey(const QKeyEvent *event);

// Gives a view the look and manners of the program's lists: no root decoration, striped
// rows of one height, whole rows selected in `mode`, no editing in place, a menu of its
// own and columns that stay where they are.
void SetUpRowList(QTreeView &view, QAbstractItemView::SelectionMode mode);

// Where the keyboard opens a list's menu: beside its current row, at the top without
// one, never wherever the mouse happens to rest.
QPoint RowMenuPosition(const QAbstractItemView &view);

// The keys of a list of rows, for the lists built on an item widget and on a model
// alike: the menu keys open the list's menu, but only while it offers one; Enter asks to
// edit the current row (without one it goes on to the window), Insert for a new row,
// Delete to delete the selected rows. False for any other key, which the view handles
// itself.
template <class List>
bool HandleRowListKey(List &list, QKeyEvent *event)
{
    if (IsContextMenuKey(event)) {
        event->accept();
        if (list.contextMenuPolicy() == Qt::CustomContextMenu)
            Q_EMIT list.customContextMenuRequested(RowMenuPosition(list));
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a row to edit, Enter belongs to the window: in a dialog it presses the
        // default button.
        if (!list.currentIndex().isValid()) {
            event->ignore();
            return true;
        }
        Q_EMIT list.editRequested();
        return true;
    case Qt::Key_Insert:
        Q_EMIT list.insertRequested();
        return true;
    case Qt::Key_Delete:
        if (list.selectionModel()->hasSelection())
            Q_EMIT list.deleteRequested();
        return true;
    default:
        return false;
    }
}

class TTreeList : public QTreeWidget {
    Q_OBJECT
public:
    explicit TTreeList(QWidget *parent = nullptr);

    // Tagged rows of the selection, in list order.
    QList<ItemTag> SelectedTags() const;
    // Makes the row with this id current and selected (nothing when -1 or not found).
    void SelectID(qint32 id);
    TTaggedItem *FindID(qint32 id) const;
    const ItemTag *CurrentTag() const { return TagOf(currentItem()); }

Q_SIGNALS:
    void insertRequested();
    void editRequested();
    void deleteRequested();
    // A double click on a row where double clicks do not edit (see setDoubleClickEdits).
    void rowDoubleClicked();
    // A left click on the list, on a row or on the empty space beside the rows, after
    // the list has handled it; `position` is in viewport coordinates.
    void listClicked(const QPoint &position);

public:
    // A double click edits the row (default) or, off, only reports rowDoubleClicked.
    void setDoubleClickEdits(bool on) { fDoubleClickEdits = on; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

private:
    bool fDoubleClickEdits = true;
};

} // namespace tarvio
