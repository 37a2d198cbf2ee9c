// tarvio-db: looking after rate databases from the command line.
//
//   tarvio-db check FILE
//   tarvio-db upgrade FILE
//   tarvio-db new FILE [--currency SYMBOL] [--weight UNIT] [--length UNIT]
//
// check compares a file with the schema Tarvio ships and never changes it. upgrade adds
// what can be added without touching a row, after a copy of the file beside it. new
// starts an empty database. The window never does any of this: it opens databases but
// never creates one, nor a table or an index.
//
// Exit status: 0 nothing missing (check), everything added (upgrade), created (new);
// 1 something missing, something that cannot be added or a damaged file, or new refused
// because a file is there; 2 usage error; 4 the file is not a database, or cannot be
// opened or written; 74 the output could not be written.

#include "ratedb/backup.h"
#include "ratedb/care.h"
#include "ratedb/schema.h"
#include "foundation/commandline.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

using namespace tarvio;
using namespace Qt::Literals::StringLiterals;

namespace {

enum ExitCode { ExitOk = 0, ExitLacking = 1, ExitDatabase = 4 };

const QString Synopsis = u"tarvio-db check FILE\n"
                         u"       tarvio-db upgrade FILE\n"
                         u"       tarvio-db new FILE [--currency SYMBOL] [--weight UNIT] [--length UNIT]"_s;
// The commands, one line each after their name, as --help lists them.
const QString Description =
    u"Checks, upgrades and starts Tarvio rate databases.\n"
    u"\n"
    u"Commands:\n"
    u"  check FILE    Lists what FILE lacks of Tarvio's schema, then runs SQLite's\n"
    u"                integrity check and counts rows that point at rows that are gone;\n"
    u"                never changes FILE.\n"
    u"  upgrade FILE  Writes a copy of FILE beside it, then adds the missing tables,\n"
    u"                columns, units row, indexes and delete triggers in one transaction;\n"
    u"                no row is dropped or changed, orphaned rows are reported, not deleted.\n"
    u"  new FILE      Creates an empty rate database with one units row (defaults: \u20ac, kg,\n"
    u"                cm); never overwrites a file."_s;
const QString ExitStatuses =
    u"Exit status: 0 nothing missing or done, 1 something missing or refused, 2 usage error,\n"
    u"4 not a database or cannot be opened or written, 74 the output could not be written."_s;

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
        throw TUsageError{u"a command is missing: check, upgrade or new"_s};
    o.command = args.at(0);
    if (o.command != "check"_L1 && o.command != "upgrade"_L1 && o.command != "new"_L1)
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

int Check(QTextStream &out, const QString &file)
{
    TConnection db;
    db.open(file, /*readOnly=*/true);
    const QList<TLack> lacks = FindLacks(db);
    for (const TLack &lack : lacks)
        out << "missing " << lack.describe() << '\n';
    const QStringList integrity = IntegrityProblems(db);
    const bool sound = integrity == QStringList{u"ok"_s};
    for (const QString &line : integrity)
        out << "integrity check: " << line << '\n';
    ReportOrphans(out, db, QString());
    if (lacks.isEmpty() && sound)
        out << "nothing missing\n";
    return lacks.isEmpty() && sound ? ExitOk : ExitLacking;
}

// The copy upgrade writes beside the file: rates.dbx gives
// rates-before-upgrade-2026-12-24.dbx, then -2, -3 on the same day; never a file that is there.
QString UpgradeCopyName(const QString &file)
{
    const QFileInfo info(file);
    const QString stem = info.absolutePath() + u'/' + info.completeBaseName() + u"-before-upgrade-"_s +
                         QDate::currentDate().toString(Qt::ISODate);
    QString name = stem + u".dbx"_s;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = stem + u'-' + QString::number(n) + u".dbx"_s;
    return name;
}

int Upgrade(QTextStream &out, const TCommandLine &cli, const QString &file)
{
    TConnection db;
    db.open(file);
    const QStringList integrity = IntegrityProblems(db);
    if (integrity != QStringList{u"ok"_s}) {
        for (const QString &line : integrity)
            out << "integrity check: " << line << '\n';
        cli.Error(file + u" is damaged; nothing was changed. Open a copy of it instead."_s);
        return ExitLacking;
    }
    const QList<TLack> lacks = FindLacks(db);
    qsizetype tablesMissing = 0;
    for (const TLack &lack : lacks)
        tablesMissing += lack.kind == TLack::Kind::Table ? 1 : 0;
    if (tablesMissing == RateTables().size()) {
        // Somebody else's database: it is not ours to fill with tables.
        cli.Error(file + u" is not a rate database (it has none of its tables); tarvio-db new starts one"_s);
        return ExitDatabase;
    }

    QList<TLack> addable;
    for (const TLack &lack : lacks)
        if (lack.canBeAdded())
            addable.append(lack);
    if (addable.isEmpty()) {
        out << "nothing to add\n";
    } else {
        TBackupCopy copy(db, UpgradeCopyName(file));
        copy.finish();
        out << "backup copy: " << QDir::toNativeSeparators(copy.target()) << '\n';
        for (const TLack &lack : AddMissingParts(db, addable))
            out << "added " << lack.describe() << '\n';
    }
    for (const TLack &lack : lacks)
        if (!lack.canBeAdded())
            out << "cannot add " << lack.describe() << " (only a new table would have it)\n";
    ReportOrphans(out, db, u", not deleted"_s);
    return addable.size() == lacks.size() ? ExitOk : ExitLacking;
}

int New(QTextStream &out, const TCommandLine &cli, const Options &o)
{
    if (QFileInfo::exists(o.file) || QFileInfo(o.file).isSymLink()) {
        cli.Error(o.file + u" exists already; nothing was written"_s);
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
    try {
        if (o.command == "check"_L1)
            return Check(out, o.file);
        if (o.command == "upgrade"_L1)
            return Upgrade(out, cli, o.file);
        return New(out, cli, o);
    } catch (const TFileProblem &e) {
        out.flush();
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

    Options o;
    try {
        o = ReadOptions(cli.Parser());
    } catch (const TUsageError &e) {
        return cli.UsageError(e.message);
    }
    return cli.Finish(out, Run(o, out, cli));
}
