#include "calc/comparisonchart.h"

#include "foundation/numbers.h"
#include "foundation/uitexts.h"
#include "ui/chartaxis.h"
#include "ui/plaintext.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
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

QIcon Swatch(const QColor &colour)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

} // namespace

TComparisonChart::TComparisonChart(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *side = new QWidget(this);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    fListTitle = new QLabel(side);
    fListTitle->setTextFormat(Qt::PlainText);
    OfferList = new QListWidget(side);
    OfferList->setSelectionMode(QAbstractItemView::SingleSelection);
    fListTitle->setBuddy(OfferList);
    sideLayout->addWidget(fListTitle);
    sideLayout->addWidget(OfferList, 1);
    side->setMaximumWidth(280);

    Chart = new QChart();
    Chart->legend()->setAlignment(Qt::AlignBottom);
    Chart->setMargins(QMargins(4, 4, 28, 4)); // room for the last weight label
    View = new QChartView(Chart, this);
    View->setRenderHint(QPainter::Antialiasing);
    View->setMinimumSize(300, 200);

    layout->addWidget(side);
    layout->addWidget(View, 1);

    connect(OfferList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int index = OfferList->row(item);
        if (index >= 0 && index < int(fSeries.size()))
            SetCurveShown(index, item->checkState() == Qt::Checked);
    });
    ApplyLanguage();
    ShowCurves({});
}

void TComparisonChart::ApplyLanguage()
{
    fListTitle->setText(UiText(137));
}

void TComparisonChart::ShowCurves(TComparisonCurves curves)
{
    fCurves = std::move(curves);
    Chart->removeAllSeries();
    for (QAbstractAxis *axis : Chart->axes()) {
        Chart->removeAxis(axis);
        delete axis;
    }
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
    // The weight axis spans every offer; the price axis follows the drawn ones (see
    // UpdatePriceAxis), so a thousand offers do not press the eight cheapest flat.
    fAxisX = MakeAmountAxis(fCurves.fMaxWeight, UnitText(21), Chart);
    fPriceAxisTop = PriceAxisTop();
    fAxisY = MakeAmountAxis(fPriceAxisTop, UnitText(22), Chart);
    Chart->addAxis(fAxisX, Qt::AlignBottom);
    Chart->addAxis(fAxisY, Qt::AlignLeft);

    Consignment = new QScatterSeries(Chart);
    Consignment->setName(PlainChartText(UiText(129)));
    Consignment->setMarkerSize(9);
    Consignment->setColor(Qt::black);
    Consignment->setBorderColor(Qt::white);
    Chart->addSeries(Consignment);
    Consignment->attachAxis(fAxisX);
    Consignment->attachAxis(fAxisY);

    // the others stay undrawn until the list switches them on
    for (size_t i = 0; i < std::min(fSeries.size(), size_t(ComparisonInitiallyShown)); ++i)
        SetCurveShown(int(i), true);
    Consignment->setVisible(!fSeries.empty());
}

void TComparisonChart::MakeCurveSeries(size_t index)
{
    const TOfferCurve &curve = fCurves.fCurves[index];
    const QColor colour = CurveColour(index);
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
        QPen pen(colour);
        pen.setWidthF(2.0);
        line->setPen(pen);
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
        line->attachAxis(fAxisX);
        line->attachAxis(fAxisY);
        lines.push_back(line);
    }
    // the consignment's points stay on top of every line
    Chart->removeSeries(Consignment);
    Chart->addSeries(Consignment);
    Consignment->attachAxis(fAxisX);
    Consignment->attachAxis(fAxisY);
}

double TComparisonChart::PriceAxisTop() const
{
    // a little above the highest total of the curves the list has checked
    double top = 0.0;
    for (size_t i = 0; i < fCurves.fCurves.size(); ++i) {
        if (!IsCurveShown(int(i)))
            continue;
        const TOfferCurve &curve = fCurves.fCurves[i];
        for (const TStepSegment &band : curve.fSegments)
            top = std::max(top, band.fValue);
        top = std::max(top, curve.fTotal);
    }
    return top * 1.05;
}

void TComparisonChart::UpdatePriceAxis()
{
    const double top = PriceAxisTop();
    // with nothing drawn the axis stays as it was
    if (!fAxisY || top <= 0.0 || top == fPriceAxisTop)
        return;
    fPriceAxisTop = top;
    QCategoryAxis *fresh = MakeAmountAxis(top, UnitText(22), Chart);
    ReplaceAxis(*Chart, fAxisY, fresh, Qt::AlignLeft);
    fAxisY = fresh;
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
    // One legend entry per offer: the line after a gap repeats no name.
    bool first = true;
    for (QLineSeries *line : fSeries[size_t(index)]) {
        line->setVisible(shown);
        for (QLegendMarker *marker : Chart->legend()->markers(line))
            marker->setVisible(shown && first);
        first = false;
    }
    UpdateConsignmentPoints();
    UpdatePriceAxis();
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
