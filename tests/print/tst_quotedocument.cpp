// The printed page of a quote: what it holds, in which order, in the active language
// and the user's number format; stored text printed as written; the PDF on the paper of
// the locale, readable again as text.

#include "foundation/globals.h"
#include "foundation/languagemanager.h"
#include "foundation/numbers.h"
#include "foundation/settings.h"
#include "print/quotedocument.h"
#include "tests/support/testdb.h"

#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace tarvio;

namespace {

const QLocale German(QLocale::German, QLocale::Germany);
const QLocale English(QLocale::English, QLocale::UnitedStates);

TQuoteConsignment Consignment()
{
    TQuoteConsignment c;
    c.fCountry = QStringLiteral("Österreich");
    c.fWarenwert = 1250;
    c.fLines = {{"2", "40", "30", "20", "5,5"}, {"1", "10", "10", "10", "1"}};
    c.fRealWeight = 12;
    return c;
}

TQuoteOffer Offer()
{
    TQuoteOffer o;
    o.fSpedition = QStringLiteral("<b>Alpha</b> & Söhne");
    o.fTarifZone = QStringLiteral("Standard, Zone <1>");
    o.fLaufzeit = QStringLiteral("1-2 Tage");
    o.fPhone = QStringLiteral("+49 40 555 0100");
    o.fFax = QStringLiteral("+49 40 555 0199");
    o.fEmail = QStringLiteral("service@alpha.example");
    o.fInternet = QStringLiteral("javascript:alert(1)");
    o.fNotes = QStringLiteral("Erste Zeile\r\r\nZweite <i>Zeile</i>");
    o.fRealWeight = 12;
    o.fVolumeWeight = 14.4;
    o.fFees = {TFee(QStringLiteral("Listenpreis"), 1200), TFee(QStringLiteral("Maut"), 34.567)};
    o.fTotal = 1234.567;
    return o;
}

std::vector<TQuoteListRow> Offers()
{
    return {{QStringLiteral("Beta"), QStringLiteral("Eco"), QStringLiteral("EU"), QStringLiteral("3 Tage"), 8.5},
            {QStringLiteral("<a href='x'>Alpha</a>"), QStringLiteral("Standard"), QStringLiteral("Zone 1"),
             QStringLiteral("1-2 Tage"), 1234.567},
            {QStringLiteral("Gamma"), QStringLiteral("Express"), QStringLiteral("Welt"), QString(), 123456.7}};
}

// A quote with everything filled: sender with two address lines, customer, reference,
// number, valid for 30 days, the customer's copy.
TQuoteHeader FullHeader()
{
    TQuoteHeader h;
    h.fSender.fCompany = QStringLiteral("Spedition Muster GmbH");
    h.fSender.fAddress = QStringLiteral("Hafenstraße 1\n\n20457 Hamburg\n");
    h.fSender.fPhone = QStringLiteral("040 123456");
    h.fSender.fEmail = QStringLiteral("angebote@muster.example");
    h.fCustomer = QStringLiteral("Beispiel AG, Frau Berg");
    h.fReference = QStringLiteral("Anfrage vom 12.03.");
    h.fNumber = QStringLiteral("2025-0042");
    h.fDate = QDate(2025, 3, 14);
    h.fValidDays = 30;
    return h;
}

// The text of a PDF as pdftotext reads it; the PDF may join "ff" into one ligature
// glyph, so the letters are compared.
QString PdfText(const QString &pdftotext, const QString &file)
{
    QProcess text;
    text.start(pdftotext, {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!text.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// The positions of the texts in `text`, each searched after the one before; -1 where
// one is missing or out of order.
bool InOrder(const QString &text, const QStringList &parts)
{
    qsizetype from = 0;
    for (const QString &part : parts) {
        const qsizetype at = text.indexOf(part, from);
        if (at < 0) {
            qWarning("missing or out of order: %s", qPrintable(part));
            return false;
        }
        from = at + part.size();
    }
    return true;
}

// Whether any piece of the document is a link (or carries markup that became one).
bool HasLink(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                return true;
    return document.toHtml().contains(QStringLiteral("<a "));
}

// Whether the text at `what` is drawn in bold.
bool IsBold(const QTextDocument &document, const QString &what)
{
    const QTextCursor found = document.find(what);
    if (found.isNull())
        return false;
    QTextCursor at(found);
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat().fontWeight() >= QFont::Bold;
}

} // namespace

class TestQuoteDocument : public QObject {
    Q_OBJECT

    std::unique_ptr<TLanguageManager> fLanguages;

    void useLanguage(const QString &name)
    {
        fLanguages = std::make_unique<TLanguageManager>();
        LanguageManager = fLanguages.get();
        if (!name.isEmpty()) {
            QVERIFY(fLanguages->LoadFromFileSystem(test::BinaryPath(QStringLiteral("bin/Tarvio.lng")), QString()));
            fLanguages->SetActiveLanguageName(name);
            QCOMPARE(fLanguages->ActiveLanguageName(), name);
        }
    }

private Q_SLOTS:
    void cleanup()
    {
        fLanguages.reset();
        QLocale::setDefault(QLocale::c());
    }

    // The comparison: the consignment, then every offer in the order given with its
    // total in the user's form, in German and in English.
    void comparison_holdsConsignmentAndOffersInOrder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("German") << QString() << German
                                << QStringList{"Angebot", "Angebotsvergleich", "Datum:", "14.03.2025",
                                               "Gültig bis:", "28.03.2025", "Sendung", "Land des Empfängers",
                                               "Österreich", "Warenwert", "1.250,00 €", "Anzahl", "Länge in cm",
                                               "Gewicht in kg", "2", "40,00", "30,00", "20,00", "5,50", "Realgewicht", "12,00 kg", "Angebote", "Spedition",
                                               "Tarif", "Zone", "Laufzeit", "Preis in €", "Beta", "Eco", "EU",
                                               "3 Tage", "8,50", "<a href='x'>Alpha</a>", "Standard", "Zone 1",
                                               "1-2 Tage", "1.234,57", "Gamma", "123.456,70"};
        QTest::newRow("English") << QStringLiteral("en_US") << English
                                 << QStringList{"Quote", "Offer comparison", "Date:", "3/14/2025",
                                                "Valid until:", "3/28/2025", "Consignment", "Destination country",
                                                "Österreich", "Goods value", "1,250.00 €", "Quantity", "Length in cm",
                                                "Weight in kg", "40.00", "5,5", "Actual weight",
                                                "12.00 kg", "Offers", "Carrier", "Tariff", "Zone", "Transit time",
                                                "Price in €", "Beta", "8.50", "<a href='x'>Alpha</a>", "1,234.57",
                                                "Gamma", "123,456.70"};
    }

    void comparison_holdsConsignmentAndOffersInOrder()
    {
        QFETCH(QString, language);
        QFETCH(QLocale, locale);
        QFETCH(QStringList, expected);
        useLanguage(language);
        QLocale::setDefault(locale);
        const auto document = BuildComparisonDocument(Consignment(), Offers(), QDate(2025, 3, 14));
        QVERIFY(InOrder(document->toPlainText(), expected));
        // a page for the customer: no program name as its heading
        QVERIFY(!document->toPlainText().contains(QStringLiteral("Tarvio")));
        // the offer with markup in its name is no link
        QVERIFY(!HasLink(*document));
    }

    void comparison_withoutOffers_saysSo()
    {
        useLanguage(QString());
        TQuoteConsignment c = Consignment();
        c.fRealWeight.reset();
        const auto document = BuildComparisonDocument(c, {}, QDate(2025, 3, 14), German);
        const QString text = document->toPlainText();
        QVERIFY(text.contains(QStringLiteral("Für diese Sendung gibt es kein Angebot.")));
        QVERIFY(!text.contains(QStringLiteral("Realgewicht")));
    }

    // One offer, the clerk's copy: consignment with both weights, the carrier with its
    // contact data, tariff, zone and transit time, the breakdown and the final price as
    // the report shows them, the notes line by line; stored text exactly as written.
    void offer_holdsWhatTheReportShows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("German") << QString() << German
                                << QStringList{"Angebot", "Datum:", "14.03.2025", "Sendung", "Österreich", "1.250,00 €",
                                               "5,50", "Realgewicht", "12,00 kg", "Volumengewicht", "14,40 kg",
                                               "<b>Alpha</b> & Söhne", "Standard, Zone <1>", "Laufzeit:",
                                               "1-2 Tage", "Telefon:", "+49 40 555 0100", "Fax:",
                                               "+49 40 555 0199", "E-Mail:", "service@alpha.example",
                                               "Internet:", "javascript:alert(1)", "Preis in €", "Listenpreis",
                                               "1.200,00", "Maut", "34,57", "Endpreis", "1.234,57",
                                               "Bemerkungen", "Erste Zeile", "Zweite <i>Zeile</i>"};
        QTest::newRow("English") << QStringLiteral("en_US") << English
                                 << QStringList{"Quote", "Date:", "3/14/2025", "Consignment", "1,250.00 €",
                                                "Actual weight", "12.00 kg", "Volumetric weight", "14.40 kg",
                                                "<b>Alpha</b> & Söhne", "Transit time:", "Phone:", "Fax:",
                                                "Website:", "javascript:alert(1)", "Price in €", "Listenpreis",
                                                "1,200.00", "Maut", "34.57", "Total price", "1,234.57", "Notes",
                                                "Erste Zeile", "Zweite <i>Zeile</i>"};
    }

    void offer_holdsWhatTheReportShows()
    {
        QFETCH(QString, language);
        QFETCH(QLocale, locale);
        QFETCH(QStringList, expected);
        useLanguage(language);
        QLocale::setDefault(locale);
        TQuoteHeader header;
        header.fDate = QDate(2025, 3, 14);
        header.fInternal = true; // the clerk's copy: contact data and notes
        const auto document = BuildOfferDocument(Consignment(), Offer(), header);
        const QString text = document->toPlainText();
        QVERIFY(InOrder(text, expected));
        // no link anywhere, however the internet field reads
        QVERIFY(!HasLink(*document));
        // the notes' CR CR LF parts them by an empty line, as in the report's text box
        QVERIFY(text.contains(QStringLiteral("Erste Zeile\n\nZweite")));
    }

    // The page a customer is given: the sender's letterhead, the title "Quote" in the
    // user's language, number, date, validity, customer and reference, each after its
    // label as the language writes it.
    void quote_letterheadAndTitleLines_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("German") << QString() << German
                                << QStringList{"Spedition Muster GmbH", "Hafenstraße 1", "20457 Hamburg",
                                               "Telefon: 040 123456", "E-Mail: angebote@muster.example", "Angebot",
                                               "Angebotsnummer:", "2025-0042", "Datum:", "14.03.2025",
                                               "Gültig bis:", "13.04.2025", "Kunde:", "Beispiel AG, Frau Berg",
                                               "Referenz:", "Anfrage vom 12.03.", "Sendung"};
        QTest::newRow("English") << QStringLiteral("en_US") << English
                                 << QStringList{"Spedition Muster GmbH", "Hafenstraße 1", "Phone: 040 123456",
                                                "Email: angebote@muster.example", "Quote",
                                                "Quote number:", "2025-0042", "Date:", "3/14/2025",
                                                "Valid until:", "4/13/2025", "Customer:", "Beispiel AG, Frau Berg",
                                                "Reference:", "Anfrage vom 12.03.", "Consignment"};
        // French puts a (no-break) space before the colon
        QTest::newRow("French") << QStringLiteral("fr_FR") << QLocale(QLocale::French, QLocale::France)
                                << QStringList{"Spedition Muster GmbH", "Téléphone\u00a0: 040 123456", "Devis",
                                               "Numéro de devis\u00a0:", "2025-0042", "Date\u00a0:", "14/03/2025",
                                               "Valable jusqu’au\u00a0:", "13/04/2025",
                                               "Client\u00a0:", "Beispiel AG, Frau Berg", "Envoi"};
    }

