// The price file reader: a file into rows of display texts in German and English number
// formats, stopping at a value that is not a number and saying where, unreadable files,
// and files that are not text. No window is needed.

#include "foundation/csvreader.h"
#include "pricedata/priceimport.h"
#include "tests/support/prices_testsupport.h"

#include <QtTest>

using namespace tarvio;
using namespace tarvio::test;

namespace {

// Joins each row's fields with '|' so a whole row compares as one string.
QStringList Joined(const QList<QStringList> &rows)
{
    QStringList out;
    for (const QStringList &r : rows)
        out << r.join(u'|');
    return out;
}

} // namespace

class TestPriceRead : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
    void parseValue_data();
    void parseValue();
    void read_unreadableFile_throws();
    void read_binaryContent_isNotText_data();
    void read_binaryContent_isNotText();
};

void TestPriceRead::read_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("stopLine"); // 0: read to the end
    QTest::addColumn<QString>("stopValue");
    // stopField counts a row's fields from 0, as the stop in the Preis column at field 1 shows.
    QTest::addColumn<int>("stopField");

    // Every value is shown in the pinned locale's format with two decimals, whatever form it had
    // in the file, and CRLF and LF line ends read alike.
    QTest::newRow("German") << "de_DE" << "Gewicht;Preis;\r\n0,5;4,90\r\n1;5,90\r\n"
                            << QStringList{"0,50|4,90", "1,00|5,90"} << 0 << "" << 0;
    QTest::newRow("English") << "en_US" << "Gewicht;Preis;\n0.5;4.90\n1;5.90\n"
                             << QStringList{"0.50|4.90", "1.00|5.90"} << 0 << "" << 0;
    QTest::newRow("German 1234,5 shows grouped") << "de_DE" << "Gewicht;Preis\n1234,5;10\n"
                                                 << QStringList{"1.234,50|10,00"} << 0 << "" << 0;
    // A trailing semicolon on a row adds no field, and grouping written in the file's own locale
    // is read back, so an exported list imports unchanged.
    QTest::newRow("German export with grouping reads back")
        << "de_DE" << "Gewicht;Preis;\r\n1.000,00;1.250,00;\r\n2.500,50;12.345.678,00;\r\n"
        << QStringList{"1.000,00|1.250,00", "2.500,50|12.345.678,00"} << 0 << "" << 0;
    QTest::newRow("English export with grouping reads back")
        << "en_US" << "Gewicht;Preis;\r\n1,000.00;1,250.00;\r\n" << QStringList{"1,000.00|1,250.00"} << 0 << "" << 0;
    QTest::newRow("German grouping without decimals")
        << "de_DE" << "Gewicht;Preis\n1;2\n1.250;3\n" << QStringList{"1,00|2,00", "1.250,00|3,00"} << 0 << "" << 0;
    QTest::newRow("English grouping without decimals")
        << "en_US" << "Gewicht;Preis\n1,250;3\n" << QStringList{"1,250.00|3.00"} << 0 << "" << 0;
    QTest::newRow("German grouping in the wrong place: stop")
        << "de_DE" << "Gewicht;Preis\n1;2\n3;12.50\n" << QStringList{"1,00|2,00", "3,00"} << 3 << "12.50" << 1;
    QTest::newRow("English file under German format: stop")
        << "de_DE" << "Gewicht;Preis\n0.5;4.90\n" << QStringList{} << 2 << "0.5" << 0;
    QTest::newRow("header only") << "de_DE" << "Gewicht;Preis;\r\n" << QStringList{} << 0 << "" << 0;
    QTest::newRow("empty file") << "de_DE" << "" << QStringList{} << 0 << "" << 0;
    // The first line is always taken as the header and skipped, even when it holds numbers.
    QTest::newRow("a header holding data is still the header")
        << "de_DE" << "1;2\n3;4\n" << QStringList{"3,00|4,00"} << 0 << "" << 0;
    QTest::newRow("stops at text")
        << "de_DE" << "Gewicht;Preis\n1;2\nabc;3\n4;5\n" << QStringList{"1,00|2,00"} << 3 << "abc" << 0;
    QTest::newRow("text in a third column")
        << "de_DE" << "Gewicht;Preis;Notiz\n1;2;Paket\n3;4;5\n" << QStringList{"1,00|2,00"} << 2 << "Paket" << 2;
    // A missing field stops the read with an empty value, which NoValue() reports.
    QTest::newRow("a line with a weight only")
        << "de_DE" << "Gewicht;Preis\n1;2\n3\n4;5\n" << QStringList{"1,00|2,00", "3,00"} << 3 << "" << 1;
    QTest::newRow("an empty field")
        << "de_DE" << "Gewicht;Preis;Notiz\n1;;x\n" << QStringList{"1,00"} << 2 << "" << 1;
    QTest::newRow("blank lines count as lines of the file")
        << "de_DE" << "\nGewicht;Preis\n\n1;2\n   \nx;3\n" << QStringList{"1,00|2,00"} << 6 << "x" << 0;
    // A leading plus, blanks around the value and exponents in either case are accepted, so 1e3
    // shows as 1,000.00.
    QTest::newRow("signs, blanks and exponents")
        << "en_US"
        << "a;b;c\n +1.5 ; +2;-3\n1e3;2.5E-1;0\n"
        << QStringList{"1.50|2.00|-3.00", "1,000.00|0.25|0.00"} << 0 << "" << 0;
    // Quotes around fields, the header's included, are removed before the value is read.
    QTest::newRow("quoted numbers") << "de_DE" << "\"Gewicht\";\"Preis\"\n\"0,5\";\"4,9\"\n"
                                    << QStringList{"0,50|4,90"} << 0 << "" << 0;
}

