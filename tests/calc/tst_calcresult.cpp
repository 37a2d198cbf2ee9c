// What a calculation leaves out, and why: the package lines it skipped (whole or only
// their volume) and the zones that serve the country but gave no offer. The same
// calculation gives the same offers through both entry points.

#include "calc/calculation.h"
#include "foundation/globals.h"
#include "ratedb/connection.h"
#include "tests/support/calcfixture.h"
#include "tests/support/testdb.h"

#include <QtTest>

using namespace tarvio;

namespace {

using test::English;
using test::German;
using test::OneZone;

// Builds a shipment for country 1 by copying each given row's cells, column by column up to
// PackageColumnCount, into Rows from index 0. Every inner list must hold at least
// PackageColumnCount entries, because each cell is indexed directly. Rows that are not given keep
// their default contents.
TShipment Shipment(const QList<QStringList> &rows)
{
    TShipment s;
    // Country 1 is the country that the inline SQL in severalZones_reasonsInZoneOrder assigns to
    // every zone. A shipment without a country makes the calculation return false, as
    // noCountry_keepsTheResult shows.
    s.CountryID = 1;
    for (int i = 0; i < rows.size(); ++i)
        for (int c = 0; c < PackageColumnCount; ++c)
            s.Rows[size_t(i)][size_t(c)] = rows[i][c];
    return s;
}

// "line:column:keyword", with ":volume" when only the line's volume was left out.
QStringList Describe(const std::vector<TSkippedLine> &skipped)
{
    // Lines are counted from 1 and columns from 0, as the data rows show. For example, an
    // unreadable count in the first row gives "1:0:unreadable_number", and a foreign weight in the
    // second row gives "2:4:unreadable_number".
    QStringList out;
    for (const TSkippedLine &s : skipped)
        out << QStringLiteral("%1:%2:%3%4")
                   .arg(s.fLine)
                   .arg(s.fColumn)
                   .arg(ReasonKeyword(s.fReason), s.fRealWeightCounted ? QStringLiteral(":volume") : QString());
    return out;
}

// Keeps the order of fNotOffered, so a comparison against an expected list also checks the zones'
// order. For example, zone Z with a failed formula reads "Z:formula_failed".
QStringList Describe(const std::vector<TNotOffered> &zones)
{
    QStringList out;
    for (const TNotOffered &z : zones)
        out << z.ZoneName + u':' + ReasonKeyword(z.fReason);
    return out;
}

} // namespace

// Each test function opens a freshly created rate database through useDb. Every statement the
// connection sends is then collected in fSent, so a test can count queries.
class TestCalcResult : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;
    TConnection fDb;
    // Holds the text of every statement sent since the last useDb or explicit clear.
    QStringList fSent;

    void useDb(const QString &sql)
    {
        // The trace is installed only after opening and clearing, so fSent holds just the
        // statements the calculation sends, not those of earlier tests.
        fDb.open(test::CreateRateDatabase(fDir, sql));
        fSent.clear();
        fDb.setTrace([this](const QString &s) { fSent << s; });
    }

