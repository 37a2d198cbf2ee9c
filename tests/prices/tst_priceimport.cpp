// The price import in the window: stopping at a value that is not a usable weight or
// price and saying why, the review dialog and its buttons, OK's refusals, files that hold
// no prices, the progress and its Cancel while reading and while writing, and the write
// on OK in one transaction (the file reader alone: pricedata/tst_priceread).

#include "ui/pricelist.h"
#include "catalogue/tariffpage.h"
#include "foundation/csvreader.h"
#include "foundation/settings.h"
#include "foundation/uitexts.h"
#include "pricedata/priceimport.h"
#include "prices/dlg_import_csv.h"
#include "prices/preis.h"
#include "tests/shell/guifixture.h"
#include "tests/support/prices_testsupport.h"
#include "tests/shell/prices_windowsupport.h"
#include "ui/amountedit.h"
#include "ui/messages.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace tarvio;
using namespace tarvio::test;

namespace {

// Each grid row becomes its cells joined by '|' with trailing empty cells dropped. A row with both
// values reads "1,00|2,00", while a row cut short after its weight reads "3,00" with no '|'.
// read_unusableWeightOrPrice_stopsAndSaysWhy relies on that difference.
QStringList GridRows(const TDialog_ImportCSV &dialog)
{
    QStringList out;
    for (int i = 0; i < dialog.ElTree_CSV->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = dialog.ElTree_CSV->topLevelItem(i);
        QStringList cells;
        for (int c = 0; c < dialog.ElTree_CSV->columnCount(); ++c)
            cells << item->text(c);
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        out << cells.join(u'|');
    }
    return out;
}

// Returns one title for each grid column, read from the header item.
QStringList Headers(const TDialog_ImportCSV &dialog)
{
    QStringList out;
    for (int c = 0; c < dialog.ElTree_CSV->columnCount(); ++c)
        out << dialog.ElTree_CSV->headerItem()->text(c);
    return out;
}

// Presses the import dialog's OK the way a user would; other dialogs are rejected.
int PressImportOK(QDialog &d)
{
    // ElPopupButton1 is the dialog's OK. After the click, result() stays 0 when OK refuses, so the
    // handler reports that to TDialogScript.
    auto *import = qobject_cast<TDialog_ImportCSV *>(&d);
    if (!import)
        return QDialog::Rejected;
    import->ElPopupButton1->click();
    return import->result();
}

} // namespace

class TestPriceImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { TMessages::StartScripting(); }

    void read_unusableWeightOrPrice_stopsAndSaysWhy_data();
    void read_unusableWeightOrPrice_stopsAndSaysWhy();

    void dialog_columnsAndTitles();
    void dialog_saysWhereLoadingStopped();
    void dialog_lineWithoutValue_saysWhichColumn_data();
    void dialog_lineWithoutValue_saysWhichColumn();
    void dialog_wholeFile_showsNoNote();
    void dialog_insertButton_appendsRow();
    void dialog_editButton_replacesWeightAndPrice();
    void dialog_deleteButton_asksAndRemovesCurrentRow();
    void dialog_buttonsFollowTheCurrentRow();
    void dialog_opensOnTheFirstRow();
    void dialog_deletingTheMiddleOfThree_keepsTheButtonsOnItsNeighbour();
    void dialog_click_setsTheButtonsBySelection();
    void dialog_ok_refusesRowWithoutPrice();
    void dialog_ok_refusesRow_sayingWhichAndWhy_data();
    void dialog_ok_refusesRow_sayingWhichAndWhy();
    void dialog_emptyFile_canStillBeFilled();

    void import_writesRowsIntoSelectedZone_data();
    void import_writesRowsIntoSelectedZone();
    void import_cancel_writesNothing();
    void import_failureInTheMiddle_writesNothing();
    void import_unreadableFile_showsErrorAndNoDialog();
    void import_tenThousandRows_allWrittenInOneTransaction();
    void import_fileWithoutPrices_saysSoAndShowsNoDialog_data();
    void import_fileWithoutPrices_saysSoAndShowsNoDialog();
    void import_showsFileNameAndRowsRead();
    void import_reportsProgressWhileReadingAndWriting();
    void import_cancelWhileReading_showsNothingAndWritesNothing();
    void import_cancelWhileWriting_writesNothingAndReturnsToTheReview();
    void import_duplicateWeights_threeAnswers_data();
    void import_duplicateWeights_threeAnswers();
    void importAndExport_startInTheFolderLastUsed();
};

// Whatever the file's header says, the first two columns get fixed titles, while a third column
// keeps its own title. Every cell, the third one included, is rewritten in the pinned locale with
// two decimals, so 7 becomes "7,00".
void TestPriceImport::dialog_columnsAndTitles()
{
    TLocaleScope pinned(QStringLiteral("de_DE"));
    TDialog_ImportCSV dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tarvio! - Preise importieren"));
    dialog.LoadFromString(QStringLiteral("weight;price;Notiz\n0,5;4,9;7\n"));
    QCOMPARE(Headers(dialog), (QStringList{"Gewicht in kg", "Preis in €", "Notiz"}));
    QCOMPARE(GridRows(dialog), QStringList{"0,50|4,90|7,00"});
    QCOMPARE(dialog.ElPopupButton_Insert->toolTip(), QStringLiteral("Neuen Preis erstellen ..."));
    QCOMPARE(dialog.ElPopupButton_Update->toolTip(), QStringLiteral("Preis bearbeiten ..."));
    QCOMPARE(dialog.ElPopupButton_Delete->toolTip(), QStringLiteral("Preis löschen"));
    QVERIFY(!dialog.ElPopupButton1->isDefault());
    // The reader splits fields on ';'.
    QVERIFY(dialog.CSVReader->CommaSeparator() == u';');
}

