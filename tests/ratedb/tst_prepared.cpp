// Statements given as a template with values are prepared once and bound. They must do
// exactly what the same statement with its values written in as literals does: the same
// stored values and types, the same rows, the same text in the trace, the same errors.
// And the kept statements must never outlive the file they were prepared on.

#include "ratedb/sql.h"
#include "tests/support/testdb.h"

#include <QFile>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

using namespace tarvio;

Q_DECLARE_METATYPE(QList<TSqlArg>)

namespace
{

const QString Catalogue = QStringLiteral(
    "INSERT INTO dbx_spedition (id, name) VALUES (1, 'A');"
    "INSERT INTO dbx_tarif (id, spedition_id, name) VALUES (1, 1, 'T');"
    "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (5, 1, 'Z');"
    "INSERT INTO dbx_preis (id, zone_id, gewicht, preis) VALUES (1, 5, 9.5, 1), (2, 5, 10, 2), (3, 5, 100, 3), "
    "(4, 50, 10, 9);"
    "INSERT INTO dbx_country (id, name) VALUES (1, 'DE'), (2, 'O''Neil');");

// Every row of the tables a statement may touch, each value with its stored type.
QStringList Contents(TConnection &db)
{
    QStringList out;
    TQuery q(db);
    for (const char *sql :
         {"SELECT group_concat(quote(id) || typeof(id) || quote(zone_id) || typeof(zone_id) || quote(gewicht) || "
          "typeof(gewicht) || quote(preis) || typeof(preis), ';') AS v FROM (SELECT * FROM dbx_preis ORDER BY id)",
          "SELECT group_concat(quote(id) || typeof(id) || quote(name) || typeof(name), ';') AS v "
          "FROM (SELECT * FROM dbx_country ORDER BY id)",
          "SELECT count(*) AS v FROM sqlite_master WHERE name = 'dbx_zone'"}) {
        q.setText(QString::fromUtf8(sql));
        q.open();
        out << q.fieldAsString(QStringLiteral("v"));
        q.close();
    }
    return out;
}

// The rows a SELECT gives, the named columns as text.
QStringList Rows(TQuery &q, const QStringList &columns)
{
    QStringList out;
    q.open();
    while (!q.eof()) {
        QStringList row;
        for (const QString &c : columns)
            row << q.fieldAsString(c);
        out << row.join(u'|');
        q.next();
    }
    q.close();
    return out;
}

} // namespace

class TestPrepared : public QObject
{
    Q_OBJECT

    QTemporaryDir fDir;
    QString fTemplate;
    int fFiles = 0;

