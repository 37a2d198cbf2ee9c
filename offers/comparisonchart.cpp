#include "offers/comparisonchart.h"

#include "foundation/numbers.h"
#include "foundation/uitexts.h"
#include "ui/chartaxis.h"
#include "ui/plaintext.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRubberBand>
#include <QSignalBlocker>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>

#include <algorithm>
#include <cmath>

namespace tarvio {

namespace {

// Colours that stay apart from each other on screen and on a grey printout.
const QColor CurveColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
                               QColor(0xff, 0x7f, 0x0e), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                               QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf), QColor(0x7f, 0x7f, 0x7f),
                               QColor(0xbc, 0xbd, 0x22)};

QColor CurveColour(size_t index)
{
    return CurveColours[index % std::size(CurveColours)];
}

// The legend's mark of a line: a short thick stroke in its colour.
QIcon Swatch(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(0, 5, 16, 6), colour);
    return QIcon(pixmap);
}

// The legend's mark of the consignment's points: a black dot.
QPixmap Dot()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(3, 3, 10, 10));
    return pixmap;
}

// One notch of the wheel zooms by this much.
constexpr double WheelZoom = 0.8;
// The narrowest window of weights a zoom goes down to: the weights carry two decimals.
constexpr double NarrowestWeightWindow = 0.1;
// A drag shorter than this many pixels is a click, not a zoom.
constexpr int LeastDrag = 5;

} // namespace

TComparisonChart::TComparisonChart(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The list is the legend: colour, full name (wrapped, never cut) and the switch.
    auto *side = new QWidget(this);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    fListTitle = PlainLabel(side);
    OfferList = new QListWidget(side);
    OfferList->setSelectionMode(QAbstractItemView::SingleSelection);
    OfferList->setWordWrap(true);
    OfferList->setTextElideMode(Qt::ElideNone);
    OfferList->setResizeMode(QListView::Adjust);
    OfferList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    OfferList->setIconSize(QSize(16, 16));
    fListTitle->setBuddy(OfferList);
    auto *key = new QHBoxLayout;
    QLabel *dot = PlainLabel(side);
    dot->setPixmap(Dot());
    fConsignmentKey = PlainLabel(side);
    key->addWidget(dot);
    key->addWidget(fConsignmentKey, 1);
    sideLayout->addWidget(fListTitle);
    sideLayout->addWidget(OfferList, 1);
    sideLayout->addLayout(key);
    side->setMinimumWidth(170);

    Chart = new QChart();
    Chart->legend()->hide();
    Chart->setMargins(QMargins(4, 4, 28, 4)); // room for the last weight label
    View = new QChartView(Chart, this);
    View->setRenderHint(QPainter::Antialiasing);
    View->setMinimumSize(300, 200);
    View->installEventFilter(this);
    View->viewport()->installEventFilter(this);
    fEmpty = PlainLabel(View);
    fEmpty->setWordWrap(true);
    fEmpty->setAlignment(Qt::AlignCenter);
    fEmpty->setAttribute(Qt::WA_TransparentForMouseEvents);
    fBand = new QRubberBand(QRubberBand::Rectangle, View->viewport());

    // the list widens with the window, the chart more so
    layout->addWidget(side, 1);
    layout->addWidget(View, 3);

    connect(OfferList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int index = OfferList->row(item);
        if (index >= 0 && index < int(fSeries.size()))
            SetCurveShown(index, item->checkState() == Qt::Checked);
    });
    connect(OfferList, &QListWidget::currentRowChanged, this, [this] { UpdatePens(); });
    ShowCurves({});
    ApplyLanguage();
}

void TComparisonChart::ApplyLanguage()
{
    fListTitle->setText(UiText(137));
    fConsignmentKey->setText(UiText(129));
    View->setToolTip(UiText(ChartZoomHintText));
    // the axes' titles and the words in place of the chart
    UpdateAxes();
}

