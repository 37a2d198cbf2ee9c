/*
 * Checks the care functions on rate databases: what FindLacks reports missing against
 * ShippedSchema, what AddMissingParts and AddRuleColumns add, bad dates, orphan counts, the
 * integrity check, and creating a new database. Most cases build a file with
 * test::CreateRateDatabase from the Rows catalogue plus SQL that removes a part, then compare the
 * reported lacks in order. Dump snapshots every dbx table's rows and columns before an upgrade.
 * CompareKept, or a second Dump, then proves that old rows survived unchanged, or that a repeated
 * or failed upgrade changed nothing. The QTest::toString specialization makes failed comparisons
 * of lack lists readable.
 */
#include "ratedb/care.h"
#include "ratedb/query.h"
#include "ratedb/schema.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvio;
using Kind = TLack::Kind;

// Registered so that these types can be QTest data columns read back with QFETCH.
Q_DECLARE_METATYPE(QList<tarvio::TLack>)
Q_DECLARE_METATYPE(tarvio::TUnits)

namespace {

// A small catalogue with a row in every table, so that an upgrade has rows to keep.
const QString Rows = QStringLiteral(
    "INSERT INTO dbx_spedition (id, name, notes) VALUES (1, 'O''Neil', 'n1'), (2, 'Two', '');"
    "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (1, 1, 'T1', 'L*B*H/5000'), (2, 2, 'T2', '');"
    "INSERT INTO dbx_zone (id, tarif_id, name, notes, laufzeit) VALUES (1, 1, 'Z1', 'zn', '2'), (2, 2, 'Z2', '', '');"
    "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 10, 20), (1, 30, 40.5), (2, 5, 7);"
    "INSERT INTO dbx_country (id, name) VALUES (1, 'Land'), (2, 'Other');"
    "INSERT INTO dbx_zone_has_country VALUES (1, 1), (2, 2);"
    "INSERT INTO dbx_spedition_has_fee (spedition_id, name, amount, unit, basis, sort) VALUES (1, 'F', 1.5, 1, 0, 1);"
    "INSERT INTO dbx_tarif_has_fee (tarif_id, name, amount, unit, basis, sort) VALUES (1, 'G', 2, 0, 0, 1);"
    "INSERT INTO dbx_zone_has_fee (zone_id, name, amount, unit, basis, sort) VALUES (1, 'H', 3, 0, 0, 1);"
    "INSERT INTO dbx_paket (name, length, width, height, weight) VALUES ('Box', 10, 20, 30, 1.25);"
    "UPDATE dbx_config SET unit_currency = '$', unit_weight = 'lb', unit_dimension = 'in';");

// Every row of every table, with the columns each table has now, as text.
using TDump = QMap<QString, QStringList>;
TDump Dump(TConnection &db)
{
    TDump dump;
    TQuery q(db);
    q.setText(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'dbx%' ORDER BY name"));
    q.open();
    QStringList tables;
    for (; !q.eof(); q.next())
        tables << q.fieldAsString(QStringLiteral("name"));
    q.close();
    for (const QString &table : tables) {
        QStringList columns;
        q.setText(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        q.open();
        for (; !q.eof(); q.next())
            columns << q.fieldAsString(QStringLiteral("name"));
        q.close();
        // Each column name is wrapped as "quote(name)", and a row becomes its quoted rowid, a
        // colon and its quoted columns joined by commas. quote keeps NULL, empty text and numbers
        // apart; for the Rows catalogue, country 1 dumps as "1:1,'Land'".
        q.setText(QStringLiteral("SELECT quote(rowid) || ':' || %1 AS r FROM %2 ORDER BY rowid")
                      .arg(QStringList(columns).replaceInStrings(QRegularExpression(QStringLiteral("^(.*)$")),
                                                                 QStringLiteral("quote(\\1)"))
                               .join(QStringLiteral(" || ',' || ")),
                           table));
        q.open();
        QStringList rows;
        for (; !q.eof(); q.next())
            rows << q.fieldAsString(QStringLiteral("r"));
        q.close();
        // The key includes the column list, such as "dbx_country(id,name)", so a table that gains
        // a column no longer compares equal to its old dump.
        dump.insert(table + u'(' + columns.join(u',') + u')', rows);
    }
    return dump;
}

// The rows of `before` must all be in `after` unchanged; tables and columns added by an
// upgrade are the only difference allowed (a new table comes empty, a new column
// carries its default, which the dump of the old columns does not see), and the units
// row when the file had none.
void CompareKept(TConnection &db, const TDump &before, bool unitsRowAdded)
{
    TQuery q(db);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // Splits the key back: "dbx_country(id,name)" gives table "dbx_country" and columns id and
        // name, with chopped dropping the closing parenthesis.
        const QString table = it.key().section(u'(', 0, 0);
        const QStringList columns = it.key().section(u'(', 1).chopped(1).split(u',');
        QStringList quoted;
        for (const QString &c : columns)
            quoted << QStringLiteral("quote(%1)").arg(c);
        // Only the old columns are read again, so columns added since then stay out of the
        // comparison.
        q.setText(QStringLiteral("SELECT quote(rowid) || ':' || %1 AS r FROM %2 ORDER BY rowid")
                      .arg(quoted.join(QStringLiteral(" || ',' || ")), table));
        q.open();
        QStringList rows;
        for (; !q.eof(); q.next())
            rows << q.fieldAsString(QStringLiteral("r"));
        q.close();
        // When a units row was added, dbx_config holds one row more, and only the leading rows in
        // rowid order are compared with the old ones.
        const bool gains = unitsRowAdded && table == QStringLiteral("dbx_config");
        QCOMPARE(rows.size(), it.value().size() + (gains ? 1 : 0));
        QCOMPARE(rows.mid(0, it.value().size()), it.value());
    }
}

char *Describe(const QList<TLack> &lacks)
{
    QStringList lines;
    for (const TLack &l : lacks)
        lines << l.describe();
    // qstrdup allocates with new[], as QTest::toString requires; QTest frees the text after
    // printing it.
    return qstrdup(qPrintable(lines.join(QStringLiteral(" | "))));
}

} // namespace

namespace QTest {
// Lets QCOMPARE print both lists of lacks, one description per lack, when they differ.
template <> char *toString(const QList<TLack> &lacks)
{
    return Describe(lacks);
}
} // namespace QTest

// Each private slot is one test, and a slot ending in _data supplies rows to its namesake.
class TestCare : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shippedSchema_readFromTheSchemaText()
    {
        const TShippedSchema &schema = ShippedSchema();
        // Every table the statements use is in the schema, and nothing the schema adds
        // refers to a table or column the statements do not know.
        for (const TRateTable &table : RateTables()) {
            // Every table the statements use must appear in the schema text, and each of its
            // columns must have a declaration.
            QVERIFY2(schema.tableSql.contains(table.name), table.name.data());
            for (QLatin1StringView column : table.columns)
                QVERIFY(schema.columnDeclarations.value(table.name).contains(column));
        }
        QVERIFY(!schema.indexes.isEmpty());
        QVERIFY(!schema.triggers.isEmpty());
        // Each shipped index must name its columns and appear in the schema SQL.
        for (const TSchemaIndex &index : schema.indexes) {
            QVERIFY2(!index.columns.isEmpty(), qPrintable(index.name));
            QVERIFY(ShippedSchemaSql().contains(index.name));
        }
        for (const TSchemaTrigger &trigger : schema.triggers)
            QVERIFY(trigger.sql.startsWith(QStringLiteral("CREATE TRIGGER"), Qt::CaseInsensitive));
        // The shipped config row holds three values, as many as the unit columns
        // newDatabase_isComplete_andCarriesTheUnits reads back.
        QCOMPARE(schema.configRow.size(), 3);
        // The key cannot be added to an existing table afterwards.
        QVERIFY(schema.columnDeclarations.value(QStringLiteral("dbx_preis")).value(QStringLiteral("id")).isEmpty());
    }

