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
// Tarvio's (check, upgrade), or new refused because a file is there; 2 usage error; 4 the file is not a database, or cannot be
// opened or written.

#include "ratedb/backup.h"
#include "ratedb/care.h"
#include "ratedb/foreign.h"
#include "ratedb/schema.h"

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

enum ExitCode { ExitOk = 0, ExitLacking = 1, ExitUsage = 2, ExitDatabase = 4 };

const char *Usage = "usage: tarvio-db check FILE\n"
                    "       tarvio-db upgrade FILE\n"
                    "       tarvio-db new FILE [--currency SYMBOL] [--weight UNIT] [--length UNIT]\n"
                    "       tarvio-db repair FILE\n"
                    "\n"
                    "check    lists triggers and views that are not Tarvio's and what FILE lacks of its\n"
                    "         schema, then runs SQLite's integrity check and counts rows that point at\n"
                    "         rows that are gone; never changes FILE\n"
                    "upgrade  writes a copy of FILE beside it, then adds the missing tables, columns,\n"
                    "         units row, indexes and delete triggers in one transaction; no row is\n"
                    "         dropped or changed, orphaned rows are reported, not deleted\n"
                    "new      creates an empty rate database with one units row (defaults: €, kg, cm);\n"
                    "         never overwrites a file\n"
                    "repair   writes a copy of FILE beside it, then replaces triggers, views and generated\n"
                    "         columns that are not Tarvio's with Tarvio's own in one transaction\n"
                    "\n"
                    "No trigger of FILE runs. A statement that runs longer than TARVIO_TIME_LIMIT seconds\n"
                    "(default 30, 0: no limit) is stopped.\n"
                    "\n"
                    "exit status: 0 nothing missing or done, 1 something missing or refused,\n"
                    "             2 usage error, 4 not a database or cannot be opened or written";

struct UsageError {
    QString message; // empty: --help
};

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

Options ParseArguments(const QStringList &args)
{
    Options o;
    for (const QString &a : args.mid(1))
        if (a == "--help"_L1 || a == "-h"_L1)
            throw UsageError{};
    if (args.size() < 2)
        throw UsageError{u"a command is missing: check, upgrade, repair or new"_s};
    o.command = args.at(1);
    if (o.command != "check"_L1 && o.command != "upgrade"_L1 && o.command != "new"_L1 && o.command != "repair"_L1)
        throw UsageError{u"unknown command: %1"_s.arg(o.command)};
    for (int i = 2; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a.startsWith("--"_L1)) {
            QString *unit = a == "--currency"_L1 ? &o.units.currency
                            : a == "--weight"_L1 ? &o.units.weight
                            : a == "--length"_L1 ? &o.units.length
                                                 : nullptr;
            if (!unit || o.command != "new"_L1)
                throw UsageError{u"unknown argument for %1: %2"_s.arg(o.command, a)};
            if (i + 1 >= args.size())
                throw UsageError{u"%1 needs a value"_s.arg(a)};
            *unit = args.at(++i).trimmed();
            if (unit->isEmpty() || unit->size() > UnitLabelMaximum)
                throw UsageError{u"%1 takes one to %2 characters"_s.arg(a).arg(UnitLabelMaximum)};
        } else if (o.file.isEmpty()) {
            o.file = a;
        } else {
            throw UsageError{u"only one FILE, not also %1"_s.arg(a)};
        }
    }
    if (o.file.isEmpty())
        throw UsageError{u"FILE is missing"_s};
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
        err << "tarvio-db: " << file << " is not a rate database (it has none of its tables); "
            << "tarvio-db new starts one\n";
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!SetTimeLimitFromEnvironment(ToolTimeLimitSeconds)) {
        err << "tarvio-db: TARVIO_TIME_LIMIT is not a whole number of seconds\n";
        return ExitUsage;
    }

    Options o;
    try {
        o = ParseArguments(app.arguments());
    } catch (const UsageError &e) {
        if (e.message.isEmpty()) {
            out << Usage << '\n';
            return ExitOk;
        }
        err << "tarvio-db: " << e.message << " (--help shows the usage)\n";
        return ExitUsage;
    }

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
        err << "tarvio-db: " << what << ": " << why << '\n';
        return ExitDatabase;
    } catch (const std::exception &e) {
        // nothing else is expected here; still a message and a status, never an abort
        out.flush();
        err << "tarvio-db: " << e.what() << '\n';
        return ExitDatabase;
    }
}
