#pragma once

// The page "Länderliste": the destination countries, which also feed the calculation
// page's destination box and the zone editor's list of available countries.

#include <QWidget>

class QComboBox;
class QMenu;

namespace tarvio {

class TForm1;
class TTreeList;

class TCountryPage : public QWidget {
    Q_OBJECT
public:
    explicit TCountryPage(TForm1 &form, QWidget *parent = nullptr);

    // Refills a country list and, when given, a destination box, selecting `selectID`.
    void UpdateCountries(TTreeList *table, QComboBox *combo, qint32 selectID);

    TTreeList *CountryTable = nullptr;
    QMenu *ElPopupMenu_Land = nullptr;

private:
    TForm1 &fForm;
};

} // namespace tarvio
