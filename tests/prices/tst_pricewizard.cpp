// The price wizard: the series it writes, its step count, its OK rule, and that a series
// is written whole or not at all, quickly, and only after a question when it is long.

#include "ui/pricelist.h"
#include "catalogue/tariffpage.h"
#include "pricedata/pricedb.h"
#include "prices/preis_wizard.h"
#include "tests/shell/guifixture.h"
#include "tests/support/prices_testsupport.h"
#include "tests/shell/prices_windowsupport.h"
#include "ui/amountedit.h"
#include "ui/messages.h"

#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace tarvio;
using namespace tarvio::test;

namespace {

// Turns a table's double into the Fixed4 the series works on.
// fields_acceptThreeDecimalsWhereTheCurrencyHasThem expects 0,125 to read back as Fixed4(1250), so
// four decimals are kept before any rounding to two for SQL.
Fixed4 F(double v)
{
    return ToFixed4(v);
}

// The field order is start weight, weight step, end weight, start price, price step. The price
// defaults of 2 and 0.5 serve the tests that only look at weights.
TPriceSeries Series(double start, double step, double end, double startPrice = 2, double incPrice = 0.5)
{
    return {F(start), F(step), F(end), F(startPrice), F(incPrice)};
}

// The weight literals of the INSERT statements, in the order sent.
QStringList InsertedWeights(const QStringList &inserts)
{
    QStringList weights;
    // The first quoted literal must be digits only; the next two are captured, so capture 1 is the
    // second value of the VALUES list, the weight. Being static, the pattern is compiled once and
    // reused across calls.
    static const QRegularExpression values(QStringLiteral("VALUES \\( '\\d+', '([^']*)', '([^']*)' \\)"));
    for (const QString &s : inserts) {
        const QRegularExpressionMatch m = values.match(s);
        // A statement that does not match still adds "?" rather than being skipped. The list keeps
        // one entry per INSERT, so a changed statement shape shows up as a differing entry, not as
        // a shorter list.
        weights << (m.hasMatch() ? m.captured(1) : QStringLiteral("?"));
    }
    return weights;
}

} // namespace

// Each private slot is a Qt Test function; each *_data slot fills rows that the slot of the same
// name reads with QFETCH, running once per row.
class TestPriceWizard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before every test function and before every data row, so each one starts
    // with TMessages::StartScripting before it queues answers or reads message texts.
    void init() { TMessages::StartScripting(); }

    void series_writesPointsFromStartToNearestEnd_data();
    void series_writesPointsFromStartToNearestEnd();
    void steps_roundHalfToEven_data();
    void steps_roundHalfToEven();
    void series_eachPointComputedFromTheStart();
    void okRule_data();
    void okRule();
    void fields_takeTheLocaleCurrencyDecimals();
    void fields_acceptThreeDecimalsWhereTheCurrencyHasThem();
    void escape_leavesTheWizardOpen();
    void noZone_writesNothing();
    void failureInTheMiddle_leavesNoPointOfTheSeries();
    void cancelledProgress_leavesNoPointOfTheSeries();
    void tenThousandPoints_storedInOneTransaction();

    // through the window
    void wizard_writesSeriesIntoSelectedZoneAndRefillsOnce();
    void wizard_cancelledDialog_writesNothing();
    void wizard_longSeries_asksFirst_data();
    void wizard_longSeries_asksFirst();
    void wizard_longSeries_withItsProgressDialog_writesAll();
    void wizard_failure_showsMessageAndKeepsList();

    // weights the zone already has
    void duplicates_foundToTheCent_data();
    void duplicates_foundToTheCent();
    void wizard_duplicateWeights_threeAnswers_data();
    void wizard_duplicateWeights_threeAnswers();
    void wizard_replaceThatFails_keepsTheOldPoints();
    void priceList_marksRowsThatShareAWeight();
};

