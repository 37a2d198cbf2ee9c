/*
 * Fills and edits the fee list of a carrier, tariff or zone, and builds the fee page that holds
 * that list. Each command first checks the level word, then opens TDialogFee or runs a statement
 * through the fee functions, and usually reloads the whole list from the database afterwards.
 * TFeePage ties its buttons and context menu to these commands. Its Run step gets the query and
 * the owner id from the callbacks its window set, runs the command inside Guard, and then
 * refreshes which buttons are enabled. Moving a fee swaps its stored sort value with that of the
 * fee next to it.
 */
#include "catalogue/feelist.h"

#include "catalogue/catalogueicons.h"
#include "catalogue/dlg_fee.h"
#include "catalogue/rulefields.h"
#include "foundation/numbers.h"
#include "foundation/uitexts.h"
#include "ratedb/fees.h"
#include "ratedb/sql.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/treelist.h"
#include "ui/plaintext.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvio {

namespace {

// Not a text of the catalogue: it only shows when the program itself passes a wrong
// level word, and then the developer and the user should both understand it.
const QString WrongParameter = QStringLiteral("Falscher Parameter / Wrong parameter!");

// Column indices of the fee list, used by ShowFee and by the header setup in TFeePage, so the
// header labels must come in this order.
enum TFeeColumn { ColumnName = 0, ColumnAmount = 1, ColumnUnit = 2, ColumnBasis = 3 };

// Every command checks the level word first: only the three known words ever reach a
// statement.
bool CheckLevel(const QString &level, QWidget *parent)
{
    if (IsFeeLevel(level))
        return true;
    // The caller gets false or returns early, so no statement runs for an unknown level.
    TMessages::Error(parent, WrongParameter);
    return false;
}

// Without a list the message has no parent; otherwise it goes to the list's top-level window.
QWidget *MessageParent(TTreeList *list)
{
    return list ? list->window() : nullptr;
}

// Unit and basis are shown as text, e.g. unit 1 shows "%" and any basis above 1 shows the running
// total; the amount is right-aligned.
void ShowFee(QTreeWidgetItem *row, const QString &name, double amount, int unit, int basis)
{
    row->setText(ColumnName, name);
    row->setText(ColumnAmount, FormatAmount(amount));
    row->setText(ColumnUnit, FeeUnitText(unit));
    row->setText(ColumnBasis, FeeBasisText(basis));
    row->setTextAlignment(ColumnAmount, Qt::AlignRight | Qt::AlignVCenter);
}

// The row a single-row command works on: the current row while it is selected, else
// the first selected one.
QTreeWidgetItem *SelectedRow(TTreeList *list)
{
    if (!list)
        return nullptr;
    // After a Ctrl-click an item can stay current without being selected; it then gives way to the
    // first item in selectedItems().
    QTreeWidgetItem *current = list->currentItem();
    if (current && current->isSelected())
        return current;
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.constFirst();
}

const ItemTag *FeeTag(const QTreeWidgetItem *row)
{
    // Rows with no tag or with a tag of another kind count as no fee.
    const ItemTag *tag = TagOf(row);
    return tag && tag->Kind == TTagKind::Fee ? tag : nullptr;
}

bool MoveFee(TQuery &query, const QString &level, TTreeList *list, qint32 ownerID, int direction)
{
    if (!CheckLevel(level, MessageParent(list)))
        return false;
    QTreeWidgetItem *row = SelectedRow(list);
    if (!row)
        return false;
    // indexOfTopLevelItem gives -1 for a row that is not at the top level, which the check below
    // refuses.
    const int index = list->indexOfTopLevelItem(row);
    const ItemTag *selected = FeeTag(row);
    // direction is -1 for up and +1 for down. On the first row moving up, topLevelItem(-1) returns
    // null, so neighbour is null and nothing moves.
    const ItemTag *neighbour = FeeTag(list->topLevelItem(index + direction));
    if (index < 0 || !selected || !neighbour)
        return false;
    const qint32 selectedID = selected->ID;
    const qint32 neighbourID = neighbour->ID;

    // The sort values come from the database, not from list positions. With selected 5 and
    // neighbour 3, SaveFeeSorts pairs the selected id with 3 and the neighbour with 5.
    const int selectedSort = ReadFeeSort(query, level, selectedID);
    const int neighbourSort = ReadFeeSort(query, level, neighbourID);
    try {
        SaveFeeSorts(query, level, selectedID, neighbourSort, neighbourID, selectedSort);
    } catch (const DatabaseError &) {
        // rolled back by the transaction; the list still shows what is stored
        return false;
    }
    // The reload puts the rows in stored order, which clears the selection, hence the SelectID
    // that follows.
    LoadFeeList(level, ownerID, query, list);
    // keep the moved fee in hand, so that it can be moved on by pressing again
    list->SelectID(selectedID);
    return true;
}

} // namespace

