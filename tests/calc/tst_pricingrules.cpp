// The carriers' pricing rules: the small functions on whole hundredths at and around
// their boundaries, each rule through the calculation alone and combined, and a
// database whose rules hold their defaults pricing exactly as the calculation always
// did (compared with that calculation, kept here, on random consignments).

#include "calc/calculation.h"
#include "calc/formula.h"
#include "calc/pricingrules.h"
#include "foundation/globals.h"
#include "foundation/uitexts.h"
#include "ratedb/connection.h"
#include "ratedb/query.h"
#include "tests/support/testdb.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstring>

using namespace tarvio;

namespace {

// Every parse, calculation and formatted total in these tests uses this locale. It is also made
// the default in initTestCase, so decimal points read as dots on any machine.
const QLocale English(QLocale::English, QLocale::UnitedStates);

// ---------------------------------------------------------------------------------
// The calculation as it was before the rules, statement for statement: the reference
// a database with every rule at its default must match to the last bit.

const QString RefZoneQuery = QStringLiteral(
    "SELECT %s FROM ( ( dbx_zone_has_country LEFT OUTER JOIN dbx_zone ON dbx_zone_has_country.zone_id = dbx_zone.id "
    ") LEFT OUTER JOIN dbx_tarif ON dbx_zone.tarif_id = dbx_tarif.id ) LEFT OUTER JOIN dbx_spedition ON  "
    "dbx_tarif.spedition_id = dbx_spedition.id WHERE dbx_zone_has_country.country_id = '%d';");
// These columns replace the %s of the zone query. The query joins country, zone, tariff and
// carrier with left outer joins. ReferenceOffers reads each column back by the alias given here,
// so an alias changed on one side only breaks the reference.
const QString RefZoneColumns = QStringLiteral(
    "dbx_spedition.id AS SpeditionID, dbx_spedition.name AS SpeditionName, dbx_tarif.id AS TarifID, dbx_tarif.name "
    "AS TarifName, dbx_zone.id AS ZoneID, dbx_zone.name AS ZoneName, dbx_tarif.volumengewicht AS Volumengewicht");
// ORDER BY with LIMIT 1 picks the smallest step not below the weight. With steps 1, 2, 5, 10 and
// 31.5, a weight of 3 gets the step at 5 and its price. A weight above every step gets no row at
// all.
const QString RefPriceQuery = QStringLiteral(
    "SELECT gewicht, preis FROM dbx_preis WHERE gewicht >= '%f' AND zone_id = '%d' ORDER BY gewicht ASC LIMIT 1");

// Applies one level's fees in the order the query returns them. A unit of 0 keeps the amount as a
// fixed sum. Any other unit makes it a percentage: of the list price for basis 0, of the goods
// value for basis 1, of the running total for basis 2. Any other basis leaves the amount as a
// fixed sum. For example, list price 20 and a 10 % fee on basis 0 add 2, and the total becomes 22.
void RefFees(TQuery &q, const QString &tmpl, qint32 owner, TOfferData &offer, double &total, double goods)
{
    // Each fee query template takes the owner's id as its one parameter. The same query object is
    // reused for all three levels.
    q.setSql(tmpl, {owner});
    q.open();
    // Order matters here: a running-total fee sees every fee added before it, at this level and at
    // the levels already applied.
    for (; !q.eof(); q.next()) {
        const double amount = q.fieldAsDouble(QStringLiteral("amount"));
        const int unit = q.fieldAsInt(QStringLiteral("unit"));
        const int basis = q.fieldAsInt(QStringLiteral("basis"));
        double value = amount;
        // A fixed sum (unit 0) ignores the basis entirely. So a fixed fee with an unknown basis is
        // still just its amount.
        if (unit != 0) {
            if (basis == 0)
                value = amount * offer.fListPrice / 100.0;
            else if (basis == 1)
                value = amount * goods / 100.0;
            else if (basis == 2)
                value = amount * total / 100.0;
        }
        // The total grows before the next row is read. This is what makes a later basis-2 fee
        // depend on the earlier ones.
        total += value;
        // The breakdown keeps each fee under its stored name. Differences compares both name and
        // value, bit for bit.
        offer.fFees.emplace_back(q.fieldAsString(QStringLiteral("name")), value);
    }
    // The query is closed so that the next level, or the next zone's price lookup, can reuse it.
    q.close();
}

// Mirrors the calculation without rules, one statement at a time. For each zone serving the
// country, it adds up real and volume weight over the package rows and charges the larger of the
// two. It looks up the step price and drops zones without a positive price. It then adds zone,
// tariff and carrier fees in that order, and finally formats and sorts the offers.
// CalculateShipping on a catalogue whose rules all hold their defaults must give exactly this.
std::vector<TOffer> ReferenceOffers(TConnection &db, const TShipment &s, const QLocale &locale)
{
    std::vector<TOffer> offers;
    // The goods value is stored in fixed four-place form. It is converted once and used by every
    // zone's basis-1 fees.
    const double goods = FromFixed4(s.Warenwert);
    TQuery zones(db);
    TQuery q(db);
    // One evaluator serves all rows and zones. Its expression and variables are reset for each
    // row, so nothing carries over from one row to the next.
    TExpressionEval eval(locale);
    // The country id is dereferenced without a check. Every shipment built in this file sets it.
    zones.setSql(RefZoneQuery, {RefZoneColumns, *s.CountryID});
    zones.open();
    for (; !zones.eof(); zones.next()) {
        // Both sums restart for each zone, because each zone's tariff has its own volume formula.
        double real = 0.0, volume = 0.0;
        for (const TPackageRow &row : s.Rows) {
            // A row with any empty cell counts for nothing. This also covers the unused rows of
            // the fixed-size row array.
            if (std::any_of(row.begin(), row.end(), [](const QString &c) { return c.isEmpty(); }))
                continue;
            // Count and weight are parsed with the same locale as the calculation. An unreadable
            // cell such as "x" drops the whole row.
            const auto count = ParseNumber(row[0], locale);
            const auto weight = ParseNumber(row[4], locale);
            // A non-finite product also drops the row, so a huge count times weight cannot poison
            // the sums.
            if (!count || !weight || !std::isfinite(*count * *weight))
                continue;
            // Real weight is count times weight per piece: "2" and "12" add 24.
            real += *count * *weight;
            eval.setExpression(zones.fieldAsString(QStringLiteral("Volumengewicht")));
            eval.clearVariables();
            eval.addVariable(QStringLiteral("L=") + row[1]);
            eval.addVariable(QStringLiteral("B=") + row[2]);
            // W is bound to the same cell as B. Formulas written with either name, such as
            // L*W*H/4000, therefore read the width.
            eval.addVariable(QStringLiteral("W=") + row[2]);
            eval.addVariable(QStringLiteral("H=") + row[3]);
            // A formula that fails, such as "X+", or an unreadable measure adds no volume. The
            // row's real weight still counts.
            const TEvalResult r = eval.result();
            if (r.ok() && std::isfinite(*count * r.value))
                volume += *count * r.value;
        }
        // The larger weight is charged. A tie takes the volume weight, which has the same value.
        const double chargeable = real > volume ? real : volume;
        // Written as a negation so that NaN is skipped as well as zero and negative weights.
        if (!(chargeable > 0.0) || !std::isfinite(chargeable))
            continue;
        const qint32 zoneId = zones.fieldAsInt(QStringLiteral("ZoneID"));
        double listPrice = 0.0;
        // The lookup reuses the fee query object, which was closed after the previous zone's fees.
        q.setSql(RefPriceQuery, {chargeable, zoneId});
        q.open();
        // When no step is at or above the weight, the list price stays 0. The next test then drops
        // the zone.
        if (!q.eof())
            listPrice = q.fieldAsDouble(QStringLiteral("preis"));
        q.close();
        // Catches both a weight beyond the last step and a step priced 0. In the random catalogue,
        // zone 6's first step costs 0.
        if (!(listPrice > 0.0))
            continue;
        auto offer = std::make_unique<TOfferData>();
        offer->fListPrice = listPrice;
        // The breakdown opens with the list price itself, under a fixed interface text. Its name
        // is compared like any fee's.
        offer->fFees.emplace_back(UiText(59), listPrice);
        double total = listPrice;
        // Fee levels run zone, then tariff, then carrier. Running-total fees depend on this order.
        RefFees(q, ZoneFeeQuery, zoneId, *offer, total, goods);
        RefFees(q, TarifFeeQuery, zones.fieldAsInt(QStringLiteral("TarifID")), *offer, total, goods);
        RefFees(q, SpeditionFeeQuery, zones.fieldAsInt(QStringLiteral("SpeditionID")), *offer, total, goods);
        offer->fTotal = total;
        offer->fRealWeight = real;
        offer->fVolumeWeight = volume;
        offer->fZoneID = zoneId;
        // The offer is filled in before this check, but an infinite or NaN total still drops it.
        if (!std::isfinite(total))
            continue;
        TOffer row;
        row.SpeditionName = zones.fieldAsString(QStringLiteral("SpeditionName"));
        row.TarifName = zones.fieldAsString(QStringLiteral("TarifName"));
        row.ZoneName = zones.fieldAsString(QStringLiteral("ZoneName"));
        // The text total is formatted with the locale. Differences compares it as text, so
        // formatting has to match too.
        row.TotalText = FormatAmount(total, locale);
        row.Data = std::move(offer);
        offers.push_back(std::move(row));
    }
    // Sorted with the production sort, so Differences can compare the two lists position by
    // position.
    SortOffers(offers, locale);
    return offers;
}

// Compares the stored bytes rather than the values. Unlike ==, this tells 0.0 from -0.0 and finds
// a NaN equal to itself, which is what matching to the last bit requires.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Empty when both lists are the same to the last bit, else what differs first.
QString Differences(const std::vector<TOffer> &expected, const std::vector<TOffer> &actual)
{
    // The counts are checked first, because the loop below indexes both lists with the same
    // position.
    if (expected.size() != actual.size())
        return QStringLiteral("%1 offers instead of %2").arg(actual.size()).arg(expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const TOfferData &e = *expected[i].Data;
        const TOfferData &a = *actual[i].Data;
        // Zone names and formatted totals are checked before the raw figures, so a failure message
        // says which zone moved.
        if (expected[i].ZoneName != actual[i].ZoneName || expected[i].TotalText != actual[i].TotalText)
            return QStringLiteral("offer %1: %2 %3 instead of %4 %5")
                .arg(i)
                .arg(actual[i].ZoneName, actual[i].TotalText, expected[i].ZoneName, expected[i].TotalText);
        // Total, list price and both weights must agree bit for bit. Being close enough is not
        // accepted here.
        if (!SameBits(e.fTotal, a.fTotal) || !SameBits(e.fListPrice, a.fListPrice) ||
            !SameBits(e.fRealWeight, a.fRealWeight) || !SameBits(e.fVolumeWeight, a.fVolumeWeight))
            return QStringLiteral("offer %1 (%2): figures differ").arg(i).arg(actual[i].ZoneName);
        // The breakdown length is compared before the lines, so the loop below never reads past
        // the shorter list.
        if (e.fFees.size() != a.fFees.size())
            return QStringLiteral("offer %1: %2 breakdown lines").arg(i).arg(a.fFees.size());
        for (size_t f = 0; f < e.fFees.size(); ++f)
            if (e.fFees[f].fName != a.fFees[f].fName || !SameBits(e.fFees[f].fValue, a.fFees[f].fValue))
                return QStringLiteral("offer %1, line %2 differs").arg(i).arg(f);
    }
    // The empty string means a match. Callers test it with isEmpty.
    return QString();
}

// A catalogue drawn at random from a fixed seed: carriers, tariffs of several formulas
// (one that fails), zones with uneven price lists (one without, one with a price of 0),
// three countries, fees of every unit and basis at every level.
QString RandomCatalogue(quint32 seed)
{
    // The seed fixes every draw, so a failing catalogue is rebuilt identically on the next run.
    QRandomGenerator rnd(seed);
    // The formulas include one that does not parse ("X+"), the constant "0", and one that names
    // the width W instead of B.
    const QStringList formulas = {"L*B*H/5000", "L*W*H/4000", "0", "L*B*H/6000*1.1", "X+", "H*2"};
    QString sql;
    // Four carriers, C1 to C4.
    for (int c = 1; c <= 4; ++c)
        sql += QStringLiteral("INSERT INTO dbx_spedition (id, name) VALUES (%1, 'C%1');").arg(c);
    int zone = 0;
    // Eight tariffs, two per carrier, since carrier 1 + (t - 1) % 4 cycles through all four.
    // Tariff t uses formulas[t % 6].
    for (int t = 1; t <= 8; ++t) {
        sql += QStringLiteral("INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (%1, %2, 'T%1', "
                              "'%3');")
                   .arg(t)
                   .arg(1 + (t - 1) % 4)
                   .arg(formulas[t % formulas.size()]);
        // Four zones per tariff. They are numbered by a running counter, so the zones run 1 to 32.
        for (int z = 0; z < 4; ++z) {
            ++zone;
            sql += QStringLiteral("INSERT INTO dbx_zone (id, tarif_id, name) VALUES (%1, %2, 'Z%1');").arg(zone).arg(t);
            // Each zone joins each of the three countries with a chance of two in three. A zone
            // may serve no country, or several.
            for (int country = 1; country <= 3; ++country)
                if (rnd.bounded(3) != 0)
                    sql += QStringLiteral("INSERT INTO dbx_zone_has_country VALUES (%1, %2);").arg(zone).arg(country);
            // Zone 5 gets no price steps. Every other zone gets 1 to 9.
            const int steps = zone == 5 ? 0 : 1 + int(rnd.bounded(9));
            double weight = 0.0;
            for (int p = 0; p < steps; ++p) {
                // Each step adds 0.01 to 299.99 kg to the previous one. Step weights therefore
                // rise strictly, with no repeats.
                weight += double(rnd.bounded(1, 30000)) / 100.0;
                // Zone 6's first step costs 0, so weights up to it get no offer there. All other
                // prices run from 0.01 to 999.99.
                const double price = zone == 6 && p == 0 ? 0.0 : double(rnd.bounded(1, 100000)) / 100.0;
                // Weight and price are written as quoted texts with two decimals.
                sql += QStringLiteral("INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (%1, '%2', '%3');")
                           .arg(zone)
                           .arg(weight, 0, 'f', 2)
                           .arg(price, 0, 'f', 2);
            }
        }
    }
    // Fees go to every owner at every level: 4 carriers, 8 tariffs and all 32 zones.
    for (const char *level : {"spedition", "tarif", "zone"}) {
        const int owners = QByteArray(level) == "zone" ? zone : QByteArray(level) == "tarif" ? 8 : 4;
        // Each owner gets 0 to 3 fees with amounts up to 29.99. Units are 0 or 1, and basis runs 0
        // to 3, 3 being a basis the reference treats as a fixed sum. Sort values run 0 to 2 and
        // may repeat within an owner.
        for (int owner = 1; owner <= owners; ++owner)
            for (int f = 0, n = int(rnd.bounded(4)); f < n; ++f)
                sql += QStringLiteral("INSERT INTO dbx_%1_has_fee (%1_id, name, amount, unit, basis, sort) VALUES (%2, "
                                      "'F%3', '%4', %5, %6, %7);")
                           .arg(QLatin1String(level))
                           .arg(owner)
                           .arg(f)
                           .arg(double(rnd.bounded(0, 3000)) / 100.0, 0, 'f', 2)
                           .arg(rnd.bounded(2))
                           .arg(rnd.bounded(4))
                           .arg(rnd.bounded(3));
    }
    // These are the three countries that RandomShipment draws from.
    sql += QStringLiteral("INSERT INTO dbx_country (id, name) VALUES (1, 'A'), (2, 'B'), (3, 'C');");
    return sql;
}

// Draws one consignment: a country from 1 to 3 and a goods value from 0 to 4999.99. It adds
// package lines whose cells are often unusual: counts that are zero, negative, fractional, empty
// or unreadable, and measures that sometimes do not parse.
TShipment RandomShipment(QRandomGenerator &rnd)
{
    // An empty count drops the whole row in both calculations. The other odd counts reach the
    // number parser.
    static const QStringList counts = {"1", "2", "3", "1", "0.5", "2.5", "0", "x", "", "-1", "10"};
    TShipment s;
    s.CountryID = 1 + int(rnd.bounded(3));
    s.Warenwert = ToFixed4(double(rnd.bounded(0, 500000)) / 100.0);
    // mostly a few lines, now and then all fifteen
    const int lines = 1 + int(rnd.bounded(rnd.bounded(3) == 0 ? PackageRowCount : 3));
    for (int i = 0; i < lines; ++i) {
        // One measure in twelve is the unreadable "a". The rest run from 0.01 to 149.99, written
        // with 0 to 2 decimals.
        auto measure = [&] {
            return rnd.bounded(12) == 0 ? QStringLiteral("a")
                                        : QString::number(double(rnd.bounded(1, 15000)) / 100.0, 'f', rnd.bounded(3));
        };
        // Braced initialisation evaluates its elements left to right, so the order of the random
        // draws, and with it each shipment, is the same everywhere. Weights run from 0.001 to
        // 59.999 kg.
        s.Rows[size_t(i)] = {counts[rnd.bounded(counts.size())], measure(), measure(), measure(),
                             QString::number(double(rnd.bounded(1, 60000)) / 1000.0, 'f', 3)};
    }
    return s;
}

// One carrier "Alpha", tariff "T" (formula L*B*H/5000), zone "Z" serving country 1 with
// the steps 1:5, 2:6, 5:8, 10:12, 31.5:20 (largest), and a second zone "Y" of another
// tariff at a flat 100 (steps 1000:100), so that a rule that leaves "Z" out leaves the
// rest alone.
const char *RuleCatalogue =
    "INSERT INTO dbx_spedition (id, name) VALUES (1, 'Alpha');"
    "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (1, 1, 'T', 'L*B*H/5000'),"
    " (2, 1, 'U', '0');"
    "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z'), (2, 2, 'Y');"
    "INSERT INTO dbx_country (id, name) VALUES (1, 'Land');"
    "INSERT INTO dbx_zone_has_country VALUES (1, 1), (2, 1);"
    "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 1, 5), (1, 2, 6), (1, 5, 8), (1, 10, 12), (1, 31.5, 20),"
    " (2, 1000, 100);";

// Turns texts of the form "count,l,w,h,weight" into a shipment to country 1. cells.value returns
// an empty text for a missing cell, so a short line leaves its later cells empty. Callers must
// pass no more lines than the shipment's row array holds.
TShipment Lines(const QStringList &lines, const QDate &date = QDate(2026, 3, 1), double goods = 0.0)
{
    TShipment s;
    s.CountryID = 1;
    s.ShipDate = date;
    s.Warenwert = ToFixed4(goods);
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(u',');
        for (int c = 0; c < PackageColumnCount; ++c)
            s.Rows[size_t(i)][size_t(c)] = cells.value(c);
    }
    return s;
}

} // namespace

