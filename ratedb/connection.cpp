#include "ratedb/connection.h"

#include "ratedb/query.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <atomic>

namespace tarvio {

DatabaseError::DatabaseError(const QString &message, const QString &sql) : TFileProblem(message), fSql(sql) {}

DatabaseError::DatabaseError(TErrorKind kind, TErrorAction action, const QString &file, const QString &message,
                             const QString &sql)
    : TFileProblem(kind, action, file, message), fSql(sql)
{
}

namespace {

// A SELECT (or a PRAGMA that reports) only reads; everything else the program sends
// writes or holds a transaction for writing.
TErrorAction ActionOf(const QString &sql)
{
    const QStringView head = QStringView(sql).trimmed();
    for (const char *reading : {"SELECT", "PRAGMA", "WITH"})
        if (head.startsWith(QLatin1String(reading), Qt::CaseInsensitive))
            return TErrorAction::Reading;
    return TErrorAction::Writing;
}

// The name after a fixed phrase of the engine's message ("no such table: x").
QString NameAfter(const QString &message, QLatin1String phrase)
{
    const qsizetype at = message.indexOf(phrase);
    if (at < 0)
        return QString();
    QString name = message.mid(at + phrase.size()).trimmed();
    const qsizetype end = name.indexOf(u' ');
    return end < 0 ? name : name.left(end);
}

// Names a table or column that the statement needed, from the engine's words; the
// details list the column first, then the table when the engine named it.
TErrorKind MissingKind(const QString &message, QStringList &details)
{
    if (const QString table = NameAfter(message, QLatin1String("no such table:")); !table.isEmpty()) {
        details = {table};
        return TErrorKind::TableMissing;
    }
    if (QString column = NameAfter(message, QLatin1String("no such column:")); !column.isEmpty()) {
        // "no such column: dbx_paket.weight" names the table in front of the column
        const qsizetype dot = column.lastIndexOf(u'.');
        details = dot < 0 ? QStringList{column} : QStringList{column.mid(dot + 1), column.left(dot)};
        return TErrorKind::ColumnMissing;
    }
    if (const QString column = NameAfter(message, QLatin1String("has no column named")); !column.isEmpty()) {
        details = {column, NameAfter(message, QLatin1String("table"))};
        return TErrorKind::ColumnMissing;
    }
    return TErrorKind::Other;
}

DatabaseError MakeError(int code, const QString &message, const QString &file, const QString &sql,
                        TErrorAction action)
{
    QStringList details;
    TErrorKind kind = TErrorKind::Other;
    if (code == SQLITE_READONLY_ROLLBACK) {
        // The engine's words ("attempt to write a readonly database") point the wrong way.
        DatabaseError error(TErrorKind::Unfinished, action, file, UnfinishedMessage(file), sql);
        return error;
    }
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        kind = TErrorKind::NotADatabase;
        break;
    case SQLITE_CORRUPT:
        kind = TErrorKind::Damaged;
        break;
    case SQLITE_READONLY:
        kind = TErrorKind::ReadOnly;
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        kind = TErrorKind::Locked;
        break;
    case SQLITE_FULL:
        kind = TErrorKind::DiskFull;
        break;
    case SQLITE_ERROR:
        kind = MissingKind(message, details);
        break;
    default:
        break;
    }
    DatabaseError error(kind, action, file, message, sql);
    error.setDetails(details);
    return error;
}

std::atomic<int> DefaultTimeLimit{0};

// One clock for every connection: the progress handler reads it thousands of times per
// second, so it must be cheap.
qint64 Now()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// What no statement of the program comes near: temporary tables, sorts and the page
// caches of every connection together. A query that would fill the disk or the memory
// fails at this size instead.
constexpr sqlite3_int64 HeapLimit = 512 * 1024 * 1024;

// How often, in virtual machine steps, a running statement looks at the clock.
constexpr int ProgressInterval = 4000;

} // namespace

QString UnfinishedMessage(const QString &file)
{
    return QStringLiteral("%1 was left unfinished by a program that stopped; open it once in Tarvio or run "
                          "`tarvio-db upgrade` to complete the recovery")
        .arg(file);
}

bool SetTimeLimitFromEnvironment(int defaultSeconds)
{
    TConnection::setDefaultTimeLimit(defaultSeconds * 1000);
    const QByteArray value = qgetenv("TARVIO_TIME_LIMIT");
    if (value.isEmpty())
        return true;
    bool ok = false;
    const int seconds = value.trimmed().toInt(&ok);
    if (!ok || seconds < 0 || seconds > 24 * 3600)
        return false;
    TConnection::setDefaultTimeLimit(seconds * 1000);
    return true;
}

void TConnection::setDefaultTimeLimit(int milliseconds)
{
    DefaultTimeLimit = std::max(0, milliseconds);
}

int TConnection::defaultTimeLimit()
{
    return DefaultTimeLimit;
}

TConnection::~TConnection()
{
    close();
    // queries that outlive the connection must not call back into it
    for (TQuery *query : fQueries)
        query->fAttached = false;
}

void TConnection::attach(TQuery *query)
{
    fQueries.push_back(query);
}

void TConnection::detach(TQuery *query)
{
    fQueries.erase(std::remove(fQueries.begin(), fQueries.end(), query), fQueries.end());
}

void TConnection::dropStatements()
{
    for (TQuery *query : fQueries)
        query->dropStatements();
}

