// The package template page: display format and order, the package dialog and its OK
// rule, new / edit / delete, and the insert's own error box.

#include "reference/dlg_paket.h"
#include "foundation/globals.h"
#include "foundation/languagemanager.h"
#include "ratedb/packagetemplates.h"
#include "reference/packagepage.h"
#include "tests/shell/guifixture.h"
#include "tests/support/statementtrace.h"
#include "tests/support/testdb.h"
#include "ui/amountedit.h"
#include "ui/dialogs.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace tarvio;

namespace {

// In the database's own order "Box" comes before "Container" before "box".
const QString PackageSql = QStringLiteral(R"SQL(
INSERT INTO dbx_paket ( id, name, length, width, height, weight ) VALUES
    ( 1, 'box', 30, 20, 10, 2 ),
    ( 2, 'Container', 1234.5, 250, 260, 2200 ),
    ( 3, 'Archiv', 12.345, 30, 25, 0.5 ),
    ( 4, 'Box', 60, 40, 40, 12 );
)SQL");

// Row returns the texts of the first five columns, which is the whole row of the five-column
// table. The item must not be null, because a nullptr from Find would be dereferenced here.
QStringList Row(const QTreeWidgetItem *item)
{
    QStringList cells;
    for (int c = 0; c < 5; ++c)
        cells << item->text(c);
    return cells;
}

// Find scans the top-level items and compares column 0 exactly, so case matters: with PackageSql,
// Find(list, "box") and Find(list, "Box") return different rows. It returns the first match, or
// nullptr when no item has that name.
QTreeWidgetItem *Find(const QTreeWidget *list, const QString &name)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == name)
            return list->topLevelItem(i);
    return nullptr;
}

// The dialog is answered by the test: `fill` works on it; it is accepted through its OK
// button when that is enabled and `accept` asks for it.
void AnswerDialog(std::function<void(TDialog_Paket &)> fill, bool accept)
{
    // The handler gets each shown dialog and returns an int on the QDialog::DialogCode scale. Any
    // dialog that is not a package dialog is answered with Rejected and is never filled.
    SetDialogHandler([fill, accept](QDialog &shown) {
        auto *paket = qobject_cast<TDialog_Paket *>(&shown);
        if (!paket)
            return int(QDialog::Rejected);
        TDialog_Paket &dialog = *paket;
        if (fill)
            fill(dialog);
        // When OK is disabled the answer is Rejected without a click, so a fill that leaves the
        // dialog incomplete behaves like a cancel.
        if (!accept || !dialog.ElPopupButton1->isEnabled())
            return int(QDialog::Rejected);
        dialog.ElPopupButton1->click();
        // After the click, the dialog's own result is returned, so whatever the OK handling set
        // reaches the code that opened the dialog.
        return dialog.result();
    });
}

// The window parameter is unused. The answer goes to the same global handler as AnswerDialog,
// which cleanup clears after every test.
void Answer(TForm1 & /*window*/, std::function<void(TDialog_Paket &)> fill, bool accept)
{
    AnswerDialog(std::move(fill), accept);
}

// The widget Tab leads to from `from`: the next tab stop that is not part of `from`.
QWidget *NextTabStop(QWidget *from)
{
    // The loop walks the focus chain from the widget after `from`. It skips widgets without
    // TabFocus and widgets inside `from`, such as the line edit within an amount edit. It stops on
    // coming back to `from`, so with no other tab stop the result is `from` itself.
    QWidget *next = from;
    do
        next = next->nextInFocusChain();
    while (next != from && (!(next->focusPolicy() & Qt::TabFocus) || from->isAncestorOf(next)));
    return next;
}

// Type types into the QLineEdit inside the amount edit with key clicks, so the text passes the
// same input checks as real typing. If QVERIFY fails it only returns from this helper, but QtTest
// still records the failure.
void Type(TAmountEdit *edit, const QString &text)
{
    auto *line = edit->findChild<QLineEdit *>();
    QVERIFY(line);
    // Selecting everything first makes the keys replace the current text, such as the "0,00 kg" a
    // fresh dialog shows, instead of adding to it.
    line->selectAll();
    QTest::keyClicks(line, text);
}

} // namespace

