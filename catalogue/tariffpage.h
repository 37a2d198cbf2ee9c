#pragma once

#include "calc/pricingrules.h"

// The page "Tarifübersicht": the carrier > tariff > zone tree on the left, and on the
// right the path of the selected node above the price list of the selected zone. The
// tree's menus and keys start the carrier, tariff and zone editors; the price list's
// own commands are installed on it from outside (it is their TZonePriceView).

#include "ui/itemtag.h"
#include "ui/zonepriceview.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvio {

class TPriceList;
class TQuery;
// What the carrier, tariff and zone flows do differently (catalogue/editflows.cpp).
struct TCatalogueFlow;
class TTreeList;
class TZoneChart;
struct TZoneCountryCommands; // catalogue/zone.h

// What a catalogue flow is asked to do with its record.
enum class TEditAction { Insert, Update, Delete };

// While a zone editor is open, the country list's commands work on the editor's list of
// available countries: a country created from the editor's menu is offered there at
// once. Whoever keeps the country list connects these; unset, the editor has no menu.
struct TZoneCountryLink {
    // The country list's menu and its commands, offered on the editor's list of
    // available countries.
    std::function<TZoneCountryCommands()> Commands;
    // The editor opened: its list of available countries, and what it wants to hear
    // after a country was created from the menu.
    std::function<void(TTreeList *available, std::function<void(qint32 countryID)> afterChange)> Opened;
    // The editor closed: the menu goes back to the country list.
    std::function<void()> Closed;
};

class TTariffPage : public QWidget, public TZonePriceView {
    Q_OBJECT
public:
    // Reads and writes the catalogue through `query`; messages and editors open over the
    // window the page stands in.
    explicit TTariffPage(TQuery &query, QWidget *parent = nullptr);

    // Asked before every flow that writes (the file may be open for reading only); it
    // says why when it refuses. Unset: writing is allowed.
    std::function<bool()> WritingAllowed;
    // Whether the file is open for reading only; the rate-card imports and the copy of a
    // tariff refuse with a message then. Unset: it is not.
    std::function<bool()> DatabaseReadOnly;
    // Completes the day's copy of the file before a rate-card import or a copy changes it.
    std::function<void()> FinishBackup;
    TZoneCountryLink ZoneCountryLink;

    // The menus' items in the active language.
    void ApplyLanguage();

    // Rebuilds the whole tree from the database: all nodes collapsed, none selected,
    // the price list empty.
    void UpdateTariffTree();
    // Refills the price list for the zone selected in the tree, selecting the price
    // point `selectID` (-1: none). Without a selected zone the list stays empty and
    // offers no context menu.
    void UpdatePriceList(qint32 selectID) override;
    // The zone whose prices are shown, or -1.
    qint32 SelectedZoneID() const override;
    // Whether the price list offers its context menu now (only while a zone is selected).
    bool PriceMenuAttached() const { return fPriceMenuAttached; }

    // The selected node, or none.
    QTreeWidgetItem *SelectedNode() const;
    // From the selected node up through its parents, the first node of `kind`; none when
    // nothing is selected or the walk meets a node without a tag first.
    QTreeWidgetItem *FindParentNode(TTagKind kind) const;
    // Adds a node (a root for no parent) with the icon of its kind at its alphabetical
    // place and selects it.
    QTreeWidgetItem *AddNode(QTreeWidgetItem *parent, const QString &text, const ItemTag &tag);
    // Renames the selected node; it moves to its new alphabetical place.
    void SetSelectedNodeText(const QString &text);

    // The catalogue flows. `tag`: the node to work on (none for Insert); `page`: the
    // editor page to show first.
    void EditSpedition(TEditAction action, std::optional<ItemTag> tag, int page = 0);
    void EditTarif(TEditAction action, std::optional<ItemTag> tag, int page = 0);
    void EditZone(TEditAction action, std::optional<ItemTag> tag, int page = 0);

