// Reading rate cards: text in its three separators and two decimal conventions, and
// spreadsheets, down to the zones and prices they give; and the files that must be
// refused with a message that names them.

#include "ratecard/ratecardreader.h"
#include "ratecard/spreadsheetwriter.h"

#include <QtTest>

using namespace tarvio;

namespace {

// "Zone 1: 0.5=4.19 1=4.49 | Zone 2: ..." in the order of the columns.
QString Describe(const TRateCard &card)
{
    // Builds one "name: weight=price …" entry per zone in the order of card.zones; a zone without
    // prices gives just "Z1:", with no trailing blank, which is the form the empty cases below
    // compare against.
    QStringList zones;
    for (const TRateCardZone &z : card.zones) {
        QStringList prices;
        for (const TRateCardPrice &p : z.prices)
            prices << QStringLiteral("%1=%2").arg(p.weight).arg(p.price);
        zones << (z.name + QStringLiteral(":") + (prices.isEmpty() ? QString() : u' ' + prices.join(u' ')));
    }
    return zones.join(QStringLiteral(" | "));
}

QString DescribeProblems(const TRateCard &card)
{
    // The strings are looked up by int(p.kind), so their order has to follow the values of the
    // problem kinds.
    static const char *names[] = {"text", "range", "no weight", "weight twice", "zone twice", "no zone"};
    QStringList list;
    for (const TRateCardProblem &p : card.problems)
        list << QStringLiteral("%1@%2,%3").arg(QLatin1String(names[int(p.kind)])).arg(p.row).arg(p.column);
    return list.join(u' ');
}

// A minimal .xlsx written by hand: a sheet, optionally shared strings.
QByteArray Xlsx(const QByteArray &sheetData, const QByteArray &sharedStrings = QByteArray())
{
    // The package's root relationship, which leads the reader to xl/workbook.xml.
    const QByteArray rels = "<?xml version=\"1.0\"?><Relationships "
                            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                            "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                            "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    // The workbook's relationships: rId1 is always the one sheet, and rId2 names the shared
    // strings only when some were given.
    QByteArray workbookRels = "<?xml version=\"1.0\"?><Relationships "
                              "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                              "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                              "worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (!sharedStrings.isEmpty())
        workbookRels += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                        "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    workbookRels += "</Relationships>";
    // The content types always declare a sharedStrings part, even when no such part is added at
    // 74.
    QList<QPair<QString, QByteArray>> parts = {
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "<Override PartName=\"/xl/sharedStrings.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>"},
        {QStringLiteral("_rels/.rels"), rels},
        {QStringLiteral("xl/workbook.xml"),
         "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet "
         "name=\"Preise\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
         "<sheetData>" +
             sheetData + "</sheetData></worksheet>"},
    };
    // The shared strings part is added only together with the relationship added at 48, so the two
    // always agree.
    if (!sharedStrings.isEmpty())
        parts.append({QStringLiteral("xl/sharedStrings.xml"),
                      "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                      "main\">" +
                          sharedStrings + "</sst>"});
    return StoredZip(parts);
}

// Indices 0, 1 and 2 are "Gewicht", "Zone 1" and "Zone 2"; TwoZoneHeader's cells have t="s" and
// refer to those indices.
const QByteArray TwoZoneStrings = "<si><t>Gewicht</t></si><si><t>Zone 1</t></si><si><t>Zone 2</t></si>";
const QByteArray TwoZoneHeader =
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c></row>";

// A minimal OpenDocument spreadsheet: the mimetype part plus a content.xml with one table named
// "Tarif" that wraps the given rows.
QByteArray Ods(const QByteArray &rows)
{
    return StoredZip(
        {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
         {QStringLiteral("content.xml"),
          "<?xml version=\"1.0\"?><office:document-content "
          "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
          "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
          "<table:table table:name=\"Tarif\">" +
              rows + "</table:table></office:spreadsheet></office:body></office:document-content>"}});
}

// The text goes into the XML as it is, with no escaping, so callers pass only plain text.
QByteArray OdsCell(const char *text)
{
    return QByteArray("<table:table-cell office:value-type=\"string\"><text:p>") + text +
           "</text:p></table:table-cell>";
}

