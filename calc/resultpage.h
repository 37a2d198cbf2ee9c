#pragma once

// The page "Ergebnis": the offer list, cheapest first; a double click opens the cost
// report of the offer.

#include "calc/calculation.h"

#include <QWidget>

namespace tarvio {

class TForm1;
class TTreeList;

class TResultPage : public QWidget {
    Q_OBJECT
public:
    explicit TResultPage(TForm1 &form, QWidget *parent = nullptr);

    // Replaces the rows; each row takes over its offer's record.
    void ShowOffers(std::vector<TOffer> offers);

    TTreeList *CalcTable = nullptr;

private:
    TForm1 &fForm;
};

} // namespace tarvio
