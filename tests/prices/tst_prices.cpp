// Single price points in the window: the price dialog, and the price list's menu, keys
// and enabled states (the statements behind them: pricedata/tst_pricedb).

#include "prices/preis.h"
#include "tests/shell/guifixture.h"
#include "tests/support/prices_testsupport.h"
#include "tests/shell/prices_windowsupport.h"
#include "ui/amountedit.h"
#include "ui/messages.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Tests the single-price dialog and the price list's commands in the main window. It drives them
// through keys, menu actions, dialogs scripted by TDialogScript and answers queued with
// TMessages::SetNextAnswers. Each window test builds a TGuiFixture from catalogue SQL, starts the
// form and selects a tree node. Only after that does it install SQL traces, signal spies and
// dialog scripts, so these record just the command under test. The results are checked against
// stored rows, the statement trace, shown message texts and the priceListUpdated signal. The
// metatype declaration lets TTagKind serve as a column in QTest data tables.
Q_DECLARE_METATYPE(tarvio::TTagKind)

using namespace tarvio;
using namespace tarvio::test;

namespace {

// Zone 2 with four price points (ids 100 to 103).
const QString FourPricesSql = QStringLiteral(
    "INSERT INTO dbx_preis ( id, zone_id, gewicht, preis ) VALUES ( 102, 2, 3, 11.5 );\n"
    "INSERT INTO dbx_preis ( id, zone_id, gewicht, preis ) VALUES ( 103, 2, 4, 12.5 );\n");

// Dialog script body: it fills both fields and reports Accepted only if OK ended up enabled. An
// invalid pair therefore comes back as Rejected, like a cancel, and a dialog of any other type is
// rejected untouched.
int AcceptPrice(QDialog &d, double weight, double price)
{
    auto *dialog = qobject_cast<TDialog_Preis *>(&d);
    if (!dialog)
        return QDialog::Rejected;
    dialog->Startgewicht->setValueFromDouble(weight);
    dialog->Startpreis->setValueFromDouble(price);
    return dialog->ElPopupButton1->isEnabled() ? QDialog::Accepted : QDialog::Rejected;
}

// Clears first so that an earlier current or selected row does not stay in the selection. For
// example, {0, 2, 3} ends with exactly those three rows selected.
void SelectRows(TPriceList *list, const QList<int> &rows)
{
    list->clearSelection();
    for (int r : rows)
        list->AddToSelection(r);
}

} // namespace

class TestPrices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before each test function and each of its data rows, so message scripting
    // is switched on for every one of them.
    void init() { TMessages::StartScripting(); }

    // the price dialog
    void dialog_okRule_data();
    void dialog_okRule();
    void dialog_captionLabelsSuffixes();
    void dialog_enterAcceptsOnlyWhenValid();

    // the window
    void menu_entriesByPosition();
    void enabledStates_followTheCurrentRow();
    void contextMenu_onlyWhileAZoneIsSelected();
    void newPrice_insertKey_writesAndRefills();
    void newPrice_withoutZone_showsDialogWritesNothingRefills_data();
    void newPrice_withoutZone_showsDialogWritesNothingRefills();
    void editPrice_enterKey_updatesAndSelectsTheRow();
    void editPrice_vanishedPoint_opensEmptyAndChangesNothing();
    void editPrice_cancel_writesNothingAndKeepsList();
    void deleteSelected_oneDeleteEachAndOneRefill();
    void deleteSelected_no_leavesEverythingUntouched();
    void deleteAll_yesAndNo_data();
    void deleteAll_yesAndNo();
    void databaseError_showsItsMessage();
};

// OK needs both values above zero. A weight of 0.001 counts as zero because the field keeps only
// the places it shows.
void TestPrices::dialog_okRule_data()
{
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("price");
    QTest::addColumn<bool>("ok");
    QTest::newRow("both set") << 0.5 << 4.9 << true;
    QTest::newRow("weight 0") << 0.0 << 4.9 << false;
    QTest::newRow("price 0") << 0.5 << 0.0 << false;
    QTest::newRow("both 0") << 0.0 << 0.0 << false;
    QTest::newRow("below the shown places") << 0.001 << 4.9 << false; // rounds to 0,00
}

