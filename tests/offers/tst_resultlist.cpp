// The offer list as the clerk reads it: transit time and chargeable weight beside each
// offer, sorting by a click on a column title, the package lines the calculation left
// out above the list and in the cost report, and the zones without an offer below it,
// each with its reason; the package grid says why a cell cannot be read.

#include "foundation/uitexts.h"
#include "offers/calcpage.h"
#include "offers/report.h"
#include "offers/resultpage.h"
#include "tests/shell/guifixture.h"
#include "tests/support/testdb.h"
#include "ui/treelist.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace tarvio;

namespace {

// Alpha prices by 10 kg, Beta by its heavier volumetric weight of 24 kg but cheaper;
// Gamma's zone has no price list.
const QString Sql = QStringLiteral(R"SQL(
INSERT INTO dbx_spedition ( id, name ) VALUES ( 1, 'Alpha Paket' ), ( 2, 'Beta Fracht' ), ( 3, 'Gamma' );
INSERT INTO dbx_tarif ( id, spedition_id, name, volumengewicht ) VALUES
    ( 1, 1, 'Standard', 'L*B*H/5000' ), ( 2, 2, 'Economy', 'L*W*H/500' ), ( 3, 3, 'Neu', '0' );
INSERT INTO dbx_zone ( id, tarif_id, name, laufzeit ) VALUES
    ( 1, 1, 'Zone 1', '1-2 Tage' ), ( 2, 2, 'EU', '3 Tage' ), ( 3, 3, 'Welt', '10 Tage' );
INSERT INTO dbx_country ( id, name ) VALUES ( 1, 'Deutschland' );
INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES ( 1, 1 ), ( 2, 1 ), ( 3, 1 );
INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( 1, 10, 20 ), ( 1, 50, 40 ), ( 2, 50, 12 );
)SQL");

void SetLine(TForm1 &w, int line, const QStringList &cells)
{
    for (int c = 0; c < 5; ++c)
        w.CalcPage->StringGrid1->item(line - 1, c)->setText(cells[c]);
}

// Germany; line 1 is 2 x 10 x 20 x 30 cm at 5 kg.
void Calculate(TForm1 &w, const QString &weight = QStringLiteral("5"))
{
    w.CalcPage->ComboBoxLand->setCurrentIndex(w.CalcPage->ComboBoxLand->findText(QStringLiteral("Deutschland")));
    SetLine(w, 1, {"2", "10", "20", "30", weight});
    w.Button2Click();
}

QStringList Column(const TTreeList *list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

void ClickTitle(QHeaderView *header, int section)
{
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                             header->height() / 2));
}

} // namespace

