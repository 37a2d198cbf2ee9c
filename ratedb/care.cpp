/*
 * Compares an open rate database with the shipped schema and adds what it lacks, and runs the
 * checks that report damage, orphaned rows and bad dates. FindLacks lists missing tables, columns,
 * the config row, indexes, delete triggers and AUTOINCREMENT, in the order
 * AddMissingPartsInTransaction needs to apply them one by one; AddMissingParts wraps that in its
 * own transaction. CountOrphans and FindBadDates skip tables that lack the parts their queries
 * name. NewRateDatabase builds a complete file from the shipped schema under a temporary name and
 * gives it its name only once it is committed and closed.
 */
#include "ratedb/care.h"

#include <sqlite3.h>

#include "ratedb/query.h"
#include "ratedb/schema.h"
#include "ratedb/sql.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

namespace tarvio {

using namespace Qt::Literals::StringLiterals;

namespace {

// Looks a shipped index up by its exact name; null when the shipped schema has none of that name.
const TSchemaIndex *FindIndex(const QString &name)
{
    for (const TSchemaIndex &index : ShippedSchema().indexes)
        if (index.name == name)
            return &index;
    return nullptr;
}

// The same lookup as FindIndex, for the shipped delete triggers.
const TSchemaTrigger *FindTrigger(const QString &name)
{
    for (const TSchemaTrigger &trigger : ShippedSchema().triggers)
        if (trigger.name == name)
            return &trigger;
    return nullptr;
}

// Names of the file's objects of one type (table, index, trigger), compared without case
// as SQLite does.
QSet<QString> ObjectNames(TConnection &db, QLatin1StringView type)
{
    QSet<QString> names;
    TQuery q(db);
    // The type is pasted into the SQL as it is; the callers pass fixed words. Lowercasing the
    // names lets callers compare without case.
    q.setText(u"SELECT name FROM sqlite_master WHERE type = '%1'"_s.arg(type));
    q.open();
    for (; !q.eof(); q.next())
        names.insert(q.fieldAsString(u"name"_s).toLower());
    q.close();
    return names;
}

// The column lists of every index on the table, in index order.
QList<QStringList> IndexColumns(TConnection &db, const QString &table)
{
    QList<QStringList> result;
    TQuery q(db);
    // The index names are all read and the query closed before the same query object runs
    // index_info for each of them.
    q.setText(u"PRAGMA index_list(\"%1\")"_s.arg(table));
    q.open();
    QStringList names;
    for (; !q.eof(); q.next())
        names.append(q.fieldAsString(u"name"_s));
    q.close();
    for (const QString &name : names) {
        // Doubling an embedded quote keeps a name holding one a single quoted identifier.
        q.setText(u"PRAGMA index_info(\"%1\")"_s.arg(QString(name).replace(u'"', u"\"\""_s)));
        q.open();
        QStringList columns;
        for (; !q.eof(); q.next())
            columns.append(q.fieldAsString(u"name"_s).toLower());
        q.close();
        result.append(columns);
    }
    return result;
}

// An index of the file counts when its leading columns are the wanted ones in the same order:
// columns (a, b) cover wanted (a), but not (b) or (b, a). The file's columns are already
// lowercased by IndexColumns.
bool StartsWith(const QStringList &columns, const QStringList &wanted)
{
    if (columns.size() < wanted.size())
        return false;
    for (qsizetype i = 0; i < wanted.size(); ++i)
        if (columns.at(i) != wanted.at(i).toLower())
            return false;
    return true;
}

bool HasRow(TConnection &db, const QString &table)
{
    TQuery q(db);
    // LIMIT 1: only whether there is any row matters, not how many.
    q.setText(u"SELECT 1 AS one FROM %1 LIMIT 1"_s.arg(table));
    q.open();
    const bool row = !q.eof();
    q.close();
    return row;
}

// A name for an index that no object of the file carries yet.
QString FreeName(const QString &wanted, const QSet<QString> &taken)
{
    // With idx and idx_2 taken, wanted idx gives idx_3; the check lowercases because the taken
    // names are stored lowercased.
    QString name = wanted;
    for (int n = 2; taken.contains(name.toLower()); ++n)
        name = wanted + u'_' + QString::number(n);
    return name;
}

} // namespace

QString TLack::describe() const
{
    switch (kind) {
    case Kind::Table:
        return u"table "_s + table;
    case Kind::Column:
        return u"column "_s + table + u'.' + name;
    case Kind::ConfigRow:
        return u"row of "_s + table + u" (the units)"_s;
    // An index name the shipped schema does not know gives empty parentheses.
    case Kind::Index: {
        const TSchemaIndex *index = FindIndex(name);
        return u"index "_s + name + u" on "_s + table + u" ("_s +
               (index ? index->columns.join(u", "_s) : QString()) + u')';
    }
    case Kind::Trigger:
        return u"delete trigger "_s + name + u" on "_s + table;
    case Kind::Autoincrement:
        return u"AUTOINCREMENT on "_s + table + u".id"_s;
    }
    return QString();
}

// AUTOINCREMENT is only ever reported. A column can be added only when the shipped schema has a
// declaration for it; an unknown column gives false.
bool TLack::canBeAdded() const
{
    if (kind == Kind::Autoincrement)
        return false;
    if (kind == Kind::Column)
        return !ShippedSchema().columnDeclarations.value(table).value(name).isEmpty();
    return true;
}

QList<TLack> FindLacks(TConnection &db)
{
    using Kind = TLack::Kind;
    const TShippedSchema &schema = ShippedSchema();
    QList<TLack> lacks;
    QSet<QString> missingTables;
    // Tables and columns come first, then the config row, indexes, triggers and AUTOINCREMENT, so
    // that each added part finds what it builds on.
    for (const TMissingPart &part : MissingRateParts(db)) {
        if (part.column.isEmpty()) {
            lacks.append({Kind::Table, part.table, QString()});
            missingTables.insert(part.table);
        } else {
            lacks.append({Kind::Column, part.table, part.column});
        }
    }

    // A new dbx_config table is as empty as an old one without its row.
    const QString config = u"dbx_config"_s;
    // When the table itself is missing its row is listed too, so adding the table is followed by
    // inserting the units.
    if (missingTables.contains(config) || !HasRow(db, config))
        lacks.append({Kind::ConfigRow, config, QString()});

    // A view in a table's place is a foreign object of its own; what a view cannot have
    // (indexes, AUTOINCREMENT) is not reported as missing on top of it.
    const QSet<QString> views = ObjectNames(db, "view"_L1);
    for (const TSchemaIndex &index : schema.indexes) {
        if (views.contains(index.table))
            continue;
        bool present = false;
        // No index can exist on a missing table, so its indexes are reported without asking the
        // file and are created after the table.
        if (!missingTables.contains(index.table))
            for (const QStringList &columns : IndexColumns(db, index.table))
                present = present || StartsWith(columns, index.columns);
        if (!present)
            lacks.append({Kind::Index, index.table, index.name});
    }

    const QSet<QString> triggers = ObjectNames(db, "trigger"_L1);
    for (const TSchemaTrigger &trigger : schema.triggers)
        if (!triggers.contains(trigger.name.toLower()))
            lacks.append({Kind::Trigger, trigger.table, trigger.name});

    TQuery q(db);
    for (const QString &table : schema.autoincrementTables) {
        if (missingTables.contains(table) || views.contains(table))
            continue;
        // COLLATE NOCASE matches the table name as SQLite does; a table the query does not find
        // counts as lacking AUTOINCREMENT.
        q.setText(u"SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1' COLLATE NOCASE"_s.arg(table));
        q.open();
        static const QRegularExpression autoincrement(u"\\bAUTOINCREMENT\\b"_s, QRegularExpression::CaseInsensitiveOption);
        const bool present = !q.eof() && autoincrement.match(q.fieldAsString(u"sql"_s)).hasMatch();
        q.close();
        if (!present)
            lacks.append({Kind::Autoincrement, table, QString()});
    }
    return lacks;
}

namespace {

QStringList CheckFindings(TConnection &db, const QString &pragma, const QString &column)
{
    QStringList lines;
    TQuery q(db);
    q.setText(pragma);
    try {
        q.open();
        for (; !q.eof(); q.next())
            lines.append(q.fieldAsString(column));
        q.close();
    } catch (const DatabaseError &e) {
        // The engine may end the check with an error after some findings: those stay,
        // and the error is one more. Only damage is a finding; a lock, a time limit or
        // anything else says nothing about the file and goes on up.
        if (e.kind() != TErrorKind::Damaged)
            throw;
        // An "ok" followed by an error is no longer true, so only the error remains.
        if (lines == QStringList{u"ok"_s})
            lines.clear();
        lines.append(e.message());
    }
    return lines;
}

} // namespace

QStringList IntegrityProblems(TConnection &db)
{
    // The first hundred findings say enough about a damaged file.
    return CheckFindings(db, u"PRAGMA integrity_check(100)"_s, u"integrity_check"_s);
}

QStringList QuickCheckProblems(TConnection &db)
{
    return CheckFindings(db, u"PRAGMA quick_check(100)"_s, u"quick_check"_s);
}

QList<TOrphans> CountOrphans(TConnection &db)
{
    struct TOrphanRule {
        QString table;
        QString what;
        QStringList needs;
        QString where;
    };
    // What the delete cascade would have removed with its owner.
    static const QList<TOrphanRule> rules = {
        {u"dbx_tarif"_s, u"tariffs of missing carriers"_s, {u"dbx_spedition"_s},
         u"spedition_id NOT IN (SELECT id FROM dbx_spedition)"_s},
        {u"dbx_zone"_s, u"zones of missing tariffs"_s, {u"dbx_tarif"_s}, u"tarif_id NOT IN (SELECT id FROM dbx_tarif)"_s},
        {u"dbx_preis"_s, u"prices of missing zones"_s, {u"dbx_zone"_s}, u"zone_id NOT IN (SELECT id FROM dbx_zone)"_s},
        {u"dbx_spedition_has_fee"_s, u"fees of missing carriers"_s, {u"dbx_spedition"_s},
         u"spedition_id NOT IN (SELECT id FROM dbx_spedition)"_s},
        {u"dbx_tarif_has_fee"_s, u"fees of missing tariffs"_s, {u"dbx_tarif"_s},
         u"tarif_id NOT IN (SELECT id FROM dbx_tarif)"_s},
        {u"dbx_zone_has_fee"_s, u"fees of missing zones"_s, {u"dbx_zone"_s}, u"zone_id NOT IN (SELECT id FROM dbx_zone)"_s},
        {u"dbx_zone_has_country"_s, u"assignments of missing zones or countries"_s,
         {u"dbx_zone"_s, u"dbx_country"_s},
         u"zone_id NOT IN (SELECT id FROM dbx_zone) OR country_id NOT IN (SELECT id FROM dbx_country)"_s},
    };
    // A table missing a required part may lack a column a rule's WHERE names, so its rules are not
    // run.
    QSet<QString> incomplete;
    for (const TMissingPart &part : MissingRateParts(db))
        if (!part.optional) // the rules' columns play no part in what points where
            incomplete.insert(part.table);

    QList<TOrphans> result;
    TQuery q(db);
    for (const TOrphanRule &rule : rules) {
        // A rule is counted only when its own table and every table it points to are complete.
        bool countable = !incomplete.contains(rule.table);
        for (const QString &table : rule.needs)
            countable = countable && !incomplete.contains(table);
        if (!countable)
            continue;
        // A NULL key gives NULL under NOT IN and is not counted as an orphan.
        q.setText(u"SELECT count(*) AS n FROM %1 WHERE %2"_s.arg(rule.table, rule.where));
        q.open();
        result.append({rule.table, rule.what, q.fieldAsInt64(u"n"_s)});
        q.close();
    }
    return result;
}

QString TBadDate::describe() const
{
    return u"%1 row %2: %3 '%4' is not a date"_s.arg(table).arg(id).arg(column, text);
}

QList<TBadDate> FindBadDates(TConnection &db)
{
    QList<TBadDate> bad;
    TQuery q(db);
    for (const char *table : {"dbx_tarif", "dbx_spedition_has_fee", "dbx_tarif_has_fee", "dbx_zone_has_fee"}) {
        const QLatin1StringView name(table);
        // Tables without the optional columns have no dates to check.
        if (!HasOptionalColumns(db, name))
            continue;
        for (const char *column : {"valid_from", "valid_to"}) {
            // SQLite's date() with a shift gives a real date back unchanged, moves
            // 30 February on to March and has nothing for any other text
            q.setText(u"SELECT id, %2 AS d FROM %1 WHERE %2 <> '' AND date(%2, '+0 days') IS NOT %2 ORDER BY id"_s.arg(
                name, QLatin1StringView(column)));
            // IS NOT, unlike <>, also holds when date() gives NULL, so text that is no date at all
            // is reported; empty text and NULL mean no date and are skipped, and 30 February comes
            // back as a March day and is reported.
            for (q.open(); !q.eof(); q.next())
                bad.append({name, q.fieldAsInt64(u"id"_s), QLatin1StringView(column), q.fieldAsString(u"d"_s)});
            q.close();
        }
    }
    return bad;
}

// Only the optional columns the rules read; missing required parts are FindLacks' business.
QList<TLack> MissingRuleColumns(TConnection &db)
{
    QList<TLack> lacks;
    for (const TMissingPart &part : MissingRateParts(db))
        if (part.optional)
            lacks.append({TLack::Kind::Column, part.table, part.column});
    return lacks;
}

QList<TLack> AddRuleColumns(TConnection &db)
{
    // a file opened read-only is priced with the defaults as it stands
    if (sqlite3_db_readonly(db.handle(), "main") != 0)
        return {};
    // With nothing lacking no transaction is started and the file is not written.
    const QList<TLack> lacks = MissingRuleColumns(db);
    return lacks.isEmpty() ? lacks : AddMissingParts(db, lacks);
}

QList<TLack> AddMissingParts(TConnection &db, const QList<TLack> &lacks)
{
    // The commit comes only after every part has been added.
    TTransaction transaction(db);
    const QList<TLack> added = AddMissingPartsInTransaction(db, lacks);
    transaction.commit();
    return added;
}

// Lacks that cannot be added are skipped and left out of the result, so the caller learns which
// parts were actually added.
QList<TLack> AddMissingPartsInTransaction(TConnection &db, const QList<TLack> &lacks)
{
    using Kind = TLack::Kind;
    const TShippedSchema &schema = ShippedSchema();
    // Tables, views and indexes share one set of names.
    QSet<QString> taken = ObjectNames(db, "index"_L1) + ObjectNames(db, "table"_L1) + ObjectNames(db, "view"_L1);

    QList<TLack> added;
    // The lacks come in an order that works: tables and columns before the indexes that
    // use them, every table before the triggers that delete from it.
    for (const TLack &lack : lacks) {
        if (!lack.canBeAdded())
            continue;
        switch (lack.kind) {
        case Kind::Table:
            db.exec(schema.tableSql.value(lack.table));
            break;
        case Kind::Column:
            db.exec(u"ALTER TABLE %1 ADD COLUMN %2"_s.arg(lack.table,
                                                          schema.columnDeclarations.value(lack.table).value(lack.name)));
            break;
        case Kind::ConfigRow: {
            QStringList columns, values;
            for (auto it = schema.configRow.cbegin(); it != schema.configRow.cend(); ++it) {
                columns.append(it.key());
                // Every value of the shipped row is written as quoted, escaped text.
                values.append(u'\'' + EscapeSQL(it.value()) + u'\'');
            }
            db.exec(u"INSERT INTO %1 ( %2 ) VALUES ( %3 )"_s.arg(lack.table, columns.join(u", "_s),
                                                                 values.join(u", "_s)));
            break;
        }
        case Kind::Index: {
            const TSchemaIndex *index = FindIndex(lack.name);
            // A name already carried by a table, view or other index gets a numbered suffix rather
            // than failing the statement.
            const QString name = FreeName(index->name, taken);
            taken.insert(name.toLower());
            db.exec(u"CREATE INDEX %1 ON %2 ( %3 )"_s.arg(name, index->table, index->columns.join(u", "_s)));
            break;
        }
        case Kind::Trigger:
            db.exec(FindTrigger(lack.name)->sql);
            break;
        case Kind::Autoincrement:
            break;
        }
        added.append(lack);
    }
    return added;
}

void NewRateDatabase(const QString &path, const TUnits &units)
{
    const QFileInfo target(path);
    // A link counts as existing even when it points nowhere.
    if (target.exists() || target.isSymLink())
        throw TFileProblem(TErrorKind::Other, TErrorAction::Writing, path, u"the file exists already"_s);

    // An empty file is an empty database to SQLite: the connection opens it without ever
    // being allowed to create one.
    QTemporaryFile temporary(target.absolutePath() + u"/."_s + target.fileName() + u".XXXXXX"_s);
    temporary.setAutoRemove(false);
    if (!temporary.open())
        throw TFileProblem(TErrorKind::Other, TErrorAction::Writing, path, temporary.errorString());
    const QString temporaryPath = temporary.fileName();
    temporary.close();
    try {
        // Schema and units go in one transaction on the temporary file, so a failure never leaves
        // half a database under the name.
        TConnection db;
        db.open(temporaryPath);
        TTransaction transaction(db);
        db.exec(ShippedSchemaSql());
        TQuery q(db);
        // An empty unit falls back to the value of the shipped config row.
        const QString currency = units.currency.isEmpty() ? ShippedSchema().configRow.value(u"unit_currency"_s)
                                                           : units.currency;
        const QString weight = units.weight.isEmpty() ? ShippedSchema().configRow.value(u"unit_weight"_s) : units.weight;
        const QString length = units.length.isEmpty() ? ShippedSchema().configRow.value(u"unit_dimension"_s)
                                                      : units.length;
        q.setText(FormatSQL(u"UPDATE dbx_config SET unit_currency = '%s', unit_weight = '%s', unit_dimension = '%s';"_s,
                            {EscapeSQL(currency), EscapeSQL(weight), EscapeSQL(length)}));
        q.execSql();
        transaction.commit();
        db.close();
    } catch (DatabaseError &e) {
        // The temporary file goes, and the error names the path the user asked for instead of the
        // temporary one.
        QFile::remove(temporaryPath);
        e.setFile(path);
        throw;
    }
    // rename() never replaces a file that appeared meanwhile
    if (!QFile::rename(temporaryPath, path)) {
        // The message tells a name taken in the meantime apart from any other failure to rename.
        QFile::remove(temporaryPath);
        throw TFileProblem(TErrorKind::Other, TErrorAction::Writing, path,
                           QFileInfo::exists(path) ? u"the file exists already"_s : u"could not be given its name"_s);
    }
}

} // namespace tarvio
