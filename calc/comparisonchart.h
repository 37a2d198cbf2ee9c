#pragma once

// The offers compared over the weight: the total of each offer from 0 to the largest
// step among them, as step lines, with the consignment's own point on each. The eight
// cheapest offers are drawn at first; a list beside the chart switches any of them on
// or off (by mouse or keyboard), and the legend names the drawn ones.

#include "calc/pricecurve.h"

#include <QWidget>

#include <vector>

class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QListWidget;
class QScatterSeries;

namespace tarvio {

class TComparisonChart final : public QWidget {
    Q_OBJECT
public:
    explicit TComparisonChart(QWidget *parent = nullptr);

    // Draws these curves (cheapest first); none: an empty chart.
    void ShowCurves(TComparisonCurves curves);
    const TComparisonCurves &Curves() const { return fCurves; }

    // Whether curve `index` is drawn now, and switching it. The price axis follows the
    // drawn curves.
    bool IsCurveShown(int index) const;
    void SetCurveShown(int index, bool shown);

    // The lines drawn for a curve: one per stretch without a gap; none until the curve
    // is first switched on.
    const std::vector<QLineSeries *> &CurveSeries(int index) const { return fSeries[size_t(index)]; }

    // The list's heading in the active language.
    void ApplyLanguage();

    QChartView *View = nullptr;
    QChart *Chart = nullptr;
    QListWidget *OfferList = nullptr; // one checkable row per offer
    QScatterSeries *Consignment = nullptr; // each drawn offer at its chargeable weight

private:
    void MakeCurveSeries(size_t index);
    double PriceAxisTop() const;
    void UpdatePriceAxis();
    void UpdateConsignmentPoints();
    QString HoverText(int index, double weight) const;

    QLabel *fListTitle = nullptr;
    TComparisonCurves fCurves;
    std::vector<std::vector<QLineSeries *>> fSeries;
    QCategoryAxis *fAxisX = nullptr;
    QCategoryAxis *fAxisY = nullptr;
    double fPriceAxisTop = 0.0;
};

} // namespace tarvio
