#include "calc/resultpage.h"

#include "calc/report.h"
#include "foundation/uitexts.h"
#include "shell/mainwindow.h"
#include "ui/guard.h"
#include "ui/treelist.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tarvio {

namespace {

int gLiveOfferItems = 0;

// Grid lines between the cells of the offer list, so long rows stay easy to follow,
// and a light tint on the row under the pointer, which not every style draws. The list
// selects whole rows, so the view marks every cell of the hovered row.
class TGridLineDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if ((option.state & QStyle::State_MouseOver) && !(option.state & QStyle::State_Selected)) {
            const QColor base = option.palette.color(QPalette::Base);
            const QColor highlight = option.palette.color(QPalette::Highlight);
            const auto mix = [](float a, float b) { return 0.75f * a + 0.25f * b; };
            painter->fillRect(option.rect, QColor::fromRgbF(mix(base.redF(), highlight.redF()),
                                                            mix(base.greenF(), highlight.greenF()),
                                                            mix(base.blueF(), highlight.blueF())));
        }
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

} // namespace

TOfferItem::TOfferItem(TOffer &&offer)
    : QTreeWidgetItem(QStringList{offer.SpeditionName, offer.TarifName, offer.ZoneName, offer.TotalText},
                      UserType + 2),
      fData(std::move(offer.Data))
{
    setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    ++gLiveOfferItems;
}

TOfferItem::~TOfferItem()
{
    --gLiveOfferItems;
}

int TOfferItem::LiveCount()
{
    return gLiveOfferItems;
}

bool TOfferItem::operator<(const QTreeWidgetItem &other) const
{
    return CompareOfferTotals(text(3), other.text(3)) < 0;
}

TResultPage::TResultPage(TForm1 &form, QWidget *parent)
    : QWidget(parent), ExecReport([](TDialogReport &report) { report.exec(); }), fForm(form)
{
    auto *layout = new QVBoxLayout(this);
    CalcTable = new TTreeList(this);
    CalcTable->setColumnCount(4);
    // the names' headings come with the active language, the price's with the units
    CalcTable->setHeaderLabels({QString(), QString(), QString(), UnitText(22)});
    CalcTable->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    CalcTable->setSelectionMode(QAbstractItemView::SingleSelection);
    CalcTable->setSortingEnabled(false);
    CalcTable->setItemDelegate(new TGridLineDelegate(CalcTable));
    CalcTable->setMouseTracking(true); // the row under the pointer lights up
    CalcTable->viewport()->setAttribute(Qt::WA_Hover);
    CalcTable->header()->setStretchLastSection(false);
    CalcTable->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    CalcTable->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    CalcTable->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    CalcTable->header()->setSectionResizeMode(3, QHeaderView::Interactive);
    CalcTable->header()->resizeSection(3, 120);
    CalcTable->viewport()->installEventFilter(this);
    layout->addWidget(CalcTable);

    // Enter and a double click both ask the list to "edit": here that opens the report.
    connect(CalcTable, &TTreeList::editRequested, this, [this] { Guard(&fForm, [this] { CalcTableDblClick(); }); });
}

bool TResultPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CalcTable->viewport() && event->type() == QEvent::MouseButtonRelease)
        CalcTableClick(static_cast<QMouseEvent *>(event)->position().toPoint());
    return QWidget::eventFilter(watched, event);
}

void TResultPage::CalcTableClick(const QPoint &position)
{
    // A click beside the rows leaves no offer selected, so a double click there opens
    // no report of an offer the user did not point at.
    if (!CalcTable->itemAt(position))
        CalcTable->clearSelection();
}

void TResultPage::ShowOffers(std::vector<TOffer> offers)
{
    CalcTable->setUpdatesEnabled(false);
    CalcTable->clear();
    for (TOffer &offer : offers)
        CalcTable->addTopLevelItem(new TOfferItem(std::move(offer)));
    CalcTable->setUpdatesEnabled(true);
}

void TResultPage::CalcTableDblClick()
{
    const QList<QTreeWidgetItem *> selected = CalcTable->selectedItems();
    const auto *row = selected.isEmpty() ? nullptr : dynamic_cast<const TOfferItem *>(selected.first());
    if (!row || !row->Data())
        return;
    // Built, filled and released here whatever happens; a failing lookup shows its
    // message through the caller's guard and the report is never shown half-filled.
    TDialogReport report(&fForm);
    report.Fill(fForm.ZQuery1, *row->Data());
    ExecReport(report);
}

} // namespace tarvio