// The de_DE locale makes "1,5" parse with a decimal comma. Weight() is Fixed4, where 1.5 kg is
// 15000, four implied places.
void TestPrices::dialog_okRule()
{
    QFETCH(double, weight);
    QFETCH(double, price);
    QFETCH(bool, ok);
    TLocaleScope locale(QStringLiteral("de_DE"));
    TDialog_Preis dialog;
    QVERIFY(!dialog.ElPopupButton1->isEnabled());
    dialog.Startgewicht->setValueFromDouble(weight);
    dialog.Startpreis->setValueFromDouble(price);
    QCOMPARE(dialog.ElPopupButton1->isEnabled(), ok);
    // typing into a field runs the rule as well
    dialog.Startgewicht->selectAll();
    // Typing "0" over the selected text switches OK off whatever the row's price is.
    QTest::keyClicks(dialog.Startgewicht, QStringLiteral("0"));
    QVERIFY(!dialog.ElPopupButton1->isEnabled());
    dialog.Startgewicht->selectAll();
    QTest::keyClicks(dialog.Startgewicht, QStringLiteral("1,5"));
    QCOMPARE(dialog.Weight(), Fixed4(15000));
    // Once the weight is 1,5, OK depends only on the row's price. It stays off for the "price 0"
    // and "both 0" rows.
    QCOMPARE(dialog.ElPopupButton1->isEnabled(), dialog.Price() > 0);
}

// The captions and suffixes are fixed German texts. OK being the default button is what lets Enter
// accept in the next test.
void TestPrices::dialog_captionLabelsSuffixes()
{
    TDialog_Preis dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tarvio! - Preis"));
    QCOMPARE(dialog.LabelGewicht->text(), QStringLiteral("Gewicht in kg"));
    QCOMPARE(dialog.LabelPreis->text(), QStringLiteral("Preis in €"));
    QCOMPARE(dialog.Startgewicht->suffix(), QStringLiteral(" kg"));
    QCOMPARE(dialog.Startpreis->suffix(), QStringLiteral(" €"));
    QCOMPARE(dialog.ElPopupButton1->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.ElPopupButton2->text(), QStringLiteral("Abbrechen"));
    QVERIFY(dialog.ElPopupButton1->isDefault());
}

