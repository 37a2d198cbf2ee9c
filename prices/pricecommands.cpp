/*
 * Wires the price commands to a zone's price page. TPriceCommands adds its actions to the view's
 * price menu and connects them, together with the list's insert, edit and delete requests, to
 * handlers that each run inside Guard. Writing handlers check MayWrite and the selected zone, ask
 * through a dialog, write through the query functions and then reload the list. File choosers and
 * progress reporting are reached through replaceable function members, which are set here to the
 * QFileDialog and QProgressDialog helpers of this file.
 */
#include "prices/pricecommands.h"

#include "foundation/startfolder.h"
#include "foundation/uitexts.h"
#include "prices/dlg_import_csv.h"
#include "prices/export.h"
#include "prices/preis.h"
#include "prices/preis_wizard.h"
#include "ratedb/query.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/plaintext.h"
#include "ui/pricelist.h"
#include "ui/treelist.h"
#include "ui/zonepriceview.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressDialog>

#include <memory>

namespace tarvio {

namespace {

const QString CsvFilter = QStringLiteral("CSV-Datei (*.csv)");

QString OpenCsvFile(QWidget *parent, const QString &folder)
{
    return QFileDialog::getOpenFileName(parent, DialogTitle(80), folder, CsvFilter);
}

// Uses its own QFileDialog rather than the static call, so that a name typed without an extension
// gets ".csv"; on cancel it returns an empty string, and ExportPrices then does nothing.
QString SaveCsvFile(QWidget *parent, const QString &folder, const QString &proposal)
{
    QFileDialog dialog(parent, DialogTitle(ExportTitleText), folder, CsvFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(proposal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// Shown only once the work takes longer than this, so short work never flickers.
constexpr int ProgressDelayMs = 400;
// QProgressDialog counts in int; larger totals are shown in proportion.
constexpr qint64 ProgressSteps = 1'000'000;

// A progress dialog with Cancel for long work; `total` 0 leaves the total to the reports.
TPriceProgress ShowProgress(QWidget *parent, int titleIndex, const QString &label, qint64 total)
{
    // The total is capped at ProgressSteps so it fits QProgressDialog's int range; a total of 0
    // gives the range 0 to 0, a busy bar.
    const int maximum = int(std::min<qint64>(total, ProgressSteps));
    // Held by shared_ptr so the dialog and its timer stay alive as long as the returned callback
    // and its copies.
    auto dialog = std::make_shared<QProgressDialog>(label, UiText(30), 0, maximum, parent);
    dialog->setLabel(PlainLabel(label, dialog.get()));
    dialog->setWindowTitle(DialogTitle(titleIndex));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(ProgressDelayMs);
    // Without these two settings, reaching the maximum would reset and hide the dialog, and a
    // later report would start it over.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    // The callback answers true to go on and false once Cancel has been pressed.
    return [dialog, started](qint64 done, qint64 all) {
        if (all <= 0) {
            // total not known yet: a busy bar, which QProgressDialog neither shows nor
            // serves by itself while the value stands still
            dialog->setRange(0, 0);
            if (!dialog->isVisible() && started->elapsed() >= ProgressDelayMs)
                dialog->show();
            QCoreApplication::processEvents();
            return !dialog->wasCanceled();
        }
        // A known total maps onto at most ProgressSteps. With all 3,000,000 and done 1,500,000,
        // steps is 1,000,000 and the value is 500,000; with all 200 and done 50, they are 200 and
        // 50.
        const int steps = int(std::min(all, ProgressSteps));
        // Setting the range only when it changes also ends the busy state once a total arrives.
        if (dialog->maximum() != steps)
            dialog->setRange(0, steps);
        dialog->setValue(int(double(done) / double(all) * steps));
        return !dialog->wasCanceled();
    };
}

TPriceProgress ShowWizardProgress(QWidget *parent, qint64 total)
{
    // The wizard knows its point count in advance, so its bar has a total from the start.
    return ShowProgress(parent, 82, UiText(82), total);
}

TPriceProgress ShowImportProgress(QWidget *parent, const QString &label)
{
    // The import's totals are unknown when the dialog opens; the reports supply them.
    return ShowProgress(parent, 80, label, 0);
}

} // namespace

TPriceCommands &InstallPriceCommands(TQuery &query, TZonePriceView &view)
{
    // The object is owned by its Qt parent, the price widget, and is found again later through Of.
    return *new TPriceCommands(query, view);
}

TPriceCommands::TPriceCommands(TQuery &query, TZonePriceView &view)
    : QObject(&view.PriceWidget()), fQuery(query), fView(view)
{
    GetOpenFileName = OpenCsvFile;
    GetSaveFileName = SaveCsvFile;
    MakeProgress = ShowWizardProgress;
    MakeImportProgress = ShowImportProgress;
    // Of looks the object up by this name among the direct children of the page it is given, so
    // both this name and the parent set above are needed for it to succeed.
    setObjectName(QStringLiteral("PriceCommands"));
    QMenu &menu = fView.PriceMenu();
    // The actions start without text; ApplyLanguage fills it in and can be called again to relabel
    // the menu.
    ElMenuItem18 = menu.addAction(QString());
    ElMenuItem35 = menu.addAction(QString());
    ElMenuItem21 = menu.addAction(QString());
    menu.addSeparator();
    ElMenuItem36 = menu.addAction(QString());
    menu.addSeparator();
    ElMenuItem39 = menu.addAction(QString());
    ElMenuItem40 = menu.addAction(QString());
    menu.addSeparator();
    ElMenuItem20 = menu.addAction(QString());
    ApplyLanguage();

    // Each handler, whether reached from the menu or from the list's requests, runs inside Guard
    // with the current window, so both routes behave alike.
    auto guarded = [this](void (TPriceCommands::*handler)()) {
        return [this, handler] { Guard(Window(), [&] { (this->*handler)(); }); };
    };
    auto bind = [&](QAction *action, void (TPriceCommands::*handler)()) {
        connect(action, &QAction::triggered, this, guarded(handler));
    };
    bind(ElMenuItem18, &TPriceCommands::NewPrice);
    bind(ElMenuItem35, &TPriceCommands::EditPrice);
    bind(ElMenuItem21, &TPriceCommands::DeleteSelectedPrices);
    bind(ElMenuItem36, &TPriceCommands::DeleteAllPrices);
    bind(ElMenuItem39, &TPriceCommands::ImportPrices);
    bind(ElMenuItem40, &TPriceCommands::ExportPrices);
    bind(ElMenuItem20, &TPriceCommands::PriceWizard);

    // The page attaches the menu to the list while a zone is selected; the commands
    // only answer it.
    TPriceList *list = &fView.PriceList();
    // Extended selection lets several rows be chosen for DeleteSelectedPrices.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(list, &TPriceList::insertRequested, this, guarded(&TPriceCommands::NewPrice));
    connect(list, &TPriceList::editRequested, this, guarded(&TPriceCommands::EditPrice));
    connect(list, &TPriceList::deleteRequested, this, guarded(&TPriceCommands::DeleteSelectedPrices));
    connect(list, &QWidget::customContextMenuRequested, this, &TPriceCommands::PopupMenu);
    connect(list, &TPriceList::currentRowChanged, this, &TPriceCommands::UpdateEnabledStates);
    // Reloading the list can change its current row, so the row-bound actions are checked again
    // after each update.
    fView.OnPriceListUpdated(this, [this] { UpdateEnabledStates(); });
    UpdateEnabledStates();
}

TPriceCommands *TPriceCommands::Of(const QObject &page)
{
    return page.findChild<TPriceCommands *>(QStringLiteral("PriceCommands"), Qt::FindDirectChildrenOnly);
}

void TPriceCommands::ApplyLanguage()
{
    ElMenuItem18->setText(DialogMenuItemText(76));
    ElMenuItem35->setText(DialogMenuItemText(77));
    ElMenuItem21->setText(MenuText(78));
    ElMenuItem36->setText(MenuText(79));
    ElMenuItem39->setText(DialogMenuItemText(80));
    ElMenuItem40->setText(DialogMenuItemText(81));
    ElMenuItem20->setText(DialogMenuItemText(82));
}

bool TPriceCommands::MayWrite() const
{
    // With no WritingAllowed set, writing is always allowed.
    return !WritingAllowed || WritingAllowed();
}

QWidget *TPriceCommands::Window() const
{
    return fView.PriceWidget().window();
}

qint32 TPriceCommands::ZoneID() const
{
    return fView.SelectedZoneID();
}

void TPriceCommands::UpdateEnabledStates()
{
    // Edit, delete, delete all and export need a row, so they are disabled while CurrentRow is
    // below 0; new, import and the wizard are left as they are.
    const bool row = fView.PriceList().CurrentRow() >= 0;
    for (QAction *action : {ElMenuItem35, ElMenuItem21, ElMenuItem36, ElMenuItem40})
        if (action)
            action->setEnabled(row);
}

QList<QAction *> TPriceCommands::WritingActions() const
{
    QList<QAction *> list;
    // Gathers the six actions that change prices; export, which only reads, is left out.
    for (QAction *action : {ElMenuItem18, ElMenuItem35, ElMenuItem21, ElMenuItem36, ElMenuItem39, ElMenuItem20})
        if (action)
            list.append(action);
    return list;
}

void TPriceCommands::PopupMenu(const QPoint &pos)
{
    // the menu belongs to a zone's price list; a carrier or tariff has none
    if (ZoneID() < 0)
        return;
    UpdateEnabledStates();
    // pos arrives in viewport coordinates and is mapped to the screen for popup.
    fView.PriceMenu().popup(fView.PriceList().viewport()->mapToGlobal(pos));
}

void TPriceCommands::InsertPricePoint(double weight, double price)
{
    tarvio::InsertPricePoint(fQuery, ZoneID(), weight, price);
}

void TPriceCommands::NewPrice()
{
    if (!MayWrite())
        return;
    // Without a zone (the Insert key still reaches here while a carrier or tariff is
    // selected) the dialog shows all the same; InsertPricePoint then writes nothing.
    TDialog_Preis dialog(Window());
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    // The dialog's fixed-point values are converted to the doubles the query functions take.
    InsertPricePoint(FromFixed4(dialog.Weight()), FromFixed4(dialog.Price()));
    // Passes -1 here; EditPrice passes the edited point's id instead.
    fView.UpdatePriceList(-1);
}

void TPriceCommands::EditPrice()
{
    if (!MayWrite())
        return;
    const std::optional<ItemTag> tag = fView.PriceList().CurrentTag();
    // Only a price row can be edited; any other tag, or none, ends here without a dialog.
    if (!tag || tag->Kind != TTagKind::Preis)
        return;
    const qint32 id = tag->ID;
    TDialog_Preis dialog(Window());
    // a price point deleted meanwhile opens empty; its UPDATE then changes nothing
    if (const std::optional<TPricePoint> stored = LoadPricePoint(fQuery, id))
        dialog.SetValues(ToFixed4(stored->Gewicht), ToFixed4(stored->Preis));
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    UpdatePricePoint(fQuery, id, FromFixed4(dialog.Weight()), FromFixed4(dialog.Price()));
    fView.UpdatePriceList(id);
}

void TPriceCommands::DeleteSelectedPrices()
{
    if (!MayWrite())
        return;
    // Only price tags count, and when none is selected no question is asked.
    QList<qint32> ids;
    for (const ItemTag &tag : fView.PriceList().SelectedTags())
        if (tag.Kind == TTagKind::Preis)
            ids.append(tag.ID);
    if (ids.isEmpty())
        return;
    if (!TMessages::Ask(Window(), UiText(89)))
        return;
    DeletePricePoints(fQuery, ids);
    fView.UpdatePriceList(-1);
}

void TPriceCommands::DeleteAllPrices()
{
    if (!MayWrite())
        return;
    const qint32 zone = ZoneID();
    if (zone < 0)
        return;
    if (!TMessages::Ask(Window(), UiText(102)))
        return;
    DeleteZonePrices(fQuery, zone);
    fView.UpdatePriceList(-1);
}

void TPriceCommands::ImportPrices()
{
    if (!MayWrite())
        return;
    const qint32 zone = ZoneID();
    if (zone < 0)
        return;
    // The chooser opens where StartFolder points for price import, and the chosen file's folder is
    // then remembered for that task.
    const QString fileName = GetOpenFileName(Window(), StartFolder(TFileTask::PriceImport, ProgramFolder));
    if (fileName.isEmpty())
        return;
    RememberFolder(TFileTask::PriceImport, fileName);
    TDialog_ImportCSV dialog(Window());
    // Each phase gets its own progress dialog with its own label; without MakeImportProgress, an
    // empty TPriceProgress is passed instead.
    const auto progress = [this](int label) {
        return MakeImportProgress ? MakeImportProgress(Window(), UiText(label)) : TPriceProgress();
    };
    // a large file takes a while to read; Cancel ends the import with nothing written
    if (!dialog.LoadFromFilename(fileName, progress(ImportReadingText)))
        return;
    // a file without prices says so instead of showing an empty grid
    const QString shownName = QDir::toNativeSeparators(fileName);
    switch (dialog.Content()) {
    case TPriceFileContent::Empty:
        TMessages::Error(Window(), FillTemplate(UiText(ImportEmptyFileText), shownName));
        return;
    case TPriceFileContent::HeaderOnly:
        TMessages::Error(Window(), FillTemplate(UiText(ImportHeaderOnlyText), shownName));
        return;
    case TPriceFileContent::NotText:
        TMessages::Error(Window(), FillTemplate(UiText(ImportNotTextText), shownName));
        return;
    case TPriceFileContent::Prices:
        break;
    }
    // All rows land in one transaction, so a Cancel while writing leaves none of them;
    // the review then comes back with every row as it was, to write again or to leave.
    while (ExecDialog(dialog) == QDialog::Accepted) {
        const QList<TPricePoint> points = dialog.PricePoints();
        // Only the weights are checked against the zone; prices play no part in the duplicate
        // question.
        QList<double> weights;
        for (const TPricePoint &point : points)
            weights.append(point.Gewicht);
        // re-importing an exported file would otherwise double every row
        const std::optional<QList<qint32>> replace = AskAboutDuplicates(zone, weights);
        if (!replace)
            return;
        if (InsertPricePoints(fQuery, zone, points, progress(ImportWritingText), *replace)) {
            fView.UpdatePriceList(-1);
            return;
        }
    }
}

void TPriceCommands::ExportPrices()
{
    // Export only reads, so MayWrite is not consulted, but it still needs a zone.
    if (ZoneID() < 0)
        return;
    const QString proposal = ProposedExportName(fView.PricePath());
    const QString fileName = GetSaveFileName(Window(), StartFolder(TFileTask::PriceExport, ProgramFolder), proposal);
    if (fileName.isEmpty())
        return;
    RememberFolder(TFileTask::PriceExport, fileName);
    // The file holds the list's display texts, not values read from the database; an ExportError
    // from writing leaves this handler inside Guard.
    WritePriceExport(fileName, PriceListTexts(fView.PriceList()));
}

void TPriceCommands::PriceWizard()
{
    if (!MayWrite())
        return;
    const qint32 zone = ZoneID();
    if (zone < 0)
        return;
    TDialogPreisWizard dialog(Window());
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    const TPriceSeries series = dialog.Series();
    // The count is known before anything is written, so a large series can be confirmed first and
    // given a progress dialog.
    const qint64 count = PriceSeriesCount(series);
    TPriceProgress progress;
    if (count > LargeSeries) {
        // a slip of a decimal place in the step turns a list of fifty points into
        // fifty thousand; let the user see the number before it is written
        if (!TMessages::Ask(Window(), UiText(109, QLocale().toString(count))))
            return;
    }
    const std::optional<QList<qint32>> replace = AskAboutDuplicates(zone, PriceSeriesWeights(series));
    if (!replace)
        return;
    // A small series runs without progress reporting: an empty TPriceProgress is passed.
    if (count > LargeSeries && MakeProgress)
        progress = MakeProgress(Window(), count);
    InsertPriceSeries(fQuery, zone, series, progress, *replace);
    fView.UpdatePriceList(-1);
}

// Returns the stored ids to replace; an empty list when the user keeps both or when no weight
// repeats; and nothing on Cancel.
std::optional<QList<qint32>> TPriceCommands::AskAboutDuplicates(qint32 zoneID, const QList<double> &weights)
{
    const TDuplicateWeights duplicates = FindDuplicateWeights(fQuery, zoneID, weights);
    if (!duplicates.Any())
        return QList<qint32>();
    const QLocale locale;
    // The three numbers fill the template in this order: for 10 weights, 3 of which are already
    // stored in 4 rows, they read 3, 10 and 4.
    const QString question =
        FillTemplate(UiText(DuplicateWeightsText),
                     QStringList{locale.toString(duplicates.Weights), locale.toString(qint64(weights.size())),
                                 locale.toString(qint64(duplicates.ExistingIDs.size()))});
    // Replace is the default: a second list of the same weights is rarely meant.
    const int choice = TMessages::Choose(Window(), question,
                                         {UiText(DuplicateReplaceText), UiText(DuplicateKeepBothText), UiText(30)}, 0);
    switch (TDuplicateChoice(choice)) {
    case TDuplicateChoice::Replace:
        return duplicates.ExistingIDs;
    case TDuplicateChoice::KeepBoth:
        return QList<qint32>();
    case TDuplicateChoice::Cancel:
        break;
    }
    // Cancel, and any index outside the three choices, give nothing.
    return std::nullopt;
}

} // namespace tarvio
