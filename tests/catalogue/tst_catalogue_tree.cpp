// The tariff overview: the carrier > tariff > zone tree, its path label, the price list
// of the selected zone, the selection rules, keys and context menus.

#include "ui/pricelist.h"
#include "catalogue/spedition.h"
#include "catalogue/tarif.h"
#include "catalogue/tariffpage.h"
#include "catalogue/zone.h"
#include "foundation/uitexts.h"
#include "tests/support/catalogue_testsupport.h"
#include "tests/shell/guifixture.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace tarvio;
using namespace tarvio::test;

namespace {

// Names chosen so that code-point order, the database's order and the locale's
// case-insensitive order all differ; two carriers share a name.
const QString CatalogueSql = QStringLiteral(R"(
INSERT INTO dbx_spedition ( id, name ) VALUES ( 1, 'zeta Logistik' ), ( 2, 'Alpha Fracht' ),
    ( 3, 'Ärger Express' ), ( 4, 'beta Kurier' ), ( 5, 'Alpha Fracht' );
INSERT INTO dbx_tarif ( id, spedition_id, name, volumengewicht ) VALUES
    ( 10, 2, 'Standard', 'L*B*H/6000' ), ( 11, 2, 'express', 'L*B*H/5000' ), ( 12, 1, 'Paket', 'L*B*H/6000' );
INSERT INTO dbx_zone ( id, tarif_id, name, laufzeit ) VALUES ( 100, 10, 'Zone B', '2 Tage' ),
    ( 101, 10, 'zone a', '1 Tag' ), ( 102, 10, 'Zone C', '3 Tage' ), ( 103, 11, 'EU', '1 Tag' );
INSERT INTO dbx_preis ( id, zone_id, gewicht, preis ) VALUES ( 1000, 100, 1234.5, 9.9 ), ( 1001, 100, 5, 4.5 ),
    ( 1002, 100, 31.5, 12 );
)");

// Starts the main window on a given SQL script, by default the seed data with shared and accented
// names. An empty string gives an empty database. It keeps the tariff page and a dialog script
// whose queued callbacks answer the dialogs the tests expect.
struct TPage {
    TGuiFixture fixture;
    TForm1 *window = nullptr;
    TTariffPage *page = nullptr;
    TDialogScript script;

    explicit TPage(const QString &sql = CatalogueSql) : fixture(sql)
    {
        window = &fixture.Start();
        page = window->TariffPage;
        script.Install();
    }
    // Shown on the tariff page, so that clicks land where the nodes are drawn.
    void Show()
    {
        // Shows page 1, the tariff page.
        window->ShowPage(1);
        window->show();
        // Waiting until the window is exposed makes visualItemRect and the mouse positions match
        // what is drawn on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
};

// Closes popups until none is active. A loop is needed because closing the topmost popup can leave
// another one active. cleanup calls this so that a menu left open by one test cannot take the next
// test's input.
void CloseMenus()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace

class TestCatalogueTree : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // German is the default locale, so tree order and number formats follow German rules unless a
    // data row sets a different locale.
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void cleanup()
    {
        CloseMenus();
        QLocale::setDefault(QLocale::c());
    }

    // An empty SQL string seeds no rows. With no node and no zone, the price list must refuse
    // context menus and the selected zone must be -1. Nothing may be logged either, so an empty
    // database is not an error.
    void emptyDatabase_showsNothingAndOffersNoPriceMenu()
    {
        TPage p{QString()};
        QCOMPARE(p.page->TreeView1->topLevelItemCount(), 0);
        QVERIFY(p.page->ElLabel_STZ->text().isEmpty());
        QCOMPARE(p.page->PriceTable->RowCount(), 0);
        QVERIFY(!p.page->PriceMenuAttached());
        QCOMPARE(p.page->PriceTable->contextMenuPolicy(), Qt::PreventContextMenu);
        QCOMPARE(p.page->SelectedZoneID(), -1);
        QVERIFY(TMessages::Log().isEmpty());
    }