// Each test builds its own catalogue through useDb. It then reads zone "Z" for the rule under test
// and zone "Y" as a control.
class TestPricingRules : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;
    // Reopened by useDb for each data row, and closed after every test by cleanup.
    TConnection fDb;
    // Collects every statement the connection reports through its trace. eachPiece_keepsTheLines
    // counts the price lookups in it.
    QStringList fSent;

    // The list is cleared before the trace is installed on the new file, so only statements sent
    // to that database are counted.
    void useDb(const QString &sql, const QString &name = QStringLiteral("test.dbx"))
    {
        fDb.close();
        fDb.open(test::CreateRateDatabase(fDir, sql, name));
        fSent.clear();
        fDb.setTrace([this](const QString &s) { fSent << s; });
    }

    // Returns the first offer for the named zone, or null. Zone names are unique in RuleCatalogue.
    const TOffer *zoneOffer(const TCalcResult &result, const QString &zone)
    {
        for (const TOffer &o : result.fOffers)
            if (o.ZoneName == zone)
                return &o;
        return nullptr;
    }

    // The same search over the zones that got no offer, with a reason.
    const TNotOffered *zoneMissing(const TCalcResult &result, const QString &zone)
    {
        for (const TNotOffered &n : result.fNotOffered)
            if (n.ZoneName == zone)
                return &n;
        return nullptr;
    }

