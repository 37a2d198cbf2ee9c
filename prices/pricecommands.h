#pragma once

// The price list's commands: the context menu of the price list (new, edit, delete
// selected, delete all of the zone, import, export, wizard), its keys and enabled
// states. Installed once by the main window on the tariff page's price list and menu.

#include "pricedata/pricedb.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QPoint;
class QWidget;

namespace tarvio {

class TPriceCommands;
class TQuery;
class TZonePriceView;

// Puts the commands into the view's price menu and onto its list; they read and write
// through `query`.
TPriceCommands &InstallPriceCommands(TQuery &query, TZonePriceView &view);

// The commands of one price list. Each works on the zone selected in the tariff tree
// and writes nothing while there is none; each runs inside the error boundary when the
// user starts it.
class TPriceCommands final : public QObject {
    Q_OBJECT
public:
    // The wizard asks before writing more points than this, and shows its progress.
    static constexpr qint64 LargeSeries = 1000;

    TPriceCommands(TQuery &query, TZonePriceView &view);

    // The commands installed on the page, or none.
    static TPriceCommands *Of(const QObject &page);

    // Asked before every command that writes (the file may be open for reading only);
    // it says why when it refuses. Unset: writing is allowed.
    std::function<bool()> WritingAllowed;
    // Where the file dialogs start before a folder was remembered.
    QString ProgramFolder;

    // The menu entries in the active language.
    void ApplyLanguage();

    // Writes one price point into the selected zone; refilling is the caller's business.
    void InsertPricePoint(double weight, double price);
    void NewPrice();
    void EditPrice();
    void DeleteSelectedPrices();
    void DeleteAllPrices();
    void ImportPrices();
    void ExportPrices();
    void PriceWizard();

    // Edit, delete, delete all and export follow the price list's current row.
    void UpdateEnabledStates();
    // Every entry that writes to the database: all but the export.
    QList<QAction *> WritingActions() const;

    // The menu's entries, in this order, with separators after delete, delete all and
    // export.
    QAction *ElMenuItem18 = nullptr; // new
    QAction *ElMenuItem35 = nullptr; // edit
    QAction *ElMenuItem21 = nullptr; // delete selected
    QAction *ElMenuItem36 = nullptr; // delete all of the zone
    QAction *ElMenuItem39 = nullptr; // import
    QAction *ElMenuItem40 = nullptr; // export
    QAction *ElMenuItem20 = nullptr; // wizard

    // Seams, so that no test ever waits on a modal window (the dialogs themselves go
    // through ExecDialog): how a file to import and a file to export are chosen (empty:
    // the user cancelled), and how the wizard reports progress on a long series (false:
    // the user cancelled).
    std::function<QString(QWidget *parent, const QString &folder)> GetOpenFileName;
    std::function<QString(QWidget *parent, const QString &folder, const QString &proposal)> GetSaveFileName;
    std::function<TPriceProgress(QWidget *parent, qint64 total)> MakeProgress;
    // How the import reports progress while it reads a file and while it writes the
    // rows (false: the user cancelled). The total comes with each report, 0 while not
    // known yet.
    std::function<TPriceProgress(QWidget *parent, const QString &label)> MakeImportProgress;

private:
    void PopupMenu(const QPoint &pos);
    // When new points repeat weights the zone has, says how many and asks: replace
    // them, keep both or cancel. Nothing on cancel; else the ids of the stored points
    // to replace (none to keep both, or when no weight repeats).
    std::optional<QList<qint32>> AskAboutDuplicates(qint32 zoneID, const QList<double> &weights);
    qint32 ZoneID() const;
    bool MayWrite() const;
    // Where messages and dialogs open.
    QWidget *Window() const;

    TQuery &fQuery;
    TZonePriceView &fView;
};

} // namespace tarvio
