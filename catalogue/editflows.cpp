// The carrier, tariff and zone flows of the tariff page: open the editor, read and write
// the record, keep the tree up to date. A new record takes two windows: the general
// page in "Weiter" mode, then, once the record is stored and has an id, the full
// editor on its fee page.

#include "catalogue/feelist.h"
#include "catalogue/memoedit.h"
#include "catalogue/rulefields.h"
#include "catalogue/spedition.h"
#include "catalogue/tariffpage.h"
#include "catalogue/tarif.h"
#include "catalogue/zone.h"
#include "foundation/uitexts.h"
#include "ratedb/sql.h"
#include "reference/countrypage.h"
#include "shell/mainwindow.h"
#include "ui/dialogs.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTabWidget>

namespace tarvio {

namespace {

// The editors open on the page asked for; pages they do not have open on the first.
void ShowPage(TEditorWindow &editor, int page)
{
    editor.ElPageControl1->setCurrentIndex(page >= 0 && page < editor.ElPageControl1->count() ? page : 0);
}

// Fills a field from the database so that it shows the beginning of a long value.
void Fill(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    edit->setCursorPosition(0);
}

QString Text(const QLineEdit *edit)
{
    return edit->text();
}

QString Text(const TMemoEdit *edit)
{
    return edit->toPlainText();
}

// One DELETE of the record; the database takes everything that hangs on it.
void DeleteRecord(TQuery &query, const QString &statement, qint32 id)
{
    query.setSql(statement, {id});
    query.execSql();
}

} // namespace

void TTariffPage::EditSpedition(TEditAction action, std::optional<ItemTag> tag, int page)
{
    if (!fForm.WritingAllowed())
        return;
    TQuery &query = fForm.ZQuery1;
    if (action == TEditAction::Delete) {
        if (!tag || !TMessages::Ask(&fForm, UiText(92)))
            return;
        DeleteRecord(query, QStringLiteral("DELETE FROM dbx_spedition WHERE id = '%d';"), tag->ID);
        UpdateTariffTree();
        return;
    }
    if (action == TEditAction::Update && !tag)
        return;

    std::optional<ItemTag> stored;
    {
        TFormSpedition form(&fForm);
        form.ZQuery = &query;
        form.SpeditionID = -1;
        ShowPage(form, page);
        if (action == TEditAction::Insert) {
            form.SetContinueMode();
        } else {
            form.SpeditionID = tag->ID;
            query.setSql(QStringLiteral("SELECT * FROM dbx_spedition WHERE id = '%d';"), {form.SpeditionID});
            query.open();
            if (!query.eof()) {
                Fill(form.Name, query.fieldAsString(QStringLiteral("name")));
                Fill(form.Telefon, query.fieldAsString(QStringLiteral("phone")));
                Fill(form.Fax, query.fieldAsString(QStringLiteral("fax")));
                Fill(form.EMail, query.fieldAsString(QStringLiteral("email")));
                Fill(form.Internet, query.fieldAsString(QStringLiteral("internet")));
                form.Bemerkungen->setPlainText(query.fieldAsString(QStringLiteral("notes")));
            }
            query.close();
            LoadFeeList(QStringLiteral("spedition"), form.SpeditionID, query, form.ElTree_Fees);
        }
        if (ExecDialog(form) != QDialog::Accepted)
            return;

        const QString name = Text(form.Name);
        if (action == TEditAction::Insert) {
            query.setSql(QStringLiteral("INSERT INTO dbx_spedition ( name, phone, fax, email, internet, notes ) "
                                        "VALUES ( '%s', '%s', '%s', '%s', '%s', '%s' );"),
                         {EscapeSQL(name), EscapeSQL(Text(form.Telefon)), EscapeSQL(Text(form.Fax)),
                          EscapeSQL(Text(form.EMail)), EscapeSQL(Text(form.Internet)),
                          EscapeSQL(Text(form.Bemerkungen))});
            query.execSql();
            const int id = GetLastInsertID(query);
            if (id >= 0) {
                stored = ItemTag{TTagKind::Spedition, id};
                AddNode(nullptr, name, *stored);
            }
        } else {
            query.setSql(QStringLiteral("UPDATE dbx_spedition SET name = '%s', phone = '%s', fax = '%s', "
                                        "email = '%s', internet = '%s', notes = '%s' WHERE id = '%d';"),
                         {EscapeSQL(name), EscapeSQL(Text(form.Telefon)), EscapeSQL(Text(form.Fax)),
                          EscapeSQL(Text(form.EMail)), EscapeSQL(Text(form.Internet)),
                          EscapeSQL(Text(form.Bemerkungen)), tag->ID});
            query.execSql();
            SetSelectedNodeText(name);
        }
    }
    // the first window is gone; the stored carrier gets its fees in the second
    if (stored)
        EditSpedition(TEditAction::Update, stored, 1);
}

void TTariffPage::EditTarif(TEditAction action, std::optional<ItemTag> tag, int page)
{
    if (!fForm.WritingAllowed())
        return;
    TQuery &query = fForm.ZQuery1;
    if (action == TEditAction::Delete) {
        if (!tag || !TMessages::Ask(&fForm, UiText(91)))
            return;
        DeleteRecord(query, QStringLiteral("DELETE FROM dbx_tarif WHERE id = '%d';"), tag->ID);
        UpdateTariffTree();
        return;
    }
    if (action == TEditAction::Update && !tag)
        return;

    std::optional<ItemTag> stored;
    {
        TFormTarif form(&fForm);
        form.ZQuery = &query;
        form.TarifID = -1;
        const bool rules = RulesAvailable(query, "dbx_tarif");
        form.SetRulesAvailable(rules);
        TTarifRules storedRules;
        ShowPage(form, page);
        if (action == TEditAction::Insert) {
            form.SetContinueMode();
        } else {
            form.TarifID = tag->ID;
            query.setSql(QStringLiteral("SELECT * FROM dbx_tarif WHERE id = '%d';"), {form.TarifID});
            query.open();
            if (!query.eof()) {
                Fill(form.Bezeichnung, query.fieldAsString(QStringLiteral("name")));
                form.Beschreibung->setPlainText(query.fieldAsString(QStringLiteral("notes")));
                form.FormelGewicht->setPlainText(query.fieldAsString(QStringLiteral("volumengewicht")));
                if (rules) {
                    storedRules = ReadTarifRules(query);
                    form.SetRules(storedRules);
                }
            }
            query.close();
            LoadFeeList(QStringLiteral("tarif"), form.TarifID, query, form.ElTree_Fees);
        }
        // the OK button checks the formula before it lets the window close
        if (ExecDialog(form) != QDialog::Accepted)
            return;

        const QString name = Text(form.Bezeichnung);
        if (action == TEditAction::Insert) {
            QTreeWidgetItem *carrier = FindParentNode(TTagKind::Spedition);
            if (!carrier)
                return;
            query.setSql(QStringLiteral("INSERT INTO dbx_tarif ( spedition_id, name, notes, volumengewicht ) "
                                        "VALUES ( '%d', '%s', '%s', '%s' )"),
                         {TagOf(carrier)->ID, EscapeSQL(name), EscapeSQL(Text(form.Beschreibung)),
                          EscapeSQL(Text(form.FormelGewicht))});
            query.execSql();
            const int id = GetLastInsertID(query);
            if (id >= 0 && rules && form.Rules() != storedRules)
                SaveTarifRules(query, id, form.Rules());
            if (id >= 0) {
                stored = ItemTag{TTagKind::Tarif, id};
                AddNode(carrier, name, *stored);
            }
        } else {
            query.setSql(
                QStringLiteral("UPDATE dbx_tarif SET name = '%s', notes = '%s', "
                               "volumengewicht = '%s' WHERE id = '%d';"),
                {EscapeSQL(name), EscapeSQL(Text(form.Beschreibung)), EscapeSQL(Text(form.FormelGewicht)), tag->ID});
            query.execSql();
            // only rules that changed are written, as for fees
            if (rules && form.Rules() != storedRules)
                SaveTarifRules(query, tag->ID, form.Rules());
            SetSelectedNodeText(name);
        }
    }
    if (stored)
        EditTarif(TEditAction::Update, stored, 1);
}

void TTariffPage::EditZone(TEditAction action, std::optional<ItemTag> tag, int page)
{
    if (!fForm.WritingAllowed())
        return;
    TQuery &query = fForm.ZQuery1;
    if (action == TEditAction::Delete) {
        if (!tag || !TMessages::Ask(&fForm, UiText(90)))
            return;
        DeleteRecord(query, QStringLiteral("DELETE FROM dbx_zone WHERE id = '%d';"), tag->ID);
        UpdateTariffTree();
        return;
    }
    if (action == TEditAction::Update && !tag)
        return;

    std::optional<ItemTag> stored;
    {
        TFormZone form(&fForm);
        form.ZQuery1 = &query;
        form.ZoneID = -1;
        const bool rules = RulesAvailable(query, "dbx_zone");
        form.SetRulesAvailable(rules);
        TZoneRules storedRules;
        ShowPage(form, page);

        // While the editor is open the country commands work on its available list.
        QMenu *countryMenu = fForm.CountryPage ? fForm.CountryPage->ElPopupMenu_Land : nullptr;
        form.SetCountryMenu(countryMenu);
        fForm.ZoneHasCountryTable = form.ElTree_Available;
        fForm.AfterZoneCountry = [&form](qint32 countryID) { form.UpdateTrees(countryID); };
        const auto uncouple = qScopeGuard([this, countryMenu] {
            fForm.ZoneHasCountryTable = nullptr;
            fForm.AfterZoneCountry = nullptr;
            // the menu goes back to the country list: its items follow that list again
            if (countryMenu && fForm.CountryPage) {
                const bool row = fForm.CountryPage->CountryTable->currentItem() != nullptr;
                const QList<QAction *> items = countryMenu->actions();
                for (int position : {1, 3})
                    if (position < items.size())
                        items[position]->setEnabled(row);
            }
        });

        if (action == TEditAction::Insert) {
            form.SetContinueMode();
        } else {
            form.ZoneID = tag->ID;
            query.setSql(rules ? QStringLiteral("SELECT id, name, notes, laufzeit, min_price, extra_weight, "
                                                "extra_price FROM dbx_zone WHERE id = '%d' LIMIT 1;")
                               : QStringLiteral("SELECT id, name, notes, laufzeit FROM dbx_zone WHERE id = '%d' "
                                                "LIMIT 1;"),
                         {form.ZoneID});
            query.open();
            if (!query.eof()) {
                Fill(form.Bezeichnung, query.fieldAsString(QStringLiteral("name")));
                form.Beschreibung->setPlainText(query.fieldAsString(QStringLiteral("notes")));
                Fill(form.Laufzeit, query.fieldAsString(QStringLiteral("laufzeit")));
                if (rules) {
                    storedRules = ReadZoneRules(query);
                    form.SetRules(storedRules);
                }
            }
            query.close();
            LoadFeeList(QStringLiteral("zone"), form.ZoneID, query, form.ElTree_Fees);
        }
        // what showing the window does: both country lists filled
        form.UpdateTrees(-1);
        if (ExecDialog(form) != QDialog::Accepted)
            return;

        const QString name = Text(form.Bezeichnung);
        if (action == TEditAction::Insert) {
            QTreeWidgetItem *tariff = FindParentNode(TTagKind::Tarif);
            if (!tariff)
                return;
            query.setSql(QStringLiteral("INSERT INTO dbx_zone ( tarif_id, name, notes, laufzeit ) "
                                        "VALUES ( '%d', '%s', '%s', '%s' )"),
                         {TagOf(tariff)->ID, EscapeSQL(name), EscapeSQL(Text(form.Beschreibung)),
                          EscapeSQL(Text(form.Laufzeit))});
            query.execSql();
            const int id = GetLastInsertID(query);
            if (id >= 0 && rules && form.Rules() != storedRules)
                SaveZoneRules(query, id, form.Rules());
            if (id >= 0) {
                stored = ItemTag{TTagKind::Zone, id};
                AddNode(tariff, name, *stored);
            }
        } else {
            query.setSql(
                QStringLiteral("UPDATE dbx_zone SET name = '%s', notes = '%s', laufzeit = '%s' "
                               "WHERE id = '%d';"),
                {EscapeSQL(name), EscapeSQL(Text(form.Beschreibung)), EscapeSQL(Text(form.Laufzeit)), tag->ID});
            query.execSql();
            if (rules && form.Rules() != storedRules)
                SaveZoneRules(query, tag->ID, form.Rules());
            SetSelectedNodeText(name);
        }
        UpdatePriceList(-1);
    }
    if (stored)
        EditZone(TEditAction::Update, stored, 1);
}

} // namespace tarvio
