#include "ratedb/schema.h"

#include "ratedb/query.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace tarvio {

using namespace Qt::Literals::StringLiterals;

const QList<TRateTable> &RateTables()
{
    // The three fee tables share this list because they carry the same rule columns.
    static const QList<QLatin1StringView> FeeRuleColumns = {"charge_per"_L1, "min_amount"_L1, "max_amount"_L1,
                                                            "valid_from"_L1, "valid_to"_L1};
    // Every column of every table: the editors write each of them, the lists and the
    // calculation read them.
    static const QList<TRateTable> tables = {
        {"dbx_config"_L1, {"unit_currency"_L1, "unit_weight"_L1, "unit_dimension"_L1}},
        {"dbx_paket"_L1, {"id"_L1, "name"_L1, "length"_L1, "width"_L1, "height"_L1, "weight"_L1}},
        {"dbx_country"_L1, {"id"_L1, "name"_L1}},
        {"dbx_zone_has_country"_L1, {"zone_id"_L1, "country_id"_L1}},
        {"dbx_spedition"_L1,
         {"id"_L1, "name"_L1, "phone"_L1, "fax"_L1, "email"_L1, "internet"_L1, "notes"_L1}},
        {"dbx_tarif"_L1,
         {"id"_L1, "spedition_id"_L1, "name"_L1, "notes"_L1, "volumengewicht"_L1},
         {"pricing"_L1, "round_up"_L1, "price_per_weight"_L1, "max_piece_weight"_L1, "max_length"_L1, "max_girth"_L1,
          "valid_from"_L1, "valid_to"_L1}},
        {"dbx_zone"_L1,
         {"id"_L1, "tarif_id"_L1, "name"_L1, "notes"_L1, "laufzeit"_L1},
         {"min_price"_L1, "extra_weight"_L1, "extra_price"_L1}},
        {"dbx_preis"_L1, {"id"_L1, "zone_id"_L1, "gewicht"_L1, "preis"_L1}},
        {"dbx_spedition_has_fee"_L1,
         {"id"_L1, "spedition_id"_L1, "name"_L1, "amount"_L1, "unit"_L1, "basis"_L1, "sort"_L1},
         FeeRuleColumns},
        {"dbx_tarif_has_fee"_L1,
         {"id"_L1, "tarif_id"_L1, "name"_L1, "amount"_L1, "unit"_L1, "basis"_L1, "sort"_L1},
         FeeRuleColumns},
        {"dbx_zone_has_fee"_L1,
         {"id"_L1, "zone_id"_L1, "name"_L1, "amount"_L1, "unit"_L1, "basis"_L1, "sort"_L1},
         FeeRuleColumns},
    };
    return tables;
}

QList<TMissingPart> MissingRateParts(TConnection &db)
{
    QList<TMissingPart> missing;
    TQuery q(db);
    // Tables are visited in list order, and within each the required columns come before the
    // optional ones, which gives the result its order.
    for (const TRateTable &table : RateTables()) {
        // table_xinfo lists nothing for a table that does not exist; unlike table_info it
        // lists generated columns too, which are there (as foreign objects), not missing
        q.setText(u"PRAGMA table_xinfo(\"%1\")"_s.arg(table.name));
        q.open();
        QStringList present;
        for (; !q.eof(); q.next())
            present.append(q.fieldAsString(u"name"_s));
        q.close();
        if (present.isEmpty()) {
            missing.append({table.name, QString()});
            continue;
        }
        // Names compare without regard to case, as SQLite treats column names.
        for (QLatin1StringView column : table.columns)
            if (!present.contains(column, Qt::CaseInsensitive))
                missing.append({table.name, column});
        for (QLatin1StringView column : table.optional)
            if (!present.contains(column, Qt::CaseInsensitive))
                missing.append({table.name, column, true});
    }
    return missing;
}

