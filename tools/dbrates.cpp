/*
 * Implements the import-rates and export-rates commands. RatesCommandOptions declares their
 * options, ReadRatesOptions turns a parsed command line into TRatesOptions, and ImportRates or
 * ExportRates then runs the command on it. Both open the file with triggers off and check it as a
 * rate database; SQL that is not Tarvio's makes an import refuse but only makes an export warn. An
 * import reads the card and an optional country list, plans every zone, prints a preview, refuses
 * on problems unless told to skip them, stops there on a dry run, and otherwise takes the day's
 * copy before it writes.
 */
#include "tools/dbrates.h"

#include "ratecard/spreadsheetwriter.h"
#include "ratecard/tariffimport.h"
#include "foundation/commandline.h"
#include "foundation/safetext.h"
#include "ratedb/backup.h"
#include "ratedb/care.h"
#include "ratedb/foreign.h"
#include "ratedb/schema.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace tarvio {

using namespace Qt::Literals::StringLiterals;

namespace {

// 1 means refused (bad input, an unknown tariff, foreign SQL, a damaged file); 4 means a read-only
// file.
enum ExitCode { ExitOk = 0, ExitRefused = 1, ExitDatabase = 4 };

const QString ImportRatesCommand = u"import-rates"_s;
const QString ExportRatesCommand = u"export-rates"_s;

// The options only import-rates takes.
const QStringList ImportOnly = {u"replace"_s, u"merge"_s, u"sheet"_s, u"skip-problems"_s, u"create-countries"_s,
                                u"dry-run"_s};

} // namespace

// ReadRatesOptions checks each option by the first of its names. tariff and countries serve both
// commands; the rest appear in ImportOnly and are refused for export-rates.
QList<QCommandLineOption> RatesCommandOptions()
{
    return {
        {u"tariff"_s, u"import-rates, export-rates: the tariff, by its record id."_s, u"ID"_s},
        {u"countries"_s,
         u"import-rates: a list of country (ISO code or name) and zone that replaces the assignments of the "
         u"tariff's zones; export-rates: where to write the tariff's country list."_s,
         u"LIST"_s},
        {u"replace"_s, u"import-rates: each zone's price list becomes the card's (the default)."_s},
        {u"merge"_s, u"import-rates: only the card's weights get its prices; other steps stay."_s},
        {u"sheet"_s, u"import-rates: read the Nth sheet of a spreadsheet (default 1)."_s, u"N"_s},
        {u"skip-problems"_s, u"import-rates: leave out the listed cells and lines instead of refusing."_s},
        {u"create-countries"_s, u"import-rates: create the countries of the list that the file does not know."_s},
        {u"dry-run"_s, u"import-rates: print what would be done and change nothing."_s},
    };
}

bool IsRatesCommand(const QString &command)
{
    // Only an exact match with one of the two command names counts.
    return command == ImportRatesCommand || command == ExportRatesCommand;
}