    void quote_letterheadAndTitleLines()
    {
        QFETCH(QString, language);
        QFETCH(QLocale, locale);
        QFETCH(QStringList, expected);
        useLanguage(language);
        QLocale::setDefault(locale);
        const TQuoteHeader header = FullHeader();
        for (const bool comparison : {false, true}) {
            const auto document = comparison ? BuildComparisonDocument(Consignment(), Offers(), header)
                                             : BuildOfferDocument(Consignment(), Offer(), header);
            // the raw text keeps the no-break spaces that the plain text turns into blanks
            QVERIFY2(InOrder(document->toRawText(), expected), qPrintable(document->toPlainText()));
            QVERIFY(!HasLink(*document)); // a sender's e-mail is text, never a link
        }
    }

    // The customer's copy leaves the carrier's contact data and notes out; the transit
    // time stays, it is part of the offer.
    void offer_customerCopy_leavesOutNotesAndContactData()
    {
        useLanguage(QString());
        QLocale::setDefault(German);
        TQuoteHeader header = FullHeader();
        header.fInternal = false;
        const QString text = BuildOfferDocument(Consignment(), Offer(), header)->toPlainText();
        QVERIFY(InOrder(text, {"<b>Alpha</b> & Söhne", "Laufzeit:", "1-2 Tage", "Endpreis"}));
        for (const char *absent : {"+49 40 555 0100", "Fax", "service@alpha.example", "Internet", "javascript",
                                   "Bemerkungen", "Erste Zeile"})
            QVERIFY2(!text.contains(QString::fromUtf8(absent)), absent);
    }