// SetValues takes Fixed4 units, so 5000 and 49000 are 0.5 kg and 4.9. Enter with OK disabled keeps
// the dialog open, and Escape rejects a fresh dialog even while OK is off.
void TestPrices::dialog_enterAcceptsOnlyWhenValid()
{
    TLocaleScope locale(QStringLiteral("en_US"));
    TDialog_Preis dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(dialog.Startgewicht, Qt::Key_Return);
    QVERIFY(dialog.isVisible()); // OK is off: Enter does nothing
    dialog.SetValues(5000, 49000);
    QTest::keyClick(dialog.Startgewicht, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    TDialog_Preis other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QTest::keyClick(&other, Qt::Key_Escape);
    QCOMPARE(other.result(), int(QDialog::Rejected));
}

// ---- the window --------------------------------------------------------------------

void TestPrices::menu_entriesByPosition()
{
    // The commands are identified by position in PopupMenu_Preis: ten actions, separators at 3, 5
    // and 8, and each command at a fixed index. Inserting or reordering an entry breaks this test.
    // Only the first and last texts are checked.
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    TPriceCommands &c = Commands(w);
    const QList<QAction *> items = w.TariffPage->PopupMenu_Preis->actions();
    QCOMPARE(items.size(), 10);
    for (int separator : {3, 5, 8})
        QVERIFY(items[separator]->isSeparator());
    QCOMPARE(c.ElMenuItem18, items[0]);
    QCOMPARE(c.ElMenuItem35, items[1]);
    QCOMPARE(c.ElMenuItem21, items[2]);
    QCOMPARE(c.ElMenuItem36, items[4]);
    QCOMPARE(c.ElMenuItem39, items[6]);
    QCOMPARE(c.ElMenuItem40, items[7]);
    QCOMPARE(c.ElMenuItem20, items[9]);
    QCOMPARE(items[0]->text(), QStringLiteral("&Neuen Preis erstellen ..."));
    QCOMPARE(items[9]->text(), QStringLiteral("Preis-Assi&stent ..."));
}

// The four followers are enabled only while the list has a current row. Selecting zone 2 fills two
// rows but leaves no current row, so they stay off until SetCurrentRow(1). The three others stay
// on throughout.
void TestPrices::enabledStates_followTheCurrentRow()
{
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    TPriceCommands &c = Commands(w);
    const QList<QAction *> followers{c.ElMenuItem35, c.ElMenuItem21, c.ElMenuItem36, c.ElMenuItem40};
    const QList<QAction *> always{c.ElMenuItem18, c.ElMenuItem39, c.ElMenuItem20};
    // Collects the enabled flags in list order, so one QCOMPARE covers a whole group and a failure
    // shows which position differs.
    auto states = [](const QList<QAction *> &actions) {
        QList<bool> s;
        for (QAction *a : actions)
            s << a->isEnabled();
        return s;
    };
    const QList<bool> on{true, true, true, true}, off{false, false, false, false};

    QCOMPARE(states(followers), off); // start disabled
    QVERIFY(SelectZone(w, 2));
    QCOMPARE(w.TariffPage->PriceTable->RowCount(), 2);
    QCOMPARE(states(followers), off);
    w.TariffPage->PriceTable->SetCurrentRow(1);
    QCOMPARE(states(followers), on);
    QCOMPARE(states(always), (QList<bool>{true, true, true}));

    // another zone: refilled without a current row
    QVERIFY(SelectZone(w, 1));
    QCOMPARE(states(followers), off);
    QCOMPARE(states(always), (QList<bool>{true, true, true}));
}

// The window must be shown and on page 1 so the popup can appear. With a tariff node selected the
// request is ignored. The fixed 50 ms wait gives a wrongly opened menu time to show, while the
// positive case polls with QTRY_VERIFY.
void TestPrices::contextMenu_onlyWhileAZoneIsSelected()
{
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.ShowPage(1);
    TPriceList *list = w.TariffPage->PriceTable;
    QMenu *menu = w.TariffPage->PopupMenu_Preis;

    QVERIFY(SelectNode(w, TTagKind::Tarif, 1));
    Q_EMIT list->customContextMenuRequested(QPoint(5, 5));
    QTest::qWait(50);
    QVERIFY(!menu->isVisible());

    QVERIFY(SelectZone(w, 1)); // a zone without prices still offers the menu
    Q_EMIT list->customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(!Commands(w).ElMenuItem35->isEnabled());
    QVERIFY(Commands(w).ElMenuItem18->isEnabled());
    // Closes the popup before the fixture goes away.
    menu->close();
}

// The spy is created after SelectZone, so the selection's own refill is not counted. Exactly one
// refill comes from the insert.
void TestPrices::newPrice_insertKey_writesAndRefills()
{
    TLocaleScope locale(QStringLiteral("de_DE"));
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 1));
    QSignalSpy refills(w.TariffPage, &TTariffPage::priceListUpdated);
    TDialogScript script([](QDialog &d) { return AcceptPrice(d, 1234.5, 4.9); });
    QTest::keyClick(w.TariffPage->PriceTable, Qt::Key_Insert);
    QCOMPARE(script.Shown, 1);
    const QList<TStoredPrice> stored = StoredPrices(w.ZConnection1, 1);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].Gewicht, 1234.5);
    // Under de_DE the stored 1234.5 and 4.9 are listed as "1.234,50|4,90", with a dot grouping
    // thousands and a comma for decimals.
    QCOMPARE(PriceListRows(w), QStringList{"1.234,50|4,90"});
    QCOMPARE(refills.size(), 1);
    QCOMPARE(w.TariffPage->PriceTable->CurrentRow(), -1); // refilled with no row selected

    // the same weight again is a second price point
    Commands(w).ElMenuItem18->trigger();
    QCOMPARE(StoredPrices(w.ZConnection1, 1).size(), 2);
}

