// The printed page of a quote: what it holds, in which order, in the active language
// and the user's number format; stored text printed as written; the PDF on the paper of
// the locale, readable again as text.

#include "calc/quotedocument.h"
#include "foundation/globals.h"
#include "foundation/languagemanager.h"
#include "foundation/numbers.h"
#include "tests/support/testdb.h"

#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace tarvio;

namespace {

// Both locales are values in the data rows. A test either makes one of them the default locale
// before building or passes it to the builder as the last argument. The expected texts follow its
// number form: 1250 becomes 1.250,00 € or 1,250.00 €.
const QLocale German(QLocale::German, QLocale::Germany);
const QLocale English(QLocale::English, QLocale::UnitedStates);

// A consignment to one country with two package lines held as typed text. The weight "5,5" keeps
// its decimal comma in the English rows too, so the lines are printed as stored and are not
// reformatted.
TQuoteConsignment Consignment()
{
    TQuoteConsignment c;
    c.fCountry = QStringLiteral("Österreich");
    c.fWarenwert = 1250;
    c.fLines = {{"2", "40", "30", "20", "5,5"}, {"1", "10", "10", "10", "1"}};
    // The no-offers test resets this optional weight, and the page then leaves out the real-weight
    // row.
    c.fRealWeight = 12;
    return c;
}

// Every text field holds something HTML would read as markup or a link: bold tags, an ampersand,
// angle brackets, a javascript: address and italic tags. The tests check that each prints
// literally and that nothing becomes clickable.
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
    // CR CR LF between the two parts; the offer test expects it to come out as one empty line
    // between them.
    o.fNotes = QStringLiteral("Erste Zeile\r\r\nZweite <i>Zeile</i>");
    o.fRealWeight = 12;
    // 14.4 kg by volume outweighs the 12 kg real weight, so by default the volumetric figure is
    // the one printed in bold.
    o.fVolumeWeight = 14.4;
    // Amounts are rounded to two places in the user's form. 34.567 prints as 34,57 in German and
    // 34.57 in English, and the total 1234.567 prints as 1.234,57 or 1,234.57.
    o.fFees = {TFee(QStringLiteral("Listenpreis"), 1200), TFee(QStringLiteral("Maut"), 34.567)};
    o.fTotal = 1234.567;
    return o;
}

// Three offer rows. The first is plain at 8.5. The second has a carrier name that is an anchor tag
// and must stay text. The third has no transit time, and its 123456.7 needs a thousands separator
// (123.456,70).
std::vector<TQuoteListRow> Offers()
{
    return {{QStringLiteral("Beta"), QStringLiteral("Eco"), QStringLiteral("EU"), QStringLiteral("3 Tage"), 8.5},
            {QStringLiteral("<a href='x'>Alpha</a>"), QStringLiteral("Standard"), QStringLiteral("Zone 1"),
             QStringLiteral("1-2 Tage"), 1234.567},
            {QStringLiteral("Gamma"), QStringLiteral("Express"), QStringLiteral("Welt"), QString(), 123456.7}};
}

// The positions of the texts in `text`, each searched after the one before; -1 where
// one is missing or out of order.
bool InOrder(const QString &text, const QStringList &parts)
{
    // Each part is searched from the end of the previous match, so a part that repeats must occur
    // again further on. For example, parts {"2", "40"} in "Anzahl 2 40" match at the 2 and then at
    // the 40 after it. The first part that fails is named in a warning.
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
    // Checks every fragment of every block for an anchor format, then checks the HTML export.
    // toHtml escapes literal text, so a name that merely reads "<a href=...>" appears there as
    // "&lt;a", and only a real anchor matches "<a ".
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                return true;
    return document.toHtml().contains(QStringLiteral("<a "));
}

// Whether the text at `what` is drawn in bold.
bool IsBold(const QTextDocument &document, const QString &what)
{
    // find returns a cursor selecting the first match, or a null cursor when the text is absent,
    // which counts as not bold.
    const QTextCursor found = document.find(what);
    if (found.isNull())
        return false;
    QTextCursor at(found);
    // A cursor's charFormat is that of the character before its position. Moving one past the
    // match start therefore reads the first character of the match; the match start itself could
    // read the character before the match.
    at.setPosition(found.selectionStart() + 1);
    // Any weight from QFont::Bold upward counts, so heavier weights pass too.
    return at.charFormat().fontWeight() >= QFont::Bold;
}

} // namespace

