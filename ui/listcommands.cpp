#include "ui/listcommands.h"

#include "ui/guard.h"
#include "ui/treelist.h"

#include <QAction>
#include <QMenu>

namespace tarvio {

TListCommands WireListCommands(TTreeList *list, QWidget *page, const TListCommandTexts &texts,
                               std::function<void()> insert, std::function<void()> update, std::function<void()> remove,
                               TMissedClick missedClick)
{
    // The active language relabels the items by position, so keep the order and the
    // separator.
    TListCommands commands;
    commands.Menu = new QMenu(page);
    commands.Insert = commands.Menu->addAction(texts.Insert);
    commands.Update = commands.Menu->addAction(texts.Update);
    commands.Menu->addSeparator();
    commands.Delete = commands.Menu->addAction(texts.Delete);
    commands.Update->setEnabled(false);
    commands.Delete->setEnabled(false);

    auto guarded = [page](std::function<void()> command) {
        return [page, command = std::move(command)] { Guard(page->window(), command); };
    };
    QObject::connect(commands.Insert, &QAction::triggered, page, guarded(insert));
    QObject::connect(commands.Update, &QAction::triggered, page, guarded(update));
    QObject::connect(commands.Delete, &QAction::triggered, page, guarded(remove));
    QObject::connect(list, &TTreeList::insertRequested, page, guarded(insert));
    QObject::connect(list, &TTreeList::editRequested, page, guarded(update));
    QObject::connect(list, &TTreeList::deleteRequested, page, guarded(remove));

    QAction *edit = commands.Update;
    QAction *del = commands.Delete;
    QObject::connect(list, &QTreeWidget::currentItemChanged, page, [edit, del](QTreeWidgetItem *current) {
        edit->setEnabled(current != nullptr);
        del->setEnabled(current != nullptr);
    });
    // any click, beside the rows as well
    QObject::connect(list, &TTreeList::listClicked, page, [list, edit, del, missedClick](const QPoint &position) {
        // The list keeps its rows selected when a click misses them; a page that asks
        // for it selects none then. The current row stays, the list has no "no current
        // row".
        if (missedClick == TMissedClick::ClearsSelection && !list->itemAt(position))
            list->clearSelection();
        const bool selected = !list->selectedItems().isEmpty();
        edit->setEnabled(selected);
        del->setEnabled(selected);
    });
    QMenu *menu = commands.Menu;
    QObject::connect(list, &QWidget::customContextMenuRequested, page,
                     [list, menu](const QPoint &pos) { menu->popup(list->viewport()->mapToGlobal(pos)); });
    return commands;
}

} // namespace tarvio
