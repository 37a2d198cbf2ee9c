#include "reference/countrypage.h"

#include "foundation/uitexts.h"
#include "ratedb/countrycodes.h"
#include "ratedb/sql.h"
#include "reference/dlg_land.h"
#include "shell/mainwindow.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/listcommands.h"
#include "ui/treelist.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace tarvio {

namespace {

const ItemTag *CountryTag(const QTreeWidgetItem *item)
{
    const ItemTag *tag = TagOf(item);
    return tag && tag->Kind == TTagKind::Country ? tag : nullptr;
}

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

TCountryPage::TCountryPage(TForm1 &form, QWidget *parent) : QWidget(parent), fForm(form)
{
    auto *layout = new QVBoxLayout(this);
    CountryTable = new TTreeList(this);
    CountryTable->setColumnCount(1);
    CountryTable->setHeaderLabels({QString()}); // the heading comes with the active language
    CountryTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    CountryTable->installEventFilter(this);
    layout->addWidget(CountryTable);

    // The captions the window starts with; the active language relabels them (texts 70
    // to 72).
    const TListCommands commands = WireListCommands(
        CountryTable, this, {DialogMenuItemText(70), DialogMenuItemText(71), MenuText(72)},
        [this] { ElMenuItem_InsertLand(); }, [this] { ElMenuItem_UpdateLand(); }, [this] { ElMenuItem_DeleteLand(); },
        TMissedClick::KeepsSelection);
    ElPopupMenu_Land = commands.Menu;
    ElMenuItem_LandInsert = commands.Insert;
    ElMenuItem_LandUpdate = commands.Update;
    ElMenuItem_LandDelete = commands.Delete;
}

bool TCountryPage::eventFilter(QObject *watched, QEvent *event)
{
    // The list sends no delete request without a selection; the country command asks
    // its question all the same, so the key goes to it directly.
    if (watched == CountryTable && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete && CountryTable->selectedItems().isEmpty()) {
        Guard(&fForm, [this] { ElMenuItem_DeleteLand(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TCountryPage::UpdateCountries(TTreeList *table, QComboBox *combo, qint32 selectID)
{
    if (fForm.ZoneHasCountryTable && fForm.AfterZoneCountry)
        fForm.AfterZoneCountry(selectID);

    if (table) {
        table->setUpdatesEnabled(false);
        const auto resume = qScopeGuard([table] { table->setUpdatesEnabled(true); });
        table->clear();
        TQuery &query = fForm.ZQuery1;
        query.setText(QStringLiteral("SELECT id, name FROM dbx_country ORDER BY name"));
        query.open();
        while (!query.eof()) {
            auto *item = new TTaggedItem(TTagKind::Country, query.fieldAsInt(QStringLiteral("id")));
            item->setText(0, query.fieldAsString(QStringLiteral("name")));
            table->addTopLevelItem(item);
            query.next();
        }
        query.close();
        // The database's collation knows neither the user's language nor case; the
        // list's own order is the one shown.
        table->sortItems(0, Qt::AscendingOrder);
        table->SelectID(selectID);
    }

    if (combo) {
        combo->clear();
        for (int i = 0; i < CountryTable->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = CountryTable->topLevelItem(i);
            const ItemTag *tag = TagOf(row);
            if (!tag)
                continue;
            combo->addItem(row->text(0), tag->ID);
            combo->setItemData(combo->count() - 1, int(tag->Kind), Qt::UserRole + 1);
        }
        // a refilled box offers the countries but has chosen none
        combo->setCurrentIndex(-1);
    }
}

void TCountryPage::InsertCountry(const QString &name, const QString &code)
{
    TQuery &query = fForm.ZQuery1;
    query.setSql(QStringLiteral("INSERT INTO dbx_country ( name ) VALUES ( '%s' )"), {EscapeSQL(name)});
    query.execSql();
    const int id = GetLastInsertID(query);
    if (id >= 0 && !code.isEmpty())
        SaveCountryCode(id, code);
    if (id >= 0)
        fForm.UpdateCountries(id);
}

void TCountryPage::PrepareCodeField(TDialog_Land &dialog, qint32 id)
{
    TConnection &db = fForm.ZConnection1;
    const bool available = HasIsoCodeColumn(db);
    dialog.SetCodeAvailable(available);
    if (!available)
        return;
    dialog.CodeOwner = [&db, id](const QString &code) {
        const std::optional<qint32> owner = CountryWithCode(db, code, id);
        if (!owner)
            return QString();
        TQuery q(db);
        q.setSql(QStringLiteral("SELECT name FROM dbx_country WHERE id = '%d'"), {*owner});
        q.open();
        const QString name = q.eof() ? QString() : q.fieldAsString(QStringLiteral("name"));
        q.close();
        // a country without a name still owns the code
        return name.isEmpty() ? QStringLiteral("#%1").arg(*owner) : name;
    };
}

void TCountryPage::SaveCountryCode(qint32 id, const QString &code)
{
    TQuery &query = fForm.ZQuery1;
    query.setSql(QStringLiteral("UPDATE dbx_country SET iso_code = '%s' WHERE id = '%d';"), {code, id});
    query.execSql();
}

void TCountryPage::ElMenuItem_InsertLand()
{
    if (!fForm.WritingAllowed())
        return;
    TDialog_Land dialog(&fForm);
    PrepareCodeField(dialog, 0);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    InsertCountry(dialog.Name(), dialog.Code());
}

qint32 TCountryPage::SelectedLandID() const
{
    if (fForm.ZoneHasCountryTable)
        if (const ItemTag *tag = CountryTag(fForm.ZoneHasCountryTable->currentItem()))
            return tag->ID;
    if (const ItemTag *tag = CountryTag(CountryTable->currentItem()))
        return tag->ID;
    return -1;
}

void TCountryPage::ElMenuItem_UpdateLand()
{
    if (!fForm.WritingAllowed())
        return;
    const qint32 id = SelectedLandID();
    if (id < 0)
        return;
    TDialog_Land dialog(&fForm);
    PrepareCodeField(dialog, id);
    TQuery &query = fForm.ZQuery1;
    query.setSql(QStringLiteral("SELECT * FROM dbx_country WHERE id = '%d';"), {id});
    query.open();
    QString oldCode;
    if (!query.eof()) {
        dialog.SetName(query.fieldAsString(QStringLiteral("name")));
        // a file made before codes existed has no such column: the code stays empty
        if (HasIsoCodeColumn(fForm.ZConnection1))
            oldCode = query.fieldAsString(QStringLiteral("iso_code"));
        dialog.SetCode(oldCode);
    }
    query.close();
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    query.setSql(QStringLiteral("UPDATE dbx_country SET name = '%s' WHERE id = '%d';"), {EscapeSQL(dialog.Name()), id});
    query.execSql();
    if (dialog.Code() != oldCode.toUpper())
        SaveCountryCode(id, dialog.Code());
    fForm.UpdateCountries(id);
}

void TCountryPage::ElMenuItem_DeleteLand()
{
    DeleteSelectedCountries();
}

void TCountryPage::DeleteSelectedCountries()
{
    if (!fForm.WritingAllowed())
        return;
    if (!TMessages::Ask(&fForm, UiText(88)))
        return;
    QList<qint32> ids = SelectedCountryIDs(fForm.ZoneHasCountryTable);
    if (ids.isEmpty())
        ids = SelectedCountryIDs(CountryTable);
    if (ids.isEmpty())
        return;
    // One statement per country; the database takes the zone assignments with them.
    TQuery &query = fForm.ZQuery1;
    for (const qint32 id : ids) {
        query.setSql(QStringLiteral("DELETE FROM dbx_country WHERE id = '%d';"), {id});
        query.execSql();
    }
    fForm.UpdateCountries(-1);
}

} // namespace tarvio
