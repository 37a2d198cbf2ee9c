// The axes of the charts: round ticks labelled in the user's format, whole numbers
// without decimals, and only as many weight labels as the chart's width holds.

#include "catalogue/zonechart.h"
#include "ui/chartaxis.h"

#include <QFontMetricsF>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtTest>

#include <memory>

using namespace tarvio;

namespace {

QStringList Labels(QCategoryAxis &axis)
{
    return axis.categoriesLabels();
}

} // namespace

class TestChartAxis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void labels_data()
    {
        QTest::addColumn<double>("maximum");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("whole, grouped") << 1000.0 << 5
                                        << QStringList{"0", "200", "400", "600", "800", "1.000"};
        QTest::newRow("whole, fewer steps") << 1000.0 << 2 << QStringList{"0", "500", "1.000"};
        QTest::newRow("fractions keep two decimals") << 0.5 << 5
                                                     << QStringList{"0,00", "0,10", "0,20", "0,30", "0,40", "0,50"};
        QTest::newRow("above the maximum") << 1234.5 << 5
                                           << QStringList{"0", "500", "1.000", "1.500"};
    }
    void labels()
    {
        QFETCH(double, maximum);
        QFETCH(int, steps);
        QFETCH(QStringList, labels);
        std::unique_ptr<QCategoryAxis> axis(MakeAmountAxis(maximum, QStringLiteral("kg"), nullptr, steps));
        QCOMPARE(Labels(*axis), labels);
        QCOMPARE(axis->max(), AxisTicks(maximum, steps).back());
        QVERIFY(axis->max() >= maximum);
        QVERIFY(!axis->truncateLabels());
    }

    // Five steps where there is room; fewer, down to one, where the labels would touch.
    void stepsThatFit()
    {
        const QFont font;
        const double digit = QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'));
        QCOMPARE(AxisStepsThatFit(1000.0, 100 * digit, font), 5);
        QCOMPARE(AxisStepsThatFit(1000.0, 0.0, font), 1);
        const int narrow = AxisStepsThatFit(1000.0, 14 * digit, font);
        QVERIFY(narrow > 1 && narrow < 5);
        // what it chose fits: each label with a digit's space within its share
        const std::vector<double> ticks = AxisTicks(1000.0, narrow);
        std::unique_ptr<QCategoryAxis> axis(MakeAmountAxis(1000.0, QString(), nullptr, narrow));
        double widest = 0;
        for (const QString &label : Labels(*axis))
            widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(label));
        QVERIFY(widest + digit <= 14 * digit / double(ticks.size() - 1));
    }

    // The zone chart takes fewer weight labels when it stands narrow, more when wide.
    void zoneChart_weightLabelsFollowItsWidth()
    {
        TZoneChart chart;
        chart.ShowSteps({{1, 250.0, 10.0}, {2, 1000.0, 20.0}});
        chart.resize(900, 300);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        auto weightLabels = [&chart] {
            return Labels(*qobject_cast<QCategoryAxis *>(chart.Chart->axes(Qt::Horizontal).first()));
        };
        QCOMPARE(weightLabels().size(), 6);
        chart.resize(230, 300);
        QTRY_VERIFY(weightLabels().size() < 6);
        QCOMPARE(weightLabels().last(), QStringLiteral("1.000"));
        // every line still drawn against the one weight axis
        QCOMPARE(chart.Chart->axes(Qt::Horizontal).size(), 1);
        for (QAbstractSeries *series : chart.Chart->series())
            QVERIFY(series->attachedAxes().contains(chart.Chart->axes(Qt::Horizontal).first()));
        chart.resize(900, 300);
        QTRY_COMPARE(weightLabels().size(), 6);
    }

    // A zoom keeps the weight under the pointer where it is, stays within 0 and the whole
    // axis, and ends (none) once it would show everything again.
    void zoomedWindow_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("centre");
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("zoomed");
        QTest::addColumn<double>("newFrom");
        QTest::addColumn<double>("newTo");
        QTest::newRow("in around the middle") << 0.0 << 100.0 << 50.0 << 0.5 << true << 25.0 << 75.0;
        QTest::newRow("in around a quarter") << 0.0 << 100.0 << 25.0 << 0.5 << true << 12.5 << 62.5;
        QTest::newRow("in at the left end") << 0.0 << 100.0 << 0.0 << 0.5 << true << 0.0 << 50.0;
        QTest::newRow("out, pushed back inside") << 60.0 << 100.0 << 90.0 << 2.0 << true << 20.0 << 100.0;
        QTest::newRow("out to everything") << 20.0 << 80.0 << 50.0 << 2.0 << false << 0.0 << 0.0;
        QTest::newRow("no narrower than the least") << 10.0 << 10.2 << 10.1 << 0.1 << true << 10.05 << 10.15;
        QTest::newRow("centre outside is taken at the edge") << 10.0 << 20.0 << 50.0 << 0.5 << true << 15.0 << 20.0;
        QTest::newRow("nothing to zoom") << 0.0 << 100.0 << 50.0 << 0.0 << false << 0.0 << 0.0;
    }
    void zoomedWindow()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, centre);
        QFETCH(double, factor);
        QFETCH(bool, zoomed);
        QFETCH(double, newFrom);
        QFETCH(double, newTo);
        const auto window = ZoomedWindow(from, to, centre, factor, 100.0, 0.1);
        QCOMPARE(window.has_value(), zoomed);
        if (!window)
            return;
        QVERIFY2(std::abs(window->first - newFrom) < 1e-9, qPrintable(QString::number(window->first)));
        QVERIFY2(std::abs(window->second - newTo) < 1e-9, qPrintable(QString::number(window->second)));
    }

    // A zoomed axis spans its window exactly, with round ticks inside it at a step its own
    // width asks for.
    void axisBetween_labelsTheWindow_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("whole") << 130.0 << 620.0 << QStringList{"200", "300", "400", "500", "600"};
        QTest::newRow("narrow, decimals") << 10.05 << 10.55 << QStringList{"10,10", "10,20", "10,30", "10,40", "10,50"};
        QTest::newRow("starting on a tick") << 0.0 << 50.0 << QStringList{"0", "10", "20", "30", "40", "50"};
    }
    void axisBetween_labelsTheWindow()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QStringList, labels);
        std::unique_ptr<QCategoryAxis> axis(MakeAmountAxisBetween(from, to, QStringLiteral("kg")));
        QCOMPARE(axis->min(), from);
        QCOMPARE(axis->max(), to);
        QCOMPARE(Labels(*axis), labels);
    }
};

QTEST_MAIN(TestChartAxis)
#include "tst_chartaxis.moc"
