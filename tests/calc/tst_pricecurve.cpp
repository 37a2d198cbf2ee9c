// Prices over weight: the steps of a zone's price list and the total of each offer at
// every chargeable weight, which the charts draw.

#include "calc/pricecurve.h"
#include "ratedb/connection.h"
#include "tests/support/testdb.h"

#include <QtTest>

#include <cmath>

using namespace tarvio;

namespace {

// Two carriers for country 1.
//   Alpha / Standard / Nah: steps 5 -> 10, 10 -> 20, 20 -> 0 (a gap), 30 -> 40;
//     zone fee 10 % of the list price, tariff fee 5.00 fixed, carrier fee 2 % of the
//     goods value, then carrier fee 10 % of the running total.
//   Beta / Eco / Fern: steps 10 -> 12, 50 -> 30; no fees. Formula L*B*H/5000.
const QString CurveSql = QStringLiteral(R"SQL(
INSERT INTO dbx_spedition ( id, name ) VALUES ( 1, 'Alpha' ), ( 2, 'Beta' );
INSERT INTO dbx_tarif ( id, spedition_id, name, volumengewicht ) VALUES
    ( 1, 1, 'Standard', '0' ), ( 2, 2, 'Eco', 'L*B*H/5000' );
INSERT INTO dbx_zone ( id, tarif_id, name ) VALUES ( 1, 1, 'Nah' ), ( 2, 2, 'Fern' );
INSERT INTO dbx_country ( id, name ) VALUES ( 1, 'Land' );
INSERT INTO dbx_zone_has_country VALUES ( 1, 1 ), ( 2, 1 );
INSERT INTO dbx_preis ( id, zone_id, gewicht, preis ) VALUES
    ( 11, 1, 10, 20 ), ( 12, 1, 5, 10 ), ( 13, 1, 30, 40 ), ( 14, 1, 20, 0 ),
    ( 21, 2, 10, 12 ), ( 22, 2, 50, 30 );
INSERT INTO dbx_zone_has_fee ( zone_id, name, amount, unit, basis, sort ) VALUES ( 1, 'Maut', 10, 1, 0, 1 );
INSERT INTO dbx_tarif_has_fee ( tarif_id, name, amount, unit, basis, sort ) VALUES ( 1, 'Pauschale', 5, 0, 1, 1 );
INSERT INTO dbx_spedition_has_fee ( spedition_id, name, amount, unit, basis, sort ) VALUES
    ( 1, 'Versicherung', 2, 1, 1, 1 ), ( 1, 'Treibstoff', 10, 1, 2, 2 );
)SQL");

constexpr double GoodsValue = 100.0;

// Alpha's total for a list price p with the goods value above:
// ((p + 0.1 p + 5) + 2) * 1.1
double AlphaTotal(double p)
{
    return (p * 1.1 + 5 + 2) * 1.1;
}

TShipment Consignment(const TPackageRow &row)
{
    TShipment s;
    s.CountryID = 1;
    s.Warenwert = ToFixed4(GoodsValue);
    s.Rows[0] = row;
    return s;
}

} // namespace

class TestPriceCurve : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;
    TConnection fDb;

    std::vector<TOffer> calculate(const TPackageRow &row)
    {
        std::vector<TOffer> offers;
        CalculateShipping(fDb, Consignment(row), offers, QLocale::c());
        return offers;
    }

    TOfferCurve alphaCurve()
    {
        TOfferData alpha;
        alpha.fSpeditionID = 1;
        alpha.fTarifID = 1;
        alpha.fZoneID = 1;
        return ComputeOfferCurve(fDb, alpha, OfferLabel("Alpha", "Standard", "Nah"), GoodsValue);
    }