class TestResultList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Transit time and chargeable weight stand after the zone, the price last; the first
    // calculation lists cheapest first, a click on a title sorts by that column, a
    // second click the other way, and the chosen order holds for the next calculation.
    void columns_andSortingByTitle()
    {
        test::TGuiFixture f(Sql);
        TForm1 &w = f.Start();
        TTreeList *list = w.ResultPage->CalcTable;
        Calculate(w);
        QCOMPARE(Column(list, OfferColSpedition), (QStringList{"Beta Fracht", "Alpha Paket"}));
        QCOMPARE(Column(list, OfferColLaufzeit), (QStringList{"3 Tage", "1-2 Tage"}));
        QCOMPARE(Column(list, OfferColWeight), (QStringList{"24,00", "10,00"}));
        QCOMPARE(Column(list, OfferColPrice), (QStringList{"12,00", "20,00"}));

        ClickTitle(list->header(), OfferColWeight);
        QCOMPARE(Column(list, OfferColWeight), (QStringList{"10,00", "24,00"}));
        ClickTitle(list->header(), OfferColWeight);
        QCOMPARE(Column(list, OfferColWeight), (QStringList{"24,00", "10,00"}));
        ClickTitle(list->header(), OfferColSpedition);
        QCOMPARE(Column(list, OfferColSpedition), (QStringList{"Alpha Paket", "Beta Fracht"}));
        ClickTitle(list->header(), OfferColPrice);
        QCOMPARE(Column(list, OfferColPrice), (QStringList{"12,00", "20,00"}));

        // sorted by carrier, the next calculation keeps that order and still makes the
        // cheapest offer the current one
        ClickTitle(list->header(), OfferColSpedition);
        Calculate(w, QStringLiteral("6"));
        QCOMPARE(Column(list, OfferColSpedition), (QStringList{"Alpha Paket", "Beta Fracht"}));
        QCOMPARE(list->currentItem()->text(OfferColSpedition), QStringLiteral("Beta Fracht"));
        // the copied table follows the list, transit times included
        QVERIFY(w.ResultPage->OfferTableText().contains(QStringLiteral("Alpha Paket\tStandard\tZone 1\t1-2 Tage\t40,00")));
    }

    // The page on its own, on nothing but a query: it lists a calculation's offers with
    // their transit times, keeps the consignment it was given, opens an offer's report
    // from the same database and lets its rows be cleared.
    void page_standsWithoutMainWindow()
    {
        QTemporaryDir dir;
        TConnection db;
        db.open(test::CreateRateDatabase(dir, Sql));
        TQuery query(db);
        TShipment shipment;
        shipment.CountryID = 1;
        shipment.Rows[0] = {"2", "10", "20", "30", "5"};
        TCalcResult result;
        QVERIFY(CalculateShipping(db, shipment, result));

        TResultPage page(query);
        QString reported;
        page.ExecReport = [&reported](TDialogReport &report) {
            reported = report.QuoteOffer().fSpedition + u'|' + report.QuoteOffer().fLaufzeit;
        };
        page.ShowResult(std::move(result), shipment, QStringLiteral("Deutschland"));
        QCOMPARE(Column(page.CalcTable, OfferColSpedition), (QStringList{"Beta Fracht", "Alpha Paket"}));
        QCOMPARE(Column(page.CalcTable, OfferColLaufzeit), (QStringList{"3 Tage", "1-2 Tage"}));
        QCOMPARE(page.Consignment().fCountry, QStringLiteral("Deutschland"));
        QCOMPARE(page.Consignment().fLines.size(), size_t(1));

        page.CalcTable->setCurrentItem(page.CalcTable->topLevelItem(1));
        page.CalcTableDblClick();
        QCOMPARE(reported, QStringLiteral("Alpha Paket|1-2 Tage"));

        page.ClearOffers();
        QCOMPARE(page.CalcTable->topLevelItemCount(), 0);
    }

    // A filled line that could not be used is named above the list and in the cost
    // report; zones without an offer sit closed below the list, with their reasons;
    // "Leeren" takes both away.
    void leftOut_namedBesideTheOffers()
    {
        test::TGuiFixture f(Sql);
        TForm1 &w = f.Start();
        SetLine(w, 2, {"1", "30", "20", "10", "2.5"});
        Calculate(w);
        TResultPage *page = w.ResultPage;
        QCOMPARE(page->CalcTable->topLevelItemCount(), 2);
        QVERIFY(page->Label_Lines->isVisibleTo(page));
        QCOMPARE(page->Label_Lines->text(),
                 QStringLiteral("1 von 2 Packstückzeilen berechnet; Zeile 2: Gewicht „2.5“ ist keine Zahl"));
        QCOMPARE(page->Label_Lines->textFormat(), Qt::PlainText);

        QVERIFY(page->Button_NotOffered->isVisibleTo(page));
        QCOMPARE(page->Button_NotOffered->text(), QStringLiteral("Nicht angeboten (1)"));
        QVERIFY(!page->NotOfferedTable->isVisibleTo(page)); // closed until asked for
        page->Button_NotOffered->click();
        QVERIFY(page->NotOfferedTable->isVisibleTo(page));
        QCOMPARE(page->NotOfferedTable->topLevelItemCount(), 1);
        const QTreeWidgetItem *row = page->NotOfferedTable->topLevelItem(0);
        QCOMPARE(row->text(0), QStringLiteral("Gamma"));
        QCOMPARE(row->text(1), QStringLiteral("Neu"));
        QCOMPARE(row->text(2), QStringLiteral("Welt"));
        QCOMPARE(row->text(3), QStringLiteral("keine Preisliste"));

        // the report of an offer says the same about the lines
        QString reported;
        page->ExecReport = [&reported](TDialogReport &report) {
            reported = report.Label_Lines->isHidden() ? QString() : report.Label_Lines->text();
        };
        page->SelectCheapestOffer();
        page->CalcTableDblClick();
        QCOMPARE(reported, page->Label_Lines->text());

        w.CalcPage->Button1Click(); // "Leeren"
        QVERIFY(!page->Label_Lines->isVisibleTo(page));
        QVERIFY(!page->Button_NotOffered->isVisibleTo(page));
        QVERIFY(!page->NotOfferedTable->isVisibleTo(page));

        // every line used: nothing to say, and the report keeps its notes' room
        Calculate(w);
        QVERIFY(!page->Label_Lines->isVisibleTo(page));
        page->SelectCheapestOffer();
        page->CalcTableDblClick();
        QCOMPARE(reported, QString());
    }

    // The weight column names the weight each price was looked up for: a tariff that
    // rounds up shows the rounded weight, one that prices each piece the pieces' weights
    // added up, each rounded on its own; a tariff without rules the plain greater weight.
    void weightColumn_theWeightThatWasPriced_data()
    {
        QTest::addColumn<QStringList>("line");    // line 1 of the grid
        QTest::addColumn<QStringList>("weights"); // plain, rounded to 0.5, by piece to 1
        QTest::newRow("one piece") << QStringList{"1", "10", "10", "10", "1,2"} << QStringList{"1,20", "1,50", "2,00"};
        QTest::newRow("two pieces") << QStringList{"2", "10", "10", "10", "1,2"} << QStringList{"2,40", "2,50", "4,00"};
        QTest::newRow("on the step already")
            << QStringList{"2", "10", "10", "10", "0,5"} << QStringList{"1,00", "1,00", "2,00"};
    }

    void weightColumn_theWeightThatWasPriced()
    {
        QFETCH(QStringList, line);
        QFETCH(QStringList, weights);
        test::TGuiFixture f(QStringLiteral(R"SQL(
INSERT INTO dbx_spedition ( id, name ) VALUES ( 1, 'Plain' ), ( 2, 'Rounding' ), ( 3, 'Pieces' );
INSERT INTO dbx_tarif ( id, spedition_id, name, volumengewicht, pricing, round_up ) VALUES
    ( 1, 1, 'T1', '0', 0, 0 ), ( 2, 2, 'T2', '0', 0, 0.5 ), ( 3, 3, 'T3', '0', 2, 1 );
INSERT INTO dbx_zone ( id, tarif_id, name, laufzeit ) VALUES
    ( 1, 1, 'Z1', '1 Tag' ), ( 2, 2, 'Z2', '1 Tag' ), ( 3, 3, 'Z3', '1 Tag' );
INSERT INTO dbx_country ( id, name ) VALUES ( 1, 'Deutschland' );
INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES ( 1, 1 ), ( 2, 1 ), ( 3, 1 );
INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( 1, 100, 10 ), ( 2, 100, 11 ), ( 3, 100, 12 );
)SQL"));
        TForm1 &w = f.Start();
        w.CalcPage->ComboBoxLand->setCurrentIndex(w.CalcPage->ComboBoxLand->findText(QStringLiteral("Deutschland")));
        SetLine(w, 1, line);
        w.Button2Click();
        const TTreeList *list = w.ResultPage->CalcTable;
        QCOMPARE(Column(list, OfferColSpedition), (QStringList{"Plain", "Rounding", "Pieces"}));
        QCOMPARE(Column(list, OfferColWeight), weights);
    }

    // Without any offer the reasons are the answer: the section opens by itself and
    // names both weights for the zones whose steps end below the consignment.
    void noOffer_opensTheReasons()
    {
        test::TGuiFixture f(Sql);
        TForm1 &w = f.Start();
        Calculate(w, QStringLiteral("100"));
        TResultPage *page = w.ResultPage;
        QCOMPARE(page->CalcTable->topLevelItemCount(), 0);
        QCOMPARE(page->Button_NotOffered->text(), QStringLiteral("Nicht angeboten (3)"));
        QVERIFY(page->NotOfferedTable->isVisibleTo(page));
        QCOMPARE(page->NotOfferedTable->topLevelItem(0)->text(3),
                 QStringLiteral("frachtpflichtiges Gewicht 200,00 kg liegt über der größten Gewichtsstufe 50,00 kg"));
        QCOMPARE(page->NotOfferedTable->topLevelItem(2)->text(3), QStringLiteral("keine Preisliste"));
    }

    // The reasons and the column titles follow a language switch.
    void languageSwitch_relabelsTheLeftOut()
    {
        test::TGuiFixture f(Sql, true, Sql);
        TForm1 &w = f.Start();
        w.MenuItem_Language->actions().at(0)->trigger(); // Deutsch
        SetLine(w, 2, {"1", "30", "20", "10", "2.5"});
        Calculate(w);
        w.MenuItem_Language->actions().at(1)->trigger(); // English
        TResultPage *page = w.ResultPage;
        QCOMPARE(page->Label_Lines->text(), QStringLiteral("1 of 2 package lines used; line 2: weight '2.5' is not a number"));
        QCOMPARE(page->Button_NotOffered->text(), QStringLiteral("Not offered (1)"));
        QCOMPARE(page->NotOfferedTable->topLevelItem(0)->text(3), QStringLiteral("no price list"));
        QCOMPARE(page->CalcTable->headerItem()->text(OfferColLaufzeit), QStringLiteral("Transit time"));
        QCOMPARE(page->CalcTable->headerItem()->text(OfferColWeight), QStringLiteral("Chargeable weight in kg"));
        // the grid's tooltip too
        QCOMPARE(w.CalcPage->StringGrid1->item(1, 4)->toolTip(),
                 QStringLiteral("Not a number in your number format: decimal separator ',', no thousands separator."));
    }

    // A cell that cannot be read is red and says why; an empty cell of a filled line
    // says it is empty; an empty line says nothing.
    void gridCells_sayWhyTheyCannotBeRead()
    {
        test::TGuiFixture f(Sql);
        TForm1 &w = f.Start();
        QTableWidget *grid = w.CalcPage->StringGrid1;
        SetLine(w, 3, {"1", "30", "", "10", "2.5"});
        QCOMPARE(grid->item(2, 4)->toolTip(), FillTemplate(UiText(311), QStringLiteral(",")));
        QCOMPARE(grid->item(2, 4)->foreground().color(), QColor(Qt::red));
        QCOMPARE(grid->item(2, 2)->toolTip(), UiText(312));
        QCOMPARE(grid->item(2, 0)->toolTip(), QString());
        SetLine(w, 3, {"1", "30", "20", "10", "2,5"});
        for (int c = 0; c < 5; ++c)
            QCOMPARE(grid->item(2, c)->toolTip(), QString());
        QCOMPARE(grid->item(2, 4)->data(Qt::ForegroundRole), QVariant());
        SetLine(w, 3, {"", "", "", "", ""});
        QCOMPARE(grid->item(2, 2)->toolTip(), QString());
    }
};

QTEST_MAIN(TestResultList)
#include "tst_resultlist.moc"
