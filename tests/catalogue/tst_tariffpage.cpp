// The tariff overview on its own: built on a connection of a small catalogue, without
// the main window, with only what its owner gives it (the writing check, the read-only
// state, the day's copy, the link to the country list). The tree, the flows, the
// rate-card commands and the price commands work through the page alone.

#include "catalogue/ratecardcommands.h"
#include "catalogue/spedition.h"
#include "catalogue/tarif.h"
#include "catalogue/tariffpage.h"
#include "catalogue/zone.h"
#include "foundation/uitexts.h"
#include "prices/pricecommands.h"
#include "ratedb/connection.h"
#include "ratedb/query.h"
#include "tests/support/catalogue_testsupport.h"
#include "tests/support/testdb.h"
#include "ui/messages.h"
#include "ui/pricelist.h"
#include "ui/treelist.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

using namespace tarvio;
using namespace tarvio::test;

namespace {

// Two carriers, the second with two tariffs; zone 100 has prices and continues beyond
// its largest step, zone 101 has neither.
const QString CatalogueSql = QStringLiteral(R"(
INSERT INTO dbx_spedition ( id, name ) VALUES ( 1, 'Nord Kurier' ), ( 2, 'Alpha Fracht' );
INSERT INTO dbx_tarif ( id, spedition_id, name, volumengewicht ) VALUES
    ( 10, 2, 'Standard', 'L*B*H/6000' ), ( 11, 2, 'Express', 'L*B*H/5000' );
INSERT INTO dbx_zone ( id, tarif_id, name, laufzeit, extra_weight, extra_price ) VALUES
    ( 100, 10, 'Zone 1', '2 Tage', 10, 5 ), ( 101, 10, 'Zone 2', '3 Tage', 0, 0 );
INSERT INTO dbx_preis ( id, zone_id, gewicht, preis ) VALUES ( 1000, 100, 5, 4.5 ), ( 1001, 100, 31.5, 12 );
)");

// Members are built in declaration order, so the folder exists before the database, the connection
// is open before the query binds to it, and the page is made over that query. Destruction runs in
// reverse, so the page goes before the query and the connection. The page's tree is filled and the
// dialog script installed before any test step.
struct TPageFixture {
    QTemporaryDir dir;
    TConnection db;
    TQuery query{db};
    std::unique_ptr<TTariffPage> page;
    TDialogScript script;

