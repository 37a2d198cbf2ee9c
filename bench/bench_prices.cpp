// tarvio-bench-prices [POINTS]
//
// Times the bulk writes of a zone's price list on a fresh rate database in a temporary
// folder: the wizard's series and the import's rows (one transaction each), and beside
// them the same points sent one statement each without a transaction, as a price list
// would be written point by point. The last figure is measured on a tenth of the points
// and scaled up, since it costs a disk sync per point.

#include "pricedata/pricedb.h"
#include "ratedb/connection.h"
#include "ratedb/query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

using namespace tarvio;

namespace {

// A rate database with one zone (id 1), built from the schema the program ships.
QString FreshDatabase(const QTemporaryDir &dir, const QString &name)
{
    QFile schema(QStringLiteral(TARVIO_SCHEMA_PATH));
    if (!schema.open(QIODevice::ReadOnly))
        qFatal("cannot read the schema %s", TARVIO_SCHEMA_PATH);
    const QString path = dir.filePath(name);
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const QByteArray sql = schema.readAll() + "INSERT INTO dbx_spedition (id, name) VALUES (1, 'S');"
                                              "INSERT INTO dbx_tarif (id, spedition_id, name) VALUES (1, 1, 'T');"
                                              "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z');";
    char *error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("cannot build the database: %s", error);
    sqlite3_close(db);
    return path;
}

template <typename F> double Millis(F &&work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int points = args.size() > 1 ? std::max(10, args[1].toInt()) : 10000;
    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary folder");

    {
        TConnection db;
        db.open(FreshDatabase(dir, QStringLiteral("wizard.dbx")));
        TQuery query(db);
        const TPriceSeries series{ToFixed4(0.5), ToFixed4(0.5), ToFixed4(0.5 * points), ToFixed4(1), ToFixed4(0.1)};
        const qint64 count = PriceSeriesCount(series);
        const double ms = Millis([&] { InsertPriceSeries(query, 1, series); });
        std::printf("wizard series, %lld points, one transaction:  %8.1f ms\n", static_cast<long long>(count), ms);
    }
    QList<TPricePoint> rows;
    for (int i = 1; i <= points; ++i)
        rows.append({i + 0.5, i * 2.25});
    {
        TConnection db;
        db.open(FreshDatabase(dir, QStringLiteral("import.dbx")));
        TQuery query(db);
        const double ms = Millis([&] { InsertPricePoints(query, 1, rows); });
        std::printf("import rows,   %d points, one transaction:  %8.1f ms\n", points, ms);
    }
    {
        TConnection db;
        db.open(FreshDatabase(dir, QStringLiteral("single.dbx")));
        TQuery query(db);
        const int sample = std::max(1, points / 10);
        const double ms = Millis([&] {
            for (int i = 0; i < sample; ++i)
                InsertPricePoint(query, 1, rows[i].Gewicht, rows[i].Preis);
        });
        std::printf("one statement each, %d points (from %d):     %8.1f ms\n", points, sample,
                    ms * points / sample);
    }
    return 0;
}
