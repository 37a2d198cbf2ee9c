/*
 * Tests of the main window, each started through TGuiFixture with or without a language container.
 * They cover the starting captions, the -L switch and the language menu, the layout on a small
 * screen, the keyboard keys of menus, File > Open on good and refused files, Refresh, the
 * preferences and about dialogs, the error boundary, and the single-instance lock and socket.
 * Dialogs are answered by a handler that a test installs; DialogHandlerReset clears it when the
 * test ends. Errors are read back from TMessages. init fixes a German default locale before each
 * test.
 */
#include "calc/quoteheader.h"
#include "catalogue/feelist.h"
#include "ui/pricelist.h"
#include "catalogue/tariffpage.h"
#include "foundation/filesystem.h"
#include "foundation/globals.h"
#include "foundation/languagemanager.h"
#include "foundation/settings.h"
#include "foundation/uitexts.h"
#include "offers/calcpage.h"
#include "offers/resultpage.h"
#include "reference/countrypage.h"
#include "reference/packagepage.h"
#include "shell/dlg_settings.h"
#include "shell/info.h"
#include "shell/singleinstance.h"
#include "tests/shell/guifixture.h"
#include "tests/support/testdb.h"
#include "ui/amountedit.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <sqlite3.h>

using namespace tarvio;

namespace {

// The error messages recorded by TMessages, in the order they were shown.
QStringList Errors()
{
    return TMessages::Texts(TMessages::Kind::Error);
}

// One country row, passed as the fixture's third argument in the tests that start with the
// language container.
QString GermanCatalogue()
{
    return QStringLiteral("INSERT INTO dbx_country (id, name) VALUES (1, 'Deutschland');");
}

// The header texts of the calculation grid in column order; they carry the unit names, such as
// "Gewicht in kg".
QStringList GridTitles(TForm1 &w)
{
    QStringList titles;
    for (int c = 0; c < w.CalcPage->StringGrid1->columnCount(); ++c)
        titles << w.CalcPage->StringGrid1->horizontalHeaderItem(c)->text();
    return titles;
}

// Declared first in a test, so it is destroyed last on any way out, a failing QCOMPARE included.
// That clears the dialog handler before the next test, where a handler left behind would still
// refer to locals of a finished test.
struct DialogHandlerReset {
    ~DialogHandlerReset() { SetDialogHandler({}); }
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test starts under the same German default locale, whatever the machine's own locale is.
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // Without a language container the window keeps its German starting captions. The language
    // menu is empty, no language is active, the first page is shown, no error is reported, and the
    // opened database is stored as DatabaseName.
    void start_withoutContainer_keepsStartingCaptions()
    {
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - example.dbx"));
        QVERIFY(w.ZConnection1.isOpen());
        QCOMPARE(w.MenuItem_File->title(), QStringLiteral("&Datei"));
        QCOMPARE(w.MenuItem_Open->text(), QStringLiteral("Ö&ffnen ..."));
        QCOMPARE(w.PackagePage->ElPopupMenu_Paket->actions().first()->text(), QStringLiteral("&Neues Paket erstellen ..."));
        QCOMPARE(w.TariffPage->PopupMenu_Tarif->actions().first()->text(), QStringLiteral("Neuer &Tarif ..."));
        QCOMPARE(w.TariffPage->PopupMenu_Spedition->actions().at(4)->text(), QStringLiteral("Neuer &Tarif ..."));
        QVERIFY(w.MenuItem_Language->actions().isEmpty());
        QVERIFY(LanguageManager && !LanguageManager->ActiveLanguage());
        QCOMPARE(w.PageControl1->currentIndex(), 0);
        QVERIFY(Errors().isEmpty());
        // the unit headings are there without any language
        QCOMPARE(GridTitles(w), (QStringList{"Anzahl", "Länge in cm", "Breite in cm", "Höhe in cm", "Gewicht in kg"}));
        // the database opened is remembered
        QCOMPARE(GlobalSettings->DatabaseName(), f.TarvioFolder() + QStringLiteral("/example.dbx"));
    }

