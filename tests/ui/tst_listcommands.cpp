// The insert / edit / delete wiring the list pages share: the menu and its items, the
// keys and the double click reaching the commands through the guard, and edit and
// delete following the current row and the clicks.

#include "ui/listcommands.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QtTest>

#include <stdexcept>

using namespace tarvio;

namespace {

// A page with a list of three rows, shown.
struct TPage {
    // Builds the page with the list as a child of it, so destroying the page also destroys the
    // list; the rows read "row 0", "row 1" and "row 2".
    TPage()
    {
        auto *layout = new QVBoxLayout(&page);
        list = new TTreeList(&page);
        // Extended selection is the mode the clicks in clickBesideTheRows run against, with one
        // row selected before the click beside the rows.
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (int i = 0; i < 3; ++i)
            list->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("row %1").arg(i)}));
        layout->addWidget(list);
        page.resize(300, 300);
    }
    QWidget page;
    // Not owned here: the list belongs to page, which is declared first and outlives every use of
    // this pointer.
    TTreeList *list = nullptr;
};

} // namespace

// Lets QTest::addColumn and QFETCH carry TMissedClick in the data table of clickBesideTheRows.
Q_DECLARE_METATYPE(TMissedClick)

class TestListCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before and cleanup after each test function, so each test runs between
    // StartScripting and StopScripting, the span in which commands_runGuarded reads its error
    // texts from TMessages.
    void init() { TMessages::StartScripting(); }
    void cleanup() { TMessages::StopScripting(); }

    // The menu holds Insert, Update, a separator and Delete, in that order. With no current row
    // only Insert is enabled; making row 1 current, with no click, is enough to enable Update and
    // Delete.
    void menu_holdsTheThreeItemsAndStartsWithInsertOnly()
    {
        TPage p;
        const TListCommands c = WireListCommands(
            p.list, &p.page, {"new", "edit", "delete"}, [] {}, [] {}, [] {}, TMissedClick::KeepsSelection);
        QCOMPARE(c.Menu->parent(), &p.page);
        const QList<QAction *> items = c.Menu->actions();
        // Four: the three commands plus one separator.
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0], c.Insert);
        QCOMPARE(items[1], c.Update);
        QVERIFY(items[2]->isSeparator());
        QCOMPARE(items[3], c.Delete);
        // The labels map by position: the second one, "edit", becomes Update's text.
        QCOMPARE(c.Update->text(), QStringLiteral("edit"));
        QVERIFY(c.Insert->isEnabled());
        QVERIFY(!c.Update->isEnabled());
        QVERIFY(!c.Delete->isEnabled());
        p.list->setCurrentItem(p.list->topLevelItem(1));
        QVERIFY(c.Update->isEnabled());
        QVERIFY(c.Delete->isEnabled());
    }

    // Menu items and keys run the same command; one that fails shows its message and
    // goes no further.
    void commands_runGuarded()
    {
        TPage p;
        QStringList ran;
        const TListCommands c = WireListCommands(
            p.list, &p.page, {"new", "edit", "delete"}, [&ran] { ran << "insert"; }, [&ran] { ran << "update"; },
            [&ran]() -> void { throw std::runtime_error("locked"); }, TMissedClick::KeepsSelection);
        p.page.show();
        // The window must be shown and exposed before the key clicks below can reach the list.
        QVERIFY(QTest::qWaitForWindowExposed(&p.page));
        // A current row enables Update; QAction::trigger does nothing on a disabled action, so
        // without it "update" would be missing from ran.
        p.list->setCurrentItem(p.list->topLevelItem(0));
        c.Insert->trigger();
        c.Update->trigger();
        QTest::keyClick(p.list, Qt::Key_Insert);
        // Menu Insert, menu Update, then the Insert key: the key runs the same insert command as
        // the menu item.
        QCOMPARE(ran, (QStringList{"insert", "update", "insert"}));
        QTest::keyClick(p.list, Qt::Key_Delete);
        c.Delete->trigger();
        // Two errors, one from the Delete key and one from the Delete item, each running the
        // throwing command once.
        QCOMPARE(TMessages::Texts(TMessages::Kind::Error).size(), 2);
        QVERIFY(TMessages::Texts(TMessages::Kind::Error).first().contains(QStringLiteral("locked")));
    }

    void clickBesideTheRows_data()
    {
        QTest::addColumn<TMissedClick>("missed");
        QTest::addColumn<bool>("keepsSelection");
        QTest::newRow("keeps the selection") << TMissedClick::KeepsSelection << true;
        QTest::newRow("selects none") << TMissedClick::ClearsSelection << false;
    }

    // After row 1 is clicked, a click on empty space either keeps the selection or clears it, as
    // missed says; Update and Delete follow the selection, while the current row stays row 1 in
    // both cases.
    void clickBesideTheRows()
    {
        QFETCH(TMissedClick, missed);
        QFETCH(bool, keepsSelection);
        TPage p;
        const TListCommands c = WireListCommands(
            p.list, &p.page, {"new", "edit", "delete"}, [] {}, [] {}, [] {}, missed);
        p.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.page));
        QTreeWidgetItem *row = p.list->topLevelItem(1);
        QTest::mouseClick(p.list->viewport(), Qt::LeftButton, {}, p.list->visualItemRect(row).center());
        QCOMPARE(p.list->selectedItems(), QList<QTreeWidgetItem *>{row});
        QVERIFY(c.Update->isEnabled());

        // Three pixels above the bottom of the viewport lies below the three rows in a 300 pixel
        // high page; the next check confirms that no row is there, so the click cannot land on a
        // row by accident.
        const QPoint below(10, p.list->viewport()->height() - 3);
        QVERIFY(!p.list->itemAt(below));
        QTest::mouseClick(p.list->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(!p.list->selectedItems().isEmpty(), keepsSelection);
        QCOMPARE(c.Update->isEnabled(), keepsSelection);
        QCOMPARE(c.Delete->isEnabled(), keepsSelection);
        QCOMPARE(p.list->currentItem(), row);
    }
};

QTEST_MAIN(TestListCommands)
#include "tst_listcommands.moc"
