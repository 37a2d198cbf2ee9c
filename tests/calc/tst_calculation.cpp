/*
 * Covers the path that fills a plain list of offers: reading package lines into real and volume
 * weights, picking the price step, adding fees in their order and on their basis, and sorting
 * offers by their formatted totals. It also covers the edge cases of a missing country, a country
 * without zones, overflowing sums and a database error that escapes as an exception. Each test
 * opens a fresh database through useDb, and the connection's trace collects every statement sent,
 * so several tests count the queries a calculation makes. The last tests check the helpers that
 * compare and read the total texts against the locale's number reader.
 */
#include "calc/calculation.h"
#include "ratedb/connection.h"
#include "tests/support/calcfixture.h"
#include "tests/support/testdb.h"

#include <QtTest>

using namespace tarvio;

namespace {

using test::English;
using test::German;
using test::OneZone;

// The country defaults to 1; passing std::nullopt yields a shipment without a country. The goods
// value goes through ToFixed4, and rows fill Rows from index 0, so there must be no more of them
// than Rows holds.
TShipment Lines(std::initializer_list<TPackageRow> rows, std::optional<qint32> country = 1, double goods = 0)
{
    TShipment s;
    s.CountryID = country;
    s.Warenwert = ToFixed4(goods);
    int i = 0;
    for (const TPackageRow &r : rows)
        s.Rows[size_t(i++)] = r;
    return s;
}

} // namespace

// Each test opens its own rate database through useDb, and the trace records the statements sent
// in fSent.
class TestCalculation : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;
    TConnection fDb;
    QStringList fSent;

    void useDb(const QString &sql)
    {
        // The trace is set only after opening and clearing, so fSent holds only what the
        // calculations send.
        fDb.open(test::CreateRateDatabase(fDir, sql));
        fSent.clear();
        fDb.setTrace([this](const QString &s) { fSent << s; });
    }

    // A false return, which these tests expect only when the country is missing, ends the whole
    // test run with qFatal instead of failing a single test.
    std::vector<TOffer> run(const TShipment &s, const QLocale &locale = English)
    {
        std::vector<TOffer> offers;
        if (!CalculateShipping(fDb, s, offers, locale))
            qFatal("no country");
        return offers;
    }

