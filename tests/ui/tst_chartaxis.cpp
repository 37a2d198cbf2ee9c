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
};

QTEST_MAIN(TestChartAxis)
#include "tst_chartaxis.moc"
