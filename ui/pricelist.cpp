/*
 * Holds a zone's price points as plain rows in a table model and shows them in a tree view with
 * list-like keys and selection. TPriceListModel::SetRows resets the model, takes the current
 * locale for formatting and works out for each row whether its weight is shared; data() only reads
 * these arrays, so text is made per shown cell. TPriceList passes rows on to the model and turns
 * the selection model's signals into its own row-index signals. A model reset raises no
 * currentRowChanged, so TPriceList::SetRows announces the lost current row itself.
 */
#include "ui/pricelist.h"

#include "foundation/numbers.h"
#include "foundation/uitexts.h"
#include "ui/treelist.h"

#include <QApplication>
#include <QBrush>
#include <QHash>
#include <QHeaderView>
#include <QStyle>
#include <QKeyEvent>

namespace tarvio
{

void TPriceListModel::SetRows(std::vector<TPriceRow> rows)
{
    beginResetModel();
    fRows = std::move(rows);
    fLocale = QLocale(); // the user's number format, never the one of the statements
    // Counts rows per weight key; for weights 1.00, 2.50 and 2.50 the counts are 1 and 2, so the
    // shared flags become false, true, true.
    QHash<qint64, int> counts;
    for (const TPriceRow &row : fRows)
        ++counts[WeightKey(row.Gewicht)];
    // fShared stays index-aligned with fRows, and SharesWeight checks bounds so that an
    // out-of-range row reads as not shared.
    fShared.assign(fRows.size(), false);
    for (size_t i = 0; i < fRows.size(); ++i)
        fShared[i] = counts.value(WeightKey(fRows[i].Gewicht)) > 1;
    endResetModel();
}

bool TPriceListModel::SharesWeight(int row) const
{
    return row >= 0 && row < int(fShared.size()) && fShared[size_t(row)];
}

void TPriceListModel::SetHeaderLabels(const QStringList &labels)
{
    // Only the two existing columns are set: a missing label becomes empty and extra labels are
    // ignored.
    for (int c = 0; c < fHeader.size(); ++c)
        fHeader[c] = labels.value(c);
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(fHeader.size()) - 1);
}

QString TPriceListModel::Text(int row, int column) const
{
    if (row < 0 || row >= int(fRows.size()))
        return QString();
    const TPriceRow &r = fRows[size_t(row)];
    // Column 0 shows the weight and any other column shows the price.
    return FormatAmount(column == 0 ? r.Gewicht : r.Preis, fLocale);
}

int TPriceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(fRows.size());
}

int TPriceListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TPriceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(fRows.size()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(int(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::UserRole:
        // UserRole carries the price point id, which CurrentTag and SelectedTags also read from
        // the rows.
        return fRows[size_t(index.row())].ID;
    case Qt::BackgroundRole:
        if (SharesWeight(index.row()))
            return QBrush(QColor(255, 224, 178)); // a soft amber, readable with the selection's colour
        return {};
    case Qt::DecorationRole:
        if (index.column() == 0 && SharesWeight(index.row()))
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        if (SharesWeight(index.row()))
            return UiText(DuplicateWeightHintText);
        return {};
    default:
        return {};
    }
}

QVariant TPriceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= fHeader.size())
        return {};
    if (role == Qt::DisplayRole)
        return fHeader[section];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(int(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

TPriceList::TPriceList(QWidget *parent) : QTreeView(parent), fModel(new TPriceListModel(this))
{
    setModel(fModel);
    SetUpRowList(*this, QAbstractItemView::ExtendedSelection);
    setItemsExpandable(false);
    // A double click on empty space gives an invalid index and requests nothing.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT editRequested();
    });
    // This must follow setModel, which replaces the selection model the connections attach to.
    ConnectSelection();
}

void TPriceList::ConnectSelection()
{
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                Q_EMIT currentRowChanged(current.isValid() ? current.row() : -1,
                                         previous.isValid() ? previous.row() : -1);
            });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TPriceList::itemSelectionChanged);
}

void TPriceList::SetRows(std::vector<TPriceRow> rows)
{
    // Taken before the reset, because afterwards no row is current.
    const int previous = CurrentRow();
    fModel->SetRows(std::move(rows));
    // a reset drops the current row without a word from the selection model
    if (previous >= 0)
        Q_EMIT currentRowChanged(-1, previous);
    // Emitted on every refill, even when nothing was selected before.
    Q_EMIT itemSelectionChanged();
}

int TPriceList::RowCount() const
{
    return fModel->rowCount();
}

const TPriceRow &TPriceList::Row(int row) const
{
    // at() throws for an invalid row rather than reading past the end.
    return fModel->Rows().at(size_t(row));
}

QString TPriceList::RowText(int row, int column) const
{
    return fModel->Text(row, column);
}

void TPriceList::setHeaderLabels(const QStringList &labels)
{
    fModel->SetHeaderLabels(labels);
}

QString TPriceList::HeaderText(int column) const
{
    // A column outside the header gives an empty string through the model's bounds check.
    return fModel->headerData(column, Qt::Horizontal).toString();
}

int TPriceList::CurrentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

std::optional<ItemTag> TPriceList::CurrentTag() const
{
    const int row = CurrentRow();
    if (row < 0)
        return std::nullopt;
    return ItemTag{TTagKind::Preis, Row(row).ID};
}

void TPriceList::SetCurrentRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    // ClearAndSelect together with Rows selects the whole row and drops every other selection.
    selectionModel()->setCurrentIndex(fModel->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TPriceList::AddToSelection(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    // Select adds the row without clearing the others, so repeated calls build a multi-row
    // selection.
    selectionModel()->setCurrentIndex(fModel->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QList<int> TPriceList::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    // Sorting puts the rows in list order, whatever order the selection model reports them in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<ItemTag> TPriceList::SelectedTags() const
{
    QList<ItemTag> tags;
    for (const int row : SelectedRows())
        tags.append({TTagKind::Preis, Row(row).ID});
    return tags;
}

int TPriceList::FindID(qint32 id) const
{
    // Negative ids are never searched; otherwise a linear scan returns the first row carrying the
    // id.
    if (id < 0)
        return -1;
    const auto &rows = fModel->Rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].ID == id)
            return int(i);
    return -1;
}

void TPriceList::SelectID(qint32 id)
{
    const int row = FindID(id);
    if (row < 0)
        return;
    SetCurrentRow(row);
    scrollTo(fModel->index(row, 0));
}

QRect TPriceList::RowRect(int row) const
{
    // The union of the first and last column cells spans the whole row.
    const QRect first = visualRect(fModel->index(row, 0));
    const QRect last = visualRect(fModel->index(row, fModel->columnCount() - 1));
    return first.united(last);
}

void TPriceList::keyPressEvent(QKeyEvent *event)
{
    // the menu only while a zone's prices are shown: the page attaches it then
    if (!HandleRowListKey(*this, event))
        QTreeView::keyPressEvent(event);
}

QItemSelectionModel::SelectionFlags TPriceList::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    // a click into the empty area below the rows would clear the selection: refuse it
    if (!index.isValid() && RowCount() > 0)
        return QItemSelectionModel::NoUpdate;
    // With no rows there is nothing to lose, so the default behaviour applies.
    return QTreeView::selectionCommand(index, event);
}

} // namespace tarvio
