#include "ratedb/query.h"

#include <sqlite3.h>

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
    const int n = sqlite3_column_count(fStmt);
    fColumns.reserve(n);
    // The first of two equally named columns wins, as a reader by name would expect.
    for (int i = n - 1; i >= 0; --i)
        fColumns.insert(QString::fromUtf8(sqlite3_column_name(fStmt, i)).toLower(), i);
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
        const QString msg = QString::fromUtf8(sqlite3_errmsg(fDb.handle()));
        close();
        throw DatabaseError(msg, fText);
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
    fColumns.clear();
}

void TQuery::execSql()
{
    close();
    fDb.exec(fText);
}

int TQuery::column(const QString &name) const
{
    if (!fStmt || fEof)
        throw DatabaseError(QStringLiteral("No current row to read field '%1' from").arg(name), fText);
    const auto it = fColumns.constFind(name.toLower());
    if (it == fColumns.constEnd())
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name), fText);
    return *it;
}

int TQuery::fieldAsInt(const QString &name) const
{
    return sqlite3_column_int(fStmt, column(name));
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