// Each private slot is one test, and init and cleanup run around every one of them. Each *_data
// slot supplies rows to the test of the same name, which reads them with QFETCH.
class TestPackages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // German number format is the default for every test. That is why typed values use a decimal
    // comma and expected cells look like "1.234,50".
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // Resetting the locale and removing the dialog handler keeps one test's answers and formatting
    // from reaching the next test.
    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
        SetDialogHandler({});
    }

    // Both rows expect the Container record (1234.5, 250, 260, 2200) with two decimals and group
    // separators. For example, 1234.5 becomes "1.234,50" in German and "1,234.50" in US English.
    void list_showsMeasuresInTheUserLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("container");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                                << QStringList{QStringLiteral("Container"), QStringLiteral("1.234,50"),
                                               QStringLiteral("250,00"), QStringLiteral("260,00"),
                                               QStringLiteral("2.200,00")};
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                 << QStringList{QStringLiteral("Container"), QStringLiteral("1,234.50"),
                                                QStringLiteral("250.00"), QStringLiteral("260.00"),
                                                QStringLiteral("2,200.00")};
    }
    void list_showsMeasuresInTheUserLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, container);
        // This overrides init's German default. It is set before the window starts, and the cells
        // are expected to follow it.
        QLocale::setDefault(locale);
        test::TGuiFixture f(PackageSql);
        TForm1 &w = f.Start();
        TTreeList *list = w.PackagePage->PackageTable;
        QCOMPARE(list->columnCount(), 5);
        QCOMPARE(Row(Find(list, QStringLiteral("Container"))), container);
        // The row's tag carries the record kind and the database id; Container is id 2 in
        // PackageSql.
        const ItemTag *tag = TagOf(Find(list, QStringLiteral("Container")));
        QVERIFY(tag);
        QCOMPARE(tag->Kind, TTagKind::Paket);
        QCOMPARE(tag->ID, 2);
        // The headings are German in both rows: only the number locale changes here, not the
        // language.
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("Länge in cm"));
        QCOMPARE(list->headerItem()->text(4), QStringLiteral("Gewicht in kg"));
    }

    // The list sorts without regard to case: "Archiv", then both box rows, then "Container". This
    // differs from the database order given above the sample data. The two box rows are compared
    // lowercased, so their order relative to each other is left open.
    void list_sortsCaseInsensitivelyBoxBesideBox()
    {
        test::TGuiFixture f(PackageSql);
        TForm1 &w = f.Start();
        TTreeList *list = w.PackagePage->PackageTable;
        QCOMPARE(list->topLevelItemCount(), 4);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Archiv"));
        QCOMPARE(list->topLevelItem(1)->text(0).toLower(), QStringLiteral("box"));
        QCOMPARE(list->topLevelItem(2)->text(0).toLower(), QStringLiteral("box"));
        QCOMPARE(list->topLevelItem(3)->text(0), QStringLiteral("Container"));
        // Extended selection is what lets the delete test select Archiv and Container together.
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    }

    // The rows spell out the OK rule: the name needs a non-blank character, and each of the four
    // measures must be above zero once it is cut to two decimals.
    void dialog_okRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all given") << QStringLiteral("Kiste") << "10" << "20" << "30" << "1,5" << true;
        QTest::newRow("blanks around the name") << QStringLiteral("  Kiste ") << "10" << "20" << "30" << "1" << true;
        QTest::newRow("name blank") << QStringLiteral("   ") << "10" << "20" << "30" << "1" << false;
        QTest::newRow("no name") << QString() << "10" << "20" << "30" << "1" << false;
        QTest::newRow("length 0") << QStringLiteral("Kiste") << "0" << "20" << "30" << "1" << false;
        QTest::newRow("width 0") << QStringLiteral("Kiste") << "10" << "0" << "30" << "1" << false;
        QTest::newRow("height 0") << QStringLiteral("Kiste") << "10" << "20" << "0" << "1" << false;
        QTest::newRow("weight 0") << QStringLiteral("Kiste") << "10" << "20" << "30" << "0" << false;
        QTest::newRow("smallest weight") << QStringLiteral("Kiste") << "10" << "20" << "30" << "0,01" << true;
        // a third decimal is not taken: what is left is 0
        QTest::newRow("below the smallest step") << QStringLiteral("Kiste") << "10" << "20" << "30" << "0,001" << false;
    }
    void dialog_okRule()
    {
        QFETCH(QString, name);
        QFETCH(QString, length);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, weight);
        QFETCH(bool, enabled);
        // A fresh dialog must show OK disabled before any field is touched.
        TDialog_Paket dialog;
        QVERIFY(!dialog.ElPopupButton1->isEnabled());
        // The name is set directly, while the measures are typed so that they pass through the
        // amount edit's parsing.
        dialog.ElEdit_Bezeichnung->setText(name);
        Type(dialog.ElEdit_Laenge, length);
        Type(dialog.ElEdit_Breite, width);
        Type(dialog.ElEdit_Hoehe, height);
        Type(dialog.ElEdit_Gewicht, weight);
        QCOMPARE(dialog.ElPopupButton1->isEnabled(), enabled);

        // the same rule when the dialog is filled from a stored template
        TDialog_Paket filled;
        // A default QLocale takes the German default from init, so "1,5" becomes 1.5 and "0,001"
        // becomes 0.001. Because that last row expects OK disabled, SetValues must also treat
        // 0.001 as zero.
        QLocale german;
        filled.SetValues(name, german.toDouble(length), german.toDouble(width), german.toDouble(height),
                         german.toDouble(weight));
        QCOMPARE(filled.ElPopupButton1->isEnabled(), enabled);
    }

    // This checks the captions, unit suffixes, two decimals, the 100-character name limit, OK as
    // the default button, and the Tab order.
    void dialog_captionsSuffixesAndTabOrder()
    {
        TDialog_Paket dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Tarvio! - Paket"));
        QCOMPARE(dialog.ElLabel1->text(), QStringLiteral("Bezeichnung"));
        QCOMPARE(dialog.LabelLaenge->text(), QStringLiteral("Länge in cm"));
        QCOMPARE(dialog.LabelGewicht->text(), QStringLiteral("Gewicht in kg"));
        QCOMPARE(dialog.ElEdit_Laenge->suffix(), QStringLiteral(" cm"));
        QCOMPARE(dialog.ElEdit_Hoehe->suffix(), QStringLiteral(" cm"));
        QCOMPARE(dialog.ElEdit_Gewicht->suffix(), QStringLiteral(" kg"));
        // two decimals, as stored: no "0,0000 cm"
        QCOMPARE(dialog.ElEdit_Laenge->decimals(), 2);
        // An untouched weight shows two German decimals plus the suffix.
        QCOMPARE(dialog.ElEdit_Gewicht->text(), QStringLiteral("0,00 kg"));
        QCOMPARE(dialog.ElEdit_Bezeichnung->maxLength(), 100);
        // As the default button, OK is pressed by Return in a field whenever it is enabled.
        QVERIFY(dialog.ElPopupButton1->isDefault());
        // Each step compares outer widgets: NextTabStop skips the line edit inside each amount
        // edit.
        QCOMPARE(NextTabStop(dialog.ElEdit_Bezeichnung), static_cast<QWidget *>(dialog.ElEdit_Laenge));
        QCOMPARE(NextTabStop(dialog.ElEdit_Laenge), static_cast<QWidget *>(dialog.ElEdit_Breite));
        QCOMPARE(NextTabStop(dialog.ElEdit_Breite), static_cast<QWidget *>(dialog.ElEdit_Hoehe));
        QCOMPARE(NextTabStop(dialog.ElEdit_Hoehe), static_cast<QWidget *>(dialog.ElEdit_Gewicht));
        QCOMPARE(NextTabStop(dialog.ElEdit_Gewicht), static_cast<QWidget *>(dialog.ElPopupButton1));
        QCOMPARE(NextTabStop(dialog.ElPopupButton1), static_cast<QWidget *>(dialog.ElPopupButton2));
    }

    // The fields take the two decimals that are stored, a third is not typed; the new
    // template is selected.
    void insert_storesTheTemplateAndSelectsIt()
    {
        test::TGuiFixture f(PackageSql);
        TForm1 &w = f.Start();
        // The answer is set up before the key press, because the dialog opens during the Insert
        // handling.
        Answer(w,
               [](TDialog_Paket &d) {
                   d.ElEdit_Bezeichnung->setText(QStringLiteral("Kiste 'groß'"));
                   // "12,345" keeps two decimals because the third digit is not taken, so 12.34 is
                   // stored rather than 12.35. In German "2.000" is a group separator, giving
                   // 2000. "0,125" likewise ends as 0.12.
                   Type(d.ElEdit_Laenge, QStringLiteral("12,345"));
                   Type(d.ElEdit_Breite, QStringLiteral("2.000"));
                   Type(d.ElEdit_Hoehe, QStringLiteral("30"));
                   Type(d.ElEdit_Gewicht, QStringLiteral("0,125"));
               },
               true);
        // The trace starts after the window is up, so it records only the statements of this
        // insert.
        test::TStatementTrace trace(w.ZConnection1);
        QTest::keyClick(w.PackagePage->PackageTable, Qt::Key_Insert);
        QVERIFY(TMessages::Log().isEmpty());
        // The quotes in the name are doubled inside the SQL literal. Each measure is written as a
        // string with a dot and two decimals.
        QCOMPARE(trace.Starting(QStringLiteral("INSERT")),
                 QStringList{QStringLiteral("INSERT INTO dbx_paket ( name, length, width, height, weight ) VALUES "
                                            "( 'Kiste ''groß''', '12.34', '2000.00', '30.00', '0.12' )")});
        TTreeList *list = w.PackagePage->PackageTable;
        // The four sample rows plus the new one. The new row gets id 5, one above the highest
        // sample id of 4.
        QCOMPARE(list->topLevelItemCount(), 5);
        QVERIFY(list->currentItem());
        QCOMPARE(Row(list->currentItem()), QStringList({QStringLiteral("Kiste 'groß'"), QStringLiteral("12,34"),
                                                        QStringLiteral("2.000,00"), QStringLiteral("30,00"),
                                                        QStringLiteral("0,12")}));
        QCOMPARE(list->CurrentTag()->ID, 5);
        // Edit being enabled shows that the new row became current and that the menu followed it.
        QVERIFY(w.PackagePage->ElMenuItem_PaketUpdate->isEnabled());
    }

    // The insert shows a failing statement's bare message in a box of its own and
    // leaves the list as it was.
    void insert_databaseError_showsPlainMessage()
    {
        test::TGuiFixture f(PackageSql);
        TForm1 &w = f.Start();
        // the refusing trigger comes after opening: one in the file would make the window ask first
        w.ZConnection1.exec(QStringLiteral("CREATE TRIGGER no_more BEFORE INSERT ON dbx_paket "
                                           "BEGIN SELECT RAISE(ABORT, 'Keine neuen Pakete'); END;"));
        TTreeList *list = w.PackagePage->PackageTable;
        // Container is made current first, so the test can check afterwards that the failed insert
        // left the current row alone.
        list->setCurrentItem(Find(list, QStringLiteral("Container")));
        Answer(w,
               [](TDialog_Paket &d) {
                   // SetValues fills a valid template, so OK is enabled and the insert really
                   // reaches the refusing trigger.
                   d.SetValues(QStringLiteral("Neu"), 1, 2, 3, 4);
               },
               true);
        w.PackagePage->ElMenuItem_PaketInsert->trigger();
        // Exactly one message appears: the trigger's text alone, of Plain kind.
        QCOMPARE(TMessages::Log().size(), 1);
        QCOMPARE(TMessages::Log().first().kind, TMessages::Kind::Plain);
        QCOMPARE(TMessages::Log().first().text, QStringLiteral("Keine neuen Pakete"));
        QCOMPARE(list->topLevelItemCount(), 4);
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("Container"));
    }

    // The box the insert's error goes to, as it is really shown: the bare text, no icon.
    void plainMessage_showsTheTextWithoutIcon()
    {
        // With scripting stopped, Plain is expected to open a real modal box, which the zero-delay
        // timer inspects and closes.
        TMessages::StopScripting();
        bool isMessageBox = false;
        // The starting values, Critical and no box found, make the test fail if no message box
        // ever appears.
        QMessageBox::Icon icon = QMessageBox::Critical;
        QString text;
        // The timer fires inside the box's event loop, while Plain is still waiting. The lambda
        // captures by reference, and this is valid because Plain returns only after the box is
        // closed.
        QTimer::singleShot(0, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                isMessageBox = true;
                icon = box->icon();
                text = box->text();
            }
            // Any modal widget is closed, even if it is not a message box, so a wrong dialog
            // cannot block the test.
            if (modal)
                modal->close();
        });
        TMessages::Plain(nullptr, QStringLiteral("Keine neuen Pakete"));
        QVERIFY(isMessageBox);
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(text, QStringLiteral("Keine neuen Pakete"));
    }

    // A measure written by other means with three decimals loads rounded to the two
    // decimals shown and goes back with two.
    void edit_loadsStoredValuesAndWritesTwoDecimals()
    {
        test::TGuiFixture f(PackageSql);
        TForm1 &w = f.Start();
        TTreeList *list = w.PackagePage->PackageTable;
        list->setCurrentItem(Find(list, QStringLiteral("Archiv")));
        // These are set by the fill lambda while the dialog is open, before any UPDATE.
        Fixed4 loadedLength = 0;
        QString loadedName;
        Answer(w,
               [&](TDialog_Paket &d) {
                   loadedLength = d.Laenge();
                   loadedName = d.Name();
                   d.ElEdit_Bezeichnung->setText(QStringLiteral("Zarchiv"));
               },
               true);
        test::TStatementTrace trace(w.ZConnection1);
        // Return on the list opens the edit dialog for the current row.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(loadedName, QStringLiteral("Archiv"));
        QCOMPARE(loadedLength, Fixed4(123500)); // 12.345 shown with the two decimals stored
        // 12.345 was loaded as 12,35 and is written back as '12.35'. The untouched measures also
        // go back with two decimals, and the id is quoted like the values.
        QCOMPARE(trace.Starting(QStringLiteral("UPDATE")),
                 QStringList{QStringLiteral("UPDATE dbx_paket SET name = 'Zarchiv', length = '12.35', width = '30.00', "
                                            "height = '25.00', weight = '0.50' WHERE id = '3'")});
        // re-sorted to the end, still selected
        QCOMPARE(list->topLevelItem(3)->text(0), QStringLiteral("Zarchiv"));
        // The edited row stays current after the re-sort.
        QCOMPARE(list->CurrentTag()->ID, 3);
    }

    // A double-click opens the dialog once; a cancelled answer must produce no UPDATE.
    void edit_cancelled_writesNothing()
    {
        test::TGuiFixture f(PackageSql);
        TForm1 &w = f.Start();
        TTreeList *list = w.PackagePage->PackageTable;
        QTreeWidgetItem *box = Find(list, QStringLiteral("Container"));
        list->setCurrentItem(box);
        int shown = 0;
        Answer(w, [&shown](TDialog_Paket &) { ++shown; }, false);
        test::TStatementTrace trace(w.ZConnection1);
        // The signal is emitted directly instead of sending mouse events to the viewport.
        Q_EMIT list->itemDoubleClicked(box, 0);
        QCOMPARE(shown, 1);
        QVERIFY(trace.Starting(QStringLiteral("UPDATE")).isEmpty());
    }

    void edit_vanishedTemplate_opensEmptyWithOkDisabled()
    {
        test::TGuiFixture f(PackageSql);
        TForm1 &w = f.Start();
        TTreeList *list = w.PackagePage->PackageTable;
        list->setCurrentItem(Find(list, QStringLiteral("Container")));
        // The record is deleted past the page, so the list still shows Container while its row in
        // the table is gone.
        w.ZConnection1.exec(QStringLiteral("DELETE FROM dbx_paket WHERE id = 2"));
        bool okEnabled = true;
        QString name = QStringLiteral("unset");
        Fixed4 length = -1;
        // The answer is false because the dialog is only inspected here.
        Answer(w,
               [&](TDialog_Paket &d) {
                   okEnabled = d.ElPopupButton1->isEnabled();
                   name = d.Name();
                   length = d.Laenge();
               },
               false);
        w.PackagePage->ElMenuItem_PaketUpdate->trigger();
        // A missing record opens the dialog empty instead of failing: no name, length 0, and OK
        // disabled.
        QCOMPARE(name, QString());
        QCOMPARE(length, Fixed4(0));
        QVERIFY(!okEnabled);
    }

    // On yes, Archiv (id 3) is deleted and then Container (id 2), in list order, each with its own
    // statement. On no, no statement runs and all four rows remain.
    void delete_selectedTemplates_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("yes") << true
                             << QStringList{QStringLiteral("DELETE FROM dbx_paket WHERE id = '3';"),
                                            QStringLiteral("DELETE FROM dbx_paket WHERE id = '2';")}
                             << 2;
        QTest::newRow("no") << false << QStringList() << 4;
    }
    void delete_selectedTemplates()
    {
        QFETCH(bool, answer);
        QFETCH(QStringList, statements);
        QFETCH(int, rowsAfter);
        test::TGuiFixture f(PackageSql);
        TForm1 &w = f.Start();
        TTreeList *list = w.PackagePage->PackageTable;
        // Archiv becomes current and selected, and Container is added to the selection, giving two
        // selected rows.
        list->setCurrentItem(Find(list, QStringLiteral("Archiv")));
        Find(list, QStringLiteral("Container"))->setSelected(true);
        // The queued answer is used by the confirmation question instead of a real box.
        TMessages::SetNextAnswers({answer});
        test::TStatementTrace trace(w.ZConnection1);
        QTest::keyClick(list, Qt::Key_Delete);
        // One question covers the whole selection, not one per row.
        QCOMPARE(TMessages::Texts(TMessages::Kind::Question),
                 QStringList{QStringLiteral("Möchten Sie die markierten Packstücke wirklich löschen?")});
        QCOMPARE(trace.Starting(QStringLiteral("DELETE")), statements);
        QCOMPARE(list->topLevelItemCount(), rowsAfter);
        // After a confirmed delete, no selection remains.
        if (answer)
            QVERIFY(list->selectedItems().isEmpty());
    }

    void delete_withoutSelection_asksNothing()
    {
        test::TGuiFixture f(PackageSql);
        TForm1 &w = f.Start();
        test::TStatementTrace trace(w.ZConnection1);
        // No row is selected after start, so a direct call asks nothing and runs no statement.
        w.PackagePage->DeleteSelectedPackages();
        QVERIFY(TMessages::Log().isEmpty());
        QVERIFY(trace.Statements().isEmpty());
        QCOMPARE(w.PackagePage->PackageTable->topLevelItemCount(), 4);
    }

    // A click makes the row under the pointer the selected one; a click below the rows
    // leaves none selected (the current row stays), and edit and delete follow.
    void click_selectsTheRowUnderThePointerOrNone()
    {
        test::TGuiFixture f(PackageSql);
        TForm1 &w = f.Start();
        // The window is shown and exposed so that visualItemRect gives real on-screen positions
        // for the clicks.
        w.ShowPage(3);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TPackagePage *page = w.PackagePage;
        TTreeList *list = page->PackageTable;
        QTreeWidgetItem *container = Find(list, QStringLiteral("Container"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(container).center());
        QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem *>{container});
        QVERIFY(page->ElMenuItem_PaketUpdate->isEnabled());
        QVERIFY(page->ElMenuItem_PaketDelete->isEnabled());

        // This point is 10 pixels from the left and 3 above the viewport's bottom edge. With four
        // rows it lies below the last row, which itemAt confirms.
        const QPoint below(10, list->viewport()->height() - 3);
        QVERIFY(!list->itemAt(below));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
        QVERIFY(list->selectedItems().isEmpty());
        QCOMPARE(list->currentItem(), container);
        // Edit and delete follow the selection, not the current row, which is still Container.
        QVERIFY(!page->ElMenuItem_PaketUpdate->isEnabled());
        QVERIFY(!page->ElMenuItem_PaketDelete->isEnabled());
        // nothing selected: Delete asks nothing
        QTest::keyClick(list, Qt::Key_Delete);
        QVERIFY(TMessages::Log().isEmpty());

        // A click on another row selects it and also makes it current.
        QTreeWidgetItem *archiv = Find(list, QStringLiteral("Archiv"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(archiv).center());
        QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem *>{archiv});
        QCOMPARE(list->currentItem(), archiv);
        QVERIFY(page->ElMenuItem_PaketUpdate->isEnabled());
        QVERIFY(page->ElMenuItem_PaketDelete->isEnabled());
    }

    // The page on its own, on nothing but a query: it lists, adds, edits and deletes,
    // and its template list is what the calculation page picks from.
    void page_standsWithoutMainWindow()
    {
        QTemporaryDir dir;
        TConnection db;
        db.open(test::CreateRateDatabase(dir, PackageSql));
        TQuery query(db);
        // Scripting is started so the delete question is answered from the queue. The scope guard
        // stops scripting even when a check returns early.
        TMessages::StartScripting();
        const auto unscript = qScopeGuard([] { TMessages::StopScripting(); });
        TPackagePage page(query);
        // The argument is the id to make current; 2 is Container.
        page.FillPackageList(2);
        // The model's rows are read by the table's row index, so they must follow the table's
        // order. Column 1 holds the length formatted like the table cell.
        const QAbstractItemModel *templates = page.Templates();
        QCOMPARE(templates->rowCount(), 4);
        QCOMPARE(page.PackageTable->CurrentTag()->ID, 2);
        const int container =
            page.PackageTable->indexOfTopLevelItem(Find(page.PackageTable, QStringLiteral("Container")));
        QCOMPARE(templates->index(container, 1).data().toString(), QStringLiteral("1.234,50"));

        AnswerDialog(
            [](TDialog_Paket &d) {
                d.ElEdit_Bezeichnung->setText(QStringLiteral("Kiste"));
                Type(d.ElEdit_Laenge, QStringLiteral("50"));
                Type(d.ElEdit_Breite, QStringLiteral("40"));
                Type(d.ElEdit_Hoehe, QStringLiteral("30"));
                Type(d.ElEdit_Gewicht, QStringLiteral("4,5"));
            },
            true);
        page.ElMenuItem_PaketInsert->trigger();
        QCOMPARE(templates->rowCount(), 5);
        // The new template is read back by the id of the current row, which the insert made
        // current.
        const std::optional<TPackageTemplate> added = ReadPackageTemplate(query, page.PackageTable->CurrentTag()->ID);
        QVERIFY(added);
        QCOMPARE(added->fName, QStringLiteral("Kiste"));
        QCOMPARE(added->fWeight, 4.5);

        // Only the weight is retyped. The name is expected to keep the value the dialog was loaded
        // with.
        AnswerDialog([](TDialog_Paket &d) { Type(d.ElEdit_Gewicht, QStringLiteral("6")); }, true);
        page.ElMenuItem_PaketUpdate->trigger();
        QCOMPARE(ReadPackageTemplate(query, added->fID)->fWeight, 6.0);
        QCOMPARE(ReadPackageTemplate(query, added->fID)->fName, QStringLiteral("Kiste"));

        // Making Kiste current also selects it, so the delete has exactly one row to act on.
        page.PackageTable->setCurrentItem(Find(page.PackageTable, QStringLiteral("Kiste")));
        TMessages::SetNextAnswers({true});
        page.DeleteSelectedPackages();
        QVERIFY(!ReadPackageTemplate(query, added->fID));
        QCOMPARE(templates->rowCount(), 4);
        // the delete's question, and no error on the way
        QCOMPARE(TMessages::Log().size(), 1);
        QCOMPARE(TMessages::Log().first().kind, TMessages::Kind::Question);
    }

    // The page relabels its own menu items and name heading in the active language, with
    // their Alt letters and the dots of the items that open a dialog; the measure headings
    // keep their units.
    void applyLanguage_relabelsMenuAndHeading_data()
    {
        // Each row lists the texts of menu items 0, 1 and 3, then the name heading. Item 2 is the
        // separator.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::addRow("de_DE") << QStringLiteral("de_DE")
                               << QStringList{QStringLiteral("&Neues Packstück erstellen ..."),
                                              QStringLiteral("Packstück &bearbeiten ..."),
                                              QStringLiteral("Packstück &löschen"), QStringLiteral("Bezeichnung")};
        QTest::addRow("en_US") << QStringLiteral("en_US")
                               << QStringList{QStringLiteral("&New Package ..."), QStringLiteral("&Edit Package ..."),
                                              QStringLiteral("&Delete Package"), QStringLiteral("Name")};
        QTest::addRow("fr_FR") << QStringLiteral("fr_FR")
                               << QStringList{QStringLiteral("&Nouveau colis ..."),
                                              QStringLiteral("&Modifier le colis ..."),
                                              QStringLiteral("&Supprimer le colis"), QStringLiteral("Désignation")};
    }

    void applyLanguage_relabelsMenuAndHeading()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        QTemporaryDir dir;
        TConnection db;
        // There is no sample data here: only labels are checked, so an empty list is enough.
        db.open(test::CreateRateDatabase(dir));
        TQuery query(db);
        TPackagePage page(query);
        // The weight heading is read before any language is loaded, so the test can check that
        // ApplyLanguage leaves the unit headings unchanged.
        const QString weightHeading = page.PackageTable->headerItem()->text(4);
        TLanguageManager languages;
        // The global pointer is set for the page to read. The guard is declared after `languages`,
        // so it runs first at scope end and no stale pointer remains.
        LanguageManager = &languages;
        const auto release = qScopeGuard([] { LanguageManager = nullptr; });
        QVERIFY(languages.LoadFromFileSystem(test::BinaryPath(QStringLiteral("bin/Tarvio.lng")), QString()));
        languages.SetActiveLanguageName(language);
        // This confirms the language name was accepted before the page is relabelled.
        QCOMPARE(languages.ActiveLanguageName(), language);

        page.ApplyLanguage();
        const QList<QAction *> items = page.ElPopupMenu_Paket->actions();
        QCOMPARE(items.size(), 4);
        QCOMPARE(QStringList(
                     {items[0]->text(), items[1]->text(), items[3]->text(), page.PackageTable->headerItem()->text(0)}),
                 texts);
        QCOMPARE(page.PackageTable->headerItem()->text(4), weightHeading);
    }

    void menu_orderAndEnabledStates()
    {
        test::TGuiFixture f(PackageSql);
        TForm1 &w = f.Start();
        TPackagePage *page = w.PackagePage;
        const QList<QAction *> items = page->ElPopupMenu_Paket->actions();
        QCOMPARE(items.size(), 4);
        QVERIFY(items[2]->isSeparator());
        QCOMPARE(items[0], page->ElMenuItem_PaketInsert);
        QCOMPARE(items[1], page->ElMenuItem_PaketUpdate);
        QCOMPARE(items[3], page->ElMenuItem_PaketDelete);
        // No row is current after start, so edit and delete begin disabled.
        QVERIFY(!page->ElMenuItem_PaketUpdate->isEnabled());
        QVERIFY(!page->ElMenuItem_PaketDelete->isEnabled());
        // Making a row current enables both items.
        page->PackageTable->setCurrentItem(page->PackageTable->topLevelItem(2));
        QVERIFY(page->ElMenuItem_PaketUpdate->isEnabled());
        QVERIFY(page->ElMenuItem_PaketDelete->isEnabled());
        // After refilling with -1, no row is current and both items are disabled again.
        w.FillPackageList(-1);
        QVERIFY(!page->ElMenuItem_PaketUpdate->isEnabled());
        QVERIFY(!page->ElMenuItem_PaketDelete->isEnabled());
    }
};

// QTEST_MAIN creates the application object that these widget tests need, then runs every private
// slot with init and cleanup around each.
QTEST_MAIN(TestPackages)
#include "tst_packages.moc"
