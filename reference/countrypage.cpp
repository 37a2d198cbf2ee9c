/*
 * Keeps the page's country list in step with the database. Insert, rename and delete write through
 * fQuery and then call UpdateCountries, which lets an open zone editor refill first through
 * ZoneCountriesChanged, rebuilds and sorts CountryTable, and then emits countriesChanged.
 * WireListCommands connects the three commands to the context menu. While ZoneCountryList gives a
 * list, rename and delete take their countries from that list before CountryTable. Every command
 * that writes checks MayWrite first, and PrepareCodeField sets up each dialog's code field for the
 * file at hand.
 */
#include "reference/countrypage.h"

#include "foundation/uitexts.h"
#include "ratedb/countrycodes.h"
#include "ratedb/query.h"
#include "reference/dlg_land.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/listcommands.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace tarvio {

namespace {

// Gives the item's tag only when it marks a country, and nullptr for a missing tag or any other
// kind, so callers can test this one result.
const ItemTag *CountryTag(const QTreeWidgetItem *item)
{
    const ItemTag *tag = TagOf(item);
    return tag && tag->Kind == TTagKind::Country ? tag : nullptr;
}

// A null list (no zone editor open) gives an empty result, which DeleteSelectedCountries reads as
// "use CountryTable instead"; tags of other kinds in the selection are skipped.
QList<qint32> SelectedCountryIDs(const TTreeList *list)
{
    QList<qint32> ids;
    if (!list)
        return ids;
    for (const ItemTag &tag : list->SelectedTags())
        if (tag.Kind == TTagKind::Country)
            ids.append(tag.ID);
    return ids;
}

} // namespace

TCountryPage::TCountryPage(TQuery &query, QWidget *parent) : QWidget(parent), fQuery(query)
{
    auto *layout = new QVBoxLayout(this);
    CountryTable = new TTreeList(this);
    CountryTable->setColumnCount(1);
    CountryTable->setHeaderLabels({QString()}); // the heading comes with the active language
    CountryTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets eventFilter catch the Delete key before the list handles it.
    CountryTable->installEventFilter(this);
    layout->addWidget(CountryTable);

    // The captions the window starts with; ApplyLanguage relabels them.
    const TListCommands commands = WireListCommands(
        CountryTable, this, {DialogMenuItemText(70), DialogMenuItemText(71), MenuText(72)},
        [this] { ElMenuItem_InsertLand(); }, [this] { ElMenuItem_UpdateLand(); }, [this] { ElMenuItem_DeleteLand(); },
        TMissedClick::KeepsSelection);
    // The menu and its actions are kept so that ApplyLanguage can relabel them and a zone editor
    // can show the same menu on its own list.
    ElPopupMenu_Land = commands.Menu;
    ElMenuItem_LandInsert = commands.Insert;
    ElMenuItem_LandUpdate = commands.Update;
    ElMenuItem_LandDelete = commands.Delete;
}

void TCountryPage::ApplyLanguage()
{
    ElMenuItem_LandInsert->setText(DialogMenuItemText(70));
    ElMenuItem_LandUpdate->setText(DialogMenuItemText(71));
    ElMenuItem_LandDelete->setText(MenuText(72));
    // The constructor leaves column 0's heading empty, so the heading has text only after this has
    // run once.
    CountryTable->headerItem()->setText(0, UiText(64));
}