    // Handlers of the tree. Keys and the double click act only on a node with a tag.
    void TreeView1Change(QTreeWidgetItem *node);
    void TreeView1KeyDown(int key);
    void TreeView1DblClick();
    // A right click: selects the node under `pos` (viewport coordinates; none clears the
    // selection) and opens the menu that fits it.
    void TreeView1MouseDown(Qt::MouseButton button, const QPoint &pos);
    // The context menu for the selected node, its items enabled to fit.
    QMenu *TreeMenu();
    // The keyboard's menu (menu key, Shift+F10): beside the selected node, or at the top
    // for none.
    void OpenTreeMenuBesideSelection();

    // The price chart beside the list: redrawn from the list's rows whenever the list
    // is refilled (while it is switched on), the selected rows marked.
    void RefreshZoneChart();
    void MarkSelectedPrices();
    // The chart's switch and axes in the active language.
    void ApplyChartLanguage();

    QTreeWidget *TreeView1 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QLabel *ElLabel_STZ = nullptr;
    TPriceList *PriceTable = nullptr;
    // Below the price list: what a zone charges beyond its largest step, if it continues.
    QLabel *LabelContinuation = nullptr;
    // The text of that line for the selected zone; empty when it does not continue.
    QString ContinuationText() const;
    QSplitter *PriceSplitter = nullptr;
    TZoneChart *ZoneChart = nullptr;
    QCheckBox *CheckBox_Chart = nullptr; // shows or hides the chart
    QMenu *PopupMenu_Spedition = nullptr;
    QMenu *PopupMenu_Tarif = nullptr;
    QMenu *PopupMenu_Zone = nullptr;
    QMenu *PopupMenu_Preis = nullptr;

    QAction *MenuItem_SpeditionInsert = nullptr;
    QAction *MenuItem_SpeditionUpdate = nullptr;
    QAction *MenuItem_SpeditionDelete = nullptr;
    QAction *MenuItem_SpeditionTarifInsert = nullptr;
    QAction *MenuItem_TarifInsert = nullptr;
    QAction *MenuItem_TarifUpdate = nullptr;
    QAction *MenuItem_TarifDelete = nullptr;
    QAction *MenuItem_TarifZoneInsert = nullptr;
    QAction *MenuItem_ZoneInsert = nullptr;
    QAction *MenuItem_ZoneUpdate = nullptr;
    QAction *MenuItem_ZoneDelete = nullptr;

Q_SIGNALS:
    // The selected zone changed (-1: no zone selected now); the price list is refilled.
    void selectedZoneChanged(qint32 zoneID);
    // The price list was refilled.
    void priceListUpdated();
    // A country-list import changed the countries.
    void countriesChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The parts of the page, built once by the constructor.
    void BuildTree();
    void BuildPriceArea();
    void BuildMenus();
    void ConnectCommands();

    // What the price list's commands need of the page.
    QWidget &PriceWidget() override { return *this; }
    TPriceList &PriceList() const override { return *PriceTable; }
    QMenu &PriceMenu() const override { return *PopupMenu_Preis; }
    QString PricePath() const override;
    void OnPriceListUpdated(QObject *context, std::function<void()> slot) override;

    bool MayWrite() const;
    // The steps every catalogue flow shares: asks before a delete, runs the editor,
    // stores the record and keeps the tree up to date; a new record's editor opens
    // again on its fee page once it is stored.
    void RunEditFlow(const TCatalogueFlow &flow, TEditAction action, std::optional<ItemTag> tag, int page);
    // Runs a flow on the selected node's tag when it has the flow's kind.
    void RunOnSelected(TTagKind kind, void (TTariffPage::*flow)(TEditAction, std::optional<ItemTag>, int),
                       TEditAction action);
    void RunInsert(void (TTariffPage::*flow)(TEditAction, std::optional<ItemTag>, int));
    std::optional<ItemTag> SelectedTag() const;
    // The path label: carrier, tariff and zone names of `node` and its parents.
    void ShowPath(QTreeWidgetItem *node);

    TQuery &fQuery;
    bool fPriceMenuAttached = false;
    TZoneRules fZoneRules; // of the zone whose prices are shown
    qint32 fShownZone = -1;
};

} // namespace tarvio
