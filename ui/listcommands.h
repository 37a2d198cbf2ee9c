#pragma once

// The insert / edit / delete commands of a list page: a context menu with the three
// items (a separator before delete), the Insert and Delete keys and the double click
// of the list, each command run guarded so that a database error shows its message
// over the page's window. Edit and delete are offered only while a row is current or,
// after a click, while a row is selected.

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace tarvio {

class TTreeList;

struct TListCommands {
    QMenu *Menu = nullptr;
    QAction *Insert = nullptr;
    QAction *Update = nullptr;
    QAction *Delete = nullptr;
};

struct TListCommandTexts {
    QString Insert;
    QString Update;
    QString Delete;
};

// A click beside the rows: whether it leaves the selection as it is or selects none.
enum class TMissedClick { KeepsSelection, ClearsSelection };

// Builds the menu as a child of `page` and wires `list`'s keys, double click, clicks and
// context menu to the commands.
TListCommands WireListCommands(TTreeList *list, QWidget *page, const TListCommandTexts &texts,
                               std::function<void()> insert, std::function<void()> update, std::function<void()> remove,
                               TMissedClick missedClick);

} // namespace tarvio
