// A whole rate card and country list into a tariff and back out, country codes, and the
// copy of a tariff: what the database holds afterwards, and that Cancel or a failing
// write leave the file as it was, byte for byte.

#include "ratecard/spreadsheetwriter.h"
#include "ratecard/tariffimport.h"
#include "ratedb/care.h"
#include "ratedb/countrycodes.h"
#include "ratedb/query.h"
#include "ratedb/schema.h"
#include "tests/support/testdb.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvio;

namespace {

// Tariff 1 with zones Z1 (1 kg 4, 2 kg 5, 5 kg 9) and Z2 (1 kg 7), a fee on each level;
// tariff 2 of the same carrier with a zone of the same name. Germany and France are
// coded, Österreich is not.
const QString Fixture = QStringLiteral(
    "INSERT INTO dbx_spedition (id, name) VALUES (1, 'S');"
    "INSERT INTO dbx_tarif (id, spedition_id, name, notes, volumengewicht) VALUES (1, 1, 'T', 'n', 'L*B*H/5000'),"
    " (2, 1, 'Other', '', '');"
    "INSERT INTO dbx_zone (id, tarif_id, name, notes, laufzeit) VALUES (1, 1, 'Z1', 'a', '1 Tag'), (2, 1, 'Z2', 'b', ''),"
    " (3, 2, 'Z1', '', '');"
    "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 1, 4), (1, 2, 5), (1, 5, 9), (2, 1, 7), (3, 1, 1);"
    "INSERT INTO dbx_country (id, name, iso_code) VALUES (1, 'Deutschland', 'DE'), (2, 'Frankreich', 'FR'),"
    " (3, 'Österreich', '');"
    "INSERT INTO dbx_zone_has_country (zone_id, country_id) VALUES (1, 1), (2, 2), (3, 1);"
    "INSERT INTO dbx_tarif_has_fee (tarif_id, name, amount, unit, basis, sort) VALUES (1, 'Maut', 0.5, 1, 0, 1);"
    "INSERT INTO dbx_zone_has_fee (zone_id, name, amount, unit, basis, sort) VALUES (1, 'Insel', 2, 0, 0, 1);");

// Lists "zone weight=price" rows ordered by zone id, then weight. The numbers go through
// arg(double), so 5.5 prints with a point.
QStringList Prices(TConnection &db, qint32 tariff)
{
    TQuery q(db);
    q.setSql(QStringLiteral("SELECT z.name AS zone, p.gewicht AS w, p.preis AS p FROM dbx_preis p JOIN dbx_zone z ON "
                            "z.id = p.zone_id WHERE z.tarif_id = '%d' ORDER BY z.id, p.gewicht"),
             {tariff});
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next())
        rows << QStringLiteral("%1 %2=%3")
                    .arg(q.fieldAsString(QStringLiteral("zone")))
                    .arg(q.fieldAsDouble(QStringLiteral("w")))
                    .arg(q.fieldAsDouble(QStringLiteral("p")));
    q.close();
    return rows;
}

// Lists "zone:country" pairs ordered by zone name, then country name, so the expected lists don't
// depend on ids.
QStringList Assignments(TConnection &db, qint32 tariff)
{
    TQuery q(db);
    q.setSql(QStringLiteral("SELECT z.name AS zone, c.name AS country FROM dbx_zone_has_country a JOIN dbx_zone z ON "
                            "z.id = a.zone_id JOIN dbx_country c ON c.id = a.country_id WHERE z.tarif_id = '%d' "
                            "ORDER BY z.name, c.name"),
             {tariff});
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next())
        rows << q.fieldAsString(QStringLiteral("zone")) + u':' + q.fieldAsString(QStringLiteral("country"));
    q.close();
    return rows;
}

// A SHA-256 hash of the file's bytes, or an empty array if the file can't be opened; equal hashes
// show the file was left untouched.
QByteArray Hash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TRateCard Card(const QByteArray &csv)
{
    return ParseRateCard(ReadRateCardBytes(csv, QStringLiteral("card.csv")));
}

// Gives only the raw table, since country lists go to PlanCountryList unparsed.
TRateCardTable List(const QByteArray &csv)
{
    return ReadRateCardBytes(csv, QStringLiteral("list.csv"));
}

// Every row of every table, ids left out where they are the rows' own, as text.
QStringList Rows(TConnection &db, const QString &sql)
{
    TQuery q(db);
    q.setText(sql);
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) {
        QStringList cells;
        for (int i = 0; i < q.fieldCount(); ++i)
            cells << q.fieldAsString(QStringLiteral("c%1").arg(i));
        rows << cells.join(u'|');
    }
    q.close();
    return rows;
}

} // namespace

class TestTariffImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void replacesOrMerges_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QStringList>("prices");
        // Z1: 1 kg unchanged, 2 kg new price, 5 kg not on the card, 10 kg new;
        // Z2 not on the card; Z3 new
        QTest::newRow("replace") << false << "Z1 zone 1 read 3 replaced 1 added 1 removed 1 unchanged 1|Z3 new read 1 "
                                             "replaced 0 added 1 removed 0 unchanged 0"
                                 << QStringList{"Z1 1=4", "Z1 2=5,5", "Z1 10=20", "Z2 1=7", "Z3 2=3"};
        // Merge plans the same, except that weight 5 is kept and not removed.
        QTest::newRow("merge") << true << "Z1 zone 1 read 3 replaced 1 added 1 removed 0 unchanged 1|Z3 new read 1 "
                                          "replaced 0 added 1 removed 0 unchanged 0"
                               << QStringList{"Z1 1=4", "Z1 2=5,5", "Z1 5=9", "Z1 10=20", "Z2 1=7", "Z3 2=3"};
    }

    void replacesOrMerges()
    {
        QFETCH(bool, merge);
        QFETCH(QString, plan);
        QFETCH(QStringList, prices);
        QTemporaryDir dir;
        TConnection db;
        db.open(test::CreateRateDatabase(dir, Fixture));
        // Z3's empty cells at 1 and 10 leave it a single step, 2=3.
        const TRateCardPlan p = PlanRateCard(db, 1, Card("Gewicht;Z1;Z3\n1;4;\n2;5,5;3\n10;20;\n"),
                                             merge ? TRateCardMode::Merge : TRateCardMode::Replace);
        QStringList described;
        for (const TZonePlan &z : p.zones)
            described << QStringLiteral("%1 %2 read %3 replaced %4 added %5 removed %6 unchanged %7")
                             .arg(z.name, z.isNew() ? QStringLiteral("new") : QStringLiteral("zone %1").arg(z.zoneId))
                             .arg(z.rowsRead)
                             .arg(z.replaced)
                             .arg(z.added)
                             .arg(z.removed)
                             .arg(z.unchanged);
        QCOMPARE(described.join(u'|'), plan);
        // Applies only the price plan; nullptr stands for no country list.
        QVERIFY(ApplyTariffImport(db, &p, nullptr));
        // The expected prices are written with a decimal comma, like the card; Prices prints with
        // a point, so the commas are changed before comparing.
        QStringList expected = prices;
        for (QString &e : expected)
            e.replace(u',', u'.');
        QCOMPARE(Prices(db, 1), expected);
        // the other tariff's zone of the same name is not touched
        QCOMPARE(Prices(db, 2), QStringList{QStringLiteral("Z1 1=1")});
    }

    void unknownTariff()
    {
        QTemporaryDir dir;
        TConnection db;
        db.open(test::CreateRateDatabase(dir, Fixture));
        // found starts out true, so the check below shows that PlanRateCard wrote false into it.
        bool found = true;
        QVERIFY(PlanRateCard(db, 99, Card("G;Z1\n1;1\n"), TRateCardMode::Replace, &found).zones.isEmpty());
        QVERIFY(!found);
    }

    // Cancel through the progress, or a write that fails half-way, leave the file as it
    // was to the byte.
    void cancelOrFailureChangesNothing_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancel") << true;
        QTest::newRow("failing write") << false;
    }

    void cancelOrFailureChangesNothing()
    {
        QFETCH(bool, cancel);
        QTemporaryDir dir;
        // a write that the database refuses once the first zone is done
        const QString path = test::CreateRateDatabase(
            dir, Fixture + QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON dbx_preis WHEN NEW.gewicht = 99 "
                                          "BEGIN SELECT RAISE(ABORT, 'disk says no'); END;"));
        // The hash is taken before any connection opens the file.
        const QByteArray before = Hash(path);
        {
            TConnection db;
            db.open(path);
            const TRateCardPlan plan =
                PlanRateCard(db, 1, Card("Gewicht;Z1;Z2;Z9\n1;1;1;1\n2;;;\n99;;5;\n"), TRateCardMode::Replace);
            const TCountryListPlan countries = PlanCountryList(db, 1, List("DE;Z2\nFR;Z1\n"));
            int calls = 0;
            if (cancel) {
                // The callback returns false on its first call and true on every later one; the
                // apply is expected to report false.
                QVERIFY(!ApplyTariffImport(db, &plan, &countries, [&](qint64, qint64) { return ++calls > 1; }));
            } else {
                QVERIFY_THROWS_EXCEPTION(DatabaseError, ApplyTariffImport(db, &plan, &countries));
            }
            // Whichever way it ended, no transaction may be left open.
            QVERIFY(!db.inTransaction());
        }
        QCOMPARE(Hash(path), before);
    }

    void importsCountryLists_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("assignments");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QString>("changes");
        // The "Land;Zone" header line is recognised and skipped, and "de" matches DE regardless of
        // case. The list replaces the tariff's assignments, so Z1 loses Deutschland.
        QTest::newRow("by code, with a header")
            << QByteArray("Land;Zone\nde;Z2\nFR;Z2\n") << QStringList{"Z2:Deutschland", "Z2:Frankreich"}
            << QStringList{} << "Z1 -Deutschland|Z2 +Deutschland";
        // "Frankreich" and "France" both name country 2. Z2 already had Frankreich, so only Z1
        // shows a change.
        QTest::newRow("by German and French names")
            << QByteArray("Frankreich;Z1\nAllemagne;Z1\nFrance;Z2\n")
            << QStringList{"Z1:Deutschland", "Z1:Frankreich", "Z2:Frankreich"} << QStringList{}
            << "Z1 +Frankreich";
        // Lower-case "österreich" finds the uncoded Österreich. The list names nothing else, so
        // both existing assignments are removed.
        QTest::newRow("an uncoded country by its own name, any case")
            << QByteArray("österreich;Z1\n") << QStringList{"Z1:Österreich"} << QStringList{}
            << "Z1 +Österreich -Deutschland|Z2 -Frankreich";
        // Rows are counted from 1 in a list without a header. Row 4's "z1" is the same zone as row
        // 3's "Z1", so DE is reported there as a repeat.
        QTest::newRow("unknown names and zones are listed")
            << QByteArray("Atlantis;Z1\nDE;Z7\nDE;Z1\nDE;z1\n") << QStringList{"Z1:Deutschland"}
            << QStringList{"1 country Atlantis", "2 zone Z7", "4 twice DE"} << "Z2 -Frankreich";
    }

    void importsCountryLists()
    {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, assignments);
        QFETCH(QStringList, problems);
        QFETCH(QString, changes);
        QTemporaryDir dir;
        TConnection db;
        db.open(test::CreateRateDatabase(dir, Fixture));
        const TCountryListPlan plan = PlanCountryList(db, 1, List(list));
        QStringList listed;
        for (const TCountryListProblem &p : plan.problems)
            listed << QStringLiteral("%1 %2 %3")
                          .arg(p.row)
                          .arg(p.kind == TCountryListProblem::Kind::UnknownCountry ? QStringLiteral("country")
                               : p.kind == TCountryListProblem::Kind::UnknownZone  ? QStringLiteral("zone")
                                                                                    : QStringLiteral("twice"))
                          .arg(p.kind == TCountryListProblem::Kind::UnknownZone ? p.zone : p.country);
        QCOMPARE(listed, problems);
        QStringList changed;
        // A zone with nothing added or removed leaves line equal to its name and is not listed.
        for (const TCountryZonePlan &z : plan.zones) {
            QString line = z.zoneName;
            for (const QString &a : z.added)
                line += QStringLiteral(" +") + a;
            for (const QString &r : z.removed)
                line += QStringLiteral(" -") + r;
            if (line != z.zoneName)
                changed << line;
        }
        QCOMPARE(changed.join(u'|'), changes);
        QVERIFY(ApplyTariffImport(db, nullptr, &plan));
        QCOMPARE(Assignments(db, 1), assignments);
        // Tariff 2 shares the zone name Z1 but keeps its assignment.
        QCOMPARE(Assignments(db, 2), QStringList{QStringLiteral("Z1:Deutschland")});
    }

    // Unknown countries can be created, with the code of their ISO name; a zone the
    // rate card creates can take countries in the same step.
    void createsCountriesAndZonesTogether()
    {
        QTemporaryDir dir;
        TConnection db;
        db.open(test::CreateRateDatabase(dir, Fixture));
        // In merge mode, "Fern" becomes a new zone of tariff 1.
        const TRateCardPlan prices = PlanRateCard(db, 1, Card("G;Z1;Z2;Fern\n1;4;7;30\n"), TRateCardMode::Merge);
        // The last argument names the zones the rate card will create, so that "Fern" is accepted
        // as a zone.
        TCountryListPlan countries = PlanCountryList(db, 1, List("DE;Z1\nFR;Z2\nJapan;Fern\nAtlantis;Fern\n"), {"Fern"});
        // Marks the unknown countries for creation with the ISO code found for their name;
        // Atlantis gets an empty code.
        CreateUnknownCountries(countries);
        QCOMPARE(countries.create, (QList<QPair<QString, QString>>{{"Japan", "JP"}, {"Atlantis", ""}}));
        QVERIFY(ApplyTariffImport(db, &prices, &countries));
        QCOMPARE(Assignments(db, 1), (QStringList{"Fern:Atlantis", "Fern:Japan", "Z1:Deutschland", "Z2:Frankreich"}));
        // The lookup by a lower-case code finds the newly created Japan.
        QCOMPARE(FindCountryByCode(db, QStringLiteral("jp")).has_value(), true);
    }

    // Export, import: the file does not change at all, in each format.
    void roundTripChangesNothing_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("csv") << "csv";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("ods") << "ods";
    }

    void roundTripChangesNothing()
    {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        const QString path = test::CreateRateDatabase(
            dir, Fixture + QStringLiteral("INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (2, 0.125, 3.333);"));
        const QString card = dir.filePath(QStringLiteral("card.") + suffix);
        const QString list = dir.filePath(QStringLiteral("list.") + suffix);
        {
            TConnection db;
            db.open(path, true);
            WriteRateCardFile(card, RateCardRows(db, 1, QStringLiteral("Gewicht"), u'.'), u',');
            WriteRateCardFile(list, CountryListRows(db, 1, QStringLiteral("Land"), QStringLiteral("Zone")), u',');
        }
        // The hash is taken after the export, so only the import is being checked.
        const QByteArray before = Hash(path);
        {
            TConnection db;
            db.open(path);
            const TRateCard parsed = ParseRateCard(ReadRateCardFile(card));
            QVERIFY(parsed.problems.isEmpty());
            const TRateCardPlan prices = PlanRateCard(db, 1, parsed, TRateCardMode::Replace);
            for (const TZonePlan &z : prices.zones)
                QVERIFY2(z.added + z.removed + z.replaced == 0 && !z.isNew(), qPrintable(z.name));
            const TCountryListPlan countries = PlanCountryList(db, 1, ReadRateCardFile(list));
            QVERIFY(countries.problems.isEmpty());
            QVERIFY(ApplyTariffImport(db, &prices, &countries));
        }
        QCOMPARE(Hash(path), before);
    }

    // The copy holds the same as the original apart from its ids and its name, columns
    // the program does not know included.
    void duplicatesTariff()
    {
        QTemporaryDir dir;
        TConnection db;
        // The extra column, with a value different for each zone, shows that columns the program
        // doesn't know are copied as well.
        db.open(test::CreateRateDatabase(
            dir, Fixture + QStringLiteral("ALTER TABLE dbx_zone ADD COLUMN extra TEXT NOT NULL DEFAULT '';"
                                          "UPDATE dbx_zone SET extra = 'x' || id;")));
        // Ids 1 and 2 are taken, so the copy must have a higher one.
        const qint32 copy = DuplicateTariff(db, 1, QStringLiteral("T 2027"));
        QVERIFY(copy > 2);
        const QString tariff = QStringLiteral("SELECT spedition_id AS c0, notes AS c1, volumengewicht AS c2 FROM "
                                              "dbx_tarif WHERE id = %1");
        QCOMPARE(Rows(db, tariff.arg(copy)), Rows(db, tariff.arg(1)));
        QCOMPARE(Rows(db, QStringLiteral("SELECT name AS c0 FROM dbx_tarif WHERE id = %1").arg(copy)),
                 QStringList{QStringLiteral("T 2027")});
        const QString zones = QStringLiteral("SELECT z.name AS c0, z.notes AS c1, z.laufzeit AS c2, z.extra AS c3, "
                                             "p.gewicht AS c4, p.preis AS c5 FROM dbx_zone z JOIN dbx_preis p ON "
                                             "p.zone_id = z.id WHERE z.tarif_id = %1 ORDER BY z.id, p.gewicht");
        QCOMPARE(Rows(db, zones.arg(copy)), Rows(db, zones.arg(1)));
        QCOMPARE(Assignments(db, copy), Assignments(db, 1));
        const QString fees = QStringLiteral("SELECT f.name AS c0, f.amount AS c1, f.unit AS c2, f.basis AS c3, f.sort "
                                            "AS c4 FROM dbx_zone_has_fee f JOIN dbx_zone z ON z.id = f.zone_id WHERE "
                                            "z.tarif_id = %1 UNION ALL SELECT name, amount, unit, basis, sort FROM "
                                            "dbx_tarif_has_fee WHERE tarif_id = %1");
        // One tariff fee and one zone fee: exactly two rows.
        QCOMPARE(Rows(db, fees.arg(copy)).size(), 2);
        QCOMPARE(Rows(db, fees.arg(copy)), Rows(db, fees.arg(1)));
        // the original keeps everything
        QCOMPARE(Prices(db, 1), (QStringList{"Z1 1=4", "Z1 2=5", "Z1 5=9", "Z2 1=7"}));
        // An unknown tariff throws and must leave no transaction open.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, DuplicateTariff(db, 99, QStringLiteral("x")));
        QVERIFY(!db.inTransaction());
    }

    void isoNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("English") << "Germany" << "DE";
        QTest::newRow("German") << "Deutschland" << "DE";
        QTest::newRow("French") << "Allemagne" << "DE";
        QTest::newRow("case and blanks") << "  vereinigtes königreich " << "GB";
        QTest::newRow("official name") << "Czech Republic" << "CZ";
        QTest::newRow("common name") << "South Korea" << "KR";
        QTest::newRow("unknown") << "Atlantis" << "";
    }

    void isoNames()
    {
        // Without the data, every lookup would give an empty code.
        if (IsoCountries().isEmpty())
            QSKIP("the iso-codes data is not installed");
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(IsoCodeForName(name), code);
    }

    // Codes are filled from names, never twice, never over a code that is there; a
    // file made before the column gets none and is not refused.
    void fillsCodesFromNames()
    {
        if (IsoCountries().isEmpty())
            QSKIP("the iso-codes data is not installed");
        QTemporaryDir dir;
        TConnection db;
        // Frankreich gets FR. France stays empty because FR is already taken. Spanien keeps XS.
        // Italie gets IT. Narnia is unknown. Japan keeps JP. That makes two codes filled.
        db.open(test::CreateRateDatabase(
            dir, QStringLiteral("INSERT INTO dbx_country (id, name, iso_code) VALUES (1, 'Frankreich', ''),"
                                " (2, 'France', ''), (3, 'Spanien', 'XS'), (4, 'Italie', ''), (5, 'Narnia', ''),"
                                " (6, 'Japan', 'JP');")));
        QCOMPARE(FillIsoCodesFromNames(db), 2);
        QCOMPARE(Rows(db, QStringLiteral("SELECT name AS c0, iso_code AS c1 FROM dbx_country ORDER BY id")),
                 (QStringList{"Frankreich|FR", "France|", "Spanien|XS", "Italie|IT", "Narnia|", "Japan|JP"}));
        QCOMPARE(FindCountryByCode(db, QStringLiteral("it")), std::optional<qint32>(4));
        // Frankreich (id 1) holds FR, yet nothing is returned, so the id passed in is not counted.
        QCOMPARE(CountryWithCode(db, QStringLiteral("FR"), 1), std::nullopt);

        // With the column gone, the lookups below and the filling must do nothing rather than
        // fail.
        db.exec(QStringLiteral("ALTER TABLE dbx_country DROP COLUMN iso_code"));
        QVERIFY(!HasIsoCodeColumn(db));
        QCOMPARE(FindCountryByCode(db, QStringLiteral("FR")), std::nullopt);
        QCOMPARE(FillIsoCodesFromNames(db), 0);

        // It is one of the columns added later: the file opens as it is, and the upgrade
        // the window runs after the day's copy adds it and fills the codes at once.
        CheckRateDatabase(db);
        // The missing column is expected to be reported as the one thing lacking, with its table
        // and column name.
        const QList<TLack> later{{TLack::Kind::Column, QStringLiteral("dbx_country"), QStringLiteral("iso_code")}};
        QCOMPARE(MissingRuleColumns(db), later);
        // AddRuleColumns returns what it added.
        QCOMPARE(AddRuleColumns(db), later);
        QVERIFY(HasIsoCodeColumn(db));
        // After the column is added, codes are filled at once. Spanien now gets ES, because its XS
        // went with the dropped column.
        QCOMPARE(Rows(db, QStringLiteral("SELECT name AS c0, iso_code AS c1 FROM dbx_country ORDER BY id")),
                 (QStringList{"Frankreich|FR", "France|", "Spanien|ES", "Italie|IT", "Narnia|", "Japan|JP"}));
    }
};

QTEST_GUILESS_MAIN(TestTariffImport)
#include "tst_tariffimport.moc"