    // The rows give the switch, the language then active, the database name shown in the title and
    // the File menu's title. Under de_DE the start opens beispiel.dbx, and otherwise example.dbx.
    // A switch in another letter case, or one that is not the first argument, falls back to en_US.
    void start_languageSwitch_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("fileMenu");
        QTest::newRow("no switch: remembered 'de' is no language, en_US is the fall-back")
            << QStringList{} << "en_US" << "example.dbx" << "&File";
        QTest::newRow("-Lde_DE") << QStringList{"-Lde_DE"} << "de_DE" << "beispiel.dbx" << "&Datei";
        QTest::newRow("-Len_US with blanks around") << QStringList{" -Len_US\t"} << "en_US" << "example.dbx" << "&File";
        QTest::newRow("-Lfr_FR") << QStringList{"-Lfr_FR"} << "fr_FR" << "example.dbx" << "&Fichier";
        QTest::newRow("other letter case is ignored") << QStringList{"-LDE_de"} << "en_US" << "example.dbx" << "&File";
        // (an option in front: a plain word there would be a database to open)
        QTest::newRow("only the first argument counts") << QStringList{"-x", "-Lde_DE"} << "en_US" << "example.dbx"
                                                        << "&File";
    }
    void start_languageSwitch()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, active);
        QFETCH(QString, database);
        QFETCH(QString, fileMenu);
        test::TGuiFixture f(QString(), true, GermanCatalogue());
        TForm1 &w = f.Start(args);
        QCOMPARE(LanguageManager->ActiveLanguageName(), active);
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - ") + database);
        QCOMPARE(w.MenuItem_File->title(), fileMenu);
        // the menu lists the container's languages in order, the active one checked
        const QList<QAction *> items = w.MenuItem_Language->actions();
        // The container holds three languages, listed in order, and only the item at the active
        // index is checked.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0]->text(), QStringLiteral("&Deutsch"));
        QCOMPARE(items[2]->text(), QStringLiteral("&Français"));
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(items[i]->isChecked(), i == LanguageManager->ActiveLanguageIndex());
        // Only rows in which a single switch made a language other than en_US active check the
        // stored language name.
        if (args.size() == 1 && active != QLatin1String("en_US"))
            QCOMPARE(GlobalSettings->LanguageName(), active);
        QVERIFY(Errors().isEmpty());
    }

    // Choosing Français from the menu relabels the window at once and stores fr_FR. It also
    // empties the STZ label and adds " ..." only to entries that open dialogs. A fresh
    // TGlobalSettings loaded after Stop still holds fr_FR.
    void languageMenu_relabelsAtOnceAndRemembersChoice()
    {
        test::TGuiFixture f(QString(), true);
        TForm1 &w = f.Start();
        w.TariffPage->ElLabel_STZ->setText(QStringLiteral("A > B > C"));
        w.MenuItem_Language->actions().at(2)->trigger(); // Français
        QCOMPARE(LanguageManager->ActiveLanguageName(), QStringLiteral("fr_FR"));
        QCOMPARE(GlobalSettings->LanguageName(), QStringLiteral("fr_FR"));
        QCOMPARE(w.MenuItem_File->title(), QStringLiteral("&Fichier"));
        QVERIFY(w.MenuItem_Language->actions().at(2)->isChecked());
        QVERIFY(!w.MenuItem_Language->actions().at(1)->isChecked());
        QVERIFY(w.TariffPage->ElLabel_STZ->text().isEmpty());
        // menus that open dialogs get their dots, the others none
        QCOMPARE(w.MenuItem_Open->text(), MenuText(3) + QStringLiteral(" ..."));
        QCOMPARE(w.PackagePage->ElPopupMenu_Paket->actions().first()->text(), MenuText(73) + QStringLiteral(" ..."));
        QCOMPARE(w.TariffPage->PopupMenu_Preis->actions().at(4)->text(), MenuText(79));
        QCOMPARE(w.PageControl1->tabText(4), UiText(26));
        QCOMPARE(w.CalcPage->LabelPakete->text(), w.PageControl1->tabText(3));
        QCOMPARE(w.ResultPage->CalcTable->headerItem()->text(0), UiText(35));
        // the unit headings follow the language too
        QCOMPARE(GridTitles(w).at(1), UiText(18).replace(QStringLiteral("%s"), QStringLiteral("cm")));
        // and the choice survives the end of the program
        f.Stop();
        TGlobalSettings again;
        again.LoadFromFile();
        QCOMPARE(again.LanguageName(), QStringLiteral("fr_FR"));
    }

    // Every caption of the relabelling, with a language that translates none of them:
    // each place shows its own default and suffix, and the starting captions are gone.
    void applyLanguage_relabelsEveryPlaceWithItsDefault()
    {
        test::TGuiFixture f;
        {
            TLanguage bare;
            bare.SetNameInEnglish(QStringLiteral("en_US"));
            bare.SetNameInTranslation(QStringLiteral("Bare"));
            const QString file = f.ProgramFolder() + QStringLiteral("/en_US.lng");
            QVERIFY(bare.WriteToFile(file));
            TFileSystem container(f.ProgramFolder() + QStringLiteral("/Tarvio.lng"), false, true);
            container.Add(file);
        }
        TForm1 &w = f.Start();
        QCOMPARE(LanguageManager->ActiveLanguageName(), QStringLiteral("en_US"));
        auto item = [](QMenu *menu, int i) { return menu->actions().at(i)->text(); };
        TTariffPage *t = w.TariffPage;
        const QList<QPair<QString, const char *>> places = {
            {w.MenuItem_File->title(), "&File"},
            {w.MenuItem_Exit->text(), "E&xit"},
            {w.MenuItem_Open->text(), "&Open ..."},
            {w.MenuItem_Preferences->text(), "&Preferences ..."},
            {w.MenuItem_Refresh->text(), "&Refresh"},
            {w.MenuItem_Extras->title(), "&Extras"},
            {w.MenuItem_Language->title(), "&Language"},
            {w.MenuItem_Help->title(), "&Help"},
            {w.MenuItem_Manual->text(), "&Manual ..."},
            {w.MenuItem_Web->text(), "Tarvio on the &Web"},
            {w.MenuItem_Info->text(), "&About Tarvio"},
            {w.PageControl1->tabText(0), "Berechnung"},
            {w.CalcPage->LabelLand->text(), "Land des Empfängers"},
            {w.CalcPage->LabelWarenwert->text(), "Warenwert"},
            {w.CalcPage->Button1->text(), "Leeren"},
            {w.CalcPage->Button2->text(), "Berechnen"},
            {w.PageControl1->tabText(1), "Tarifübersicht"},
            {w.PageControl1->tabText(2), "Länderliste"},
            {w.PageControl1->tabText(3), "Packstücke"},
            {w.PageControl1->tabText(4), "Ergebnis"},
            {w.CalcPage->LabelPakete->text(), "Packstücke"},
            {item(t->PopupMenu_Spedition, 0), "&Neue Spedition ..."},
            {item(t->PopupMenu_Spedition, 1), "Spedition &bearbeiten ..."},
            {item(t->PopupMenu_Spedition, 2), "Spedition &löschen"},
            {item(t->PopupMenu_Spedition, 4), "Neuer &Tarif ..."},
            {item(t->PopupMenu_Tarif, 0), "Neue &Tarif ..."},
            {item(t->PopupMenu_Tarif, 1), "Tarif &bearbeiten ..."},
            {item(t->PopupMenu_Tarif, 2), "Tarif &löschen"},
            {item(t->PopupMenu_Tarif, 4), "Neue &Zone ..."},
            {item(t->PopupMenu_Zone, 0), "Neue &Zone ..."},
            {item(t->PopupMenu_Zone, 1), "Zone &bearbeiten ..."},
            {item(t->PopupMenu_Zone, 2), "Zone &löschen"},
            {w.PackagePage->PackageTable->headerItem()->text(0), "Bezeichnung"},
            {w.CountryPage->CountryTable->headerItem()->text(0), "Bezeichnung"},
            {item(t->PopupMenu_Preis, 0), "&Neuen Preis erstellen ..."},
            {item(t->PopupMenu_Preis, 1), "Preis &bearbeiten ..."},
            {item(t->PopupMenu_Preis, 2), "Preis &löschen"},
            {item(t->PopupMenu_Preis, 4), "&Alle Preise dieser Zone löschen"},
            {item(t->PopupMenu_Preis, 6), "Preise &importieren ..."},
            {item(t->PopupMenu_Preis, 7), "Preise e&xportieren ..."},
            {item(t->PopupMenu_Preis, 9), "Preis-Assi&stent ..."},
            {item(w.CountryPage->ElPopupMenu_Land, 0), "&Neues Land erstellen ..."},
            {item(w.CountryPage->ElPopupMenu_Land, 1), "Land &bearbeiten ..."},
            {item(w.CountryPage->ElPopupMenu_Land, 3), "Land &löschen"},
            {item(w.PackagePage->ElPopupMenu_Paket, 0), "&Neues Packstück erstellen ..."},
            {item(w.PackagePage->ElPopupMenu_Paket, 1), "Packstück &bearbeiten ..."},
            {item(w.PackagePage->ElPopupMenu_Paket, 3), "Packstück &löschen"},
            {w.ResultPage->CalcTable->headerItem()->text(0), "Spedition"},
            {w.ResultPage->CalcTable->headerItem()->text(1), "Tarif"},
            {w.ResultPage->CalcTable->headerItem()->text(2), "Zone"},
        };
        // Every mismatch is reported with the caption shown and the one expected. The list shows
        // that, with nothing translated, the menu bar falls back to English defaults, while the
        // pages and the popup menus keep German ones.
        for (const auto &[actual, expected] : places)
            QVERIFY2(actual == QString::fromUtf8(expected),
                     qPrintable(QStringLiteral("\"%1\" where \"%2\" belongs").arg(actual, QString::fromUtf8(expected))));
        // the separators stay untouched
        for (QMenu *menu : {t->PopupMenu_Spedition, t->PopupMenu_Tarif})
            QVERIFY(menu->actions().at(3)->isSeparator());
        for (int i : {3, 5, 8})
            QVERIFY(t->PopupMenu_Preis->actions().at(i)->isSeparator());
    }

    // The smallest window fits a screen of 960 x 540 with a title bar and a panel, in
    // every language; the grid scrolls then, and the page's buttons stay in reach.
    void window_smallestSize_fitsASmallScreen_andKeepsTheButtons_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("German") << QStringList{"-Lde_DE"};
        QTest::newRow("English") << QStringList{"-Len_US"};
        QTest::newRow("French") << QStringList{"-Lfr_FR"};
    }
    // Each language must fit the same room: 960 wide less a frame on each side, and 540 high less
    // the title bar and 40 pixels left for a panel.
    void window_smallestSize_fitsASmallScreen_andKeepsTheButtons()
    {
        QFETCH(QStringList, args);
        test::TGuiFixture f(QString(), true, GermanCatalogue());
        TForm1 &w = f.Start(args);
        w.show();
        // In each dimension the larger of the size hint and the set minimum.
        const QSize smallest = w.minimumSizeHint().expandedTo(w.minimumSize());
        const QSize room(960 - 2 * TForm1::FrameAllowance, 540 - TForm1::TitleBarAllowance - 40);
        QVERIFY2(smallest.width() <= room.width() && smallest.height() <= room.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(smallest.width()).arg(smallest.height())));

        // resize(1, 1) is clamped to the minimum size, and processing events lays the page out at
        // that size.
        w.resize(1, 1);
        QCoreApplication::processEvents();
        TCalcPage *page = w.CalcPage;
        const QRect inside = page->rect();
        // Maps a child's rectangle into page coordinates, so nested layouts do not affect the
        // containment checks.
        auto placed = [page](QWidget *child) { return QRect(child->mapTo(page, QPoint(0, 0)), child->size()); };
        QVERIFY(inside.contains(placed(page->Button1)));
        QVERIFY(inside.contains(placed(page->Button2)));
        QVERIFY(inside.contains(placed(page->GridPanel)));
        // Button2 sits below the grid panel, not over it.
        QVERIFY(placed(page->Button2).top() >= placed(page->GridPanel).bottom());
        // the grid and its buttons stand whole in the page; the lines scroll in the grid
        QVERIFY(inside.contains(placed(page->StringGrid1)));
        QVERIFY(placed(page->ElPopupButtons.front()).right() <= inside.right());
        // At the smallest size the grid shows its vertical scroll bar: the lines scroll inside it
        // instead of the grid growing.
        QVERIFY(page->StringGrid1->verticalScrollBar()->isVisible());
    }

    // Every menu and every item of a menu has a key of its own (Alt and the underlined
    // letter) in each language, also with the starting captions of a missing language
    // container: no two titles of the menu bar, and no two items of one menu, share one.
    void menus_everyItemHasAKeyOfItsOwn_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("languages");
        QTest::newRow("German") << QStringList{"-Lde_DE"} << true;
        QTest::newRow("English") << QStringList{"-Len_US"} << true;
        QTest::newRow("French") << QStringList{"-Lfr_FR"} << true;
        QTest::newRow("starting captions") << QStringList{} << false;
    }
    // Every non-separator action in each menu is checked for a mnemonic. A missing key or a key
    // already used in that menu is recorded as a fault, and all faults are reported together.
    void menus_everyItemHasAKeyOfItsOwn()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, languages);
        test::TGuiFixture f(QString(), languages, GermanCatalogue());
        TForm1 &w = f.Start(args);
        // the fee list's menu looks its texts up when an editor is made
        TFeePage fees(QStringLiteral("zone"));
        TTariffPage *t = w.TariffPage;
        const QList<QPair<QString, QList<QAction *>>> menus = {
            {QStringLiteral("menu bar"), w.menuBar()->actions()},
            {QStringLiteral("File"), w.MenuItem_File->actions()},
            {QStringLiteral("Extras"), w.MenuItem_Extras->actions()},
            {QStringLiteral("Language"), w.MenuItem_Language->actions()},
            {QStringLiteral("Help"), w.MenuItem_Help->actions()},
            {QStringLiteral("carrier"), t->PopupMenu_Spedition->actions()},
            {QStringLiteral("tariff"), t->PopupMenu_Tarif->actions()},
            {QStringLiteral("zone"), t->PopupMenu_Zone->actions()},
            {QStringLiteral("prices"), t->PopupMenu_Preis->actions()},
            {QStringLiteral("countries"), w.CountryPage->ElPopupMenu_Land->actions()},
            {QStringLiteral("packages"), w.PackagePage->ElPopupMenu_Paket->actions()},
            {QStringLiteral("offers"), w.ResultPage->PopupMenu_Offers->actions()},
            {QStringLiteral("fees"), fees.PopupMenu_Fee->actions()},
        };
        QStringList faults;
        int items = 0;
        for (const auto &[name, actions] : menus) {
            QString keys;
            for (const QAction *action : actions) {
                if (action->isSeparator())
                    continue;
                ++items;
                const QChar key = MnemonicOf(action->text());
                if (key.isNull())
                    faults << QStringLiteral("%1: \"%2\" has no key").arg(name, action->text());
                else if (keys.contains(key))
                    faults << QStringLiteral("%1: \"%2\" shares its key").arg(name, action->text());
                keys += key;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // At least 35 items proves that the menus were really filled rather than passing while
        // empty.
        QVERIFY(items >= 35);
        // The language menu has three entries with the container and none without it.
        QCOMPARE(w.MenuItem_Language->actions().size(), languages ? 3 : 0);
        // the menu shows the text without its mark
        QCOMPARE(StripMnemonic(w.MenuItem_Preferences->text()),
                 (languages ? UiText(4) : QStringLiteral("Einstellungen")) + QStringLiteral(" ..."));
    }

    // F10 opens the first menu from anywhere in the window; Alt alone takes the keyboard
    // to the menu bar, and Alt with a title's letter opens that menu.
    void menuBar_opensFromTheKeyboard()
    {
        test::TGuiFixture f(QString(), true, GermanCatalogue());
        TForm1 &w = f.Start({QStringLiteral("-Lde_DE")});
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Focus starts in the country combo box, so every key comes from inside a page.
        QComboBox *country = w.CalcPage->ComboBoxLand;
        country->setFocus();
        QTRY_VERIFY(country->hasFocus());

        // F10 opens File and makes it the active title. Escape closes the menu, and the second
        // Escape leaves the menu bar before the next case.
        QTest::keyClick(country, Qt::Key_F10);
        QTRY_VERIFY(w.MenuItem_File->isVisible());
        QCOMPARE(w.menuBar()->activeAction(), w.MenuItem_File->menuAction());
        QTest::keyClick(w.MenuItem_File, Qt::Key_Escape);
        QTRY_VERIFY(!w.MenuItem_File->isVisible());
        QTest::keyClick(w.menuBar(), Qt::Key_Escape);

        // Alt+H: the help menu, whose items all have keys too
        country->setFocus();
        QTRY_VERIFY(country->hasFocus());
        QTest::keyClick(country, Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(w.MenuItem_Help->isVisible());
        QTest::keyClick(w.MenuItem_Help, Qt::Key_Escape);
        QTRY_VERIFY(!w.MenuItem_Help->isVisible());
        QTest::keyClick(w.menuBar(), Qt::Key_Escape);

        // Alt pressed and released alone: the menu bar has the keyboard on its first title
        country->setFocus();
        QTRY_VERIFY(country->hasFocus());
        // Alt pressed and released alone gives the menu bar the focus on File; the combo box's
        // index stays -1, so the key did not reach it.
        QTest::keyPress(country, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(country, Qt::Key_Alt, Qt::NoModifier);
        QTRY_VERIFY(w.menuBar()->hasFocus());
        QCOMPARE(w.menuBar()->activeAction(), w.MenuItem_File->menuAction());
        QCOMPARE(country->currentIndex(), -1);
    }

    // The window starts centred on the screen, no larger than the screen leaves room
    // for (here the test screen), and at the preferred size where it has room.
    void window_startsCentredWithinTheScreen()
    {
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        const QRect free = w.screen()->availableGeometry();
        QVERIFY(w.width() <= free.width() && w.height() <= free.height() - TForm1::TitleBarAllowance);
        // The width is at least the preferred width, or what the screen leaves after two frames if
        // that is less.
        QVERIFY(w.width() >= std::min(TForm1::PreferredSize.width(), free.width() - 2 * TForm1::FrameAllowance));
        const QPoint centre = w.pos() + QPoint(w.width() / 2 + TForm1::FrameAllowance,
                                               (w.height() + TForm1::TitleBarAllowance + TForm1::FrameAllowance) / 2);
        QVERIFY2((centre - free.center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
    }

    // Refresh runs the start-up again: the command-line switch wins over a language
    // chosen from the menu meanwhile.
    void refresh_appliesTheSwitchAgain()
    {
        test::TGuiFixture f(QString(), true, GermanCatalogue());
        TForm1 &w = f.Start({QStringLiteral("-Lde_DE")});
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - beispiel.dbx"));
        w.MenuItem_Language->actions().at(1)->trigger(); // English
        QCOMPARE(GlobalSettings->LanguageName(), QStringLiteral("en_US"));
        QCOMPARE(w.MenuItem_File->title(), QStringLiteral("&File"));
        w.MenuItem_Refresh->trigger();
        QCOMPARE(LanguageManager->ActiveLanguageName(), QStringLiteral("de_DE"));
        QCOMPARE(GlobalSettings->LanguageName(), QStringLiteral("de_DE"));
        QCOMPARE(w.MenuItem_File->title(), QStringLiteral("&Datei"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - beispiel.dbx"));
        QVERIFY(w.MenuItem_Language->actions().at(0)->isChecked());
        QVERIFY(Errors().isEmpty());
    }

    // After another database is opened and page 2 is shown, Refresh opens the example database
    // again and returns to the first page.
    void refresh_returnsToExampleDatabase()
    {
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        const QString other = f.CreateDatabase(QStringLiteral("other.dbx"));
        QVERIFY(w.OpenDatabase(other));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - other.dbx"));
        QCOMPARE(GlobalSettings->DatabaseName(), other);
        w.ShowPage(2);
        w.MenuItem_Refresh->trigger();
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - example.dbx"));
        QCOMPARE(w.ZConnection1.path(), f.TarvioFolder() + QStringLiteral("/example.dbx"));
        QCOMPARE(w.PageControl1->currentIndex(), 0);
        QVERIFY(Errors().isEmpty());
    }

    // A missing file gives exactly one message with its path. The window keeps the example
    // database, and no file is created at that path.
    void open_missingFile_showsText108Once()
    {
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        const QString missing = f.Home() + QStringLiteral("/nowhere/gone.dbx");
        QVERIFY(!w.OpenDatabase(missing));
        QCOMPARE(Errors(), QStringList{QStringLiteral("Die Datei \"%1\" existiert nicht.").arg(missing)});
        // nothing else changed, and no file appeared
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - example.dbx"));
        QVERIFY(w.ZConnection1.isOpen());
        QVERIFY(!QFile::exists(missing));
    }

    // Without the example database the start reports one error naming it, and the title is just
    // "Tarvio!" with no connection. The file is not recreated, and opening another database still
    // works.
    void start_missingExample_showsText108Once_andOpenStillWorks()
    {
        test::TGuiFixture f;
        QVERIFY(QFile::remove(f.TarvioFolder() + QStringLiteral("/example.dbx")));
        TForm1 &w = f.Start();
        QCOMPARE(Errors().size(), 1);
        QVERIFY(Errors().first().contains(QStringLiteral("example.dbx")));
        QVERIFY(!w.ZConnection1.isOpen());
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio!"));
        QVERIFY(!QFile::exists(f.TarvioFolder() + QStringLiteral("/example.dbx")));
        QVERIFY(w.OpenDatabase(f.CreateDatabase(QStringLiteral("mine.dbx"))));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - mine.dbx"));
    }

    // File > Open checks a file before the window moves to it: a file that is refused
    // changes nothing, and afterwards the caption, the connection and the lists always
    // name the same file.
    void open_file_captionConnectionAndListsAgree_data()
    {
        QTest::addColumn<QByteArray>("content"); // raw bytes, "sql:" statements, or "schema:" extra SQL
        QTest::addColumn<QString>("message");    // the sentence shown; empty when the file opens
        // Where SQLite has a reason of its own, it follows the sentence after a blank line.
        QTest::newRow("text file") << QByteArray(2048, 'x')
                                   << "Tarvio konnte die Datei \"%1\" nicht öffnen. Die Datei ist keine "
                                      "Tarvio-Datenbank.\n\nfile is not a database";
        QTest::newRow("database without rate tables")
            << QByteArray("sql:CREATE TABLE something (x)")
            << "Tarvio konnte die Datei \"%1\" nicht öffnen. Ihr fehlt die Tabelle dbx_config.";
        // the units would read fine, the lists filled next would not
        QTest::newRow("database with the unit table only")
            << QByteArray("sql:CREATE TABLE dbx_config (unit_currency, unit_weight, unit_dimension);"
                          "INSERT INTO dbx_config VALUES ('$', 'lb', 'in')")
            << "Tarvio konnte die Datei \"%1\" nicht öffnen. Ihr fehlt die Tabelle dbx_paket.";
        QTest::newRow("a column missing")
            << QByteArray("schema:ALTER TABLE dbx_paket DROP COLUMN weight")
            << "Tarvio konnte die Datei \"%1\" nicht öffnen. Ihr fehlt die Spalte weight der Tabelle dbx_paket.";
        // 4294967301 is 2^32 + 5, just past the 32-bit range.
        QTest::newRow("an id beyond 32 bits")
            << QByteArray("schema:INSERT INTO dbx_spedition ( id, name ) VALUES ( 4294967301, 'Big' )")
            << "Tarvio konnte die Datei \"%1\" nicht öffnen. Die Spalte id der Tabelle dbx_spedition enthält "
               "die Zahl 4294967301, die Tarvio nicht verarbeiten kann.\n\ninteger out of range: 4294967301";
        QTest::newRow("a good file") << QByteArray("schema:INSERT INTO dbx_country ( name ) VALUES ( 'Nur hier' )")
                                     << QString();
    }
    void open_file_captionConnectionAndListsAgree()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        test::TGuiFixture f(QStringLiteral("INSERT INTO dbx_country ( name ) VALUES ( 'Chile' ), ( 'Peru' );"
                                           "INSERT INTO dbx_spedition ( name ) VALUES ( 'Alpha' );"));
        TForm1 &w = f.Start();
        QString path = f.Home() + QStringLiteral("/odd.dbx");
        // "schema:" adds the SQL to a full rate database made by the fixture, "sql:" builds a
        // plain SQLite file from the statements alone, and anything else is written as raw bytes.
        if (content.startsWith("schema:")) {
            path = f.CreateDatabase(QStringLiteral("odd.dbx"), QString::fromUtf8(content.mid(7)));
        } else if (content.startsWith("sql:")) {
            sqlite3 *db = nullptr;
            sqlite3_open(path.toUtf8().constData(), &db);
            QCOMPARE(sqlite3_exec(db, content.mid(4).constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QString example = f.TarvioFolder() + QStringLiteral("/example.dbx");
        const int countries = w.CountryPage->CountryTable->topLevelItemCount();
        const int carriers = w.TariffPage->TreeView1->topLevelItemCount();
        QCOMPARE(countries, 2);
        QCOMPARE(carriers, 1);

        // The call runs inside Guard, and the test takes Guard's result as whether the file
        // opened.
        const bool opened = Guard(&w, [&] { w.OpenDatabase(path); });
        if (message.isEmpty()) {
            QVERIFY(opened);
            QVERIFY(Errors().isEmpty());
            QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - odd.dbx"));
            QCOMPARE(w.ZConnection1.path(), path);
            QCOMPARE(GlobalSettings->DatabaseName(), path);
            QCOMPARE(w.CountryPage->CountryTable->topLevelItemCount(), 1);
            QCOMPARE(w.CountryPage->CountryTable->topLevelItem(0)->text(0), QStringLiteral("Nur hier"));
            QCOMPARE(w.TariffPage->TreeView1->topLevelItemCount(), 0);
            return;
        }
        // A refused file leaves everything on the example: the exact message, title, stored name,
        // connection, list counts, currency and grid heading.
        QVERIFY(!opened);
        QCOMPARE(Errors(), QStringList{message.arg(path)});
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - example.dbx"));
        QCOMPARE(GlobalSettings->DatabaseName(), example);
        QVERIFY(w.ZConnection1.isOpen());
        QCOMPARE(w.ZConnection1.path(), example);
        QCOMPARE(w.CountryPage->CountryTable->topLevelItemCount(), countries);
        QCOMPARE(w.TariffPage->TreeView1->topLevelItemCount(), carriers);
        QCOMPARE(UnitCurrency, QStringLiteral("€"));
        QCOMPARE(GridTitles(w).at(4), QStringLiteral("Gewicht in kg"));
        // a statement sent now still lands in the file the caption names
        TQuery q(w.ZConnection1);
        q.setText(QStringLiteral("SELECT count(*) AS n FROM dbx_country"));
        q.open();
        QCOMPARE(q.fieldAsInt(QStringLiteral("n")), countries);
    }

    // Accepting $, lb and in relabels the grid, the price table, the package and offer headings
    // and the goods value suffix. The units are stored in the database, so the next start reads
    // them back.
    void preferences_relabelEveryUnitHeading()
    {
        DialogHandlerReset reset;
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        SetDialogHandler([](QDialog &d) {
            auto &settings = dynamic_cast<TDialog_Settings &>(d);
            settings.ElComboBox_Currency->setCurrentText(QStringLiteral("$"));
            settings.ElComboBox_Weight->setCurrentText(QStringLiteral("lb"));
            settings.ElComboBox_Dimension->setCurrentText(QStringLiteral("in"));
            return int(QDialog::Accepted);
        });
        w.MenuItem_Preferences->trigger();
        QCOMPARE(GridTitles(w), (QStringList{"Anzahl", "Länge in in", "Breite in in", "Höhe in in", "Gewicht in lb"}));
        QCOMPARE(w.TariffPage->PriceTable->HeaderText(0), QStringLiteral("Gewicht in lb"));
        QCOMPARE(w.TariffPage->PriceTable->HeaderText(1), QStringLiteral("Preis in $"));
        for (int c = 1; c <= 4; ++c)
            QCOMPARE(w.PackagePage->PackageTable->headerItem()->text(c), GridTitles(w).at(c));
        QCOMPARE(w.ResultPage->CalcTable->headerItem()->text(OfferColPrice), QStringLiteral("Preis in $"));
        QCOMPARE(w.ResultPage->CalcTable->headerItem()->text(OfferColWeight), QStringLiteral("Frachtgewicht in lb"));
        QCOMPARE(w.CalcPage->Warenwert->suffix(), QStringLiteral(" $"));
        // stored in the database: the next start reads them back
        f.Stop();
        TForm1 &again = f.Start();
        QCOMPARE(GridTitles(again).at(4), QStringLiteral("Gewicht in lb"));
        QCOMPARE(UnitCurrency, QStringLiteral("$"));

        // cancel changes nothing; the unit box takes three characters at most
        SetDialogHandler([](QDialog &d) {
            auto &settings = dynamic_cast<TDialog_Settings &>(d);
            settings.ElComboBox_Currency->setCurrentText(QStringLiteral("EUR"));
            return int(QDialog::Rejected);
        });
        again.MenuItem_Preferences->trigger();
        QCOMPARE(UnitCurrency, QStringLiteral("$"));
        // A dialog built directly: typing "pounds" leaves three characters in the weight box.
        TDialog_Settings dialog;
        QTest::keyClicks(dialog.ElComboBox_Weight->lineEdit(), QStringLiteral("pounds"));
        QCOMPARE(dialog.Weight().size(), 3);
    }

    // The sender block reaches the settings file at once (tarvio-quote reads it from
    // there) and comes back at the next start; a logo that is no picture is refused
    // with a message and the dialog stays open.
    void preferences_senderBlockStoredInTheSettings()
    {
        // The values are read from the settings file right after OK, without a restart, and the
        // company name is stored with its spaces trimmed.
        DialogHandlerReset reset;
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        QTemporaryDir dir;
        const QString logo = dir.filePath(QStringLiteral("logo.png"));
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QVERIFY(picture.save(logo));
        SetDialogHandler([&](QDialog &d) {
            auto &settings = dynamic_cast<TDialog_Settings &>(d);
            settings.Edit_Company->setText(QStringLiteral("  Spedition Muster GmbH "));
            settings.Edit_Address->setPlainText(QStringLiteral("Hafenstraße 1\n20457 Hamburg"));
            settings.Edit_Email->setText(QStringLiteral("angebote@muster.example"));
            settings.Edit_Logo->setText(logo);
            settings.Spin_ValidDays->setValue(30);
            return int(QDialog::Accepted);
        });
        w.MenuItem_Preferences->trigger();
        QVERIFY(Errors().isEmpty());
        TGlobalSettings onDisk;
        onDisk.LoadFromFile();
        const TQuoteSender stored = ReadQuoteSender(onDisk);
        QCOMPARE(stored.fCompany, QStringLiteral("Spedition Muster GmbH"));
        QCOMPARE(stored.fAddress, QStringLiteral("Hafenstraße 1\n20457 Hamburg"));
        QCOMPARE(stored.fEmail, QStringLiteral("angebote@muster.example"));
        QCOMPARE(stored.fLogoFile, logo);
        QCOMPARE(ReadQuoteValidDays(onDisk), 30);

        f.Stop();
        TForm1 &again = f.Start();
        TQuoteSender shown;
        int days = 0;
        // At the next start the handler only reads what the dialog shows, then rejects it.
        SetDialogHandler([&](QDialog &d) {
            auto &settings = dynamic_cast<TDialog_Settings &>(d);
            shown = settings.Sender();
            days = settings.ValidDays();
            return int(QDialog::Rejected);
        });
        again.MenuItem_Preferences->trigger();
        QCOMPARE(shown.fCompany, QStringLiteral("Spedition Muster GmbH"));
        QCOMPARE(shown.fLogoFile, logo);
        QCOMPARE(days, 30);

        // a logo that is no picture: OK says so and keeps the dialog open
        const QString notAPicture = dir.filePath(QStringLiteral("notes.txt"));
        QFile text(notAPicture);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("no picture");
        text.close();
        TDialog_Settings dialog;
        dialog.Edit_Logo->setText(notAPicture);
        dialog.show();
        // With a logo that is not a picture, accept leaves the result Rejected and the dialog
        // visible, and reports one error with the path in native separators.
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.isVisible());
        QCOMPARE(Errors(), QStringList{QStringLiteral("Die Bilddatei „%1“ kann nicht gelesen werden.")
                                           .arg(QDir::toNativeSeparators(notAPicture))});
    }

    // The title is never cut: the dialog is wider than its caption needs, in every
    // language.
    void preferences_titleFits_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << QStringLiteral("de_DE");
        QTest::newRow("English") << QStringLiteral("en_US");
        QTest::newRow("French") << QStringLiteral("fr_FR");
    }
    void preferences_titleFits()
    {
        QFETCH(QString, language);
        test::TGuiFixture f(QString(), true);
        f.Start({QStringLiteral("-L") + language});
        TDialog_Settings dialog;
        QFont bold = dialog.font();
        bold.setBold(true);
        QVERIFY(dialog.windowTitle().startsWith(QStringLiteral("Tarvio! - ")));
        // the width the dialog opens with leaves room for the title bar's buttons
        dialog.show();
        // The title is measured in the bold version of the dialog font, with 100 pixels more for
        // the title bar's buttons.
        QVERIFY(dialog.width() >= QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + 100);
    }

    // Without a config row the units stay at their defaults. Accepting $ changes no unit, inserts
    // no row and reports no error.
    void emptyConfig_keepsUnits()
    {
        DialogHandlerReset reset;
        test::TGuiFixture f(QStringLiteral("DELETE FROM dbx_config;"));
        TForm1 &w = f.Start();
        QCOMPARE(UnitCurrency, QStringLiteral("€"));
        SetDialogHandler([](QDialog &d) {
            dynamic_cast<TDialog_Settings &>(d).ElComboBox_Currency->setCurrentText(QStringLiteral("$"));
            return int(QDialog::Accepted);
        });
        w.MenuItem_Preferences->trigger();
        QVERIFY(Errors().isEmpty());
        QCOMPARE(UnitCurrency, QStringLiteral("€"));
        TQuery q(w.ZConnection1);
        q.setText(QStringLiteral("SELECT count(*) AS n FROM dbx_config"));
        q.open();
        QCOMPARE(q.fieldAsInt(QStringLiteral("n")), 0);
    }

    // Per row: the close button's text, whether the link names the German site, the banner's
    // subtitle and the notice; without a container the texts are German.
    void about_textsAndLinkPerLanguage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("languages");
        QTest::addColumn<QString>("close");
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no language") << QStringList{} << false << "Schließen" << false << "Versandkosten vergleichen"
                                     << "© The Tarvio authors · GPL 3+";
        QTest::newRow("de_DE") << QStringList{"-Lde_DE"} << true << "Schließen" << true << "Versandkosten vergleichen"
                               << "© The Tarvio authors · GPL 3+";
        QTest::newRow("en_US") << QStringList{"-Len_US"} << true << "Close" << false << "compare shipping costs"
                               << "© The Tarvio authors · GPL 3+";
        QTest::newRow("fr_FR") << QStringList{"-Lfr_FR"} << true << "Fermer" << false
                               << "comparer les frais d’expédition" << "© The Tarvio authors · GPL 3+";
    }
    void about_textsAndLinkPerLanguage()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, languages);
        QFETCH(QString, close);
        QFETCH(bool, german);
        QFETCH(QString, subtitle);
        QFETCH(QString, notice);
        DialogHandlerReset reset;
        test::TGuiFixture f(QString(), languages, GermanCatalogue());
        TForm1 &w = f.Start(args);
        QString link, version, button, title, banner, legal;
        QSize size;
        QList<QRect> places;
        // The handler copies texts and geometries before accepting; the eight elements are kept in
        // a fixed order with the close button last, at index 7.
        SetDialogHandler([&](QDialog &d) {
            auto &info = dynamic_cast<TDialogInfo &>(d);
            link = info.LinkLabel->text();
            version = info.DateiVersion->text();
            button = info.CloseButton->text();
            title = info.windowTitle();
            banner = info.Banner->accessibleName();
            legal = info.Notice->text();
            size = info.size();
            for (QWidget *element : std::initializer_list<QWidget *>{info.Icon, info.Banner, info.LabelVersion,
                                                                     info.DateiVersion, info.LabelWeb, info.LinkLabel,
                                                                     info.Notice, info.CloseButton})
                places << element->geometry();
            return int(QDialog::Accepted);
        });
        w.MenuItem_Info->trigger();
        QCOMPARE(title, QStringLiteral("Tarvio! - Info"));
        QCOMPARE(button, close);
        QCOMPARE(banner, QStringLiteral("Tarvio! - ") + subtitle);
        QCOMPARE(legal, notice);
        // the card's own layout, the same in every language
        QCOMPARE(size, QSize(322, 157));
        QCOMPARE(places.size(), 8);
        QCOMPARE(places[0], QRect(8, 8, 64, 64));
        QCOMPARE(places[1], QRect(78, 8, 235, 75));
        QCOMPARE(places[2].topLeft(), QPoint(8, 97));
        QCOMPARE(places[3].topLeft(), QPoint(62, 97));
        QCOMPARE(places[4].topLeft(), QPoint(8, 116));
        QCOMPARE(places[5].topLeft(), QPoint(45, 116));
        QCOMPARE(places[6].topLeft(), QPoint(8, 135));
        QCOMPARE(places[7], QRect(239, 123, 75, 25));
        // nothing overlaps the close button, nothing leaves the card
        for (int i = 0; i < 7; ++i) {
            QVERIFY2(!places[i].intersects(places[7]), qPrintable(QString::number(i)));
            QVERIFY2(QRect(QPoint(0, 0), size).contains(places[i]), qPrintable(QString::number(i)));
        }
        // The version shown is the TARVIO_VERSION the program was built with.
        QCOMPARE(version, QStringLiteral(TARVIO_VERSION));
        QCOMPARE(link.contains(QStringLiteral("tarvio-de.example")), german);
        QVERIFY(link.contains(w.WebAddress()));
        QVERIFY(w.WebAddress().endsWith(QStringLiteral("/Tarvio/")));
        QVERIFY(w.ManualFolder().endsWith(QStringLiteral("/doc/pdf/")));
        QVERIFY(w.ManualFolder().startsWith(f.ProgramFolder()));
    }

    // The card is white under any colour scheme; its texts stay dark on it, also when
    // the desktop's scheme has light text on dark windows.
    void about_darkScheme_keepsTextReadable()
    {
        // The dark palette is in force only while the dialog is built and is restored at once;
        // everything checked afterwards is what the dialog took at construction.
        const QPalette saved = QApplication::palette();
        QPalette dark = saved;
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            dark.setColor(role, QColor(0x2b, 0x2b, 0x2b));
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            dark.setColor(role, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Link, QColor(0x9c, 0xc8, 0xff));
        QApplication::setPalette(dark);
        TDialogInfo info(QStringLiteral("www.x.example"), QStringLiteral("https://x.example"));
        QApplication::setPalette(saved);

        const QColor background = info.palette().color(QPalette::Window);
        QCOMPARE(background, QColor(Qt::white));
        for (const QLabel *label : {info.LabelVersion, info.DateiVersion, info.LabelWeb, info.Notice}) {
            const QColor text = label->palette().color(QPalette::WindowText);
            // Text counts as readable when its lightness differs from the white card by more than
            // 150, and the link's by more than 100.
            QVERIFY2(qAbs(text.lightness() - background.lightness()) > 150, qPrintable(label->text()));
        }
        QVERIFY(qAbs(info.LinkLabel->palette().color(QPalette::Link).lightness() - background.lightness()) > 100);
        // the close button keeps the scheme's own pair of colours
        QCOMPARE(info.CloseButton->palette().color(QPalette::ButtonText), QColor(0xee, 0xee, 0xee));
    }

    // Switching to the result page with no country chosen reports UiText(27) and goes back to page
    // 0.
    void resultPage_withoutCountry_showsText27AndReturns()
    {
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        w.PageControl1->setCurrentIndex(4);
        QCOMPARE(Errors(), QStringList{UiText(27)});
        QCOMPARE(w.PageControl1->currentIndex(), 0);
    }

    // With the connection closed, accepting the preferences ends in exactly one error message
    // instead of an abort, and a database can still be opened afterwards.
    void errorBoundary_showsMessageAndGoesOn()
    {
        DialogHandlerReset reset;
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        w.ZConnection1.close();
        SetDialogHandler([](QDialog &) { return int(QDialog::Accepted); });
        w.MenuItem_Preferences->trigger();
        QCOMPARE(Errors().size(), 1);
        // the window still works: opening a database succeeds afterwards
        QVERIFY(w.OpenDatabase(f.TarvioFolder() + QStringLiteral("/example.dbx")));
    }

    // Two instances share one name and folder: the second cannot claim. Its ActivateRunning is run
    // from the event loop, so the first can receive the request within the spy's wait, and the
    // call reports success.
    void singleInstance_secondStartRaisesFirst()
    {
        QTemporaryDir dir;
        TSingleInstance first(QStringLiteral("TARVIOMAP"), dir.path());
        QVERIFY(first.Claim());
        QSignalSpy raised(&first, &TSingleInstance::RaiseRequested);
        TSingleInstance second(QStringLiteral("TARVIOMAP"), dir.path());
        QVERIFY(!second.Claim());
        bool answered = false;
        QTimer::singleShot(0, [&] { answered = second.ActivateRunning(QString(), 1000); });
        QVERIFY(raised.wait(3000));
        QTRY_VERIFY(answered);
    }

    // The real program, started twice: the second start hands over and ends with status 0
    // while the first goes on running.
    void singleInstance_secondProgramStartEndsWithZero()
    {
        // The real program runs with HOME and XDG_RUNTIME_DIR in temporary folders and the
        // offscreen platform; the example database is copied to where a start looks for it.
        QTemporaryDir home, runtime;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Documents/Tarvio"))));
        QVERIFY(QFile::copy(test::BinaryPath(QStringLiteral("examples/example.dbx")),
                            home.filePath(QStringLiteral("Documents/Tarvio/example.dbx"))));
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString program = test::BinaryPath(QStringLiteral("bin/tarvio"));

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(program, {QStringLiteral("-Len_US")});
        QVERIFY(first.waitForStarted());
        // The socket file in the runtime folder shows that the first start is listening; only then
        // is the second start launched.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(runtime.filePath(QStringLiteral("TARVIOMAP"))), 20000);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(program, {QStringLiteral("-Len_US")});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }

    // The first start holds its lock but is not listening yet (it is still starting, or
    // its socket failed): a second start must not take the lock from it.
    void singleInstance_liveOwnerWithoutSocketKeepsItsLock()
    {
        // A held lock with no socket behind it: the second start cannot claim, the lock stays
        // held, and nothing answers on the socket's path.
        QTemporaryDir dir;
        QLockFile held(dir.filePath(QStringLiteral("TARVIOMAP.lock")));
        QVERIFY(held.tryLock(0));
        TSingleInstance second(QStringLiteral("TARVIOMAP"), dir.path());
        QVERIFY(!second.Claim());
        QVERIFY(held.isLocked());
        QLocalSocket probe;
        probe.connectToServer(dir.filePath(QStringLiteral("TARVIOMAP")));
        QVERIFY(!probe.waitForConnected(200));
    }

    void singleInstance_leftoversOfACrashDoNotBlock()
    {
        // Leftovers of a crash: an empty file where the socket belongs, and a lock naming a
        // process that has already ended, with the process id, an application name and the host
        // name as its lines. Claim still succeeds and then listens on the socket.
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("TARVIOMAP"));
        // a socket file nobody listens on, and a lock of a process that is gone
        QFile stale(socket);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        QProcess gone;
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForFinished());
        QFile lock(socket + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(gone.processId()) + "\ntarvio\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        TSingleInstance next(QStringLiteral("TARVIOMAP"), dir.path());
        QVERIFY(next.Claim());
        QLocalSocket probe;
        probe.connectToServer(socket);
        QVERIFY(probe.waitForConnected(1000));
    }
};

// Creates the application and runs each private slot; the .moc include serves the Q_OBJECT class
// declared in this file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
