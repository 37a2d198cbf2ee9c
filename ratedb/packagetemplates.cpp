/*
 * Reads and writes dbx_paket rows as TPackageTemplate values through the caller's query, each call
 * preparing, running and closing one statement. CurrentTemplate maps the current row, and the name
 * goes through EscapeSQL before it is written. Insert leaves the id to the database and reads it
 * back with GetLastInsertID.
 */
#include "ratedb/packagetemplates.h"

#include "ratedb/sql.h"

namespace tarvio {

namespace {

// The query must stand on a row, or the read by name throws.
TPackageTemplate CurrentTemplate(const TQuery &query)
{
    TPackageTemplate package;
    package.fID = query.fieldAsInt(QStringLiteral("id"));
    package.fName = query.fieldAsString(QStringLiteral("name"));
    package.fLength = query.fieldAsDouble(QStringLiteral("length"));
    package.fWidth = query.fieldAsDouble(QStringLiteral("width"));
    package.fHeight = query.fieldAsDouble(QStringLiteral("height"));
    package.fWeight = query.fieldAsDouble(QStringLiteral("weight"));
    return package;
}

} // namespace

std::vector<TPackageTemplate> ReadPackageTemplates(TQuery &query)
{
    std::vector<TPackageTemplate> packages;
    query.setText(QStringLiteral("SELECT * FROM dbx_paket ORDER BY name"));
    query.open();
    // An empty table gives an empty vector.
    while (!query.eof()) {
        packages.push_back(CurrentTemplate(query));
        query.next();
    }
    query.close();
    return packages;
}

std::optional<TPackageTemplate> ReadPackageTemplate(TQuery &query, qint32 id)
{
    std::optional<TPackageTemplate> package;
    query.setSql(QStringLiteral("SELECT * FROM dbx_paket WHERE id = '%d'"), {id});
    query.open();
    if (!query.eof())
        package = CurrentTemplate(query);
    query.close();
    return package;
}

qint32 InsertPackageTemplate(TQuery &query, const TPackageTemplate &package)
{
    // fID is not written; the database assigns the id, read right after on the same query.
    query.setSql(QStringLiteral("INSERT INTO dbx_paket ( name, length, width, height, weight ) VALUES "
                                "( '%s', '%f', '%f', '%f', '%f' )"),
                 {EscapeSQL(package.fName), package.fLength, package.fWidth, package.fHeight, package.fWeight});
    query.execSql();
    return GetLastInsertID(query);
}

void SavePackageTemplate(TQuery &query, const TPackageTemplate &package)
{
    query.setSql(
        QStringLiteral("UPDATE dbx_paket SET name = '%s', length = '%f', width = '%f', "
                       "height = '%f', weight = '%f' WHERE id = '%d'"),
        {EscapeSQL(package.fName), package.fLength, package.fWidth, package.fHeight, package.fWeight, package.fID});
    query.execSql();
}

void DeletePackageTemplate(TQuery &query, qint32 id)
{
    // Deleting an id that no longer exists changes nothing.
    query.setSql(QStringLiteral("DELETE FROM dbx_paket WHERE id = '%d';"), {id});
    query.execSql();
}

} // namespace tarvio
