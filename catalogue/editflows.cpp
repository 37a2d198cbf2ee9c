// The carrier, tariff and zone flows of the tariff page: open the editor, read and write
// the record, keep the tree up to date. A new record takes two windows: the general
// page in "Weiter" mode, then, once the record is stored and has an id, the full
// editor on its fee page. The three flows share their steps; each supplies only its
// editor and its record's functions.

#include "catalogue/feelist.h"
#include "catalogue/memoedit.h"
#include "catalogue/rulefields.h"
#include "catalogue/spedition.h"
#include "catalogue/tariffpage.h"
#include "catalogue/tarif.h"
#include "catalogue/zone.h"
#include "calc/pricingrules.h"
#include "foundation/uitexts.h"
#include "ratedb/catalogue.h"
#include "ui/dialogs.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QLineEdit>
#include <QTabWidget>

#include <memory>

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

} // namespace

// One opening of an editor, from its making to its end: the window with its record's
// fields, and how the record is read and stored.
class TCatalogueEditor {
public:
    virtual ~TCatalogueEditor() = default;
    virtual TEditorWindow &Window() = 0;
    // Fills the editor from the stored record `id` and its fees.
    virtual void Load(qint32 id) = 0;
    // Just before the window shows.
    virtual void BeforeShow() {}
    virtual QString Name() const = 0;
    // Stores the new record under `parentID` (-1: it has none); its id, or -1.
    virtual qint32 Insert(qint32 parentID) = 0;
    virtual void Update(qint32 id) = 0;
    // After the record is stored and the tree shows it.
    virtual void AfterSave() {}
};

struct TCatalogueFlow {
    TTagKind Kind;
    // The kind of the node a new record goes under; none for a top-level node.
    std::optional<TTagKind> Parent;
    int DeleteQuestion;
    void (*DeleteRecord)(TQuery &query, qint32 id);
    std::unique_ptr<TCatalogueEditor> (*Open)(TTariffPage &page, TQuery &query);
};

void TTariffPage::RunEditFlow(const TCatalogueFlow &flow, TEditAction action, std::optional<ItemTag> tag, int page)
{
    if (!MayWrite())
        return;
    if (action == TEditAction::Delete) {
        if (!tag || !TMessages::Ask(window(), UiText(flow.DeleteQuestion)))
            return;
        // one DELETE of the record; the database takes everything that hangs on it
        flow.DeleteRecord(fQuery, tag->ID);
        UpdateTariffTree();
        return;
    }
    if (action == TEditAction::Update && !tag)
        return;

    std::optional<ItemTag> stored;
    {
        const std::unique_ptr<TCatalogueEditor> editor = flow.Open(*this, fQuery);
        ShowPage(editor->Window(), page);
        if (action == TEditAction::Insert)
            editor->Window().SetContinueMode();
        else
            editor->Load(tag->ID);
        editor->BeforeShow();
        if (ExecDialog(editor->Window()) != QDialog::Accepted)
            return;

        const QString name = editor->Name();
        if (action == TEditAction::Insert) {
            QTreeWidgetItem *parent = nullptr;
            if (flow.Parent) {
                parent = FindParentNode(*flow.Parent);
                if (!parent)
                    return;
            }
            const qint32 id = editor->Insert(parent ? TagOf(parent)->ID : -1);
            if (id >= 0) {
                stored = ItemTag{flow.Kind, id};
                AddNode(parent, name, *stored);
            }
        } else {
            editor->Update(tag->ID);
            SetSelectedNodeText(name);
        }
        editor->AfterSave();
    }
    // the first window is gone; the stored record gets its fees in the second
    if (stored)
        RunEditFlow(flow, TEditAction::Update, stored, 1);
}

namespace {

class TCarrierEditor final : public TCatalogueEditor {
public:
    TCarrierEditor(TTariffPage &page, TQuery &query) : fQuery(query), fForm(page.window())
    {
        fForm.ZQuery = &query;
        fForm.SpeditionID = -1;
    }
    TEditorWindow &Window() override { return fForm; }
    void Load(qint32 id) override
    {
        fForm.SpeditionID = id;
        if (const std::optional<TCarrierRecord> carrier = ReadCarrier(fQuery, id)) {
            Fill(fForm.Name, carrier->Name);
            Fill(fForm.Telefon, carrier->Phone);
            Fill(fForm.Fax, carrier->Fax);
            Fill(fForm.EMail, carrier->EMail);
            Fill(fForm.Internet, carrier->Internet);
            fForm.Bemerkungen->setPlainText(carrier->Notes);
        }
        LoadFeeList(QStringLiteral("spedition"), id, fQuery, fForm.ElTree_Fees);
    }
    QString Name() const override { return Text(fForm.Name); }
    qint32 Insert(qint32) override { return InsertCarrier(fQuery, Entered()); }
    void Update(qint32 id) override { SaveCarrier(fQuery, id, Entered()); }

private:
    TCarrierRecord Entered() const
    {
        return {Text(fForm.Name),  Text(fForm.Telefon),  Text(fForm.Fax),
                Text(fForm.EMail), Text(fForm.Internet), Text(fForm.Bemerkungen)};
    }

