#pragma once

// Statement building. Every value sits in the statement text as a quoted literal:
// '%d' an integer, '%f' a number with two decimals and '.', '%s' a text. User text goes
// through EscapeSQL; the formatter checks that each value matches its placeholder.

#include "ratedb/query.h"

#include <QString>

#include <initializer_list>
#include <variant>

namespace tarvio {

QString EscapeSQL(const QString &text);

// "SELECT last_insert_rowid()" on the query; -1 when no row came back. The query is
// closed in every case.
int GetLastInsertID(TQuery &query);

class TSqlArg {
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

// Fills a template's %d, %f and %s in order ("%%" is a percent sign). Texts are spliced
// as they are: escape user text first. A value of the wrong kind or a wrong number of
// values is a programming error and throws std::logic_error.
QString FormatSQL(const QString &tmpl, std::initializer_list<TSqlArg> args);

} // namespace tarvio