class TestQuoteDocument : public QObject {
    Q_OBJECT

    std::unique_ptr<TLanguageManager> fLanguages;

    // Each call replaces the manager and points the global LanguageManager at it, while fLanguages
    // keeps ownership. An empty name skips loading, and the German rows, which pass an empty name,
    // expect German texts. A QVERIFY failure here returns only from this helper, so the calling
    // test keeps running.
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
    // Runs after every test function and data row, so no language and no default locale carries
    // into the next one.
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
        // In the German row the first package line's figures "2", "40", "30", "20", "5,5" must
        // appear in that order. The anchor-tag name must appear as its literal text.
        QTest::newRow("German") << QString() << German
                                << QStringList{"Tarvio!", "Angebotsvergleich", "Datum: 14.03.2025", "Sendung",
                                               "Land des Empfängers", "Österreich", "Warenwert", "1.250,00 €",
                                               "Anzahl", "Länge in cm", "Gewicht in kg", "2", "40", "30", "20",
                                               "5,5", "Realgewicht", "12,00 kg", "Angebote", "Spedition",
                                               "Tarif", "Zone", "Laufzeit", "Preis in €", "Beta", "Eco", "EU",
                                               "3 Tage", "8,50", "<a href='x'>Alpha</a>", "Standard", "Zone 1",
                                               "1-2 Tage", "1.234,57", "Gamma", "123.456,70"};
        // The English row checks fewer items. "5,5" still appears unchanged, while amounts switch
        // to comma thousands separators and point decimals.
        QTest::newRow("English") << QStringLiteral("en_US") << English
                                 << QStringList{"Tarvio!", "Offer comparison", "Date: 3/14/2025", "Consignment",
                                                "Destination country", "Österreich", "Goods value", "1,250.00 €",
                                                "Quantity", "Length in cm", "Weight in kg", "5,5", "Actual weight",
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
        // No locale argument is given, so the document follows the default set just above. The
        // date is fixed so that the date line is predictable.
        const auto document = BuildComparisonDocument(Consignment(), Offers(), QDate(2025, 3, 14));
        QVERIFY(InOrder(document->toPlainText(), expected));
        // the offer with markup in its name is no link
        QVERIFY(!HasLink(*document));
    }

    void comparison_withoutOffers_saysSo()
    {
        useLanguage(QString());
        TQuoteConsignment c = Consignment();
        c.fRealWeight.reset();
        // An empty offer list and a consignment without real weight. German is passed as the
        // locale argument while the default locale stays C.
        const auto document = BuildComparisonDocument(c, {}, QDate(2025, 3, 14), German);
        const QString text = document->toPlainText();
        QVERIFY(text.contains(QStringLiteral("Für diese Sendung gibt es kein Angebot.")));
        QVERIFY(!text.contains(QStringLiteral("Realgewicht")));
    }

    // One offer: consignment with both weights, the carrier with its contact data,
    // tariff, zone and transit time, the breakdown and the final price as the report
    // shows them, the notes line by line; stored text exactly as written.
    void offer_holdsWhatTheReportShows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("German") << QString() << German
                                << QStringList{"Angebot", "Datum: 14.03.2025", "Sendung", "Österreich", "1.250,00 €",
                                               "5,5", "Realgewicht", "12,00 kg", "Volumengewicht", "14,40 kg",
                                               "<b>Alpha</b> & Söhne", "Standard, Zone <1>", "Laufzeit:",
                                               "1-2 Tage", "Telefon:", "+49 40 555 0100", "Fax:",
                                               "+49 40 555 0199", "E-Mail:", "service@alpha.example",
                                               "Internet:", "javascript:alert(1)", "Preis in €", "Listenpreis",
                                               "1.200,00", "Maut", "34,57", "Endpreis", "1.234,57",
                                               "Bemerkungen", "Erste Zeile", "Zweite <i>Zeile</i>"};
        QTest::newRow("English") << QStringLiteral("en_US") << English
                                 << QStringList{"Offer", "Date: 3/14/2025", "Consignment", "1,250.00 €",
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
        const auto document = BuildOfferDocument(Consignment(), Offer(), QDate(2025, 3, 14));
        const QString text = document->toPlainText();
        QVERIFY(InOrder(text, expected));
        // no link anywhere, however the internet field reads
        QVERIFY(!HasLink(*document));
        // the notes' CR CR LF parts them by an empty line, as in the report's text box
        QVERIFY(text.contains(QStringLiteral("Erste Zeile\n\nZweite")));
    }

