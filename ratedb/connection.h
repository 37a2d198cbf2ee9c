#pragma once

// Thin layer over the SQLite C API for the rate database. It opens files that exist and
// never creates one: a database that vanished must show up as an error, not be replaced
// silently by an empty file. Every failure is a DatabaseError carrying SQLite's message.

#include <QString>

#include <functional>
#include <stdexcept>

struct sqlite3;

namespace tarvio {

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString &message, const QString &sql = QString());
    QString message() const { return fMessage; }
    QString sql() const { return fSql; }

private:
    QString fMessage;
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
    bool isOpen() const { return fDb != nullptr; }
    QString path() const { return fPath; }

    // Runs every statement of the text in order; rows of a SELECT among them are discarded.
    void exec(const QString &sql);

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Reports each statement as it starts (not the statements triggers run inside it).
    void setTrace(TraceFunction trace);

    qint64 lastInsertRowId() const;

    // Throws when the connection is closed; for the query objects.
    sqlite3 *handle() const;
    [[noreturn]] void fail(const QString &sql = QString()) const;

private:
    static int traceCallback(unsigned type, void *ctx, void *p, void *x);

    sqlite3 *fDb = nullptr;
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