void TestPriceImport::dialog_saysWhereLoadingStopped()
{
    TLocaleScope pinned(QStringLiteral("de_DE"));
    TDialog_ImportCSV dialog;
    dialog.LoadFromString(QStringLiteral("Gewicht;Preis\n1;2\n2;3\n\n3;n/a\n4;5\n"));
    QCOMPARE(GridRows(dialog), (QStringList{"1,00|2,00", "2,00|3,00", "3,00"}));
    QVERIFY(!dialog.StopPanel->isHidden());
    const QString note = dialog.StopText->text();
    QVERIFY2(note.contains(QStringLiteral(" 5")), qPrintable(note));
    QVERIFY2(note.contains(QStringLiteral("„n/a“")), qPrintable(note));
    // This checks that no unfilled placeholder is left in the note.
    QVERIFY(!note.contains(QStringLiteral("%s")));
    QCOMPARE(dialog.Stop()->FileLine, 5);

    // a later load of a complete file takes the note away
    dialog.LoadFromString(QStringLiteral("Gewicht;Preis\n1;2\n"));
    QVERIFY(dialog.StopPanel->isHidden());
    QVERIFY(!dialog.Stop());
}

void TestPriceImport::dialog_lineWithoutValue_saysWhichColumn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::newRow("line ends after the weight") << "Gewicht;Preis\n1;2\n3\n4;5\n" << 3 << 2;
    QTest::newRow("empty price field") << "Gewicht;Preis;Notiz\n1;;7\n" << 2 << 2;
    QTest::newRow("empty weight field") << "Gewicht;Preis\n\n;5\n" << 3 << 1;
}

void TestPriceImport::dialog_lineWithoutValue_saysWhichColumn()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, column);
    TLocaleScope pinned(QStringLiteral("de_DE"));
    TDialog_ImportCSV dialog;
    dialog.LoadFromString(text);
    QVERIFY(!dialog.StopPanel->isHidden());
    QVERIFY(dialog.Stop());
    QCOMPARE(dialog.Stop()->FileLine, line);
    QCOMPARE(dialog.Stop()->Field, column - 1);
    QVERIFY(dialog.Stop()->NoValue());
    const QString note = dialog.StopText->text();
    QVERIFY(!note.isEmpty());
    // The note names the line and the 1-based column in the fixed German wording.
    QCOMPARE(note, QStringLiteral("Das Einlesen endete in Zeile %1, die in Spalte %2 keinen Wert hat; was danach "
                                  "folgt, fehlt in der Liste.")
                       .arg(line)
                       .arg(column));
}

void TestPriceImport::dialog_wholeFile_showsNoNote()
{
    TDialog_ImportCSV dialog;
    dialog.LoadFromString(QStringLiteral("Gewicht;Preis\n1;2\n"));
    QVERIFY(dialog.StopPanel->isHidden());
    QVERIFY(TMessages::Log().isEmpty());
}

// The new row goes to the end with only weight and price, so its third cell stays empty and is
// dropped by GridRows. 1500 is grouped as "1.500,00", and the new row becomes current.
void TestPriceImport::dialog_insertButton_appendsRow()
{
    TLocaleScope pinned(QStringLiteral("de_DE"));
    TDialog_ImportCSV dialog;
    dialog.LoadFromString(QStringLiteral("Gewicht;Preis;Notiz\n1;2;3\n"));
    TDialogScript script([](QDialog &d) {
        auto *price = qobject_cast<TDialog_Preis *>(&d);
        price->SetValues(ToFixed4(1500), ToFixed4(12.5));
        return int(QDialog::Accepted);
    });
    dialog.ElPopupButton_Insert->click();
    QCOMPARE(GridRows(dialog), (QStringList{"1,00|2,00|3,00", "1.500,00|12,50"}));
    QCOMPARE(dialog.ElTree_CSV->currentItem(), dialog.ElTree_CSV->topLevelItem(1));

    // the Insert key does the same; a cancelled dialog adds nothing
    SetDialogHandler([](QDialog &) { return int(QDialog::Rejected); });
    QTest::keyClick(dialog.ElTree_CSV, Qt::Key_Insert);
    QCOMPARE(dialog.ElTree_CSV->topLevelItemCount(), 2);
}

// The price dialog is prefilled with the current row's values, parsed back from the grouped text
// "1.250,00" as 1250. Accepting replaces weight and price only, so the third cell "6,00" stays.
void TestPriceImport::dialog_editButton_replacesWeightAndPrice()
{
    TLocaleScope pinned(QStringLiteral("de_DE"));
    TDialog_ImportCSV dialog;
    dialog.LoadFromString(QStringLiteral("Gewicht;Preis;Notiz\n1;2;3\n1250;4,5;6\n"));
    dialog.ElTree_CSV->setCurrentItem(dialog.ElTree_CSV->topLevelItem(1));
    QList<Fixed4> shown;
    TDialogScript script([&](QDialog &d) {
        auto *price = qobject_cast<TDialog_Preis *>(&d);
        shown << price->Weight() << price->Price();
        price->SetValues(ToFixed4(2000), ToFixed4(7.25));
        return int(QDialog::Accepted);
    });
    dialog.ElPopupButton_Update->click();
    QCOMPARE(shown, (QList<Fixed4>{ToFixed4(1250), ToFixed4(4.5)})); // the grouped text read back
    QCOMPARE(GridRows(dialog), (QStringList{"1,00|2,00|3,00", "2.000,00|7,25|6,00"}));
}

void TestPriceImport::dialog_deleteButton_asksAndRemovesCurrentRow()
{
    TDialog_ImportCSV dialog;
    dialog.LoadFromString(QStringLiteral("Gewicht;Preis\n1;2\n3;4\n5;6\n"));
    dialog.ElTree_CSV->setCurrentItem(dialog.ElTree_CSV->topLevelItem(1));
    TMessages::StartScripting();
    // The first answer (no) keeps the row after the button's question. The second (yes) lets the
    // Delete key remove it, so the same question appears twice.
    TMessages::SetNextAnswers({false, true});
    dialog.ElPopupButton_Delete->click();
    QCOMPARE(dialog.ElTree_CSV->topLevelItemCount(), 3);
    QTest::keyClick(dialog.ElTree_CSV, Qt::Key_Delete);
    QCOMPARE(TMessages::Texts(TMessages::Kind::Question),
             (QStringList(2, QStringLiteral("Möchten Sie die markierten Preise löschen?"))));
    QCOMPARE(dialog.ElTree_CSV->topLevelItemCount(), 2);
    // PricePoints follows the grid. Rows 1 and 5 remain, and the second point has weight 5.
    QCOMPARE(dialog.PricePoints().size(), 2);
    QCOMPARE(dialog.PricePoints().at(1).Gewicht, 5.0);
    TMessages::StopScripting();
}

