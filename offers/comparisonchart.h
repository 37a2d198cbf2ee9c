#pragma once

// The offers compared over the weight: the total of each offer from 0 to the largest
// step among them, as step lines, with the consignment's own point on each. The eight
// cheapest offers are drawn at first; the list beside the chart is its legend (each
// offer's colour and full name) and switches any of them on or off, by mouse or
// keyboard. The offer current in the list is drawn bold, the others pale.
//
// The axes follow the offers drawn. A turn of the wheel or a drag across the chart
// zooms the weight axis, a double click shows the whole of it again. A chart with
// nothing to draw says why in words.

#include "calc/pricecurve.h"

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QListWidget;
class QRubberBand;
class QScatterSeries;

namespace tarvio {

class TComparisonChart final : public QWidget {
    Q_OBJECT
public:
    explicit TComparisonChart(QWidget *parent = nullptr);

    // Draws these curves (cheapest first). Without curves the chart says why: before
    // any calculation (`calculated` false), or that the consignment got no offer.
    void ShowCurves(TComparisonCurves curves, bool calculated = false);
    const TComparisonCurves &Curves() const { return fCurves; }

    // Whether curve `index` is drawn now, and switching it. The axes follow the drawn
    // curves.
    bool IsCurveShown(int index) const;
    void SetCurveShown(int index, bool shown);

    // The lines drawn for a curve: one per stretch without a gap; none until the curve
    // is first switched on.
    const std::vector<QLineSeries *> &CurveSeries(int index) const { return fSeries[size_t(index)]; }

    // Makes the offer of this zone current in the list (none: no offer is current), so
    // that it stands out in the chart.
    void MarkOfferOfZone(qint32 zoneID);

    // The weights the chart shows: a window of them while zoomed, else none (from 0 to
    // the largest weight of the drawn curves).
    std::optional<std::pair<double, double>> WeightWindow() const { return fWindow; }
    // Zooms by `factor` (below 1 closer) around the weight `centre`, or to the weights
    // from `from` to `to`; ResetZoom shows the whole weight axis again.
    void ZoomAround(double centre, double factor);
    void ZoomTo(double from, double to);
    void ResetZoom();

    // What the chart says instead of drawing, when it has nothing to draw; empty while it
    // draws.
    QString EmptyText() const;

    // The list's heading, the axes' titles and the chart's words in the active language.
    void ApplyLanguage();

    QChartView *View = nullptr;
    QChart *Chart = nullptr;
    QListWidget *OfferList = nullptr; // one checkable row per offer: the legend
    QScatterSeries *Consignment = nullptr; // each drawn offer at its chargeable weight

    // The pens of the lines: as drawn normally, for the offer current in the list, and
    // for the others while one is current.
    static constexpr double LineWidth = 2.0;
    static constexpr double CurrentLineWidth = 4.0;
    static constexpr double PaleAlpha = 0.3;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void MakeCurveSeries(size_t index);
    std::vector<bool> ShownCurves() const;
    // Rebuilds both axes for the drawn curves and the weight window, or takes them away
    // and says why when nothing is drawn.
    void UpdateAxes();
    void RemoveAxes();
    void UpdateConsignmentPoints();
    void UpdatePens();
    // The weight at a position of the view; none outside the plot.
    std::optional<double> WeightAt(const QPoint &viewPosition) const;
    // The whole weight axis: from 0 to the largest weight of the drawn curves.
    double FullWeight() const;
    QString HoverText(int index, double weight) const;

    QLabel *fListTitle = nullptr;
    QLabel *fConsignmentKey = nullptr;
    QLabel *fEmpty = nullptr; // the words in place of the chart
    QRubberBand *fBand = nullptr;
    TComparisonCurves fCurves;
    bool fCalculated = false;
    std::vector<std::vector<QLineSeries *>> fSeries;
    QCategoryAxis *fAxisX = nullptr;
    QCategoryAxis *fAxisY = nullptr;
    std::optional<std::pair<double, double>> fWindow;
    // A drag across the plot: where it started, in the view's pixels.
    std::optional<int> fDragFrom;
};

} // namespace tarvio
