#pragma once

// The page "Packstücke": package templates, which fill package lines on the
// calculation page.

#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QAction;
class QMenu;
class QTreeWidgetItem;

namespace tarvio {

class TDialog_Paket;
class TQuery;
class TTreeList;

class TPackagePage : public QWidget {
    Q_OBJECT
public:
    // Reads and writes the templates through `query`; messages and dialogs open over
    // the window the page stands in.
    explicit TPackagePage(TQuery &query, QWidget *parent = nullptr);

    // The templates as listed, one row each: the name in column 0, the measures in
    // columns 1 to 4 in the display form. The calculation page fills lines from it.
    const QAbstractItemModel *Templates() const;

    // Refills the template list, selecting `selectID` (-1: none). Columns 1 to 4 hold
    // the measures in the display form; the calculation page copies them from here.
    void FillPackageList(qint32 selectID);
    // Deletes the selected templates after asking; nothing, not even the question, when
    // no row is selected.
    void DeleteSelectedPackages();

    // The commands behind the context menu, the keys and the double click. They throw
    // on database errors (except the insert, which shows its own); the menu items, keys
    // and double click run them guarded.
    void ElMenuItem_InsertPaket();
    void ElMenuItem_UpdatePaket();
    void ElMenuItem_DeletePaket();

    // The menu items and the name heading in the active language; the measure headings
    // follow the units (the main window's RefreshUnitHeaders).
    void ApplyLanguage();

    // Asked before every command that writes (the file may be open for reading only);
    // it says why when it refuses. Unset: writing is allowed.
    std::function<bool()> WritingAllowed;

    TTreeList *PackageTable = nullptr;
    QMenu *ElPopupMenu_Paket = nullptr;
    QAction *ElMenuItem_PaketInsert = nullptr;
    QAction *ElMenuItem_PaketUpdate = nullptr;
    QAction *ElMenuItem_PaketDelete = nullptr;

private:
    bool MayWrite() const;

    TQuery &fQuery;
};

} // namespace tarvio
