#include "offers/calcpage.h"

#include "offers/templatepicker.h"

#include "foundation/globals.h"
#include "foundation/numbers.h"
#include "foundation/uitexts.h"
#include "ratedb/countries.h"
#include "ui/amountedit.h"
#include "ui/plaintext.h"
#include "ui/treelist.h"
#include "ui/typeahead.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvio {

namespace {

// The user's short date with the full year: a two-digit year is easily misread.
QString ShipDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

constexpr int MinColumnWidth = 80;
constexpr int MinRowHeight = 18;

// F4 and Alt+Down open a drop-down everywhere; here they open the template drop-down of
// the current line, so the lines below the third can be filled without the mouse, too.
bool IsPickKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
}

// The package grid: every cell is typed into at once, Tab walks from cell to cell and
// leaves the grid after the last one, Enter is the page's business.
class TPackageGrid final : public QTableWidget {
public:
    TPackageGrid(int rows, int columns, QWidget *parent) : QTableWidget(rows, columns, parent) {}

    std::function<void()> OnEnter;
    std::function<void()> OnPick;

    // Writes what the open cell editor holds into its cell and closes the editor.
    void CommitEditor()
    {
        if (QWidget *editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    // Closes the open cell editor and drops what it holds.
    void DiscardEditor()
    {
        if (QWidget *editor = indexWidget(currentIndex()))
            closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (IsEnterKey(event) && OnEnter) {
            OnEnter();
            return;
        }
        if (IsPickKey(event) && OnPick) {
            OnPick();
            return;
        }
        QTableWidget::keyPressEvent(event);
    }

    // Tab after the last cell and Shift+Tab before the first leave the grid instead of
    // going round to its other end. Without an open editor the view moves the focus on
    // by itself once no cell is left; an editor ends here, already written back.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        if ((action == MoveNext && AtLastCell()) || (action == MovePrevious && AtFirstCell()))
            return QModelIndex();
        return QTableWidget::moveCursor(action, modifiers);
    }

    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        const bool leaveForward = hint == QAbstractItemDelegate::EditNextItem && AtLastCell();
        const bool leaveBackward = hint == QAbstractItemDelegate::EditPreviousItem && AtFirstCell();
        if (!leaveForward && !leaveBackward) {
            QTableWidget::closeEditor(editor, hint);
            return;
        }
        QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
        LeaveGrid(leaveForward);
    }

    bool AtLastCell() const
    {
        return currentRow() == rowCount() - 1 && currentColumn() == columnCount() - 1;
    }
    bool AtFirstCell() const { return currentRow() == 0 && currentColumn() == 0; }

    void LeaveGrid(bool forward)
    {
        QWidget *next = this;
        do {
            next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        } while (next != this && (isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus) ||
                                  !next->isVisibleTo(window()) || !next->isEnabled()));
        if (next != this)
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        QTableWidget::focusInEvent(event);
        // The current cell is always open for typing, also when the grid is entered
        // again or an editor closed after Enter; wait until the view has settled.
        QTimer::singleShot(0, this, [this] {
            if (hasFocus() && state() != EditingState && currentIndex().isValid())
                edit(currentIndex());
        });
    }
};

// The package grid with its "..." buttons. It asks for room for all fifteen lines and
// makes do with a few: then the grid scrolls its lines under the title row, and the
// page's buttons below stay on screen.
class TGridPanel final : public QWidget {
public:
    using QWidget::QWidget;

    QSize sizeHint() const override { return fNatural; }
    QSize minimumSizeHint() const override { return minimumSize(); }

    QSize fNatural;
};

TPackageGrid *Grid(QTableWidget *grid)
{
    return static_cast<TPackageGrid *>(grid);
}

} // namespace

