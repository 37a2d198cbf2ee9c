#include "ratedb/query.h"

#include "ratedb/sql.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace tarvio {

namespace
{

// Enough for every statement one window sends in a row (the calculation uses five, the
// opening check one per table); a rarely used statement is prepared again when its turn
// comes back.
constexpr size_t CacheSize = 48;
// Templates whose statement text is kept; the calculation alternates between five.
constexpr size_t ShapeCacheSize = 16;

} // namespace

// A kept statement with the columns the callers asked for by name so far.
struct TQuery::TPrepared {
    QString key;
    sqlite3_stmt *stmt = nullptr;
    bool multiple = false; // the text holds more statements after the first
    quint64 lastUse = 0;
    std::vector<std::pair<QString, int>> columns;

    ~TPrepared()
    {
        if (stmt)
            sqlite3_finalize(stmt);
    }
};

TQuery::TQuery(TConnection &db) : fDb(db)
{
    fDb.attach(this);
}

TQuery::~TQuery()
{
    dropStatements();
    if (fAttached)
        fDb.detach(this);
}

void TQuery::setText(const QString &sql)
{
    close();
    fKey = sql;
    fText = sql;
    fValues.clear();
    fTemplate.clear();
    fArgs.clear();
}

void TQuery::setSql(const QString &tmpl, std::initializer_list<TSqlArg> args)
{
    setSql(tmpl, args.begin(), args.end());
}

void TQuery::setSql(const QString &tmpl, const TSqlArg *begin, const TSqlArg *end)
{
    close();
    const auto shape =
        std::find_if(fShapes.begin(), fShapes.end(), [&](const TShape &known) { return known.tmpl == tmpl; });
    if (shape != fShapes.end()) {
        BindSQL(tmpl, shape->kinds, begin, end, fValues);
        fKey = shape->key;
    } else {
        QString kinds;
        if (PrepareSQL(tmpl, begin, end, fKey, fValues, &kinds)) {
            if (fShapes.size() >= ShapeCacheSize)
                fShapes.erase(fShapes.begin());
            fShapes.push_back({tmpl, fKey, kinds});
        }
    }
    fText.clear();
    fTemplate = tmpl;
    fArgs.assign(begin, end);
}

QString TQuery::text() const
{
    if (fTemplate.isEmpty())
        return fText;
    return FormatSQL(fTemplate, fArgs.data(), fArgs.data() + fArgs.size());
}

void TQuery::dropStatements()
{
    close();
    fCurrent = nullptr;
    fEof = true;
    fCache.clear();
}

TQuery::TPrepared *TQuery::prepared()
{
    ++fUse;
    for (const auto &entry : fCache)
        // a key from the template cache shares its text with the kept statement's key
        if ((entry->key.constData() == fKey.constData() && entry->key.size() == fKey.size()) || entry->key == fKey) {
            entry->lastUse = fUse;
            return entry->multiple ? nullptr : entry.get();
        }
    sqlite3 *db = fDb.handle();
    const QByteArray utf8 = fKey.toUtf8();
    const char *tail = nullptr;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail) !=
        SQLITE_OK) {
        sqlite3_finalize(stmt);
        fDb.fail(text());
    }
    auto entry = std::make_unique<TPrepared>();
    entry->key = fKey;
    entry->stmt = stmt;
    entry->lastUse = fUse;
    // white space or a comment after the statement counts as nothing
    if (tail) {
        while (*tail == ' ' || *tail == '\t' || *tail == '\n' || *tail == '\r' || *tail == ';')
            ++tail;
        entry->multiple = *tail != 0;
    }
    if (fCache.size() >= CacheSize) {
        auto oldest = std::min_element(fCache.begin(), fCache.end(),
                                       [](const auto &a, const auto &b) { return a->lastUse < b->lastUse; });
        fCache.erase(oldest);
    }
    fCache.push_back(std::move(entry));
    return fCache.back()->multiple ? nullptr : fCache.back().get();
}