void TestPrices::newPrice_withoutZone_showsDialogWritesNothingRefills_data()
{
    QTest::addColumn<TTagKind>("kind");
    QTest::newRow("carrier") << TTagKind::Spedition;
    QTest::newRow("tariff") << TTagKind::Tarif;
}

// Runs once for a carrier node and once for a tariff node. Neither is a zone, so no price can
// belong to it.
void TestPrices::newPrice_withoutZone_showsDialogWritesNothingRefills()
{
    QFETCH(TTagKind, kind);
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectNode(w, kind, 1));
    TPriceList *list = w.TariffPage->PriceTable;
    QStringList trace;
    w.ZConnection1.setTrace([&](const QString &s) { trace << s; });
    QSignalSpy refills(w.TariffPage, &TTariffPage::priceListUpdated);
    TDialogScript script([](QDialog &d) { return AcceptPrice(d, 1, 1); });
    QTest::keyClick(list, Qt::Key_Insert);
    QCOMPARE(script.Shown, 1);
    // The dialog is shown and accepted, yet no INSERT reaches the connection. The total of 2 is
    // the catalogue's own zone-2 points.
    QVERIFY2(trace.filter(QStringLiteral("INSERT")).isEmpty(), qPrintable(trace.join(u'\n')));
    QCOMPARE(PriceCount(w.ZConnection1), 2);
    // The list is still refilled once, and comes back empty with no current row.
    QCOMPARE(refills.size(), 1);
    QCOMPARE(list->RowCount(), 0);
    QCOMPARE(list->CurrentRow(), -1);

    // the wizard and the import belong to the menu, which only a zone's price list has
    int filesAsked = 0;
    // Replaced by a counter that returns an empty name, so a real file dialog can never open. A
    // count of 0 proves the import stopped before asking.
    Commands(w).GetOpenFileName = [&](QWidget *, const QString &) {
        ++filesAsked;
        return QString();
    };
    Commands(w).PriceWizard();
    Commands(w).ImportPrices();
    QCOMPARE(script.Shown, 1);
    QCOMPARE(filesAsked, 0);
    QCOMPARE(PriceCount(w.ZConnection1), 2);
}

// The en_US locale gives a dot decimal point in the row texts.
void TestPrices::editPrice_enterKey_updatesAndSelectsTheRow()
{
    TLocaleScope locale(QStringLiteral("en_US"));
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 2));
    TPriceList *list = w.TariffPage->PriceTable;
    list->SetCurrentRow(0); // id 100, 1 kg, 9.50
    QList<Fixed4> shown;
    TDialogScript script([&](QDialog &d) {
        auto *dialog = qobject_cast<TDialog_Preis *>(&d);
        shown << dialog->Weight() << dialog->Price();
        return AcceptPrice(d, 5, 19.99);
    });
    QTest::keyClick(list, Qt::Key_Return);
    // The dialog opens prefilled with the current point: 1 kg and 9.50 are 10000 and 95000 in
    // Fixed4.
    QCOMPARE(shown, (QList<Fixed4>{10000, 95000}));
    // Rows are ordered by weight. Id 100, moved from 1 kg to 5 kg, now sits below id 101 at 2 kg,
    // and the current row follows the id rather than the row index.
    QCOMPARE(PriceListRows(w), (QStringList{"2.00|10.50", "5.00|19.99"}));
    const std::optional<ItemTag> current = list->CurrentTag();
    QVERIFY(current);
    QCOMPARE(current->ID, 100);

    // a double click edits too
    w.show();
    w.ShowPage(1);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint row = list->RowRect(0).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    QCOMPARE(script.Shown, 2);
}

