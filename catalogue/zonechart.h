#pragma once

// The price list of the selected zone as a chart beside the list: price over weight as
// steps, each price holding up to its weight, so a step out of line stands out. Hovering
// a step names its weight and price; the rows selected in the list are marked. Without
// prices the chart says so in words instead of drawing empty axes.

#include "calc/pricecurve.h"
#include "calc/pricingrules.h"

#include <QWidget>

#include <vector>

class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QScatterSeries;

namespace tarvio {

class TZoneChart final : public QWidget {
    Q_OBJECT
public:
    explicit TZoneChart(QWidget *parent = nullptr);

    // Draws these price points (the price list's order); none: an empty chart.
    // `continued`: a few steps beyond the last, drawn dashed and named in a legend.
    void ShowSteps(std::vector<TPriceStep> steps, const std::vector<TContinuedStep> &continued = {},
                   const QString &continuedName = QString());
    // Marks the points with these ids.
    void MarkSteps(const QList<qint32> &ids);

    // The step under a weight: its weight and price as the tooltip names them; empty
    // beyond the steps.
    QString StepText(double weight) const;

    const std::vector<TPriceStep> &Steps() const { return fSteps; }
    // What the chart says instead of drawing; empty while it draws.
    QString EmptyText() const;

    QChartView *View = nullptr;
    QChart *Chart = nullptr;
    QLineSeries *StepLine = nullptr;   // the steps, two points per band
    QScatterSeries *StepEnds = nullptr; // each price point at its weight, for short lists
    QScatterSeries *Marked = nullptr;  // the selected rows
    QLineSeries *ContinuedLine = nullptr; // steps beyond the last one, where the zone continues

    // At most this many markers for the price points and for the selected rows.
    static constexpr size_t ChartMarkerLimit = 500;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void PlaceWeightAxis();

    QLabel *fEmpty = nullptr; // the words in place of the chart
    std::vector<TPriceStep> fSteps;
    std::vector<TStepSegment> fBands; // the steps as bands, for the hover text
    double fMaxWeight = 0.0;
    QCategoryAxis *fWeightAxis = nullptr;
    int fWeightSteps = 0;
};

} // namespace tarvio
