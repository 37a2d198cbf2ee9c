#pragma once

// The tables and columns that the program's statements read and write. Opening a file
// checks it against this list before the window moves to it, so a file that lacks any
// of them is refused whole instead of failing half-way through an edit. A statement
// that needs a new table or column adds it here (a test compares this list with the
// schema and with the table names the sources use).

#include "ratedb/connection.h"

#include <QLatin1StringView>
#include <QList>
#include <QMap>
#include <QStringList>

namespace tarvio {

struct TRateTable {
    QLatin1StringView name;
    QList<QLatin1StringView> columns;
    // Columns of the pricing rules, which an older file may lack: such a file opens, and
    // is priced as if they held their defaults, until it is upgraded.
    QList<QLatin1StringView> optional = {};
};

const QList<TRateTable> &RateTables();

// One table or column that a file lacks; column is empty for a whole table.
struct TMissingPart {
    QString table;
    QString column;
    bool optional = false; // one of a table's optional columns
    bool operator==(const TMissingPart &) const = default;
};

// Everything of the list that the database on the connection lacks, in the list's order,
// each table's optional columns after its others.
QList<TMissingPart> MissingRateParts(TConnection &db);

// True when the file holds every optional column of `table`: without all of them the
// calculation reads none and takes the defaults. Asks the engine's schema, sends no
// statement.
bool HasOptionalColumns(TConnection &db, QLatin1StringView table);

// Throws a DatabaseError (opening; table or column missing) naming the first part the
// database lacks (optional columns aside), then reads a row of every table so that a file whose tables cannot be
// read fails here as well.
void CheckRateDatabase(TConnection &db);

// The schema the program ships (data/schema.sql), compiled in: the example databases are
// built from the same text.
QString ShippedSchemaSql();

// What the shipped schema holds beyond the tables and columns above, read from the
// schema itself (run once on an in-memory database) so that nothing here repeats it.
struct TSchemaIndex {
    QString name;
    QString table;
    QStringList columns;
    QString sql;
};

struct TSchemaTrigger {
    QString name;
    QString table;
    QString sql;
};

struct TShippedSchema {
    // The lookups go through these.
    QList<TSchemaIndex> indexes;
    // These carry the delete cascade.
    QList<TSchemaTrigger> triggers;
    // CREATE TABLE per table.
    QMap<QString, QString> tableSql;
    // Per table and column: the declaration for ALTER TABLE ... ADD COLUMN; empty for a
    // column that cannot be added afterwards (the key).
    QMap<QString, QMap<QString, QString>> columnDeclarations;
    // Tables whose ids are never given out twice.
    QStringList autoincrementTables;
    // The one row of dbx_config a new database gets, by column.
    QMap<QString, QString> configRow;
};

const TShippedSchema &ShippedSchema();

} // namespace tarvio
