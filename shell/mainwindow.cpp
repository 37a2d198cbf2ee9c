#include "shell/mainwindow.h"

#include "ui/pricelist.h"
#include "catalogue/ratecardcommands.h"
#include "catalogue/tariffpage.h"
#include "catalogue/zone.h"
#include "foundation/datafiles.h"
#include "foundation/globals.h"
#include "foundation/languagemanager.h"
#include "foundation/safetext.h"
#include "foundation/settings.h"
#include "foundation/sharedfolder.h"
#include "foundation/uitexts.h"
#include "offers/calcpage.h"
#include "offers/comparisonchart.h"
#include "offers/resultpage.h"
#include "ratedb/backup.h"
#include "ratedb/care.h"
#include "ratedb/foreign.h"
#include "ratedb/schema.h"
#include "ratedb/sql.h"
#include "reference/countrypage.h"
#include "reference/packagepage.h"
#include "shell/dailybackup.h"
#include "shell/dlg_settings.h"
#include "shell/sharedcatalogue.h"
#include "prices/pricecommands.h"
#include "shell/info.h"
#include "ui/amountedit.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/plaintext.h"
#include "ui/treelist.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QProxyStyle>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyleOptionMenuItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTableWidget>
#include <QUrl>

namespace tarvio {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString InternationalHost = QStringLiteral("www.tarvio.example");

// The longest one statement of the window may run: a view of a file that never ends
// stops with a message instead of freezing the window.
constexpr int WindowTimeLimitMilliseconds = 10000;
const QString GermanHost = QStringLiteral("www.tarvio-de.example");

// A second start's database waits this long between looks whether the dialogs are closed.
constexpr int HandOverRetryMs = 300;

// Named settings: where the last copy was published; the files on network shares whose
// warning was shown (one per line).
const QString PublishPathKey = QStringLiteral("PublishPath");
const QString NetworkWarnedKey = QStringLiteral("NetworkShareWarned");

// How long the status line keeps a message about the database.
constexpr int StatusMessageMs = 10000;

// SQLite writes a journal beside the database: a file in a folder that cannot be
// written cannot be changed either.
bool CanWriteDatabase(const QString &path)
{
    const QFileInfo info(path);
    return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

QString StripArgument(const QString &argument)
{
    // blanks and control characters around the switch do not count
    qsizetype begin = 0, end = argument.size();
    while (begin < end && argument.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && argument.at(end - 1).unicode() <= 0x20)
        --end;
    return argument.mid(begin, end - begin);
}

// Alt pressed and released alone takes the keyboard to the menu bar, as on other
// desktops; the styles of this platform leave that key to the window. The title the
// keyboard is on is drawn as the mouse's would be, so that one sees where it is.
class TMenuBarKeyStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_MenuBarItem && widget && widget->hasFocus() && (option->state & State_Selected)) {
            if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
                QStyleOptionMenuItem marked = *item;
                marked.state |= State_Sunken;
                QProxyStyle::drawControl(element, &marked, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

TForm1::TForm1(const QStringList &arguments, const QString &programFolder, QWidget *parent)
    : QMainWindow(parent), fArguments(arguments),
      fProgramFolder(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder)
{
    setWindowTitle(QStringLiteral("Tarvio!"));
    setWindowIcon(ProgramIcon());
    TConnection::setDefaultTimeLimit(WindowTimeLimitMilliseconds);

    PageControl1 = new QTabWidget(this);
    // The calculation page picks from the package page's templates; the tabs keep
    // their order whatever the order the pages are made in.
    PackagePage = new TPackagePage(ZQuery1, PageControl1);
    PackagePage->WritingAllowed = [this] { return WritingAllowed(); };
    CalcPage = new TCalcPage(*PackagePage->Templates(), PageControl1);
    TariffPage = new TTariffPage(ZQuery1, PageControl1);
    ConnectTariffPage();
    CountryPage = new TCountryPage(ZQuery1, PageControl1);
    CountryPage->WritingAllowed = [this] { return WritingAllowed(); };
    // an open zone editor's list of available countries takes part in the country commands
    CountryPage->ZoneCountryList = [this] { return ZoneHasCountryTable; };
    CountryPage->ZoneCountriesChanged = [this](qint32 countryID) {
        if (AfterZoneCountry)
            AfterZoneCountry(countryID);
    };
    ResultPage = new TResultPage(ZQuery1, PageControl1);
    connect(CalcPage, &TCalcPage::calculateRequested, this, &TForm1::Button2Click);
    connect(CalcPage, &TCalcPage::packageLinesCleared, ResultPage, &TResultPage::ClearOffers);
    // the destination box offers the countries of the list, in the list's order
    connect(CountryPage, &TCountryPage::countriesChanged, CalcPage,
            [this] { CalcPage->SetCountries(CountryPage->Countries()); });
    PageControl1->addTab(CalcPage, QStringLiteral("Berechnung"));
    PageControl1->addTab(TariffPage, QStringLiteral("Tarifübersicht"));
    PageControl1->addTab(CountryPage, QStringLiteral("Länderliste"));
    PageControl1->addTab(PackagePage, QStringLiteral("Packstücke"));
    PageControl1->addTab(ResultPage, QStringLiteral("Ergebnis"));
    setCentralWidget(PageControl1);
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { Guard(this, [&] { PageControl1Change(index); }); });

    DailyBackup = new TDailyBackup(this);
    FileSystemTypeOf = FileSystemType;
    DatabaseWatch = new TFileWatch(this);
    connect(DatabaseWatch, &TFileWatch::Changed, this, [this] { Guard(this, [this] { ReloadChangedDatabase(); }); });

    CreateMenus();
    CollectWritingActions();
    FormCreate();
    PlaceOnScreen();
}

void TForm1::ConnectTariffPage()
{
    TariffPage->WritingAllowed = [this] { return WritingAllowed(); };
    TariffPage->DatabaseReadOnly = [this] { return DatabaseReadOnly(); };
    TariffPage->FinishBackup = [this] {
        if (DailyBackup)
            DailyBackup->Finish();
    };
    connect(TariffPage, &TTariffPage::countriesChanged, this, [this] { UpdateCountries(-1); });
    // While a zone editor is open, the country list's commands work on its list of
    // available countries, and a country created there is offered in the editor.
    TariffPage->ZoneCountryLink.Commands = [this] {
        if (!CountryPage)
            return TZoneCountryCommands{};
        return TZoneCountryCommands{CountryPage->ElPopupMenu_Land, CountryPage->ElMenuItem_LandInsert,
                                    CountryPage->ElMenuItem_LandUpdate, CountryPage->ElMenuItem_LandDelete};
    };
    TariffPage->ZoneCountryLink.Opened = [this](TTreeList *available, std::function<void(qint32)> afterChange) {
        ZoneHasCountryTable = available;
        AfterZoneCountry = std::move(afterChange);
    };
    TariffPage->ZoneCountryLink.Closed = [this] {
        ZoneHasCountryTable = nullptr;
        AfterZoneCountry = nullptr;
        // the menu goes back to the country list: its items follow that list again
        if (CountryPage) {
            const bool row = CountryPage->CountryTable->currentItem() != nullptr;
            CountryPage->ElMenuItem_LandUpdate->setEnabled(row);
            CountryPage->ElMenuItem_LandDelete->setEnabled(row);
        }
    };

    TPriceCommands &prices = InstallPriceCommands(ZQuery1, *TariffPage);
    prices.WritingAllowed = [this] { return WritingAllowed(); };
    prices.ProgramFolder = fProgramFolder;
}

void TForm1::PlaceOnScreen()
{
    // Resizable, never smaller than the pages need (the layouts set the minimum, which
    // grows with longer captions in another language), and at first as large as the
    // calculation page would like, but no larger than the screen leaves room for: a
    // scaled screen of 960 x 540 still shows the whole window with its title bar, and a
    // panel beside it.
    QSize size = PreferredSize;
    const QScreen *screen = this->screen();
    const QRect free = screen ? screen->availableGeometry() : QRect();
    if (free.isValid())
        size = size.boundedTo(free.size() - QSize(2 * FrameAllowance, TitleBarAllowance + FrameAllowance));
    size = size.expandedTo(minimumSizeHint());
    resize(size);
    if (free.isValid()) {
        // the frame is the window system's, unknown until shown: centre on its estimate
        const QSize frame = size + QSize(2 * FrameAllowance, TitleBarAllowance + FrameAllowance);
        move(free.x() + std::max(0, (free.width() - frame.width()) / 2),
             free.y() + std::max(0, (free.height() - frame.height()) / 2));
    }
}

TForm1::~TForm1()
{
    // A copy still being written is completed: it reads the connection closed below.
    DailyBackup->Finish(/*report=*/false);
    ZQuery1.close();
    ZConnection1.close();
}

void TForm1::CreateMenus()
{
    MenuItem_File = menuBar()->addMenu(QStringLiteral("&Datei"));
    MenuItem_Open = MenuItem_File->addAction(QStringLiteral("Ö&ffnen ..."));
    MenuItem_Open->setShortcut(QKeySequence::Open);
    MenuItem_OpenReadOnly = MenuItem_File->addAction(QStringLiteral("&Schreibgeschützt öffnen ..."));
    MenuItem_Publish = MenuItem_File->addAction(QStringLiteral("Kopie &veröffentlichen ..."));
    MenuItem_File->addSeparator();
    MenuItem_Refresh = MenuItem_File->addAction(QStringLiteral("&Aktualisieren"));
    MenuItem_Refresh->setShortcut(QKeySequence(Qt::Key_F5));
    MenuItem_Preferences = MenuItem_File->addAction(QStringLiteral("&Einstellungen ..."));
    MenuItem_File->addSeparator();
    MenuItem_Exit = MenuItem_File->addAction(QStringLiteral("&Beenden"));
    MenuItem_Exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    MenuItem_Exit->setMenuRole(QAction::QuitRole);

    MenuItem_Extras = menuBar()->addMenu(QStringLiteral("&Extras"));
    MenuItem_Language = MenuItem_Extras->addMenu(QStringLiteral("&Sprache"));

    MenuItem_Help = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    MenuItem_Manual = MenuItem_Help->addAction(QStringLiteral("&Handbuch ..."));
    MenuItem_Manual->setShortcut(QKeySequence::HelpContents);
    MenuItem_Help->addSeparator();
    MenuItem_Web = MenuItem_Help->addAction(QStringLiteral("Tarvio! im I&nternet"));
    MenuItem_Info = MenuItem_Help->addAction(QStringLiteral("&Info über Tarvio!"));
    MenuItem_Info->setMenuRole(QAction::AboutRole);

    auto *keyStyle = new TMenuBarKeyStyle;
    keyStyle->setParent(menuBar());
    menuBar()->setStyle(keyStyle);
    // F10 opens the first menu, from wherever the keyboard is in the window.
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, [this] { menuBar()->setActiveAction(MenuItem_File->menuAction()); });

