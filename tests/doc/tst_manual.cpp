// The user manuals: the PDFs the build puts beside the program, what the manuals say
// about the program, and tarvio-manual, which turns them into PDFs.

#include "calc/calculation.h"
#include "foundation/numbers.h"
#include "foundation/uitexts.h"
#include "ratedb/connection.h"
#include "shell/windowsize.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace tarvio;

namespace {

QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString ReadText(const QString &path)
{
    return QString::fromUtf8(ReadBytes(path));
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Page objects; "/Type /Pages" (the page tree) is not one of them.
int CountPageObjects(const QByteArray &pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"));
    int n = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++n;
    return n;
}

// The page count the page tree declares.
int DeclaredPageCount(const QByteArray &pdf)
{
    static const QRegularExpression pages(QStringLiteral("/Type\\s*/Pages\\b[^>]*?/Count\\s+(\\d+)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const auto m = pages.match(QString::fromLatin1(pdf));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Image objects: the pictures a PDF shows.
int CountImageObjects(const QByteArray &pdf)
{
    return int(pdf.count("/Subtype /Image"));
}

// The pictures a manual source shows: `![what](name.png)`.
QStringList PictureNames(const QString &markdown)
{
    static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\(([^)]+)\\)"));
    QStringList names;
    for (auto it = picture.globalMatch(markdown); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// The title entry of a PDF's document information: the text as UTF-16 with a
// byte-order mark, inside parentheses.
QByteArray PdfTitleEntry(const QString &title)
{
    QByteArray bytes("/Title (\xFE\xFF", 10);
    for (const QChar c : title) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    bytes.append(')');
    return bytes;
}

// A complete PDF: the header at the start and the end-of-file marker at the end.
void VerifyCompletePdf(const QByteArray &pdf)
{
    QVERIFY2(pdf.startsWith("%PDF-"), pdf.left(16).constData());
    QVERIFY2(pdf.trimmed().endsWith("%%EOF"), pdf.right(16).constData());
}

// The texts of a language source: "number=text" lines.
QMap<int, QString> ReadLanguageFile(const QString &path)
{
    QMap<int, QString> texts;
    static const QRegularExpression line(QStringLiteral("^(\\d+)=(.*)$"));
    for (const QString &l : ReadText(path).split(QLatin1Char('\n'))) {
        const auto m = line.match(l.trimmed());
        if (m.hasMatch())
            texts.insert(m.captured(1).toInt(), m.captured(2));
    }
    return texts;
}

// What the program shows for a text in that language: the translation, or the built-in
// default where the language leaves the text empty; a menu's without the mark of its key.
QString Caption(const QMap<int, QString> &language, int index)
{
    const QString text = language.value(index);
    if (text.isEmpty())
        return DefaultText(index);
    return IsMenuText(index) ? StripMnemonic(text) : text;
}

// The cells of every Markdown table row, trimmed and without bold or italic marks;
// separator rows are left out.
QList<QStringList> TableRows(const QString &markdown)
{
    QList<QStringList> rows;
    static const QRegularExpression separator(QStringLiteral("^\\|[\\s:|-]+\\|$"));
    for (QString line : markdown.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (!line.startsWith(QLatin1Char('|')) || separator.match(line).hasMatch())
            continue;
        QStringList cells = line.mid(1, line.size() - 2).split(QLatin1Char('|'));
        for (QString &cell : cells)
            cell = cell.remove(QStringLiteral("**")).trimmed();
        rows << cells;
    }
    return rows;
}

struct ToolRun {
    int code = -1;
    QString err;
};

ToolRun RunTool(const QStringList &args)
{
    QProcess p;
    p.start(test::BinaryPath(QStringLiteral("bin/tarvio-manual")), args);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

// The tool's arguments with IN and OUT standing for the two paths and OUTDIR for the
// folder they lie in.
QStringList ToolArguments(QStringList args, const QString &in, const QString &out, const QString &dir)
{
    for (QString &a : args) {
        if (a == QLatin1String("IN"))
            a = in;
        else if (a == QLatin1String("OUT"))
            a = out;
        else
            a.replace(QLatin1String("OUTDIR"), dir);
    }
    return args;
}

QStringList FolderContents(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

const QByteArray ShortMarkdown = "# Fixture Heading\n\nOne paragraph with **bold** text and a table:\n\n"
                                 "| Weight | Price |\n|---|---:|\n| 0.50 | 4.90 |\n";

// Enough text for several A4 pages.
QByteArray LongMarkdown()
{
    QByteArray md = "# Long Fixture\n\n";
    for (int section = 1; section <= 12; ++section) {
        md += "## Section " + QByteArray::number(section) + "\n\n";
        for (int p = 0; p < 4; ++p)
            md += QByteArray("Carriers, tariffs and zones with their prices and fees, written out at length so that "
                             "the paragraph takes several lines on the page. ")
                      .repeated(3)
                + "\n\n";
        md += "| Key | Action |\n|---|---|\n| Insert | new |\n| Delete | delete |\n\n";
    }
    return md;
}

} // namespace

class TestManual : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- The PDFs the build writes beside the program ---------------------------------

    void builtPdf_isCompleteWithSeveralPages_data()
    {
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QString>("title");
        QTest::newRow("English") << QStringLiteral("bin/doc/pdf/Tarvio-Manual-en.pdf")
                                 << QStringLiteral("Tarvio - User Manual");
        QTest::newRow("German") << QStringLiteral("bin/doc/pdf/Handbuch-de.pdf")
                                << QStringLiteral("Tarvio - Benutzerhandbuch");
        QTest::newRow("French") << QStringLiteral("bin/doc/pdf/Manuel-fr.pdf")
                                << QStringLiteral("Tarvio - Manuel d'utilisation");
    }

    void builtPdf_isCompleteWithSeveralPages()
    {
        QFETCH(QString, pdf);
        QFETCH(QString, title);
        const QString path = test::BinaryPath(pdf);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        const QByteArray bytes = ReadBytes(path);
        VerifyCompletePdf(bytes);
        const int pages = CountPageObjects(bytes);
        QVERIFY2(pages > 1, qPrintable(QStringLiteral("%1 page(s)").arg(pages)));
        QCOMPARE(DeclaredPageCount(bytes), pages);
        QVERIFY(bytes.contains(PdfTitleEntry(title)));
    }

    // Each manual shows the program's windows, taken in its own language; a picture
    // the build could not take or the renderer could not read fails the build, and one
    // left out of the PDF fails here.
    void builtPdf_showsTheWindowsInItsLanguage_data()
    {
        QTest::addColumn<QString>("manual");
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QString>("pictures");
        QTest::newRow("English") << QStringLiteral("doc/manual/manual_en.md")
                                 << QStringLiteral("bin/doc/pdf/Tarvio-Manual-en.pdf")
                                 << QStringLiteral("doc/pictures/en_US");
        QTest::newRow("German") << QStringLiteral("doc/manual/handbuch_de.md")
                                << QStringLiteral("bin/doc/pdf/Handbuch-de.pdf")
                                << QStringLiteral("doc/pictures/de_DE");
        QTest::newRow("French") << QStringLiteral("doc/manual/manuel_fr.md")
                                << QStringLiteral("bin/doc/pdf/Manuel-fr.pdf")
                                << QStringLiteral("doc/pictures/fr_FR");
    }

    void builtPdf_showsTheWindowsInItsLanguage()
    {
        QFETCH(QString, manual);
        QFETCH(QString, pdf);
        QFETCH(QString, pictures);
        const QStringList names = PictureNames(ReadText(test::SourcePath(manual)));
        QVERIFY2(names.size() >= 6, qPrintable(names.join(QStringLiteral(", "))));
        for (const QString &name : names) {
            const QString path = test::BinaryPath(pictures + QLatin1Char('/') + name);
            QVERIFY2(QFile::exists(path), qPrintable(path));
        }
        QCOMPARE(CountImageObjects(ReadBytes(test::BinaryPath(pdf))), int(names.size()));
    }

    // The pictures of the main window show it at least as large as it starts on a screen
    // with room for it, in every language, so no label in them is cut. Their resolution
    // says how large the window was: they are drawn at a multiple of 96 dots per inch.
    void builtPictures_showTheWindowAtItsStartingSize_data()
    {
        QTest::addColumn<QString>("picture");
        for (const char *language : {"en_US", "de_DE", "fr_FR"})
            for (const char *name : {"calculation", "results", "tariffs"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(language), QLatin1String(name))))
                    << QStringLiteral("doc/pictures/%1/%2.png").arg(QLatin1String(language), QLatin1String(name));
    }
    void builtPictures_showTheWindowAtItsStartingSize()
    {
        QFETCH(QString, picture);
        const QImage image(test::BinaryPath(picture));
        QVERIFY2(!image.isNull(), qPrintable(picture));
        const double scale = image.dotsPerMeterX() * 0.0254 / 96.0;
        QVERIFY2(scale >= 1.0, qPrintable(QString::number(scale)));
        const QSize window(qRound(image.width() / scale), qRound(image.height() / scale));
        QVERIFY2(window.width() >= MainWindowPreferredSize.width()
                     && window.height() >= MainWindowPreferredSize.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(window.width()).arg(window.height())));
    }

    // ---- What the manuals say ---------------------------------------------------------

    // Menus, pages, buttons, fields and messages are named in each manual exactly as the
    // program shows them in that language; a caption changed in the language source
    // without the manual (or the other way round) shows up here.
    void manual_namesTheProgramsCaptions_data()
    {
        QTest::addColumn<QString>("manual");
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("doc/manual/manual_en.md") << QStringLiteral("data/lang/en_US.txt");
        QTest::newRow("German") << QStringLiteral("doc/manual/handbuch_de.md") << QStringLiteral("data/lang/de_DE.txt");
        QTest::newRow("French") << QStringLiteral("doc/manual/manuel_fr.md") << QStringLiteral("data/lang/fr_FR.txt");
    }

    void manual_namesTheProgramsCaptions()
    {
        QFETCH(QString, manual);
        QFETCH(QString, language);
        const QString text = ReadText(test::SourcePath(manual));
        const QMap<int, QString> texts = ReadLanguageFile(test::SourcePath(language));
        QVERIFY(!text.isEmpty());
        QVERIFY(texts.size() > 100);

        // The texts the manuals refer to; the templates are filled as the example
        // databases' units and the manuals' placeholder for a file name fill them.
        QList<int> indices;
        for (int i = 1; i <= 17; ++i)
            indices << i;
        indices << 21 << 22 << 23 << 24 << 25 << 26 << 27;
        for (int i = 29; i <= 38; ++i)
            indices << i;
        indices << 42;
        for (int i = 46; i <= 86; ++i)
            indices << i;
        indices << 93 << 94 << 95 << 96 << 101 << 103 << 104 << 105 << 106 << 107 << 108;
        // The message about a backup copy that could not be written, and its reason.
        indices << 140 << 141;
        const QMap<int, QString> fill{{21, QStringLiteral("kg")},
                                      {22, QStringLiteral("€")},
                                      {108, QStringLiteral("…")},
                                      {140, QStringLiteral("…")}};

        QStringList missing;
        for (int index : indices) {
            const QString caption = FillTemplate(Caption(texts, index), fill.value(index));
            if (!text.contains(caption))
                missing << QStringLiteral("%1 \"%2\"").arg(index).arg(caption);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    // The five pages are named in the manual's own language only.
    void manual_namesNoPageInTheOtherLanguage_data()
    {
        QTest::addColumn<QString>("manual");
        QTest::addColumn<QString>("otherLanguage");
        QTest::newRow("English") << QStringLiteral("doc/manual/manual_en.md") << QStringLiteral("data/lang/de_DE.txt");
        QTest::newRow("German") << QStringLiteral("doc/manual/handbuch_de.md") << QStringLiteral("data/lang/en_US.txt");
        QTest::newRow("French, not German") << QStringLiteral("doc/manual/manuel_fr.md")
                                            << QStringLiteral("data/lang/de_DE.txt");
        QTest::newRow("French, not English") << QStringLiteral("doc/manual/manuel_fr.md")
                                             << QStringLiteral("data/lang/en_US.txt");
    }

    void manual_namesNoPageInTheOtherLanguage()
    {
        QFETCH(QString, manual);
        QFETCH(QString, otherLanguage);
        const QString text = ReadText(test::SourcePath(manual));
        const QMap<int, QString> other = ReadLanguageFile(test::SourcePath(otherLanguage));
        for (int index : {12, 23, 24, 25, 26}) {
            const QString foreign = Caption(other, index);
            QVERIFY2(!text.contains(foreign), qPrintable(foreign));
        }
    }

    // The facts a clerk looks up: file names, the CSV format, the language switches and
    // the keys, in each manual.
    void manual_statesTheFixedNames_data()
    {
        QTest::addColumn<QString>("manual");
        QTest::addColumn<QStringList>("facts");
        const QStringList common{QStringLiteral("example.dbx"),  QStringLiteral("beispiel.dbx"),
                                 QStringLiteral("settings.cfg"), QStringLiteral("`Gewicht;Preis;`"),
                                 QStringLiteral("CR LF"),        QStringLiteral("`-Len_US`"),
                                 QStringLiteral("`-Lde_DE`"),    QStringLiteral("`-Lfr_FR`"),
                                 QStringLiteral("`L*B*H/5000`"), QStringLiteral("doc/pdf"),
                                 QStringLiteral("Tarvio-Manual-en.pdf"), QStringLiteral("Handbuch-de.pdf"),
                                 QStringLiteral("Manuel-fr.pdf"),
                                 QStringLiteral("| F5 |"),       QStringLiteral("| F1 |"),
                                 QStringLiteral("Tarvio/Backups"), QStringLiteral("`tarvio-db check"),
                                 QStringLiteral("`tarvio-db upgrade"), QStringLiteral("`tarvio-db new"),
                                 QStringLiteral("-before-upgrade-")};
        QTest::newRow("English") << QStringLiteral("doc/manual/manual_en.md")
                                 << common + QStringList{QStringLiteral("| Ctrl+O |"), QStringLiteral("| Ctrl+Q |"),
                                                         QStringLiteral("| Insert |"), QStringLiteral("| Delete |"),
                                                         QStringLiteral("| Enter |")};
        QTest::newRow("German") << QStringLiteral("doc/manual/handbuch_de.md")
                                << common + QStringList{QStringLiteral("| Strg+O |"), QStringLiteral("| Strg+Q |"),
                                                        QStringLiteral("| Einfg |"), QStringLiteral("| Entf |"),
                                                        QStringLiteral("| Eingabe |")};
        QTest::newRow("French") << QStringLiteral("doc/manual/manuel_fr.md")
                                << common + QStringList{QStringLiteral("| Ctrl+O |"), QStringLiteral("| Ctrl+Q |"),
                                                        QStringLiteral("| Inser |"), QStringLiteral("| Suppr |"),
                                                        QStringLiteral("| Entrée |")};
    }

    void manual_statesTheFixedNames()
    {
        QFETCH(QString, manual);
        QFETCH(QStringList, facts);
        const QString text = ReadText(test::SourcePath(manual));
        QStringList missing;
        for (const QString &fact : facts)
            if (!text.contains(fact))
                missing << fact;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    // The worked example of the manual, priced by the program itself: the carton of
    // 60 x 40 x 40 cm and 8 kg, goods value 500, formula L*B*H/5000, three price steps
    // and a fee of each kind at each level. The manual's fee table and its cost report
    // must show what the calculation gives, figure for figure.
    void manual_workedExampleMatchesTheCalculation_data()
    {
        QTest::addColumn<QString>("manual");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("feeNames"); // zone, tariff, carrier, carrier
        QTest::newRow("English") << QStringLiteral("doc/manual/manual_en.md") << QStringLiteral("data/lang/en_US.txt")
                                 << QLocale(QLocale::English, QLocale::UnitedStates)
                                 << QStringList{QStringLiteral("Customs"), QStringLiteral("Insurance"),
                                                QStringLiteral("Energy surcharge"), QStringLiteral("Fuel surcharge")};
        QTest::newRow("German") << QStringLiteral("doc/manual/handbuch_de.md") << QStringLiteral("data/lang/de_DE.txt")
                                << QLocale(QLocale::German, QLocale::Germany)
                                << QStringList{QStringLiteral("Zoll"), QStringLiteral("Versicherung"),
                                               QStringLiteral("Energiezuschlag"), QStringLiteral("Treibstoffzuschlag")};
        QTest::newRow("French") << QStringLiteral("doc/manual/manuel_fr.md") << QStringLiteral("data/lang/fr_FR.txt")
                                << QLocale(QLocale::French, QLocale::France)
                                << QStringList{QStringLiteral("Douane"), QStringLiteral("Assurance"),
                                               QStringLiteral("Surcharge énergie"),
                                               QStringLiteral("Surcharge carburant")};
    }

    void manual_workedExampleMatchesTheCalculation()
    {
        QFETCH(QString, manual);
        QFETCH(QString, language);
        QFETCH(QLocale, locale);
        QFETCH(QStringList, feeNames);
        QLocale::setDefault(locale);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString sql = QStringLiteral(
            "INSERT INTO dbx_spedition (id, name) VALUES (1, 'Carrier');"
            "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (1, 1, 'Tariff', 'L*B*H/5000');"
            "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Zone');"
            "INSERT INTO dbx_country (id, name) VALUES (1, 'Country');"
            "INSERT INTO dbx_zone_has_country (zone_id, country_id) VALUES (1, 1);"
            "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 10, 14.50), (1, 20, 20.00), (1, 31.5, 26.00);"
            "INSERT INTO dbx_zone_has_fee (zone_id, name, amount, unit, basis, sort) VALUES (1, '%1', 3.00, 0, 2, 1);"
            "INSERT INTO dbx_tarif_has_fee (tarif_id, name, amount, unit, basis, sort) VALUES (1, '%2', 1.00, 1, 1, 1);"
            "INSERT INTO dbx_spedition_has_fee (spedition_id, name, amount, unit, basis, sort) VALUES"
            " (1, '%3', 5.00, 1, 0, 1), (1, '%4', 10.00, 1, 2, 2);")
                                .arg(feeNames.at(0), feeNames.at(1), feeNames.at(2), feeNames.at(3));
        TConnection db;
        db.open(test::CreateRateDatabase(dir, sql));

        TShipment shipment;
        shipment.CountryID = 1;
        shipment.Warenwert = ToFixed4(500.0);
        shipment.Rows[0] = {QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("40"), QStringLiteral("40"),
                            QStringLiteral("8")};
        std::vector<TOffer> offers;
        QVERIFY(CalculateShipping(db, shipment, offers, locale));
        QCOMPARE(offers.size(), size_t(1));
        const TOfferData &offer = *offers.front().Data;
        QCOMPARE(offer.fFees.size(), size_t(1 + feeNames.size()));

        const QString text = ReadText(test::SourcePath(manual));
        const QList<QStringList> rows = TableRows(text);
        const QMap<int, QString> texts = ReadLanguageFile(test::SourcePath(language));
        const auto amount = [&locale](double v) { return FormatAmount(v, locale); };

        // The weights of the report, with the database's weight unit.
        for (double weight : {offer.fRealWeight, offer.fVolumeWeight, offer.ChargeableWeight()}) {
            const QString shown = amount(weight) + QStringLiteral(" kg");
            QVERIFY2(text.contains(shown), qPrintable(shown));
        }

        // The cost report's breakdown: one row per line, then the total. The list-price
        // line is named by the manual's language, as the report shows it there.
        QStringList lineNames{Caption(texts, 59)};
        for (size_t i = 1; i < offer.fFees.size(); ++i)
            lineNames << offer.fFees[i].fName;
        for (size_t i = 0; i < offer.fFees.size(); ++i) {
            const QStringList row{lineNames.at(int(i)), amount(offer.fFees[i].fValue)};
            QVERIFY2(rows.contains(row), qPrintable(row.join(QStringLiteral(" | "))));
        }
        const QStringList total{Caption(texts, 103), amount(offer.fTotal)};
        QVERIFY2(rows.contains(total), qPrintable(total.join(QStringLiteral(" | "))));

        // The fee table: each fee adds the calculated amount and leaves the calculated
        // running total.
        double running = offer.fFees.front().fValue;
        for (size_t i = 1; i < offer.fFees.size(); ++i) {
            running += offer.fFees[i].fValue;
            const bool found = std::any_of(rows.cbegin(), rows.cend(), [&](const QStringList &row) {
                return row.size() == 5 && row.at(1) == lineNames.at(int(i))
                    && row.at(3) == amount(offer.fFees[i].fValue) && row.at(4) == amount(running);
            });
            QVERIFY2(found, qPrintable(lineNames.at(int(i))));
        }
        QCOMPARE(amount(running), amount(offer.fTotal));
    }

    // ---- tarvio-manual ----------------------------------------------------------------

    void tool_writesACompletePdf_data()
    {
        QTest::addColumn<QByteArray>("markdown");
        QTest::addColumn<QStringList>("args"); // IN and OUT stand for the two paths
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("severalPages");
        const QStringList inOut{QStringLiteral("IN"), QStringLiteral("OUT")};
        const QStringList given{QStringLiteral("--title"), QStringLiteral("Given Title")};
        QTest::newRow("title from the first heading") << ShortMarkdown << inOut << QStringLiteral("Fixture Heading")
                                                      << false;
        QTest::newRow("title given") << ShortMarkdown << inOut + given << QStringLiteral("Given Title") << false;
        QTest::newRow("title given first") << ShortMarkdown << given + inOut << QStringLiteral("Given Title") << false;
        QTest::newRow("long text") << LongMarkdown() << inOut << QStringLiteral("Long Fixture") << true;
    }

    void tool_writesACompletePdf()
    {
        QFETCH(QByteArray, markdown);
        QFETCH(QStringList, args);
        QFETCH(QString, title);
        QFETCH(bool, severalPages);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString in = dir.filePath(QStringLiteral("in.md"));
        const QString out = dir.filePath(QStringLiteral("out.pdf"));
        QVERIFY(WriteBytes(in, markdown));
        // An earlier file of that name is replaced.
        QVERIFY(WriteBytes(out, "an old file"));

        const ToolRun run = RunTool(ToolArguments(args, in, out, dir.path()));
        QVERIFY2(run.code == 0, qPrintable(run.err));

        const QByteArray pdf = ReadBytes(out);
        VerifyCompletePdf(pdf);
        const int pages = CountPageObjects(pdf);
        QCOMPARE(DeclaredPageCount(pdf), pages);
        if (severalPages)
            QVERIFY2(pages > 1, qPrintable(QString::number(pages)));
        else
            QCOMPARE(pages, 1);
        QVERIFY(pdf.contains(PdfTitleEntry(title)));
        // Nothing but the input and the finished file: no temporary file is left over.
        QCOMPARE(FolderContents(dir.path()), (QStringList{QStringLiteral("in.md"), QStringLiteral("out.pdf")}));
    }

    // Every failure ends with a non-zero status and a message, writes no output file,
    // leaves an existing one as it was, and leaves no temporary file behind.
    void tool_failsCleanly_data()
    {
        QTest::addColumn<QString>("input");  // "ok", "missing", "folder", "empty", "latin1"
        QTest::addColumn<QStringList>("args"); // IN and OUT stand for the two paths
        QTest::addColumn<bool>("outputExists");
        QTest::addColumn<int>("code");

        const QStringList inOut{QStringLiteral("IN"), QStringLiteral("OUT")};
        QTest::newRow("missing input") << QStringLiteral("missing") << inOut << false << 1;
        QTest::newRow("missing input, old output kept") << QStringLiteral("missing") << inOut << true << 1;
        QTest::newRow("input is a folder") << QStringLiteral("folder") << inOut << false << 1;
        QTest::newRow("empty input") << QStringLiteral("empty") << inOut << true << 1;
        QTest::newRow("input not UTF-8") << QStringLiteral("latin1") << inOut << false << 1;
        QTest::newRow("output folder missing")
            << QStringLiteral("ok") << QStringList{QStringLiteral("IN"), QStringLiteral("OUTDIR/no/such/out.pdf")}
            << false << 1;
        QTest::newRow("no arguments") << QStringLiteral("ok") << QStringList{} << false << 2;
        QTest::newRow("input only") << QStringLiteral("ok") << QStringList{QStringLiteral("IN")} << false << 2;
        QTest::newRow("three files") << QStringLiteral("ok") << inOut + QStringList{QStringLiteral("IN")} << true << 2;
        QTest::newRow("title without value") << QStringLiteral("ok") << inOut + QStringList{QStringLiteral("--title")}
                                             << false << 2;
        QTest::newRow("title twice") << QStringLiteral("ok")
                                     << inOut + QStringList{QStringLiteral("--title"), QStringLiteral("A"),
                                                            QStringLiteral("--title"), QStringLiteral("B")}
                                     << true << 2;
        QTest::newRow("unknown option") << QStringLiteral("ok") << inOut + QStringList{QStringLiteral("--landscape")}
                                        << false << 2;
        QTest::newRow("picture missing") << QStringLiteral("picture") << inOut << false << 1;
        QTest::newRow("picture missing, old output kept") << QStringLiteral("picture") << inOut << true << 1;
        QTest::newRow("pictures without value")
            << QStringLiteral("ok") << inOut + QStringList{QStringLiteral("--pictures")} << false << 2;
    }

    void tool_failsCleanly()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, args);
        QFETCH(bool, outputExists);
        QFETCH(int, code);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString in = dir.filePath(QStringLiteral("in.md"));
        const QString out = dir.filePath(QStringLiteral("out.pdf"));
        if (input == QLatin1String("ok"))
            QVERIFY(WriteBytes(in, ShortMarkdown));
        else if (input == QLatin1String("empty"))
            QVERIFY(WriteBytes(in, " \n\n\t\n"));
        else if (input == QLatin1String("latin1"))
            QVERIFY(WriteBytes(in, "# Geb\xfchren\n\nPreis f\xfcr 5 kg\n"));
        else if (input == QLatin1String("picture"))
            QVERIFY(WriteBytes(in, "# Pictures\n\n![a window](no-such-window.png)\n"));
        else if (input == QLatin1String("folder"))
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("in.md")));
        const QByteArray old = "an old file that must survive";
        if (outputExists)
            QVERIFY(WriteBytes(out, old));
        const QStringList before = FolderContents(dir.path());

        const ToolRun run = RunTool(ToolArguments(args, in, out, dir.path()));
        QCOMPARE(run.code, code);
        QVERIFY(run.err.contains(QLatin1String("tarvio-manual")));
        if (outputExists)
            QCOMPARE(ReadBytes(out), old);
        else
            QVERIFY(!QFile::exists(out));
        QCOMPARE(FolderContents(dir.path()), before);
    }
};

QTEST_GUILESS_MAIN(TestManual)
#include "tst_manual.moc"
