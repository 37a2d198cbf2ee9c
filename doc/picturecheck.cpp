#include "doc/picturecheck.h"

#include "ui/plaintext.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QMap>
#include <QTextDocument>
#include <QTreeView>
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

// A list whose texts are cut ("Germ…"): a row in sight, at any depth of a tree, whose
// text is wider than its cell.
void CheckRows(const QTreeView &list, const QModelIndex &parent, QStringList &problems)
{
    const QAbstractItemModel *model = list.model();
    const QFontMetrics metrics(list.font());
    const int margin = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
    const QRect shown = list.viewport()->rect();
    // the pictures show small example lists; a long list is judged by its first rows
    const int rows = std::min(model->rowCount(parent), 500);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < model->columnCount(parent); ++c) {
            const QModelIndex index = model->index(r, c, parent);
            const QRect cell = list.visualRect(index);
            if (list.isColumnHidden(c) || !shown.intersects(cell))
                continue;
            int room = cell.width() - margin;
            if (!index.data(Qt::DecorationRole).isNull())
                room -= list.iconSize().isValid() ? list.iconSize().width() + margin
                                                  : list.style()->pixelMetric(QStyle::PM_SmallIconSize) + margin;
            const QString text = index.data(Qt::DisplayRole).toString();
            if (metrics.horizontalAdvance(text) > room)
                problems << QStringLiteral("the list cuts \"%1\"").arg(text);
        }
        const QModelIndex row = model->index(r, 0, parent);
        if (model->hasChildren(row) && list.isExpanded(row))
            CheckRows(list, row, problems);
    }
}

void CheckList(const QTreeView &list, QStringList &problems)
{
    if (list.isVisible() && list.model())
        CheckRows(list, QModelIndex(), problems);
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
    QList<const QTreeView *> lists(window.findChildren<const QTreeView *>());
    if (const auto *list = qobject_cast<const QTreeView *>(&window))
        lists.prepend(list);
    for (const QTreeView *list : lists)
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