void TestPriceRead::read()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QFETCH(int, stopLine);
    QFETCH(QString, stopValue);
    QFETCH(int, stopField);
    TLocaleScope pinned(locale);

    TCSVReader reader;
    SetupPriceReader(reader);
    const TPriceImportData data = ReadPriceText(reader, text);
    QCOMPARE(Joined(data.Rows), rows);
    // A stop is reported exactly when the row names a stop line, and only then are its details
    // checked.
    QCOMPARE(data.Stop.has_value(), stopLine > 0);
    if (data.Stop) {
        QCOMPARE(data.Stop->FileLine, stopLine);
        QCOMPARE(data.Stop->Value, stopValue);
        QCOMPARE(data.Stop->Field, stopField);
        QCOMPARE(data.Stop->NoValue(), stopValue.isEmpty());
    }
}

// Grouping is accepted only with the pinned locale's own separator, in groups of exactly three
// digits after a first group of one to three digits that is not 0, and never together with an
// exponent. A single separator followed by three digits counts as the decimal mark where it is
// one: under German format 1,250 is 1.25 but 1.250 is 1250.
void TestPriceRead::parseValue_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("de plain") << "de_DE" << "1250,5" << true << 1250.5;
    QTest::newRow("de decimal comma, not grouping") << "de_DE" << "1,250" << true << 1.25;
    QTest::newRow("de grouped display") << "de_DE" << "1.250,00" << true << 1250.0;
    QTest::newRow("de grouped, no decimals") << "de_DE" << "1.250" << true << 1250.0;
    QTest::newRow("de grouped, two groups") << "de_DE" << "1.234.567" << true << 1234567.0;
    QTest::newRow("de grouped, signed, blanks") << "de_DE" << " -1.250,5 " << true << -1250.5;
    QTest::newRow("de group of two") << "de_DE" << "12.50" << false << 0.0;
    QTest::newRow("de group of two, decimals") << "de_DE" << "12.50,00" << false << 0.0;
    QTest::newRow("de group of four") << "de_DE" << "1.2345" << false << 0.0;
    QTest::newRow("de first group of four") << "de_DE" << "1234.567" << false << 0.0;
    QTest::newRow("de two separators in a row") << "de_DE" << "1..250" << false << 0.0;
    QTest::newRow("de broken groups") << "de_DE" << "1.25.0" << false << 0.0;
    QTest::newRow("de trailing separator") << "de_DE" << "1.250." << false << 0.0;
    QTest::newRow("de leading zero group") << "de_DE" << "0.250" << false << 0.0;
    QTest::newRow("de grouped with exponent") << "de_DE" << "1.250e3" << false << 0.0;
    QTest::newRow("de English grouping") << "de_DE" << "1,250.00" << false << 0.0;
    QTest::newRow("en plain") << "en_US" << "1250.5" << true << 1250.5;
    QTest::newRow("en decimal point, not grouping") << "en_US" << "1.250" << true << 1.25;
    QTest::newRow("en grouped display") << "en_US" << "1,250.00" << true << 1250.0;
    QTest::newRow("en grouped, no decimals") << "en_US" << "1,250" << true << 1250.0;
    QTest::newRow("en grouped, two groups") << "en_US" << "12,345,678.5" << true << 12345678.5;
    QTest::newRow("en group of two") << "en_US" << "12,50" << false << 0.0;
    QTest::newRow("en broken groups") << "en_US" << "1,25,0" << false << 0.0;
    QTest::newRow("en leading zero group") << "en_US" << "0,250" << false << 0.0;
    QTest::newRow("en German grouping") << "en_US" << "1.250,00" << false << 0.0;
    // French format takes a blank, a no-break blank or a narrow no-break blank as the group
    // separator.
    QTest::newRow("fr blank") << "fr_FR" << "1 250" << true << 1250.0;
    QTest::newRow("fr no-break blank") << "fr_FR" << "1\u00a0250,5" << true << 1250.5;
    QTest::newRow("fr narrow no-break blank") << "fr_FR" << "1\u202f250" << true << 1250.0;
    QTest::newRow("fr group of two") << "fr_FR" << "12 50" << false << 0.0;
    QTest::newRow("empty") << "de_DE" << "" << false << 0.0;
    QTest::newRow("text") << "en_US" << "abc" << false << 0.0;
    // A value too large for a double is refused instead of becoming infinity.
    QTest::newRow("infinite") << "en_US" << "1e999" << false << 0.0;
}

