// The country page on its own, on nothing but a query: no main window. It lists the
// countries, writes new, renamed and deleted ones through, keeps the codes, announces
// every refill, refuses to write when told so, lets an open zone editor's list lead,
// and relabels itself in the active language.

#include "foundation/globals.h"
#include "foundation/languagemanager.h"
#include "ratedb/connection.h"
#include "ratedb/countries.h"
#include "reference/countrypage.h"
#include "reference/dlg_land.h"
#include "tests/support/statementtrace.h"
#include "tests/support/testdb.h"
#include "ui/dialogs.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace tarvio;

namespace {

// Code points put "Zypern" before "albanien" before "Ägypten"; Chile has a code, and so
// has a country without a name.
const QString CountrySql = QStringLiteral(R"SQL(
INSERT INTO dbx_country ( id, name ) VALUES ( 1, 'albanien' ), ( 2, 'Zypern' ), ( 3, 'Ägypten' ),
    ( 4, 'Chile' ), ( 5, 'Bolivien' ), ( 6, '' );
UPDATE dbx_country SET iso_code = 'CL' WHERE id = 4;
UPDATE dbx_country SET iso_code = 'XK' WHERE id = 6;
)SQL");

// The names in the German user's order, the nameless country first.
const QStringList GermanOrder = {QString(),
                                 QStringLiteral("Ägypten"),
                                 QStringLiteral("albanien"),
                                 QStringLiteral("Bolivien"),
                                 QStringLiteral("Chile"),
                                 QStringLiteral("Zypern")};

QStringList Names(const QTreeWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(0);
    return names;
}

QTreeWidgetItem *Row(const QTreeWidget *list, const QString &name)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == name)
            return list->topLevelItem(i);
    return nullptr;
}

// A page on a fresh file, with message boxes scripted and dialogs answered by the test.
struct TPageFixture {
    QTemporaryDir dir;
    TConnection db;
    std::unique_ptr<TQuery> query;
    std::unique_ptr<TCountryPage> page;

    explicit TPageFixture(const QString &sql = CountrySql)
    {
        db.open(test::CreateRateDatabase(dir, sql));
        query = std::make_unique<TQuery>(db);
        TMessages::StartScripting();
        page = std::make_unique<TCountryPage>(*query);
    }
    ~TPageFixture()
    {
        page.reset();
        TMessages::StopScripting();
        SetDialogHandler({});
    }

    std::optional<TCountry> Stored(qint32 id) { return ReadCountry(*query, id); }
};

// `fill` types into the country dialog; it is accepted through its OK button when that
// is enabled and `accept` asks for it. `shown` counts the dialogs opened.
void Answer(std::function<void(TDialog_Land &)> fill, bool accept, int *shown = nullptr)
{
    SetDialogHandler([fill, accept, shown](QDialog &dialog) {
        auto *land = qobject_cast<TDialog_Land *>(&dialog);
        if (shown)
            ++*shown;
        if (!land)
            return int(QDialog::Rejected);
        if (fill)
            fill(*land);
        if (!accept || !land->ElPopupButton1->isEnabled())
            return int(QDialog::Rejected);
        land->ElPopupButton1->click();
        return land->result();
    });
}

} // namespace

class TestCountryPage : public QObject {
    Q_OBJECT

    std::unique_ptr<TLanguageManager> fLanguages;

private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void cleanup()
    {
        fLanguages.reset();
        LanguageManager = nullptr;
        QLocale::setDefault(QLocale::c());
    }

    // The list in the user's order, selecting the country asked for; every refill is
    // announced with the country it selected, and Countries() hands on what it shows.
    void refill_listsInTheUsersOrderAndAnnouncesIt()
    {
        TPageFixture f;
        QSignalSpy changed(f.page.get(), &TCountryPage::countriesChanged);
        f.page->UpdateCountries(4);
        QCOMPARE(Names(f.page->CountryTable), GermanOrder);
        QCOMPARE(f.page->CountryTable->CurrentTag()->ID, 4);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().value<qint32>(), 4);

        const std::vector<TCountry> countries = f.page->Countries();
        QStringList names;
        QList<qint32> ids;
        for (const TCountry &country : countries) {
            names << country.fName;
            ids << country.fID;
        }
        QCOMPARE(names, GermanOrder);
        QCOMPARE(ids, QList<qint32>({6, 3, 1, 5, 4, 2}));