    // A field left empty (or blank) leaves no label behind: no "Fax:" without a number,
    // no "Kunde:" without a customer, no letterhead line without a sender.
    void emptyFields_leaveNoLabel_data()
    {
        QTest::addColumn<QString>("blank");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
    }

    void emptyFields_leaveNoLabel()
    {
        QFETCH(QString, blank);
        useLanguage(QString());
        QLocale::setDefault(German);
        TQuoteOffer offer = Offer();
        offer.fPhone = offer.fFax = offer.fEmail = offer.fInternet = offer.fNotes = blank;
        TQuoteHeader header;
        header.fDate = QDate(2025, 3, 14);
        header.fInternal = true;
        header.fSender.fAddress = blank;
        header.fSender.fPhone = blank;
        header.fCustomer = header.fReference = header.fNumber = blank;
        for (const bool comparison : {false, true}) {
            const QString text = (comparison ? BuildComparisonDocument(Consignment(), Offers(), header)
                                             : BuildOfferDocument(Consignment(), offer, header))
                                     ->toPlainText();
            for (const char *absent : {"Telefon", "Fax", "E-Mail", "Internet", "Bemerkungen", "Kunde", "Referenz",
                                       "Angebotsnummer"})
                QVERIFY2(!text.contains(QString::fromUtf8(absent)), absent);
            // a label stands in a cell of its own, its value in the next one
            const QStringList lines = text.split(u'\n');
            for (qsizetype i = 0; i < lines.size(); ++i)
                if (lines[i].trimmed().endsWith(u':'))
                    QVERIFY2(i + 1 < lines.size() && !lines[i + 1].trimmed().isEmpty() &&
                                 !lines[i + 1].trimmed().endsWith(u':'),
                             qPrintable(lines[i]));
            QVERIFY(text.startsWith(QStringLiteral("Angebot"))); // no empty letterhead above the title
        }
    }

    // Figures line up: the package lines' measures and weights with two decimals however
    // they were typed, amounts with the currency's decimals, all in the user's format.
    void figures_fixedDecimalsInTheUsersFormat_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("line");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("German") << German << QStringList{"2", "40", "35,5", "20", "5,5"}
                                << QStringList{"2", "40,00", "35,50", "20,00", "5,50", "12,00 kg", "14,40 kg",
                                               "1.200,00", "34,57", "1.234,57"};
        QTest::newRow("English") << English << QStringList{"2", "40", "35.5", "20", "1.2"}
                                 << QStringList{"2", "40.00", "35.50", "20.00", "1.20", "12.00 kg", "14.40 kg",
                                                "1,200.00", "34.57", "1,234.57"};
        // the yen has no decimals
        QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan)
                                  << QStringList{"2", "40", "35.5", "20", "1.2"}
                                  << QStringList{"2", "40.00", "35.50", "20.00", "1.20", "12.00 kg", "14.40 kg",
                                                 "1,200", "35", "1,235"};
    }

    void figures_fixedDecimalsInTheUsersFormat()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, line);
        QFETCH(QStringList, expected);
        useLanguage(QString());
        QLocale::setDefault(locale);
        TQuoteConsignment consignment = Consignment();
        consignment.fLines = {{line[0], line[1], line[2], line[3], line[4]}};
        TQuoteHeader header;
        header.fDate = QDate(2025, 3, 14);
        const QString text = BuildOfferDocument(consignment, Offer(), header)->toPlainText();
        QVERIFY2(InOrder(text, expected), qPrintable(text));
    }

    // The sender and validity come from the settings; a stored validity that is no
    // usable number of days gives the default.
    void header_fromSettings_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("days");
        QTest::newRow("not set") << QString() << 14;
        QTest::newRow("30 days") << QStringLiteral("30") << 30;
        QTest::newRow("one year") << QStringLiteral("365") << 365;
        QTest::newRow("zero") << QStringLiteral("0") << 14;
        QTest::newRow("negative") << QStringLiteral("-3") << 14;
        QTest::newRow("too long") << QStringLiteral("366") << 14;
        QTest::newRow("text") << QStringLiteral("zwei Wochen") << 14;
    }

    void header_fromSettings()
    {
        QFETCH(QString, stored);
        QFETCH(int, days);
        TGlobalSettings settings{QStringLiteral("/nowhere")};
        settings.SetValue(QStringLiteral("QuoteValidDays"), stored);
        StoreQuoteSender(settings, FullHeader().fSender);
        const TQuoteHeader header = MakeQuoteHeader(&settings, QDate(2025, 3, 14));
        QCOMPARE(header.fValidDays, days);
        QCOMPARE(header.ValidUntil(), QDate(2025, 3, 14).addDays(days));
        QCOMPARE(header.fSender.fCompany, FullHeader().fSender.fCompany);
        QCOMPARE(header.fSender.fAddress, QStringLiteral("Hafenstraße 1\n\n20457 Hamburg")); // trimmed
        QCOMPARE(header.fSender.fEmail, FullHeader().fSender.fEmail);
        QVERIFY(!header.fInternal); // the customer's copy unless the print step asks
        // the default is not written, so a settings file stays as it was
        StoreQuoteValidDays(settings, 14);
        QVERIFY(settings.Value(QStringLiteral("QuoteValidDays")).isEmpty());
    }

    // The chargeable weight stands out, and so does the final price.
    void offer_marksChargeableWeightAndFinalPrice_data()
    {
        QTest::addColumn<double>("real");
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("realBold");
        QTest::newRow("volumetric counts") << 12.0 << 14.4 << false;
        QTest::newRow("real counts") << 20.0 << 14.4 << true;
        QTest::newRow("tie: the volumetric one") << 14.4 << 14.4 << false;
    }

    void offer_marksChargeableWeightAndFinalPrice()
    {
        QFETCH(double, real);
        QFETCH(double, volume);
        QFETCH(bool, realBold);
        useLanguage(QString());
        TQuoteOffer offer = Offer();
        offer.fRealWeight = real;
        offer.fVolumeWeight = volume;
        const auto document = BuildOfferDocument(Consignment(), offer, QDate(2025, 3, 14), German);
        const QString realText = FormatAmount(real, German) + QStringLiteral(" kg");
        const QString volumeText = FormatAmount(volume, German) + QStringLiteral(" kg");
        if (real != volume) {
            QCOMPARE(IsBold(*document, realText), realBold);
            QCOMPARE(IsBold(*document, volumeText), !realBold);
        } else {
            // the second of the two equal figures is the volumetric one
            QTextCursor first = document->find(realText);
            QTextCursor second = document->find(volumeText, first);
            QVERIFY(!second.isNull());
            QVERIFY(first.charFormat().fontWeight() < QFont::Bold);
            QVERIFY(second.charFormat().fontWeight() >= QFont::Bold);
        }
        QVERIFY(IsBold(*document, QStringLiteral("Endpreis")));
        QVERIFY(IsBold(*document, QStringLiteral("1.234,57")));
        QVERIFY(!IsBold(*document, QStringLiteral("1.200,00")));
    }

    void pageSize_followsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("size");
        QTest::newRow("Germany") << German << int(QPageSize::A4);
        QTest::newRow("France") << QLocale(QLocale::French, QLocale::France) << int(QPageSize::A4);
        QTest::newRow("United Kingdom") << QLocale(QLocale::English, QLocale::UnitedKingdom) << int(QPageSize::A4);
        QTest::newRow("United States") << English << int(QPageSize::Letter);
        QTest::newRow("Canada (French)") << QLocale(QLocale::French, QLocale::Canada) << int(QPageSize::A4);
    }

    void pageSize_followsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, size);
        QCOMPARE(int(DefaultPageSize(locale).id()), size);
    }

    // The PDF reads back as the page: the offers in order with their totals.
    void pdf_readsBackAsText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("paper");
        QTest::newRow("German") << QString() << German
                                << QStringList{"Angebotsvergleich", "Österreich", "1.250,00 €", "Beta", "8,50",
                                               "1.234,57", "Gamma", "123.456,70"}
                                << QStringLiteral("595 x 842");
        QTest::newRow("English") << QStringLiteral("en_US") << English
                                 << QStringList{"Offer comparison", "Österreich", "1,250.00 €", "Beta", "8.50",
                                                "1,234.57", "Gamma", "123,456.70"}
                                 << QStringLiteral("612 x 792");
    }

    void pdf_readsBackAsText()
    {
        QFETCH(QString, language);
        QFETCH(QLocale, locale);
        QFETCH(QStringList, expected);
        QFETCH(QString, paper);
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
        if (pdftotext.isEmpty() || pdfinfo.isEmpty())
            QFAIL("pdftotext and pdfinfo (poppler-utils) are needed: scripts/install-deps installs them");
        useLanguage(language);
        QLocale::setDefault(locale);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quote.pdf"));
        const auto document = BuildComparisonDocument(Consignment(), Offers(), QDate(2025, 3, 14));
        QString error;
        QVERIFY2(WritePdf(*document, file, error), qPrintable(error));

        const QString read = PdfText(pdftotext, file);
        QVERIFY2(InOrder(read, expected), qPrintable(read));
        QProcess info;
        info.start(pdfinfo, {file});
        QVERIFY(info.waitForFinished(30000));
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(paper));
    }

    // The PDF of a customer's quote reads back with sender, customer, number and
    // validity, carries the logo as a picture, and holds no carrier notes or contact data.
    void pdf_customerQuote_readsBackWithSenderAndWithoutNotes()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        const QString pdfimages = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
        if (pdftotext.isEmpty() || pdfimages.isEmpty())
            QFAIL("pdftotext and pdfimages (poppler-utils) are needed: scripts/install-deps installs them");
        useLanguage(QString());
        QLocale::setDefault(German);
        QTemporaryDir dir;
        QImage logo(300, 100, QImage::Format_RGB32);
        logo.fill(QColor(20, 60, 140));
        const QString logoFile = dir.filePath(QStringLiteral("logo.png"));
        QVERIFY(logo.save(logoFile));
        TQuoteHeader header = FullHeader();
        header.fSender.fLogoFile = logoFile;
        const auto document = BuildOfferDocument(Consignment(), Offer(), header);
        const QString file = dir.filePath(QStringLiteral("angebot.pdf"));
        QString error;
        QVERIFY2(WritePdf(*document, file, error), qPrintable(error));

        const QString read = PdfText(pdftotext, file);
        QVERIFY2(InOrder(read, {"Spedition Muster GmbH", "Hafenstraße 1", "20457 Hamburg", "Angebot",
                                "Angebotsnummer:", "2025-0042", "Datum:", "14.03.2025", "Gültig bis:", "13.04.2025",
                                "Kunde:", "Beispiel AG, Frau Berg", "Referenz:", "Anfrage vom 12.03.", "40,00",
                                "5,50", "Endpreis", "1.234,57"}),
                 qPrintable(read));
        for (const char *absent : {"Bemerkungen", "Erste Zeile", "+49 40 555 0100", "Fax", "Tarvio"})
            QVERIFY2(!read.contains(QString::fromUtf8(absent)), absent);

        QProcess images;
        images.start(pdfimages, {QStringLiteral("-list"), file});
        QVERIFY(images.waitForFinished(30000));
        // a heading line, a rule, then one line per picture
        QCOMPARE(QString::fromUtf8(images.readAllStandardOutput()).trimmed().split(u'\n').size(), 3);
    }

    // A logo that is no picture (or is gone) leaves the letterhead without it.
    void letterhead_unreadableLogo_isLeftOut()
    {
        useLanguage(QString());
        QTemporaryDir dir;
        const QString notAPicture = dir.filePath(QStringLiteral("logo.png"));
        QFile f(notAPicture);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no picture");
        f.close();
        for (const QString &logo : {notAPicture, dir.filePath(QStringLiteral("gone.png"))}) {
            TQuoteHeader header = FullHeader();
            header.fSender.fLogoFile = logo;
            const auto document = BuildOfferDocument(Consignment(), Offer(), header, German);
            QVERIFY2(document->toPlainText().trimmed().startsWith(QStringLiteral("Spedition Muster GmbH")),
                     qPrintable(document->toPlainText()));
            QVERIFY(!document->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("tarvio-logo"))).isValid());
        }
    }

    // A PDF that cannot be written says why and leaves no file behind; one that can
    // replaces the old file only as a whole.
    void pdf_unwritable_reportsAndLeavesNothing()
    {
        useLanguage(QString());
        QTemporaryDir dir;
        const auto document = BuildComparisonDocument(Consignment(), Offers(), QDate(2025, 3, 14), German);
        QString error;
        const QString missingFolder = dir.filePath(QStringLiteral("no/such/folder/quote.pdf"));
        QVERIFY(!WritePdf(*document, missingFolder, error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(missingFolder));

        const QString file = dir.filePath(QStringLiteral("quote.pdf"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QVERIFY2(WritePdf(*document, file, error), qPrintable(error));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QVERIFY(old.read(5).startsWith("%PDF"));
    }
};

QTEST_MAIN(TestQuoteDocument)
#include "tst_quotedocument.moc"
