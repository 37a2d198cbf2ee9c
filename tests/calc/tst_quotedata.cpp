// What a quote is made of: the consignment as entered, the offer list as a table for a
// spreadsheet, and the proposed file name.

#include "calc/quotedata.h"
#include "foundation/globals.h"
#include "ratedb/connection.h"
#include "ratedb/offerparties.h"
#include "tests/support/testdb.h"

#include <QtTest>

using namespace tarvio;

namespace {

// Two locales with opposite decimal and group separators, so each expected total in the table test
// shows which separators the table used.
const QLocale German(QLocale::German, QLocale::Germany);
const QLocale English(QLocale::English, QLocale::UnitedStates);

} // namespace

// Each test builds its own inputs, and the database tests build their own temporary database, so
// the tests do not depend on each other; only the default locale is shared, and cleanup resets it.
class TestQuoteData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt runs this after every test function, so a default locale set by one test cannot change
    // how a later test formats numbers.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // The page lists exactly the lines the calculation used, as typed but without
    // surrounding blanks, and carries the ones it left out; the real weight comes from
    // the offers and is missing without one.
    void consignment_keepsTheUsedLines()
    {
        TShipment s;
        s.CountryID = 1;
        // The value is stored as a fixed-point number but comes out on the page as the plain
        // double 1234.5.
        s.Warenwert = ToFixed4(1234.5);
        s.Rows[0] = {" 2 ", "40", "30", "20", "5,5"};
        s.Rows[1] = {"1", "", "30", "20", "5"};
        s.Rows[6] = {"1", "10", "10", "10", "x"};
        s.Rows[8] = {"3", "10", "10", "10", "1"};
        TCalcResult result;
        // The filled-line count is passed through as given, even though only two of the four lines
        // were used.
        result.fFilledLines = 4;
        result.fUsedLines = {1, 9};
        // Both skipped lines, an empty cell and an unreadable number, reach the page as they are,
        // so the page can say why they were left out.
        result.fSkipped = {{2, 1, QString(), TReason::EmptyCell, false}, {7, 4, "x", TReason::UnreadableNumber, false}};
        TOffer offer;
        // The offer owns its data through a unique_ptr, so it has to be moved into the result.
        offer.Data = std::make_unique<TOfferData>();
        offer.Data->fRealWeight = 14;
        result.fOffers.push_back(std::move(offer));

        const TQuoteConsignment c = MakeQuoteConsignment(s, QStringLiteral("Österreich"), result);
        QCOMPARE(c.fCountry, QStringLiteral("Österreich"));
        QCOMPARE(c.fWarenwert, 1234.5);
        QCOMPARE(c.fLines.size(), size_t(2));
        QCOMPARE(c.fLines[0][0], QStringLiteral("2"));
        QCOMPARE(c.fLines[0][4], QStringLiteral("5,5"));
        QCOMPARE(c.fLines[1][0], QStringLiteral("3"));
        QCOMPARE(c.fFilledLines, 4);
        QCOMPARE(c.fSkipped.size(), size_t(2));
        QCOMPARE(c.fRealWeight, std::optional<double>(14));

        // With no offer left there is no real weight, and an empty country name is accepted.
        result.fOffers.clear();
        QVERIFY(!MakeQuoteConsignment(s, QString(), result).fRealWeight.has_value());
    }

    // Header row and one row per offer, five columns each, totals in the user's form;
    // a tab or line break inside a name cannot shift the columns.
    void offerTable_rowsAndColumns_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("total0");
        QTest::addColumn<QString>("total1");
        // 8.5 keeps its trailing zero and 1234.567 is rounded to two decimals, giving 1.234,57 in
        // German and 1,234.57 in English.
        QTest::newRow("German") << German << QStringLiteral("8,50") << QStringLiteral("1.234,57");
        QTest::newRow("English") << English << QStringLiteral("8.50") << QStringLiteral("1,234.57");
    }

    void offerTable_rowsAndColumns()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, total0);
        QFETCH(QString, total1);
        // The default locale is set as well as passed in, so the totals must match whichever of
        // the two the table uses.
        QLocale::setDefault(locale);
        const std::vector<TQuoteListRow> rows = {
            {QStringLiteral("Alpha"), QStringLiteral("Standard"), QStringLiteral("Zone 1"), QStringLiteral("1-2 Tage"), 8.5},
            {QStringLiteral("Beta\tFracht"), QStringLiteral("Eco\nnomy"), QStringLiteral("EU\r\n"), QString(), 1234.567},
        };
        const QString table = OfferListTable(rows, locale);
        QVERIFY(table.endsWith(u'\n'));
        // The table ends with a line break after its last row; chopping it first keeps split from
        // adding an empty last line.
        const QStringList lines = table.chopped(1).split(u'\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].split(u'\t'),
                 QStringList({"Spedition", "Tarif", "Zone", "Laufzeit", QStringLiteral("Preis in ") + UnitCurrency}));
        QCOMPARE(lines[1].split(u'\t'), QStringList({"Alpha", "Standard", "Zone 1", "1-2 Tage", total0}));
        // A tab, a CR and an LF each become one blank rather than being removed or trimmed, so
        // "EU\r\n" keeps two trailing blanks; an empty transit time still gets its own empty
        // column.
        QCOMPARE(lines[2].split(u'\t'), QStringList({"Beta Fracht", "Eco nomy", "EU  ", "", total1}));
    }

    void offerTable_noOffers_onlyTheHeader()
    {
        // With no rows the table is only the header: five columns, hence four tabs, and one
        // closing line break.
        const QString table = OfferListTable({}, English);
        QCOMPARE(table.count(u'\n'), 1);
        QCOMPARE(table.count(u'\t'), 4);
    }

    void fileName_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QString>("expected");
        // The parts are joined with blanks, followed by the ISO date and ".pdf".
        QTest::newRow("plain") << QStringList{"Alpha Paket", "Standard", "Zone 1"}
                               << QStringLiteral("Alpha Paket Standard Zone 1 2025-03-14.pdf");
        // Slash, colon and backslash each become a blank, so no part can name a folder or a drive.
        QTest::newRow("slashes and colons") << QStringList{"A/B", "C:D", "E\\F"}
                                            << QStringLiteral("A B C D E F 2025-03-14.pdf");
        // Blanks around a part are trimmed and a tab or line break inside it becomes a blank.
        QTest::newRow("control characters and blanks")
            << QStringList{"  Al\tpha\n", "x"} << QStringLiteral("Al pha x 2025-03-14.pdf");
        // ".." leaves nothing and the leading dots of "..hidden" are stripped, so the name never
        // starts with a dot and the empty part adds no extra blank.
        QTest::newRow("no hidden file") << QStringList{"..", "..hidden"} << QStringLiteral("hidden 2025-03-14.pdf");
        QTest::newRow("comparison: date only") << QStringList{"Angebotsvergleich"}
                                               << QStringLiteral("Angebotsvergleich 2025-03-14.pdf");
    }

    void fileName()
    {
        QFETCH(QStringList, parts);
        QFETCH(QString, expected);
        // A fixed date keeps the expected names stable.
        QCOMPARE(QuoteFileName(parts, QDate(2025, 3, 14)), expected);
    }

    void zoneLaufzeit_readFromTheZone()
    {
        QTemporaryDir dir;
        // The connection is declared after the directory, so it is destroyed before the directory
        // and its database file are removed.
        TConnection db;
        db.open(test::CreateRateDatabase(dir, QStringLiteral(
                                                  "INSERT INTO dbx_spedition (id, name) VALUES (1, 'A');"
                                                  "INSERT INTO dbx_tarif (id, spedition_id, name) VALUES (1, 1, 'T');"
                                                  "INSERT INTO dbx_zone (id, tarif_id, name, laufzeit) VALUES"
                                                  " (1, 1, 'Z', '24 h');")));
        QCOMPARE(ReadZoneLaufzeit(db, 1), QStringLiteral("24 h"));
        // A zone id with no row yields an empty string rather than a failure.
        QCOMPARE(ReadZoneLaufzeit(db, 2), QString());
    }

    // The offer of the cost report and its printed page: names, contact data and
    // transit time from the rows the offer names, empty for rows that are gone; the
    // notes joined with one separator between those that say something.
    void quoteOffer_fromTheRowsTheOfferNames_data()
    {
        QTest::addColumn<int>("spedition");
        QTest::addColumn<int>("tarif");
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("tarifZone");
        QTest::addColumn<QString>("laufzeit");
        QTest::addColumn<QString>("notes");
        // Notes are joined with CR CR LF, and only between notes that have text.
        const QString sep = QStringLiteral("\r\r\n");
        QTest::newRow("all three with notes") << 1 << 1 << 1 << "Alpha"
                                              << "+49 40 1"
                                              << "Standard, Zone 1"
                                              << "24 h"
                                              << "Carrier" + sep + "Tariff" + sep + "Zone";
        // Tariff 2 has neither name nor notes, so it adds neither a ", " before the zone name nor
        // a separator in the notes.
        QTest::newRow("tariff without name or notes leaves no separator") << 1 << 2 << 1 << "Alpha"
                                                                          << "+49 40 1"
                                                                          << "Zone 1"
                                                                          << "24 h"
                                                                          << "Carrier" + sep + "Zone";
        // Carrier 2's notes are only blanks: they count as saying nothing, so no separator follows
        // them, yet the blanks are kept in front of "Tariff".
        QTest::newRow("blank carrier notes stay, no separator after them") << 2 << 1 << 2 << "Beta"
                                                                           << ""
                                                                           << "Standard, EU"
                                                                           << ""
                                                                           << "  Tariff";
        // A missing carrier empties the name and contact fields, and the notes begin with the
        // tariff's without a leading separator.
        QTest::newRow("carrier gone") << 9 << 1 << 1 << ""
                                      << ""
                                      << "Standard, Zone 1"
                                      << "24 h"
                                      << "Tariff" + sep + "Zone";
        QTest::newRow("zone gone") << 1 << 1 << 9 << "Alpha"
                                   << "+49 40 1"
                                   << "Standard"
                                   << ""
                                   << "Carrier" + sep + "Tariff";
        // With all three rows missing, every text field is empty.
        QTest::newRow("all gone") << 7 << 8 << 9 << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "";
    }

    void quoteOffer_fromTheRowsTheOfferNames()
    {
        QFETCH(int, spedition);
        QFETCH(int, tarif);
        QFETCH(int, zone);
        QTemporaryDir dir;
        TConnection db;
        db.open(test::CreateRateDatabase(
            dir,
            QStringLiteral("INSERT INTO dbx_spedition (id, name, phone, fax, email, internet, notes) VALUES"
                           " (1, 'Alpha', '+49 40 1', '+49 40 2', 'a@alpha.example', 'www.alpha.example', 'Carrier'),"
                           " (2, 'Beta', '', '', '', '', '  ');"
                           "INSERT INTO dbx_tarif (id, spedition_id, name, notes) VALUES"
                           " (1, 1, 'Standard', 'Tariff'), (2, 1, '', '');"
                           "INSERT INTO dbx_zone (id, tarif_id, name, laufzeit, notes) VALUES"
                           " (1, 1, 'Zone 1', '24 h', 'Zone'), (2, 2, 'EU', '', '');")));
        TQuery query(db);
        const TOfferParties parties = ReadOfferParties(query, spedition, tarif, zone);
        // Only ids 1 and 2 exist in each table, so a party is present exactly when its id is at
        // most 2.
        QCOMPARE(parties.fCarrier.has_value(), spedition <= 2);
        QCOMPARE(parties.fTariff.has_value(), tarif <= 2);
        QCOMPARE(parties.fZone.has_value(), zone <= 2);

        TOfferData offer;
        // The volume weight is the higher one and is charged, but the test only checks that these
        // values reach the quote unchanged.
        offer.fRealWeight = 8;
        offer.fVolumeWeight = 12.5;
        offer.fChargedWeight = 12.5;
        offer.fFees = {TFee(QStringLiteral("Listenpreis"), 20), TFee(QStringLiteral("Maut"), 2)};
        offer.fTotal = 22;
        const TQuoteOffer quote = MakeQuoteOffer(parties, offer);
        QTEST(quote.fSpedition, "name");
        QTEST(quote.fPhone, "phone");
        QTEST(quote.fTarifZone, "tarifZone");
        QTEST(quote.fLaufzeit, "laufzeit");
        QTEST(quote.fNotes, "notes");
        // Only Alpha has an email address and a web address; Beta stores empty strings and a
        // missing carrier has none.
        QCOMPARE(quote.fEmail, spedition == 1 ? QStringLiteral("a@alpha.example") : QString());
        QCOMPARE(quote.fInternet, spedition == 1 ? QStringLiteral("www.alpha.example") : QString());
        // weights and breakdown are the offer's, whatever the rows say
        QCOMPARE(quote.fRealWeight, 8.0);
        QCOMPARE(quote.fVolumeWeight, 12.5);
        QCOMPARE(quote.fChargedWeight, 12.5);
        QCOMPARE(quote.fFees.size(), size_t(2));
        QCOMPARE(quote.fFees[1].fName, QStringLiteral("Maut"));
        QCOMPARE(quote.fTotal, 22.0);
    }
};

// This runs the tests without a GUI application; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestQuoteData)
#include "tst_quotedata.moc"