// The shown text is always "x", so the "ods" case can only yield 3.5 or 9 if the reader takes
// office:value rather than the cell's text.
QByteArray OdsNumber(const char *value)
{
    return QByteArray("<table:table-cell office:value-type=\"float\" office:value=\"") + value +
           "\"><text:p>x</text:p></table:table-cell>";
}

} // namespace

class TestRateCard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test runs under a German default locale, so a file that reads as using a decimal point
    // shows the reader's own detection and not the locale's decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // Each row gives the file bytes, the expected Describe() output, the expected
    // DescribeProblems() output, and the decimal mark the parse should report.
    void readsRateCards_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("zones");
        QTest::addColumn<QString>("problems");
        QTest::addColumn<QChar>("decimal");

        // With ';' as the field separator, "0,5" reads as 0.5 and "5,10" reads as 5.1.
        QTest::newRow("semicolon, decimal comma")
            << QByteArray("Gewicht;Zone 1;Zone 2\n0,5;4,19;5,10\n1;4,49;6\n") << "Zone 1: 0.5=4.19 1=4.49 | Zone 2: 0.5=5.1 1=6"
            << "" << QChar(u',');
        // Also covers CRLF line ends, which must not leave a '\r' on the last price.
        QTest::newRow("comma, decimal point")
            << QByteArray("Weight,Zone A,Zone B\r\n0.5,4.19,5.10\r\n2,4.49,6.5\r\n")
            << "Zone A: 0.5=4.19 2=4.49 | Zone B: 0.5=5.1 2=6.5" << "" << QChar(u'.');
        QTest::newRow("tab") << QByteArray("kg\tNord\tSüd\n1\t3.5\t4\n") << "Nord: 1=3.5 | Süd: 1=4" << ""
                             << QChar(u'.');
        // With a decimal comma, the point groups thousands: "1.000" gives 1000 and "1.250,50"
        // gives 1250.5.
        QTest::newRow("grouping with decimal comma")
            << QByteArray("Gewicht;Fracht\n1.000;1.250,50\n2.000;2.100,00\n") << "Fracht: 1000=1250.5 2000=2100" << ""
            << QChar(u',');
        // The quoted field keeps its comma both in the zone name and in "1,250.50". The weight
        // 1000 comes first in the file but is listed after 0.5, so prices come out ordered by
        // weight.
        QTest::newRow("grouping with decimal point")
            << QByteArray("Weight,\"Freight, heavy\"\n1000,\"1,250.50\"\n0.5,3.25\n") << "Freight, heavy: 0.5=3.25 1000=1250.5"
            << "" << QChar(u'.');
        // Empty cells give no step for that zone, and the blank line between weights 2 and 3 is
        // skipped without a problem.
        QTest::newRow("empty cells: no step there")
            << QByteArray("Gewicht;Z1;Z2\n1;;5\n2;4;\n\n3;6;7\n") << "Z1: 2=4 3=6 | Z2: 1=5 3=7" << "" << QChar(u',');
        // One problem cell empties the whole card: Z2 had 5 and 6 in the file, yet Describe shows
        // "Z2:" with no prices.
        QTest::newRow("a text cell") << QByteArray("Gewicht;Z1;Z2\n1;4;5\n2;auf Anfrage;6\n")
                                     << "Z1: | Z2:" << "text@3,2" << QChar(u',');
        QTest::newRow("a weight twice") << QByteArray("Gewicht;Z1\n1;4\n1,0;5\n") << "Z1:" << "weight twice@3,1"
                                        << QChar(u',');
        // Zone names are compared without regard to case: "z1" in column 3 repeats "Z1".
        QTest::newRow("a zone twice") << QByteArray("Gewicht;Z1;z1\n1;4;5\n") << "Z1:" << "zone twice@1,3"
                                      << QChar(u',');
        // A price of 0 is out of range (at 2,2), and the word "zwei" used as a weight counts as
        // text (at 3,1). Problems are listed in row order.
        QTest::newRow("a price of 0 and a weight that is text")
            << QByteArray("Gewicht;Z1\n1;0\nzwei;3\n") << "Z1:" << "range@2,2 text@3,1" << QChar(u',');
        // The empty header cell over the price 6 gives "no zone" at 1,3; the price 4 with no
        // weight gives "no weight" at 2,1.
        QTest::newRow("prices without weight or zone name")
            << QByteArray("Gewicht;Z1;\n;4;\n2;5;6\n") << "Z1:" << "no zone@1,3 no weight@2,1" << QChar(u',');
        QTest::newRow("title only") << QByteArray("Gewicht;Zone 1;Zone 2\n") << "Zone 1: | Zone 2:" << ""
                                    << QChar(u',');
        // Cells without t="s" are numbers. For the formula the stored <v> 8.38 is used. Row 3 is
        // missing altogether and B4 is absent, so Zone 1 has no step at weight 1.
        QTest::newRow("xlsx with shared strings, numbers and a formula's stored result")
            << Xlsx(TwoZoneHeader + "<row r=\"2\"><c r=\"A2\"><v>0.5</v></c><c r=\"B2\"><v>4.19</v></c>"
                                    "<c r=\"C2\"><f>B2*2</f><v>8.38</v></c></row>"
                                    "<row r=\"4\"><c r=\"A4\"><v>1</v></c><c r=\"C4\"><v>9</v></c></row>",
                    TwoZoneStrings)
            << "Zone 1: 0.5=4.19 | Zone 2: 0.5=8.38 1=9" << "" << QChar(u',');
        // the library gives such a formula the result 0, which no price can be
        QTest::newRow("xlsx formula without a stored result")
            << Xlsx(TwoZoneHeader + "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><f>SUM(X1:X9)</f></c></row>",
                    TwoZoneStrings)
            << "Zone 1: | Zone 2:" << "range@2,2" << QChar(u',');
        // The second row's empty third cell gives Fern no step at 2. The text cell "7,25" is read
        // as 7.25 through the decimal comma.
        QTest::newRow("ods") << Ods("<table:table-row>" + OdsCell("Gewicht") + OdsCell("Nah") + OdsCell("Fern") +
                                    "</table:table-row><table:table-row>" + OdsNumber("2") + OdsNumber("3.5") +
                                    "<table:table-cell/></table:table-row><table:table-row>" + OdsNumber("5") +
                                    OdsCell("7,25") + OdsNumber("9") + "</table:table-row>")
                             << "Nah: 2=3.5 5=7.25 | Fern: 5=9" << "" << QChar(u',');
    }

    void readsRateCards()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, zones);
        QFETCH(QString, problems);
        QFETCH(QChar, decimal);
        // The name "card" is passed for use in error messages.
        const TRateCardTable table = ReadRateCardBytes(bytes, QStringLiteral("card"));
        const TRateCard card = ParseRateCard(table);
        QCOMPARE(Describe(card), zones);
        QCOMPARE(DescribeProblems(card), problems);
        // The decimal mark is compared only for the cases that expect no problems.
        if (problems.isEmpty())
            QCOMPARE(card.decimal, decimal);
    }

    // Skipping takes everything but the listed cells.
    void skipsProblems()
    {
        const TRateCard card =
            ParseRateCard(ReadRateCardBytes("Gewicht;Z1;Z2;Z1\n1;4;x;1\n1;9;9;9\n2;5;6;7\n", QStringLiteral("c")), true);
        QCOMPARE(Describe(card), QStringLiteral("Z1: 1=4 2=5 | Z2: 2=6"));
        QCOMPARE(DescribeProblems(card), QStringLiteral("zone twice@1,4 text@2,3 weight twice@3,1"));
    }

    // Detection looks at sample texts together with the field separator the file uses.
    void detectsDecimalSeparator_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QChar>("decimal");
        QTest::newRow("comma decides") << QStringList{"1", "2,5"} << QChar(u',') << QChar(u',');
        QTest::newRow("point decides") << QStringList{"1", "2.5"} << QChar(u';') << QChar(u'.');
        QTest::newRow("grouped and decimals") << QStringList{"1.250,5", "3"} << QChar(u',') << QChar(u',');
        // The ambiguous "1,250" is read as having a decimal comma when the fields are split by
        // ';'.
        QTest::newRow("ambiguous beside ;") << QStringList{"1,250"} << QChar(u';') << QChar(u',');
        // With ',' as the field separator, the comma can't be the decimal mark, so '.' is chosen.
        QTest::newRow("ambiguous beside ,") << QStringList{"1,250"} << QChar(u',') << QChar(u'.');
    }

    void detectsDecimalSeparator()
    {
        QFETCH(QStringList, texts);
        QFETCH(QChar, separator);
        QFETCH(QChar, decimal);
        QCOMPARE(DetectDecimalSeparator(texts, separator), decimal);
    }

    void parsesNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("decimal");
        QTest::addColumn<double>("value"); // -1: not a number
        QTest::newRow("plain") << "12,5" << QChar(u',') << 12.5;
        QTest::newRow("grouped") << "1.234.567,89" << QChar(u',') << 1234567.89;
        // A blank is accepted as a group separator: "1 250" gives 1250.
        QTest::newRow("blank grouping") << "1 250" << QChar(u'.') << 1250.0;
        // With a decimal comma, the point is taken as a group mark, and "12.50" is refused because
        // only two digits follow it.
        QTest::newRow("group in the wrong place") << "12.50" << QChar(u',') << -1.0;
        QTest::newRow("two decimal marks") << "1.2.3" << QChar(u'.') << -1.0;
        // A sign is refused, so -1 can stand for "not a number" in this table without clashing
        // with a real result.
        QTest::newRow("sign") << "-3" << QChar(u'.') << -1.0;
        QTest::newRow("exponent") << "1e9" << QChar(u'.') << -1.0;
        QTest::newRow("text") << "abc" << QChar(u'.') << -1.0;
    }

    void parsesNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QChar, decimal);
        QFETCH(double, value);
        const std::optional<double> parsed = ParseRateCardNumber(text, decimal);
        // value_or turns an empty result into -1.0, which is then compared with the expected
        // column.
        QCOMPARE(parsed.value_or(-1.0), value);
    }

    // What cannot be read is said with the file's name, and nothing crashes.
    void refusesHostileFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("inMessage");

        // a zip whose directory says its part unpacks to 4 GB
        QByteArray bomb = StoredZip({{QStringLiteral("[Content_Types].xml"), QByteArray(10, 'x')}});
        // Finds the first central directory header by its "PK\x01\x02" signature.
        const qsizetype directory = bomb.indexOf("PK\x01\x02");
        // In the ZIP format, bytes 24 to 27 of a central directory header hold the uncompressed
        // size; setting all four to 0xff claims 4294967295 bytes for the part.
        for (int i = 0; i < 4; ++i)
            bomb[directory + 24 + i] = char(0xff);
        QTest::newRow("zip bomb") << bomb << int(TRateCardError::Kind::TooLarge) << "MB";
        // Index 4000000000 lies far beyond the three shared strings and beyond the range of a
        // signed 32-bit int.
        QTest::newRow("shared string out of range")
            << Xlsx(TwoZoneHeader + "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>4000000000</v></c></row>", TwoZoneStrings)
            << int(TRateCardError::Kind::Damaged) << "shared string";
        // The column letters ZZZ stand for column 18278 (26·676 + 26·26 + 26), well past the limit
        // the message names.
        QTest::newRow("cell beyond the columns")
            << Xlsx(TwoZoneHeader + "<row r=\"2\"><c r=\"ZZZ2\"><v>1</v></c></row>", TwoZoneStrings)
            << int(TRateCardError::Kind::TooManyColumns) << "1000 columns";
        // One cell in row 200000 is enough; the rows in between are never written out.
        QTest::newRow("huge sheet") << Xlsx(TwoZoneHeader + "<row r=\"200000\"><c r=\"A200000\"><v>1</v></c></row>",
                                            TwoZoneStrings)
                                    << int(TRateCardError::Kind::TooManyRows) << "100000 rows";
        // "Gewicht" plus 1000 zone names makes 1001 columns.
        QByteArray wide = "Gewicht";
        for (int i = 0; i < 1000; ++i)
            wide += ";Z" + QByteArray::number(i);
        QTest::newRow("text too wide") << wide << int(TRateCardError::Kind::TooManyColumns) << "1000 columns";
        // The header plus 100001 data lines.
        QByteArray tall = "Gewicht;Z\n";
        for (int i = 0; i < 100001; ++i)
            tall += "1;1\n";
        QTest::newRow("text too long") << tall << int(TRateCardError::Kind::TooManyRows) << "100000 rows";
        // XML the spreadsheet library would stop the program on
        QTest::newRow("malformed XML part")
            << Xlsx(TwoZoneHeader + "<row r=\"2\"><c 9r=\"A2\"><v>1</v></c></row>", TwoZoneStrings)
            << int(TRateCardError::Kind::Damaged) << "sheet1.xml";
        // Keeps only the first 200 bytes, which cuts the archive off in the middle.
        QTest::newRow("truncated zip") << Xlsx(TwoZoneHeader, TwoZoneStrings).left(200)
                                       << int(TRateCardError::Kind::Damaged) << "damaged";
        // The PNG signature plus NUL bytes; the length is given explicitly because a char literal
        // would end at the first NUL.
        QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11) << int(TRateCardError::Kind::NotATable)
                                   << "neither";
        // Only blanks and line breaks count as empty.
        QTest::newRow("nothing") << QByteArray("\n \n") << int(TRateCardError::Kind::Empty) << "empty";
    }

    void refusesHostileFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(QString, inMessage);
        try {
            // The error message must contain the file name, taken here from a full path.
            ReadRateCardBytes(bytes, QStringLiteral("/tmp/Preise 2027.xlsx"));
            // Reached only if nothing was thrown.
            QFAIL("read");
        } catch (const TRateCardError &e) {
            QCOMPARE(int(e.kind()), kind);
            QVERIFY2(e.message().contains(QStringLiteral("Preise 2027.xlsx")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(inMessage), qPrintable(e.message()));
        }
    }

    void choosesSheet()
    {
        // Builds a workbook whose single sheet is named "Blatt", with the header W, Z and one row.
        const QByteArray bytes = XlsxBytes({{"W", "Z"}, {"1", "2"}}, QStringLiteral("Blatt"));
        // The third argument picks the sheet by index; the table also lists the names of all
        // sheets.
        const TRateCardTable first = ReadRateCardBytes(bytes, QStringLiteral("f"), 0);
        QCOMPARE(first.sheets, QStringList{QStringLiteral("Blatt")});
        QCOMPARE(Describe(ParseRateCard(first)), QStringLiteral("Z: 1=2"));
        // Index 1 names no sheet and throws.
        QVERIFY_THROWS_EXCEPTION(TRateCardError, ReadRateCardBytes(bytes, QStringLiteral("f"), 1));
    }

    // What the exports write reads back as the same table, in every format.
    void writtenSpreadsheetsReadBack_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("csv") << "csv";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("ods") << "ods";
    }

    void writtenSpreadsheetsReadBack()
    {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("card.") + suffix);
        // The header cells hold the XML special characters <, & and quotes, plus a ';', which each
        // writer has to carry through. The empty cell must come back as "no step" and not as a
        // problem.
        const QList<QStringList> rows = {{"Gewicht in kg", "Zone <1> & \"2\"", "Zone; 3"},
                                         {"0.5", "4.19", ""},
                                         {"1000", "1250.5", "0.01"}};
        WriteRateCardFile(path, rows, u',');
        const TRateCard card = ParseRateCard(ReadRateCardFile(path));
        // The title is the header's first cell.
        QCOMPARE(card.title, QStringLiteral("Gewicht in kg"));
        QCOMPARE(Describe(card), QStringLiteral("Zone <1> & \"2\": 0.5=4.19 1000=1250.5 | Zone; 3: 1000=0.01"));
        QVERIFY(card.problems.isEmpty());
    }
};

// Runs the tests on a console application, without a GUI.
QTEST_GUILESS_MAIN(TestRateCard)
#include "tst_ratecard.moc"