bool HasOptionalColumns(TConnection &db, QLatin1StringView table)
{
    // sqlite3_table_column_metadata takes NUL-terminated C strings; the QByteArray copies supply
    // the terminator.
    const QByteArray name = QByteArray(table.data(), table.size());
    for (const TRateTable &t : RateTables()) {
        if (t.name != table)
            continue;
        for (QLatin1StringView column : t.optional) {
            const QByteArray c(column.data(), column.size());
            // A non-OK result means the table or the column is absent. One absent optional column
            // is enough to answer false.
            if (sqlite3_table_column_metadata(db.handle(), "main", name.constData(), c.constData(), nullptr, nullptr,
                                              nullptr, nullptr, nullptr) != SQLITE_OK)
                return false;
        }
        // A listed table with no optional columns answers true; a name not in the list answers
        // false.
        return true;
    }
    return false;
}

namespace {

// The columns the program reads as whole numbers: ids, references and fee codes.
bool IsIntegerColumn(QLatin1StringView column)
{
    // The match is by name only: "zone_id" passes through the suffix, while "amount" or "gewicht"
    // do not.
    return column == "id"_L1 || column.endsWith("_id"_L1) || column == "unit"_L1 || column == "basis"_L1 ||
           column == "sort"_L1 || column == "pricing"_L1 || column == "price_per_weight"_L1 ||
           column == "charge_per"_L1;
}

} // namespace

void CheckRateDatabase(TConnection &db)
{
    QList<TMissingPart> missing = MissingRateParts(db);
    QStringList lacksOptional;
    // These tables are remembered so their optional columns are left out of the probes below,
    // where a max() over an absent column would fail.
    for (const TMissingPart &part : missing)
        if (part.optional && !lacksOptional.contains(part.table))
            lacksOptional.append(part.table);
    // Gaps in optional columns are allowed; only a missing table or required column refuses the
    // file.
    missing.removeIf([](const TMissingPart &part) { return part.optional; });
    if (!missing.isEmpty()) {
        const TMissingPart &first = missing.first();
        // Only the first gap is reported. A missing table gives TableMissing with its name; a
        // missing column gives ColumnMissing with the column, then the table.
        const bool table = first.column.isEmpty();
        DatabaseError error(table ? TErrorKind::TableMissing : TErrorKind::ColumnMissing, TErrorAction::Opening,
                            db.path(), QString());
        error.setDetails(table ? QStringList{first.table} : QStringList{first.column, first.table});
        throw error;
    }
    TQuery q(db);
    try {
        for (const TRateTable &table : RateTables()) {
            // Opening one row of each table makes a file whose table cannot be read fail here. The
            // row itself is not read.
            q.setText(u"SELECT * FROM %1 LIMIT 1"_s.arg(table.name));
            q.open();
            q.close();
            // The program holds ids and codes in 32 bits: a file with a larger one is
            // refused here, naming it, rather than half-way through filling a list.
            QList<QLatin1StringView> columns = table.columns;
            // Optional columns are probed only when the table has all of them.
            if (!lacksOptional.contains(table.name))
                columns += table.optional;
            for (QLatin1StringView column : columns) {
                if (!IsIntegerColumn(column))
                    continue;
                // One aggregate per statement: SQLite answers a lone max() or min() from
                // the index or the rowid at once, but scans the table for both together.
                for (const char *bound : {"max", "min"}) {
                    // For example: SELECT max(zone_id) AS v FROM dbx_zone.
                    q.setText(u"SELECT %1(%2) AS v FROM %3"_s.arg(QLatin1StringView(bound), column, table.name));
                    q.open();
                    try {
                        // The value is read only for its range check. A value that does not fit 32
                        // bits throws NumberOutOfRange, and an empty table's NULL reads as 0.
                        q.fieldAsInt(u"v"_s);
                    } catch (DatabaseError &e) {
                        // an aggregate has no table of its own: name the one it came from
                        if (e.kind() == TErrorKind::NumberOutOfRange)
                            e.setDetails({table.name, column, e.details().value(2)});
                        throw;
                    }
                    q.close();
                }
            }
        }
    } catch (const DatabaseError &e) {
        // Any failure in the probes is thrown again as an opening error, keeping its kind, file,
        // message, statement and details.
        DatabaseError opening(e.kind(), TErrorAction::Opening, e.file(), e.message(), e.sql());
        opening.setDetails(e.details());
        throw opening;
    }
}