    auto guarded = [this](QAction *action, void (TForm1::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { Guard(this, [&] { (this->*handler)(); }); });
    };
    guarded(MenuItem_Open, &TForm1::MenuItem_OpenClick);
    guarded(MenuItem_OpenReadOnly, &TForm1::MenuItem_OpenReadOnlyClick);
    guarded(MenuItem_Publish, &TForm1::MenuItem_PublishClick);
    guarded(MenuItem_Refresh, &TForm1::MenuItem_RefreshClick);
    guarded(MenuItem_Preferences, &TForm1::MenuItem_PreferencesClick);
    guarded(MenuItem_Exit, &TForm1::MenuItem_ExitClick);
    guarded(MenuItem_Manual, &TForm1::MenuItem_ManualClick);
    guarded(MenuItem_Web, &TForm1::MenuItem_WebClick);
    guarded(MenuItem_Info, &TForm1::MenuItem_InfoClick);
}

void TForm1::FormCreate()
{
    ZoneHasCountryTable = nullptr;
    AfterZoneCountry = nullptr;
    ShowPage(0);
    // a consignment starts with its country: typing picks one at once
    CalcPage->ComboBoxLand->setFocus(Qt::OtherFocusReason);

    // The starting captions are German, so are Qt's own buttons and file dialogs until a
    // language becomes active.
    InstallQtTranslation(QStringLiteral("de_DE"));

    // Language steps. A manager replaced by Refresh is released at once; the global
    // pointer then names the new one.
    TLanguageManager *previous = LanguageManager;
    LanguageManager = new TLanguageManager(this);
    connect(LanguageManager, &TLanguageManager::OnChange, this, &TForm1::ApplyLanguage);
    delete previous;
    LanguageManager->LoadFromFileSystem(FindDataFile(QStringLiteral("Tarvio.lng"), fProgramFolder),
                                        QStringLiteral("en_US"));
    BuildLanguageMenu();
    ApplyCommandLineSwitch();
    if (GlobalSettings && LanguageManager->Languages().Count() > 0)
        LanguageManager->SetActiveLanguageName(GlobalSettings->LanguageName());

    // A database named on the command line (a double click in the file manager) comes
    // first; one that is missing or no rate database gets the usual message, and the
    // example opens after all.
    if (!fStartDatabaseTried) {
        fStartDatabaseTried = true;
        const QString given = DatabaseArgument(fArguments);
        bool opened = false;
        if (!given.isEmpty())
            Guard(this, [&] { opened = OpenDatabase(given); });
        if (opened)
            return;
    }
    Guard(this, [this] { OpenDatabase(ExampleDatabasePath()); });
}

void TForm1::OpenHandedOver(const QString &path)
{
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(HandOverRetryMs, this, [this, path] { OpenHandedOver(path); });
        return;
    }
    Guard(this, [&] { OpenDatabase(path); });
}

