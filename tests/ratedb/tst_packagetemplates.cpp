// The package templates as the database layer reads and writes them: every field goes
// in and comes back, names with quotes included; the list comes ordered by name; saving
// and deleting touch the one template they name.

#include "ratedb/connection.h"
#include "ratedb/packagetemplates.h"
#include "tests/support/statementtrace.h"
#include "tests/support/testdb.h"

#include <QtTest>

using namespace tarvio;

namespace {

// Keeps the templates' order, so comparing these lists also checks the sort order.
QStringList Names(const std::vector<TPackageTemplate> &packages)
{
    QStringList names;
    for (const TPackageTemplate &package : packages)
        names << package.fName;
    return names;
}

// Compares field by field, so a failure names the field that differs. QCOMPARE returns only from
// this helper, so the calling test goes on after a mismatch.
void CompareTemplates(const TPackageTemplate &actual, const TPackageTemplate &expected)
{
    QCOMPARE(actual.fID, expected.fID);
    QCOMPARE(actual.fName, expected.fName);
    QCOMPARE(actual.fLength, expected.fLength);
    QCOMPARE(actual.fWidth, expected.fWidth);
    QCOMPARE(actual.fHeight, expected.fHeight);
    QCOMPARE(actual.fWeight, expected.fWeight);
}

} // namespace

class TestPackageTemplates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void insertReadSaveDelete_roundTrip()
    {
        QTemporaryDir dir;
        TConnection db;
        db.open(test::CreateRateDatabase(
            dir,
            QStringLiteral("INSERT INTO dbx_paket (id, name, length, width, height, weight) VALUES"
                           " (1, 'Karton', 40, 30, 20, 2.5);")));
        TQuery query(db);

        // The name mixes both kinds of quote and the sizes use fractions, which exercises both
        // quoting and real-valued columns. The id -1 is replaced by the returned id, which must be
        // above the seeded 1.
        TPackageTemplate added{-1, QStringLiteral("O'Brien \"XL\""), 120.25, 80, 60.5, 31.75};
        added.fID = InsertPackageTemplate(query, added);
        QVERIFY(added.fID > 1);
        const std::optional<TPackageTemplate> read = ReadPackageTemplate(query, added.fID);
        QVERIFY(read);
        CompareTemplates(*read, added);

        TPackageTemplate changed = added;
        changed.fName = QStringLiteral("Palette");
        changed.fWeight = 25;
        SavePackageTemplate(query, changed);
        CompareTemplates(*ReadPackageTemplate(query, added.fID), changed);
        // the other template is untouched
        CompareTemplates(*ReadPackageTemplate(query, 1), {1, QStringLiteral("Karton"), 40, 30, 20, 2.5});

        // The trace starts only after the insert and save, so it counts just the statements of
        // this one delete.
        test::TStatementTrace trace(db);
        DeletePackageTemplate(query, added.fID);
        QCOMPARE(trace.Starting(QStringLiteral("DELETE")).size(), 1);
        QVERIFY(!ReadPackageTemplate(query, added.fID));
        QCOMPARE(Names(ReadPackageTemplates(query)), QStringList{QStringLiteral("Karton")});
    }

    // The database's order (code points); the window sorts for the user's language.
    void readAll_orderedByNameAsStored()
    {
        QTemporaryDir dir;
        TConnection db;
        db.open(test::CreateRateDatabase(
            dir,
            QStringLiteral("INSERT INTO dbx_paket (name, length, width, height, weight) VALUES"
                           " ('beutel', 1, 1, 1, 1), ('Zarge', 2, 2, 2, 2), ('Archiv', 3, 3, 3, 3);")));
        TQuery query(db);
        const std::vector<TPackageTemplate> packages = ReadPackageTemplates(query);
        // In code point order uppercase comes before lowercase, so 'beutel' sorts last. Index 1 is
        // 'Zarge', whose height is 2.
        QCOMPARE(Names(packages), (QStringList{"Archiv", "Zarge", "beutel"}));
        QCOMPARE(packages[1].fHeight, 2.0);
    }

    // The database has no seed rows, so the list is empty and id 1 finds nothing.
    void readAll_emptyTable()
    {
        QTemporaryDir dir;
        TConnection db;
        db.open(test::CreateRateDatabase(dir));
        TQuery query(db);
        QVERIFY(ReadPackageTemplates(query).empty());
        QVERIFY(!ReadPackageTemplate(query, 1));
    }
};

QTEST_GUILESS_MAIN(TestPackageTemplates)
#include "tst_packagetemplates.moc"