private Q_SLOTS:
    void initTestCase() { fDb.open(test::CreateRateDatabase(fDir, CurveSql)); }
    void cleanupTestCase() { fDb.close(); }

    // The zone chart's steps are the price list, in its order, each band reaching from
    // the step before.
    void zoneSteps_followThePriceList()
    {
        const std::vector<TPriceStep> steps = ReadPriceSteps(fDb, 1);
        QCOMPARE(steps.size(), size_t(4));
        const qint32 ids[] = {12, 11, 14, 13};
        const double weights[] = {5, 10, 20, 30};
        const double prices[] = {10, 20, 0, 40};
        for (size_t i = 0; i < steps.size(); ++i) {
            QCOMPARE(steps[i].fID, ids[i]);
            QCOMPARE(steps[i].fWeight, weights[i]);
            QCOMPARE(steps[i].fPrice, prices[i]);
        }
        const std::vector<TStepSegment> bands = PriceStepSegments(steps);
        QCOMPARE(bands.size(), size_t(4));
        double from = 0;
        for (size_t i = 0; i < bands.size(); ++i) {
            QCOMPARE(bands[i].fFrom, from);
            QCOMPARE(bands[i].fTo, weights[i]);
            QCOMPARE(bands[i].fValue, prices[i]);
            from = weights[i];
        }
        QVERIFY(ReadPriceSteps(fDb, 99).empty());
    }

    // Points that no weight reaches (at or below 0, or repeating a weight) get no band.
    void zoneSteps_unreachablePointsGetNoBand()
    {
        const std::vector<TPriceStep> steps = {{1, -2, 3}, {2, 0, 4}, {3, 1, 5}, {4, 1, 6}, {5, 2.5, 7}};
        const std::vector<TStepSegment> bands = PriceStepSegments(steps);
        QCOMPARE(bands.size(), size_t(2));
        QCOMPARE(bands[0].fFrom, 0.0);
        QCOMPARE(bands[0].fTo, 1.0);
        QCOMPARE(bands[0].fValue, 5.0);
        QCOMPARE(bands[1].fFrom, 1.0);
        QCOMPARE(bands[1].fTo, 2.5);
        QCOMPARE(bands[1].fValue, 7.0);
    }

    // A long step line is thinned for drawing: a bounded number of bands, taken from the
    // input in its order, the first and the last kept, and a band out of line (a spike up
    // and a dip down among 100,000) kept; a short line is drawn whole.
    void thinnedSteps_keepTheShape()
    {
        std::vector<TStepSegment> bands;
        for (int i = 0; i < 100000; ++i)
            bands.push_back({double(i), double(i + 1), 10.0 + (i % 7)});
        bands[41234].fValue = 900.0;
        bands[77777].fValue = -5.0;
        const std::vector<TStepSegment> thin = ThinStepSegments(bands, 1000);
        QVERIFY(thin.size() <= 4000);
        QVERIFY(thin.size() >= 1000);
        QCOMPARE(thin.front().fTo, 1.0);
        QCOMPARE(thin.back().fTo, 100000.0);
        double lastTo = 0.0;
        bool spike = false;
        bool dip = false;
        for (const TStepSegment &band : thin) {
            QVERIFY(band.fTo > lastTo);
            lastTo = band.fTo;
            const TStepSegment &original = bands[size_t(band.fFrom)];
            QCOMPARE(band.fTo, original.fTo);
            QCOMPARE(band.fValue, original.fValue);
            spike = spike || band.fValue == 900.0;
            dip = dip || band.fValue == -5.0;
        }
        QVERIFY(spike);
        QVERIFY(dip);

        const std::vector<TStepSegment> few(bands.begin(), bands.begin() + 4000);
        const std::vector<TStepSegment> whole = ThinStepSegments(few, 1000);
        QCOMPARE(whole.size(), few.size());
        QCOMPARE(whole.back().fTo, few.back().fTo);
    }

    // The total of Alpha over the weight: every fee applied to each step's list price,
    // the goods-value fee the same everywhere; no offer where the step costs 0 or the
    // list ends.
    void offerCurve_totalsOverWeight_data()
    {
        QTest::addColumn<double>("weight");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<double>("total");
        QTest::newRow("0 kg: nothing to ship") << 0.0 << false << 0.0;
        QTest::newRow("0.5 kg, first step") << 0.5 << true << AlphaTotal(10);
        QTest::newRow("5 kg, at the first step") << 5.0 << true << AlphaTotal(10);
        QTest::newRow("5.004 kg looks up 5.00") << 5.004 << true << AlphaTotal(10);
        QTest::newRow("5.006 kg looks up 5.01") << 5.006 << true << AlphaTotal(20);
        QTest::newRow("10 kg") << 10.0 << true << AlphaTotal(20);
        QTest::newRow("15 kg, price 0: no offer") << 15.0 << false << 0.0;
        QTest::newRow("25 kg") << 25.0 << true << AlphaTotal(40);
        QTest::newRow("30 kg, last step") << 30.0 << true << AlphaTotal(40);
        QTest::newRow("31 kg, beyond the list") << 31.0 << false << 0.0;
        QTest::newRow("not a number") << std::nan("") << false << 0.0;
    }

    void offerCurve_totalsOverWeight()
    {
        QFETCH(double, weight);
        QFETCH(bool, offered);
        QFETCH(double, total);
        const TOfferCurve curve = alphaCurve();
        const std::optional<double> at = curve.TotalAt(weight);
        QCOMPARE(at.has_value(), offered);
        if (offered)
            QCOMPARE(*at, total);
    }

    // The bands drawn: one per step that gives an offer, the gap left open.
    void offerCurve_bandsLeaveGapsWhereNoOffer()
    {
        const TOfferCurve curve = alphaCurve();
        QCOMPARE(curve.fLabel, QStringLiteral("Alpha, Standard, Nah"));
        QCOMPARE(curve.fSegments.size(), size_t(3));
        QCOMPARE(curve.fSegments[0].fFrom, 0.0);
        QCOMPARE(curve.fSegments[0].fTo, 5.0);
        QCOMPARE(curve.fSegments[0].fValue, AlphaTotal(10));
        QCOMPARE(curve.fSegments[1].fTo, 10.0);
        QCOMPARE(curve.fSegments[1].fValue, AlphaTotal(20));
        QCOMPARE(curve.fSegments[2].fFrom, 20.0);
        QCOMPARE(curve.fSegments[2].fTo, 30.0);
        QCOMPARE(curve.fSegments[2].fValue, AlphaTotal(40));
        QCOMPARE(curve.LastWeight(), 30.0);
    }

    // At the consignment's chargeable weight every curve meets its offer's total, the
    // breakdown of the calculation and the curve built from the same fees.
    void comparison_meetsTheCalculatedOffers_data()
    {
        QTest::addColumn<QStringList>("row");
        QTest::newRow("light: real weight 3") << QStringList{"1", "10", "10", "10", "3"};
        QTest::newRow("heavy: real weight 2 x 12") << QStringList{"2", "10", "10", "10", "12"};
        QTest::newRow("bulky: volumetric 2 x 9.6 at Beta") << QStringList{"2", "40", "40", "30", "1"};
    }

    void comparison_meetsTheCalculatedOffers()
    {
        QFETCH(QStringList, row);
        const std::vector<TOffer> offers = calculate({row[0], row[1], row[2], row[3], row[4]});
        QVERIFY(!offers.empty());
        std::vector<TCurveInput> inputs;
        for (const TOffer &o : offers)
            inputs.push_back({o.Data.get(), OfferLabel(o.SpeditionName, o.TarifName, o.ZoneName)});
        const TComparisonCurves curves = ComputeComparisonCurves(fDb, inputs, GoodsValue);
        QCOMPARE(curves.fCurves.size(), offers.size());
        for (size_t i = 0; i < offers.size(); ++i) {
            const TOfferCurve &curve = curves.fCurves[i];
            const TOfferData &data = *offers[i].Data;
            QCOMPARE(curve.fLabel, OfferLabel(offers[i].SpeditionName, offers[i].TarifName, offers[i].ZoneName));
            QCOMPARE(curve.fChargeableWeight, data.ChargeableWeight());
            QCOMPARE(curve.fTotal, data.fTotal);
            const std::optional<double> at = curve.TotalAt(data.ChargeableWeight());
            QVERIFY(at.has_value());
            QCOMPARE(*at, data.fTotal);
        }
        // the weight axis reaches the largest step among them: Beta's 50
        QCOMPARE(curves.fMaxWeight, 50.0);
    }

    // Fees on the goods value follow the goods value, the others the step's price.
    void totalForListPrice_data()
    {
        QTest::addColumn<double>("listPrice");
        QTest::addColumn<double>("goodsValue");
        QTest::addColumn<double>("total");
        QTest::newRow("no goods value") << 20.0 << 0.0 << (22.0 + 5) * 1.1;
        QTest::newRow("goods value 100") << 20.0 << 100.0 << (22.0 + 5 + 2) * 1.1;
        QTest::newRow("goods value 1000") << 20.0 << 1000.0 << (22.0 + 5 + 20) * 1.1;
        QTest::newRow("list price 0") << 0.0 << 100.0 << (5.0 + 2) * 1.1;
    }

    void totalForListPrice()
    {
        QFETCH(double, listPrice);
        QFETCH(double, goodsValue);
        QFETCH(double, total);
        const std::vector<TFeeRule> fees = ReadFeeRules(fDb, 1, 1, 1);
        QCOMPARE(fees.size(), size_t(4));
        QCOMPARE(fees[0].fName, QStringLiteral("Maut"));
        QCOMPARE(fees[3].fName, QStringLiteral("Treibstoff"));
        QVERIFY(std::abs(TotalForListPrice(listPrice, fees, goodsValue) - total) < 1e-9);
    }

    // A zone without price points draws nothing and does not stretch the axis.
    void comparison_zoneWithoutPrices_drawsNothing()
    {
        TOfferData none;
        none.fSpeditionID = 2;
        none.fTarifID = 2;
        none.fZoneID = 99;
        const TComparisonCurves curves = ComputeComparisonCurves(fDb, {{&none, QStringLiteral("x")}, {nullptr, {}}}, 0);
        QCOMPARE(curves.fCurves.size(), size_t(1));
        QVERIFY(curves.fCurves[0].fSegments.empty());
        QCOMPARE(curves.fMaxWeight, 0.0);
        QVERIFY(!curves.fCurves[0].TotalAt(1).has_value());
    }

    // What the comparison chart spans: the drawn curves' weights, and their highest total
    // within the weights shown, their own points included.
    void drawnExtent_followsTheDrawnCurves_data()
    {
        QTest::addColumn<QList<bool>>("shown");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("maxWeight");
        QTest::addColumn<double>("maxTotal");
        // A: 0-10 at 5, 10-50 at 8 (a gap 50-100), 100-200 at 20; own point 12 kg at 8.
        // B: 0-1000 at 3; own point 30 kg at 3. C: no bands; own point 0 at 0.
        QTest::newRow("all, everything") << QList<bool>{true, true, true} << 0.0 << 1000.0 << 1000.0 << 20.0;
        QTest::newRow("A alone") << QList<bool>{true, false, false} << 0.0 << 200.0 << 200.0 << 20.0;
        QTest::newRow("B alone") << QList<bool>{false, true, false} << 0.0 << 1000.0 << 1000.0 << 3.0;
        QTest::newRow("none drawn") << QList<bool>{false, false, false} << 0.0 << 1000.0 << 0.0 << 0.0;
        QTest::newRow("window below A's last band") << QList<bool>{true, true, false} << 0.0 << 40.0 << 1000.0 << 8.0;
        QTest::newRow("window in A's gap") << QList<bool>{true, false, false} << 60.0 << 90.0 << 200.0 << 0.0;
        QTest::newRow("window touching a band's end") << QList<bool>{true, false, false} << 50.0 << 60.0 << 200.0
                                                      << 8.0;
        QTest::newRow("window just past a band's start") << QList<bool>{true, false, false} << 10.0 << 10.5 << 200.0
                                                         << 8.0;
        QTest::newRow("fewer flags than curves") << QList<bool>{false, true} << 0.0 << 1000.0 << 1000.0 << 3.0;
    }
    void drawnExtent_followsTheDrawnCurves()
    {
        QFETCH(QList<bool>, shown);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, maxWeight);
        QFETCH(double, maxTotal);
        TComparisonCurves curves;
        TOfferCurve a;
        a.fSegments = {{0, 10, 5}, {10, 50, 8}, {100, 200, 20}};
        a.fChargeableWeight = 12;
        a.fTotal = 8;
        TOfferCurve b;
        b.fSegments = {{0, 1000, 3}};
        b.fChargeableWeight = 30;
        b.fTotal = 3;
        TOfferCurve c;
        curves.fCurves = {a, b, c};
        const std::vector<bool> flags(shown.begin(), shown.end());
        QCOMPARE(DrawnMaxWeight(curves, flags), maxWeight);
        QCOMPARE(DrawnMaxTotal(curves, flags, from, to), maxTotal);
    }
};

QTEST_GUILESS_MAIN(TestPriceCurve)
#include "tst_pricecurve.moc"
