#pragma once

// A query object in the manner the windows use it: set the text, open a SELECT and walk
// it row by row reading fields by name, or run any statement text without a result.

#include "ratedb/connection.h"

#include <QString>

struct sqlite3_stmt;

namespace tarvio {

class TQuery final {
    Q_DISABLE_COPY_MOVE(TQuery)
public:
    explicit TQuery(TConnection &db) : fDb(db) {}
    ~TQuery();

    // Closes an open result set; the new text is used by the next open() or execSql().
    void setText(const QString &sql);
    QString text() const { return fText; }

    // Runs the (single) SELECT and stands on its first row, or at the end when none came.
    void open();
    bool isOpen() const { return fStmt != nullptr; }
    bool eof() const { return fEof; }
    void next();
    void close();

    // Runs every statement of the text in order.
    void execSql();

    // Field values of the current row, looked up by column name regardless of case.
    // NULL reads as 0 or as an empty text. An unknown name throws.
    int fieldAsInt(const QString &name) const;
    qint64 fieldAsInt64(const QString &name) const;
    double fieldAsDouble(const QString &name) const;
    QString fieldAsString(const QString &name) const;
    bool fieldIsNull(const QString &name) const;
    int fieldCount() const;

    TConnection &connection() const { return fDb; }

private:
    int column(const QString &name) const;
    void step();

    TConnection &fDb;
    QString fText;
    sqlite3_stmt *fStmt = nullptr;
    bool fEof = true;
};

} // namespace tarvio