// Without rows only Insert is enabled. After a load the first row is current, so all three buttons
// are enabled.
void TestPriceImport::dialog_buttonsFollowTheCurrentRow()
{
    TDialog_ImportCSV dialog;
    auto buttons = [&dialog] {
        return QList<bool>{dialog.ElPopupButton_Insert->isEnabled(), dialog.ElPopupButton_Update->isEnabled(),
                           dialog.ElPopupButton_Delete->isEnabled()};
    };
    const QList<bool> rowButtons{true, true, true}, insertOnly{true, false, false};
    QCOMPARE(buttons(), insertOnly);
    dialog.LoadFromString(QStringLiteral("Gewicht;Preis\n1;2\n3;4\n"));
    QCOMPARE(buttons(), rowButtons);
    dialog.ElTree_CSV->setCurrentItem(dialog.ElTree_CSV->topLevelItem(1));
    QCOMPARE(buttons(), rowButtons);

    // the last row gone, there is nothing left to edit or delete
    TMessages::SetNextAnswers({true, true});
    // DeleteRow asks first, and both deletions are answered yes from the queue.
    dialog.DeleteRow();
    QCOMPARE(buttons(), rowButtons);
    dialog.DeleteRow();
    QVERIFY(!dialog.ElTree_CSV->currentItem());
    QCOMPARE(buttons(), insertOnly);

    // a later load of a file without rows leaves no current row either
    dialog.LoadFromString(QStringLiteral("Gewicht;Preis\n1;2\n"));
    QCOMPARE(buttons(), rowButtons);
    dialog.LoadFromString(QStringLiteral("Gewicht;Preis\n"));
    QCOMPARE(buttons(), insertOnly);
}