private Q_SLOTS:
    // Called after every test function and every data row, so each one opens a new database.
    void cleanup() { fDb.close(); }

    // The consignment's weights per zone: what counts, what is skipped, which weight wins.
    void weights_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<double>("real");
        QTest::addColumn<double>("volume");
        // Turns each braced list into a QStringList, so the nested initialiser lists can build
        // QList<QStringList>.
        auto R = [](QStringList l) { return l; };
        // The real weight is 2 × 10 + 1 × 5 = 25, and the volume weight is (2 × 1 + 1 × 1) /
        // 1000000 = 0.000003.
        QTest::newRow("real weight sums count x weight")
            << "L*B*H/1000000" << QList<QStringList>{R({"2", "1", "1", "1", "10"}), R({"1", "1", "1", "1", "5"})} << 25.0
            << 0.000003;
        // The real weight is 2 × 1 = 2. The volume weight is 2 × 10 × 20 × 30 / 1000 = 12, which
        // holds only when W reads the same cell as B.
        QTest::newRow("W is the width")
            << "L*W*H/1000" << QList<QStringList>{R({"2", "10", "20", "30", "1"})} << 2.0 << 12.0;
        // 10 + 20 + 20 + 30 = 80.
        QTest::newRow("width counts twice in L+B+W+H")
            << "L+B+W+H" << QList<QStringList>{R({"1", "10", "20", "30", "1"})} << 1.0 << 80.0;
        // Only the second line counts: its real weight is 3, and its volume is 1 / 1000 = 0.001.
        QTest::newRow("empty weight cell ignores the line entirely")
            << "L*B*H/1000" << QList<QStringList>{R({"1", "10", "10", "10", ""}), R({"1", "1", "1", "1", "3"})} << 3.0
            << 0.001;
        QTest::newRow("letter in count ignores the line entirely")
            << "L*B*H/1000" << QList<QStringList>{R({"x", "10", "10", "10", "4"}), R({"1", "1", "1", "1", "3"})} << 3.0
            << 0.001;
        // A blank weight drops the whole line, so the formula L sees only the second line's 1.
        QTest::newRow("blank cell counts as filled but does not read")
            << "L" << QList<QStringList>{R({"1", "5", "5", "5", " "}), R({"1", "1", "1", "1", "3"})} << 3.0 << 1.0;
        // The real weight is 2 × 4 = 8; the volume weight falls back to 0 because the formula
        // divides by zero.
        QTest::newRow("division by zero keeps the real weight")
            << "L/(B-B)" << QList<QStringList>{R({"2", "10", "10", "10", "4"})} << 8.0 << 0.0;
        // 1 × 7 × 2 = 14, and the unreadable width does not matter.
        QTest::newRow("formula using only L ignores a bad width")
            << "L*2" << QList<QStringList>{R({"1", "7", "abc", "1", "1"})} << 1.0 << 14.0;
        QTest::newRow("empty formula prices by real weight")
            << "" << QList<QStringList>{R({"1", "100", "100", "100", "2"})} << 2.0 << 0.0;
        // a line beyond any number is unreadable, not a reason to lose every offer
        QTest::newRow("count x weight not finite ignores the line entirely")
            << "L*B*H/1000" << QList<QStringList>{R({"10", "1", "1", "1", "1e308"}), R({"1", "10", "10", "10", "3"})}
            << 3.0 << 1.0;
        // The real weight is 1e307 × 1e-306 + 3 = 13. The first line's volume, 1e307 × 100, is not
        // finite, so only the second line's 5 is counted.
        QTest::newRow("count x volume not finite keeps the real weight")
            << "L" << QList<QStringList>{R({"1e307", "100", "1", "1", "1e-306"}), R({"1", "5", "1", "1", "3"})}
            << 13.0 << 5.0;
        // The real weight is 0.5 × 2 + 0 × 100 = 1, and the volume is 0.5 × 4 + 0 × 100 = 2.
        QTest::newRow("fractional and zero counts enter as they are")
            << "L" << QList<QStringList>{R({"0.5", "4", "1", "1", "2"}), R({"0", "100", "1", "1", "100"})} << 1.0 << 2.0;
    }
    void weights()
    {
        QFETCH(QString, formula);
        QFETCH(QList<QStringList>, rows);
        QFETCH(double, real);
        QFETCH(double, volume);
        // A single step of 1000 covers every row's weight, so each row must give exactly one
        // offer.
        useDb(OneZone(formula, QStringLiteral("1000:10")));
        // The text cells are copied the same way Shipment does it in tst_calcresult.
        TShipment s = Lines({});
        for (int i = 0; i < rows.size(); ++i)
            for (int c = 0; c < PackageColumnCount; ++c)
                s.Rows[size_t(i)][size_t(c)] = rows[i][c];
        const auto offers = run(s);
        QCOMPARE(offers.size(), size_t(1));
        QCOMPARE(offers[0].Data->fRealWeight, real);
        QCOMPARE(offers[0].Data->fVolumeWeight, volume);
    }

    // Which price point prices the chargeable weight (looked up with two decimals).
    void priceLookup_data()
    {
        QTest::addColumn<QString>("prices");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<double>("listPrice"); // 0: no offer
        // The chosen price point is the smallest step at or above the weight, after the weight is
        // rounded to two decimals. For example, 5.5 picks step 10, and 10.006 becomes 10.01, so it
        // misses a list that ends at 10.
        QTest::newRow("exact step") << "5:10,10:20" << "10" << 20.0;
        QTest::newRow("between steps takes the upper") << "5:10,10:20" << "5.5" << 20.0;
        QTest::newRow("10.004 looks up 10.00") << "10:20,10.01:21" << "10.004" << 20.0;
        QTest::newRow("10.006 looks up 10.01") << "10:20,10.01:21" << "10.006" << 21.0;
        QTest::newRow("10.006 finds nothing at 10.00") << "10:20" << "10.006" << 0.0;
        QTest::newRow("above the largest step") << "5:10,10:20" << "10.5" << 0.0;
        QTest::newRow("price 0 gives no offer") << "5:0" << "1" << 0.0;
        QTest::newRow("no price points") << "" << "1" << 0.0;
    }
    void priceLookup()
    {
        QFETCH(QString, prices);
        QFETCH(QString, weight);
        QFETCH(double, listPrice);
        useDb(OneZone(QStringLiteral("0"), prices));
        const auto offers = run(Lines({{"1", "1", "1", "1", weight}}));
        // A list price of 0 in the data marks a row that expects no offer at all.
        if (listPrice == 0.0) {
            QVERIFY(offers.empty());
            return;
        }
        QCOMPARE(offers.size(), size_t(1));
        QCOMPARE(offers[0].Data->fListPrice, listPrice);
    }

    void chargeableWeight_isTheGreater()
    {
        // volumetric 20 beats real 2; then real 30 beats volumetric 20
        useDb(OneZone(QStringLiteral("L*B*H/5000"), QStringLiteral("10:10,20:20,30:30")));
        // The volume weight is 100 × 100 × 10 / 5000 = 20, which beats the real weight of 2, so
        // step 20 is used.
        auto offers = run(Lines({{"1", "100", "100", "10", "2"}}));
        QCOMPARE(offers.at(0).Data->fListPrice, 20.0);
        QCOMPARE(offers.at(0).Data->ChargeableWeight(), 20.0);
        offers = run(Lines({{"1", "100", "100", "10", "30"}}));
        QCOMPARE(offers.at(0).Data->fListPrice, 30.0);
        // nothing at all weighs nothing and gets no offer
        QVERIFY(run(Lines({})).empty());
    }

    // In German the weight "2,5" gives a real weight of 2 × 2.5 = 5, and the volume is 2 × 1000 /
    // 1000 = 2. The chargeable weight of 5 then fits step 10, shown as "10,00".
    void germanCells_readWithComma()
    {
        useDb(OneZone(QStringLiteral("L*B*H/1000"), QStringLiteral("10:10")));
        const auto offers = run(Lines({{"2", "10", "10", "10", "2,5"}}), German);
        QCOMPARE(offers.at(0).Data->fRealWeight, 5.0);
        QCOMPARE(offers.at(0).Data->fVolumeWeight, 2.0);
        QCOMPARE(offers.at(0).TotalText, QStringLiteral("10,00"));
        // an English-style cell does not read in German: the line is skipped
        QVERIFY(run(Lines({{"1", "1", "1", "1", "2.5"}}), German).empty());
    }

    // Fees: unit 0 fixed, other units percent of list price / goods value / running total.
    void fees_data()
    {
        QTest::addColumn<QString>("fees"); // rows for dbx_zone_has_fee (zone_id 1): name, amount, unit, basis, sort
        QTest::addColumn<double>("goods");
        QTest::addColumn<QList<double>>("values"); // breakdown after the list price of 20
        // With a list price of 20: a adds 10 % of 20 = 2; b adds 10 % of the running total 22 =
        // 2.2; c has unit 0, so it adds a fixed 5 whatever its basis.
        QTest::newRow("percent of list price, then of running total, fixed on goods basis")
            << "('a', 10, 1, 0, 1), ('b', 10, 1, 2, 2), ('c', 5, 0, 1, 3)" << 1000.0 << QList<double>{2.0, 2.2, 5.0};
        // 1.5 % of a goods value of 200 is 3.
        QTest::newRow("percent of goods value") << "('ins', 1.5, 1, 1, 1)" << 200.0 << QList<double>{3.0};
        QTest::newRow("percent of goods value 0 still gets its line") << "('ins', 2, 1, 1, 1)" << 0.0
                                                                     << QList<double>{0.0};
        QTest::newRow("amount 0 still gets its line") << "('zero', 0, 0, 0, 1)" << 0.0 << QList<double>{0.0};
        // Unit 7 counts as a percentage, so 50 % of 20 = 10.
        QTest::newRow("any nonzero unit is a percentage") << "('p', 50, 7, 0, 1)" << 0.0 << QList<double>{10.0};
        // Basis 9 is not a known basis, so its amount of 3 is added unchanged.
        QTest::newRow("unknown basis adds the amount") << "('odd', 3, 1, 9, 1)" << 0.0 << QList<double>{3.0};
        // Sort 1 comes first and adds a fixed 10; then sort 2 adds 10 % of the running total 30 =
        // 3.
        QTest::newRow("order by sort") << "('second', 10, 1, 2, 2), ('first', 10, 0, 0, 1)" << 0.0
                                       << QList<double>{10.0, 3.0};
        // Both fees have sort 1, so the earlier insert (the lower id) applies first: a fixed 10,
        // then 50 % of 30 = 15.
        QTest::newRow("equal sort applies by id") << "('x', 10, 0, 0, 1), ('y', 50, 1, 2, 1)" << 0.0
                                                  << QList<double>{10.0, 15.0};
    }
    void fees()
    {
        QFETCH(QString, fees);
        QFETCH(double, goods);
        QFETCH(QList<double>, values);
        // The fee rows are inserted from a VALUES list through its default column names, column1
        // to column5.
        useDb(OneZone(QStringLiteral("0"), QStringLiteral("10:20")) +
              QStringLiteral("INSERT INTO dbx_zone_has_fee (zone_id, name, amount, unit, basis, sort) "
                             "SELECT 1, column1, column2, column3, column4, column5 FROM (VALUES %1);")
                  .arg(fees));
        const auto offers = run(Lines({{"1", "1", "1", "1", "1"}}, 1, goods));
        QCOMPARE(offers.size(), size_t(1));
        const TOfferData &d = *offers[0].Data;
        // Entry 0 is always the list price, and it is followed by one entry for each fee row.
        QCOMPARE(int(d.fFees.size()), values.size() + 1);
        QCOMPARE(d.fFees[0].fName, QStringLiteral("Listenpreis"));
        QCOMPARE(d.fFees[0].fValue, 20.0);
        double total = 20.0;
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(d.fFees[size_t(i + 1)].fValue, values[i]);
            total += values[i];
        }
        QCOMPARE(d.fTotal, total);
    }

    // Worked numbers: the list price is 100; the zone adds 10 % = 10, giving 110; the tariff adds
    // 11, giving 121; the carrier adds 12.1, giving 133.1.
    void fees_applyZoneThenTariffThenCarrier()
    {
        // each level adds 10 % of the running total, so the carrier's fee sees both others
        useDb(OneZone(QStringLiteral("0"), QStringLiteral("10:100")) +
              QStringLiteral("INSERT INTO dbx_spedition_has_fee (spedition_id, name, amount, unit, basis, sort) "
                             "VALUES (1, 'carrier', 10, 1, 2, 1);"
                             "INSERT INTO dbx_tarif_has_fee (tarif_id, name, amount, unit, basis, sort) "
                             "VALUES (1, 'tariff', 10, 1, 2, 1);"
                             "INSERT INTO dbx_zone_has_fee (zone_id, name, amount, unit, basis, sort) "
                             "VALUES (1, 'zone', 10, 1, 2, 1);"
                             // fees of other owners never apply
                             "INSERT INTO dbx_zone_has_fee (zone_id, name, amount, unit, basis, sort) "
                             "VALUES (2, 'other', 99, 0, 0, 1);"));
        const auto offers = run(Lines({{"1", "1", "1", "1", "1"}}));
        const TOfferData &d = *offers.at(0).Data;
        QCOMPARE(d.fFees.size(), size_t(4));
        QCOMPARE(d.fFees[1].fName, QStringLiteral("zone"));
        QCOMPARE(d.fFees[2].fName, QStringLiteral("tariff"));
        QCOMPARE(d.fFees[3].fName, QStringLiteral("carrier"));
        QCOMPARE(d.fFees[1].fValue, 10.0);
        QCOMPARE(d.fFees[2].fValue, 11.0);
        QCOMPARE(d.fFees[3].fValue, 12.1);
        QCOMPARE(d.fTotal, 133.1);
        // equal sort values must not leave the order to the database
        int feeQueries = 0;
        for (const QString &sent : fSent)
            if (sent.contains(QLatin1String("_has_fee WHERE"))) {
                ++feeQueries;
                QVERIFY2(sent.endsWith(QLatin1String("ORDER BY sort, id;")), qPrintable(sent));
            }
        // One fee query each is expected for the zone, the tariff and the carrier.
        QCOMPARE(feeQueries, 3);
        QCOMPARE(d.fSpeditionID, 1);
        QCOMPARE(d.fTarifID, 1);
        QCOMPARE(d.fZoneID, 1);
    }

    void offers_sortedCheapestFirst_oneQuerySetPerZone()
    {
        // three carriers; zone 3 is served twice (two assignment rows) and one zone has no price
        useDb(QStringLiteral(
            "INSERT INTO dbx_spedition (id, name) VALUES (1, 'A'), (2, 'B'), (3, 'C');"
            "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (1, 1, 'TA', '0'), (2, 2, 'TB', '0'), "
            "(3, 3, 'TC', '0');"
            "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z1'), (2, 2, 'Z2'), (3, 3, 'Z3'), (4, 3, 'Z4');"
            "INSERT INTO dbx_country (id, name) VALUES (1, 'Land'), (2, 'Other');"
            "INSERT INTO dbx_zone_has_country VALUES (1, 1), (2, 1), (3, 1), (4, 1), (1, 2);"
            "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 5, 1200), (2, 5, 9.99), (3, 5, 150), (4, 1, 1);"));
        // For country 1 and a weight of 2: Z2 costs 9.99, Z3 costs 150 and Z1 costs 1200. Z4's
        // only step is 1, so it gives no offer, which leaves three offers.
        const auto offers = run(Lines({{"1", "1", "1", "1", "2"}}));
        QCOMPARE(offers.size(), size_t(3));
        QCOMPARE(offers[0].SpeditionName, QStringLiteral("B"));
        QCOMPARE(offers[0].TotalText, QStringLiteral("9.99"));
        QCOMPARE(offers[1].ZoneName, QStringLiteral("Z3"));
        QCOMPARE(offers[2].TarifName, QStringLiteral("TA"));
        // Read as text, "1,200.00" would sort before "150.00", so the order must come from reading
        // the totals as numbers.
        QCOMPARE(offers[2].TotalText, QStringLiteral("1,200.00")); // grouping must not confuse the order
        // one zone query, then per zone: a price lookup, and the three fee lists where a price was found
        int lookups = 0, fees = 0;
        for (const QString &s : fSent) {
            lookups += s.startsWith(QLatin1String("SELECT gewicht, preis FROM dbx_preis WHERE gewicht >= '2.00'"));
            fees += s.contains(QLatin1String("_has_fee WHERE"));
        }
        // Four zones are assigned to country 1, so there are four price lookups. Only three of
        // them found a price, and each of those three fetched its three fee lists, giving 9 fee
        // queries.
        QCOMPARE(lookups, 4);
        QCOMPARE(fees, 9);
        QVERIFY(fSent.first().contains(QLatin1String("WHERE dbx_zone_has_country.country_id = '1';")));
    }

    // Sums that overflow have no price step above them: the zone is left out, the
    // calculation goes on with the next one.
    void overflowingWeight_zoneGetsNoOffer()
    {
        // Tariff 2 prices by volume weight '0', so only zone 1 uses the formula L.
        useDb(OneZone(QStringLiteral("L"), QStringLiteral("1000:10")) +
              QStringLiteral("INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (2, 1, 'T2', '0');"
                             "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (2, 2, 'Z2');"
                             "INSERT INTO dbx_zone_has_country VALUES (2, 1);"
                             "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (2, 1000, 10);"));
        // the real weight overflows for every zone
        auto offers = run(Lines({{"1", "1", "1", "1", "1e308"}, {"1", "1", "1", "1", "1e308"}}));
        QVERIFY(offers.empty());
        // the volumetric weight overflows for the first zone only
        offers = run(Lines({{"1", "1e308", "1", "1", "1"}, {"1", "1e308", "1", "1", "1"}}));
        QCOMPARE(offers.size(), size_t(1));
        QCOMPARE(offers[0].ZoneName, QStringLiteral("Z2"));
        QCOMPARE(offers[0].Data->fRealWeight, 2.0);
    }

    void offers_equalTotalsBothAppear()
    {
        useDb(QStringLiteral(
            "INSERT INTO dbx_spedition (id, name) VALUES (1, 'A'), (2, 'B');"
            "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (1, 1, 'T', '0'), (2, 2, 'T', '0');"
            "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z'), (2, 2, 'Z');"
            "INSERT INTO dbx_country (id, name) VALUES (1, 'Land');"
            "INSERT INTO dbx_zone_has_country VALUES (1, 1), (2, 1);"
            "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 5, 7), (2, 5, 7);"));
        // Two carriers with the same total of 7 must both be listed; neither may replace the
        // other.
        const auto offers = run(Lines({{"1", "1", "1", "1", "2"}}));
        QCOMPARE(offers.size(), size_t(2));
        QVERIFY(offers[0].SpeditionName != offers[1].SpeditionName);
    }

    void noCountry_returnsFalseAndKeepsOffers()
    {
        useDb(OneZone(QStringLiteral("0"), QStringLiteral("10:10")));
        std::vector<TOffer> offers = run(Lines({{"1", "1", "1", "1", "1"}}));
        QCOMPARE(offers.size(), size_t(1));
        fSent.clear();
        // The statement log is cleared before this call, so it can show that a missing country
        // stops the calculation before any statement is sent.
        QVERIFY(!CalculateShipping(fDb, Lines({{"1", "1", "1", "1", "1"}}, std::nullopt), offers));
        QCOMPARE(offers.size(), size_t(1));
        QVERIFY(fSent.isEmpty());
    }

    void countryWithoutZones_givesEmptyList()
    {
        useDb(OneZone(QStringLiteral("0"), QStringLiteral("10:10")));
        std::vector<TOffer> offers = run(Lines({{"1", "1", "1", "1", "1"}}));
        // Country 99 has no zones, so the call succeeds and replaces the earlier offer with an
        // empty list.
        QVERIFY(CalculateShipping(fDb, Lines({{"1", "1", "1", "1", "1"}}, 99), offers));
        QVERIFY(offers.empty());
    }

    void databaseError_propagates()
    {
        // Once the fee table is dropped, the fee query fails, and its DatabaseError must leave
        // CalculateShipping uncaught.
        useDb(OneZone(QStringLiteral("0"), QStringLiteral("10:10")) + QStringLiteral("DROP TABLE dbx_tarif_has_fee;"));
        std::vector<TOffer> offers;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, CalculateShipping(fDb, Lines({{"1", "1", "1", "1", "1"}}), offers));
    }

    void compareOfferTotals_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("result");
        // The result is -1 when a comes first and 1 otherwise; the rows show that two equal totals
        // still give 1, never 0.
        QTest::newRow("de smaller first") << German << "9,99" << "1.200,00" << -1;
        QTest::newRow("de larger second") << German << "1.200,00" << "9,99" << 1;
        QTest::newRow("en grouping dropped") << English << "1,200.00" << "999.00" << 1;
        QTest::newRow("equal is never equal") << English << "5.00" << "5.00" << 1;
        // Text that cannot be read counts as 0, so it sorts before 0.01.
        QTest::newRow("unreadable counts as 0") << English << "n/a" << "0.01" << -1;
    }
    void compareOfferTotals()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, result);
        QCOMPARE(CompareOfferTotals(a, b, locale), result);
    }

    // The sort reads plain totals by itself instead of through the locale's number reader;
    // it must give what that reader and ToFixed4 give, for every total a calculation can
    // show and for texts it would never write.
    void offerSortValue_agreesWithLocaleReader_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("de") << German;
        QTest::newRow("en") << English;
        QTest::newRow("fr") << QLocale(QLocale::French, QLocale::France);
        QTest::newRow("C") << QLocale::c();
    }
    void offerSortValue_agreesWithLocaleReader()
    {
        QFETCH(QLocale, locale);
        // The reference result is the locale's own reading of the extracted amount, passed through
        // ToFixed4, or 0 when that reading fails.
        auto reference = [&](const QString &text) -> Fixed4 {
            const auto v = ParseNumber(ExtractAmountText(text, locale), locale);
            return v ? ToFixed4(*v) : 0;
        };
        QStringList texts;
        // on and around the edges of the short way: eleven digits before the point
        for (double v : {0.0, 0.004, 0.005, 0.01, 0.995, 1.0, 9.99, 1234.5, 99999999999.99, 99999999999.995,
                         100000000000.0, 123456789012.34, 9.0e14, 1.0e20, -12.34})
            texts << FormatAmount(v, locale);
        // A fixed seed makes every run test the same 20000 numbers.
        QRandomGenerator random(20261213);
        for (int i = 0; i < 20000; ++i) {
            // whole cents and arbitrary doubles, from cents to beyond the short way's reach
            const double magnitude = std::pow(10.0, random.bounded(-3, 14));
            const double v = random.generateDouble() * magnitude;
            // Odd iterations use values rounded to whole cents; even ones use the raw double.
            texts << FormatAmount(i % 2 ? std::round(v * 100.0) / 100.0 : v, locale);
        }
        const QString dp = locale.decimalPoint();
        // Texts that FormatAmount never produces: empty, words, a leading or trailing separator,
        // extra decimals, two separators, leading zeros, and eleven digits with four decimals.
        texts << QString() << QStringLiteral("n/a") << dp + QStringLiteral("5") << QStringLiteral("12") + dp
              << QStringLiteral("12") + dp + QStringLiteral("3456")
              << QStringLiteral("12") + dp + QStringLiteral("34567")
              << QStringLiteral("1") + dp + QStringLiteral("2") + dp + QStringLiteral("3") << QStringLiteral("007")
              << QStringLiteral("12345678901") + dp + QStringLiteral("2345");
        for (const QString &text : std::as_const(texts))
            QVERIFY2(OfferSortValue(text, locale) == reference(text), qPrintable(text));
    }

    void extractAmountText_keepsDigitsAndDecimal()
    {
        // The sign, the grouping separator and the currency sign are all dropped, and only the
        // digits and the locale's decimal separator are kept.
        QCOMPARE(ExtractAmountText(QStringLiteral("-1.234,56 €"), German), QStringLiteral("1234,56"));
        QCOMPARE(ExtractAmountText(QStringLiteral("$1,234.56"), English), QStringLiteral("1234.56"));
    }
};

QTEST_GUILESS_MAIN(TestCalculation)
#include "tst_calculation.moc"
