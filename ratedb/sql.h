#pragma once

// Statement building. Every value sits in the statement text as a quoted literal:
// '%d' an integer, '%f' a number with two decimals and '.', '%s' a text. User text goes
// through EscapeSQL; the formatter checks that each value matches its placeholder.

#include "ratedb/query.h"

#include <QString>

#include <initializer_list>
#include <vector>

namespace tarvio {

QString EscapeSQL(const QString &text);

// "SELECT last_insert_rowid()" on the query; -1 when no row came back. The query is
// closed in every case.
int GetLastInsertID(TQuery &query);

// Reads the unit labels of the database's dbx_config row into UnitCurrency, UnitWeight
// and UnitDimension. False, with the labels as they were, when the table has no row.
bool ReadUnitLabels(TQuery &query);
// Writes the three unit labels into the database's dbx_config row (every row, should a
// file hold more than one); the globals stay as they are until ReadUnitLabels.
void SaveUnitLabels(TQuery &query, const QString &currency, const QString &weight, const QString &dimension);

// Fills a template's %d, %f and %s in order ("%%" is a percent sign). Texts are spliced
// as they are: escape user text first. A value of the wrong kind or a wrong number of
// values is a programming error and throws std::logic_error.
QString FormatSQL(const QString &tmpl, std::initializer_list<TSqlArg> args);
QString FormatSQL(const QString &tmpl, const TSqlArg *begin, const TSqlArg *end);

// The same template as a statement to prepare: every quoted placeholder ('%d', '%f',
// '%s') becomes a parameter '?' in `statement`, and `values` receives what the literal
// would have held, in order: the decimal integer, the two-decimal number, the text with
// its doubled quotes read back as single ones. Unquoted placeholders are spliced into
// the statement as FormatSQL splices them. The same checks as FormatSQL.
// When `kinds` is given, it receives the kind ('d', 'f', 's') of each parameter in
// order, and the result says whether `statement` depends on the template alone (no value
// spliced in): then the same template with other values needs only BindSQL.
bool PrepareSQL(const QString &tmpl, const TSqlArg *begin, const TSqlArg *end, QString &statement,
                std::vector<QByteArray> &values, QString *kinds = nullptr);
// The parameters' values of a template whose statement PrepareSQL found to depend on the
// template alone, from the kinds it gave: the same values and the same checks.
void BindSQL(const QString &tmpl, QStringView kinds, const TSqlArg *begin, const TSqlArg *end,
             std::vector<QByteArray> &values);

} // namespace tarvio
