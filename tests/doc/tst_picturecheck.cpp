// The manual's pictures are refused when a window is smaller than it starts, when a
// chart shows a second set of axes over the first, or when a list cuts its texts.

#include "doc/picturecheck.h"
#include "offers/calcpage.h"
#include "offers/resultpage.h"
#include "tests/shell/guifixture.h"
#include "ui/chartaxis.h"
#include "ui/treelist.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QCategoryAxis>
#include <QtTest>

using namespace tarvio;

namespace {

const QString OffersSql = QStringLiteral(R"SQL(
INSERT INTO dbx_spedition ( id, name ) VALUES ( 1, 'Alpha Paket' ), ( 2, 'Beta Fracht' );
INSERT INTO dbx_tarif ( id, spedition_id, name, volumengewicht ) VALUES
    ( 1, 1, 'Standard', 'L*B*H/5000' ), ( 2, 2, 'Economy', 'L*B*H/4000' );
INSERT INTO dbx_zone ( id, tarif_id, name, laufzeit ) VALUES ( 1, 1, 'Germany', '1' ), ( 2, 2, 'Europe', '3' );
INSERT INTO dbx_country ( id, name ) VALUES ( 1, 'Germany' );
INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES ( 1, 1 ), ( 2, 1 );
INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( 1, 10, 20 ), ( 1, 50, 40 ), ( 2, 10, 15 ), ( 2, 50, 60 );
)SQL");

QCategoryAxis *Axis(const QString &title, QObject *parent)
{
    return MakeAmountAxis(10.0, title, parent);
}

// A chart with one line and an axis each way, shown.
struct TShownChart {
    QChart *chart = new QChart;
    QChartView view{chart};
    QLineSeries *line = new QLineSeries(chart);
    QCategoryAxis *x = nullptr;

    TShownChart()
    {
        line->append(1, 1);
        line->append(9, 9);
        chart->addSeries(line);
        chart->legend()->hide();
        x = Axis(QStringLiteral("Weight in kg"), chart);
        chart->addAxis(x, Qt::AlignBottom);
        QCategoryAxis *y = Axis(QStringLiteral("Price"), chart);
        chart->addAxis(y, Qt::AlignLeft);
        line->attachAxis(x);
        line->attachAxis(y);
        view.resize(500, 300);
        view.show();
    }
};

bool Mentions(const QStringList &problems, const QString &what)
{
    return std::any_of(problems.begin(), problems.end(), [&](const QString &p) { return p.contains(what); });
}

} // namespace

class TestPictureCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The main window at its starting size passes; any smaller, it does not.
    void window_belowItsStartingSize_isRefused_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("refused");
        QTest::newRow("starting size") << TForm1::PreferredSize << false;
        QTest::newRow("larger") << TForm1::PreferredSize + QSize(200, 100) << false;
        QTest::newRow("narrower") << TForm1::PreferredSize - QSize(60, 0) << true;
        QTest::newRow("lower") << TForm1::PreferredSize - QSize(0, 60) << true;
    }
    void window_belowItsStartingSize_isRefused()
    {
        QFETCH(QSize, size);
        QFETCH(bool, refused);
        test::TGuiFixture f(OffersSql);
        TForm1 &w = f.Start();
        w.show();
        w.resize(size);
        SettleWindows();
        const QStringList problems = PictureProblems(w, TForm1::PreferredSize);
        QCOMPARE(Mentions(problems, QStringLiteral("smaller than")), refused);
        QVERIFY2(refused || problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // Two axes along the weight, or the labels of an axis taken away still on screen:
    // the picture would show two sets of axes over each other.
    void chart_withTwoAxisSets_isRefused()
    {
        TShownChart shown;
        SettleWindows();
        QVERIFY2(PictureProblems(shown.view, QSize()).isEmpty(), qPrintable(PictureProblems(shown.view, QSize()).join(u'\n')));

        QCategoryAxis *second = Axis(QStringLiteral("Gewicht in kg"), shown.chart);
        shown.chart->addAxis(second, Qt::AlignBottom);
        shown.line->attachAxis(second);
        SettleWindows();
        QVERIFY(Mentions(PictureProblems(shown.view, QSize()), QStringLiteral("2 horizontal axes")));

        // the old axis goes, the new one stays: one set again
        shown.chart->removeAxis(shown.x);
        delete shown.x;
        SettleWindows();
        QVERIFY2(PictureProblems(shown.view, QSize()).isEmpty(), qPrintable(PictureProblems(shown.view, QSize()).join(u'\n')));
    }

    // A text on the chart that none of its axes has, as the items of an axis taken away
    // leave behind until they are deleted.
    void chart_showingTextsOfNoAxis_isRefused()
    {
        TShownChart shown;
        SettleWindows();
        shown.x->setTitleText(QStringLiteral("Weight in lb"));
        shown.view.scene()->addText(QStringLiteral("Weight in kg"));
        QVERIFY(Mentions(PictureProblems(shown.view, QSize()), QStringLiteral("\"Weight in kg\", which none")));
    }

    // The offer list at the starting size shows its names whole; squeezed, it cuts them.
    void list_cuttingItsTexts_isRefused()
    {
        test::TGuiFixture f(OffersSql);
        TForm1 &w = f.Start();
        w.show();
        w.resize(TForm1::PreferredSize);
        TCalcPage *page = w.CalcPage;
        page->ComboBoxLand->setCurrentIndex(page->ComboBoxLand->findText(QStringLiteral("Germany")));
        const QStringList line = {"1", "40", "30", "20", "5"};
        for (int c = 0; c < 5; ++c)
            page->StringGrid1->item(0, c)->setText(line[c]);
        w.Button2Click();
        SettleWindows();
        QVERIFY2(PictureProblems(w, TForm1::PreferredSize).isEmpty(),
                 qPrintable(PictureProblems(w, TForm1::PreferredSize).join(u'\n')));
        TTreeList *offers = w.ResultPage->CalcTable;
        offers->header()->setSectionResizeMode(QHeaderView::Interactive);
        offers->setColumnWidth(2, 20);
        SettleWindows();
        QVERIFY(Mentions(PictureProblems(w, TForm1::PreferredSize), QStringLiteral("cuts \"Germany\"")));
    }
};

QTEST_MAIN(TestPictureCheck)
#include "tst_picturecheck.moc"