QString DatabaseArgument(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString argument = arguments[i];
        if (i == 0 && StripArgument(argument).startsWith(QLatin1String("-L")))
            continue; // the language switch, whichever language it names
        if (argument == QLatin1String("--")) {
            argument = arguments.value(i + 1);
        } else if (argument.startsWith(u'-')) {
            continue; // an option, for Qt or for nobody
        }
        if (argument.isEmpty())
            return QString();
        if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
            argument = QUrl(argument).toLocalFile();
        return argument.isEmpty() ? QString() : QFileInfo(argument).absoluteFilePath();
    }
    return QString();
}

QString TForm1::ExampleDatabasePath() const
{
    const bool german = LanguageManager && LanguageManager->ActiveLanguageName() == QLatin1String("de_DE");
    return DocumentsFolder() + (german ? QStringLiteral("/Tarvio/beispiel.dbx") : QStringLiteral("/Tarvio/example.dbx"));
}

void TForm1::BuildLanguageMenu()
{
    MenuItem_Language->clear();
    delete fLanguageGroup;
    fLanguageGroup = new QActionGroup(this);
    fLanguageGroup->setExclusive(true);
    const TLanguageList &languages = LanguageManager->Languages();
    // The languages name themselves, so they can be reached by keyboard in any of them:
    // each gets the first letter of its name that no other item has yet.
    QString taken;
    for (int i = 0; i < languages.Count(); ++i) {
        const TLanguage &language = *languages.Items(i);
        QAction *item = MenuItem_Language->addAction(WithFreeMnemonic(language.NameInTranslation(), taken));
        item->setData(i);
        item->setCheckable(true);
        item->setChecked(language.NameInEnglish() == LanguageManager->ActiveLanguageName());
        fLanguageGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { Guard(this, [&] { LanguageMenuItemClick(item); }); });
    }
}

