/*
 * Runs the rate database layer against real SQLite files: escaping and filling of statement
 * templates, number text that ignores the locale, deletes that cascade through triggers, id
 * allocation, the rules for opening a file, error texts, statements run in sequence, transactions,
 * reading fields by name and by position, and waiting on a lock held elsewhere. Cases that need
 * data get their own database from freshDb, built from the schema plus the SQL they pass, so no
 * case sees another's rows. Cases that change the default locale set it back to C before they
 * return, because QLocale::setDefault is process-wide.
 */
#include "ratedb/sql.h"
#include "tests/support/testdb.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <chrono>
#include <thread>

using namespace tarvio;

class TestRateDb : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;

    // Hands the extra SQL to test::CreateRateDatabase inside fDir and returns the path it gives;
    // each case calls it for a database of its own.
    QString freshDb(const QString &extra = QString()) { return test::CreateRateDatabase(fDir, extra); }

    // The statement must name its result column n; -1 means no row came back, which a count(*)
    // query never gives.
    static int count(TConnection &db, const QString &sql)
    {
        TQuery q(db);
        q.setText(sql);
        q.open();
        // eof is checked first because reading a field with no current row throws, as
        // errors_carrySqliteMessage shows.
        return q.eof() ? -1 : q.fieldAsInt(QStringLiteral("n"));
    }

    // A small catalogue: carrier 1 with tariff 1 (zones 1, 2) and tariff 2 (zone 3),
    // carrier 2 with tariff 3 (zone 4); prices, fees at every level and assignments.
    static QString catalogue()
    {
        // Zone 4 serves both countries, so deleting country 1 still leaves a link row for country
        // 2. Fees sit at carrier, tariff and zone level, so each cascade can be checked at every
        // depth.
        return QStringLiteral(
            "INSERT INTO dbx_spedition (id, name) VALUES (1, 'A'), (2, 'B');"
            "INSERT INTO dbx_tarif (id, spedition_id, name) VALUES (1, 1, 'T1'), (2, 1, 'T2'), (3, 2, 'T3');"
            "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z1'), (2, 1, 'Z2'), (3, 2, 'Z3'), (4, 3, 'Z4');"
            "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 1, 5), (1, 2, 6), (2, 1, 7), (3, 1, 8), (4, 1, 9);"
            "INSERT INTO dbx_country (id, name) VALUES (1, 'DE'), (2, 'FR');"
            "INSERT INTO dbx_zone_has_country VALUES (1, 1), (2, 2), (3, 1), (4, 1), (4, 2);"
            "INSERT INTO dbx_spedition_has_fee (spedition_id, name) VALUES (1, 'f'), (2, 'g');"
            "INSERT INTO dbx_tarif_has_fee (tarif_id, name) VALUES (1, 'f'), (2, 'f'), (3, 'g');"
            "INSERT INTO dbx_zone_has_fee (zone_id, name) VALUES (1, 'f'), (3, 'f'), (4, 'g');");
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(fDir.isValid()); }

    void escapeSql_hostileTextRoundTrips_data()
    {
        QTest::addColumn<QString>("name");
        // Each row tests a different danger: a lone quote, text that would end the literal and
        // start a new statement, quotes alone, line breaks, characters outside the basic plane,
        // and percent placeholders that must not be filled a second time after substitution.
        QTest::newRow("quote") << QStringLiteral("O'Neil");
        QTest::newRow("injection") << QStringLiteral("'); DROP TABLE dbx_zone; --");
        QTest::newRow("quotes only") << QStringLiteral("''''");
        QTest::newRow("newlines") << QStringLiteral("line 1\nline 2\r\nline 3");
        QTest::newRow("unicode") << QStringLiteral("Zürich – Łódź 東京 😀");
        QTest::newRow("percent") << QStringLiteral("100% '%s' %d");
    }
    void escapeSql_hostileTextRoundTrips()
    {
        QFETCH(QString, name);
        TConnection db;
        db.open(freshDb());
        TQuery q(db);
        // EscapeSQL doubles the quotes before FormatSQL puts the text inside '%s'; without it the
        // first quote in the name would end the literal early.
        q.setText(FormatSQL(QStringLiteral("INSERT INTO dbx_country ( name ) VALUES ( '%s' )"), {EscapeSQL(name)}));
        q.execSql();
        // A positive id shows the insert stored a row; the read-back below then finds that row by
        // id, so the name is compared exactly as it was stored.
        const int id = GetLastInsertID(q);
        QVERIFY(id > 0);
        q.setText(FormatSQL(QStringLiteral("SELECT * FROM dbx_country WHERE id = '%d';"), {id}));
        q.open();
        QVERIFY(!q.eof());
        QCOMPARE(q.fieldAsString(QStringLiteral("name")), name);
        q.close();
        // the zone table survived whatever the text said
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE name = 'dbx_zone'")), 1);
    }

    void escapeSql_doublesEveryQuote()
    {
        // Each quote becomes two: the input has four quotes, so the output has eight.
        QCOMPARE(EscapeSQL(QStringLiteral("a'b''c'")), QStringLiteral("a''b''''c''"));
        QCOMPARE(EscapeSQL(QString()), QString());
    }

    void formatSql_fillsPlaceholders()
    {
        // German formatting would write 12,35 with a comma. The template must still write a dot,
        // so the default is switched here and set back to C at the end.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Worked example: 12.3456 becomes 12.35 and 1234.567 becomes 1234.57, with two decimals
        // and no thousands separator; -3 keeps its sign under %d.
        QCOMPARE(FormatSQL(QStringLiteral("UPDATE dbx_preis SET gewicht = '%f', preis = '%f' WHERE id = '%d';"),
                           {12.3456, 1234.567, -3}),
                 QStringLiteral("UPDATE dbx_preis SET gewicht = '12.35', preis = '1234.57' WHERE id = '-3';"));
        // %% is written as a single percent sign, and is not taken as a placeholder.
        QCOMPARE(FormatSQL(QStringLiteral("'%s' 100%%"), {QStringLiteral("x")}), QStringLiteral("'x' 100%"));
        QLocale::setDefault(QLocale::c());
    }

    void formatSql_wrongValuesThrow()
    {
        // Each value must suit its placeholder and the counts must match: %d refuses a double, %s
        // refuses an int, and too few or too many values both throw std::logic_error.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, FormatSQL(QStringLiteral("'%d'"), {1.5}));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, FormatSQL(QStringLiteral("'%s'"), {1}));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, FormatSQL(QStringLiteral("'%d' '%d'"), {1}));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, FormatSQL(QStringLiteral("'%d'"), {1, 2}));
    }

    void storedWeight_hasTwoDecimalsWhateverTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TConnection db;
        db.open(freshDb());
        QStringList sent;
        // The trace collects the text of every statement sent, which shows the exact literals
        // FormatSQL produced.
        db.setTrace([&](const QString &sql) { sent << sql; });
        TQuery q(db);
        q.setText(FormatSQL(QStringLiteral("INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( '%d', '%f', '%f' )"),
                            {7, 12.3456, 2.5}));
        q.execSql();
        QCOMPARE(sent.size(), 1);
        // 2.5 is written as 2.50, so %f always gives two decimals, even when fewer would do.
        QVERIFY(sent.first().contains(QStringLiteral("'12.35', '2.50'")));
        q.setText(QStringLiteral("SELECT gewicht, preis, typeof(gewicht) AS t FROM dbx_preis"));
        q.open();
        QCOMPARE(q.fieldAsDouble(QStringLiteral("gewicht")), 12.35);
        QCOMPARE(q.fieldAsDouble(QStringLiteral("preis")), 2.5);
        // The value was sent as the quoted text '12.35', yet typeof reports it as stored as a
        // real.
        QCOMPARE(q.fieldAsString(QStringLiteral("t")), QStringLiteral("real"));
        QLocale::setDefault(QLocale::c());
    }

    void quotedLiterals_compareNumerically()
    {
        TConnection db;
        // The values are inserted as quoted text, the same way FormatSQL writes them.
        db.open(freshDb(QStringLiteral("INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES "
                                       "('5', '9.5', '1'), ('5', '10.00', '2'), ('5', '100', '3'), ('50', '10', '9');")));
        TQuery q(db);
        // Zone 5 holds weights 9.5, 10 and 100. The smallest weight of at least 10.00 is 10, with
        // price 2; the row in zone 50 is excluded by zone_id.
        q.setText(QStringLiteral("SELECT gewicht, preis FROM dbx_preis WHERE gewicht >= '10.00' AND zone_id = '5' "
                                 "ORDER BY gewicht ASC LIMIT 1"));
        q.open();
        QVERIFY(!q.eof());
        QCOMPARE(q.fieldAsDouble(QStringLiteral("preis")), 2.0);
    }

    void cascade_removesDependants_data()
    {
        QTest::addColumn<QString>("del");
        // Checks catch rows left behind; kept rows catch a delete that reaches past the entity it
        // was aimed at.
        QTest::addColumn<QStringList>("checks"); // each must count 0 afterwards
        QTest::addColumn<QStringList>("kept");   // each must count > 0 afterwards
        // Carrier 1 owns tariffs 1 and 2, and so zones 1 to 3. Zone 4 belongs to carrier 2 through
        // tariff 3 and must survive.
        QTest::newRow("carrier")
            << QStringLiteral("DELETE FROM dbx_spedition WHERE id = '1';")
            << QStringList{"SELECT count(*) AS n FROM dbx_tarif WHERE spedition_id = 1",
                           "SELECT count(*) AS n FROM dbx_zone WHERE id IN (1, 2, 3)",
                           "SELECT count(*) AS n FROM dbx_preis WHERE zone_id IN (1, 2, 3)",
                           "SELECT count(*) AS n FROM dbx_zone_has_country WHERE zone_id IN (1, 2, 3)",
                           "SELECT count(*) AS n FROM dbx_spedition_has_fee WHERE spedition_id = 1",
                           "SELECT count(*) AS n FROM dbx_tarif_has_fee WHERE tarif_id IN (1, 2)",
                           "SELECT count(*) AS n FROM dbx_zone_has_fee WHERE zone_id IN (1, 2, 3)"}
            << QStringList{"SELECT count(*) AS n FROM dbx_zone WHERE id = 4",
                           "SELECT count(*) AS n FROM dbx_preis WHERE zone_id = 4",
                           "SELECT count(*) AS n FROM dbx_spedition_has_fee WHERE spedition_id = 2",
                           "SELECT count(*) AS n FROM dbx_zone_has_country WHERE zone_id = 4"};
        QTest::newRow("tariff")
            << QStringLiteral("DELETE FROM dbx_tarif WHERE id = '1';")
            << QStringList{"SELECT count(*) AS n FROM dbx_zone WHERE tarif_id = 1",
                           "SELECT count(*) AS n FROM dbx_preis WHERE zone_id IN (1, 2)",
                           "SELECT count(*) AS n FROM dbx_zone_has_country WHERE zone_id IN (1, 2)",
                           "SELECT count(*) AS n FROM dbx_tarif_has_fee WHERE tarif_id = 1",
                           "SELECT count(*) AS n FROM dbx_zone_has_fee WHERE zone_id IN (1, 2)"}
            << QStringList{"SELECT count(*) AS n FROM dbx_zone WHERE id = 3",
                           "SELECT count(*) AS n FROM dbx_tarif_has_fee WHERE tarif_id = 2",
                           "SELECT count(*) AS n FROM dbx_spedition_has_fee WHERE spedition_id = 1"};
        QTest::newRow("zone")
            << QStringLiteral("DELETE FROM dbx_zone WHERE id = '1';")
            << QStringList{"SELECT count(*) AS n FROM dbx_preis WHERE zone_id = 1",
                           "SELECT count(*) AS n FROM dbx_zone_has_country WHERE zone_id = 1",
                           "SELECT count(*) AS n FROM dbx_zone_has_fee WHERE zone_id = 1"}
            << QStringList{"SELECT count(*) AS n FROM dbx_preis WHERE zone_id = 2",
                           "SELECT count(*) AS n FROM dbx_country WHERE id = 1",
                           "SELECT count(*) AS n FROM dbx_tarif_has_fee WHERE tarif_id = 1"};
        // Removing a country removes only its link rows; the zones it was linked to stay.
        QTest::newRow("country")
            << QStringLiteral("DELETE FROM dbx_country WHERE id = '1';")
            << QStringList{"SELECT count(*) AS n FROM dbx_zone_has_country WHERE country_id = 1"}
            << QStringList{"SELECT count(*) AS n FROM dbx_zone_has_country WHERE country_id = 2",
                           "SELECT count(*) AS n FROM dbx_zone WHERE id = 1"};
    }
    void cascade_removesDependants()
    {
        QFETCH(QString, del);
        QFETCH(QStringList, checks);
        QFETCH(QStringList, kept);
        TConnection db;
        db.open(freshDb(catalogue()));
        QStringList sent;
        db.setTrace([&](const QString &sql) { sent << sql; });
        TQuery q(db);
        q.setText(del);
        q.execSql();
        // the program sent exactly one statement; the triggers did the rest
        QCOMPARE(sent, QStringList{del});
        // The trace is switched off so that the count queries below are not recorded in sent.
        db.setTrace({});
        for (const QString &c : checks)
            QVERIFY2(count(db, c) == 0, qPrintable(c));
        for (const QString &c : kept)
            QVERIFY2(count(db, c) > 0, qPrintable(c));
    }

    void ids_areNeverReused()
    {
        TConnection db;
        db.open(freshDb(catalogue()));
        TQuery q(db);
        // Zone 4 has the highest id. The insert below gets 5, so a freed id is not handed out
        // again.
        q.setText(QStringLiteral("DELETE FROM dbx_zone WHERE id = '4';"));
        q.execSql();
        q.setText(QStringLiteral("INSERT INTO dbx_zone ( tarif_id, name, notes, laufzeit ) VALUES ( '1', 'new', '', '' )"));
        q.execSql();
        const int id = GetLastInsertID(q);
        QCOMPARE(id, 5);
        // the new zone serves nothing and costs nothing until the user says so
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_zone_has_country WHERE zone_id = 5")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_preis WHERE zone_id = 5")), 0);
    }

    // With no insert on this connection the result is 0, and the query is left closed rather than
    // positioned on a row.
    void getLastInsertId_withoutInsertIsZero_andClosesQuery()
    {
        TConnection db;
        db.open(freshDb());
        TQuery q(db);
        QCOMPARE(GetLastInsertID(q), 0);
        QVERIFY(!q.isOpen());
    }

    void open_neverCreatesAFile()
    {
        const QString path = fDir.filePath(QStringLiteral("missing.dbx"));
        TConnection db;
        // Opening a path that does not exist must throw, rather than create an empty database as
        // SQLite would by default.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.open(path));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!db.isOpen());
    }

    void open_refusesAFileThatIsNotADatabase()
    {
        const QString path = fDir.filePath(QStringLiteral("text.dbx"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // SQLite opens such a file without complaint and reports the error only when it first
        // reads it. This case expects the error from open itself, so open must read the file
        // before it returns.
        f.write("this is not a database, just some text that is long enough to fill a header ......");
        f.close();
        TConnection db;
        try {
            db.open(path);
            QFAIL("opened a text file");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("not a database")), qPrintable(e.message()));
        }
        QVERIFY(!db.isOpen());
    }

    void errors_carrySqliteMessage()
    {
        TConnection db;
        db.open(freshDb());
        TQuery q(db);
        q.setText(QStringLiteral("SELECT * FROM dbx_nothing"));
        try {
            q.open();
            QFAIL("no error");
        } catch (const DatabaseError &e) {
            // The message is SQLite's own text, passed on unchanged.
            QCOMPARE(e.message(), QStringLiteral("no such table: dbx_nothing"));
        }
        q.setText(QStringLiteral("SELECT id FROM dbx_country"));
        q.open();
        // The table is empty, so eof holds at once, and reading a field then throws instead of
        // returning a default value.
        QVERIFY(q.eof());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.fieldAsInt(QStringLiteral("id")));
        // This connection was never opened, so opening a query on it throws.
        TConnection closed;
        TQuery c(closed);
        c.setText(QStringLiteral("SELECT 1"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, c.open());
    }

    void exec_runsEveryStatementInOrder()
    {
        TConnection db;
        db.open(freshDb());
        TQuery q(db);
        // A SELECT and a trailing comment sit between the two writes. The UPDATE finds 'a' only if
        // the statements run in order.
        q.setText(QStringLiteral("INSERT INTO dbx_country ( name ) VALUES ( 'a' ); SELECT 1; -- comment\n"
                                 "UPDATE dbx_country SET name = 'b' WHERE name = 'a';"));
        q.execSql();
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_country WHERE name = 'b'")), 1);
        // a failing statement in the middle stops the rest; what ran before stays
        q.setText(QStringLiteral("INSERT INTO dbx_country ( name ) VALUES ( 'c' ); SELECT * FROM nope; "
                                 "INSERT INTO dbx_country ( name ) VALUES ( 'd' );"));
        // The first INSERT has already run when the failing SELECT stops the rest, so 'c' is in
        // the table and 'd' never is.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.execSql());
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_country WHERE name = 'c'")), 1);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_country WHERE name = 'd'")), 0);
    }

    void transaction_rollsBackUnlessCommitted()
    {
        TConnection db;
        db.open(freshDb());
        {
            // The transaction ends in scope without commit, so its destructor rolls the INSERT
            // back.
            TTransaction t(db);
            db.exec(QStringLiteral("INSERT INTO dbx_country ( name ) VALUES ( 'gone' )"));
        }
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_country")), 0);
        {
            TTransaction t(db);
            db.exec(QStringLiteral("INSERT INTO dbx_country ( name ) VALUES ( 'kept' )"));
            t.commit();
        }
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_country")), 1);
        // Committing also ends the transaction, so none is left open on the connection.
        QVERIFY(!db.inTransaction());
    }

    void extraColumns_andFieldNamesIgnoreCase()
    {
        TConnection db;
        // A column the schema does not define is added, so that reading rows must tolerate columns
        // it does not expect.
        db.open(freshDb(QStringLiteral("ALTER TABLE dbx_paket ADD COLUMN colour TEXT;"
                                       "INSERT INTO dbx_paket (name, length, width, height, weight, colour) "
                                       "VALUES ('Box', 30, 20, 10, 1.5, 'red');")));
        TQuery q(db);
        q.setText(QStringLiteral("SELECT * FROM dbx_paket ORDER BY name"));
        q.open();
        // The field names are written in a different case from the columns, and must still match.
        QCOMPARE(q.fieldAsString(QStringLiteral("NAME")), QStringLiteral("Box"));
        QCOMPARE(q.fieldAsDouble(QStringLiteral("Weight")), 1.5);
        QCOMPARE(q.fieldAsInt(QStringLiteral("length")), 30);
        q.next();
        QVERIFY(q.eof());
    }

    // Reading by position gives what reading by name gives, and refuses what it cannot read.
    void fieldsByPosition_readAsByName_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("empty");
        // Only NULL, empty text and an empty blob count as empty; a blank, zero, a real and a date
        // do not.
        QTest::newRow("null") << QStringLiteral("NULL") << true;
        QTest::newRow("empty text") << QStringLiteral("''") << true;
        QTest::newRow("blank") << QStringLiteral("' '") << false;
        QTest::newRow("zero") << QStringLiteral("0") << false;
        QTest::newRow("real") << QStringLiteral("2.5") << false;
        QTest::newRow("date") << QStringLiteral("'2026-05-31'") << false;
        QTest::newRow("empty blob") << QStringLiteral("x''") << true;
    }

    void fieldsByPosition_readAsByName()
    {
        QFETCH(QString, value);
        QFETCH(bool, empty);
        TConnection db;
        db.open(freshDb());
        TQuery q(db);
        // QString::arg places the value verbatim as column 1; column 0 is always 7.
        q.setText(QStringLiteral("SELECT 7 AS a, %1 AS v").arg(value));
        q.open();
        QCOMPARE(q.fieldIsEmptyAt(1), empty);
        QCOMPARE(q.fieldIsEmptyAt(1), q.fieldIsEmpty(QStringLiteral("v")));
        QCOMPARE(q.fieldAsStringAt(1), q.fieldAsString(QStringLiteral("v")));
        QCOMPARE(q.fieldAsDoubleAt(1), q.fieldAsDouble(QStringLiteral("v")));
        QCOMPARE(q.fieldAsIntAt(0), 7);
        // The result has two columns, so the only valid positions are 0 and 1.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.fieldAsIntAt(2));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.fieldAsDoubleAt(-1));
        q.next();
        QVERIFY(q.eof());
        // Once past the last row, even a valid position throws.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.fieldAsStringAt(0));
    }

    void fieldByPosition_outOfRangeNamesTheColumn()
    {
        TConnection db;
        db.open(freshDb());
        TQuery q(db);
        // 4294967301 is 2^32 + 5, so cut down to 32 bits it would read as 5, a plausible id. The
        // read must throw instead.
        q.setText(QStringLiteral("SELECT 4294967301 AS zone"));
        q.open();
        try {
            q.fieldAsIntAt(0);
            QFAIL("a number beyond 32 bits was read");
        } catch (const DatabaseError &e) {
            QCOMPARE(e.kind(), TErrorKind::NumberOutOfRange);
            // The details name the column by its alias, zone.
            QVERIFY(e.details().contains(QStringLiteral("zone")));
        }
    }

    void busyLock_isWaitedFor()
    {
        const QString path = freshDb();
        TConnection db;
        db.open(path);
        // another program holds a write lock for a moment
        sqlite3 *other = nullptr;
        // A second, raw connection opens the same file. BEGIN IMMEDIATE takes the write lock, so
        // other writers get SQLITE_BUSY until it commits.
        QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

        // The lock is released from another thread after 300 ms, while the main thread is blocked
        // in exec.
        std::thread release([other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        });
        // This write passes only if the connection waits out the lock rather than failing on
        // SQLITE_BUSY at once.
        db.exec(QStringLiteral("INSERT INTO dbx_country ( name ) VALUES ( 'after the lock' )"));
        // The thread is joined before the raw connection is closed, so other is never closed while
        // the thread may still use it.
        release.join();
        sqlite3_close(other);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM dbx_country")), 1);
    }
};

QTEST_GUILESS_MAIN(TestRateDb)
#include "tst_ratedb.moc"