// Points run from start in whole steps, the step count being (end - start) / step rounded half to
// even. For 1/2/4 that is 1.5 → 2 steps and points 1, 3, 5, so the last point may pass end; for
// 1/2/6, 2.5 → 2 and the series stops at 5, short of end.
void TestPriceWizard::series_writesPointsFromStartToNearestEnd_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("end");
    QTest::addColumn<QStringList>("weights");

    QTest::newRow("1/1/5") << 1.0 << 1.0 << 5.0 << QStringList{"1.00", "2.00", "3.00", "4.00", "5.00"};
    QTest::newRow("1/2/4: 1.5 steps round to 2") << 1.0 << 2.0 << 4.0 << QStringList{"1.00", "3.00", "5.00"};
    QTest::newRow("1/2/6: 2.5 steps round to 2") << 1.0 << 2.0 << 6.0 << QStringList{"1.00", "3.00", "5.00"};
    QTest::newRow("1/2/8: 3.5 steps round to 4") << 1.0 << 2.0 << 8.0
                                                 << QStringList{"1.00", "3.00", "5.00", "7.00", "9.00"};
    // The SQL literal has two decimals and turns 0.125 into "0.13" and 0.375 into "0.38", unlike
    // the half-to-even step count; here (0.375 - 0.125) / 0.125 = 2 steps, three points.
    QTest::newRow("0.125/0.125: two decimals in SQL")
        << 0.125 << 0.125 << 0.375 << QStringList{"0.13", "0.25", "0.38"};
    QTest::newRow("start + step = end: two points") << 0.5 << 0.5 << 1.0 << QStringList{"0.50", "1.00"};
}

void TestPriceWizard::series_writesPointsFromStartToNearestEnd()
{
    QFETCH(double, start);
    QFETCH(double, step);
    QFETCH(double, end);
    QFETCH(QStringList, weights);

    TPriceDatabase db;
    QVERIFY(InsertPriceSeries(db.Query(), 1, Series(start, step, end)));
    // Statements("INSERT") returns the statements in the order sent, so this checks the order of
    // the weights as well as their values.
    QCOMPARE(InsertedWeights(db.Statements(QStringLiteral("INSERT"))), weights);
    // The stored count equals the number of INSERTs, so every weight compared above reached zone
    // 1.
    QCOMPARE(StoredPrices(db.Db(), 1).size(), weights.size());
    QCOMPARE(StoredPrices(db.Db(), 2).size(), 2); // the other zone keeps its own
    // one transaction around the whole series
    QCOMPARE(db.Statements(QStringLiteral("BEGIN")).size(), 1);
    QCOMPARE(db.Statements(QStringLiteral("COMMIT")).size(), 1);
}

void TestPriceWizard::steps_roundHalfToEven_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("end");
    QTest::addColumn<qint64>("steps");

    // (2 - 1) / 2 = 0.5 rounds to the even 0: a single point, the start.
    QTest::newRow("0.5 -> 0") << 1.0 << 2.0 << 2.0 << qint64(0);
    QTest::newRow("1.5 -> 2") << 1.0 << 2.0 << 4.0 << qint64(2);
    QTest::newRow("2.5 -> 2") << 1.0 << 2.0 << 6.0 << qint64(2);
    QTest::newRow("3.5 -> 4") << 1.0 << 2.0 << 8.0 << qint64(4);
    // Only an exact half is a tie: 2.4999 rounds down to 2, 2.5001 rounds up to 3.
    QTest::newRow("just below a half") << 0.0 << 1.0 << 2.4999 << qint64(2);
    QTest::newRow("just above a half") << 0.0 << 1.0 << 2.5001 << qint64(3);
    // a tie in decimal that a binary double would not see as one: 0.25 / 0.1 = 2.5
    QTest::newRow("decimal tie 2.5 -> 2") << 0.1 << 0.1 << 0.35 << qint64(2);
    // (0.4 - 0.1) / 0.2 = 1.5 rounds to the even 2.
    QTest::newRow("decimal tie 0.3 / 0.2 = 1.5 -> 2") << 0.1 << 0.2 << 0.4 << qint64(2);
    // (1 - 5) / 1 = -4 gives a negative step count, which the count turns into zero points.
    QTest::newRow("end below start") << 5.0 << 1.0 << 1.0 << qint64(-4);
}

void TestPriceWizard::steps_roundHalfToEven()
{
    QFETCH(double, start);
    QFETCH(double, step);
    QFETCH(double, end);
    QFETCH(qint64, steps);
    const TPriceSeries s = Series(start, step, end);
    QCOMPARE(PriceSeriesSteps(s), steps);
    // The count is steps + 1, since 0 steps still give the start point, and it is 0 for any
    // negative step count.
    QCOMPARE(PriceSeriesCount(s), steps < 0 ? 0 : steps + 1);
}

