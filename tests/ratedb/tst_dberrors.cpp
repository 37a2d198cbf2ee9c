// What a database or file failure tells the user: the engine's result becomes a kind,
// the kind and the file a sentence in the active language, with the engine's own words
// below it; and the check that refuses a file lacking what the statements need.

#include "foundation/errors.h"
#include "foundation/languagemanager.h"
#include "foundation/globals.h"
#include "ratedb/query.h"
#include "ratedb/schema.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace tarvio;

namespace {

// Runs `action` and returns the DatabaseError it throws; fails the test when none comes.
template <typename F> DatabaseError Thrown(F &&action)
{
    // Only DatabaseError is caught; any other exception passes through to the test framework. The
    // caught error is returned by value, so the caller can still check its kind, action, file and
    // details after the lambda and its captures are gone.
    try {
        action();
    } catch (const DatabaseError &e) {
        return e;
    }
    // If the action returns normally, the result is an error built only from this marker message.
    // The caller's comparisons on kind, message or details then fail against it instead of passing
    // silently.
    return DatabaseError(QStringLiteral("<nothing was thrown>"));
}

} // namespace

// All slots share one temporary directory. Each call to freshDb adds a new rate database to it, so
// no slot sees another slot's changes, and the files stay until the test object is destroyed.
class TestDbErrors : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;
    // Builds a new database in fDir through test::CreateRateDatabase and returns its path. `extra`
    // is SQL applied to the created schema, which is why the check rows can drop tables and
    // columns that the schema has just made.
    QString freshDb(const QString &extra = QString()) { return test::CreateRateDatabase(fDir, extra); }