// The point under the current row is deleted behind the list's back before editing. The dialog
// then opens with weight 0 and OK off.
void TestPrices::editPrice_vanishedPoint_opensEmptyAndChangesNothing()
{
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 2));
    TPriceList *list = w.TariffPage->PriceTable;
    list->SetCurrentRow(0);
    w.ZConnection1.exec(QStringLiteral("DELETE FROM dbx_preis WHERE id = 100"));
    bool okAtFirst = true;
    Fixed4 weightAtFirst = -1;
    TDialogScript script([&](QDialog &d) {
        auto *dialog = qobject_cast<TDialog_Preis *>(&d);
        okAtFirst = dialog->ElPopupButton1->isEnabled();
        weightAtFirst = dialog->Weight();
        // Even with valid values accepted, nothing is written. Zone 2 keeps only id 101 at 2 kg,
        // so neither an update nor a new point results.
        return AcceptPrice(d, 3, 3);
    });
    Commands(w).EditPrice();
    QVERIFY(!okAtFirst);
    QCOMPARE(weightAtFirst, Fixed4(0));
    QCOMPARE(StoredPrices(w.ZConnection1, 2).size(), 1);
    QCOMPARE(StoredPrices(w.ZConnection1, 2)[0].Gewicht, 2.0);
}

void TestPrices::editPrice_cancel_writesNothingAndKeepsList()
{
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 2));
    TPriceList *list = w.TariffPage->PriceTable;
    list->SetCurrentRow(1);
    // Drops any earlier trace before installing the one that records this command.
    w.ZConnection1.setTrace({});
    QStringList trace;
    w.ZConnection1.setTrace([&](const QString &s) { trace << s; });
    QSignalSpy refills(w.TariffPage, &TTariffPage::priceListUpdated);
    // Valid values are entered before returning Rejected, so the cancel is not caused by invalid
    // input.
    TDialogScript script([](QDialog &d) {
        AcceptPrice(d, 9, 9);
        return int(QDialog::Rejected);
    });
    Commands(w).ElMenuItem35->trigger();
    QCOMPARE(script.Shown, 1);
    // The only statement is the read of the row by its quoted id, with no UPDATE after the cancel.
    // The list is not refilled and keeps id 101 current.
    QCOMPARE(trace, QStringList{"SELECT * FROM dbx_preis WHERE id = '101';"});
    QCOMPARE(refills.size(), 0);
    QCOMPARE(list->CurrentTag()->ID, 101);
}

void TestPrices::deleteSelected_oneDeleteEachAndOneRefill()
{
    // The catalogue's two zone-2 points plus the two inserted here give four rows, ids 100 to 103
    // in weight order.
    TGuiFixture f(PriceCatalogueSql + FourPricesSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 2));
    TPriceList *list = w.TariffPage->PriceTable;
    QCOMPARE(list->RowCount(), 4);
    // Rows 0, 2 and 3 hold ids 100, 102 and 103.
    SelectRows(list, {0, 2, 3});
    QStringList trace;
    w.ZConnection1.setTrace([&](const QString &s) { trace << s; });
    QSignalSpy refills(w.TariffPage, &TTariffPage::priceListUpdated);
    TMessages::SetNextAnswers({true});
    QTest::keyClick(list, Qt::Key_Delete);

    QCOMPARE(TMessages::Texts(TMessages::Kind::Question),
             QStringList{QStringLiteral("Möchten Sie die markierten Preise wirklich löschen?")});
    QStringList deletes;
    for (const QString &s : trace)
        if (s.startsWith(QStringLiteral("DELETE")))
            deletes << s;
    // One DELETE is issued per selected id in row order, after a single question. It is followed
    // by one refill that leaves id 101 alone with no current row.
    QCOMPARE(deletes, (QStringList{"DELETE FROM dbx_preis WHERE id = '100'", "DELETE FROM dbx_preis WHERE id = '102'",
                                   "DELETE FROM dbx_preis WHERE id = '103'"}));
    QCOMPARE(refills.size(), 1);
    QCOMPARE(StoredPrices(w.ZConnection1, 2).size(), 1);
    QCOMPARE(list->RowCount(), 1);
    QCOMPARE(list->CurrentRow(), -1);
}