// Once the dialog is shown, the first row is current and can be edited and deleted straight away.
void TestPriceImport::dialog_opensOnTheFirstRow()
{
    TLocaleScope pinned(QStringLiteral("de_DE"));
    TDialog_ImportCSV dialog;
    dialog.LoadFromString(QStringLiteral("Gewicht;Preis\n1;2\n3;4\n5;6\n"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.ElTree_CSV->currentItem(), dialog.ElTree_CSV->topLevelItem(0));
    QVERIFY(dialog.ElPopupButton_Update->isEnabled());
    QVERIFY(dialog.ElPopupButton_Delete->isEnabled());

    // Enter and the edit button work on the same row
    QList<Fixed4> shown;
    TDialogScript script([&](QDialog &d) {
        shown << qobject_cast<TDialog_Preis *>(&d)->Weight();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(dialog.ElTree_CSV, Qt::Key_Return);
    dialog.ElPopupButton_Update->click();
    // Return and the edit button both open the price dialog on row 1, so weight 1 is recorded
    // twice. The rejections change nothing.
    QCOMPARE(shown, (QList<Fixed4>{ToFixed4(1), ToFixed4(1)}));

    // and so do the Delete key and the delete button
    TMessages::SetNextAnswers({true});
    // The Delete key, answered yes, removes the current first row.
    QTest::keyClick(dialog.ElTree_CSV, Qt::Key_Delete);
    QCOMPARE(GridRows(dialog), (QStringList{"3,00|4,00", "5,00|6,00"}));
}

// Deleting the middle row moves the current row to one of its neighbours and keeps Update and
// Delete enabled. The test does not fix which neighbour.
void TestPriceImport::dialog_deletingTheMiddleOfThree_keepsTheButtonsOnItsNeighbour()
{
    TLocaleScope pinned(QStringLiteral("de_DE"));
    TDialog_ImportCSV dialog;
    dialog.LoadFromString(QStringLiteral("Gewicht;Preis\n1;2\n3;4\n5;6\n"));
    dialog.ElTree_CSV->setCurrentItem(dialog.ElTree_CSV->topLevelItem(1));
    TMessages::SetNextAnswers({true, true});
    dialog.ElPopupButton_Delete->click();
    QCOMPARE(GridRows(dialog), (QStringList{"1,00|2,00", "5,00|6,00"}));
    QTreeWidgetItem *neighbour = dialog.ElTree_CSV->currentItem();
    QVERIFY(neighbour);
    QVERIFY(dialog.ElPopupButton_Update->isEnabled());
    QVERIFY(dialog.ElPopupButton_Delete->isEnabled());

    // the button deletes that neighbour next
    const QString neighbourText = neighbour->text(0);
    dialog.ElPopupButton_Delete->click();
    QCOMPARE(dialog.ElTree_CSV->topLevelItemCount(), 1);
    // The second click removes the neighbour that had become current, not the other remaining row.
    QVERIFY(dialog.ElTree_CSV->topLevelItem(0)->text(0) != neighbourText);
    QVERIFY(dialog.ElPopupButton_Delete->isEnabled());
}

// A mouse click sets Update and Delete from the selection. Setting the current item in code with
// the selection cleared leaves them enabled.
void TestPriceImport::dialog_click_setsTheButtonsBySelection()
{
    TDialog_ImportCSV dialog;
    dialog.LoadFromString(QStringLiteral("Gewicht;Preis\n1;2\n3;4\n5;6\n"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TTreeList *grid = dialog.ElTree_CSV;
    auto rowPoint = [grid](int row) { return grid->visualItemRect(grid->topLevelItem(row)).center(); };
    auto enabled = [&dialog] {
        return dialog.ElPopupButton_Update->isEnabled() && dialog.ElPopupButton_Delete->isEnabled();
    };

    // Ctrl and a click take the selection off the current row
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(0));
    // Ctrl and a click keep row 0 current but empty the selection, and that disables both buttons.
    QCOMPARE(grid->currentItem(), grid->topLevelItem(0));
    QVERIFY(grid->selectedItems().isEmpty());
    QVERIFY(!enabled());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowPoint(1));
    QVERIFY(enabled());

    // a current row without a selection (as the focus gives one) enables them; a click
    // beside the rows then finds no row selected
    grid->setCurrentItem(grid->topLevelItem(2), 0, QItemSelectionModel::Clear);
    QVERIFY(grid->selectedItems().isEmpty());
    QVERIFY(enabled());
    // This point lies near the bottom of the viewport, below the three rows, which itemAt confirms
    // has no item.
    const QPoint below(grid->viewport()->width() / 2, grid->viewport()->height() - 3);
    QVERIFY(!grid->itemAt(below));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, below);
    // A current item remains after the click, yet the buttons go off because nothing is selected.
    QVERIFY(grid->currentItem());
    QVERIFY(!enabled());
}

void TestPriceImport::dialog_ok_refusesRowWithoutPrice()
{
    TLocaleScope pinned(QStringLiteral("de_DE"));
    TDialog_ImportCSV dialog;
    dialog.LoadFromString(QStringLiteral("Gewicht;Preis\n1;2\n3\n4;5\n"));
    TMessages::StartScripting();
    dialog.ElPopupButton1->click();
    QCOMPARE(dialog.result(), 0); // still open
    QCOMPARE(TMessages::Texts(TMessages::Kind::Error),
             QStringList{
                 QStringLiteral("Zeile 2 der Liste hat keinen Preis. Bitte ergänzen oder entfernen Sie die Zeile.")});
    // The refused row becomes current, so the next edit or delete acts on it.
    QCOMPARE(dialog.ElTree_CSV->currentItem(), dialog.ElTree_CSV->topLevelItem(1));

    // mend the row, and OK goes through
    TDialogScript script([](QDialog &d) {
        qobject_cast<TDialog_Preis *>(&d)->SetValues(ToFixed4(3), ToFixed4(4));
        return int(QDialog::Accepted);
    });
    // UpdateRow edits the current row, the one OK pointed at, giving it weight 3 and price 4.
    dialog.UpdateRow();
    dialog.ElPopupButton1->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QList<TPricePoint> points = dialog.PricePoints();
    QCOMPARE(points.size(), 2);
    QCOMPARE(points[1].Gewicht, 3.0);
    QCOMPARE(points[1].Preis, 4.0);
    TMessages::StopScripting();
}

// An empty text still gives the two fixed titles and no third column. Rows can then be added with
// Insert.
void TestPriceImport::dialog_emptyFile_canStillBeFilled()
{
    TDialog_ImportCSV dialog;
    dialog.LoadFromString(QString());
    QCOMPARE(Headers(dialog), (QStringList{"Gewicht in kg", "Preis in €"}));
    TDialogScript script([](QDialog &d) {
        qobject_cast<TDialog_Preis *>(&d)->SetValues(ToFixed4(1), ToFixed4(2));
        return int(QDialog::Accepted);
    });
    dialog.InsertRow();
    QCOMPARE(dialog.PricePoints().size(), 1);
}

// ---- through the window ------------------------------------------------------------

void TestPriceImport::import_writesRowsIntoSelectedZone_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<double>>("weights");
    QTest::addColumn<QStringList>("list");
    QTest::newRow("German") << "de_DE" << QByteArray("Gewicht;Preis;\r\n0,5;4,90\r\n1;5,90\r\n")
                            << QList<double>{0.5, 1} << QStringList{"0,50|4,90", "1,00|5,90"};
    QTest::newRow("English") << "en_US" << QByteArray("Gewicht;Preis;\n0.5;4.90\n1;5.90\n")
                             << QList<double>{0.5, 1} << QStringList{"0.50|4.90", "1.00|5.90"};
    QTest::newRow("1234,5 written as 1234.50")
        << "de_DE" << QByteArray("Gewicht;Preis\n1234,5;2\n") << QList<double>{1234.5} << QStringList{"1.234,50|2,00"};
    QTest::newRow("UTF-8 with byte-order mark") << "de_DE" << QByteArray("\xEF\xBB\xBFGewicht;Preis\n2;3\n")
                                                << QList<double>{2} << QStringList{"2,00|3,00"};
}

void TestPriceImport::import_writesRowsIntoSelectedZone()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, file);
    QFETCH(QList<double>, weights);
    QFETCH(QStringList, list);
    TLocaleScope pinned(locale);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("prices.csv"), file);

    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 1));
    QString askedFolder;
    // The open dialog is replaced. It records the folder it is offered and returns the file.
    Commands(w).GetOpenFileName = [&](QWidget *, const QString &folder) {
        askedFolder = folder;
        return path;
    };
    QStringList trace;
    w.ZConnection1.setTrace([&](const QString &s) { trace << s; });
    // priceListUpdated marks each refill of the list. One is expected after a successful import.
    QSignalSpy refills(w.TariffPage, &TTariffPage::priceListUpdated);
    // Shown counts the dialogs that reached the handler.
    TDialogScript script(PressImportOK);
    Commands(w).ElMenuItem39->trigger();

    QCOMPARE(askedFolder, DocumentsFolder()); // nothing used yet
    QCOMPARE(script.Shown, 1);
    QVERIFY(TMessages::Log().isEmpty());
    // Zone 1 holds exactly the imported weights, and zone 2 keeps its two prices.
    QCOMPARE(StoredWeights(w.ZConnection1, 1), weights);
    QCOMPARE(StoredPrices(w.ZConnection1, 2).size(), 2);
    QCOMPARE(PriceListRows(w), list);
    QCOMPARE(refills.size(), 1);
    if (!weights.isEmpty()) {
        // One BEGIN and one COMMIT in the traced SQL mean every row went in within a single
        // transaction.
        QCOMPARE(trace.count(QStringLiteral("BEGIN")), 1);
        QCOMPARE(trace.count(QStringLiteral("COMMIT")), 1);
    }
}

