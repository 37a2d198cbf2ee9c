// The fees of the three levels as the database layer reads and writes them: the order
// in which they count, a new fee after the owner's others, the swap of two sort values
// that lands whole or not at all, deletes of exactly the fees named, and a level word
// that is none of the three never reaching a statement.

#include "calc/pricingrules.h"
#include "foundation/globals.h"
#include "ratedb/connection.h"
#include "ratedb/fees.h"
#include "ratedb/rules.h"
#include "ratedb/sql.h"
#include "tests/support/statementtrace.h"
#include "tests/support/testdb.h"

#include <QtTest>

#include <stdexcept>

using namespace tarvio;

namespace {

// Zone 1 has three fees, two with the same sort value; zone 2 has one. Carrier 1 and
// tariff 1 have one each.
const QString FeeSql = QStringLiteral(R"SQL(
INSERT INTO dbx_spedition ( id, name ) VALUES ( 1, 'Alpha' );
INSERT INTO dbx_tarif ( id, spedition_id, name ) VALUES ( 1, 1, 'Standard' );
INSERT INTO dbx_zone ( id, tarif_id, name ) VALUES ( 1, 1, 'Zone 1' ), ( 2, 1, 'Zone 2' );
INSERT INTO dbx_zone_has_fee ( id, zone_id, name, amount, unit, basis, sort ) VALUES
    ( 1, 1, 'Maut', 10, 1, 0, 5 ), ( 2, 1, 'Diesel', 2.5, 0, 2, 2 ), ( 3, 1, 'Insel', 7, 0, 0, 2 ),
    ( 4, 2, 'Fremd', 1, 0, 0, 9 );
INSERT INTO dbx_spedition_has_fee ( id, spedition_id, name, amount, unit, basis, sort ) VALUES
    ( 1, 1, 'Carrier', 3, 0, 0, 1 );
INSERT INTO dbx_tarif_has_fee ( id, tarif_id, name, amount, unit, basis, sort ) VALUES
    ( 1, 1, 'Tariff', 4, 0, 0, 1 );
)SQL");

QStringList Names(const std::vector<TFeeRow> &fees)
{
    QStringList names;
    for (const TFeeRow &fee : fees)
        names << fee.fName;
    return names;
}

struct TFile {
    QTemporaryDir dir;
    TConnection db;
    TFile() { db.open(test::CreateRateDatabase(dir, FeeSql)); }
};

} // namespace

class TestFeeRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // By sort value, equal values by id; each level reads its own table and owner.
    void readFees_inTheOrderTheyCount_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<qint32>("owner");
        QTest::addColumn<QStringList>("names");
        QTest::addRow("zone 1") << QStringLiteral(
            "zone") << 1 << QStringList{QStringLiteral("Diesel"), QStringLiteral("Insel"), QStringLiteral("Maut")};
        QTest::addRow("zone 2") << QStringLiteral("zone") << 2 << QStringList{QStringLiteral("Fremd")};
        QTest::addRow("carrier") << QStringLiteral("spedition") << 1 << QStringList{QStringLiteral("Carrier")};
        QTest::addRow("tariff") << QStringLiteral("tarif") << 1 << QStringList{QStringLiteral("Tariff")};
        QTest::addRow("no such owner") << QStringLiteral("tarif") << 2 << QStringList();
    }

    void readFees_inTheOrderTheyCount()
    {
        QFETCH(QString, level);
        QFETCH(qint32, owner);
        QFETCH(QStringList, names);
        TFile file;
        TQuery query(file.db);
        QCOMPARE(Names(ReadFees(query, level, owner)), names);
    }

    // A new fee comes after the owner's others (not after the other owners'), and every
    // field comes back as written.
    void insertReadSave_roundTrip()
    {
        TFile file;
        TQuery query(file.db);
        InsertFee(query, QStringLiteral("zone"), 1, {-1, QStringLiteral("O'Brien \"Zuschlag\""), 12.75, 1, 2});
        const qint32 id = GetLastInsertID(query);
        QCOMPARE(ReadFeeSort(query, QStringLiteral("zone"), id), 6);
        QCOMPARE(Names(ReadFees(query, QStringLiteral("zone"), 1)).constLast(), QStringLiteral("O'Brien \"Zuschlag\""));

        std::optional<TFeeRow> read = ReadFee(query, QStringLiteral("zone"), id);
        QVERIFY(read);
        QCOMPARE(read->fID, id);
        QCOMPARE(read->fAmount, 12.75);
        QCOMPARE(read->fUnit, 1);
        QCOMPARE(read->fBasis, 2);

        SaveFee(query, QStringLiteral("zone"), {id, QStringLiteral("Saison"), 3.5, 0, 1});
        read = ReadFee(query, QStringLiteral("zone"), id);
        QCOMPARE(read->fName, QStringLiteral("Saison"));
        QCOMPARE(read->fAmount, 3.5);
        QCOMPARE(read->fUnit, 0);
        QCOMPARE(read->fBasis, 1);
        QCOMPARE(ReadFee(query, QStringLiteral("zone"), 1)->fName, QStringLiteral("Maut"));
        QVERIFY(!ReadFee(query, QStringLiteral("zone"), 77));
        QCOMPARE(ReadFeeSort(query, QStringLiteral("zone"), 77), 0);

        // the first fee of an owner without fees gets sort value 1
        InsertFee(query, QStringLiteral("tarif"), 2, {-1, QStringLiteral("Neu"), 1, 0, 0});
        QCOMPARE(ReadFeeSort(query, QStringLiteral("tarif"), GetLastInsertID(query)), 1);
    }

    // The rules' columns come with the row when asked for.
    void readFee_withRules()
    {
        TFile file;
        TQuery query(file.db);
        TFeeRules rules;
        rules.chargePer = ChargePerPiece;
        rules.minAmount = 1.5;
        rules.validFrom = QDate(2026, 3, 1);
        SaveFeeRules(query, FeeTable(QStringLiteral("zone")), 2, rules);
        TFeeRules read;
        QVERIFY(ReadFee(query, QStringLiteral("zone"), 2, &read));
        QCOMPARE(read, rules);
    }

    // Both sort values or neither: a failing second update leaves the first undone.
    void saveFeeSorts_bothOrNeither()
    {
        TFile file;
        TQuery query(file.db);
        SaveFeeSorts(query, QStringLiteral("zone"), 1, 2, 2, 5);
        QCOMPARE(ReadFeeSort(query, QStringLiteral("zone"), 1), 2);
        QCOMPARE(ReadFeeSort(query, QStringLiteral("zone"), 2), 5);

        file.db.exec(QStringLiteral("CREATE TRIGGER keep_insel BEFORE UPDATE ON dbx_zone_has_fee WHEN OLD.id = 3 "
                                    "BEGIN SELECT RAISE(ABORT, 'Insel bleibt'); END;"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, SaveFeeSorts(query, QStringLiteral("zone"), 1, 9, 3, 9));
        QCOMPARE(ReadFeeSort(query, QStringLiteral("zone"), 1), 2);
        QCOMPARE(ReadFeeSort(query, QStringLiteral("zone"), 3), 2);
    }

    // Exactly the fees named, sent together; nothing at all for none.
    void deleteFees_exactlyThoseNamed()
    {
        TFile file;
        TQuery query(file.db);
        test::TStatementTrace trace(file.db);
        DeleteFees(query, QStringLiteral("zone"), {});
        QVERIFY(trace.Statements().isEmpty());

        DeleteFees(query, QStringLiteral("zone"), {3, 1});
        QCOMPARE(trace.Starting(QStringLiteral("DELETE")),
                 QStringList({QStringLiteral("DELETE FROM dbx_zone_has_fee WHERE id = '3';"),
                              QStringLiteral("DELETE FROM dbx_zone_has_fee WHERE id = '1';")}));
        QCOMPARE(Names(ReadFees(query, QStringLiteral("zone"), 1)), QStringList{QStringLiteral("Diesel")});
        // the same ids at the other levels are untouched
        QCOMPARE(ReadFees(query, QStringLiteral("spedition"), 1).size(), size_t(1));
        QCOMPARE(ReadFees(query, QStringLiteral("tarif"), 1).size(), size_t(1));
    }

    // Any other word is a programming error, caught before a statement is built.
    void unknownLevel_throwsBeforeAnyStatement_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addRow("empty") << QString();
        QTest::addRow("other table") << QStringLiteral("country");
        QTest::addRow("injection") << QStringLiteral("zone_has_fee; DROP TABLE dbx_zone; --");
        QTest::addRow("case") << QStringLiteral("Zone");
    }

    void unknownLevel_throwsBeforeAnyStatement()
    {
        QFETCH(QString, level);
        TFile file;
        TQuery query(file.db);
        test::TStatementTrace trace(file.db);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, FeeTable(level));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, ReadFees(query, level, 1));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, DeleteFees(query, level, {1}));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, SaveFeeSorts(query, level, 1, 1, 2, 2));
        QVERIFY(trace.Statements().isEmpty());
    }

    // The unit labels land in the config row as typed and read back into the globals.
    void saveUnitLabels_roundTrip()
    {
        TFile file;
        TQuery query(file.db);
        SaveUnitLabels(query, QStringLiteral("CHF'"), QStringLiteral("lb"), QStringLiteral("in"));
        const QString currency = UnitCurrency, weight = UnitWeight, dimension = UnitDimension;
        const auto restore = qScopeGuard([&] {
            UnitCurrency = currency;
            UnitWeight = weight;
            UnitDimension = dimension;
        });
        QVERIFY(ReadUnitLabels(query));
        QCOMPARE(UnitCurrency, QStringLiteral("CHF'"));
        QCOMPARE(UnitWeight, QStringLiteral("lb"));
        QCOMPARE(UnitDimension, QStringLiteral("in"));
    }
};

QTEST_MAIN(TestFeeRows)
#include "tst_feerows.moc"