void TestPriceWizard::series_eachPointComputedFromTheStart()
{
    // 0.1 added up 999 times drifts in binary; start + i * step on the fixed-point values
    // lands exactly
    const TPriceSeries s = Series(0.1, 0.1, 100, 0.01, 0.01);
    // (100 - 0.1) / 0.1 = 999 steps, so 1000 points with indices 0 to 999.
    QCOMPARE(PriceSeriesCount(s), qint64(1000));
    // Point 999 is 0.1 + 999 × 0.1 = 100 kg at a price of 0.01 + 999 × 0.01 = 10.
    const TPricePoint last = PriceSeriesPoint(s, 999);
    QCOMPARE(last.Gewicht, 100.0);
    QCOMPARE(last.Preis, 10.0);
    // Index 2 gives 0.1 + 2 × 0.1 = 0.3.
    QCOMPARE(PriceSeriesPoint(s, 2).Gewicht, 0.3);
}

// OK needs all five values above zero and start + step not past end. 1 + 1.5 = 2.5 > 2 fails; 1 +
// 1 = 2 passes.
void TestPriceWizard::okRule_data()
{
    QTest::addColumn<double>("startWeight");
    QTest::addColumn<double>("stepWeight");
    QTest::addColumn<double>("endWeight");
    QTest::addColumn<double>("startPrice");
    QTest::addColumn<double>("stepPrice");
    QTest::addColumn<bool>("ok");

    QTest::newRow("all set") << 1.0 << 1.0 << 5.0 << 4.9 << 1.0 << true;
    QTest::newRow("start + step = end") << 1.0 << 1.0 << 2.0 << 4.9 << 1.0 << true;
    QTest::newRow("start + step beyond end") << 1.0 << 1.5 << 2.0 << 4.9 << 1.0 << false;
    QTest::newRow("start weight 0") << 0.0 << 1.0 << 5.0 << 4.9 << 1.0 << false;
    QTest::newRow("weight step 0") << 1.0 << 0.0 << 5.0 << 4.9 << 1.0 << false;
    QTest::newRow("start price 0") << 1.0 << 1.0 << 5.0 << 0.0 << 1.0 << false;
    QTest::newRow("price step 0") << 1.0 << 1.0 << 5.0 << 4.9 << 0.0 << false;
    QTest::newRow("nothing entered") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << false;
}

void TestPriceWizard::okRule()
{
    QFETCH(double, startWeight);
    QFETCH(double, stepWeight);
    QFETCH(double, endWeight);
    QFETCH(double, startPrice);
    QFETCH(double, stepPrice);
    QFETCH(bool, ok);

    TDialogPreisWizard dialog;
    // ElPopupButton1 is the button the rule switches; it is disabled before any field is filled.
    QVERIFY(!dialog.ElPopupButton1->isEnabled()); // starts disabled
    // field by field, the way a user fills them: the rule runs on every change
    dialog.Startgewicht->setValueFromDouble(startWeight);
    dialog.IncGewicht->setValueFromDouble(stepWeight);
    dialog.Endgewicht->setValueFromDouble(endWeight);
    dialog.Startpreis->setValueFromDouble(startPrice);
    dialog.IncPreis->setValueFromDouble(stepPrice);
    // The button state and PriceSeriesValid over dialog.Series() must agree for every row.
    QCOMPARE(dialog.ElPopupButton1->isEnabled(), ok);
    QCOMPARE(PriceSeriesValid(dialog.Series()), ok);

    // and back: clearing the price step takes OK away again
    dialog.IncPreis->setValue(0);
    QVERIFY(!dialog.ElPopupButton1->isEnabled());
}

void TestPriceWizard::fields_takeTheLocaleCurrencyDecimals()
{
    // Decimals come from the locale's currency: two for both de_DE and en_US, three for ar_BH
    // below.
    for (const char *name : {"de_DE", "en_US"}) {
        TLocaleScope locale(QString::fromLatin1(name));
        TDialogPreisWizard dialog;
        for (TAmountEdit *e : {dialog.Startgewicht, dialog.IncGewicht, dialog.Endgewicht, dialog.Startpreis,
                               dialog.IncPreis})
            QCOMPARE(e->decimals(), 2);
        // The " kg" and " €" suffixes, the window title and the equal step labels stay the same in
        // either locale.
        QVERIFY(dialog.Startgewicht->suffix().endsWith(QStringLiteral(" kg")));
        QVERIFY(dialog.Startpreis->suffix().endsWith(QStringLiteral(" €")));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Tarvio! - Preis-Assistent"));
        QCOMPARE(dialog.LabelIncPreis->text(), dialog.LabelIncGewicht->text());
    }
    TLocaleScope locale(QStringLiteral("ar_BH"));
    TDialogPreisWizard dialog;
    QCOMPARE(dialog.Startgewicht->decimals(), 3);
}