void TestPriceImport::import_cancel_writesNothing()
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("prices.csv"), "Gewicht;Preis\n1;2\n");
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 1));
    Commands(w).GetOpenFileName = [&](QWidget *, const QString &) { return path; };
    QSignalSpy refills(w.TariffPage, &TTariffPage::priceListUpdated);
    {
        // The braces end this rejecting script before the next one is made.
        TDialogScript script([](QDialog &) { return int(QDialog::Rejected); });
        Commands(w).ImportPrices();
        QCOMPARE(script.Shown, 1);
    }
    // and a cancelled file dialog shows no import dialog at all
    Commands(w).GetOpenFileName = [](QWidget *, const QString &) { return QString(); };
    TDialogScript script(PressImportOK);
    Commands(w).ImportPrices();
    QCOMPARE(script.Shown, 0);
    // PriceCount stays at the two prices the catalogue started with, and no refill was signalled.
    QCOMPARE(PriceCount(w.ZConnection1), 2);
    QCOMPARE(refills.size(), 0);
}

// The file has weights 1 to 4, and the trigger from RefuseThreeKiloSql refuses the third row. One
// error is shown, nothing stays in zone 1, and no transaction is left open, so rows sent before
// the refusal are gone too.
void TestPriceImport::import_failureInTheMiddle_writesNothing()
{
    TLocaleScope pinned(QStringLiteral("en_US"));
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("prices.csv"), "Gewicht;Preis\n1;2\n2;3\n3;4\n4;5\n");
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    // the refusing trigger comes after opening: one in the file would make the window ask first
    w.ZConnection1.exec(RefuseThreeKiloSql);
    QVERIFY(SelectZone(w, 1));
    Commands(w).GetOpenFileName = [&](QWidget *, const QString &) { return path; };
    TDialogScript script(PressImportOK);
    Commands(w).ElMenuItem39->trigger();
    QCOMPARE(TMessages::Texts(TMessages::Kind::Error).size(), 1);
    QVERIFY(StoredPrices(w.ZConnection1, 1).isEmpty());
    QVERIFY(!w.ZConnection1.inTransaction());
}

// The open dialog returns a path that does not exist. An error naming the path follows, no import
// dialog opens and nothing changes.
void TestPriceImport::import_unreadableFile_showsErrorAndNoDialog()
{
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 1));
    Commands(w).GetOpenFileName = [](QWidget *, const QString &) {
        return QStringLiteral("/nonexistent/prices.csv");
    };
    TDialogScript script(PressImportOK);
    Commands(w).ElMenuItem39->trigger();
    QCOMPARE(script.Shown, 0);
    const QStringList errors = TMessages::Texts(TMessages::Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("/nonexistent/prices.csv")), qPrintable(errors.first()));
    QCOMPARE(PriceCount(w.ZConnection1), 2);
}

void TestPriceImport::import_tenThousandRows_allWrittenInOneTransaction()
{
    TLocaleScope pinned(QStringLiteral("de_DE"));
    // Row i reads "i,5;2i,25;" in German format. For example, i = 3 gives "3,5;6,25;".
    QByteArray file("Gewicht;Preis;\r\n");
    for (int i = 1; i <= 10000; ++i)
        file += QByteArray::number(i) + ",5;" + QByteArray::number(i * 2) + ",25;\r\n";
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("large.csv"), file);
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 1));
    Commands(w).GetOpenFileName = [&](QWidget *, const QString &) { return path; };
    TDialogScript script([&](QDialog &d) { return PressImportOK(d); });
    QStringList sent;
    w.ZConnection1.setTrace([&sent](const QString &sql) { sent << sql; });
    Commands(w).ImportPrices();
    // The trace is cleared before the check below, so the check's own queries are not collected.
    w.ZConnection1.setTrace({});
    QVERIFY(TMessages::Log().isEmpty());
    const auto stored = StoredPrices(w.ZConnection1, 1);
    QCOMPARE(stored.size(), 10000);
    QCOMPARE(sent.count(QStringLiteral("BEGIN")), 1);
    QCOMPARE(sent.count(QStringLiteral("COMMIT")), 1);
    // BEGIN has to come before COMMIT, not merely appear once each.
    QVERIFY(sent.indexOf(QStringLiteral("BEGIN")) < sent.indexOf(QStringLiteral("COMMIT")));
}

// ---- usable values, files without prices, refusals ------------------------------------

void TestPriceImport::read_unusableWeightOrPrice_stopsAndSaysWhy_data()
{
    // Columns are the locale, the text, the grid rows expected, the file line where loading stops
    // (0 for none) and the note. The limit in the note is printed in the locale's format.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("stopLine");
    QTest::addColumn<QString>("note");
    // Weight and price must be what OK takes: above 0 and at most what the price dialog
    // holds. Loading stops there instead of leaving OK to refuse a row later.
    QTest::newRow("a price beyond any amount")
        << "en_US"
        << "a;b\n1;2\n3;1e300\n"
        << QStringList{"1.00|2.00", "3.00"} << 3
        << "Das Einlesen endete in Zeile 3 bei „1e300“: Gewicht und Preis müssen größer als 0 und höchstens "
           "999,999,999.00 sein; was danach folgt, fehlt in der Liste.";
    QTest::newRow("a weight of 0") << "de_DE"
                                   << "a;b\n0;2\n"
                                   << QStringList{} << 2
                                   << "Das Einlesen endete in Zeile 2 bei „0“: Gewicht und Preis müssen größer als 0 "
                                      "und höchstens 999.999.999,00 sein; was danach folgt, fehlt in der Liste.";
    QTest::newRow("a negative price")
        << "de_DE"
        << "a;b\n1;-2,5\n"
        << QStringList{"1,00"} << 2
        << "Das Einlesen endete in Zeile 2 bei „-2,5“: Gewicht und Preis müssen größer "
           "als 0 und höchstens 999.999.999,00 sein; was danach folgt, fehlt in der Liste.";
    QTest::newRow("one past the largest amount")
        << "en_US"
        << "a;b\n1000000000;1\n"
        << QStringList{} << 2
        << "Das Einlesen endete in Zeile 2 bei „1000000000“: Gewicht und Preis müssen größer als 0 und höchstens "
           "999,999,999.00 sein; was danach folgt, fehlt in der Liste.";
    // 999999999 is the largest value and loads, shown as "999,999,999.00". 0.01 counts as above 0.
    QTest::newRow("the largest amount loads") << "en_US"
                                              << "a;b\n999999999;0.01\n"
                                              << QStringList{"999,999,999.00|0.01"} << 0 << "";
}