bool TCountryPage::eventFilter(QObject *watched, QEvent *event)
{
    // The list sends no delete request without a selection; the country command asks
    // its question all the same, so the key goes to it directly.
    if (watched == CountryTable && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete && CountryTable->selectedItems().isEmpty()) {
        // Consuming the key keeps the list from handling it as well. With nothing selected in
        // CountryTable, the command can still find countries selected in the zone editor; if
        // neither list has any, the question is asked and nothing is deleted.
        Guard(window(), [this] { ElMenuItem_DeleteLand(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TCountryPage::MayWrite() const
{
    // When the callback is set, it is asked every time and gives its own reason for a refusal, so
    // callers only return.
    return !WritingAllowed || WritingAllowed();
}

TTreeList *TCountryPage::ZoneList() const
{
    // Null both when no callback is set and when the callback gives no list.
    return ZoneCountryList ? ZoneCountryList() : nullptr;
}

void TCountryPage::UpdateCountries(qint32 selectID)
{
    // The zone editor refills before CountryTable changes and before countriesChanged reaches
    // anyone else.
    if (ZoneList() && ZoneCountriesChanged)
        ZoneCountriesChanged(selectID);

    {
        // The scope guard turns painting back on even if ReadCountries throws, and the inner block
        // closes before the signal is emitted.
        CountryTable->setUpdatesEnabled(false);
        const auto resume = qScopeGuard([this] { CountryTable->setUpdatesEnabled(true); });
        CountryTable->clear();
        for (const TCountry &country : ReadCountries(fQuery)) {
            auto *item = new TTaggedItem(TTagKind::Country, country.fID);
            item->setText(0, country.fName);
            CountryTable->addTopLevelItem(item);
        }
        // The database's collation knows neither the user's language nor case; the
        // list's own order is the one shown.
        CountryTable->sortItems(0, Qt::AscendingOrder);
        // With -1, no row is selected.
        CountryTable->SelectID(selectID);
    }

    Q_EMIT countriesChanged(selectID);
}

// Read from the widget, not the database, so the order is the list's sorted order; rows carry no
// code, so the last field stays empty.
std::vector<TCountry> TCountryPage::Countries() const
{
    std::vector<TCountry> countries;
    for (int i = 0; i < CountryTable->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = CountryTable->topLevelItem(i);
        if (const ItemTag *tag = CountryTag(row))
            countries.push_back({tag->ID, row->text(0), QString()});
    }
    return countries;
}

void TCountryPage::InsertCountry(const QString &name, const QString &code)
{
    // A negative id means nothing was stored: no code is saved and the list is not refreshed.
    const qint32 id = tarvio::InsertCountry(fQuery, name);
    if (id >= 0 && !code.isEmpty())
        SaveCountryCode(fQuery, id, code);
    if (id >= 0)
        UpdateCountries(id);
}

void TCountryPage::PrepareCodeField(TDialog_Land &dialog, qint32 id)
{
    // The lambda holds a reference to fQuery's connection; the dialog is local to the command that
    // prepares it, so the connection outlives the lambda.
    TConnection &db = fQuery.connection();
    const bool available = HasIsoCodeColumn(db);
    dialog.SetCodeAvailable(available);
    if (!available)
        return;
    // Each lookup opens its own TQuery, so fQuery is left as it was. For example, "DE" held by
    // country 7 with an empty name gives "#7"; an empty result means the code is free.
    dialog.CodeOwner = [&db, id](const QString &code) {
        const std::optional<qint32> owner = CountryWithCode(db, code, id);
        if (!owner)
            return QString();
        TQuery q(db);
        const QString name = ReadCountryName(q, *owner);
        // a country without a name still owns the code
        return name.isEmpty() ? QStringLiteral("#%1").arg(*owner) : name;
    };
}

void TCountryPage::ElMenuItem_InsertLand()
{
    if (!MayWrite())
        return;
    TDialog_Land dialog(window());
    // A new country has no row yet, so 0 is passed as the id to leave out of the owner lookup.
    PrepareCodeField(dialog, 0);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    InsertCountry(dialog.Name(), dialog.Code());
}

qint32 TCountryPage::SelectedLandID() const
{
    // The zone editor's current country wins even when CountryTable has a current row; when the
    // editor has no current country, CountryTable's current row is used.
    if (const TTreeList *zone = ZoneList())
        if (const ItemTag *tag = CountryTag(zone->currentItem()))
            return tag->ID;
    if (const ItemTag *tag = CountryTag(CountryTable->currentItem()))
        return tag->ID;
    return -1;
}

void TCountryPage::ElMenuItem_UpdateLand()
{
    if (!MayWrite())
        return;
    const qint32 id = SelectedLandID();
    if (id < 0)
        return;
    TDialog_Land dialog(window());
    PrepareCodeField(dialog, id);
    QString oldCode;
    // If the country cannot be read, the dialog opens empty and oldCode stays empty.
    if (const std::optional<TCountry> country = ReadCountry(fQuery, id)) {
        dialog.SetName(country->fName);
        oldCode = country->fCode;
        dialog.SetCode(oldCode);
    }
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    SaveCountryName(fQuery, id, dialog.Name());
    // Code() is always upper case, so a stored "de" shown as "DE" counts as unchanged and is not
    // written again. The name is saved whether or not it changed.
    if (dialog.Code() != oldCode.toUpper())
        SaveCountryCode(fQuery, id, dialog.Code());
    UpdateCountries(id);
}

void TCountryPage::ElMenuItem_DeleteLand()
{
    DeleteSelectedCountries();
}

void TCountryPage::DeleteSelectedCountries()
{
    if (!MayWrite())
        return;
    // The question comes before the ids are collected, so it is asked even when nothing turns out
    // to be selected.
    if (!TMessages::Ask(window(), UiText(88)))
        return;
    // The zone editor's selection takes precedence whenever it holds at least one country.
    QList<qint32> ids = SelectedCountryIDs(ZoneList());
    if (ids.isEmpty())
        ids = SelectedCountryIDs(CountryTable);
    if (ids.isEmpty())
        return;
    // One statement per country; the database takes the zone assignments with them.
    for (const qint32 id : ids)
        DeleteCountry(fQuery, id);
    // The deleted rows are gone, so nothing is selected.
    UpdateCountries(-1);
}

} // namespace tarvio
