// The pricing rules in the tariff, zone and fee editors: loaded from the record, written
// back with the editors' own statements only when they changed, dates that must be real
// or empty, and labels with Alt letters and the database's units.

#include "catalogue/dlg_fee.h"
#include "catalogue/feelist.h"
#include "catalogue/tarif.h"
#include "catalogue/tariffpage.h"
#include "catalogue/zone.h"
#include "catalogue/zonechart.h"
#include "foundation/globals.h"
#include "foundation/uitexts.h"
#include "tests/shell/guifixture.h"
#include "tests/support/statementtrace.h"
#include "tests/support/catalogue_testsupport.h"
#include "ui/amountedit.h"
#include "ui/messages.h"
#include "ui/ruledateedit.h"
#include "ui/treelist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QtTest>
#include <QtCharts/QLineSeries>

using namespace tarvio;
using namespace tarvio::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Seed rows for every test that starts a TPage. Carrier 1 owns tariff 10, and tariff 10 owns zone
// 100. The zone has two price steps, 5 kg at 4.5 and 10 kg at 6, and one fee row. The tariff
// insert sets none of the rule columns, so the tariff's rules load as defaults. The fee row's
// charge_per, min_amount and valid_to are the values the fee test expects to read back.
const QString CatalogueSql = QStringLiteral(R"(
INSERT INTO dbx_country ( id, name ) VALUES ( 1, 'Deutschland' );
INSERT INTO dbx_spedition ( id, name ) VALUES ( 1, 'Nordfracht' );
INSERT INTO dbx_tarif ( id, spedition_id, name, volumengewicht ) VALUES ( 10, 1, 'Paket', 'L*B*H/6000' );
INSERT INTO dbx_zone ( id, tarif_id, name, laufzeit ) VALUES ( 100, 10, 'Inland', '1 Tag' );
INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( 100, 5, 4.5 ), ( 100, 10, 6 );
INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES ( 100, 1 );
INSERT INTO dbx_zone_has_fee ( zone_id, name, amount, unit, basis, sort, charge_per, min_amount, valid_to )
    VALUES ( 100, 'Maut', 0.5, 0, 2, 1, 2, 1.5, '2026-06-30' );
)");

// Starts the main window on CatalogueSql and keeps its tariff page. It also installs a dialog
// script, so callbacks queued with Then receive the modal dialogs as they open and return each
// dialog's result code.
struct TPage {
    TGuiFixture fixture;
    TForm1 *window = nullptr;
    TTariffPage *page = nullptr;
    TDialogScript script;

    // The fixture is built from the SQL in the member initialiser. It must be started before the
    // page pointer exists, and the script is installed only after the window is up.
    TPage() : fixture(CatalogueSql)
    {
        window = &fixture.Start();
        page = window->TariffPage;
        script.Install();
    }
    // Direct SQL and statement tracing both go through the window's own connection, so they see
    // what the editors wrote.
    TConnection &Db() { return window->ZConnection1; }
    // The tests join a record's columns with '|' in SQL, so one string comparison checks the whole
    // stored row.
    QString Row(const QString &sql) { return ScalarText(Db(), sql); }
};

} // namespace

class TestCatalogueRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The German locale makes "1.7.2026" a valid typed date and formats decimals with a comma, as
    // the continuation label test expects. Message scripting lets the tests read error texts
    // through TMessages::Texts.
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TMessages::StartScripting();
    }
    // The C locale is restored so that the next test does not inherit the German formats.
    void cleanup()
    {
        TMessages::StopScripting();
        QLocale::setDefault(QLocale::c());
    }

    // Opens tariff 10's editor and records its rules before changing anything. It then sets every
    // rule field, presses OK and compares the stored row. A second, rejected opening checks that
    // the editor loads the stored values back.
    void tariffEditor_loadsAndWritesEveryRule()
    {
        TPage p;
        QVERIFY(SelectNode(*p.page, TTagKind::Tarif, 10));
        TTarifRules loaded;
        p.script.Then([&](QDialog &d) {
            auto &w = dynamic_cast<TFormTarif &>(d);
            loaded = w.Rules();
            w.ComboPricing->setCurrentIndex(PricingEachPiece);
            w.EditRoundUp->setValueFromDouble(0.5);
            w.CheckPricePerWeight->setChecked(true);
            w.EditMaxPieceWeight->setValueFromDouble(31.5);
            w.EditMaxLength->setValueFromDouble(120);
            w.EditMaxGirth->setValueFromDouble(300);
            w.EditValidFrom->setText(QStringLiteral("1.7.2026"));
            w.EditValidTo->setText(QString());
            return PressOK(w);
        });
        p.page->EditTarif(TEditAction::Update, *TagOf(p.page->TreeView1->currentItem()));
        // The loaded rules equal the defaults because the seed insert fills no rule column.
        QCOMPARE(loaded, TTarifRules());
        // The typed "1.7.2026" is stored as "2026-07-01". The lengths read back as "120.0" and
        // "300.0", so they are stored as reals. The cleared valid-to field leaves the string
        // ending in a bare '|'.
        QCOMPARE(p.Row(QStringLiteral("SELECT pricing || '|' || round_up || '|' || price_per_weight || '|' || "
                                      "max_piece_weight || '|' || max_length || '|' || max_girth || '|' || valid_from "
                                      "|| '|' || valid_to AS v FROM dbx_tarif WHERE id = 10")),
                 QStringLiteral("2|0.5|1|31.5|120.0|300.0|2026-07-01|"));

        // opened again, the editor shows what was stored
        TTarifRules again;
        // Rejecting this dialog only reads the rules, so no second write can disturb the row just
        // checked.
        p.script.Then([&](QDialog &d) {
            again = dynamic_cast<TFormTarif &>(d).Rules();
            return int(QDialog::Rejected);
        });
        p.page->EditTarif(TEditAction::Update, *TagOf(p.page->TreeView1->currentItem()));
        QCOMPARE(again.pricing, int(PricingEachPiece));
        QCOMPARE(again.roundUp, 0.5);
        QCOMPARE(again.maxGirth, 300.0);
        QCOMPARE(again.validFrom, QDate(2026, 7, 1));
        // An emptied valid-to field comes back as an invalid QDate, which means the rule has no
        // end date.
        QVERIFY(!again.validTo.isValid());
    }

    // Only the name is changed. Exactly one UPDATE must follow, and it must not name the pricing
    // column, so rule columns stay out of the statement when they were not touched.
    void unchangedRules_areNotWritten()
    {
        TPage p;
        QVERIFY(SelectNode(*p.page, TTagKind::Tarif, 10));
        p.script.Then([&](QDialog &d) {
            auto &w = dynamic_cast<TFormTarif &>(d);
            w.Bezeichnung->setText(QStringLiteral("Paket neu"));
            return PressOK(w);
        });
        // The trace starts after the node is selected, so only statements from this edit are
        // counted.
        TStatementTrace trace(p.Db());
        p.page->EditTarif(TEditAction::Update, *TagOf(p.page->TreeView1->currentItem()));
        QCOMPARE(trace.Starting(QStringLiteral("UPDATE")).size(), 1);
        QVERIFY(!trace.Starting(QStringLiteral("UPDATE")).first().contains(QStringLiteral("pricing")));
    }

    // Each row gives the text typed into the fee dialog's valid-to field, whether OK may close the
    // dialog, and the date Rules() should then report. Blank text or whitespace means "open". Both
    // the German d.m.yyyy form and the ISO stored form are accepted. Impossible days, a 13th month
    // and partial input are refused.
    void dateFields_acceptOnlyRealDatesOrNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QDate>("date");
        QTest::newRow("empty: open") << QString() << true << QDate();
        QTest::newRow("blanks: open") << QStringLiteral("  ") << true << QDate();
        QTest::newRow("German short form") << QStringLiteral("31.12.2026") << true << QDate(2026, 12, 31);
        QTest::newRow("without leading zeros") << QStringLiteral("1.7.2026") << true << QDate(2026, 7, 1);
        QTest::newRow("as stored") << QStringLiteral("2026-02-28") << true << QDate(2026, 2, 28);
        QTest::newRow("leap day") << QStringLiteral("29.02.2028") << true << QDate(2028, 2, 29);
        QTest::newRow("no leap day") << QStringLiteral("29.02.2027") << false << QDate();
        QTest::newRow("31 February") << QStringLiteral("31.02.2026") << false << QDate();
        QTest::newRow("month 13") << QStringLiteral("2026-13-01") << false << QDate();
        QTest::newRow("half typed") << QStringLiteral("12.05.") << false << QDate();
    }

    // A name is set so that a date is the only thing that can stop OK.
    void dateFields_acceptOnlyRealDatesOrNothing()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QDate, date);
        TDialogFee dialog;
        dialog.SetName(QStringLiteral("Treibstoff"));
        dialog.EditValidTo->setText(typed);
        // The result is reset to 0 before the click, so result() is Accepted only if the click
        // itself accepted the dialog.
        dialog.setResult(0);
        dialog.ElPopupButton1->click();
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        QCOMPARE(dialog.Rules().validTo, date);
        const QStringList errors = TMessages::Texts(TMessages::Kind::Error);
        // A refused date gives exactly one error and an accepted date none, so a refusal never
        // produces a second message.
        QCOMPARE(errors.size(), accepted ? 0 : 1);
        if (!accepted) {
            // the message quotes the text and shows the form the field wants
            QVERIFY2(errors.first().contains(typed.trimmed()), qPrintable(errors.first()));
            QVERIFY(errors.first().contains(QStringLiteral("31.12.2026")));
        }
    }

    // Letters are dropped as they are typed, so "morgen" leaves the field empty. The digits typed
    // after it parse in the German form, and storedText() gives the ISO form that is written to
    // the database.
    void dateField_refusesLettersWhileTyping()
    {
        TRuleDateEdit edit;
        edit.show();
        QTest::keyClicks(&edit, QStringLiteral("morgen"));
        QCOMPARE(edit.text(), QString());
        QTest::keyClicks(&edit, QStringLiteral("1.7.2026"));
        QCOMPARE(edit.date(), QDate(2026, 7, 1));
        QCOMPARE(edit.storedText(), std::optional<QString>(QStringLiteral("2026-07-01")));
    }

    // In zone 100's editor the rules group must be visible. The two continuation fields must show
    // the database's units, and the minimum price and continuation values must reach dbx_zone.
    void zoneEditor_writesMinimumAndContinuation()
    {
        TPage p;
        QVERIFY(SelectNode(*p.page, TTagKind::Zone, 100));
        QString continuation;
        bool shown = false;
        p.script.Then([&](QDialog &d) {
            auto &w = dynamic_cast<TFormZone &>(d);
            shown = !w.GroupRules->isHidden();
            // The two suffixes are captured joined by '|', so a single comparison checks both.
            continuation = w.EditExtraWeight->suffix() + u'|' + w.EditExtraPrice->suffix();
            w.EditMinPrice->setValueFromDouble(8);
            w.EditExtraWeight->setValueFromDouble(100);
            w.EditExtraPrice->setValueFromDouble(12);
            return PressOK(w);
        });
        p.page->EditZone(TEditAction::Update, *TagOf(p.page->TreeView1->currentItem()));
        QVERIFY(shown);
        // the database's own units beside the figures
        QCOMPARE(continuation, u' ' + UnitWeight + u'|' + u' ' + UnitCurrency);
        // The values read back as "8.0", "100.0" and "12.0", so the zone columns hold reals.
        QCOMPARE(p.Row(QStringLiteral("SELECT min_price || '|' || extra_weight || '|' || extra_price AS v FROM dbx_zone "
                                      "WHERE id = 100")),
                 QStringLiteral("8.0|100.0|12.0"));
    }

    // The zone editor's callback switches to the fee tab, selects the only fee and queues a
    // callback for the fee dialog. It then opens that dialog from inside the zone editor. The zone
    // editor is rejected afterwards, yet the fee row changes, so the fee dialog's OK stores the
    // fee by itself.
    void feeDialog_loadsAndWritesItsRules()
    {
        TPage p;
        QVERIFY(SelectNode(*p.page, TTagKind::Zone, 100));
        TFeeRules loaded;
        p.script.Then([&](QDialog &d) {
            auto &w = dynamic_cast<TFormZone &>(d);
            w.ElPageControl1->setCurrentIndex(1);
            w.ElTree_Fees->setCurrentItem(w.ElTree_Fees->topLevelItem(0));
            TFeePage *fees = w.ElTabSheet2;
            // This callback must be queued before the update handler runs, because the fee dialog
            // opens modally inside that call.
            p.script.Then([&](QDialog &f) {
                auto &fee = dynamic_cast<TDialogFee &>(f);
                loaded = fee.Rules();
                fee.ComboChargePer->setCurrentIndex(ChargePerPiece);
                fee.EditMaxAmount->setValueFromDouble(20);
                fee.EditValidFrom->setText(QStringLiteral("01.01.2026"));
                fee.setResult(0);
                fee.ElPopupButton1->click();
                // The fee dialog's result after its own OK click is returned as the dialog's
                // answer.
                return fee.result();
            });
            fees->ElPopupButton_UpdateClick();
            return int(QDialog::Rejected);
        });
        p.page->EditZone(TEditAction::Update, *TagOf(p.page->TreeView1->currentItem()), 1);
        // These loaded values are the ones in the seed fee row.
        QCOMPARE(loaded.chargePer, int(ChargePerWeight));
        QCOMPARE(loaded.minAmount, 1.5);
        QCOMPARE(loaded.validTo, QDate(2026, 6, 30));
        // The new charge mode and maximum are stored, and valid_from is stored in ISO form.
        // valid_to is unchanged from the seed because the fee dialog did not touch it.
        QCOMPARE(p.Row(QStringLiteral("SELECT charge_per || '|' || min_amount || '|' || max_amount || '|' || "
                                      "valid_from || '|' || valid_to AS v FROM dbx_zone_has_fee")),
                 QStringLiteral("1|1.5|20.0|2026-01-01|2026-06-30"));
    }

    // With a percentage unit the charge-per combo is disabled and Rules() reports ChargeOnce, even
    // though the combo still holds ChargePerWeight. Switching back to a currency unit enables the
    // combo again.
    void feeDialog_percentageIsNotMultiplied()
    {
        TDialogFee dialog;
        dialog.ComboChargePer->setCurrentIndex(ChargePerWeight);
        dialog.ElComboBox_Unit->setCurrentIndex(FeeUnitPercent);
        QVERIFY(!dialog.ComboChargePer->isEnabled());
        QCOMPARE(dialog.Rules().chargePer, int(ChargeOnce));
        dialog.ElComboBox_Unit->setCurrentIndex(FeeUnitCurrency);
        QVERIFY(dialog.ComboChargePer->isEnabled());
    }

    // SetRulesAvailable(false) must hide and disable the rules group in all three editors.
    void oldFile_hidesTheRulesAndWritesNone()
    {
        TFormTarif tariff;
        TFormZone zone;
        TDialogFee fee;
        tariff.SetRulesAvailable(false);
        zone.SetRulesAvailable(false);
        fee.SetRulesAvailable(false);
        for (QGroupBox *box : {tariff.GroupRules, zone.GroupRules, fee.GroupRules}) {
            QVERIFY(box->isHidden());
            QVERIFY(!box->isEnabled());
        }
        // a date left behind in a hidden field does not hold the window
        fee.EditValidFrom->setText(QStringLiteral("kein Datum"));
        fee.setResult(0);
        fee.ElPopupButton1->click();
        QCOMPARE(fee.result(), int(QDialog::Accepted));
    }

    // Sets a continuation of 5 kg for 1.25 directly in the database before the zone is selected,
    // so the page reads it when it loads the zone. The label and the chart must both show it.
    void overview_showsTheContinuationBelowThePricesAndInTheChart()
    {
        TPage p;
        p.Db().exec(QStringLiteral("UPDATE dbx_zone SET extra_weight = 5, extra_price = 1.25 WHERE id = 100"));
        QVERIFY(SelectNode(*p.page, TTagKind::Zone, 100));
        p.page->UpdatePriceList(-1);
        QVERIFY(!p.page->LabelContinuation->isHidden());
        // With the German default locale the figures read "5,00" and "1,25", followed by the
        // units, and are inserted into text 730.
        QCOMPARE(p.page->LabelContinuation->text(), FillTemplate(UiText(730), QStringList{u"5,00 "_qs + UnitWeight,
                                                                                           u"1,25 "_qs + UnitCurrency}));
        // three dashed steps after the last one (10 kg at 6.00)
        p.page->RefreshZoneChart();
        const QList<QPointF> beyond = p.page->ZoneChart->ContinuedLine->points();
        // Starting from 10 kg at 6, three 5 kg steps each add 1.25: 15 kg at 7.25, 20 kg at 8.5
        // and 25 kg at 9.75. The series holds 9 points in all.
        QCOMPARE(beyond.size(), 9);
        QCOMPARE(beyond.first(), QPointF(10, 6));
        QCOMPARE(beyond.last(), QPointF(25, 9.75));

        // a zone that ends at its largest step shows neither
        p.Db().exec(QStringLiteral("UPDATE dbx_zone SET extra_weight = 0 WHERE id = 100"));
        p.page->UpdatePriceList(-1);
        p.page->RefreshZoneChart();
        QVERIFY(p.page->LabelContinuation->isHidden());
        QVERIFY(p.page->ZoneChart->ContinuedLine->points().isEmpty());
    }

    // Each row starts the program in one language, so labels and Alt letters are checked for each
    // translation.
    void ruleLabels_eachHaveTheirOwnAltLetter_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("de") << QStringLiteral("de_DE");
        QTest::newRow("en") << QStringLiteral("en_US");
        QTest::newRow("fr") << QStringLiteral("fr_FR");
    }

    void ruleLabels_eachHaveTheirOwnAltLetter()
    {
        QFETCH(QString, language);
        TGuiFixture fixture(QString(), true);
        // The language is chosen with the -L argument followed by its code, for example "-Lde_DE".
        TForm1 &window = fixture.Start({QStringLiteral("-L") + language});
        Q_UNUSED(window);
        TFormTarif tariff;
        TFormZone zone;
        TDialogFee fee;
        // In each editor's rules group, every label with a buddy must carry an Alt letter that no
        // other label in that group uses.
        for (QGroupBox *rules : {tariff.GroupRules, zone.GroupRules, fee.GroupRules}) {
            QString letters;
            const auto labels = rules->findChildren<QLabel *>();
            for (const QLabel *label : labels) {
                if (!label->buddy())
                    continue;
                // every rule field is reached with Alt and its own letter
                const QChar letter = MnemonicOf(label->text());
                QVERIFY2(!letter.isNull(), qPrintable(label->text()));
                // Letters are compared in lower case, because Alt+A and Alt+a are the same key.
                QVERIFY2(!letters.contains(letter.toLower()), qPrintable(label->text()));
                letters += letter.toLower();
            }
            // At least two labelled fields are required, so a group whose labels lost their
            // buddies cannot pass with an empty letter list.
            QVERIFY(letters.size() >= 2);
        }
        // The price-per-weight checkbox has no buddy label, so its own text must carry an Alt
        // letter and name the weight unit.
        const QChar box = MnemonicOf(tariff.CheckPricePerWeight->text());
        QVERIFY(!box.isNull());
        QVERIFY(tariff.CheckPricePerWeight->text().contains(UnitWeight));
    }
};

QTEST_MAIN(TestCatalogueRules)
#include "tst_catalogue_rules.moc"
