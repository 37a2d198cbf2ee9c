#include "ui/chartaxis.h"

#include "foundation/numbers.h"
#include "ui/plaintext.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>

#include <algorithm>
#include <cmath>

namespace tarvio {

std::vector<double> AxisTicks(double maximum, int steps)
{
    if (!(maximum > 0.0) || !std::isfinite(maximum))
        maximum = 1.0;
    const double rough = maximum / std::max(1, steps);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= rough)
            break;
    }
    // the labels show two decimals: finer ticks would read the same
    step = std::max(step, 0.01);
    std::vector<double> ticks;
    for (int i = 0; ticks.empty() || ticks.back() < maximum; ++i)
        ticks.push_back(RoundDecimal(i * step, 2));
    return ticks;
}

namespace {

// Whole ticks go without decimals: "1,000" leaves a small chart more room than
// "1,000.00", and the hover texts still give every figure in full.
QStringList AxisLabels(const std::vector<double> &ticks)
{
    const bool whole = std::all_of(ticks.begin(), ticks.end(),
                                   [](double tick) { return tick == std::floor(tick) && tick < 1e15; });
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    QStringList labels;
    for (double tick : ticks)
        labels << (whole ? locale.toString(qlonglong(tick)) : FormatAmount(tick));
    return labels;
}

} // namespace

QCategoryAxis *MakeAmountAxis(double maximum, const QString &title, QObject *parent, int steps)
{
    auto *axis = new QCategoryAxis(parent);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setTitleText(PlainChartText(title));
    axis->setStartValue(0.0);
    // A label too long for its place is left out rather than cut to "1,0…".
    axis->setTruncateLabels(false);
    const std::vector<double> ticks = AxisTicks(maximum, steps);
    const QStringList labels = AxisLabels(ticks);
    for (size_t i = 0; i < ticks.size(); ++i)
        axis->append(labels[qsizetype(i)], ticks[i]);
    axis->setRange(0.0, ticks.back());
    return axis;
}

QCategoryAxis *MakeAmountAxisBetween(double minimum, double maximum, const QString &title, QObject *parent, int steps)
{
    if (!(maximum > minimum))
        return MakeAmountAxis(maximum, title, parent, steps);
    // The ticks of the whole range from 0 would be too coarse for a narrow window: the
    // window's own width decides the step, and the ticks that fall into it are labelled.
    const std::vector<double> coarse = AxisTicks(maximum - minimum, steps);
    const double step = coarse.size() > 1 ? coarse[1] - coarse[0] : 0.01;
    std::vector<double> ticks;
    for (double tick = std::ceil(minimum / step - 1e-9) * step; tick <= maximum + 1e-9; tick += step)
        ticks.push_back(RoundDecimal(tick, 2));
    auto *axis = new QCategoryAxis(parent);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setTitleText(PlainChartText(title));
    axis->setTruncateLabels(false);
    axis->setStartValue(ticks.empty() ? minimum : ticks.front());
    const QStringList labels = AxisLabels(ticks);
    for (size_t i = 0; i < ticks.size(); ++i)
        axis->append(labels[qsizetype(i)], ticks[i]);
    axis->setRange(minimum, maximum);
    return axis;
}

std::optional<std::pair<double, double>> ZoomedWindow(double from, double to, double centre, double factor,
                                                      double limit, double narrowest)
{
    if (!(limit > 0.0) || !(factor > 0.0) || !(to > from))
        return std::nullopt;
    centre = std::clamp(centre, from, to);
    double width = std::max((to - from) * factor, std::min(narrowest, limit));
    if (width >= limit)
        return std::nullopt;
    // the weight under the pointer keeps its place on screen
    const double share = (centre - from) / (to - from);
    double lower = centre - share * width;
    lower = std::clamp(lower, 0.0, limit - width);
    return std::make_pair(lower, lower + width);
}

int AxisStepsThatFit(double maximum, double length, const QFont &font)
{
    const QFontMetricsF metrics(font);
    for (int steps = 5; steps > 1; --steps) {
        const std::vector<double> ticks = AxisTicks(maximum, steps);
        double widest = 0.0;
        for (const QString &label : AxisLabels(ticks))
            widest = std::max(widest, metrics.horizontalAdvance(label));
        // each label centred on its tick, a space of about one digit between two
        const double gap = metrics.horizontalAdvance(QLatin1Char('0'));
        if (ticks.size() < 2 || widest + gap <= length / double(ticks.size() - 1))
            return steps;
    }
    return 1;
}

void ReplaceAxis(QChart &chart, QAbstractAxis *old, QAbstractAxis *fresh, Qt::Alignment alignment)
{
    if (old) {
        chart.removeAxis(old);
        delete old;
    }
    chart.addAxis(fresh, alignment);
    for (QAbstractSeries *series : chart.series())
        series->attachAxis(fresh);
}

} // namespace tarvio
