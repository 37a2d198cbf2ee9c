// The country page: list order, the country dialog, new / rename / delete, the enabled
// states of the context menu, the destination box and the zone editor's coupling.

#include "offers/calcpage.h"
#include "reference/countrypage.h"
#include "reference/dlg_land.h"
#include "tests/shell/guifixture.h"
#include "tests/support/statementtrace.h"
#include "ui/dialogs.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace tarvio;

namespace {

// The database hands the names back in its own order (code points: "Zypern" before
// "albanien" before "Ägypten").
const QString CountrySql = QStringLiteral(R"SQL(
INSERT INTO dbx_country ( id, name ) VALUES ( 1, 'albanien' ), ( 2, 'Zypern' ), ( 3, 'Ägypten' ),
    ( 4, 'Chile' ), ( 5, 'Bolivien' );
INSERT INTO dbx_spedition ( id, name ) VALUES ( 1, 'Alpha' );
INSERT INTO dbx_tarif ( id, spedition_id, name ) VALUES ( 1, 1, 'Standard' );
INSERT INTO dbx_zone ( id, tarif_id, name ) VALUES ( 1, 1, 'Zone 1' ), ( 2, 1, 'Zone 2' );
INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES ( 1, 1 ), ( 1, 2 ), ( 2, 2 ), ( 1, 4 ), ( 2, 5 );
)SQL");

// Reads column 0 of every top-level row in display order, so a comparison with it checks the order
// the user sees and not the order of the database.
QStringList Names(const QTreeWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(0);
    return names;
}

// Reads the combo box the same way as the list, entry by entry in display order, so the box can be
// compared with the list or with the same expected names.
QStringList BoxNames(const QComboBox *box)
{
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    return names;
}

// Returns the first top-level row whose text matches exactly, or nullptr when no row does; callers
// that dereference the result must name a country the fixture stored.
QTreeWidgetItem *Row(const QTreeWidget *list, const QString &name)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == name)
            return list->topLevelItem(i);
    return nullptr;
}

// Reads the field named "n" from the first row, so the SQL passed in must alias its count as n, as
// in "SELECT COUNT(*) AS n FROM dbx_country".
int Count(TForm1 &w, const QString &sql)
{
    TQuery q(w.ZConnection1);
    q.setText(sql);
    q.open();
    // The query runs through the window's own connection, so the count sees the same data the
    // window wrote.
    return q.fieldAsInt(QStringLiteral("n"));
}

QString StoredName(TForm1 &w, qint32 id)
{
    TQuery q(w.ZConnection1);
    q.setText(QStringLiteral("SELECT name FROM dbx_country WHERE id = %1").arg(id));
    q.open();
    // An id with no row gives an empty QString, which is how the delete tests tell that a country
    // is gone.
    return q.eof() ? QString() : q.fieldAsString(QStringLiteral("name"));
}

// Collects the statements the window sends.
// The dialog is answered by the test: `fill` types into it, `accept` decides.
void Answer(TForm1 & /*window*/, std::function<void(TDialog_Land &)> fill, bool accept)
{
    // The handler stays installed until cleanup clears it, so every test that opens a dialog
    // installs its own answer before it triggers the command; a dialog of any other kind is
    // rejected.
    SetDialogHandler([fill, accept](QDialog &shown) {
        auto *land = qobject_cast<TDialog_Land *>(&shown);
        if (!land)
            return int(QDialog::Rejected);
        TDialog_Land &dialog = *land;
        if (fill)
            fill(dialog);
        if (!accept)
            return int(QDialog::Rejected);
        // what the user can press: the OK button must be enabled for this
        if (!dialog.ElPopupButton1->isEnabled())
            return int(QDialog::Rejected);
        // Clicking OK lets the dialog's own button set its result, so the test goes through the
        // same path as a user and not around it.
        dialog.ElPopupButton1->click();
        return dialog.result();
    });
}

} // namespace