// positional holds the command at index 0, then FILE and RATECARD or OUT, so exactly three entries
// are needed. Example: "export-rates f.dbx out.csv --tariff 7" gives file f.dbx, card out.csv and
// tariff 7.
TRatesOptions ReadRatesOptions(const QCommandLineParser &parser, const QString &command,
                               const QStringList &positional)
{
    const bool rates = IsRatesCommand(command);
    const bool import = command == ImportRatesCommand;
    for (const QCommandLineOption &option : RatesCommandOptions()) {
        const QString name = option.names().constFirst();
        // Any rates option given to another command, or an import-only one given to export-rates,
        // is a usage error.
        if (parser.isSet(name) && (!rates || (!import && ImportOnly.contains(name))))
            throw TUsageError{u"unknown argument for %1: --%2"_s.arg(command, name)};
    }
    TRatesOptions o;
    // Other commands get default options, but only after the check above has found none of these
    // options set.
    if (!rates)
        return o;
    // Giving both is refused; when neither is given, merge stays false, which means replace.
    if (parser.isSet(u"replace"_s) && parser.isSet(u"merge"_s))
        throw TUsageError{u"give either --replace or --merge"_s};
    o.merge = parser.isSet(u"merge"_s);
    if (parser.isSet(u"sheet"_s)) {
        bool ok = false;
        // The user counts sheets from 1 and the value is stored from 0: "--sheet 2" gives 1,
        // "--sheet 0" gives -1 and is refused, and text that is not a number fails through ok.
        o.sheet = parser.value(u"sheet"_s).toInt(&ok) - 1;
        if (!ok || o.sheet < 0)
            throw TUsageError{u"--sheet takes a sheet number from 1"_s};
    }
    o.skipProblems = parser.isSet(u"skip-problems"_s);
    o.createCountries = parser.isSet(u"create-countries"_s);
    o.dryRun = parser.isSet(u"dry-run"_s);
    o.countries = parser.value(u"countries"_s);
    // The value is empty when the option is absent, and the rest of the code takes an empty value
    // to mean no country list, so an option that is set but empty has to be refused here.
    if (parser.isSet(u"countries"_s) && o.countries.isEmpty())
        throw TUsageError{u"--countries takes a file name"_s};
    // Two entries give the "give FILE and …" message; four or more name the first extra entry,
    // positional.at(3).
    if (positional.size() != 3)
        throw TUsageError{positional.size() < 3 ? (import ? u"give FILE and RATECARD"_s : u"give FILE and OUT"_s)
                                                : u"only FILE and one more file, not also %1"_s.arg(positional.at(3))};
    if (!parser.isSet(u"tariff"_s))
        throw TUsageError{u"--tariff is missing"_s};
    bool ok = false;
    o.tariff = parser.value(u"tariff"_s).toInt(&ok);
    // "0", "-3" and "abc" are all refused.
    if (!ok || o.tariff <= 0)
        throw TUsageError{u"--tariff takes a tariff id (a whole number above 0)"_s};
    o.file = positional.at(1);
    o.card = positional.at(2);
    return o;
}

namespace {

QString ProblemText(const TRateCardProblem &p)
{
    using K = TRateCardProblem::Kind;
    // Every message starts with the cell's row and column; the text taken from the file passes
    // through TerminalField before it is printed.
    const QString where = u"row %1, column %2: "_s.arg(p.row).arg(p.column);
    switch (p.kind) {
    case K::NotANumber:
        return where + u"\"%1\" is not a number"_s.arg(TerminalField(p.text));
    case K::OutOfRange:
        return where + u"%1 is not above 0 and at most %2"_s.arg(TerminalField(p.text)).arg(RateCardMaxValue, 0, 'f', 0);
    case K::NoWeight:
        return where + u"prices without a weight"_s;
    case K::WeightTwice:
        return where + u"the weight %1 is there already"_s.arg(TerminalField(p.text));
    case K::ZoneTwice:
        return where + u"the zone \"%1\" is there already"_s.arg(TerminalField(p.text));
    case K::NoZoneName:
        return where + u"prices under a column without a zone name"_s;
    }
    // Reached only if kind holds a value none of the cases name; the message then gives the place
    // alone.
    return where;
}

// Opens FILE for the commands: triggers never run, as for every command of the tool.
void OpenRateDatabase(TConnection &db, const QString &file, bool readOnly)
{
    db.open(file, readOnly);
    // Triggers are switched off before CheckRateDatabase or any later read or write touches the
    // file.
    db.setTriggersEnabled(false);
    CheckRateDatabase(db);
}

// The names of what in the file is SQL that is not Tarvio's, for one line.
QString ForeignNames(TConnection &db)
{
    QStringList names;
    for (const TForeignObject &object : ForeignObjects(InspectSchema(db)))
        names.append(TerminalField(object.sqlName()));
    // Gives an empty string when nothing is foreign, which both callers take to mean none.
    return names.join(u"; "_s);
}

// The day's copy, as the window takes it before the day's first change: only of a file
// the quick check finds sound, and an older copy is pruned only for a sound one. False
// (and nothing written) when the file is damaged.
bool TakeDailyBackup(QTextStream &out, TConnection &db, const QString &file)
{
    // Anything other than the single line "ok" counts as damaged: no copy is made and the caller
    // refuses.
    if (QuickCheckProblems(db) != QStringList{u"ok"_s})
        return false;
    const QString target = BackupFolder() + u'/' + BackupFileName(file, QDate::currentDate());
    // A copy already there from today is kept as it is, so each file gets one copy a day and no
    // pruning happens.
    if (QFileInfo::exists(target))
        return true;
    TBackupCopy copy(db, target);
    copy.finish();
    // Older copies are pruned only after the new copy is finished.
    PruneBackups(BackupFolder(), file);
    out << "backup copy: " << QDir::toNativeSeparators(target) << '\n';
    return true;
}

} // namespace

