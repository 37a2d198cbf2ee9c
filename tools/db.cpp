// tarvio-db: looking after rate databases from the command line.
//
//   tarvio-db check FILE
//   tarvio-db upgrade FILE
//   tarvio-db new FILE [--currency SYMBOL] [--weight UNIT] [--length UNIT]
//   tarvio-db repair FILE
//
// check compares a file with the schema Tarvio ships and never changes it. upgrade adds
// what can be added without touching a row, after a copy of the file beside it. new
// starts an empty database. repair replaces triggers and views that are not Tarvio's
// with Tarvio's own, after a copy of the file beside it. No trigger of the file ever
// runs: every connection here has triggers switched off. The window never does any of this: it opens databases but
// never creates one, nor a table or an index.
//
// Exit status: 0 nothing missing (check), everything added (upgrade), created (new);
// 1 something missing, something that cannot be added, a damaged file, SQL that is not
// Tarvio's (check, upgrade), or new refused because a file is there; 2 usage error; 4 the
// file is not a database, or cannot be opened or written; 74 the output could not be
// written.

#include "ratedb/backup.h"
#include "ratedb/care.h"
#include "ratedb/foreign.h"
#include "ratedb/schema.h"
#include "foundation/commandline.h"
#include "foundation/safetext.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

using namespace tarvio;
using namespace Qt::Literals::StringLiterals;

namespace {

enum ExitCode { ExitOk = 0, ExitLacking = 1, ExitDatabase = 4 };

const QString Synopsis = u"tarvio-db check FILE\n"
                         u"       tarvio-db upgrade FILE\n"
                         u"       tarvio-db repair FILE\n"
                         u"       tarvio-db new FILE [--currency SYMBOL] [--weight UNIT] [--length UNIT]"_s;
// The commands, one line each after their name, as --help lists them.
const QString Description =
    u"Checks, upgrades, repairs and starts Tarvio rate databases.\n"
    u"\n"
    u"Commands:\n"
    u"  check FILE    Lists triggers and views that are not Tarvio's and what FILE lacks of\n"
    u"                Tarvio's schema, then runs SQLite's integrity check and counts rows\n"
    u"                that point at rows that are gone; never changes FILE.\n"
    u"  upgrade FILE  Writes a copy of FILE beside it, then adds the missing tables,\n"
    u"                columns, units row, indexes and delete triggers in one transaction;\n"
    u"                no row is dropped or changed, orphaned rows are reported, not deleted.\n"
    u"  repair FILE   Writes a copy of FILE beside it, then replaces triggers, views and\n"
    u"                generated columns that are not Tarvio's with Tarvio's own in one\n"
    u"                transaction.\n"
    u"  new FILE      Creates an empty rate database with one units row (defaults: \u20ac, kg,\n"
    u"                cm); never overwrites a file.\n"
    u"\n"
    u"No trigger of FILE runs. A statement that runs longer than TARVIO_TIME_LIMIT seconds\n"
    u"(default 30, 0: no limit) is stopped."_s;
const QString ExitStatuses =
    u"Exit status: 0 nothing missing or done, 1 something missing, foreign or refused,\n"
    u"2 usage error, 4 not a database or cannot be opened or written,\n"
    u"74 the output could not be written."_s;

// Every option, in the order --help lists them. A new option is declared here and read
// in ReadOptions.
void DeclareOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {u"currency"_s, u"The currency of a new database, one to three characters (default \u20ac)."_s, u"SYMBOL"_s},
        {u"weight"_s, u"The weight unit of a new database, one to three characters (default kg)."_s, u"UNIT"_s},
        {u"length"_s, u"The length unit of a new database, one to three characters (default cm)."_s, u"UNIT"_s},
    });
}

// How long one statement may run here unless TARVIO_TIME_LIMIT says otherwise: the
// integrity check of a large file takes a while.
constexpr int ToolTimeLimitSeconds = 30;

// A unit label is at most three characters, as in the window's preferences.
constexpr int UnitLabelMaximum = 3;

struct Options {
    QString command;
    QString file;
    TUnits units;
};

// The command and options of a parsed command line, checked; a TUsageError when they
// cannot be run.
Options ReadOptions(const QCommandLineParser &parser)
{
    Options o;
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        throw TUsageError{u"a command is missing: check, upgrade, repair or new"_s};
    o.command = args.at(0);
    if (o.command != "check"_L1 && o.command != "upgrade"_L1 && o.command != "new"_L1 &&
        o.command != "repair"_L1)
        throw TUsageError{u"unknown command: %1"_s.arg(o.command)};
    const QList<QPair<QString, QString *>> units{{u"currency"_s, &o.units.currency},
                                                 {u"weight"_s, &o.units.weight},
                                                 {u"length"_s, &o.units.length}};
    for (const auto &[name, unit] : units) {
        if (!parser.isSet(name))
            continue;
        if (o.command != "new"_L1)
            throw TUsageError{u"unknown argument for %1: --%2"_s.arg(o.command, name)};
        *unit = parser.value(name).trimmed();
        if (unit->isEmpty() || unit->size() > UnitLabelMaximum)
            throw TUsageError{u"--%1 takes one to %2 characters"_s.arg(name).arg(UnitLabelMaximum)};
    }
    if (args.size() < 2)
        throw TUsageError{u"FILE is missing"_s};
    if (args.size() > 2)
        throw TUsageError{u"only one FILE, not also %1"_s.arg(args.at(2))};
    o.file = args.at(1);
    return o;
}

