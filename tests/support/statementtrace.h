#pragma once

// Every statement a connection sends while the trace is attached, for tests that say
// "exactly one DELETE" or "nothing was written".

#include "ratedb/connection.h"

#include <QStringList>

namespace tarvio::test {

class TStatementTrace {
public:
    explicit TStatementTrace(TConnection &db) : fDb(db)
    {
        fDb.setTrace([this](const QString &sql) { fStatements << sql.trimmed(); });
    }
    ~TStatementTrace() { fDb.setTrace(nullptr); }
    TStatementTrace(const TStatementTrace &) = delete;
    TStatementTrace &operator=(const TStatementTrace &) = delete;

    const QStringList &Statements() const { return fStatements; }
    void Clear() { fStatements.clear(); }
    // Statements that begin with `verb` ("DELETE", "INSERT", ...).
    QStringList Starting(const QString &verb) const
    {
        QStringList out;
        for (const QString &s : fStatements)
            if (s.startsWith(verb, Qt::CaseInsensitive))
                out << s;
        return out;
    }

private:
    TConnection &fDb;
    QStringList fStatements;
};

} // namespace tarvio::test