namespace {

TShippedSchema ReadShippedSchema()
{
    TShippedSchema schema;
    // A private in-memory connection, so reading the shipped schema never touches the user's file.
    TConnection db;
    db.open(u":memory:"_s);
    db.exec(ShippedSchemaSql());
    TQuery q(db);

    // ORDER BY rowid keeps the order in which the schema text created its objects. Rows without
    // sql, such as automatic indexes, are skipped.
    q.setText(u"SELECT type, name, tbl_name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"_s);
    q.open();
    QList<TSchemaIndex> indexes;
    for (; !q.eof(); q.next()) {
        const QString type = q.fieldAsString(u"type"_s);
        const QString name = q.fieldAsString(u"name"_s);
        const QString table = q.fieldAsString(u"tbl_name"_s);
        const QString sql = q.fieldAsString(u"sql"_s);
        // Keeping only dbx_ tables leaves out SQLite's own tables, such as sqlite_sequence, which
        // AUTOINCREMENT creates.
        if (type == "table"_L1 && table.startsWith("dbx_"_L1)) {
            schema.tableSql.insert(table, sql);
            // The expression is static, so it is compiled once. The \b anchors keep the match to
            // the whole word.
            static const QRegularExpression autoincrement(u"\\bAUTOINCREMENT\\b"_s,
                                                          QRegularExpression::CaseInsensitiveOption);
            if (autoincrement.match(sql).hasMatch())
                schema.autoincrementTables.append(table);
        } else if (type == "index"_L1) {
            // The columns are filled in after this loop, because q is still walking sqlite_master.
            indexes.append({name, table, {}, sql});
        } else if (type == "trigger"_L1) {
            schema.triggers.append({name, table, sql});
        }
    }
    q.close();

    for (TSchemaIndex &index : indexes) {
        // index_info lists the indexed columns in their order within the index.
        q.setText(u"PRAGMA index_info(\"%1\")"_s.arg(index.name));
        q.open();
        for (; !q.eof(); q.next())
            index.columns.append(q.fieldAsString(u"name"_s));
        q.close();
    }
    schema.indexes = indexes;

    for (auto it = schema.tableSql.cbegin(); it != schema.tableSql.cend(); ++it) {
        q.setText(u"PRAGMA table_info(\"%1\")"_s.arg(it.key()));
        q.open();
        QMap<QString, QString> declarations;
        for (; !q.eof(); q.next()) {
            const QString column = q.fieldAsString(u"name"_s);
            // A key column gets an empty declaration because ALTER TABLE cannot add it.
            if (q.fieldAsInt(u"pk"_s) != 0) {
                declarations.insert(column, QString());
                continue;
            }
            // For example, a REAL column that is NOT NULL with default 0 becomes "round_up REAL
            // NOT NULL DEFAULT 0". The same column without a default gets only "round_up REAL".
            QString declaration = column + u' ' + q.fieldAsString(u"type"_s);
            const bool hasDefault = !q.fieldIsNull(u"dflt_value"_s);
            // SQLite adds a NOT NULL column to existing rows only with a default for them
            if (q.fieldAsInt(u"notnull"_s) != 0 && hasDefault)
                declaration += u" NOT NULL"_s;
            // dflt_value is the default's expression text as written in the schema, so a text
            // default keeps its quotes.
            if (hasDefault)
                declaration += u" DEFAULT "_s + q.fieldAsString(u"dflt_value"_s);
            declarations.insert(column, declaration);
        }
        q.close();
        schema.columnDeclarations.insert(it.key(), declarations);
    }

    q.setText(u"SELECT * FROM dbx_config LIMIT 1"_s);
    q.open();
    // When the shipped schema inserts no dbx_config row, configRow stays empty.
    for (const TRateTable &table : RateTables())
        if (table.name == "dbx_config"_L1 && !q.eof())
            for (QLatin1StringView column : table.columns)
                schema.configRow.insert(column, q.fieldAsString(column));
    q.close();
    return schema;
}

} // namespace

const TShippedSchema &ShippedSchema()
{
    // A function-local static: it is built on the first call only, and C++ makes that
    // initialization thread-safe.
    static const TShippedSchema schema = ReadShippedSchema();
    return schema;
}

} // namespace tarvio