void TestPriceWizard::fields_acceptThreeDecimalsWhereTheCurrencyHasThem()
{
    TLocaleScope locale(QStringLiteral("de_DE"));
    TDialogPreisWizard dialog;
    // The weight fields are widened to three decimals by hand, as a three-decimal currency would
    // make them.
    for (TAmountEdit *e : {dialog.Startgewicht, dialog.IncGewicht, dialog.Endgewicht})
        e->setDecimals(3);
    // selectAll before typing makes the keys replace the field's text rather than add to it; the
    // comma is the German decimal separator.
    dialog.Startgewicht->selectAll();
    QTest::keyClicks(dialog.Startgewicht, QStringLiteral("0,125"));
    dialog.IncGewicht->selectAll();
    QTest::keyClicks(dialog.IncGewicht, QStringLiteral("0,125"));
    dialog.Endgewicht->selectAll();
    QTest::keyClicks(dialog.Endgewicht, QStringLiteral("0,375"));
    dialog.Startpreis->setValueFromDouble(1);
    dialog.IncPreis->setValueFromDouble(1);
    QCOMPARE(dialog.Startgewicht->value(), Fixed4(1250));
    QVERIFY(dialog.ElPopupButton1->isEnabled());

    TPriceDatabase db;
    // The three points 0.125, 0.25 and 0.375 reach SQL with two decimals, as in the series rows
    // above.
    QVERIFY(InsertPriceSeries(db.Query(), 1, dialog.Series()));
    QCOMPARE(InsertedWeights(db.Statements(QStringLiteral("INSERT"))), (QStringList{"0.13", "0.25", "0.38"}));
}

void TestPriceWizard::escape_leavesTheWizardOpen()
{
    TDialogPreisWizard dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Escape must not close the wizard, so it stays visible. Only a click on ElPopupButton2 hides
    // it, with the result Rejected.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QTest::mouseClick(dialog.ElPopupButton2, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestPriceWizard::noZone_writesNothing()
{
    TPriceDatabase db;
    // Zone -1 still returns true, but no statement is sent, not even BEGIN, as the empty trace
    // shows.
    QVERIFY(InsertPriceSeries(db.Query(), -1, Series(1, 1, 5)));
    QVERIFY(db.Trace.isEmpty());
}

void TestPriceWizard::failureInTheMiddle_leavesNoPointOfTheSeries()
{
    // RefuseThreeKiloSql makes the 3 kg insert fail, so the series 1 to 5 stops there with a
    // DatabaseError.
    TPriceDatabase db(RefuseThreeKiloSql);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, InsertPriceSeries(db.Query(), 1, Series(1, 1, 5)));
    // 1 and 2 went in before 3 was refused: rolled back with the rest
    QCOMPARE(db.Statements(QStringLiteral("INSERT")).size(), 3);
    QVERIFY(StoredPrices(db.Db(), 1).isEmpty());
    QVERIFY(!db.Db().inTransaction());
    // and the connection takes the next write as usual
    InsertPricePoint(db.Query(), 1, 4, 5);
    QCOMPARE(StoredWeights(db.Db(), 1), QList<double>{4.0});
}

void TestPriceWizard::cancelledProgress_leavesNoPointOfTheSeries()
{
    TPriceDatabase db;
    QList<qint64> reported;
    // The callback gets the points done and the total, and the insert goes on while it returns
    // true. Series(1, 1, 2000) has 1999 steps and 2000 points; the callback returns false once 600
    // or more are reported.
    const bool done = InsertPriceSeries(db.Query(), 1, Series(1, 1, 2000), [&](qint64 n, qint64 total) {
        reported << n;
        return !(total == 2000 && n >= 600);
    });
    QVERIFY(!done);
    // There are at least three calls, the first with 0 before any point. Cancelling rolls back
    // like a failure: zone 1 stays empty and no transaction is left open.
    QVERIFY(reported.size() >= 3);
    QCOMPARE(reported.first(), qint64(0));
    QVERIFY(StoredPrices(db.Db(), 1).isEmpty());
    QVERIFY(!db.Db().inTransaction());
}

