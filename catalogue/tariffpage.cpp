#include "catalogue/tariffpage.h"

#include "catalogue/catalogueicons.h"
#include "catalogue/ratecardcommands.h"
#include "catalogue/zonechart.h"
#include "foundation/globals.h"
#include "foundation/numbers.h"
#include "foundation/uitexts.h"
#include "ratedb/catalogue.h"
#include "ratedb/query.h"
#include "ratedb/schema.h"
#include "ui/guard.h"
#include "ui/plaintext.h"
#include "ui/pricelist.h"
#include "ui/treelist.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvio {

namespace {

constexpr int TreeWidth = 233;
constexpr int PathStripHeight = 41;
constexpr int PathMargin = 7;
constexpr int PriceRowHeight = 20;

const QString PathSeparator = QStringLiteral(" > ");

TCatalogueIcon NodeIcon(TTagKind kind)
{
    switch (kind) {
    case TTagKind::Spedition:
        return TCatalogueIcon::Spedition;
    case TTagKind::Tarif:
        return TCatalogueIcon::Tarif;
    default:
        return TCatalogueIcon::Zone;
    }
}

// The path of the selected node: bold, wrapped onto as many lines as the strip holds,
// the last of them ending in an ellipsis when the path is longer still. The whole path
// stays the label's text (the price export names its file after it) and its tooltip.
class TPathLabel final : public QLabel {
public:
    explicit TPathLabel(QWidget *parent) : QLabel(parent)
    {
        QFont f = font();
        f.setBold(true);
        setFont(f);
        // carrier, tariff and zone names are shown as they are stored, never as markup
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setContentsMargins(PathMargin, 0, PathMargin, 0);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    QSize minimumSizeHint() const override { return QSize(0, fontMetrics().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QRect area = contentsRect();
        if (text().isEmpty() || area.width() <= 0)
            return;
        const QFontMetrics metrics(font());
        const int lineHeight = metrics.lineSpacing();
        const int maxLines = std::max(1, area.height() / lineHeight);

        QTextLayout layout(text(), font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(area.width());
            if (lines.size() == maxLines - 1) {
                // the last line that fits takes the rest, cut off with an ellipsis
                lines << metrics.elidedText(text().mid(line.textStart()), Qt::ElideRight, area.width());
                break;
            }
            lines << text().mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();

        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        int y = area.top() + (area.height() - int(lines.size()) * lineHeight) / 2;
        for (const QString &line : std::as_const(lines)) {
            p.drawText(QRect(area.left(), y, area.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += lineHeight;
        }
    }
};

// Rows 20 pixels high with a vertical line after each column, like a ledger.
class TPriceDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(PriceRowHeight);
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
};

} // namespace

TTariffPage::TTariffPage(TQuery &query, QWidget *parent) : QWidget(parent), fQuery(query)
{
    auto *layout = new QVBoxLayout(this);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setChildrenCollapsible(false);
    BuildTree();
    BuildPriceArea();
    layout->addWidget(Splitter1);
    BuildMenus();
    ConnectCommands();
    ApplyChartLanguage();
    // no zone is selected yet, so the price list offers no menu
    PriceTable->setContextMenuPolicy(Qt::PreventContextMenu);
}

void TTariffPage::BuildTree()
{
    TreeView1 = new QTreeWidget(Splitter1);
    TreeView1->setColumnCount(1);
    TreeView1->setHeaderHidden(true);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setExpandsOnDoubleClick(false); // a double click edits, like Enter
    TreeView1->setUniformRowHeights(true);
    TreeView1->setAllColumnsShowFocus(true);
    TreeView1->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Each level keeps the locale's alphabetical order; a node added or renamed moves
    // to its place by itself.
    TreeView1->header()->setSortIndicator(0, Qt::AscendingOrder);
    TreeView1->setSortingEnabled(true);
    TreeView1->installEventFilter(this);
    TreeView1->viewport()->installEventFilter(this);
}

void TTariffPage::BuildPriceArea()
{
    auto *right = new QWidget(Splitter1);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    ElLabel_STZ = new TPathLabel(right);
    ElLabel_STZ->setFixedHeight(PathStripHeight);
    PriceTable = new TPriceList(right);
    PriceTable->setItemDelegate(new TPriceDelegate(PriceTable));
    // Weight and price share the list's width, so the price stays next to its weight
    // however wide the list grows.
    PriceTable->header()->setSectionResizeMode(QHeaderView::Stretch);
    // The path strip holds the switch of the price chart at its right end; the chart
    // stands beside the list, sharing its width by a splitter.
    auto *strip = new QHBoxLayout();
    strip->setContentsMargins(0, 0, PathMargin, 0);
    strip->addWidget(ElLabel_STZ, 1);
    CheckBox_Chart = new QCheckBox(right);
    CheckBox_Chart->setChecked(true);
    strip->addWidget(CheckBox_Chart);
    PriceSplitter = new QSplitter(Qt::Horizontal, right);
    PriceSplitter->setChildrenCollapsible(false);
    PriceTable->setParent(PriceSplitter);
    PriceSplitter->addWidget(PriceTable);
    ZoneChart = new TZoneChart(PriceSplitter);
    PriceSplitter->addWidget(ZoneChart);
    PriceSplitter->setStretchFactor(0, 0);
    PriceSplitter->setStretchFactor(1, 1);
    PriceSplitter->setSizes({300, 400});
    LabelContinuation = PlainLabel(right);
    LabelContinuation->setContentsMargins(PathMargin, 2, PathMargin, 2);
    LabelContinuation->hide();
    rightLayout->addLayout(strip);
    rightLayout->addWidget(PriceSplitter, 1);
    rightLayout->addWidget(LabelContinuation);

    Splitter1->addWidget(TreeView1);
    Splitter1->addWidget(right);
    // a wider window gives the tree a third of the gain, for long names and deep levels
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 2);
    Splitter1->setSizes({TreeWidth, 500});
}

void TTariffPage::BuildMenus()
{
    const QIcon newIcon = CatalogueIcon(TCatalogueIcon::New);
    const QIcon editIcon = CatalogueIcon(TCatalogueIcon::Edit);
    const QIcon deleteIcon = CatalogueIcon(TCatalogueIcon::Delete);
    PopupMenu_Spedition = new QMenu(this);
    MenuItem_SpeditionInsert = PopupMenu_Spedition->addAction(newIcon, DialogMenuItemText(38));
    MenuItem_SpeditionUpdate = PopupMenu_Spedition->addAction(editIcon, DialogMenuItemText(39));
    MenuItem_SpeditionDelete = PopupMenu_Spedition->addAction(deleteIcon, MenuText(40));
    PopupMenu_Spedition->addSeparator();
    MenuItem_SpeditionTarifInsert = PopupMenu_Spedition->addAction(DialogMenuItemText(41));

    PopupMenu_Tarif = new QMenu(this);
    // Until a language is active the item reads like its twin in the carrier menu; the
    // relabelling gives it the tariff menu's own text.
    MenuItem_TarifInsert = PopupMenu_Tarif->addAction(newIcon, DialogMenuItemText(41));
    MenuItem_TarifUpdate = PopupMenu_Tarif->addAction(editIcon, DialogMenuItemText(42));
    MenuItem_TarifDelete = PopupMenu_Tarif->addAction(deleteIcon, MenuText(43));
    PopupMenu_Tarif->addSeparator();
    MenuItem_TarifZoneInsert = PopupMenu_Tarif->addAction(DialogMenuItemText(44));

    PopupMenu_Zone = new QMenu(this);
    MenuItem_ZoneInsert = PopupMenu_Zone->addAction(newIcon, DialogMenuItemText(44));
    MenuItem_ZoneUpdate = PopupMenu_Zone->addAction(editIcon, DialogMenuItemText(45));
    MenuItem_ZoneDelete = PopupMenu_Zone->addAction(deleteIcon, MenuText(46));

    // the price list's menu gets its entries from the commands installed on the page
    PopupMenu_Preis = new QMenu(this);
}

void TTariffPage::ApplyLanguage()
{
    MenuItem_SpeditionInsert->setText(DialogMenuItemText(38));
    MenuItem_SpeditionUpdate->setText(DialogMenuItemText(39));
    MenuItem_SpeditionDelete->setText(MenuText(40));
    MenuItem_SpeditionTarifInsert->setText(DialogMenuItemText(41));
    MenuItem_TarifInsert->setText(DialogMenuItemText(41, TTextPlace::TariffMenu));
    MenuItem_TarifUpdate->setText(DialogMenuItemText(42));
    MenuItem_TarifDelete->setText(MenuText(43));
    MenuItem_TarifZoneInsert->setText(DialogMenuItemText(44));
    MenuItem_ZoneInsert->setText(DialogMenuItemText(44));
    MenuItem_ZoneUpdate->setText(DialogMenuItemText(45));
    MenuItem_ZoneDelete->setText(MenuText(46));
    if (TRateCardCommands *cards = TRateCardCommands::Of(*this))
        cards->ApplyLanguage();
}

void TTariffPage::ConnectCommands()
{
    using TFlow = void (TTariffPage::*)(TEditAction, std::optional<ItemTag>, int);
    auto onSelected = [this](QAction *item, TTagKind kind, TFlow flow, TEditAction action) {
        connect(item, &QAction::triggered, this, [this, kind, flow, action] { RunOnSelected(kind, flow, action); });
    };
    auto onInsert = [this](QAction *item, TFlow flow) {
        connect(item, &QAction::triggered, this, [this, flow] { RunInsert(flow); });
    };
    onInsert(MenuItem_SpeditionInsert, &TTariffPage::EditSpedition);
    onSelected(MenuItem_SpeditionUpdate, TTagKind::Spedition, &TTariffPage::EditSpedition, TEditAction::Update);
    onSelected(MenuItem_SpeditionDelete, TTagKind::Spedition, &TTariffPage::EditSpedition, TEditAction::Delete);
    onInsert(MenuItem_SpeditionTarifInsert, &TTariffPage::EditTarif);
    onInsert(MenuItem_TarifInsert, &TTariffPage::EditTarif);
    onSelected(MenuItem_TarifUpdate, TTagKind::Tarif, &TTariffPage::EditTarif, TEditAction::Update);
    onSelected(MenuItem_TarifDelete, TTagKind::Tarif, &TTariffPage::EditTarif, TEditAction::Delete);
    onInsert(MenuItem_TarifZoneInsert, &TTariffPage::EditZone);
    onInsert(MenuItem_ZoneInsert, &TTariffPage::EditZone);
    onSelected(MenuItem_ZoneUpdate, TTagKind::Zone, &TTariffPage::EditZone, TEditAction::Update);
    onSelected(MenuItem_ZoneDelete, TTagKind::Zone, &TTariffPage::EditZone, TEditAction::Delete);

    connect(TreeView1, &QTreeWidget::itemSelectionChanged, this,
            [this] { Guard(window(), [this] { TreeView1Change(SelectedNode()); }); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this,
            [this] { Guard(window(), [this] { TreeView1DblClick(); }); });

    auto *cards = new TRateCardCommands(fQuery.connection(), *this);
    connect(cards, &TRateCardCommands::countriesChanged, this, &TTariffPage::countriesChanged);

    connect(this, &TTariffPage::priceListUpdated, this, &TTariffPage::RefreshZoneChart);
    // the chart as context: the list may report its clearing while the page is taken down
    connect(PriceTable, &TPriceList::itemSelectionChanged, ZoneChart, [this] { MarkSelectedPrices(); });
    connect(CheckBox_Chart, &QCheckBox::toggled, this, [this](bool on) {
        ZoneChart->setVisible(on);
        RefreshZoneChart();
    });
}

bool TTariffPage::MayWrite() const
{
    return !WritingAllowed || WritingAllowed();
}

QString TTariffPage::PricePath() const
{
    return ElLabel_STZ->text();
}

void TTariffPage::OnPriceListUpdated(QObject *context, std::function<void()> slot)
{
    connect(this, &TTariffPage::priceListUpdated, context, std::move(slot));
}

void TTariffPage::RunOnSelected(TTagKind kind, void (TTariffPage::*flow)(TEditAction, std::optional<ItemTag>, int),
                                TEditAction action)
{
    const std::optional<ItemTag> tag = SelectedTag();
    if (!tag || tag->Kind != kind)
        return;
    Guard(window(), [&] { (this->*flow)(action, tag, 0); });
}

void TTariffPage::RunInsert(void (TTariffPage::*flow)(TEditAction, std::optional<ItemTag>, int))
{
    Guard(window(), [&] { (this->*flow)(TEditAction::Insert, std::nullopt, 0); });
}

QTreeWidgetItem *TTariffPage::SelectedNode() const
{
    // The view makes a node current without selecting it when it gets the focus; only
    // a selected node counts.
    QTreeWidgetItem *current = TreeView1->currentItem();
    if (current && current->isSelected())
        return current;
    const QList<QTreeWidgetItem *> selected = TreeView1->selectedItems();
    return selected.isEmpty() ? nullptr : selected.constFirst();
}

std::optional<ItemTag> TTariffPage::SelectedTag() const
{
    if (const ItemTag *tag = TagOf(SelectedNode()))
        return *tag;
    return std::nullopt;
}

qint32 TTariffPage::SelectedZoneID() const
{
    const std::optional<ItemTag> tag = SelectedTag();
    return tag && tag->Kind == TTagKind::Zone ? tag->ID : -1;
}

QTreeWidgetItem *TTariffPage::FindParentNode(TTagKind kind) const
{
    for (QTreeWidgetItem *node = SelectedNode(); node; node = node->parent()) {
        const ItemTag *tag = TagOf(node);
        if (!tag)
            return nullptr;
        if (tag->Kind == kind)
            return node;
    }
    return nullptr;
}

QTreeWidgetItem *TTariffPage::AddNode(QTreeWidgetItem *parent, const QString &text, const ItemTag &tag)
{
    auto *node = new TTaggedItem(tag.Kind, tag.ID);
    node->setText(0, text);
    node->setIcon(0, CatalogueIcon(NodeIcon(tag.Kind)));
    // Put it where the order wants it at once (after nodes of the same name), so that
    // nothing needs sorting afterwards.
    const int count = parent ? parent->childCount() : TreeView1->topLevelItemCount();
    int low = 0, high = count;
    while (low < high) {
        const int middle = (low + high) / 2;
        const QTreeWidgetItem *sibling = parent ? parent->child(middle) : TreeView1->topLevelItem(middle);
        if (CollatedLess(text, sibling->text(0)))
            high = middle;
        else
            low = middle + 1;
    }
    if (parent)
        parent->insertChild(low, node);
    else
        TreeView1->insertTopLevelItem(low, node);
    TreeView1->setCurrentItem(node);
    TreeView1->scrollToItem(node);
    return node;
}

void TTariffPage::SetSelectedNodeText(const QString &text)
{
    if (QTreeWidgetItem *node = SelectedNode()) {
        node->setText(0, text);
        TreeView1->scrollToItem(node);
        // the path shows the new name too; the prices stay what they are
        ShowPath(node);
    }
}

void TTariffPage::UpdateTariffTree()
{
    TreeView1->setUpdatesEnabled(false);
    // One sort at the end instead of one per node: the database's order is not the
    // locale's anyway.
    TreeView1->setSortingEnabled(false);
    const auto resume = qScopeGuard([this] {
        TreeView1->setSortingEnabled(true);
        TreeView1->setUpdatesEnabled(true);
    });
    TreeView1->clear();
    TreeView1Change(nullptr);

    auto makeNodes = [](TTagKind kind, const QList<TCatalogueNode> &records) {
        QList<QTreeWidgetItem *> nodes;
        nodes.reserve(records.size());
        const QIcon icon = CatalogueIcon(NodeIcon(kind));
        for (const TCatalogueNode &record : records) {
            auto *node = new TTaggedItem(kind, record.ID);
            node->setText(0, record.Name);
            node->setIcon(0, icon);
            nodes.append(node);
        }
        return nodes;
    };

    TreeView1->addTopLevelItems(makeNodes(TTagKind::Spedition, ReadCarrierNodes(fQuery)));
    const int carriers = TreeView1->topLevelItemCount();
    for (int c = 0; c < carriers; ++c) {
        QTreeWidgetItem *carrier = TreeView1->topLevelItem(c);
        carrier->addChildren(makeNodes(TTagKind::Tarif, ReadTariffNodes(fQuery, TagOf(carrier)->ID)));
    }
    for (int c = 0; c < carriers; ++c) {
        QTreeWidgetItem *carrier = TreeView1->topLevelItem(c);
        for (int t = 0; t < carrier->childCount(); ++t) {
            QTreeWidgetItem *tariff = carrier->child(t);
            tariff->addChildren(makeNodes(TTagKind::Zone, ReadZoneNodes(fQuery, TagOf(tariff)->ID)));
        }
    }
}

void TTariffPage::UpdatePriceList(qint32 selectID)
{
    // the menu belongs to a zone's prices: detached first, attached again for a zone
    fPriceMenuAttached = false;
    PriceTable->setContextMenuPolicy(Qt::PreventContextMenu);
    PriceTable->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] {
        PriceTable->setUpdatesEnabled(true);
        Q_EMIT priceListUpdated();
    });
    PriceTable->clear();
    fZoneRules = TZoneRules();
    LabelContinuation->hide();

    const qint32 zone = SelectedZoneID();
    if (zone < 0)
        return;
    fPriceMenuAttached = true;
    PriceTable->setContextMenuPolicy(Qt::CustomContextMenu);
    // the numbers as stored; the list formats only the rows it shows
    PriceTable->SetRows(ReadZonePriceRows(fQuery, zone));
    PriceTable->SelectID(selectID);

    // an older file has no rules: its zones end at their largest step
    if (HasOptionalColumns(fQuery.connection(), QLatin1StringView("dbx_zone"))) {
        if (const std::optional<TZoneLimits> limits = ReadZoneLimits(fQuery, zone)) {
            fZoneRules.minPrice = limits->MinPrice;
            fZoneRules.extraWeight = limits->ExtraWeight;
            fZoneRules.extraPrice = limits->ExtraPrice;
        }
    }
    LabelContinuation->setText(ContinuationText());
    LabelContinuation->setVisible(!LabelContinuation->text().isEmpty());
}

QString TTariffPage::ContinuationText() const
{
    if (!fZoneRules.Continues() || PriceTable->RowCount() == 0)
        return QString();
    return FillTemplate(UiText(730), QStringList{FormatAmount(fZoneRules.extraWeight) + u' ' + UnitWeight,
                                                 FormatAmount(fZoneRules.extraPrice) + u' ' + UnitCurrency});
}

void TTariffPage::RefreshZoneChart()
{
    // Drawn from the rows just filled, so the chart always shows the list as it stands.
    std::vector<TPriceStep> steps;
    if (CheckBox_Chart->isChecked()) {
        for (int i = 0; i < PriceTable->RowCount(); ++i) {
            const TPriceRow &row = PriceTable->Row(i);
            steps.push_back({row.ID, row.Gewicht, row.Preis});
        }
    }
    // a few steps past the last one, as far as the eye needs to see the pattern
    constexpr int ContinuedSteps = 3;
    const std::vector<TContinuedStep> continued =
        steps.empty() ? std::vector<TContinuedStep>()
                      : ContinuationSteps(steps.back().fWeight, steps.back().fPrice, fZoneRules, ContinuedSteps);
    ZoneChart->ShowSteps(std::move(steps), continued, ContinuationText());
    MarkSelectedPrices();
}

void TTariffPage::MarkSelectedPrices()
{
    QList<qint32> ids;
    for (const ItemTag &tag : PriceTable->SelectedTags())
        ids << tag.ID;
    ZoneChart->MarkSteps(ids);
}

void TTariffPage::ApplyChartLanguage()
{
    CheckBox_Chart->setText(UiText(135));
    RefreshZoneChart(); // the axes' titles
}

void TTariffPage::ShowPath(QTreeWidgetItem *node)
{
    ElLabel_STZ->clear();
    ElLabel_STZ->setToolTip(QString());
    if (node && TagOf(node)) {
        QStringList names;
        for (QTreeWidgetItem *n = node; n; n = n->parent())
            names.prepend(n->text(0));
        const QString path = names.join(PathSeparator);
        ElLabel_STZ->setText(path);
        SetPlainToolTip(ElLabel_STZ, path);
    }
}

void TTariffPage::TreeView1Change(QTreeWidgetItem *node)
{
    ShowPath(node);
    UpdatePriceList(-1);
    const qint32 zone = SelectedZoneID();
    if (zone != fShownZone) {
        fShownZone = zone;
        Q_EMIT selectedZoneChanged(zone);
    }
}

void TTariffPage::TreeView1KeyDown(int key)
{
    const std::optional<ItemTag> tag = SelectedTag();
    if (!tag)
        return;
    TEditAction action;
    switch (key) {
    case Qt::Key_Insert:
        action = TEditAction::Insert;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        action = TEditAction::Update;
        break;
    case Qt::Key_Delete:
        action = TEditAction::Delete;
        break;
    default:
        return;
    }
    // Insert creates a sibling: a carrier beside a carrier, a tariff of the same
    // carrier, a zone of the same tariff.
    const std::optional<ItemTag> target = action == TEditAction::Insert ? std::nullopt : tag;
    switch (tag->Kind) {
    case TTagKind::Spedition:
        EditSpedition(action, target, 0);
        break;
    case TTagKind::Tarif:
        EditTarif(action, target, 0);
        break;
    case TTagKind::Zone:
        EditZone(action, target, 0);
        break;
    default:
        break;
    }
}

void TTariffPage::TreeView1DblClick()
{
    TreeView1KeyDown(Qt::Key_Return);
}

QMenu *TTariffPage::TreeMenu()
{
    const std::optional<ItemTag> tag = SelectedTag();
    if (tag && tag->Kind == TTagKind::Tarif)
        return PopupMenu_Tarif;
    if (tag && tag->Kind == TTagKind::Zone)
        return PopupMenu_Zone;
    const bool carrier = tag && tag->Kind == TTagKind::Spedition;
    MenuItem_SpeditionUpdate->setEnabled(carrier);
    MenuItem_SpeditionDelete->setEnabled(carrier);
    MenuItem_SpeditionTarifInsert->setEnabled(carrier);
    return PopupMenu_Spedition;
}

void TTariffPage::TreeView1MouseDown(Qt::MouseButton button, const QPoint &pos)
{
    if (button != Qt::RightButton)
        return;
    if (QTreeWidgetItem *node = TreeView1->itemAt(pos)) {
        TreeView1->setCurrentItem(node);
    } else {
        TreeView1->setCurrentItem(nullptr);
        TreeView1->clearSelection();
    }
    TreeMenu()->popup(TreeView1->viewport()->mapToGlobal(pos));
}

void TTariffPage::OpenTreeMenuBesideSelection()
{
    QPoint at(PathMargin, PathMargin);
    if (QTreeWidgetItem *node = SelectedNode())
        at = TreeView1->visualItemRect(node).bottomLeft();
    TreeMenu()->popup(TreeView1->viewport()->mapToGlobal(at));
}

bool TTariffPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TreeView1 && event->type() == QEvent::KeyPress &&
        IsContextMenuKey(static_cast<QKeyEvent *>(event))) {
        // Shift+F10 gets no menu event of its own: both keys are handled here
        OpenTreeMenuBesideSelection();
        return true;
    }
    if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Insert || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete) {
            Guard(window(), [&] { TreeView1KeyDown(key); });
            return true;
        }
    }
    if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            Guard(window(), [&] { TreeView1MouseDown(mouse->button(), mouse->position().toPoint()); });
            return true;
        }
    }
    if ((watched == TreeView1 || watched == TreeView1->viewport()) && event->type() == QEvent::ContextMenu) {
        // The mouse's menu opened on the press already; the keyboard's (menu key,
        // Shift+F10) opens beside the selected node, or at the top for none.
        if (static_cast<QContextMenuEvent *>(event)->reason() != QContextMenuEvent::Mouse)
            OpenTreeMenuBesideSelection();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarvio
