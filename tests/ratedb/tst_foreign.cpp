// What a rate database's own SQL may do on the program's connections, and how the
// schema check tells the program's triggers and tables from somebody else's.

#include "ratedb/care.h"
#include "ratedb/foreign.h"
#include "ratedb/query.h"
#include "ratedb/schema.h"
#include "tests/support/testdb.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarvio;

// Registers the list type so that addColumn and QFETCH can carry expected foreign-object lists in
// data rows.
Q_DECLARE_METATYPE(QList<tarvio::TForeignObject>)

namespace QTest {
// Lets a failed QCOMPARE of two object lists print each object's describe() text, joined by
// semicolons. QTest frees the returned buffer with delete[], which is why qstrdup is used.
template<>
char *toString(const QList<tarvio::TForeignObject> &objects)
{
    QStringList lines;
    for (const tarvio::TForeignObject &object : objects)
        lines << object.describe();
    return qstrdup(lines.join(QStringLiteral("; ")).toUtf8().constData());
}
} // namespace QTest

namespace {

// The seed rows are one carrier, one tariff, two zones with one price row each, and one country
// linked to both zones. The later row counts (two prices, one country) start from here.
const QString Catalogue = QStringLiteral(
    "INSERT INTO dbx_spedition (id, name) VALUES (1, 'S');"
    "INSERT INTO dbx_tarif (id, spedition_id, name) VALUES (1, 1, 'T');"
    "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z1'), (2, 1, 'Z2');"
    "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 10, 20), (2, 5, 7);"
    "INSERT INTO dbx_country (id, name) VALUES (1, 'Land');"
    "INSERT INTO dbx_zone_has_country VALUES (1, 1), (2, 1);");

// Reads count(*) of the named table through a query. The name is concatenated into the statement
// text, so callers pass only fixed table names.
qint64 Count(TConnection &db, const QString &table)
{
    TQuery q(db);
    q.setText(QStringLiteral("SELECT count(*) AS n FROM ") + table);
    q.open();
    const qint64 n = q.fieldAsInt64(QStringLiteral("n"));
    q.close();
    return n;
}

} // namespace

