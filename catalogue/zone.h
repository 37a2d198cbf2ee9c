#pragma once

// The zone editor: name, transit time and notes on the first page, the zone's fees on
// the second, and on the third its destinations: the countries not yet assigned on the
// left, those assigned on the right, ">>" and "<<" between them. Assignments are
// written at once; only the general fields wait for OK.
//
// While the editor is open the country list's commands (new, rename, delete) work on
// its list of available countries: the flow that opens it hands the editor those
// commands and lends the list to whoever keeps the country list.

#include "calc/pricingrules.h"
#include "catalogue/editorwindow.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeWidgetItem;

namespace tarvio {

class TAmountEdit;
class TMemoEdit;

// The country list's commands as the zone editor offers them; any of them may be
// missing (no country list: no menu).
struct TZoneCountryCommands {
    QMenu *Menu = nullptr;
    QAction *New = nullptr;
    QAction *Edit = nullptr;
    QAction *Delete = nullptr;
};

class TFormZone final : public TEditorWindow {
    Q_OBJECT
public:
    explicit TFormZone(QWidget *parent = nullptr);

    TQuery *ZQuery1 = nullptr;
    qint32 ZoneID = -1;

    // Refills both country lists from the database and selects the country `selectID`
    // in the list of available ones (-1: none). Nothing happens before the zone is
    // stored or without a query.
    void UpdateTrees(qint32 selectID);
    // ">>": assigns the selected available countries; "<<": takes the selected
    // assigned ones back. The available list keeps its scroll position.
    void ElPopupButton_AddClick();
    void ElPopupButton_RemoveClick();

    // The country commands to offer on the available list: the menu on a right click,
    // New on Insert and Delete on Delete; Edit and Delete follow that list's selection
    // while the editor is open.
    void SetCountryCommands(const TZoneCountryCommands &commands);
    QMenu *CountryMenu() const { return fCountry.Menu; }
    void ElTree_AvailableChanging(QTreeWidgetItem *next);
    void ElTree_AvailableClick();

    QLineEdit *Bezeichnung = nullptr;
    QLineEdit *Laufzeit = nullptr;
    TMemoEdit *Beschreibung = nullptr;
    QLabel *LabelBezeichnung = nullptr;
    QLabel *LabelLaufzeit = nullptr;
    QLabel *LabelBeschreibung = nullptr;

    // The zone's pricing rules: a minimum list price, and prices beyond the largest step
    // ("each further 100 kg: 12.00").
    QGroupBox *GroupRules = nullptr;
    TAmountEdit *EditMinPrice = nullptr;
    TAmountEdit *EditExtraWeight = nullptr;
    TAmountEdit *EditExtraPrice = nullptr;
    TZoneRules Rules() const;
    void SetRules(const TZoneRules &rules);
    // A file without the rules' columns: the fields are hidden and nothing of them is
    // written.
    void SetRulesAvailable(bool available);
    bool RulesAvailable() const { return fRulesAvailable; }

    QWidget *ElTabSheet3 = nullptr; // destinations
    QLabel *LabelAvailable = nullptr;
    QLabel *LabelUsed = nullptr;
    TTreeList *ElTree_Available = nullptr;
    TTreeList *ElTree_Used = nullptr;
    QPushButton *ElPopupButton_Add = nullptr;
    QPushButton *ElPopupButton_Remove = nullptr;

protected:
    TQuery *EditorQuery() const override { return ZQuery1; }
    qint32 EditorRecordID() const override { return ZoneID; }
    void showEvent(QShowEvent *event) override;

private:
    void SetCountryItemsEnabled(bool enabled);
    // Assigns or unassigns a country of a zone (AssignCountry, UnassignCountry).
    using TAssignment = void (*)(TQuery &query, qint32 zoneID, qint32 countryID);
    // Runs `change` for each selected country of `from`, all in one transaction.
    void ChangeAssignments(TTreeList *from, TAssignment change);
    template <typename F> void Run(F &&action);

    TZoneCountryCommands fCountry;
    bool fPlaced = false;
    bool fRulesAvailable = true;
};

} // namespace tarvio
