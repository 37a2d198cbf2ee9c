#include "reference/packagepage.h"

#include "foundation/numbers.h"
#include "foundation/uitexts.h"
#include "ratedb/sql.h"
#include "reference/dlg_paket.h"
#include "shell/mainwindow.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/treelist.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace tarvio {

namespace {

const char *const MeasureColumns[] = {"length", "width", "height", "weight"};

} // namespace

TPackagePage::TPackagePage(TForm1 &form, QWidget *parent) : QWidget(parent), fForm(form)
{
    auto *layout = new QVBoxLayout(this);
    PackageTable = new TTreeList(this);
    PackageTable->setColumnCount(5);
    // The name heading comes with the active language; the measure headings with the
    // units of the open database.
    PackageTable->setHeaderLabels({QString(), UnitText(18), UnitText(19), UnitText(20), UnitText(21)});
    for (int c = 1; c <= 4; ++c)
        PackageTable->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    // the name and the four measures share the width, however wide the window
    PackageTable->header()->setSectionResizeMode(QHeaderView::Stretch);
    PackageTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(PackageTable);

    // The captions the window starts with; the active language relabels them (texts 73
    // to 75) by position, so keep the order and the separator.
    ElPopupMenu_Paket = new QMenu(this);
    ElMenuItem_PaketInsert = ElPopupMenu_Paket->addAction(QStringLiteral("&Neues Paket erstellen ..."));
    ElMenuItem_PaketUpdate = ElPopupMenu_Paket->addAction(QStringLiteral("Paket &bearbeiten ..."));
    ElPopupMenu_Paket->addSeparator();
    ElMenuItem_PaketDelete = ElPopupMenu_Paket->addAction(QStringLiteral("Paket &löschen"));
    ElMenuItem_PaketUpdate->setEnabled(false);
    ElMenuItem_PaketDelete->setEnabled(false);

    auto guarded = [this](void (TPackagePage::*command)()) {
        return [this, command] { Guard(&fForm, [&] { (this->*command)(); }); };
    };
    connect(ElMenuItem_PaketInsert, &QAction::triggered, this, guarded(&TPackagePage::ElMenuItem_InsertPaket));
    connect(ElMenuItem_PaketUpdate, &QAction::triggered, this, guarded(&TPackagePage::ElMenuItem_UpdatePaket));
    connect(ElMenuItem_PaketDelete, &QAction::triggered, this, guarded(&TPackagePage::ElMenuItem_DeletePaket));
    connect(PackageTable, &TTreeList::insertRequested, this, guarded(&TPackagePage::ElMenuItem_InsertPaket));
    connect(PackageTable, &TTreeList::editRequested, this, guarded(&TPackagePage::ElMenuItem_UpdatePaket));
    connect(PackageTable, &TTreeList::deleteRequested, this, guarded(&TPackagePage::ElMenuItem_DeletePaket));
    connect(PackageTable, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { PackageTableChanging(current); });
    connect(PackageTable, &TTreeList::listClicked, this, &TPackagePage::PackageTableClick);
    connect(PackageTable, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        ElPopupMenu_Paket->popup(PackageTable->viewport()->mapToGlobal(pos));
    });
}

void TPackagePage::PackageTableChanging(QTreeWidgetItem *next)
{
    ElMenuItem_PaketUpdate->setEnabled(next != nullptr);
    ElMenuItem_PaketDelete->setEnabled(next != nullptr);
}

void TPackagePage::PackageTableClick(const QPoint &position)
{
    // The list keeps its rows selected when a click misses them; here a click on no row
    // selects none. The current row stays, the list has no "no current row".
    if (!PackageTable->itemAt(position))
        PackageTable->clearSelection();
    const bool selected = !PackageTable->selectedItems().isEmpty();
    ElMenuItem_PaketUpdate->setEnabled(selected);
    ElMenuItem_PaketDelete->setEnabled(selected);
}

void TPackagePage::FillPackageList(qint32 selectID)
{
    PackageTable->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { PackageTable->setUpdatesEnabled(true); });
    PackageTable->clear();
    TQuery &query = fForm.ZQuery1;
    query.setText(QStringLiteral("SELECT * FROM dbx_paket ORDER BY name"));
    query.open();
    while (!query.eof()) {
        auto *item = new TTaggedItem(TTagKind::Paket, query.fieldAsInt(QStringLiteral("id")));
        item->setText(0, query.fieldAsString(QStringLiteral("name")));
        for (int c = 1; c <= 4; ++c) {
            item->setText(c, FormatAmount(query.fieldAsDouble(QString::fromLatin1(MeasureColumns[c - 1]))));
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
        PackageTable->addTopLevelItem(item);
        query.next();
    }
    query.close();
    // The database orders by code points; the list's own order follows the user's
    // language and ignores case.
    PackageTable->sortItems(0, Qt::AscendingOrder);
    PackageTable->SelectID(selectID);
}

void TPackagePage::ElMenuItem_InsertPaket()
{
    TDialog_Paket dialog(&fForm);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    TQuery &query = fForm.ZQuery1;
    try {
        query.setSql(QStringLiteral("INSERT INTO dbx_paket ( name, length, width, height, weight ) VALUES "
                                    "( '%s', '%f', '%f', '%f', '%f' )"),
                     {EscapeSQL(dialog.Name()), FromFixed4(dialog.Laenge()), FromFixed4(dialog.Breite()),
                      FromFixed4(dialog.Hoehe()), FromFixed4(dialog.Gewicht())});
        query.execSql();
        FillPackageList(GetLastInsertID(query));
    } catch (const DatabaseError &e) {
        TMessages::Plain(&fForm, e.message());
    }
}

void TPackagePage::ElMenuItem_UpdatePaket()
{
    const ItemTag *tag = PackageTable->CurrentTag();
    if (!tag || tag->Kind != TTagKind::Paket)
        return;
    const qint32 id = tag->ID;
    TDialog_Paket dialog(&fForm);
    TQuery &query = fForm.ZQuery1;
    query.setSql(QStringLiteral("SELECT * FROM dbx_paket WHERE id = '%d'"), {id});
    query.open();
    if (!query.eof())
        dialog.SetValues(query.fieldAsString(QStringLiteral("name")), query.fieldAsDouble(QStringLiteral("length")),
                         query.fieldAsDouble(QStringLiteral("width")), query.fieldAsDouble(QStringLiteral("height")),
                         query.fieldAsDouble(QStringLiteral("weight")));
    query.close();
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    query.setSql(QStringLiteral("UPDATE dbx_paket SET name = '%s', length = '%f', width = '%f', "
                                "height = '%f', weight = '%f' WHERE id = '%d'"),
                 {EscapeSQL(dialog.Name()), FromFixed4(dialog.Laenge()), FromFixed4(dialog.Breite()),
                  FromFixed4(dialog.Hoehe()), FromFixed4(dialog.Gewicht()), id});
    query.execSql();
    FillPackageList(id);
}

void TPackagePage::ElMenuItem_DeletePaket()
{
    DeleteSelectedPackages();
}

void TPackagePage::DeleteSelectedPackages()
{
    if (PackageTable->selectedItems().isEmpty())
        return;
    if (!TMessages::Ask(&fForm, UiText(87)))
        return;
    TQuery &query = fForm.ZQuery1;
    for (const ItemTag &tag : PackageTable->SelectedTags()) {
        if (tag.Kind != TTagKind::Paket)
            continue;
        query.setSql(QStringLiteral("DELETE FROM dbx_paket WHERE id = '%d';"), {tag.ID});
        query.execSql();
    }
    FillPackageList(-1);
}

} // namespace tarvio
