#pragma once

// The page "Ergebnis": the offer list, cheapest first; a double click (or Enter) opens
// the cost report of the offer. Below the list the offers are compared over the weight
// in a chart; the list can be printed, saved as PDF and copied as a table.

#include "calc/calculation.h"
#include "calc/quotedata.h"

#include <QTreeWidgetItem>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTextDocument;
class QToolButton;
class QTreeWidget;

namespace tarvio {

class TComparisonChart;
class TDialogReport;
class TQuery;
class TTreeList;

// The columns of the offer list; the price stays last.
enum TOfferColumn { OfferColSpedition, OfferColTarif, OfferColZone, OfferColLaufzeit, OfferColWeight, OfferColPrice };
constexpr int OfferColumnCount = OfferColPrice + 1;

// A row of the offer list. It owns its offer's record, breakdown included; clearing
// the list or closing the window releases them with the row.
class TOfferItem final : public QTreeWidgetItem {
public:
    TOfferItem(TOffer &&offer, const QString &laufzeit);
    ~TOfferItem() override;
    const TOfferData *Data() const { return fData.get(); }
    // By the column the list is sorted by: names and transit times as a reader orders
    // them (digits by value), the weight by value, the price by the shown totals as the
    // calculation sorted them.
    bool operator<(const QTreeWidgetItem &other) const override;
    // Rows alive in the whole program, for checking that nothing is left behind.
    static int LiveCount();

private:
    std::unique_ptr<TOfferData> fData;
};

class TResultPage : public QWidget {
    Q_OBJECT
public:
    // Reads transit times, the chart's prices and the reports' rows through `query`;
    // messages, dialogs and printing open over the window the page stands in.
    explicit TResultPage(TQuery &query, QWidget *parent = nullptr);

    // Replaces the rows with the offers of a calculation; each row takes over its
    // offer's record. The lines it left out and the zones without an offer are shown
    // beside them. `shipment` is what was calculated, `country` its destination as the
    // user chose it; the chart is redrawn.
    void ShowResult(TCalcResult result, const TShipment &shipment, const QString &country);
    // Removes the offer rows (the calculation page's "Leeren").
    void ClearOffers();

    // The consignment of the offers shown.
    const TQuoteConsignment &Consignment() const { return fConsignment; }
    // The offers as listed, with their transit times.
    std::vector<TQuoteListRow> QuoteRows() const;
    // The offer list as a tab-separated table, header row first.
    QString OfferTableText() const;
    // Ctrl+C and the context menu: the table to the clipboard.
    void CopyOfferList();
    // The printed comparison, and its two commands.
    std::unique_ptr<QTextDocument> ComparisonDocument() const;
    void PrintComparison();
    void SaveComparisonPdf();
    // The page's own captions in the active language.
    void ApplyLanguage();
    // The titles of the columns that carry a unit.
    void RefreshUnitHeaders();
    // Opens the cost report of the selected offer; nothing without one.
    void CalcTableDblClick();
    // Makes the cheapest offer the current and selected row, so that Enter opens its
    // report; nothing without offers.
    void SelectCheapestOffer();

    // "2 of 3 package lines used; line 2: ..." above the list; hidden when every filled
    // line was used.
    QLabel *Label_Lines = nullptr;
    TTreeList *CalcTable = nullptr;
    // "Not offered (N)": opens and closes the list of zones that serve the country but
    // gave no offer, with the reason; hidden when every zone gave one.
    QToolButton *Button_NotOffered = nullptr;
    QTreeWidget *NotOfferedTable = nullptr;
    QSplitter *Splitter = nullptr;
    TComparisonChart *ComparisonChart = nullptr;
    QPushButton *Button_Print = nullptr;
    QPushButton *Button_Pdf = nullptr;
    QMenu *PopupMenu_Offers = nullptr;
    QAction *MenuItem_Copy = nullptr;
    QAction *MenuItem_Print = nullptr;
    QAction *MenuItem_Pdf = nullptr;

    // How the report is shown once filled. Tests put a function here that reads the
    // dialog instead of running it modally.
    std::function<void(TDialogReport &)> ExecReport;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CalcTableClick(const QPoint &position);
    void UpdateChart();
    void UpdateCommands();
    void SortByColumn(int column);
    // The lines and zones left out, in the active language.
    void ShowLeftOut();
    void ShowNotOfferedList(bool open);

    TQuery &fQuery;
    TQuoteConsignment fConsignment;
    std::vector<TNotOffered> fNotOffered;
    // The order the user chose by a click on a column title; the calculation's own
    // order (cheapest first) until then.
    int fSortColumn = OfferColPrice;
    Qt::SortOrder fSortOrder = Qt::AscendingOrder;
};

} // namespace tarvio
