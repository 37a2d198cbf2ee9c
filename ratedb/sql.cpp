/*
 * Builds SQL statement text from templates, and reads and writes the unit labels. WalkTemplate
 * scans a template once and hands the plain text and each %d, %f or %s placeholder, with its
 * checked value, to two callbacks. FormatSQL uses it to splice in literal texts. PrepareSQL uses
 * it to replace each quoted placeholder, quotes included, with '?' and to collect the value's
 * bytes for binding. BindSQL repeats only the value step, for a template whose placeholder kinds
 * are already known; a kind mismatch or a wrong number of values throws std::logic_error.
 */
#include "ratedb/sql.h"

#include "foundation/globals.h"
#include "foundation/numbers.h"

#include <stdexcept>

namespace tarvio {

QString EscapeSQL(const QString &text)
{
    QString out = text;
    // Doubling a single quote is SQL's escape inside a literal: "O'Hare" becomes "O''Hare".
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return out;
}

int GetLastInsertID(TQuery &query)
{
    // The result stays -1 when the query yields no row.
    int id = -1;
    query.setText(QStringLiteral("SELECT last_insert_rowid()"));
    try {
        query.open();
        if (!query.eof())
            id = query.fieldAsInt(QStringLiteral("last_insert_rowid()"));
    } catch (...) {
        query.close();
        throw;
    }
    query.close();
    return id;
}

bool ReadUnitLabels(TQuery &query)
{
    query.setText(QStringLiteral("SELECT * FROM dbx_config LIMIT 1"));
    query.open();
    // The globals keep their earlier values when dbx_config has no row; the caller sees this from
    // the false result.
    const bool found = !query.eof();
    if (found) {
        UnitCurrency = query.fieldAsString(QStringLiteral("unit_currency"));
        UnitWeight = query.fieldAsString(QStringLiteral("unit_weight"));
        UnitDimension = query.fieldAsString(QStringLiteral("unit_dimension"));
    }
    query.close();
    return found;
}

void SaveUnitLabels(TQuery &query, const QString &currency, const QString &weight, const QString &dimension)
{
    // There is no WHERE clause, so every row of dbx_config is updated.
    query.setSql(
        QStringLiteral("UPDATE dbx_config SET unit_currency = '%s', unit_weight = '%s', unit_dimension = '%s';"),
        {EscapeSQL(currency), EscapeSQL(weight), EscapeSQL(dimension)});
    query.execSql();
}

namespace
{

// `a` as the value of a placeholder of `kind`, which it must fit.
const TSqlArg &CheckedArg(const QString &tmpl, QChar kind, const TSqlArg &a)
{
    const auto &v = a.value();
    // '%f' also accepts an integer, which is converted later, but '%d' refuses a double: 2.5 for
    // '%d' throws.
    const bool fits = (kind == u'd' && std::holds_alternative<qint64>(v)) ||
                      (kind == u'f' && (std::holds_alternative<double>(v) || std::holds_alternative<qint64>(v))) ||
                      (kind == u's' && std::holds_alternative<QString>(v));
    if (!fits)
        throw std::logic_error("FormatSQL: value does not match %" + QString(kind).toStdString() + " in " +
                               tmpl.toStdString());
    return a;
}

// Walks a template: `text` receives every stretch of plain statement text, `value` every
// placeholder with its value and whether single quotes stand right around it; when
// `value` returns true it has taken the closing quote, too.
template <typename Text, typename Value>
void WalkTemplate(const QString &tmpl, const TSqlArg *begin, const TSqlArg *end, Text &&text, Value &&value)
{
    const TSqlArg *arg = begin;
    auto take = [&](QChar kind) -> const TSqlArg & {
        if (arg == end)
            throw std::logic_error("FormatSQL: too few values for " + tmpl.toStdString());
        return CheckedArg(tmpl, kind, *arg++);
    };
    const qsizetype size = tmpl.size();
    qsizetype plain = 0; // start of the plain stretch not handed over yet
    for (qsizetype i = 0; i < size; ++i) {
        // A '%' as the last character is left as plain text.
        if (tmpl.at(i) != u'%' || i + 1 >= size)
            continue;
        const QChar kind = tmpl.at(i + 1);
        // "%%" emits one '%': the stretch is copied up to and including the first '%', and the
        // second is skipped.
        if (kind == u'%') {
            text(QStringView(tmpl).mid(plain, i + 1 - plain)); // up to and with one '%'
            plain = i + 2;
            ++i;
            continue;
        }
        // Any other letter after '%', such as "%x", stays in the plain text.
        if (kind != u'd' && kind != u'f' && kind != u's')
            continue;
        text(QStringView(tmpl).mid(plain, i - plain));
        // A placeholder counts as quoted only with a quote directly on each side. "id = '%d'"
        // qualifies; "LIKE '%s%'" does not.
        const bool quoted = i > 0 && tmpl.at(i - 1) == u'\'' && i + 2 < size && tmpl.at(i + 2) == u'\'';
        const bool tookQuote = value(kind, take(kind), quoted);
        // When the callback took the closing quote, the plain text resumes after it.
        plain = i + (tookQuote ? 3 : 2);
        i = plain - 1;
    }
    text(QStringView(tmpl).mid(plain));
    if (arg != end)
        throw std::logic_error("FormatSQL: too many values for " + tmpl.toStdString());
}

QString LiteralText(QChar kind, const TSqlArg &arg)
{
    const auto &v = arg.value();
    switch (kind.unicode()) {
    case u'd':
        return QString::number(std::get<qint64>(v));
    case u'f':
        return SqlFloat(std::holds_alternative<double>(v) ? std::get<double>(v) : double(std::get<qint64>(v)));
    default:
        return std::get<QString>(v);
    }
}

// What a bound parameter holds: the literal's text, its doubled quotes read back as one.
QByteArray BoundValue(QChar kind, const TSqlArg &arg)
{
    if (kind == u'd')
        return QByteArray::number(std::get<qint64>(arg.value()));
    QString literal = LiteralText(kind, arg);
    // '%s' texts arrive escaped, so "O''Hare" is bound as "O'Hare", the same text the literal
    // would have stored.
    if (kind == u's')
        literal.replace(QStringLiteral("''"), QStringLiteral("'"));
    return literal.toUtf8();
}

} // namespace

QString FormatSQL(const QString &tmpl, std::initializer_list<TSqlArg> args)
{
    return FormatSQL(tmpl, args.begin(), args.end());
}

QString FormatSQL(const QString &tmpl, const TSqlArg *begin, const TSqlArg *end)
{
    QString out;
    // Sixteen characters per value is a rough guess to spare regrowth while appending.
    out.reserve(tmpl.size() + 16 * int(end - begin));
    WalkTemplate(
        tmpl, begin, end, [&](QStringView text) { out += text; },
        [&](QChar kind, const TSqlArg &arg, bool) {
            // The quote flag is ignored, and returning false leaves both quotes in the output.
            out += LiteralText(kind, arg);
            return false;
        });
    return out;
}

bool PrepareSQL(const QString &tmpl, const TSqlArg *begin, const TSqlArg *end, QString &statement,
                std::vector<QByteArray> &values, QString *kinds)
{
    statement.clear();
    statement.reserve(tmpl.size());
    values.clear();
    if (kinds)
        kinds->clear();
    bool fixed = true;
    WalkTemplate(
        tmpl, begin, end, [&](QStringView text) { statement += text; },
        [&](QChar kind, const TSqlArg &arg, bool quoted) {
            if (!quoted) {
                // An unquoted placeholder becomes part of the statement text itself, so the
                // statement depends on the values and cannot be reused.
                statement += LiteralText(kind, arg);
                fixed = false;
                return false;
            }
            // the parameter takes the place of the whole literal, both quotes included
            statement.chop(1);
            statement += u'?';
            values.push_back(BoundValue(kind, arg));
            if (kinds)
                *kinds += kind;
            return true;
        });
    // True when every placeholder was bound, so the statement text is the same for any values.
    return fixed;
}

void BindSQL(const QString &tmpl, QStringView kinds, const TSqlArg *begin, const TSqlArg *end,
             std::vector<QByteArray> &values)
{
    values.clear();
    const TSqlArg *arg = begin;
    // `kinds` comes from an earlier PrepareSQL of the same template, so the values are checked and
    // converted in the same order as the '?' marks.
    for (const QChar kind : kinds) {
        if (arg == end)
            throw std::logic_error("FormatSQL: too few values for " + tmpl.toStdString());
        values.push_back(BoundValue(kind, CheckedArg(tmpl, kind, *arg++)));
    }
    if (arg != end)
        throw std::logic_error("FormatSQL: too many values for " + tmpl.toStdString());
}

} // namespace tarvio
