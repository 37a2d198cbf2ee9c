// The calculation keeps its results to the last bit: over both example databases and
// every destination country, a table of consignments is priced by the program's
// calculation and by a plain reference that does the work the straightforward way (one
// statement text built and prepared per lookup, the package lines summed again for every
// zone). Totals, weights, list prices, every fee line, the ids and the order must agree
// exactly, and both must send the same statements.
//
// What this pins is the database side: which rows the calculation reads, with which
// statements, in which order, and what it does with them. It does not pin the fee
// arithmetic: the reference applies each fee through the program's own ApplyFee and
// evaluates the formula with the program's own TExpressionEval, so a fault in those
// two would be repeated here and pass. Their arithmetic is held by tst_calculation,
// tst_pricingrules and tst_formula, against figures worked out by hand.

#include "calc/calculation.h"
#include "calc/formula.h"
#include "foundation/uitexts.h"
#include "ratedb/sql.h"
#include "tests/support/testdb.h"

#include <QtTest>

#include <bit>
#include <cmath>

using namespace tarvio;

namespace
{

const QString ZoneQuery = QStringLiteral(
    "SELECT %s FROM ( ( dbx_zone_has_country LEFT OUTER JOIN dbx_zone ON dbx_zone_has_country.zone_id = dbx_zone.id "
    ") LEFT OUTER JOIN dbx_tarif ON dbx_zone.tarif_id = dbx_tarif.id ) LEFT OUTER JOIN dbx_spedition ON  "
    "dbx_tarif.spedition_id = dbx_spedition.id WHERE dbx_zone_has_country.country_id = '%d';");
const QString ZoneColumns = QStringLiteral(
    "dbx_spedition.id AS SpeditionID, dbx_spedition.name AS SpeditionName, dbx_tarif.id AS TarifID, dbx_tarif.name "
    "AS TarifName, dbx_zone.id AS ZoneID, dbx_zone.name AS ZoneName, dbx_tarif.volumengewicht AS Volumengewicht"
    // the pricing rules of tariff and zone, which the example databases hold at their defaults
    ", dbx_tarif.pricing AS Pricing, dbx_tarif.round_up AS RoundUp, dbx_tarif.price_per_weight AS PricePerWeight, "
    "dbx_tarif.max_piece_weight AS MaxPieceWeight, dbx_tarif.max_length AS MaxLength, dbx_tarif.max_girth AS "
    "MaxGirth, dbx_tarif.valid_from AS TarifValidFrom, dbx_tarif.valid_to AS TarifValidTo"
    ", dbx_zone.min_price AS MinPrice, dbx_zone.extra_weight AS ExtraWeight, dbx_zone.extra_price AS ExtraPrice");
const QString PriceQuery = QStringLiteral(
    "SELECT gewicht, preis FROM dbx_preis WHERE gewicht >= '%f' AND zone_id = '%d' ORDER BY gewicht ASC LIMIT 1");
// the fee columns the calculation reads, the rules' ones included
const QString FeeQueries[] = {
    QStringLiteral("SELECT name, amount, unit, basis, charge_per, min_amount, max_amount, valid_from, valid_to FROM "
                   "dbx_zone_has_fee WHERE zone_id = '%d' ORDER BY sort, id;"),
    QStringLiteral("SELECT name, amount, unit, basis, charge_per, min_amount, max_amount, valid_from, valid_to FROM "
                   "dbx_tarif_has_fee WHERE tarif_id = '%d' ORDER BY sort, id;"),
    QStringLiteral("SELECT name, amount, unit, basis, charge_per, min_amount, max_amount, valid_from, valid_to FROM "
                   "dbx_spedition_has_fee WHERE spedition_id = '%d' ORDER BY sort, id;"),
};

// The package sums of one zone, line by line as the calculation defines them.
void ReferenceSums(const TShipment &s, const QString &formula, const QLocale &locale, double &real, double &volume)
{
    TExpressionEval eval(locale);
    for (const TPackageRow &row : s.Rows) {
        if (std::any_of(row.begin(), row.end(), [](const QString &c) { return c.isEmpty(); }))
            continue;
        eval.setExpression(formula);
        eval.clearVariables();
        eval.addVariable(QStringLiteral("L=") + row[1]);
        eval.addVariable(QStringLiteral("B=") + row[2]);
        eval.addVariable(QStringLiteral("W=") + row[2]);
        eval.addVariable(QStringLiteral("H=") + row[3]);
        const auto count = ParseNumber(row[0], locale);
        const auto weight = count ? ParseNumber(row[4], locale) : std::nullopt;
        if (!weight)
            continue;
        const double lineWeight = *count * *weight;
        if (!std::isfinite(lineWeight))
            continue;
        real += lineWeight;
        const TEvalResult v = eval.result();
        if (!v.ok())
            continue;
        const double lineVolume = *count * v.value;
        if (std::isfinite(lineVolume))
            volume += lineVolume;
    }
}

// Every zone on its own: statement texts built with their values, summed afresh.
std::vector<TOffer> ReferenceOffers(TConnection &db, const TShipment &s, const QLocale &locale)
{
    std::vector<TOffer> offers;
    const double goodsValue = FromFixed4(s.Warenwert);
    TQuery zones(db);
    TQuery lookup(db);
    zones.setText(FormatSQL(ZoneQuery, {ZoneColumns, *s.CountryID}));
    zones.open();
    while (!zones.eof()) {
        double real = 0.0, volume = 0.0, listPrice = 0.0;
        const qint32 ids[] = {zones.fieldAsInt(QStringLiteral("ZoneID")), zones.fieldAsInt(QStringLiteral("TarifID")),
                              zones.fieldAsInt(QStringLiteral("SpeditionID"))};
        ReferenceSums(s, zones.fieldAsString(QStringLiteral("Volumengewicht")), locale, real, volume);
        const double chargeable = real > volume ? real : volume;
        const bool priced = chargeable > 0.0 && std::isfinite(chargeable);
        if (priced) {
            lookup.setText(FormatSQL(PriceQuery, {chargeable, ids[0]}));
            lookup.open();
            if (!lookup.eof())
                listPrice = lookup.fieldAsDouble(QStringLiteral("preis"));
            lookup.close();
        }
        if (priced && listPrice > 0.0) {
            auto data = std::make_unique<TOfferData>();
            data->fListPrice = listPrice;
            data->fFees.emplace_back(UiText(59), listPrice);
            double total = listPrice;
            for (int level = 0; level < 3; ++level) {
                lookup.setText(FormatSQL(FeeQueries[level], {ids[level]}));
                lookup.open();
                while (!lookup.eof()) {
                    ApplyFee(total, lookup.fieldAsString(QStringLiteral("name")),
                             lookup.fieldAsInt(QStringLiteral("unit")), data->fFees,
                             lookup.fieldAsInt(QStringLiteral("basis")), lookup.fieldAsDouble(QStringLiteral("amount")),
                             listPrice, goodsValue);
                    lookup.next();
                }
                lookup.close();
            }
            data->fZoneID = ids[0];
            data->fTarifID = ids[1];
            data->fSpeditionID = ids[2];
            data->fTotal = total;
            data->fRealWeight = real;
            data->fVolumeWeight = volume;
            if (std::isfinite(total)) {
                TOffer row;
                row.SpeditionName = zones.fieldAsString(QStringLiteral("SpeditionName"));
                row.TarifName = zones.fieldAsString(QStringLiteral("TarifName"));
                row.ZoneName = zones.fieldAsString(QStringLiteral("ZoneName"));
                row.TotalText = FormatAmount(total, locale);
                row.Data = std::move(data);
                offers.push_back(std::move(row));
            }
        }
        zones.next();
    }
    zones.close();
    SortOffers(offers, locale);
    return offers;
}

quint64 Bits(double v)
{
    return std::bit_cast<quint64>(v);
}

// One line per offer with every figure as its bit pattern, so that a difference in the
// last bit shows, and names the offer it belongs to.
QStringList Describe(const std::vector<TOffer> &offers)
{
    QStringList out;
    for (const TOffer &o : offers) {
        const TOfferData &d = *o.Data;
        QString line = QStringLiteral("%1/%2/%3 %4 zone %5 tarif %6 spedition %7 real %8 volume %9 list %10 total %11")
                           .arg(o.SpeditionName, o.TarifName, o.ZoneName, o.TotalText)
                           .arg(d.fZoneID)
                           .arg(d.fTarifID)
                           .arg(d.fSpeditionID)
                           .arg(Bits(d.fRealWeight), 0, 16)
                           .arg(Bits(d.fVolumeWeight), 0, 16)
                           .arg(Bits(d.fListPrice), 0, 16)
                           .arg(Bits(d.fTotal), 0, 16);
        for (const TFee &f : d.fFees)
            line += QStringLiteral(" [%1 %2]").arg(f.fName).arg(Bits(f.fValue), 0, 16);
        out << line;
    }
    return out;
}

TShipment Consignment(const QList<TPackageRow> &rows, double goods)
{
    TShipment s;
    s.Warenwert = ToFixed4(goods);
    for (int i = 0; i < rows.size() && i < PackageRowCount; ++i)
        s.Rows[size_t(i)] = rows[i];
    return s;
}

} // namespace

