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
// opened or written.

#include "ratedb/backup.h"
#include "ratedb/care.h"
#include "ratedb/schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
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
                    "\n"
                    "check    lists what FILE lacks of Tarvio's schema, then runs SQLite's integrity check\n"
                    "         and counts rows that point at rows that are gone; never changes FILE\n"
                    "upgrade  writes a copy of FILE beside it, then adds the missing tables, columns,\n"
                    "         units row, indexes and delete triggers in one transaction; no row is\n"
                    "         dropped or changed, orphaned rows are reported, not deleted\n"
                    "new      creates an empty rate database with one units row (defaults: €, kg, cm);\n"
                    "         never overwrites a file\n"
                    "\n"
                    "exit status: 0 nothing missing or done, 1 something missing or refused,\n"
                    "             2 usage error, 4 not a database or cannot be opened or written";

struct UsageError {
    QString message; // empty: --help
};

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
        throw UsageError{u"a command is missing: check, upgrade or new"_s};
    o.command = args.at(1);
    if (o.command != "check"_L1 && o.command != "upgrade"_L1 && o.command != "new"_L1)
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

// Text from the file on one terminal line: its control characters become blanks.
QString TextField(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return text;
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
    for (const TBadDate &date : FindBadDates(db))
        out << "date read as open: " << TextField(date.describe()) << '\n';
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

int Upgrade(QTextStream &out, QTextStream &err, const QString &file)
{
    TConnection db;
    db.open(file);
    const QStringList integrity = IntegrityProblems(db);
    if (integrity != QStringList{u"ok"_s}) {
        for (const QString &line : integrity)
            out << "integrity check: " << line << '\n';
        err << "tarvio-db: " << file << " is damaged; nothing was changed. Open a copy of it instead.\n";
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
        return New(out, err, o);
    } catch (const TFileProblem &e) {
        out.flush();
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
