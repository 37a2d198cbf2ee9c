/*
 * Builds the zone editor's general and destinations pages and runs the destinations page, where
 * countries move between the available list and the assigned list. The ">>" and "<<" buttons,
 * Enter, a double click and Delete on the assigned list all go through Run to the add or remove
 * handler. That handler writes the assignments in one transaction and then refills both lists
 * through UpdateTrees. Both steps do nothing until ZoneID is set and ZQuery1 is present. The
 * country commands handed in by SetCountryCommands supply the available list's right-click menu
 * and its Insert and Delete keys, and their Edit and Delete actions are enabled only while that
 * list has a current or selected row.
 */
#include "catalogue/zone.h"

#include "catalogue/memoedit.h"
#include "catalogue/rulefields.h"
#include "foundation/uitexts.h"
#include "ui/amountedit.h"
#include "ratedb/countries.h"
#include "ui/guard.h"
#include "ui/treelist.h"
#include "ui/plaintext.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tarvio {

namespace {

// Extended selection lets one ">>" or "<<" move several countries at once; the single column holds
// the name.
TTreeList *CountryList(QWidget *parent)
{
    auto *list = new TTreeList(parent);
    list->setColumnCount(1);
    list->setHeaderHidden(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

// Only tags of kind Country count, so an empty or foreign selection yields an empty list, and
// ChangeAssignments then returns without writing.
QList<qint32> SelectedCountries(const TTreeList *list)
{
    QList<qint32> ids;
    for (const ItemTag &tag : list->SelectedTags())
        if (tag.Kind == TTagKind::Country)
            ids.append(tag.ID);
    return ids;
}

// Fills a country list in the list's own order (the database's collation knows neither
// the user's language nor case).
void FillCountries(TTreeList *list, const std::vector<TCountry> &countries)
{
    // Painting stays off while the list is cleared and refilled; the scope guard switches it back
    // on at every exit from this function.
    list->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([list] { list->setUpdatesEnabled(true); });
    list->clear();
    QList<QTreeWidgetItem *> rows;
    for (const TCountry &country : countries) {
        auto *row = new TTaggedItem(TTagKind::Country, country.fID);
        // an assignment whose country is gone has no name; it stays listed, so it can be removed
        row->setText(0, country.fName);
        rows.append(row);
    }
    // All rows go in with one call, then they are sorted ascending by the displayed name in column
    // 0.
    list->addTopLevelItems(rows);
    list->sortItems(0, Qt::AscendingOrder);
}

} // namespace

// The general page ElTabSheet1 comes from TEditorWindow; this constructor only fills it and adds
// the destinations page.
TFormZone::TFormZone(QWidget *parent) : TEditorWindow(QStringLiteral("zone"), parent)
{
    setWindowTitle(DialogTitle(37));

    // general page: name and, beside it, the transit time; notes below
    QWidget *general = ElTabSheet1;
    Bezeichnung = new QLineEdit(general);
    Bezeichnung->setMaxLength(100);
    Laufzeit = new QLineEdit(general);
    Laufzeit->setMaxLength(20);
    Beschreibung = new TMemoEdit(20000, general);
    LabelBezeichnung = PlainLabel(UiText(64), general);
    LabelLaufzeit = PlainLabel(UiText(66), general);
    LabelBeschreibung = PlainLabel(UiText(52), general);
    LabelBezeichnung->setBuddy(Bezeichnung);
    LabelLaufzeit->setBuddy(Laufzeit);
    LabelBeschreibung->setBuddy(Beschreibung);
    auto *grid = new QGridLayout(general);
    grid->addWidget(LabelBezeichnung, 0, 0);
    grid->addWidget(LabelLaufzeit, 0, 1);
    grid->addWidget(Bezeichnung, 1, 0);
    grid->addWidget(Laufzeit, 1, 1);
    GroupRules = new QGroupBox(UiText(729), general);
    EditMinPrice = MoneyEdit(GroupRules);
    EditExtraWeight = WeightEdit(GroupRules);
    EditExtraPrice = MoneyEdit(GroupRules);
    // The same `taken` string is passed to every RuleLabel call of this group, so the labels share
    // it.
    QString taken;
    auto *rules = new QGridLayout(GroupRules);
    rules->addWidget(RuleLabel(UiText(700), EditMinPrice, taken, GroupRules), 0, 0);
    rules->addWidget(EditMinPrice, 0, 1);
    // "each further 100 kg: 12.00", read from left to right
    rules->addWidget(RuleLabel(UiText(721), EditExtraWeight, taken, GroupRules), 1, 0);
    rules->addWidget(EditExtraWeight, 1, 1);
    rules->addWidget(PlainLabel(QStringLiteral(":"), GroupRules), 1, 2);
    rules->addWidget(EditExtraPrice, 1, 3);
    // The empty stretching fifth column keeps the rule edits at their own width on the left.
    rules->setColumnStretch(4, 1);

    // The rules group and the notes span both columns, below the name and transit time.
    grid->addWidget(GroupRules, 2, 0, 1, 2);
    grid->addWidget(LabelBeschreibung, 3, 0, 1, 2);
    grid->addWidget(Beschreibung, 4, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    // Tab order follows reading order: name, transit time, the three rule fields, then the notes.
    setTabOrder(Bezeichnung, Laufzeit);
    setTabOrder(Laufzeit, EditMinPrice);
    setTabOrder(EditMinPrice, EditExtraWeight);
    setTabOrder(EditExtraWeight, EditExtraPrice);
    setTabOrder(EditExtraPrice, Beschreibung);

    // destinations page
    ElTabSheet3 = new QWidget(ElPageControl1);
    ElPageControl1->addTab(ElTabSheet3, UiText(67));
    LabelAvailable = PlainLabel(UiText(68), ElTabSheet3);
    LabelUsed = PlainLabel(UiText(69), ElTabSheet3);
    ElTree_Available = CountryList(ElTabSheet3);
    ElTree_Used = CountryList(ElTabSheet3);
    LabelAvailable->setBuddy(ElTree_Available);
    LabelUsed->setBuddy(ElTree_Used);
    ElPopupButton_Add = new QPushButton(QStringLiteral(">>"), ElTabSheet3);
    ElPopupButton_Remove = new QPushButton(QStringLiteral("<<"), ElTabSheet3);
    // With autoDefault off, neither button becomes the dialog's default button, so Enter stays
    // with the list that has focus.
    for (QPushButton *b : {ElPopupButton_Add, ElPopupButton_Remove}) {
        b->setAutoDefault(false);
        b->setFixedWidth(44);
    }
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(ElPopupButton_Add);
    middle->addWidget(ElPopupButton_Remove);
    middle->addStretch();
    auto *destinations = new QGridLayout(ElTabSheet3);
    destinations->addWidget(LabelAvailable, 0, 0);
    destinations->addWidget(LabelUsed, 0, 2);
    destinations->addWidget(ElTree_Available, 1, 0);
    destinations->addLayout(middle, 1, 1);
    destinations->addWidget(ElTree_Used, 1, 2);
    destinations->setColumnStretch(0, 1);
    destinations->setColumnStretch(2, 1);

    // Every assignment handler runs inside Run, which hands it to Guard with this window.
    connect(ElPopupButton_Add, &QPushButton::clicked, this, [this] { Run([this] { ElPopupButton_AddClick(); }); });
    connect(ElPopupButton_Remove, &QPushButton::clicked, this,
            [this] { Run([this] { ElPopupButton_RemoveClick(); }); });
    // Delete on the assigned list takes the countries back, as "<<" does
    connect(ElTree_Used, &TTreeList::deleteRequested, this, [this] { Run([this] { ElPopupButton_RemoveClick(); }); });
    // Enter and a double click move the selected countries across, as in any pair of pick
    // lists; renaming a country stays with the menu (also on the menu key).
    for (TTreeList *list : {ElTree_Available, ElTree_Used})
        list->setDoubleClickEdits(false);
    const auto add = [this] { Run([this] { ElPopupButton_AddClick(); }); };
    const auto remove = [this] { Run([this] { ElPopupButton_RemoveClick(); }); };
    connect(ElTree_Available, &TTreeList::rowDoubleClicked, this, add);
    connect(ElTree_Available, &TTreeList::editRequested, this, add);
    connect(ElTree_Used, &TTreeList::rowDoubleClicked, this, remove);
    connect(ElTree_Used, &TTreeList::editRequested, this, remove);
    connect(ElTree_Available, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { ElTree_AvailableChanging(current); });
    connect(ElTree_Available, &QTreeWidget::itemClicked, this, [this] { ElTree_AvailableClick(); });
    // Until SetCountryCommands supplies a menu, a right click on the available list does nothing.
    connect(ElTree_Available, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (fCountry.Menu)
            fCountry.Menu->popup(ElTree_Available->viewport()->mapToGlobal(pos));
    });
    // the country list's other keys work here too: Insert new, Delete delete
    connect(ElTree_Available, &TTreeList::insertRequested, this, [this] {
        if (fCountry.New)
            fCountry.New->trigger();
    });
    connect(ElTree_Available, &TTreeList::deleteRequested, this, [this] {
        if (fCountry.Delete)
            fCountry.Delete->trigger();
    });

    // FinishLayout runs last, after both pages exist.
    FinishLayout();
    resize(560, 420);
}

template <typename F> void TFormZone::Run(F &&action)
{
    Guard(this, std::forward<F>(action));
}

void TFormZone::showEvent(QShowEvent *event)
{
    TEditorWindow::showEvent(event);
    // Centering happens on the first show only; later shows keep wherever the user moved the
    // window.
    if (fPlaced)
        return;
    fPlaced = true;
    // this window opens in the middle of the screen, wherever the main window stands
    if (QScreen *s = screen()) {
        // The frame geometry includes the title bar, so the whole window is centered in the
        // screen's available area.
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TFormZone::SetCountryCommands(const TZoneCountryCommands &commands)
{
    fCountry = commands;
    // Syncs the new commands' Edit and Delete with the current selection; for example, with
    // nothing selected they start disabled.
    ElTree_AvailableClick();
}

void TFormZone::SetCountryItemsEnabled(bool enabled)
{
    // Missing actions are skipped, since any command may be null.
    for (QAction *item : {fCountry.Edit, fCountry.Delete})
        if (item)
            item->setEnabled(enabled);
}

void TFormZone::ElTree_AvailableChanging(QTreeWidgetItem *next)
{
    // A null `next` (for example while the list is cleared) disables Edit and Delete.
    SetCountryItemsEnabled(next != nullptr);
}

void TFormZone::ElTree_AvailableClick()
{
    SetCountryItemsEnabled(!ElTree_Available->selectedItems().isEmpty());
}

void TFormZone::UpdateTrees(qint32 selectID)
{
    // Before the zone is stored (ZoneID -1) there are no assignments to read.
    if (ZoneID < 0 || !ZQuery1)
        return;
    FillCountries(ElTree_Available, ReadAvailableCountries(*ZQuery1, ZoneID));
    // The selection and the enabled state are set before the assigned list is filled; with -1 no
    // country is selected.
    ElTree_Available->SelectID(selectID);
    ElTree_AvailableClick();

    FillCountries(ElTree_Used, ReadZoneCountries(*ZQuery1, ZoneID));
}

void TFormZone::ElPopupButton_AddClick()
{
    ChangeAssignments(ElTree_Available, AssignCountry);
}

void TFormZone::ElPopupButton_RemoveClick()
{
    ChangeAssignments(ElTree_Used, UnassignCountry);
}

void TFormZone::ChangeAssignments(TTreeList *from, TAssignment change)
{
    // Example: three selected countries make three calls of `change` inside one transaction with
    // one commit, then both lists are refilled.
    const QList<qint32> countries = SelectedCountries(from);
    if (countries.isEmpty() || ZoneID < 0 || !ZQuery1)
        return;
    // the available list keeps its scroll position, so the next pick is where it was
    QScrollBar *bar = ElTree_Available->verticalScrollBar();
    const int position = bar->value();
    {
        // one statement per country, landing together: a long selection costs one commit
        TTransaction transaction(ZQuery1->connection());
        for (const qint32 country : countries)
            change(*ZQuery1, ZoneID, country);
        transaction.commit();
    }
    // Passing -1 refills the lists with no country selected, so the moved countries are not
    // highlighted afterwards.
    UpdateTrees(-1);
    // This forces the layout, so the scroll bar's range fits the new rows before the old position
    // is restored; otherwise the value would be clamped to an outdated range.
    ElTree_Available->doItemsLayout();
    bar->setValue(position);
}

TZoneRules TFormZone::Rules() const
{
    TZoneRules rules;
    // All three fields are read as doubles, whatever their money or weight format.
    rules.minPrice = EditMinPrice->valueAsDouble();
    rules.extraWeight = EditExtraWeight->valueAsDouble();
    rules.extraPrice = EditExtraPrice->valueAsDouble();
    return rules;
}

void TFormZone::SetRules(const TZoneRules &rules)
{
    EditMinPrice->setValueFromDouble(rules.minPrice);
    EditExtraWeight->setValueFromDouble(rules.extraWeight);
    EditExtraPrice->setValueFromDouble(rules.extraPrice);
}

void TFormZone::SetRulesAvailable(bool available)
{
    fRulesAvailable = available;
    // The group is hidden and disabled together, so its fields can neither be seen nor reached by
    // Tab; RulesAvailable reports the flag.
    GroupRules->setVisible(available);
    GroupRules->setEnabled(available);
}

} // namespace tarvio
