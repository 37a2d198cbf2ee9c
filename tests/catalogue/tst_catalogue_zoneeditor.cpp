// The zone editor's destinations: which countries it offers, assigning and taking
// back several at once, assignments whose country is gone, and the country commands
// working on its list while it is open.

#include "catalogue/tariffpage.h"
#include "catalogue/zone.h"
#include "reference/countrypage.h"
#include "reference/dlg_land.h"
#include "tests/support/catalogue_testsupport.h"
#include "tests/shell/guifixture.h"
#include "ui/dialogs.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

using namespace tarvio;
using namespace tarvio::test;

namespace {

// Zone 100 serves Belgium; zone 101 of the same tariff serves Cyprus and Albania.
const QString ZoneSql = QStringLiteral(R"(
INSERT INTO dbx_country ( id, name ) VALUES ( 1, 'Zypern' ), ( 2, 'albanien' ), ( 3, 'Ägypten' ), ( 4, 'Belgien' ),
    ( 5, 'dänemark' ), ( 6, 'Estland' ), ( 7, 'Frankreich' ), ( 8, 'Griechenland' );
INSERT INTO dbx_spedition ( id, name ) VALUES ( 1, 'Nordfracht' );
INSERT INTO dbx_tarif ( id, spedition_id, name, volumengewicht ) VALUES ( 10, 1, 'Paket', 'L*B*H/6000' );
INSERT INTO dbx_zone ( id, tarif_id, name, laufzeit ) VALUES ( 100, 10, 'West', '1 Tag' ), ( 101, 10, 'Süd', '3 Tage' );
INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES ( 100, 4 ), ( 101, 1 ), ( 101, 2 );
)");

// Per-test fixture that starts the GUI on the given SQL, keeps the main window and its tariff
// page, and installs the dialog script that Edit queues its steps on.
struct TZone {
    TGuiFixture fixture;
    TForm1 *window = nullptr;
    TTariffPage *page = nullptr;
    TDialogScript script;

    // The SQL seeds the database. Tests that need more rows pass ZoneSql with their extra INSERTs
    // appended, so the default data is always there.
    explicit TZone(const QString &sql = ZoneSql) : fixture(sql)
    {
        window = &fixture.Start();
        page = window->TariffPage;
        script.Install();
    }
    // TStatementTrace, Assigned and the scalar queries all go through this connection, so a trace
    // sees the statements the editor issues on it.
    TConnection &Db() { return window->ZConnection1; }
    // The country dialogs the editor opens go to `answer`; every other window to the
    // script as before.
    void AnswerCountryDialogs(std::function<int(TDialog_Land &)> answer)
    {
        // Replaces the dialog handler. TDialog_Land instances go to `answer` and everything else
        // falls back to script.Run, so a step queued by Edit still reaches the TFormZone. Call
        // this before Edit.
        SetDialogHandler([this, answer](QDialog &dialog) {
            if (auto *land = qobject_cast<TDialog_Land *>(&dialog))
                return answer(*land);
            return script.Run(dialog);
        });
    }
    // Opens the editor of `zone` on its destinations page and runs `step` in it.
    void Edit(qint32 zone, std::function<int(TFormZone &)> step)
    {
        // The zone must be selected in the page's tree first. QFAIL returns from Edit, so the step
        // never runs and the test is marked failed.
        if (!SelectNode(*page, TTagKind::Zone, zone))
            QFAIL("no such zone");
        // The step is queued before EditZone because EditZone opens the modal editor, which the
        // script hands to the step. The int the step returns answers the dialog. The reference
        // dynamic_cast throws std::bad_cast if the dialog is not a TFormZone.
        script.Then([step](QDialog &d) { return step(dynamic_cast<TFormZone &>(d)); });
        // The trailing 2 is the page index the editor opens on; the first test checks that
        // currentIndex() is 2.
        page->EditZone(TEditAction::Update, ItemTag{TTagKind::Zone, zone}, 2);
    }
    // Reads the link table directly, ordered by country id, so the result doesn't depend on list
    // order. With the default data, zone 100 gives {4} and zone 101 gives {1, 2}.
    QList<qint64> Assigned(qint32 zone)
    {
        QList<qint64> ids;
        TQuery q(Db());
        q.setText(QStringLiteral("SELECT country_id FROM dbx_zone_has_country WHERE zone_id = %1 ORDER BY country_id")
                      .arg(zone));
        q.open();
        while (!q.eof()) {
            ids << q.fieldAsInt(QStringLiteral("country_id"));
            q.next();
        }
        q.close();
        return ids;
    }
};

// Clears the selection, then selects every top-level row whose first column is in `names`. Names
// with no matching row are ignored.
void SelectRows(TTreeList *list, const QStringList &names)
{
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = list->topLevelItem(i);
        if (names.contains(row->text(0))) {
            // setCurrentItem runs only while nothing is selected yet, so the topmost matching row
            // becomes the current item.
            if (list->selectedItems().isEmpty())
                list->setCurrentItem(row);
            row->setSelected(true);
        }
    }
}

} // namespace

class TestCatalogueZoneEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The German locale is set before each test so the lists sort by German collation. Cleanup
    // restores C so it doesn't carry into later runs.
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void lists_offerEveryCountryNotAssignedHere_inLocaleOrder()
    {
        TZone z;
        QStringList available, used;
        int page = -1;
        z.Edit(100, [&](TFormZone &w) {
            available = ColumnTexts(w.ElTree_Available);
            used = ColumnTexts(w.ElTree_Used);
            page = w.ElPageControl1->currentIndex();
            return int(QDialog::Rejected);
        });
        // Zone 100 holds only Belgien, so the other seven are offered. Zypern and albanien are
        // included even though zone 101 holds them. Plain code point order would put "albanien",
        // "dänemark" and "Ägypten" after "Zypern".
        QCOMPARE(page, 2);
        // Cyprus and Albania serve another zone and are still offered; case and
        // umlauts sort as the user's language has it
        QCOMPARE(available, QStringList({"Ägypten", "albanien", "dänemark", "Estland", "Frankreich", "Griechenland",
                                         "Zypern"}));
        QCOMPARE(used, QStringList({"Belgien"}));
    }

    void add_severalCountries_writesOneRowEachAndMovesThem()
    {
        TZone z;
        QStringList available, used, inserts;
        // Starts at -1, so a step that never ran can't pass as zero statements.
        int emptyAddStatements = -1;
        z.Edit(100, [&](TFormZone &w) {
            {
                // This trace is scoped to the two empty clicks and ends before the real add gets
                // its own trace.
                TStatementTrace trace(z.Db());
                w.ElTree_Available->clearSelection();
                w.ElPopupButton_AddClick(); // nothing selected: nothing happens
                w.ElPopupButton_RemoveClick();
                emptyAddStatements = int(trace.Statements().size());
            }
            TStatementTrace trace(z.Db());
            // Five rows, among them Zypern, which zone 101 already holds.
            SelectRows(w.ElTree_Available, {"Ägypten", "dänemark", "Estland", "Griechenland", "Zypern"});
            // click() goes through the button's signal; the other tests call the slot directly.
            w.ElPopupButton_Add->click();
            // The first INSERT is for Ägypten (id 3), the first selected row in list order. The
            // ids are written as quoted strings.
            inserts = trace.Starting(QStringLiteral("INSERT"));
            available = ColumnTexts(w.ElTree_Available);
            used = ColumnTexts(w.ElTree_Used);
            // Rejecting doesn't undo anything: each assignment was inserted as it was made.
            return int(QDialog::Rejected); // assignments are written at once
        });
        QCOMPARE(emptyAddStatements, 0);
        QCOMPARE(inserts.size(), 5);
        QCOMPARE(inserts[0],
                 QStringLiteral("INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES ( '100', '3' )"));
        QCOMPARE(available, QStringList({"albanien", "Frankreich"}));
        QCOMPARE(used, QStringList({"Ägypten", "Belgien", "dänemark", "Estland", "Griechenland", "Zypern"}));
        // The existing 4 plus 3, 5, 6, 8 and 1 from the five added rows.
        QCOMPARE(z.Assigned(100), QList<qint64>({1, 3, 4, 5, 6, 8}));
        QCOMPARE(z.Assigned(101), QList<qint64>({1, 2})); // the other zone keeps Cyprus
    }

    // A double click or Enter moves the country across; neither opens the rename dialog.
    void doubleClickOrEnter_movesTheCountryAcross_data()
    {
        // Each row runs the test once; `enter` picks Return over a second click.
        QTest::addColumn<bool>("enter");
        QTest::newRow("double click") << false;
        QTest::newRow("Enter") << true;
    }
    void doubleClickOrEnter_movesTheCountryAcross()
    {
        QFETCH(bool, enter);
        TZone z;
        int renames = 0;
        z.AnswerCountryDialogs([&renames](TDialog_Land &) {
            ++renames;
            return int(QDialog::Rejected);
        });
        QStringList usedAfterAdd, availableAfterRemove;
        z.Edit(100, [&](TFormZone &w) {
            // A single click first makes the row current; then Return or a double click on the
            // same point triggers the move.
            auto doubleClick = [enter](TTreeList *list, const QString &name) {
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    if (list->topLevelItem(i)->text(0) == name) {
                        const QRect r = list->visualItemRect(list->topLevelItem(i));
                        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
                        if (enter)
                            QTest::keyClick(list, Qt::Key_Return);
                        else
                            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
                        return;
                    }
                QFAIL("no such row");
            };
            // Shown so the viewport is laid out; visualItemRect and the mouse events need real
            // geometry.
            w.show();
            doubleClick(w.ElTree_Available, QStringLiteral("Estland"));
            usedAfterAdd = ColumnTexts(w.ElTree_Used);
            doubleClick(w.ElTree_Used, QStringLiteral("Belgien"));
            availableAfterRemove = ColumnTexts(w.ElTree_Available);
            return int(QDialog::Rejected);
        });
        QCOMPARE(usedAfterAdd, QStringList({"Belgien", "Estland"}));
        QVERIFY(availableAfterRemove.contains(QStringLiteral("Belgien")));
        // Estland (6) went in and Belgien (4) came out, leaving {6}.
        QCOMPARE(z.Assigned(100), QList<qint64>({6}));
        // Any TDialog_Land opened by the clicks would have raised this count.
        QCOMPARE(renames, 0);
    }

    void remove_severalCountries_takesThemBack()
    {
        // Zone 100 now holds 4, 6, 7 and 8.
        TZone z(ZoneSql + QStringLiteral("INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES ( 100, 6 ), "
                                         "( 100, 7 ), ( 100, 8 );"));
        QStringList deletes, available, used;
        z.Edit(100, [&](TFormZone &w) {
            TStatementTrace trace(z.Db());
            SelectRows(w.ElTree_Used, {"Belgien", "Frankreich", "Griechenland"});
            w.ElPopupButton_Remove->click();
            deletes = trace.Starting(QStringLiteral("DELETE"));
            available = ColumnTexts(w.ElTree_Available);
            used = ColumnTexts(w.ElTree_Used);
            // Accepted here, but the DELETEs were already captured by the trace before closing.
            return int(QDialog::Accepted);
        });
        // One DELETE per selected country in list order: Belgien 4, Frankreich 7, Griechenland 8.
        // These texts end in a semicolon and the INSERT text above does not; the comparison is
        // exact.
        QCOMPARE(deletes, QStringList({"DELETE FROM dbx_zone_has_country WHERE zone_id = '100' AND country_id = '4';",
                                       "DELETE FROM dbx_zone_has_country WHERE zone_id = '100' AND country_id = '7';",
                                       "DELETE FROM dbx_zone_has_country WHERE zone_id = '100' AND country_id = '8';"}));
        QCOMPARE(used, QStringList({"Estland"}));
        QVERIFY(available.contains(QStringLiteral("Belgien")) && available.contains(QStringLiteral("Frankreich")));
        // Only Estland (6) is left.
        QCOMPARE(z.Assigned(100), QList<qint64>({6}));
    }

    void assignmentOfAVanishedCountry_isListedNamelessAndCanBeRemoved()
    {
        // Country 999 has no dbx_country row, so the assignment points at nothing.
        TZone z(ZoneSql + QStringLiteral("INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES ( 100, 999 );"));
        QStringList usedBefore, usedAfter;
        qint32 tag = -1;
        z.Edit(100, [&](TFormZone &w) {
            usedBefore = ColumnTexts(w.ElTree_Used);
            QTreeWidgetItem *ghost = w.ElTree_Used->FindID(999);
            // If no row carries id 999, the step ends early, `tag` stays -1 and the comparison
            // below fails.
            if (!ghost)
                return int(QDialog::Rejected);
            tag = TagOf(ghost)->ID;
            w.ElTree_Used->clearSelection();
            // The ghost row is made current after clearing the selection, so Remove acts on that
            // one row.
            w.ElTree_Used->setCurrentItem(ghost);
            w.ElPopupButton_RemoveClick();
            usedAfter = ColumnTexts(w.ElTree_Used);
            return int(QDialog::Rejected);
        });
        // The nameless row has an empty first column and sorts before Belgien.
        QCOMPARE(usedBefore, QStringList({QString(), "Belgien"}));
        QCOMPARE(tag, 999);
        QCOMPARE(usedAfter, QStringList({"Belgien"}));
        QCOMPARE(z.Assigned(100), QList<qint64>({4}));
    }

    void cancel_keepsAssignmentsButNotTheGeneralFields()
    {
        TZone z;
        z.Edit(100, [&](TFormZone &w) {
            w.Bezeichnung->setText(QStringLiteral("verworfen"));
            SelectRows(w.ElTree_Available, {"Estland"});
            w.ElPopupButton_AddClick();
            return int(QDialog::Rejected);
        });
        // The added Estland (6) stays although the dialog was rejected, while the typed name
        // "verworfen" is discarded.
        QCOMPARE(z.Assigned(100), QList<qint64>({4, 6}));
        QCOMPARE(ScalarText(z.Db(), QStringLiteral("SELECT name AS v FROM dbx_zone WHERE id = 100")),
                 QStringLiteral("West"));
    }

    void coupling_isSetWhileTheEditorIsOpenOnly()
    {
        TZone z;
        // Both coupling members are unset before any editor opens.
        QVERIFY(!z.window->ZoneHasCountryTable);
        QVERIFY(!z.window->AfterZoneCountry);
        bool coupled = false, menu = false;
        z.Edit(100, [&](TFormZone &w) {
            // While the editor is open, the main window points at the editor's available list, has
            // a callback set, and the editor's country menu is the country page's own popup menu.
            coupled = z.window->ZoneHasCountryTable == w.ElTree_Available && bool(z.window->AfterZoneCountry);
            menu = w.CountryMenu() == z.window->CountryPage->ElPopupMenu_Land;
            return int(QDialog::Accepted);
        });
        QVERIFY(coupled);
        QVERIFY(menu);
        QVERIFY(!z.window->ZoneHasCountryTable);
        QVERIFY(!z.window->AfterZoneCountry);

        // also for a new zone, cancelled in its first window
        QVERIFY(SelectNode(*z.page, TTagKind::Tarif, 10));
        // This step answers whatever dialog opens first, and records whether the coupling was
        // already set then.
        z.script.Then([&](QDialog &) {
            coupled = bool(z.window->ZoneHasCountryTable);
            return int(QDialog::Rejected);
        });
        z.page->EditZone(TEditAction::Insert, std::nullopt);
        QVERIFY(coupled);
        QVERIFY(!z.window->ZoneHasCountryTable);
        QVERIFY(!z.window->AfterZoneCountry);
    }

    void newCountryFromTheEditorsMenu_isListedSelectedInTheAvailableList()
    {
        TZone z;
        // Every country dialog is answered with the name Bulgarien.
        z.AnswerCountryDialogs([](TDialog_Land &dialog) {
            dialog.SetName(QStringLiteral("Bulgarien"));
            return int(QDialog::Accepted);
        });
        QStringList selected;
        QString current;
        z.Edit(100, [&](TFormZone &w) {
            SelectRows(w.ElTree_Available, {"Estland"});
            // Action 0 of the shared menu opens the country dialog answered above.
            w.CountryMenu()->actions().at(0)->trigger();
            for (QTreeWidgetItem *row : w.ElTree_Available->selectedItems())
                selected << row->text(0);
            current = w.ElTree_Available->currentItem() ? w.ElTree_Available->currentItem()->text(0) : QString();
            return int(QDialog::Rejected);
        });
        // The new country replaces Estland as the only selection and is also the current row.
        QCOMPARE(selected, QStringList({"Bulgarien"}));
        QCOMPARE(current, QStringLiteral("Bulgarien"));
        QVERIFY(ColumnTexts(z.window->CountryPage->CountryTable).contains(QStringLiteral("Bulgarien")));
    }

    void countryMenu_followsTheAvailableListWhileOpen()
    {
        TZone z;
        QMenu *menu = z.window->CountryPage->ElPopupMenu_Land;
        // Enabled flags of menu actions 1 and 3, indexed as menu->actions() lists them.
        auto states = [menu] {
            const QList<QAction *> items = menu->actions();
            return QList<bool>({items[1]->isEnabled(), items[3]->isEnabled()});
        };
        QList<bool> withoutRow, withRow;
        QStringList remaining;
        z.Edit(100, [&](TFormZone &w) {
            // With nothing selected in the editor's list, both items are disabled.
            withoutRow = states();
            SelectRows(w.ElTree_Available, {"Estland", "Frankreich"});
            withRow = states();
            // delete works on the editor's selection, not on the country page's
            TMessages::SetNextAnswers({true});
            menu->actions().at(3)->trigger();
            remaining = ColumnTexts(w.ElTree_Available);
            return int(QDialog::Rejected);
        });
        QCOMPARE(withoutRow, QList<bool>({false, false}));
        QCOMPARE(withRow, QList<bool>({true, true}));
        // Estland and Frankreich are gone from the list, and dbx_country drops from 8 rows to 6.
        QCOMPARE(remaining, QStringList({"Ägypten", "albanien", "dänemark", "Griechenland", "Zypern"}));
        QCOMPARE(ScalarInt(z.Db(), QStringLiteral("SELECT COUNT(*) AS v FROM dbx_country")), 6);
        // closed: the items follow the country page's own list again, which has no row
        QCOMPARE(states(), QList<bool>({false, false}));
    }

    void addAndRemove_keepTheScrollPositionOfTheAvailableList()
    {
        QString sql = ZoneSql;
        // Adds 150 countries named with zero-padded numbers, e.g. "Land 070", so they sort in
        // numeric order and make the list long enough to scroll.
        for (int i = 1; i <= 150; ++i)
            sql += QStringLiteral("INSERT INTO dbx_country ( name ) VALUES ( 'Land %1' );").arg(i, 3, 10, QLatin1Char('0'));
        TZone z(sql);
        int before = -1, afterAdd = -1, afterRemove = -1;
        z.Edit(100, [&](TFormZone &w) {
            w.resize(560, 420);
            w.show();
            // The scroll bar needs an exposed window to get its range. If that fails, `before`
            // stays -1 and QVERIFY(before > 0) fails.
            if (!QTest::qWaitForWindowExposed(&w))
                return int(QDialog::Rejected);
            QScrollBar *bar = w.ElTree_Available->verticalScrollBar();
            // Scrolls halfway so both a move up and a move down would show.
            bar->setValue(bar->maximum() / 2);
            before = bar->value();
            SelectRows(w.ElTree_Available, {"Land 070", "Land 071", "Land 072"});
            bar->setValue(before); // selecting scrolled to the rows; the user's view is this one
            w.ElPopupButton_AddClick();
            afterAdd = bar->value();
            SelectRows(w.ElTree_Used, {"Land 071"});
            w.ElPopupButton_RemoveClick();
            afterRemove = bar->value();
            w.hide();
            return int(QDialog::Rejected);
        });
        QVERIFY(before > 0);
        // Neither the add nor the remove may move the view of the available list.
        QCOMPARE(afterAdd, before);
        QCOMPARE(afterRemove, before);
    }
};

// QTEST_MAIN creates the application and runs each private slot, with init and cleanup around
// every test.
QTEST_MAIN(TestCatalogueZoneEditor)
#include "tst_catalogue_zoneeditor.moc"
