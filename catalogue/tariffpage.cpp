#include "catalogue/tariffpage.h"

#include "prices/pricecommands.h"
#include "shell/mainwindow.h"
#include "ui/treelist.h"

#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvio {

TTariffPage::TTariffPage(TForm1 &form, QWidget *parent) : QWidget(parent), fForm(form)
{
    auto *layout = new QVBoxLayout(this);
    Splitter1 = new QSplitter(this);
    TreeView1 = new QTreeWidget(Splitter1);
    TreeView1->setHeaderHidden(true);
    auto *right = new QWidget(Splitter1);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    ElLabel_STZ = new QLabel(right);
    PriceTable = new TTreeList(right);
    PriceTable->setColumnCount(2);
    PriceTable->setHeaderLabels({QString(), QString()});
    rightLayout->addWidget(ElLabel_STZ);
    rightLayout->addWidget(PriceTable);
    layout->addWidget(Splitter1);

    PopupMenu_Spedition = new QMenu(this);
    PopupMenu_Spedition->addAction(QStringLiteral("Neue Spedition ..."));
    PopupMenu_Spedition->addAction(QStringLiteral("Spedition bearbeiten ..."));
    PopupMenu_Spedition->addAction(QStringLiteral("Spedition löschen"));
    PopupMenu_Spedition->addSeparator();
    PopupMenu_Spedition->addAction(QStringLiteral("Neuer Tarif ..."));

    PopupMenu_Tarif = new QMenu(this);
    PopupMenu_Tarif->addAction(QStringLiteral("Neuer Tarif ..."));
    PopupMenu_Tarif->addAction(QStringLiteral("Tarif bearbeiten ..."));
    PopupMenu_Tarif->addAction(QStringLiteral("Tarif löschen"));
    PopupMenu_Tarif->addSeparator();
    PopupMenu_Tarif->addAction(QStringLiteral("Neue Zone ..."));

    PopupMenu_Zone = new QMenu(this);
    PopupMenu_Zone->addAction(QStringLiteral("Neue Zone ..."));
    PopupMenu_Zone->addAction(QStringLiteral("Zone bearbeiten ..."));
    PopupMenu_Zone->addAction(QStringLiteral("Zone löschen"));

    PopupMenu_Preis = new QMenu(this);
    PopupMenu_Preis->addAction(QStringLiteral("Neuen Preis erstellen ..."));
    PopupMenu_Preis->addAction(QStringLiteral("Preis bearbeiten ..."));
    PopupMenu_Preis->addAction(QStringLiteral("Preis löschen"));
    PopupMenu_Preis->addSeparator();
    PopupMenu_Preis->addAction(QStringLiteral("Alle Preise dieser Zone löschen"));
    PopupMenu_Preis->addSeparator();
    PopupMenu_Preis->addAction(QStringLiteral("Preise importieren ..."));
    PopupMenu_Preis->addAction(QStringLiteral("Preise exportieren ..."));
    PopupMenu_Preis->addSeparator();
    PopupMenu_Preis->addAction(QStringLiteral("Preis-Assistent ..."));
    InstallPriceCommands(fForm, *this);
}

void TTariffPage::UpdateTariffTree()
{
}

void TTariffPage::UpdatePriceList(qint32)
{
}

qint32 TTariffPage::SelectedZoneID() const
{
    return -1;
}

} // namespace tarvio
