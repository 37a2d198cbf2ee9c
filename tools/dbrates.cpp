#include "tools/dbrates.h"

#include "ratecard/spreadsheetwriter.h"
#include "ratecard/tariffimport.h"
#include "ratedb/backup.h"
#include "ratedb/schema.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace tarvio {

using namespace Qt::Literals::StringLiterals;

const char *RatesUsage =
    "       tarvio-db import-rates FILE --tariff ID RATECARD [--countries LIST] [--replace|--merge]\n"
    "                 [--sheet N] [--skip-problems] [--create-countries] [--dry-run]\n"
    "       tarvio-db export-rates FILE --tariff ID OUT [--countries LIST]   (OUT: .csv, .xlsx or .ods)\n";

namespace {

enum ExitCode { ExitOk = 0, ExitRefused = 1, ExitUsage = 2, ExitDatabase = 4 };

struct RatesUsageError {
    QString message;
};

struct RatesOptions {
    QString file;
    qint32 tariff = 0;
    QString card;
    QString countries;
    TRateCardMode mode = TRateCardMode::Replace;
    bool modeGiven = false;
    int sheet = 0;
    bool skipProblems = false;
    bool createCountries = false;
    bool dryRun = false;
};

// Reads the arguments of both commands; `import` allows the import's switches.
RatesOptions ReadRatesArguments(const QStringList &args, bool import)
{
    RatesOptions o;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        auto value = [&]() {
            if (i + 1 >= args.size())
                throw RatesUsageError{u"%1 needs a value"_s.arg(a)};
            return args.at(++i);
        };
        if (a == "--tariff"_L1) {
            bool ok = false;
            o.tariff = value().toInt(&ok);
            if (!ok || o.tariff <= 0)
                throw RatesUsageError{u"--tariff takes a tariff id (a whole number above 0)"_s};
        } else if (a == "--countries"_L1) {
            o.countries = value();
        } else if (import && (a == "--replace"_L1 || a == "--merge"_L1)) {
            const TRateCardMode mode = a == "--merge"_L1 ? TRateCardMode::Merge : TRateCardMode::Replace;
            if (o.modeGiven && mode != o.mode)
                throw RatesUsageError{u"give either --replace or --merge"_s};
            o.mode = mode;
            o.modeGiven = true;
        } else if (import && a == "--sheet"_L1) {
            bool ok = false;
            o.sheet = value().toInt(&ok) - 1;
            if (!ok || o.sheet < 0)
                throw RatesUsageError{u"--sheet takes a sheet number from 1"_s};
        } else if (import && a == "--skip-problems"_L1) {
            o.skipProblems = true;
        } else if (import && a == "--create-countries"_L1) {
            o.createCountries = true;
        } else if (import && a == "--dry-run"_L1) {
            o.dryRun = true;
        } else if (a.startsWith("--"_L1)) {
            throw RatesUsageError{u"unknown argument: %1"_s.arg(a)};
        } else {
            positional.append(a);
        }
    }
    if (positional.size() != 2)
        throw RatesUsageError{import ? u"give FILE and RATECARD"_s : u"give FILE and OUT"_s};
    if (o.tariff == 0)
        throw RatesUsageError{u"--tariff is missing"_s};
    o.file = positional.at(0);
    o.card = positional.at(1);
    return o;
}

QString ProblemText(const TRateCardProblem &p)
{
    using K = TRateCardProblem::Kind;
    const QString where = u"row %1, column %2: "_s.arg(p.row).arg(p.column);
    switch (p.kind) {
    case K::NotANumber:
        return where + u"\"%1\" is not a number"_s.arg(p.text);
    case K::OutOfRange:
        return where + u"%1 is not above 0 and at most %2"_s.arg(p.text).arg(RateCardMaxValue, 0, 'f', 0);
    case K::NoWeight:
        return where + u"prices without a weight"_s;
    case K::WeightTwice:
        return where + u"the weight %1 is there already"_s.arg(p.text);
    case K::ZoneTwice:
        return where + u"the zone \"%1\" is there already"_s.arg(p.text);
    case K::NoZoneName:
        return where + u"prices under a column without a zone name"_s;
    }
    return where;
}

void OpenRateDatabase(TConnection &db, const QString &file, bool readOnly)
{
    db.open(file, readOnly);
    CheckRateDatabase(db);
}

// The day's copy, as the window takes it before its first change of the day.
void TakeDailyBackup(QTextStream &out, TConnection &db, const QString &file)
{
    const QString target = BackupFolder() + u'/' + BackupFileName(file, QDate::currentDate());
    if (QFileInfo::exists(target))
        return;
    TBackupCopy copy(db, target);
    copy.finish();
    PruneBackups(BackupFolder(), file);
    out << "backup copy: " << QDir::toNativeSeparators(target) << '\n';
}

