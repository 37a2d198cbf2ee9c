/*
 * Shows the file's package templates as a five-column list: the name, then the four measures as
 * text formatted by FormatAmount. Insert, edit and delete are connected to the context menu
 * through WireListCommands. Each one checks MayWrite, writes through fQuery and then calls
 * FillPackageList, which rebuilds and sorts the list and selects the affected template. Templates
 * gives the list's own model, so readers see the rows in their sorted, displayed form.
 */
#include "reference/packagepage.h"

#include "foundation/numbers.h"
#include "foundation/uitexts.h"
#include "ratedb/packagetemplates.h"
#include "reference/dlg_paket.h"
#include "ui/dialogs.h"
#include "ui/listcommands.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QHeaderView>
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
    // Measure headings are right-aligned to match the measure cells FillPackageList creates.
    for (int c = 1; c <= 4; ++c)
        PackageTable->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    // the name and the four measures share the width, however wide the window
    PackageTable->header()->setSectionResizeMode(QHeaderView::Stretch);
    PackageTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(PackageTable);

    // The captions the window starts with; ApplyLanguage relabels them.
    const TListCommands commands = WireListCommands(
        PackageTable, this,
        {QStringLiteral("&Neues Paket erstellen ..."), QStringLiteral("Paket &bearbeiten ..."),
         QStringLiteral("Paket &löschen")},
        [this] { ElMenuItem_InsertPaket(); }, [this] { ElMenuItem_UpdatePaket(); },
        [this] { ElMenuItem_DeletePaket(); }, TMissedClick::ClearsSelection);
    ElPopupMenu_Paket = commands.Menu;
    ElMenuItem_PaketInsert = commands.Insert;
    ElMenuItem_PaketUpdate = commands.Update;
    ElMenuItem_PaketDelete = commands.Delete;
}

void TPackagePage::ApplyLanguage()
{
    ElMenuItem_PaketInsert->setText(DialogMenuItemText(73));
    ElMenuItem_PaketUpdate->setText(DialogMenuItemText(74));
    ElMenuItem_PaketDelete->setText(MenuText(75));
    PackageTable->headerItem()->setText(0, UiText(64));
}

// The model is the widget's: column 0 holds the name and columns 1 to 4 the measures as displayed
// text, and its rows are replaced on every FillPackageList.
const QAbstractItemModel *TPackagePage::Templates() const
{
    return PackageTable->model();
}

void TPackagePage::FillPackageList(qint32 selectID)
{
    PackageTable->setUpdatesEnabled(false);
    // The scope guard turns painting back on even if ReadPackageTemplates throws.
    const auto resume = qScopeGuard([this] { PackageTable->setUpdatesEnabled(true); });
    PackageTable->clear();
    for (const TPackageTemplate &package : ReadPackageTemplates(fQuery)) {
        auto *item = new TTaggedItem(TTagKind::Paket, package.fID);
        item->setText(0, package.fName);
        const double measures[] = {package.fLength, package.fWidth, package.fHeight, package.fWeight};
        for (int c = 1; c <= 4; ++c) {
            // Column c shows measures[c - 1]: column 1 the length and column 4 the weight.
            item->setText(c, FormatAmount(measures[c - 1]));
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
        PackageTable->addTopLevelItem(item);
    }
    // The database orders by code points; the list's own order follows the user's
    // language and ignores case.
    PackageTable->sortItems(0, Qt::AscendingOrder);
    // -1 leaves no row selected.
    PackageTable->SelectID(selectID);
}

namespace {

TPackageTemplate EnteredTemplate(const TDialog_Paket &dialog, qint32 id)
{
    // Fields are filled in order: the id (-1 for a template not yet stored), the name, then
    // length, width, height and weight, each converted from Fixed4 to double.
    return {id,
            dialog.Name(),
            FromFixed4(dialog.Laenge()),
            FromFixed4(dialog.Breite()),
            FromFixed4(dialog.Hoehe()),
            FromFixed4(dialog.Gewicht())};
}

} // namespace

bool TPackagePage::MayWrite() const
{
    return !WritingAllowed || WritingAllowed();
}

void TPackagePage::ElMenuItem_InsertPaket()
{
    if (!MayWrite())
        return;
    TDialog_Paket dialog(window());
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    // Only the insert command catches DatabaseError and shows its message; the list is then not
    // refilled. The edit and delete commands let such errors reach their callers.
    try {
        FillPackageList(InsertPackageTemplate(fQuery, EnteredTemplate(dialog, -1)));
    } catch (const DatabaseError &e) {
        TMessages::Plain(window(), e.message());
    }
}

void TPackagePage::ElMenuItem_UpdatePaket()
{
    if (!MayWrite())
        return;
    // Only the current row is edited, and only if it is a package template.
    const ItemTag *tag = PackageTable->CurrentTag();
    if (!tag || tag->Kind != TTagKind::Paket)
        return;
    const qint32 id = tag->ID;
    TDialog_Paket dialog(window());
    // If the template cannot be read, the dialog opens with empty fields.
    if (const std::optional<TPackageTemplate> package = ReadPackageTemplate(fQuery, id))
        dialog.SetValues(package->fName, package->fLength, package->fWidth, package->fHeight, package->fWeight);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    // The template is saved under the same id, and the refill selects it again.
    SavePackageTemplate(fQuery, EnteredTemplate(dialog, id));
    FillPackageList(id);
}

void TPackagePage::ElMenuItem_DeletePaket()
{
    DeleteSelectedPackages();
}

void TPackagePage::DeleteSelectedPackages()
{
    if (!MayWrite())
        return;
    // With nothing selected, the command ends before any question is asked.
    if (PackageTable->selectedItems().isEmpty())
        return;
    if (!TMessages::Ask(window(), UiText(87)))
        return;
    // One delete per selected package template; tags of other kinds are skipped.
    for (const ItemTag &tag : PackageTable->SelectedTags())
        if (tag.Kind == TTagKind::Paket)
            DeletePackageTemplate(fQuery, tag.ID);
    FillPackageList(-1);
}

} // namespace tarvio