void TComparisonChart::ShowCurves(TComparisonCurves curves, bool calculated)
{
    fCurves = std::move(curves);
    fCalculated = calculated;
    fWindow.reset();
    Chart->removeAllSeries();
    RemoveAxes();
    fSeries.clear();
    fSeries.resize(fCurves.fCurves.size());
    const QSignalBlocker quiet(OfferList);
    OfferList->clear();

    for (size_t i = 0; i < fCurves.fCurves.size(); ++i) {
        const TOfferCurve &curve = fCurves.fCurves[i];
        auto *row = new QListWidgetItem(Swatch(CurveColour(i)), curve.fLabel, OfferList);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(int(i) < ComparisonInitiallyShown ? Qt::Checked : Qt::Unchecked);
        row->setToolTip(PlainToolTip(curve.fLabel));
    }

    Consignment = new QScatterSeries(Chart);
    Consignment->setName(PlainChartText(UiText(129)));
    Consignment->setMarkerSize(9);
    Consignment->setColor(Qt::black);
    Consignment->setBorderColor(Qt::white);
    Chart->addSeries(Consignment);

    // the others stay undrawn until the list switches them on
    for (size_t i = 0; i < std::min(fSeries.size(), size_t(ComparisonInitiallyShown)); ++i)
        MakeCurveSeries(i);
    UpdateConsignmentPoints();
    UpdateAxes();
    UpdatePens();
}

void TComparisonChart::MakeCurveSeries(size_t index)
{
    const TOfferCurve &curve = fCurves.fCurves[index];
    std::vector<QLineSeries *> &lines = fSeries[index];
    // a gap (no offer at these weights) starts a new line of the same colour; each line
    // is drawn thinned, so a zone of many thousand steps stays quick
    size_t run = 0;
    while (run < curve.fSegments.size()) {
        size_t end = run + 1;
        while (end < curve.fSegments.size() && curve.fSegments[end].fFrom == curve.fSegments[end - 1].fTo)
            ++end;
        const std::vector<TStepSegment> bands(curve.fSegments.begin() + qsizetype(run),
                                              curve.fSegments.begin() + qsizetype(end));
        run = end;
        auto *line = new QLineSeries(Chart);
        line->setName(PlainChartText(curve.fLabel));
        connect(line, &QXYSeries::hovered, this, [this, index](const QPointF &point, bool entered) {
            if (entered)
                QToolTip::showText(QCursor::pos(), PlainToolTip(HoverText(int(index), point.x())), View);
            else
                QToolTip::hideText();
        });
        QList<QPointF> points;
        for (const TStepSegment &band : ThinStepSegments(bands))
            points << QPointF(band.fFrom, band.fValue) << QPointF(band.fTo, band.fValue);
        line->replace(points);
        Chart->addSeries(line);
        // drawn against the axes once they are made for what is drawn (UpdateAxes)
        if (fAxisX && fAxisY) {
            line->attachAxis(fAxisX);
            line->attachAxis(fAxisY);
        }
        lines.push_back(line);
    }
    // the consignment's points stay on top of every line
    Chart->removeSeries(Consignment);
    Chart->addSeries(Consignment);
    if (fAxisX && fAxisY) {
        Consignment->attachAxis(fAxisX);
        Consignment->attachAxis(fAxisY);
    }
}

void TComparisonChart::RemoveAxes()
{
    for (QAbstractAxis *axis : Chart->axes()) {
        Chart->removeAxis(axis);
        delete axis;
    }
    fAxisX = nullptr;
    fAxisY = nullptr;
}

std::vector<bool> TComparisonChart::ShownCurves() const
{
    std::vector<bool> shown(fCurves.fCurves.size());
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i] = IsCurveShown(int(i));
    return shown;
}

double TComparisonChart::FullWeight() const
{
    return DrawnMaxWeight(fCurves, ShownCurves());
}

QString TComparisonChart::EmptyText() const
{
    if (fCurves.fCurves.empty())
        return UiText(fCalculated ? 136 : ChartNotCalculatedText);
    if (!(FullWeight() > 0.0))
        return UiText(ChartNothingChosenText);
    return QString();
}