// Reads, plans and prints before anything is written; each refusal happens before the day's copy
// and before the import itself, so a refused run leaves the file as it was.
int ImportRates(QTextStream &out, QTextStream &err, const TRatesOptions &o)
{
    TRateCardTable table;
    TRateCardTable countryTable;
    try {
        table = ReadRateCardFile(o.card, o.sheet);
        if (!o.countries.isEmpty())
            countryTable = ReadRateCardFile(o.countries);
    } catch (const TRateCardError &e) {
        // A card or country list that cannot be read stops the run before the database is opened.
        err << "tarvio-db: " << e.message() << "; nothing was changed\n";
        return ExitRefused;
    }
    // the preview shows what the import does with the problem cells left out; without
    // --skip-problems it stops there
    const TRateCard card = ParseRateCard(table, true);

    // Said before the preview and the day's copy, as upgrade says it, rather than in the
    // engine's words once the write fails.
    if (!o.dryRun && QFileInfo(o.file).isFile() && !QFileInfo(o.file).isWritable()) {
        // Checked before opening, so the refusal comes in the tool's own words. A dry run skips
        // this check because it opens the file read-only.
        err << "tarvio-db: " << TerminalField(o.file) << " is read-only; nothing was changed\n";
        return ExitDatabase;
    }
    TConnection db;
    OpenRateDatabase(db, o.file, o.dryRun);
    // The import writes, and its preview reads what the file's views show: a file with
    // SQL that is not Tarvio's is left alone, as upgrade leaves it.
    if (const QString foreign = ForeignNames(db); !foreign.isEmpty()) {
        err << "tarvio-db: " << TerminalField(o.file) << " holds SQL that is not Tarvio's (" << foreign
            << "); nothing was changed. tarvio-db repair replaces it with Tarvio's own.\n";
        return ExitRefused;
    }
    const TRateCardMode mode = o.merge ? TRateCardMode::Merge : TRateCardMode::Replace;
    bool tariffFound = false;
    // tariffFound tells an unknown tariff apart from an empty plan; nothing has been printed by
    // this point.
    const TRateCardPlan plan = PlanRateCard(db, o.tariff, card, mode, &tariffFound);
    if (!tariffFound) {
        err << "tarvio-db: " << o.file << " has no tariff with id " << o.tariff << "; nothing was changed\n";
        return ExitRefused;
    }

    out << "rate card: " << QDir::toNativeSeparators(o.card);
    // A CSV card shows its separator ("tab" or the character in quotes); a spreadsheet shows its
    // sheet's name, which QList::value turns into an empty string for an index out of range.
    if (table.format == TRateCardFormat::Csv)
        out << " (separator " << (table.separator == u'\t' ? u"tab"_s : u"'"_s + table.separator + u"'"_s) << ", ";
    else
        out << " (sheet \"" << TerminalField(table.sheets.value(table.sheet)) << "\", ";
    out << "decimal '" << card.decimal << "')\n";
    out << "mode: " << (o.merge ? "merge" : "replace") << '\n';
    for (const TZonePlan &z : plan.zones) {
        out << "zone \"" << TerminalField(z.name) << "\": " << (z.isNew() ? u"new zone"_s : u"zone %1"_s.arg(z.zoneId)) << ", "
            << z.rowsRead << " rows read, " << z.replaced << " replaced, " << z.added << " added, " << z.removed
            << " removed, " << z.unchanged << " unchanged\n";
    }
    // The same problems read "skipped" with --skip-problems and "problem" without it.
    for (const TRateCardProblem &p : card.problems)
        out << (o.skipProblems ? "skipped " : "problem ") << ProblemText(p) << '\n';
    if (card.zones.isEmpty())
        out << "the rate card names no zone\n";

    std::optional<TCountryListPlan> countries;
    bool countryProblems = false;
    if (!o.countries.isEmpty()) {
        // The zones the import will create are handed to the country plan, so the country list may
        // name zones the file does not yet hold.
        QStringList newZones;
        for (const TZonePlan &z : plan.zones)
            if (z.isNew())
                newZones.append(z.name);
        countries = PlanCountryList(db, o.tariff, countryTable, newZones);
        if (o.createCountries)
            CreateUnknownCountries(*countries);
        for (const TCountryZonePlan &z : countries->zones) {
            // Zones whose countries do not change are left out of the output.
            if (z.added.isEmpty() && z.removed.isEmpty())
                continue;
            out << "countries of zone \"" << TerminalField(z.zoneName) << "\":";
            for (const QString &n : z.added)
                out << " +" << TerminalField(n);
            for (const QString &n : z.removed)
                out << " -" << TerminalField(n);
            out << '\n';
        }
        for (const auto &[name, code] : countries->create)
            out << "new country: " << TerminalField(name) << (code.isEmpty() ? QString() : u" ("_s + code + u')') << '\n';
        for (const TCountryListProblem &p : countries->problems) {
            using K = TCountryListProblem::Kind;
            // An unknown country is no problem when --create-countries creates it.
            const bool created = p.kind == K::UnknownCountry && o.createCountries;
            if (created)
                continue;
            // Country problems block the import only when --skip-problems is absent.
            countryProblems = countryProblems || !o.skipProblems;
            out << (o.skipProblems ? "skipped " : "problem ") << "country list row " << p.row << ": "
                << (p.kind == K::UnknownCountry ? u"unknown country \"%1\""_s.arg(TerminalField(p.country))
                    : p.kind == K::UnknownZone  ? u"the tariff has no zone \"%1\""_s.arg(TerminalField(p.zone))
                                                : u"\"%1\" is listed twice for zone \"%2\""_s.arg(TerminalField(p.country), TerminalField(p.zone)))
                << '\n';
        }
    }

    // Card problems block unless they are skipped; countryProblems already allows for
    // --skip-problems.
    if ((!card.problems.isEmpty() && !o.skipProblems) || countryProblems) {
        err << "tarvio-db: the files have problems (listed above); nothing was changed. "
               "Correct them, or give --skip-problems"
            << (countryProblems ? " or --create-countries" : "") << '\n';
        return ExitRefused;
    }
    // A dry run gets this far only when nothing would be refused, and it ends with status 0.
    if (o.dryRun) {
        out << "dry run: nothing was changed\n";
        return ExitOk;
    }
    // The day's copy comes before the first change; a file that fails the quick check is refused
    // and not written.
    if (!TakeDailyBackup(out, db, o.file)) {
        err << "tarvio-db: " << TerminalField(o.file) << " is damaged; nothing was changed. Open a copy of it instead.\n";
        return ExitRefused;
    }
    // Without --countries the country plan is passed as null.
    ApplyTariffImport(db, &plan, countries ? &*countries : nullptr);
    out << "imported\n";
    return ExitOk;
}

