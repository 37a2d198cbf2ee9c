#pragma once

// The import's review: the price file as a grid, weight and price first, where the user
// adds, changes and removes rows before OK hands them over for writing. Nothing reaches
// the database from here; the import command writes what PricePoints() gives after OK.

#include "pricedata/pricedb.h"
#include "pricedata/priceimport.h"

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
    // as it was). The progress hears of the reading and of the filling of the grid;
    // returns false when it cancelled, and the grid is then empty.
    bool LoadFromFilename(const QString &fileName, const TImportProgress &progress = {});
    // The same for a text at hand.
    bool LoadFromString(const QString &text, const TImportProgress &progress = {});
    // What the last load found: prices to review, or a file that holds none.
    TPriceFileContent Content() const { return fContent; }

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
    QLabel *FileLabel = nullptr; // the file's name and the rows read from it
    QWidget *StopPanel = nullptr;
    QLabel *StopText = nullptr;
    TTreeList *ElTree_CSV = nullptr;
    QPushButton *ElPopupButton_Insert = nullptr;
    QPushButton *ElPopupButton_Update = nullptr;
    QPushButton *ElPopupButton_Delete = nullptr;
    QPushButton *ElPopupButton1 = nullptr; // OK
    QPushButton *ElPopupButton2 = nullptr; // Abbrechen

private:
    bool Show(const TPriceImportData &data, const TImportProgress &progress);
    void SetColumns(const QStringList &fieldnames);
    QTreeWidgetItem *NewRow(const QStringList &texts) const;
    void SetRowButtons(bool enabled);
    void RowClicked();
    void OKClick();
    // The row as weight and price; nothing when either does not read as a usable value.
    static std::optional<TPricePoint> RowPoint(const QTreeWidgetItem &item);
    // Why the row cannot be written, as the sentence OK shows; empty when it can.
    static QString RowProblem(const QTreeWidgetItem &item, int row);

    std::optional<TImportStop> fStop;
    TPriceFileContent fContent = TPriceFileContent::Prices;
};

} // namespace tarvio