void TestPriceWizard::tenThousandPoints_storedInOneTransaction()
{
    // One transaction around the whole series: one disk sync instead of ten thousand
    // (bench/ has the figures).
    TPriceDatabase db;
    QStringList sent;
    // The trace callback holds sent by reference. It is cleared before the checks, and sent goes
    // out of scope before db, so no later statement can reach it.
    db.Db().setTrace([&sent](const QString &sql) { sent << sql; });
    // (5000 - 0.5) / 0.5 = 9999 steps, so 10000 points at prices from 1 in steps of 0.1.
    QVERIFY(InsertPriceSeries(db.Query(), 1, Series(0.5, 0.5, 5000, 1, 0.1)));
    db.Db().setTrace({});
    QCOMPARE(StoredPrices(db.Db(), 1).size(), 10000);
    QCOMPARE(sent.count(QStringLiteral("BEGIN")), 1);
    QCOMPARE(sent.count(QStringLiteral("COMMIT")), 1);
    // With BEGIN first and COMMIT last, every INSERT lies inside the one transaction.
    QCOMPARE(sent.first(), QStringLiteral("BEGIN"));
    QCOMPARE(sent.last(), QStringLiteral("COMMIT"));
}

// ---- through the window ------------------------------------------------------------

void TestPriceWizard::wizard_writesSeriesIntoSelectedZoneAndRefillsOnce()
{
    TLocaleScope locale(QStringLiteral("de_DE"));
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 1));
    // The spy counts priceListUpdated; one signal is expected for the whole series, not one per
    // point.
    QSignalSpy refills(w.TariffPage, &TTariffPage::priceListUpdated);
    // The script answers the dialogs the command opens. Any dialog other than the wizard is
    // rejected, and the wizard is accepted only while its rule keeps ElPopupButton1 enabled.
    TDialogScript script([](QDialog &d) {
        auto *wizard = qobject_cast<TDialogPreisWizard *>(&d);
        if (!wizard)
            return int(QDialog::Rejected);
        wizard->SetSeries(Series(1, 1, 3, 4.9, 1));
        return wizard->ElPopupButton1->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    // Triggering ElMenuItem20 must show the wizard exactly once, as script.Shown confirms.
    Commands(w).ElMenuItem20->trigger();
    QCOMPARE(script.Shown, 1);
    QCOMPARE(StoredWeights(w.ZConnection1, 1), (QList<double>{1, 2, 3}));
    // Series(1, 1, 3, 4.9, 1) gives 1, 2 and 3 kg at 4.90, 5.90 and 6.90, shown with German
    // decimal commas.
    QCOMPARE(PriceListRows(w), (QStringList{"1,00|4,90", "2,00|5,90", "3,00|6,90"}));
    QCOMPARE(refills.size(), 1);
    QVERIFY(TMessages::Log().isEmpty()); // a short series asks nothing
}

void TestPriceWizard::wizard_cancelledDialog_writesNothing()
{
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 1));
    QSignalSpy refills(w.TariffPage, &TTariffPage::priceListUpdated);
    TDialogScript script([](QDialog &d) {
        if (auto *wizard = qobject_cast<TDialogPreisWizard *>(&d))
            wizard->SetSeries(Series(1, 1, 3));
        // The script fills a valid series and still rejects, so the cancel alone is what keeps
        // anything from being written.
        return int(QDialog::Rejected);
    });
    Commands(w).PriceWizard();
    QCOMPARE(script.Shown, 1);
    // The table keeps its two points and the list is not refilled.
    QCOMPARE(PriceCount(w.ZConnection1), 2);
    QCOMPARE(refills.size(), 0);
}

void TestPriceWizard::wizard_longSeries_asksFirst_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("end");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("count"); // as the question shows it; empty: no question
    QTest::addColumn<int>("written");
    // The question starts above 1,000 points. End 1000 gives 999 steps and 1000 points and asks
    // nothing; end 1001 gives 1001 points and asks. The count in the question uses the locale's
    // group separator.
    QTest::newRow("1,000 points: no question") << "de_DE" << 1000.0 << false << "" << 1000;
    QTest::newRow("1,001 points, Yes, German") << "de_DE" << 1001.0 << true << "1.001" << 1001;
    QTest::newRow("1,001 points, Yes, English") << "en_US" << 1001.0 << true << "1,001" << 1001;
    // Answering No writes nothing and creates no progress.
    QTest::newRow("1,001 points, No") << "de_DE" << 1001.0 << false << "1.001" << 0;
    QTest::newRow("12,346 points, English") << "en_US" << 12346.0 << true << "12,346" << 12346;
}