    void exampleDatabases_lackNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("example") << QStringLiteral("examples/example.dbx");
        QTest::newRow("beispiel") << QStringLiteral("examples/beispiel.dbx");
    }

    void exampleDatabases_lackNothing()
    {
        QFETCH(QString, file);
        TConnection db;
        // The example files ship beside the binary and are opened read-only, so checking cannot
        // change them.
        db.open(test::BinaryPath(file), /*readOnly=*/true);
        QCOMPARE(FindLacks(db), QList<TLack>{});
        // A sound file gives exactly one entry, "ok".
        QCOMPARE(IntegrityProblems(db), QStringList{QStringLiteral("ok")});
        // Every counted table must be free of orphans.
        for (const TOrphans &o : CountOrphans(db))
            QVERIFY2(o.count == 0, qPrintable(o.table));
    }

    void lackingFile_namesExactlyWhatIsMissing_andUpgradeAddsIt_data()
    {
        // Each row is the SQL that removes something after Rows, the lacks FindLacks must report
        // in exactly that order, and the lacks still reported after AddMissingParts.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<TLack>>("lacks");
        QTest::addColumn<QList<TLack>>("remaining");

        const TLack preisIndex{Kind::Index, QStringLiteral("dbx_preis"), QStringLiteral("idx_preis_zone_gewicht")};
        QTest::newRow("table") << QStringLiteral("DROP TABLE dbx_paket;")
                               << QList<TLack>{{Kind::Table, QStringLiteral("dbx_paket"), QString()}} << QList<TLack>{};
        // Dropping a table also drops its index, so both are reported, the table first.
        QTest::newRow("table with index") << QStringLiteral("DROP TABLE dbx_preis;")
                                          << QList<TLack>{{Kind::Table, QStringLiteral("dbx_preis"), QString()},
                                                          preisIndex}
                                          << QList<TLack>{};
        QTest::newRow("column") << QStringLiteral("ALTER TABLE dbx_zone DROP COLUMN laufzeit;")
                                << QList<TLack>{{Kind::Column, QStringLiteral("dbx_zone"), QStringLiteral("laufzeit")}}
                                << QList<TLack>{};
        // The index is dropped first because SQLite refuses to drop an indexed column; the column
        // and the index are then both reported.
        QTest::newRow("indexed column")
            << QStringLiteral("DROP INDEX idx_preis_zone_gewicht; ALTER TABLE dbx_preis DROP COLUMN gewicht;")
            << QList<TLack>{{Kind::Column, QStringLiteral("dbx_preis"), QStringLiteral("gewicht")}, preisIndex}
            << QList<TLack>{};
        QTest::newRow("config row") << QStringLiteral("DELETE FROM dbx_config;")
                                    << QList<TLack>{{Kind::ConfigRow, QStringLiteral("dbx_config"), QString()}}
                                    << QList<TLack>{};
        // A missing config table is reported as the table and as its absent row.
        QTest::newRow("config table") << QStringLiteral("DROP TABLE dbx_config;")
                                      << QList<TLack>{{Kind::Table, QStringLiteral("dbx_config"), QString()},
                                                      {Kind::ConfigRow, QStringLiteral("dbx_config"), QString()}}
                                      << QList<TLack>{};
        QTest::newRow("index") << QStringLiteral("DROP INDEX idx_preis_zone_gewicht;") << QList<TLack>{preisIndex}
                               << QList<TLack>{};
        // An own index on zone_id alone does not replace the shipped one. Another name on
        // (zone_id, gewicht, preis) does, so an index is matched by its columns rather than its
        // name.
        QTest::newRow("index covering only part")
            << QStringLiteral("DROP INDEX idx_preis_zone_gewicht; CREATE INDEX mine ON dbx_preis (zone_id);")
            << QList<TLack>{preisIndex} << QList<TLack>{};
        QTest::newRow("index under another name")
            << QStringLiteral("DROP INDEX idx_preis_zone_gewicht; CREATE INDEX mine ON dbx_preis (zone_id, gewicht, preis);")
            << QList<TLack>{} << QList<TLack>{};
        // A name alone does not satisfy an index: a view, or an index on another table with that
        // name, still leaves the index reported against its own table.
        QTest::newRow("index name taken by a view")
            << QStringLiteral("DROP INDEX idx_zone_tarif; CREATE VIEW idx_zone_tarif AS SELECT 1;")
            << QList<TLack>{{Kind::Index, QStringLiteral("dbx_zone"), QStringLiteral("idx_zone_tarif")}}
            << QList<TLack>{};
        QTest::newRow("index name taken elsewhere")
            << QStringLiteral("DROP INDEX idx_tarif_spedition; CREATE INDEX idx_tarif_spedition ON dbx_zone (name);")
            << QList<TLack>{{Kind::Index, QStringLiteral("dbx_tarif"), QStringLiteral("idx_tarif_spedition")}}
            << QList<TLack>{};
        // A missing trigger is reported against the table it belongs to, here dbx_zone.
        QTest::newRow("trigger") << QStringLiteral("DROP TRIGGER trg_zone_delete;")
                                 << QList<TLack>{{Kind::Trigger, QStringLiteral("dbx_zone"),
                                                  QStringLiteral("trg_zone_delete")}}
                                 << QList<TLack>{};
        QTest::newRow("pricing rules of a file from before them")
            << QStringLiteral("ALTER TABLE dbx_zone DROP COLUMN min_price; ALTER TABLE dbx_zone DROP COLUMN extra_weight;"
                              "ALTER TABLE dbx_zone DROP COLUMN extra_price;"
                              "ALTER TABLE dbx_zone_has_fee DROP COLUMN valid_to;")
            << QList<TLack>{{Kind::Column, QStringLiteral("dbx_zone"), QStringLiteral("min_price")},
                            {Kind::Column, QStringLiteral("dbx_zone"), QStringLiteral("extra_weight")},
                            {Kind::Column, QStringLiteral("dbx_zone"), QStringLiteral("extra_price")},
                            {Kind::Column, QStringLiteral("dbx_zone_has_fee"), QStringLiteral("valid_to")}}
            << QList<TLack>{};
        // The table is rebuilt without AUTOINCREMENT but keeps its rows, index and trigger, so
        // only that lack is reported. The upgrade cannot add it, so it is still there afterwards.
        const TLack noAutoincrement{Kind::Autoincrement, QStringLiteral("dbx_country"), QString()};
        QTest::newRow("ids reused") << QStringLiteral(
                                           "ALTER TABLE dbx_country RENAME TO old_country;"
                                           "CREATE TABLE dbx_country (id INTEGER PRIMARY KEY, name TEXT NOT NULL DEFAULT '');"
                                           "INSERT INTO dbx_country SELECT id, name FROM old_country;"
                                           "DROP TABLE old_country;"
                                           "CREATE INDEX idx_country_name ON dbx_country (name);"
                                           "CREATE TRIGGER trg_country_delete AFTER DELETE ON dbx_country BEGIN"
                                           " DELETE FROM dbx_zone_has_country WHERE country_id = OLD.id; END;")
                                    << QList<TLack>{noAutoincrement} << QList<TLack>{noAutoincrement};
        // The expected order ranks the kinds: the table, then the config row, then indexes, then
        // triggers. The index of the dropped fee table follows the index that was dropped on its
        // own.
        QTest::newRow("several at once")
            << QStringLiteral("DROP TRIGGER trg_spedition_delete; DROP TRIGGER trg_tarif_delete;"
                              "DROP INDEX idx_zone_tarif; DELETE FROM dbx_config; DROP TABLE dbx_tarif_has_fee;")
            << QList<TLack>{{Kind::Table, QStringLiteral("dbx_tarif_has_fee"), QString()},
                            {Kind::ConfigRow, QStringLiteral("dbx_config"), QString()},
                            {Kind::Index, QStringLiteral("dbx_zone"), QStringLiteral("idx_zone_tarif")},
                            {Kind::Index, QStringLiteral("dbx_tarif_has_fee"), QStringLiteral("idx_tarif_has_fee_owner")},
                            {Kind::Trigger, QStringLiteral("dbx_spedition"), QStringLiteral("trg_spedition_delete")},
                            {Kind::Trigger, QStringLiteral("dbx_tarif"), QStringLiteral("trg_tarif_delete")}}
            << QList<TLack>{};
    }

    void lackingFile_namesExactlyWhatIsMissing_andUpgradeAddsIt()
    {
        QFETCH(QString, sql);
        QFETCH(QList<TLack>, lacks);
        QFETCH(QList<TLack>, remaining);
        QTemporaryDir dir;
        const QString path = test::CreateRateDatabase(dir, Rows + sql);
        TConnection db;
        db.open(path);
        // The list is compared in order, so the order of FindLacks is part of what is checked.
        QCOMPARE(FindLacks(db), lacks);

        const TDump before = Dump(db);
        QList<TLack> addable;
        // AddMissingParts must return exactly the lacks that report canBeAdded, in their order.
        for (const TLack &l : lacks)
            if (l.canBeAdded())
                addable << l;
        QCOMPARE(AddMissingParts(db, lacks), addable);
        QCOMPARE(FindLacks(db), remaining);
        // A config-row lack means the upgrade inserts a units row, so dbx_config may hold one row
        // more.
        CompareKept(db, before, lacks.contains(TLack{Kind::ConfigRow, QStringLiteral("dbx_config"), QString()}));
        // The window's own check at opening passes now.
        CheckRateDatabase(db);

        // A second run finds nothing more to add and changes nothing.
        const TDump upgraded = Dump(db);
        // Run again with what is found then, AddMissingParts must add nothing and leave the dump,
        // columns included, unchanged.
        QCOMPARE(AddMissingParts(db, FindLacks(db)), QList<TLack>{});
        QCOMPARE(Dump(db), upgraded);
    }

    // A file from before the pricing rules opens as it is; the window's upgrade adds
    // exactly the rules' columns with their defaults and keeps every row, and leaves a
    // file opened read-only alone.
    void fileBeforeTheRules_opens_andGainsOnlyTheirColumns()
    {
        QTemporaryDir dir;
        // Besides the two tariff columns of the rules, the zone index is dropped, so the upgrade
        // can be seen to leave other lacks alone.
        const QString path = test::CreateRateDatabase(
            dir, Rows + QStringLiteral("DROP INDEX idx_zone_tarif; ALTER TABLE dbx_tarif DROP COLUMN pricing;"
                                       "ALTER TABLE dbx_tarif DROP COLUMN valid_to;"));
        {
            TConnection readOnly;
            readOnly.open(path, true);
            CheckRateDatabase(readOnly);
            // A read-only file reports both columns missing, and AddRuleColumns returns an empty
            // list for it.
            QCOMPARE(MissingRuleColumns(readOnly).size(), 2);
            QCOMPARE(AddRuleColumns(readOnly), QList<TLack>{});
        }
        TConnection db;
        db.open(path);
        CheckRateDatabase(db);
        const TDump before = Dump(db);
        const QList<TLack> rules{{Kind::Column, QStringLiteral("dbx_tarif"), QStringLiteral("pricing")},
                                 {Kind::Column, QStringLiteral("dbx_tarif"), QStringLiteral("valid_to")}};
        // On a writable connection, both columns are added and returned in this order.
        QCOMPARE(AddRuleColumns(db), rules);
        CompareKept(db, before, false);
        // the index is not the window's to add
        QCOMPARE(FindLacks(db), (QList<TLack>{{Kind::Index, QStringLiteral("dbx_zone"), QStringLiteral("idx_zone_tarif")}}));
        TQuery q(db);
        q.setText(QStringLiteral("SELECT pricing, valid_to FROM dbx_tarif WHERE id = 2"));
        q.open();
        // Tariff 2 was inserted before the columns existed; it reads pricing 0 and an empty
        // valid_to.
        QCOMPARE(q.fieldAsInt(QStringLiteral("pricing")), 0);
        QCOMPARE(q.fieldAsString(QStringLiteral("valid_to")), QString());
        q.close();
        // Once the columns exist, a second call finds nothing to add.
        QCOMPARE(AddRuleColumns(db), QList<TLack>{});
    }

    // Text in a date column that is not a date is named with its row.
    void badDates_named()
    {
        QTemporaryDir dir;
        // Tariff 1's valid_from is a real date and is not named. February 30 is not a day,
        // '2026-3-1' lacks zero padding, and 'monthly' is no date at all.
        const QString path = test::CreateRateDatabase(
            dir, Rows + QStringLiteral("UPDATE dbx_tarif SET valid_from = '2026-01-31', valid_to = '2026-02-30' WHERE id = 1;"
                                       "UPDATE dbx_tarif SET valid_from = '2026-3-1' WHERE id = 2;"
                                       "UPDATE dbx_zone_has_fee SET valid_to = 'monthly' WHERE zone_id = 1;"));
        TConnection db;
        db.open(path, true);
        QStringList found;
        for (const TBadDate &bad : FindBadDates(db))
            found << bad.describe();
        // Tariff row 2's valid_from comes before row 1's valid_to, so within a table the findings
        // run by column before row.
        QCOMPARE(found, (QStringList{"dbx_tarif row 2: valid_from '2026-3-1' is not a date",
                                     "dbx_tarif row 1: valid_to '2026-02-30' is not a date",
                                     "dbx_zone_has_fee row 1: valid_to 'monthly' is not a date"}));
    }

    void upgradedFile_cascadesDeletes()
    {
        QTemporaryDir dir;
        const QString path = test::CreateRateDatabase(
            dir, Rows + QStringLiteral("DROP TRIGGER trg_spedition_delete; DROP TRIGGER trg_tarif_delete;"
                                       "DROP TRIGGER trg_zone_delete;"));
        TConnection db;
        db.open(path);
        // Adding the missing parts restores the three dropped delete triggers.
        AddMissingParts(db, FindLacks(db));
        // The one DELETE the window sends for a carrier takes everything below it.
        db.exec(QStringLiteral("DELETE FROM dbx_spedition WHERE id = 1"));
        TQuery q(db);
        // Sums tariff 1, zone 1 and everything hanging off zone 1. In Rows, zone 1 has two prices,
        // one fee and one country.
        q.setText(QStringLiteral("SELECT (SELECT count(*) FROM dbx_tarif WHERE id = 1) + (SELECT count(*) FROM dbx_zone "
                                 "WHERE id = 1) + (SELECT count(*) FROM dbx_preis WHERE zone_id = 1) + (SELECT count(*) "
                                 "FROM dbx_zone_has_fee WHERE zone_id = 1) + (SELECT count(*) FROM dbx_zone_has_country "
                                 "WHERE zone_id = 1) AS n, (SELECT count(*) FROM dbx_preis) AS left_over"));
        q.open();
        QCOMPARE(q.fieldAsInt(QStringLiteral("n")), 0);
        QCOMPARE(q.fieldAsInt(QStringLiteral("left_over")), 1); // zone 2's price stays
        q.close();
    }

    void failingUpgrade_addsNothing()
    {
        // The file's own units table refuses the shipped units row: the table added
        // before it in the same run is rolled back with it.
        QTemporaryDir dir;
        const QString path = test::CreateRateDatabase(
            dir, Rows + QStringLiteral("DROP TABLE dbx_paket; DROP TRIGGER trg_zone_delete; DROP TABLE dbx_config;"
                                       "CREATE TABLE dbx_config (unit_currency TEXT CHECK (unit_currency <> '€'),"
                                       " unit_weight TEXT, unit_dimension TEXT);"));
        TConnection db;
        db.open(path);
        const QList<TLack> lacks = FindLacks(db);
        QVERIFY(!lacks.isEmpty());
        const TDump before = Dump(db);
        // The whole run throws DatabaseError. Afterwards the file reports the same lacks and dumps
        // the same rows and columns, so nothing of the run stays.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, AddMissingParts(db, lacks));
        QCOMPARE(FindLacks(db), lacks);
        QCOMPARE(Dump(db), before);
    }

    void orphans_countedPerTable()
    {
        QTemporaryDir dir;
        // trg_tarif_delete stays, but no tariff is deleted, so it never fires.
        const QString path = test::CreateRateDatabase(
            dir, Rows + QStringLiteral("DROP TRIGGER trg_spedition_delete; DROP TRIGGER trg_zone_delete;"
                                       "DROP TRIGGER trg_country_delete;"
                                       "DELETE FROM dbx_spedition WHERE id = 1;" // tariff 1 and a fee left
                                       "DELETE FROM dbx_zone WHERE id = 2;"      // a price and an assignment
                                       "DELETE FROM dbx_country WHERE id = 1;"   // an assignment
                                       "INSERT INTO dbx_zone_has_fee (zone_id, name) VALUES (99, 'x');"));
        TConnection db;
        db.open(path, /*readOnly=*/true);
        QMap<QString, qint64> counts;
        for (const TOrphans &o : CountOrphans(db))
            counts.insert(o.table, o.count);
        // Expected orphans are the tariff of carrier 1, that carrier's fee, zone 2's price, the
        // fee inserted for zone 99, and two country assignments: zone 2's and country 1's. Tariff
        // 1 still exists, so zone 1 and tariff 1's fee are not orphans, and tables without orphans
        // appear with zero.
        const QMap<QString, qint64> expected = {
            {QStringLiteral("dbx_tarif"), 1},         {QStringLiteral("dbx_zone"), 0},
            {QStringLiteral("dbx_preis"), 1},         {QStringLiteral("dbx_spedition_has_fee"), 1},
            {QStringLiteral("dbx_tarif_has_fee"), 0}, {QStringLiteral("dbx_zone_has_fee"), 1},
            {QStringLiteral("dbx_zone_has_country"), 2},
        };
        QCOMPARE(counts, expected);
    }

    void orphans_ofMissingTablesLeftOut()
    {
        QTemporaryDir dir;
        const QString path = test::CreateRateDatabase(dir, QStringLiteral("DROP TABLE dbx_zone;"));
        TConnection db;
        db.open(path, /*readOnly=*/true);
        // With dbx_zone gone, neither it nor the tables that refer to zones may be counted.
        for (const TOrphans &o : CountOrphans(db))
            QVERIFY2(o.table != QStringLiteral("dbx_zone") && o.table != QStringLiteral("dbx_preis") &&
                         o.table != QStringLiteral("dbx_zone_has_fee") &&
                         o.table != QStringLiteral("dbx_zone_has_country"),
                     qPrintable(o.table));
    }

    void integrity_damagedFileNamed()
    {
        QTemporaryDir dir;
        const QString path = test::CreateRateDatabase(dir, Rows);
        // Scribble over the second page (a table's b-tree page) but keep the header.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The file must be more than two pages long, so the overwrite stays inside it.
        QVERIFY(f.size() > 8192);
        // Offset 4096 + 8 falls inside the second page when pages are 4096 bytes; 2000 bytes are
        // overwritten there.
        f.seek(4096 + 8);
        f.write(QByteArray(2000, '\x7f'));
        f.close();
        TConnection db;
        db.open(path, /*readOnly=*/true);
        const QStringList problems = IntegrityProblems(db);
        QVERIFY(!problems.isEmpty());
        // The result must list real problems instead of the lone "ok" of a sound file.
        QVERIFY(problems != QStringList{QStringLiteral("ok")});
    }

    void newDatabase_isComplete_andCarriesTheUnits_data()
    {
        QTest::addColumn<TUnits>("units");
        QTest::addColumn<QStringList>("expected");
        // An empty TUnits gives €, kg and cm.
        QTest::newRow("defaults") << TUnits{} << QStringList{QStringLiteral("€"), QStringLiteral("kg"), QStringLiteral("cm")};
        QTest::newRow("given") << TUnits{QStringLiteral("$"), QStringLiteral("lb"), QStringLiteral("in")}
                               << QStringList{QStringLiteral("$"), QStringLiteral("lb"), QStringLiteral("in")};
        // An empty weight falls back to kg, and the quote in the currency must reach the row
        // intact.
        QTest::newRow("quote") << TUnits{QStringLiteral("a'b"), QString(), QStringLiteral("ft")}
                               << QStringList{QStringLiteral("a'b"), QStringLiteral("kg"), QStringLiteral("ft")};
    }

    void newDatabase_isComplete_andCarriesTheUnits()
    {
        QFETCH(TUnits, units);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mine.dbx"));
        NewRateDatabase(path, units);
        // Only the database file itself is left: no journal and no temporary.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("mine.dbx")});
        TConnection db;
        db.open(path);
        QCOMPARE(FindLacks(db), QList<TLack>{});
        CheckRateDatabase(db);
        TQuery q(db);
        q.setText(QStringLiteral("SELECT count(*) AS n FROM dbx_config"));
        q.open();
        // Exactly one config row, carrying the units.
        QCOMPARE(q.fieldAsInt(QStringLiteral("n")), 1);
        q.setText(QStringLiteral("SELECT * FROM dbx_config"));
        q.open();
        QCOMPARE((QStringList{q.fieldAsString(QStringLiteral("unit_currency")),
                              q.fieldAsString(QStringLiteral("unit_weight")),
                              q.fieldAsString(QStringLiteral("unit_dimension"))}),
                 expected);
        q.close();
        // Every other rate table starts empty.
        for (const TRateTable &table : RateTables()) {
            if (table.name == QLatin1StringView("dbx_config"))
                continue;
            q.setText(QStringLiteral("SELECT count(*) AS n FROM %1").arg(table.name));
            q.open();
            QCOMPARE(q.fieldAsInt(QStringLiteral("n")), 0);
            q.close();
        }
    }

    void newDatabase_neverReplacesAFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("there.dbx"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        // An existing path is refused with TFileProblem, and its contents and the folder stay as
        // they were.
        QVERIFY_THROWS_EXCEPTION(TFileProblem, NewRateDatabase(path, {}));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("there.dbx")});
    }

    void newDatabase_inMissingFolder_leavesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("no/such/folder/x.dbx"));
        // Unlike TBackupCopy, which creates its Backups folder, NewRateDatabase does not create
        // missing folders. It throws and leaves the temporary folder empty, with no partial
        // folders.
        QVERIFY_THROWS_EXCEPTION(TFileProblem, NewRateDatabase(path, {}));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestCare)
#include "tst_care.moc"