    // A copy of the catalogue: building the schema anew for every case costs seconds.
    QString freshDb()
    {
        const QString path = fDir.filePath(QStringLiteral("copy%1.dbx").arg(++fFiles));
        if (!QFile::copy(fTemplate, path))
            qFatal("cannot copy the test database");
        return path;
    }

private Q_SLOTS:
    void initTestCase() { fTemplate = test::CreateRateDatabase(fDir, Catalogue, QStringLiteral("catalogue.dbx")); }
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // The same template runs once with its values written in and once bound, each on its
    // own copy of the catalogue: trace, rows read and everything stored must agree.
    void boundStatement_actsLikeItsLiteralText_data()
    {
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<QList<TSqlArg>>("args");
        QTest::addColumn<QStringList>("columns"); // a SELECT's columns to compare; none: run it
        auto row = [](const char *name, const char *tmpl, QList<TSqlArg> args, QStringList columns = {}) {
            QTest::newRow(name) << QString::fromUtf8(tmpl) << args << columns;
        };
        row("insert, weights rounded to two decimals",
            "INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( '%d', '%f', '%f' )", {7, 12.3456, 2.5});
        row("halves away from zero", "INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( '%d', '%f', '%f' )",
            {7, 2.675, 1.005});
        row("a negative id", "INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( '%d', '%f', '%f' )",
            {-3, 1.0, 2.0});
        row("a whole number for a float",
            "INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( '%d', '%f', '%f' )", {1, qint64(4), 5.0});
        row("a name with quotes", "INSERT INTO dbx_country ( name ) VALUES ( '%s' )",
            {EscapeSQL(QStringLiteral("O'Neil's ''x''"))});
        row("a hostile name", "INSERT INTO dbx_country ( name ) VALUES ( '%s' )",
            {EscapeSQL(QStringLiteral("'); DROP TABLE dbx_zone; --"))});
        row("percent signs in a name", "INSERT INTO dbx_country ( name ) VALUES ( '%s' )",
            {EscapeSQL(QStringLiteral("100% '%s' %d ?"))});
        row("an empty name", "INSERT INTO dbx_country ( name ) VALUES ( '%s' )", {QString()});
        row("a name of digits stays text", "INSERT INTO dbx_country ( name ) VALUES ( '%s' )",
            {QStringLiteral("0042")});
        row("update by id", "UPDATE dbx_preis SET gewicht = '%f', preis = '%f' WHERE id = '%d';", {3.333, 4.444, 2});
        row("delete by zone", "DELETE FROM dbx_preis WHERE zone_id = '%d';", {5});
        row("price lookup compares numerically",
            "SELECT gewicht, preis FROM dbx_preis WHERE gewicht >= '%f' AND zone_id = '%d' ORDER BY gewicht ASC LIMIT "
            "1",
            {10.004, 5}, {"gewicht", "preis"});
        row("lookup rounded up past a step",
            "SELECT gewicht, preis FROM dbx_preis WHERE gewicht >= '%f' AND zone_id = '%d' ORDER BY gewicht ASC LIMIT "
            "1",
            {10.006, 5}, {"gewicht", "preis"});
        row("an unquoted column list and a quoted id", "SELECT %s FROM dbx_preis WHERE zone_id = '%d' ORDER BY id",
            {QStringLiteral("id, gewicht AS w"), 5}, {"id", "w"});
        row("two statements in one text",
            "UPDATE dbx_preis SET preis = '%f' WHERE id = '%d'; UPDATE dbx_preis SET preis = '%f' WHERE id = '%d';",
            {7.0, 1, 8.0, 2});
        row("a percent sign in the statement", "SELECT id FROM dbx_country WHERE name LIKE '%%e%%' OR id = '%d'", {2},
            {"id"});
    }

    void boundStatement_actsLikeItsLiteralText()
    {
        QFETCH(QString, tmpl);
        QFETCH(QList<TSqlArg>, args);
        QFETCH(QStringList, columns);
        const TSqlArg *begin = args.data();
        const TSqlArg *end = args.data() + args.size();
        const QString literal = FormatSQL(tmpl, begin, end);

        TConnection plain;
        plain.open(freshDb());
        QStringList plainSent;
        plain.setTrace([&](const QString &sql) { plainSent << sql; });
        TQuery a(plain);
        TConnection bound;
        bound.open(freshDb());
        QStringList boundSent;
        bound.setTrace([&](const QString &sql) { boundSent << sql; });
        TQuery b(bound);

        // twice, so that the second run uses the kept statement
        for (int run = 0; run < 2; ++run) {
            a.setText(literal);
            b.setSql(tmpl, begin, end);
            QCOMPARE(b.text(), literal);
            if (columns.isEmpty()) {
                a.execSql();
                b.execSql();
            } else {
                const QStringList expected = Rows(a, columns);
                QCOMPARE(Rows(b, columns), expected);
            }
        }
        plain.setTrace({});
        bound.setTrace({});
        QCOMPARE(boundSent, plainSent);
        QVERIFY(!boundSent.isEmpty());
        QCOMPARE(Contents(bound), Contents(plain));
    }

