// libFuzzer target for whole rate database files: the input is written to a file and
// goes through what the window does on opening (the check for SQL that is not the
// program's, the check of tables and columns), the calculation for a consignment, and
// what tarvio-db check reads (lacks, integrity check, orphans). The seeds are example
// databases, so the mutations land in real pages: a damaged b-tree, a schema text cut
// short, a view where a table was.
//
// Checked besides "no crash, no hang, no leak": every failure is a DatabaseError (or
// another TFileProblem), never anything else; a statement that runs away is stopped by
// the connection's time limit; inspecting the schema twice gives the same answer.

#include "calc/calculation.h"
#include "ratedb/care.h"
#include "ratedb/foreign.h"
#include "ratedb/schema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace tarvio;

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

const QString &FilePath()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.dbx"));
    return path;
}

template<typename Step>
void Tolerant(Step step)
{
    try {
        step();
    } catch (const TFileProblem &) {
        // the file may be anything; a clear error is the right answer
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString &path = FilePath();
    {
        QFile file(path);
        Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Require(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    QFile::remove(path + QStringLiteral("-journal"));

    TConnection db;
    // well below the fuzzer's own limit per input
    db.setTimeLimit(1000);
    try {
        db.open(path, /*readOnly=*/true);
    } catch (const TFileProblem &) {
        return 0;
    }
    db.setTriggersEnabled(false);

    Tolerant([&] {
        const QList<TForeignObject> first = InspectSchema(db);
        Require(InspectSchema(db) == first);
    });
    Tolerant([&] { CheckRateDatabase(db); });
    Tolerant([&] {
        TShipment shipment;
        shipment.CountryID = 1;
        shipment.Warenwert = 250 * 10000;
        shipment.Rows[0] = {QStringLiteral("2"), QStringLiteral("40"), QStringLiteral("30"), QStringLiteral("20"),
                            QStringLiteral("5")};
        std::vector<TOffer> offers;
        CalculateShipping(db, shipment, offers, QLocale::c());
    });
    Tolerant([&] { FindLacks(db); });
    Tolerant([&] { Require(!IntegrityProblems(db).isEmpty()); });
    Tolerant([&] { CountOrphans(db); });
    return 0;
}