int ImportRates(QTextStream &out, QTextStream &err, const RatesOptions &o)
{
    TRateCardTable table;
    TRateCardTable countryTable;
    try {
        table = ReadRateCardFile(o.card, o.sheet);
        if (!o.countries.isEmpty())
            countryTable = ReadRateCardFile(o.countries);
    } catch (const TRateCardError &e) {
        err << "tarvio-db: " << e.message() << "; nothing was changed\n";
        return ExitRefused;
    }
    // the preview shows what the import does with the problem cells left out; without
    // --skip-problems it stops there
    const TRateCard card = ParseRateCard(table, true);

    TConnection db;
    OpenRateDatabase(db, o.file, o.dryRun);
    bool tariffFound = false;
    const TRateCardPlan plan = PlanRateCard(db, o.tariff, card, o.mode, &tariffFound);
    if (!tariffFound) {
        err << "tarvio-db: " << o.file << " has no tariff with id " << o.tariff << "; nothing was changed\n";
        return ExitRefused;
    }

    out << "rate card: " << QDir::toNativeSeparators(o.card);
    if (table.format == TRateCardFormat::Csv)
        out << " (separator " << (table.separator == u'\t' ? u"tab"_s : u"'"_s + table.separator + u"'"_s) << ", ";
    else
        out << " (sheet \"" << table.sheets.value(table.sheet) << "\", ";
    out << "decimal '" << card.decimal << "')\n";
    out << "mode: " << (o.mode == TRateCardMode::Merge ? "merge" : "replace") << '\n';
    for (const TZonePlan &z : plan.zones) {
        out << "zone \"" << z.name << "\": " << (z.isNew() ? u"new zone"_s : u"zone %1"_s.arg(z.zoneId)) << ", "
            << z.rowsRead << " rows read, " << z.replaced << " replaced, " << z.added << " added, " << z.removed
            << " removed, " << z.unchanged << " unchanged\n";
    }
    for (const TRateCardProblem &p : card.problems)
        out << (o.skipProblems ? "skipped " : "problem ") << ProblemText(p) << '\n';
    if (card.zones.isEmpty())
        out << "the rate card names no zone\n";

    std::optional<TCountryListPlan> countries;
    bool countryProblems = false;
    if (!o.countries.isEmpty()) {
        QStringList newZones;
        for (const TZonePlan &z : plan.zones)
            if (z.isNew())
                newZones.append(z.name);
        countries = PlanCountryList(db, o.tariff, countryTable, newZones);
        if (o.createCountries)
            CreateUnknownCountries(*countries);
        for (const TCountryZonePlan &z : countries->zones) {
            if (z.added.isEmpty() && z.removed.isEmpty())
                continue;
            out << "countries of zone \"" << z.zoneName << "\":";
            for (const QString &n : z.added)
                out << " +" << n;
            for (const QString &n : z.removed)
                out << " -" << n;
            out << '\n';
        }
        for (const auto &[name, code] : countries->create)
            out << "new country: " << name << (code.isEmpty() ? QString() : u" ("_s + code + u')') << '\n';
        for (const TCountryListProblem &p : countries->problems) {
            using K = TCountryListProblem::Kind;
            const bool created = p.kind == K::UnknownCountry && o.createCountries;
            if (created)
                continue;
            countryProblems = countryProblems || !o.skipProblems;
            out << (o.skipProblems ? "skipped " : "problem ") << "country list row " << p.row << ": "
                << (p.kind == K::UnknownCountry ? u"unknown country \"%1\""_s.arg(p.country)
                    : p.kind == K::UnknownZone  ? u"the tariff has no zone \"%1\""_s.arg(p.zone)
                                                : u"\"%1\" is listed twice for zone \"%2\""_s.arg(p.country, p.zone))
                << '\n';
        }
    }

    if ((!card.problems.isEmpty() && !o.skipProblems) || countryProblems) {
        err << "tarvio-db: the files have problems (listed above); nothing was changed. "
               "Correct them, or give --skip-problems"
            << (countryProblems ? " or --create-countries" : "") << '\n';
        return ExitRefused;
    }
    if (o.dryRun) {
        out << "dry run: nothing was changed\n";
        return ExitOk;
    }
    TakeDailyBackup(out, db, o.file);
    ApplyTariffImport(db, &plan, countries ? &*countries : nullptr);
    out << "imported\n";
    return ExitOk;
}

int ExportRates(QTextStream &out, QTextStream &err, const RatesOptions &o)
{
    TConnection db;
    OpenRateDatabase(db, o.file, true);
    bool found = false;
    PlanRateCard(db, o.tariff, {}, TRateCardMode::Merge, &found);
    if (!found) {
        err << "tarvio-db: " << o.file << " has no tariff with id " << o.tariff << "; nothing was written\n";
        return ExitRefused;
    }
    // a CSV file's numbers as the user's spreadsheet reads them; ';' separates either way
    const QChar decimal = QLocale().decimalPoint() == u","_s ? u',' : u'.';
    WriteRateCardFile(o.card, RateCardRows(db, o.tariff, u"Weight"_s, u'.'), decimal);
    out << "rate card written: " << QDir::toNativeSeparators(o.card) << '\n';
    if (!o.countries.isEmpty()) {
        WriteRateCardFile(o.countries, CountryListRows(db, o.tariff, u"Country"_s, u"Zone"_s), decimal);
        out << "country list written: " << QDir::toNativeSeparators(o.countries) << '\n';
    }
    return ExitOk;
}

template <typename Run>
int RunRatesCommand(QTextStream &err, const QStringList &args, bool import, Run run)
{
    RatesOptions o;
    try {
        o = ReadRatesArguments(args, import);
    } catch (const RatesUsageError &e) {
        err << "tarvio-db: " << e.message << " (--help shows the usage)\n";
        return ExitUsage;
    }
    return run(o);
}

} // namespace

int ImportRatesCommand(QTextStream &out, QTextStream &err, const QStringList &args)
{
    return RunRatesCommand(err, args, true, [&](const RatesOptions &o) { return ImportRates(out, err, o); });
}

int ExportRatesCommand(QTextStream &out, QTextStream &err, const QStringList &args)
{
    return RunRatesCommand(err, args, false, [&](const RatesOptions &o) { return ExportRates(out, err, o); });
}

} // namespace tarvio
