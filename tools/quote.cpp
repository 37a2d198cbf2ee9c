// tarvio-quote: the cost calculation without a window, for scripts and shops.
//
//   tarvio-quote --db FILE (--country NAME|CODE | --country-id ID) [--goods-value X]
//                --package COUNT,L,W,H,WEIGHT [--package ...] [--json]
//                [--pdf FILE [--customer TEXT] [--reference TEXT]] [--language NAME] [--not-offered]
//                [--date YYYY-MM-DD]
//
// Numbers on the command line always use '.' as decimal separator, whatever the
// machine's locale, so that a script gives the same answer everywhere. Tariff formulas,
// however, are read as the window reads them, in the user's locale, so that a formula
// written with a decimal comma prices the same here as on screen. The database is
// opened read-only: a quote changes no file but the PDF it is asked to write.
//
// The texts of the output (the list-price line of --json, the page of --pdf) are in the
// language of --language, else in the one the window would take for the user's locale,
// else in English, all read from Tarvio.lng where the program's data lies.
//
// --not-offered adds, after the offers and an empty line, every zone that serves the
// country but gave no offer and every package line the calculation left out, one per
// line, with the reason in the output's language; with --json the output becomes an
// object holding the offers, "not_offered" and "skipped_lines", each reason also as a
// fixed English keyword. A line left out is always named on standard error.
//
// --pdf writes the comparison page the window prints, drawn by the same code, in that
// language and the user's number format, under the sender and validity set in the
// window's preferences (read from the settings file, never written), with the customer
// and reference of --customer and --reference. It needs no display: without a platform
// of its own the program draws offscreen.
//
// --date prices for that ship date (default today): tariffs and fees carry dates of
// validity. Each offer of --json names the date, the chargeable weight that was looked
// up, the number of pieces, and for a tariff that prices each piece its lines.
//
// Exit status: 0 success (also without offers), 2 usage error, 3 unknown or ambiguous
// country, 4 database error, 5 the PDF could not be written, 74 the output could not
// be written.

#include "calc/calculation.h"
#include "calc/quotejson.h"
#include "calc/quotedata.h"
#include "foundation/commandline.h"
#include "foundation/datafiles.h"
#include "foundation/globals.h"
#include "foundation/languagemanager.h"
#include "foundation/numbers.h"
#include "foundation/safetext.h"
#include "foundation/settings.h"
#include "print/quotedocument.h"
#include "ratedb/foreign.h"
#include "ratedb/sql.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <memory>

using namespace tarvio;
using namespace Qt::Literals::StringLiterals;

namespace {

enum ExitCode { ExitOk = 0, ExitCountry = 3, ExitDatabase = 4, ExitPdf = 5 };

const QString Synopsis =
    u"tarvio-quote --db FILE (--country NAME|CODE | --country-id ID) [--goods-value X]\n"
    u"                    --package COUNT,L,W,H,WEIGHT [--package ...] [--json]\n"
    u"                    [--pdf FILE [--customer TEXT] [--reference TEXT]] [--language NAME]\n"
    u"                    [--not-offered] [--date YYYY-MM-DD]"_s;
const QString Description =
    u"Prices a consignment over a Tarvio rate database: every zone that serves the country\n"
    u"makes an offer, listed cheapest first as carrier, tariff, zone and total, separated\n"
    u"by tabs. Numbers on the command line use '.' as the decimal separator."_s;
const QString ExitStatuses =
    u"Exit status: 0 success (also when no zone makes an offer), 2 usage error,\n"
    u"3 unknown or ambiguous country, 4 database error, 5 the PDF could not be written,\n"
    u"74 the output could not be written."_s;

// Every option, in the order --help lists them. A new option is declared here and read
// in ReadOptions.
void DeclareOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {u"db"_s, u"The rate database (a .dbx file); it is opened read-only."_s, u"FILE"_s},
        {u"country"_s,
         u"The destination country by its name in the database, in any letter case, or by its ISO code (two "
         u"letters are tried as a code first)."_s,
         u"NAME|CODE"_s},
        {u"country-id"_s, u"The destination country by its record id."_s, u"ID"_s},
        {u"goods-value"_s, u"The goods value, for fees on it (default 0)."_s, u"X"_s},
        {u"package"_s,
         u"One package line: count, length, width, height and the weight of one package, in the units of the "
         u"database. Up to 15 lines."_s,
         u"COUNT,L,W,H,WEIGHT"_s},
        {u"json"_s, u"Print the offers with their price breakdown as JSON instead."_s},
        {u"not-offered"_s,
         u"Also name every zone that serves the country but gave no offer and every package line left out, with "
         u"the reason: in text after the offers and an empty line; with --json the output becomes an object with "
         u"\"offers\", \"not_offered\" and \"skipped_lines\"."_s},
        {u"pdf"_s,
         u"Also write the offer comparison as a PDF page to FILE, which is replaced only once the page is complete."_s,
         u"FILE"_s},
        {u"date"_s, u"The ship date (default: today): tariffs and fees valid on another day give no offer or no fee."_s,
         u"YYYY-MM-DD"_s},
        {u"customer"_s, u"The customer line of the PDF page (none without it)."_s, u"TEXT"_s},
        {u"reference"_s, u"The reference line of the PDF page (none without it)."_s, u"TEXT"_s},
        {u"language"_s,
         u"The language of the breakdown's list-price line and of the PDF page: de_DE, en_US or fr_FR (default: "
         u"the language of the locale, else English)."_s,
         u"NAME"_s},
    });
}

