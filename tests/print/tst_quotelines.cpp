// The printed quote lists exactly the package lines its price was calculated with, in
// every language, and names a line that was left out as skipped: the page, the window
// and the command line all take the lines from the one calculation result.

#include "calc/calculation.h"
#include "calc/quotedata.h"
#include "foundation/globals.h"
#include "foundation/languagemanager.h"
#include "print/quotedocument.h"
#include "ratedb/connection.h"
#include "tests/support/testdb.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>
#include <QtTest>

#include <memory>

using namespace tarvio;

namespace {

const QLocale German(QLocale::German, QLocale::Germany);
const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale French(QLocale::French, QLocale::France);

// One zone serving country 1, priced by the real weight.
const QString Sql = QStringLiteral("INSERT INTO dbx_spedition (id, name) VALUES (1, 'Alpha');"
                                   "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (1, 1, 'T', '0');"
                                   "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z');"
                                   "INSERT INTO dbx_country (id, name) VALUES (1, 'Land');"
                                   "INSERT INTO dbx_zone_has_country VALUES (1, 1);"
                                   "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 100, 50);");

// A row of the package table as pdftotext lays it out: the cells apart by blanks. With
// `wholeLine` false the cells need only begin a line.
QRegularExpression TableRow(const QStringList &cells, bool wholeLine = true)
{
    QStringList escaped;
    for (const QString &cell : cells)
        escaped << QRegularExpression::escape(cell);
    return QRegularExpression(QStringLiteral("(^|\\n)\\s*") + escaped.join(QStringLiteral("\\s+")) +
                              (wholeLine ? QStringLiteral("\\s*(\\n|$)") : QStringLiteral("\\s")));
}

} // namespace

class TestQuoteLines : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;
    std::unique_ptr<TLanguageManager> fLanguages;

    void useLanguage(const QString &name)
    {
        fLanguages = std::make_unique<TLanguageManager>();
        LanguageManager = fLanguages.get();
        QVERIFY(fLanguages->LoadFromFileSystem(test::BinaryPath(QStringLiteral("bin/Tarvio.lng")), QString()));
        fLanguages->SetActiveLanguageName(name);
        QCOMPARE(fLanguages->ActiveLanguageName(), name);
    }

private Q_SLOTS:
    void cleanup()
    {
        fLanguages.reset();
        LanguageManager = nullptr;
        QLocale::setDefault(QLocale::c());
    }

    // Line 2 cannot be used: a dot where German and French read a comma, an empty
    // weight in English. The page shows line 1 and the real weight of line 1 alone,
    // and says that line 2 was skipped and why.
    void pdf_listsThePricedLinesAndNamesTheSkippedOne_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("priced");
        QTest::addColumn<QStringList>("skipped");
        // the cells as the page prints them: measures and weights with two decimals
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("skippedPrinted");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("German") << "de_DE" << German << QStringList{"2", "40", "30", "20", "5,5"}
                                << QStringList{"1", "30", "20", "10", "2.5"}
                                << QStringList{"2", "40,00", "30,00", "20,00", "5,50"}
                                << QStringList{"1", "30,00", "20,00", "10,00"}
                                << QStringList{"11,00 kg", "1 von 2 Packstückzeilen berechnet",
                                               "Zeile 2 übersprungen: Gewicht „2.5“ ist keine Zahl"};
        QTest::newRow("English") << "en_US" << English << QStringList{"2", "40", "30", "20", "5.5"}
                                 << QStringList{"1", "30", "20", "10", ""}
                                 << QStringList{"2", "40.00", "30.00", "20.00", "5.50"}
                                 << QStringList{"1", "30.00", "20.00", "10.00"}
                                 << QStringList{"11.00 kg", "1 of 2 package lines used",
                                                "line 2 skipped: weight is empty"};
        QTest::newRow("French") << "fr_FR" << French << QStringList{"2", "40", "30", "20", "5,5"}
                                << QStringList{"1", "30", "20", "10", "2.5"}
                                << QStringList{"2", "40,00", "30,00", "20,00", "5,50"}
                                << QStringList{"1", "30,00", "20,00", "10,00"}
                                << QStringList{"11,00 kg", "Lignes de colis utilisées : 1 sur 2",
                                               "ligne 2 ignorée : poids « 2.5 » n'est pas un nombre"};
    }
    void pdf_listsThePricedLinesAndNamesTheSkippedOne()
    {
        QFETCH(QString, language);
        QFETCH(QLocale, locale);
        QFETCH(QStringList, priced);
        QFETCH(QStringList, skipped);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, skippedPrinted);
        QFETCH(QStringList, expected);
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QFAIL("pdftotext (poppler-utils) is needed: scripts/install-deps installs them");
        useLanguage(language);
        QLocale::setDefault(locale);

        TConnection db;
        db.open(test::CreateRateDatabase(fDir, Sql));
        TShipment shipment;
        shipment.CountryID = 1;
        for (int c = 0; c < PackageColumnCount; ++c) {
            shipment.Rows[0][size_t(c)] = priced[c];
            shipment.Rows[1][size_t(c)] = skipped[c];
        }
        TCalcResult result;
        QVERIFY(CalculateShipping(db, shipment, result, locale));
        QCOMPARE(result.fOffers.size(), size_t(1));
        const TQuoteConsignment consignment = MakeQuoteConsignment(shipment, QStringLiteral("Land"), result);
        std::vector<TQuoteListRow> rows{{QStringLiteral("Alpha"), QStringLiteral("T"), QStringLiteral("Z"), QString(),
                                         result.fOffers[0].Data->fTotal}};

        // the comparison and the page of the offer share the consignment
        TQuoteOffer offer;
        offer.fSpedition = QStringLiteral("Alpha");
        offer.fRealWeight = result.fOffers[0].Data->fRealWeight;
        offer.fFees = result.fOffers[0].Data->fFees;
        offer.fTotal = result.fOffers[0].Data->fTotal;
        const std::unique_ptr<QTextDocument> documents[] = {BuildComparisonDocument(consignment, rows, QDate(2025, 3, 14)),
                                                            BuildOfferDocument(consignment, offer, QDate(2025, 3, 14))};
        for (const auto &document : documents) {
            checkPdf(*document, pdftotext, printed, skipped, skippedPrinted, expected);
            if (QTest::currentTestFailed())
                return;
        }
    }

private:
    void checkPdf(const QTextDocument &document, const QString &pdftotext, const QStringList &priced,
                  const QStringList &skipped, const QStringList &skippedPrinted, const QStringList &expected)
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quote.pdf"));
        QString error;
        QVERIFY2(WritePdf(document, file, error), qPrintable(error));
        QProcess text;
        text.start(pdftotext, {QStringLiteral("-layout"), file, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        // compare letters, not the no-break spaces French puts around its signs
        QString read = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        read.replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');

        QVERIFY2(read.contains(TableRow(priced)), qPrintable(read));
        QStringList skippedCells = skipped;
        skippedCells.removeAll(QString());
        QVERIFY2(!read.contains(TableRow(skippedCells)), qPrintable(read));
        QVERIFY2(!read.contains(TableRow(skippedPrinted, false)), qPrintable(read));
        for (const QString &part : expected)
            QVERIFY2(read.contains(part), qPrintable(part + QStringLiteral(" missing in:\n") + read));
    }
};

QTEST_MAIN(TestQuoteLines)
#include "tst_quotelines.moc"