void TestPriceImport::read_unusableWeightOrPrice_stopsAndSaysWhy()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QFETCH(int, stopLine);
    QFETCH(QString, note);
    TLocaleScope pinned(locale);
    TDialog_ImportCSV dialog;
    // LoadFromString returns true even when loading stopped early.
    QVERIFY(dialog.LoadFromString(text));
    QCOMPARE(GridRows(dialog), rows);
    QCOMPARE(dialog.Stop().has_value(), stopLine > 0);
    // isVisibleTo is used because the dialog itself is never shown.
    QCOMPARE(dialog.StopPanel->isVisibleTo(&dialog), stopLine > 0);
    if (stopLine > 0) {
        QCOMPARE(dialog.Stop()->FileLine, stopLine);
        // OutOfRange tells a value outside the range apart from a missing value.
        QVERIFY(dialog.Stop()->OutOfRange);
        QCOMPARE(dialog.StopText->text(), note);
    }
    // The loader and OK agree: every row that loaded with weight and price goes through
    // (a row cut short before its price is the one OK points at).
    const bool complete = std::all_of(rows.begin(), rows.end(), [](const QString &r) { return r.contains(u'|'); });
    dialog.ElPopupButton1->click();
    QCOMPARE(dialog.result() == QDialog::Accepted, complete);
    QCOMPARE(TMessages::Texts(TMessages::Kind::Error).isEmpty(), complete);
}

// row is a 0-based grid row and column is 0 for the weight or 1 for the price. The message counts
// rows from 1. An empty price cell gets the "no price" wording instead of the range wording.
void TestPriceImport::dialog_ok_refusesRow_sayingWhichAndWhy_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("cell"); // written into the grid as a slip would leave it
    QTest::addColumn<QString>("message");
    const QString file = QStringLiteral("Gewicht;Preis\n1;2\n3;4\n5;6\n");
    QTest::newRow("a price of 0")
        << file << 1 << 1 << "0,00"
        << "Zeile 2 der Liste: „0,00“ ist keine Zahl größer als 0 und höchstens 999.999.999,00.";
    QTest::newRow("a negative weight") << file << 2 << 0 << "-1,00"
                                       << "Zeile 3 der Liste: „-1,00“ ist keine Zahl größer als 0 und höchstens "
                                          "999.999.999,00.";
    QTest::newRow("a weight that is no number") << file << 0 << 0 << "x"
                                                << "Zeile 1 der Liste: „x“ ist keine Zahl größer als 0 und höchstens "
                                                   "999.999.999,00.";
    QTest::newRow("no price") << file << 2 << 1 << ""
                              << "Zeile 3 der Liste hat keinen Preis. Bitte ergänzen oder entfernen Sie die Zeile.";
}

void TestPriceImport::dialog_ok_refusesRow_sayingWhichAndWhy()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, cell);
    QFETCH(QString, message);
    TLocaleScope pinned(QStringLiteral("de_DE"));
    TDialog_ImportCSV dialog;
    QVERIFY(dialog.LoadFromString(file));
    // The text is written straight into the grid, bypassing the price dialog, so OK's own check
    // has to catch it.
    dialog.ElTree_CSV->topLevelItem(row)->setText(column, cell);
    dialog.ElPopupButton1->click();
    QCOMPARE(dialog.result(), 0); // still open
    QCOMPARE(TMessages::Texts(TMessages::Kind::Error), QStringList{message});
    // the row in question is the current one, ready to mend or remove
    QCOMPARE(dialog.ElTree_CSV->currentItem(), dialog.ElTree_CSV->topLevelItem(row));
}

// In each message, %s stands for the file's path, which the test fills in. Blank lines alone count
// as empty, and a header with only blank lines after it counts as header only.
void TestPriceImport::import_fileWithoutPrices_saysSoAndShowsNoDialog_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message"); // %s: the file
    QTest::newRow("empty") << QByteArray() << "Die Datei „%s“ ist leer; sie enthält keine Preise.";
    QTest::newRow("blank lines only") << QByteArray("\r\n  \r\n\n")
                                      << "Die Datei „%s“ ist leer; sie enthält keine Preise.";
    QTest::newRow("header only") << QByteArray("Gewicht;Preis;\r\n")
                                 << "Die Datei „%s“ enthält nur die Kopfzeile und keine Preise.";
    QTest::newRow("header and blank lines")
        << QByteArray("Gewicht;Preis\n\n\n") << "Die Datei „%s“ enthält nur die Kopfzeile und keine Preise.";
    QTest::newRow("not text") << QByteArray("PK\x03\x04\0\0\0\0", 8)
                              << "Die Datei „%s“ ist keine Textdatei und kann nicht als Preisliste gelesen werden.";
}

void TestPriceImport::import_fileWithoutPrices_saysSoAndShowsNoDialog()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("prices.csv"), content);
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 1));
    Commands(w).GetOpenFileName = [&](QWidget *, const QString &) { return path; };
    TDialogScript script(PressImportOK);
    Commands(w).ElMenuItem39->trigger();
    // None of these files reaches the import dialog. The error names the file, and the stored
    // prices stay as they were.
    QCOMPARE(script.Shown, 0);
    QCOMPARE(TMessages::Texts(TMessages::Kind::Error),
             QStringList{QString(message).replace(QStringLiteral("%s"), path)});
    QCOMPARE(PriceCount(w.ZConnection1), 2);
}

namespace
{

// This builds the same German-format file as the ten-thousand-row test, with "i,5;2i,25;" on row
// i, so every caller pins de_DE.
QByteArray LargeFile(int rows)
{
    QByteArray file("Gewicht;Preis;\r\n");
    for (int i = 1; i <= rows; ++i)
        file += QByteArray::number(i) + ",5;" + QByteArray::number(i * 2) + ",25;\r\n";
    return file;
}

// What the import told its progress, by label: every report in order.
struct TProgressLog {
    QMap<QString, QList<QPair<qint64, qint64>>> Reports;
    // Answers false (Cancel) at the report with this number of the label (0: never).
    QString CancelLabel;
    int CancelAt = 0;