void TForm1::ApplyCommandLineSwitch()
{
    if (fArguments.isEmpty() || !GlobalSettings)
        return;
    const QString a = StripArgument(fArguments.first());
    static const QList<QPair<QString, QString>> switches = {{QStringLiteral("-Len_US"), QStringLiteral("en_US")},
                                                            {QStringLiteral("-Lde_DE"), QStringLiteral("de_DE")},
                                                            {QStringLiteral("-Lfr_FR"), QStringLiteral("fr_FR")}};
    for (const auto &s : switches)
        if (a == s.first)
            GlobalSettings->SetLanguageName(s.second);
}

void TForm1::LanguageMenuItemClick(QAction *item)
{
    LanguageManager->SetActiveLanguageIndex(item->data().toInt());
    if (GlobalSettings)
        GlobalSettings->SetLanguageName(LanguageManager->ActiveLanguageName());
}

bool TForm1::OpenDatabase(const QString &path, bool readOnly)
{
    if (!QFileInfo(path).isFile()) {
        TMessages::Error(this, UiText(108, path));
        return false;
    }
    // A file that cannot be written is opened for reading without being asked.
    readOnly = readOnly || !CanWriteDatabase(path);
    if (!readOnly && !WarnOfNetworkShare(path, readOnly))
        return false;
    // Check the file on a connection of its own first: a file that is no rate database,
    // or lacks a table or column some statement needs, must not cost the user the
    // database that is open now, nor leave the window working on one file while its
    // caption names another. Only a file that passes takes the connection's place.
    TConnection candidate;
    candidate.open(path, readOnly);
    // Read-only, with triggers off: nothing of the file's own SQL can write.
    if (readOnly)
        candidate.setTriggersEnabled(false);
    // A file that is no rate database at all is refused as such, before its SQL is judged.
    // Columns an older file may lack do not count: the check reads every table, and what
    // it reads may be a foreign view that never ends.
    QList<TMissingPart> missing = MissingRateParts(candidate);
    missing.removeIf([](const TMissingPart &part) { return part.optional; });
    if (!missing.isEmpty())
        CheckRateDatabase(candidate);
    if (readOnly) {
        // nothing can write, so there is nothing to ask; a write still says why it failed
        candidate.setReadOnlyForForeignSql(!ForeignObjects(InspectSchema(candidate)).isEmpty());
    } else if (!ResolveForeignObjects(candidate, path, readOnly)) {
        return false;
    }
    CheckRateDatabase(candidate);
    DailyBackup->Finish();
    ZQuery1.close();
    ZConnection1.takeOver(candidate);

    ReadUnitLabels(ZQuery1);

    FillPackageList(-1);
    UpdateCountries(-1);
    UpdateTariffTree();
    RefreshUnitHeaders();
    fDatabaseReadOnly = readOnly;
    fWritingActions->setEnabled(!readOnly);
    // Only a file nobody here writes can change under the window's feet.
    DatabaseWatch->Watch(readOnly ? path : QString());
    const QString fileName = IsolateBidi(QFileInfo(path).fileName());
    setWindowTitle(TitleText(readOnly ? UiText(210, fileName) : fileName));
    // Only now: a copy is of a database that opened, and it never stands in its way.
    DailyBackup->Start(ZConnection1, path, BackupFolder(), QDate::currentDate());
    if (!readOnly)
        UpgradeAfterBackup(path);
    if (GlobalSettings) {
        GlobalSettings->SetDatabaseName(path);
        GlobalSettings->SaveToFile();
    }
    return true;
}