void TConnection::open(const QString &path, bool readOnly)
{
    close();
    if (QFileInfo(path).isDir())
        throw DatabaseError(TErrorKind::NotRegularFile, TErrorAction::Opening, path,
                            QStringLiteral("%1 is a folder, not a rate database file").arg(path));
    static const bool heapLimited = [] {
        sqlite3_hard_heap_limit64(HeapLimit);
        return true;
    }();
    Q_UNUSED(heapLimited);
    sqlite3 *db = nullptr;
    const QByteArray file = path.toUtf8();
    // One thread uses a connection: no locking inside SQLite for it.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        throw MakeError(code, msg, path, QString(), TErrorAction::Opening);
    }
    fDb = db;
    fPath = path;
    configure();
    if (fTrace)
        sqlite3_trace_v2(fDb, SQLITE_TRACE_STMT, &TConnection::traceCallback, this);
    // Opening is lazy in SQLite; read the schema now so that a file which is not a
    // database fails here and not at the first list refill.
    try {
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (DatabaseError &e) {
        close();
        throw DatabaseError(e.kind(), TErrorAction::Opening, path, e.message(), e.sql());
    }
}

void TConnection::configure()
{
    // Before anything reads the schema: the file's views and triggers then never call a
    // function with side effects, and no statement can rewrite the schema behind the
    // engine's back.
    sqlite3_db_config(fDb, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(fDb, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(fDb, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // Another program (a backup, a second viewer) may hold a short lock; wait for it.
    sqlite3_busy_timeout(fDb, fBusyTimeout);
    sqlite3_progress_handler(fDb, ProgressInterval, &TConnection::progressCallback, this);
    // A damaged page is found when it is read, not trusted and followed.
    sqlite3_exec(fDb, "PRAGMA cell_size_check=ON", nullptr, nullptr, nullptr);
    // Temporary data stays in memory, under the heap limit, never in a file that fills
    // the disk.
    sqlite3_exec(fDb, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    // A larger page cache keeps a big catalogue's indexes in memory between calculations.
    sqlite3_exec(fDb, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
}

void TConnection::setTriggersEnabled(bool enabled)
{
    sqlite3_db_config(handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, enabled ? 1 : 0, nullptr);
}

void TConnection::setBusyTimeout(int milliseconds)
{
    fBusyTimeout = milliseconds;
    if (fDb)
        sqlite3_busy_timeout(fDb, milliseconds);
}

void TConnection::stepStarting()
{
    // never 0, which stands for "no statement running"
    fStepStarted = std::max<qint64>(Now(), 1);
    fTimedOut = false;
}

int TConnection::progressCallback(void *ctx)
{
    auto *self = static_cast<TConnection *>(ctx);
    if (self->fTimeLimit <= 0 || self->fStepStarted == 0)
        return 0;
    if (Now() - self->fStepStarted <= self->fTimeLimit)
        return 0;
    self->fTimedOut = true;
    return 1;
}

void TConnection::close()
{
    dropStatements();
    fForeignReadOnly = false;
    if (fDb) {
        sqlite3_close_v2(fDb);
        fDb = nullptr;
        fPath.clear();
    }
}

void TConnection::takeOver(TConnection &other)
{
    if (&other == this)
        return;
    close();
    // the other's queries kept statements on the handle that moves here
    other.dropStatements();
    fDb = other.fDb;
    fPath = other.fPath;
    fForeignReadOnly = other.fForeignReadOnly;
    other.fDb = nullptr;
    other.fPath.clear();
    if (fDb) {
        // the progress handler and the trace belong to the object, not to the handle
        sqlite3_progress_handler(fDb, ProgressInterval, &TConnection::progressCallback, this);
        fTimeLimit = other.fTimeLimit;
        setBusyTimeout(other.fBusyTimeout);
        sqlite3_trace_v2(fDb, 0, nullptr, nullptr);
        if (fTrace)
            sqlite3_trace_v2(fDb, SQLITE_TRACE_STMT, &TConnection::traceCallback, this);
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
    sqlite3 *db = handle();
    fail(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)), sql);
}

void TConnection::fail(int resultCode, const QString &message, const QString &sql) const
{
    if ((resultCode & 0xff) == SQLITE_INTERRUPT && fTimedOut) {
        const QString seconds = QString::number((fTimeLimit + 999) / 1000);
        DatabaseError error(TErrorKind::TimeLimit, ActionOf(sql), fPath,
                            QStringLiteral("a statement ran longer than %1 s and was stopped; the file may hold a "
                                           "view or trigger that never ends")
                                .arg(seconds),
                            sql);
        error.setDetails({seconds});
        throw error;
    }
    if ((resultCode & 0xff) == SQLITE_READONLY && fForeignReadOnly)
        throw DatabaseError(TErrorKind::ForeignReadOnly, ActionOf(sql), fPath, message, sql);
    throw MakeError(resultCode, message, fPath, sql, ActionOf(sql));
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
        stepStarting();
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        stepFinished();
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

int TConnection::traceCallback(unsigned type, void *ctx, void *p, void *x)
{
    auto *self = static_cast<TConnection *>(ctx);
    if (type != SQLITE_TRACE_STMT || !self->fTrace)
        return 0;
    const char *text = static_cast<const char *>(x);
    // Statements run by triggers are reported as "-- trigger name"; they belong to the
    // statement that fired them, not to what the program sent.
    if (!text || (text[0] == '-' && text[1] == '-'))
        return 0;
    auto *stmt = static_cast<sqlite3_stmt *>(p);
    if (stmt && sqlite3_bind_parameter_count(stmt) > 0) {
        // the values are bound as text, which the engine spells out as quoted literals:
        // the same text the statement had when its values stood in it
        if (char *expanded = sqlite3_expanded_sql(stmt)) {
            self->fTrace(QString::fromUtf8(expanded));
            sqlite3_free(expanded);
            return 0;
        }
    }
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