void TQuery::bind(TPrepared &entry)
{
    sqlite3_stmt *stmt = entry.stmt;
    const int count = sqlite3_bind_parameter_count(stmt);
    if (count != int(fValues.size()))
        throw DatabaseError(QStringLiteral("Statement takes %1 values, %2 given").arg(count).arg(fValues.size()),
                            text());
    for (int i = 0; i < count; ++i) {
        const QByteArray &v = fValues[size_t(i)];
        // the buffers stay untouched until the statement is reset in close()
        if (sqlite3_bind_text(stmt, i + 1, v.constData(), int(v.size()), SQLITE_STATIC) != SQLITE_OK)
            fDb.fail(text());
    }
}

void TQuery::open()
{
    close();
    if (TPrepared *entry = prepared()) {
        if (!entry->stmt)
            throw DatabaseError(QStringLiteral("Query text is empty"), text());
        bind(*entry);
        fCurrent = entry;
        fStmt = entry->stmt;
    } else {
        // more than one statement: the first is the one to read, prepared for this once
        sqlite3 *db = fDb.handle();
        const QByteArray sql = text().toUtf8();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            fDb.fail(text());
        }
        fStmt = stmt;
        fOnce = true;
    }
    fColumnCount = sqlite3_column_count(fStmt);
    step();
}

void TQuery::failStep()
{
    const int code = sqlite3_extended_errcode(fDb.handle());
    const QString msg = QString::fromUtf8(sqlite3_errmsg(fDb.handle()));
    const QString sql = text();
    close();
    fDb.fail(code, msg, sql);
}

void TQuery::step()
{
    fDb.stepStarting();
    const int rc = sqlite3_step(fStmt);
    fDb.stepFinished();
    if (rc == SQLITE_ROW) {
        fEof = false;
        return;
    }
    fEof = true;
    if (rc != SQLITE_DONE)
        failStep();
}

void TQuery::next()
{
    if (fStmt && !fEof)
        step();
}

void TQuery::close()
{
    if (fStmt) {
        if (fOnce) {
            sqlite3_finalize(fStmt);
        } else {
            // kept for the next use; the reset also ends its read of the file
            sqlite3_reset(fStmt);
            sqlite3_clear_bindings(fStmt);
        }
        fStmt = nullptr;
    }
    fOnce = false;
    fCurrent = nullptr;
    fEof = true;
}

void TQuery::execSql()
{
    close();
    TPrepared *entry = prepared();
    if (!entry) {
        fDb.exec(text());
        return;
    }
    if (!entry->stmt)
        return; // white space or a comment only
    bind(*entry);
    fCurrent = entry;
    fStmt = entry->stmt;
    int rc;
    fDb.stepStarting();
    while ((rc = sqlite3_step(fStmt)) == SQLITE_ROW) {
    }
    fDb.stepFinished();
    if (rc != SQLITE_DONE)
        failStep();
    close();
}

namespace {

// Column names are ASCII in practice; compare those byte by byte, folding A-Z only, and
// leave anything else to Qt's full comparison.
bool SameColumnName(const QString &name, const char *column)
{
    const QChar *n = name.constData();
    qsizetype i = 0;
    for (; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(column[i]);
        const char16_t u = n[i].unicode();
        if (c == 0 || c >= 0x80 || u >= 0x80)
            return c != 0 && QAnyStringView::compare(name, QUtf8StringView(column), Qt::CaseInsensitive) == 0;
        auto lower = [](char16_t x) { return x >= u'A' && x <= u'Z' ? char16_t(x + 32) : x; };
        if (lower(u) != lower(char16_t(c)))
            return false;
    }
    return column[i] == 0;
}

} // namespace

