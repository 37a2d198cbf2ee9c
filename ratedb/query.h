#pragma once

// A query object in the manner the windows use it: set the text, open a SELECT and walk
// it row by row reading fields by name, or run any statement text without a result.
//
// Statements given as a template with their values (setSql) are prepared once and kept:
// the next call with the same template only binds the new values. Each value is bound as
// the very text the quoted literal held ('%d' a decimal integer, '%f' two decimals,
// '%s' the text), so comparisons and stored values are the same as with the literal in
// the statement, and the statement trace still reports the text with the values filled in.

#include "ratedb/connection.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <variant>
#include <vector>

struct sqlite3_stmt;

namespace tarvio {

// One value for a statement template.
class TSqlArg
{
public:
    TSqlArg(int v) : fValue(qint64(v)) {}
    TSqlArg(qint64 v) : fValue(v) {}
    TSqlArg(double v) : fValue(v) {}
    TSqlArg(const QString &v) : fValue(v) {}
    TSqlArg(const char *v) : fValue(QString::fromUtf8(v)) {}
    const std::variant<qint64, double, QString> &value() const { return fValue; }

private:
    std::variant<qint64, double, QString> fValue;
};

class TQuery final {
    Q_DISABLE_COPY_MOVE(TQuery)
public:
    explicit TQuery(TConnection &db);
    ~TQuery();

    // Closes an open result set; the new text is used by the next open() or execSql().
    void setText(const QString &sql);
    // The same for a template and its values (see FormatSQL for the placeholders). A
    // quoted placeholder ('%d', '%f', '%s') becomes a bound value; an unquoted one is
    // part of the statement itself (the fee tables' level word, a column list). Texts
    // for '%s' are given escaped, as they would stand in the literal.
    void setSql(const QString &tmpl, std::initializer_list<TSqlArg> args);
    void setSql(const QString &tmpl, const TSqlArg *begin, const TSqlArg *end);
    // The statement as it is sent, values filled in.
    QString text() const;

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
    // True for NULL and for the empty text: cheaper than reading a text that is mostly empty.
    bool fieldIsEmpty(const QString &name) const;
    int fieldCount() const;
    // The same by position in the statement's own column list (0 first), for a loop over
    // thousands of rows whose statement text fixes the order: no name to look up per row.
    int fieldAsIntAt(int column) const;
    double fieldAsDoubleAt(int column) const;
    QString fieldAsStringAt(int column) const;
    bool fieldIsEmptyAt(int column) const;

    TConnection &connection() const { return fDb; }

private:
    friend class TConnection;
    struct TPrepared;

    int column(const QString &name) const;
    // Throws unless there is a current row with a column `c`.
    void checkColumn(int c) const;
    // The value of column `c` as a 32-bit number; `name` (when given) names it in the error.
    int intAt(int c, const QString *name) const;
    void step();
    // The kept statement for fKey, prepared now if it is new; none for a text that holds
    // more than one statement, which then runs the plain way.
    TPrepared *prepared();
    void bind(TPrepared &entry);
    // Finalizes every kept statement; the connection calls it before its file closes.
    void dropStatements();
    [[noreturn]] void failStep();

    TConnection &fDb;
    bool fAttached = true;
    // What the next open() or execSql() runs: a statement text (fKey, with '?' where a
    // value is bound) and the values' literal texts.
    QString fKey;
    std::vector<QByteArray> fValues;
    // The template and its values, to spell the statement out for an error or text().
    QString fTemplate;
    std::vector<TSqlArg> fArgs;
    QString fText;
    // Templates used lately whose statement does not depend on their values, each with
    // that statement and the kinds of its values: using one again only binds new values,
    // which spares a calculation thousands of rebuilt statement texts.
    struct TShape {
        QString tmpl;
        QString key;
        QString kinds;
    };
    std::vector<TShape> fShapes;
    std::vector<std::unique_ptr<TPrepared>> fCache;
    quint64 fUse = 0;
    TPrepared *fCurrent = nullptr;
    sqlite3_stmt *fStmt = nullptr;
    int fColumnCount = 0; // of fStmt, read when it opens
    bool fOnce = false; // fStmt was prepared for one use and is finalized on close
    bool fEof = true;
};

} // namespace tarvio
