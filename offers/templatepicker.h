#pragma once

// The template drop-down of the package grid: opened for one package line by that
// line's "..." button (or Enter, F4, Alt+Down), it lists the package templates and
// copies the one picked into the line. It lives only while its list is open, moves to
// another line in one click on that line's button, and hands the keyboard back to the
// grid when it closes. The page places it; everything else is its own.

#include <QObject>

#include <functional>

class QAbstractItemModel;
class QAbstractItemView;
class QComboBox;
class QKeyEvent;
class QPoint;
class QTableWidget;
class QWidget;

namespace tarvio {

// Return or Enter without Alt or Ctrl.
bool IsEnterKey(const QKeyEvent *event);

class TTemplatePicker final : public QObject {
    Q_OBJECT
public:
    // What the picker asks of the page around it.
    struct THooks {
        // Writes a cell still open for typing into the grid.
        std::function<void()> CommitEditor;
        // Puts the box over the line it serves.
        std::function<void()> PlaceBox;
        // The line number (1 to 15) of the "..." button under a point of the screen; 0
        // for none.
        std::function<int(const QPoint &globalPosition)> ButtonRowAt;
    };

    // `templates` holds one template a row: the name in column 0, the measures in
    // columns 1 to 4 as shown. The box is made a child of `boxParent`, hidden.
    TTemplatePicker(const QAbstractItemModel &templates, QTableWidget *grid, QWidget *boxParent, THooks hooks,
                    QObject *parent = nullptr);

    QComboBox *Box() const { return fBox; }
    // The package line the box serves, 0 before it was first opened.
    int Row() const { return fRow; }

    // Opens the box for package line `row` (1 to 15) or, when it already serves that
    // line, closes it.
    void Toggle(int row);
    // Copies the template at `index` of the box into the line it serves, then closes.
    void Pick(int index);
    // The box goes without touching the focus.
    void Leave();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Closes the box; the keyboard goes back to the grid if the box had it.
    void Close();
    bool IsEmpty() const;
    // The drop-down of an empty template list has no list to open: it stands closed
    // over the line and goes on any key that would pick or leave, and on a click beside it.
    bool EmptyBoxKey(const QKeyEvent *key);
    QString TemplateText(int row, int column) const;

    const QAbstractItemModel &fTemplates;
    QTableWidget *fGrid;
    THooks fHooks;
    QComboBox *fBox = nullptr;
    // The open list of the box, and the window it lives in.
    QAbstractItemView *fList = nullptr;
    QWidget *fPopup = nullptr;
    int fRow = 0;
    // The line whose "..." button was clicked while the open list held the mouse: the
    // list closes on that click, and the box then moves to this line.
    int fPendingRow = 0;
    // The list was just moved by a press on another line's button: the release of that
    // same click comes to the new list and must not close it.
    bool fSwallowMoveRelease = false;
    // Watches clicks in the whole program while an empty box stands open.
    bool fWatchingClicks = false;
};

} // namespace tarvio
