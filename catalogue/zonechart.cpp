#include "catalogue/zonechart.h"

#include "foundation/numbers.h"
#include "foundation/uitexts.h"
#include "ui/chartaxis.h"
#include "ui/plaintext.h"

#include <QCursor>
#include <QLabel>
#include <QSet>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>

#include <algorithm>

namespace tarvio {

TZoneChart::TZoneChart(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Chart = new QChart();
    Chart->legend()->hide();
    Chart->legend()->setAlignment(Qt::AlignBottom);
    Chart->setMargins(QMargins(4, 4, 28, 4)); // room for the last weight label
    View = new QChartView(Chart, this);
    View->setRenderHint(QPainter::Antialiasing);
    View->setMinimumSize(220, 160);
    layout->addWidget(View);
    fEmpty = PlainLabel(View);
    fEmpty->setWordWrap(true);
    fEmpty->setAlignment(Qt::AlignCenter);
    fEmpty->setAttribute(Qt::WA_TransparentForMouseEvents);

    StepLine = new QLineSeries(Chart);
    StepEnds = new QScatterSeries(Chart);
    StepEnds->setMarkerSize(6);
    Marked = new QScatterSeries(Chart);
    Marked->setMarkerSize(12);
    Marked->setColor(QColor(220, 40, 40));
    Marked->setBorderColor(QColor(140, 0, 0));
    ContinuedLine = new QLineSeries(Chart);
    Chart->addSeries(StepLine);
    Chart->addSeries(ContinuedLine);
    Chart->addSeries(StepEnds);
    Chart->addSeries(Marked);
    StepEnds->setColor(StepLine->color());
    StepEnds->setBorderColor(StepLine->color());
    // the same colour, dashed: prices the list does not hold but the zone charges
    QPen dashed(StepLine->color());
    dashed.setWidth(2);
    dashed.setStyle(Qt::DashLine);
    ContinuedLine->setPen(dashed);
    // only the continuation has a name to show
    for (QLegendMarker *marker : Chart->legend()->markers())
        marker->setVisible(marker->series() == ContinuedLine);

    auto hover = [this](const QPointF &point, bool entered) {
        const QString text = entered ? StepText(point.x()) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(QCursor::pos(), PlainToolTip(text), View);
    };
    connect(StepLine, &QXYSeries::hovered, this, hover);
    connect(StepEnds, &QXYSeries::hovered, this, hover);
    ShowSteps({});
}

void TZoneChart::ShowSteps(std::vector<TPriceStep> steps, const std::vector<TContinuedStep> &continued,
                           const QString &continuedName)
{
    fSteps = std::move(steps);
    fBands = PriceStepSegments(fSteps);
    QList<QPointF> line;
    QList<QPointF> ends;
    double maxPrice = 0.0;
    double maxWeight = 0.0;
    for (const TStepSegment &band : ThinStepSegments(fBands)) {
        line << QPointF(band.fFrom, band.fValue) << QPointF(band.fTo, band.fValue);
        maxPrice = std::max(maxPrice, band.fValue);
        maxWeight = std::max(maxWeight, band.fTo);
    }
    // The chart library makes one graphics item per marker: beyond a few hundred they
    // cost seconds and only fill the line in.
    if (fBands.size() <= ChartMarkerLimit)
        for (const TStepSegment &band : fBands)
            ends << QPointF(band.fTo, band.fValue);
    QList<QPointF> beyond;
    if (!fBands.empty()) {
        QPointF last(fBands.back().fTo, fBands.back().fValue);
        for (const TContinuedStep &step : continued) {
            beyond << last << QPointF(last.x(), step.price) << QPointF(step.weight, step.price);
            last = QPointF(step.weight, step.price);
            maxPrice = std::max(maxPrice, step.price);
            maxWeight = std::max(maxWeight, step.weight);
        }
    }
    StepLine->replace(line);
    StepEnds->replace(ends);
    ContinuedLine->replace(beyond);
    ContinuedLine->setName(PlainChartText(continuedName));
    Chart->legend()->setVisible(!beyond.isEmpty());
    Marked->clear();

    // New axes each time: their labels follow the units and the figures of this zone.
    for (QAbstractAxis *axis : Chart->axes())
        Chart->removeAxis(axis), delete axis;
    fWeightAxis = nullptr;
    fMaxWeight = maxWeight;
    // Nothing to draw: words instead of axes from 0 to 1.
    fEmpty->setText(fBands.empty() ? UiText(ChartNoPricesText) : QString());
    fEmpty->setVisible(fBands.empty());
    if (fBands.empty())
        return;
    ReplaceAxis(*Chart, nullptr, MakeAmountAxis(maxPrice * 1.05, UnitText(22), Chart), Qt::AlignLeft);
    PlaceWeightAxis();
}

QString TZoneChart::EmptyText() const
{
    return fEmpty->isHidden() ? QString() : fEmpty->text();
}

void TZoneChart::PlaceWeightAxis()
{
    // The chart often stands narrow beside the list: as many weight labels as fit. The
    // plot is the view less the price labels and the margins.
    if (fBands.empty())
        return;
    const int steps = AxisStepsThatFit(fMaxWeight, View->width() - 100, font());
    if (fWeightAxis && steps == fWeightSteps)
        return;
    fWeightSteps = steps;
    QCategoryAxis *fresh = MakeAmountAxis(fMaxWeight, UnitText(21), Chart, steps);
    ReplaceAxis(*Chart, fWeightAxis, fresh, Qt::AlignBottom);
    fWeightAxis = fresh;
}

void TZoneChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fEmpty->setGeometry(View->rect().adjusted(12, 12, -12, -12));
    PlaceWeightAxis();
}

void TZoneChart::MarkSteps(const QList<qint32> &ids)
{
    const QSet<qint32> wanted(ids.begin(), ids.end());
    QList<QPointF> points;
    for (const TPriceStep &step : fSteps)
        if (wanted.contains(step.fID))
            points << QPointF(step.fWeight, step.fPrice);
    // A selection of thousands of rows is marked by an even sample of its points, the
    // first and the last among them: the same picture at a bounded cost.
    if (points.size() > qsizetype(ChartMarkerLimit)) {
        QList<QPointF> sample;
        const double stride = double(points.size() - 1) / double(ChartMarkerLimit - 1);
        for (size_t i = 0; i < ChartMarkerLimit; ++i)
            sample << points[qsizetype(double(i) * stride + 0.5)];
        points = std::move(sample);
    }
    Marked->replace(points);
}

QString TZoneChart::StepText(double weight) const
{
    // the point itself belongs to its own band, the step up to the next one
    const auto band = std::lower_bound(fBands.begin(), fBands.end(), weight - 1e-9,
                                       [](const TStepSegment &b, double w) { return b.fTo < w; });
    if (band == fBands.end())
        return QString();
    return UnitText(21) + QStringLiteral(": ") + FormatAmount(band->fTo) + u'\n' + UnitText(22) +
           QStringLiteral(": ") + FormatAmount(band->fValue);
}

} // namespace tarvio
