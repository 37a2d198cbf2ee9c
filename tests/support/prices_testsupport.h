#pragma once

// Shared pieces of the price list tests: a small catalogue, a database with a statement
// trace, reading back what a zone holds, and pinning the number format.

#include "pricedata/pricedb.h"
#include "ratedb/connection.h"
#include "ratedb/query.h"
#include "ratedb/sql.h"
#include "tests/support/testdb.h"

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace tarvio::test {

// Carrier "A" with tariff "Standard" and zones "Z1" (id 1, no prices) and "Z2" (id 2,
// two prices), so that a write into zone 1 can be told from what zone 2 holds.
inline const QString PriceCatalogueSql = QStringLiteral(
    "INSERT INTO dbx_spedition ( id, name ) VALUES ( 1, 'A' );\n"
    "INSERT INTO dbx_tarif ( id, spedition_id, name ) VALUES ( 1, 1, 'Standard' );\n"
    "INSERT INTO dbx_zone ( id, tarif_id, name ) VALUES ( 1, 1, 'Z1' );\n"
    "INSERT INTO dbx_zone ( id, tarif_id, name ) VALUES ( 2, 1, 'Z2' );\n"
    "INSERT INTO dbx_preis ( id, zone_id, gewicht, preis ) VALUES ( 100, 2, 1, 9.5 );\n"
    "INSERT INTO dbx_preis ( id, zone_id, gewicht, preis ) VALUES ( 101, 2, 2, 10.5 );\n");

// A refusal in the middle of a bulk write: any price point of 3 kg is refused.
inline const QString RefuseThreeKiloSql = QStringLiteral(
    "CREATE TRIGGER trg_test_refuse BEFORE INSERT ON dbx_preis WHEN NEW.gewicht = 3 "
    "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;\n");

// The question of the wizard and the import when new weights repeat stored ones, in
// German: `shared` of the `added` weights, `stored` points that hold them.
inline QString DuplicateWeightsQuestion(int shared, int added, int stored)
{
    return QStringLiteral("Diese Zone hat %1 der %2 neuen Gewichte schon (%3 vorhandene Preise). Sollen die "
                          "vorhandenen Preise dieser Gewichte ersetzt werden, oder sollen beide bleiben?")
        .arg(shared)
        .arg(added)
        .arg(stored);
}

struct TStoredPrice {
    qint32 ID;
    double Gewicht;
    double Preis;
};

// The zone's price points by weight, then id.
inline QList<TStoredPrice> StoredPrices(TConnection &db, qint32 zoneID)
{
    TQuery q(db);
    q.setText(FormatSQL(QStringLiteral("SELECT id, gewicht, preis FROM dbx_preis WHERE zone_id = '%d' "
                                       "ORDER BY gewicht, id"),
                        {zoneID}));
    q.open();
    QList<TStoredPrice> out;
    for (; !q.eof(); q.next())
        out.append({q.fieldAsInt(QStringLiteral("id")), q.fieldAsDouble(QStringLiteral("gewicht")),
                    q.fieldAsDouble(QStringLiteral("preis"))});
    q.close();
    return out;
}

inline QList<double> StoredWeights(TConnection &db, qint32 zoneID)
{
    QList<double> out;
    for (const TStoredPrice &p : StoredPrices(db, zoneID))
        out.append(p.Gewicht);
    return out;
}

inline int PriceCount(TConnection &db)
{
    TQuery q(db);
    q.setText(QStringLiteral("SELECT COUNT(*) AS n FROM dbx_preis"));
    q.open();
    const int n = q.fieldAsInt(QStringLiteral("n"));
    q.close();
    return n;
}

// A rate database of its own with the catalogue above, and every statement sent to it.
class TPriceDatabase {
public:
    explicit TPriceDatabase(const QString &extraSql = QString())
    {
        fDb.open(CreateRateDatabase(fDir, PriceCatalogueSql + extraSql));
        fDb.setTrace([this](const QString &sql) { Trace.append(sql); });
    }
    TConnection &Db() { return fDb; }
    TQuery &Query() { return fQuery; }
    QStringList Statements(const QString &prefix) const
    {
        QStringList out;
        for (const QString &s : Trace)
            if (s.startsWith(prefix))
                out.append(s);
        return out;
    }
    QStringList Trace;

private:
    QTemporaryDir fDir;
    TConnection fDb;
    TQuery fQuery{fDb};
};

// Pins the default number format for the lifetime of the object.
class TLocaleScope {
public:
    explicit TLocaleScope(const QString &name) : fPrevious(QLocale()) { QLocale::setDefault(QLocale(name)); }
    ~TLocaleScope() { QLocale::setDefault(fPrevious); }

private:
    QLocale fPrevious;
};

// Writes a file of the given bytes into the folder and returns its path.
inline QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write test file");
    return path;
}

} // namespace tarvio::test
