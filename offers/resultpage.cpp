#include "offers/resultpage.h"

#include "calc/pricecurve.h"
#include "foundation/globals.h"
#include "foundation/numbers.h"
#include "foundation/uitexts.h"
#include "offers/comparisonchart.h"
#include "offers/report.h"
#include "print/quotedocument.h"
#include "ui/guard.h"
#include "ui/plaintext.h"
#include "ui/quoteoutput.h"
#include "ui/treelist.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextDocument>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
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
    // Rows as high as the font plus a margin above and below, so that descenders keep
    // clear of the grid line under them whatever the font size.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + 2 * RowMargin));
        return size;
    }
    static constexpr int RowMargin = 3;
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

// The weight column shows the weight the price was looked up for, as the cost report
// and the quote service name it: a tariff that rounds up or prices each piece charges
// more than the bare greater of real and volumetric weight.
TOfferItem::TOfferItem(TOffer &&offer, const QString &laufzeit)
    : QTreeWidgetItem(QStringList{offer.SpeditionName, offer.TarifName, offer.ZoneName, laufzeit,
                                  offer.Data ? FormatAmount(offer.Data->fChargedWeight) : QString(), offer.TotalText},
                      UserType + 2),
      fData(std::move(offer.Data))
{
    setTextAlignment(OfferColWeight, Qt::AlignRight | Qt::AlignVCenter);
    setTextAlignment(OfferColPrice, Qt::AlignRight | Qt::AlignVCenter);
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
    const int column = treeWidget() ? treeWidget()->sortColumn() : int(OfferColPrice);
    if (column == OfferColPrice || column < 0)
        return CompareOfferTotals(text(OfferColPrice), other.text(OfferColPrice)) < 0;
    const auto *offer = dynamic_cast<const TOfferItem *>(&other);
    if (column == OfferColWeight && fData && offer && offer->fData)
        return fData->fChargedWeight < offer->fData->fChargedWeight;
    // "2 Tage" before "10 Tage", "alpha" beside "Alpha"
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(text(column), other.text(column)) < 0;
}

