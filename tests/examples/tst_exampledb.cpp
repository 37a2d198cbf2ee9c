// Checks of the two example databases as the build writes them. They are the first thing a
// new user sees, in their language, so they must hold together: the same catalogue under
// both languages, a price for every zone that can be offered, price lists that never make
// more weight cheaper, every kind of fee, and formulas that work whatever the user's
// decimal separator is.

#include "calc/formula.h"
#include "ratedb/query.h"
#include "tests/support/testdb.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace tarvio;

namespace {

// All rows of a one-column query (the column is named r), in the query's order.
QStringList Rows(TConnection &db, const QString &sql)
{
    QStringList out;
    TQuery q(db);
    q.setText(sql);
    q.open();
    for (; !q.eof(); q.next())
        out << q.fieldAsString(QStringLiteral("r"));
    return out;
}

int Count(TConnection &db, const QString &sql)
{
    TQuery q(db);
    q.setText(sql);
    q.open();
    return q.eof() ? -1 : q.fieldAsInt(QStringLiteral("n"));
}

// What a user can store: at most two decimals (every statement writes '%.2f').
bool HasAtMostTwoDecimals(double v)
{
    const double cents = v * 100.0;
    return std::fabs(cents - std::round(cents)) < 1e-6;
}

const QStringList FeeLevels = {QStringLiteral("spedition"), QStringLiteral("tarif"), QStringLiteral("zone")};

} // namespace

class TestExampleDb : public QObject {
    Q_OBJECT

    std::unique_ptr<TConnection> fEn;
    std::unique_ptr<TConnection> fDe;

    TConnection &db(const QString &which) { return which == u"de" ? *fDe : *fEn; }

    static void addDatabaseColumn()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("example.dbx") << QStringLiteral("en");
        QTest::newRow("beispiel.dbx") << QStringLiteral("de");
    }

    static void open(std::unique_ptr<TConnection> &conn, const QString &relative)
    {
        const QString path = test::BinaryPath(relative);
        QVERIFY2(QFile::exists(path), qPrintable(path + u" is missing: build the example_databases target"));
        conn = std::make_unique<TConnection>();
        conn->open(path);
    }

