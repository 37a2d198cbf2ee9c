#pragma once

// Driving the price commands through the main window: selecting a zone in the tariff
// tree, answering the dialogs, finding the installed commands.

#include "ui/pricelist.h"
#include "catalogue/tariffpage.h"
#include "prices/pricecommands.h"
#include "shell/mainwindow.h"
#include "ui/dialogs.h"
#include "ui/itemtag.h"
#include "ui/treelist.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>

namespace tarvio::test {

// Selects the tree node of the zone (as a click would); false when there is none.
inline bool SelectZone(TForm1 &w, qint32 zoneID)
{
    QTreeWidget *tree = w.TariffPage->TreeView1;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const ItemTag *tag = TagOf(*it);
        if (tag && tag->Kind == TTagKind::Zone && tag->ID == zoneID) {
            tree->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

// Selects the node with the given kind and id.
inline bool SelectNode(TForm1 &w, TTagKind kind, qint32 id)
{
    QTreeWidget *tree = w.TariffPage->TreeView1;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const ItemTag *tag = TagOf(*it);
        if (tag && tag->Kind == kind && tag->ID == id) {
            tree->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

inline TPriceCommands &Commands(TForm1 &w)
{
    TPriceCommands *c = TPriceCommands::Of(*w.TariffPage);
    if (!c)
        throw std::logic_error("price commands not installed");
    return *c;
}

// Answers every dialog with `answer` while it lives; dialogs no handler knows are
// rejected. Counts the dialogs it saw.
class TDialogScript {
public:
    explicit TDialogScript(std::function<int(QDialog &)> answer)
    {
        SetDialogHandler([this, answer = std::move(answer)](QDialog &d) {
            ++Shown;
            return answer(d);
        });
    }
    ~TDialogScript() { SetDialogHandler({}); }
    int Shown = 0;
};

// The weight and price texts of the price list, row by row.
inline QStringList PriceListRows(TForm1 &w)
{
    QStringList rows;
    TPriceList *list = w.TariffPage->PriceTable;
    for (int i = 0; i < list->RowCount(); ++i)
        rows << list->RowText(i, 0) + u'|' + list->RowText(i, 1);
    return rows;
}

} // namespace tarvio::test