void TComparisonChart::UpdateAxes()
{
    const QString empty = EmptyText();
    fEmpty->setText(empty);
    fEmpty->setVisible(!empty.isEmpty());
    if (!empty.isEmpty()) {
        // No placeholder axes from 0 to 1: the words say why nothing is drawn.
        RemoveAxes();
        fWindow.reset();
        Consignment->setVisible(false);
        return;
    }

    const std::vector<bool> shown = ShownCurves();
    const double full = DrawnMaxWeight(fCurves, shown);
    const double limit = AxisTicks(full).back();
    if (fWindow && fWindow->first >= limit)
        fWindow.reset();
    if (fWindow)
        fWindow->second = std::min(fWindow->second, limit);
    const double from = fWindow ? fWindow->first : 0.0;
    const double to = fWindow ? fWindow->second : full;

    // as many weight labels as the plot's width holds: the view less the price labels
    const int steps = AxisStepsThatFit(to, View->width() - 100, font());
    QCategoryAxis *weight = fWindow ? MakeAmountAxisBetween(from, to, UnitText(21), Chart, steps)
                                    : MakeAmountAxis(full, UnitText(21), Chart, steps);
    ReplaceAxis(*Chart, fAxisX, weight, Qt::AlignBottom);
    fAxisX = weight;
    // the prices of what is drawn within the weights shown, a little room above
    double top = DrawnMaxTotal(fCurves, shown, from, to);
    if (!(top > 0.0))
        top = DrawnMaxTotal(fCurves, shown, 0.0, full);
    QCategoryAxis *price = MakeAmountAxis(top * 1.05, UnitText(22), Chart);
    ReplaceAxis(*Chart, fAxisY, price, Qt::AlignLeft);
    fAxisY = price;
    Consignment->setVisible(true);
}

bool TComparisonChart::IsCurveShown(int index) const
{
    return index >= 0 && index < OfferList->count() && OfferList->item(index)->checkState() == Qt::Checked;
}

