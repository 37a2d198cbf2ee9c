#pragma once

// The page "Länderliste": the destination countries, which also feed the calculation
// page's destination box (countriesChanged) and the zone editor's list of available
// countries.
//
// While a zone editor is open (ZoneCountryList gives its list) the country commands
// work on the editor's list of available countries: the editor shows ElPopupMenu_Land
// on that list and enables its items itself. Rename and delete then take the editor's
// current or selected countries, and every refresh lets the editor refill its lists
// first through ZoneCountriesChanged.

#include "ratedb/countries.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QTreeWidgetItem;

namespace tarvio {

class TDialog_Land;
class TQuery;
class TTreeList;

class TCountryPage : public QWidget {
    Q_OBJECT
public:
    // Reads and writes the countries through `query`; messages and dialogs open over
    // the window the page stands in.
    explicit TCountryPage(TQuery &query, QWidget *parent = nullptr);

    // Refills the country list, selecting `selectID` (-1: none), after the zone editor
    // (if one is open) has heard of it; then countriesChanged.
    void UpdateCountries(qint32 selectID);
    // The countries as the list shows them, in its order.
    std::vector<TCountry> Countries() const;
    // Stores a new country and refreshes, selecting it.
    // The code is stored when the file has a place for it and it is not empty.
    void InsertCountry(const QString &name, const QString &code = QString());
    // Asks first, then deletes the selected countries of the zone editor's list when it
    // has a selection, else those of CountryTable: one DELETE per country.
    void DeleteSelectedCountries();

    // The commands behind the context menu, the keys and the double click. They throw
    // on database errors; the menu items, keys and double click run them guarded.
    void ElMenuItem_InsertLand();
    void ElMenuItem_UpdateLand();
    void ElMenuItem_DeleteLand();

    // The menu items and the list heading in the active language.
    void ApplyLanguage();

    // Asked before every command that writes (the file may be open for reading only);
    // it says why when it refuses. Unset: writing is allowed.
    std::function<bool()> WritingAllowed;
    // The open zone editor's list of available countries; nullptr (or unset) while no
    // editor is open.
    std::function<TTreeList *()> ZoneCountryList;
    // What the open zone editor wants to hear before the list is refilled: the country
    // to select, -1 for none. Only called while ZoneCountryList gives a list.
    std::function<void(qint32 countryID)> ZoneCountriesChanged;

    TTreeList *CountryTable = nullptr;
    QMenu *ElPopupMenu_Land = nullptr;
    QAction *ElMenuItem_LandInsert = nullptr;
    QAction *ElMenuItem_LandUpdate = nullptr;
    QAction *ElMenuItem_LandDelete = nullptr;

Q_SIGNALS:
    // The list was refilled (Countries() has its new rows); `selectID` is the country it
    // selected, -1 for none.
    void countriesChanged(qint32 selectID);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool MayWrite() const;
    TTreeList *ZoneList() const;
    // The id of the country to rename: the zone editor's current country while it is
    // open and has one, else the current row of CountryTable; -1 for none.
    qint32 SelectedLandID() const;
    // Shows the code field when the file has the column and lets the dialog ask which
    // other country (not `id`) owns a code.
    void PrepareCodeField(TDialog_Land &dialog, qint32 id);

    TQuery &fQuery;
};

} // namespace tarvio