    // A template used again keeps its statement and binds only the new values, whichever
    // templates came in between; a value spliced into the statement (a column list) makes
    // a statement of its own each time; values that do not fit still throw on a reuse.
    void templateUsedAgain_takesNewValuesAndTheSameChecks()
    {
        TConnection db;
        db.open(freshDb());
        TQuery q(db);
        TQuery literal(db);
        const QString byZone = QStringLiteral("SELECT id FROM dbx_preis WHERE zone_id = '%d' ORDER BY id");
        const QString byWeight = QStringLiteral("SELECT id FROM dbx_preis WHERE gewicht >= '%f' ORDER BY id");
        const QString columns = QStringLiteral("SELECT %s AS v FROM dbx_preis WHERE zone_id = '%d' ORDER BY id");
        auto same = [&](const QString &tmpl, std::initializer_list<TSqlArg> args, const QString &column) {
            q.setSql(tmpl, args);
            literal.setText(FormatSQL(tmpl, args));
            QCOMPARE(q.text(), literal.text());
            QCOMPARE(Rows(q, {column}), Rows(literal, {column}));
        };
        for (int zone : {5, 50, 5, 7}) {
            same(byZone, {zone}, QStringLiteral("id"));
            same(byWeight, {zone * 2.0}, QStringLiteral("id"));
        }
        for (const char *column : {"id", "gewicht", "preis", "id"})
            same(columns, {QString::fromUtf8(column), 5}, QStringLiteral("v"));
        QCOMPARE(Rows(q, {QStringLiteral("v")}), QStringList({"1", "2", "3"}));

        QVERIFY_THROWS_EXCEPTION(std::logic_error, q.setSql(byZone, {QStringLiteral("5")}));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, q.setSql(byZone, {5, 6}));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, q.setSql(byZone, {}));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, q.setSql(byWeight, {QStringLiteral("1")}));
        // and the kept template still works after the refusals
        same(byZone, {5}, QStringLiteral("id"));
    }

    // A statement that fails raises the same classified error as its literal text would,
    // naming the statement with its values, whether it fails while being prepared or
    // while it runs, and on its first use as on a later one.
    void failingStatement_raisesTheClassifiedErrorWithItsText_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("action");
        QTest::newRow("missing table") << QString() << false << "SELECT * FROM dbx_nothing WHERE id = '%d' OR id = '%d'"
                                       << int(TErrorKind::TableMissing) << int(TErrorAction::Reading);
        QTest::newRow("missing column") << QString() << false << "UPDATE dbx_preis SET kilo = '%d' WHERE id = '%d'"
                                        << int(TErrorKind::ColumnMissing) << int(TErrorAction::Writing);
        QTest::newRow("refused by the file while running")
            << "CREATE TRIGGER refuse BEFORE UPDATE ON dbx_preis BEGIN SELECT RAISE(ABORT, 'refused'); END;" << false
            << "UPDATE dbx_preis SET zone_id = '%d' WHERE id = '%d'" << int(TErrorKind::Other)
            << int(TErrorAction::Writing);
        QTest::newRow("read-only file") << QString() << true << "UPDATE dbx_preis SET zone_id = '%d' WHERE id = '%d'"
                                        << int(TErrorKind::ReadOnly) << int(TErrorAction::Writing);
    }

    void failingStatement_raisesTheClassifiedErrorWithItsText()
    {
        QFETCH(QString, setup);
        QFETCH(bool, readOnly);
        QFETCH(QString, tmpl);
        QFETCH(int, kind);
        QFETCH(int, action);
        const QString path = freshDb();
        if (!setup.isEmpty()) {
            TConnection prepare;
            prepare.open(path);
            prepare.exec(setup);
        }
        TConnection db;
        db.open(path, readOnly);
        TQuery q(db);
        for (const qint32 id : {1, 2}) {
            const QString literal = FormatSQL(tmpl, {7, id});
            q.setSql(tmpl, {7, id});
            try {
                if (tmpl.startsWith(u"SELECT"))
                    q.open();
                else
                    q.execSql();
                QFAIL("the statement went through");
            } catch (const DatabaseError &e) {
                QCOMPARE(int(e.kind()), kind);
                QCOMPARE(int(e.action()), action);
                QCOMPARE(e.sql(), literal);
                QCOMPARE(e.file(), path);
            }
            QVERIFY(!q.isOpen());
        }
        // the query object still serves the next statement
        q.setSql(QStringLiteral("SELECT name FROM dbx_country WHERE id = '%d'"), {2});
        q.open();
        QCOMPARE(q.fieldAsString(QStringLiteral("name")), QStringLiteral("O'Neil"));
    }

    // An id beyond 32 bits is refused naming table and column, also when the statement
    // and its column lookup are kept from an earlier use.
    void idBeyond32Bits_isRefusedOnEveryUse()
    {
        const QString path = freshDb();
        {
            TConnection prepare;
            prepare.open(path);
            prepare.exec(
                QStringLiteral("INSERT INTO dbx_preis (id, zone_id, gewicht, preis) VALUES (8, 4294967301, 1, 1)"));
        }
        TConnection db;
        db.open(path);
        TQuery q(db);
        for (const qint32 id : {1, 8, 8}) {
            q.setSql(QStringLiteral("SELECT id, zone_id FROM dbx_preis WHERE id = '%d'"), {id});
            q.open();
            QCOMPARE(q.fieldAsInt(QStringLiteral("id")), id);
            if (id == 1) {
                QCOMPARE(q.fieldAsInt(QStringLiteral("ZONE_ID")), 5); // names regardless of case
                continue;
            }
            try {
                q.fieldAsInt(QStringLiteral("zone_id"));
                QFAIL("a 64-bit id was read as 32 bits");
            } catch (const DatabaseError &e) {
                QCOMPARE(e.kind(), TErrorKind::NumberOutOfRange);
                QCOMPARE(e.details(), (QStringList{"dbx_preis", "zone_id", "4294967301"}));
                QCOMPARE(e.sql(), QStringLiteral("SELECT id, zone_id FROM dbx_preis WHERE id = '8'"));
            }
            QVERIFY_THROWS_EXCEPTION(DatabaseError, q.fieldAsInt(QStringLiteral("nothing")));
            q.close();
        }
    }

    // Kept statements belong to the file they were prepared on: after another file is
    // opened the same template reads the new file, a connection that hands its file over
    // leaves no statement of its queries behind, and a query may outlive its connection.
    void keptStatements_followTheFile()
    {
        const QString first = freshDb();
        const QString second = freshDb();
        {
            TConnection change;
            change.open(second);
            change.exec(QStringLiteral("UPDATE dbx_country SET name = 'second' WHERE id = 1"));
        }
        const QString tmpl = QStringLiteral("SELECT name FROM dbx_country WHERE id = '%d'");
        TConnection db;
        TQuery q(db);
        for (const auto &[path, name] : {std::pair{first, "DE"}, std::pair{second, "second"}, std::pair{first, "DE"}}) {
            db.open(path);
            q.setSql(tmpl, {1});
            q.open();
            QCOMPARE(q.fieldAsString(QStringLiteral("name")), QString::fromUtf8(name));
            q.close();
        }

        TConnection other;
        other.open(second);
        TQuery kept(other);
        kept.setSql(tmpl, {1});
        kept.open();
        kept.close();
        QVERIFY(sqlite3_next_stmt(other.handle(), nullptr)); // kept for the next use
        db.takeOver(other);
        QVERIFY(!other.isOpen());
        QVERIFY(!sqlite3_next_stmt(db.handle(), nullptr)); // neither query keeps one on it now
        q.setSql(tmpl, {1});
        q.open();
        QCOMPARE(q.fieldAsString(QStringLiteral("name")), QStringLiteral("second"));
        q.close();

        auto shortLived = std::make_unique<TConnection>();
        shortLived->open(first);
        TQuery outliving(*shortLived);
        outliving.setSql(tmpl, {1});
        outliving.open();
        shortLived.reset(); // the query is destroyed after its connection
        QVERIFY(!outliving.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestPrepared)
#include "tst_prepared.moc"