private Q_SLOTS:
    // Runs once before any slot. If the directory could not be made, every later path would point
    // nowhere, so the run stops here.
    void initTestCase() { QVERIFY(fDir.isValid()); }

    // ---- the engine's failures become kinds ------------------------------------------

    void notADatabase_onOpening()
    {
        const QString path = fDir.filePath(QStringLiteral("text.dbx"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One full 4096-byte page of plain text with no database header, so the engine refuses the
        // file the moment the connection opens it.
        f.write(QByteArray(4096, 'x'));
        f.close();
        TConnection db;
        // The failure comes from open itself, so the action is Opening, and the message is the
        // engine's own words unchanged.
        const DatabaseError e = Thrown([&] { db.open(path); });
        QCOMPARE(e.kind(), TErrorKind::NotADatabase);
        QCOMPARE(e.action(), TErrorAction::Opening);
        QCOMPARE(e.file(), path);
        QCOMPARE(e.message(), QStringLiteral("file is not a database"));
    }

    // Each row pairs a failing statement with the kind, action and details the error must carry.
    void statementFailures_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("details");
        QTest::newRow("table missing, reading")
            << "SELECT * FROM dbx_nothing" << int(TErrorKind::TableMissing) << int(TErrorAction::Reading)
            << QStringList{"dbx_nothing"};
        QTest::newRow("column missing, reading")
            << "SELECT lost FROM dbx_paket" << int(TErrorKind::ColumnMissing) << int(TErrorAction::Reading)
            << QStringList{"lost"};
        // When writing, the details name the column first and then the table. The reading row
        // above names only the column.
        QTest::newRow("column missing, writing")
            << "INSERT INTO dbx_paket ( lost ) VALUES ( '1' )" << int(TErrorKind::ColumnMissing)
            << int(TErrorAction::Writing) << QStringList{"lost", "dbx_paket"};
        // The unbalanced parenthesis is a plain syntax error. It maps to no specific kind and
        // brings no details.
        QTest::newRow("anything else") << "UPDATE dbx_paket SET name = 'x' WHERE (" << int(TErrorKind::Other)
                                       << int(TErrorAction::Writing) << QStringList{};
    }
    void statementFailures()
    {
        QFETCH(QString, sql);
        QFETCH(int, kind);
        QFETCH(int, action);
        QFETCH(QStringList, details);
        // Each row gets its own file, so a failed statement in one row cannot affect the next.
        const QString path = freshDb();
        TConnection db;
        db.open(path);
        TQuery q(db);
        q.setText(sql);
        const DatabaseError e = Thrown([&] {
            // The way the statement is run decides the action: SELECT rows go through open and
            // expect Reading, all others go through execSql and expect Writing.
            if (sql.startsWith(QLatin1String("SELECT")))
                q.open();
            else
                q.execSql();
        });
        QCOMPARE(int(e.kind()), kind);
        QCOMPARE(int(e.action()), action);
        QCOMPARE(e.details(), details);
        QCOMPARE(e.file(), path);
        // The engine's text differs between failures, so only its presence is checked.
        QVERIFY(!e.message().isEmpty());
    }

    void readOnly_whenOpenedReadOnly_andWhenDeletedWhileOpen()
    {
        const QString path = freshDb();
        TConnection db;
        // The second argument opens the file read-only, so the insert is refused by the engine
        // rather than by the file system.
        db.open(path, true);
        TQuery q(db);
        q.setText(QStringLiteral("INSERT INTO dbx_country ( name ) VALUES ( 'x' )"));
        DatabaseError e = Thrown([&] { q.execSql(); });
        QCOMPARE(e.kind(), TErrorKind::ReadOnly);
        QCOMPARE(e.action(), TErrorAction::Writing);

        TConnection gone;
        gone.open(path);
        TQuery g(gone);
        g.setText(QStringLiteral("SELECT count(*) AS n FROM dbx_country"));
        // The connection reads once before the file is removed, so the later write goes to a file
        // it already uses. The engine reports a file unlinked under an open connection as a
        // read-only failure, which is why the kind again is ReadOnly.
        g.open();
        g.close();
        QVERIFY(QFile::remove(path));
        g.setText(QStringLiteral("INSERT INTO dbx_country ( name ) VALUES ( 'x' )"));
        e = Thrown([&] { g.execSql(); });
        QCOMPARE(e.kind(), TErrorKind::ReadOnly);
    }

    void locked_whileAnotherConnectionWrites()
    {
        const QString path = freshDb();
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        // A separate raw engine connection holds an exclusive transaction, so opening through
        // TConnection cannot get the access it needs and fails as Locked.
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        TConnection db;
        const DatabaseError e = Thrown([&] { db.open(path); });
        // The rollback and close come before the comparison. That way the lock is released even
        // when QCOMPARE fails and leaves the slot early.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QCOMPARE(e.kind(), TErrorKind::Locked);
    }

    void diskFull_whenTheFileCannotGrow()
    {
        TConnection db;
        db.open(freshDb());
        TQuery q(db);
        // the file may not grow beyond what it has: the engine's "disk is full"
        q.setText(QStringLiteral("PRAGMA max_page_count = 1"));
        q.open();
        q.close();
        // hex(randomblob(3000)) yields a 6000-character text for each dbx_config row, more than
        // fits in the space the file already has. This relies on dbx_config holding at least one
        // row; with none, the insert adds nothing and nothing is thrown.
        q.setText(QStringLiteral("INSERT INTO dbx_country ( name ) SELECT hex(randomblob(3000)) FROM dbx_config"));
        const DatabaseError e = Thrown([&] { q.execSql(); });
        QCOMPARE(e.kind(), TErrorKind::DiskFull);
    }

    void damaged_whenAPageIsOverwritten()
    {
        const QString path = freshDb();
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The offsets assume 4096-byte pages. The file must have at least three of them so
            // that the two overwritten pages lie inside it.
            QVERIFY(f.size() >= 3 * 4096);
            // keep the header page, scribble over the tables behind it
            f.seek(4096);
            // Pages two and three are filled with one repeated byte. The first page, holding the
            // header, stays intact, so open succeeds and the damage shows only when the tables are
            // read.
            f.write(QByteArray(2 * 4096, '\x5a'));
        }
        TConnection db;
        const DatabaseError e = Thrown([&] {
            // Open and check share one lambda because either of them may be the first to notice
            // the damage.
            db.open(path);
            CheckRateDatabase(db);
        });
        QCOMPARE(e.kind(), TErrorKind::Damaged);
    }

    // ---- ids beyond 32 bits --------------------------------------------------------

    void idBeyond32Bits_isAnErrorNamingTheTable_neverAnotherId()
    {
        // 4294967301 is 2^32 + 5. Cut to 32 bits it would read as 5, the id of the other zone, so
        // wrapping would quietly hand back a different existing row.
        const QString path = freshDb(QStringLiteral(
            "INSERT INTO dbx_zone ( id, tarif_id, name ) VALUES ( 5, 1, 'five' ), ( 4294967301, 1, 'big' );"));
        TConnection db;
        db.open(path);
        TQuery q(db);
        // Descending order puts the oversized id on the first row, so fieldAsInt reads it without
        // any call to next().
        q.setText(QStringLiteral("SELECT id FROM dbx_zone ORDER BY id DESC"));
        q.open();
        DatabaseError e = Thrown([&] { q.fieldAsInt(QStringLiteral("id")); });
        QCOMPARE(e.kind(), TErrorKind::NumberOutOfRange);
        QCOMPARE(e.details(), (QStringList{"dbx_zone", "id", "4294967301"}));
        q.close();

        // The check before a file is taken finds the same value on its own and reports it with the
        // Opening action, naming table, column and value just as the field read does.
        e = Thrown([&] { CheckRateDatabase(db); });
        QCOMPARE(e.kind(), TErrorKind::NumberOutOfRange);
        QCOMPARE(e.action(), TErrorAction::Opening);
        QCOMPARE(e.details(), (QStringList{"dbx_zone", "id", "4294967301"}));
    }

    // ---- the check before a file is taken ------------------------------------------

    void check_namesWhatIsMissing_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("missing"); // "table" or "table.column", sorted
        QTest::newRow("complete") << QString() << QStringList{};
        QTest::newRow("a table") << "DROP TABLE dbx_preis;" << QStringList{"dbx_preis"};
        QTest::newRow("a column") << "ALTER TABLE dbx_paket DROP COLUMN weight;" << QStringList{"dbx_paket.weight"};
        QTest::newRow("a table and two columns")
            << "DROP TABLE dbx_config; ALTER TABLE dbx_zone DROP COLUMN laufzeit; "
               "ALTER TABLE dbx_tarif_has_fee DROP COLUMN basis;"
            << QStringList{"dbx_config", "dbx_tarif_has_fee.basis", "dbx_zone.laufzeit"};
    }
    void check_namesWhatIsMissing()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, missing);
        TConnection db;
        db.open(freshDb(sql));
        QStringList found;
        // A part with an empty column stands for a whole missing table. The list is sorted because
        // the order MissingRateParts returns is not pinned down.
        for (const TMissingPart &part : MissingRateParts(db))
            found << (part.column.isEmpty() ? part.table : part.table + u'.' + part.column);
        found.sort();
        QCOMPARE(found, missing);
        if (missing.isEmpty()) {
            // For a complete file the check must return normally; any exception from it fails the
            // slot.
            CheckRateDatabase(db);
            return;
        }
        const DatabaseError e = Thrown([&] { CheckRateDatabase(db); });
        QCOMPARE(e.action(), TErrorAction::Opening);
        QVERIFY(e.kind() == TErrorKind::TableMissing || e.kind() == TErrorKind::ColumnMissing);
        // The check reports one part only. Column details come as column then table, so {"basis",
        // "dbx_tarif_has_fee"} becomes "dbx_tarif_has_fee.basis", while a missing table has a
        // single detail. Only membership in the expected list is checked, not which part is
        // reported first.
        const QString named = e.details().size() == 2 ? e.details().at(1) + u'.' + e.details().at(0)
                                                      : e.details().value(0);
        QVERIFY2(missing.contains(named), qPrintable(named));
    }

    // The list of what statements use is the schema the program creates: every table and
    // column there, none more, and every table a source file names is in it.
    void list_matchesSchemaAndSources()
    {
        TConnection db;
        db.open(freshDb());
        TQuery q(db);
        QStringList schemaTables;
        q.setText(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'dbx%'"));
        for (q.open(); !q.eof(); q.next())
            schemaTables << q.fieldAsString(QStringLiteral("name"));
        q.close();
        QStringList listed;
        for (const TRateTable &table : RateTables()) {
            listed << table.name;
            q.setText(QStringLiteral("PRAGMA table_info(%1)").arg(table.name));
            QStringList columns;
            for (q.open(); !q.eof(); q.next())
                columns << q.fieldAsString(QStringLiteral("name"));
            q.close();
            QStringList expected;
            // Required and optional columns together must equal exactly what a fresh file holds,
            // so every optional column is still created by the schema.
            for (QLatin1StringView c : table.columns + table.optional)
                expected << c;
            columns.sort();
            expected.sort();
            QCOMPARE(expected, columns);
        }
        schemaTables.sort();
        listed.sort();
        // The two sorted lists must be equal, so a table in the schema but not listed fails this
        // check just as a listed table absent from the schema does.
        QCOMPARE(listed, schemaTables);

        // TARVIO_SOURCE_DIR must point at the source tree, or the scan stops here. Only .cpp files
        // directly inside the named folders are read, not headers or subfolders.
        const QDir source(qEnvironmentVariable("TARVIO_SOURCE_DIR"));
        QVERIFY(source.exists());
        // Matches whole words made of dbx_ followed by lowercase letters and underscores. A name
        // put together in code, such as a prefix joined to a level word, leaves only a prefix that
        // ends in an underscore.
        const QRegularExpression tableName(QStringLiteral("\\bdbx_[a-z_]+\\b"));
        for (const char *folder : {"calc", "catalogue", "prices", "reference", "shell", "tools", "ratedb", "serve"}) {
            QDir dir(source.filePath(QLatin1String(folder)));
            for (const QString &file : dir.entryList({QStringLiteral("*.cpp")}, QDir::Files)) {
                QFile f(dir.filePath(file));
                QVERIFY(f.open(QIODevice::ReadOnly));
                const QString text = QString::fromUtf8(f.readAll());
                for (auto it = tableName.globalMatch(text); it.hasNext();) {
                    const QString name = it.next().captured();
                    // the fee tables are named from their level word
                    if (name == QLatin1String("dbx_") || name.endsWith(u'_'))
                        continue;
                    // On failure the message names both the source file and the table it mentions.
                    QVERIFY2(listed.contains(name), qPrintable(file + QStringLiteral(": ") + name));
                }
            }
        }
    }

    // ---- the sentence the user reads ---------------------------------------------------

    void sentence_data()
    {
        QTest::addColumn<QString>("language"); // empty: the built-in German
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("details");
        QTest::addColumn<QString>("expected");
        // An empty language means no manager is loaded, so the sentences come from the built-in
        // German.
        const QString de, en = QStringLiteral("en_US");
        QTest::newRow("de not a database") << de << int(TErrorKind::NotADatabase) << int(TErrorAction::Opening)
                                 << QStringList{}
                                 << "Tarvio konnte die Datei \"/d/r.dbx\" nicht öffnen. Die Datei ist keine "
                                    "Tarvio-Datenbank.";
        QTest::newRow("en not a database") << en << int(TErrorKind::NotADatabase) << int(TErrorAction::Opening)
                                 << QStringList{}
                                 << "Tarvio could not open the file \"/d/r.dbx\". The file is not a rate database.";
        QTest::newRow("de column missing") << de << int(TErrorKind::ColumnMissing) << int(TErrorAction::Opening)
                                 << QStringList{"weight", "dbx_paket"}
                                 << "Tarvio konnte die Datei \"/d/r.dbx\" nicht öffnen. Ihr fehlt die Spalte weight "
                                    "der Tabelle dbx_paket.";
        QTest::newRow("en column missing") << en << int(TErrorKind::ColumnMissing) << int(TErrorAction::Opening)
                                 << QStringList{"weight", "dbx_paket"}
                                 << "Tarvio could not open the file \"/d/r.dbx\". It lacks the column weight of "
                                    "dbx_paket.";
        QTest::newRow("en table missing") << en << int(TErrorKind::TableMissing) << int(TErrorAction::Reading)
                                << QStringList{"dbx_paket"}
                                << "Tarvio could not read from the file \"/d/r.dbx\". It lacks the table dbx_paket.";
        QTest::newRow("de read-only") << de << int(TErrorKind::ReadOnly) << int(TErrorAction::Writing) << QStringList{}
                            << "Tarvio konnte nicht in die Datei \"/d/r.dbx\" schreiben. Die Datei kann nicht "
                               "geschrieben werden: Sie ist schreibgeschützt oder wurde gelöscht, während sie "
                               "geöffnet war. Es wurde nichts gespeichert.";
        QTest::newRow("en read-only") << en << int(TErrorKind::ReadOnly) << int(TErrorAction::Writing) << QStringList{}
                            << "Tarvio could not write to the file \"/d/r.dbx\". The file cannot be written: it is "
                               "read-only, or it was deleted while it was open. Nothing was saved.";
        QTest::newRow("de locked") << de << int(TErrorKind::Locked) << int(TErrorAction::Writing) << QStringList{}
                         << "Tarvio konnte nicht in die Datei \"/d/r.dbx\" schreiben. Ein anderes Programm sperrt "
                            "die Datei. Tarvio hat einige Sekunden gewartet; bitte versuchen Sie es gleich noch "
                            "einmal.";
        QTest::newRow("en locked") << en << int(TErrorKind::Locked) << int(TErrorAction::Writing) << QStringList{}
                         << "Tarvio could not write to the file \"/d/r.dbx\". Another program is locking the file. "
                            "Tarvio waited a few seconds; please try again in a moment.";
        QTest::newRow("de disk full") << de << int(TErrorKind::DiskFull) << int(TErrorAction::Writing) << QStringList{}
                            << "Tarvio konnte nicht in die Datei \"/d/r.dbx\" schreiben. Der Datenträger ist voll; "
                               "es wurde nichts geschrieben.";
        QTest::newRow("en disk full") << en << int(TErrorKind::DiskFull) << int(TErrorAction::Writing) << QStringList{}
                            << "Tarvio could not write to the file \"/d/r.dbx\". The disk is full; nothing was "
                               "written.";
        QTest::newRow("de damaged") << de << int(TErrorKind::Damaged) << int(TErrorAction::Reading) << QStringList{}
                          << "Tarvio konnte die Datei \"/d/r.dbx\" nicht lesen. Die Datei ist beschädigt. Öffnen Sie "
                             "stattdessen eine Kopie von ihr, etwa eine Sicherung.";
        QTest::newRow("en damaged") << en << int(TErrorKind::Damaged) << int(TErrorAction::Reading) << QStringList{}
                          << "Tarvio could not read from the file \"/d/r.dbx\". The file is damaged. Open a copy of "
                             "it instead, a backup for instance.";
        QTest::newRow("en number out of range") << en << int(TErrorKind::NumberOutOfRange) << int(TErrorAction::Opening)
                                      << QStringList{"dbx_zone", "id", "4294967301"}
                                      << "Tarvio could not open the file \"/d/r.dbx\". The column id of dbx_zone "
                                         "holds the number 4294967301, which Tarvio cannot handle.";
        // The single detail is the size limit as text; it is placed in front of "MB" in the
        // sentence.
        QTest::newRow("de too large") << de << int(TErrorKind::TooLarge) << int(TErrorAction::Reading) << QStringList{"64"}
                            << "Tarvio konnte die Datei \"/d/r.dbx\" nicht lesen. Die Datei ist größer als 64 MB.";
        QTest::newRow("en too large") << en << int(TErrorKind::TooLarge) << int(TErrorAction::Reading) << QStringList{"64"}
                            << "Tarvio could not read from the file \"/d/r.dbx\". The file is larger than 64 MB.";
        // With no reason to add, only the sentence about the failed action remains.
        QTest::newRow("en cannot write, reason only") << en << int(TErrorKind::Other) << int(TErrorAction::Writing)
                                            << QStringList{} << "Tarvio could not write to the file \"/d/r.dbx\".";
        // A missing file gets its own sentence, without the "could not open" part that the other
        // rows start with.
        QTest::newRow("de missing file") << de << int(TErrorKind::FileMissing) << int(TErrorAction::Opening) << QStringList{}
                               << "Die Datei \"/d/r.dbx\" existiert nicht.";
    }
    void sentence()
    {
        QFETCH(QString, language);
        QFETCH(int, kind);
        QFETCH(int, action);
        QFETCH(QStringList, details);
        QFETCH(QString, expected);
        std::unique_ptr<TLanguageManager> manager;
        if (!language.isEmpty()) {
            manager = std::make_unique<TLanguageManager>();
            // The language file is read from the build tree named by TARVIO_BINARY_DIR. The
            // comparison below fails if the requested language was not found in it.
            manager->LoadFromFileSystem(qEnvironmentVariable("TARVIO_BINARY_DIR") + QStringLiteral("/bin/Tarvio.lng"),
                                        language);
            manager->SetActiveLanguageName(language);
            QCOMPARE(manager->ActiveLanguageName(), language);
            LanguageManager = manager.get();
        }
        // The guard is declared after the manager, so it runs first when the slot ends. The global
        // pointer is therefore cleared before the manager it points to is destroyed.
        const auto reset = qScopeGuard([] { LanguageManager = nullptr; });

        TFileProblem withWords(TErrorKind(kind), TErrorAction(action), QStringLiteral("/d/r.dbx"),
                               QStringLiteral("engine words"));
        withWords.setDetails(details);
        // the engine's own words stay on a line of their own below the sentence
        QCOMPARE(ErrorSentence(withWords), expected + QStringLiteral("\n\nengine words"));
        // The same problem without engine words must give the bare sentence, with no trailing
        // blank lines.
        TFileProblem without(TErrorKind(kind), TErrorAction(action), QStringLiteral("/d/r.dbx"), QString());
        without.setDetails(details);
        QCOMPARE(ErrorSentence(without), expected);
    }

    void sentence_withoutFile_isTheOwnMessage()
    {
        // A problem built only from a message has no file, kind or action, so ErrorSentence
        // returns the message unchanged.
        QCOMPARE(ErrorSentence(TFileProblem(QStringLiteral("just this"))), QStringLiteral("just this"));
    }
};

// Runs the tests under a core application without a GUI.
QTEST_GUILESS_MAIN(TestDbErrors)
#include "tst_dberrors.moc"
