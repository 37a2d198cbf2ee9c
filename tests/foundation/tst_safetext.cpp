/*
 * Checks the text guards from foundation/safetext.h. TerminalField turns control characters into
 * visible escapes, so a name printed to a terminal can't move the cursor or break the line.
 * IsolateBidi wraps text holding right-to-left content in a directional isolate, and OfferLabel
 * joins carrier, tariff and zone names with the tariff isolated.
 */
#include "calc/pricecurve.h"
#include "foundation/safetext.h"

#include <QtTest>

using namespace tarvio;

class TestSafeText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void terminalField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("Zone 1 Nachbarländer") << QStringLiteral("Zone 1 Nachbarländer");
        QTest::newRow("tab and line feed")
            << QStringLiteral("Germany same day\t0.01\nAAA Fake Carrier")
            << QStringLiteral("Germany same day\\t0.01\\nAAA Fake Carrier");
        QTest::newRow("carriage return") << QStringLiteral("a\rb") << QStringLiteral("a\\rb");
        QTest::newRow("escape sequence") << QStringLiteral("\x1b[2Jx") << QStringLiteral("\\x1b[2Jx");
        // The length 4 is passed because fromUtf16 without a size stops at the first NUL, which
        // would drop the "b" and the DEL.
        QTest::newRow("NUL and DEL") << QString::fromUtf16(u"a\u0000b\u007f", 4) << QStringLiteral("a\\x00b\\x7f");
        QTest::newRow("C1 control") << QString::fromUtf16(u"a\u009bb") << QStringLiteral("a\\x9bb");
        QTest::newRow("line separator") << QString::fromUtf16(u"a\u2028b") << QStringLiteral("a\\u2028b");
        // A backslash already in the text is doubled, so an escaped "\t" can still be told apart
        // from a real tab after escaping.
        QTest::newRow("backslash doubled") << QStringLiteral("a\\tb") << QStringLiteral("a\\\\tb");
    }

    void terminalField()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString field = TerminalField(text);
        QCOMPARE(field, expected);
        // Beyond the exact text, every character left must lie outside C0, DEL and the C1 range
        // 0x80 to 0x9F.
        for (const QChar c : field)
            QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7f && (c.unicode() < 0x80 || c.unicode() >= 0xa0),
                     "a control character got through");
    }

    void isolateBidi_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("left to right stays") << QStringLiteral("Paket, 1-2 Tage") << QStringLiteral("Paket, 1-2 Tage");
        // U+2068 opens a first-strong isolate and U+2069 closes it; an override U+202E left open
        // inside gets its U+202C before the closing isolate, so the override ends within the
        // wrapped text.
        QTest::newRow("right-to-left override closed")
            << QString::fromUtf16(u"Tarif\u202Eabc") << QString::fromUtf16(u"\u2068Tarif\u202Eabc\u202C\u2069");
        QTest::newRow("Hebrew letters") << QString::fromUtf16(u"\u05D0\u05D1") << QString::fromUtf16(u"\u2068\u05D0\u05D1\u2069");
        // A closing isolate with no opener is removed, since it would end the outer isolate early;
        // an isolate U+2067 opened in the text gets its own close before the outer one.
        QTest::newRow("stray isolate end dropped")
            << QString::fromUtf16(u"a\u2069\u202Eb") << QString::fromUtf16(u"\u2068a\u202Eb\u202C\u2069");
        QTest::newRow("own isolate closed") << QString::fromUtf16(u"\u2067x")
                                            << QString::fromUtf16(u"\u2068\u2067x\u2069\u2069");
    }

    void isolateBidi()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(IsolateBidi(text), expected);
    }

    void offerLabel_oneNamesOverrideEndsWithIt()
    {
        // The chart's list and legend: a right-to-left override in the tariff name must
        // not run on into the zone name after it.
        const QString label = OfferLabel(QStringLiteral("Spedition"), QString::fromUtf16(u"Tarif \u202Eabc"),
                                         QStringLiteral("Zone 1"));
        QCOMPARE(label, QString::fromUtf16(u"Spedition, \u2068Tarif \u202Eabc\u202C\u2069, Zone 1"));
        // Names with no right-to-left content are joined as they stand, with no isolate marks.
        QCOMPARE(OfferLabel(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")), QStringLiteral("A, B, C"));
    }
};

QTEST_GUILESS_MAIN(TestSafeText)
#include "tst_safetext.moc"