TResultPage::TResultPage(TQuery &query, QWidget *parent)
    : QWidget(parent), ExecReport([](TDialogReport &report) { report.exec(); }), fQuery(query)
{
    auto *layout = new QVBoxLayout(this);
    CalcTable = new TTreeList(this);
    CalcTable->setColumnCount(OfferColumnCount);
    // the names' headings come with the active language, the price's with the units
    CalcTable->setHeaderLabels(QStringList(OfferColumnCount, QString()));
    CalcTable->headerItem()->setTextAlignment(OfferColWeight, Qt::AlignRight | Qt::AlignVCenter);
    CalcTable->headerItem()->setTextAlignment(OfferColPrice, Qt::AlignRight | Qt::AlignVCenter);
    CalcTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // New rows keep the calculation's order; a click on a column title sorts.
    CalcTable->setSortingEnabled(false);
    CalcTable->header()->setSectionsClickable(true);
    CalcTable->header()->setSortIndicatorShown(true);
    CalcTable->header()->setSortIndicator(fSortColumn, fSortOrder);
    connect(CalcTable->header(), &QHeaderView::sectionClicked, this, &TResultPage::SortByColumn);
    CalcTable->setItemDelegate(new TGridLineDelegate(CalcTable));
    CalcTable->setMouseTracking(true); // the row under the pointer lights up
    CalcTable->viewport()->setAttribute(Qt::WA_Hover);
    CalcTable->header()->setStretchLastSection(false);
    for (int c : {OfferColSpedition, OfferColTarif, OfferColZone, OfferColLaufzeit})
        CalcTable->header()->setSectionResizeMode(c, QHeaderView::Stretch);
    CalcTable->header()->setSectionResizeMode(OfferColWeight, QHeaderView::ResizeToContents);
    CalcTable->header()->setSectionResizeMode(OfferColPrice, QHeaderView::Interactive);
    CalcTable->header()->resizeSection(OfferColPrice, 120);
    CalcTable->viewport()->installEventFilter(this);

    // The list above, the chart below; the commands for the whole list at the bottom.
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setChildrenCollapsible(false);
    // Above the list what the calculation left out of the entry; below it the zones
    // that gave no offer, closed until asked for.
    auto *listPane = new QWidget(Splitter);
    auto *listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    Label_Lines = PlainLabel(listPane);
    Label_Lines->setWordWrap(true);
    Label_Lines->hide();
    listLayout->addWidget(Label_Lines);
    CalcTable->setParent(listPane);
    listLayout->addWidget(CalcTable, 2);
    Button_NotOffered = new QToolButton(listPane);
    Button_NotOffered->setCheckable(true);
    Button_NotOffered->setAutoRaise(true);
    Button_NotOffered->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Button_NotOffered->setArrowType(Qt::RightArrow);
    Button_NotOffered->hide();
    connect(Button_NotOffered, &QToolButton::toggled, this, &TResultPage::ShowNotOfferedList);
    listLayout->addWidget(Button_NotOffered);
    NotOfferedTable = new QTreeWidget(listPane);
    NotOfferedTable->setColumnCount(4);
    NotOfferedTable->setRootIsDecorated(false);
    NotOfferedTable->setAlternatingRowColors(true);
    NotOfferedTable->setSelectionMode(QAbstractItemView::SingleSelection);
    NotOfferedTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    NotOfferedTable->header()->setStretchLastSection(true);
    NotOfferedTable->hide();
    listLayout->addWidget(NotOfferedTable, 1);
    Splitter->addWidget(listPane);
    ComparisonChart = new TComparisonChart(Splitter);
    Splitter->addWidget(ComparisonChart);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 1);
    layout->addWidget(Splitter, 1);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    Button_Print = new QPushButton(this);
    Button_Pdf = new QPushButton(this);
    buttons->addWidget(Button_Print);
    buttons->addWidget(Button_Pdf);
    layout->addLayout(buttons);

    auto guarded = [this](void (TResultPage::*command)()) {
        return [this, command] { Guard(window(), [&] { (this->*command)(); }); };
    };
    PopupMenu_Offers = new QMenu(this);
    MenuItem_Copy = PopupMenu_Offers->addAction(QString());
    MenuItem_Copy->setShortcut(QKeySequence::Copy);
    MenuItem_Copy->setShortcutContext(Qt::WidgetShortcut);
    CalcTable->addAction(MenuItem_Copy); // Ctrl+C while the list has the keyboard
    PopupMenu_Offers->addSeparator();
    MenuItem_Print = PopupMenu_Offers->addAction(QString());
    MenuItem_Pdf = PopupMenu_Offers->addAction(QString());
    connect(MenuItem_Copy, &QAction::triggered, this, guarded(&TResultPage::CopyOfferList));
    connect(MenuItem_Print, &QAction::triggered, this, guarded(&TResultPage::PrintComparison));
    connect(MenuItem_Pdf, &QAction::triggered, this, guarded(&TResultPage::SaveComparisonPdf));
    connect(Button_Print, &QPushButton::clicked, this, guarded(&TResultPage::PrintComparison));
    connect(Button_Pdf, &QPushButton::clicked, this, guarded(&TResultPage::SaveComparisonPdf));
    CalcTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(CalcTable, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        UpdateCommands();
        PopupMenu_Offers->popup(CalcTable->viewport()->mapToGlobal(pos));
    });
    // "Leeren" empties the list from the calculation page: the chart follows.
    // The chart is the connection's context: while the page is taken down, the list may
    // still report its clearing after the chart is gone.
    connect(CalcTable->model(), &QAbstractItemModel::modelReset, ComparisonChart, [this] {
        if (CalcTable->topLevelItemCount() == 0) {
            ComparisonChart->ShowCurves({});
            // "Leeren": nothing left out of an entry that is gone
            fConsignment.fSkipped.clear();
            fNotOffered.clear();
            ShowLeftOut();
        }
        UpdateCommands();
    });
    ApplyLanguage();
    UpdateCommands();

    // The offer current in the list stands out in the chart.
    connect(CalcTable, &QTreeWidget::currentItemChanged, ComparisonChart, [this](QTreeWidgetItem *current) {
        const auto *row = dynamic_cast<const TOfferItem *>(current);
        ComparisonChart->MarkOfferOfZone(row && row->Data() ? row->Data()->fZoneID : 0);
    });

    // Enter and a double click both ask the list to "edit": here that opens the report.
    connect(CalcTable, &TTreeList::editRequested, this, [this] { Guard(window(), [this] { CalcTableDblClick(); }); });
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