TCalcPage::TCalcPage(const QAbstractItemModel &templates, QWidget *parent) : QWidget(parent), fTemplates(templates)
{
    LabelLand = PlainLabel(UiText(13), this);
    ComboBoxLand = new QComboBox(this);
    ComboBoxLand->setEditable(false);
    ComboBoxLand->setMinimumContentsLength(24);
    ComboBoxLand->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    TypeAheadPlainLettersOnly(ComboBoxLand);
    LabelLand->setBuddy(ComboBoxLand);
    LabelWarenwert = PlainLabel(UiText(14), this);
    Warenwert = new TAmountEdit(this);
    Warenwert->setDecimals(CurrencyDecimals()); // money, as the fees and the page show it
    Warenwert->setGroupingShown(true);
    Warenwert->setSuffix(QStringLiteral(" ") + UnitCurrency);
    LabelWarenwert->setBuddy(Warenwert);
    LabelShipDate = PlainLabel(UiText(707), this);
    ShipDate = new QDateEdit(QDate::currentDate(), this);
    ShipDate->setCalendarPopup(true);
    ShipDate->setDisplayFormat(ShipDateFormat(QLocale()));
    LabelShipDate->setBuddy(ShipDate);
    LabelPakete = PlainLabel(UiText(25), this);

    GridPanel = new TGridPanel(this);
    GridPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    fGridPanel = GridPanel;
    fGridPanel->installEventFilter(this); // a new width is shared out among the columns
    auto *grid = new TPackageGrid(PackageRowCount, PackageColumnCount, fGridPanel);
    StringGrid1 = grid;
    grid->setHorizontalHeaderLabels({UiText(17), UnitText(18), UnitText(19), UnitText(20), UnitText(21)});
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers | QAbstractItemView::CurrentChanged);
    grid->setTabKeyNavigation(true);
    grid->setCornerButtonEnabled(false);
    for (int r = 0; r < PackageRowCount; ++r)
        for (int c = 0; c < PackageColumnCount; ++c) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, item);
        }
    grid->OnEnter = [this] { StringGrid1KeyDown(); };
    grid->OnPick = [this] {
        if (StringGrid1->currentRow() >= 0)
            ElPopupButton1Click(StringGrid1->currentRow() + 1);
    };
    // A cell the calculation cannot read leaves its line out; red text shows it before
    // the offers come out too cheap (8.5 where the locale writes 8,5), and its tooltip
    // says why, as does an empty cell of a line that is otherwise filled.
    connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) { MarkPackageLine(item->row()); });
    // new column titles (units, language) may need wider columns
    connect(grid->model(), &QAbstractItemModel::headerDataChanged, this, [this] { PlacePackageGrid(); });
    // The "..." buttons stand beside their lines and scroll with them; the strip that
    // holds them is as high as the lines' part of the grid, so it cuts them off there.
    fButtonStrip = new QWidget(fGridPanel);
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlacePopupButtons(); });
    grid->viewport()->installEventFilter(this);

    for (int i = 0; i < PackageRowCount; ++i) {
        auto *button = new QToolButton(fButtonStrip);
        button->setText(QStringLiteral("..."));
        // Not a tab stop: Tab walks the cells, Enter, F4 or Alt+Down open the drop-down.
        button->setFocusPolicy(Qt::NoFocus);
        const int row = i + 1;
        connect(button, &QToolButton::clicked, this, [this, row] { ElPopupButton1Click(row); });
        ElPopupButtons[size_t(i)] = button;
    }

    TTemplatePicker::THooks hooks;
    hooks.CommitEditor = [this] { CommitGridEditor(); };
    hooks.PlaceBox = [this] { PlacePaketBox(); };
    hooks.ButtonRowAt = [this](const QPoint &at) { return PopupButtonRowAt(at); };
    fPicker = new TTemplatePicker(fTemplates, StringGrid1, fGridPanel, std::move(hooks), this);
    PaketBox = fPicker->Box();

    Button1 = new QPushButton(UiText(15), this);
    Button1->setAutoDefault(true); // Enter on the focused button clears, as Space does
    Button2 = new QPushButton(UiText(16), this);
    QFont bold = Button2->font();
    bold.setBold(true);
    Button2->setFont(bold);
    Button2->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TCalcPage::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TCalcPage::calculateRequested);
    // Ctrl+Return computes wherever the keyboard is on the page, also in the first lines,
    // where Enter picks a template.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, Button2, &QPushButton::click);
    }

    auto *fields = new QGridLayout;
    fields->addWidget(LabelLand, 0, 0);
    fields->addWidget(ComboBoxLand, 0, 1, Qt::AlignLeft);
    fields->addWidget(LabelWarenwert, 1, 0);
    fields->addWidget(Warenwert, 1, 1, Qt::AlignLeft);
    fields->addWidget(LabelShipDate, 2, 0);
    fields->addWidget(ShipDate, 2, 1, Qt::AlignLeft);
    fields->setColumnStretch(2, 1);
    fields->setHorizontalSpacing(12);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto *column = new QVBoxLayout;
    column->addLayout(fields);
    column->addSpacing(12);
    column->addWidget(LabelPakete);
    column->addWidget(GridPanel);
    column->addSpacing(8);
    column->addLayout(buttons);
    column->addStretch(1);

    auto *outer = new QHBoxLayout(this);
    outer->addLayout(column);

    setTabOrder(ComboBoxLand, Warenwert);
    setTabOrder(Warenwert, ShipDate);
    setTabOrder(ShipDate, StringGrid1);
    setTabOrder(StringGrid1, Button1);
    setTabOrder(Button1, Button2);
    PlacePackageGrid();
}