// How long one statement may run unless TARVIO_TIME_LIMIT says otherwise.
constexpr int ToolTimeLimitSeconds = 30;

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
    QString customer;  // the quote's customer line
    QString reference; // the quote's reference line
    QDate date; // the ship date; invalid: today
};

double CommandLineNumber(const QString &text, const QString &what)
{
    const auto v = ParseNumber(text, QLocale::c());
    if (!v)
        throw TUsageError{u"%1 is not a number: %2"_s.arg(what, text)};
    return *v;
}

// The options of a parsed command line, checked; a TUsageError when they cannot be run.
Options ReadOptions(const QCommandLineParser &parser)
{
    Options o;
    if (!parser.positionalArguments().isEmpty())
        throw TUsageError{u"unexpected argument: %1"_s.arg(parser.positionalArguments().first())};
    o.db = parser.value(u"db"_s);
    const QStringList countries = parser.values(u"country"_s);
    const QStringList countryIds = parser.values(u"country-id"_s);
    if (countries.size() + countryIds.size() > 1)
        throw TUsageError{u"give the country only once"_s};
    if (!countries.isEmpty())
        o.country = countries.first();
    if (!countryIds.isEmpty()) {
        bool ok = false;
        o.countryId = countryIds.first().toInt(&ok);
        if (!ok)
            throw TUsageError{u"--country-id is not an integer: %1"_s.arg(countryIds.first())};
    }
    if (parser.isSet(u"goods-value"_s)) {
        o.goodsValue = CommandLineNumber(parser.value(u"goods-value"_s), u"--goods-value"_s);
        if (o.goodsValue < 0 || o.goodsValue > GoodsValueMaximum)
            throw TUsageError{u"--goods-value must lie between 0 and 999999999.9999"_s};
    }
    for (const QString &package : parser.values(u"package"_s)) {
        const QStringList parts = package.split(u',');
        if (parts.size() != PackageColumnCount)
            throw TUsageError{u"--package needs COUNT,L,W,H,WEIGHT"_s};
        if (o.packages.size() == PackageRowCount)
            throw TUsageError{u"at most %1 --package lines"_s.arg(PackageRowCount)};
        // The cells carry the user's decimal separator, as typed into the window.
        const QString decimal = QLocale().decimalPoint();
        TPackageRow row;
        for (int c = 0; c < PackageColumnCount; ++c) {
            CommandLineNumber(parts[c], u"--package value"_s);
            row[size_t(c)] = parts[c].trimmed().replace(u'.', decimal);
        }
        o.packages.append(row);
    }
    o.json = parser.isSet(u"json"_s);
    o.notOffered = parser.isSet(u"not-offered"_s);
    if (parser.isSet(u"pdf"_s)) {
        o.pdf = parser.value(u"pdf"_s);
        if (o.pdf.isEmpty())
            throw TUsageError{u"--pdf needs a file name"_s};
    }
    if (parser.isSet(u"date"_s)) {
        const QString v = parser.value(u"date"_s);
        o.date = ReadRuleDate(v);
        if (!o.date.isValid())
            throw TUsageError{u"--date needs a date as YYYY-MM-DD: %1"_s.arg(v)};
    }
    o.customer = parser.value(u"customer"_s);
    o.reference = parser.value(u"reference"_s);
    o.language = parser.value(u"language"_s);
    if (o.db.isEmpty())
        throw TUsageError{u"--db is missing"_s};
    if (countries.isEmpty() && countryIds.isEmpty())
        throw TUsageError{u"--country or --country-id is missing"_s};
    if (o.packages.isEmpty())
        throw TUsageError{u"at least one --package is needed"_s};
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

// Activates the language of the output from Tarvio.lng where the program's data lies:
// the one asked for (false when the container lacks it), else the one the window would
// take for the user's locale, else "en_US". Without the container none is active and
// the built-in texts apply.
bool ActivateLanguage(TLanguageManager &manager, const QString &asked)
{
    return ActivateOutputLanguage(manager, FindDataFile(QStringLiteral("Tarvio.lng")), asked);
}

// The quote's header: sender and validity from the settings file the window keeps (a
// missing or unreadable file gives a quote without sender, valid for the default span),
// customer and reference from the command line.
TQuoteHeader ReadQuoteHeader(const Options &o, QTextStream &err)
{
    TGlobalSettings settings;
    bool loaded = false;
    // LoadFromFile would write a missing file: a quote creates no file but its PDF
    if (QFileInfo::exists(settings.SettingsFileName())) {
        try {
            settings.LoadFromFile();
            loaded = true;
        } catch (const FileError &e) {
            err << "tarvio-quote: settings not read, the quote goes without sender: " << e.message() << '\n';
        }
    }
    TQuoteHeader header = MakeQuoteHeader(loaded ? &settings : nullptr, QDate::currentDate());
    header.fCustomer = o.customer;
    header.fReference = o.reference;
    const QString logo = header.fSender.fLogoFile;
    if (!logo.isEmpty() && !QFileInfo(logo).isReadable())
        err << "tarvio-quote: the logo cannot be read, the quote goes without it: " << logo << '\n';
    return header;
}

// The languages --language takes, for the message that says it did not know one.
QString LanguageChoice(const TLanguageList &languages)
{
    QStringList names;
    for (int i = 0; i < languages.Count(); ++i)
        names.append(languages.Items(i)->NameInEnglish());
    if (names.isEmpty())
        return QStringLiteral("Tarvio.lng holds no language, or is missing beside the program");
    return QStringLiteral("it holds ") + names.join(QStringLiteral(", "));
}

// A quote only reads, so SQL of the file that is not Tarvio's cannot change it; but a
// view in place of a table decides what the calculation sees, so it is said.
void WarnOfForeignObjects(QTextStream &err, TConnection &db, const QString &file)
{
    const QList<TForeignObject> foreign = ForeignObjects(InspectSchema(db));
    if (foreign.isEmpty())
        return;
    QStringList names;
    for (const TForeignObject &object : foreign)
        names.append(TerminalField(object.sqlName()));
    err << "tarvio-quote: warning: " << file << " holds SQL that is not Tarvio's (" << names.join(QStringLiteral("; "))
        << "); the offers are what it shows. tarvio-db repair replaces it.\n";
    err.flush(); // before any message that goes straight to standard error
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
    QTextStream err(stderr);
    const auto document = BuildComparisonDocument(consignment, rows, ReadQuoteHeader(o, err));
    return WritePdf(*document, o.pdf, error);
}

// The zones without an offer and the lines left out, one per line, after the offers.
void WriteNotOfferedText(QTextStream &out, const TCalcResult &result)
{
    out << '\n';
    for (const TNotOffered &zone : result.fNotOffered)
        out << TerminalField(zone.SpeditionName) << '\t' << TerminalField(zone.TarifName) << '\t'
            << TerminalField(zone.ZoneName) << '\t' << TerminalField(NotOfferedReasonText(zone)) << '\n';
    for (const TSkippedLine &line : result.fSkipped)
        out << TerminalField(SkippedLineText(line)) << '\n';
}

QJsonObject NotOfferedJson(const TCalcResult &result, const QDate &date)
{
    return QJsonObject{{QStringLiteral("offers"), OffersJson(result, date)},
                       {QStringLiteral("not_offered"), NotOfferedListJson(result)},
                       {QStringLiteral("skipped_lines"), SkippedLinesJson(result)}};
}

// Every line left out, on standard error, whether or not the output names them.
void WriteSkippedLines(QTextStream &err, const TCalcResult &result)
{
    for (const TSkippedLine &line : result.fSkipped) {
        err << "tarvio-quote: line " << line.fLine << (line.fRealWeightCounted ? ": " : " skipped: ")
            << TerminalField(SkippedLineReasonText(line)) << '\n';
    }
    err.flush();
}

// Prices the consignment of `o`: the offers on `out`, problems on standard error through
// `cli`. Returns the exit status.
int Quote(const Options &o, QTextStream &out, const TCommandLine &cli)
{
    QTextStream err(stderr);
    // The breakdown's first line ("Listenpreis") and the PDF speak the same language.
    TLanguageManager languages;
    LanguageManager = &languages;
    const auto forget = qScopeGuard([] { LanguageManager = nullptr; }); // it lives only here
    if (!ActivateLanguage(languages, o.language))
        return cli.UsageError(u"no language named \"%1\" in %2; %3"_s.arg(
            o.language, QDir::toNativeSeparators(FindDataFile(QStringLiteral("Tarvio.lng"))),
            LanguageChoice(languages.Languages())));

    try {
        TConnection db;
        db.open(o.db, /*readOnly=*/true);
        // read-only already; with triggers off as well, none of the file's own can run
        db.setTriggersEnabled(false);
        WarnOfForeignObjects(err, db, o.db);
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
                cli.Error(problem);
                return ExitCountry;
            }
        }
        shipment.Warenwert = ToFixed4(o.goodsValue);
        shipment.ShipDate = o.date.isValid() ? o.date : QDate::currentDate();
        for (int i = 0; i < o.packages.size(); ++i)
            shipment.Rows[size_t(i)] = o.packages[i];

        TCalcResult result;
        CalculateShipping(db, shipment, result, QLocale());
        const std::vector<TOffer> &offers = result.fOffers;
        WriteSkippedLines(err, result);

        if (o.json) {
            if (o.notOffered)
                out << QJsonDocument(NotOfferedJson(result, shipment.ShipDate)).toJson(QJsonDocument::Indented);
            else
                out << QJsonDocument(OffersJson(result, shipment.ShipDate)).toJson(QJsonDocument::Indented);
        } else {
            for (const TOffer &offer : offers)
                out << TerminalField(offer.SpeditionName) << '\t' << TerminalField(offer.TarifName) << '\t'
                    << TerminalField(offer.ZoneName) << '\t' << FormatFixed(offer.Data->fTotal, 2) << '\n';
            if (o.notOffered)
                WriteNotOfferedText(out, result);
        }
        out.flush();
        QString error;
        if (!o.pdf.isEmpty() && !WriteComparisonPdf(db, o, shipment, result, error)) {
            cli.Error(u"cannot write %1: %2"_s.arg(o.pdf, error));
            return ExitPdf;
        }
    } catch (const DatabaseError &e) {
        // the engine's words alone ("database disk image is malformed") do not say which file
        const QString file = QDir::toNativeSeparators(o.db);
        cli.Error(e.message().contains(file) ? e.message() : file + u": "_s + e.message());
        return ExitDatabase;
    } catch (const std::exception &e) {
        // nothing else is expected here; still a message and a status, never an abort
        cli.Error(QString::fromLocal8Bit(e.what()));
        return ExitDatabase;
    }
    return ExitOk;
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList arguments = CommandLineArguments(argc, argv);
    TCommandLine cli(u"tarvio-quote"_s, Synopsis, Description, ExitStatuses);
    DeclareOptions(cli.Parser());
    QTextStream out(stdout);
    if (const std::optional<int> done = cli.Parse(arguments, out))
        return *done;
    if (!SetTimeLimitFromEnvironment(ToolTimeLimitSeconds))
        return cli.UsageError(u"TARVIO_TIME_LIMIT is not a whole number of seconds"_s);

    // Fonts and the page need the GUI library, but only a page is drawn, never a window:
    // no display needed. A quote without a PDF stays a plain console program.
    std::unique_ptr<QCoreApplication> app;
    if (cli.Parser().isSet(u"pdf"_s)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    Options o;
    try {
        o = ReadOptions(cli.Parser());
    } catch (const TUsageError &e) {
        return cli.UsageError(e.message);
    }
    return cli.Finish(out, Quote(o, out, cli));
}