void TComparisonChart::SetCurveShown(int index, bool shown)
{
    if (index < 0 || index >= int(fSeries.size()))
        return;
    {
        const QSignalBlocker quiet(OfferList);
        OfferList->item(index)->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
    // The lines of an offer are made when it is first drawn: a country served by a
    // thousand zones would otherwise keep the window busy for a second per calculation.
    if (shown && fSeries[size_t(index)].empty())
        MakeCurveSeries(size_t(index));
    for (QLineSeries *line : fSeries[size_t(index)])
        line->setVisible(shown);
    UpdateConsignmentPoints();
    UpdateAxes();
    UpdatePens();
}

void TComparisonChart::UpdateConsignmentPoints()
{
    if (!Consignment)
        return;
    QList<QPointF> points;
    for (size_t i = 0; i < fCurves.fCurves.size(); ++i)
        if (IsCurveShown(int(i)))
            points << QPointF(fCurves.fCurves[i].fChargeableWeight, fCurves.fCurves[i].fTotal);
    Consignment->replace(points);
}

void TComparisonChart::UpdatePens()
{
    // The offer current in the list stands out bold, the others step back; without a
    // drawn current offer every line is drawn alike.
    const int current = OfferList->currentRow();
    const bool marked = IsCurveShown(current);
    for (size_t i = 0; i < fSeries.size(); ++i) {
        QColor colour = CurveColour(i);
        const bool isCurrent = marked && int(i) == current;
        if (marked && !isCurrent)
            colour.setAlphaF(PaleAlpha);
        QPen pen(colour);
        pen.setWidthF(isCurrent ? CurrentLineWidth : LineWidth);
        for (QLineSeries *line : fSeries[i])
            line->setPen(pen);
    }
    if (!marked || !fAxisX || !fAxisY)
        return;
    // drawn last, so that it lies above the others; the points above it
    for (QLineSeries *line : fSeries[size_t(current)]) {
        Chart->removeSeries(line);
        Chart->addSeries(line);
        line->attachAxis(fAxisX);
        line->attachAxis(fAxisY);
    }
    Chart->removeSeries(Consignment);
    Chart->addSeries(Consignment);
    Consignment->attachAxis(fAxisX);
    Consignment->attachAxis(fAxisY);
}

void TComparisonChart::MarkOfferOfZone(qint32 zoneID)
{
    int row = -1;
    for (size_t i = 0; i < fCurves.fCurves.size() && row < 0; ++i)
        if (zoneID != 0 && fCurves.fCurves[i].fZoneID == zoneID)
            row = int(i);
    OfferList->setCurrentRow(row);
    if (row >= 0)
        OfferList->scrollToItem(OfferList->item(row));
}

std::optional<double> TComparisonChart::WeightAt(const QPoint &viewPosition) const
{
    if (!fAxisX)
        return std::nullopt;
    const QPointF at = Chart->mapFromScene(View->mapToScene(viewPosition));
    const QRectF plot = Chart->plotArea();
    if (plot.width() <= 0)
        return std::nullopt;
    const double share = std::clamp((at.x() - plot.left()) / plot.width(), 0.0, 1.0);
    return fAxisX->min() + share * (fAxisX->max() - fAxisX->min());
}

void TComparisonChart::ZoomAround(double centre, double factor)
{
    if (!fAxisX)
        return;
    const double limit = AxisTicks(FullWeight()).back();
    fWindow = ZoomedWindow(fAxisX->min(), fAxisX->max(), centre, factor, limit, NarrowestWeightWindow);
    UpdateAxes();
}

void TComparisonChart::ZoomTo(double from, double to)
{
    if (!fAxisX)
        return;
    if (from > to)
        std::swap(from, to);
    const double limit = AxisTicks(FullWeight()).back();
    from = std::clamp(from, 0.0, limit);
    to = std::clamp(to, 0.0, limit);
    // a window exactly as wide as asked: a zoom around its middle by the ratio
    const double width = fAxisX->max() - fAxisX->min();
    if (!(width > 0.0) || !(to > from))
        return;
    const double middle = (from + to) / 2;
    fWindow = ZoomedWindow(middle - width / 2, middle + width / 2, middle, (to - from) / width, limit,
                           NarrowestWeightWindow);
    UpdateAxes();
}

void TComparisonChart::ResetZoom()
{
    fWindow.reset();
    UpdateAxes();
}

bool TComparisonChart::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == View && event->type() == QEvent::Resize) {
        fEmpty->setGeometry(View->rect().adjusted(16, 16, -16, -16));
        // the weight labels that fit the new width
        if (fAxisX)
            UpdateAxes();
        return false;
    }
    if (watched != View->viewport() || !fAxisX)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const int notches = wheel->angleDelta().y();
        const std::optional<double> centre = WeightAt(wheel->position().toPoint());
        if (notches != 0 && centre)
            ZoomAround(*centre, std::pow(WheelZoom, notches / 120.0));
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF at = Chart->mapFromScene(View->mapToScene(mouse->position().toPoint()));
        if (mouse->button() == Qt::LeftButton && Chart->plotArea().contains(at))
            fDragFrom = mouse->position().toPoint().x();
        return false;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!fDragFrom || !(mouse->buttons() & Qt::LeftButton))
            return false;
        // the band spans the plot's height between the drag's two ends
        const QRect plot = View->mapFromScene(Chart->mapToScene(Chart->plotArea())).boundingRect();
        const int x = std::clamp(mouse->position().toPoint().x(), plot.left(), plot.right());
        fBand->setGeometry(QRect(QPoint(std::min(*fDragFrom, x), plot.top()),
                                 QPoint(std::max(*fDragFrom, x), plot.bottom())));
        fBand->setVisible(std::abs(x - *fDragFrom) >= LeastDrag);
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!fDragFrom || mouse->button() != Qt::LeftButton)
            return false;
        const int from = *std::exchange(fDragFrom, std::nullopt);
        fBand->hide();
        const int to = mouse->position().toPoint().x();
        if (std::abs(to - from) < LeastDrag)
            return false;
        const std::optional<double> a = WeightAt(QPoint(from, mouse->position().toPoint().y()));
        const std::optional<double> b = WeightAt(mouse->position().toPoint());
        if (a && b)
            ZoomTo(*a, *b);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        fDragFrom.reset();
        ResetZoom();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

QString TComparisonChart::HoverText(int index, double weight) const
{
    const TOfferCurve &curve = fCurves.fCurves[size_t(index)];
    QString text = curve.fLabel;
    for (const TStepSegment &band : curve.fSegments)
        if (weight > band.fFrom - 1e-9 && weight <= band.fTo + 1e-9) {
            text += u'\n' + UnitText(21) + QStringLiteral(": ") + FormatAmount(band.fTo) + u'\n' + UnitText(22) +
                    QStringLiteral(": ") + FormatAmount(band.fValue);
            break;
        }
    return text;
}

} // namespace tarvio