    TPageFixture()
    {
        db.open(CreateRateDatabase(dir, CatalogueSql));
        page = std::make_unique<TTariffPage>(query);
        page->UpdateTariffTree();
        script.Install();
    }
    // Gives one integer from the query; the tests use it both for counts and for ids.
    qint64 Count(const QString &sql) { return ScalarInt(db, sql); }
};

// The name field of whichever catalogue editor is shown.
QLineEdit *NameField(QDialog &dialog)
{
    // Any other dialog gives null, which the update test answers by rejecting.
    if (auto *carrier = qobject_cast<TFormSpedition *>(&dialog))
        return carrier->Name;
    if (auto *tariff = qobject_cast<TFormTarif *>(&dialog))
        return tariff->Bezeichnung;
    if (auto *zone = qobject_cast<TFormZone *>(&dialog))
        return zone->Bezeichnung;
    return nullptr;
}

// Separators read as "-" so the expected lists show where the menu is divided.
QStringList MenuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

class TestTariffPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Scripting makes messages be recorded and answered from queued answers instead of shown.
    // Cleanup stops it before restoring the C locale.
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TMessages::StartScripting();
    }
    void cleanup()
    {
        TMessages::StopScripting();
        QLocale::setDefault(QLocale::c());
    }

    void tree_showsTheCatalogueAndAZonesPrices()
    {
        TPageFixture f;
        QTreeWidget *tree = f.page->TreeView1;
        // Nodes are sorted by name, not by id: Alpha Fracht (id 2) comes before Nord Kurier (id
        // 1), and Express (11) before Standard (10).
        QCOMPARE(ChildTexts(tree), QStringList({QStringLiteral("Alpha Fracht"), QStringLiteral("Nord Kurier")}));
        QTreeWidgetItem *alpha = FindNode(tree, TTagKind::Spedition, 2);
        QCOMPARE(ChildTexts(tree, alpha), QStringList({QStringLiteral("Express"), QStringLiteral("Standard")}));
        QCOMPARE(ChildTexts(tree, FindNode(tree, TTagKind::Tarif, 10)),
                 QStringList({QStringLiteral("Zone 1"), QStringLiteral("Zone 2")}));
        // With no zone selected, the price list is empty.
        QCOMPARE(f.page->PriceTable->RowCount(), 0);

        QSignalSpy zone(f.page.get(), &TTariffPage::selectedZoneChanged);
        QVERIFY(SelectNode(*f.page, TTagKind::Zone, 100));
        QCOMPARE(zone.count(), 1);
        QCOMPARE(zone.at(0).at(0).toInt(), 100);
        // The label joins carrier, tariff and zone with " > ".
        QCOMPARE(f.page->ElLabel_STZ->text(), QStringLiteral("Alpha Fracht > Standard > Zone 1"));
        QCOMPARE(f.page->PriceTable->RowCount(), 2);
        // Rows come in order of weight: id 1000 at weight 5, then 31.5.
        QCOMPARE(f.page->PriceTable->Row(0).ID, 1000);
        QCOMPARE(f.page->PriceTable->Row(1).Gewicht, 31.5);
        QVERIFY(f.page->PriceMenuAttached());
        // Zone 100 has extra_weight 10 and extra_price 5, so the continuation label is shown with
        // text.
        QVERIFY(!f.page->LabelContinuation->isHidden());
        QVERIFY(!f.page->LabelContinuation->text().isEmpty());

        // a zone that ends at its largest step says nothing below its (empty) list
        QVERIFY(SelectNode(*f.page, TTagKind::Zone, 101));
        QCOMPARE(f.page->PriceTable->RowCount(), 0);
        QVERIFY(f.page->LabelContinuation->isHidden());

        // a tariff has no price list and no price menu
        QVERIFY(SelectNode(*f.page, TTagKind::Tarif, 11));
        QCOMPARE(f.page->SelectedZoneID(), -1);
        QVERIFY(!f.page->PriceMenuAttached());
        // Three signals: 100, then 101, then -1 when the tariff is selected.
        QCOMPARE(zone.count(), 3);
        QCOMPARE(zone.at(2).at(0).toInt(), -1);
    }

    void updateFlow_writesTheRecordAndRenamesTheNode_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("table");
        // One row per kind of node, each naming the table its record lives in.
        QTest::newRow("carrier") << int(TTagKind::Spedition) << 1 << QStringLiteral("dbx_spedition");
        QTest::newRow("tariff") << int(TTagKind::Tarif) << 11 << QStringLiteral("dbx_tarif");
        QTest::newRow("zone") << int(TTagKind::Zone) << 101 << QStringLiteral("dbx_zone");
    }
    void updateFlow_writesTheRecordAndRenamesTheNode()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(QString, table);
        TPageFixture f;
        QVERIFY(SelectNode(*f.page, TTagKind(kind), id));
        QString shownName;
        // Puts a new name into whichever editor opens and accepts. A dialog without a name field
        // is rejected.
        f.script.Then([&](QDialog &dialog) {
            QLineEdit *name = NameField(dialog);
            if (!name)
                return int(QDialog::Rejected);
            shownName = name->text();
            name->setText(QStringLiteral("Umbenannt"));
            return int(QDialog::Accepted);
        });
        // Return opens the editor of the selected node.
        f.page->TreeView1KeyDown(Qt::Key_Return);

        QCOMPARE(f.script.Shown(), 1);
        QCOMPARE(f.script.Unexpected(), 0);
        const QString stored =
            ScalarText(f.db, QStringLiteral("SELECT name AS v FROM %1 WHERE id = %2").arg(table).arg(id));
        QVERIFY(!shownName.isEmpty());
        // The editor showed the old name, which differs from the one stored afterwards.
        QVERIFY(shownName != stored);
        QCOMPARE(stored, QStringLiteral("Umbenannt"));
        QCOMPARE(f.page->SelectedNode()->text(0), QStringLiteral("Umbenannt"));
        // A successful rename raises no message.
        QVERIFY(TMessages::Log().isEmpty());
    }

    void deleteFlow_asksItsOwnQuestionAndTakesTheRecord_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("question");
        QTest::addColumn<QString>("count");
        // Each kind asks its own question (carrier 92, tariff 91, zone 90). The count query finds
        // the records that hang on it.
        QTest::newRow("carrier") << int(TTagKind::Spedition) << 2 << 92
                                 << QStringLiteral("SELECT count(*) AS v FROM dbx_tarif WHERE spedition_id = 2");
        QTest::newRow("tariff") << int(TTagKind::Tarif) << 10 << 91
                                << QStringLiteral("SELECT count(*) AS v FROM dbx_zone WHERE tarif_id = 10");
        QTest::newRow("zone") << int(TTagKind::Zone) << 100 << 90
                              << QStringLiteral("SELECT count(*) AS v FROM dbx_preis WHERE zone_id = 100");
    }
    void deleteFlow_asksItsOwnQuestionAndTakesTheRecord()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(int, question);
        QFETCH(QString, count);
        TPageFixture f;
        QVERIFY(f.Count(count) > 0);

        // No keeps everything
        QVERIFY(SelectNode(*f.page, TTagKind(kind), id));
        // Answering No must leave both the node and its dependents in place.
        TMessages::SetNextAnswers({false});
        f.page->TreeView1KeyDown(Qt::Key_Delete);
        QCOMPARE(TMessages::Texts(TMessages::Kind::Question), QStringList{UiText(question)});
        QVERIFY(FindNode(f.page->TreeView1, TTagKind(kind), id));
        QVERIFY(f.Count(count) > 0);

        TMessages::SetNextAnswers({true});
        f.page->TreeView1KeyDown(Qt::Key_Delete);
        // The second delete asks again, so two questions are now recorded.
        QCOMPARE(TMessages::Texts(TMessages::Kind::Question).size(), 2);
        QVERIFY(!FindNode(f.page->TreeView1, TTagKind(kind), id));
        // what hung on the record went with it
        QCOMPARE(f.Count(count), 0);
        // Deleting opens no dialog; the only prompt is the question.
        QCOMPARE(f.script.Shown(), 0);
    }

    void insertZone_goesUnderTheSelectedTariffAndReopensOnItsFees()
    {
        TPageFixture f;
        QVERIFY(SelectNode(*f.page, TTagKind::Zone, 100));
        int secondPage = -1;
        // Two dialogs are scripted. The first is the new zone's editor, named "Zone 0". The second
        // is the editor reopened on the new zone, where the page shown is recorded.
        f.script.Then([](QDialog &dialog) {
            NameField(dialog)->setText(QStringLiteral("Zone 0"));
            return int(QDialog::Accepted);
        });
        f.script.Then([&](QDialog &dialog) {
            secondPage = static_cast<TEditorWindow &>(dialog).ElPageControl1->currentIndex();
            return int(QDialog::Accepted);
        });
        // Insert on a zone node adds a zone to its tariff (10), not under the zone itself.
        f.page->TreeView1KeyDown(Qt::Key_Insert);

        QCOMPARE(f.script.Shown(), 2);
        QCOMPARE(secondPage, 1);
        const qint64 id =
            f.Count(QStringLiteral("SELECT id AS v FROM dbx_zone WHERE name = 'Zone 0' AND tarif_id = 10"));
        // The new zone gets an id above the existing 100 and 101.
        QVERIFY(id > 101);
        QTreeWidgetItem *node = f.page->SelectedNode();
        QVERIFY(node);
        QCOMPARE(TagOf(node)->ID, qint32(id));
        QCOMPARE(node->parent(), FindNode(f.page->TreeView1, TTagKind::Tarif, 10));
        // The new zone is selected and sorted by name ahead of Zone 1 and Zone 2.
        QCOMPARE(ChildTexts(f.page->TreeView1, node->parent()),
                 QStringList({QStringLiteral("Zone 0"), QStringLiteral("Zone 1"), QStringLiteral("Zone 2")}));
    }

    void refusedWriting_opensNothingAndWritesNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("key");
        QTest::newRow("carrier insert") << int(TTagKind::Spedition) << 1 << int(Qt::Key_Insert);
        QTest::newRow("tariff edit") << int(TTagKind::Tarif) << 10 << int(Qt::Key_Return);
        QTest::newRow("zone delete") << int(TTagKind::Zone) << 100 << int(Qt::Key_Delete);
    }
    void refusedWriting_opensNothingAndWritesNothing()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(int, key);
        TPageFixture f;
        int asked = 0;
        // Counts calls and refuses, so each key must ask once and then stop.
        f.page->WritingAllowed = [&] {
            ++asked;
            return false;
        };
        QVERIFY(SelectNode(*f.page, TTagKind(kind), id));
        // The queued Yes stays unused: the empty log shows that no delete question was asked.
        TMessages::SetNextAnswers({true});
        f.page->TreeView1KeyDown(key);
        QCOMPARE(asked, 1);
        QCOMPARE(f.script.Shown(), 0);
        QVERIFY(TMessages::Log().isEmpty());
        // The counts match the data's two carriers, two tariffs and two zones.
        QCOMPARE(f.Count(QStringLiteral("SELECT count(*) AS v FROM dbx_spedition")), 2);
        QCOMPARE(f.Count(QStringLiteral("SELECT count(*) AS v FROM dbx_tarif")), 2);
        QCOMPARE(f.Count(QStringLiteral("SELECT count(*) AS v FROM dbx_zone")), 2);
        QVERIFY(FindNode(f.page->TreeView1, TTagKind(kind), id));
    }

    void zoneEditor_lendsItsListToTheCountryLinkWhileOpen()
    {
        TPageFixture f;
        // The editor reaches the commands by what they are, not by their place: here
        // the menu holds them in another order than the country list's.
        QMenu countryMenu;
        QAction *remove = countryMenu.addAction(QStringLiteral("remove"));
        countryMenu.addSeparator();
        QAction *edit = countryMenu.addAction(QStringLiteral("edit"));
        QAction *create = countryMenu.addAction(QStringLiteral("create"));
        QStringList triggered;
        for (QAction *a : {remove, edit, create})
            connect(a, &QAction::triggered, this, [&triggered, a] { triggered << a->text(); });
        TTreeList *lent = nullptr;
        std::function<void(qint32)> afterChange;
        int closed = 0;
        // The link's hooks give out the menu and its actions, and record what the editor lends
        // while it is open.
        f.page->ZoneCountryLink.Commands = [&] { return TZoneCountryCommands{&countryMenu, create, edit, remove}; };
        f.page->ZoneCountryLink.Opened = [&](TTreeList *available, std::function<void(qint32)> after) {
            lent = available;
            afterChange = std::move(after);
        };
        // Closing must clear what was lent, which the checks after the editor closed rely on.
        f.page->ZoneCountryLink.Closed = [&] {
            ++closed;
            lent = nullptr;
            afterChange = nullptr;
        };
        QVERIFY(SelectNode(*f.page, TTagKind::Zone, 100));
        bool coupled = false;
        bool enabledWithoutRow = true, enabledWithRow = false;
        f.script.Then([&](QDialog &dialog) {
            auto &zone = static_cast<TFormZone &>(dialog);
            // While open, the editor has lent its own list and a callback, and has not closed yet.
            coupled = lent == zone.ElTree_Available && bool(afterChange) && closed == 0;
            // a country created from the menu shows up in the editor's list at once
            f.query.setText(QStringLiteral("INSERT INTO dbx_country ( id, name ) VALUES ( 77, 'Neuland' )"));
            f.query.execSql();
            afterChange(77);
            coupled = coupled && ColumnTexts(zone.ElTree_Available).contains(QStringLiteral("Neuland"));
            // the list's keys run the country commands; edit and delete follow its row
            QTest::keyClick(zone.ElTree_Available, Qt::Key_Insert);
            QTest::keyClick(zone.ElTree_Available, Qt::Key_Delete);
            // Edit and remove are off with no current row and on with one.
            zone.ElTree_Available->setCurrentItem(nullptr);
            enabledWithoutRow = edit->isEnabled() || remove->isEnabled();
            zone.ElTree_Available->setCurrentItem(zone.ElTree_Available->topLevelItem(0));
            enabledWithRow = edit->isEnabled() && remove->isEnabled();
            return int(QDialog::Rejected);
        });
        f.page->TreeView1KeyDown(Qt::Key_Return);
        QVERIFY(coupled);
        QCOMPARE(triggered, QStringList({"create", "remove"}));
        QVERIFY(!enabledWithoutRow);
        QVERIFY(enabledWithRow);
        // Closing the editor releases the link exactly once.
        QCOMPARE(closed, 1);
        QVERIFY(!lent);

        // without a link the editor opens all the same, with no country menu
        f.page->ZoneCountryLink = {};
        f.script.Then([](QDialog &) { return int(QDialog::Rejected); });
        f.page->TreeView1KeyDown(Qt::Key_Return);
        // The count of shown dialogs covers the whole test: the first editor and this one.
        QCOMPARE(f.script.Shown(), 2);
        QCOMPARE(f.script.Unexpected(), 0);
    }

    void applyLanguage_relabelsEveryNamedItem()
    {
        TPageFixture f;
        // before any language the tariff menu's first item reads like its twin
        QCOMPARE(f.page->MenuItem_TarifInsert->text(), f.page->MenuItem_SpeditionTarifInsert->text());
        // Every item gets a dummy text, so ApplyLanguage has to set each one again.
        for (QMenu *menu : {f.page->PopupMenu_Spedition, f.page->PopupMenu_Tarif, f.page->PopupMenu_Zone})
            for (QAction *action : menu->actions())
                if (!action->isSeparator())
                    action->setText(QStringLiteral("x"));
        f.page->ApplyLanguage();

        // The expected texts add " ..." to some items and leave the others plain.
        const QString dots = QStringLiteral(" ...");
        QCOMPARE(MenuTexts(f.page->PopupMenu_Spedition),
                 QStringList({DefaultMenuText(38) + dots, DefaultMenuText(39) + dots, DefaultMenuText(40),
                              QStringLiteral("-"), DefaultMenuText(41) + dots}));
        // The tariff menu's first item gets a fixed text instead of a numbered one, so it no
        // longer matches the carrier menu's.
        QCOMPARE(MenuTexts(f.page->PopupMenu_Tarif),
                 QStringList({QStringLiteral("Neue &Tarif ..."), DefaultMenuText(42) + dots, DefaultMenuText(43),
                              QStringLiteral("-"), DefaultMenuText(44) + dots, QStringLiteral("-"),
                              DefaultMenuText(803) + dots, DefaultMenuText(804) + dots, DefaultMenuText(805) + dots,
                              DefaultMenuText(806) + dots, DefaultMenuText(807) + dots}));
        QCOMPARE(MenuTexts(f.page->PopupMenu_Zone),
                 QStringList({DefaultMenuText(44) + dots, DefaultMenuText(45) + dots, DefaultMenuText(46)}));
    }

    void duplicateTariff_asksTheOwnerBeforeWriting()
    {
        TPageFixture f;
        // The page carries its own rate-card commands, reached through the page alone.
        TRateCardCommands *cards = TRateCardCommands::Of(*f.page);
        QVERIFY(cards);
        int named = 0, backups = 0;
        cards->GetTariffName = [&](QWidget *, const QString &) {
            ++named;
            return QStringLiteral("Standard Kopie");
        };
        bool readOnly = true;
        // Owner hooks for the read-only state and for finishing the day's copy.
        f.page->DatabaseReadOnly = [&] { return readOnly; };
        f.page->FinishBackup = [&] { ++backups; };
        QVERIFY(SelectNode(*f.page, TTagKind::Tarif, 10));

        // read-only: said so, before a name is asked or a copy finished
        cards->DuplicateTariff();
        QCOMPARE(TMessages::Texts(TMessages::Kind::Error), QStringList{UiText(212)});
        QCOMPARE(named, 0);
        QCOMPARE(backups, 0);
        QCOMPARE(f.Count(QStringLiteral("SELECT count(*) AS v FROM dbx_tarif")), 2);

        readOnly = false;
        QVERIFY(SelectNode(*f.page, TTagKind::Tarif, 10));
        // When writable, the name is asked once and one copy is finished. The new tariff under
        // carrier 2 has both of tariff 10's zones.
        cards->DuplicateTariff();
        QCOMPARE(named, 1);
        QCOMPARE(backups, 1);
        const qint64 copy =
            f.Count(QStringLiteral("SELECT id AS v FROM dbx_tarif WHERE name = 'Standard Kopie' AND spedition_id = 2"));
        QVERIFY(copy > 11);
        QCOMPARE(f.Count(QStringLiteral("SELECT count(*) AS v FROM dbx_zone WHERE tarif_id = %1").arg(copy)), 2);
        // the tree is read again and shows the copy
        QVERIFY(FindNode(f.page->TreeView1, TTagKind::Tarif, qint32(copy)));
    }

    void priceCommands_workOnABarePage()
    {
        TPageFixture f;
        // A bare page has an empty price menu until the commands are installed, which add ten
        // actions starting with ElMenuItem18.
        QVERIFY(f.page->PopupMenu_Preis->actions().isEmpty());
        TPriceCommands &commands = InstallPriceCommands(f.query, *f.page);
        QCOMPARE(TPriceCommands::Of(*f.page), &commands);
        QCOMPARE(f.page->PopupMenu_Preis->actions().size(), 10);
        QCOMPARE(f.page->PopupMenu_Preis->actions().constFirst(), commands.ElMenuItem18);

        QVERIFY(SelectNode(*f.page, TTagKind::Zone, 100));
        // ElMenuItem36 stays off until the price list has a current row.
        QVERIFY(!commands.ElMenuItem36->isEnabled());
        f.page->PriceTable->SetCurrentRow(0);
        QVERIFY(commands.ElMenuItem36->isEnabled());
        int asked = 0;
        commands.WritingAllowed = [&] {
            ++asked;
            return true;
        };
        // Answers Yes to question 102; the writing check is asked once and both of zone 100's
        // prices are gone.
        TMessages::SetNextAnswers({true});
        commands.ElMenuItem36->trigger();
        QCOMPARE(asked, 1);
        QCOMPARE(TMessages::Texts(TMessages::Kind::Question), QStringList{UiText(102)});
        QCOMPARE(f.Count(QStringLiteral("SELECT count(*) AS v FROM dbx_preis WHERE zone_id = 100")), 0);
        // refilled through the page: empty, and the entries that need a row are off again
        QCOMPARE(f.page->PriceTable->RowCount(), 0);
        QVERIFY(!commands.ElMenuItem36->isEnabled());
    }
};

QTEST_MAIN(TestTariffPage)
#include "tst_tariffpage.moc"
