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

// What a read-only tool says about a file with a hot journal: recovering it needs a write.
QString UnfinishedMessage(const QString &file);

// The command-line tools' time limit for one statement: TARVIO_TIME_LIMIT seconds from
// the environment (0 switches the limit off), else `defaultSeconds`. Returns false, and
// keeps the default, when the variable holds no whole number of seconds.
bool SetTimeLimitFromEnvironment(int defaultSeconds);

class TConnection final {
    Q_DISABLE_COPY_MOVE(TConnection)
public:
    using TraceFunction = std::function<void(const QString &sql)>;

    TConnection() = default;
    ~TConnection();

    // Opens an existing file (read-write unless asked otherwise) and checks that it is a
    // database. A rate database may come from anybody, so every connection is opened
    // defensively: the schema is not trusted (its views and triggers may call no function
    // with side effects), the file's own SQL cannot rewrite the schema, cell sizes are
    // checked on every read, temporary data stays in memory under a hard limit, and a
    // statement that runs longer than timeLimit() is stopped.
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

    // The longest one statement may run before it is stopped with a TimeLimit error, in
    // milliseconds (0: no limit). A new connection takes the default, which is no limit
    // until the program sets one: the window 10 s, the command-line tools 30 s.
    void setTimeLimit(int milliseconds) { fTimeLimit = milliseconds; }
    int timeLimit() const { return fTimeLimit; }
    static void setDefaultTimeLimit(int milliseconds);
    static int defaultTimeLimit();
    // Triggers on or off for this connection. Off, no trigger of the file runs, which is
    // how a file whose triggers are not known to be the program's own is changed.
    void setTriggersEnabled(bool enabled);
    // The file was opened read-only because of SQL that is not the program's: a write
    // fails as a ForeignReadOnly error, which says so, rather than as a plain read-only one.
    void setReadOnlyForForeignSql(bool foreign) { fForeignReadOnly = foreign; }
    // How long a statement waits for another program's lock, in milliseconds.
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return fBusyTimeout; }
    // Called around every step of a statement: the time limit counts from the start, and
    // holds only while the statement runs (not for what the engine runs of its own, as
    // when it reads a changed schema while preparing the next statement).
    void stepStarting();
    void stepFinished() { fStepStarted = 0; }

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
    static int progressCallback(void *ctx);
    void configure();
    // The query objects on this connection keep prepared statements, which must go
    // before the file closes (or before the handle moves to another connection).
    void attach(TQuery *query);
    void detach(TQuery *query);
    void dropStatements();

    sqlite3 *fDb = nullptr;
    std::vector<TQuery *> fQueries;
    QString fPath;
    TraceFunction fTrace;
    int fTimeLimit = defaultTimeLimit();
    int fBusyTimeout = 5000;
    qint64 fStepStarted = 0;
    bool fTimedOut = false;
    bool fForeignReadOnly = false;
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
