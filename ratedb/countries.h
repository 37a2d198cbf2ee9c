#pragma once

// The destination countries (table dbx_country) and the countries each zone serves
// (dbx_zone_has_country): the statements the country list and the zone editor send.

#include "ratedb/query.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarvio {

struct TCountry {
    qint32 fID = -1;
    QString fName;
    // Empty when the country has none or the file has no place for codes.
    QString fCode;
};

// Every country, ordered by name as the database compares them (code points); without
// codes.
std::vector<TCountry> ReadCountries(TQuery &query);
// The country with `id`, with its code when the file has a place for it; none when it
// is gone.
std::optional<TCountry> ReadCountry(TQuery &query, qint32 id);
// The name of the country with `id`; empty when it is gone or has no name.
QString ReadCountryName(TQuery &query, qint32 id);
// Adds a country by its name and returns the new row's id, -1 when the database gives
// none back.
qint32 InsertCountry(TQuery &query, const QString &name);
void SaveCountryName(TQuery &query, qint32 id, const QString &name);
// Only for a file that has the code column (HasIsoCodeColumn).
void SaveCountryCode(TQuery &query, qint32 id, const QString &code);
// The database takes the country's zone assignments with it.
void DeleteCountry(TQuery &query, qint32 id);

// The countries zone `zoneID` does not serve yet, ordered by name as the database
// compares them.
std::vector<TCountry> ReadAvailableCountries(TQuery &query, qint32 zoneID);
// The countries zone `zoneID` serves, ordered likewise. An assignment whose country is
// gone comes with an empty name, so that it can still be removed.
std::vector<TCountry> ReadZoneCountries(TQuery &query, qint32 zoneID);
void AssignCountry(TQuery &query, qint32 zoneID, qint32 countryID);
void UnassignCountry(TQuery &query, qint32 zoneID, qint32 countryID);

} // namespace tarvio