class TestForeign : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs two statements with whether their normalized forms must be equal. White
    // space, keyword and identifier case, and comments are ignored. Text inside string literals
    // and the break between two words are kept.
    void normalizedSql_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        const QString shipped = QStringLiteral("CREATE TRIGGER t AFTER DELETE ON dbx_zone\nBEGIN\n    DELETE FROM "
                                               "dbx_preis WHERE zone_id = OLD.id;\nEND");
        QTest::newRow("white space and case") << shipped
                                              << QStringLiteral("create   trigger T after delete on DBX_ZONE begin "
                                                                "delete from dbx_preis where zone_id=old.id; end")
                                              << true;
        QTest::newRow("comments") << shipped
                                  << QStringLiteral("CREATE TRIGGER t AFTER DELETE ON dbx_zone -- note\nBEGIN /* x */ "
                                                    "DELETE FROM dbx_preis WHERE zone_id = OLD.id; END")
                                  << true;
        // Dropping the WHERE condition changes what the trigger deletes, so the normalized forms
        // must differ.
        QTest::newRow("condition dropped") << shipped
                                           << QStringLiteral("CREATE TRIGGER t AFTER DELETE ON dbx_zone BEGIN DELETE "
                                                             "FROM dbx_preis; END")
                                           << false;
        QTest::newRow("string case counts") << QStringLiteral("SELECT 'a'") << QStringLiteral("SELECT 'A'") << false;
        QTest::newRow("blank inside a string counts") << QStringLiteral("SELECT 'a b'")
                                                      << QStringLiteral("SELECT 'a  b'") << false;
        // If blanks were simply deleted, "a FROM" and "aFROM" would become equal. Normalization
        // must therefore keep a separator between words.
        QTest::newRow("words stay apart") << QStringLiteral("SELECT a FROM b") << QStringLiteral("SELECT aFROM b")
                                          << false;
        // The doubled quote must not end the literal, or "-- here" would be taken as a comment.
        // Only the trailing blanks differ, so the two forms must match.
        QTest::newRow("quote inside a string") << QStringLiteral("SELECT 'it''s -- here'")
                                               << QStringLiteral("SELECT 'it''s -- here'  ") << true;
    }

    void normalizedSql()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(NormalizedSql(a) == NormalizedSql(b), same);
    }

    // A fresh database must report no foreign objects. After a shipped trigger is dropped,
    // FindLacks followed by AddMissingParts must recreate it in exactly its shipped form, or
    // InspectSchema would flag it as changed.
    void shippedSchema_hasNoForeignObject()
    {
        QTemporaryDir dir;
        TConnection db;
        db.open(test::CreateRateDatabase(dir, Catalogue));
        QCOMPARE(InspectSchema(db), QList<TForeignObject>{});
        // and an upgrade's additions are the shipped ones, too
        db.exec(QStringLiteral("DROP TRIGGER trg_zone_delete"));
        AddMissingParts(db, FindLacks(db));
        QCOMPARE(InspectSchema(db), QList<TForeignObject>{});
    }

    // Each row adds SQL on top of the shipped schema and lists what InspectSchema must report.
    // QCOMPARE on lists is order-sensitive, so the last row also fixes the order: view, table,
    // index.
    void inspect_namesEveryKind_data()
    {
        using Kind = TForeignObject::Kind;
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<TForeignObject>>("expected");
        QTest::newRow("rewritten trigger")
            << QStringLiteral("DROP TRIGGER trg_zone_delete; CREATE TRIGGER trg_zone_delete AFTER DELETE ON dbx_zone "
                              "BEGIN DELETE FROM dbx_preis; END;")
            << QList<TForeignObject>{{Kind::ChangedTrigger, QStringLiteral("trg_zone_delete"),
                                      QStringLiteral("dbx_zone"), QString()}};
        QTest::newRow("extra trigger")
            << QStringLiteral("CREATE TRIGGER evil AFTER INSERT ON dbx_config BEGIN DELETE FROM dbx_preis; END;")
            << QList<TForeignObject>{{Kind::Trigger, QStringLiteral("evil"), QStringLiteral("dbx_config"), QString()}};
        QTest::newRow("view as table")
            << QStringLiteral("DROP TRIGGER trg_country_delete; DROP TABLE dbx_country; "
                              "CREATE VIEW dbx_country AS SELECT 1 AS id, 'x' AS name;")
            << QList<TForeignObject>{{Kind::ViewAsTable, QStringLiteral("dbx_country"), QStringLiteral("dbx_country"),
                                      QString()}};
        QTest::newRow("generated column")
            << QStringLiteral("DROP TABLE dbx_preis; CREATE TABLE dbx_preis (id INTEGER PRIMARY KEY, zone_id INTEGER, "
                              "gewicht REAL, preis REAL AS (0.01) STORED);")
            << QList<TForeignObject>{{Kind::GeneratedColumn, QStringLiteral("dbx_preis"), QStringLiteral("dbx_preis"),
                                      QStringLiteral("preis")}};
        QTest::newRow("other view, extra table and index")
            << QStringLiteral("CREATE TABLE mine (x); CREATE INDEX mine_x ON mine (x); CREATE VIEW v AS SELECT 1;")
            << QList<TForeignObject>{{Kind::View, QStringLiteral("v"), QStringLiteral("v"), QString()},
                                     {Kind::ExtraTable, QStringLiteral("mine"), QStringLiteral("mine"), QString()},
                                     {Kind::ExtraIndex, QStringLiteral("mine_x"), QStringLiteral("mine"), QString()}};
    }

    // The kept list is the expected list filtered on isForeign(). The same data row therefore
    // drives both the report check and the check after RepairForeignObjects.
    void inspect_namesEveryKind()
    {
        QFETCH(QString, sql);
        QFETCH(QList<TForeignObject>, expected);
        QTemporaryDir dir;
        TConnection db;
        db.open(test::CreateRateDatabase(dir, Catalogue + sql));
        QCOMPARE(InspectSchema(db), expected);
        // the extra table and index may stay; the rest goes
        QList<TForeignObject> kept;
        for (const TForeignObject &object : expected)
            if (!object.isForeign())
                kept << object;
        RepairForeignObjects(db);
        QCOMPARE(InspectSchema(db), kept);
    }

    // With triggers off, deleting zone 1 leaves both price rows. With triggers on again, deleting
    // zone 2 removes its single price row, so the count goes from 2 to 2 to 1.
    void triggersOff_noTriggerRuns()
    {
        QTemporaryDir dir;
        TConnection db;
        db.open(test::CreateRateDatabase(dir, Catalogue));
        db.setTriggersEnabled(false);
        db.exec(QStringLiteral("DELETE FROM dbx_zone WHERE id = 1"));
        QCOMPARE(Count(db, QStringLiteral("dbx_preis")), 2);
        db.setTriggersEnabled(true);
        db.exec(QStringLiteral("DELETE FROM dbx_zone WHERE id = 2"));
        QCOMPARE(Count(db, QStringLiteral("dbx_preis")), 1);
    }

    // The view recurses without end, so only the time limit set before open can stop it. Both a
    // counting query and a sorting query must throw a TimeLimit error carrying the database path
    // and the expected details list.
    void endlessView_stoppedAtTheTimeLimit()
    {
        QTemporaryDir dir;
        const QString path = test::CreateRateDatabase(
            dir, QStringLiteral("CREATE VIEW endless AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                "SELECT x FROM c;"));
        TConnection db;
        db.setTimeLimit(300);
        db.open(path, /*readOnly=*/true);
        for (const QString &sql : {QStringLiteral("SELECT count(*) FROM endless"),
                                   QStringLiteral("SELECT x FROM endless ORDER BY x DESC LIMIT 1")}) {
            try {
                db.exec(sql);
                QFAIL("the statement ended");
            } catch (const DatabaseError &e) {
                QCOMPARE(e.kind(), TErrorKind::TimeLimit);
                QCOMPARE(e.details(), QStringList{QStringLiteral("1")});
                QCOMPARE(e.file(), path);
            }
        }
        // the connection goes on working
        db.exec(QStringLiteral("SELECT count(*) FROM dbx_preis"));
    }

    // Reading a view that calls load_extension must throw. A writable_schema edit of sqlite_master
    // must throw as well. The connection must also report cell_size_check as 1.
    void fileSql_cannotCallUnsafeFunctions_norRewriteTheSchema()
    {
        QTemporaryDir dir;
        const QString path =
            test::CreateRateDatabase(dir, QStringLiteral("CREATE VIEW loader AS SELECT load_extension('/tmp/x') AS y;"));
        TConnection db;
        db.open(path);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.exec(QStringLiteral("SELECT * FROM loader")));
        // defensive: the schema is the engine's to write, not a statement's
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 db.exec(QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
                                                        "'CREATE TABLE x (y)' WHERE name = 'dbx_paket'")));
        TQuery q(db);
        q.setText(QStringLiteral("PRAGMA cell_size_check"));
        q.open();
        QCOMPARE(q.fieldAsInt(QStringLiteral("cell_size_check")), 1);
        q.close();
    }

    // The seed gains an extra trigger on dbx_tarif and a rewritten zone trigger whose delete has
    // no condition. Repair must keep both price rows and the country and leave no lack. Deleting
    // zone 2 afterwards removes only its own price row.
    void repair_keepsEveryRowOfTheUser()
    {
        QTemporaryDir dir;
        TConnection db;
        db.open(test::CreateRateDatabase(
            dir, Catalogue + QStringLiteral("CREATE TRIGGER evil AFTER DELETE ON dbx_tarif BEGIN DELETE FROM dbx_country; "
                                            "END; DROP TRIGGER trg_zone_delete; CREATE TRIGGER trg_zone_delete AFTER "
                                            "DELETE ON dbx_zone BEGIN DELETE FROM dbx_preis; END;")));
        const QStringList done = RepairForeignObjects(db);
        QCOMPARE(done.size(), 3); // two removed, the shipped trigger back
        QCOMPARE(Count(db, QStringLiteral("dbx_preis")), 2);
        QCOMPARE(Count(db, QStringLiteral("dbx_country")), 1);
        QCOMPARE(FindLacks(db), QList<TLack>{});
        // the shipped cascade again
        db.exec(QStringLiteral("DELETE FROM dbx_zone WHERE id = 2"));
        QCOMPARE(Count(db, QStringLiteral("dbx_preis")), 1);
        QCOMPARE(Count(db, QStringLiteral("dbx_country")), 1);
    }
};

QTEST_GUILESS_MAIN(TestForeign)
#include "tst_foreign.moc"
