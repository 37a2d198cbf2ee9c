#include "doc/picturecheck.h"

#include "ui/plaintext.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QMap>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include <optional>

namespace tarvio {

namespace {

// A chart title or label as shown: the library renders them as rich text.
QString Shown(const QString &text)
{
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The texts the chart has now: the titles and labels of its axes, its own title. None
// when an axis makes its labels itself: then they are not known here.
std::optional<QMap<QString, int>> ChartTexts(const QChart &chart)
{
    QMap<QString, int> texts;
    if (!chart.title().isEmpty())
        ++texts[Shown(chart.title())];
    for (QAbstractAxis *axis : chart.axes()) {
        if (!axis->isVisible())
            continue;
        if (!axis->titleText().isEmpty())
            ++texts[Shown(axis->titleText())];
        auto *category = qobject_cast<QCategoryAxis *>(axis);
        if (!category)
            return std::nullopt;
        for (const QString &label : category->categoriesLabels())
            ++texts[Shown(label)];
    }
    return texts;
}

void CheckChart(const QChartView &view, QStringList &problems)
{
    const QChart *chart = view.chart();
    if (!chart || !view.isVisible())
        return;
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical})
        if (chart->axes(orientation).size() > 1)
            problems << QStringLiteral("a chart has %1 %2 axes").arg(chart->axes(orientation).size())
                            .arg(orientation == Qt::Horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical"));
    // Every text the chart shows must belong to one of its axes as they are now, and no
    // more often than they have it; anything else is left over from axes taken away.
    std::optional<QMap<QString, int>> expected = ChartTexts(*chart);
    if (!expected || !view.scene())
        return;
    for (const QGraphicsItem *item : view.scene()->items()) {
        const auto *text = qgraphicsitem_cast<const QGraphicsTextItem *>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty())
            continue;
        const QString shown = text->toPlainText();
        if (--(*expected)[shown] < 0)
            problems << QStringLiteral("a chart shows \"%1\", which none of its axes has").arg(shown);
    }
}

// A list whose texts are cut ("Germ…"): a visible row whose text is wider than its column.
void CheckList(const QTreeWidget &list, QStringList &problems)
{
    if (!list.isVisible())
        return;
    const QFontMetrics metrics(list.font());
    const int margin = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
    const QRect shown = list.viewport()->rect();
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list.topLevelItem(i);
        if (!shown.intersects(list.visualItemRect(row)))
            continue;
        for (int c = 0; c < list.columnCount(); ++c) {
            if (list.isColumnHidden(c))
                continue;
            int room = list.columnWidth(c) - margin;
            if (c == 0 && list.rootIsDecorated())
                room -= list.indentation();
            if (!row->icon(c).isNull())
                room -= list.iconSize().width() + margin;
            if (metrics.horizontalAdvance(row->text(c)) > room)
                problems << QStringLiteral("the list cuts \"%1\"").arg(row->text(c));
        }
    }
}

} // namespace

QStringList PictureProblems(const QWidget &window, const QSize &defaultSize)
{
    QStringList problems;
    if (window.width() < defaultSize.width() || window.height() < defaultSize.height())
        problems << QStringLiteral("the window is %1 x %2, smaller than its %3 x %4 at start")
                        .arg(window.width()).arg(window.height()).arg(defaultSize.width()).arg(defaultSize.height());
    // the window itself may be the chart or the list
    QList<const QChartView *> charts(window.findChildren<const QChartView *>());
    if (const auto *chart = qobject_cast<const QChartView *>(&window))
        charts.prepend(chart);
    for (const QChartView *view : charts)
        CheckChart(*view, problems);
    QList<const QTreeWidget *> lists(window.findChildren<const QTreeWidget *>());
    if (const auto *list = qobject_cast<const QTreeWidget *>(&window))
        lists.prepend(list);
    for (const QTreeWidget *list : lists)
        CheckList(*list, problems);
    return problems;
}

void SettleWindows()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        // what waits for deleteLater: an event loop would take it away by itself
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace tarvio