    std::function<TPriceProgress(QWidget *, const QString &)> Factory()
    {
        return [this](QWidget *, const QString &label) -> TPriceProgress {
            return [this, label](qint64 done, qint64 total) {
                auto &reports = Reports[label];
                reports.append({done, total});
                // The report returns false, which means Cancel, only on the CancelAt-th report of
                // CancelLabel. A CancelAt of 0 never matches, because the list has at least one
                // entry after the append.
                return !(label == CancelLabel && reports.size() == CancelAt);
            };
        };
    }
};

} // namespace

void TestPriceImport::import_showsFileNameAndRowsRead()
{
    TLocaleScope pinned(QStringLiteral("de_DE"));
    QTemporaryDir dir;
    // The file name holds "<b>" and "&" to test that the label shows markup characters as text.
    const QString path = WriteFile(dir, QStringLiteral("Preise <b>Zone 1 & 2.csv"), LargeFile(1500));
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 1));
    Commands(w).GetOpenFileName = [&](QWidget *, const QString &) { return path; };
    QString shown;
    bool plain = false;
    TDialogScript script([&](QDialog &d) {
        auto *import = qobject_cast<TDialog_ImportCSV *>(&d);
        shown = import->FileLabel->isVisibleTo(import) ? import->FileLabel->text() : QString();
        plain = import->FileLabel->textFormat() == Qt::PlainText;
        return int(QDialog::Rejected);
    });
    Commands(w).ImportPrices();
    QCOMPARE(script.Shown, 1);
    // the file's name as it is, never as markup
    QCOMPARE(shown, QStringLiteral("Datei „Preise <b>Zone 1 & 2.csv“: 1.500 Zeilen gelesen."));
    QVERIFY(plain);
}

void TestPriceImport::import_reportsProgressWhileReadingAndWriting()
{
    TLocaleScope pinned(QStringLiteral("de_DE"));
    const int rows = 5000;
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("large.csv"), LargeFile(rows));
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 1));
    Commands(w).GetOpenFileName = [&](QWidget *, const QString &) { return path; };
    TProgressLog log;
    Commands(w).MakeImportProgress = log.Factory();
    TDialogScript script(PressImportOK);
    Commands(w).ImportPrices();
    QCOMPARE(StoredPrices(w.ZConnection1, 1).size(), rows);

    // Both labels are looked up with the same UiText the import uses when it asks for progress.
    const auto reading = log.Reports.value(UiText(ImportReadingText));
    const auto writing = log.Reports.value(UiText(ImportWritingText));
    QVERIFY(!reading.isEmpty());
    QVERIFY(!writing.isEmpty());
    // reading starts without a known total, then counts up to the end in steps forward
    QCOMPARE(reading.first(), (QPair<qint64, qint64>{0, 0}));
    qint64 last = 0;
    for (const auto &[done, total] : reading) {
        QVERIFY(done >= last);
        // A total of 0 means unknown and puts no bound on done.
        QVERIFY(total == 0 || done <= total);
        last = done;
    }
    QVERIFY(reading.last().first > reading.last().second / 2); // the grid's half was reported too
    // writing counts from 0 to every row
    QCOMPARE(writing.first(), (QPair<qint64, qint64>{0, rows}));
    QCOMPARE(writing.last(), (QPair<qint64, qint64>{rows, rows}));
}

void TestPriceImport::import_cancelWhileReading_showsNothingAndWritesNothing()
{
    TLocaleScope pinned(QStringLiteral("de_DE"));
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("large.csv"), LargeFile(5000));
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 1));
    Commands(w).GetOpenFileName = [&](QWidget *, const QString &) { return path; };
    // Cancel at each stage of the reading: in the file, while collecting, while filling
    for (const int at : {1, 6, 10}) {
        TProgressLog log;
        log.CancelLabel = UiText(ImportReadingText);
        log.CancelAt = at;
        Commands(w).MakeImportProgress = log.Factory();
        TDialogScript script(PressImportOK);
        QStringList sent;
        w.ZConnection1.setTrace([&sent](const QString &sql) { sent << sql; });
        Commands(w).ImportPrices();
        w.ZConnection1.setTrace({});
        // Exactly at reports means none came after the false.
        QCOMPARE(log.Reports.value(UiText(ImportReadingText)).size(), at); // no report after the Cancel
        QCOMPARE(script.Shown, 0);
        QVERIFY(TMessages::Log().isEmpty());
        // No INSERT was even sent, so the cancel came before any writing started.
        QVERIFY(sent.filter(QStringLiteral("INSERT")).isEmpty());
        QCOMPARE(PriceCount(w.ZConnection1), 2);
    }
}

void TestPriceImport::import_cancelWhileWriting_writesNothingAndReturnsToTheReview()
{
    TLocaleScope pinned(QStringLiteral("de_DE"));
    const int rows = 3000;
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("large.csv"), LargeFile(rows));
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 1));
    Commands(w).GetOpenFileName = [&](QWidget *, const QString &) { return path; };
    TProgressLog log;
    log.CancelLabel = UiText(ImportWritingText);
    // Cancel comes on the third writing report.
    log.CancelAt = 3; // some rows are written by then, inside the transaction
    Commands(w).MakeImportProgress = log.Factory();

    // OK, Cancel in the writing, then the review again with every row: leave it
    QStringList reviewed;
    TDialogScript leave([&](QDialog &d) {
        auto *import = qobject_cast<TDialog_ImportCSV *>(&d);
        reviewed << QString::number(import->ElTree_CSV->topLevelItemCount());
        // The first review presses OK. The second, shown again after the cancelled write, rejects.
        // Both show all 3000 rows.
        return reviewed.size() == 1 ? PressImportOK(d) : int(QDialog::Rejected);
    });
    QSignalSpy refills(w.TariffPage, &TTariffPage::priceListUpdated);
    Commands(w).ImportPrices();
    QCOMPARE(reviewed, (QStringList{QString::number(rows), QString::number(rows)}));
    QCOMPARE(PriceCount(w.ZConnection1), 2);
    // After the cancelled write, nothing is stored, no transaction is left open and no refill was
    // signalled.
    QVERIFY(!w.ZConnection1.inTransaction());
    QCOMPARE(refills.size(), 0);

    // OK, Cancel, then OK again: every row once
    log.Reports.clear();
    reviewed.clear();
    TDialogScript again([&](QDialog &d) {
        reviewed << QStringLiteral("shown");
        return PressImportOK(d);
    });
    Commands(w).ImportPrices();
    QCOMPARE(reviewed.size(), 2);
    QCOMPARE(StoredPrices(w.ZConnection1, 1).size(), rows);
    // refills counts the whole test, and the first run added none.
    QCOMPARE(refills.size(), 1);
}