bool TForm1::WarnOfNetworkShare(const QString &path, bool &readOnly)
{
    const QString share = NetworkFileSystemName(FileSystemTypeOf ? FileSystemTypeOf(path) : 0);
    if (share.isEmpty())
        return true;
    const QString file = QFileInfo(path).absoluteFilePath();
    QStringList warned;
    if (GlobalSettings)
        warned = GlobalSettings->Value(NetworkWarnedKey).split(u'\n', Qt::SkipEmptyParts);
    if (warned.contains(file))
        return true;
    const int choice = TMessages::Choose(this, FillTemplate(UiText(NetworkShareText), {QDir::toNativeSeparators(path), share}),
                                         {UiText(207), UiText(OpenForWritingText), UiText(209)}, 0);
    if (choice != 0 && choice != 1)
        return false; // asked again next time: nothing was decided
    warned.append(file);
    if (GlobalSettings) {
        GlobalSettings->SetValue(NetworkWarnedKey, warned.join(u'\n'));
        GlobalSettings->SaveToFile();
    }
    readOnly = choice == 0;
    return true;
}

void TForm1::CollectWritingActions()
{
    fWritingActions = new QActionGroup(this);
    fWritingActions->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    // A disabled group keeps its actions disabled whatever the lists enable to fit the
    // selection; enabled again, each action is what the list last made it.
    const QList<QAction *> writing = {
        TariffPage->MenuItem_SpeditionInsert, TariffPage->MenuItem_SpeditionUpdate,
        TariffPage->MenuItem_SpeditionDelete, TariffPage->MenuItem_SpeditionTarifInsert,
        TariffPage->MenuItem_TarifInsert,     TariffPage->MenuItem_TarifUpdate,
        TariffPage->MenuItem_TarifDelete,     TariffPage->MenuItem_TarifZoneInsert,
        TariffPage->MenuItem_ZoneInsert,      TariffPage->MenuItem_ZoneUpdate,
        TariffPage->MenuItem_ZoneDelete,      CountryPage->ElMenuItem_LandInsert,
        CountryPage->ElMenuItem_LandUpdate,   CountryPage->ElMenuItem_LandDelete,
        PackagePage->ElMenuItem_PaketInsert,  PackagePage->ElMenuItem_PaketUpdate,
        PackagePage->ElMenuItem_PaketDelete,
    };
    for (QAction *action : writing)
        fWritingActions->addAction(action);
    // the price list's: all but the export, which only reads
    if (const TPriceCommands *prices = TPriceCommands::Of(*TariffPage))
        for (QAction *action : prices->WritingActions())
            fWritingActions->addAction(action);
    // the rate cards': the imports and the copy of a tariff, not the exports
    if (const TRateCardCommands *cards = TRateCardCommands::Of(*TariffPage))
        for (QAction *action : cards->WritingActions())
            fWritingActions->addAction(action);
}

void TForm1::ShowStatus(const QString &text)
{
    // The line appears below the pages the first time: the window grows by it rather
    // than the package grid losing a row.
    const bool first = !findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly);
    statusBar()->showMessage(text, StatusMessageMs);
    if (first && !isMaximized() && !isFullScreen())
        resize(width(), height() + statusBar()->sizeHint().height());
}

bool TForm1::WritingAllowed()
{
    if (!fDatabaseReadOnly)
        return true;
    ShowStatus(UiText(ReadOnlyRefusalText));
    return false;
}

