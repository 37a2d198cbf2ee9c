#pragma once

// The page "Tarifübersicht": the carrier > tariff > zone tree on the left, and on the
// right the path of the selected node above the price list of the selected zone.

#include <QWidget>

class QLabel;
class QMenu;
class QSplitter;
class QTreeWidget;

namespace tarvio {

class TForm1;
class TTreeList;

class TTariffPage : public QWidget {
    Q_OBJECT
public:
    explicit TTariffPage(TForm1 &form, QWidget *parent = nullptr);

    void UpdateTariffTree();
    void UpdatePriceList(qint32 selectID);
    // The zone whose prices are shown, or -1.
    qint32 SelectedZoneID() const;

    QTreeWidget *TreeView1 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QLabel *ElLabel_STZ = nullptr;
    TTreeList *PriceTable = nullptr;
    QMenu *PopupMenu_Spedition = nullptr;
    QMenu *PopupMenu_Tarif = nullptr;
    QMenu *PopupMenu_Zone = nullptr;
    QMenu *PopupMenu_Preis = nullptr;

private:
    TForm1 &fForm;
};

} // namespace tarvio