// Zone 2 keeps the prices the comment lists. Replace overwrites 1 and 2 kg with 7 and 8. Keep both
// lists each old price before the imported one of the same weight. Cancel leaves the zone and the
// list untouched and signals no refill.
void TestPriceImport::import_duplicateWeights_threeAnswers_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("refills");
    // zone 2 holds 1 kg at 9,50 and 2 kg at 10,50; the file brings 1, 2 and 5 kg again
    QTest::newRow("replace") << int(TDuplicateChoice::Replace)
                             << QStringList{"1,00|7,00", "2,00|8,00", "5,00|9,00"} << 1;
    QTest::newRow("keep both") << int(TDuplicateChoice::KeepBoth)
                               << QStringList{"1,00|9,50", "1,00|7,00", "2,00|10,50", "2,00|8,00", "5,00|9,00"} << 1;
    QTest::newRow("cancel") << int(TDuplicateChoice::Cancel) << QStringList{"1,00|9,50", "2,00|10,50"} << 0;
}

void TestPriceImport::import_duplicateWeights_threeAnswers()
{
    QFETCH(int, choice);
    QFETCH(QStringList, rows);
    QFETCH(int, refills);
    TLocaleScope pinned(QStringLiteral("de_DE"));
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("prices.csv"), "Gewicht;Preis;\r\n1;7\r\n2;8\r\n5;9\r\n");
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 2));
    Commands(w).GetOpenFileName = [&](QWidget *, const QString &) { return path; };
    QSignalSpy refilled(w.TariffPage, &TTariffPage::priceListUpdated);
    // This queues the answer to the duplicate question, which is asked after OK.
    TMessages::SetNextChoices({choice});
    TDialogScript script(PressImportOK);
    Commands(w).ImportPrices();
    QCOMPARE(script.Shown, 1);
    // Exactly one choice question is asked, with the text DuplicateWeightsQuestion gives for these
    // arguments.
    QCOMPARE(TMessages::Texts(TMessages::Kind::Choice),
             QStringList{DuplicateWeightsQuestion(2, 3, 2)});
    QCOMPARE(PriceListRows(w), rows);
    QCOMPARE(refilled.size(), refills);
    QCOMPARE(StoredPrices(w.ZConnection1, 1).size(), 0); // the other zone untouched
}

// Export and import each start where they were last used, remembered across starts;
// at first, and when that folder is gone, in the documents folder, never in the
// program's folder, which an installed program cannot write to.
void TestPriceImport::importAndExport_startInTheFolderLastUsed()
{
    // Export and import each use their own folder, so the folder offered to one can be told from
    // the folder offered to the other.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("exports"));
    QDir(dir.path()).mkpath(QStringLiteral("imports"));
    const QString exportFile = dir.filePath(QStringLiteral("exports/A-Standard-Z2.csv"));
    const QString importFile = WriteFile(dir, QStringLiteral("imports/prices.csv"), "Gewicht;Preis;\r\n7;9\r\n");
    TGuiFixture f(PriceCatalogueSql);
    QStringList exportFolders, importFolders;
    // The same file dialogs are installed in the first window and in the restarted one. Both
    // record the folder they are offered.
    auto script = [&](TForm1 &w) {
        Commands(w).GetSaveFileName = [&](QWidget *, const QString &folder, const QString &) {
            exportFolders << folder;
            return exportFile;
        };
        Commands(w).GetOpenFileName = [&](QWidget *, const QString &folder) {
            importFolders << folder;
            return importFile;
        };
    };
    // The script is made outside the braces, so it also presses OK for the import after the
    // restart.
    TDialogScript accept(PressImportOK);
    {
        TForm1 &w = f.Start();
        QVERIFY(SelectZone(w, 2));
        script(w);
        // As in the export tests, a row is made current before exporting.
        w.TariffPage->PriceTable->SetCurrentRow(0);
        Commands(w).ExportPrices();
        Commands(w).ExportPrices();
        Commands(w).ImportPrices();
    }
    // The first export is offered the documents folder and the second the folder just written to.
    QCOMPARE(exportFolders, (QStringList{DocumentsFolder(), dir.filePath(QStringLiteral("exports"))}));
    QCOMPARE(importFolders, QStringList{DocumentsFolder()}); // each task has its own folder
    QVERIFY(QFile::exists(exportFile));

    // remembered across a restart; a folder that is gone gives the documents folder
    f.Stop();
    QVERIFY(QDir(dir.filePath(QStringLiteral("exports"))).removeRecursively());
    exportFolders.clear();
    importFolders.clear();
    TForm1 &again = f.Start();
    QVERIFY(SelectZone(again, 2));
    script(again);
    again.TariffPage->PriceTable->SetCurrentRow(0);
    // The first start's import put 7 kg into zone 2, so the file's 7 kg is a duplicate now. Keep
    // both answers that question.
    TMessages::SetNextChoices({int(TDuplicateChoice::KeepBoth)});
    Commands(again).ImportPrices();
    Commands(again).GetSaveFileName = [&](QWidget *, const QString &folder, const QString &) {
        exportFolders << folder;
        return QString(); // cancelled: nothing remembered
    };
    Commands(again).ExportPrices();
    QCOMPARE(importFolders, QStringList{dir.filePath(QStringLiteral("imports"))});
    // The remembered exports folder was deleted, so the documents folder is offered. The cancelled
    // save records no new folder.
    QCOMPARE(exportFolders, QStringList{DocumentsFolder()});
    QVERIFY(!exportFolders.contains(again.ProgramFolder()));
}

QTEST_MAIN(TestPriceImport)
#include "tst_priceimport.moc"