int ExportRates(QTextStream &out, QTextStream &err, const TRatesOptions &o)
{
    TConnection db;
    // Opened read-only; export never writes the database.
    OpenRateDatabase(db, o.file, true);
    // Export only reads, with triggers off; a view in place of a table still decides
    // what is written, so it is said.
    if (const QString foreign = ForeignNames(db); !foreign.isEmpty()) {
        err << "tarvio-db: warning: " << TerminalField(o.file) << " holds SQL that is not Tarvio's (" << foreign
            << "); the rate card is what it shows. tarvio-db repair replaces it.\n";
        // Flushed so the warning appears before the export runs.
        err.flush();
    }
    bool found = false;
    // Called with an empty card only to find out whether the tariff exists; the plan it returns is
    // discarded.
    PlanRateCard(db, o.tariff, {}, TRateCardMode::Merge, &found);
    if (!found) {
        err << "tarvio-db: " << o.file << " has no tariff with id " << o.tariff << "; nothing was written\n";
        return ExitRefused;
    }
    // a CSV file's numbers as the user's spreadsheet reads them; ';' separates either way
    const QChar decimal = QLocale().decimalPoint() == u","_s ? u',' : u'.';
    // The rows are built with '.' under a "Weight" header, and the writer receives the locale's
    // mark.
    WriteRateCardFile(o.card, RateCardRows(db, o.tariff, u"Weight"_s, u'.'), decimal);
    out << "rate card written: " << QDir::toNativeSeparators(o.card) << '\n';
    if (!o.countries.isEmpty()) {
        // The country list is written only when --countries names a file, with the same decimal
        // mark as the card.
        WriteRateCardFile(o.countries, CountryListRows(db, o.tariff, u"Country"_s, u"Zone"_s), decimal);
        out << "country list written: " << QDir::toNativeSeparators(o.countries) << '\n';
    }
    return ExitOk;
}

} // namespace tarvio