void TResultPage::ShowResult(TCalcResult result, const TShipment &shipment, const QString &country)
{
    CalcTable->setUpdatesEnabled(false);
    CalcTable->clear();
    fConsignment = MakeQuoteConsignment(shipment, country, result);
    fNotOffered = std::move(result.fNotOffered);
    for (TOffer &offer : result.fOffers) {
        const QString laufzeit = offer.Data ? ReadZoneLaufzeit(fQuery.connection(), offer.Data->fZoneID) : QString();
        CalcTable->addTopLevelItem(new TOfferItem(std::move(offer), laufzeit));
    }
    // The calculation's order is cheapest first; another order the user chose stays.
    if (fSortColumn != OfferColPrice || fSortOrder != Qt::AscendingOrder)
        CalcTable->sortItems(fSortColumn, fSortOrder);
    CalcTable->setUpdatesEnabled(true);
    ShowLeftOut();
    // with no offer at all, the reasons are the answer
    if (CalcTable->topLevelItemCount() == 0 && !fNotOffered.empty())
        ShowNotOfferedList(true);
    UpdateCommands();
    UpdateChart();
}

void TResultPage::ClearOffers()
{
    CalcTable->clear();
}

void TResultPage::SortByColumn(int column)
{
    fSortOrder = column == fSortColumn && fSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    fSortColumn = column;
    CalcTable->sortItems(fSortColumn, fSortOrder);
}

void TResultPage::ShowLeftOut()
{
    const QString summary =
        LinesUsedSummary(int(fConsignment.fLines.size()), fConsignment.fFilledLines, fConsignment.fSkipped);
    Label_Lines->setText(summary);
    Label_Lines->setVisible(!summary.isEmpty());

    NotOfferedTable->setHeaderLabels({UiText(35), UiText(36), UiText(37), UiText(321)});
    NotOfferedTable->clear();
    for (const TNotOffered &zone : fNotOffered) {
        const QString reason = NotOfferedReasonText(zone);
        auto *row = new QTreeWidgetItem(QStringList{zone.SpeditionName, zone.TarifName, zone.ZoneName, reason});
        row->setToolTip(3, PlainToolTip(reason)); // in full where the column cuts it
        NotOfferedTable->addTopLevelItem(row);
    }
    for (int c = 0; c < 3; ++c)
        NotOfferedTable->resizeColumnToContents(c);
    Button_NotOffered->setText(FillTemplate(UiText(320), QString::number(fNotOffered.size())));
    Button_NotOffered->setVisible(!fNotOffered.empty());
    NotOfferedTable->setVisible(!fNotOffered.empty() && Button_NotOffered->isChecked());
}

void TResultPage::ShowNotOfferedList(bool open)
{
    {
        const QSignalBlocker quiet(Button_NotOffered);
        Button_NotOffered->setChecked(open);
    }
    Button_NotOffered->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    NotOfferedTable->setVisible(open && !fNotOffered.empty());
}

void TResultPage::UpdateChart()
{
    std::vector<TCurveInput> inputs;
    for (int i = 0; i < CalcTable->topLevelItemCount(); ++i) {
        const auto *row = dynamic_cast<const TOfferItem *>(CalcTable->topLevelItem(i));
        if (row && row->Data())
            inputs.push_back({row->Data(), OfferLabel(row->text(0), row->text(1), row->text(2))});
    }
    ComparisonChart->ShowCurves(ComputeComparisonCurves(fQuery.connection(), inputs, fConsignment.fWarenwert),
                                /*calculated=*/true);
}

