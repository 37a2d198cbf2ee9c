// tarvio-quote --not-offered: the zones without an offer and the package lines left out,
// after the offers in text and beside them in JSON, in the output's language; without
// the option the output is what it always was, and a line left out is named on
// standard error either way.

#include "tests/support/testdb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvio;

namespace {

struct Run {
    int code = -1;
    QByteArray out;
    QString err;
};

Run Quote(const QStringList &args, const QString &lang)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), lang);
    env.insert(QStringLiteral("LC_ALL"), lang);
    env.remove(QStringLiteral("LANGUAGE"));
    p.setProcessEnvironment(env);
    p.start(test::BinaryPath(QStringLiteral("bin/tarvio-quote")), args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TestQuoteNotOffered : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;
    QString fDb;

    // Two zones price the consignment, a third has no price list; the second line's
    // count × weight is beyond any number and is left out.
    QStringList Args(const QString &weight) const
    {
        return {"--db", fDb, "--country", "Land", "--package", "1,10,10,10," + weight, "--package", "10,1,1,1,1e308"};
    }

private Q_SLOTS:
    void initTestCase()
    {
        fDb = test::CreateRateDatabase(
            fDir, QStringLiteral(
                      "INSERT INTO dbx_spedition (id, name) VALUES (1, 'Dear'), (2, 'Cheap'), (3, 'Empty');"
                      "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (1, 1, 'T1', 'L*B*H/5000'),"
                      " (2, 2, 'T2', 'L*B*H/6000'), (3, 3, 'T3', '0');"
                      "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z1'), (2, 2, 'Z2'), (3, 3, 'Z3');"
                      "INSERT INTO dbx_country (id, name) VALUES (1, 'Land');"
                      "INSERT INTO dbx_zone_has_country VALUES (1, 1), (2, 1), (3, 1);"
                      "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 10, 20), (1, 30, 40), (2, 10, 8.5),"
                      " (2, 20, 15);"));
    }

    // The same offers first, byte for byte; then an empty line, the zones without an
    // offer (carrier, tariff, zone, reason) and the lines left out, in the language of
    // the output and the user's number format.
    void text_followsTheOffers_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("offers");
        QTest::addColumn<QString>("after");
        QTest::newRow("English, one zone above its steps")
            << "en_US.UTF-8" << "en_US" << "25" << "Dear\tT1\tZ1\t40.00\n"
            << "\nCheap\tT2\tZ2\tchargeable weight 25.00 kg is above the largest step 20.00 kg\n"
               "Empty\tT3\tZ3\tno price list\n"
               "line 2: count × weight is too large\n";
        QTest::newRow("German, both zones priced")
            << "de_DE.UTF-8" << "de_DE" << "5" << "Cheap\tT2\tZ2\t8.50\nDear\tT1\tZ1\t20.00\n"
            << "\nEmpty\tT3\tZ3\tkeine Preisliste\n"
               "Zeile 2: Anzahl × Gewicht ist zu groß\n";
        QTest::newRow("German, weights in the German form")
            << "de_DE.UTF-8" << "de_DE" << "35" << ""
            << "\nDear\tT1\tZ1\tfrachtpflichtiges Gewicht 35,00 kg liegt über der größten Gewichtsstufe 30,00 kg\n"
               "Cheap\tT2\tZ2\tfrachtpflichtiges Gewicht 35,00 kg liegt über der größten Gewichtsstufe 20,00 kg\n"
               "Empty\tT3\tZ3\tkeine Preisliste\n"
               "Zeile 2: Anzahl × Gewicht ist zu groß\n";
    }
    void text_followsTheOffers()
    {
        QFETCH(QString, lang);
        QFETCH(QString, language);
        QFETCH(QString, weight);
        QFETCH(QString, offers);
        QFETCH(QString, after);
        const QStringList args = Args(weight) + QStringList{"--language", language};
        const Run plain = Quote(args, lang);
        QCOMPARE(plain.code, 0);
        QCOMPARE(plain.out, offers.toUtf8());
        const Run full = Quote(args + QStringList{"--not-offered"}, lang);
        QCOMPARE(full.code, 0);
        QCOMPARE(QString::fromUtf8(full.out), offers + after);
        // the line left out is named on standard error with or without the option
        QVERIFY2(plain.err.startsWith(QStringLiteral("tarvio-quote: line 2 skipped: ")), qPrintable(plain.err));
        QCOMPARE(plain.err.count(u'\n'), 1);
        QCOMPARE(full.err, plain.err);
    }

    // Without a zone or line left out, the option adds only the empty line.
    void text_nothingLeftOut_onlyTheSeparator()
    {
        const QStringList args{"--db", fDb, "--country", "Land", "--package", "1,10,10,10,5", "--language", "en_US"};
        const Run full = Quote(args + QStringList{"--not-offered"}, QStringLiteral("en_US.UTF-8"));
        QCOMPARE(full.code, 0);
        QVERIFY(full.out.endsWith("\nEmpty\tT3\tZ3\tno price list\n"));
        QVERIFY(full.err.isEmpty());
    }

    // With --json the output becomes an object: the offers as the array they were, the
    // zones and the lines each with a fixed keyword and a sentence.
    void json_objectWithReasons_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("noPriceList");
        QTest::addColumn<QString>("tooLarge");
        QTest::addColumn<QString>("lineText");
        QTest::newRow("English") << "en_US.UTF-8" << "en_US" << "no price list"
                                 << "chargeable weight 25.00 kg is above the largest step 20.00 kg"
                                 << "count × weight is too large";
        QTest::newRow("French") << "fr_FR.UTF-8" << "fr_FR" << "aucune liste de prix"
                                << QStringLiteral("poids taxable 25,00 kg au-dessus du plus grand palier 20,00 kg")
                                << QStringLiteral("quantité × poids est trop grand");
    }
    void json_objectWithReasons()
    {
        QFETCH(QString, lang);
        QFETCH(QString, language);
        QFETCH(QString, noPriceList);
        QFETCH(QString, tooLarge);
        QFETCH(QString, lineText);
        const QStringList args = Args(QStringLiteral("25")) + QStringList{"--json", "--language", language};
        const Run plain = Quote(args, lang);
        QCOMPARE(plain.code, 0);
        const QJsonDocument before = QJsonDocument::fromJson(plain.out);
        QVERIFY(before.isArray()); // as it always was

        const Run full = Quote(args + QStringList{"--not-offered"}, lang);
        QCOMPARE(full.code, 0);
        const QJsonObject object = QJsonDocument::fromJson(full.out).object();
        QCOMPARE(object.keys(), (QStringList{"not_offered", "offers", "skipped_lines"}));
        QCOMPARE(object[QStringLiteral("offers")].toArray(), before.array());

        const QJsonArray zones = object[QStringLiteral("not_offered")].toArray();
        QCOMPARE(zones.size(), 2);
        const QJsonObject cheap = zones[0].toObject();
        QCOMPARE(cheap.keys(), (QStringList{"carrier", "reason", "reason_text", "tariff", "zone"}));
        QCOMPARE(cheap[QStringLiteral("carrier")].toString(), QStringLiteral("Cheap"));
        QCOMPARE(cheap[QStringLiteral("tariff")].toString(), QStringLiteral("T2"));
        QCOMPARE(cheap[QStringLiteral("zone")].toString(), QStringLiteral("Z2"));
        QCOMPARE(cheap[QStringLiteral("reason")].toString(), QStringLiteral("above_largest_step"));
        QCOMPARE(cheap[QStringLiteral("reason_text")].toString(), tooLarge);
        QCOMPARE(zones[1].toObject()[QStringLiteral("reason")].toString(), QStringLiteral("no_price_list"));
        QCOMPARE(zones[1].toObject()[QStringLiteral("reason_text")].toString(), noPriceList);

        const QJsonArray lines = object[QStringLiteral("skipped_lines")].toArray();
        QCOMPARE(lines.size(), 1);
        const QJsonObject line = lines[0].toObject();
        QCOMPARE(line.keys(), (QStringList{"line", "reason", "reason_text"}));
        QCOMPARE(line[QStringLiteral("line")].toInt(), 2);
        QCOMPARE(line[QStringLiteral("reason")].toString(), QStringLiteral("number_too_large"));
        QCOMPARE(line[QStringLiteral("reason_text")].toString(), lineText);
    }
};

QTEST_GUILESS_MAIN(TestQuoteNotOffered)
#include "tst_quotenotoffered.moc"
