#pragma once

// Fees and surcharges of carriers, tariffs and zones. The three kinds of owner keep
// their fees in three tables of the same shape, chosen by a level word: "spedition",
// "tarif" or "zone" select dbx_<level>_has_fee and its owner column <level>_id. The
// operations below are shared by the fee pages of the three editor windows; TFeePage
// is that page, the same widget in all three.


#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QToolButton;

namespace tarvio {

class TQuery;
class TTreeList;

// True for "spedition", "tarif" and "zone".
bool IsFeeLevel(const QString &level);

// Refills `list` with the owner's fees in the order they are applied; selects none. An
// unknown level word is reported in a message box and loads nothing.
void LoadFeeList(const QString &level, qint32 ownerID, TQuery &query, TTreeList *list);

// Asks for a new fee in the fee dialog (owned by `editor`) and stores it after the
// owner's other fees; false when the user cancelled.
bool InsertFee(QWidget *editor, TQuery &query, const QString &level, TTreeList *list, qint32 ownerID);

// Edits the fee of the current row in the fee dialog and updates that row in place;
// false when there was none or the user cancelled.
bool UpdateFee(QWidget *editor, TQuery &query, const QString &level, TTreeList *list);

// Deletes the fees of the selected rows, one statement each; the caller reloads.
void DeleteFees(TQuery &query, const QString &level, TTreeList *list);

// Swaps the sort values of the current fee and the fee above (below) it, both or
// neither, and reloads with the moved fee still selected. False when there is no such
// neighbour or the swap failed (it is then rolled back, silently, and nothing reloads).
bool MoveFeeUp(TQuery &query, const QString &level, TTreeList *list, qint32 ownerID);
bool MoveFeeDown(TQuery &query, const QString &level, TTreeList *list, qint32 ownerID);

// The fee page of an editor window: the fee list with its buttons and context menu.
// The window binds it to its level word, its owner id and its query; every change is
// written at once.
class TFeePage final : public QWidget {
    Q_OBJECT
public:
    TFeePage(const QString &level, QWidget *parent = nullptr);

    QString Level() const { return fLevel; }
    // The owner's id as the window knows it now (-1 while the owner is not stored yet).
    std::function<qint32()> OwnerID;
    std::function<TQuery *()> Query;

    // Reloads the list for the bound owner.
    void Load();

    // The page's commands, each inside the error boundary.
    void ElPopupButton_InsertClick();
    void ElPopupButton_UpdateClick();
    void ElPopupButton_DeleteClick();
    void ElPopupButton_UpClick();
    void ElPopupButton_DownClick();

    TTreeList *ElTree_Fees = nullptr;
    QToolButton *ElPopupButton_Insert = nullptr;
    QToolButton *ElPopupButton_Update = nullptr;
    QToolButton *ElPopupButton_Delete = nullptr;
    QToolButton *ElPopupButton_Up = nullptr;
    QToolButton *ElPopupButton_Down = nullptr;
    QMenu *PopupMenu_Fee = nullptr;
    QAction *ElMenuItem_FeeInsert = nullptr;
    QAction *ElMenuItem_FeeUpdate = nullptr;
    QAction *ElMenuItem_FeeDelete = nullptr;

private:
    // Edit and delete need a row to work on.
    void UpdateEnabledStates();
    template <typename F> void Run(F &&action);

    QString fLevel;
};

} // namespace tarvio