bool IsFeeLevel(const QString &level)
{
    // Exact, case-sensitive comparison; only these three words pass CheckLevel.
    return level == QLatin1String("spedition") || level == QLatin1String("tarif") || level == QLatin1String("zone");
}

void LoadFeeList(const QString &level, qint32 ownerID, TQuery &query, TTreeList *list)
{
    if (!CheckLevel(level, MessageParent(list)) || !list)
        return;
    // Drawing is off while the list is rebuilt. The scope guard turns it back on at any exit,
    // including an exception from ReadFees.
    list->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([list] { list->setUpdatesEnabled(true); });
    list->clear();
    // in the order in which the fees count
    QList<QTreeWidgetItem *> rows;
    for (const TFeeRow &fee : ReadFees(query, level, ownerID)) {
        // Each row carries the Fee tag with its id; SelectedRow, FeeTag and SelectedTags read it
        // back later.
        auto *row = new TTaggedItem(TTagKind::Fee, fee.fID);
        ShowFee(row, fee.fName, fee.fAmount, fee.fUnit, fee.fBasis);
        rows.append(row);
    }
    // All rows go in with one call after the loop instead of one by one.
    list->addTopLevelItems(rows);
}

bool InsertFee(QWidget *editor, TQuery &query, const QString &level, TTreeList *list, qint32 ownerID)
{
    if (!CheckLevel(level, editor))
        return false;
    TDialogFee dialog(editor);
    const QString table = FeeTable(level);
    // The fee table may lack the rules' columns; this decides whether the dialog shows the rule
    // fields and whether rules are written.
    const bool rules = RulesAvailable(query, table.toLatin1().constData());
    dialog.SetRulesAvailable(rules);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return false;
    // after the owner's other fees
    tarvio::InsertFee(query, level, ownerID,
                      {-1, dialog.Name(), FromFixed4(dialog.Amount()), dialog.UnitIndex(), dialog.BasisIndex()});
    // a fee whose rules stay at their defaults has them from the table already
    if (rules && dialog.Rules() != TFeeRules()) {
        // The new fee's id is the last insert id on the same query, so it has to be read straight
        // after the insert; -1 means no id and the rules are skipped.
        const int id = GetLastInsertID(query);
        if (id >= 0)
            SaveFeeRules(query, table, id, dialog.Rules());
    }
    // The list is reloaded so the new fee appears in its stored place.
    LoadFeeList(level, ownerID, query, list);
    return true;
}

bool UpdateFee(QWidget *editor, TQuery &query, const QString &level, TTreeList *list)
{
    if (!CheckLevel(level, editor))
        return false;
    QTreeWidgetItem *row = SelectedRow(list);
    const ItemTag *tag = FeeTag(row);
    if (!tag)
        return false;
    const qint32 feeID = tag->ID;

    TDialogFee dialog(editor);
    const bool rules = RulesAvailable(query, FeeTable(level).toLatin1().constData());
    dialog.SetRulesAvailable(rules);
    TFeeRules stored;
    // Only when the rules' columns exist does ReadFee fill `stored`, which the save below compares
    // with the dialog's rules.
    if (const std::optional<TFeeRow> fee = ReadFee(query, level, feeID, rules ? &stored : nullptr)) {
        dialog.SetName(fee->fName);
        // The stored double becomes the dialog's Fixed4 here and is turned back after OK.
        dialog.SetAmount(ToFixed4(fee->fAmount));
        // choosing the unit runs the unit rule, which resets the basis: set it after
        dialog.SetUnitIndex(fee->fUnit);
        // Set after the unit, because setting the unit resets the basis.
        dialog.SetBasisIndex(fee->fBasis);
        if (rules)
            dialog.SetRules(stored);
    }
    if (ExecDialog(dialog) != QDialog::Accepted)
        return false;

    // Converted once, so the saved value and the value shown in the row are the same.
    const double amount = FromFixed4(dialog.Amount());
    SaveFee(query, level, {feeID, dialog.Name(), amount, dialog.UnitIndex(), dialog.BasisIndex()});
    // only rules that changed are written: text in a date column that is no date stays
    // as it is unless the user sets the date
    if (rules && dialog.Rules() != stored)
        SaveFeeRules(query, FeeTable(level), feeID, dialog.Rules());
    // The row is updated in place rather than reloaded; it keeps its position and selection.
    ShowFee(row, dialog.Name(), amount, dialog.UnitIndex(), dialog.BasisIndex());
    return true;
}

