/*
 * Provides the tariff menu's rate-card commands and the preview dialog that both imports share.
 * The constructor appends five actions to the page's tariff menu, and each one runs its handler
 * inside Guard. Both imports start in BeginImport, which finds the tariff, checks for read-only,
 * asks for the file and reads it. Each then fills a TDialog_TariffImport with per-zone counts and
 * problem lines, and loops on ExecPreview until the write succeeds or the preview is cancelled.
 * The exports and the duplicate command work on the same selected tariff. File pickers, the
 * preview run and the name prompt are reached only through the std::function hooks, so tests can
 * replace them.
 */
#include "catalogue/ratecardcommands.h"

#include "catalogue/tariffpage.h"
#include "foundation/uitexts.h"
#include "ratecard/spreadsheetwriter.h"
#include "ratecard/tariffimport.h"
#include "ratedb/connection.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/plaintext.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarvio {

namespace {

// The texts of these commands, from the block of rate-card texts.
enum Text {
    // The enumerators count up by one from 803, so each text number depends on its position:
    // TextNoZone, 43 places after TextImportCard, is 846. Inserting or reordering an entry shifts
    // every text after it.
    TextImportCard = 803,
    TextImportCountries,
    TextExportCard,
    TextExportCountries,
    TextDuplicate,
    TextFile,
    TextSheet,
    TextReplace,
    TextMerge,
    TextZone,
    TextExistingZone,
    TextNewZone,
    TextRowsRead,
    TextReplaced,
    TextAdded,
    TextRemoved,
    TextNotANumber,
    TextOutOfRange,
    TextNoWeight,
    TextWeightTwice,
    TextZoneTwice,
    TextNoZoneName,
    TextSkip,
    TextFormat,
    TextImportingCard,
    TextUnknownCountry,
    TextUnknownZone,
    TextCountryTwice,
    TextCreateCountries,
    TextCountries,
    TextNewTariffName,
    TextCopyName,
    TextCannotRead,
    TextTooManyRows,
    TextTooManyColumns,
    TextTooLarge,
    TextDamaged,
    TextNotATable,
    TextEmpty,
    TextNoSuchSheet,
    TextWeight,
    TextCountry,
    TextImportingCountries,
    TextNoZone,
};

// Used both for choosing a file to import and for choosing where to save an export.
const QString TableFilter = QStringLiteral("*.csv *.txt *.xlsx *.ods");

// Looks up the text by number and fills its placeholders from `arguments` in the order given.
QString Fill(int text, const QStringList &arguments)
{
    return FillTemplate(UiText(text), arguments);
}

QString Number(int n)
{
    return QLocale().toString(n);
}

// The file name always comes first, in the platform's separators; the row and column limits are
// formatted for the current locale. If a kind falls outside the switch, only the file name is
// returned.
QString ReadErrorText(const TRateCardError &e)
{
    const QString file = QDir::toNativeSeparators(e.file());
    using K = TRateCardError::Kind;
    switch (e.kind()) {
    case K::CannotRead:
        return Fill(TextCannotRead, {file, e.detail()});
    case K::TooManyRows:
        return Fill(TextTooManyRows, {file, Number(RateCardMaxRows)});
    case K::TooManyColumns:
        return Fill(TextTooManyColumns, {file, Number(RateCardMaxColumns)});
    case K::TooLarge:
        return Fill(TextTooLarge, {file});
    case K::Damaged:
        return Fill(TextDamaged, {file});
    case K::NotATable:
        return Fill(TextNotATable, {file});
    case K::Empty:
        return Fill(TextEmpty, {file});
    case K::NoSuchSheet:
        return Fill(TextNoSuchSheet, {file, e.detail()});
    }
    return file;
}

// Row and column are locale-formatted, so row 1234 may read as "1,234". Each kind passes only the
// arguments its text uses.
QString ProblemText(const TRateCardProblem &p)
{
    using K = TRateCardProblem::Kind;
    const QString row = Number(p.row), column = Number(p.column);
    switch (p.kind) {
    case K::NotANumber:
        return Fill(TextNotANumber, {row, column, p.text});
    case K::OutOfRange:
        return Fill(TextOutOfRange, {row, column, p.text});
    case K::NoWeight:
        return Fill(TextNoWeight, {row});
    case K::WeightTwice:
        return Fill(TextWeightTwice, {row, p.text});
    case K::ZoneTwice:
        return Fill(TextZoneTwice, {column, p.text});
    case K::NoZoneName:
        return Fill(TextNoZoneName, {column});
    }
    return row;
}

QString CountryProblemText(const TCountryListProblem &p)
{
    using K = TCountryListProblem::Kind;
    const QString row = Number(p.row);
    switch (p.kind) {
    case K::UnknownCountry:
        return Fill(TextUnknownCountry, {row, p.country});
    case K::UnknownZone:
        return Fill(TextUnknownZone, {row, p.zone});
    case K::CountryTwice:
        return Fill(TextCountryTwice, {row, p.country, p.zone});
    }
    return row;
}

QString OpenTableFile(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, QString(), QString(), TableFilter);
}

