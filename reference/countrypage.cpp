#include "reference/countrypage.h"

#include "shell/mainwindow.h"
#include "ui/treelist.h"

#include <QMenu>
#include <QVBoxLayout>

namespace tarvio {

TCountryPage::TCountryPage(TForm1 &form, QWidget *parent) : QWidget(parent), fForm(form)
{
    auto *layout = new QVBoxLayout(this);
    CountryTable = new TTreeList(this);
    CountryTable->setColumnCount(1);
    CountryTable->setHeaderLabels({QString()});
    layout->addWidget(CountryTable);

    ElPopupMenu_Land = new QMenu(this);
    ElPopupMenu_Land->addAction(QStringLiteral("Neues Land erstellen ..."));
    ElPopupMenu_Land->addAction(QStringLiteral("Land bearbeiten ..."));
    ElPopupMenu_Land->addSeparator();
    ElPopupMenu_Land->addAction(QStringLiteral("Land löschen"));
}

void TCountryPage::UpdateCountries(TTreeList *, QComboBox *, qint32)
{
}

} // namespace tarvio