private Q_SLOTS:
    // QTest calls this after every test function and after every data row, so each row gets a
    // database of its own.
    void cleanup() { fDb.close(); }

    // Each way a line or a zone drops out, in both number formats. The decimal
    // separator of the other format makes a cell unreadable.
    void leftOut_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("prices");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<QStringList>("notOffered");
        QTest::addColumn<int>("used"); // of the filled lines
        QTest::addColumn<int>("filled");
        // Worked example with the line `good`: count 2 with 40 × 30 × 20 gives a volume weight of
        // 2 × 24000 / 5000 = 9.6, and the real weight is 2 × 2.5 = 5.
        const QString box = QStringLiteral("L*B*H/5000");
        // Every scenario is added once per locale, with tag "de" or "en" in front of its name.
        for (const QLocale &locale : {German, English}) {
            const bool de = locale == German;
            const char *tag = de ? "de" : "en";
            // `half` is 2.5 written in the locale's own format; `foreign` uses the other locale's
            // separator, so it fails to read.
            const QString half = de ? QStringLiteral("2,5") : QStringLiteral("2.5");
            const QString foreign = de ? QStringLiteral("2.5") : QStringLiteral("2,5");
            const QStringList good{"2", "40", "30", "20", half};
            QTest::addRow("%s: unreadable count", tag)
                << locale << box << "100:10" << QList<QStringList>{{"zwei", "40", "30", "20", half}, good}
                << QStringList{"1:0:unreadable_number"} << QStringList{} << 1 << 2;
            QTest::addRow("%s: weight in the other format", tag)
                << locale << box << "100:10" << QList<QStringList>{good, {"1", "30", "20", "10", foreign}}
                << QStringList{"2:4:unreadable_number"} << QStringList{} << 1 << 2;
            // the line's real weight still counts; only its volume is missing
            QTest::addRow("%s: unreadable measure", tag)
                << locale << box << "100:10" << QList<QStringList>{good, {"1", foreign, "20", "10", "3"}}
                << QStringList{"2:1:unreadable_number:volume"} << QStringList{} << 2 << 2;
            // An empty string and a cell of two blanks both count as empty_cell. Lines holding
            // them still count as filled, which is why three lines are filled but only one is
            // used.
            QTest::addRow("%s: empty cell and a cell of blanks", tag)
                << locale << box << "100:10"
                << QList<QStringList>{{"1", "30", "", "10", "1"}, good, {"1", "30", "20", "10", "  "}}
                << QStringList{"1:2:empty_cell", "3:4:empty_cell"} << QStringList{} << 1 << 3;
            // A row made only of blanks and empty strings counts as neither filled nor skipped.
            QTest::addRow("%s: a line of blanks is no line", tag)
                << locale << box << "100:10" << QList<QStringList>{{" ", "", "", " ", ""}, good} << QStringList{}
                << QStringList{} << 1 << 1;
            // 10 × 1e308 is beyond the largest double, so the weight column reports
            // number_too_large.
            QTest::addRow("%s: count x weight beyond any number", tag)
                << locale << box << "100:10" << QList<QStringList>{{"10", "1", "1", "1", "1e308"}, good}
                << QStringList{"1:4:number_too_large"} << QStringList{} << 1 << 2;
            // a formula that fails leaves the real weight: no weight at all means no offer
            QTest::addRow("%s: formula fails on every line, weights 0", tag)
                << locale << "L/(B-B)" << "100:10" << QList<QStringList>{{"1", "40", "30", "20", "0"}}
                << QStringList{} << QStringList{"Z:formula_failed"} << 1 << 1;
            // The formula fails here too, but the real weight of 5 fits the step of 100, so an
            // offer is made.
            QTest::addRow("%s: formula fails, real weight prices", tag)
                << locale << "L/(B-B)" << "100:10" << QList<QStringList>{good} << QStringList{} << QStringList{} << 1
                << 1;
            // The largest step is 2, while the chargeable weight is 9.6, so the zone gives no
            // offer.
            QTest::addRow("%s: above the largest step", tag)
                << locale << box << "1:10,2:12" << QList<QStringList>{good} << QStringList{}
                << QStringList{"Z:above_largest_step"} << 1 << 1;
            QTest::addRow("%s: no price list", tag) << locale << box << "" << QList<QStringList>{good} << QStringList{}
                                                     << QStringList{"Z:no_price_list"} << 1 << 1;
            // A formula of "0" and a real weight of 0 leave nothing to price.
            QTest::addRow("%s: weight 0", tag) << locale << "0" << "100:10"
                                                << QList<QStringList>{{"1", "40", "30", "20", "0"}} << QStringList{}
                                                << QStringList{"Z:no_weight"} << 1 << 1;
            // Its only line is skipped, so no line is used, yet the zone is still named with
            // no_weight.
            QTest::addRow("%s: every line skipped", tag)
                << locale << box << "100:10" << QList<QStringList>{{"1", "40", "30", "20", foreign}}
                << QStringList{"1:4:unreadable_number"} << QStringList{"Z:no_weight"} << 0 << 1;
            // A step whose price is 0 counts as no offer.
            QTest::addRow("%s: price 0", tag) << locale << box << "100:0" << QList<QStringList>{good} << QStringList{}
                                               << QStringList{"Z:zero_price"} << 1 << 1;
        }
    }
    // The calculation runs against a one-zone database, and then its skipped lines, the zones
    // without an offer and the line counts are compared with the data row.
    void leftOut()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, formula);
        QFETCH(QString, prices);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, skipped);
        QFETCH(QStringList, notOffered);
        QFETCH(int, used);
        QFETCH(int, filled);
        useDb(OneZone(formula, prices));
        const TShipment s = Shipment(rows);

        TCalcResult result;
        QVERIFY(CalculateShipping(fDb, s, result, locale));
        QCOMPARE(Describe(result.fSkipped), skipped);
        QCOMPARE(Describe(result.fNotOffered), notOffered);
        QCOMPARE(int(result.fUsedLines.size()), used);
        QCOMPARE(result.fFilledLines, filled);
        // a zone either gave an offer or is named without one
        QCOMPARE(result.fOffers.size() + result.fNotOffered.size(), size_t(1));
        for (const TNotOffered &z : result.fNotOffered) {
            QCOMPARE(z.SpeditionName, QStringLiteral("Alpha"));
            QCOMPARE(z.TarifName, QStringLiteral("T"));
            QCOMPARE(z.fZoneID, 1);
            QVERIFY(!NotOfferedReasonText(z, locale).isEmpty());
        }
        // a line left out whole is not among the used ones, a line that kept its
        // real weight is
        for (const TSkippedLine &line : result.fSkipped) {
            // A line counts as listed when it appears exactly once among the used lines.
            const bool listed = std::count(result.fUsedLines.begin(), result.fUsedLines.end(), line.fLine) == 1;
            QCOMPARE(listed, line.fRealWeightCounted);
            // SkippedWhole gives a non-null pointer for a line exactly when that line lost its
            // real weight too.
            QCOMPARE(result.SkippedWhole(line.fLine) != nullptr, !line.fRealWeightCounted);
        }

        // the classic entry point prices the same, to the last bit
        std::vector<TOffer> classic;
        QVERIFY(CalculateShipping(fDb, s, classic, locale));
        QCOMPARE(classic.size(), result.fOffers.size());
        for (size_t i = 0; i < classic.size(); ++i) {
            QCOMPARE(classic[i].TotalText, result.fOffers[i].TotalText);
            // Plain == is used here because QCOMPARE compares doubles fuzzily, and these must
            // match bit for bit.
            QVERIFY(classic[i].Data->fTotal == result.fOffers[i].Data->fTotal);
            QVERIFY(classic[i].Data->fRealWeight == result.fOffers[i].Data->fRealWeight);
            QVERIFY(classic[i].Data->fVolumeWeight == result.fOffers[i].Data->fVolumeWeight);
        }
    }

    // The sentences name the cell, the text as typed and, above the largest step, both
    // weights in the user's number format.
    void reasonTexts_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("zoneReason");
        // The summary and zone sentences are German in both rows; only the number format follows
        // the locale. The first line weighs 3 × 400 = 1200, and the formula "0" adds no volume, so
        // this is above the step of 1000.
        QTest::newRow("de") << German << "2.5"
                            << QStringLiteral("1 von 2 Packstückzeilen berechnet; Zeile 2: Gewicht „2.5“ ist keine Zahl")
                            << QStringLiteral(
                                   "frachtpflichtiges Gewicht 1.200,00 kg liegt über der größten Gewichtsstufe 1.000,00 kg");
        // In English the comma form "2,5" is the unreadable one, and the weights are grouped with
        // commas and end in a point.
        QTest::newRow("en") << English << "2,5"
                            << QStringLiteral("1 von 2 Packstückzeilen berechnet; Zeile 2: Gewicht „2,5“ ist keine Zahl")
                            << QStringLiteral(
                                   "frachtpflichtiges Gewicht 1,200.00 kg liegt über der größten Gewichtsstufe 1,000.00 kg");
    }
    void reasonTexts()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, weight);
        QFETCH(QString, summary);
        QFETCH(QString, zoneReason);
        useDb(OneZone(QStringLiteral("0"), QStringLiteral("1000:10")));
        TCalcResult result;
        QVERIFY(CalculateShipping(fDb, Shipment({{"3", "1", "1", "1", "400"}, {"1", "1", "1", "1", weight}}), result,
                                  locale));
        QCOMPARE(LinesUsedSummary(result), summary);
        QCOMPARE(result.fNotOffered.size(), size_t(1));
        QCOMPARE(result.fNotOffered[0].fChargeableWeight, 1200.0);
        QCOMPARE(result.fNotOffered[0].fStepWeight, 1000.0);
        QCOMPARE(NotOfferedReasonText(result.fNotOffered[0], locale), zoneReason);
    }

    // Nothing left out, nothing to say.
    void everyLineUsed_noSummary()
    {
        // A single line weighing 2 fits the step of 10, so nothing is skipped and one offer is
        // made.
        useDb(OneZone(QStringLiteral("0"), QStringLiteral("10:10")));
        TCalcResult result;
        QVERIFY(CalculateShipping(fDb, Shipment({{"1", "1", "1", "1", "2"}}), result, English));
        QVERIFY(!result.HasSkippedLines());
        QCOMPARE(LinesUsedSummary(result), QString());
        QCOMPARE(result.fOffers.size(), size_t(1));
        QVERIFY(result.fNotOffered.empty());
    }

    // Several zones: the ones without an offer in the zones' order, beside the offers;
    // only the result asks for a zone's largest step, the classic path sends exactly
    // its own statements.
    void severalZones_reasonsInZoneOrder()
    {
        // With a weight of 2, Z1 has only a step of 1 and is above its largest step; Z2's step of
        // 10 gives the only offer; Z3 has no prices at all.
        useDb(QStringLiteral(
            "INSERT INTO dbx_spedition (id, name) VALUES (1, 'A'), (2, 'B');"
            "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (1, 1, 'TA', '0'), (2, 2, 'TB', '0');"
            "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z1'), (2, 2, 'Z2'), (3, 2, 'Z3');"
            "INSERT INTO dbx_country (id, name) VALUES (1, 'Land');"
            "INSERT INTO dbx_zone_has_country VALUES (1, 1), (2, 1), (3, 1);"
            "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 1, 5), (2, 10, 7);"));
        const TShipment s = Shipment({{"1", "1", "1", "1", "2"}});
        TCalcResult result;
        QVERIFY(CalculateShipping(fDb, s, result, English));
        QCOMPARE(result.fOffers.size(), size_t(1));
        QCOMPARE(result.fOffers[0].ZoneName, QStringLiteral("Z2"));
        QCOMPARE(Describe(result.fNotOffered), (QStringList{"Z1:above_largest_step", "Z3:no_price_list"}));
        QCOMPARE(result.fNotOffered[1].SpeditionName, QStringLiteral("B"));
        QCOMPARE(result.fNotOffered[1].fTarifID, 2);
        // The result path sends two statements containing MAX(gewicht) for these zones.
        QCOMPARE(fSent.filter(QStringLiteral("MAX(gewicht)")).size(), 2);

        // fSent is cleared first so that the check below sees only what the classic call sends.
        fSent.clear();
        std::vector<TOffer> classic;
        QVERIFY(CalculateShipping(fDb, s, classic, English));
        QVERIFY(fSent.filter(QStringLiteral("MAX(gewicht)")).isEmpty());
    }

    // No country: false, and the previous result stays as it was.
    void noCountry_keepsTheResult()
    {
        useDb(OneZone(QStringLiteral("0"), QStringLiteral("10:10")));
        TCalcResult result;
        // The weight "x" is unreadable, so this first result holds one skipped line.
        QVERIFY(CalculateShipping(fDb, Shipment({{"1", "1", "1", "1", "x"}}), result, English));
        TShipment none = Shipment({});
        none.CountryID.reset();
        // The second call has no country, so it fails, and the skipped line from the first call
        // must still be there.
        QVERIFY(!CalculateShipping(fDb, none, result, English));
        QCOMPARE(result.fSkipped.size(), size_t(1));
    }

    void reasonKeywords_areFixedAndDistinct()
    {
        // Each reason is paired, position for position, with its keyword. The Describe helpers and
        // every data row above rely on these exact texts, and comparing the whole list also shows
        // that the ten keywords are distinct.
        const QList<TReason> all{TReason::AboveLargestStep, TReason::NoPriceList,      TReason::NoWeight,
                                 TReason::FormulaFailed,    TReason::ZeroPrice,        TReason::WeightTooLarge,
                                 TReason::TotalTooLarge,    TReason::UnreadableNumber, TReason::EmptyCell,
                                 TReason::NumberTooLarge};
        QStringList keywords;
        for (TReason r : all)
            keywords << ReasonKeyword(r);
        QCOMPARE(keywords, (QStringList{"above_largest_step", "no_price_list", "no_weight", "formula_failed",
                                        "zero_price", "weight_too_large", "total_too_large", "unreadable_number",
                                        "empty_cell", "number_too_large"}));
    }
};

// Runs the tests under a QCoreApplication, without any widgets.
QTEST_GUILESS_MAIN(TestCalcResult)
#include "tst_calcresult.moc"
