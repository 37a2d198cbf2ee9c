#pragma once

// The main window: owns the database connection, the language manager and the five
// pages, runs the start-up sequence (also again on File > Refresh), opens databases,
// and relabels itself when the active language changes.

#include "ratedb/query.h"
#include "shell/windowsize.h"

#include <QMainWindow>
#include <QPointer>
#include <QTranslator>

#include <functional>

class QAction;
class QActionGroup;
class QMenu;
class QTabWidget;

namespace tarvio {

class TCalcPage;
class TCountryPage;
class TDailyBackup;
class TFileWatch;
class TLanguage;
class TLanguageManager;
class TPackagePage;
class TResultPage;
class TTariffPage;
class TTreeList;

// The rate database named on the command line (`arguments` without the program name),
// as a full path; empty when there is none. After a leading language switch, it is the
// first argument that is not an option (a file:// address counts as its file); "--"
// ends the options.
QString DatabaseArgument(const QStringList &arguments);

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // `arguments`: the command line without the program name; the first one may be a
    // language switch, then a rate database to open. `programFolder`: where the program
    // lies (empty: the folder of the running program); "Tarvio.lng" and "doc/pdf/" are
    // looked for there first, then in the installed layout's data folders.
    explicit TForm1(const QStringList &arguments, const QString &programFolder = QString(),
                    QWidget *parent = nullptr);
    ~TForm1() override;

    // Start-up: language steps, then the example database of the active language; on
    // the first run the database given on the command line instead, when it opens.
    void FormCreate();
    // A database handed over by a second start: opened once no dialog is open any more,
    // so that a dialog never loses the database it works on.
    void OpenHandedOver(const QString &path);
    // Opens the rate database at `path`; false (after the message) when the file is
    // missing. A file that is no rate database raises the database error for the
    // caller's error boundary and leaves the open database as it was. `readOnly`, or a
    // file that cannot be written, opens it for reading only; a file on a network share
    // to be opened for writing is warned of once.
    bool OpenDatabase(const QString &path, bool readOnly = false);
    // True while the open database is open for reading only: asked for, not writable,
    // or holding SQL that is not the program's. Every command that writes is disabled
    // then, and the lists are read again when another program changes the file.
    bool DatabaseReadOnly() const { return fDatabaseReadOnly; }
    // False, with a word in the status line, while the database is open for reading
    // only: every command that writes asks this first, whichever key or menu started it.
    bool WritingAllowed();
    // The commands that write to the database; disabled as a group while it is read-only.
    QActionGroup *WritingActions() const { return fWritingActions; }
    // Another program changed the read-only database or put a new copy in its place:
    // the lists are read again from it, the consignment being entered stays.
    void ReloadChangedDatabase();
    // Writes a copy of the open database to `target` for others to read (see
    // PublishCopy); false when the user cancelled or `target` is the open file itself.
    bool PublishDatabase(const QString &target);
    // The file system type of a path (statfs); tests put a network share's in its place.
    std::function<quint64(const QString &)> FileSystemTypeOf;
    // Watches the read-only database for changes by other programs.
    TFileWatch *DatabaseWatch = nullptr;
    // Adds the pricing rules' columns to an older writable file once the day's copy is written.
    void UpgradeAfterBackup(const QString &path);
    void RefreshUnitHeaders();
    void ApplyLanguage(TLanguage *activeLanguage);

    // Cross-page operations.
    bool CalculateShipping();
    void UpdateCountries(qint32 selectID);
    void FillPackageList(qint32 selectID);
    void UpdateTariffTree();
    void UpdatePriceList(qint32 selectID);

    // Handlers.
    void MenuItem_OpenClick();
    void MenuItem_OpenReadOnlyClick();
    void MenuItem_PublishClick();
    void MenuItem_RefreshClick();
    void MenuItem_PreferencesClick();
    void MenuItem_ExitClick();
    void MenuItem_ManualClick();
    void MenuItem_WebClick();
    void MenuItem_InfoClick();
    void LanguageMenuItemClick(QAction *item);
    void PageControl1Change(int index);
    void Button2Click();

    // Shows `index` without running the page-change handler (which recalculates).
    void ShowPage(int index);
    // Gives the window its starting size, within the screen, and centres it there.
    void PlaceOnScreen();

    // The size the window starts with where the screen has room for it.
    static constexpr QSize PreferredSize = MainWindowPreferredSize;
    // What the window system adds around the window, at most: a title bar above, a
    // frame on the other sides.
    static constexpr int TitleBarAllowance = 36;
    static constexpr int FrameAllowance = 4;

    // Where the web-page item and the About dialog lead, for the active language.
    QString WebAddress() const;
    QString WebHostName() const;
    QString ManualFolder() const;
    QString ProgramFolder() const { return fProgramFolder; }
    QString ExampleDatabasePath() const;

    TConnection ZConnection1;
    TQuery ZQuery1{ZConnection1};

    QTabWidget *PageControl1 = nullptr;
    TCalcPage *CalcPage = nullptr;
    TTariffPage *TariffPage = nullptr;
    TCountryPage *CountryPage = nullptr;
    TPackagePage *PackagePage = nullptr;
    TResultPage *ResultPage = nullptr;

    QMenu *MenuItem_File = nullptr;
    QAction *MenuItem_Open = nullptr;
    QAction *MenuItem_OpenReadOnly = nullptr;
    QAction *MenuItem_Publish = nullptr;
    QAction *MenuItem_Refresh = nullptr;
    QAction *MenuItem_Preferences = nullptr;
    QAction *MenuItem_Exit = nullptr;
    QMenu *MenuItem_Extras = nullptr;
    QMenu *MenuItem_Language = nullptr;
    QMenu *MenuItem_Help = nullptr;
    QAction *MenuItem_Manual = nullptr;
    QAction *MenuItem_Web = nullptr;
    QAction *MenuItem_Info = nullptr;

    // While a zone editor is open: its list of available countries, and what it wants
    // to hear after a country was created from its menu.
    TTreeList *ZoneHasCountryTable = nullptr;
    std::function<void(qint32 countryID)> AfterZoneCountry;

    // The day's copy of the open database (Backups folder in the documents folder).
    TDailyBackup *DailyBackup = nullptr;

private:
    // Gives the tariff page what it asks of the window, and installs the price list's
    // commands on it.
    void ConnectTariffPage();
    void CreateMenus();
    void BuildLanguageMenu();
    void ApplyCommandLineSwitch();

    QStringList fArguments;
    QString fProgramFolder;
    // The command line's database is opened at start, not again by Refresh.
    bool fStartDatabaseTried = false;
    void InstallQtTranslation(const QString &languageName);

    QActionGroup *fLanguageGroup = nullptr;
    // Qt's own texts (the Yes / No of a question, file dialogs) in the active language.
    QTranslator fQtTranslator;
    bool fSwitchingPage = false;
    bool fDatabaseReadOnly = false;
    QActionGroup *fWritingActions = nullptr;
    // A word about the database in the status line, for some seconds.
    void ShowStatus(const QString &text);
    // Puts every command that writes into fWritingActions.
    void CollectWritingActions();
    // For a file to be opened for writing on a network share, the warning, once per
    // file: true to go on, with `readOnly` set when the user chose reading only.
    bool WarnOfNetworkShare(const QString &path, bool &readOnly);
    // The file's foreign objects named, and read-only or repair chosen; false: cancelled.
    bool ResolveForeignObjects(TConnection &candidate, const QString &path, bool &readOnly);
};

} // namespace tarvio
