// The calculation page: destination, goods value, package lines, the template
// drop-down, "Leeren" and "Berechnen", and the way to the offer list.

#include "offers/calcpage.h"
#include "offers/report.h"
#include "offers/resultpage.h"
#include "foundation/globals.h"
#include "foundation/languagemanager.h"
#include "ratedb/countries.h"
#include "reference/packagepage.h"
#include "tests/shell/guifixture.h"
#include "tests/support/testdb.h"
#include "ui/amountedit.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace tarvio;

namespace {

// Two carriers serve Germany. Alpha's zone has two percentage fees and a fixed carrier
// fee; Beta has none. Price points run up to 5000 so that bulky templates get a price.
const QString CalcSql = QStringLiteral(R"SQL(
INSERT INTO dbx_spedition ( id, name ) VALUES ( 1, 'Alpha Paket' ), ( 2, 'Beta Fracht' );
INSERT INTO dbx_tarif ( id, spedition_id, name, volumengewicht ) VALUES
    ( 1, 1, 'Standard', 'L*B*H/5000' ), ( 2, 2, 'Economy', 'L*W*H/4000' );
INSERT INTO dbx_zone ( id, tarif_id, name, laufzeit ) VALUES ( 1, 1, 'Zone 1', '1-2' ), ( 2, 2, 'EU', '3' );
INSERT INTO dbx_country ( id, name ) VALUES ( 1, 'Deutschland' ), ( 2, 'Frankreich' ), ( 3, 'Nirgendwo' );
INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES ( 1, 1 ), ( 2, 1 ), ( 2, 2 );
INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES
    ( 1, 10, 20 ), ( 1, 50, 40 ), ( 1, 2000, 100 ), ( 1, 5000, 500 ),
    ( 2, 10, 15 ), ( 2, 50, 60 ), ( 2, 2000, 200 ), ( 2, 5000, 700 );
INSERT INTO dbx_zone_has_fee ( zone_id, name, amount, unit, basis, sort ) VALUES
    ( 1, 'Maut', 10, 1, 0, 1 ), ( 1, 'Treibstoff', 10, 1, 2, 2 );
INSERT INTO dbx_spedition_has_fee ( spedition_id, name, amount, unit, basis, sort ) VALUES
    ( 1, 'Pauschale', 5, 0, 1, 1 );
INSERT INTO dbx_paket ( id, name, length, width, height, weight ) VALUES
    ( 1, 'Karton', 40, 30, 20, 8 ), ( 2, 'Palette', 1234.5, 100, 100, 300 );
)SQL");

void SelectCountry(TForm1 &w, const QString &name)
{
    QComboBox *box = w.CalcPage->ComboBoxLand;
    const int index = box->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    box->setCurrentIndex(index);
}

void SetLine(TForm1 &w, int line, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c)
        w.CalcPage->StringGrid1->item(line - 1, c)->setText(cells[c]);
}

QStringList Line(TForm1 &w, int line)
{
    QStringList cells;
    for (int c = 0; c < 5; ++c)
        cells << w.CalcPage->StringGrid1->item(line - 1, c)->text();
    return cells;
}

// Carrier and total of every offer row, in list order.
QStringList Offers(TForm1 &w)
{
    QStringList rows;
    TTreeList *list = w.ResultPage->CalcTable;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + u'|' + list->topLevelItem(i)->text(OfferColPrice);
    return rows;
}

const TOfferData *OfferOf(TForm1 &w, int row)
{
    auto *item = dynamic_cast<TOfferItem *>(w.ResultPage->CalcTable->topLevelItem(row));
    return item ? item->Data() : nullptr;
}

int IndexOfTemplate(TForm1 &w, const QString &name)
{
    TTreeList *list = w.PackagePage->PackageTable;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == name)
            return i;
    return -1;
}

