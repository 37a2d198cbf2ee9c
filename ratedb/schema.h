#pragma once

// The tables and columns that the program's statements read and write. Opening a file
// checks it against this list before the window moves to it, so a file that lacks any
// of them is refused whole instead of failing half-way through an edit. A statement
// that needs a new table or column adds it here (a test compares this list with the
// schema and with the table names the sources use).

#include "ratedb/connection.h"

#include <QLatin1StringView>
#include <QList>

namespace tarvio {

struct TRateTable {
    QLatin1StringView name;
    QList<QLatin1StringView> columns;
};

const QList<TRateTable> &RateTables();

// One table or column that a file lacks; column is empty for a whole table.
struct TMissingPart {
    QString table;
    QString column;
    bool operator==(const TMissingPart &) const = default;
};

// Everything of the list that the database on the connection lacks, in the list's order.
QList<TMissingPart> MissingRateParts(TConnection &db);

// Throws a DatabaseError (opening; table or column missing) naming the first part the
// database lacks, then reads a row of every table so that a file whose tables cannot be
// read fails here as well.
void CheckRateDatabase(TConnection &db);

} // namespace tarvio