void DeleteFees(TQuery &query, const QString &level, TTreeList *list)
{
    if (!CheckLevel(level, MessageParent(list)) || !list)
        return;
    QList<qint32> fees;
    for (const ItemTag &tag : list->SelectedTags())
        if (tag.Kind == TTagKind::Fee)
            fees.append(tag.ID);
    // Only selected Fee rows are deleted. The list is not reloaded here; the page's delete command
    // does that afterwards.
    tarvio::DeleteFees(query, level, fees);
}

bool MoveFeeUp(TQuery &query, const QString &level, TTreeList *list, qint32 ownerID)
{
    return MoveFee(query, level, list, ownerID, -1);
}

bool MoveFeeDown(TQuery &query, const QString &level, TTreeList *list, qint32 ownerID)
{
    return MoveFee(query, level, list, ownerID, +1);
}

// ---- the fee page -----------------------------------------------------------------

TFeePage::TFeePage(const QString &level, QWidget *parent) : QWidget(parent), fLevel(level)
{
    // Four columns, in TFeeColumn order.
    ElTree_Fees = new TTreeList(this);
    ElTree_Fees->setColumnCount(4);
    ElTree_Fees->setHeaderLabels({UiText(55), UiText(56), UiText(57), UiText(58)});
    ElTree_Fees->headerItem()->setTextAlignment(ColumnAmount, Qt::AlignRight | Qt::AlignVCenter);
    ElTree_Fees->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ElTree_Fees->header()->setStretchLastSection(false);
    // The name column takes the spare width; the other three keep the fixed widths set below, at
    // least 50 pixels each.
    ElTree_Fees->header()->setSectionResizeMode(ColumnName, QHeaderView::Stretch);
    ElTree_Fees->header()->setMinimumSectionSize(50);
    ElTree_Fees->setColumnWidth(ColumnAmount, 90);
    ElTree_Fees->setColumnWidth(ColumnUnit, 60);
    ElTree_Fees->setColumnWidth(ColumnBasis, 130);

    auto button = [this](TCatalogueIcon icon, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setIcon(CatalogueIcon(icon));
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(false);
        b->setFixedSize(30, 28);
        SetPlainToolTip(b, hint);
        return b;
    };
    ElPopupButton_Insert = button(TCatalogueIcon::New, DialogItemText(61));
    ElPopupButton_Update = button(TCatalogueIcon::Edit, DialogItemText(62));
    ElPopupButton_Delete = button(TCatalogueIcon::Delete, UiText(63));
    // Up and Down have no tooltip, and UpdateEnabledStates never disables them; at the list's ends
    // MoveFee does nothing.
    ElPopupButton_Up = button(TCatalogueIcon::Up, QString());
    ElPopupButton_Down = button(TCatalogueIcon::Down, QString());

    PopupMenu_Fee = new QMenu(this);
    // The menu repeats Insert, Update and Delete, each connected below to the same slot as its
    // button.
    ElMenuItem_FeeInsert = PopupMenu_Fee->addAction(CatalogueIcon(TCatalogueIcon::New), DialogMenuItemText(61));
    ElMenuItem_FeeUpdate = PopupMenu_Fee->addAction(CatalogueIcon(TCatalogueIcon::Edit), DialogMenuItemText(62));
    PopupMenu_Fee->addSeparator();
    ElMenuItem_FeeDelete = PopupMenu_Fee->addAction(CatalogueIcon(TCatalogueIcon::Delete), MenuText(63));

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(ElPopupButton_Insert);
    buttons->addWidget(ElPopupButton_Update);
    buttons->addWidget(ElPopupButton_Delete);
    buttons->addSpacing(14);
    buttons->addWidget(ElPopupButton_Up);
    buttons->addWidget(ElPopupButton_Down);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(ElTree_Fees, 1);
    layout->addLayout(buttons);

    connect(ElPopupButton_Insert, &QToolButton::clicked, this, &TFeePage::ElPopupButton_InsertClick);
    connect(ElMenuItem_FeeInsert, &QAction::triggered, this, &TFeePage::ElPopupButton_InsertClick);
    connect(ElPopupButton_Update, &QToolButton::clicked, this, &TFeePage::ElPopupButton_UpdateClick);
    connect(ElMenuItem_FeeUpdate, &QAction::triggered, this, &TFeePage::ElPopupButton_UpdateClick);
    connect(ElPopupButton_Delete, &QToolButton::clicked, this, &TFeePage::ElPopupButton_DeleteClick);
    connect(ElMenuItem_FeeDelete, &QAction::triggered, this, &TFeePage::ElPopupButton_DeleteClick);
    connect(ElPopupButton_Up, &QToolButton::clicked, this, &TFeePage::ElPopupButton_UpClick);
    connect(ElPopupButton_Down, &QToolButton::clicked, this, &TFeePage::ElPopupButton_DownClick);
    connect(ElTree_Fees, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu_Fee->popup(ElTree_Fees->viewport()->mapToGlobal(pos)); });
    // Both signals refresh the buttons, so they follow both selection changes and changes of the
    // current row.
    connect(ElTree_Fees, &QTreeWidget::itemSelectionChanged, this, &TFeePage::UpdateEnabledStates);
    connect(ElTree_Fees, &QTreeWidget::currentItemChanged, this, &TFeePage::UpdateEnabledStates);
    UpdateEnabledStates();
}

