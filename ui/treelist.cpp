/*
 * A tree widget set up as a flat list of rows that turns keys and double clicks into insert, edit
 * and delete requests for the page that owns it. Key presses go to HandleRowListKey first and
 * reach QTreeWidget only when it declines them. Clicks are reported after the base class has
 * updated the selection. Rows are found by the id in their tag, and only top-level items are
 * searched.
 */
#include "ui/treelist.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tarvio {

TTreeList::TTreeList(QWidget *parent) : QTreeWidget(parent)
{
    SetUpRowList(*this, QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // A double click that brings no item emits nothing.
        if (!item)
            return;
        if (fDoubleClickEdits)
            Q_EMIT editRequested();
        else
            Q_EMIT rowDoubleClicked();
    });
}

QList<ItemTag> TTreeList::SelectedTags() const
{
    QList<ItemTag> tags;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = topLevelItem(i);
        // Selected rows without a tag are left out of the result.
        if (item->isSelected())
            if (const ItemTag *tag = TagOf(item))
                tags.append(*tag);
    }
    return tags;
}

TTaggedItem *TTreeList::FindID(qint32 id) const
{
    // A negative id matches no row, and the list is not scanned.
    if (id < 0)
        return nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        // Items that are not a TTaggedItem are skipped.
        auto *item = dynamic_cast<TTaggedItem *>(topLevelItem(i));
        if (item && item->Tag().ID == id)
            return item;
    }
    return nullptr;
}

void TTreeList::SelectID(qint32 id)
{
    if (TTaggedItem *item = FindID(id)) {
        setCurrentItem(item);
        scrollToItem(item);
    }
}

void SetUpRowList(QTreeView &view, QAbstractItemView::SelectionMode mode)
{
    view.setRootIsDecorated(false);
    view.setAlternatingRowColors(true);
    // every row is as high as the first: the view never measures a hundred thousand rows
    view.setUniformRowHeights(true);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(mode);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setAllColumnsShowFocus(true);
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    view.header()->setSectionsMovable(false);
}

QPoint RowMenuPosition(const QAbstractItemView &view)
{
    const QModelIndex current = view.currentIndex();
    // Without a current row the menu opens at 4,4 in the view; otherwise it opens just below the
    // row's first cell, 8 pixels in.
    if (!current.isValid())
        return QPoint(4, 4);
    return view.visualRect(current.siblingAtColumn(0)).bottomLeft() + QPoint(8, 0);
}

bool IsContextMenuKey(const QKeyEvent *event)
{
    // Shift+F10 counts only with Shift alone; the keypad flag is ignored, but Ctrl or Alt pressed
    // with it does not match.
    return event->key() == Qt::Key_Menu ||
           (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
}

void TTreeList::keyPressEvent(QKeyEvent *event)
{
    if (!HandleRowListKey(*this, event))
        QTreeWidget::keyPressEvent(event);
}

void TTreeList::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    // itemClicked knows only rows; the pages' click rules look at empty space, too
    if (event->button() == Qt::LeftButton && viewport()->rect().contains(event->position().toPoint()))
        Q_EMIT listClicked(event->position().toPoint());
}

QItemSelectionModel::SelectionFlags TTreeList::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    // a click into the empty area below the rows would clear the selection: refuse it
    if (!index.isValid() && topLevelItemCount() > 0)
        return QItemSelectionModel::NoUpdate;
    // In an empty list, or on a click on a row, the base class decides as usual.
    return QTreeWidget::selectionCommand(index, event);
}

} // namespace tarvio