// Each slot builds its own database from SQL, starts the main window on it and drives the country
// page and the destination box of the calculation page.
class TestCountries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected orders and the German captions rely on the German default locale being set
    // before each fixture is built.
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // Restores the C locale and removes the dialog handler, so a later test never receives an
    // answer scripted for an earlier one.
    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
        SetDialogHandler({});
    }

    void list_followsTheUserLocaleIgnoringCase()
    {
        test::TGuiFixture f(CountrySql);
        TForm1 &w = f.Start();
        // The German collation puts "Ägypten" among the A's and ignores the small letter of
        // "albanien", unlike the database's code point order given with the SQL.
        const QStringList expected = {QStringLiteral("Ägypten"), QStringLiteral("albanien"), QStringLiteral("Bolivien"),
                                      QStringLiteral("Chile"), QStringLiteral("Zypern")};
        QCOMPARE(Names(w.CountryPage->CountryTable), expected);
        QCOMPARE(w.CountryPage->CountryTable->columnCount(), 1);
        QCOMPARE(w.CountryPage->CountryTable->selectionMode(), QAbstractItemView::ExtendedSelection);

        // the destination box: same countries, same order, each with its id, no choice
        QComboBox *box = w.CalcPage->ComboBoxLand;
        QCOMPARE(BoxNames(box), expected);
        QCOMPARE(box->currentIndex(), -1);
        // The item data carries the database id: entry 0 is Ägypten with id 3 and entry 4 is
        // Zypern with id 2, not the row numbers.
        QCOMPARE(box->itemData(0).toInt(), 3);
        QCOMPARE(box->itemData(4).toInt(), 2);
        // Each list row carries a tag with kind and id; the first row, Ägypten, has id 3.
        const ItemTag *tag = TagOf(w.CountryPage->CountryTable->topLevelItem(0));
        QVERIFY(tag);
        QCOMPARE(tag->Kind, TTagKind::Country);
        QCOMPARE(tag->ID, 3);
    }

    // The list order is the locale's collation with case ignored and nothing more:
    // digits compare as characters, so "10" comes before "9".
    void list_plainCollationOrder_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("expected");
        const QLocale german(QLocale::German, QLocale::Germany);
        QTest::newRow("umlaut and case") << german
                                         << QStringList{QStringLiteral("Ägypten"), QStringLiteral("albanien"),
                                                        QStringLiteral("Zypern")};
        QTest::newRow("digits as characters")
            << german << QStringList{QStringLiteral("Karton 10"), QStringLiteral("Karton 9")};
        // With case ignored and digits compared as characters, "Zone 1" is a prefix of "zone 10"
        // and comes first, and "zone 10" still comes before "Zone 2" because '1' sorts before '2'.
        QTest::newRow("zones") << german
                               << QStringList{QStringLiteral("Zone 1"), QStringLiteral("zone 10"),
                                              QStringLiteral("Zone 2")};
        // The Swedish collation sorts Ä as a letter after Z, so the same three names come out in a
        // different order than under German.
        QTest::newRow("Swedish: Ä after Z")
            << QLocale(QLocale::Swedish, QLocale::Sweden)
            << QStringList{QStringLiteral("albanien"), QStringLiteral("Zypern"), QStringLiteral("Ägypten")};
    }
    void list_plainCollationOrder()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, expected);
        // The locale is set before the fixture starts the window, so the window's first fill
        // already uses it.
        QLocale::setDefault(locale);
        // handed to the database in reverse, so its own order proves nothing
        QStringList values;
        // The loop walks the expected names backwards and gives each one id i + 1: with three
        // names, the last name is inserted first with id 3, so neither the insertion order nor the
        // ids match the expected order.
        for (qsizetype i = expected.size() - 1; i >= 0; --i)
            values << QStringLiteral("( %1, '%2' )").arg(i + 1).arg(expected[i]);
        test::TGuiFixture f(QStringLiteral("INSERT INTO dbx_country ( id, name ) VALUES %1;")
                                .arg(values.join(QStringLiteral(", "))));
        TForm1 &w = f.Start();
        QCOMPARE(Names(w.CountryPage->CountryTable), expected);
        QCOMPARE(BoxNames(w.CalcPage->ComboBoxLand), expected);
    }

    void dialog_okRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blanks") << QStringLiteral("   ") << false;
        QTest::newRow("tab and line feed") << QStringLiteral("\t\n ") << false;
        QTest::newRow("control characters") << QStringLiteral("\x01\x1f") << false;
        QTest::newRow("one letter") << QStringLiteral("x") << true;
        QTest::newRow("blanks around") << QStringLiteral("  Peru ") << true;
    }
    void dialog_okRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        // A fresh dialog starts with OK disabled, before any text is typed.
        TDialog_Land typed;
        QVERIFY(!typed.ElPopupButton1->isEnabled());
        typed.ElEdit1->setText(name);
        QCOMPARE(typed.ElPopupButton1->isEnabled(), enabled);

        // the rule also holds for a stored name put into the dialog
        TDialog_Land filled;
        // SetName applies the same rule as typing, and Name() hands the text back unchanged,
        // blanks included.
        filled.SetName(name);
        QCOMPARE(filled.ElPopupButton1->isEnabled(), enabled);
        QCOMPARE(filled.Name(), name);
    }

    void dialog_captionsAndLimit()
    {
        TDialog_Land dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Tarvio! - Land"));
        QCOMPARE(dialog.ElLabel1->text(), QStringLiteral("Bezeichnung"));
        QCOMPARE(dialog.ElPopupButton1->text(), QStringLiteral("OK"));
        QCOMPARE(dialog.ElPopupButton2->text(), QStringLiteral("Abbrechen"));
        QVERIFY(dialog.ElPopupButton1->isDefault());
        // The name field takes at most 150 characters.
        QCOMPARE(dialog.ElEdit1->maxLength(), 150);
    }

    // A new country is stored as typed, blanks and quote included, and selected; the
    // destination box is refilled with no choice.
    void insert_storesAsTypedAndSelectsIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks around") << QStringLiteral("  Neuland ");
        QTest::newRow("quote") << QStringLiteral("Côte d'Ivoire");
    }
    void insert_storesAsTypedAndSelectsIt()
    {
        QFETCH(QString, name);
        test::TGuiFixture f(CountrySql);
        TForm1 &w = f.Start();
        // A choice is set beforehand, so the test can see that the refill after the insert clears
        // it.
        w.CalcPage->ComboBoxLand->setCurrentIndex(2);
        Answer(w, [name](TDialog_Land &d) { d.ElEdit1->setText(name); }, true);
        // The Insert key on the list opens the dialog for a new country.
        QTest::keyClick(w.CountryPage->CountryTable, Qt::Key_Insert);

        // No message box was shown during the insert.
        QVERIFY(TMessages::Log().isEmpty());
        // The fixture's ids run from 1 to 5, so the test expects the new country to get id 6, with
        // its name stored untrimmed.
        QCOMPARE(StoredName(w, 6), name);
        const ItemTag *current = w.CountryPage->CountryTable->CurrentTag();
        QVERIFY(current);
        QCOMPARE(current->ID, 6);
        QCOMPARE(w.CountryPage->CountryTable->currentItem()->text(0), name);
        QVERIFY(w.CountryPage->CountryTable->currentItem()->isSelected());
        QVERIFY(w.CountryPage->ElMenuItem_LandUpdate->isEnabled());
        // There are six entries: the five countries of the fixture plus the new one.
        QCOMPARE(w.CalcPage->ComboBoxLand->count(), 6);
        QCOMPARE(w.CalcPage->ComboBoxLand->currentIndex(), -1);
    }

    void insert_cancelled_writesNothing()
    {
        test::TGuiFixture f(CountrySql);
        TForm1 &w = f.Start();
        // The trace starts after Start, so statements sent while the window opened are not
        // recorded.
        test::TStatementTrace trace(w.ZConnection1);
        Answer(w, [](TDialog_Land &d) { d.ElEdit1->setText(QStringLiteral("Peru")); }, false);
        w.CountryPage->ElMenuItem_LandInsert->trigger();
        // A cancelled dialog sends no statement at all, not even a read.
        QVERIFY(trace.Statements().isEmpty());
        QCOMPARE(Count(w, QStringLiteral("SELECT COUNT(*) AS n FROM dbx_country")), 5);
    }

    void rename_fillsDialogAndUpdatesTheCurrentCountry()
    {
        test::TGuiFixture f(CountrySql);
        TForm1 &w = f.Start();
        TTreeList *list = w.CountryPage->CountryTable;
        list->setCurrentItem(Row(list, QStringLiteral("Chile")));
        QString shown;
        // The handler records the name the dialog opened with before it overwrites it, which
        // proves the dialog was filled from the current row.
        Answer(w,
               [&shown](TDialog_Land &d) {
                   shown = d.Name();
                   d.ElEdit1->setText(QStringLiteral("Aaachile"));
               },
               true);
        // The trace starts after the selection and the handler are set up, so it records only what
        // the rename sends.
        test::TStatementTrace trace(w.ZConnection1);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(shown, QStringLiteral("Chile"));
        // Starting keeps only the statements beginning with UPDATE; the id appears quoted as a
        // string.
        QCOMPARE(trace.Starting(QStringLiteral("UPDATE")),
                 QStringList{QStringLiteral("UPDATE dbx_country SET name = 'Aaachile' WHERE id = '4';")});
        QCOMPARE(StoredName(w, 4), QStringLiteral("Aaachile"));
        // re-sorted, and the renamed country stays selected
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Aaachile"));
        QCOMPARE(list->CurrentTag()->ID, 4);
        // The destination box is refilled in the same order as the list.
        QCOMPARE(w.CalcPage->ComboBoxLand->itemText(0), QStringLiteral("Aaachile"));
    }

    void rename_byDoubleClick_cancelled_writesNothing()
    {
        test::TGuiFixture f(CountrySql);
        TForm1 &w = f.Start();
        TTreeList *list = w.CountryPage->CountryTable;
        QTreeWidgetItem *chile = Row(list, QStringLiteral("Chile"));
        list->setCurrentItem(chile);
        int shownTimes = 0;
        Answer(w, [&shownTimes](TDialog_Land &) { ++shownTimes; }, false);
        test::TStatementTrace trace(w.ZConnection1);
        // Emitting the signal reaches the same handler as a double click, without the window
        // having to be shown.
        Q_EMIT list->itemDoubleClicked(chile, 0);
        // The dialog opens exactly once for one double click.
        QCOMPARE(shownTimes, 1);
        QVERIFY(trace.Starting(QStringLiteral("UPDATE")).isEmpty());
    }

    void rename_vanishedCountry_opensEmptyWithOkDisabled()
    {
        test::TGuiFixture f(CountrySql);
        TForm1 &w = f.Start();
        TTreeList *list = w.CountryPage->CountryTable;
        list->setCurrentItem(Row(list, QStringLiteral("Chile")));
        // The country is deleted directly in the database, so the list still shows a row for an id
        // that no longer exists.
        w.ZConnection1.exec(QStringLiteral("DELETE FROM dbx_country WHERE id = 4"));
        // Both values start opposite to what is expected, so the assertions prove that the handler
        // ran and overwrote them.
        bool okEnabled = true;
        QString name = QStringLiteral("unset");
        Answer(w,
               [&](TDialog_Land &d) {
                   okEnabled = d.ElPopupButton1->isEnabled();
                   name = d.Name();
               },
               false);
        w.CountryPage->ElMenuItem_LandUpdate->trigger();
        QCOMPARE(name, QString());
        QVERIFY(!okEnabled);
    }

    void menu_enabledStatesFollowTheCurrentRow()
    {
        test::TGuiFixture f(CountrySql);
        TForm1 &w = f.Start();
        TCountryPage *page = w.CountryPage;
        const QList<QAction *> items = page->ElPopupMenu_Land->actions();
        // The menu holds four actions: insert, update, a separator, and delete.
        QCOMPARE(items.size(), 4);
        QVERIFY(items[2]->isSeparator());
        QCOMPARE(items[0], page->ElMenuItem_LandInsert);
        QCOMPARE(items[1], page->ElMenuItem_LandUpdate);
        QCOMPARE(items[3], page->ElMenuItem_LandDelete);
        // With no current row, only the insert command is enabled.
        QVERIFY(page->ElMenuItem_LandInsert->isEnabled());
        QVERIFY(!page->ElMenuItem_LandUpdate->isEnabled());
        QVERIFY(!page->ElMenuItem_LandDelete->isEnabled());

        // Row 1 is "albanien" in the German order.
        page->CountryTable->setCurrentItem(page->CountryTable->topLevelItem(1));
        QVERIFY(page->ElMenuItem_LandUpdate->isEnabled());
        QVERIFY(page->ElMenuItem_LandDelete->isEnabled());

        // a refill with no country to select leaves nothing to edit
        w.UpdateCountries(-1);
        QVERIFY(!page->ElMenuItem_LandUpdate->isEnabled());
        QVERIFY(!page->ElMenuItem_LandDelete->isEnabled());
    }

    // A click anywhere on the list, beside the rows too, sets edit and delete by
    // whether a row is selected; a click beside the rows takes no selection away.
    void click_setsEditAndDeleteBySelection()
    {
        test::TGuiFixture f(CountrySql);
        TForm1 &w = f.Start();
        w.ShowPage(2);
        // The window must be shown and exposed for the mouse clicks below to land on real viewport
        // geometry.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TCountryPage *page = w.CountryPage;
        TTreeList *list = page->CountryTable;
        // The point lies three pixels above the bottom of the viewport; the check that follows
        // proves that no row lies under it.
        const QPoint below(10, list->viewport()->height() - 3);
        QVERIFY(!list->itemAt(below));

        // a current row left without selection (as after a refill that kept it)
        list->setCurrentItem(Row(list, QStringLiteral("Chile")));
        // Leaves Chile as the current row but without a selection.
        list->clearSelection();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
        QVERIFY(list->selectedItems().isEmpty());
        QVERIFY(!page->ElMenuItem_LandUpdate->isEnabled());
        QVERIFY(!page->ElMenuItem_LandDelete->isEnabled());

        QTreeWidgetItem *bolivien = Row(list, QStringLiteral("Bolivien"));
        // A click in the middle of Bolivien's row selects it alone and enables edit and delete.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(bolivien).center());
        QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem *>{bolivien});
        QVERIFY(page->ElMenuItem_LandUpdate->isEnabled());
        QVERIFY(page->ElMenuItem_LandDelete->isEnabled());

        // A second click below the rows leaves Bolivien both selected and current.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem *>{bolivien});
        QCOMPARE(list->currentItem(), bolivien);
        QVERIFY(page->ElMenuItem_LandUpdate->isEnabled());
        QVERIFY(page->ElMenuItem_LandDelete->isEnabled());
    }

    // Three countries, three statements, each with its own id; the database takes their
    // zone assignments along; the lists are refilled with nothing selected.
    void delete_sendsOneStatementPerCountry()
    {
        test::TGuiFixture f(CountrySql);
        TForm1 &w = f.Start();
        TTreeList *list = w.CountryPage->CountryTable;
        for (const QString &name : {QStringLiteral("albanien"), QStringLiteral("Zypern"), QStringLiteral("Chile")})
            Row(list, name)->setSelected(true);
        // A choice is set beforehand, so the test can see that the refill clears it.
        w.CalcPage->ComboBoxLand->setCurrentIndex(1);
        // Queues a yes for the confirmation question.
        TMessages::SetNextAnswers({true});
        test::TStatementTrace trace(w.ZConnection1);
        QTest::keyClick(list, Qt::Key_Delete);

        const QString question =
            QStringLiteral("Möchten Sie die markierten Länder und deren Zonen-Zuordnungen löschen?");
        QCOMPARE(TMessages::Texts(TMessages::Kind::Question), QStringList{question});
        // in the list's order: albanien, Chile, Zypern
        QCOMPARE(trace.Starting(QStringLiteral("DELETE")),
                 QStringList({QStringLiteral("DELETE FROM dbx_country WHERE id = '1';"),
                              QStringLiteral("DELETE FROM dbx_country WHERE id = '4';"),
                              QStringLiteral("DELETE FROM dbx_country WHERE id = '2';")}));
        // The page sends no statement to the zone assignment table; the assignments are removed by
        // the database when their countries go.
        QVERIFY(trace.Starting(QStringLiteral("DELETE FROM dbx_zone_has_country")).isEmpty());
        const QString leftOver =
            QStringLiteral("SELECT COUNT(*) AS n FROM dbx_zone_has_country WHERE country_id IN (1, 2, 4)");
        // The fixture had five assignments; the four belonging to ids 1, 2 and 4 are gone, leaving
        // only Bolivien's assignment to zone 2, so the total count is 1.
        QCOMPARE(Count(w, leftOver), 0);
        QCOMPARE(Count(w, QStringLiteral("SELECT COUNT(*) AS n FROM dbx_zone_has_country")), 1);
        QCOMPARE(Names(list), QStringList({QStringLiteral("Ägypten"), QStringLiteral("Bolivien")}));
        QVERIFY(list->selectedItems().isEmpty());
        // The box is refilled from the same two remaining countries, in the same order as the
        // list.
        QCOMPARE(BoxNames(w.CalcPage->ComboBoxLand), Names(list));
        QCOMPARE(w.CalcPage->ComboBoxLand->currentIndex(), -1);
    }

    void delete_answeredNo_keepsEverything()
    {
        test::TGuiFixture f(CountrySql);
        TForm1 &w = f.Start();
        TTreeList *list = w.CountryPage->CountryTable;
        list->setCurrentItem(Row(list, QStringLiteral("Chile")));
        // Queues a no for the question.
        TMessages::SetNextAnswers({false});
        test::TStatementTrace trace(w.ZConnection1);
        w.CountryPage->ElMenuItem_LandDelete->trigger();
        // The question is asked exactly once, even though the answer stops the deletion.
        QCOMPARE(TMessages::Texts(TMessages::Kind::Question).size(), 1);
        QVERIFY(trace.Statements().isEmpty());
        QCOMPARE(list->topLevelItemCount(), 5);
    }

    // The question comes before the look at the selection.
    void delete_withoutSelection_asksAndChangesNothing()
    {
        test::TGuiFixture f(CountrySql);
        TForm1 &w = f.Start();
        TTreeList *list = w.CountryPage->CountryTable;
        // After Start no row is selected, yet Delete still asks the question first.
        QVERIFY(list->selectedItems().isEmpty());
        TMessages::SetNextAnswers({true});
        test::TStatementTrace trace(w.ZConnection1);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(TMessages::Texts(TMessages::Kind::Question).size(), 1);
        QVERIFY(trace.Statements().isEmpty());
        QCOMPARE(list->topLevelItemCount(), 5);
    }

    // A failing statement stops the deletion with its own message; what was deleted
    // before stays deleted.
    void delete_failingStatement_showsItsMessage()
    {
        test::TGuiFixture f(CountrySql);
        TForm1 &w = f.Start();
        // the refusing trigger comes after opening: one in the file would make the window ask first
        w.ZConnection1.exec(QStringLiteral("CREATE TRIGGER keep_chile BEFORE DELETE ON dbx_country WHEN OLD.id = 4 "
                                           "BEGIN SELECT RAISE(ABORT, 'Chile bleibt'); END;"));
        TTreeList *list = w.CountryPage->CountryTable;
        // In list order the selection runs albanien (1), Chile (4), Zypern (2).
        list->setCurrentItem(Row(list, QStringLiteral("albanien")));
        for (const QString &name : {QStringLiteral("Chile"), QStringLiteral("Zypern")})
            Row(list, name)->setSelected(true);
        QVERIFY(w.CountryPage->ElMenuItem_LandDelete->isEnabled());
        TMessages::SetNextAnswers({true});
        w.CountryPage->ElMenuItem_LandDelete->trigger();
        // the sentence names the file and the writing, the engine's words follow below
        const QStringList errors = TMessages::Texts(TMessages::Kind::Error);
        QCOMPARE(errors.size(), 1);
        // On failure the message is printed, so a differing sentence shows in the test log.
        QVERIFY2(errors.first().startsWith(QStringLiteral("Tarvio konnte nicht in die Datei \"%1\" schreiben.")
                                               .arg(w.ZConnection1.path())),
                 qPrintable(errors.first()));
        // The text raised by the trigger follows the sentence after a blank line.
        QVERIFY2(errors.first().endsWith(QStringLiteral("\n\nChile bleibt")), qPrintable(errors.first()));
        // albanien, deleted before Chile, stays deleted; Chile is kept by the trigger; Zypern,
        // which comes after Chile, is never reached.
        QCOMPARE(StoredName(w, 1), QString());
        QCOMPARE(StoredName(w, 4), QStringLiteral("Chile"));
        QCOMPARE(StoredName(w, 2), QStringLiteral("Zypern"));
    }

    // While a zone editor is open its list of available countries is the one that the
    // commands work on, and it hears of every refresh before the main list is refilled.
    void zoneEditorCoupling()
    {
        test::TGuiFixture f(CountrySql);
        TForm1 &w = f.Start();
        // The window is given this list as the zone editor's list of available countries; it holds
        // Zypern (2) and Ägypten (3) and allows several rows to be selected.
        TTreeList available;
        available.setSelectionMode(QAbstractItemView::ExtendedSelection);
        const std::pair<qint32, QString> countries[] = {{2, QStringLiteral("Zypern")}, {3, QStringLiteral("Ägypten")}};
        for (const auto &[id, name] : countries) {
            // Each row carries a country tag with its id, which is what the commands read, not the
            // row text.
            auto *item = new TTaggedItem(TTagKind::Country, id);
            item->setText(0, name);
            available.addTopLevelItem(item);
        }
        // Records every id the editor is told about, and how many rows the main list had at that
        // moment.
        QList<qint32> heard;
        QList<int> mainRowsWhenHeard;
        // Setting this pointer is what makes the window treat a zone editor as open.
        w.ZoneHasCountryTable = &available;
        w.AfterZoneCountry = [&](qint32 id) {
            heard << id;
            mainRowsWhenHeard << w.CountryPage->CountryTable->topLevelItemCount();
        };

        // a new country: the editor hears its id first
        Answer(w, [](TDialog_Land &d) { d.ElEdit1->setText(QStringLiteral("Peru")); }, true);
        w.CountryPage->ElMenuItem_LandInsert->trigger();
        // The editor hears id 6 while the main list still has its five old rows, which proves the
        // editor is told before the main list is refilled.
        QCOMPARE(heard, QList<qint32>{6});
        QCOMPARE(mainRowsWhenHeard, QList<int>{5});

        // rename takes the editor's current country, not the main list's
        w.CountryPage->CountryTable->setCurrentItem(Row(w.CountryPage->CountryTable, QStringLiteral("Chile")));
        // The main list's current row is Chile while the editor's current row is Ägypten (row 1),
        // so the stored names show which one the rename used.
        available.setCurrentItem(available.topLevelItem(1));
        Answer(w, [](TDialog_Land &d) { d.ElEdit1->setText(QStringLiteral("Egypt")); }, true);
        w.CountryPage->ElMenuItem_LandUpdate->trigger();
        QCOMPARE(StoredName(w, 3), QStringLiteral("Egypt"));
        QCOMPARE(StoredName(w, 4), QStringLiteral("Chile"));
        // The editor also hears the id of the renamed country.
        QCOMPARE(heard.last(), 3);

        // delete takes the editor's selection (the editor enables the menu item itself)
        w.CountryPage->ElMenuItem_LandDelete->setEnabled(true);
        available.clearSelection();
        // Selects Zypern (row 0) in the editor.
        available.topLevelItem(0)->setSelected(true);
        TMessages::SetNextAnswers({true});
        test::TStatementTrace trace(w.ZConnection1);
        w.CountryPage->ElMenuItem_LandDelete->trigger();
        QCOMPARE(trace.Starting(QStringLiteral("DELETE")),
                 QStringList{QStringLiteral("DELETE FROM dbx_country WHERE id = '2';")});
        // After a delete the editor is told -1, the same value used for a refill that selects
        // nothing.
        QCOMPARE(heard.last(), -1);

        // without a selection in the editor, the main list's selection counts
        available.clearSelection();
        w.CountryPage->CountryTable->setCurrentItem(Row(w.CountryPage->CountryTable, QStringLiteral("Chile")));
        TMessages::SetNextAnswers({true});
        w.CountryPage->ElMenuItem_LandDelete->trigger();
        // With the editor's selection empty, Chile from the main list is deleted.
        QCOMPARE(StoredName(w, 4), QString());

        // The list declared after the fixture is destroyed before the window, so the window's
        // pointer and the callback that captures locals are cleared first.
        w.ZoneHasCountryTable = nullptr;
        w.AfterZoneCountry = nullptr;
    }
};

// Generates a main function that runs every private slot as a test, with init before and cleanup
// after each one.
QTEST_MAIN(TestCountries)
#include "tst_countries.moc"
