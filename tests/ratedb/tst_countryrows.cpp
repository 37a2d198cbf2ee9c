// The countries and the zones' countries as the database layer reads and writes them:
// names with quotes go in and come back as typed, codes only where the file has their
// column, every statement touches the one row it names, and a zone's two lists
// (served, not yet served) always split the countries between them.

#include "ratedb/connection.h"
#include "ratedb/countries.h"
#include "tests/support/statementtrace.h"
#include "tests/support/testdb.h"

#include <QtTest>

using namespace tarvio;

namespace {

// Zone 1 serves albanien and Chile; zone 2 serves Zypern and a country that is gone
// (the file's own delete cascade would have taken it, so it is put in without one).
const QString CountrySql = QStringLiteral(R"SQL(
INSERT INTO dbx_country ( id, name ) VALUES ( 1, 'albanien' ), ( 2, 'Zypern' ), ( 3, 'Ägypten' ), ( 4, 'Chile' );
UPDATE dbx_country SET iso_code = 'CL' WHERE id = 4;
INSERT INTO dbx_spedition ( id, name ) VALUES ( 1, 'Alpha' );
INSERT INTO dbx_tarif ( id, spedition_id, name ) VALUES ( 1, 1, 'Standard' );
INSERT INTO dbx_zone ( id, tarif_id, name ) VALUES ( 1, 1, 'Zone 1' ), ( 2, 1, 'Zone 2' );
INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES ( 1, 1 ), ( 1, 4 ), ( 2, 2 ), ( 2, 99 );
)SQL");

QStringList Rows(const std::vector<TCountry> &countries)
{
    QStringList rows;
    for (const TCountry &country : countries)
        rows << QStringLiteral("%1|%2").arg(country.fID).arg(country.fName);
    return rows;
}

struct TFile {
    QTemporaryDir dir;
    TConnection db;
    explicit TFile(const QString &sql = CountrySql) { db.open(test::CreateRateDatabase(dir, sql)); }
};

} // namespace

class TestCountryRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // In the database's order (code points): the window sorts for the user's language.
    void readCountries_byNameAsStored()
    {
        TFile file;
        TQuery query(file.db);
        QCOMPARE(Rows(ReadCountries(query)),
                 QStringList({QStringLiteral("4|Chile"), QStringLiteral("2|Zypern"), QStringLiteral("1|albanien"),
                              QStringLiteral("3|Ägypten")}));
        QVERIFY(ReadCountries(query).front().fCode.isEmpty());
    }

    void insertReadSaveDelete_roundTrip()
    {
        TFile file;
        TQuery query(file.db);
        const QString name = QStringLiteral("Côte d'Ivoire \"CI\"");
        const qint32 id = InsertCountry(query, name);
        QVERIFY(id > 4);
        QCOMPARE(ReadCountry(query, id)->fName, name);
        QCOMPARE(ReadCountryName(query, id), name);
        QVERIFY(ReadCountry(query, id)->fCode.isEmpty());

        SaveCountryCode(query, id, QStringLiteral("CI"));
        SaveCountryName(query, id, QStringLiteral("O'Neill-Land"));
        const std::optional<TCountry> read = ReadCountry(query, id);
        QVERIFY(read);
        QCOMPARE(read->fID, id);
        QCOMPARE(read->fName, QStringLiteral("O'Neill-Land"));
        QCOMPARE(read->fCode, QStringLiteral("CI"));
        // the others are untouched
        QCOMPARE(ReadCountry(query, 4)->fName, QStringLiteral("Chile"));
        QCOMPARE(ReadCountry(query, 4)->fCode, QStringLiteral("CL"));

        test::TStatementTrace trace(file.db);
        DeleteCountry(query, id);
        QCOMPARE(trace.Starting(QStringLiteral("DELETE")),
                 QStringList{QStringLiteral("DELETE FROM dbx_country WHERE id = '%1';").arg(id)});
        QVERIFY(!ReadCountry(query, id));
        QCOMPARE(ReadCountryName(query, id), QString());
        QCOMPARE(ReadCountries(query).size(), size_t(4));
    }

    // A code is a literal like every other text, whatever a caller hands over.
    void saveCountryCode_keepsAQuoteInsideTheLiteral()
    {
        TFile file;
        TQuery query(file.db);
        SaveCountryCode(query, 1, QStringLiteral("X' WHERE 0; --"));
        QCOMPARE(ReadCountry(query, 1)->fCode, QStringLiteral("X' WHERE 0; --"));
        QCOMPARE(ReadCountry(query, 4)->fCode, QStringLiteral("CL"));
    }

    // A file made before codes existed: the country reads with an empty code.
    void readCountry_withoutCodeColumn_hasEmptyCode()
    {
        TFile file;
        file.db.exec(QStringLiteral("ALTER TABLE dbx_country DROP COLUMN iso_code;"));
        TQuery query(file.db);
        const std::optional<TCountry> chile = ReadCountry(query, 4);
        QVERIFY(chile);
        QCOMPARE(chile->fName, QStringLiteral("Chile"));
        QVERIFY(chile->fCode.isEmpty());
    }

    // The served list keeps an assignment whose country is gone (empty name) so that it
    // can be removed; the available list holds every other country.
    void zoneLists_splitTheCountries_data()
    {
        QTest::addColumn<qint32>("zone");
        QTest::addColumn<QStringList>("served");
        QTest::addColumn<QStringList>("available");
        QTest::addRow("zone 1") << 1 << QStringList{QStringLiteral("4|Chile"), QStringLiteral("1|albanien")}
                                << QStringList{QStringLiteral("2|Zypern"), QStringLiteral("3|Ägypten")};
        QTest::addRow("zone 2 with a gone country")
            << 2 << QStringList{QStringLiteral("99|"), QStringLiteral("2|Zypern")}
            << QStringList{QStringLiteral("4|Chile"), QStringLiteral("1|albanien"), QStringLiteral("3|Ägypten")};
        QTest::addRow("no such zone") << 7 << QStringList()
                                      << QStringList{QStringLiteral("4|Chile"), QStringLiteral("2|Zypern"),
                                                     QStringLiteral("1|albanien"), QStringLiteral("3|Ägypten")};
    }

    void zoneLists_splitTheCountries()
    {
        QFETCH(qint32, zone);
        QFETCH(QStringList, served);
        QFETCH(QStringList, available);
        TFile file;
        TQuery query(file.db);
        QCOMPARE(Rows(ReadZoneCountries(query, zone)), served);
        QCOMPARE(Rows(ReadAvailableCountries(query, zone)), available);
    }

    // Assigning and unassigning move a country between the lists of that zone only.
    void assignUnassign_touchTheOneZone()
    {
        TFile file;
        TQuery query(file.db);
        AssignCountry(query, 1, 2);
        QCOMPARE(Rows(ReadZoneCountries(query, 1)),
                 QStringList({QStringLiteral("4|Chile"), QStringLiteral("2|Zypern"), QStringLiteral("1|albanien")}));
        QCOMPARE(Rows(ReadZoneCountries(query, 2)), QStringList({QStringLiteral("99|"), QStringLiteral("2|Zypern")}));

        test::TStatementTrace trace(file.db);
        UnassignCountry(query, 2, 2);
        UnassignCountry(query, 2, 99);
        QCOMPARE(trace.Starting(QStringLiteral("DELETE")).size(), 2);
        QVERIFY(ReadZoneCountries(query, 2).empty());
        QCOMPARE(ReadZoneCountries(query, 1).size(), size_t(3));
        QCOMPARE(ReadAvailableCountries(query, 2).size(), size_t(4));
    }
};

QTEST_MAIN(TestCountryRows)
#include "tst_countryrows.moc"
