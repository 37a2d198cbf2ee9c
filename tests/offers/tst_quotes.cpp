// Quotes to hand on and prices to see: the offer list copied as a table, printed and
// saved as PDF, the cost report's print and PDF, the comparison chart on the result page
// and the price chart beside a zone's price list.

#include "ui/pricelist.h"
#include "catalogue/tariffpage.h"
#include "catalogue/zonechart.h"
#include "foundation/numbers.h"
#include "foundation/uitexts.h"
#include "offers/calcpage.h"
#include "offers/comparisonchart.h"
#include "offers/report.h"
#include "offers/resultpage.h"
#include "tests/shell/guifixture.h"
#include "ui/chartaxis.h"
#include "ui/dialogs.h"
#include "ui/messages.h"
#include "ui/quotedetailsdialog.h"
#include "ui/quoteoutput.h"
#include "ui/treelist.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QtCharts/QChartView>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QWheelEvent>
#include <QtCharts/QLegend>
#include <QtTest>

using namespace tarvio;

namespace {

// Alpha 29.20 (list price 20, 10 % toll, 10 % of the running total, 5.00 flat), Beta
// 15.00, for one line of 2 x 10 x 20 x 30 cm, 5 kg to Deutschland (real weight 10).
const QString QuoteSql = QStringLiteral(R"SQL(
INSERT INTO dbx_spedition ( id, name, phone, email, internet, notes ) VALUES
    ( 1, 'Alpha Paket', '+49 40 555 0100', 'service@alpha.example', 'https://alpha.example', 'Carrier notes' ),
    ( 2, 'Beta <b>Fracht</b>', '', '', '', '' );
INSERT INTO dbx_tarif ( id, spedition_id, name, notes, volumengewicht ) VALUES
    ( 1, 1, 'Standard', '', 'L*B*H/5000' ), ( 2, 2, 'Economy', '', 'L*W*H/4000' );
INSERT INTO dbx_zone ( id, tarif_id, name, notes, laufzeit ) VALUES
    ( 1, 1, 'Zone 1', '', '1-2 Tage' ), ( 2, 2, 'EU', '', '3 Tage' );
INSERT INTO dbx_country ( id, name ) VALUES ( 1, 'Deutschland' );
INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES ( 1, 1 ), ( 2, 1 );
INSERT INTO dbx_preis ( id, zone_id, gewicht, preis ) VALUES
    ( 1, 1, 10, 20 ), ( 2, 1, 50, 40 ), ( 3, 1, 1234.5, 1999.99 ), ( 4, 2, 10, 15 ), ( 5, 2, 50, 60 );
INSERT INTO dbx_zone_has_fee ( zone_id, name, amount, unit, basis, sort ) VALUES
    ( 1, 'Maut', 10, 1, 0, 1 ), ( 1, 'Treibstoff', 10, 1, 2, 2 );
INSERT INTO dbx_spedition_has_fee ( spedition_id, name, amount, unit, basis, sort ) VALUES
    ( 1, 'Pauschale', 5, 0, 1, 1 );
)SQL");

// Ten more carriers for Deutschland, each dearer than the one before.
QString ManyOffersSql()
{
    QString sql = QuoteSql;
    for (int i = 0; i < 10; ++i) {
        const int id = 10 + i;
        sql += QStringLiteral("INSERT INTO dbx_spedition (id, name) VALUES (%1, 'Carrier %1');"
                              "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (%1, %1, 'T', '0');"
                              "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (%1, %1, 'Z');"
                              "INSERT INTO dbx_zone_has_country (zone_id, country_id) VALUES (%1, 1);"
                              "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (%1, 100, %2);")
                   .arg(id)
                   .arg(100 + i);
    }
    return sql;
}

void Calculate(TForm1 &w)
{
    w.CalcPage->ComboBoxLand->setCurrentIndex(w.CalcPage->ComboBoxLand->findText(QStringLiteral("Deutschland")));
    const QStringList line = {"2", "10", "20", "30", "5"};
    for (int c = 0; c < 5; ++c)
        w.CalcPage->StringGrid1->item(0, c)->setText(line[c]);
    w.Button2Click();
}

// The titles of a chart's axes as shown, the weight's first.
QStringList AxisTitles(const QChart *chart)
{
    QStringList titles;
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical})
        for (const QAbstractAxis *axis : chart->axes(orientation)) {
            QTextDocument shown;
            shown.setHtml(axis->titleText());
            titles << shown.toPlainText();
        }
    return titles;
}

