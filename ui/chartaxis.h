#pragma once

// Chart axes whose figures read like every other figure of the program: the user's
// locale, digit grouping, two decimals (the chart library's own labels know no grouping).

#include <QString>
#include <Qt>

#include <optional>
#include <utility>
#include <vector>

class QAbstractAxis;
class QCategoryAxis;
class QChart;
class QFont;
class QObject;

namespace tarvio {

// Round tick values from 0 to at least `maximum`, about `steps` steps of 1, 2 or 5 times
// a power of ten.
std::vector<double> AxisTicks(double maximum, int steps = 5);

// An axis from 0 to the last of AxisTicks(maximum, steps), labelled in the user's
// format: whole numbers when every tick is one, else with the two decimals of every
// other figure.
QCategoryAxis *MakeAmountAxis(double maximum, const QString &title, QObject *parent = nullptr, int steps = 5);

// An axis over the window from `minimum` to `maximum` exactly, as a zoomed chart shows
// it: round ticks within the window, labelled as above.
QCategoryAxis *MakeAmountAxisBetween(double minimum, double maximum, const QString &title, QObject *parent = nullptr,
                                     int steps = 5);

// The window a zoom by `factor` (below 1 closer, above 1 farther) around `centre` makes of
// the window `from` to `to`: the centre stays where it is on screen. It never leaves 0
// to `limit` and never gets narrower than `narrowest`; none (the whole range again)
// once it would span it all.
std::optional<std::pair<double, double>> ZoomedWindow(double from, double to, double centre, double factor,
                                                      double limit, double narrowest);

// The most steps, up to five, whose labels stand side by side along `length` pixels in
// `font` without touching; at least one.
int AxisStepsThatFit(double maximum, double length, const QFont &font);

// Puts `fresh` on the chart in the place of `old`, which goes, at `alignment`, and draws
// every series of the chart against it.
void ReplaceAxis(QChart &chart, QAbstractAxis *old, QAbstractAxis *fresh, Qt::Alignment alignment);

} // namespace tarvio