template <typename F> void TFeePage::Run(F &&action)
{
    // With no Query callback, or one that returns null, the command does not run at all.
    TQuery *query = Query ? Query() : nullptr;
    if (!query)
        return;
    // The owner id is -1 when the window set no OwnerID callback.
    Guard(window(), [&] { action(*query, OwnerID ? OwnerID() : -1); });
    // Runs after every command, because the command may have rebuilt or emptied the list.
    UpdateEnabledStates();
}

void TFeePage::Load()
{
    Run([this](TQuery &query, qint32 owner) { LoadFeeList(fLevel, owner, query, ElTree_Fees); });
}

void TFeePage::UpdateEnabledStates()
{
    // Update and Delete need at least one selected row; Insert stays enabled even when the list is
    // empty.
    const bool row = !ElTree_Fees->selectedItems().isEmpty();
    ElPopupButton_Update->setEnabled(row);
    ElPopupButton_Delete->setEnabled(row);
    ElMenuItem_FeeUpdate->setEnabled(row);
    ElMenuItem_FeeDelete->setEnabled(row);
}

void TFeePage::ElPopupButton_InsertClick()
{
    Run([this](TQuery &query, qint32 owner) { InsertFee(window(), query, fLevel, ElTree_Fees, owner); });
}

void TFeePage::ElPopupButton_UpdateClick()
{
    Run([this](TQuery &query, qint32) { UpdateFee(window(), query, fLevel, ElTree_Fees); });
}

void TFeePage::ElPopupButton_DeleteClick()
{
    Run([this](TQuery &query, qint32 owner) {
        // If the user says No, nothing is deleted and the list is not reloaded.
        if (!TMessages::Ask(window(), UiText(97)))
            return;
        DeleteFees(query, fLevel, ElTree_Fees);
        // Reloads from the database, so the list shows only the fees that remain stored.
        LoadFeeList(fLevel, owner, query, ElTree_Fees);
    });
}

void TFeePage::ElPopupButton_UpClick()
{
    Run([this](TQuery &query, qint32 owner) { MoveFeeUp(query, fLevel, ElTree_Fees, owner); });
}

void TFeePage::ElPopupButton_DownClick()
{
    Run([this](TQuery &query, qint32 owner) { MoveFeeDown(query, fLevel, ElTree_Fees, owner); });
}

} // namespace tarvio
