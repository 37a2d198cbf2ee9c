#include "ui/treelist.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tarvio {

TTreeList::TTreeList(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setAlternatingRowColors(true);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setSectionsMovable(false);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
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
        if (item->isSelected())
            if (const ItemTag *tag = TagOf(item))
                tags.append(*tag);
    }
    return tags;
}

TTaggedItem *TTreeList::FindID(qint32 id) const
{
    if (id < 0)
        return nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i) {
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

bool IsContextMenuKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Menu ||
           (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
}

void TTreeList::keyPressEvent(QKeyEvent *event)
{
    if (IsContextMenuKey(event)) {
        // only where the list offers a menu at the moment (the price list has none while
        // no zone is selected); it opens beside the current row (at the top without one),
        // not wherever the mouse happens to rest
        event->accept();
        if (contextMenuPolicy() != Qt::CustomContextMenu)
            return;
        QPoint at(4, 4);
        if (QTreeWidgetItem *row = currentItem())
            at = visualItemRect(row).bottomLeft() + QPoint(8, 0);
        Q_EMIT customContextMenuRequested(at);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (currentItem())
            Q_EMIT editRequested();
        return;
    case Qt::Key_Insert:
        Q_EMIT insertRequested();
        return;
    case Qt::Key_Delete:
        if (!selectedItems().isEmpty())
            Q_EMIT deleteRequested();
        return;
    default:
        QTreeWidget::keyPressEvent(event);
    }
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
    return QTreeWidget::selectionCommand(index, event);
}

} // namespace tarvio