        f.page->UpdateCountries(-1);
        QVERIFY(f.page->CountryTable->selectedItems().isEmpty());
        QCOMPARE(changed.last().first().value<qint32>(), -1);
    }

    // New, rename and delete go to the file and come back in the list: the new country
    // with its code in capitals, a name with a quote as typed, one DELETE per country.
    void commands_writeThroughAndRefill()
    {
        TPageFixture f;
        f.page->UpdateCountries(-1);
        QSignalSpy changed(f.page.get(), &TCountryPage::countriesChanged);

        Answer(
            [](TDialog_Land &d) {
                d.ElEdit1->setText(QStringLiteral("Côte d'Ivoire"));
                d.ElEdit2->setText(QStringLiteral("ci"));
            },
            true);
        f.page->ElMenuItem_LandInsert->trigger();
        QCOMPARE(changed.size(), 1);
        const qint32 id = changed.last().first().value<qint32>();
        QVERIFY(id > 6);
        QCOMPARE(f.page->CountryTable->CurrentTag()->ID, id);
        QCOMPARE(f.Stored(id)->fName, QStringLiteral("Côte d'Ivoire"));
        QCOMPARE(f.Stored(id)->fCode, QStringLiteral("CI"));

        // the dialog opens with the stored name and code; only the name changes here
        QString shownName, shownCode;
        Answer(
            [&](TDialog_Land &d) {
                shownName = d.ElEdit1->text();
                shownCode = d.ElEdit2->text();
                d.ElEdit1->setText(QStringLiteral("Elfenbeinküste"));
            },
            true);
        test::TStatementTrace trace(f.db);
        f.page->ElMenuItem_LandUpdate->trigger();
        QCOMPARE(shownName, QStringLiteral("Côte d'Ivoire"));
        QCOMPARE(shownCode, QStringLiteral("CI"));
        QCOMPARE(
            trace.Starting(QStringLiteral("UPDATE")),
            QStringList{QStringLiteral("UPDATE dbx_country SET name = 'Elfenbeinküste' WHERE id = '%1';").arg(id)});
        QCOMPARE(f.Stored(id)->fCode, QStringLiteral("CI"));
        QCOMPARE(f.page->CountryTable->CurrentTag()->ID, id);
        QVERIFY(Row(f.page->CountryTable, QStringLiteral("Elfenbeinküste")));

        trace.Clear();
        Row(f.page->CountryTable, QStringLiteral("Bolivien"))->setSelected(true);
        TMessages::SetNextAnswers({true});
        f.page->DeleteSelectedCountries();
        QCOMPARE(TMessages::Texts(TMessages::Kind::Question).size(), 1);
        // in the list's order: Bolivien, then the renamed one still selected
        QCOMPARE(trace.Starting(QStringLiteral("DELETE")),
                 QStringList({QStringLiteral("DELETE FROM dbx_country WHERE id = '5';"),
                              QStringLiteral("DELETE FROM dbx_country WHERE id = '%1';").arg(id)}));
        QVERIFY(!f.Stored(id));
        QVERIFY(!f.Stored(5));
        QCOMPARE(f.page->CountryTable->topLevelItemCount(), 5);
        QCOMPARE(changed.last().first().value<qint32>(), -1);
    }

    // A code another country has already is refused in the dialog, naming that country
    // (by its id when it has no name); the country's own code is no conflict.
    void codeOfAnotherCountry_isRefusedNamingIt_data()
    {
        QTest::addColumn<QString>("rename");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("problem");
        QTest::addRow("new, code of Chile")
            << QString() << QStringLiteral("cl") << QStringLiteral("Den Code hat schon das Land „Chile“.");
        QTest::addRow("new, code of the nameless")
            << QString() << QStringLiteral("XK") << QStringLiteral("Den Code hat schon das Land „#6“.");
        QTest::addRow("Chile keeps its own") << QStringLiteral("Chile") << QStringLiteral("CL") << QString();
        QTest::addRow("Bolivien takes Chile's") << QStringLiteral("Bolivien") << QStringLiteral("CL")
                                                << QStringLiteral("Den Code hat schon das Land „Chile“.");
    }

    void codeOfAnotherCountry_isRefusedNamingIt()
    {
        QFETCH(QString, rename);
        QFETCH(QString, code);
        QFETCH(QString, problem);
        TPageFixture f;
        f.page->UpdateCountries(-1);
        QString shown;
        bool okEnabled = false;
        Answer(
            [&](TDialog_Land &d) {
                if (rename.isEmpty())
                    d.ElEdit1->setText(QStringLiteral("Neuland"));
                d.ElEdit2->setText(code);
                shown = d.ElLabel3->isVisibleTo(&d) ? d.ElLabel3->text() : QString();
                okEnabled = d.ElPopupButton1->isEnabled();
            },
            false);
        if (rename.isEmpty()) {
            f.page->ElMenuItem_LandInsert->trigger();
        } else {
            f.page->CountryTable->setCurrentItem(Row(f.page->CountryTable, rename));
            f.page->ElMenuItem_LandUpdate->trigger();
        }
        QCOMPARE(shown, problem);
        QCOMPARE(okEnabled, problem.isEmpty());
    }

    // Told that writing is not allowed now, no command opens a dialog, asks, or sends a
    // statement.
    void writingRefused_sendsNothing_data()
    {
        QTest::addColumn<int>("command");
        QTest::addRow("new") << 0;
        QTest::addRow("rename") << 1;
        QTest::addRow("delete") << 2;
    }

    void writingRefused_sendsNothing()
    {
        QFETCH(int, command);
        TPageFixture f;
        f.page->UpdateCountries(4);
        Row(f.page->CountryTable, QStringLiteral("Chile"))->setSelected(true);
        int asked = 0;
        f.page->WritingAllowed = [&asked] {
            ++asked;
            return false;
        };
        int dialogs = 0;
        Answer([](TDialog_Land &d) { d.ElEdit1->setText(QStringLiteral("Neuland")); }, true, &dialogs);
        TMessages::SetNextAnswers({true});
        test::TStatementTrace trace(f.db);
        QAction *const actions[] = {f.page->ElMenuItem_LandInsert, f.page->ElMenuItem_LandUpdate,
                                    f.page->ElMenuItem_LandDelete};
        actions[command]->trigger();
        QCOMPARE(asked, 1);
        QCOMPARE(dialogs, 0);
        QVERIFY(TMessages::Log().isEmpty());
        QVERIFY(trace.Statements().isEmpty());
        QVERIFY(f.Stored(4));
    }

    // An open zone editor hears of every refill first, before the list changes; with
    // no editor open, nothing is called.
    void zoneEditor_hearsFirst_onlyWhileOpen()
    {
        TPageFixture f;
        TTreeList available;
        TTreeList *open = nullptr;
        QList<qint32> heard;
        QList<int> rowsWhenHeard;
        f.page->ZoneCountryList = [&open] { return open; };
        f.page->ZoneCountriesChanged = [&](qint32 id) {
            heard << id;
            rowsWhenHeard << f.page->CountryTable->topLevelItemCount();
        };
        f.page->UpdateCountries(2);
        QVERIFY(heard.isEmpty());

        open = &available;
        Answer([](TDialog_Land &d) { d.ElEdit1->setText(QStringLiteral("Peru")); }, true);
        f.page->ElMenuItem_LandInsert->trigger();
        QCOMPARE(heard.size(), 1);
        QVERIFY(heard.first() > 6);
        QCOMPARE(rowsWhenHeard, QList<int>{6});
        QCOMPARE(f.page->CountryTable->topLevelItemCount(), 7);
    }

    // The menu items and the heading in the active language, with their Alt letters and
    // the dots of the items that open a dialog.
    void applyLanguage_relabelsMenuAndHeading_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::addRow("de_DE") << QStringLiteral("de_DE")
                               << QStringList{QStringLiteral("&Neues Land erstellen ..."),
                                              QStringLiteral("Land &bearbeiten ..."), QStringLiteral("Land &löschen"),
                                              QStringLiteral("Bezeichnung")};
        QTest::addRow("en_US") << QStringLiteral("en_US")
                               << QStringList{QStringLiteral("&New Country ..."), QStringLiteral("&Edit Country ..."),
                                              QStringLiteral("&Delete Country"), QStringLiteral("Name")};
        QTest::addRow("fr_FR") << QStringLiteral("fr_FR")
                               << QStringList{QStringLiteral("&Nouveau pays ..."),
                                              QStringLiteral("&Modifier le pays ..."),
                                              QStringLiteral("&Supprimer le pays"), QStringLiteral("Désignation")};
    }

    void applyLanguage_relabelsMenuAndHeading()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        TPageFixture f;
        fLanguages = std::make_unique<TLanguageManager>();
        LanguageManager = fLanguages.get();
        QVERIFY(fLanguages->LoadFromFileSystem(test::BinaryPath(QStringLiteral("bin/Tarvio.lng")), QString()));
        fLanguages->SetActiveLanguageName(language);
        QCOMPARE(fLanguages->ActiveLanguageName(), language);

        f.page->ApplyLanguage();
        const QList<QAction *> items = f.page->ElPopupMenu_Land->actions();
        QCOMPARE(items.size(), 4);
        QVERIFY(items[2]->isSeparator());
        QCOMPARE(QStringList({items[0]->text(), items[1]->text(), items[3]->text(),
                              f.page->CountryTable->headerItem()->text(0)}),
                 texts);
    }
};

QTEST_MAIN(TestCountryPage)
#include "tst_countrypage.moc"