private Q_SLOTS:
    void initTestCase()
    {
        open(fEn, QStringLiteral("examples/example.dbx"));
        open(fDe, QStringLiteral("examples/beispiel.dbx"));
    }

    // Everything except names, notes and transit texts must be the same in both files:
    // a user who switches language must get the same offers. Contact data and formulas
    // are not translated either.
    void bothDatabases_holdTheSameCatalogue_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("carriers") << QStringLiteral(
            "SELECT id || '|' || phone || '|' || fax || '|' || email || '|' || internet AS r "
            "FROM dbx_spedition ORDER BY id");
        QTest::newRow("tariffs") << QStringLiteral(
            "SELECT id || '|' || spedition_id || '|' || volumengewicht AS r FROM dbx_tarif ORDER BY id");
        QTest::newRow("zones") << QStringLiteral("SELECT id || '|' || tarif_id AS r FROM dbx_zone ORDER BY id");
        QTest::newRow("prices") << QStringLiteral(
            "SELECT id || '|' || zone_id || '|' || quote(gewicht) || '|' || quote(preis) AS r "
            "FROM dbx_preis ORDER BY id");
        QTest::newRow("countries") << QStringLiteral("SELECT id AS r FROM dbx_country ORDER BY id");
        QTest::newRow("assignments") << QStringLiteral(
            "SELECT zone_id || '|' || country_id AS r FROM dbx_zone_has_country ORDER BY zone_id, country_id");
        for (const QString &level : FeeLevels)
            QTest::newRow(qPrintable(level + u" fees"))
                << QStringLiteral("SELECT id || '|' || %1_id || '|' || quote(amount) || '|' || unit || '|' || basis "
                                  "|| '|' || sort AS r FROM dbx_%1_has_fee ORDER BY id")
                       .arg(level);
        QTest::newRow("packages") << QStringLiteral(
            "SELECT id || '|' || quote(length) || '|' || quote(width) || '|' || quote(height) || '|' || quote(weight) "
            "AS r FROM dbx_paket ORDER BY id");
        QTest::newRow("units") << QStringLiteral(
            "SELECT unit_currency || '|' || unit_weight || '|' || unit_dimension AS r FROM dbx_config");
    }
    void bothDatabases_holdTheSameCatalogue()
    {
        QFETCH(QString, sql);
        const QStringList en = Rows(*fEn, sql);
        QVERIFY(!en.isEmpty());
        QCOMPARE(Rows(*fDe, sql), en);
    }

    // The German file is not a copy of the English one: the names a user reads are
    // translated, while the row each name belongs to stays the same.
    void countryNames_areInTheFilesLanguage_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("de");
        QTest::newRow("Germany") << 1 << QStringLiteral("Germany") << QStringLiteral("Deutschland");
        QTest::newRow("Austria") << 2 << QStringLiteral("Austria") << QStringLiteral("Österreich");
        QTest::newRow("Switzerland") << 3 << QStringLiteral("Switzerland") << QStringLiteral("Schweiz");
        QTest::newRow("France") << 4 << QStringLiteral("France") << QStringLiteral("Frankreich");
        QTest::newRow("United Kingdom") << 14 << QStringLiteral("United Kingdom")
                                        << QStringLiteral("Vereinigtes Königreich");
        QTest::newRow("United States") << 30 << QStringLiteral("United States")
                                       << QStringLiteral("Vereinigte Staaten");
        QTest::newRow("Japan") << 36 << QStringLiteral("Japan") << QStringLiteral("Japan");
        QTest::newRow("quote in name") << 50 << QStringLiteral("Côte d'Ivoire") << QStringLiteral("Elfenbeinküste");
    }
    void countryNames_areInTheFilesLanguage()
    {
        QFETCH(int, id);
        QFETCH(QString, en);
        QFETCH(QString, de);
        const QString sql = QStringLiteral("SELECT name AS r FROM dbx_country WHERE id = %1").arg(id);
        QCOMPARE(Rows(*fEn, sql), QStringList{en});
        QCOMPARE(Rows(*fDe, sql), QStringList{de});
    }

    void translatedTexts_differFromTheEnglishOnes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("tariff names") << QStringLiteral("SELECT name AS r FROM dbx_tarif ORDER BY id");
        QTest::newRow("zone names") << QStringLiteral("SELECT name AS r FROM dbx_zone ORDER BY id");
        QTest::newRow("transit times") << QStringLiteral("SELECT laufzeit AS r FROM dbx_zone ORDER BY id");
        QTest::newRow("carrier notes") << QStringLiteral("SELECT notes AS r FROM dbx_spedition ORDER BY id");
        QTest::newRow("fee names") << QStringLiteral("SELECT name AS r FROM dbx_zone_has_fee ORDER BY id");
        QTest::newRow("package names") << QStringLiteral("SELECT name AS r FROM dbx_paket ORDER BY id");
    }
    void translatedTexts_differFromTheEnglishOnes()
    {
        QFETCH(QString, sql);
        const QStringList en = Rows(*fEn, sql);
        const QStringList de = Rows(*fDe, sql);
        QCOMPARE(de.size(), en.size());
        // Some words are the same in both languages ("Benelux", "Japan"); most are not.
        int same = 0;
        for (qsizetype i = 0; i < en.size(); ++i)
            same += en.at(i) == de.at(i) ? 1 : 0;
        QVERIFY2(same * 2 < en.size(),
                 qPrintable(QStringLiteral("%1 of %2 texts untranslated").arg(same).arg(en.size())));
    }

    void countries_areManyAndUniquelyNamed_data() { addDatabaseColumn(); }
    void countries_areManyAndUniquelyNamed()
    {
        QFETCH(QString, which);
        TConnection &c = db(which);
        QVERIFY(Count(c, QStringLiteral("SELECT count(*) AS n FROM dbx_country")) >= 40);
        // Two entries of the same name could not be told apart in the destination box.
        QCOMPARE(Rows(c, QStringLiteral("SELECT name AS r FROM dbx_country GROUP BY name HAVING count(*) > 1")),
                 QStringList());
        QCOMPARE(Rows(c, QStringLiteral("SELECT id AS r FROM dbx_country WHERE trim(name) = ''")), QStringList());
    }

    // The point of the program is comparing: the home market must offer a real choice.
    void germany_isServedByZonesOfSeveralCarriers_data() { addDatabaseColumn(); }
    void germany_isServedByZonesOfSeveralCarriers()
    {
        QFETCH(QString, which);
        TConnection &c = db(which);
        const QString name = which == u"de" ? QStringLiteral("Deutschland") : QStringLiteral("Germany");
        const QString from = QStringLiteral(
            "FROM dbx_country c JOIN dbx_zone_has_country zc ON zc.country_id = c.id "
            "JOIN dbx_zone z ON z.id = zc.zone_id JOIN dbx_tarif t ON t.id = z.tarif_id "
            "WHERE c.name = '%1'").arg(name);
        QVERIFY(Count(c, u"SELECT count(DISTINCT z.id) AS n " + from) >= 4);
        QVERIFY(Count(c, u"SELECT count(DISTINCT t.spedition_id) AS n " + from) >= 4);
        // More than one country has a choice as well.
        QVERIFY(Count(c, QStringLiteral("SELECT count(*) AS n FROM (SELECT country_id FROM dbx_zone_has_country "
                                        "GROUP BY country_id HAVING count(*) > 1)")) >= 10);
    }

    // A zone that serves a country but has no price yields no offer, silently: the user
    // would think the carrier does not ship there.
    void everyServedZone_hasPricePoints_data() { addDatabaseColumn(); }
    void everyServedZone_hasPricePoints()
    {
        QFETCH(QString, which);
        TConnection &c = db(which);
        QCOMPARE(Rows(c, QStringLiteral("SELECT DISTINCT zc.zone_id AS r FROM dbx_zone_has_country zc "
                                        "WHERE NOT EXISTS (SELECT 1 FROM dbx_preis p WHERE p.zone_id = zc.zone_id) "
                                        "ORDER BY 1")),
                 QStringList());
        // A price of 0 or below counts as no price at all.
        QCOMPARE(Rows(c, QStringLiteral("SELECT id AS r FROM dbx_preis WHERE preis <= 0 OR gewicht <= 0")),
                 QStringList());
    }

    // Each price holds up to its weight. A heavier step that is cheaper would make the
    // calculation charge more for less, and two steps of the same weight are ambiguous.
    void priceLists_neverMakeMoreWeightCheaper_data() { addDatabaseColumn(); }
    void priceLists_neverMakeMoreWeightCheaper()
    {
        QFETCH(QString, which);
        TConnection &c = db(which);
        TQuery q(c);
        q.setText(QStringLiteral("SELECT zone_id, gewicht, preis FROM dbx_preis ORDER BY zone_id, gewicht, preis"));
        q.open();
        int zone = -1;
        double lastWeight = 0.0;
        double lastPrice = 0.0;
        int points = 0;
        for (; !q.eof(); q.next(), ++points) {
            const int z = q.fieldAsInt(QStringLiteral("zone_id"));
            const double w = q.fieldAsDouble(QStringLiteral("gewicht"));
            const double p = q.fieldAsDouble(QStringLiteral("preis"));
            const QString where = QStringLiteral("zone %1, %2 kg").arg(z).arg(w);
            QVERIFY2(HasAtMostTwoDecimals(w), qPrintable(where));
            QVERIFY2(HasAtMostTwoDecimals(p), qPrintable(where));
            if (z == zone) {
                QVERIFY2(w > lastWeight, qPrintable(where + u": weight repeated"));
                QVERIFY2(p >= lastPrice, qPrintable(where + u": cheaper than the lighter step"));
            }
            zone = z;
            lastWeight = w;
            lastPrice = p;
        }
        QVERIFY(points > 0);
    }

    // Parcel steps reach the usual 31.5 kg, and one freight tariff goes up to a tonne,
    // so that the examples show both kinds of consignment.
    void priceLists_coverParcelAndFreightWeights_data() { addDatabaseColumn(); }
    void priceLists_coverParcelAndFreightWeights()
    {
        QFETCH(QString, which);
        TConnection &c = db(which);
        QVERIFY(Count(c, QStringLiteral("SELECT count(*) AS n FROM dbx_preis WHERE gewicht = 0.5")) >= 5);
        QVERIFY(Count(c, QStringLiteral("SELECT count(*) AS n FROM dbx_preis WHERE gewicht = 31.5")) >= 5);
        QVERIFY(Count(c, QStringLiteral("SELECT count(*) AS n FROM dbx_preis WHERE gewicht >= 1000")) >= 1);
    }

    // Every code the fee dialog can store appears at every level, so the examples show
    // how each one works out in a cost report.
    void fees_coverEveryUnitAndBasisAtEveryLevel_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("level");
        for (const QString &which : {QStringLiteral("en"), QStringLiteral("de")})
            for (const QString &level : FeeLevels)
                QTest::newRow(qPrintable(which + u' ' + level)) << which << level;
    }
    void fees_coverEveryUnitAndBasisAtEveryLevel()
    {
        QFETCH(QString, which);
        QFETCH(QString, level);
        TConnection &c = db(which);
        const QStringList combos = Rows(
            c, QStringLiteral("SELECT DISTINCT unit || '/' || basis AS r FROM dbx_%1_has_fee ORDER BY 1").arg(level));
        QCOMPARE(combos, (QStringList{QStringLiteral("0/0"), QStringLiteral("0/1"), QStringLiteral("0/2"),
                                      QStringLiteral("1/0"), QStringLiteral("1/1"), QStringLiteral("1/2")}));
        QCOMPARE(Rows(c, QStringLiteral("SELECT id AS r FROM dbx_%1_has_fee WHERE amount < 0 OR trim(name) = ''")
                             .arg(level)),
                 QStringList());
        QCOMPARE(Rows(c, QStringLiteral("SELECT id AS r FROM dbx_%1_has_fee "
                                        "WHERE abs(amount * 100 - round(amount * 100)) > 1e-6")
                             .arg(level)),
                 QStringList());
    }

    // Moving a fee up or down swaps the sort values of two rows; that only works when
    // the fees of one owner are numbered 1, 2, 3 ... without gaps or repeats.
    void fees_areNumberedOneToNPerOwner_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("level");
        for (const QString &which : {QStringLiteral("en"), QStringLiteral("de")})
            for (const QString &level : FeeLevels)
                QTest::newRow(qPrintable(which + u' ' + level)) << which << level;
    }
    void fees_areNumberedOneToNPerOwner()
    {
        QFETCH(QString, which);
        QFETCH(QString, level);
        TConnection &c = db(which);
        const QStringList bad = Rows(
            c, QStringLiteral("SELECT %1_id AS r FROM dbx_%1_has_fee GROUP BY %1_id "
                              "HAVING min(sort) <> 1 OR max(sort) <> count(*) OR count(DISTINCT sort) <> count(*)")
                   .arg(level));
        QCOMPARE(bad, QStringList());
        QVERIFY(Count(c, QStringLiteral("SELECT max(sort) AS n FROM dbx_%1_has_fee").arg(level)) >= 2);
    }

    // The program keeps relations only through the ids it writes; a row pointing at
    // nothing would sit in the file unseen, or turn up under a wrong parent.
    void references_allPointAtExistingRows_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("sql");
        const QStringList checks = {
            QStringLiteral("SELECT id AS r FROM dbx_tarif WHERE spedition_id NOT IN (SELECT id FROM dbx_spedition)"),
            QStringLiteral("SELECT id AS r FROM dbx_zone WHERE tarif_id NOT IN (SELECT id FROM dbx_tarif)"),
            QStringLiteral("SELECT id AS r FROM dbx_preis WHERE zone_id NOT IN (SELECT id FROM dbx_zone)"),
            QStringLiteral("SELECT zone_id || '|' || country_id AS r FROM dbx_zone_has_country "
                           "WHERE zone_id NOT IN (SELECT id FROM dbx_zone) "
                           "OR country_id NOT IN (SELECT id FROM dbx_country)"),
            QStringLiteral("SELECT zone_id || '|' || country_id AS r FROM dbx_zone_has_country "
                           "GROUP BY zone_id, country_id HAVING count(*) > 1"),
            QStringLiteral("SELECT id AS r FROM dbx_spedition_has_fee "
                           "WHERE spedition_id NOT IN (SELECT id FROM dbx_spedition)"),
            QStringLiteral("SELECT id AS r FROM dbx_tarif_has_fee WHERE tarif_id NOT IN (SELECT id FROM dbx_tarif)"),
            QStringLiteral("SELECT id AS r FROM dbx_zone_has_fee WHERE zone_id NOT IN (SELECT id FROM dbx_zone)"),
            // empty branches of the tree: a carrier without tariffs, a tariff without zones
            QStringLiteral("SELECT id AS r FROM dbx_spedition WHERE id NOT IN (SELECT spedition_id FROM dbx_tarif)"),
            QStringLiteral("SELECT id AS r FROM dbx_tarif WHERE id NOT IN (SELECT tarif_id FROM dbx_zone)"),
        };
        for (const QString &which : {QStringLiteral("en"), QStringLiteral("de")})
            for (qsizetype i = 0; i < checks.size(); ++i)
                QTest::newRow(qPrintable(QStringLiteral("%1 #%2").arg(which).arg(i))) << which << checks.at(i);
    }
    void references_allPointAtExistingRows()
    {
        QFETCH(QString, which);
        QFETCH(QString, sql);
        QCOMPARE(Rows(db(which), sql), QStringList());
    }

    // The cost report shows the carrier's contact data and makes the addresses links;
    // invented carriers must not lead anyone to a real mailbox or web site.
    void carriers_haveContactDataOnReservedDomains_data() { addDatabaseColumn(); }
    void carriers_haveContactDataOnReservedDomains()
    {
        QFETCH(QString, which);
        TConnection &c = db(which);
        QVERIFY(Count(c, QStringLiteral("SELECT count(*) AS n FROM dbx_spedition WHERE phone <> '' AND fax <> '' "
                                        "AND email <> '' AND internet <> '' AND notes <> ''")) >= 4);
        const auto reserved = [](const QString &host) {
            const QString h = host.toLower();
            return h.endsWith(u".example") || h.endsWith(u".test") || h.endsWith(u".invalid") ||
                   h == u"example.com" || h.endsWith(u".example.com") || h == u"example.org" ||
                   h.endsWith(u".example.org") || h == u"example.net" || h.endsWith(u".example.net");
        };
        TQuery q(c);
        q.setText(QStringLiteral("SELECT name, email, internet FROM dbx_spedition ORDER BY id"));
        q.open();
        for (; !q.eof(); q.next()) {
            const QString name = q.fieldAsString(QStringLiteral("name"));
            const QString email = q.fieldAsString(QStringLiteral("email"));
            const QString web = q.fieldAsString(QStringLiteral("internet"));
            QVERIFY2(!name.trimmed().isEmpty(), "carrier without a name");
            if (!email.isEmpty()) {
                QCOMPARE(email.count(u'@'), 1);
                QVERIFY2(reserved(email.section(u'@', 1)), qPrintable(name + u": " + email));
            }
            if (!web.isEmpty()) {
                const QUrl url(web);
                QVERIFY2(url.isValid() && !url.host().isEmpty(), qPrintable(name + u": " + web));
                QVERIFY2(reserved(url.host()), qPrintable(name + u": " + web));
            }
        }
    }

    void zones_haveNamesAndTransitTimes_data() { addDatabaseColumn(); }
    void zones_haveNamesAndTransitTimes()
    {
        QFETCH(QString, which);
        QCOMPARE(Rows(db(which),
                      QStringLiteral("SELECT id AS r FROM dbx_zone WHERE trim(name) = '' OR trim(laufzeit) = ''")),
                 QStringList());
    }

    void packageTemplates_haveUsableMeasures_data() { addDatabaseColumn(); }
    void packageTemplates_haveUsableMeasures()
    {
        QFETCH(QString, which);
        TConnection &c = db(which);
        QVERIFY(Count(c, QStringLiteral("SELECT count(*) AS n FROM dbx_paket")) >= 3);
        TQuery q(c);
        q.setText(QStringLiteral("SELECT * FROM dbx_paket ORDER BY id"));
        q.open();
        for (; !q.eof(); q.next()) {
            const QString name = q.fieldAsString(QStringLiteral("name"));
            QVERIFY2(!name.trimmed().isEmpty(), "template without a name");
            for (const char *field : {"length", "width", "height", "weight"}) {
                const double v = q.fieldAsDouble(QString::fromLatin1(field));
                QVERIFY2(v > 0 && HasAtMostTwoDecimals(v), qPrintable(name + u' ' + QString::fromLatin1(field)));
            }
        }
    }

    // The program reads the first row and updates all rows: there must be exactly one.
    void config_isOneRowOfDefaultUnits_data() { addDatabaseColumn(); }
    void config_isOneRowOfDefaultUnits()
    {
        QFETCH(QString, which);
        QCOMPARE(Rows(db(which), QStringLiteral("SELECT unit_currency || '|' || unit_weight || '|' || unit_dimension "
                                                "AS r FROM dbx_config")),
                 QStringList{QStringLiteral("€|kg|cm")});
    }

    // A number in a formula is read with the user's decimal separator, and ',' also
    // separates function arguments; so formulas carry whole numbers only and ';' between
    // arguments. The examples also show that the formulas differ between tariffs.
    void formulas_areLocaleNeutralAndVaried_data() { addDatabaseColumn(); }
    void formulas_areLocaleNeutralAndVaried()
    {
        QFETCH(QString, which);
        const QStringList formulas = Rows(db(which), QStringLiteral("SELECT volumengewicht AS r FROM dbx_tarif"));
        QVERIFY(QSet<QString>(formulas.begin(), formulas.end()).size() >= 8);
        for (const QString &f : formulas) {
            QVERIFY2(!f.contains(u'.') && !f.contains(u','), qPrintable(f));
            QVERIFY2(!f.trimmed().isEmpty(), "empty formula");
        }
        QVERIFY(formulas.filter(QRegularExpression(QStringLiteral("[A-Za-z]{2,}\\s*\\("))).size() >= 1);
    }

    // Every stored formula must evaluate in both locales with the same result, at the
    // tariff editor's check values (all 1: otherwise the user could not save the tariff
    // unchanged) and at package measures typed with each locale's decimal separator.
    void formulas_evaluateInGermanAndEnglish_data()
    {
        QTest::addColumn<QString>("formula");
        const QStringList formulas =
            Rows(*fEn, QStringLiteral("SELECT DISTINCT volumengewicht AS r FROM dbx_tarif ORDER BY 1"));
        QVERIFY(!formulas.isEmpty());
        for (const QString &f : formulas)
            QTest::newRow(qPrintable(f)) << f;
    }
    void formulas_evaluateInGermanAndEnglish()
    {
        QFETCH(QString, formula);
        const QLocale german(QLocale::German, QLocale::Germany);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const auto eval = [&](const QLocale &locale, const QStringList &vars) {
            TExpressionEval e(locale);
            e.setExpression(formula);
            e.clearVariables();
            for (const QString &v : vars)
                e.addVariable(v);
            return e.result();
        };
        const QStringList ones = {QStringLiteral("L=1"), QStringLiteral("B=1"), QStringLiteral("H=1"),
                                  QStringLiteral("W=1")};
        const QStringList tens = {QStringLiteral("L=10"), QStringLiteral("B=10"), QStringLiteral("W=10"),
                                  QStringLiteral("H=10")};
        const auto measures = [](const QString &l, const QString &w, const QString &h) {
            return QStringList{u"L=" + l, u"B=" + w, u"W=" + w, u"H=" + h};
        };

        for (const QLocale &locale : {german, english}) {
            const TEvalResult check = eval(locale, ones);
            QVERIFY2(check.ok(), qPrintable(locale.name() + u": " + check.message));
            QVERIFY(check.value != -1.0);
        }

        const TEvalResult de10 = eval(german, tens);
        const TEvalResult en10 = eval(english, tens);
        QVERIFY2(de10.ok(), qPrintable(de10.message));
        QVERIFY2(en10.ok(), qPrintable(en10.message));
        QVERIFY(std::isfinite(en10.value) && en10.value >= 0);
        QCOMPARE(de10.value, en10.value);

        const TEvalResult deReal = eval(german, measures(QStringLiteral("40,5"), QStringLiteral("30,25"),
                                                         QStringLiteral("20")));
        const TEvalResult enReal = eval(english, measures(QStringLiteral("40.5"), QStringLiteral("30.25"),
                                                          QStringLiteral("20")));
        QVERIFY2(deReal.ok(), qPrintable(deReal.message));
        QVERIFY2(enReal.ok(), qPrintable(enReal.message));
        QCOMPARE(deReal.value, enReal.value);
        // A bigger package never weighs less by volume.
        QVERIFY(enReal.value >= en10.value);
    }
};

QTEST_GUILESS_MAIN(TestExampleDb)
#include "tst_exampledb.moc"
