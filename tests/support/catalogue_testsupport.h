#pragma once

// Helpers shared by the rate catalogue's window tests: a scripted stand-in for the
// modal editors and dialogs, a statement trace, and small lookups in the tree and the
// database. Header only; each test executable includes it.

#include "catalogue/tariffpage.h"
#include "ratedb/connection.h"
#include "ratedb/query.h"
#include "tests/support/statementtrace.h"
#include "ui/dialogs.h"
#include "ui/itemtag.h"

#include <QDialog>
#include <QPushButton>
#include <QQueue>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

namespace tarvio::test {

// Answers the modal windows of a flow in order. Each step gets the window as it would
// be shown, may fill it and press its buttons, and returns the window's result. A
// window nobody expected is cancelled and counted.
class TDialogScript {
public:
    using TStep = std::function<int(QDialog &dialog)>;

    void Then(TStep step) { fSteps.enqueue(std::move(step)); }
    int Run(QDialog &dialog)
    {
        ++fShown;
        if (fSteps.isEmpty()) {
            ++fUnexpected;
            return QDialog::Rejected;
        }
        return fSteps.dequeue()(dialog);
    }
    // Puts the script in place of every modal loop, until the script is gone.
    void Install()
    {
        SetDialogHandler([this](QDialog &dialog) { return Run(dialog); });
    }
    ~TDialogScript() { SetDialogHandler({}); }
    int Shown() const { return fShown; }
    int Unexpected() const { return fUnexpected; }
    qsizetype Pending() const { return fSteps.size(); }

private:
    QQueue<TStep> fSteps;
    int fShown = 0;
    int fUnexpected = 0;
};

// Presses OK the way the user does: the button's own handler decides whether the
// window closes. Returns the window's result afterwards (0 while it stays open).
template <typename TWindow> int PressOK(TWindow &window)
{
    window.setResult(0);
    window.ElPopupButton1->click();
    return window.result();
}

// The first column of the first row of `sql` as a number, or as text.
inline qint64 ScalarInt(TConnection &db, const QString &sql)
{
    TQuery q(db);
    q.setText(sql);
    q.open();
    const qint64 v = q.eof() ? -1 : q.fieldAsInt64(QStringLiteral("v"));
    q.close();
    return v;
}

inline QString ScalarText(TConnection &db, const QString &sql)
{
    TQuery q(db);
    q.setText(sql);
    q.open();
    const QString v = q.eof() ? QString() : q.fieldAsString(QStringLiteral("v"));
    q.close();
    return v;
}

inline QTreeWidgetItem *FindNode(QTreeWidgetItem *node, TTagKind kind, qint32 id)
{
    const ItemTag *tag = TagOf(node);
    if (tag && tag->Kind == kind && tag->ID == id)
        return node;
    for (int i = 0; i < node->childCount(); ++i)
        if (QTreeWidgetItem *found = FindNode(node->child(i), kind, id))
            return found;
    return nullptr;
}

inline QTreeWidgetItem *FindNode(QTreeWidget *tree, TTagKind kind, qint32 id)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *found = FindNode(tree->topLevelItem(i), kind, id))
            return found;
    return nullptr;
}

// Selects the node as a click would; false when there is no such node.
inline bool SelectNode(TTariffPage &page, TTagKind kind, qint32 id)
{
    QTreeWidgetItem *node = FindNode(page.TreeView1, kind, id);
    if (!node)
        return false;
    page.TreeView1->setCurrentItem(node);
    return page.TreeView1->currentItem() == node;
}

inline QStringList ChildTexts(QTreeWidget *tree, QTreeWidgetItem *parent = nullptr)
{
    QStringList out;
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count; ++i)
        out << (parent ? parent->child(i) : tree->topLevelItem(i))->text(0);
    return out;
}

inline QStringList ColumnTexts(QTreeWidget *list, int column = 0)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

} // namespace tarvio::test
