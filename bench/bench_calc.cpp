// tarvio-bench-calc DB.dbx [COUNTRY_ID] [RUNS]
//
// Times one calculation with fifteen package lines for a country (the generator's
// "Benchland", id 1, is served by 1,000 zones) and, beside it, the same SQL statements
// sent alone through SQLite: the difference is what the calculation itself costs. A third
// figure sends the same statements prepared once, each literal bound as a value: the
// least the engine needs for the same answers.

#include "bench/timing.h"
#include "calc/calculation.h"
#include "ratedb/connection.h"
#include "ratedb/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace tarvio;
using tarvio::bench::Median;

namespace {

TShipment FifteenLines(qint32 country)
{
    TShipment s;
    s.CountryID = country;
    s.Warenwert = ToFixed4(1250.0);
    for (int i = 0; i < PackageRowCount; ++i)
        s.Rows[size_t(i)] = {QString::number(1 + i % 3), QString::number(20 + i), QString::number(15 + i % 5),
                             QString::number(10 + i % 7), QString::number(0.5 + i * 0.25, 'f', 2)};
    return s;
}

// Reads every column of the current row in its stored type, no dearer than a reader can.
void ReadRow(sqlite3_stmt *stmt)
{
    for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
            sqlite3_column_int64(stmt, c);
            break;
        case SQLITE_FLOAT:
            sqlite3_column_double(stmt, c);
            break;
        default:
            sqlite3_column_text(stmt, c);
            break;
        }
    }
}

// A statement with its quoted literals taken out as values ('' inside one is a quote).
struct TBound {
    sqlite3_stmt *stmt = nullptr;
    std::vector<std::string> values;
};

std::string Unquoted(const QByteArray &sql, std::vector<std::string> &values)
{
    std::string out;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (sql[i] != '\'') {
            out += sql[i];
            continue;
        }
        std::string value;
        for (++i; i < sql.size(); ++i) {
            if (sql[i] == '\'') {
                if (i + 1 < sql.size() && sql[i + 1] == '\'') {
                    value += '\'';
                    ++i;
                    continue;
                }
                break;
            }
            value += sql[i];
        }
        values.push_back(value);
        out += '?';
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args[1].startsWith(u'-')) {
        std::fprintf(stderr, "usage: tarvio-bench-calc DB.dbx [COUNTRY_ID] [RUNS]\n");
        return 2;
    }
    const qint32 country = args.size() > 2 ? args[2].toInt() : 1;
    const int runs = args.size() > 3 ? std::max(1, args[3].toInt()) : 21;
    const TShipment shipment = FifteenLines(country);

    TConnection db;
    try {
        db.open(args[1], true);
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "tarvio-bench-calc: %s\n", qPrintable(e.message()));
        return 1;
    }

    // one run to warm the page cache and to record what the calculation sends
    QStringList statements;
    db.setTrace([&](const QString &sql) { statements << sql; });
    std::vector<TOffer> offers;
    CalculateShipping(db, shipment, offers, QLocale::c());
    db.setTrace({});
    // the rules' copy below fills the same vector
    const size_t plainOffers = offers.size();

    std::vector<double> calc;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        t.start();
        CalculateShipping(db, shipment, offers, QLocale::c());
        calc.push_back(double(t.nsecsElapsed()) / 1e6);
    }

    std::vector<QByteArray> raw;
    for (const QString &s : statements)
        raw.push_back(s.toUtf8());
    sqlite3 *handle = db.handle();
    std::vector<double> bare;
    for (int i = 0; i < runs; ++i) {
        t.start();
        for (const QByteArray &s : raw) {
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(handle, s.constData(), int(s.size()), &stmt, nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                ReadRow(stmt);
            sqlite3_finalize(stmt);
        }
        bare.push_back(double(t.nsecsElapsed()) / 1e6);
    }

    // the same statements, each template prepared once, its values bound as text
    std::map<std::string, sqlite3_stmt *> templates;
    std::vector<TBound> bound;
    for (const QByteArray &s : raw) {
        TBound b;
        const std::string key = Unquoted(s, b.values);
        sqlite3_stmt *&stmt = templates[key];
        if (!stmt)
            sqlite3_prepare_v3(handle, key.c_str(), int(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        b.stmt = stmt;
        bound.push_back(std::move(b));
    }
    std::vector<double> prepared;
    for (int i = 0; i < runs; ++i) {
        t.start();
        for (const TBound &b : bound) {
            for (size_t v = 0; v < b.values.size(); ++v)
                sqlite3_bind_text(b.stmt, int(v + 1), b.values[v].c_str(), int(b.values[v].size()), SQLITE_STATIC);
            while (sqlite3_step(b.stmt) == SQLITE_ROW)
                ReadRow(b.stmt);
            sqlite3_reset(b.stmt);
        }
        prepared.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    for (auto &[key, stmt] : templates)
        sqlite3_finalize(stmt);

    // The same calculation on a copy whose tariffs, zones and fees use every pricing rule:
    // the three pricing modes in turn, rounding, limits no piece breaks, dates that hold
    // today, minimums, prices beyond the largest step, fees per piece and per kg with a
    // floor and a cap. A file without the rules' columns has no such line.
    double mr = -1.0;
    size_t ruleOffers = 0;
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("rules.dbx"));
    if (HasOptionalColumns(db, QLatin1StringView("dbx_tarif")) && QFile::copy(args[1], copy)) {
        TConnection rules;
        rules.open(copy);
        rules.exec(QStringLiteral(
            "UPDATE dbx_tarif SET pricing = id % 3, round_up = 0.5, price_per_weight = (id % 7 = 0), "
            "max_piece_weight = 1000, max_length = 500, max_girth = 2000, valid_from = '2000-01-01', "
            "valid_to = '2999-12-31';"
            "UPDATE dbx_zone SET min_price = 5, extra_weight = 100, extra_price = 12;"
            "UPDATE dbx_zone_has_fee SET charge_per = id % 3, min_amount = 0.5, max_amount = 500, "
            "valid_from = '2000-01-01';"
            "UPDATE dbx_tarif_has_fee SET charge_per = id % 3, min_amount = 0.5, max_amount = 500, "
            "valid_to = '2999-12-31';"
            "UPDATE dbx_spedition_has_fee SET charge_per = id % 3, max_amount = 500;"));
        CalculateShipping(rules, shipment, offers, QLocale::c());
        std::vector<double> ruled;
        for (int i = 0; i < runs; ++i) {
            t.start();
            CalculateShipping(rules, shipment, offers, QLocale::c());
            ruled.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        mr = Median(ruled);
        ruleOffers = offers.size();
    }

    const double mc = Median(calc);
    const double mb = Median(bare);
    std::printf("offers: %zu, statements per calculation: %lld, runs: %d\n", plainOffers,
                static_cast<long long>(statements.size()), runs);
    std::printf("calculation (15 package lines): median %.2f ms\n", mc);
    std::printf("same statements alone:          median %.2f ms\n", mb);
    std::printf("ratio: %.2f\n", mb > 0 ? mc / mb : 0.0);
    const double mp = Median(prepared);
    std::printf("same statements prepared once:  median %.2f ms (%zu templates), ratio %.2f\n", mp, templates.size(),
                mp > 0 ? mc / mp : 0.0);
    if (mr >= 0.0)
        std::printf("calculation with every pricing rule: median %.2f ms (%zu offers)\n", mr, ruleOffers);
    return 0;
}
