#include "calc/resultpage.h"

#include "shell/mainwindow.h"
#include "ui/treelist.h"

#include <QVBoxLayout>

namespace tarvio {

TResultPage::TResultPage(TForm1 &form, QWidget *parent) : QWidget(parent), fForm(form)
{
    auto *layout = new QVBoxLayout(this);
    CalcTable = new TTreeList(this);
    CalcTable->setColumnCount(4);
    CalcTable->setHeaderLabels({QString(), QString(), QString(), QString()});
    layout->addWidget(CalcTable);
}

void TResultPage::ShowOffers(std::vector<TOffer> offers)
{
    CalcTable->clear();
    for (TOffer &o : offers) {
        auto *item = new QTreeWidgetItem(CalcTable, {o.SpeditionName, o.TarifName, o.ZoneName, o.TotalText});
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
}

} // namespace tarvio
