#pragma once

// The page "Länderliste": the destination countries, which also feed the calculation
// page's destination box and the zone editor's list of available countries.
//
// While a zone editor is open (the main window's ZoneHasCountryTable is set) the
// country commands work on the editor's list of available countries: the editor shows
// ElPopupMenu_Land on that list and enables its items itself. Rename and delete then
// take the editor's current or selected countries, and every refresh lets the editor
// refill its lists first through the main window's AfterZoneCountry.

#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QTreeWidgetItem;

namespace tarvio {

class TDialog_Land;
class TForm1;
class TTreeList;

class TCountryPage : public QWidget {
    Q_OBJECT
public:
    explicit TCountryPage(TForm1 &form, QWidget *parent = nullptr);

    // Refills a country list and, when given, a destination box, selecting `selectID`
    // (-1: none). The box always takes the rows of CountryTable, after it is sorted.
    void UpdateCountries(TTreeList *table, QComboBox *combo, qint32 selectID);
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

    TTreeList *CountryTable = nullptr;
    QMenu *ElPopupMenu_Land = nullptr;
    QAction *ElMenuItem_LandInsert = nullptr;
    QAction *ElMenuItem_LandUpdate = nullptr;
    QAction *ElMenuItem_LandDelete = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The id of the country to rename: the zone editor's current country while it is
    // open and has one, else the current row of CountryTable; -1 for none.
    qint32 SelectedLandID() const;
    // Shows the code field when the file has the column and lets the dialog ask which
    // other country (not `id`) owns a code.
    void PrepareCodeField(TDialog_Land &dialog, qint32 id);
    void SaveCountryCode(qint32 id, const QString &code);

    TForm1 &fForm;
};

} // namespace tarvio