void TForm1::ReloadChangedDatabase()
{
    if (!fDatabaseReadOnly || !ZConnection1.isOpen())
        return;
    const QString path = ZConnection1.path();
    TConnection candidate;
    try {
        candidate.open(path, /*readOnly=*/true);
        candidate.setTriggersEnabled(false);
        CheckRateDatabase(candidate);
        candidate.setReadOnlyForForeignSql(!ForeignObjects(InspectSchema(candidate)).isEmpty());
    } catch (const TFileProblem &) {
        return; // a copy still on its way, or locked for the moment: looked at again soon
    }
    // The consignment stays as entered; its country is chosen again by its id.
    const std::optional<qint32> country = CalcPage->Shipment().CountryID;
    DailyBackup->Finish(/*report=*/false);
    ZQuery1.close();
    ZConnection1.takeOver(candidate);
    DatabaseWatch->Accept();
    ReadUnitLabels(ZQuery1);
    FillPackageList(-1);
    UpdateCountries(country.value_or(-1));
    // the refilled box has chosen none: the consignment's country again, if it is still there
    const int chosen = country ? CalcPage->ComboBoxLand->findData(*country) : -1;
    CalcPage->ComboBoxLand->setCurrentIndex(chosen);
    UpdateTariffTree();
    RefreshUnitHeaders();
    // offers on show are recalculated from the new prices
    if (PageControl1->currentIndex() == 4 && chosen >= 0)
        CalculateShipping();
    ShowStatus(UiText(PricesUpdatedText, IsolateBidi(QFileInfo(path).fileName())));
}

