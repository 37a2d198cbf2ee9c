#pragma once

// What the commands of a zone's price list ask of the page that shows the list: the list
// and its menu, the zone whose prices it holds, the path shown above it, and a refill.
// The tariff overview is such a page; the commands are installed on it from outside, so
// that the page and the commands need not know each other's folder.

#include <QString>

#include <functional>

class QMenu;
class QObject;
class QWidget;

namespace tarvio {

class TPriceList;

class TZonePriceView {
public:
    // The page itself: the commands live as its child, and their messages and dialogs
    // open over its window.
    virtual QWidget &PriceWidget() = 0;
    virtual TPriceList &PriceList() const = 0;
    // The list's context menu, empty until the commands put their entries into it.
    virtual QMenu &PriceMenu() const = 0;
    // The zone whose prices are shown, or -1.
    virtual qint32 SelectedZoneID() const = 0;
    // The path of the selected node as shown above the list.
    virtual QString PricePath() const = 0;
    // Refills the list from the database, selecting the price point `selectID` (-1: none).
    virtual void UpdatePriceList(qint32 selectID) = 0;
    // Runs `slot` (as long as `context` lives) after every refill; the refill drops the
    // list's current row without a word of its own.
    virtual void OnPriceListUpdated(QObject *context, std::function<void()> slot) = 0;

protected:
    ~TZonePriceView() = default;
};

} // namespace tarvio
