#include "reference/packagepage.h"

#include "shell/mainwindow.h"
#include "ui/treelist.h"

#include <QMenu>
#include <QVBoxLayout>

namespace tarvio {

TPackagePage::TPackagePage(TForm1 &form, QWidget *parent) : QWidget(parent), fForm(form)
{
    auto *layout = new QVBoxLayout(this);
    PackageTable = new TTreeList(this);
    PackageTable->setColumnCount(5);
    PackageTable->setHeaderLabels({QString(), QString(), QString(), QString(), QString()});
    layout->addWidget(PackageTable);

    ElPopupMenu_Paket = new QMenu(this);
    ElPopupMenu_Paket->addAction(QStringLiteral("Neues Paket erstellen ..."));
    ElPopupMenu_Paket->addAction(QStringLiteral("Paket bearbeiten ..."));
    ElPopupMenu_Paket->addSeparator();
    ElPopupMenu_Paket->addAction(QStringLiteral("Paket löschen"));
}

void TPackagePage::FillPackageList(qint32)
{
}

} // namespace tarvio
