#include "calc/resultpage.h"

#include "calc/calcpage.h"
#include "calc/comparisonchart.h"
#include "calc/pricecurve.h"
#include "calc/quotedocument.h"
#include "calc/report.h"
#include "foundation/uitexts.h"
#include "shell/mainwindow.h"
#include "ui/guard.h"
#include "ui/quoteoutput.h"
#include "ui/treelist.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTextDocument>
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

    // The list above, the chart below; the commands for the whole list at the bottom.
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setChildrenCollapsible(false);
    CalcTable->setParent(Splitter);
    Splitter->addWidget(CalcTable);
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
        return [this, command] { Guard(&fForm, [&] { (this->*command)(); }); };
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
        if (CalcTable->topLevelItemCount() == 0)
            ComparisonChart->ShowCurves({});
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
    const TShipment shipment = fForm.CalcPage->Shipment();
    fConsignment = MakeQuoteConsignment(shipment, fForm.CalcPage->ComboBoxLand->currentText(),
                                        offers.empty() ? nullptr : offers.front().Data.get());
    CalcTable->setUpdatesEnabled(false);
    CalcTable->clear();
    for (TOffer &offer : offers)
        CalcTable->addTopLevelItem(new TOfferItem(std::move(offer)));
    CalcTable->setUpdatesEnabled(true);
    UpdateCommands();
    UpdateChart();
}

void TResultPage::UpdateChart()
{
    std::vector<TCurveInput> inputs;
    for (int i = 0; i < CalcTable->topLevelItemCount(); ++i) {
        const auto *row = dynamic_cast<const TOfferItem *>(CalcTable->topLevelItem(i));
        if (row && row->Data())
            inputs.push_back({row->Data(), OfferLabel(row->text(0), row->text(1), row->text(2))});
    }
    ComparisonChart->ShowCurves(ComputeComparisonCurves(fForm.ZConnection1, inputs, fConsignment.fWarenwert),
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
        rows.push_back({row->text(0), row->text(1), row->text(2),
                        ReadZoneLaufzeit(fForm.ZConnection1, row->Data()->fZoneID), row->Data()->fTotal});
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
    return BuildComparisonDocument(fConsignment, QuoteRows(), QDate::currentDate());
}

void TResultPage::PrintComparison()
{
    TQuoteOutput::Print(&fForm, *ComparisonDocument());
}

void TResultPage::SaveComparisonPdf()
{
    TQuoteOutput::SavePdf(&fForm, *ComparisonDocument(), QuoteFileName({UiText(128)}, QDate::currentDate()));
}

void TResultPage::ApplyLanguage()
{
    Button_Print->setText(DialogItemText(126));
    Button_Pdf->setText(DialogItemText(127));
    MenuItem_Copy->setText(MenuText(132));
    MenuItem_Print->setText(DialogMenuItemText(126));
    MenuItem_Pdf->setText(DialogMenuItemText(127));
    ComparisonChart->ApplyLanguage();
}

void TResultPage::SelectCheapestOffer()
{
    if (QTreeWidgetItem *cheapest = CalcTable->topLevelItem(0)) {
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
    TDialogReport report(&fForm);
    report.Fill(fForm.ZQuery1, *row->Data());
    report.SetQuote(fConsignment, {row->text(0), row->text(1), row->text(2)});
    ExecReport(report);
}

} // namespace tarvio
