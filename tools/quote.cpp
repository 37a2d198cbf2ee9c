// tarvio-quote: the cost calculation without a window, for scripts and shops.
//
//   tarvio-quote --db FILE (--country NAME | --country-id ID) [--goods-value X]
//                --package COUNT,L,W,H,WEIGHT [--package ...] [--json]
//                [--pdf FILE] [--language NAME] [--not-offered]
//
// Numbers on the command line always use '.' as decimal separator, whatever the
// machine's locale, so that a script gives the same answer everywhere. Tariff formulas,
// however, are read as the window reads them, in the user's locale, so that a formula
// written with a decimal comma prices the same here as on screen. The database is
// opened read-only: a quote changes no file but the PDF it is asked to write.
//
// The texts of the output (the list-price line of --json, the page of --pdf) are in the
// language of --language, else in the one the window would take for the user's locale,
// else in English, all read from Tarvio.lng beside the program.
//
// --not-offered adds, after the offers and an empty line, every zone that serves the
// country but gave no offer and every package line the calculation left out, one per
// line, with the reason in the output's language; with --json the output becomes an
// object holding the offers, "not_offered" and "skipped_lines", each reason also as a
// fixed English keyword. A line left out is always named on standard error.
//
// --pdf writes the comparison page the window prints, drawn by the same code, in that
// language and the user's number format. It needs no display: without a platform of
// its own the program draws offscreen.
//
// Exit status: 0 success (also without offers), 2 usage error, 3 unknown or ambiguous
// country, 4 database error, 5 the PDF could not be written.

#include "calc/calculation.h"
#include "calc/quotejson.h"
#include "calc/quotedata.h"
#include "calc/quotedocument.h"
#include "foundation/globals.h"
#include "foundation/languagemanager.h"
#include "foundation/numbers.h"
#include "ratedb/sql.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <memory>

using namespace tarvio;

namespace {

enum ExitCode { ExitOk = 0, ExitUsage = 2, ExitCountry = 3, ExitDatabase = 4, ExitPdf = 5 };

const char *Usage = "usage: tarvio-quote --db FILE (--country NAME | --country-id ID) [--goods-value X] "
                    "--package COUNT,L,W,H,WEIGHT [--package ...] [--json] [--pdf FILE] [--language NAME] "
                    "[--not-offered]";

struct UsageError {
    QString message; // empty: --help
};

// The goods-value field of the window takes no more than this.
constexpr double GoodsValueMaximum = 999999999.9999;

struct Options {
    QString db;
    QString country;
    std::optional<qint32> countryId;
    double goodsValue = 0.0;
    QList<TPackageRow> packages;
    bool json = false;
    QString pdf;
    QString language;
    bool notOffered = false;
};

double CommandLineNumber(const QString &text, const QString &what)
{
    const auto v = ParseNumber(text, QLocale::c());
    if (!v)
        throw UsageError{QStringLiteral("%1 is not a number: %2").arg(what, text)};
    return *v;
}

Options ParseArguments(const QStringList &args)
{
    Options o;
    bool haveCountry = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("%1 needs a value").arg(a)};
            return args[++i];
        };
        if (a == QLatin1String("--db")) {
            o.db = value();
        } else if (a == QLatin1String("--country") || a == QLatin1String("--country-id")) {
            if (haveCountry)
                throw UsageError{QStringLiteral("give the country only once")};
            haveCountry = true;
            const QString v = value();
            if (a == QLatin1String("--country")) {
                o.country = v;
            } else {
                bool ok = false;
                o.countryId = v.toInt(&ok);
                if (!ok)
                    throw UsageError{QStringLiteral("--country-id is not an integer: %1").arg(v)};
            }
        } else if (a == QLatin1String("--goods-value")) {
            o.goodsValue = CommandLineNumber(value(), QStringLiteral("--goods-value"));
            if (o.goodsValue < 0 || o.goodsValue > GoodsValueMaximum)
                throw UsageError{QStringLiteral("--goods-value must lie between 0 and 999999999.9999")};
        } else if (a == QLatin1String("--package")) {
            const QStringList parts = value().split(u',');
            if (parts.size() != PackageColumnCount)
                throw UsageError{QStringLiteral("--package needs COUNT,L,W,H,WEIGHT")};
            if (o.packages.size() == PackageRowCount)
                throw UsageError{QStringLiteral("at most %1 --package lines").arg(PackageRowCount)};
            // The cells carry the user's decimal separator, as typed into the window.
            const QString decimal = QLocale().decimalPoint();
            TPackageRow row;
            for (int c = 0; c < PackageColumnCount; ++c) {
                CommandLineNumber(parts[c], QStringLiteral("--package value"));
                row[size_t(c)] = parts[c].trimmed().replace(u'.', decimal);
            }
            o.packages.append(row);
        } else if (a == QLatin1String("--json")) {
            o.json = true;
        } else if (a == QLatin1String("--not-offered")) {
            o.notOffered = true;
        } else if (a == QLatin1String("--pdf")) {
            o.pdf = value();
            if (o.pdf.isEmpty())
                throw UsageError{QStringLiteral("--pdf needs a file name")};
        } else if (a == QLatin1String("--language")) {
            o.language = value();
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            throw UsageError{};
        } else {
            throw UsageError{QStringLiteral("unknown argument: %1").arg(a)};
        }
    }
    if (o.db.isEmpty())
        throw UsageError{QStringLiteral("--db is missing")};
    if (!haveCountry)
        throw UsageError{QStringLiteral("--country or --country-id is missing")};
    if (o.packages.isEmpty())
        throw UsageError{QStringLiteral("at least one --package is needed")};
    return o;
}