// The default suffix means a name typed without an extension is saved as .xlsx. An empty string
// means cancelled, including the case where no file was selected.
QString SaveTableFile(QWidget *parent, const QString &proposal)
{
    QFileDialog dialog(parent, QString(), QString(), TableFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.selectFile(proposal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// Returns an empty string when the user cancels; the caller also treats an all-blank name as a
// cancel.
QString AskTariffName(QWidget *parent, const QString &proposal)
{
    bool ok = false;
    const QString name = QInputDialog::getText(parent, DialogTitle(TextDuplicate), UiText(TextNewTariffName),
                                               QLineEdit::Normal, proposal, &ok);
    return ok ? name : QString();
}

// A file name of the tariff's name: characters no file name holds become '_'.
QString FileNameOf(QString name)
{
    // For example, "A/B: C" becomes "A_B_ C". Control characters also turn into '_', so only an
    // empty or all-blank name falls back to "tariff".
    for (QChar &c : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = u'_';
    return name.trimmed().isEmpty() ? QStringLiteral("tariff") : name.trimmed();
}

// Progress with Cancel for the writing, shown once it takes a moment.
class TImportProgress final {
public:
    // The range 0..1000 lets Step report per mille. Auto-reset is off so the dialog stays up at
    // the maximum, and the 400 ms minimum duration keeps short writes from showing it.
    TImportProgress(QWidget *parent, const QString &label) : fDialog(label, UiText(30), 0, 1000, parent)
    {
        fDialog.setWindowModality(Qt::WindowModal);
        fDialog.setMinimumDuration(400);
        fDialog.setAutoReset(false);
    }
    // For example, done 250 of total 400 gives 625. The product is taken in qint64, and a total of
    // 0 gives 0. processEvents lets a Cancel click register; the false return then travels back
    // through the import's callback.
    bool Step(qint64 done, qint64 total)
    {
        fDialog.setValue(total > 0 ? int(done * 1000 / total) : 0);
        QApplication::processEvents();
        return !fDialog.wasCanceled();
    }

private:
    QProgressDialog fDialog;
};

} // namespace

// Replace is checked initially. The last column does not stretch because the rate-card refresh
// makes column 0 the stretching one. Toggling SkipBox re-evaluates OK at once.
TDialog_TariffImport::TDialog_TariffImport(QWidget *parent) : QDialog(parent)
{
    FileLabel = PlainLabel(this);
    FormatLabel = PlainLabel(this);
    SheetLabel = PlainLabel(UiText(TextSheet), this);
    SheetBox = new QComboBox(this);
    SheetLabel->setBuddy(SheetBox);
    ReplaceButton = new QRadioButton(UiText(TextReplace), this);
    MergeButton = new QRadioButton(UiText(TextMerge), this);
    ReplaceButton->setChecked(true);
    ZoneTable = new QTreeWidget(this);
    ZoneTable->setRootIsDecorated(false);
    ZoneTable->setUniformRowHeights(true);
    ZoneTable->setMinimumSize(620, 220);
    ZoneTable->header()->setStretchLastSection(false);
    ProblemList = new QListWidget(this);
    ProblemList->setMaximumHeight(140);
    SkipBox = new QCheckBox(UiText(TextSkip), this);
    Buttons = new QDialogButtonBox(this);
    Buttons->addButton(UiText(29), QDialogButtonBox::AcceptRole);
    Buttons->addButton(UiText(30), QDialogButtonBox::RejectRole);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(SkipBox, &QCheckBox::toggled, this, &TDialog_TariffImport::UpdateOK);

    auto *sheet = new QHBoxLayout;
    sheet->addWidget(SheetLabel);
    sheet->addWidget(SheetBox, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FileLabel);
    layout->addWidget(FormatLabel);
    layout->addLayout(sheet);
    layout->addWidget(ReplaceButton);
    layout->addWidget(MergeButton);
    layout->addWidget(ZoneTable, 1);
    layout->addWidget(ProblemList);
    layout->addWidget(SkipBox);
    layout->addWidget(Buttons);
}

// The problem list and the skip box are shown only when there are problems. The blocking flag is
// stored before UpdateOK so that OK reflects the new state.
void TDialog_TariffImport::SetProblems(const QStringList &problems, bool blocking)
{
    ProblemList->clear();
    // file contents: plain text items, never rich text
    ProblemList->addItems(problems);
    ProblemList->setVisible(!problems.isEmpty());
    SkipBox->setVisible(!problems.isEmpty());
    fBlocking = blocking;
    UpdateOK();
}

// Every accept-role button is enabled unless the problems block and SkipBox is unchecked.
void TDialog_TariffImport::UpdateOK()
{
    const QList<QAbstractButton *> buttons = Buttons->buttons();
    for (QAbstractButton *b : buttons)
        if (Buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
            b->setEnabled(!fBlocking || SkipBox->isChecked());
}

// Being a child of the page is what lets Of find this object by its object name. The hooks start
// out as the real dialogs, and the menu items follow a separator after the page's own items.
TRateCardCommands::TRateCardCommands(TConnection &db, TTariffPage &page) : QObject(&page), fDb(db), fPage(page)
{
    GetOpenFileName = OpenTableFile;
    GetSaveFileName = SaveTableFile;
    ExecPreview = [](TDialog_TariffImport &d) { return d.exec(); };
    GetTariffName = AskTariffName;
    setObjectName(QStringLiteral("RateCardCommands"));
    QMenu *menu = fPage.PopupMenu_Tarif;
    menu->addSeparator();
    struct Item {
        int text;
        void (TRateCardCommands::*handler)();
        bool writes;
    };
    const Item items[] = {{TextImportCard, &TRateCardCommands::ImportRateCard, true},
                          {TextImportCountries, &TRateCardCommands::ImportCountries, true},
                          {TextExportCard, &TRateCardCommands::ExportRateCard, false},
                          {TextExportCountries, &TRateCardCommands::ExportCountries, false},
                          {TextDuplicate, &TRateCardCommands::DuplicateTariff, true}};
    for (const Item &item : items) {
        QAction *action = menu->addAction(DialogMenuItemText(item.text));
        connect(action, &QAction::triggered, this,
                [this, handler = item.handler] { Guard(Window(), [&] { (this->*handler)(); }); });
        if (item.writes)
            fWritingActions.append(action);
        // The text number is kept with each action so that ApplyLanguage can re-text it later.
        fItems.append({action, item.text});
    }
}

void TRateCardCommands::ApplyLanguage()
{
    for (const auto &[action, text] : std::as_const(fItems))
        action->setText(DialogMenuItemText(text));
}

QWidget *TRateCardCommands::Window() const
{
    return fPage.window();
}

// Depends on the object name set in the constructor; only direct children of the page are
// searched.
TRateCardCommands *TRateCardCommands::Of(const TTariffPage &page)
{
    return page.findChild<TRateCardCommands *>(QStringLiteral("RateCardCommands"), Qt::FindDirectChildrenOnly);
}

// The ID comes from the tag of the nearest tariff node above the current one; it is -1 when there
// is no such node or the node has no tag.
qint32 TRateCardCommands::TariffID() const
{
    if (const QTreeWidgetItem *node = fPage.FindParentNode(TTagKind::Tarif))
        if (const ItemTag *tag = TagOf(node))
            return tag->ID;
    return -1;
}

QString TRateCardCommands::TariffName() const
{
    const QTreeWidgetItem *node = fPage.FindParentNode(TTagKind::Tarif);
    return node ? node->text(0) : QString();
}

void TRateCardCommands::FinishBackup()
{
    if (fPage.FinishBackup)
        fPage.FinishBackup();
}

// A page that provides no DatabaseReadOnly hook counts as writable.
bool TRateCardCommands::RefuseReadOnly()
{
    if (!fPage.DatabaseReadOnly || !fPage.DatabaseReadOnly())
        return false;
    TMessages::Error(Window(), UiText(212));
    return true;
}

// The tariff and read-only checks come before the file dialog, so a refused import never asks for
// a file. Cancelling the dialog returns -1 without a message, while a read error is shown first.
qint32 TRateCardCommands::BeginImport(QString &fileName, TRateCardTable &table)
{
    const qint32 tariff = TariffID();
    if (tariff < 0 || RefuseReadOnly())
        return -1;
    fileName = GetOpenFileName(Window());
    if (fileName.isEmpty())
        return -1;
    try {
        table = ReadRateCardFile(fileName);
    } catch (const TRateCardError &e) {
        TMessages::Error(Window(), ReadErrorText(e));
        return -1;
    }
    return tariff;
}

void TRateCardCommands::ImportRateCard()
{
    QString fileName;
    TRateCardTable table;
    const qint32 tariff = BeginImport(fileName, table);
    if (tariff < 0)
        return;

    TDialog_TariffImport dialog(Window());
    dialog.setWindowTitle(DialogTitle(TextImportCard));
    dialog.FileLabel->setText(Fill(TextFile, {QDir::toNativeSeparators(fileName)}));
    dialog.ZoneTable->setHeaderLabels({UiText(TextZone), QString(), UiText(TextRowsRead), UiText(TextReplaced),
                                       UiText(TextAdded), UiText(TextRemoved)});
    // CSV files have no sheets, so the sheet chooser appears only for a spreadsheet with more than
    // one sheet.
    const bool spreadsheet = table.format != TRateCardFormat::Csv;
    dialog.SheetLabel->setVisible(spreadsheet && table.sheets.size() > 1);
    dialog.SheetBox->setVisible(spreadsheet && table.sheets.size() > 1);
    dialog.SheetBox->addItems(table.sheets);
    dialog.SkipBox->setText(UiText(TextSkip));

    TRateCard card;
    TRateCardPlan plan;
    auto refresh = [&] {
        // the preview shows what the import does once the listed cells are skipped;
        // OK waits for the user to say so
        card = ParseRateCard(table, true);
        // The plan is recomputed against the database in the mode currently chosen, so switching
        // between Replace and Merge changes the per-zone counts shown.
        plan = PlanRateCard(fDb, tariff, card,
                            dialog.MergeButton->isChecked() ? TRateCardMode::Merge : TRateCardMode::Replace);
        dialog.FormatLabel->setVisible(!spreadsheet);
        // A tab separator is shown as the word "Tab" because a tab character would not be visible.
        const QString separator = table.separator == u'\t' ? QStringLiteral("Tab") : QString(table.separator);
        dialog.FormatLabel->setText(Fill(TextFormat, {separator, QString(card.decimal)}));
        dialog.ZoneTable->clear();
        for (const TZonePlan &z : plan.zones) {
            auto *row = new QTreeWidgetItem(dialog.ZoneTable);
            row->setText(0, z.name);
            row->setText(1, UiText(z.isNew() ? TextNewZone : TextExistingZone));
            row->setText(2, Number(z.rowsRead));
            row->setText(3, Number(z.replaced));
            row->setText(4, Number(z.added));
            row->setText(5, Number(z.removed));
            for (int c = 2; c < 6; ++c)
                row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
        dialog.ZoneTable->header()->resizeSections(QHeaderView::ResizeToContents);
        dialog.ZoneTable->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        QStringList problems;
        for (const TRateCardProblem &p : card.problems)
            problems.append(ProblemText(p));
        if (card.zones.isEmpty())
            problems.append(UiText(TextNoZone));
        // OK is blocked by any listed cell problem, and also when the card has no zones at all.
        dialog.SetProblems(problems, !card.problems.isEmpty() || card.zones.isEmpty());
        // With no zones, skipping cannot help, so the skip box is hidden.
        if (card.zones.isEmpty())
            dialog.SkipBox->hide();
    };
    refresh();
    // Both the connection and the refresh lambda refer to this function's locals by reference; the
    // dialog is the context object and lives only inside this call.
    connect(dialog.MergeButton, &QRadioButton::toggled, &dialog, refresh);
    // When the chosen sheet cannot be read, the previous table is kept and the preview is rebuilt
    // from it.
    connect(dialog.SheetBox, qOverload<int>(&QComboBox::activated), &dialog, [&](int sheet) {
        try {
            table = ReadRateCardFile(fileName, sheet);
        } catch (const TRateCardError &e) {
            TMessages::Error(&dialog, ReadErrorText(e));
        }
        refresh();
    });

    // Cancel while writing rolls everything back; the preview comes again.
    while (ExecPreview(dialog) == QDialog::Accepted) {
        // The day's copy is finished before every write attempt. If ApplyTariffImport returns
        // false, the loop shows the preview again with the same plan.
        FinishBackup();
        TImportProgress progress(Window(), UiText(TextImportingCard));
        if (ApplyTariffImport(fDb, &plan, nullptr,
                              [&](qint64 done, qint64 total) { return progress.Step(done, total); })) {
            fPage.UpdateTariffTree();
            return;
        }
    }
}

void TRateCardCommands::ImportCountries()
{
    QString fileName;
    TRateCardTable table;
    const qint32 tariff = BeginImport(fileName, table);
    if (tariff < 0)
        return;
    TDialog_TariffImport dialog(Window());
    dialog.setWindowTitle(DialogTitle(TextImportCountries));
    dialog.FileLabel->setText(Fill(TextFile, {QDir::toNativeSeparators(fileName)}));
    dialog.FormatLabel->hide();
    dialog.SheetLabel->hide();
    dialog.SheetBox->hide();
    dialog.ReplaceButton->hide();
    dialog.MergeButton->hide();
    dialog.ZoneTable->setHeaderLabels({UiText(TextZone), UiText(TextAdded), UiText(TextRemoved)});
    dialog.SkipBox->setText(UiText(TextCreateCountries));

    // The country plan is built once; the preview has no mode or sheet choice that would change
    // it.
    TCountryListPlan plan = PlanCountryList(fDb, tariff, table);
    for (const TCountryZonePlan &z : plan.zones) {
        auto *row = new QTreeWidgetItem(dialog.ZoneTable);
        row->setText(0, z.zoneName);
        row->setText(1, z.added.join(QStringLiteral(", ")));
        row->setText(2, z.removed.join(QStringLiteral(", ")));
    }
    dialog.ZoneTable->header()->resizeSections(QHeaderView::ResizeToContents);
    QStringList problems;
    bool unknownCountries = false;
    for (const TCountryListProblem &p : plan.problems) {
        problems.append(CountryProblemText(p));
        unknownCountries = unknownCountries || p.kind == TCountryListProblem::Kind::UnknownCountry;
    }
    // unknown countries block until they are to be created; the other lines are left out
    dialog.SetProblems(problems, unknownCountries);
    dialog.SkipBox->setVisible(unknownCountries);

    while (ExecPreview(dialog) == QDialog::Accepted) {
        // The plan is copied so that countries created for one attempt leave the original plan
        // untouched for the next pass through the loop.
        TCountryListPlan applied = plan;
        if (dialog.SkipBox->isChecked())
            CreateUnknownCountries(applied);
        FinishBackup();
        TImportProgress progress(Window(), UiText(TextImportingCountries));
        if (ApplyTariffImport(fDb, nullptr, &applied,
                              [&](qint64 done, qint64 total) { return progress.Step(done, total); })) {
            // The signal is emitted only after a successful write, and before the tree is rebuilt.
            Q_EMIT countriesChanged();
            fPage.UpdateTariffTree();
            return;
        }
    }
}

void TRateCardCommands::ExportRateCard()
{
    const qint32 tariff = TariffID();
    if (tariff < 0)
        return;
    const QString fileName = GetSaveFileName(Window(), FileNameOf(TariffName()) + QStringLiteral(".xlsx"));
    if (fileName.isEmpty())
        return;
    // The locale's decimal mark is reduced to ',' or '.'. The rows are built with '.', and the
    // writer receives the locale's mark.
    const QChar decimal = QLocale().decimalPoint() == QStringLiteral(",") ? u',' : u'.';
    WriteRateCardFile(fileName, RateCardRows(fDb, tariff, UiText(TextWeight), u'.'), decimal);
}

void TRateCardCommands::ExportCountries()
{
    const qint32 tariff = TariffID();
    if (tariff < 0)
        return;
    const QString fileName = GetSaveFileName(
        Window(), FileNameOf(TariffName()) + QStringLiteral(" - ") + UiText(TextCountries) + QStringLiteral(".xlsx"));
    if (fileName.isEmpty())
        return;
    // The country list always passes '.' to the writer, whatever the locale.
    WriteRateCardFile(fileName, CountryListRows(fDb, tariff, UiText(TextCountry), UiText(TextZone)), u'.');
}

void TRateCardCommands::DuplicateTariff()
{
    const qint32 tariff = TariffID();
    if (tariff < 0 || RefuseReadOnly())
        return;
    // The proposed name is the copy-name text filled with the current tariff's name; an empty or
    // all-blank answer cancels before anything is written.
    const QString name = GetTariffName(Window(), Fill(TextCopyName, {TariffName()}));
    if (name.trimmed().isEmpty())
        return;
    FinishBackup();
    tarvio::DuplicateTariff(fDb, tariff, name);
    fPage.UpdateTariffTree();
}

} // namespace tarvio
