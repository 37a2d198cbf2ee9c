#include "ratedb/connection.h"

#include <sqlite3.h>

namespace tarvio {

DatabaseError::DatabaseError(const QString &message, const QString &sql)
    : std::runtime_error(message.toStdString()), fMessage(message), fSql(sql)
{
}

TConnection::~TConnection()
{
    close();
}

void TConnection::open(const QString &path, bool readOnly)
{
    close();
    sqlite3 *db = nullptr;
    const QByteArray file = path.toUtf8();
    // One thread uses a connection: no locking inside SQLite for it.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw DatabaseError(msg + QStringLiteral(": ") + path);
    }
    fDb = db;
    fPath = path;
    // Another program (a backup, a second viewer) may hold a short lock; wait for it.
    sqlite3_busy_timeout(fDb, 5000);
    // A larger page cache keeps a big catalogue's indexes in memory between calculations.
    sqlite3_exec(fDb, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    if (fTrace)
        sqlite3_trace_v2(fDb, SQLITE_TRACE_STMT, &TConnection::traceCallback, this);
    // Opening is lazy in SQLite; read the schema now so that a file which is not a
    // database fails here and not at the first list refill.
    try {
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (...) {
        close();
        throw;
    }
}

void TConnection::close()
{
    if (fDb) {
        sqlite3_close_v2(fDb);
        fDb = nullptr;
        fPath.clear();
    }
}

sqlite3 *TConnection::handle() const
{
    if (!fDb)
        throw DatabaseError(QStringLiteral("Database is not connected"));
    return fDb;
}

void TConnection::fail(const QString &sql) const
{
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(handle())), sql);
}

void TConnection::exec(const QString &sql)
{
    sqlite3 *db = handle();
    const QByteArray text = sql.toUtf8();
    const char *tail = text.constData();
    const char *end = text.constData() + text.size();
    while (tail < end) {
        sqlite3_stmt *stmt = nullptr;
        const char *next = nullptr;
        if (sqlite3_prepare_v2(db, tail, int(end - tail), &stmt, &next) != SQLITE_OK)
            fail(sql);
        tail = next;
        if (!stmt) // white space or a comment
            continue;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            fail(sql);
    }
}

void TConnection::begin()
{
    exec(QStringLiteral("BEGIN"));
}

void TConnection::commit()
{
    exec(QStringLiteral("COMMIT"));
}

void TConnection::rollback()
{
    exec(QStringLiteral("ROLLBACK"));
}

bool TConnection::inTransaction() const
{
    return fDb && !sqlite3_get_autocommit(fDb);
}

void TConnection::setTrace(TraceFunction trace)
{
    fTrace = std::move(trace);
    if (fDb)
        sqlite3_trace_v2(fDb, fTrace ? SQLITE_TRACE_STMT : 0, fTrace ? &TConnection::traceCallback : nullptr,
                         this);
}

int TConnection::traceCallback(unsigned type, void *ctx, void *, void *x)
{
    auto *self = static_cast<TConnection *>(ctx);
    if (type != SQLITE_TRACE_STMT || !self->fTrace)
        return 0;
    const char *text = static_cast<const char *>(x);
    // Statements run by triggers are reported as "-- trigger name"; they belong to the
    // statement that fired them, not to what the program sent.
    if (text && !(text[0] == '-' && text[1] == '-'))
        self->fTrace(QString::fromUtf8(text));
    return 0;
}

qint64 TConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(handle());
}

TTransaction::TTransaction(TConnection &db) : fDb(db)
{
    fDb.begin();
}

TTransaction::~TTransaction()
{
    if (!fDone && fDb.inTransaction()) {
        try {
            fDb.rollback();
        } catch (...) {
        }
    }
}

void TTransaction::commit()
{
    fDb.commit();
    fDone = true;
}

} // namespace tarvio
