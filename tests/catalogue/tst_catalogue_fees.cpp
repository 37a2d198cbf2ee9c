// Fee lists of carriers, tariffs and zones: loading, the fee dialog and its unit rule,
// insert, update, delete and moving, on the fee page the three editors share.

#include "catalogue/dlg_fee.h"
#include "catalogue/feelist.h"
#include "foundation/globals.h"
#include "foundation/uitexts.h"
#include "ratedb/connection.h"
#include "ratedb/query.h"
#include "tests/support/catalogue_testsupport.h"
#include "tests/support/testdb.h"
#include "ui/amountedit.h"
#include "ui/dialogs.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace tarvio;
using namespace tarvio::test;

namespace {

// Zone 5 has three fees listed by sort (and by id where sorts are equal), zone 6 none.
const QString FeeSql = QStringLiteral(R"(
INSERT INTO dbx_zone_has_fee ( id, zone_id, name, amount, unit, basis, sort ) VALUES
    ( 1, 5, 'Maut', 1.5, 0, 2, 3 ), ( 2, 5, 'Zoll', 2, 1, 1, 1 ), ( 3, 5, 'Insel', 4, 0, 2, 7 ),
    ( 4, 9, 'fremd', 9, 0, 2, 20 );
)");

// A fee page on its own database, as an editor window binds it.
struct TFees {
    // Declared first so it is destroyed last, after the connection that holds the database file
    // inside it has closed.
    QTemporaryDir dir;
    TConnection db;
    // Needs db to be constructed first, which member order guarantees; the page runs every
    // statement through this query on the fixture's own connection.
    TQuery query{db};
    TFeePage page;
    TTreeList *list = nullptr;
    TDialogScript script;
    // Read through the OwnerID callback each time it is needed, so changing it between actions
    // redirects the next insert or load. The default 5 is the zone that FeeSql fills.
    qint32 owner = 5;

    // The level word chooses the table dbx_<level>_has_fee and its <level>_id column. The lambdas
    // capture this, so a TFees must stay where it was built and must not be copied or moved.
    explicit TFees(const QString &level = QStringLiteral("zone"), const QString &sql = FeeSql) : page(level)
    {
        // Creates a database in the temporary directory, seeded with sql, and opens it.
        db.open(CreateRateDatabase(dir, sql));
        list = page.ElTree_Fees;
        page.Query = [this] { return &query; };
        page.OwnerID = [this] { return owner; };
        // Every dialog the page opens is handed to the script instead of a user. The number the
        // script returns is taken as the dialog's result.
        SetDialogHandler([this](QDialog &d) { return script.Run(d); });
    }
    QStringList Names() { return ColumnTexts(list, 0); }
    // Reads the ID stored in each top-level row's tag, in the order the rows are listed.
    QList<qint32> Ids()
    {
        QList<qint32> ids;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            ids << TagOf(list->topLevelItem(i))->ID;
        return ids;
    }
    // Clears the old selection first so rows from an earlier call do not stay selected. The first
    // row number given becomes the current item, and every listed row is selected.
    void Select(std::initializer_list<int> rows)
    {
        list->clearSelection();
        for (int r : rows) {
            if (r == *rows.begin())
                list->setCurrentItem(list->topLevelItem(r));
            list->topLevelItem(r)->setSelected(true);
        }
    }
    // Each query in this file names its single result column v.
    qint64 Int(const QString &sql) { return ScalarInt(db, sql); }
};

} // namespace