void ReportOrphans(QTextStream &out, TConnection &db, const QString &suffix)
{
    for (const TOrphans &orphans : CountOrphans(db))
        out << "orphaned rows in " << orphans.table << ": " << orphans.count << " (" << orphans.what << ')' << suffix
            << '\n';
}

// Opens FILE for the tool: a folder is named as one, and triggers never run.
void OpenForCare(TConnection &db, const QString &file, bool readOnly)
{
    db.open(file, readOnly);
    db.setTriggersEnabled(false);
}

// Lists the objects of the file that are not Tarvio's; true when any of them can run code.
bool ReportForeignObjects(QTextStream &out, const QList<TForeignObject> &objects)
{
    bool foreign = false;
    for (const TForeignObject &object : objects) {
        out << (object.isForeign() ? "foreign " : "extra ") << object.describe() << '\n';
        foreign = foreign || object.isForeign();
    }
    return foreign;
}

int Check(QTextStream &out, const QString &file)
{
    TConnection db;
    OpenForCare(db, file, /*readOnly=*/true);
    const bool foreign = ReportForeignObjects(out, InspectSchema(db));
    // A damaged page may end any of the reads below; what was found so far is said, and
    // the verdict is the same however far the reads got.
    bool damaged = false;
    QList<TLack> lacks;
    try {
        lacks = FindLacks(db);
    } catch (const DatabaseError &e) {
        if (e.kind() != TErrorKind::Damaged)
            throw;
        damaged = true;
        out << "damaged: " << e.message() << '\n';
    }
    for (const TLack &lack : lacks)
        out << "missing " << lack.describe() << '\n';
    const QStringList integrity = IntegrityProblems(db);
    const bool sound = integrity == QStringList{u"ok"_s} && !damaged;
    for (const QString &line : integrity)
        out << "integrity check: " << line << '\n';
    if (foreign) {
        // the foreign views may be what the counts would read
        out << "orphaned rows are counted once `tarvio-db repair` has replaced what is not Tarvio's\n";
    } else if (sound) {
        ReportOrphans(out, db, QString());
        for (const TBadDate &date : FindBadDates(db))
            out << "date read as open: " << TerminalField(date.describe()) << '\n';
    }
    const bool ok = lacks.isEmpty() && sound && !foreign;
    if (ok)
        out << "nothing missing\n";
    return ok ? ExitOk : ExitLacking;
}

// What upgrade and repair need before they change a file: it may be written, it is sound,
// and partial copies that a stopped run left beside it are gone. Returns an exit code,
// or -1 to go on.
int PrepareChange(QTextStream &out, QTextStream &err, TConnection &db, const QString &file)
{
    RemoveLeftoverCopies(QFileInfo(file).absolutePath());
    if (QFileInfo(file).isFile() && !QFileInfo(file).isWritable()) {
        err << "tarvio-db: " << file << " is read-only; nothing was changed\n";
        return ExitDatabase;
    }
    OpenForCare(db, file, /*readOnly=*/false);
    const QStringList integrity = IntegrityProblems(db);
    if (integrity != QStringList{u"ok"_s}) {
        for (const QString &line : integrity)
            out << "integrity check: " << line << '\n';
        err << "tarvio-db: " << file << " is damaged; nothing was changed. Open a copy of it instead.\n";
        return ExitLacking;
    }
    return -1;
}

// Writes the copy beside the file, runs `change`, and removes the copy again when the
// change fails: the file is then as it was, and a copy of it would only pile up.
template<typename Change>
void ChangeAfterCopy(QTextStream &out, TConnection &db, const QString &file, const QString &what, Change change)
{
    TBackupCopy copy(db, CopyBesideName(file, what));
    copy.finish();
    try {
        change();
    } catch (...) {
        QFile::remove(copy.target());
        throw;
    }
    out << "backup copy: " << QDir::toNativeSeparators(copy.target()) << '\n';
}

