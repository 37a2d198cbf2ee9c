#include "reference/packagepage.h"

#include "foundation/numbers.h"
#include "foundation/uitexts.h"
#include "ratedb/packagetemplates.h"
#include "reference/dlg_paket.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace tarvio {

TPackagePage::TPackagePage(TQuery &query, QWidget *parent) : QWidget(parent), fQuery(query)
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
        return [this, command] { Guard(window(), [&] { (this->*command)(); }); };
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

const QAbstractItemModel *TPackagePage::Templates() const
{
    return PackageTable->model();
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
    for (const TPackageTemplate &package : ReadPackageTemplates(fQuery)) {
        auto *item = new TTaggedItem(TTagKind::Paket, package.fID);
        item->setText(0, package.fName);
        const double measures[] = {package.fLength, package.fWidth, package.fHeight, package.fWeight};
        for (int c = 1; c <= 4; ++c) {
            item->setText(c, FormatAmount(measures[c - 1]));
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
        PackageTable->addTopLevelItem(item);
    }
    // The database orders by code points; the list's own order follows the user's
    // language and ignores case.
    PackageTable->sortItems(0, Qt::AscendingOrder);
    PackageTable->SelectID(selectID);
}

namespace {

TPackageTemplate EnteredTemplate(const TDialog_Paket &dialog, qint32 id)
{
    return {id, dialog.Name(), FromFixed4(dialog.Laenge()), FromFixed4(dialog.Breite()), FromFixed4(dialog.Hoehe()),
            FromFixed4(dialog.Gewicht())};
}

} // namespace

void TPackagePage::ElMenuItem_InsertPaket()
{
    TDialog_Paket dialog(window());
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    try {
        FillPackageList(InsertPackageTemplate(fQuery, EnteredTemplate(dialog, -1)));
    } catch (const DatabaseError &e) {
        TMessages::Plain(window(), e.message());
    }
}

void TPackagePage::ElMenuItem_UpdatePaket()
{
    const ItemTag *tag = PackageTable->CurrentTag();
    if (!tag || tag->Kind != TTagKind::Paket)
        return;
    const qint32 id = tag->ID;
    TDialog_Paket dialog(window());
    if (const std::optional<TPackageTemplate> package = ReadPackageTemplate(fQuery, id))
        dialog.SetValues(package->fName, package->fLength, package->fWidth, package->fHeight, package->fWeight);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    SavePackageTemplate(fQuery, EnteredTemplate(dialog, id));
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
    if (!TMessages::Ask(window(), UiText(87)))
        return;
    for (const ItemTag &tag : PackageTable->SelectedTags())
        if (tag.Kind == TTagKind::Paket)
            DeletePackageTemplate(fQuery, tag.ID);
    FillPackageList(-1);
}

} // namespace tarvio