QCategoryAxis *WeightAxis(const TComparisonChart *chart)
{
    const QList<QAbstractAxis *> axes = chart->Chart->axes(Qt::Horizontal);
    return axes.size() == 1 ? qobject_cast<QCategoryAxis *>(axes.first()) : nullptr;
}

QTreeWidgetItem *FindNode(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

class TestQuotes : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;

private Q_SLOTS:
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // the print step goes on with what it holds, unless a test says otherwise
        TQuoteOutput::AskDetails = [](QWidget *, TQuoteDetails &, bool) { return true; };
    }
    void cleanup()
    {
        TQuoteOutput::Reset();
        TQuoteOutput::Details() = {};
        SetDialogHandler({});
        QLocale::setDefault(QLocale::c());
    }

    // The copied table: a header row, then the offers cheapest first, five columns each,
    // the totals in the user's format; Ctrl+C on the list and the menu item both copy.
    void copy_offerListAsTable_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("beta");
        QTest::addColumn<QString>("alpha");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "15,00" << "29,20";
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "15.00" << "29.20";
    }

    void copy_offerListAsTable()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, beta);
        QFETCH(QString, alpha);
        QLocale::setDefault(locale);
        test::TGuiFixture f(QuoteSql);
        TForm1 &w = f.Start();
        Calculate(w);
        QGuiApplication::clipboard()->clear();

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.ResultPage->CalcTable->setFocus();
        QTest::keyClick(w.ResultPage->CalcTable, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        const QStringList rows = copied.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].split(u'\t'), QStringList({"Spedition", "Tarif", "Zone", "Laufzeit", "Preis in €"}));
        QCOMPARE(rows[1].split(u'\t'), QStringList({"Beta <b>Fracht</b>", "Economy", "EU", "3 Tage", beta}));
        QCOMPARE(rows[2].split(u'\t'), QStringList({"Alpha Paket", "Standard", "Zone 1", "1-2 Tage", alpha}));

        QGuiApplication::clipboard()->clear();
        QVERIFY(w.ResultPage->MenuItem_Copy->isEnabled());
        w.ResultPage->MenuItem_Copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    // The comparison page holds the consignment and the offers in order; the PDF goes
    // where the user says, under a proposed name of its own.
    void comparison_pdfWritesTheListedOffers()
    {
        test::TGuiFixture f(QuoteSql);
        TForm1 &w = f.Start();
        Calculate(w);
        const QString text = w.ResultPage->ComparisonDocument()->toPlainText();
        for (const char *part : {"Deutschland", "Realgewicht", "10,00 kg", "Beta <b>Fracht</b>", "3 Tage"}) {
            QVERIFY2(text.contains(part), part);
        }
        QVERIFY(text.indexOf(QStringLiteral("15,00")) < text.indexOf(QStringLiteral("29,20")));

        QString proposed;
        const QString file = fDir.filePath(QStringLiteral("vergleich.pdf"));
        TQuoteOutput::AskPdfFileName = [&](QWidget *, const QString &path) {
            proposed = path;
            return file;
        };
        w.ResultPage->Button_Pdf->click();
        QVERIFY(proposed.endsWith(QStringLiteral("Angebotsvergleich ") + QDate::currentDate().toString(Qt::ISODate) +
                                  QStringLiteral(".pdf")));
        QFile pdf(file);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5).startsWith("%PDF"));
        QVERIFY(TMessages::Log().isEmpty());
    }

    // A file that cannot be written is named in the user's language with the reason;
    // cancelling the dialog or the printer writes and says nothing.
    void comparison_pdfFailureAndCancel()
    {
        test::TGuiFixture f(QuoteSql);
        TForm1 &w = f.Start();
        Calculate(w);
        const QString bad = fDir.filePath(QStringLiteral("missing/folder/x.pdf"));
        TQuoteOutput::AskPdfFileName = [&](QWidget *, const QString &) { return bad; };
        w.ResultPage->SaveComparisonPdf();
        const QStringList errors = TMessages::Texts(TMessages::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].startsWith(QStringLiteral("Die Datei „") + QDir::toNativeSeparators(bad) +
                                     QStringLiteral("“ konnte nicht geschrieben werden.\n")));
        QVERIFY(errors[0].size() > errors[0].indexOf(u'\n') + 1); // the system's reason below

        TMessages::Log().clear();
        TQuoteOutput::AskPdfFileName = [](QWidget *, const QString &) { return QString(); };
        int asked = 0;
        TQuoteOutput::AskPrinter = [&](QWidget *, QPrinter &) {
            ++asked;
            return false;
        };
        w.ResultPage->SaveComparisonPdf();
        w.ResultPage->Button_Print->click();
        QCOMPARE(asked, 1);
        QVERIFY(TMessages::Log().isEmpty());
    }

    // The report's page: the offer as the report shows it, with the consignment; its PDF
    // is proposed under carrier, tariff, zone and date.
    void report_printsWhatItShows()
    {
        test::TGuiFixture f(QuoteSql);
        TForm1 &w = f.Start();
        Calculate(w);
        QString proposed;
        QString offerText;
        const QString file = fDir.filePath(QStringLiteral("angebot.pdf"));
        TQuoteOutput::AskPdfFileName = [&](QWidget *, const QString &path) {
            proposed = path;
            return file;
        };
        TQuoteOutput::Details().fInternal = true; // the clerk's copy: contact data and notes
        w.ResultPage->ExecReport = [&](TDialogReport &report) {
            QCOMPARE(report.Button_Print->text(), QStringLiteral("Drucken ..."));
            QCOMPARE(report.Button_Pdf->text(), QStringLiteral("Als PDF speichern ..."));
            offerText = report.OfferDocument()->toPlainText();
            report.Button_Pdf->click();
        };
        TTreeList *list = w.ResultPage->CalcTable;
        list->setCurrentItem(list->topLevelItem(1)); // Alpha
        w.ResultPage->CalcTableDblClick();

        QVERIFY(proposed.endsWith(QStringLiteral("/Alpha Paket Standard Zone 1 ") +
                                  QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".pdf")));
        const QStringList inOrder = {"Deutschland", "Anzahl", "2", "10", "20", "30", "5", "Realgewicht",
                                     "10,00 kg", "Volumengewicht", "2,40 kg", "Alpha Paket", "Standard, Zone 1",
                                     "Laufzeit:", "1-2 Tage", "Telefon:", "+49 40 555 0100", "E-Mail:",
                                     "service@alpha.example", "Internet:", "https://alpha.example", "Listenpreis",
                                     "20,00", "Maut", "2,00", "Treibstoff", "2,20", "Pauschale", "5,00",
                                     "Endpreis", "29,20", "Bemerkungen", "Carrier notes"};
        qsizetype from = 0;
        for (const QString &part : inOrder) {
            const qsizetype at = offerText.indexOf(part, from);
            QVERIFY2(at >= 0, qPrintable(part));
            from = at + part.size();
        }
        QVERIFY(QFile::exists(file));
    }

    // The print step asks before every print and PDF, for the report's page with the
    // choice of the carrier's data, for the comparison without it; its answers go on
    // the page and are offered again next time. Cancel prints and writes nothing.
    void printStep_asksAndRemembers()
    {
        test::TGuiFixture f(QuoteSql);
        TForm1 &w = f.Start();
        Calculate(w);
        QList<bool> offerPages;
        QList<TQuoteDetails> offered;
        bool cancel = false;
        TQuoteOutput::AskDetails = [&](QWidget *, TQuoteDetails &details, bool offerPage) {
            offerPages << offerPage;
            offered << details;
            if (cancel)
                return false;
            details.fCustomer = QStringLiteral("Beispiel AG");
            details.fNumber = QStringLiteral("2025-0042");
            return true;
        };
        int files = 0;
        TQuoteOutput::AskPdfFileName = [&](QWidget *, const QString &) {
            return fDir.filePath(QStringLiteral("quote%1.pdf").arg(++files));
        };
        int printers = 0;
        TQuoteOutput::AskPrinter = [&](QWidget *, QPrinter &) {
            ++printers;
            return false;
        };
        w.ResultPage->SaveComparisonPdf();
        QCOMPARE(offerPages, QList<bool>{false});
        QCOMPARE(files, 1);
        const QString text = w.ResultPage->ComparisonDocument()->toPlainText();
        QVERIFY(text.contains(QStringLiteral("Kunde:\nBeispiel AG")));
        QVERIFY(text.contains(QStringLiteral("Angebotsnummer:\n2025-0042")));

        QString reportText;
        w.ResultPage->ExecReport = [&](TDialogReport &report) {
            report.Button_Print->click();
            reportText = report.OfferDocument()->toPlainText();
        };
        TTreeList *list = w.ResultPage->CalcTable;
        list->setCurrentItem(list->topLevelItem(1)); // Alpha
        w.ResultPage->CalcTableDblClick();
        QCOMPARE(offerPages, (QList<bool>{false, true}));
        QCOMPARE(offered.last().fCustomer, QStringLiteral("Beispiel AG")); // remembered
        QCOMPARE(printers, 1);
        QVERIFY(reportText.contains(QStringLiteral("Beispiel AG")));
        QVERIFY(!reportText.contains(QStringLiteral("Carrier notes"))); // not asked for

        cancel = true;
        w.ResultPage->SaveComparisonPdf();
        w.ResultPage->PrintComparison();
        QCOMPARE(files, 1);
        QCOMPARE(printers, 1);
        QVERIFY(TMessages::Log().isEmpty());
    }

    // The print step's dialog: filled with the last answers, the check box only on the
    // page of one offer, and the comparison's answers leave that choice alone.
    void printStep_dialog()
    {
        TQuoteDetails details{QStringLiteral("Alt"), QString(), QStringLiteral("7"), true};
        bool checkBoxShown = true;
        QString shownCustomer;
        SetDialogHandler([&](QDialog &d) {
            auto &dialog = dynamic_cast<TDialog_QuoteDetails &>(d);
            checkBoxShown = dialog.Check_Internal->isVisibleTo(&dialog);
            shownCustomer = dialog.Edit_Customer->text();
            dialog.Edit_Customer->setText(QStringLiteral("  Neu GmbH "));
            dialog.Edit_Reference->setText(QStringLiteral("Ihre Anfrage"));
            dialog.Check_Internal->setChecked(false);
            return int(QDialog::Accepted);
        });
        QVERIFY(RunQuoteDetailsDialog(nullptr, details, false));
        QVERIFY(!checkBoxShown);
        QCOMPARE(shownCustomer, QStringLiteral("Alt"));
        QCOMPARE(details.fCustomer, QStringLiteral("Neu GmbH"));
        QCOMPARE(details.fReference, QStringLiteral("Ihre Anfrage"));
        QCOMPARE(details.fNumber, QStringLiteral("7"));
        QVERIFY(details.fInternal); // the comparison offers no such choice

        QVERIFY(RunQuoteDetailsDialog(nullptr, details, true));
        QVERIFY(checkBoxShown);
        QVERIFY(!details.fInternal);

        SetDialogHandler([](QDialog &) { return int(QDialog::Rejected); });
        QVERIFY(!RunQuoteDetailsDialog(nullptr, details, true));
        QCOMPARE(details.fCustomer, QStringLiteral("Neu GmbH"));
    }

    // One curve per offer in the list's order, the eight cheapest drawn; the others are
    // switched on from the list beside the chart. "Leeren" empties the chart.
    void comparisonChart_eightCheapestDrawn()
    {
        test::TGuiFixture f(ManyOffersSql());
        TForm1 &w = f.Start();
        Calculate(w);
        TComparisonChart *chart = w.ResultPage->ComparisonChart;
        const int offers = w.ResultPage->CalcTable->topLevelItemCount();
        QCOMPARE(offers, 12);
        QCOMPARE(int(chart->Curves().fCurves.size()), offers);
        QCOMPARE(chart->OfferList->count(), offers);
        for (int i = 0; i < offers; ++i) {
            const QTreeWidgetItem *row = w.ResultPage->CalcTable->topLevelItem(i);
            const QString label = row->text(0) + QStringLiteral(", ") + row->text(1) + QStringLiteral(", ") +
                                  row->text(2);
            QCOMPARE(chart->Curves().fCurves[size_t(i)].fLabel, label);
            QCOMPARE(chart->OfferList->item(i)->text(), label);
            QCOMPARE(chart->IsCurveShown(i), i < 8);
            for (QLineSeries *line : chart->CurveSeries(i)) {
                QCOMPARE(line->isVisible(), i < 8);
                // the legend renders its names as rich text: "Beta <b>Fracht</b>" shows as stored
                QTextDocument legend;
                legend.setHtml(line->name());
                QCOMPARE(legend.toPlainText(), label);
            }
        }
        QCOMPARE(chart->Curves().fMaxWeight, 1234.5);
        QCOMPARE(chart->Consignment->count(), 8);

        // an offer not drawn has no lines yet: a thousand offers must not cost a second
        QVERIFY(chart->CurveSeries(10).empty());
        chart->OfferList->item(10)->setCheckState(Qt::Checked);
        QVERIFY(chart->IsCurveShown(10));
        QVERIFY(chart->CurveSeries(10).front()->isVisible());
        QCOMPARE(chart->Consignment->count(), 9);
        chart->OfferList->item(0)->setCheckState(Qt::Unchecked);
        QVERIFY(!chart->CurveSeries(0).front()->isVisible());
        QCOMPARE(chart->Consignment->count(), 8);

        // Alpha's line: its steps with the fees applied, the offer's own point on it
        QTreeWidgetItem *alpha = w.ResultPage->CalcTable->findItems("Alpha Paket", Qt::MatchExactly).first();
        const int a = w.ResultPage->CalcTable->indexOfTopLevelItem(alpha);
        const QList<QPointF> points = chart->CurveSeries(a).front()->points();
        QCOMPARE(points.size(), 6);
        QCOMPARE(points[0], QPointF(0, 29.2));
        QCOMPARE(points[1], QPointF(10, 29.2));
        QCOMPARE(points[2].x(), 10.0);
        QCOMPARE(points[3].x(), 50.0);
        QVERIFY(qFuzzyCompare(points[3].y(), (44.0 * 1.1) + 5));
        QCOMPARE(chart->Curves().fCurves[size_t(a)].fChargeableWeight, 10.0);

        // The price axis follows the drawn curves: with only the offer of the lowest
        // curve drawn it ends just above that curve, with all of them above the highest.
        auto priceAxisTop = [chart] {
            return qobject_cast<QCategoryAxis *>(chart->Chart->axes(Qt::Vertical).first())->max();
        };
        auto curveTop = [chart](int i) {
            const TOfferCurve &curve = chart->Curves().fCurves[size_t(i)];
            double top = curve.fTotal;
            for (const TStepSegment &band : curve.fSegments)
                top = std::max(top, band.fValue);
            return top;
        };
        int lowest = 0;
        double highest = 0.0;
        for (int i = 0; i < offers; ++i) {
            lowest = curveTop(i) < curveTop(lowest) ? i : lowest;
            highest = std::max(highest, curveTop(i));
        }
        for (int i = 0; i < offers; ++i)
            chart->SetCurveShown(i, i == lowest);
        QCOMPARE(priceAxisTop(), AxisTicks(curveTop(lowest) * 1.05).back());
        for (int i = 0; i < offers; ++i)
            chart->SetCurveShown(i, true);
        QCOMPARE(priceAxisTop(), AxisTicks(highest * 1.05).back());
        QVERIFY(priceAxisTop() > AxisTicks(curveTop(lowest) * 1.05).back());
        // every line is drawn against the axis now shown
        for (int i = 0; i < offers; ++i)
            for (QLineSeries *line : chart->CurveSeries(i))
                QVERIFY(line->attachedAxes().contains(chart->Chart->axes(Qt::Vertical).first()));

        w.CalcPage->Button1Click();
        QCOMPARE(chart->OfferList->count(), 0);
        QVERIFY(chart->Curves().fCurves.empty());
        QVERIFY(!w.ResultPage->MenuItem_Copy->isEnabled());
    }

    // The zone chart's steps are the price list's rows; a selected row is marked; the
    // switch hides the chart; without a zone the chart is empty.
    void zoneChart_followsThePriceList()
    {
        test::TGuiFixture f(QuoteSql);
        TForm1 &w = f.Start();
        TTariffPage *page = w.TariffPage;
        QTreeWidgetItem *zone = FindNode(page->TreeView1, QStringLiteral("Zone 1"));
        QVERIFY(zone);
        page->TreeView1->setCurrentItem(zone);
        TZoneChart *chart = page->ZoneChart;
        QCOMPARE(int(chart->Steps().size()), page->PriceTable->RowCount());
        QCOMPARE(page->PriceTable->RowCount(), 3);
        const QAbstractItemModel *rows = page->PriceTable->model();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(FormatAmount(chart->Steps()[size_t(i)].fWeight), rows->index(i, 0).data().toString());
            QCOMPARE(FormatAmount(chart->Steps()[size_t(i)].fPrice), rows->index(i, 1).data().toString());
        }
        const QList<QPointF> line = chart->StepLine->points();
        QCOMPARE(line, QList<QPointF>({{0, 20}, {10, 20}, {10, 40}, {50, 40}, {50, 1999.99}, {1234.5, 1999.99}}));
        QCOMPARE(chart->StepText(30), QStringLiteral("Gewicht in kg: 50,00\nPreis in €: 40,00"));
        QCOMPARE(chart->StepText(1234.5), QStringLiteral("Gewicht in kg: 1.234,50\nPreis in €: 1.999,99"));
        QVERIFY(chart->StepText(2000).isEmpty());

        QVERIFY(chart->Marked->points().isEmpty());
        page->PriceTable->SetCurrentRow(1);
        QCOMPARE(chart->Marked->points(), QList<QPointF>({{50, 40}}));

        page->CheckBox_Chart->setChecked(false);
        QVERIFY(chart->isHidden());
        page->CheckBox_Chart->setChecked(true);
        QVERIFY(!chart->isHidden());
        QCOMPARE(int(chart->Steps().size()), 3);

        page->TreeView1->setCurrentItem(zone->parent());
        QVERIFY(chart->Steps().empty());
        QVERIFY(chart->StepLine->points().isEmpty());
    }

    // A zone of 100,000 price points: the chart draws a thinned line and a bounded number
    // of markers, marking a selection of every row by a sample from its first to its
    // last point, while the hover text still names each step exactly.
    void zoneChart_manyPointsStayBounded()
    {
        TZoneChart chart;
        std::vector<TPriceStep> steps;
        QList<qint32> ids;
        for (int i = 1; i <= 100000; ++i) {
            steps.push_back({i, double(i), 5.0 + (i % 10)});
            ids << i;
        }
        chart.ShowSteps(steps);
        QCOMPARE(int(chart.Steps().size()), 100000);
        QVERIFY(chart.StepLine->count() > 0);
        QVERIFY(chart.StepLine->count() <= 8000);
        QCOMPARE(chart.StepLine->points().back(), QPointF(100000, 5));
        QVERIFY(chart.StepEnds->points().isEmpty());
        QCOMPARE(chart.StepText(54321), QStringLiteral("Gewicht in kg: 54.321,00\nPreis in €: 6,00"));
        QCOMPARE(chart.StepText(54320.5), QStringLiteral("Gewicht in kg: 54.321,00\nPreis in €: 6,00"));

        chart.MarkSteps(ids);
        const QList<QPointF> marked = chart.Marked->points();
        QCOMPARE(marked.size(), qsizetype(TZoneChart::ChartMarkerLimit));
        QCOMPARE(marked.front(), QPointF(1, 6));
        QCOMPARE(marked.back(), QPointF(100000, 5));

        // a short list keeps a marker per point and every selected row
        chart.ShowSteps({steps.begin(), steps.begin() + 3});
        QCOMPARE(chart.StepEnds->points(), QList<QPointF>({{1, 6}, {2, 7}, {3, 8}}));
        chart.MarkSteps({2, 3});
        QCOMPARE(chart.Marked->points(), QList<QPointF>({{2, 7}, {3, 8}}));
    }

    // The charts speak the active language from the start and follow a switch at once,
    // without a new calculation; with nothing to draw they say so instead of drawing
    // axes from 0 to 1.
    void charts_followTheLanguage()
    {
        test::TGuiFixture f(QuoteSql, true, QuoteSql);
        TForm1 &w = f.Start({QStringLiteral("-Lde_DE")});
        TComparisonChart *chart = w.ResultPage->ComparisonChart;
        QVERIFY(chart->Chart->axes().isEmpty());
        QCOMPARE(chart->EmptyText(), DefaultText(ChartNotCalculatedText));
        w.MenuItem_Language->actions().at(1)->trigger(); // English
        QCOMPARE(chart->EmptyText(), QStringLiteral("Once you calculate, this chart compares the offers by weight."));

        w.MenuItem_Language->actions().at(0)->trigger(); // Deutsch
        Calculate(w);
        QVERIFY(chart->EmptyText().isEmpty());
        QCOMPARE(AxisTitles(chart->Chart), (QStringList{QStringLiteral("Gewicht in kg"), QStringLiteral("Preis in €")}));
        QTreeWidgetItem *zone = FindNode(w.TariffPage->TreeView1, QStringLiteral("Zone 1"));
        w.TariffPage->TreeView1->setCurrentItem(zone);
        QCOMPARE(AxisTitles(w.TariffPage->ZoneChart->Chart),
                 (QStringList{QStringLiteral("Gewicht in kg"), QStringLiteral("Preis in €")}));

        w.MenuItem_Language->actions().at(1)->trigger(); // English
        // one axis each way, retitled, the offers still drawn
        QCOMPARE(AxisTitles(chart->Chart), (QStringList{QStringLiteral("Weight in kg"), QStringLiteral("Price in €")}));
        QCOMPARE(AxisTitles(w.TariffPage->ZoneChart->Chart),
                 (QStringList{QStringLiteral("Weight in kg"), QStringLiteral("Price in €")}));
        QCOMPARE(int(chart->Curves().fCurves.size()), 2);
        for (QAbstractSeries *series : chart->Chart->series())
            QCOMPARE(series->attachedAxes().size(), 2);

        // every offer switched off, no offer, a zone without prices: words, no axes
        chart->SetCurveShown(0, false);
        chart->SetCurveShown(1, false);
        QVERIFY(chart->Chart->axes().isEmpty());
        QCOMPARE(chart->EmptyText(), UiText(ChartNothingChosenText));
        QVERIFY(chart->EmptyText().startsWith(QStringLiteral("No offer chosen")));
        chart->ShowCurves({}, /*calculated=*/true);
        QCOMPARE(chart->EmptyText(), QStringLiteral("There is no offer for this consignment."));
        w.TariffPage->TreeView1->setCurrentItem(zone->parent());
        QVERIFY(w.TariffPage->ZoneChart->Chart->axes().isEmpty());
        QCOMPARE(w.TariffPage->ZoneChart->EmptyText(), QStringLiteral("No prices to show: choose a zone that has a price list."));
    }

    // The weight axis ends where the drawn offers end: switching off the one offer that
    // reaches far lets the others fill the chart.
    void comparisonChart_axesFollowTheDrawnOffers()
    {
        test::TGuiFixture f(QuoteSql);
        TForm1 &w = f.Start();
        Calculate(w);
        TComparisonChart *chart = w.ResultPage->ComparisonChart;
        // Beta (cheapest, up to 50 kg), Alpha (up to 1,234.5 kg)
        QCOMPARE(chart->Curves().fCurves[0].fLabel.left(4), QStringLiteral("Beta"));
        QCOMPARE(WeightAxis(chart)->max(), AxisTicks(1234.5).back());
        chart->SetCurveShown(1, false);
        QCOMPARE(WeightAxis(chart)->max(), AxisTicks(50.0).back());
        QCOMPARE(WeightAxis(chart)->categoriesLabels().last(), QStringLiteral("50"));
        const auto *price = qobject_cast<QCategoryAxis *>(chart->Chart->axes(Qt::Vertical).first());
        QCOMPARE(price->max(), AxisTicks(60.0 * 1.05).back());
        chart->SetCurveShown(1, true);
        QCOMPARE(WeightAxis(chart)->max(), AxisTicks(1234.5).back());
    }

    // The wheel and a drag zoom the weight axis around the pointer, the price axis
    // follows what is drawn there; a double click shows everything again.
    void comparisonChart_zoomsTheWeightAxis()
    {
        test::TGuiFixture f(QuoteSql);
        TForm1 &w = f.Start();
        Calculate(w);
        // the same curves in a window of their own
        TComparisonChart shown;
        TComparisonChart *chart = &shown;
        chart->ShowCurves(w.ResultPage->ComparisonChart->Curves(), true);
        chart->resize(900, 400);
        chart->show();
        QVERIFY(QTest::qWaitForWindowExposed(chart));
        QCoreApplication::processEvents();
        const QRectF plot = chart->Chart->plotArea();
        QWidget *viewport = chart->View->viewport();
        auto at = [chart](double weight) {
            const QRectF plot = chart->Chart->plotArea();
            const double share = (weight - WeightAxis(chart)->min()) / (WeightAxis(chart)->max() - WeightAxis(chart)->min());
            const QPointF scene = chart->Chart->mapToScene(QPointF(plot.left() + share * plot.width(), plot.center().y()));
            return chart->View->mapFromScene(scene);
        };

        // a turn of the wheel towards the user zooms in around the weight under the pointer
        const QPoint pointer = at(500.0);
        QWheelEvent wheel(pointer, viewport->mapToGlobal(pointer), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
        QVERIFY(chart->WeightWindow());
        const auto [from, to] = *chart->WeightWindow();
        QVERIFY(from < 500.0 && to > 500.0);
        QVERIFY2(std::abs((to - from) - 0.8 * AxisTicks(1234.5).back()) < 1e-6, qPrintable(QString::number(to - from)));
        QCOMPARE(WeightAxis(chart)->min(), from);
        QCOMPARE(WeightAxis(chart)->max(), to);

        // a drag from 2 to 45 kg shows just that stretch; the price axis ends above
        // what is drawn there (Alpha's 40 with fees, Beta's 60), not above Alpha's 1,999.99
        // from 50 kg on
        chart->ResetZoom();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at(2.0));
        QTest::mouseMove(viewport, at(25.0));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at(45.0));
        QVERIFY(chart->WeightWindow());
        QVERIFY2(std::abs(chart->WeightWindow()->first - 2.0) < 3.0, qPrintable(QString::number(chart->WeightWindow()->first)));
        QVERIFY2(std::abs(chart->WeightWindow()->second - 45.0) < 3.0,
                 qPrintable(QString::number(chart->WeightWindow()->second)));
        const auto *price = qobject_cast<QCategoryAxis *>(chart->Chart->axes(Qt::Vertical).first());
        QVERIFY2(price->max() < 100.0, qPrintable(QString::number(price->max())));
        QCOMPARE(chart->Chart->axes(Qt::Horizontal).size(), 1);

        // a double click shows the whole weight axis again
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, plot.center().toPoint());
        QVERIFY(!chart->WeightWindow());
        QCOMPARE(WeightAxis(chart)->max(), AxisTicks(1234.5).back());
        // a click is no drag
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at(100.0));
        QVERIFY(!chart->WeightWindow());
    }

    // The list is the legend: colour and full name, wrapped rather than cut; the offer
    // current in the list (or in the offer list above) is drawn bold, the others pale.
    void comparisonChart_marksTheCurrentOffer()
    {
        test::TGuiFixture f(ManyOffersSql());
        TForm1 &w = f.Start();
        Calculate(w);
        TComparisonChart *chart = w.ResultPage->ComparisonChart;
        QVERIFY(!chart->Chart->legend()->isVisible());
        QVERIFY(chart->OfferList->wordWrap());
        QCOMPARE(chart->OfferList->textElideMode(), Qt::ElideNone);
        QVERIFY(!chart->OfferList->item(0)->icon().isNull());

        // after the calculation the cheapest offer is current in both lists
        QCOMPARE(chart->OfferList->currentRow(), 0);
        auto pen = [chart](int i) { return chart->CurveSeries(i).front()->pen(); };
        QCOMPARE(pen(0).widthF(), TComparisonChart::CurrentLineWidth);
        QCOMPARE(pen(0).color().alphaF(), 1.0);
        QVERIFY(std::abs(pen(1).color().alphaF() - TComparisonChart::PaleAlpha) < 0.01);
        QCOMPARE(pen(1).widthF(), TComparisonChart::LineWidth);

        // the offer list above picks another: the chart follows
        w.ResultPage->CalcTable->setCurrentItem(w.ResultPage->CalcTable->topLevelItem(3));
        QCOMPARE(chart->OfferList->currentRow(), 3);
        QCOMPARE(pen(3).widthF(), TComparisonChart::CurrentLineWidth);
        QVERIFY(std::abs(pen(0).color().alphaF() - TComparisonChart::PaleAlpha) < 0.01);
        // the current line lies above the others, the consignment's points above it
        const QList<QAbstractSeries *> order = chart->Chart->series();
        QCOMPARE(order.last(), chart->Consignment);
        QCOMPARE(order.at(order.size() - 2), chart->CurveSeries(3).back());

        // an offer not drawn marks nothing: every line alike
        chart->OfferList->setCurrentRow(10);
        QVERIFY(!chart->IsCurveShown(10));
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(pen(i).widthF(), TComparisonChart::LineWidth);
            QCOMPARE(pen(i).color().alphaF(), 1.0);
        }
    }

    // The list beside the chart widens with the window instead of keeping its width.
    void comparisonChart_listWidensWithTheWindow()
    {
        TComparisonChart chart;
        chart.resize(700, 300);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        const int narrow = chart.OfferList->width();
        chart.resize(1800, 300);
        QTRY_VERIFY2(chart.OfferList->width() > narrow + 150, qPrintable(QString::number(chart.OfferList->width())));
        QVERIFY(chart.OfferList->width() > 400);
    }

    // The new commands follow the active language.
    void commands_followTheLanguage()
    {
        test::TGuiFixture f(QuoteSql, true);
        TForm1 &w = f.Start({QStringLiteral("-Len_US")});
        QCOMPARE(w.ResultPage->Button_Print->text(), QStringLiteral("Print ..."));
        QCOMPARE(w.ResultPage->Button_Pdf->text(), QStringLiteral("Save as PDF ..."));
        QCOMPARE(w.ResultPage->MenuItem_Copy->text(), QStringLiteral("&Copy offer list"));
        QCOMPARE(w.TariffPage->CheckBox_Chart->text(), QStringLiteral("Price chart"));
    }
};

QTEST_MAIN(TestQuotes)
#include "tst_quotes.moc"