int Upgrade(QTextStream &out, QTextStream &err, const QString &file)
{
    TConnection db;
    if (const int exit = PrepareChange(out, err, db, file); exit >= 0)
        return exit;
    // Only a file whose SQL is Tarvio's own is upgraded: an upgrade that ran a foreign
    // trigger's idea of an insert would not leave every row as it was.
    const QList<TForeignObject> objects = InspectSchema(db);
    if (ReportForeignObjects(out, objects)) {
        err << "tarvio-db: " << file << " holds triggers or views that are not Tarvio's; nothing was changed. "
            << "tarvio-db repair replaces them with Tarvio's own.\n";
        return ExitLacking;
    }
    const QList<TLack> lacks = FindLacks(db);
    qsizetype tablesMissing = 0;
    for (const TLack &lack : lacks)
        tablesMissing += lack.kind == TLack::Kind::Table ? 1 : 0;
    if (tablesMissing == RateTables().size()) {
        // Somebody else's database: it is not ours to fill with tables.
        err << "tarvio-db: " << file << " is not a rate database (it has none of its tables); tarvio-db new starts one\n";
        return ExitDatabase;
    }

    QList<TLack> addable;
    for (const TLack &lack : lacks)
        if (lack.canBeAdded())
            addable.append(lack);
    if (addable.isEmpty()) {
        out << "nothing to add\n";
    } else {
        QList<TLack> added;
        ChangeAfterCopy(out, db, file, u"upgrade"_s, [&] { added = AddMissingParts(db, addable); });
        for (const TLack &lack : added)
            out << "added " << lack.describe() << '\n';
    }
    for (const TLack &lack : lacks)
        if (!lack.canBeAdded())
            out << "cannot add " << lack.describe() << " (only a new table would have it)\n";
    ReportOrphans(out, db, u", not deleted"_s);
    return addable.size() == lacks.size() ? ExitOk : ExitLacking;
}

int Repair(QTextStream &out, QTextStream &err, const QString &file)
{
    TConnection db;
    if (const int exit = PrepareChange(out, err, db, file); exit >= 0)
        return exit;
    const QList<TForeignObject> objects = InspectSchema(db);
    for (const TForeignObject &object : objects)
        if (!object.isForeign())
            out << "extra " << object.describe() << '\n';
    if (ForeignObjects(objects).isEmpty()) {
        out << "nothing to repair\n";
        return ExitOk;
    }
    QStringList done;
    ChangeAfterCopy(out, db, file, u"repair"_s, [&] { done = RepairForeignObjects(db); });
    for (const QString &line : done)
        out << line << '\n';
    return ExitOk;
}

int New(QTextStream &out, QTextStream &err, const Options &o)
{
    if (QFileInfo::exists(o.file) || QFileInfo(o.file).isSymLink()) {
        err << "tarvio-db: " << o.file << " exists already; nothing was written\n";
        return ExitLacking;
    }
    NewRateDatabase(o.file, o.units);
    out << "created " << QDir::toNativeSeparators(o.file) << '\n';
    return ExitOk;
}

// Runs the command of `o`: what it finds or does on `out`, problems on standard error
// through `cli`. Returns the exit status.
int Run(const Options &o, QTextStream &out, const TCommandLine &cli)
{
    QTextStream err(stderr);
    try {
        if (o.command == "check"_L1)
            return Check(out, o.file);
        if (o.command == "upgrade"_L1)
            return Upgrade(out, err, o.file);
        if (o.command == "repair"_L1)
            return Repair(out, err, o.file);
        return New(out, err, o);
    } catch (const TFileProblem &e) {
        out.flush();
        // messages that name the file themselves stand alone
        if (!e.file().isEmpty() && e.message().startsWith(e.file())) {
            err << "tarvio-db: " << e.message() << '\n';
            return ExitDatabase;
        }
        const QString what = e.action() == TErrorAction::BackingUp ? u"cannot write a copy to "_s + e.file()
                                                                   : e.file().isEmpty() ? o.file : e.file();
        const QString why = !e.message().isEmpty()                            ? e.message()
                            : e.kind() == TErrorKind::FolderNotWritable ? u"the folder cannot be created or written to"_s
                                                                        : u"failed"_s;
        cli.Error(what + u": "_s + why);
        return ExitDatabase;
    } catch (const std::exception &e) {
        // nothing else is expected here; still a message and a status, never an abort
        out.flush();
        cli.Error(QString::fromLocal8Bit(e.what()));
        return ExitDatabase;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TCommandLine cli(u"tarvio-db"_s, Synopsis, Description, ExitStatuses);
    DeclareOptions(cli.Parser());
    QTextStream out(stdout);
    if (const std::optional<int> done = cli.Parse(CommandLineArguments(argc, argv), out))
        return *done;
    if (!SetTimeLimitFromEnvironment(ToolTimeLimitSeconds))
        return cli.UsageError(u"TARVIO_TIME_LIMIT is not a whole number of seconds"_s);

    Options o;
    try {
        o = ReadOptions(cli.Parser());
    } catch (const TUsageError &e) {
        return cli.UsageError(e.message);
    }
    return cli.Finish(out, Run(o, out, cli));
}