int TQuery::column(const QString &name) const
{
    if (!fStmt || fEof)
        throw DatabaseError(QStringLiteral("No current row to read field '%1' from").arg(name), text());
    // The names a caller asks for are resolved once per kept statement; the same literal
    // name comes back as the same string data, which is compared first.
    if (fCurrent) {
        // all of them by their data first: a row read by many names would otherwise
        // compare each name with every one asked for before it
        for (const auto &[known, index] : fCurrent->columns)
            if (known.constData() == name.constData() && known.size() == name.size())
                return index;
        for (const auto &[known, index] : fCurrent->columns)
            if (known == name)
                return index;
    }
    // The first of two equal names wins.
    for (int i = 0, n = sqlite3_column_count(fStmt); i < n; ++i) {
        const char *column = sqlite3_column_name(fStmt, i);
        if (column && SameColumnName(name, column)) {
            if (fCurrent && fCurrent->columns.size() < 64)
                fCurrent->columns.emplace_back(name, i);
            return i;
        }
    }
    DatabaseError error(TErrorKind::ColumnMissing, TErrorAction::Reading, fDb.path(),
                        QStringLiteral("Field '%1' not found").arg(name), text());
    error.setDetails({name});
    throw error;
}

int TQuery::fieldAsInt(const QString &name) const
{
    return intAt(column(name), &name);
}

int TQuery::fieldAsIntAt(int c) const
{
    checkColumn(c);
    return intAt(c, nullptr);
}

int TQuery::intAt(int c, const QString *name) const
{
    // Ids and codes are 32-bit in the program. A larger value from a foreign file must
    // not wrap around onto another record's id (zone 4294967301 would read as zone 5).
    const qint64 value = sqlite3_column_int64(fStmt, c);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        const char *table = sqlite3_column_table_name(fStmt, c);
        const char *origin = sqlite3_column_origin_name(fStmt, c);
        DatabaseError error(TErrorKind::NumberOutOfRange, TErrorAction::Reading, fDb.path(),
                            QStringLiteral("integer out of range: %1").arg(value), text());
        // the name the caller asked for, else the statement's own name of the column
        const QString asked = name ? *name : QString::fromUtf8(sqlite3_column_name(fStmt, c));
        error.setDetails({table ? QString::fromUtf8(table) : QString(), origin ? QString::fromUtf8(origin) : asked,
                          QString::number(value)});
        throw error;
    }
    return int(value);
}

qint64 TQuery::fieldAsInt64(const QString &name) const
{
    return sqlite3_column_int64(fStmt, column(name));
}

double TQuery::fieldAsDouble(const QString &name) const
{
    return sqlite3_column_double(fStmt, column(name));
}

double TQuery::fieldAsDoubleAt(int c) const
{
    checkColumn(c);
    return sqlite3_column_double(fStmt, c);
}

QString TQuery::fieldAsString(const QString &name) const
{
    return fieldAsStringAt(column(name));
}

QString TQuery::fieldAsStringAt(int c) const
{
    checkColumn(c);
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(fStmt, c));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(fStmt, c)) : QString();
}

bool TQuery::fieldIsEmpty(const QString &name) const
{
    return fieldIsEmptyAt(column(name));
}

bool TQuery::fieldIsEmptyAt(int c) const
{
    checkColumn(c);
    // NULL and the empty text are the only values without bytes; a number always has some
    const int type = sqlite3_column_type(fStmt, c);
    if (type == SQLITE_NULL)
        return true;
    if (type != SQLITE_TEXT && type != SQLITE_BLOB)
        return false;
    return sqlite3_column_bytes(fStmt, c) == 0;
}

void TQuery::checkColumn(int c) const
{
    if (!fStmt || fEof)
        throw DatabaseError(QStringLiteral("No current row to read column %1 from").arg(c), text());
    if (c < 0 || c >= fColumnCount)
        throw DatabaseError(TErrorKind::ColumnMissing, TErrorAction::Reading, fDb.path(),
                            QStringLiteral("Column %1 not found").arg(c), text());
}

bool TQuery::fieldIsNull(const QString &name) const
{
    return sqlite3_column_type(fStmt, column(name)) == SQLITE_NULL;
}

int TQuery::fieldCount() const
{
    return fStmt ? sqlite3_column_count(fStmt) : 0;
}

} // namespace tarvio