void TCalcPage::PlacePackageGrid()
{
    QTableWidget *grid = StringGrid1;
    const QFontMetrics fm(grid->font());
    const int rowHeight = std::max(MinRowHeight, fm.height() + 6);
    int minColumnWidth = MinColumnWidth;
    for (int c = 0; c < PackageColumnCount; ++c)
        if (const QTableWidgetItem *title = grid->horizontalHeaderItem(c))
            minColumnWidth = std::max(minColumnWidth, fm.horizontalAdvance(title->text()) + 16);
    grid->verticalHeader()->setMinimumSectionSize(rowHeight);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    for (int r = 0; r < PackageRowCount; ++r)
        grid->setRowHeight(r, rowHeight);

    const int frame = grid->frameWidth();
    const QHeaderView *header = grid->horizontalHeader();
    const int headerHeight = std::max(header->minimumHeight(), header->sizeHint().height());
    const int buttonWidth = rowHeight + 6;
    const int scrollBarWidth = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    const int fullHeight = 2 * frame + headerHeight + PackageRowCount * rowHeight;
    const int leastHeight = 2 * frame + headerHeight + LeastVisibleLines * rowHeight;
    // Every column is at least as wide as its title needs, with room for the scroll bar
    // the lines get when the page is low, so no column ever hides behind it; a wider page
    // is shared out evenly, so the lines grow with the window instead of leaving it empty.
    const int besideColumns = 2 * frame + 2 + buttonWidth;
    const int minWidth = besideColumns + scrollBarWidth + PackageColumnCount * minColumnWidth;
    auto *panel = static_cast<TGridPanel *>(fGridPanel);
    panel->setMinimumSize(minWidth, leastHeight);
    panel->setMaximumHeight(fullHeight);
    panel->fNatural = QSize(minWidth, fullHeight);
    panel->updateGeometry();

    const int height = std::clamp(fGridPanel->height(), leastHeight, fullHeight);
    const bool scrolls = height < fullHeight;
    const int room = std::max(fGridPanel->width(), minWidth) - besideColumns - (scrolls ? scrollBarWidth : 0);
    const int columnWidth = std::max(minColumnWidth, room / PackageColumnCount);
    for (int c = 0; c < PackageColumnCount; ++c)
        grid->setColumnWidth(c, columnWidth);
    const int width = 2 * frame + PackageColumnCount * columnWidth + (scrolls ? scrollBarWidth : 0);
    grid->setGeometry(0, 0, width, height);
    fButtonStrip->setGeometry(width + 2, frame + headerHeight, buttonWidth,
                              std::max(0, height - 2 * frame - headerHeight));
    for (int i = 0; i < PackageRowCount; ++i)
        ElPopupButtons[size_t(i)]->resize(buttonWidth, rowHeight);
    PlacePopupButtons();
}

void TCalcPage::PlacePopupButtons()
{
    // level with their lines as the grid has scrolled them
    const QWidget *viewport = StringGrid1->viewport();
    const int top = viewport->mapTo(fGridPanel, QPoint(0, 0)).y() - fButtonStrip->y();
    for (int i = 0; i < PackageRowCount; ++i)
        ElPopupButtons[size_t(i)]->move(0, top + StringGrid1->rowViewportPosition(i));
    if (!PaketBox->isHidden())
        PlacePaketBox();
}

void TCalcPage::PlacePaketBox()
{
    const int paketRow = fPicker->Row();
    if (paketRow < 1 || paketRow > PackageRowCount)
        return;
    // over the four measure columns of the line, level with its "..." button
    const QTableWidget *grid = StringGrid1;
    const QToolButton *button = ElPopupButtons[size_t(paketRow - 1)];
    const int x = grid->x() + grid->viewport()->x() + grid->columnViewportPosition(1);
    int width = 0;
    for (int c = 1; c < PackageColumnCount; ++c)
        width += grid->columnWidth(c);
    const int height = std::max(button->height(), PaketBox->sizeHint().height());
    const int y = button->mapTo(fGridPanel, QPoint(0, 0)).y();
    PaketBox->setGeometry(x, y + (button->height() - height) / 2, width, height);
}

void TCalcPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    PlacePackageGrid();
}

void TCalcPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        PlacePackageGrid();
}

