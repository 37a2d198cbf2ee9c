#include "ratedb/query.h"

#include <sqlite3.h>

#include <limits>

namespace tarvio {

TQuery::~TQuery()
{
    close();
}

void TQuery::setText(const QString &sql)
{
    close();
    fText = sql;
}

void TQuery::open()
{
    close();
    sqlite3 *db = fDb.handle();
    const QByteArray text = fText.toUtf8();
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &fStmt, &tail) != SQLITE_OK) {
        fStmt = nullptr;
        fDb.fail(fText);
    }
    if (!fStmt)
        throw DatabaseError(QStringLiteral("Query text is empty"), fText);
    step();
}

void TQuery::step()
{
    const int rc = sqlite3_step(fStmt);
    if (rc == SQLITE_ROW) {
        fEof = false;
        return;
    }
    fEof = true;
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(fDb.handle());
        const QString msg = QString::fromUtf8(sqlite3_errmsg(fDb.handle()));
        close();
        fDb.fail(code, msg, fText);
    }
}

void TQuery::next()
{
    if (fStmt && !fEof)
        step();
}

void TQuery::close()
{
    if (fStmt) {
        sqlite3_finalize(fStmt);
        fStmt = nullptr;
    }
    fEof = true;
}

void TQuery::execSql()
{
    close();
    fDb.exec(fText);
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
        throw DatabaseError(QStringLiteral("No current row to read field '%1' from").arg(name), fText);
    // A handful of columns: a scan without allocating beats building a map for every
    // statement (the calculation opens thousands). The first of two equal names wins.
    for (int i = 0, n = sqlite3_column_count(fStmt); i < n; ++i) {
        const char *column = sqlite3_column_name(fStmt, i);
        if (column && SameColumnName(name, column))
            return i;
    }
    DatabaseError error(TErrorKind::ColumnMissing, TErrorAction::Reading, fDb.path(),
                        QStringLiteral("Field '%1' not found").arg(name), fText);
    error.setDetails({name});
    throw error;
}

int TQuery::fieldAsInt(const QString &name) const
{
    // Ids and codes are 32-bit in the program. A larger value from a foreign file must
    // not wrap around onto another record's id (zone 4294967301 would read as zone 5).
    const int c = column(name);
    const qint64 value = sqlite3_column_int64(fStmt, c);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        const char *table = sqlite3_column_table_name(fStmt, c);
        const char *origin = sqlite3_column_origin_name(fStmt, c);
        DatabaseError error(TErrorKind::NumberOutOfRange, TErrorAction::Reading, fDb.path(),
                            QStringLiteral("integer out of range: %1").arg(value), fText);
        error.setDetails({table ? QString::fromUtf8(table) : QString(), origin ? QString::fromUtf8(origin) : name,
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

QString TQuery::fieldAsString(const QString &name) const
{
    const int c = column(name);
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(fStmt, c));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(fStmt, c)) : QString();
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