// The country's name as the database spells it; empty when there is no such country.
QString CountryName(TConnection &db, qint32 id)
{
    TQuery q(db);
    q.setText(FormatSQL(QStringLiteral("SELECT name FROM dbx_country WHERE id = '%d' LIMIT 1"), {id}));
    q.open();
    const QString name = q.eof() ? QString() : q.fieldAsString(QStringLiteral("name"));
    q.close();
    return name;
}

bool WriteComparisonPdf(TConnection &db, const Options &o, const TShipment &shipment, const TCalcResult &result,
                        QString &error)
{
    std::vector<TQuoteListRow> rows;
    for (const TOffer &offer : result.fOffers)
        rows.push_back({offer.SpeditionName, offer.TarifName, offer.ZoneName,
                        ReadZoneLaufzeit(db, offer.Data->fZoneID), offer.Data->fTotal});
    const TQuoteConsignment consignment =
        MakeQuoteConsignment(shipment, CountryName(db, *shipment.CountryID), result);
    const auto document = BuildComparisonDocument(consignment, rows, QDate::currentDate());
    return WritePdf(*document, o.pdf, error);
}

// One field of a text line: a tab or a line break inside a name would shift the
// fields or start a line of its own.
QString TextField(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return text;
}

// The zones without an offer and the lines left out, one per line, after the offers.
void WriteNotOfferedText(QTextStream &out, const TCalcResult &result)
{
    out << '\n';
    for (const TNotOffered &zone : result.fNotOffered)
        out << TextField(zone.SpeditionName) << '\t' << TextField(zone.TarifName) << '\t'
            << TextField(zone.ZoneName) << '\t' << TextField(NotOfferedReasonText(zone)) << '\n';
    for (const TSkippedLine &line : result.fSkipped)
        out << TextField(SkippedLineText(line)) << '\n';
}

QJsonObject NotOfferedJson(const TCalcResult &result)
{
    return QJsonObject{{QStringLiteral("offers"), OffersJson(result)},
                       {QStringLiteral("not_offered"), NotOfferedListJson(result)},
                       {QStringLiteral("skipped_lines"), SkippedLinesJson(result)}};
}

// Every line left out, on standard error, whether or not the output names them.
void WriteSkippedLines(QTextStream &err, const TCalcResult &result)
{
    for (const TSkippedLine &line : result.fSkipped) {
        err << "tarvio-quote: line " << line.fLine << (line.fRealWeightCounted ? ": " : " skipped: ")
            << TextField(SkippedLineReasonText(line)) << '\n';
    }
    err.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Fonts and the page need the GUI library, but only a page is drawn, never a window:
    // no display needed. A quote without a PDF stays a plain console program.
    std::unique_ptr<QCoreApplication> app;
    if (arguments.contains(QStringLiteral("--pdf"))) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);

    Options o;
    try {
        o = ParseArguments(arguments);
    } catch (const UsageError &e) {
        if (e.message.isEmpty()) {
            out << Usage << '\n';
            return ExitOk;
        }
        err << "tarvio-quote: " << e.message << " (--help shows the usage)\n";
        return ExitUsage;
    }

    // The breakdown's first line ("Listenpreis") and the PDF speak the same language.
    TLanguageManager languages;
    LanguageManager = &languages;
    const QString container = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Tarvio.lng"));
    if (!ActivateOutputLanguage(languages, container, o.language)) {
        err << "tarvio-quote: no language named \"" << o.language << "\" in Tarvio.lng (--help shows the usage)\n";
        return ExitUsage;
    }

    try {
        TConnection db;
        db.open(o.db, /*readOnly=*/true);
        {
            TQuery units(db);
            ReadUnitLabels(units); // the labels as the window shows them
        }
        TShipment shipment;
        if (o.countryId) {
            shipment.CountryID = o.countryId;
        } else {
            QString problem;
            shipment.CountryID = ResolveCountry(db, o.country, problem);
            if (!shipment.CountryID) {
                err << "tarvio-quote: " << problem << '\n';
                return ExitCountry;
            }
        }
        shipment.Warenwert = ToFixed4(o.goodsValue);
        for (int i = 0; i < o.packages.size(); ++i)
            shipment.Rows[size_t(i)] = o.packages[i];

        TCalcResult result;
        CalculateShipping(db, shipment, result, QLocale());
        const std::vector<TOffer> &offers = result.fOffers;
        WriteSkippedLines(err, result);

        if (o.json) {
            if (o.notOffered)
                out << QJsonDocument(NotOfferedJson(result)).toJson(QJsonDocument::Indented);
            else
                out << QJsonDocument(OffersJson(result)).toJson(QJsonDocument::Indented);
        } else {
            for (const TOffer &offer : offers)
                out << offer.SpeditionName << '\t' << offer.TarifName << '\t' << offer.ZoneName << '\t'
                    << FormatFixed(offer.Data->fTotal, 2) << '\n';
            if (o.notOffered)
                WriteNotOfferedText(out, result);
        }
        out.flush();
        QString error;
        if (!o.pdf.isEmpty() && !WriteComparisonPdf(db, o, shipment, result, error)) {
            err << "tarvio-quote: cannot write " << o.pdf << ": " << error << '\n';
            return ExitPdf;
        }
    } catch (const DatabaseError &e) {
        err << "tarvio-quote: " << e.message() << '\n';
        return ExitDatabase;
    } catch (const std::exception &e) {
        // nothing else is expected here; still a message and a status, never an abort
        err << "tarvio-quote: " << e.what() << '\n';
        return ExitDatabase;
    }
    return ExitOk;
}
