// The example databases' carrier with pricing rules prices the consignments that the
// classic model could not: two 20 kg parcels each on its own, an express consignment by
// the rated weight of each piece, and a pallet above the largest step of a freight list.

#include "calc/calculation.h"
#include "ratedb/connection.h"
#include "tests/support/testdb.h"

#include <QtTest>

using namespace tarvio;

namespace {

const TOfferData *OfferOf(const TCalcResult &result, qint32 tarif)
{
    for (const TOffer &offer : result.fOffers)
        if (offer.Data && offer.Data->fTarifID == tarif)
            return offer.Data.get();
    return nullptr;
}

const TNotOffered *MissingOf(const TCalcResult &result, qint32 tarif)
{
    for (const TNotOffered &zone : result.fNotOffered)
        if (zone.fTarifID == tarif)
            return &zone;
    return nullptr;
}

} // namespace

class TestExampleRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void consignments_getTheCarriersOffers_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QList<TPackageRow>>("rows");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<qint32>("tarif");
        QTest::addColumn<double>("chargedWeight");
        QTest::addColumn<double>("listPrice");
        QTest::addColumn<double>("total");
        const QList<TPackageRow> twoParcels{{"2", "40", "30", "20", "20"}};
        const QList<TPackageRow> express{{"1", "20", "20", "20", "15"}, {"1", "50", "40", "40", "2"}};
        const QList<TPackageRow> pallet{{"1", "120", "80", "150", "1200"}};
        const QDate june(2026, 6, 30), july(2026, 7, 1);
        for (const char *db : {"examples/example.dbx", "examples/beispiel.dbx"}) {
            // 2 × 11.88, 2 × 0.40 delivery, 8.5 % fuel until June, 9.25 % from July
            QTest::addRow("%s: two 20 kg parcels, June", db)
                << db << twoParcels << june << 11 << 40.0 << 23.76 << (23.76 + 0.80) * 1.085;
            QTest::addRow("%s: two 20 kg parcels, July", db)
                << db << twoParcels << july << 11 << 40.0 << 23.76 << (23.76 + 0.80) * 1.0925;
            // 15 kg real + 16 kg volumetric = 31 kg, priced at the 31.5 kg step
            QTest::addRow("%s: express by piece", db) << db << express << june << 12 << 31.0 << 35.90 << 35.90 * 1.085;
            // 199.00 at 1000 kg and 2 × 12.00 for the next 200 kg
            QTest::addRow("%s: pallet of 1200 kg", db) << db << pallet << june << 13 << 1200.0 << 223.0 << 223.0 * 1.085;
        }
    }

    void consignments_getTheCarriersOffers()
    {
        QFETCH(QString, database);
        QFETCH(QList<TPackageRow>, rows);
        QFETCH(QDate, date);
        QFETCH(qint32, tarif);
        QFETCH(double, chargedWeight);
        QFETCH(double, listPrice);
        QFETCH(double, total);
        const QString path = test::BinaryPath(database);
        QVERIFY2(QFile::exists(path), qPrintable(path + u" is missing: build the example_databases target"));
        TConnection db;
        db.open(path, true);
        TShipment s;
        s.CountryID = 1;
        s.ShipDate = date;
        for (qsizetype i = 0; i < rows.size(); ++i)
            s.Rows[size_t(i)] = rows[i];
        TCalcResult result;
        QVERIFY(CalculateShipping(db, s, result, QLocale::c()));
        const TOfferData *offer = OfferOf(result, tarif);
        QVERIFY(offer);
        QCOMPARE(offer->fChargedWeight, chargedWeight);
        QCOMPARE(offer->fListPrice, listPrice);
        QVERIFY2(qAbs(offer->fTotal - total) < 1e-9, qPrintable(QString::number(offer->fTotal, 'f', 6)));
    }

    void examples_showTheRulesThatLeaveZonesOut()
    {
        for (const char *database : {"examples/example.dbx", "examples/beispiel.dbx"}) {
            TConnection db;
            db.open(test::BinaryPath(QString::fromLatin1(database)), true);
            TShipment s;
            s.CountryID = 1;
            s.ShipDate = QDate(2026, 5, 31);
            s.Rows[0] = {"1", "120", "80", "150", "1200"};
            TCalcResult result;
            QVERIFY(CalculateShipping(db, s, result, QLocale::c()));
            // the per-piece parcel tariff refuses the pallet by its weight limit
            const TNotOffered *parcel = MissingOf(result, 11);
            QVERIFY(parcel);
            QCOMPARE(parcel->fReason, TReason::PieceOverWeightLimit);
            QCOMPARE(parcel->fLimit, 31.5);
            // a small parcel is raised to the zone's minimum
            s.Rows[0] = {"1", "10", "10", "10", "0.3"};
            QVERIFY(CalculateShipping(db, s, result, QLocale::c()));
            const TOfferData *small = OfferOf(result, 11);
            QVERIFY(small);
            QVERIFY(small->fMinimumApplied);
            QCOMPARE(small->fListPrice, 4.50);
        }
    }
};

QTEST_GUILESS_MAIN(TestExampleRules)
#include "tst_examplerules.moc"
