#include "tests/support/testdb.h"

#include <QFile>
#include <QProcessEnvironment>

#include <sqlite3.h>

#include <stdexcept>

namespace tarvio::test {

QString SourcePath(const QString &relative)
{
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
    const QByteArray sql = schema.readAll() + '\n' + extraSql.toUtf8();
    const QString path = dir.filePath(name);
    QFile::remove(path);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err);
    const std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("test database SQL failed: " + msg);
    return path;
}

} // namespace tarvio::test
