#pragma once

// Test fixtures for the rate database: a fresh file from data/schema.sql in a
// temporary folder, with optional extra SQL run on it.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tarvio::test {

// Path of a file in the source tree (data/schema.sql, ...).
QString SourcePath(const QString &relative);
// Path of a file in the build tree (examples/example.dbx, ...).
QString BinaryPath(const QString &relative);

// Creates dir/name from the schema and runs `extraSql` on it; returns the path.
// Fails the running test (QFAIL-style, by throwing) when the SQL does not run.
QString CreateRateDatabase(const QTemporaryDir &dir, const QString &extraSql = QString(),
                           const QString &name = QStringLiteral("test.dbx"));

// The rows `sql` reads from the file at `path`, opened read-only past every program
// layer, each row's cells joined with '|'; empty when the statement does not run.
QStringList SelectRows(const QString &path, const char *sql);

} // namespace tarvio::test
