/*
 * Builds and reads rate database files for tests directly through SQLite, bypassing the program's
 * own database layer. Directories come from an environment variable when it is set, and otherwise
 * from paths compiled into the tests. CreateRateDatabase runs data/schema.sql plus any extra SQL
 * as one script into a fresh file. SelectRows reads rows back as flat text that is easy to
 * compare.
 */
#include "tests/support/testdb.h"

#include <QFile>
#include <QProcessEnvironment>

#include <sqlite3.h>

#include <stdexcept>

namespace tarvio::test {

QString SourcePath(const QString &relative)
{
    // TARVIO_SOURCE_DIR, when set, replaces the compiled-in directory; "data/schema.sql" becomes
    // "<dir>/data/schema.sql".
    return qEnvironmentVariable("TARVIO_SOURCE_DIR", QStringLiteral(TARVIO_TEST_SOURCE_DIR)) + u'/' + relative;
}

QString BinaryPath(const QString &relative)
{
    return qEnvironmentVariable("TARVIO_BINARY_DIR", QStringLiteral(TARVIO_TEST_BINARY_DIR)) + u'/' + relative;
}

QString CreateRateDatabase(const QTemporaryDir &dir, const QString &extraSql, const QString &name)
{
    QFile schema(SourcePath(QStringLiteral("data/schema.sql")));
    if (!schema.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read data/schema.sql");
    // The newline keeps the schema's last line apart from the first extra statement.
    const QByteArray sql = schema.readAll() + '\n' + extraSql.toUtf8();
    const QString path = dir.filePath(name);
    // Deleting any old file first means every call starts from the schema alone, even when a name
    // is reused in the same folder.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char *err = nullptr;
    // sqlite3_exec runs the statements in order and stops at the first failure; the statements
    // before it stay in the file.
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err);
    // The message is copied before sqlite3_free releases it, and the handle is closed before
    // throwing, so the file is not left open.
    const std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("test database SQL failed: " + msg);
    return path;
}

QStringList SelectRows(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QStringList rows;
    sqlite3_stmt *stmt = nullptr;
    // When the statement does not prepare, the result stays empty; finalizing a null statement
    // does nothing.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                cells << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)));
            // A row (1, 'Land') becomes "1|Land"; a NULL cell becomes empty text, so it cannot be
            // told apart from ''.
            rows << cells.join(u'|');
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

} // namespace tarvio::test
