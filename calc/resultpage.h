#pragma once

// The page "Ergebnis": the offer list, cheapest first; a double click (or Enter) opens
// the cost report of the offer.

#include "calc/calculation.h"

#include <QTreeWidgetItem>
#include <QWidget>

#include <functional>
#include <memory>

namespace tarvio {

class TDialogReport;
class TForm1;
class TTreeList;

// A row of the offer list. It owns its offer's record, breakdown included; clearing
// the list or closing the window releases them with the row.
class TOfferItem final : public QTreeWidgetItem {
public:
    explicit TOfferItem(TOffer &&offer);
    ~TOfferItem() override;
    const TOfferData *Data() const { return fData.get(); }
    // By the shown totals, as the calculation sorted them.
    bool operator<(const QTreeWidgetItem &other) const override;
    // Rows alive in the whole program, for checking that nothing is left behind.
    static int LiveCount();

private:
    std::unique_ptr<TOfferData> fData;
};

class TResultPage : public QWidget {
    Q_OBJECT
public:
    explicit TResultPage(TForm1 &form, QWidget *parent = nullptr);

    // Replaces the rows; each row takes over its offer's record.
    void ShowOffers(std::vector<TOffer> offers);
    // Opens the cost report of the selected offer; nothing without one.
    void CalcTableDblClick();

    TTreeList *CalcTable = nullptr;

    // How the report is shown once filled. Tests put a function here that reads the
    // dialog instead of running it modally.
    std::function<void(TDialogReport &)> ExecReport;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CalcTableClick(const QPoint &position);

    TForm1 &fForm;
};

} // namespace tarvio