class TestCalcPinned : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bothPaths_giveTheSameOffers_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QList<TPackageRow>>("rows");
        QTest::addColumn<double>("goods");
        const QLocale en(QLocale::English, QLocale::UnitedStates);
        const QLocale de(QLocale::German, QLocale::Germany);
        const QList<std::pair<const char *, QList<TPackageRow>>> consignments = {
            {"one light parcel", {{"1", "30", "20", "10", "0.5"}}},
            {"one bulky parcel (volume wins)", {{"1", "120", "80", "60", "4"}}},
            {"heavy pallet (real weight wins)", {{"1", "120", "80", "40", "310.75"}}},
            {"several lines, counts and fractions",
             {{"3", "40", "30", "20", "2.345"}, {"0.5", "60", "40", "40", "7"}, {"2", "10", "10", "10", "1.005"}}},
            {"a line that does not read and an incomplete line",
             {{"x", "40", "30", "20", "2"}, {"1", "", "30", "20", "2"}, {"2", "50", "40", "30", "12.5"}}},
            {"weight on a rounding edge", {{"1", "1", "1", "1", "10.005"}, {"1", "1", "1", "1", "0.001"}}},
            {"fifteen lines", QList<TPackageRow>(15, TPackageRow{"2", "35", "25", "15", "1.25"})},
            {"beyond every price step", {{"1000", "100", "100", "100", "999"}}},
        };
        for (const char *db : {"examples/example.dbx", "examples/beispiel.dbx"})
            for (const auto &[name, rows] : consignments)
                for (const double goods : {0.0, 1250.55}) {
                    QTest::addRow("%s, %s, goods value %.2f, en", db, name, goods) << db << en << rows << goods;
                    // the same lines typed with German decimal commas
                    QList<TPackageRow> comma = rows;
                    for (TPackageRow &r : comma)
                        for (QString &cell : r)
                            cell.replace(u'.', u',');
                    QTest::addRow("%s, %s, goods value %.2f, de", db, name, goods) << db << de << comma << goods;
                }
    }

    void bothPaths_giveTheSameOffers()
    {
        QFETCH(QString, database);
        QFETCH(QLocale, locale);
        QFETCH(QList<TPackageRow>, rows);
        QFETCH(double, goods);
        const QString shipped = test::BinaryPath(database);
        QVERIFY2(QFile::exists(shipped), qPrintable(shipped + u" is missing: build the example_databases target"));
        // The examples show the pricing rules on one carrier; the comparison is about
        // every rule at its default, so a copy holds them all at their defaults.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.dbx"));
        QVERIFY(QFile::copy(shipped, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        {
            TConnection defaults;
            defaults.open(path);
            defaults.exec(QStringLiteral(
                "UPDATE dbx_tarif SET pricing = 0, round_up = 0, price_per_weight = 0, max_piece_weight = 0, "
                "max_length = 0, max_girth = 0, valid_from = '', valid_to = '';"
                "UPDATE dbx_zone SET min_price = 0, extra_weight = 0, extra_price = 0;"
                "UPDATE dbx_zone_has_fee SET charge_per = 0, min_amount = 0, max_amount = 0, valid_from = '', "
                "valid_to = '';"
                "UPDATE dbx_tarif_has_fee SET charge_per = 0, min_amount = 0, max_amount = 0, valid_from = '', "
                "valid_to = '';"
                "UPDATE dbx_spedition_has_fee SET charge_per = 0, min_amount = 0, max_amount = 0, valid_from = '', "
                "valid_to = '';"));
        }
        TConnection db;
        db.open(path, true);
        QStringList sent;
        db.setTrace([&sent](const QString &sql) { sent << sql; });

        TShipment s = Consignment(rows, goods);
        TQuery countries(db);
        countries.setText(QStringLiteral("SELECT id FROM dbx_country ORDER BY id"));
        countries.open();
        QList<qint32> ids;
        while (!countries.eof()) {
            ids << countries.fieldAsInt(QStringLiteral("id"));
            countries.next();
        }
        countries.close();
        QVERIFY(ids.size() > 10);

        int offers = 0;
        for (const qint32 country : std::as_const(ids)) {
            s.CountryID = country;
            sent.clear();
            std::vector<TOffer> actual;
            QVERIFY(CalculateShipping(db, s, actual, locale));
            const QStringList actualSent = sent;
            sent.clear();
            const std::vector<TOffer> expected = ReferenceOffers(db, s, locale);
            QCOMPARE(Describe(actual), Describe(expected));
            QCOMPARE(actualSent, sent);
            offers += int(actual.size());
        }
        // the table is meant to price: every consignment but the oversized one finds offers
        if (!QString::fromUtf8(QTest::currentDataTag()).contains(u"beyond"))
            QVERIFY(offers > 0);
        else
            QCOMPARE(offers, 0);
    }
};

QTEST_GUILESS_MAIN(TestCalcPinned)
#include "tst_calcpinned.moc"