void TCalcPage::MarkPackageLine(int row)
{
    if (row < 0 || row >= StringGrid1->rowCount())
        return;
    bool anyFilled = false;
    for (int c = 0; c < PackageColumnCount; ++c)
        if (const QTableWidgetItem *cell = StringGrid1->item(row, c))
            anyFilled = anyFilled || !cell->text().trimmed().isEmpty();
    for (int c = 0; c < PackageColumnCount; ++c) {
        QTableWidgetItem *cell = StringGrid1->item(row, c);
        if (!cell)
            continue;
        const QString text = cell->text();
        const bool empty = text.trimmed().isEmpty();
        const bool unreadable = !empty && !ParseNumber(text, QLocale());
        const QVariant colour = unreadable ? QVariant(QBrush(Qt::red)) : QVariant();
        QString tip;
        if (unreadable)
            tip = FillTemplate(UiText(311), QLocale().decimalPoint());
        else if (empty && anyFilled)
            tip = UiText(312);
        const QVariant toolTip = tip.isEmpty() ? QVariant() : QVariant(PlainToolTip(tip));
        // each change comes back here through itemChanged: only real changes are made
        if (cell->data(Qt::ForegroundRole) != colour)
            cell->setData(Qt::ForegroundRole, colour);
        if (cell->data(Qt::ToolTipRole) != toolTip)
            cell->setData(Qt::ToolTipRole, toolTip);
    }
}

void TCalcPage::MarkPackageLines()
{
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        MarkPackageLine(r);
}

void TCalcPage::SetCountries(const std::vector<TCountry> &countries)
{
    ComboBoxLand->clear();
    for (const TCountry &country : countries) {
        ComboBoxLand->addItem(country.fName, country.fID);
        ComboBoxLand->setItemData(ComboBoxLand->count() - 1, int(TTagKind::Country), Qt::UserRole + 1);
    }
    // a refilled box offers the countries but has chosen none
    ComboBoxLand->setCurrentIndex(-1);
}

void TCalcPage::ApplyLanguage()
{
    LabelLand->setText(UiText(13));
    LabelWarenwert->setText(UiText(14));
    LabelShipDate->setText(UiText(707));
    Button1->setText(UiText(15));
    Button2->setText(UiText(16));
    // the package lines are named like the package page
    LabelPakete->setText(UiText(25));
    MarkPackageLines();
}

TShipment TCalcPage::Shipment() const
{
    CommitGridEditor();
    TShipment s;
    if (ComboBoxLand->currentIndex() >= 0) {
        const QVariant id = ComboBoxLand->currentData();
        if (id.isValid())
            s.CountryID = id.toInt();
    }
    s.Warenwert = Warenwert->value();
    s.ShipDate = ShipDate->date();
    for (int r = 0; r < PackageRowCount; ++r)
        for (int c = 0; c < PackageColumnCount; ++c) {
            const QTableWidgetItem *item = StringGrid1->item(r, c);
            s.Rows[size_t(r)][size_t(c)] = item ? item->text() : QString();
        }
    return s;
}

void TCalcPage::CommitGridEditor() const
{
    Grid(StringGrid1)->CommitEditor();
}

void TCalcPage::StringGrid1KeyDown()
{
    // Enter in the first three lines picks a template for the line; anywhere else it is
    // the page's default button.
    const int row = StringGrid1->currentRow();
    if (row >= 0 && row < 3)
        ElPopupButton1Click(row + 1);
    else
        Button2->click();
}

void TCalcPage::keyPressEvent(QKeyEvent *event)
{
    // Enter that no control of the page took: "Berechnen" is the default button.
    if (IsEnterKey(event)) {
        Button2->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TCalcPage::ElPopupButton1Click(int row)
{
    fPicker->Toggle(row);
}

void TCalcPage::PaketBoxChange(int index)
{
    fPicker->Pick(index);
}

void TCalcPage::PaketBoxExit()
{
    fPicker->Leave();
}

int TCalcPage::PaketBoxRow() const
{
    return fPicker->Row();
}

int TCalcPage::PopupButtonRowAt(const QPoint &globalPosition) const
{
    for (int i = 0; i < PackageRowCount; ++i) {
        const QToolButton *button = ElPopupButtons[size_t(i)];
        if (button->isVisible() && button->rect().contains(button->mapFromGlobal(globalPosition)) &&
            fButtonStrip->rect().contains(fButtonStrip->mapFromGlobal(globalPosition)))
            return i + 1;
    }
    return 0;
}

bool TCalcPage::eventFilter(QObject *watched, QEvent *event)
{
    // the panel reports its children's arrival while the page is still being built
    if (!StringGrid1 || !fButtonStrip || !PaketBox)
        return QWidget::eventFilter(watched, event);
    if (watched == fGridPanel && event->type() == QEvent::Resize) {
        PlacePackageGrid();
        return false;
    }
    if (watched == StringGrid1->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        PlacePopupButtons();
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void TCalcPage::Button1Click()
{
    // what is being typed goes with the rest
    Grid(StringGrid1)->DiscardEditor();
    for (int r = 0; r < PackageRowCount; ++r)
        for (int c = 0; c < PackageColumnCount; ++c)
            StringGrid1->item(r, c)->setText(QString());
    Q_EMIT packageLinesCleared();
}

} // namespace tarvio
