#pragma once

// Chart axes whose figures read like every other figure of the program: the user's
// locale, digit grouping, two decimals (the chart library's own labels know no grouping).

#include <QString>

#include <vector>

class QCategoryAxis;
class QObject;

namespace tarvio {

// Round tick values from 0 to at least `maximum`, about five steps of 1, 2 or 5 times a
// power of ten.
std::vector<double> AxisTicks(double maximum);

// An axis from 0 to the last of AxisTicks(maximum), labelled with the display form.
QCategoryAxis *MakeAmountAxis(double maximum, const QString &title, QObject *parent = nullptr);

} // namespace tarvio