bool TForm1::PublishDatabase(const QString &target)
{
    if (SameFile(target, ZConnection1.path())) {
        TMessages::Error(this, UiText(PublishOntoItselfText));
        return false;
    }
    QProgressDialog progress(UiText(PublishingText), UiText(30), 0, 0, this);
    progress.setLabel(PlainLabel(UiText(PublishingText), &progress));
    progress.setWindowTitle(DialogTitle(PublishCopyText));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    const bool published = PublishCopy(ZConnection1, target, [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    progress.close();
    if (!published)
        return false;
    if (GlobalSettings) {
        GlobalSettings->SetValue(PublishPathKey, target);
        GlobalSettings->SaveToFile();
    }
    ShowStatus(UiText(PublishedText, QDir::toNativeSeparators(target)));
    return true;
}

bool TForm1::ResolveForeignObjects(TConnection &candidate, const QString &path, bool &readOnly)
{
    // Before anything else reads the file: its own triggers and views are what could
    // change the user's data behind the program's back.
    const QList<TForeignObject> foreign = ForeignObjects(InspectSchema(candidate));
    if (foreign.isEmpty())
        return true;
    QStringList lines = {UiText(205, QDir::toNativeSeparators(path)) + u':'};
    for (const TForeignObject &object : foreign)
        lines.append(u"\u2022 "_s + object.sqlName());
    lines.append(QString());
    lines.append(UiText(206));
    const int choice = TMessages::Choose(this, lines.join(u'\n'), {UiText(207), UiText(208), UiText(209)}, 2);
    if (choice == 0) {
        // Read-only, with triggers off: nothing of the file's own SQL can write.
        candidate.open(path, /*readOnly=*/true);
        candidate.setTriggersEnabled(false);
        candidate.setReadOnlyForForeignSql(true);
        readOnly = true;
        return true;
    }
    if (choice != 1)
        return false;
    TBackupCopy copy(candidate, CopyBesideName(path, u"repair"_s));
    copy.finish();
    try {
        RepairForeignObjects(candidate);
    } catch (...) {
        QFile::remove(copy.target());
        throw;
    }
    TMessages::Info(this, UiText(211, QDir::toNativeSeparators(copy.target())));
    return true;
}

// A file from before the later columns (the pricing rules', the countries' codes) gets
// them, but only once the day's copy of it is safe: then a failed upgrade can cost
// nothing, and it runs in one transaction, so it leaves the file whole either way. Until
// then the file is priced with the rules' defaults and its countries have no codes.
void TForm1::UpgradeAfterBackup(const QString &path)
{
    if (MissingRuleColumns(ZConnection1).isEmpty())
        return;
    auto upgrade = [this] {
        try {
            AddRuleColumns(ZConnection1);
        } catch (const DatabaseError &) {
            // locked or full: the file keeps working with the defaults; the next opening tries again
        }
    };
    if (DailyBackup->Running())
        connect(DailyBackup, &TDailyBackup::Written, this, upgrade, Qt::SingleShotConnection);
    else if (QFileInfo::exists(QDir(BackupFolder()).filePath(BackupFileName(path, QDate::currentDate()))))
        upgrade();
}

void TForm1::RefreshUnitHeaders()
{
    QTableWidget *grid = CalcPage->StringGrid1;
    const QStringList titles = {UiText(17), UnitText(18), UnitText(19), UnitText(20), UnitText(21)};
    grid->setHorizontalHeaderLabels(titles);
    const QString priceTitle = UnitText(22);
    TariffPage->PriceTable->setHeaderLabels({titles[4], priceTitle});
    QTreeWidgetItem *packageHeader = PackagePage->PackageTable->headerItem();
    for (int c = 1; c <= 4; ++c)
        packageHeader->setText(c, titles[c]);
    ResultPage->RefreshUnitHeaders();
    CalcPage->Warenwert->setSuffix(QStringLiteral(" ") + UnitCurrency);
    // the charts' axes carry the units in their titles
    ResultPage->ComparisonChart->ApplyLanguage();
    TariffPage->ApplyChartLanguage();
}

void TForm1::ApplyLanguage(TLanguage *activeLanguage)
{
    TariffPage->ElLabel_STZ->clear();
    TariffPage->ElLabel_STZ->setToolTip(QString());
    if (!activeLanguage)
        return;
    if (LanguageManager) {
        const QList<QAction *> items = MenuItem_Language->actions();
        const int active = LanguageManager->ActiveLanguageIndex();
        if (active >= 0 && active < items.size())
            items[active]->setChecked(true);
    }
    InstallQtTranslation(activeLanguage->NameInEnglish());
    // Menus and their items keep the mnemonic of their text; every other place shows
    // the text without it.
    auto menuText = [activeLanguage](int index, TTextPlace place = TTextPlace::Standard) -> QString {
        return activeLanguage->GetString(index, DefaultMenuText(index, place));
    };
    auto text = [&](int index, TTextPlace place = TTextPlace::Standard) -> QString {
        return IsMenuText(index) ? StripMnemonic(menuText(index, place)) : menuText(index, place);
    };
    auto dialogItem = [&](int index, TTextPlace place = TTextPlace::Standard) -> QString {
        return menuText(index, place) + QStringLiteral(" ...");
    };

    MenuItem_File->setTitle(menuText(2));
    MenuItem_Exit->setText(menuText(1));
    MenuItem_Open->setText(dialogItem(3));
    MenuItem_OpenReadOnly->setText(dialogItem(OpenReadOnlyText));
    MenuItem_Publish->setText(dialogItem(PublishCopyText));
    MenuItem_Preferences->setText(dialogItem(4));
    MenuItem_Refresh->setText(menuText(5));
    MenuItem_Extras->setTitle(menuText(6));
    MenuItem_Language->setTitle(menuText(7));
    MenuItem_Help->setTitle(menuText(8));
    MenuItem_Manual->setText(dialogItem(9));
    MenuItem_Web->setText(menuText(10));
    MenuItem_Info->setText(menuText(11));
    PageControl1->setTabText(0, text(12));
    PageControl1->setTabText(1, text(23));
    PageControl1->setTabText(2, text(24));
    PageControl1->setTabText(3, text(25));
    PageControl1->setTabText(4, text(26));
    CalcPage->ApplyLanguage();

    TariffPage->ApplyLanguage();
    if (TPriceCommands *prices = TPriceCommands::Of(*TariffPage))
        prices->ApplyLanguage();
    CountryPage->ApplyLanguage();
    PackagePage->ApplyLanguage();
    QTreeWidgetItem *offerHeader = ResultPage->CalcTable->headerItem();
    offerHeader->setText(0, text(35));
    offerHeader->setText(1, text(36));
    offerHeader->setText(2, text(37));
    ResultPage->ApplyLanguage();

    RefreshUnitHeaders();
}

void TForm1::InstallQtTranslation(const QString &languageName)
{
    QCoreApplication::removeTranslator(&fQtTranslator);
    const QString language = languageName.section(u'_', 0, 0);
    if (fQtTranslator.load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&fQtTranslator);
}

bool TForm1::CalculateShipping()
{
    const TShipment shipment = CalcPage->Shipment();
    if (!shipment.CountryID) {
        TMessages::Error(this, UiText(27));
        // straight to what is missing
        CalcPage->ComboBoxLand->setFocus(Qt::OtherFocusReason);
        return false;
    }
    TCalcResult result;
    try {
        tarvio::CalculateShipping(ZConnection1, shipment, result);
    } catch (...) {
        // offers found before the failure stay in the list, unsorted
        ResultPage->ShowResult(std::move(result), shipment, CalcPage->ComboBoxLand->currentText());
        throw;
    }
    ResultPage->ShowResult(std::move(result), shipment, CalcPage->ComboBoxLand->currentText());
    return true;
}

void TForm1::Button2Click()
{
    Guard(this, [this] {
        if (!CalculateShipping())
            return;
        ShowPage(4);
        // the cheapest offer is current, so Enter opens its report at once
        ResultPage->CalcTable->setFocus(Qt::OtherFocusReason);
        ResultPage->SelectCheapestOffer();
    });
}

void TForm1::ShowPage(int index)
{
    fSwitchingPage = true;
    PageControl1->setCurrentIndex(index);
    fSwitchingPage = false;
}

void TForm1::PageControl1Change(int index)
{
    if (fSwitchingPage || index != 4)
        return;
    // Back to the entry only when no country is chosen; after a database error the
    // page shows what was found before it, next to the message.
    if (!CalculateShipping()) {
        ShowPage(0);
        return;
    }
    // The same as after "Berechnen": the cheapest offer is current. The keyboard goes
    // to the list unless it is walking the tabs, where it stays for the next tab.
    if (!PageControl1->tabBar()->hasFocus())
        ResultPage->CalcTable->setFocus(Qt::OtherFocusReason);
    ResultPage->SelectCheapestOffer();
}

void TForm1::UpdateCountries(qint32 selectID)
{
    CountryPage->UpdateCountries(selectID);
}

void TForm1::FillPackageList(qint32 selectID)
{
    PackagePage->FillPackageList(selectID);
}

void TForm1::UpdateTariffTree()
{
    TariffPage->UpdateTariffTree();
}

void TForm1::UpdatePriceList(qint32 selectID)
{
    TariffPage->UpdatePriceList(selectID);
}

void TForm1::MenuItem_OpenClick()
{
    const QString start = GlobalSettings ? QFileInfo(GlobalSettings->DatabaseName()).absolutePath() : QString();
    const QString file = QFileDialog::getOpenFileName(this, DialogTitle(3, TTextPlace::Standard), start,
                                                      QStringLiteral("Tarvio! Datenbank (*.dbx)"));
    if (!file.isEmpty())
        OpenDatabase(file);
}

void TForm1::MenuItem_OpenReadOnlyClick()
{
    const QString start = GlobalSettings ? QFileInfo(GlobalSettings->DatabaseName()).absolutePath() : QString();
    const QString file = QFileDialog::getOpenFileName(this, DialogTitle(OpenReadOnlyText, TTextPlace::Standard), start,
                                                      QStringLiteral("Tarvio! Datenbank (*.dbx)"));
    if (!file.isEmpty())
        OpenDatabase(file, /*readOnly=*/true);
}

void TForm1::MenuItem_PublishClick()
{
    QString start = GlobalSettings ? GlobalSettings->Value(PublishPathKey) : QString();
    if (start.isEmpty())
        start = QFileInfo(ZConnection1.path()).absolutePath();
    QFileDialog dialog(this, DialogTitle(PublishCopyText), start, QStringLiteral("Tarvio! Datenbank (*.dbx)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("dbx"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    PublishDatabase(dialog.selectedFiles().constFirst());
}

void TForm1::MenuItem_RefreshClick()
{
    FormCreate();
}

void TForm1::MenuItem_PreferencesClick()
{
    TDialog_Settings dialog(this);
    dialog.SetUnits(UnitCurrency, UnitWeight, UnitDimension);
    // the units are the database's; the sender and the validity are the settings file's
    for (QWidget *unit : {dialog.ElComboBox_Currency, dialog.ElComboBox_Weight, dialog.ElComboBox_Dimension})
        unit->setEnabled(!fDatabaseReadOnly);
    if (GlobalSettings) {
        dialog.SetSender(ReadQuoteSender(*GlobalSettings));
        dialog.SetValidDays(ReadQuoteValidDays(*GlobalSettings));
    }
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    // The sender lands in the settings file at once: tarvio-quote reads it from there.
    if (GlobalSettings) {
        StoreQuoteSender(*GlobalSettings, dialog.Sender());
        StoreQuoteValidDays(*GlobalSettings, dialog.ValidDays());
        GlobalSettings->SaveToFile();
    }
    if (fDatabaseReadOnly)
        return;
    SaveUnitLabels(ZQuery1, dialog.Currency(), dialog.Weight(), dialog.Dimension());
    if (ReadUnitLabels(ZQuery1))
        RefreshUnitHeaders();
}

void TForm1::MenuItem_ExitClick()
{
    close();
}

QString TForm1::ManualFolder() const
{
    return FindDataFile(QStringLiteral("doc/pdf"), fProgramFolder) + u'/';
}

void TForm1::MenuItem_ManualClick()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(ManualFolder()));
}

QString TForm1::WebHostName() const
{
    const bool german = LanguageManager && LanguageManager->ActiveLanguageName() == QLatin1String("de_DE");
    return german ? GermanHost : InternationalHost;
}

QString TForm1::WebAddress() const
{
    return QStringLiteral("https://") + WebHostName() + QStringLiteral("/Tarvio/");
}

void TForm1::MenuItem_WebClick()
{
    QDesktopServices::openUrl(QUrl(WebAddress()));
}

void TForm1::MenuItem_InfoClick()
{
    TDialogInfo dialog(WebHostName(), WebAddress(), this);
    ExecDialog(dialog);
}

} // namespace tarvio