void TestPriceRead::parseValue()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    TLocaleScope pinned(locale);
    const std::optional<double> v = ParsePriceValue(text);
    QCOMPARE(v.has_value(), ok);
    // The expected value is only compared when parsing should succeed.
    if (ok)
        QCOMPARE(*v, value);
}

void TestPriceRead::read_unreadableFile_throws()
{
    TCSVReader reader;
    SetupPriceReader(reader);
    // A path that does not exist throws CsvError rather than returning an empty result.
    QVERIFY_THROWS_EXCEPTION(CsvError, ReadPriceFile(reader, QStringLiteral("/nonexistent/prices.csv")));
    // the reader still counts lines after a failed load
    const TPriceImportData data = ReadPriceText(reader, QStringLiteral("a;b\n\n1;x\n"));
    QCOMPARE(data.Stop->FileLine, 3);
}

// The lengths are given because a byte literal would otherwise end at its first NUL. A NUL
// anywhere, even after lines of text, marks content as binary, while UTF-16 with its byte order
// mark and Latin-1 bytes above 127 still count as text.
void TestPriceRead::read_binaryContent_isNotText_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("binary");
    QTest::newRow("picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << true;
    QTest::newRow("NUL after a line of text") << QByteArray("Gewicht;Preis\n1;2\n\0", 19) << true;
    QTest::newRow("UTF-16 with its mark") << QByteArray("\xFF\xFEG\0;\0P\0\n\0", 10) << false;
    QTest::newRow("plain text") << QByteArray("Gewicht;Preis\n1;2\n") << false;
    QTest::newRow("Latin-1 text") << QByteArray("Gewicht;Pr\xE4is\n1;2\n") << false;
}

void TestPriceRead::read_binaryContent_isNotText()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, binary);
    QCOMPARE(LooksBinary(content), binary);
    QTemporaryDir dir;
    TCSVReader reader;
    SetupPriceReader(reader);
    // The file reader agrees with LooksBinary: binary content is reported as NotText and yields no
    // rows.
    const TPriceImportData data = ReadPriceFile(reader, WriteFile(dir, QStringLiteral("f.csv"), content));
    QCOMPARE(data.Content == TPriceFileContent::NotText, binary);
    if (binary)
        QVERIFY(data.Rows.isEmpty());
}

QTEST_GUILESS_MAIN(TestPriceRead)
#include "tst_priceread.moc"
