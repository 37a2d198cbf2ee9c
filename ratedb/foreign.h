#pragma once

// A rate database carries SQL of its own: triggers that SQLite runs whenever a row is
// written and views that it runs whenever one is read. A file from somebody else may
// have rewritten them, so before a file is opened for writing its schema is compared
// with the one the program ships: every trigger must be one of the program's, word for
// word; a rate table must be a table, with plain columns where the program has them.
// Anything else that can run code is a foreign object. A file with foreign objects is
// only ever read (with triggers off), until repair puts the program's own objects in
// their place.

#include "ratedb/connection.h"

#include <QList>
#include <QString>

namespace tarvio {

struct TForeignObject {
    enum class Kind {
        // A trigger with a name the program does not ship.
        Trigger,
        // A trigger named like one of the program's, with other text.
        ChangedTrigger,
        View,
        // A view under the name of a rate table.
        ViewAsTable,
        // A generated column where the program has a plain one; `column` names it.
        GeneratedColumn,
        VirtualTable,
        // Information only: they run no code and may stay.
        ExtraTable,
        ExtraIndex,
    };
    Kind kind;
    QString name;
    // The table a trigger or index belongs to, or the table of the column.
    QString table;
    QString column;

    // True for what may run code against the data; false for what is only listed.
    bool isForeign() const { return kind != Kind::ExtraTable && kind != Kind::ExtraIndex; }
    // One line for the tool and the window: "trigger evil on dbx_config (not Tarvio's)".
    QString describe() const;
    // The object in SQL's words, the same in every language: "TRIGGER evil ON dbx_config".
    QString sqlName() const;
    bool operator==(const TForeignObject &) const = default;
};

// Every object of the file that the shipped schema does not have as it stands there:
// the foreign ones first (in the file's order), then the extra tables and indexes.
// Reads nothing but the schema, so even a file whose views never end is inspected at
// once.
QList<TForeignObject> InspectSchema(TConnection &db);

// Only the ones that can run code.
QList<TForeignObject> ForeignObjects(const QList<TForeignObject> &objects);

// SQL text as compared with the program's own: comments gone, runs of white space one
// space (none next to punctuation), words outside quotes in lower case. Quoted strings
// and identifiers keep their text.
QString NormalizedSql(const QString &sql);

// Replaces the foreign objects with the program's own, in one transaction, on a
// connection whose triggers are switched off for it: drops foreign triggers, views and
// virtual tables; a view standing in for a rate table becomes the (empty) table; a
// table with a generated column is rebuilt with a plain one that keeps the values it
// showed; then the program's triggers and indexes that are missing are created. No
// other row is touched. Returns one line per change; on an error nothing is changed.
QStringList RepairForeignObjects(TConnection &db);

} // namespace tarvio
