#include "ui/chartaxis.h"

#include "foundation/numbers.h"
#include "ui/plaintext.h"

#include <QtCharts/QCategoryAxis>

#include <algorithm>
#include <cmath>

namespace tarvio {

std::vector<double> AxisTicks(double maximum)
{
    if (!(maximum > 0.0) || !std::isfinite(maximum))
        maximum = 1.0;
    const double rough = maximum / 5.0;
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

QCategoryAxis *MakeAmountAxis(double maximum, const QString &title, QObject *parent)
{
    auto *axis = new QCategoryAxis(parent);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setTitleText(PlainChartText(title));
    axis->setStartValue(0.0);
    const std::vector<double> ticks = AxisTicks(maximum);
    for (double tick : ticks)
        axis->append(FormatAmount(tick), tick);
    axis->setRange(0.0, ticks.back());
    return axis;
}

} // namespace tarvio