void TestPriceWizard::wizard_longSeries_asksFirst()
{
    QFETCH(QString, locale);
    QFETCH(double, end);
    QFETCH(bool, answer);
    QFETCH(QString, count);
    QFETCH(int, written);
    TLocaleScope pinned(locale);

    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 1));
    TMessages::SetNextAnswers({answer});
    QList<qint64> progressTotals;
    // MakeProgress is replaced by a factory that records the total and returns a callback that
    // always goes on, so no real progress dialog opens.
    Commands(w).MakeProgress = [&](QWidget *, qint64 total) -> TPriceProgress {
        progressTotals << total;
        return [](qint64, qint64) { return true; };
    };
    TDialogScript script([end](QDialog &d) {
        if (auto *wizard = qobject_cast<TDialogPreisWizard *>(&d)) {
            wizard->SetSeries(Series(1, 1, end));
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    Commands(w).PriceWizard();
    const QStringList questions = TMessages::Texts(TMessages::Kind::Question);
    if (count.isEmpty())
        QVERIFY(questions.isEmpty());
    else
        QCOMPARE(questions,
                 QStringList{QStringLiteral("Der Assistent legt %1 Preise an. Möchten Sie fortfahren?").arg(count)});
    QCOMPARE(StoredPrices(w.ZConnection1, 1).size(), written);
    // A progress is made once, with the point count as its total, and only when more than 1000
    // points are written.
    QCOMPARE(progressTotals, written > 1000 ? QList<qint64>{written} : QList<qint64>{});
}

void TestPriceWizard::wizard_longSeries_withItsProgressDialog_writesAll()
{
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 1));
    TMessages::SetNextAnswers({true});
    TDialogScript script([](QDialog &d) {
        if (auto *wizard = qobject_cast<TDialogPreisWizard *>(&d)) {
            // (2500 - 0.5) / 0.5 = 4999 steps, so 5000 points. That is past 1000, so the question
            // is answered Yes and the window's own progress dialog runs.
            wizard->SetSeries(Series(0.5, 0.5, 2500));
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    Commands(w).PriceWizard(); // the real progress dialog: it must not wait for anyone
    QCOMPARE(StoredPrices(w.ZConnection1, 1).size(), 5000);
    QCOMPARE(w.TariffPage->PriceTable->RowCount(), 5000);
    // No QProgressDialog child of the window may remain once the command returns.
    QVERIFY(w.findChildren<QProgressDialog *>().isEmpty()); // gone with the command
}

void TestPriceWizard::wizard_failure_showsMessageAndKeepsList()
{
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    // the refusing trigger comes after opening: one in the file would make the window ask first
    w.ZConnection1.exec(RefuseThreeKiloSql);
    QVERIFY(SelectZone(w, 2));
    // The rows are taken before the command so the list can be compared after the failure.
    const QStringList before = PriceListRows(w);
    TDialogScript script([](QDialog &d) {
        if (auto *wizard = qobject_cast<TDialogPreisWizard *>(&d)) {
            wizard->SetSeries(Series(1, 1, 5));
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    TMessages::SetNextChoices({int(TDuplicateChoice::KeepBoth)}); // zone 2 has 1 and 2 kg already
    Commands(w).ElMenuItem20->trigger(); // through the error boundary
    const QStringList errors = TMessages::Texts(TMessages::Kind::Error);
    // Exactly one error message carries the database's refusal text. Zone 2 keeps its two points,
    // and the list shows the same rows as before.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("refused by test")), qPrintable(errors.first()));
    QCOMPARE(StoredPrices(w.ZConnection1, 2).size(), 2);
    QCOMPARE(PriceListRows(w), before);
}


// ---- weights the zone already has ----------------------------------------------------

void TestPriceWizard::duplicates_foundToTheCent_data()
{
    QTest::addColumn<QString>("stored"); // zone 1's points as "id:weight"
    QTest::addColumn<QList<double>>("weights");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QList<qint32>>("ids");
    QTest::newRow("none shared") << "1:1 2:2" << QList<double>{3, 4} << qint64(0) << QList<qint32>{};
    // Weights counts the asked weights that hit a stored one; ExistingIDs lists the stored points
    // they hit.
    QTest::newRow("two of three") << "1:1 2:2" << QList<double>{1, 2, 3} << qint64(2) << QList<qint32>{1, 2};
    // the lookup compares in hundredths: 3.004 is 3.00, 3.01 is not
    QTest::newRow("same to the cent") << "1:3.004 2:3.01" << QList<double>{3} << qint64(1) << QList<qint32>{1};
    // Compared in hundredths, 0.125 becomes 0.13 and so matches the stored 0.13.
    QTest::newRow("new point rounds onto a stored one") << "1:0.13" << QList<double>{0.125} << qint64(1)
                                                       << QList<qint32>{1};
    // a weight the zone already holds twice names both stored points, once
    QTest::newRow("stored twice, asked twice") << "1:5 2:5 3:6" << QList<double>{5, 5} << qint64(2)
                                              << QList<qint32>{1, 2};
}

void TestPriceWizard::duplicates_foundToTheCent()
{
    QFETCH(QString, stored);
    QFETCH(QList<double>, weights);
    QFETCH(qint64, count);
    QFETCH(QList<qint32>, ids);
    QString sql;
    // Each "id:weight" pair becomes one INSERT into zone 1 at price 1; the text is split on
    // spaces, then on the colon.
    for (const QString &point : stored.split(u' ')) {
        const QStringList parts = point.split(u':');
        sql += QStringLiteral("INSERT INTO dbx_preis ( id, zone_id, gewicht, preis ) VALUES ( %1, 1, %2, 1 );\n")
                   .arg(parts[0], parts[1]);
    }
    TPriceDatabase db(sql);
    const TDuplicateWeights found = FindDuplicateWeights(db.Query(), 1, weights);
    // For {5, 5} against the stored 5, 5 and 6, both asked weights hit, so Weights is 2, and ids 1
    // and 2 are listed once each although asked for twice.
    QCOMPARE(found.Weights, count);
    QCOMPARE(found.ExistingIDs, ids);
    // zone 2's points of 1 and 2 kg never count for zone 1
    QCOMPARE(FindDuplicateWeights(db.Query(), 2, {3, 4}).Any(), false);
}

void TestPriceWizard::wizard_duplicateWeights_threeAnswers_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("refills");
    // zone 2 holds 1 kg at 9,50 and 2 kg at 10,50; the series writes 1, 2 and 3 kg
    QTest::newRow("replace") << int(TDuplicateChoice::Replace)
                             << QStringList{"1,00|4,90", "2,00|5,90", "3,00|6,90"} << 1;
    // With KeepBoth, each shared weight lists both prices, the old one first.
    QTest::newRow("keep both") << int(TDuplicateChoice::KeepBoth)
                               << QStringList{"1,00|9,50", "1,00|4,90", "2,00|10,50", "2,00|5,90", "3,00|6,90"}
                               << 1;
    // Cancel keeps the two old rows and does not refill the list.
    QTest::newRow("cancel") << int(TDuplicateChoice::Cancel) << QStringList{"1,00|9,50", "2,00|10,50"} << 0;
}

void TestPriceWizard::wizard_duplicateWeights_threeAnswers()
{
    QFETCH(int, choice);
    QFETCH(QStringList, rows);
    QFETCH(int, refills);
    TLocaleScope locale(QStringLiteral("de_DE"));
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    QVERIFY(SelectZone(w, 2));
    QSignalSpy refilled(w.TariffPage, &TTariffPage::priceListUpdated);
    QStringList trace;
    // The trace collects every statement on the window's connection while the command runs; it is
    // cleared before the checks.
    w.ZConnection1.setTrace([&](const QString &s) { trace << s; });
    TMessages::SetNextChoices({choice});
    TDialogScript script([](QDialog &d) {
        auto *wizard = qobject_cast<TDialogPreisWizard *>(&d);
        if (!wizard)
            return int(QDialog::Rejected);
        wizard->SetSeries(Series(1, 1, 3, 4.9, 1));
        return int(QDialog::Accepted);
    });
    Commands(w).PriceWizard();
    w.ZConnection1.setTrace({});
    // Exactly one choice question is shown, with the text DuplicateWeightsQuestion gives for the
    // figures 2, 3 and 2.
    QCOMPARE(TMessages::Texts(TMessages::Kind::Choice),
             QStringList{DuplicateWeightsQuestion(2, 3, 2)});
    QCOMPARE(PriceListRows(w), rows);
    QCOMPARE(refilled.size(), refills);
    if (choice == int(TDuplicateChoice::Replace)) {
        // the old points go in the same transaction as the new ones come
        QCOMPARE(trace.count(QStringLiteral("BEGIN")), 1);
        // Only DELETEs between BEGIN and COMMIT are taken; ids 100 and 101 are zone 2's old 1 and
        // 2 kg points.
        const qsizetype begin = trace.indexOf(QStringLiteral("BEGIN"));
        const qsizetype commit = trace.indexOf(QStringLiteral("COMMIT"));
        QStringList deletes;
        for (qsizetype i = begin; i < commit; ++i)
            if (trace[i].startsWith(QStringLiteral("DELETE")))
                deletes << trace[i];
        QCOMPARE(deletes, (QStringList{QStringLiteral("DELETE FROM dbx_preis WHERE id = '100'"),
                                       QStringLiteral("DELETE FROM dbx_preis WHERE id = '101'")}));
    }
    if (choice == int(TDuplicateChoice::Cancel))
        QVERIFY(!trace.join(u' ').contains(QStringLiteral("INSERT")));
}

void TestPriceWizard::wizard_replaceThatFails_keepsTheOldPoints()
{
    TGuiFixture f(PriceCatalogueSql);
    TForm1 &w = f.Start();
    // the refusing trigger comes after opening: one in the file would make the window ask first
    w.ZConnection1.exec(RefuseThreeKiloSql);
    QVERIFY(SelectZone(w, 2));
    // Replace deletes 100 and 101, then meets the refused 3 kg insert; the rollback must bring
    // both deleted points back.
    TMessages::SetNextChoices({int(TDuplicateChoice::Replace)});
    TDialogScript script([](QDialog &d) {
        if (auto *wizard = qobject_cast<TDialogPreisWizard *>(&d)) {
            wizard->SetSeries(Series(1, 1, 5));
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    w.TariffPage->PriceTable->setFocus();
    Commands(w).ElMenuItem20->trigger(); // through the error boundary
    QCOMPARE(TMessages::Texts(TMessages::Kind::Error).size(), 1);
    // Both old points survive with their ids, and 100 keeps its price of 9.5.
    const QList<TStoredPrice> kept = StoredPrices(w.ZConnection1, 2);
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept[0].ID, 100);
    QCOMPARE(kept[0].Preis, 9.5);
    QCOMPARE(kept[1].ID, 101);
}

void TestPriceWizard::priceList_marksRowsThatShareAWeight()
{
    TLocaleScope locale(QStringLiteral("de_DE"));
    TPriceListModel model;
    // The second value of each row is the weight, as the text "10,00" for the second row shows. 10
    // and 10.004 are equal to the cent; 10.01 is not.
    model.SetRows({{1, 1, 5}, {2, 10, 8.79}, {3, 10.004, 8}, {4, 10.01, 9}, {5, 20, 12}});
    const QList<bool> expected{false, true, true, false, false};
    for (int row = 0; row < model.rowCount(); ++row) {
        // A marked row has a tooltip in column 0 and a background in column 1; an unmarked row has
        // neither.
        QCOMPARE(model.SharesWeight(row), expected[row]);
        const QModelIndex index = model.index(row, 0);
        QCOMPARE(model.data(index, Qt::ToolTipRole).toString().isEmpty(), !expected[row]);
        QCOMPARE(model.data(model.index(row, 1), Qt::BackgroundRole).isValid(), expected[row]);
    }
    QCOMPARE(model.data(model.index(1, 0), Qt::ToolTipRole).toString(),
             QStringLiteral("Dieses Gewicht steht mehrmals in der Liste; welcher Preis gilt, ist nicht festgelegt."));
    // the mark is no part of the text: the export writes the list's texts
    QCOMPARE(model.Text(1, 0), QStringLiteral("10,00"));
    // a refill without the second point clears the mark
    model.SetRows({{1, 1, 5}, {2, 10, 8.79}});
    // With 10.004 gone, the 10 kg row no longer shares its weight.
    QVERIFY(!model.SharesWeight(1));
}

// QTEST_MAIN creates the application and runs every test slot; the moc include supplies the
// meta-object code for this file's Q_OBJECT class.
QTEST_MAIN(TestPriceWizard)
#include "tst_pricewizard.moc"
