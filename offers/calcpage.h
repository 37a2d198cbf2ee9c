#pragma once

// The page "Berechnung": destination country, goods value and up to fifteen package
// lines, the template drop-down and the two buttons. The page keeps nothing of its own:
// the calculation reads the controls when it runs.

#include "calc/calculation.h"

#include <QWidget>

#include <array>
#include <vector>

class QAbstractItemModel;
class QAbstractItemView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace tarvio {

class TAmountEdit;
struct TCountry;
class TTemplatePicker;

class TCalcPage : public QWidget {
    Q_OBJECT
public:
    // `templates` is the list of package templates, one row each: the name in column
    // 0, the four measures in columns 1 to 4 as shown. It is read whenever the template
    // drop-down opens or a template is picked, so it may change in between.
    explicit TCalcPage(const QAbstractItemModel &templates, QWidget *parent = nullptr);

    // The consignment as it stands in the controls, including a cell still being typed.
    TShipment Shipment() const;

    // Opens the template drop-down for package line `row` (1 to 15) or, when it already
    // serves that line, closes it.
    void ElPopupButton1Click(int row);
    // Copies the template at `index` of the drop-down into the line it serves.
    void PaketBoxChange(int index);
    void PaketBoxExit();
    // "Leeren": empties the fifteen package lines and the offer list.
    void Button1Click();
    // Marks the cells of package line `row` (0 to 14) that the calculation cannot read:
    // red text and a tooltip saying why, also on an empty cell of a line that is
    // otherwise filled. All lines again after a language switch.
    void MarkPackageLine(int row);
    void MarkPackageLines();
    // The package line the drop-down serves (its tag), 0 before it was first opened.
    int PaketBoxRow() const;
    // Refills the destination box with `countries`, in their order; the box then offers
    // them but has chosen none.
    void SetCountries(const std::vector<TCountry> &countries);
    // The labels and buttons in the active language, and the package lines' marks.
    void ApplyLanguage();

    QLabel *LabelLand = nullptr;
    QComboBox *ComboBoxLand = nullptr;
    QLabel *LabelWarenwert = nullptr;
    TAmountEdit *Warenwert = nullptr;
    // The ship date: tariffs and fees carry dates of validity. Today at every start.
    QLabel *LabelShipDate = nullptr;
    QDateEdit *ShipDate = nullptr;
    QLabel *LabelPakete = nullptr;
    // Rows 0 to 14 are the package lines 1 to 15; the header is the title row.
    QTableWidget *StringGrid1 = nullptr;
    // Holds the grid and its "..." buttons. When the window is lower than the fifteen
    // lines, the grid scrolls them under its title row, so the page's buttons stay
    // within reach.
    QWidget *GridPanel = nullptr;
    // The fewest lines the grid shows however low the window is.
    static constexpr int LeastVisibleLines = 3;
    // ElPopupButton1 ... ElPopupButton15: element i serves package line i + 1.
    std::array<QToolButton *, PackageRowCount> ElPopupButtons{};
    // The template drop-down's box; the picker owns what it does.
    QComboBox *PaketBox = nullptr;
    QPushButton *Button1 = nullptr; // "Leeren"
    QPushButton *Button2 = nullptr; // "Berechnen"

Q_SIGNALS:
    // "Berechnen" was clicked, or Enter given where it is the default.
    void calculateRequested();
    // "Leeren" emptied the package lines; the offers calculated from them go, too.
    void packageLinesCleared();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void StringGrid1KeyDown();
    void PlacePackageGrid();
    void PlacePopupButtons();
    void PlacePaketBox();
    // Writes a cell still open for typing into the grid, so that nothing typed is lost.
    void CommitGridEditor() const;
    // The "..." button under a point of the screen, as its line number; 0 for none.
    int PopupButtonRowAt(const QPoint &globalPosition) const;

    const QAbstractItemModel &fTemplates;
    QWidget *fGridPanel = nullptr;
    QWidget *fButtonStrip = nullptr;
    // The template drop-down: its box, its state and its own event handling.
    TTemplatePicker *fPicker = nullptr;
};

} // namespace tarvio