    // The chargeable weight stands out, and so does the final price.
    void offer_marksChargeableWeightAndFinalPrice_data()
    {
        QTest::addColumn<double>("real");
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("realBold");
        // Real 12 below volumetric 14.4 makes the volumetric figure bold. Real 20 above it makes
        // the real one bold. With equal figures, the volumetric one is bold.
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
        // The expected texts come from the same FormatAmount in German, so 14.4 becomes 14,40 kg
        // exactly as the page prints it.
        const QString realText = FormatAmount(real, German) + QStringLiteral(" kg");
        const QString volumeText = FormatAmount(volume, German) + QStringLiteral(" kg");
        // With equal weights both texts read the same, and find would return the first match for
        // both. The other branch therefore looks for the second occurrence after the first.
        if (real != volume) {
            QCOMPARE(IsBold(*document, realText), realBold);
            QCOMPARE(IsBold(*document, volumeText), !realBold);
        } else {
            // the second of the two equal figures is the volumetric one
            QTextCursor first = document->find(realText);
            // find from a cursor starts after that cursor's selection. Both cursors keep their
            // selections, so charFormat reads the last character of each figure.
            QTextCursor second = document->find(volumeText, first);
            QVERIFY(!second.isNull());
            QVERIFY(first.charFormat().fontWeight() < QFont::Bold);
            QVERIFY(second.charFormat().fontWeight() >= QFont::Bold);
        }
        QVERIFY(IsBold(*document, QStringLiteral("Endpreis")));
        // The final price 1.234,57 must be bold, while a plain fee line such as 1.200,00 must not.
        QVERIFY(IsBold(*document, QStringLiteral("1.234,57")));
        QVERIFY(!IsBold(*document, QStringLiteral("1.200,00")));
    }

    void pageSize_followsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("size");
        // English in Britain gets A4 and English in the United States gets Letter, so the language
        // alone does not decide the paper. French in France and in Canada both expect A4.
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
        // The page-size ids are compared as ints so the data column can hold them.
        QCOMPARE(int(DefaultPageSize(locale).id()), size);
    }

    // The PDF reads back as the page: the offers in order with their totals.
    void pdf_readsBackAsText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("paper");
        // pdfinfo reports page sizes in points. A4 is 595 x 842 and US Letter is 612 x 792,
        // matching the German and English rows.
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
        // findExecutable searches the PATH. When either tool is missing the test fails instead of
        // skipping, so a run without them cannot pass.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
        if (pdftotext.isEmpty() || pdfinfo.isEmpty())
            QFAIL("pdftotext and pdfinfo (poppler-utils) are needed: scripts/install-deps installs them");
        useLanguage(language);
        QLocale::setDefault(locale);
        // The temporary folder and the PDF in it are removed when the test returns.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quote.pdf"));
        const auto document = BuildComparisonDocument(Consignment(), Offers(), QDate(2025, 3, 14));
        QString error;
        QVERIFY2(WritePdf(*document, file, error), qPrintable(error));

        QProcess text;
        // -layout keeps each table row on one output line, and "-" sends the text to standard
        // output, which is read below.
        text.start(pdftotext, {QStringLiteral("-layout"), file, QStringLiteral("-")});
        // waitForFinished returns false both on the 30-second timeout and when the program could
        // not start.
        QVERIFY(text.waitForFinished(30000));
        // the PDF may join "ff" into one ligature glyph; compare the letters
        const QString read =
            QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        QVERIFY2(InOrder(read, expected), qPrintable(read));
        QProcess info;
        info.start(pdfinfo, {file});
        QVERIFY(info.waitForFinished(30000));
        // The paper size is looked up in pdfinfo's output, where it appears as width x height in
        // points.
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(paper));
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
        // A path inside folders that do not exist must fail, fill in the error text and leave no
        // file at that path.
        QVERIFY(!WritePdf(*document, missingFolder, error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(missingFolder));

        const QString file = dir.filePath(QStringLiteral("quote.pdf"));
        // An existing file holding "old" is overwritten. The re-read starts with "%PDF" rather
        // than "old", so the new content replaced the file from its first byte.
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