// Each slot builds its own TFees, and with it a fresh database, so no rows carry over from one
// test to the next.
class TestCatalogueFees : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // German formatting is the default, so amounts are listed as "2,00" and "1.234,50".
        // cleanup restores the C locale so later tests are not affected.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Scripting collects the texts of errors and questions and supplies the answers that
        // SetNextAnswers queues.
        TMessages::StartScripting();
    }
    void cleanup()
    {
        TMessages::StopScripting();
        QLocale::setDefault(QLocale::c());
    }

    void load_listsByOrderOfApplication()
    {
        TFees f;
        f.page.Load();
        // Rows are listed by sort: Zoll 1, Maut 3, Insel 7. The fee of zone 9 is left out because
        // only the owner's fees are loaded.
        QCOMPARE(f.Names(), QStringList({"Zoll", "Maut", "Insel"}));
        QCOMPARE(ColumnTexts(f.list, 1), QStringList({"2,00", "1,50", "4,00"}));
        // A unit of 1 is shown as "%" and a unit of 0 as the currency. A basis of 1 is shown as
        // text 14 and a basis of 2 as text 60.
        QCOMPARE(ColumnTexts(f.list, 2), QStringList({"%", UnitCurrency, UnitCurrency}));
        QCOMPARE(ColumnTexts(f.list, 3), QStringList({UiText(14), UiText(60), UiText(60)}));
        QCOMPARE(f.Ids(), QList<qint32>({2, 1, 3}));
        QCOMPARE(TagOf(f.list->topLevelItem(0))->Kind, TTagKind::Fee);
        // After a load, no row is current or selected.
        QVERIFY(!f.list->currentItem());
        QVERIFY(f.list->selectedItems().isEmpty());
        QCOMPARE(f.list->headerItem()->text(0), UiText(55));
        QCOMPARE(f.list->headerItem()->text(3), UiText(58));
    }

    void load_wrongLevelWord_reportsAndLoadsNothing()
    {
        TFees f;
        f.page.Load();
        TStatementTrace trace(f.db);
        // "paket" is not one of the level words spedition, tarif or zone. The error is reported
        // before any statement runs, and the rows already listed stay.
        LoadFeeList(QStringLiteral("paket"), 5, f.query, f.list);
        QCOMPARE(TMessages::Texts(TMessages::Kind::Error), QStringList("Falscher Parameter / Wrong parameter!"));
        QVERIFY(trace.Statements().isEmpty());
        QCOMPARE(f.list->topLevelItemCount(), 3); // left as it was
    }

    // The three levels share one set of statements around their own table.
    void insert_defaults_storedAfterTheOwnersOtherFees_data()
    {
        QTest::addColumn<QString>("level");
        QTest::newRow("carrier") << QStringLiteral("spedition");
        QTest::newRow("tariff") << QStringLiteral("tarif");
        QTest::newRow("zone") << QStringLiteral("zone");
    }
    void insert_defaults_storedAfterTheOwnersOtherFees()
    {
        QFETCH(QString, level);
        const QString table = QStringLiteral("dbx_") + level + QStringLiteral("_has_fee");
        const QString owner = level + QStringLiteral("_id");
        // Owner 9 gets sorts 1 and 4, and owner 3, used first, gets none.
        TFees f(level, QStringLiteral("INSERT INTO %1 ( %2, name, sort ) VALUES ( 9, 'alt', 1 ), ( 9, 'alt', 4 );")
                           .arg(table, owner));
        f.owner = 3;
        // One script step for each of the two inserts. A step accepts only if the dialog opened
        // with an empty name and amount 0; otherwise it returns 0 (Rejected), and then no row
        // would be written.
        for (int i = 0; i < 2; ++i)
            f.script.Then([](QDialog &d) {
                auto &dialog = dynamic_cast<TDialogFee &>(d);
                return dialog.Name().isEmpty() && dialog.Amount() == 0 ? int(QDialog::Accepted) : 0;
            });
        f.page.ElPopupButton_InsertClick();
        f.page.ElPopupButton_InsertClick();
        // After the inserts the list shows owner 3's fees, which are only the two new rows.
        QCOMPARE(f.list->topLevelItemCount(), 2);
        // the first fee of an owner gets 1, every later one the next number
        TQuery q(f.db);
        q.setText(QStringLiteral("SELECT * FROM %1 WHERE %2 = 3 ORDER BY id").arg(table, owner));
        q.open();
        QList<int> sorts;
        while (!q.eof()) {
            QCOMPARE(q.fieldAsString(QStringLiteral("name")), QString());
            QCOMPARE(q.fieldAsDouble(QStringLiteral("amount")), 0.0);
            QCOMPARE(q.fieldAsInt(QStringLiteral("unit")), 0);
            // Defaults written: an empty name, amount 0, unit 0 (currency) and basis 2 (running
            // total).
            QCOMPARE(q.fieldAsInt(QStringLiteral("basis")), 2);
            sorts << q.fieldAsInt(QStringLiteral("sort"));
            q.next();
        }
        q.close();
        // The first fee gets sort 1 and the second gets 1 + 1 = 2.
        QCOMPARE(sorts, QList<int>({1, 2}));

        // an owner with fees: after the largest value it has, not after the count
        f.owner = 9;
        f.script.Then([](QDialog &) { return int(QDialog::Accepted); });
        f.page.ElPopupButton_InsertClick();
        // Owner 9 already has sorts 1 and 4, so the new fee gets 4 + 1 = 5. Counting the fees
        // would have given 2 + 1 = 3.
        QCOMPARE(f.Int(QStringLiteral("SELECT MAX(sort) AS v FROM %1 WHERE %2 = 9").arg(table, owner)), 5);
        // It has the largest sort, so it is listed last.
        QCOMPARE(f.Names().last(), QString());
    }

    void insert_textAndAmount_storedExactlyAndListedInTheUserLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("shown");
        // 1234.50 is expected in each locale's own grouping and decimal signs.
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("1,234.50");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("1.234,50");
    }
    void insert_textAndAmount_storedExactlyAndListedInTheUserLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, shown);
        QLocale::setDefault(locale);
        TFees f;
        f.owner = 6;
        const QString name = QStringLiteral("Fahrer's Zuschlag");
        f.script.Then([&](QDialog &d) {
            auto &dialog = dynamic_cast<TDialogFee &>(d);
            dialog.SetName(name);
            // Amounts carry four fixed decimals (2 reads back as 20000 further down), so 12345000
            // is 1234.50.
            dialog.SetAmount(12345000);
            dialog.SetUnitIndex(FeeUnitPercent);
            dialog.SetBasisIndex(FeeBasisGoodsValue);
            return int(QDialog::Accepted);
        });
        TStatementTrace trace(f.db);
        f.page.ElPopupButton_InsertClick();
        const QStringList inserts = trace.Starting(QStringLiteral("INSERT"));
        QCOMPARE(inserts.size(), 1);
        // The apostrophe is doubled inside the SQL literal. The amount is written with a dot and
        // two decimals whatever the locale, and is followed by unit 1 (percent) and basis 1 (goods
        // value).
        QVERIFY(inserts[0].contains(QStringLiteral("'Fahrer''s Zuschlag', '1234.50', '1', '1'")));
        QCOMPARE(ScalarText(f.db, QStringLiteral("SELECT name AS v FROM dbx_zone_has_fee WHERE zone_id = 6")), name);
        // Multiplying by 100 checks the stored amount exactly without comparing floating-point
        // values: 1234.50 × 100 = 123450.
        QCOMPARE(f.Int(QStringLiteral("SELECT amount * 100 AS v FROM dbx_zone_has_fee WHERE zone_id = 6")), 123450);
        QCOMPARE(f.Names(), QStringList(name));
        // Only the listed text follows the locale; the stored value does not.
        QCOMPARE(ColumnTexts(f.list, 1), QStringList(shown));
        QCOMPARE(ColumnTexts(f.list, 2), QStringList("%"));
        QCOMPARE(ColumnTexts(f.list, 3), QStringList(UiText(14)));
    }

    void insert_cancelled_writesNothing()
    {
        TFees f;
        f.page.Load();
        TStatementTrace trace(f.db);
        f.script.Then([](QDialog &d) {
            dynamic_cast<TDialogFee &>(d).SetName(QStringLiteral("nie"));
            return int(QDialog::Rejected);
        });
        f.page.ElPopupButton_InsertClick();
        // The dialog was shown once. Even though its name was changed, rejecting it runs no
        // statement and leaves the list as it was.
        QCOMPARE(f.script.Shown(), 1);
        QVERIFY(trace.Statements().isEmpty());
        QCOMPARE(f.list->topLevelItemCount(), 3);
    }

    void update_opensWithTheStoredValuesAndUpdatesTheRowInPlace()
    {
        TFees f;
        f.page.Load();
        f.Select({0}); // "Zoll": 2 % of the goods value
        QTreeWidgetItem *row = f.list->topLevelItem(0);
        QString name;
        Fixed4 amount = -1;
        int unit = -1, basis = -1;
        bool basisShown = false;
        f.script.Then([&](QDialog &d) {
            auto &dialog = dynamic_cast<TDialogFee &>(d);
            name = dialog.Name();
            amount = dialog.Amount();
            unit = dialog.UnitIndex();
            basis = dialog.BasisIndex();
            // The basis row is visible and enabled because the stored unit is a percentage.
            basisShown = !dialog.ElComboBox_Basis->isHidden() && dialog.ElComboBox_Basis->isEnabled() &&
                         !dialog.LabelBasis->isHidden();
            dialog.SetName(QStringLiteral("Zoll & Steuer"));
            dialog.SetAmount(25000);
            // Sets the combo directly; BasisIndex reads back the same combo.
            dialog.ElComboBox_Basis->setCurrentIndex(FeeBasisListPrice);
            return int(QDialog::Accepted);
        });
        TStatementTrace trace(f.db);
        f.page.ElPopupButton_UpdateClick();
        QCOMPARE(name, QStringLiteral("Zoll"));
        QCOMPARE(amount, Fixed4(20000));
        QCOMPARE(unit, int(FeeUnitPercent));
        QCOMPARE(basis, int(FeeBasisGoodsValue));
        QVERIFY(basisShown);

        // One UPDATE keyed by id writes all four fields again. Basis 0 (list price) is listed as
        // text 59.
        QCOMPARE(trace.Starting(QStringLiteral("UPDATE")),
                 QStringList("UPDATE dbx_zone_has_fee SET name = 'Zoll & Steuer', amount = '2.50', unit = '1', "
                             "basis = '0' WHERE id = '2';"));
        // No reload follows the update: the same item object stays at row 0 and only its texts are
        // rewritten.
        QVERIFY(trace.Starting(QStringLiteral("SELECT id, name")).isEmpty()); // no reload
        QCOMPARE(f.list->topLevelItem(0), row);
        QCOMPARE(row->text(0), QStringLiteral("Zoll & Steuer"));
        QCOMPARE(row->text(1), QStringLiteral("2,50"));
        QCOMPARE(row->text(2), QStringLiteral("%"));
        QCOMPARE(row->text(3), UiText(59));
    }

    void update_unusualStoredCodes_keepTheirMeaning()
    {
        // any unit but 0 is a percentage, any basis but 0 and 1 the running total
        TFees f(QStringLiteral("zone"), QStringLiteral("INSERT INTO dbx_zone_has_fee ( id, zone_id, name, amount, unit, "
                                                       "basis, sort ) VALUES ( 1, 5, 'alt', 3, 2, 9, 1 );"));
        f.page.Load();
        QCOMPARE(ColumnTexts(f.list, 2), QStringList("%"));
        // Unit 2 is listed as "%" and basis 9 as the running total, text 60.
        QCOMPARE(ColumnTexts(f.list, 3), QStringList(UiText(60)));
        f.Select({0});
        int unit = -1, basis = -1;
        f.script.Then([&](QDialog &d) {
            auto &dialog = dynamic_cast<TDialogFee &>(d);
            unit = dialog.UnitIndex();
            basis = dialog.BasisIndex();
            return int(QDialog::Accepted);
        });
        f.page.ElPopupButton_UpdateClick();
        QCOMPARE(unit, int(FeeUnitPercent));
        QCOMPARE(basis, int(FeeBasisRunningTotal));
        // Accepting without a change writes the normalised codes: unit 1 and basis 2.
        QCOMPARE(f.Int(QStringLiteral("SELECT unit AS v FROM dbx_zone_has_fee WHERE id = 1")), 1);
        QCOMPARE(f.Int(QStringLiteral("SELECT basis AS v FROM dbx_zone_has_fee WHERE id = 1")), 2);
    }

    void update_withoutSelection_opensNothing()
    {
        TFees f;
        f.page.Load();
        // With nothing selected, UpdateFee returns false and no dialog is shown.
        QVERIFY(!UpdateFee(nullptr, f.query, QStringLiteral("zone"), f.list));
        QCOMPARE(f.script.Shown(), 0);
    }

    void delete_asksThenDeletesEverySelectedFee()
    {
        // A fourth fee (id 5, sort 9) makes the list Zoll, Maut, Insel, vierte. Rows 0, 1 and 3
        // are ids 2, 1 and 5.
        TFees f(QStringLiteral("zone"), FeeSql + QStringLiteral("INSERT INTO dbx_zone_has_fee ( id, zone_id, name, sort ) "
                                                                "VALUES ( 5, 5, 'vierte', 9 );"));
        f.page.Load();
        f.Select({0, 1, 3});
        {
            TStatementTrace trace(f.db);
            // Answering no runs no DELETE and keeps all four rows.
            TMessages::SetNextAnswers({false});
            f.page.ElPopupButton_DeleteClick();
            QVERIFY(trace.Starting(QStringLiteral("DELETE")).isEmpty());
            QCOMPARE(f.list->topLevelItemCount(), 4);
        }
        TStatementTrace trace(f.db);
        TMessages::SetNextAnswers({true});
        f.page.ElPopupButton_DeleteClick();
        // One question per click, for all selected rows together: the first click was answered no
        // and the second yes.
        QCOMPARE(TMessages::Texts(TMessages::Kind::Question), QStringList({UiText(97), UiText(97)}));
        // One DELETE per selected fee, in list order, keyed by id. Fees of zone 9 are untouched.
        QCOMPARE(trace.Starting(QStringLiteral("DELETE")),
                 QStringList({"DELETE FROM dbx_zone_has_fee WHERE id = '2';",
                              "DELETE FROM dbx_zone_has_fee WHERE id = '1';",
                              "DELETE FROM dbx_zone_has_fee WHERE id = '5';"}));
        QCOMPARE(f.Names(), QStringList("Insel"));
        QCOMPARE(f.Int(QStringLiteral("SELECT COUNT(*) AS v FROM dbx_zone_has_fee WHERE zone_id = 5")), 1);
        QCOMPARE(f.Int(QStringLiteral("SELECT COUNT(*) AS v FROM dbx_zone_has_fee WHERE zone_id = 9")), 1);
    }

    void move_swapsTheStoredValuesAndKeepsTheFeeSelected()
    {
        TFees f;
        f.page.Load(); // Zoll (sort 1), Maut (3), Insel (7)
        f.Select({0});
        // Down swaps the sort values of Zoll and the row below it: Zoll 1 ↔ Maut 3. The values are
        // swapped, not renumbered.
        f.page.ElPopupButton_DownClick();
        QCOMPARE(f.Names(), QStringList({"Maut", "Zoll", "Insel"}));
        QCOMPARE(f.Int(QStringLiteral("SELECT sort AS v FROM dbx_zone_has_fee WHERE id = 2")), 3);
        QCOMPARE(f.Int(QStringLiteral("SELECT sort AS v FROM dbx_zone_has_fee WHERE id = 1")), 1);
        // The moved fee, found by its ID, stays current and selected, so a second press moves it
        // again.
        QCOMPARE(TagOf(f.list->currentItem())->ID, 2);
        QVERIFY(f.list->currentItem()->isSelected());
        // pressed again, the same fee moves on
        f.page.ElPopupButton_DownClick();
        QCOMPARE(f.Names(), QStringList({"Maut", "Insel", "Zoll"}));
        // two moves the other way restore the order and the values
        f.page.ElPopupButton_UpClick();
        f.page.ElPopupButton_UpClick();
        QCOMPARE(f.Names(), QStringList({"Zoll", "Maut", "Insel"}));
        // After two moves down and two up, every fee has its original sort again.
        for (auto [id, sort] : {std::pair{2, 1}, std::pair{1, 3}, std::pair{3, 7}})
            QCOMPARE(f.Int(QStringLiteral("SELECT sort AS v FROM dbx_zone_has_fee WHERE id = %1").arg(id)), sort);
    }

    void move_pastTheEnds_changesNothing_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        QTest::newRow("first row up") << 0 << true;
        QTest::newRow("last row down") << 2 << false;
        // -1 stands for no selection at all.
        QTest::newRow("nothing selected, up") << -1 << true;
    }
    void move_pastTheEnds_changesNothing()
    {
        QFETCH(int, row);
        QFETCH(bool, up);
        TFees f;
        f.page.Load();
        if (row >= 0)
            f.Select({row});
        TStatementTrace trace(f.db);
        // Owner id 5 is passed directly. A move that cannot happen returns false before any
        // statement runs.
        const bool moved = up ? MoveFeeUp(f.query, QStringLiteral("zone"), f.list, 5)
                              : MoveFeeDown(f.query, QStringLiteral("zone"), f.list, 5);
        QVERIFY(!moved);
        QVERIFY(trace.Statements().isEmpty());
        QCOMPARE(f.Names(), QStringList({"Zoll", "Maut", "Insel"}));
    }

    void move_failing_isRolledBackSilently()
    {
        // the second of the two updates fails: the first must not stay
        TFees f(QStringLiteral("zone"),
                FeeSql + QStringLiteral("CREATE TRIGGER no_move BEFORE UPDATE OF sort ON dbx_zone_has_fee "
                                        "WHEN OLD.id = 1 BEGIN SELECT RAISE(ABORT, 'locked'); END;"));
        f.page.Load();
        f.Select({0});
        QTreeWidgetItem *row = f.list->topLevelItem(0);
        // The failure is not reported: nothing is logged, and MoveFeeDown only returns false.
        QVERIFY(!MoveFeeDown(f.query, QStringLiteral("zone"), f.list, 5));
        QVERIFY(TMessages::Log().isEmpty());
        // Both sorts are unchanged, Zoll 1 and Maut 3, so the first update was rolled back and no
        // transaction stays open.
        QCOMPARE(f.Int(QStringLiteral("SELECT sort AS v FROM dbx_zone_has_fee WHERE id = 2")), 1);
        QCOMPARE(f.Int(QStringLiteral("SELECT sort AS v FROM dbx_zone_has_fee WHERE id = 1")), 3);
        QVERIFY(!f.db.inTransaction());
        // The list is not reloaded: the same item stays at row 0.
        QCOMPARE(f.list->topLevelItem(0), row); // not reloaded
    }

    void page_enablesEditAndDeleteOnlyForARow()
    {
        TFees f;
        f.page.Load();
        auto states = [&f] {
            return QList<bool>({f.page.ElPopupButton_Update->isEnabled(), f.page.ElPopupButton_Delete->isEnabled(),
                                f.page.ElMenuItem_FeeUpdate->isEnabled(), f.page.ElMenuItem_FeeDelete->isEnabled()});
        };
        // Without a row, Update and Delete are disabled, both the buttons and the menu items.
        QCOMPARE(states(), QList<bool>({false, false, false, false}));
        QVERIFY(f.page.ElPopupButton_Insert->isEnabled() && f.page.ElMenuItem_FeeInsert->isEnabled());
        // Insert, Up and Down stay enabled without a selection; a move with nothing selected does
        // nothing.
        QVERIFY(f.page.ElPopupButton_Up->isEnabled() && f.page.ElPopupButton_Down->isEnabled());
        f.Select({1});
        QCOMPARE(states(), QList<bool>({true, true, true, true}));
        // Load clears the selection, so Update and Delete are disabled again.
        f.page.Load();
        QCOMPARE(states(), QList<bool>({false, false, false, false}));
        QCOMPARE(f.page.ElPopupButton_Insert->toolTip(), DialogItemText(61));
        QCOMPARE(f.page.ElPopupButton_Delete->toolTip(), UiText(63));
        // The menu has insert, update, a separator and delete; the separator is the third entry.
        QCOMPARE(f.page.PopupMenu_Fee->actions().size(), 4);
        QVERIFY(f.page.PopupMenu_Fee->actions()[2]->isSeparator());
    }

    void dialog_startsAsAnEmptySumOfMoney()
    {
        TDialogFee dialog;
        QCOMPARE(dialog.windowTitle(), DialogTitle(55));
        QVERIFY(dialog.Name().isEmpty());
        QCOMPARE(dialog.Amount(), Fixed4(0));
        QCOMPARE(dialog.ElComboBox_Unit->count(), 2);
        QCOMPARE(dialog.ElComboBox_Unit->itemText(0), UnitCurrency);
        QCOMPARE(dialog.ElComboBox_Unit->itemText(1), QStringLiteral("%"));
        QCOMPARE(dialog.UnitIndex(), int(FeeUnitCurrency));
        // The dialog starts as a sum of money, with the basis fixed at running total and its row
        // hidden and disabled.
        QCOMPARE(dialog.BasisIndex(), int(FeeBasisRunningTotal));
        QVERIFY(dialog.ElComboBox_Basis->isHidden() && !dialog.ElComboBox_Basis->isEnabled());
        QVERIFY(dialog.LabelBasis->isHidden() && !dialog.LabelBasis->isEnabled());
        QStringList names;
        for (int i = 0; i < dialog.ElComboBox_Name->count(); ++i)
            names << dialog.ElComboBox_Name->itemText(i);
        // The name combo offers four preset texts.
        QCOMPARE(names, QStringList({UiText(104), UiText(105), UiText(106), UiText(107)}));
        dialog.SetName(QString(120, u'x'));
        // A 120-character name is cut to 100.
        QCOMPARE(dialog.Name().size(), 100);
        dialog.SetAmount(-5 * Fixed4Scale);
        // A negative amount is not kept: -5 reads back as 0.
        QCOMPARE(dialog.Amount(), Fixed4(0)); // no sign
    }

    void dialog_unitRule_showsTheBasisForPercentagesOnly()
    {
        TDialogFee dialog;
        // Switching to a percentage shows and enables the basis row and sets it to list price.
        dialog.ElComboBox_Unit->setCurrentIndex(FeeUnitPercent);
        QCOMPARE(dialog.BasisIndex(), int(FeeBasisListPrice));
        QVERIFY(!dialog.ElComboBox_Basis->isHidden() && dialog.ElComboBox_Basis->isEnabled());
        QVERIFY(!dialog.LabelBasis->isHidden() && dialog.LabelBasis->isEnabled());
        dialog.ElComboBox_Basis->setCurrentIndex(FeeBasisGoodsValue);

        // Going back to a sum of money forces running total and hides the row again.
        dialog.ElComboBox_Unit->setCurrentIndex(FeeUnitCurrency);
        QCOMPARE(dialog.BasisIndex(), int(FeeBasisRunningTotal));
        QVERIFY(dialog.ElComboBox_Basis->isHidden() && !dialog.ElComboBox_Basis->isEnabled());
        QVERIFY(dialog.LabelBasis->isHidden());

        dialog.ElComboBox_Unit->setCurrentIndex(FeeUnitPercent);
        // The goods-value choice is not remembered: a percentage starts again from list price.
        QCOMPARE(dialog.BasisIndex(), int(FeeBasisListPrice));
    }

    // The dialog keeps no empty band above its buttons while the basis row is hidden:
    // it grows by the row for a percentage and shrinks back for a sum of money.
    void dialog_sizeFollowsTheBasisRow()
    {
        TDialogFee dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Activates the layout and processes pending events, so the height reflects the last unit
        // change before it is read.
        auto settled = [&dialog] {
            dialog.layout()->activate();
            QCoreApplication::processEvents();
            return dialog.height();
        };
        const int money = settled();
        // the pricing rules stand below amount and basis: the last block above the buttons
        auto gapAboveButtons = [&dialog] {
            const QWidget *last = dialog.GroupRules;
            // The distance from the bottom of the rules group to the top of the first button.
            return dialog.ElPopupButton1->y() - (last->y() + last->height());
        };
        const int moneyGap = gapAboveButtons();
        // below the rules only the separator and the usual spacing
        QVERIFY2(moneyGap < dialog.ElComboBox_Basis->sizeHint().height(), qPrintable(QString::number(moneyGap)));

        dialog.ElComboBox_Unit->setCurrentIndex(FeeUnitPercent);
        const int percent = settled();
        const int row = dialog.ElComboBox_Basis->sizeHint().height() + dialog.LabelBasis->sizeHint().height();
        // Growing by at least the combo plus its label shows that the basis row takes space only
        // while it is shown.
        QVERIFY2(percent >= money + row, qPrintable(QStringLiteral("%1 -> %2").arg(money).arg(percent)));
        QVERIFY(dialog.ElComboBox_Basis->geometry().bottom() < dialog.ElPopupButton1->y());

        dialog.ElComboBox_Unit->setCurrentIndex(FeeUnitCurrency);
        // Back on a sum of money, both the height and the gap return to their starting values.
        QCOMPARE(settled(), money);
        QCOMPARE(gapAboveButtons(), moneyGap);
    }
};

// QTEST_MAIN creates the application and runs every private slot, calling init before each test
// and cleanup after it. The .moc include is needed because the Q_OBJECT class is defined in this
// .cpp file.
QTEST_MAIN(TestCatalogueFees)
#include "tst_catalogue_fees.moc"
