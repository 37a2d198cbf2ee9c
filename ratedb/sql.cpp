#include "ratedb/sql.h"

#include "foundation/numbers.h"

#include <stdexcept>

namespace tarvio {

QString EscapeSQL(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return out;
}

int GetLastInsertID(TQuery &query)
{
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

QString FormatSQL(const QString &tmpl, std::initializer_list<TSqlArg> args)
{
    QString out;
    out.reserve(tmpl.size() + 16 * int(args.size()));
    auto arg = args.begin();
    auto take = [&](QChar kind) -> const TSqlArg & {
        if (arg == args.end())
            throw std::logic_error("FormatSQL: too few values for " + tmpl.toStdString());
        const TSqlArg &a = *arg++;
        const auto &v = a.value();
        const bool fits = (kind == u'd' && std::holds_alternative<qint64>(v)) ||
                          (kind == u'f' && (std::holds_alternative<double>(v) || std::holds_alternative<qint64>(v))) ||
                          (kind == u's' && std::holds_alternative<QString>(v));
        if (!fits)
            throw std::logic_error("FormatSQL: value does not match %" + QString(kind).toStdString() + " in " +
                                   tmpl.toStdString());
        return a;
    };
    for (qsizetype i = 0; i < tmpl.size(); ++i) {
        const QChar c = tmpl.at(i);
        if (c != u'%' || i + 1 >= tmpl.size()) {
            out += c;
            continue;
        }
        const QChar kind = tmpl.at(++i);
        switch (kind.unicode()) {
        case u'%':
            out += u'%';
            break;
        case u'd':
            out += QString::number(std::get<qint64>(take(kind).value()));
            break;
        case u'f': {
            const auto &v = take(kind).value();
            out += SqlFloat(std::holds_alternative<double>(v) ? std::get<double>(v) : double(std::get<qint64>(v)));
            break;
        }
        case u's':
            out += std::get<QString>(take(kind).value());
            break;
        default:
            out += c;
            out += kind;
        }
    }
    if (arg != args.end())
        throw std::logic_error("FormatSQL: too many values for " + tmpl.toStdString());
    return out;
}

} // namespace tarvio
