#pragma once

// The import's review: the price file as a grid, weight and price first, where the user
// adds, changes and removes rows before OK hands them over for writing. Nothing reaches
// the database from here; the import command writes what PricePoints() gives after OK.

#include "prices/pricedb.h"
#include "prices/priceimport.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidgetItem;
class QWidget;

namespace tarvio {

class TCSVReader;
class TTreeList;

class TDialog_ImportCSV final : public QDialog {
    Q_OBJECT
public:
    explicit TDialog_ImportCSV(QWidget *parent = nullptr);

    // Reads the file into the grid; CsvError when it cannot be read (the grid then stays
    // as it was).
    void LoadFromFilename(const QString &fileName);
    // The same for a text at hand.
    void LoadFromString(const QString &text);

    // Every row read back as weight and price, top to bottom. Valid once OK went through:
    // OK refuses to close while a row lacks a readable weight or price.
    QList<TPricePoint> PricePoints() const;
    // Where loading stopped early, else nothing.
    std::optional<TImportStop> Stop() const { return fStop; }

    // The grid's buttons, also reached by Insert, Enter (or a double click) and Delete.
    void InsertRow();
    void UpdateRow();
    void DeleteRow();

    TCSVReader *CSVReader = nullptr;
    QWidget *StopPanel = nullptr;
    QLabel *StopText = nullptr;
    TTreeList *ElTree_CSV = nullptr;
    QPushButton *ElPopupButton_Insert = nullptr;
    QPushButton *ElPopupButton_Update = nullptr;
    QPushButton *ElPopupButton_Delete = nullptr;
    QPushButton *ElPopupButton1 = nullptr; // OK
    QPushButton *ElPopupButton2 = nullptr; // Abbrechen

private:
    void Show(const TPriceImportData &data);
    void SetColumns(const QStringList &fieldnames);
    QTreeWidgetItem *NewRow(const QStringList &texts) const;
    void SetRowButtons(bool enabled);
    void RowClicked();
    void OKClick();
    // The row as weight and price; nothing when either does not read.
    static std::optional<TPricePoint> RowPoint(const QTreeWidgetItem &item);

    std::optional<TImportStop> fStop;
};

} // namespace tarvio
