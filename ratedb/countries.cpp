/*
 * Reads and writes the country list and each zone's country assignments through a caller's TQuery,
 * one statement per call, with values put into the SQL text by setSql. The readers open the query,
 * walk its rows and close it again before returning, so the same query object can be handed
 * straight to the next call. Names pass through EscapeSQL before they become literals; ids go in
 * as numbers.
 */
#include "ratedb/countries.h"

#include "ratedb/countrycodes.h"
#include "ratedb/sql.h"

namespace tarvio {

namespace {

// Runs the prepared SELECT and takes id and name of every row.
std::vector<TCountry> ReadIdsAndNames(TQuery &query, const QString &idColumn)
{
    std::vector<TCountry> countries;
    query.open();
    while (!query.eof()) {
        // Only id and name are read here, so fCode stays empty for every list this helper builds.
        countries.push_back({query.fieldAsInt(idColumn), query.fieldAsString(QStringLiteral("name")), QString()});
        query.next();
    }
    query.close();
    return countries;
}

} // namespace

std::vector<TCountry> ReadCountries(TQuery &query)
{
    query.setText(QStringLiteral("SELECT id, name FROM dbx_country ORDER BY name"));
    return ReadIdsAndNames(query, QStringLiteral("id"));
}

std::optional<TCountry> ReadCountry(TQuery &query, qint32 id)
{
    std::optional<TCountry> country;
    // Selects every column so that iso_code can be read below when the file has it; naming it in
    // the SELECT would fail on files that lack the column.
    query.setSql(QStringLiteral("SELECT * FROM dbx_country WHERE id = '%d';"), {id});
    query.open();
    if (!query.eof()) {
        country = TCountry{id, query.fieldAsString(QStringLiteral("name")), QString()};
        // a file made before codes existed has no such column: the code stays empty
        if (HasIsoCodeColumn(query.connection()))
            country->fCode = query.fieldAsString(QStringLiteral("iso_code"));
    }
    query.close();
    return country;
}

QString ReadCountryName(TQuery &query, qint32 id)
{
    query.setSql(QStringLiteral("SELECT name FROM dbx_country WHERE id = '%d'"), {id});
    query.open();
    // An id that matches no row gives an empty name rather than an error, the same as a country
    // with no name.
    const QString name = query.eof() ? QString() : query.fieldAsString(QStringLiteral("name"));
    query.close();
    return name;
}

qint32 InsertCountry(TQuery &query, const QString &name)
{
    query.setSql(QStringLiteral("INSERT INTO dbx_country ( name ) VALUES ( '%s' )"), {EscapeSQL(name)});
    query.execSql();
    // The id comes from the row this INSERT just added on the query's connection.
    return GetLastInsertID(query);
}

void SaveCountryName(TQuery &query, qint32 id, const QString &name)
{
    query.setSql(QStringLiteral("UPDATE dbx_country SET name = '%s' WHERE id = '%d';"), {EscapeSQL(name), id});
    query.execSql();
}

void SaveCountryCode(TQuery &query, qint32 id, const QString &code)
{
    // A code is two letters, which escaping leaves as they are; whatever else a caller
    // passes stays a literal all the same.
    query.setSql(QStringLiteral("UPDATE dbx_country SET iso_code = '%s' WHERE id = '%d';"), {EscapeSQL(code), id});
    query.execSql();
}

void DeleteCountry(TQuery &query, qint32 id)
{
    query.setSql(QStringLiteral("DELETE FROM dbx_country WHERE id = '%d';"), {id});
    query.execSql();
}

std::vector<TCountry> ReadAvailableCountries(TQuery &query, qint32 zoneID)
{
    // The zone's assignment is joined only when it is for `zoneID`; a country with no such match
    // keeps a NULL zone_id, and the WHERE keeps exactly those rows. For zone 4, a country assigned
    // only to zone 2 is listed, and one assigned to zone 4 is not.
    query.setSql(
        QStringLiteral("SELECT id, name FROM dbx_country LEFT OUTER JOIN dbx_zone_has_country ON "
                       "dbx_zone_has_country.country_id = dbx_country.id AND dbx_zone_has_country.zone_id = '%d' "
                       "WHERE dbx_zone_has_country.zone_id IS NULL ORDER BY name"),
        {zoneID});
    return ReadIdsAndNames(query, QStringLiteral("id"));
}

std::vector<TCountry> ReadZoneCountries(TQuery &query, qint32 zoneID)
{
    // Starting from the assignments, with the country joined on, keeps an assignment whose country
    // row is gone: its name comes back empty, but its id is still there.
    query.setSql(
        QStringLiteral("SELECT country_id, name FROM dbx_zone_has_country LEFT OUTER JOIN dbx_country ON "
                       "dbx_zone_has_country.country_id = dbx_country.id WHERE dbx_zone_has_country.zone_id = '%d' "
                       "ORDER BY name"),
        {zoneID});
    // The id is taken from country_id because dbx_country.id would be NULL for such an orphaned
    // assignment.
    return ReadIdsAndNames(query, QStringLiteral("country_id"));
}

void AssignCountry(TQuery &query, qint32 zoneID, qint32 countryID)
{
    query.setSql(QStringLiteral("INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES ( '%d', '%d' )"),
                 {zoneID, countryID});
    query.execSql();
}

void UnassignCountry(TQuery &query, qint32 zoneID, qint32 countryID)
{
    query.setSql(QStringLiteral("DELETE FROM dbx_zone_has_country WHERE zone_id = '%d' AND country_id = '%d';"),
                 {zoneID, countryID});
    query.execSql();
}

} // namespace tarvio
