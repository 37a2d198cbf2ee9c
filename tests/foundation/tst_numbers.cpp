/*
 * Checks the number helpers from foundation/numbers.h with QtTest table-driven slots. SqlFloat
 * writes two-decimal text for SQL statements whatever the default locale is, and FormatAmount
 * writes grouped amounts for display. ParseNumber and ParseGroupedNumber read text back under a
 * given locale, and the Fixed4 helpers hold four decimals as integers. Each _data slot fills a
 * table whose rows QtTest runs one by one through the slot of the same name without the suffix.
 */
#include "foundation/numbers.h"

#include <QtTest>

#include <limits>

using namespace tarvio;

namespace {
// Shared by the tables and loops below. The German locale writes a comma as decimal mark and a
// point for grouping, US English the reverse, and the expected texts hinge on that difference.
const QLocale German(QLocale::German, QLocale::Germany);
const QLocale English(QLocale::English, QLocale::UnitedStates);
} // namespace

class TestNumbers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sqlFloat_roundsHalfAwayOnDecimalText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("sql");
        QTest::newRow("0.125") << 0.125 << "0.13";
        QTest::newRow("0.375") << 0.375 << "0.38";
        QTest::newRow("12.345") << 12.345 << "12.35";
        // 2.675 and 1.005 are stored as binary doubles slightly below the written value, so
        // rounding the raw double would give 2.67 and 1.00; the expected 2.68 and 1.01 show that
        // rounding follows the decimal text.
        QTest::newRow("2.675") << 2.675 << "2.68";
        QTest::newRow("1.005") << 1.005 << "1.01";
        QTest::newRow("1234.567") << 1234.567 << "1234.57";
        QTest::newRow("2.5") << 2.5 << "2.50";
        QTest::newRow("12.3456") << 12.3456 << "12.35";
        QTest::newRow("10.004") << 10.004 << "10.00";
        QTest::newRow("10.006") << 10.006 << "10.01";
        QTest::newRow("9.995 carries") << 9.995 << "10.00";
        QTest::newRow("999.999 carries") << 999.999 << "1000.00";
        QTest::newRow("zero") << 0.0 << "0.00";
        // Negative zero and -0.001 both round to zero and must come out as 0.00 with no minus
        // sign, while -2.675 keeps its sign and rounds away from zero to -2.68.
        QTest::newRow("negative zero") << -0.0 << "0.00";
        QTest::newRow("tiny negative") << -0.001 << "0.00";
        QTest::newRow("negative half") << -2.675 << "-2.68";
        QTest::newRow("integer") << 12.0 << "12.00";
        QTest::newRow("large") << 123456789012.345 << "123456789012.35";
        QTest::newRow("tiny") << 1e-12 << "0.00";
    }
    void sqlFloat_roundsHalfAwayOnDecimalText()
    {
        QFETCH(double, value);
        QFETCH(QString, sql);
        // the user's locale never leaks into statements
        for (const QLocale &l : {German, English, QLocale(QLocale::French, QLocale::France)}) {
            // Set as the default so that a helper formatting through QLocale() would pick up the
            // German or French comma; every locale must give the same text.
            QLocale::setDefault(l);
            QCOMPARE(SqlFloat(value), sql);
        }
        // Resets to the C locale so later slots don't run under the French locale the loop left
        // behind.
        QLocale::setDefault(QLocale::c());
    }

    void sqlFloat_refusesNonFinite()
    {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SqlFloat(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SqlFloat(std::numeric_limits<double>::infinity()));
    }

    void formatAmount_localeGroupingTwoDecimals_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("de small") << German << 2.5 << "2,50";
        QTest::newRow("de grouping") << German << 1234.567 << "1.234,57";
        QTest::newRow("en grouping") << English << 1234.567 << "1,234.57";
        QTest::newRow("de half") << German << 2.675 << "2,68";
        QTest::newRow("de million") << German << 1234567.891 << "1.234.567,90"; // 8 significant digits
        QTest::newRow("en 8 digits") << English << 12345678.9 << "12,345,679.00";
        // Taken together, these rows pin the precision: 1234567.891 loses its last cent
        // (1.234.567,90) and 12345678.9 shows as 12,345,679.00, yet 123456789.126 keeps its cents
        // as .13; a change to the precision rule has to keep all three.
        QTest::newRow("en large keeps digits") << English << 123456789.126 << "123,456,789.13";
        QTest::newRow("zero") << English << 0.0 << "0.00";
        QTest::newRow("negative") << German << -1234.5 << "-1.234,50";
    }
    void formatAmount_localeGroupingTwoDecimals()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FormatAmount(value, locale), text);
    }

    void parseNumber_strictLocaleSyntax_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("de comma") << German << "12,5" << true << 12.5;
        // Parsing is strict: under German the point is neither the decimal mark nor accepted as
        // grouping, so both "12.5" and "1.250,00" are refused.
        QTest::newRow("de point is not decimal") << German << "12.5" << false << 0.0;
        QTest::newRow("de grouping refused") << German << "1.250,00" << false << 0.0;
        QTest::newRow("en point") << English << "12.5" << true << 12.5;
        QTest::newRow("en comma refused") << English << "1,250" << false << 0.0;
        // Surrounding blanks are trimmed, but text with no digits, infinity and a value beyond the
        // double range all give an empty optional.
        QTest::newRow("blanks around") << English << "  7 " << true << 7.0;
        QTest::newRow("blanks only") << English << "   " << false << 0.0;
        QTest::newRow("empty") << English << "" << false << 0.0;
        QTest::newRow("letter") << English << "x" << false << 0.0;
        QTest::newRow("negative") << German << "-3,25" << true << -3.25;
        QTest::newRow("infinity refused") << English << "inf" << false << 0.0;
        QTest::newRow("overflow refused") << English << "1e999" << false << 0.0;
    }
    void parseNumber_strictLocaleSyntax()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        const auto v = ParseNumber(text, locale);
        QCOMPARE(v.has_value(), ok);
        if (ok)
            QCOMPARE(*v, value);
    }

    void parseGroupedNumber_readsDisplayForm()
    {
        for (const QLocale &l : {German, English}) {
            for (double v : {1250.0, 0.13, 123456.78, 12.0}) {
                // Display text goes back through ParseGroupedNumber, which accepts grouping
                // separators where ParseNumber refuses them; the sample values have at most two
                // decimals, so the round trip must be exact.
                const auto back = ParseGroupedNumber(FormatAmount(v, l), l);
                QVERIFY(back.has_value());
                QCOMPARE(*back, v);
            }
        }
    }

    void fixed4_roundsToFourDecimals()
    {
        // 12.34565 times 10000 is 123456.5, and the expected 123457 shows the half going up;
        // RoundDecimal(1.005, 2) must give 1.01 although the binary value lies just below 1.005,
        // as in the SqlFloat row.
        QCOMPARE(ToFixed4(12.34565), Fixed4(123457));
        QCOMPARE(ToFixed4(0.0), Fixed4(0));
        QCOMPARE(FromFixed4(25000), 2.5);
        QCOMPARE(RoundDecimal(1.005, 2), 1.01);
    }
};

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
