#pragma once

// The price list of the tariff overview: weight and price of every price point of the
// selected zone. A zone may hold a hundred thousand points, so the rows are plain values
// in a model (an id and two numbers each) and the view formats only the rows it shows,
// in the user's number format. Keys, selection and menu behave like the other lists:
// Enter edits, Insert creates, Delete deletes, a double click edits, several rows can be
// selected, and a click into the empty space never drops the current row.

#include "ratedb/catalogue.h"
#include "ui/itemtag.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QTreeView>

#include <optional>
#include <vector>

namespace tarvio
{

class TPriceListModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(std::vector<TPriceRow> rows);
    const std::vector<TPriceRow> &Rows() const { return fRows; }
    void SetHeaderLabels(const QStringList &labels);
    // The display text of a cell: the number with digit grouping and two decimals.
    QString Text(int row, int column) const;
    // Whether another row of the list has the same weight (to the hundredth, as the
    // price lookup compares): such rows are marked, since which one prices a
    // consignment is not defined.
    bool SharesWeight(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<TPriceRow> fRows;
    std::vector<bool> fShared; // per row: SharesWeight
    QStringList fHeader{QString(), QString()};
    QLocale fLocale; // the user's number format at the last fill
};

class TPriceList final : public QTreeView
{
    Q_OBJECT
public:
    explicit TPriceList(QWidget *parent = nullptr);

    // Replaces all rows; nothing is current or selected afterwards.
    void SetRows(std::vector<TPriceRow> rows);
    void clear() { SetRows({}); }
    int RowCount() const;
    const TPriceRow &Row(int row) const;
    QString RowText(int row, int column) const;
    void setHeaderLabels(const QStringList &labels);
    QString HeaderText(int column) const;

    // The current row (-1: none) and its tag.
    int CurrentRow() const;
    std::optional<ItemTag> CurrentTag() const;
    // Makes `row` current and the only selected row.
    void SetCurrentRow(int row);
    // Adds `row` to the selection and makes it current, the others stay selected.
    void AddToSelection(int row);
    // Selected rows in list order, and their tags.
    QList<int> SelectedRows() const;
    QList<ItemTag> SelectedTags() const;
    // The row of a price point id, or -1.
    int FindID(qint32 id) const;
    // Makes the row with this id current and selected (nothing when -1 or not found).
    void SelectID(qint32 id);
    // Where a row is drawn, in viewport coordinates.
    QRect RowRect(int row) const;

    TPriceListModel *Model() const { return fModel; }

Q_SIGNALS:
    void insertRequested();
    void editRequested();
    void deleteRequested();
    // The current row moved (-1: none, as after a refill).
    void currentRowChanged(int current, int previous);
    void itemSelectionChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

private:
    void ConnectSelection();

    TPriceListModel *fModel = nullptr;
};

} // namespace tarvio
