#pragma once

// Looking after a rate database from outside the window: what a file lacks of the
// schema the program ships, whether the engine finds it sound, which rows point at rows
// that are gone; adding what can be added without touching a row; and starting an empty
// database. The window never does any of this (it never creates a table or an index);
// the command-line tool tarvio-db does.

#include "ratedb/connection.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvio {

// One thing a file lacks.
struct TLack {
    enum class Kind { Table, Column, ConfigRow, Index, Trigger, Autoincrement };
    Kind kind;
    QString table;
    // The column, index or trigger; empty for a table, the config row and AUTOINCREMENT.
    QString name;

    // One line for the tool: "table dbx_preis", "column dbx_preis.gewicht",
    // "index idx_preis_zone_gewicht on dbx_preis (zone_id, gewicht)", ...
    QString describe() const;
    // False for what only a rebuild of the table could give (AUTOINCREMENT, a missing key).
    bool canBeAdded() const;
    bool operator==(const TLack &) const = default;
};

// Everything the file on the connection lacks of the shipped schema, in this order:
// tables and the columns the program reads and writes, the dbx_config row, indexes,
// delete triggers, ids without AUTOINCREMENT. An index counts as present when any index
// of the table starts with its columns, whatever its name; a trigger by its name.
QList<TLack> FindLacks(TConnection &db);

// SQLite's integrity check: {"ok"} for a sound file, else the engine's findings, with
// the error that ended the check, if any, as the last one.
QStringList IntegrityProblems(TConnection &db);
// The same for the quicker check (no comparison of indexes with their tables), which
// the daily copy runs on its source.
QStringList QuickCheckProblems(TConnection &db);

// Rows that point at a row that is gone, per kind (tables missing from the file are
// left out).
struct TOrphans {
    QString table;
    // What they are, for the tool: "prices of missing zones".
    QString what;
    qint64 count = 0;
};
QList<TOrphans> CountOrphans(TConnection &db);

// Adds, in one transaction, every lack that can be added: tables, columns, the config
// row, indexes, triggers. Rows are never dropped or changed. Returns what was added; on
// an error nothing is.
QList<TLack> AddMissingParts(TConnection &db, const QList<TLack> &lacks);
// The same inside the caller's transaction.
QList<TLack> AddMissingPartsInTransaction(TConnection &db, const QList<TLack> &lacks);

// The columns of the pricing rules that a file from before them lacks, each as a column
// lack in the list's order.
QList<TLack> MissingRuleColumns(TConnection &db);

// Adds those columns, with their defaults, in one transaction; nothing else of the file
// changes, and a file open read-only is left alone. Returns what was added; on an error nothing is. The window does this to a
// writable file once the day's copy of it has been written.
QList<TLack> AddRuleColumns(TConnection &db);

// A row whose date of validity holds text that is not a date ("YYYY-MM-DD"): the
// calculation reads it as open, which is seldom what was meant.
struct TBadDate {
    QString table;
    qint64 id = 0;
    QString column;
    QString text;
    // "dbx_tarif row 3: valid_to '2026-02-30' is not a date"
    QString describe() const;
};
QList<TBadDate> FindBadDates(TConnection &db);

// The units a new database starts with; empty ones keep the shipped defaults.
struct TUnits {
    QString currency;
    QString weight;
    QString length;
};

// Creates an empty rate database at `path` with the shipped schema and one dbx_config
// row. Refuses (FileExists problem) when anything is at `path` already; the file is
// written under a temporary name beside it and only then given its name, so a failure
// leaves nothing behind.
void NewRateDatabase(const QString &path, const TUnits &units);

} // namespace tarvio
