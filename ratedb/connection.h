#pragma once

// Thin layer over the SQLite C API for the rate database. It opens files that exist and
// never creates one: a database that vanished must show up as an error, not be replaced
// silently by an empty file. Every failure is a DatabaseError carrying SQLite's message.

#include "foundation/errors.h"

#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

struct sqlite3;

namespace tarvio {

class TQuery;

// A failure of the database engine or of the file under it. The kind and the action
// come from the engine's result code and from the statement that failed (a SELECT
// reads, anything else writes); message() keeps the engine's own words.
class DatabaseError : public TFileProblem {
public:
    explicit DatabaseError(const QString &message, const QString &sql = QString());
    DatabaseError(TErrorKind kind, TErrorAction action, const QString &file, const QString &message,
                  const QString &sql = QString());
    QString sql() const { return fSql; }

private:
    QString fSql;
};

class TConnection final {
    Q_DISABLE_COPY_MOVE(TConnection)
public:
    using TraceFunction = std::function<void(const QString &sql)>;

    TConnection() = default;
    ~TConnection();

    // Opens an existing file (read-write unless asked otherwise) and checks that it is a
    // database.
    void open(const QString &path, bool readOnly = false);
    void close();
    // Closes this connection and takes over the other's open file, leaving the other
    // closed. Queries keep working on this object; the trace stays this object's.
    void takeOver(TConnection &other);
    bool isOpen() const { return fDb != nullptr; }
    QString path() const { return fPath; }

    // Runs every statement of the text in order; rows of a SELECT among them are discarded.
    void exec(const QString &sql);

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Reports each statement as it starts (not the statements triggers run inside it),
    // with the values of a prepared statement filled in as the literals they stand for.
    void setTrace(TraceFunction trace);

    qint64 lastInsertRowId() const;

    // Throws when the connection is closed; for the query objects.
    sqlite3 *handle() const;
    // Throws the connection's last error as a DatabaseError for this statement.
    [[noreturn]] void fail(const QString &sql = QString()) const;
    // The same for a result code the caller already holds (the connection's message may
    // have moved on by then, as after a statement was reset).
    [[noreturn]] void fail(int resultCode, const QString &message, const QString &sql) const;

private:
    friend class TQuery;
    static int traceCallback(unsigned type, void *ctx, void *p, void *x);
    // The query objects on this connection keep prepared statements, which must go
    // before the file closes (or before the handle moves to another connection).
    void attach(TQuery *query);
    void detach(TQuery *query);
    void dropStatements();

    sqlite3 *fDb = nullptr;
    std::vector<TQuery *> fQueries;
    QString fPath;
    TraceFunction fTrace;
};

// Begins a transaction and rolls it back on scope exit unless committed: a bulk write
// either lands whole or not at all.
class TTransaction final {
    Q_DISABLE_COPY_MOVE(TTransaction)
public:
    explicit TTransaction(TConnection &db);
    ~TTransaction();
    void commit();

private:
    TConnection &fDb;
    bool fDone = false;
};

} // namespace tarvio