    // The tree is sorted by the locale's case-insensitive order with Ä next to A. The two carriers
    // named "Alpha Fracht" both stay. Tariff "express" comes before "Standard", and "zone a" comes
    // before "Zone B", although code-point order would put the capitals first.
    void build_threeLevelsInLocaleOrderCollapsedNothingSelected()
    {
        TPage p;
        QTreeWidget *tree = p.page->TreeView1;
        // case-insensitive, Ä beside A: not the database's byte order
        QCOMPARE(ChildTexts(tree), QStringList({QStringLiteral("Alpha Fracht"), QStringLiteral("Alpha Fracht"),
                                                QStringLiteral("Ärger Express"), QStringLiteral("beta Kurier"),
                                                QStringLiteral("zeta Logistik")}));
        QTreeWidgetItem *alpha = FindNode(tree, TTagKind::Spedition, 2);
        QVERIFY(alpha);
        QCOMPARE(ChildTexts(tree, alpha), QStringList({QStringLiteral("express"), QStringLiteral("Standard")}));
        QTreeWidgetItem *standard = FindNode(tree, TTagKind::Tarif, 10);
        QCOMPARE(standard->parent(), alpha);
        QCOMPARE(ChildTexts(tree, standard),
                 QStringList({QStringLiteral("zone a"), QStringLiteral("Zone B"), QStringLiteral("Zone C")}));
        QCOMPARE(FindNode(tree, TTagKind::Zone, 101)->parent(), standard);
        QCOMPARE(FindNode(tree, TTagKind::Tarif, 12)->parent(), FindNode(tree, TTagKind::Spedition, 1));

        // every node carries its tag and the icon of its level; all collapsed, none selected
        int nodes = 0;
        // The walk gives each child level the next kind down: a carrier's children are tariffs and
        // a tariff's children are zones. It checks the tag, the icon and the collapsed state of
        // every node.
        std::function<void(QTreeWidgetItem *, TTagKind)> walk = [&](QTreeWidgetItem *node, TTagKind kind) {
            ++nodes;
            QVERIFY(TagOf(node));
            QCOMPARE(TagOf(node)->Kind, kind);
            QVERIFY(!node->icon(0).isNull());
            QVERIFY(!node->isExpanded());
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i), kind == TTagKind::Spedition ? TTagKind::Tarif : TTagKind::Zone);
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i), TTagKind::Spedition);
        // The seed has 5 carriers, 3 tariffs and 4 zones, so 12 nodes in all.
        QCOMPARE(nodes, 5 + 3 + 4);
        QVERIFY(!tree->currentItem());
        QVERIFY(tree->selectedItems().isEmpty());
        QVERIFY(p.page->ElLabel_STZ->text().isEmpty());
    }

    void rebuild_dropsSelectionAndPrices()
    {
        TPage p;
        QVERIFY(SelectNode(*p.page, TTagKind::Zone, 100));
        QCOMPARE(p.page->PriceTable->RowCount(), 3);
        // The spy starts only after zone 100 is selected, so it counts only the rebuild's signal.
        // That is a single emission carrying -1.
        QSignalSpy zone(p.page, &TTariffPage::selectedZoneChanged);
        // Rebuilding the tree from the window must drop the current node, the path label, the
        // prices and the price menu, not carry them over to the new items.
        p.window->UpdateTariffTree();
        QVERIFY(!p.page->TreeView1->currentItem());
        QVERIFY(p.page->ElLabel_STZ->text().isEmpty());
        QCOMPARE(p.page->PriceTable->RowCount(), 0);
        QVERIFY(!p.page->PriceMenuAttached());
        QCOMPARE(zone.count(), 1);
        QCOMPARE(zone.first().first().toInt(), -1);
    }

    void addNode_takesItsAlphabeticalPlaceAndIsSelected()
    {
        TPage p;
        QTreeWidget *tree = p.page->TreeView1;
        // A new top-level node is inserted at its sorted place. With Ä sorted as A, "Ärger" comes
        // before "Äther" because r comes before t. That gives Alpha, Alpha, Ärger, Äther, so the
        // new node is at index 3.
        QTreeWidgetItem *node = p.page->AddNode(nullptr, QStringLiteral("Äther Cargo"), {TTagKind::Spedition, 77});
        QCOMPARE(ChildTexts(tree).indexOf(QStringLiteral("Äther Cargo")), 3); // after "Ärger Express"
        QCOMPARE(tree->currentItem(), node);
        QCOMPARE(p.page->ElLabel_STZ->text(), QStringLiteral("Äther Cargo"));

        QTreeWidgetItem *standard = FindNode(tree, TTagKind::Tarif, 10);
        // "zone bb" sorts after "Zone B" because, ignoring case, "zone b" is a prefix of it. As a
        // zone it becomes the selected zone, and the price menu is attached to the list.
        QTreeWidgetItem *zone = p.page->AddNode(standard, QStringLiteral("zone bb"), {TTagKind::Zone, 78});
        QCOMPARE(ChildTexts(tree, standard), QStringList({QStringLiteral("zone a"), QStringLiteral("Zone B"),
                                                          QStringLiteral("zone bb"), QStringLiteral("Zone C")}));
        QCOMPARE(tree->currentItem(), zone);
        QVERIFY(standard->isExpanded()); // the new node is in view
        QCOMPARE(p.page->SelectedZoneID(), 78);
        QVERIFY(p.page->PriceMenuAttached());
    }

    // Renaming the last carrier to "Aaron Transporte" must move it to the top and keep it as the
    // current item. Its expanded state and its one tariff must stay, and the path label must
    // follow the new name.
    void rename_movesNodeAndKeepsItSelected()
    {
        TPage p;
        QTreeWidget *tree = p.page->TreeView1;
        QVERIFY(SelectNode(*p.page, TTagKind::Spedition, 1)); // "zeta Logistik", last
        QTreeWidgetItem *zeta = tree->currentItem();
        zeta->setExpanded(true);
        p.page->SetSelectedNodeText(QStringLiteral("Aaron Transporte"));
        QCOMPARE(ChildTexts(tree).first(), QStringLiteral("Aaron Transporte"));
        QCOMPARE(tree->currentItem(), zeta);
        QVERIFY(zeta->isExpanded());
        QCOMPARE(zeta->childCount(), 1);
        QCOMPARE(p.page->ElLabel_STZ->text(), QStringLiteral("Aaron Transporte"));
    }

    // Each row gives a node and the path the label must show for it. The path joins the carrier,
    // tariff and zone names with " > ", down to the selected level.
    void pathLabel_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("path");
        QTest::newRow("carrier") << int(TTagKind::Spedition) << 2 << QStringLiteral("Alpha Fracht");
        QTest::newRow("tariff") << int(TTagKind::Tarif) << 10 << QStringLiteral("Alpha Fracht > Standard");
        QTest::newRow("zone") << int(TTagKind::Zone) << 101 << QStringLiteral("Alpha Fracht > Standard > zone a");
    }
    // The label text and its tooltip carry the same path. Both must clear when no item is current.
    void pathLabel()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(QString, path);
        TPage p;
        QVERIFY(SelectNode(*p.page, TTagKind(kind), id));
        QCOMPARE(p.page->ElLabel_STZ->text(), path);
        QCOMPARE(p.page->ElLabel_STZ->toolTip(), path);
        p.page->TreeView1->setCurrentItem(nullptr);
        QVERIFY(p.page->ElLabel_STZ->text().isEmpty());
        QVERIFY(p.page->ElLabel_STZ->toolTip().isEmpty());
    }

    // The same three prices are shown under two locales. Each is written with two decimals and the
    // locale's separators: 1234.5 becomes "1,234.50" in English and "1.234,50" in German.
    void priceList_formatsInUserLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("weights");
        QTest::addColumn<QStringList>("prices");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                 << QStringList({"5.00", "31.50", "1,234.50"}) << QStringList({"4.50", "12.00", "9.90"});
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                                << QStringList({"5,00", "31,50", "1.234,50"}) << QStringList({"4,50", "12,00", "9,90"});
    }
    void priceList_formatsInUserLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, weights);
        QFETCH(QStringList, prices);
        // The locale is set before TPage is built, so the page formats with it. This overrides the
        // German default set in init.
        QLocale::setDefault(locale);
        TPage p;
        QVERIFY(SelectNode(*p.page, TTagKind::Zone, 100));
        TPriceList *list = p.page->PriceTable;
        QStringList shownWeights, shownPrices;
        for (int i = 0; i < list->RowCount(); ++i) {
            shownWeights << list->RowText(i, 0);
            shownPrices << list->RowText(i, 1);
            for (int c : {0, 1}) {
                const QModelIndex cell = list->model()->index(i, c);
                QCOMPARE(cell.data().toString(), list->RowText(i, c)); // what the view draws
                // Only the horizontal part of the alignment is compared, so any vertical flag in
                // the role's value does not affect the check.
                QCOMPARE(Qt::Alignment(cell.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
                         Qt::AlignRight);
            }
        }
        QCOMPARE(shownWeights, weights); // by weight, whatever the ids
        QCOMPARE(shownPrices, prices);
        // Rows are sorted by weight (5, 31.5, 1234.5). The price with ID 1000 was inserted first
        // but is the heaviest, so it ends up in row 2.
        QCOMPARE(list->Row(2).ID, 1000);
        QCOMPARE(list->CurrentRow(), -1);
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    }

    // Selecting a zone loads its prices and attaches the price menu. A zone with no prices still
    // offers the menu, so a first price can be added. Selecting a tariff or a carrier empties the
    // list and blocks its context menu.
    void priceList_followsSelectionAndReselects()
    {
        TPage p;
        TPriceList *list = p.page->PriceTable;
        QSignalSpy zone(p.page, &TTariffPage::selectedZoneChanged);

        QVERIFY(SelectNode(*p.page, TTagKind::Zone, 100));
        QVERIFY(p.page->PriceMenuAttached());
        QCOMPARE(list->contextMenuPolicy(), Qt::CustomContextMenu);
        // The first emission after selecting zone 100 must carry that zone's ID.
        QCOMPARE(zone.takeFirst().first().toInt(), 100);

        // Reloading with a price ID makes that price the current row and the only selected row.
        p.window->UpdatePriceList(1002);
        QVERIFY(list->CurrentTag());
        QCOMPARE(list->CurrentTag()->Kind, TTagKind::Preis);
        QCOMPARE(list->CurrentTag()->ID, 1002);
        QCOMPARE(list->SelectedRows(), QList<int>{list->CurrentRow()});

        // a zone without prices: an empty list that still offers its menu
        QVERIFY(SelectNode(*p.page, TTagKind::Zone, 102));
        QCOMPARE(list->RowCount(), 0);
        QVERIFY(p.page->PriceMenuAttached());

        for (auto [kind, id] : {std::pair{TTagKind::Tarif, 10}, std::pair{TTagKind::Spedition, 2}}) {
            // Zone 100 is selected again in each round, so every case starts with the menu
            // attached and must take it away.
            QVERIFY(SelectNode(*p.page, TTagKind::Zone, 100));
            QVERIFY(SelectNode(*p.page, kind, id));
            QCOMPARE(list->RowCount(), 0);
            QVERIFY(!p.page->PriceMenuAttached());
            QCOMPARE(list->contextMenuPolicy(), Qt::PreventContextMenu);
            QCOMPARE(p.page->SelectedZoneID(), -1);
        }
    }

    // The search starts at the current node and includes it. It returns the first node of the
    // asked kind on the way to the root, or nothing if there is none.
    void findParentNode_data()
    {
        QTest::addColumn<int>("selectKind");
        QTest::addColumn<int>("selectID");
        QTest::addColumn<int>("findKind");
        QTest::addColumn<int>("foundID"); // -1: none
        QTest::newRow("carrier of a zone") << int(TTagKind::Zone) << 101 << int(TTagKind::Spedition) << 2;
        QTest::newRow("tariff of a zone") << int(TTagKind::Zone) << 101 << int(TTagKind::Tarif) << 10;
        QTest::newRow("the tariff itself") << int(TTagKind::Tarif) << 12 << int(TTagKind::Tarif) << 12;
        QTest::newRow("no tariff above a carrier") << int(TTagKind::Spedition) << 2 << int(TTagKind::Tarif) << -1;
        QTest::newRow("nothing selected") << -1 << -1 << int(TTagKind::Spedition) << -1;
    }
    void findParentNode()
    {
        QFETCH(int, selectKind);
        QFETCH(int, selectID);
        QFETCH(int, findKind);
        QFETCH(int, foundID);
        TPage p;
        if (selectKind >= 0)
            QVERIFY(SelectNode(*p.page, TTagKind(selectKind), selectID));
        QTreeWidgetItem *found = p.page->FindParentNode(TTagKind(findKind));
        // A missing node is reported as -1 so that it can be compared with the data column.
        QCOMPARE(found ? TagOf(found)->ID : -1, foundID);
    }

    // A right click on a node opens the menu of its level. A click on empty space opens the
    // carrier menu, with only "Insert" enabled because no carrier is selected.
    void rightClick_data()
    {
        QTest::addColumn<int>("kind"); // -1: the empty area below the nodes
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<bool>("carrierItemsEnabled");
        QTest::newRow("carrier") << int(TTagKind::Spedition) << 4 << QStringLiteral("Spedition") << true;
        QTest::newRow("tariff") << int(TTagKind::Tarif) << 11 << QStringLiteral("Tarif") << true;
        QTest::newRow("zone") << int(TTagKind::Zone) << 103 << QStringLiteral("Zone") << true;
        QTest::newRow("empty area") << -1 << -1 << QStringLiteral("Spedition") << false;
    }
    void rightClick()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(QString, menu);
        QFETCH(bool, carrierItemsEnabled);
        TPage p;
        // Real mouse events are used, so the page must be on screen. expandAll gives the zone
        // nodes a rectangle to click.
        p.Show();
        QTreeWidget *tree = p.page->TreeView1;
        tree->expandAll();
        // something else is selected first: the right click must move the selection
        QVERIFY(SelectNode(*p.page, TTagKind::Zone, 100));
        // Without a node, the click lands 5 px above the bottom of the viewport, in the empty area
        // below the expanded nodes.
        QPoint at(10, tree->viewport()->height() - 5);
        if (kind >= 0)
            at = tree->visualItemRect(FindNode(tree, TTagKind(kind), id)).center();
        QTest::mousePress(tree->viewport(), Qt::RightButton, {}, at);

        QMenu *expected = menu == QLatin1String("Spedition") ? p.page->PopupMenu_Spedition
                          : menu == QLatin1String("Tarif")   ? p.page->PopupMenu_Tarif
                                                              : p.page->PopupMenu_Zone;
        // The popup can appear after the mouse event has been handled, so the check is retried
        // until it shows up.
        QTRY_COMPARE(QApplication::activePopupWidget(), expected);
        if (kind >= 0) {
            QCOMPARE(TagOf(tree->currentItem())->ID, id);
            QVERIFY(tree->currentItem()->isSelected());
        } else {
            QVERIFY(!tree->currentItem());
            QVERIFY(tree->selectedItems().isEmpty());
            QVERIFY(p.page->ElLabel_STZ->text().isEmpty());
            QCOMPARE(p.page->PriceTable->RowCount(), 0);
        }
        if (expected == p.page->PopupMenu_Spedition) {
            QVERIFY(p.page->MenuItem_SpeditionInsert->isEnabled());
            QCOMPARE(p.page->MenuItem_SpeditionUpdate->isEnabled(), carrierItemsEnabled);
            QCOMPARE(p.page->MenuItem_SpeditionDelete->isEnabled(), carrierItemsEnabled);
            QCOMPARE(p.page->MenuItem_SpeditionTarifInsert->isEnabled(), carrierItemsEnabled);
        }
        // the popup opened where the mouse was
        QVERIFY(expected->geometry().contains(tree->viewport()->mapToGlobal(at) + QPoint(2, 2)));
    }

    // The menu key and Shift+F10 open the menus from the keyboard, beside the current
    // node or row, in the tree and in the price list alike.
    void keyboard_opensTheContextMenus_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    // From the tree, the menu key and Shift+F10 open the zone menu with its top at the current
    // node's bottom edge, within 2 px. From the price list, with row 0 current, they open the
    // price menu. Once a carrier is selected, no price menu may open from the keyboard.
    void keyboard_opensTheContextMenus()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TPage p;
        p.Show();
        QTreeWidget *tree = p.page->TreeView1;
        tree->expandAll();
        QVERIFY(SelectNode(*p.page, TTagKind::Zone, 100));
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(p.page->PopupMenu_Zone));
        const QRect node = tree->visualItemRect(tree->currentItem());
        QVERIFY(qAbs(p.page->PopupMenu_Zone->y() - tree->viewport()->mapToGlobal(node.bottomLeft()).y()) <= 2);
        CloseMenus();

        TPriceList *prices = p.page->PriceTable;
        QVERIFY(prices->RowCount() > 0);
        prices->SetCurrentRow(0);
        prices->setFocus();
        QTest::keyClick(prices, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(p.page->PopupMenu_Preis));
        // plain F10 is no menu key of the list: it goes to the menu bar
        CloseMenus();
        QTest::keyClick(prices, Qt::Key_F10);
        // Plain F10 must open the File menu of the menu bar, so the list must not take it as a
        // menu key.
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(p.window->MenuItem_File));
        CloseMenus();
        // without a zone the price list offers no menu, from the keyboard neither
        QVERIFY(SelectNode(*p.page, TTagKind::Spedition, 1));
        prices->setFocus();
        QTest::keyClick(prices, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // A popup that must not appear cannot be waited for with QTRY, so a short fixed wait gives
        // it the chance to appear first.
        QTest::qWait(50);
        QVERIFY(!QApplication::activePopupWidget());
    }

    // Separators are captured as "|" so that the order of items and groups is compared in one
    // list. The first three items of each menu need icons. When there are more than four items,
    // the fifth must have none.
    void menus_keepTheirItemsInOrderWithIcons()
    {
        TPage p;
        auto captions = [](QMenu *menu) {
            QStringList out;
            for (QAction *a : menu->actions())
                out << (a->isSeparator() ? QStringLiteral("|") : a->text());
            return out;
        };
        QCOMPARE(captions(p.page->PopupMenu_Spedition),
                 QStringList({DialogMenuItemText(38), DialogMenuItemText(39), MenuText(40), "|", DialogMenuItemText(41)}));
        QCOMPARE(captions(p.page->PopupMenu_Tarif),
                 // before any language is active the first item reads like its twin above
                 QStringList({QStringLiteral("Neuer &Tarif ..."), DialogMenuItemText(42), MenuText(43), "|",
                              DialogMenuItemText(44), "|", DialogMenuItemText(803), DialogMenuItemText(804),
                              DialogMenuItemText(805), DialogMenuItemText(806), DialogMenuItemText(807)}));
        QCOMPARE(captions(p.page->PopupMenu_Zone), QStringList({DialogMenuItemText(44), DialogMenuItemText(45), MenuText(46)}));
        for (QMenu *menu : {p.page->PopupMenu_Spedition, p.page->PopupMenu_Tarif, p.page->PopupMenu_Zone}) {
            const QList<QAction *> items = menu->actions();
            for (int i = 0; i < 3; ++i)
                QVERIFY(!items[i]->icon().isNull());
            if (items.size() > 4)
                QVERIFY(items[4]->icon().isNull());
        }
    }

    // Insert, Enter and Delete with no current node must open no dialog and ask nothing.
    void keys_withNothingSelected_doNothing()
    {
        TPage p;
        p.Show();
        p.page->TreeView1->setFocus();
        for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Return, Qt::Key_Delete})
            QTest::keyClick(p.page->TreeView1, key);
        QCOMPARE(p.script.Shown(), 0);
        QVERIFY(TMessages::Log().isEmpty());
    }

    // Which window each key opens on which node, and how.
    void keys_data()
    {
        // Insert opens the editor of the node's level for a new record: continue mode is on and no
        // record ID is set (-1). Enter, or Return, and a double click open that node's own record
        // with continue mode off.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("continueMode");
        QTest::addColumn<int>("recordID");
        QTest::newRow("Insert on carrier") << int(TTagKind::Spedition) << 2 << int(Qt::Key_Insert)
                                           << QStringLiteral("TFormSpedition") << true << -1;
        QTest::newRow("Enter on carrier") << int(TTagKind::Spedition) << 2 << int(Qt::Key_Return)
                                          << QStringLiteral("TFormSpedition") << false << 2;
        QTest::newRow("Insert on tariff") << int(TTagKind::Tarif) << 10 << int(Qt::Key_Insert)
                                          << QStringLiteral("TFormTarif") << true << -1;
        QTest::newRow("Enter on tariff") << int(TTagKind::Tarif) << 10 << int(Qt::Key_Enter)
                                         << QStringLiteral("TFormTarif") << false << 10;
        QTest::newRow("Insert on zone") << int(TTagKind::Zone) << 103 << int(Qt::Key_Insert)
                                        << QStringLiteral("TFormZone") << true << -1;
        QTest::newRow("Enter on zone") << int(TTagKind::Zone) << 103 << int(Qt::Key_Return)
                                       << QStringLiteral("TFormZone") << false << 103;
        // a double click acts as Enter
        QTest::newRow("double click on zone") << int(TTagKind::Zone) << 101 << -1 << QStringLiteral("TFormZone")
                                              << false << 101;
    }
    void keys()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(int, key);
        QFETCH(QString, window);
        QFETCH(bool, continueMode);
        QFETCH(int, recordID);
        TPage p;
        p.Show();
        QTreeWidget *tree = p.page->TreeView1;
        tree->expandAll();
        QVERIFY(SelectNode(*p.page, TTagKind(kind), id));
        // Each value starts at something no real dialog reports. shownID starts at -2 so that a
        // form matching none of the three casts cannot pass against -1.
        QString shown;
        bool shownContinue = false;
        int shownID = -2;
        int page = -1;
        p.script.Then([&](QDialog &d) {
            // Only the part after the last "::" of the class name is kept, so the check ignores
            // the namespace.
            shown = QString::fromLatin1(d.metaObject()->className()).section(QStringLiteral("::"), -1);
            auto *editor = qobject_cast<TEditorWindow *>(&d);
            shownContinue = editor && editor->ContinueMode();
            page = editor ? editor->ElPageControl1->currentIndex() : -1;
            if (auto *f = qobject_cast<TFormSpedition *>(&d))
                shownID = f->SpeditionID;
            if (auto *f = qobject_cast<TFormTarif *>(&d))
                shownID = f->TarifID;
            if (auto *f = qobject_cast<TFormZone *>(&d))
                shownID = f->ZoneID;
            return int(QDialog::Rejected);
        });
        tree->setFocus();
        if (key >= 0) {
            QTest::keyClick(tree, Qt::Key(key));
        } else {
            // what the window system sends for a double click
            const QPoint at = tree->visualItemRect(tree->currentItem()).center();
            QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
        }
        // Exactly one dialog, the first editor page and no unexpected dialog show that each key
        // starts a single window.
        QCOMPARE(p.script.Shown(), 1);
        QCOMPARE(shown, window);
        QCOMPARE(shownContinue, continueMode);
        QCOMPARE(shownID, recordID);
        QCOMPARE(page, 0);
        QCOMPARE(p.script.Unexpected(), 0);
    }

    void deleteKey_asksTheQuestionOfTheLevel_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("text");
        QTest::newRow("carrier") << int(TTagKind::Spedition) << 4 << 92;
        QTest::newRow("tariff") << int(TTagKind::Tarif) << 12 << 91;
        QTest::newRow("zone") << int(TTagKind::Zone) << 102 << 90;
    }
    // Delete must ask the question text of the node's level. Answering No must leave the node in
    // the tree and keep it selected.
    void deleteKey_asksTheQuestionOfTheLevel()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(int, text);
        TPage p;
        QVERIFY(SelectNode(*p.page, TTagKind(kind), id));
        // The next question is answered with No.
        TMessages::SetNextAnswers({false});
        QTest::keyClick(p.page->TreeView1, Qt::Key_Delete);
        QCOMPARE(TMessages::Texts(TMessages::Kind::Question), QStringList(UiText(text)));
        // No keeps everything, the selection included
        QVERIFY(FindNode(p.page->TreeView1, TTagKind(kind), id));
        QCOMPARE(TagOf(p.page->TreeView1->currentItem())->ID, id);
    }

    // "New zone" in the tariff menu stores the zone under tariff 11. It then opens a second zone
    // editor on page 1, which is rejected here. The new node "Übersee" sorts after "EU", becomes
    // current, and the path label shows it.
    void menuItems_startTheirFlowsOnTheSelectedNode()
    {
        TPage p;
        QVERIFY(SelectNode(*p.page, TTagKind::Tarif, 11));
        // "Neue Zone ..." in the tariff menu: a new zone in "Weiter" mode, stored under it
        p.script.Then([](QDialog &d) {
            auto &zone = dynamic_cast<TFormZone &>(d);
            zone.Bezeichnung->setText(QStringLiteral("Übersee"));
            return PressOK(zone);
        });
        int reopenedOn = -1;
        p.script.Then([&](QDialog &d) {
            reopenedOn = dynamic_cast<TFormZone &>(d).ElPageControl1->currentIndex();
            return int(QDialog::Rejected);
        });
        p.page->MenuItem_TarifZoneInsert->trigger();
        QCOMPARE(p.script.Shown(), 2);
        QCOMPARE(reopenedOn, 1);
        QTreeWidgetItem *express = FindNode(p.page->TreeView1, TTagKind::Tarif, 11);
        QCOMPARE(ChildTexts(p.page->TreeView1, express), QStringList({QStringLiteral("EU"), QStringLiteral("Übersee")}));
        QCOMPARE(p.page->TreeView1->currentItem()->parent(), express);
        QCOMPARE(p.page->ElLabel_STZ->text(), QStringLiteral("Alpha Fracht > express > Übersee"));

        // a menu item for the wrong kind of node does nothing
        QVERIFY(SelectNode(*p.page, TTagKind::Spedition, 2));
        // With a carrier selected, the zone and tariff items must do nothing: no dialog opens and
        // no delete question is asked.
        p.page->MenuItem_ZoneUpdate->trigger();
        p.page->MenuItem_TarifDelete->trigger();
        QCOMPARE(p.script.Shown(), 2);
        QVERIFY(TMessages::Texts(TMessages::Kind::Question).isEmpty());
    }
};

QTEST_MAIN(TestCatalogueTree)
#include "tst_catalogue_tree.moc"