void TestPrices::deleteSelected_no_leavesEverythingUntouched()
{
    TGuiFixture f(PriceCatalogueSql + FourPricesSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 2));
    TPriceList *list = w.TariffPage->PriceTable;
    SelectRows(list, {1, 2});
    const QStringList before = PriceListRows(w);
    QStringList trace;
    w.ZConnection1.setTrace([&](const QString &s) { trace << s; });
    QSignalSpy refills(w.TariffPage, &TTariffPage::priceListUpdated);
    // Answering No stops before any statement, even a read. The two-row selection and the shown
    // rows stay as they were.
    TMessages::SetNextAnswers({false});
    Commands(w).ElMenuItem21->trigger();
    QCOMPARE(TMessages::Texts(TMessages::Kind::Question).size(), 1);
    QVERIFY(trace.isEmpty());
    QCOMPARE(refills.size(), 0);
    QCOMPARE(PriceListRows(w), before);
    QCOMPARE(list->SelectedRows().size(), 2);
    QCOMPARE(PriceCount(w.ZConnection1), 4);
}

// Yes removes all four points of zone 2; No keeps all four.
void TestPrices::deleteAll_yesAndNo_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("Yes") << true << 0;
    QTest::newRow("No") << false << 4;
}

void TestPrices::deleteAll_yesAndNo()
{
    QFETCH(bool, answer);
    QFETCH(int, left);
    TGuiFixture f(PriceCatalogueSql + FourPricesSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 2));
    TPriceList *list = w.TariffPage->PriceTable;
    // A current row is set because the delete-all command is one of the actions enabled only with
    // a current row.
    list->SetCurrentRow(0);
    QSignalSpy refills(w.TariffPage, &TTariffPage::priceListUpdated);
    TMessages::SetNextAnswers({answer});
    Commands(w).ElMenuItem36->trigger();
    QCOMPARE(TMessages::Texts(TMessages::Kind::Question),
             QStringList{QStringLiteral("Möchten Sie wirklich alle Preise dieser Zone löschen?")});
    QCOMPARE(StoredPrices(w.ZConnection1, 2).size(), left);
    QCOMPARE(list->RowCount(), left);
    // A refill happens only when something was deleted.
    QCOMPARE(refills.size(), answer ? 1 : 0);
}

// A refused insert must surface as exactly one error message carrying the database's text, with
// nothing stored.
void TestPrices::databaseError_showsItsMessage()
{
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    // the refusing trigger comes after opening: one in the file would make the window ask first
    w.ZConnection1.exec(RefuseThreeKiloSql);
    QVERIFY(SelectZone(w, 1));
    TDialogScript script([](QDialog &d) { return AcceptPrice(d, 3, 1); });
    QTest::keyClick(w.TariffPage->PriceTable, Qt::Key_Insert); // the key runs inside the error boundary
    QCOMPARE(TMessages::Texts(TMessages::Kind::Error).size(), 1);
    QVERIFY(TMessages::Texts(TMessages::Kind::Error).first().contains(QStringLiteral("refused by test")));
    QVERIFY(StoredPrices(w.ZConnection1, 1).isEmpty());
}

// Creates the application object and runs every private slot of TestPrices in declaration order.
QTEST_MAIN(TestPrices)
#include "tst_prices.moc"