// Chooses a template in the open drop-down the way the keyboard does.
void ChooseInOpenBox(TForm1 &w, int index)
{
    QComboBox *box = w.CalcPage->PaketBox;
    QVERIFY(box->view()->isVisible());
    box->view()->setCurrentIndex(box->model()->index(index, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
}

void ShowActive(TForm1 &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

} // namespace

class TestCalcPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void page_startsWithTitlesAndFifteenEmptyLines()
    {
        {
            // typing picks a country at once
            test::TGuiFixture f(CalcSql);
            TForm1 &w = f.Start();
            QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.CalcPage->ComboBoxLand));
        }
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        QTableWidget *grid = w.CalcPage->StringGrid1;
        QCOMPARE(grid->rowCount(), 15);
        QCOMPARE(grid->columnCount(), 5);
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Anzahl"));
        QCOMPARE(grid->horizontalHeaderItem(4)->text(), QStringLiteral("Gewicht in kg"));
        QVERIFY(grid->editTriggers() & QAbstractItemView::CurrentChanged);
        QVERIFY(grid->tabKeyNavigation());
        for (int r = 1; r <= 15; ++r)
            QCOMPARE(Line(w, r), QStringList(5, QString()));
        // the destination box is choose-only and has no choice after the refill
        QVERIFY(!w.CalcPage->ComboBoxLand->isEditable());
        QCOMPARE(w.CalcPage->ComboBoxLand->currentIndex(), -1);
        QCOMPARE(w.CalcPage->ComboBoxLand->count(), 3);
        QCOMPARE(w.CalcPage->Warenwert->suffix(), QStringLiteral(" €"));
        QCOMPARE(w.CalcPage->Warenwert->decimals(), 2); // the euro's, no "0,0000 €"
        QCOMPARE(w.CalcPage->Warenwert->text(), QStringLiteral("0,00 €"));
        QVERIFY(w.CalcPage->Button2->font().bold());
        QVERIFY(!w.CalcPage->PaketBox->isVisibleTo(w.CalcPage));
        for (size_t i = 0; i < w.CalcPage->ElPopupButtons.size(); ++i)
            QCOMPARE(w.CalcPage->ElPopupButtons[i]->text(), QStringLiteral("..."));
    }

    // Money with the currency's decimals: the goods value shows and keeps what a
    // price carries.
    void goodsValue_showsTheCurrencyDecimalsWithGrouping()
    {
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        w.CalcPage->Warenwert->setValue(12345678); // 1234.5678
        QCOMPARE(w.CalcPage->Warenwert->text(), QStringLiteral("1.234,57 €"));
        QCOMPARE(w.CalcPage->Shipment().Warenwert, Fixed4(12345700));
    }

    // The field is wide enough for the largest value it takes, written in the user's
    // locale with grouping, the currency's decimals and its sign, so no digit scrolls away.
    void goodsValue_isWideEnoughForItsLargestValue_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("largest");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                                << QStringLiteral("999.999.999,00 €");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                 << QStringLiteral("999,999,999.00 €");
        QTest::newRow("Swiss German") << QLocale(QLocale::German, QLocale::Switzerland)
                                      << QStringLiteral("999’999’999.00 €");
    }
    void goodsValue_isWideEnoughForItsLargestValue()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, largest);
        QLocale::setDefault(locale);
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        TAmountEdit *edit = w.CalcPage->Warenwert;
        QCOMPARE(edit->textFromValue(edit->maximum()), largest);
        const QFontMetrics fm(edit->font());
        const int needed = fm.horizontalAdvance(largest);
        QVERIFY2(edit->sizeHint().width() >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(edit->sizeHint().width()).arg(needed)));

        // and so it is on the page: the text field inside, less the 2 pixels a line
        // edit keeps free on either side, shows the whole value
        ShowActive(w);
        edit->setValue(edit->maximum());
        QCOMPARE(edit->text(), largest);
        auto *line = edit->findChild<QLineEdit *>();
        QVERIFY(line);
        const QMargins margins = line->textMargins();
        const int shown = line->contentsRect().width() - margins.left() - margins.right() - 4;
        QVERIFY2(shown >= needed, qPrintable(QStringLiteral("%1 < %2").arg(shown).arg(needed)));
    }

    // Typed lines: line 1 gives a real weight of 10 (volumetric 2.4 / 3); Alpha charges
    // 20 + 10 % + 10 % of the running total + 5.00 = 29.20, Beta 15.00.
    void berechnen_typedLines_listsOffersCheapestFirst()
    {
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        SelectCountry(w, QStringLiteral("Deutschland"));
        SetLine(w, 1, {QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
                       QStringLiteral("5")});
        // a half-filled line is left out
        SetLine(w, 2, {QStringLiteral("1"), QStringLiteral("10"), QString(), QStringLiteral("10"),
                       QStringLiteral("99")});
        w.CalcPage->Button2->click();

        QCOMPARE(w.PageControl1->currentIndex(), 4);
        QVERIFY(TMessages::Log().isEmpty());
        QCOMPARE(Offers(w), QStringList({QStringLiteral("Beta Fracht|15,00"), QStringLiteral("Alpha Paket|29,20")}));
        const TOfferData *alpha = OfferOf(w, 1);
        QVERIFY(alpha);
        QCOMPARE(alpha->fRealWeight, 10.0);
        QCOMPARE(alpha->fVolumeWeight, 2.4);
        QCOMPARE(alpha->fFees.size(), size_t(4));
        QCOMPARE(w.ResultPage->CalcTable->topLevelItem(1)->text(1), QStringLiteral("Standard"));
        QCOMPARE(w.ResultPage->CalcTable->topLevelItem(1)->text(2), QStringLiteral("Zone 1"));
        QCOMPARE(w.ResultPage->CalcTable->selectionMode(), QAbstractItemView::SingleSelection);
        // the cheapest offer waits for Enter
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.ResultPage->CalcTable));
        QCOMPARE(w.ResultPage->CalcTable->currentItem(), w.ResultPage->CalcTable->topLevelItem(0));
        int reports = 0;
        w.ResultPage->ExecReport = [&reports](TDialogReport &) { ++reports; };
        QTest::keyClick(w.ResultPage->CalcTable, Qt::Key_Return);
        QCOMPARE(reports, 1);
    }

    // A cell the calculation cannot read shows in red; the user's own number syntax not.
    void unreadableCell_showsRed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        QTest::newRow("German decimal comma") << "8,5" << false;
        QTest::newRow("point under German rules") << "8.5" << true;
        QTest::newRow("letters") << "abc" << true;
        QTest::newRow("grouped") << "1.250" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks") << "  " << false;
    }
    void unreadableCell_showsRed()
    {
        QFETCH(QString, text);
        QFETCH(bool, red);
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        QTableWidgetItem *cell = w.CalcPage->StringGrid1->item(0, 4);
        cell->setText(QStringLiteral("x")); // red first: mending the text must take it away again
        cell->setText(text);
        QCOMPARE(cell->data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red), red);
        QCOMPARE(cell->data(Qt::ForegroundRole).isValid(), red);
    }

    // What is still being typed into a cell belongs to the consignment.
    void berechnen_takesTheCellBeingTyped()
    {
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        ShowActive(w);
        SelectCountry(w, QStringLiteral("Frankreich"));
        SetLine(w, 1, {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"),
                       QString()});
        QTableWidget *grid = w.CalcPage->StringGrid1;
        grid->setFocus();
        grid->setCurrentCell(0, 4);
        QTRY_VERIFY(grid->indexWidget(grid->currentIndex()) != nullptr);
        QTest::keyClicks(grid->indexWidget(grid->currentIndex()), QStringLiteral("12"));
        QCOMPARE(grid->item(0, 4)->text(), QString()); // not yet written back
        w.Button2Click();
        QCOMPARE(Offers(w), QStringList({QStringLiteral("Beta Fracht|60,00")}));
        QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("12"));
    }

    void berechnen_withoutCountry_keepsPageAndOffers()
    {
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        SelectCountry(w, QStringLiteral("Deutschland"));
        SetLine(w, 1, {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"),
                       QStringLiteral("5")});
        w.Button2Click();
        const QStringList before = Offers(w);
        QCOMPARE(before.size(), 2);

        w.ShowPage(0);
        w.CalcPage->ComboBoxLand->setCurrentIndex(-1);
        TMessages::Log().clear();
        w.CalcPage->Button2->click();
        QCOMPARE(TMessages::Texts(TMessages::Kind::Error), QStringList{QStringLiteral("Bitte wählen Sie ein Land!")});
        QCOMPARE(w.PageControl1->currentIndex(), 0);
        QCOMPARE(Offers(w), before);
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.CalcPage->ComboBoxLand));
    }

    // Entering "Ergebnis" recalculates from the entry as it is now; without a country
    // the user is sent back to the entry.
    void resultPage_recalculatesOnEntry()
    {
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        SelectCountry(w, QStringLiteral("Frankreich"));
        SetLine(w, 1, {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"),
                       QStringLiteral("5")});
        w.PageControl1->setCurrentIndex(4);
        QCOMPARE(Offers(w), QStringList{QStringLiteral("Beta Fracht|15,00")});

        w.PageControl1->setCurrentIndex(0);
        SetLine(w, 1, {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"),
                       QStringLiteral("20")});
        w.PageControl1->setCurrentIndex(4);
        QCOMPARE(Offers(w), QStringList{QStringLiteral("Beta Fracht|60,00")});

        w.PageControl1->setCurrentIndex(0);
        w.CalcPage->ComboBoxLand->setCurrentIndex(-1);
        w.PageControl1->setCurrentIndex(4);
        QCOMPARE(w.PageControl1->currentIndex(), 0);
        QCOMPARE(TMessages::Texts(TMessages::Kind::Error), QStringList{QStringLiteral("Bitte wählen Sie ein Land!")});
        QCOMPARE(Offers(w), QStringList{QStringLiteral("Beta Fracht|60,00")});
    }

    // Entering the result page by its tab leaves the list as "Berechnen" does: the
    // cheapest offer current and selected, so Enter opens its report at once.
    void resultPage_entering_makesCheapestCurrent_data()
    {
        QTest::addColumn<bool>("byTab");
        QTest::newRow("Berechnen") << false;
        QTest::newRow("tab") << true;
    }
    void resultPage_entering_makesCheapestCurrent()
    {
        QFETCH(bool, byTab);
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        ShowActive(w);
        SelectCountry(w, QStringLiteral("Deutschland"));
        SetLine(w, 1, {QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
                       QStringLiteral("5")});
        TTreeList *list = w.ResultPage->CalcTable;
        for (int round = 0; round < 2; ++round) { // a second entry makes it current again
            if (byTab) {
                QTest::mouseClick(w.PageControl1->tabBar(), Qt::LeftButton, {},
                                  w.PageControl1->tabBar()->tabRect(4).center());
            } else {
                w.CalcPage->Button2->click();
            }
            QCOMPARE(w.PageControl1->currentIndex(), 4);
            QCOMPARE(list->topLevelItemCount(), 2);
            QCOMPARE(list->currentItem(), list->topLevelItem(0));
            QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem *>{list->topLevelItem(0)});
            QCOMPARE(w.focusWidget(), static_cast<QWidget *>(list));
            QString reported;
            w.ResultPage->ExecReport = [&reported](TDialogReport &report) { reported = report.Spedition->text(); };
            QTest::keyClick(list, Qt::Key_Return);
            QCOMPARE(reported, QStringLiteral("Beta Fracht"));
            // another row chosen meanwhile does not survive the next entry
            list->setCurrentItem(list->topLevelItem(1));
            w.PageControl1->setCurrentIndex(0);
        }
    }

    // Walking the tabs from the keyboard: the keyboard stays on the tabs, the cheapest
    // offer is current all the same.
    void resultPage_enteredFromTheTabs_keepsTheKeyboardThere()
    {
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        ShowActive(w);
        SelectCountry(w, QStringLiteral("Deutschland"));
        SetLine(w, 1, {QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
                       QStringLiteral("5")});
        QTabBar *tabs = w.PageControl1->tabBar();
        w.PageControl1->setCurrentIndex(3);
        tabs->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tabs, Qt::Key_Right);
        QCOMPARE(w.PageControl1->currentIndex(), 4);
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(tabs));
        QCOMPARE(w.ResultPage->CalcTable->currentItem(), w.ResultPage->CalcTable->topLevelItem(0));
    }

    void berechnen_countryWithoutZones_showsEmptyList()
    {
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        SelectCountry(w, QStringLiteral("Nirgendwo"));
        SetLine(w, 1, {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"),
                       QStringLiteral("5")});
        w.Button2Click();
        QCOMPARE(w.PageControl1->currentIndex(), 4);
        QCOMPARE(w.ResultPage->CalcTable->topLevelItemCount(), 0);
        QVERIFY(TMessages::Log().isEmpty());
    }

    // Template "Karton" (40 x 30 x 20, 8 kg) three times: 24 kg real, 14.4 and 18 kg
    // volumetric; Alpha 40 + 4 + 4.40 + 5 = 53.40, Beta 60.
    void berechnen_fromPickedTemplate()
    {
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        SelectCountry(w, QStringLiteral("Deutschland"));
        w.CalcPage->StringGrid1->item(0, 0)->setText(QStringLiteral("3"));
        w.CalcPage->ElPopupButtons[0]->click();
        QVERIFY(w.CalcPage->PaketBox->isVisibleTo(w.CalcPage));
        ChooseInOpenBox(w, IndexOfTemplate(w, QStringLiteral("Karton")));
        QVERIFY(!w.CalcPage->PaketBox->isVisibleTo(w.CalcPage));
        QCOMPARE(Line(w, 1), QStringList({QStringLiteral("3"), QStringLiteral("40,00"), QStringLiteral("30,00"),
                                          QStringLiteral("20,00"), QStringLiteral("8,00")}));
        QCOMPARE(w.CalcPage->StringGrid1->currentRow(), 0);
        QCOMPARE(w.CalcPage->StringGrid1->currentColumn(), 0);

        w.CalcPage->Button2->click();
        QCOMPARE(Offers(w), QStringList({QStringLiteral("Alpha Paket|53,40"), QStringLiteral("Beta Fracht|60,00")}));
        QCOMPARE(OfferOf(w, 0)->fRealWeight, 24.0);
        QCOMPARE(OfferOf(w, 0)->fVolumeWeight, 14.4);
    }

    // The template list shows 1234.5 grouped ("1.234,50"); the line must get a text the
    // calculation reads, or the bulky pallet would be priced by its real weight only.
    void templateOver1000_isCopiedWithoutGrouping_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("alphaTotal");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("1.234,50")
                                << QStringLiteral("1234,50") << QStringLiteral("610,00");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("1,234.50")
                                 << QStringLiteral("1234.50") << QStringLiteral("610.00");
    }
    void templateOver1000_isCopiedWithoutGrouping()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, shown);
        QFETCH(QString, copied);
        QFETCH(QString, alphaTotal);
        QLocale::setDefault(locale);
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        const int palette = IndexOfTemplate(w, QStringLiteral("Palette"));
        QCOMPARE(w.PackagePage->PackageTable->topLevelItem(palette)->text(1), shown);

        SelectCountry(w, QStringLiteral("Deutschland"));
        w.CalcPage->ElPopupButton1Click(2);
        ChooseInOpenBox(w, palette);
        QCOMPARE(Line(w, 2).at(0), QStringLiteral("1"));
        QCOMPARE(Line(w, 2).at(1), copied);

        // volumetric 1234.5 * 100 * 100 / 5000 = 2469 kg beats the real 300 kg:
        // price 500, fees 50 + 55 + 5
        w.Button2Click();
        const TOfferData *alpha = nullptr;
        for (int i = 0; i < w.ResultPage->CalcTable->topLevelItemCount(); ++i)
            if (w.ResultPage->CalcTable->topLevelItem(i)->text(0) == QStringLiteral("Alpha Paket"))
                alpha = OfferOf(w, i);
        QVERIFY(alpha);
        QCOMPARE(alpha->fVolumeWeight, 2469.0);
        QCOMPARE(alpha->fListPrice, 500.0);
        QVERIFY(Offers(w).contains(QStringLiteral("Alpha Paket|") + alphaTotal));
    }

    void templatePicker_countRule_data()
    {
        QTest::addColumn<QString>("countBefore");
        QTest::addColumn<QString>("countAfter");
        QTest::newRow("empty") << QString() << QStringLiteral("1");
        QTest::newRow("blanks") << QStringLiteral("  ") << QStringLiteral("1");
        QTest::newRow("three") << QStringLiteral("3") << QStringLiteral("3");
        QTest::newRow("zero stays") << QStringLiteral("0") << QStringLiteral("0");
    }
    void templatePicker_countRule()
    {
        QFETCH(QString, countBefore);
        QFETCH(QString, countAfter);
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        SetLine(w, 7, {countBefore, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                       QStringLiteral("4")});
        w.CalcPage->ElPopupButtons[6]->click();
        QCOMPARE(w.CalcPage->PaketBoxRow(), 7);
        ChooseInOpenBox(w, IndexOfTemplate(w, QStringLiteral("Karton")));
        QCOMPARE(Line(w, 7), QStringList({countAfter, QStringLiteral("40,00"), QStringLiteral("30,00"),
                                          QStringLiteral("20,00"), QStringLiteral("8,00")}));
        // no other line is touched
        QCOMPARE(Line(w, 6), QStringList(5, QString()));
        QCOMPARE(Line(w, 8), QStringList(5, QString()));
    }

    void templatePicker_opensClosesAndMoves()
    {
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        ShowActive(w);
        TCalcPage *page = w.CalcPage;
        QComboBox *box = page->PaketBox;

        page->ElPopupButtons[3]->click();
        QVERIFY(box->isVisibleTo(page));
        QCOMPARE(page->PaketBoxRow(), 4);
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(0), w.PackagePage->PackageTable->topLevelItem(0)->text(0));
        const int row4Y = box->y();
        // over the measure columns, level with the button of its line
        QCOMPARE(box->x(), page->StringGrid1->frameWidth() + page->StringGrid1->columnViewportPosition(1));
        const QWidget *button = page->ElPopupButtons[3];
        QVERIFY(qAbs(box->geometry().center().y() - button->mapTo(box->parentWidget(), button->rect().center()).y()) <= 1);

        page->ElPopupButtons[3]->click();
        QVERIFY(!box->isVisibleTo(page));

        page->ElPopupButtons[3]->click();
        QVERIFY(box->isVisibleTo(page));
        page->ElPopupButtons[4]->click();
        QVERIFY(box->isVisibleTo(page));
        QCOMPARE(page->PaketBoxRow(), 5);
        QVERIFY(box->y() > row4Y);

        // Escape and leaving it hide it again, and nothing is written
        box->hidePopup();
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(!box->isVisibleTo(page));
        page->ElPopupButtons[4]->click();
        QVERIFY(box->isVisibleTo(page));
        box->hidePopup();
        page->Warenwert->setFocus();
        QTRY_VERIFY(!box->isVisibleTo(page));
        QCOMPARE(Line(w, 5), QStringList(5, QString()));
    }

    // With the list open for line 4, one click on the "..." of line 5 moves it there;
    // one click on line 5's own button then closes it, and the next opens it again.
    // Clicks as a display server delivers them: while the list is open it holds the
    // mouse, so both halves of a click go to it, the release a moment after the press
    // (by then the press has moved the list, and the release lands on it at its new line).
    void templatePicker_clickOnAnotherLine_movesInOneClick()
    {
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        ShowActive(w);
        TCalcPage *page = w.CalcPage;
        QComboBox *box = page->PaketBox;
        auto click = [page, box](int line) {
            const QToolButton *button = page->ElPopupButtons[size_t(line - 1)];
            const QPoint global = button->mapToGlobal(button->rect().center());
            QWidget *popup = box->view()->window();
            QWidget *target = popup->isVisible() ? popup : page->ElPopupButtons[size_t(line - 1)];
            QTest::mousePress(target, Qt::LeftButton, {}, target->mapFromGlobal(global));
            QTest::qWait(20);
            QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFromGlobal(global));
        };
        click(4);
        QTRY_VERIFY(box->view()->isVisible());
        QCOMPARE(page->PaketBoxRow(), 4);
        const int row4Y = box->y();

        click(5);
        QTRY_COMPARE(page->PaketBoxRow(), 5);
        QTRY_VERIFY(box->view()->isVisible());
        QTest::qWait(50); // the release of the moving click leaves it open
        QVERIFY(box->view()->isVisible());
        QCOMPARE(page->PaketBoxRow(), 5);
        QVERIFY(box->isVisibleTo(page));
        QVERIFY(box->y() > row4Y);
        QCOMPARE(box->currentIndex(), -1); // still nothing chosen
        QCOMPARE(Line(w, 4), QStringList(5, QString()));

        click(5);
        QTRY_VERIFY(!box->isVisibleTo(page));
        QTest::qWait(50); // nothing comes back by itself
        QVERIFY(!box->isVisibleTo(page));
        QVERIFY(!box->view()->isVisible());

        click(5);
        QTRY_VERIFY(box->view()->isVisible());
        QCOMPARE(page->PaketBoxRow(), 5);
        // the moved list still picks for its new line
        ChooseInOpenBox(w, IndexOfTemplate(w, QStringLiteral("Karton")));
        QCOMPARE(Line(w, 5).at(1), QStringLiteral("40,00"));
        QCOMPARE(Line(w, 4), QStringList(5, QString()));
    }

    // A freshly opened list has no current entry; the jump keys behave as in any list.
    void templatePicker_jumpKeysInAFreshList_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("length");
        QTest::newRow("End, the last") << int(Qt::Key_End) << QStringLiteral("1234,50");
        QTest::newRow("Home, the first") << int(Qt::Key_Home) << QStringLiteral("40,00");
        QTest::newRow("Page Down, a page on") << int(Qt::Key_PageDown) << QStringLiteral("1234,50");
        QTest::newRow("Page Up, the first") << int(Qt::Key_PageUp) << QStringLiteral("40,00");
    }
    void templatePicker_jumpKeysInAFreshList()
    {
        QFETCH(int, key);
        QFETCH(QString, length);
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        ShowActive(w);
        QComboBox *box = w.CalcPage->PaketBox;
        w.CalcPage->ElPopupButtons[1]->click();
        QTRY_VERIFY(box->view()->isVisible());
        QVERIFY(!box->view()->currentIndex().isValid());
        QTest::keyClick(box->view(), Qt::Key(key));
        QTest::keyClick(box->view(), Qt::Key_Return);
        QTRY_VERIFY(!box->isVisibleTo(w.CalcPage));
        QCOMPARE(Line(w, 2).at(1), length);
    }

    // Without templates the drop-down opens empty; every key that would pick or leave,
    // and a click beside it, close it and give the keyboard back to the line.
    void templatePicker_emptyList_closesOnKeysAndClicks_data()
    {
        QTest::addColumn<int>("key"); // 0: a click beside the box
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("click beside it") << 0;
    }
    void templatePicker_emptyList_closesOnKeysAndClicks()
    {
        QFETCH(int, key);
        test::TGuiFixture f(QStringLiteral("INSERT INTO dbx_country ( id, name ) VALUES ( 1, 'Peru' );"));
        TForm1 &w = f.Start();
        ShowActive(w);
        TCalcPage *page = w.CalcPage;
        QComboBox *box = page->PaketBox;
        page->StringGrid1->setCurrentCell(2, 0);
        page->ElPopupButtons[2]->click();
        QVERIFY(box->isVisibleTo(page));
        QCOMPARE(box->count(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box));
        if (key)
            QTest::keyClick(box, Qt::Key(key));
        else
            QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(page->width() - 4, page->height() - 4));
        QTRY_VERIFY(!box->isVisibleTo(page));
        if (key) {
            QWidget *focus = w.focusWidget();
            QVERIFY2(focus == page->StringGrid1 || page->StringGrid1->isAncestorOf(focus),
                     focus ? focus->metaObject()->className() : "no focus");
        }
        QCOMPARE(Line(w, 3), QStringList(5, QString()));
        // a later click elsewhere is an ordinary click again
        QTest::mouseClick(page->Button1, Qt::LeftButton);
        QVERIFY(!box->isVisibleTo(page));
    }

    // The empty box moves to another line with one click on that line's button and
    // closes with one on its own.
    void templatePicker_emptyList_buttonsMoveAndClose()
    {
        test::TGuiFixture f(QStringLiteral("INSERT INTO dbx_country ( id, name ) VALUES ( 1, 'Peru' );"));
        TForm1 &w = f.Start();
        ShowActive(w);
        TCalcPage *page = w.CalcPage;
        auto click = [page](int line) {
            QToolButton *button = page->ElPopupButtons[size_t(line - 1)];
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        };
        click(4);
        QVERIFY(page->PaketBox->isVisibleTo(page));
        click(6);
        QVERIFY(page->PaketBox->isVisibleTo(page));
        QCOMPARE(page->PaketBoxRow(), 6);
        click(6);
        QVERIFY(!page->PaketBox->isVisibleTo(page));
    }

    // The list opens with nothing chosen: Enter or Escape straight away only closes it,
    // and the first Down reaches the first entry. Keys go to the open list, as typed.
    void templatePicker_keysInTheOpenList_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QStringList>("line");
        const QStringList untouched(5, QString());
        const QStringList karton = {QStringLiteral("1"), QStringLiteral("40,00"), QStringLiteral("30,00"),
                                    QStringLiteral("20,00"), QStringLiteral("8,00")};
        const QStringList palette = {QStringLiteral("1"), QStringLiteral("1234,50"), QStringLiteral("100,00"),
                                     QStringLiteral("100,00"), QStringLiteral("300,00")};
        QTest::newRow("Return at once") << QList<int>{Qt::Key_Return} << untouched;
        QTest::newRow("Enter at once") << QList<int>{Qt::Key_Enter} << untouched;
        QTest::newRow("Escape at once") << QList<int>{Qt::Key_Escape} << untouched;
        QTest::newRow("Down, Return") << QList<int>{Qt::Key_Down, Qt::Key_Return} << karton;
        QTest::newRow("Down, Down, Return") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << palette;
        QTest::newRow("Down, Escape") << QList<int>{Qt::Key_Down, Qt::Key_Escape} << untouched;
    }
    void templatePicker_keysInTheOpenList()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, line);
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        ShowActive(w);
        QCOMPARE(w.PackagePage->PackageTable->topLevelItem(0)->text(0), QStringLiteral("Karton"));
        QComboBox *box = w.CalcPage->PaketBox;
        w.CalcPage->ElPopupButtons[1]->click();
        QTRY_VERIFY(box->view()->isVisible());
        // the open list has the keyboard, as it has for the user
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box->view()));
        for (const int key : keys)
            QTest::keyClick(box->view(), Qt::Key(key));
        QTRY_VERIFY(!box->view()->isVisible());
        // the box goes with its list, the keyboard goes back to the lines, and a further
        // arrow key moves in the grid instead of picking a template unseen
        QTRY_VERIFY(!box->isVisibleTo(w.CalcPage));
        QWidget *focus = w.focusWidget(); // the window's own: the test platform may not hand activation back
        QVERIFY2(focus == w.CalcPage->StringGrid1 || w.CalcPage->StringGrid1->isAncestorOf(focus),
                 focus ? focus->metaObject()->className() : "no focus");
        QTest::keyClick(focus, Qt::Key_Down);
        QCOMPARE(Line(w, 2), line);
        QCOMPARE(Line(w, 1), QStringList(5, QString()));
    }

    // Template names are blue in the closed box and in its open list alike.
    void templatePicker_entriesAreBlue()
    {
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        ShowActive(w);
        QComboBox *box = w.CalcPage->PaketBox;
        w.CalcPage->ElPopupButton1Click(1);
        QTRY_VERIFY(box->view()->isVisible());
        QCOMPARE(box->palette().color(QPalette::ButtonText), QColor(Qt::blue));
        // what the open list draws: its text pixels are blue, none of them dark grey or black
        const QImage image = box->view()->viewport()->grab().toImage();
        int blue = 0;
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.blue() > 150 && c.red() < 100 && c.green() < 100)
                    ++blue;
                else if (c.red() < 100 && c.green() < 100 && c.blue() < 100)
                    ++dark;
            }
        QVERIFY2(blue > 20, qPrintable(QString::number(blue)));
        QCOMPARE(dark, 0);
    }

    void templatePicker_emptyTemplateList_offersNothing()
    {
        test::TGuiFixture f(QStringLiteral("INSERT INTO dbx_country ( id, name ) VALUES ( 1, 'Peru' );"));
        TForm1 &w = f.Start();
        w.CalcPage->ElPopupButton1Click(1);
        QVERIFY(w.CalcPage->PaketBox->isVisibleTo(w.CalcPage));
        QCOMPARE(w.CalcPage->PaketBox->count(), 0);
        w.CalcPage->PaketBoxChange(-1);
        QVERIFY(!w.CalcPage->PaketBox->isVisibleTo(w.CalcPage));
        QCOMPARE(Line(w, 1), QStringList(5, QString()));
    }

    // Enter in lines 1 to 3 opens the drop-down of that line; elsewhere it is the
    // default button's key.
    void enterInGrid_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("opens");
        QTest::newRow("line 1") << 1 << true;
        QTest::newRow("line 2") << 2 << true;
        QTest::newRow("line 3") << 3 << true;
        QTest::newRow("line 4") << 4 << false;
        QTest::newRow("line 10") << 10 << false;
    }
    void enterInGrid()
    {
        QFETCH(int, line);
        QFETCH(bool, opens);
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        ShowActive(w);
        QTableWidget *grid = w.CalcPage->StringGrid1;
        grid->setFocus();
        grid->setCurrentCell(line - 1, 2);
        QTRY_VERIFY(QApplication::focusWidget() != grid && grid->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w.CalcPage->PaketBox->isVisibleTo(w.CalcPage), opens);
        if (opens) {
            QCOMPARE(w.CalcPage->PaketBoxRow(), line);
            QVERIFY(TMessages::Log().isEmpty());
        } else {
            // no country chosen: the calculation says so
            QCOMPARE(TMessages::Texts(TMessages::Kind::Error),
                     QStringList{QStringLiteral("Bitte wählen Sie ein Land!")});
        }
    }

    void enterInGoodsValue_calculates()
    {
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        ShowActive(w);
        SelectCountry(w, QStringLiteral("Frankreich"));
        SetLine(w, 1, {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"),
                       QStringLiteral("5")});
        w.CalcPage->Warenwert->setFocus();
        QTRY_VERIFY(w.CalcPage->Warenwert->hasFocus());
        QTest::keyClick(w.CalcPage->Warenwert, Qt::Key_Return);
        QCOMPARE(w.PageControl1->currentIndex(), 4);
        QCOMPARE(Offers(w), QStringList{QStringLiteral("Beta Fracht|15,00")});
    }

    // Ctrl+Return computes wherever the keyboard is on the page, also in the first three
    // lines, where Enter keeps picking a template.
    void ctrlReturn_calculatesFromAnywhereOnThePage_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("key");
        QTest::newRow("destination") << QStringLiteral("country") << int(Qt::Key_Return);
        QTest::newRow("goods value") << QStringLiteral("goods") << int(Qt::Key_Return);
        QTest::newRow("line 1, where Enter picks a template") << QStringLiteral("line1") << int(Qt::Key_Return);
        QTest::newRow("line 10") << QStringLiteral("line10") << int(Qt::Key_Return);
        QTest::newRow("on Leeren") << QStringLiteral("clear") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter in line 2") << QStringLiteral("line2") << int(Qt::Key_Enter);
    }
    void ctrlReturn_calculatesFromAnywhereOnThePage()
    {
        QFETCH(QString, place);
        QFETCH(int, key);
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        ShowActive(w);
        TCalcPage *page = w.CalcPage;
        SelectCountry(w, QStringLiteral("Frankreich"));
        SetLine(w, 1, {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"),
                       QStringLiteral("5")});
        QWidget *target = nullptr;
        if (place == QLatin1String("country")) {
            target = page->ComboBoxLand;
        } else if (place == QLatin1String("goods")) {
            target = page->Warenwert;
        } else if (place == QLatin1String("clear")) {
            target = page->Button1;
        } else {
            page->StringGrid1->setFocus();
            page->StringGrid1->setCurrentCell(place.mid(4).toInt() - 1, 2);
            QTRY_VERIFY(page->StringGrid1->isAncestorOf(QApplication::focusWidget()));
        }
        if (target) {
            target->setFocus();
            QTRY_VERIFY(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()));
        }
        const Qt::KeyboardModifiers modifiers =
            key == Qt::Key_Enter ? Qt::ControlModifier | Qt::KeypadModifier : Qt::ControlModifier;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        QCOMPARE(w.PageControl1->currentIndex(), 4);
        QCOMPARE(Offers(w), QStringList{QStringLiteral("Beta Fracht|15,00")});
        QVERIFY(page->PaketBox->isHidden());
        QVERIFY(TMessages::Log().isEmpty());
    }

    // Letters typed into the destination pick a country by its first letters; with Alt,
    // Ctrl or Meta they are a menu's key or nothing, never another country.
    void destination_takesPlainLettersOnly_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("country");
        QTest::newRow("F picks Frankreich") << int(Qt::NoModifier) << int(Qt::Key_F) << QStringLiteral("Frankreich");
        QTest::newRow("Alt+F keeps it") << int(Qt::AltModifier) << int(Qt::Key_F) << QStringLiteral("Deutschland");
        QTest::newRow("Alt+N keeps it") << int(Qt::AltModifier) << int(Qt::Key_N) << QStringLiteral("Deutschland");
        QTest::newRow("Ctrl+F keeps it") << int(Qt::ControlModifier) << int(Qt::Key_F) << QStringLiteral("Deutschland");
        QTest::newRow("Meta+N keeps it") << int(Qt::MetaModifier) << int(Qt::Key_N) << QStringLiteral("Deutschland");
        QTest::newRow("Alt+Shift+F keeps it") << int(Qt::AltModifier | Qt::ShiftModifier) << int(Qt::Key_F)
                                              << QStringLiteral("Deutschland");
    }
    void destination_takesPlainLettersOnly()
    {
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(QString, country);
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        ShowActive(w);
        QComboBox *box = w.CalcPage->ComboBoxLand;
        SelectCountry(w, QStringLiteral("Deutschland"));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QSignalSpy picked(box, &QComboBox::currentIndexChanged);
        QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(box->currentText(), country);
        QCOMPARE(picked.isEmpty(), country == QLatin1String("Deutschland"));
        // the open list follows the same rule
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        QTest::keyClick(box->view(), Qt::Key_N, Qt::AltModifier);
        QCOMPARE(box->view()->currentIndex().data().toString(), country);
        box->hidePopup();
    }

    void tab_walksTheCellsAndLeavesAfterTheLast()
    {
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        ShowActive(w);
        QTableWidget *grid = w.CalcPage->StringGrid1;
        grid->setFocus();
        grid->setCurrentCell(0, 0);
        QTRY_VERIFY(grid->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(grid->currentColumn(), 1);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("2"));
        QTRY_VERIFY(grid->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(grid->currentColumn(), 2);
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("7"));

        grid->setCurrentCell(14, 4);
        QTRY_VERIFY(grid->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), w.CalcPage->Button1);
    }

    // A wider page is shared out among the five columns; a page lower than the grid
    // scrolls the lines under the title row and keeps the buttons below it in sight.
    void grid_growsWithThePage_andScrollsItsLinesWhenItIsSmaller()
    {
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        w.show();
        TCalcPage *page = w.CalcPage;
        QTableWidget *grid = page->StringGrid1;
        auto placed = [page](QWidget *child) { return QRect(child->mapTo(page, QPoint(0, 0)), child->size()); };

        w.resize(w.minimumSizeHint().width(), 900);
        QCoreApplication::processEvents();
        const int narrow = grid->columnWidth(0);
        w.resize(1600, 900);
        QCoreApplication::processEvents();
        QVERIFY2(grid->columnWidth(0) > narrow + 100, qPrintable(QString::number(grid->columnWidth(0))));
        for (int c = 1; c < grid->columnCount(); ++c)
            QCOMPARE(grid->columnWidth(c), grid->columnWidth(0));
        // grid and buttons reach across the page, the buttons stay under the grid
        const QRect lastButton = placed(page->ElPopupButtons.back());
        QVERIFY(lastButton.right() > page->width() * 9 / 10);
        QVERIFY(lastButton.right() <= page->width());
        QVERIFY(placed(page->Button2).right() > page->width() * 9 / 10);
        QVERIFY(placed(page->Button2).top() >= placed(page->GridPanel).bottom());
        QVERIFY(!grid->verticalScrollBar()->isVisible());
        // the box follows the wider columns
        page->ElPopupButton1Click(2);
        QCOMPARE(page->PaketBox->width(), 4 * grid->columnWidth(1));
        page->PaketBoxChange(-1);

        w.resize(700, 300);
        QCoreApplication::processEvents();
        QVERIFY(grid->verticalScrollBar()->isVisible());
        QVERIFY(page->rect().contains(placed(page->Button2)));
        QVERIFY(page->rect().contains(placed(page->GridPanel)));
        // the line being typed into is scrolled into sight, the titles stay above it,
        // and its "..." button beside it
        grid->setCurrentCell(14, 2);
        QCoreApplication::processEvents();
        QVERIFY(grid->verticalScrollBar()->value() > 0);
        const QRect header = placed(grid->horizontalHeader());
        QVERIFY(grid->horizontalHeader()->isVisible());
        QCOMPARE(header.top(), placed(grid).top() + grid->frameWidth());
        const QRect cell(grid->viewport()->mapTo(page, grid->visualRect(grid->model()->index(14, 2)).topLeft()),
                         grid->visualRect(grid->model()->index(14, 2)).size());
        QVERIFY(placed(grid->viewport()).contains(cell));
        QVERIFY(cell.top() >= header.bottom());
        const QRect button = placed(page->ElPopupButtons.back());
        QCOMPARE(button.top(), cell.top());
        QVERIFY(button.left() > cell.right());
        // the template drop-down opens level with a line scrolled into sight
        page->ElPopupButton1Click(1);
        QCoreApplication::processEvents();
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        QCOMPARE(placed(page->PaketBox).center().y(), placed(page->ElPopupButtons.front()).center().y());
        page->PaketBoxChange(-1);
    }

    // The smallest window in every language (CTest runs this once more on a screen scaled
    // twofold): the five columns and the "..." buttons fit beside each other, with no
    // scroll bar across.
    void grid_smallestWindow_showsEveryColumnAndButton_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("German") << QStringList{QStringLiteral("-Lde_DE")};
        QTest::newRow("English") << QStringList{QStringLiteral("-Len_US")};
        QTest::newRow("French") << QStringList{QStringLiteral("-Lfr_FR")};
    }
    void grid_smallestWindow_showsEveryColumnAndButton()
    {
        QFETCH(QStringList, args);
        test::TGuiFixture f(CalcSql, true, CalcSql);
        TForm1 &w = f.Start(args);
        w.show();
        w.resize(1, 1);
        QCoreApplication::processEvents();
        TCalcPage *page = w.CalcPage;
        QTableWidget *grid = page->StringGrid1;
        auto placed = [page](QWidget *child) { return QRect(child->mapTo(page, QPoint(0, 0)), child->size()); };
        QVERIFY(!grid->horizontalScrollBar()->isVisible());
        QVERIFY(grid->verticalScrollBar()->isVisible());
        int columns = 0;
        for (int c = 0; c < grid->columnCount(); ++c) {
            columns += grid->columnWidth(c);
            // each title has room in its column
            const QString title = grid->horizontalHeaderItem(c)->text();
            QVERIFY2(grid->fontMetrics().horizontalAdvance(title) < grid->columnWidth(c), qPrintable(title));
        }
        QVERIFY2(columns <= grid->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(columns).arg(grid->viewport()->width())));
        QVERIFY(page->rect().contains(placed(grid)));
        for (int line = 1; line <= PackageRowCount; ++line) {
            const QRect button = placed(page->ElPopupButtons[size_t(line - 1)]);
            QVERIFY(button.right() <= page->width());
            QVERIFY(button.left() > placed(grid).right());
        }
        // Ctrl+End: the last line comes into sight below the titles, its button beside it
        ShowActive(w);
        grid->setFocus();
        grid->setCurrentCell(0, 0);
        QTRY_VERIFY(grid->isAncestorOf(QApplication::focusWidget()) || grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(grid->currentRow(), PackageRowCount - 1);
        const QRect last = grid->visualRect(grid->model()->index(PackageRowCount - 1, 4));
        QVERIFY(grid->viewport()->rect().contains(last));
        QVERIFY(grid->horizontalHeader()->isVisible());
        QVERIFY(placed(grid->horizontalHeader()).bottom() < placed(grid->viewport()).top() + last.top() + 1);
        QVERIFY(page->ElPopupButtons.back()->isVisible());
        QCOMPARE(placed(page->ElPopupButtons.back()).top(), placed(grid->viewport()).top() + last.top());
    }

    // The page on its own, with a template list of its own: the drop-down offers the
    // list as it stands when it opens, a pick fills the line, and the two buttons are
    // signals for whoever placed the page.
    void page_standsWithoutMainWindow()
    {
        QStandardItemModel templates;
        templates.appendRow({new QStandardItem(QStringLiteral("Palette")),
                             new QStandardItem(QStringLiteral("1.200,00")), new QStandardItem(QStringLiteral("800,00")),
                             new QStandardItem(QStringLiteral("150,00")), new QStandardItem(QStringLiteral("25,00"))});
        TCalcPage page(templates);
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QSignalSpy calculate(&page, &TCalcPage::calculateRequested);
        QSignalSpy cleared(&page, &TCalcPage::packageLinesCleared);

        templates.appendRow({new QStandardItem(QStringLiteral("Brief")), new QStandardItem(QStringLiteral("30,00")),
                             new QStandardItem(QStringLiteral("20,00")), new QStandardItem(QStringLiteral("1,00")),
                             new QStandardItem(QStringLiteral("0,50"))});
        page.ElPopupButton1Click(2);
        QCOMPARE(page.PaketBox->count(), 2);
        QCOMPARE(page.PaketBox->itemText(1), QStringLiteral("Brief"));
        page.PaketBoxChange(0);
        QCOMPARE(page.StringGrid1->item(1, 0)->text(), QStringLiteral("1"));
        QCOMPARE(page.StringGrid1->item(1, 1)->text(), QStringLiteral("1200,00"));
        QCOMPARE(page.StringGrid1->item(1, 4)->text(), QStringLiteral("25,00"));

        page.Button2->click();
        QCOMPARE(calculate.size(), 1);
        QCOMPARE(cleared.size(), 0);
        page.Button1->click();
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(calculate.size(), 1);
        QVERIFY(page.StringGrid1->item(1, 1)->text().isEmpty());
    }

    // The destination box takes the countries it is given, in their order and with their
    // ids, and has chosen none afterwards, even when one was chosen before.
    void setCountries_refillsTheBoxChoosingNone()
    {
        QStandardItemModel templates;
        TCalcPage page(templates);
        page.SetCountries({{7, QStringLiteral("Zypern"), QString()}, {3, QStringLiteral("Ägypten"), QString()}});
        page.ComboBoxLand->setCurrentIndex(1);
        QCOMPARE(page.Shipment().CountryID, std::optional<qint32>(3));

        page.SetCountries({{3, QStringLiteral("Ägypten"), QString()},
                           {5, QStringLiteral("Chile"), QString()},
                           {9, QString(), QString()}});
        QCOMPARE(page.ComboBoxLand->count(), 3);
        QCOMPARE(page.ComboBoxLand->currentIndex(), -1);
        QVERIFY(!page.Shipment().CountryID);
        const QStringList names = {page.ComboBoxLand->itemText(0), page.ComboBoxLand->itemText(1),
                                   page.ComboBoxLand->itemText(2)};
        QCOMPARE(names, QStringList({QStringLiteral("Ägypten"), QStringLiteral("Chile"), QString()}));
        QCOMPARE(page.ComboBoxLand->itemData(1).toInt(), 5);
        QCOMPARE(page.ComboBoxLand->itemData(2).toInt(), 9);

        page.SetCountries({});
        QCOMPARE(page.ComboBoxLand->count(), 0);
        QVERIFY(!page.Shipment().CountryID);
    }

    // The page relabels its captions in the active language; the package lines are
    // named like the package page's tab.
    void applyLanguage_relabelsCaptions_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::addRow("en_US") << QStringLiteral("en_US")
                               << QStringList{QStringLiteral("Destination country"),
                                              QStringLiteral("Goods value"),
                                              QStringLiteral("Ship date"),
                                              QStringLiteral("Packages"),
                                              QStringLiteral("Clear"),
                                              QStringLiteral("Calculate")};
        QTest::addRow("fr_FR") << QStringLiteral("fr_FR")
                               << QStringList{QStringLiteral("Pays du destinataire"),
                                              QStringLiteral("Valeur des marchandises"),
                                              QStringLiteral("Date d'expédition"),
                                              QStringLiteral("Colis"),
                                              QStringLiteral("Effacer"),
                                              QStringLiteral("Calculer")};
    }

    void applyLanguage_relabelsCaptions()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        QStandardItemModel templates;
        TCalcPage page(templates);
        TLanguageManager languages;
        LanguageManager = &languages;
        const auto release = qScopeGuard([] { LanguageManager = nullptr; });
        QVERIFY(languages.LoadFromFileSystem(test::BinaryPath(QStringLiteral("bin/Tarvio.lng")), QString()));
        languages.SetActiveLanguageName(language);
        QCOMPARE(languages.ActiveLanguageName(), language);

        page.ApplyLanguage();
        QCOMPARE(QStringList({page.LabelLand->text(), page.LabelWarenwert->text(), page.LabelShipDate->text(),
                              page.LabelPakete->text(), page.Button1->text(), page.Button2->text()}),
                 texts);
    }

    void leeren_emptiesLinesAndOffers_keepsCountryAndGoodsValue()
    {
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        SelectCountry(w, QStringLiteral("Deutschland"));
        w.CalcPage->Warenwert->setValue(5000000);
        for (int line = 1; line <= 15; ++line)
            SetLine(w, line, {QString::number(line), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"),
                              QStringLiteral("1")});
        w.Button2Click();
        QVERIFY(w.ResultPage->CalcTable->topLevelItemCount() > 0);
        QVERIFY(TOfferItem::LiveCount() > 0);

        w.ShowPage(0);
        w.CalcPage->Button1->click();
        for (int line = 1; line <= 15; ++line)
            QCOMPARE(Line(w, line), QStringList(5, QString()));
        QCOMPARE(w.ResultPage->CalcTable->topLevelItemCount(), 0);
        QCOMPARE(TOfferItem::LiveCount(), 0);
        QCOMPARE(w.CalcPage->ComboBoxLand->currentText(), QStringLiteral("Deutschland"));
        QCOMPARE(w.CalcPage->Warenwert->value(), Fixed4(5000000));
        QCOMPARE(w.PageControl1->currentIndex(), 0);
    }

    // Every offer row owns its record: a new calculation releases the old rows' records,
    // and so does closing the window.
    void offers_releaseTheirDataWithTheirRows()
    {
        test::TGuiFixture f(CalcSql);
        TForm1 &w = f.Start();
        SelectCountry(w, QStringLiteral("Deutschland"));
        SetLine(w, 1, {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"),
                       QStringLiteral("5")});
        w.Button2Click();
        QCOMPARE(TOfferItem::LiveCount(), 2);
        SelectCountry(w, QStringLiteral("Frankreich"));
        w.Button2Click();
        QCOMPARE(TOfferItem::LiveCount(), 1);
        f.Stop();
        QCOMPARE(TOfferItem::LiveCount(), 0);
    }
};

QTEST_MAIN(TestCalcPage)
#include "tst_calcpage.moc"