void TResultPage::UpdateCommands()
{
    // The list can be copied and printed once a calculation has run, also without an
    // offer: the page then says so.
    const bool any = CalcTable->topLevelItemCount() > 0;
    MenuItem_Copy->setEnabled(any);
}

std::vector<TQuoteListRow> TResultPage::QuoteRows() const
{
    std::vector<TQuoteListRow> rows;
    for (int i = 0; i < CalcTable->topLevelItemCount(); ++i) {
        const auto *row = dynamic_cast<const TOfferItem *>(CalcTable->topLevelItem(i));
        if (!row || !row->Data())
            continue;
        rows.push_back({row->text(OfferColSpedition), row->text(OfferColTarif), row->text(OfferColZone),
                        row->text(OfferColLaufzeit), row->Data()->fTotal});
    }
    return rows;
}

QString TResultPage::OfferTableText() const
{
    return OfferListTable(QuoteRows());
}

void TResultPage::CopyOfferList()
{
    if (CalcTable->topLevelItemCount() == 0)
        return;
    QApplication::clipboard()->setText(OfferTableText());
}

std::unique_ptr<QTextDocument> TResultPage::ComparisonDocument() const
{
    return BuildComparisonDocument(fConsignment, QuoteRows(), TQuoteOutput::CurrentHeader());
}

void TResultPage::PrintComparison()
{
    if (TQuoteOutput::AskQuoteDetails(window(), false))
        TQuoteOutput::Print(window(), *ComparisonDocument());
}

void TResultPage::SaveComparisonPdf()
{
    if (TQuoteOutput::AskQuoteDetails(window(), false))
        TQuoteOutput::SavePdf(window(), *ComparisonDocument(), QuoteFileName({UiText(128)}, QDate::currentDate()));
}

void TResultPage::ApplyLanguage()
{
    Button_Print->setText(DialogItemText(126));
    Button_Pdf->setText(DialogItemText(127));
    MenuItem_Copy->setText(MenuText(132));
    MenuItem_Print->setText(DialogMenuItemText(126));
    MenuItem_Pdf->setText(DialogMenuItemText(127));
    ComparisonChart->ApplyLanguage();
    CalcTable->headerItem()->setText(OfferColLaufzeit, UiText(66));
    RefreshUnitHeaders();
    ShowLeftOut();
}

void TResultPage::RefreshUnitHeaders()
{
    CalcTable->headerItem()->setText(OfferColWeight, FillTemplate(UiText(322), UnitWeight));
    CalcTable->headerItem()->setText(OfferColPrice, UnitText(22));
}

void TResultPage::SelectCheapestOffer()
{
    // the first row, unless the user sorted the list by another column
    QTreeWidgetItem *cheapest = nullptr;
    for (int i = 0; i < CalcTable->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = CalcTable->topLevelItem(i);
        if (!cheapest || CompareOfferTotals(item->text(OfferColPrice), cheapest->text(OfferColPrice)) < 0)
            cheapest = item;
    }
    if (cheapest) {
        CalcTable->setCurrentItem(cheapest);
        CalcTable->scrollToItem(cheapest);
    }
}

void TResultPage::CalcTableDblClick()
{
    const QList<QTreeWidgetItem *> selected = CalcTable->selectedItems();
    const auto *row = selected.isEmpty() ? nullptr : dynamic_cast<const TOfferItem *>(selected.first());
    if (!row || !row->Data())
        return;
    // Built, filled and released here whatever happens; a failing lookup shows its
    // message through the caller's guard and the report is never shown half-filled.
    TDialogReport report(window());
    report.Fill(fQuery, *row->Data());
    report.SetQuote(fConsignment, {row->text(OfferColSpedition), row->text(OfferColTarif), row->text(OfferColZone)});
    ExecReport(report);
}

} // namespace tarvio
