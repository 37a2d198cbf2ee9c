/*
 * Checks a rate database's schema against the shipped one and repairs what could run code.
 * InspectSchema reads every entry of sqlite_master in file order and sorts each into a
 * TForeignObject kind: triggers by name and by their text after NormalizedSql, views, virtual
 * tables, rate tables with generated columns, and extra tables or indexes. RepairForeignObjects
 * repairs only what ForeignObjects keeps from that list. With triggers off and inside one
 * transaction, it drops objects or rebuilds tables through RebuildTable. It then lets FindLacks
 * and AddMissingPartsInTransaction put back what those drops took along.
 */
#include "ratedb/foreign.h"

#include "ratedb/care.h"
#include "ratedb/query.h"
#include "ratedb/schema.h"

#include <QSet>

namespace tarvio {

using namespace Qt::Literals::StringLiterals;

namespace {

// A character that continues an unquoted SQL word: letters, digits, '_', '$', and any code unit
// from 0x80 up, so a non-ASCII identifier stays one word.
bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80;
}

// Doubles every embedded double quote, so a"b becomes "a""b" and a name can never close its own
// identifier early.
QString Quoted(const QString &name)
{
    return u'"' + QString(name).replace(u'"', u"\"\""_s) + u'"';
}

// Names compare without case, as SQLite treats them; the result points into the shipped schema's
// trigger list.
const TSchemaTrigger *ShippedTrigger(const QString &name)
{
    for (const TSchemaTrigger &trigger : ShippedSchema().triggers)
        if (trigger.name.compare(name, Qt::CaseInsensitive) == 0)
            return &trigger;
    return nullptr;
}

bool IsShippedIndex(const QString &name)
{
    for (const TSchemaIndex &index : ShippedSchema().indexes)
        if (index.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The shipped name of a rate table, whatever the case in the file; empty for others.
QString RateTableName(const QString &name)
{
    const QString lower = name.toLower();
    return ShippedSchema().tableSql.contains(lower) ? lower : QString();
}

// Generated columns of a table (hidden 2: virtual, 3: stored) that the program has as
// plain columns.
QStringList GeneratedRateColumns(TConnection &db, const QString &table)
{
    // The map is empty for a table the program doesn't ship, so such a table reports no column;
    // its keys are lower case, hence the toLower below.
    const QMap<QString, QString> plain = ShippedSchema().columnDeclarations.value(RateTableName(table));
    QStringList columns;
    TQuery q(db);
    // table_xinfo, not table_info, because only the former lists generated columns and their
    // hidden value.
    q.setText(u"PRAGMA table_xinfo(%1)"_s.arg(Quoted(table)));
    q.open();
    for (; !q.eof(); q.next()) {
        const qint64 hidden = q.fieldAsInt64(u"hidden"_s);
        const QString column = q.fieldAsString(u"name"_s);
        // A generated column with no plain counterpart in the shipped table is not reported.
        if ((hidden == 2 || hidden == 3) && plain.contains(column.toLower()))
            columns.append(column);
    }
    q.close();
    return columns;
}

// The table rebuilt with the shipped declaration; the values each column showed stay,
// generated ones now stored as plain values. The rows wait in a temporary table, so that
// no trigger naming the table is ever left pointing at a table of another name.
void RebuildTable(TConnection &db, const QString &table)
{
    const QString shipped = RateTableName(table);
    QStringList present;
    TQuery q(db);
    // Generated columns are listed too, so their computed values are copied like any other.
    q.setText(u"PRAGMA table_xinfo(%1)"_s.arg(Quoted(table)));
    q.open();
    for (; !q.eof(); q.next())
        present.append(q.fieldAsString(u"name"_s).toLower());
    q.close();
    QStringList columns;
    const QMap<QString, QString> declarations = ShippedSchema().columnDeclarations.value(shipped);
    // Only columns that both the shipped declaration and the file have, in the map's key order;
    // the rest of the new table is left to its declaration.
    for (auto it = declarations.cbegin(); it != declarations.cend(); ++it)
        if (present.contains(it.key()))
            columns.append(Quoted(it.key()));
    const QString list = columns.join(u", "_s);
    const QString kept = u"temp.tarvio_repair"_s;

    // CREATE TABLE AS SELECT stores each column's current value, a generated one included, as a
    // plain value. With no shared column nothing is copied and the table comes back empty.
    if (!columns.isEmpty())
        db.exec(u"CREATE TEMP TABLE tarvio_repair AS SELECT %1 FROM %2"_s.arg(list, Quoted(table)));
    // Dropping the table also drops its indexes and triggers, which the caller restores
    // afterwards.
    db.exec(u"DROP TABLE %1"_s.arg(Quoted(table)));
    db.exec(ShippedSchema().tableSql.value(shipped));
    if (!columns.isEmpty()) {
        // The same list names target and source columns, so values line up by name; the new table
        // has the shipped (lower case) name.
        db.exec(u"INSERT INTO %1 ( %2 ) SELECT %2 FROM %3"_s.arg(shipped, list, kept));
        // Dropped so that a later rebuild on this connection can create tarvio_repair again.
        db.exec(u"DROP TABLE %1"_s.arg(kept));
    }
}

} // namespace

QString TForeignObject::describe() const
{
    using enum Kind;
    switch (kind) {
    case Trigger:
        return u"trigger %1 on %2 (not Tarvio's)"_s.arg(name, table);
    case ChangedTrigger:
        return u"trigger %1 on %2 (its text is not Tarvio's)"_s.arg(name, table);
    case View:
        return u"view %1 (not Tarvio's)"_s.arg(name);
    case ViewAsTable:
        return u"view %1 in place of Tarvio's table"_s.arg(name);
    case GeneratedColumn:
        return u"generated column %1.%2 in place of Tarvio's plain column"_s.arg(table, column);
    case VirtualTable:
        return u"virtual table %1 (not Tarvio's)"_s.arg(name);
    case ExtraTable:
        return u"table %1 (not Tarvio's; it runs no code and stays)"_s.arg(name);
    case ExtraIndex:
        return u"index %1 on %2 (not Tarvio's; it runs no code and stays)"_s.arg(name, table);
    }
    return QString();
}

QString TForeignObject::sqlName() const
{
    using enum Kind;
    switch (kind) {
    case Trigger:
    case ChangedTrigger:
        // Both trigger kinds share one wording here; only describe() tells them apart.
        return u"TRIGGER %1 ON %2"_s.arg(name, table);
    case View:
    case ViewAsTable:
        return u"VIEW %1"_s.arg(name);
    case GeneratedColumn:
        return u"GENERATED COLUMN %1.%2"_s.arg(table, column);
    case VirtualTable:
        return u"VIRTUAL TABLE %1"_s.arg(name);
    case ExtraTable:
        return u"TABLE %1"_s.arg(name);
    case ExtraIndex:
        return u"INDEX %1 ON %2"_s.arg(name, table);
    }
    return QString();
}

// Word tokens are lower-cased and quoted tokens kept. White space and comments only set a
// pending-space flag, and emit writes one space only between two word-like characters. So "CREATE
// TRIGGER t AFTER INSERT ON x -- n\nBEGIN SELECT 1; END" becomes "create trigger t after insert on
// x begin select 1;end".
QString NormalizedSql(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    bool space = false;
    auto emit = [&](const QString &token) {
        if (space && !out.isEmpty()) {
            const QChar last = out.back();
            const QChar first = token.front();
            const auto wordish = [](QChar c) { return IsWordChar(c) || c == u'\'' || c == u'"' || c == u'`' ||
                                                      c == u'[' || c == u']'; };
            if (wordish(last) && wordish(first))
                out += u' ';
        }
        space = false;
        out += token;
    };
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            space = true;
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
            space = true;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            // An unclosed block comment swallows the rest of the text.
            const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
            i = end < 0 ? n : end + 2;
            space = true;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? u']' : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == close) {
                    // a doubled quote stands for one inside the text
                    if (close != u']' && j + 1 < n && sql.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // One past the closing character, capped at the end for an unclosed quote.
            j = std::min(j + 1, n);
            emit(sql.mid(i, j - i));
            i = j;
        } else if (IsWordChar(c)) {
            qsizetype j = i;
            while (j < n && IsWordChar(sql.at(j)))
                ++j;
            emit(sql.mid(i, j - i).toLower());
            i = j;
        } else {
            // Any other character, such as '(' or ';', is a token of its own.
            emit(QString(c));
            ++i;
        }
    }
    return out;
}

QList<TForeignObject> InspectSchema(TConnection &db)
{
    using Kind = TForeignObject::Kind;
    struct TEntry {
        QString type, name, table, sql;
    };
    QList<TEntry> entries;
    TQuery q(db);
    // Rowid order keeps the file's order in the result.
    q.setText(u"SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"_s);
    q.open();
    for (; !q.eof(); q.next())
        entries.append({q.fieldAsString(u"type"_s), q.fieldAsString(u"name"_s), q.fieldAsString(u"tbl_name"_s),
                        q.fieldAsString(u"sql"_s)});
    // All entries are read first, so this query is closed before GeneratedRateColumns opens its
    // own.
    q.close();

    QList<TForeignObject> foreign, extra;
    for (const TEntry &e : entries) {
        // the engine's own tables and the indexes it makes for a UNIQUE or a key
        if (e.name.startsWith("sqlite_"_L1, Qt::CaseInsensitive))
            continue;
        // An unknown name gives Trigger, a known name whose normalized text differs gives
        // ChangedTrigger, and identical text gives nothing.
        if (e.type == "trigger"_L1) {
            const TSchemaTrigger *shipped = ShippedTrigger(e.name);
            if (!shipped)
                foreign.append({Kind::Trigger, e.name, e.table, QString()});
            else if (NormalizedSql(e.sql) != NormalizedSql(shipped->sql))
                foreign.append({Kind::ChangedTrigger, e.name, e.table, QString()});
        } else if (e.type == "view"_L1) {
            // Every view counts as foreign; one named like a rate table is a ViewAsTable.
            foreign.append({RateTableName(e.name).isEmpty() ? Kind::View : Kind::ViewAsTable, e.name, e.name,
                            QString()});
        } else if (e.type == "table"_L1) {
            // SQLite lists virtual tables with type "table", so they are told apart by their
            // normalized text, which no case, spacing or leading comment can hide.
            if (NormalizedSql(e.sql).startsWith("create virtual table"_L1)) {
                foreign.append({Kind::VirtualTable, e.name, e.name, QString()});
            } else if (RateTableName(e.name).isEmpty()) {
                extra.append({Kind::ExtraTable, e.name, e.name, QString()});
            } else {
                // A rate table gives one entry per generated column.
                for (const QString &column : GeneratedRateColumns(db, e.name))
                    foreign.append({Kind::GeneratedColumn, e.name, e.name, column});
            }
        } else if (e.type == "index"_L1) {
            if (!IsShippedIndex(e.name))
                extra.append({Kind::ExtraIndex, e.name, e.table, QString()});
        }
    }
    // Foreign objects first, then the extra ones, each group in file order.
    return foreign + extra;
}

QList<TForeignObject> ForeignObjects(const QList<TForeignObject> &objects)
{
    QList<TForeignObject> result;
    for (const TForeignObject &object : objects)
        if (object.isForeign())
            result.append(object);
    return result;
}

QStringList RepairForeignObjects(TConnection &db)
{
    using Kind = TForeignObject::Kind;
    // With nothing foreign, neither the triggers nor any transaction are touched.
    const QList<TForeignObject> foreign = ForeignObjects(InspectSchema(db));
    QStringList done;
    if (foreign.isEmpty())
        return done;

    // No trigger of the file may run while its schema is being put right.
    db.setTriggersEnabled(false);
    // The destructor switches triggers back on at every exit, an exception included.
    struct TTriggersBack {
        TConnection &db;
        ~TTriggersBack() { db.setTriggersEnabled(true); }
    } triggersBack{db};

    TTransaction transaction(db);
    // rebuilt makes several generated columns of one table lead to a single rebuild. replaced
    // holds the tables newly created, whose indexes and config row must be restored.
    QSet<QString> rebuilt;
    QSet<QString> replaced;
    for (const TForeignObject &object : foreign) {
        switch (object.kind) {
        case Kind::Trigger:
        case Kind::ChangedTrigger:
            // IF EXISTS, because an earlier drop in this loop of the view or table a trigger
            // belongs to has already removed it.
            db.exec(u"DROP TRIGGER IF EXISTS %1"_s.arg(Quoted(object.name)));
            done.append(u"removed "_s + object.describe());
            break;
        case Kind::View:
            db.exec(u"DROP VIEW IF EXISTS %1"_s.arg(Quoted(object.name)));
            done.append(u"removed "_s + object.describe());
            break;
        case Kind::ViewAsTable: {
            // The view's rows are not copied; the shipped table is created empty under the lower
            // case name.
            const QString table = RateTableName(object.name);
            db.exec(u"DROP VIEW IF EXISTS %1"_s.arg(Quoted(object.name)));
            db.exec(ShippedSchema().tableSql.value(table));
            replaced.insert(table);
            done.append(u"replaced "_s + object.describe() + u" with an empty table "_s + table);
            break;
        }
        case Kind::VirtualTable:
            db.exec(u"DROP TABLE %1"_s.arg(Quoted(object.name)));
            done.append(u"removed "_s + object.describe());
            break;
        case Kind::GeneratedColumn:
            // Keyed by the shipped name, since object.table keeps the file's case.
            if (!rebuilt.contains(RateTableName(object.table))) {
                RebuildTable(db, object.table);
                rebuilt.insert(RateTableName(object.table));
                replaced.insert(RateTableName(object.table));
            }
            done.append(u"replaced "_s + object.describe() + u", keeping its values"_s);
            break;
        case Kind::ExtraTable:
        case Kind::ExtraIndex:
            // Extra tables and indexes are only listed, never touched.
            break;
        }
    }

    // What the drops took along: the program's triggers, and the indexes and units row
    // of the tables put in place.
    QList<TLack> restore;
    // Every missing trigger is restored, but an index or config row only for a table created
    // above, so parts missing elsewhere before the repair are left as they were.
    for (const TLack &lack : FindLacks(db)) {
        const bool wanted = lack.kind == TLack::Kind::Trigger ||
                            ((lack.kind == TLack::Kind::Index || lack.kind == TLack::Kind::ConfigRow) &&
                             replaced.contains(lack.table));
        if (wanted && lack.canBeAdded())
            restore.append(lack);
    }
    for (const TLack &lack : AddMissingPartsInTransaction(db, restore))
        done.append(u"added Tarvio's "_s + lack.describe());
    // Commit is reached only after the restore has succeeded.
    transaction.commit();
    return done;
}

} // namespace tarvio