    TQuery &fQuery;
    TFormSpedition fForm;
};

class TTariffEditor final : public TCatalogueEditor {
public:
    TTariffEditor(TTariffPage &page, TQuery &query) : fQuery(query), fForm(page.window())
    {
        fForm.ZQuery = &query;
        fForm.TarifID = -1;
        fRules = RulesAvailable(query, "dbx_tarif");
        fForm.SetRulesAvailable(fRules);
    }
    TEditorWindow &Window() override { return fForm; }
    void Load(qint32 id) override
    {
        fForm.TarifID = id;
        const std::optional<TTariffRecord> tariff = ReadTariff(fQuery, id, [this](const TQuery &row) {
            if (fRules)
                fStoredRules = ReadTarifRules(row);
        });
        if (tariff) {
            Fill(fForm.Bezeichnung, tariff->Name);
            fForm.Beschreibung->setPlainText(tariff->Notes);
            fForm.FormelGewicht->setPlainText(tariff->Formula);
            if (fRules)
                fForm.SetRules(fStoredRules);
        }
        LoadFeeList(QStringLiteral("tarif"), id, fQuery, fForm.ElTree_Fees);
    }
    QString Name() const override { return Text(fForm.Bezeichnung); }
    qint32 Insert(qint32 carrierID) override
    {
        const qint32 id = InsertTariff(fQuery, carrierID, Entered());
        if (id >= 0)
            SaveRules(id);
        return id;
    }
    void Update(qint32 id) override
    {
        SaveTariff(fQuery, id, Entered());
        SaveRules(id);
    }

private:
    TTariffRecord Entered() const
    {
        return {Text(fForm.Bezeichnung), Text(fForm.Beschreibung), Text(fForm.FormelGewicht)};
    }
    // only rules that changed are written, as for fees
    void SaveRules(qint32 id)
    {
        if (fRules && fForm.Rules() != fStoredRules)
            SaveTarifRules(fQuery, id, fForm.Rules());
    }

    TQuery &fQuery;
    TFormTarif fForm;
    bool fRules = false;
    TTarifRules fStoredRules;
};

class TZoneEditor final : public TCatalogueEditor {
public:
    TZoneEditor(TTariffPage &page, TQuery &query) : fPage(page), fQuery(query), fForm(page.window())
    {
        fForm.ZQuery1 = &query;
        fForm.ZoneID = -1;
        fRules = RulesAvailable(query, "dbx_zone");
        fForm.SetRulesAvailable(fRules);

        // While the editor is open the country commands work on its available list.
        const TZoneCountryLink &link = fPage.ZoneCountryLink;
        fForm.SetCountryCommands(link.Commands ? link.Commands() : TZoneCountryCommands{});
        if (link.Opened)
            link.Opened(fForm.ElTree_Available, [this](qint32 countryID) { fForm.UpdateTrees(countryID); });
    }
    ~TZoneEditor() override
    {
        // before the window goes: nothing may reach it through the link any more
        if (fPage.ZoneCountryLink.Closed)
            fPage.ZoneCountryLink.Closed();
    }
    TEditorWindow &Window() override { return fForm; }
    void Load(qint32 id) override
    {
        fForm.ZoneID = id;
        const std::optional<TZoneRecord> zone = ReadZone(fQuery, id, fRules, [this](const TQuery &row) {
            if (fRules)
                fStoredRules = ReadZoneRules(row);
        });
        if (zone) {
            Fill(fForm.Bezeichnung, zone->Name);
            fForm.Beschreibung->setPlainText(zone->Notes);
            Fill(fForm.Laufzeit, zone->Laufzeit);
            if (fRules)
                fForm.SetRules(fStoredRules);
        }
        LoadFeeList(QStringLiteral("zone"), id, fQuery, fForm.ElTree_Fees);
    }
    // what showing the window does: both country lists filled
    void BeforeShow() override { fForm.UpdateTrees(-1); }
    QString Name() const override { return Text(fForm.Bezeichnung); }
    qint32 Insert(qint32 tariffID) override
    {
        const qint32 id = InsertZone(fQuery, tariffID, Entered());
        if (id >= 0)
            SaveRules(id);
        return id;
    }
    void Update(qint32 id) override
    {
        SaveZone(fQuery, id, Entered());
        SaveRules(id);
    }
    // the price list shows the zone's continuation, which the editor may have changed
    void AfterSave() override { fPage.UpdatePriceList(-1); }

private:
    TZoneRecord Entered() const { return {Text(fForm.Bezeichnung), Text(fForm.Beschreibung), Text(fForm.Laufzeit)}; }
    void SaveRules(qint32 id)
    {
        if (fRules && fForm.Rules() != fStoredRules)
            SaveZoneRules(fQuery, id, fForm.Rules());
    }

    TTariffPage &fPage;
    TQuery &fQuery;
    TFormZone fForm;
    bool fRules = false;
    TZoneRules fStoredRules;
};

template <typename TEditor> std::unique_ptr<TCatalogueEditor> OpenEditor(TTariffPage &page, TQuery &query)
{
    return std::make_unique<TEditor>(page, query);
}

const TCatalogueFlow CarrierFlow{TTagKind::Spedition, std::nullopt, 92, DeleteCarrier, OpenEditor<TCarrierEditor>};
const TCatalogueFlow TariffFlow{TTagKind::Tarif, TTagKind::Spedition, 91, DeleteTariff, OpenEditor<TTariffEditor>};
const TCatalogueFlow ZoneFlow{TTagKind::Zone, TTagKind::Tarif, 90, DeleteZone, OpenEditor<TZoneEditor>};

} // namespace

void TTariffPage::EditSpedition(TEditAction action, std::optional<ItemTag> tag, int page)
{
    RunEditFlow(CarrierFlow, action, tag, page);
}

void TTariffPage::EditTarif(TEditAction action, std::optional<ItemTag> tag, int page)
{
    RunEditFlow(TariffFlow, action, tag, page);
}

void TTariffPage::EditZone(TEditAction action, std::optional<ItemTag> tag, int page)
{
    RunEditFlow(ZoneFlow, action, tag, page);
}

} // namespace tarvio
