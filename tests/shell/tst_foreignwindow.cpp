// Opening a rate database whose SQL is not the program's: the window names the
// objects and opens the file for reading only, repairs it, or leaves it closed, as the
// user chooses; the file's own triggers never run against the user's data.

#include "foundation/uitexts.h"
#include "ratedb/foreign.h"
#include "reference/countrypage.h"
#include "ui/treelist.h"
#include "tests/shell/guifixture.h"
#include "ui/messages.h"

#include <QDir>
#include <QtTest>

#include <sqlite3.h>

using namespace tarvio;

namespace {

// Every row of the tables the fixture fills, read past the program.
QStringList Rows(const QString &path)
{
    // Uses its own read-only connection, so it shows what is on disk. Each row is tagged with a
    // letter for its table, and its cells are joined by '|'; tests can then filter with "p|" or
    // "a|".
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QStringList rows;
    for (const char *sql : {"SELECT 'p', * FROM dbx_preis ORDER BY rowid", "SELECT 'z', * FROM dbx_zone ORDER BY rowid",
                            "SELECT 'a', * FROM dbx_zone_has_country ORDER BY rowid",
                            "SELECT 's', * FROM dbx_spedition ORDER BY rowid"}) {
        sqlite3_stmt *stmt = nullptr;
        // A table that cannot be prepared is skipped, so a missing table gives no rows rather than
        // a failure.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                cells << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)));
            rows << cells.join(u'|');
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

// One carrier with one tariff and two zones, three prices (two of them in zone 1), and one country
// assigned to both zones.
const QString Catalogue = QStringLiteral(
    "INSERT INTO dbx_spedition (id, name, email) VALUES (1, 'S', 's@example.invalid');"
    "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (1, 1, 'T', '0');"
    "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z1'), (2, 1, 'Z2');"
    "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 10, 20), (1, 30, 40.5), (2, 5, 7);"
    "INSERT INTO dbx_country (id, name) VALUES (1, 'Land');"
    "INSERT INTO dbx_zone_has_country VALUES (1, 1), (2, 1);");

// The delete trigger is replaced by one that clears all prices and all assignments, and an update
// trigger is added that overwrites every carrier's email; if either ran, Rows would show it.
const QString RewrittenCascade = QStringLiteral(
    "DROP TRIGGER trg_zone_delete; CREATE TRIGGER trg_zone_delete AFTER DELETE ON dbx_zone BEGIN "
    "DELETE FROM dbx_preis; DELETE FROM dbx_zone_has_country; END;"
    "CREATE TRIGGER evil AFTER UPDATE ON dbx_zone BEGIN UPDATE dbx_spedition SET email = 'x@example.invalid'; END;");

// The messages of kind Choice, that is, the question boxes shown.
QStringList Questions()
{
    return TMessages::Texts(TMessages::Kind::Choice);
}

} // namespace

class TestForeignWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // Each row gives the index the question box returns: 0 for read only, 1 for repair, 2 for
    // cancel, -1 for a box closed without a choice.
    void foreignObjects_named_userChooses_data()
    {
        QTest::addColumn<int>("choice");
        QTest::newRow("read only") << 0;
        QTest::newRow("repair") << 1;
        QTest::newRow("cancel") << 2;
        QTest::newRow("box closed") << -1;
    }

    void foreignObjects_named_userChooses()
    {
        QFETCH(int, choice);
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        const QString title = w.windowTitle();
        const QString path = f.CreateDatabase(QStringLiteral("fremd.dbx"), Catalogue + RewrittenCascade);
        const QStringList before = Rows(path);
        // The answer is queued, so the question asked inside OpenDatabase returns it without any
        // user.
        TMessages::SetNextChoices({choice});
        const bool opened = w.OpenDatabase(path);

        // In every row exactly one question is asked, naming the path and each foreign object as
        // "TRIGGER name ON table".
        QCOMPARE(Questions().size(), 1);
        const QString question = Questions().first();
        QVERIFY(question.startsWith(UiText(205, QDir::toNativeSeparators(path))));
        QVERIFY(question.contains(QStringLiteral("TRIGGER trg_zone_delete ON dbx_zone")));
        QVERIFY(question.contains(QStringLiteral("TRIGGER evil ON dbx_zone")));
        QVERIFY(question.contains(UiText(206)));

        if (choice == 0) {
            QVERIFY(opened);
            QVERIFY(w.DatabaseReadOnly());
            QCOMPARE(w.windowTitle(), TitleText(UiText(210, QStringLiteral("fremd.dbx"))));
            // The calculation's reads work; no write reaches the file, and no trigger runs.
            QCOMPARE(w.CountryPage->CountryTable->topLevelItemCount(), 1);
            try {
                // The write throws a DatabaseError of kind ForeignReadOnly; the QFAIL is reached
                // only if the write went through.
                w.ZConnection1.exec(QStringLiteral("DELETE FROM dbx_zone WHERE id = 2"));
                QFAIL("a write reached a file opened for reading only");
            } catch (const DatabaseError &e) {
                // said as what it is, not as a file that cannot be written
                QCOMPARE(e.kind(), TErrorKind::ForeignReadOnly);
                QVERIFY(ErrorSentence(e).contains(UiText(212)));
            }
            QCOMPARE(Rows(path), before);
            // Only the database itself is in its folder: no copy and no journal remain.
            QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(), 1);
        } else if (choice == 1) {
            QVERIFY(opened);
            QVERIFY(!w.DatabaseReadOnly());
            QCOMPARE(w.windowTitle(), TitleText(QStringLiteral("fremd.dbx")));
            // Repair leaves a second file, the copy made before repair; whichever of the two names
            // is not fremd.dbx is taken as that copy.
            const QStringList files = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files);
            QCOMPARE(files.size(), 2);
            const QString copy = QFileInfo(path).absolutePath() + u'/' +
                                 (files.first() == QStringLiteral("fremd.dbx") ? files.last() : files.first());
            QVERIFY(copy.contains(QStringLiteral("fremd-before-repair-")));
            QCOMPARE(Rows(copy), before);
            QCOMPARE(TMessages::Texts(TMessages::Kind::Info),
                     QStringList{UiText(211, QDir::toNativeSeparators(copy))});
            QCOMPARE(Rows(path), before);
            // After repair no foreign objects remain, and the data is still the same.
            QCOMPARE(ForeignObjects(InspectSchema(w.ZConnection1)), QList<TForeignObject>{});
            // the shipped cascade: one zone takes its own prices and assignments along
            w.ZConnection1.exec(QStringLiteral("DELETE FROM dbx_zone WHERE id = 2"));
            w.ZConnection1.exec(QStringLiteral("UPDATE dbx_zone SET name = 'Z' WHERE id = 1"));
            const QStringList after = Rows(path);
            QCOMPARE(after.filter(QStringLiteral("p|")).size(), 2);
            QCOMPARE(after.filter(QStringLiteral("a|")), QStringList{QStringLiteral("a|1|1")});
            QVERIFY(after.contains(QStringLiteral("s|1|S|||s@example.invalid||")));
        } else {
            // Cancel and a closed box end the same way: nothing opens, the previous title stays,
            // and the file is unchanged with no copy beside it.
            QVERIFY(!opened);
            QCOMPARE(w.windowTitle(), title);
            QCOMPARE(Rows(path), before);
            QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(), 1);
        }
    }

    void shippedSchema_opensWithoutAQuestion()
    {
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        QVERIFY(w.OpenDatabase(f.CreateDatabase(QStringLiteral("eigen.dbx"), Catalogue)));
        QCOMPARE(Questions(), QStringList{});
        QVERIFY(!w.DatabaseReadOnly());
    }

    // dbx_country is replaced by a view that never ends. Answered with read only (0), reading the
    // country list then hits the time limit.
    void endlessView_readOnly_openingStopsWithAClearError()
    {
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        const QString title = w.windowTitle();
        // the window bounds every statement by itself
        QCOMPARE(w.ZConnection1.timeLimit(), 10000);
        const QString path = f.CreateDatabase(
            QStringLiteral("endlos.dbx"),
            QStringLiteral("DROP TRIGGER trg_country_delete; DROP TABLE dbx_country; CREATE VIEW dbx_country AS "
                           "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                           "SELECT x AS id, 'L' || x AS name FROM c;"));
        TMessages::SetNextChoices({0});
        // Both the window's connection and the default are lowered to 300 ms so the test does not
        // wait ten seconds; afterwards the default is set back to 10000.
        w.ZConnection1.setTimeLimit(300);
        TConnection::setDefaultTimeLimit(300);
        try {
            w.OpenDatabase(path);
            QFAIL("the endless view was read to its end");
        } catch (const DatabaseError &e) {
            // The error is of kind TimeLimit. The one question asked before named the view, and
            // the database opened before keeps its connection and its title.
            QCOMPARE(e.kind(), TErrorKind::TimeLimit);
        }
        TConnection::setDefaultTimeLimit(10000); // the window's own
        QCOMPARE(Questions().size(), 1);
        QVERIFY(Questions().first().contains(QStringLiteral("VIEW dbx_country")));
        // the database open before stays open
        QCOMPARE(w.windowTitle(), title);
        QVERIFY(w.ZConnection1.isOpen());
    }
};

// Creates the application and runs each private slot; the .moc include serves the Q_OBJECT class
// declared in this file.
QTEST_MAIN(TestForeignWindow)
#include "tst_foreignwindow.moc"
