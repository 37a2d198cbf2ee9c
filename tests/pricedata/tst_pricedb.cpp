// Single price points in the database: the statements behind new, edit, delete and
// delete all, and a bulk insert that fails in the middle. No window is needed.

#include "pricedata/pricedb.h"
#include "tests/support/prices_testsupport.h"

#include <QtTest>

using namespace tarvio;
using namespace tarvio::test;

// Each value goes into the statement as a quoted string with exactly two decimals and a point. For
// example, 0.125 becomes '0.13', 2.675 becomes '2.68' and 1234.5 becomes '1234.50' with no
// thousands separator.
class TestPriceDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void insert_sendsTheStatementWithTwoDecimals_data();
    void insert_sendsTheStatementWithTwoDecimals();
    void insert_withoutZone_writesNothing();
    void insert_sameWeightTwice_keepsBoth();
    void update_load_delete_statements();
    void bulkInsert_failureInTheMiddle_leavesNothing();
};

void TestPriceDb::insert_sendsTheStatementWithTwoDecimals_data()
{
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("sql");
    QTest::newRow("plain") << 0.5 << 4.9
                           << "INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( '1', '0.50', '4.90' )";
    QTest::newRow("halves away from zero") << 0.125 << 2.675
                                           << "INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( '1', "
                                              "'0.13', '2.68' )";
    QTest::newRow("no grouping") << 1234.5 << 12500.0
                                 << "INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( '1', '1234.50', "
                                    "'12500.00' )";
}

void TestPriceDb::insert_sendsTheStatementWithTwoDecimals()
{
    QFETCH(double, weight);
    QFETCH(double, price);
    QFETCH(QString, sql);
    TLocaleScope locale(QStringLiteral("de_DE")); // the user's format never reaches SQL
    TPriceDatabase db;
    InsertPricePoint(db.Query(), 1, weight, price);
    QCOMPARE(db.Trace, QStringList{sql});
}

void TestPriceDb::insert_withoutZone_writesNothing()
{
    TPriceDatabase db;
    // A zone of -1 sends no statement from either call, yet the bulk call still reports success.
    InsertPricePoint(db.Query(), -1, 1, 2);
    QVERIFY(InsertPricePoints(db.Query(), -1, {{1, 2}, {2, 3}}));
    QVERIFY(db.Trace.isEmpty());
    // Two is the count the fixture holds before the calls, so nothing was added.
    QCOMPARE(PriceCount(db.Db()), 2);
}

void TestPriceDb::insert_sameWeightTwice_keepsBoth()
{
    TPriceDatabase db;
    // The zone ends with three prices, two of them at 1 kg, so a weight already in the list is
    // neither refused nor merged.
    InsertPricePoint(db.Query(), 2, 1, 7);
    const QList<TStoredPrice> stored = StoredPrices(db.Db(), 2);
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored[0].Gewicht, 1.0);
    QCOMPARE(stored[1].Gewicht, 1.0);
}

void TestPriceDb::update_load_delete_statements()
{
    TPriceDatabase db;
    const std::optional<TPricePoint> p = LoadPricePoint(db.Query(), 101);
    QVERIFY(p);
    QCOMPARE(p->Gewicht, 2.0);
    QCOMPARE(p->Preis, 10.5);
    // An unknown id yields no point rather than a default one.
    QVERIFY(!LoadPricePoint(db.Query(), 999));

    // Clearing the trace leaves only the statements of the three calls below to compare.
    db.Trace.clear();
    UpdatePricePoint(db.Query(), 101, 2.5, 11.125);
    // One DELETE goes out per id in the given order, including 999, which matches no stored row.
    DeletePricePoints(db.Query(), {100, 999});
    DeleteZonePrices(db.Query(), 1);
    QCOMPARE(db.Trace, (QStringList{"UPDATE dbx_preis SET gewicht = '2.50', preis = '11.13' WHERE id = '101';",
                                    "DELETE FROM dbx_preis WHERE id = '100'", "DELETE FROM dbx_preis WHERE id = '999'",
                                    "DELETE FROM dbx_preis WHERE zone_id = '1';"}));
    // Reading zone 2 back shows row 100 gone and row 101 holding the price rounded to 11.13, while
    // deleting zone 1's prices left zone 2 alone.
    const QList<TStoredPrice> stored = StoredPrices(db.Db(), 2);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].ID, 101);
    QCOMPARE(stored[0].Preis, 11.13);
}

void TestPriceDb::bulkInsert_failureInTheMiddle_leavesNothing()
{
    TPriceDatabase db(RefuseThreeKiloSql);
    const QList<TPricePoint> points{{1, 5}, {2, 6}, {3, 7}, {4, 8}};
    QVERIFY_THROWS_EXCEPTION(DatabaseError, InsertPricePoints(db.Query(), 1, points));
    // After the throw, zone 1 keeps none of the four points, not even those sent before the
    // failure. No transaction stays open and exactly one ROLLBACK was sent.
    QVERIFY(StoredPrices(db.Db(), 1).isEmpty());
    QVERIFY(!db.Db().inTransaction());
    QCOMPARE(db.Statements(QStringLiteral("ROLLBACK")).size(), 1);
}

QTEST_GUILESS_MAIN(TestPriceDb)
#include "tst_pricedb.moc"