private Q_SLOTS:
    // The default locale and units are set once, before any reason sentence is built in the tests
    // below.
    void initTestCase()
    {
        QLocale::setDefault(English);
        UnitWeight = QStringLiteral("kg");
        UnitDimension = QStringLiteral("cm");
    }
    // Runs after each test function, so no test inherits an open database.
    void cleanup() { fDb.close(); }

    // ---- the functions on hundredths ----

    void hundredths_data()
    {
        QTest::addColumn<double>("weight");
        QTest::addColumn<double>("roundUp");
        QTest::addColumn<qint64>("expected");
        // to hundredths exactly as the lookup's literal
        QTest::newRow("two decimals") << 10.0 << 0.0 << qint64(1000);
        // 10.004 kg is 1000 hundredths.
        QTest::newRow("below a half") << 10.004 << 0.0 << qint64(1000);
        // 10.005 kg gives 1001.
        QTest::newRow("a half rounds up") << 10.005 << 0.0 << qint64(1001);
        // 1.005 is stored a little below 1.005 in binary. The expected 101 shows the weight is
        // taken to hundredths as written.
        QTest::newRow("binary just below a half") << 1.005 << 0.0 << qint64(101);
        // rounding up to a multiple
        QTest::newRow("on a multiple") << 20.5 << 0.5 << qint64(2050);
        // 20.51 rises to the next multiple of 0.5, which is 21.00, so 2100.
        QTest::newRow("one hundredth above") << 20.51 << 0.5 << qint64(2100);
        QTest::newRow("one hundredth below") << 20.49 << 0.5 << qint64(2050);
        // 20.004 first becomes 20.00, which is a multiple, so it stays 2000.
        QTest::newRow("taken to hundredths first") << 20.004 << 0.5 << qint64(2000);
        // A hundredth of a kilogram, rounded up to whole kilograms, becomes 100.
        QTest::newRow("whole kilograms") << 0.01 << 1.0 << qint64(100);
        // A multiple smaller than a hundredth leaves the weight at its hundredths: 334.
        QTest::newRow("a multiple of no hundredth leaves it") << 3.337 << 0.001 << qint64(334);
        // A negative multiple is ignored.
        QTest::newRow("negative multiple leaves it") << 3.33 << -1.0 << qint64(333);
    }
    void hundredths()
    {
        QFETCH(double, weight);
        QFETCH(double, roundUp);
        QFETCH(qint64, expected);
        // RuleWeight gives hundredths, optionally rounded up to a multiple. It is empty when the
        // weight cannot be expressed.
        const auto h = RuleWeight(weight, roundUp);
        QVERIFY(h.has_value());
        QCOMPARE(*h, expected);
    }

    void hundredths_beyondAnyNumber()
    {
        // Infinity and 1e300 have no hundredths, so the result is empty rather than a number.
        QVERIFY(!ToHundredths(std::numeric_limits<double>::infinity()).has_value());
        QVERIFY(!ToHundredths(1e300).has_value());
        // 1e14 kg with rounding up to 0.5 also gives no value.
        QVERIFY(!RuleWeight(1e14, 0.5).has_value());
    }

    // The extra price is charged once for each started extra weight beyond the largest step. For
    // example, 110001 hundredths lie 10001 above the step at 100000. With 10000 per extra, that is
    // 1.0001 extras, so 2 started, and 400 + 2 × 12 = 424.
    void continuation_data()
    {
        QTest::addColumn<qint64>("h");
        QTest::addColumn<double>("extraWeight");
        QTest::addColumn<double>("extraPrice");
        QTest::addColumn<double>("expected"); // -1: none
        // largest step 1000.00 at 400.00
        QTest::newRow("at the step: none beyond it") << qint64(100000) << 100.0 << 12.0 << -1.0;
        QTest::newRow("one hundredth above") << qint64(100001) << 100.0 << 12.0 << 412.0;
        QTest::newRow("one full extra") << qint64(110000) << 100.0 << 12.0 << 412.0;
        QTest::newRow("just above one extra") << qint64(110001) << 100.0 << 12.0 << 424.0;
        QTest::newRow("two extras") << qint64(120000) << 100.0 << 12.0 << 424.0;
        QTest::newRow("no extra weight") << qint64(120000) << 0.0 << 12.0 << -1.0;
        QTest::newRow("no extra price") << qint64(120000) << 100.0 << 0.0 << -1.0;
        // 0.51 kg above the step, in extras of 0.5 kg, starts 2 extras: 400 + 2 × 1 = 402.
        QTest::newRow("fractional extra weight") << qint64(100051) << 0.5 << 1.0 << 402.0;
    }
    void continuation()
    {
        QFETCH(qint64, h);
        QFETCH(double, extraWeight);
        QFETCH(double, extraPrice);
        QFETCH(double, expected);
        TZoneRules zone;
        zone.extraWeight = extraWeight;
        zone.extraPrice = extraPrice;
        // The arguments are the weight in hundredths, the largest step in hundredths, that step's
        // price and the zone's rules.
        const auto price = ContinuationPrice(h, 100000, 400.0, zone);
        if (expected < 0)
            QVERIFY(!price.has_value());
        else
            QCOMPARE(price.value_or(-1), expected);
    }

    // What the zone chart draws past the last step is what the calculation charges there.
    void continuationSteps_data()
    {
        QTest::addColumn<double>("extraWeight");
        QTest::addColumn<double>("extraPrice");
        QTest::addColumn<QList<double>>("expected"); // weight, price, weight, price ...
        QTest::newRow("each further 100 kg: 12.00")
            << 100.0 << 12.0 << QList<double>{1100.0, 412.0, 1200.0, 424.0, 1300.0, 436.0};
        QTest::newRow("half kilograms") << 0.5 << 0.25 << QList<double>{1000.5, 400.25, 1001.0, 400.5, 1001.5, 400.75};
        QTest::newRow("no extra weight") << 0.0 << 12.0 << QList<double>{};
        QTest::newRow("no extra price") << 100.0 << 0.0 << QList<double>{};
    }
    void continuationSteps()
    {
        QFETCH(double, extraWeight);
        QFETCH(double, extraPrice);
        QFETCH(QList<double>, expected);
        TZoneRules zone;
        zone.extraWeight = extraWeight;
        zone.extraPrice = extraPrice;
        QList<double> actual;
        // Asks for three steps beyond a last step of 1000 kg at 400.
        for (const TContinuedStep &step : ContinuationSteps(1000.0, 400.0, zone, 3)) {
            actual << step.weight << step.price;
            // the calculation charges the step's price right up to its weight
            const auto h = ToHundredths(step.weight);
            QVERIFY(h);
            // Each drawn step's weight is the last weight charged at its price. The calculation
            // must agree exactly at that weight.
            QCOMPARE(ContinuationPrice(*h, 100000, 400.0, zone).value_or(-1), step.price);
        }
        QCOMPARE(actual, expected);
    }

    // The limits are read as "l,w,h". A limit of 0 switches that check off.
    void pieceLimits_data()
    {
        QTest::addColumn<double>("maxWeight");
        QTest::addColumn<double>("maxLength");
        QTest::addColumn<double>("maxGirth");
        QTest::addColumn<double>("weight");
        QTest::addColumn<QString>("measures"); // "l,w,h", a part may not read
        QTest::addColumn<int>("fit");
        QTest::addColumn<double>("value");

        const int fits = int(TPieceFit::Fits);
        QTest::newRow("weight at the limit") << 31.5 << 0.0 << 0.0 << 31.5 << "x,x,x" << fits << 0.0;
        QTest::newRow("weight a hundredth above") << 31.5 << 0.0 << 0.0 << 31.51 << "x,x,x" << int(TPieceFit::OverWeight)
                                                  << 31.51;
        // 31.504 kg is taken to 31.50 before the comparison, so it fits.
        QTest::newRow("weight above a hair only") << 31.5 << 0.0 << 0.0 << 31.504 << "x,x,x" << fits << 0.0;
        QTest::newRow("longest side at the limit") << 0.0 << 120.0 << 0.0 << 1.0 << "60,120,30" << fits << 0.0;
        // The longest side is found whatever position it holds.
        QTest::newRow("longest side above, any order") << 0.0 << 120.0 << 0.0 << 1.0 << "60,30,120.01"
                                                       << int(TPieceFit::OverLength) << 120.01;
        // girth 100 + 2 × (50 + 50) = 300
        QTest::newRow("girth at the limit") << 0.0 << 0.0 << 300.0 << 1.0 << "50,100,50" << fits << 0.0;
        // The longest side is 100, and the girth is 100 + 2 × (50.01 + 50) = 300.02.
        QTest::newRow("girth just above") << 0.0 << 0.0 << 300.0 << 1.0 << "50.01,100,50" << int(TPieceFit::OverGirth)
                                          << 300.02;
        // With a size limit set, an unreadable measure cannot be checked, so the piece is refused.
        QTest::newRow("measures unread, size limited") << 0.0 << 0.0 << 300.0 << 1.0 << "50,,50"
                                                       << int(TPieceFit::MeasuresUnreadable) << 0.0;
        // With only a weight limit, the measures are never needed.
        QTest::newRow("measures unread, weight limited only") << 31.5 << 0.0 << 0.0 << 1.0 << ",," << fits << 0.0;
        // The piece is over both the weight and the length limit. Weight is reported, so it is
        // checked first.
        QTest::newRow("weight before size") << 10.0 << 100.0 << 0.0 << 11.0 << "200,1,1" << int(TPieceFit::OverWeight)
                                            << 11.0;
    }
    void pieceLimits()
    {
        QFETCH(double, maxWeight);
        QFETCH(double, maxLength);
        QFETCH(double, maxGirth);
        QFETCH(double, weight);
        QFETCH(QString, measures);
        QFETCH(int, fit);
        QFETCH(double, value);
        TTarifRules rules;
        rules.maxPieceWeight = maxWeight;
        rules.maxLength = maxLength;
        rules.maxGirth = maxGirth;
        const QStringList m = measures.split(u',');
        const TPieceCheck check =
            CheckPiece(rules, weight, ParseNumber(m.value(0), English), ParseNumber(m.value(1), English),
                       ParseNumber(m.value(2), English));
        QCOMPARE(int(check.fit), fit);
        // Only a limit that was exceeded reports the value that broke it.
        if (fit != int(TPieceFit::Fits) && fit != int(TPieceFit::MeasuresUnreadable))
            QCOMPARE(check.value, value);
    }

    // Both bounds are inclusive. A text that is not a full date leaves its bound open.
    void validity_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("valid");
        QTest::newRow("open") << "" << "" << QDate(2026, 3, 1) << true;
        QTest::newRow("on the first day") << "2026-03-01" << "" << QDate(2026, 3, 1) << true;
        QTest::newRow("the day before") << "2026-03-01" << "" << QDate(2026, 2, 28) << false;
        QTest::newRow("on the last day") << "" << "2026-03-31" << QDate(2026, 3, 31) << true;
        QTest::newRow("the day after") << "" << "2026-03-31" << QDate(2026, 4, 1) << false;
        // Neither text is a real date, so the tariff applies on any day.
        QTest::newRow("not a date is open") << "2026-02-30" << "soon" << QDate(2020, 1, 1) << true;
        // Only the full ten-character form is read as a date.
        QTest::newRow("short form is not a date") << "2026-3-1" << "" << QDate(2020, 1, 1) << true;
    }
    void validity()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QDate, day);
        QFETCH(bool, valid);
        QCOMPARE(ValidOn(ReadRuleDate(from), ReadRuleDate(to), day), valid);
        // This expression lists the data's only ten-character text that is not a real date, so it
        // spells out which of these texts count as dates.
        QCOMPARE(IsRuleDateText(from), from.isEmpty() || (from.size() == 10 && from != u"2026-02-30"));
    }

    void feeRules_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("fixedSum");
        QTest::addColumn<int>("chargePer");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("expected");
        // 3 pieces, 12.5 kg
        QTest::newRow("once") << 2.0 << true << 0 << 0.0 << 0.0 << 2.0;
        QTest::newRow("per piece") << 2.0 << true << 1 << 0.0 << 0.0 << 6.0;
        // 0.4 per kg × 12.5 kg = 5.
        QTest::newRow("per kg") << 0.4 << true << 2 << 0.0 << 0.0 << 5.0;
        // 0.1 × 12.5 = 1.25, raised to the minimum of 3.
        QTest::newRow("per kg, at least") << 0.1 << true << 2 << 3.0 << 0.0 << 3.0;
        // 1.0 × 12.5 = 12.5, capped at 10.
        QTest::newRow("per kg, at most") << 1.0 << true << 2 << 0.0 << 10.0 << 10.0;
        // Only a fixed sum is multiplied by pieces or weight. A percentage keeps its value.
        QTest::newRow("percentage is not multiplied") << 7.0 << false << 1 << 0.0 << 0.0 << 7.0;
        QTest::newRow("percentage raised") << 0.5 << false << 0 << 1.5 << 0.0 << 1.5;
        QTest::newRow("percentage capped") << 50.0 << false << 0 << 0.0 << 20.0 << 20.0;
        QTest::newRow("within both") << 5.0 << true << 0 << 1.0 << 9.0 << 5.0;
    }
    void feeRules()
    {
        QFETCH(double, value);
        QFETCH(bool, fixedSum);
        QFETCH(int, chargePer);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, expected);
        TFeeRules rules;
        rules.chargePer = chargePer;
        rules.minAmount = min;
        rules.maxAmount = max;
        // The last two arguments are the pieces and the weight that the per-piece and per-kg
        // charges use.
        QCOMPARE(ChargedFee(value, fixedSum, rules, 3.0, 12.5), expected);
    }

    // ---- the rules through the calculation ----

    void rules_data()
    {
        QTest::addColumn<QString>("sql");     // run after the catalogue
        QTest::addColumn<QStringList>("lines"); // count,l,w,h,weight
        QTest::addColumn<double>("total");    // of zone Z; -1: no offer
        QTest::addColumn<QString>("reason");  // keyword when there is no offer
        QTest::addColumn<double>("charged");  // the weight looked up

        // Only tariff 1 and zone 1 change, so zone "Y" of tariff 2 stays a control with a flat
        // 100.
        const QString tarif = QStringLiteral("UPDATE dbx_tarif SET %1 WHERE id = 1;");
        const QString zone = QStringLiteral("UPDATE dbx_zone SET %1 WHERE id = 1;");
        // Two pieces of 20 kg: real weight 40. Volume is 2 × 40·30·20/5000 = 19.2. So 40 is
        // charged, above the largest step of 31.5.
        const QStringList two20 = {"2,40,30,20,20"};

        QTest::newRow("defaults: the consignment, 40 kg above every step")
            << QString() << two20 << -1.0 << "above_largest_step" << 0.0;
        // Each piece weighs 20 kg, which falls on the step at 31.5 and costs 20, so two pieces
        // give 40. The charged weight is the sum of the pieces.
        QTest::newRow("each piece: 2 × 20 kg") << tarif.arg("pricing = 2") << two20 << 40.0 << "" << 40.0;
        QTest::newRow("each piece, a piece above the largest step")
            << tarif.arg("pricing = 2") << QStringList{"1,10,10,10,2", "1,10,10,10,40"} << -1.0
            << "piece_above_largest_step" << 0.0;
        // The first piece's volume is 50·40·40/5000 = 16 against 2 real, so it charges 16, at step
        // 31.5, for 20. The second piece charges 1 kg for 5. The total is 25, over 17 kg.
        QTest::newRow("each piece, volume of one piece wins")
            << tarif.arg("pricing = 2") << QStringList{"1,50,40,40,2", "1,10,10,10,1"} << 25.0 << "" << 17.0;
        // real 15 + 2, volume 0.8 + 16: the sums give 17.6, the pieces 15 + 16
        QTest::newRow("rated pieces: the greater per piece, added")
            << tarif.arg("pricing = 1") << QStringList{"1,20,20,20,15", "1,50,40,40,2"} << 20.0 << "" << 31.0;
        // Real weight is 17 and volume 17.6, so 17.6 is looked up: step 31.5 at 20.
        QTest::newRow("the consignment: the sums") << QString() << QStringList{"1,20,20,20,15", "1,50,40,40,2"} << 20.0
                                                   << "" << 17.6;
        // Half a piece of 4 kg charges 2 kg, on the step at 2 for 6.
        QTest::newRow("fractional count, consignment") << QString() << QStringList{"0.5,1,1,1,4"} << 6.0 << "" << 2.0;
        QTest::newRow("rounded up to 0.5: on the step") << tarif.arg("round_up = 0.5") << QStringList{"1,1,1,1,2"}
                                                        << 6.0 << "" << 2.0;
        // 2.01 rounds up to 2.5, which takes the step at 5 for 8.
        QTest::newRow("rounded up to 0.5: a hundredth above")
            << tarif.arg("round_up = 0.5") << QStringList{"1,1,1,1,2.01"} << 8.0 << "" << 2.5;
        // 4 kg at the step at 5, whose price of 8 counts per kilogram: 32.
        QTest::newRow("per kg price") << tarif.arg("price_per_weight = 1") << QStringList{"1,1,1,1,4"} << 32.0 << ""
                                      << 4.0;
        // 3.2 rounds up to 4 kg, and 4 × 8 = 32.
        QTest::newRow("per kg price, rounded up")
            << tarif.arg("price_per_weight = 1, round_up = 1") << QStringList{"1,1,1,1,3.2"} << 32.0 << "" << 4.0;
        QTest::newRow("continues: at the largest step") << zone.arg("extra_weight = 10, extra_price = 3")
                                                        << QStringList{"1,1,1,1,31.5"} << 20.0 << "" << 31.5;
        // One hundredth past the largest step starts one extra: 20 + 3.
        QTest::newRow("continues: one hundredth above") << zone.arg("extra_weight = 10, extra_price = 3")
                                                        << QStringList{"1,1,1,1,31.51"} << 23.0 << "" << 31.51;
        QTest::newRow("continues: one extra weight above") << zone.arg("extra_weight = 10, extra_price = 3")
                                                           << QStringList{"1,1,1,1,41.5"} << 23.0 << "" << 41.5;
        // 41.51 lies 10.01 beyond 31.5, which starts two extras: 20 + 6.
        QTest::newRow("continues: and a hundredth") << zone.arg("extra_weight = 10, extra_price = 3")
                                                    << QStringList{"1,1,1,1,41.51"} << 26.0 << "" << 41.51;
        // The continuation does not apply with a per-kg price, so a weight beyond the last step
        // gets no offer.
        QTest::newRow("continues not with a per-kg price")
            << zone.arg("extra_weight = 10, extra_price = 3") + tarif.arg("price_per_weight = 1")
            << QStringList{"1,1,1,1,41.51"} << -1.0 << "above_largest_step" << 0.0;
        // 1.5 kg costs 6 at the step at 2, raised to the minimum of 7.
        QTest::newRow("minimum above the list price") << zone.arg("min_price = 7") << QStringList{"1,1,1,1,1.5"}
                                                      << 7.0 << "" << 1.5;
        QTest::newRow("minimum below the list price") << zone.arg("min_price = 7") << QStringList{"1,1,1,1,4"} << 8.0
                                                      << "" << 4.0;
        QTest::newRow("piece weight at the limit") << tarif.arg("max_piece_weight = 31.5")
                                                   << QStringList{"1,1,1,1,31.5"} << 20.0 << "" << 31.5;
        QTest::newRow("piece weight just above") << tarif.arg("max_piece_weight = 31.5")
                                                 << QStringList{"1,1,1,1,31.51"} << -1.0 << "piece_over_weight_limit"
                                                 << 0.0;
        // 120·10·10/5000 = 2.4 of volume beats 2 real, so the step at 5 costs 8.
        QTest::newRow("length at the limit") << tarif.arg("max_length = 120") << QStringList{"1,120,10,10,2"} << 8.0
                                             << "" << 2.4;
        QTest::newRow("length just above") << tarif.arg("max_length = 120") << QStringList{"1,10,120.01,10,2"} << -1.0
                                           << "piece_over_size_limit" << 0.0;
        // The girth is 100 + 2 × (50 + 50.01) = 300.02.
        QTest::newRow("girth just above") << tarif.arg("max_girth = 300") << QStringList{"1,100,50,50.01,2"} << -1.0
                                          << "piece_over_size_limit" << 0.0;
        QTest::newRow("girth limit, measures unread")
            << tarif.arg("max_girth = 300") << QStringList{"1,100,50,x,2"} << -1.0 << "measures_unreadable" << 0.0;
        QTest::newRow("valid from the ship date") << tarif.arg("valid_from = '2026-03-01'") << QStringList{"1,1,1,1,4"}
                                                  << 8.0 << "" << 4.0;
        QTest::newRow("valid until the day before") << tarif.arg("valid_to = '2026-02-28'")
                                                    << QStringList{"1,1,1,1,4"} << -1.0 << "tariff_not_valid" << 0.0;
        QTest::newRow("a date that is not one is open") << tarif.arg("valid_to = '2026-02-30'")
                                                        << QStringList{"1,1,1,1,4"} << 8.0 << "" << 4.0;
        // the combination of the parcel carrier: per piece, 0.5 kg, 31.5 kg, minimum
        QTest::newRow("parcel carrier combined")
            << tarif.arg("pricing = 2, round_up = 0.5, max_piece_weight = 31.5") + zone.arg("min_price = 15")
            << QStringList{"2,10,10,10,0.3", "1,10,10,10,4.2"} << 18.0 << "" << 5.5;
        // Each of the 3 pieces has 1.1 kg rounded up to 2. The sum of 6 takes the step at 10 for
        // 12.
        QTest::newRow("rated pieces, rounded each, then the sum")
            << tarif.arg("pricing = 1, round_up = 1") << QStringList{"3,1,1,1,1.1"} << 12.0 << "" << 6.0;
    }
    void rules()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, lines);
        QFETCH(double, total);
        QFETCH(QString, reason);
        QFETCH(double, charged);
        useDb(QString::fromLatin1(RuleCatalogue) + sql);
        TCalcResult result;
        // The call reports whether the calculation ran. A zone without an offer is still a
        // successful run.
        QVERIFY(CalculateShipping(fDb, Lines(lines), result, English));
        // the other tariff is not touched by the first one's rules
        QVERIFY(zoneOffer(result, QStringLiteral("Y")));
        const TOffer *z = zoneOffer(result, QStringLiteral("Z"));
        if (total < 0) {
            QVERIFY2(!z, qPrintable(z ? z->TotalText : QString()));
            const TNotOffered *missing = zoneMissing(result, QStringLiteral("Z"));
            QVERIFY(missing);
            QCOMPARE(ReasonKeyword(missing->fReason), reason);
            // the sentence names what broke the rule
            QVERIFY(!NotOfferedReasonText(*missing, English).isEmpty());
            QVERIFY(NotOfferedReasonText(*missing, English) != reason);
        } else {
            // When "Z" unexpectedly has no offer, the failure message shows its reason keyword.
            QVERIFY2(z, qPrintable(zoneMissing(result, QStringLiteral("Z"))
                                       ? ReasonKeyword(zoneMissing(result, QStringLiteral("Z"))->fReason)
                                       : QString()));
            QCOMPARE(z->Data->fTotal, total);
            QCOMPARE(z->Data->fChargedWeight, charged);
            QVERIFY(!zoneMissing(result, QStringLiteral("Z")));
        }
    }

    // The minimum replaces the list price and names the first line; percentages of the
    // list price take the raised value.
    void minimum_namesTheFirstLine()
    {
        // A minimum of 10 and a zone fee of 10 % of the list price. For 1 kg the step at 1 costs
        // 5, which is raised to 10. The fee is 1 of that, and the total is 11.
        useDb(QString::fromLatin1(RuleCatalogue) +
              "UPDATE dbx_zone SET min_price = 10 WHERE id = 1;"
              "INSERT INTO dbx_zone_has_fee (zone_id, name, amount, unit, basis, sort) VALUES (1, 'Maut', 10, 1, 0, 1);");
        TCalcResult result;
        QVERIFY(CalculateShipping(fDb, Lines({"1,1,1,1,1"}), result, English));
        const TOfferData &d = *zoneOffer(result, QStringLiteral("Z"))->Data;
        QCOMPARE(d.fFees.size(), size_t(2));
        // Once the minimum is applied, the first line carries a different interface text from the
        // plain list price.
        QCOMPARE(d.fFees[0].fName, UiText(700));
        QCOMPARE(d.fFees[0].fValue, 10.0);
        QCOMPARE(d.fFees[1].fValue, 1.0);
        QVERIFY(d.fMinimumApplied);
        QCOMPARE(d.fTotal, 11.0);
    }

    // Fees per piece and per kg, their floor and cap, and their dates, in the order and
    // with the percentages the calculation always used.
    void fees_data()
    {
        QTest::addColumn<QString>("fees"); // rows for dbx_tarif_has_fee (name, amount, unit, basis, sort, rules...)
        QTest::addColumn<QString>("tarif");
        QTest::addColumn<QStringList>("values");

        // The rule columns come after the old fee columns. 0 in min_amount and max_amount means no
        // bound, and empty dates mean open.
        const QString cols = QStringLiteral(
            "INSERT INTO dbx_tarif_has_fee (tarif_id, name, amount, unit, basis, sort, charge_per, min_amount, "
            "max_amount, valid_from, valid_to) VALUES ");
        // 3 pieces of 2 kg: list price 12 (6 kg)
        QTest::newRow("per piece") << cols + "(1, 'A', 1.5, 0, 0, 1, 1, 0, 0, '', '');" << QString()
                                   << QStringList{"12", "4.5"};
        QTest::newRow("per kg of the weight looked up")
            << cols + "(1, 'A', 0.5, 0, 0, 1, 2, 0, 0, '', '');" << QString() << QStringList{"12", "3"};
        // 0.1 × 6 kg = 0.6, raised to 2.5.
        QTest::newRow("per kg, raised to the minimum")
            << cols + "(1, 'A', 0.1, 0, 0, 1, 2, 2.5, 0, '', '');" << QString() << QStringList{"12", "2.5"};
        // 5 × 3 = 15, capped at 12.
        QTest::newRow("fixed per piece, capped") << cols + "(1, 'A', 5, 0, 0, 1, 1, 0, 12, '', '');" << QString()
                                                 << QStringList{"12", "12"};
        // 10 % of 12 = 1.2, raised to 2.
        QTest::newRow("percentage of the list price, raised")
            << cols + "(1, 'A', 10, 1, 0, 1, 0, 2, 0, '', '');" << QString() << QStringList{"12", "2"};
        // "A" adds a fixed 2, making the total 14. "B" is 50 % of 14 = 7, capped at 4. Being a
        // percentage, it is not multiplied per piece.
        QTest::newRow("percentage of the running total, capped")
            << cols + "(1, 'A', 2, 0, 0, 1, 0, 0, 0, '', ''), (1, 'B', 50, 1, 2, 2, 1, 0, 4, '', '');" << QString()
            << QStringList{"12", "2", "4"};
        // A percentage fee with an unknown basis counts as a fixed sum, here 1 per piece × 3.
        QTest::newRow("unknown basis is a fixed sum per piece")
            << cols + "(1, 'A', 1, 1, 7, 1, 1, 0, 0, '', '');" << QString() << QStringList{"12", "3"};
        // "A" ends on the ship date and still applies. "B" begins the next day and does not.
        QTest::newRow("dated: the last day applies, the next month's not yet")
            << cols + "(1, 'A', 1, 0, 0, 1, 0, 0, 0, '2026-02-01', '2026-03-01'), "
                      "(1, 'B', 2, 0, 0, 2, 0, 0, 0, '2026-03-02', '');"
            << QString() << QStringList{"12", "1"};
        // Each 2 kg piece stays 2 at the 0.5 rounding and costs 6 at the step at 2, giving 18. The
        // per-kg fee then uses the pieces' added weight of 6.
        QTest::newRow("per kg with pieces priced on their own: the pieces' weights added")
            << cols + "(1, 'A', 1, 0, 0, 1, 2, 0, 0, '', '');" << QStringLiteral("pricing = 2, round_up = 0.5")
            << QStringList{"18", "6"};
    }
    void fees()
    {
        QFETCH(QString, fees);
        QFETCH(QString, tarif);
        QFETCH(QStringList, values);
        QString sql = QString::fromLatin1(RuleCatalogue) + fees;
        if (!tarif.isEmpty())
            sql += QStringLiteral("UPDATE dbx_tarif SET %1 WHERE id = 1;").arg(tarif);
        useDb(sql);
        TCalcResult result;
        QVERIFY(CalculateShipping(fDb, Lines({"3,1,1,1,2"}), result, English));
        const TOffer *z = zoneOffer(result, QStringLiteral("Z"));
        QVERIFY(z);
        QStringList actual;
        double sum = 0.0;
        for (const TFee &f : z->Data->fFees) {
            actual << QString::number(f.fValue);
            sum += f.fValue;
        }
        QCOMPARE(actual, values);
        // The total must be exactly the sum of the breakdown lines, the list price included.
        QCOMPARE(z->Data->fTotal, sum);
        // The piece count comes from the line's count of 3.
        QCOMPARE(z->Data->fPieces, 3.0);
    }

    // Pieces priced on their own keep one entry per package line for the report.
    void eachPiece_keepsTheLines()
    {
        // Pricing 2 prices each piece separately. This test checks the per-line record that this
        // keeps.
        useDb(QString::fromLatin1(RuleCatalogue) + "UPDATE dbx_tarif SET pricing = 2 WHERE id = 1;");
        TCalcResult result;
        // Two pieces of 20 kg cost 20 each, and the 1.5 kg piece costs 6 at the step at 2. The
        // list price is 46, over 41.5 kg.
        QVERIFY(CalculateShipping(fDb, Lines({"2,40,30,20,20", "1,10,10,10,1.5"}), result, English));
        const TOfferData &d = *zoneOffer(result, QStringLiteral("Z"))->Data;
        QCOMPARE(d.fPricing, 2);
        QCOMPARE(d.fLines.size(), size_t(2));
        // Lines are numbered from 1.
        QCOMPARE(d.fLines[0].fLine, 1);
        QCOMPARE(d.fLines[0].fCount, 2.0);
        QCOMPARE(d.fLines[0].fWeight, 20.0);
        QCOMPARE(d.fLines[0].fPrice, 20.0);
        QCOMPARE(d.fLines[1].fWeight, 1.5);
        QCOMPARE(d.fLines[1].fPrice, 6.0);
        QCOMPARE(d.fListPrice, 46.0);
        QCOMPARE(d.fChargedWeight, 41.5);
        // one lookup per distinct weight
        QCOMPARE(fSent.filter(QStringLiteral("FROM dbx_preis WHERE gewicht >=")).size(), 1 + 2);
    }

    // ---- defaults price as before ----

    // Thousands of random consignments on a random catalogue whose rules all hold their
    // defaults: the offers match the calculation before the rules to the last bit.
    void defaults_priceAsBefore()
    {
        for (quint32 seed : {1u, 2u, 3u}) {
            useDb(RandomCatalogue(seed), QStringLiteral("random%1.dbx").arg(seed));
            // The shipments use their own seed, derived from the catalogue's, so each consignment
            // can be rebuilt from the seed and its index alone.
            QRandomGenerator rnd(seed * 7919u);
            int withOffers = 0;
            for (int i = 0; i < 1000; ++i) {
                const TShipment s = RandomShipment(rnd);
                std::vector<TOffer> offers;
                // The production calculation and the reference run on the same connection with the
                // same shipment.
                QVERIFY(CalculateShipping(fDb, s, offers, English));
                const std::vector<TOffer> expected = ReferenceOffers(fDb, s, English);
                const QString diff = Differences(expected, offers);
                // The message names the seed and the consignment index, which is enough to
                // reproduce the case.
                QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("seed %1, consignment %2: %3").arg(seed).arg(i).arg(diff)));
                withOffers += !offers.empty();
            }
            // the comparison is not empty-handed
            QVERIFY2(withOffers > 300, qPrintable(QString::number(withOffers)));
        }
    }

    // A file from before the rules, opened read-only, is priced with the defaults: the
    // same offers as the same catalogue with the columns, and no statement reads them.
    void oldReadOnlyFile_pricedWithDefaults()
    {
        // Both files hold the same random catalogue. The old one then loses every rule column.
        const QString catalogue = RandomCatalogue(5);
        const QString current = test::CreateRateDatabase(fDir, catalogue, QStringLiteral("current.dbx"));
        QString drop;
        // The fee tables lose their per-piece, bound and date columns.
        for (const char *table : {"dbx_spedition_has_fee", "dbx_tarif_has_fee", "dbx_zone_has_fee"})
            for (const char *column : {"charge_per", "min_amount", "max_amount", "valid_from", "valid_to"})
                drop += QStringLiteral("ALTER TABLE %1 DROP COLUMN %2;").arg(QLatin1String(table), QLatin1String(column));
        for (const char *column : {"pricing", "round_up", "price_per_weight", "max_piece_weight", "max_length",
                                   "max_girth", "valid_from", "valid_to"})
            drop += QStringLiteral("ALTER TABLE dbx_tarif DROP COLUMN %1;").arg(QLatin1String(column));
        for (const char *column : {"min_price", "extra_weight", "extra_price"})
            drop += QStringLiteral("ALTER TABLE dbx_zone DROP COLUMN %1;").arg(QLatin1String(column));
        const QString old = test::CreateRateDatabase(fDir, catalogue + drop, QStringLiteral("old.dbx"));
        // The file is made read-only for its owner, and both connections open read-only, so the
        // old layout stays as it is throughout the comparison.
        QVERIFY(QFile::setPermissions(old, QFile::ReadOwner));

        TConnection a, b;
        a.open(current, true);
        b.open(old, true);
        QStringList sent;
        // Only the old file's statements are collected.
        b.setTrace([&](const QString &s) { sent << s; });
        QRandomGenerator rnd(99);
        for (int i = 0; i < 200; ++i) {
            const TShipment s = RandomShipment(rnd);
            std::vector<TOffer> expected, actual;
            QVERIFY(CalculateShipping(a, s, expected, English));
            QVERIFY(CalculateShipping(b, s, actual, English));
            const QString diff = Differences(expected, actual);
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        }
        // Shows that statements were traced at all, so the next check has something to look at.
        QVERIFY(!sent.isEmpty());
        QVERIFY(sent.filter(QStringLiteral("Pricing")).isEmpty());
    }
};

// Builds main on a non-graphical application, since nothing here draws. The moc include supplies
// the test slots' metadata.
QTEST_GUILESS_MAIN(TestPricingRules)
#include "tst_pricingrules.moc"
