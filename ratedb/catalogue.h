#pragma once

// The rate catalogue's records as the tariff overview reads and writes them: carriers
// (dbx_spedition), their tariffs (dbx_tarif) and the tariffs' zones (dbx_zone), the
// names of all three for the tree, and the price points and continuation of one zone for
// its price list. Deleting a record leaves the rest to the database: everything that
// hangs on it goes with it.

#include "ratedb/query.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tarvio {

// One node of the catalogue tree: a record's id and name.
struct TCatalogueNode {
    qint32 ID = -1;
    QString Name;
};

// All carriers, the tariffs of one carrier, the zones of one tariff; each ordered by
// name as the database compares them (code points).
QList<TCatalogueNode> ReadCarrierNodes(TQuery &query);
QList<TCatalogueNode> ReadTariffNodes(TQuery &query, qint32 carrierID);
QList<TCatalogueNode> ReadZoneNodes(TQuery &query, qint32 tariffID);

// Sees the query on a record's row while it is read, for the columns a caller reads
// itself (the pricing rules'); the row is only valid during the call.
using TRecordRowReader = std::function<void(const TQuery &row)>;

struct TCarrierRecord {
    QString Name;
    QString Phone;
    QString Fax;
    QString EMail;
    QString Internet;
    QString Notes;
};

// The carrier `id`; none when it is gone.
std::optional<TCarrierRecord> ReadCarrier(TQuery &query, qint32 id);
// Adds a carrier and returns its id, -1 when the database gives none back.
qint32 InsertCarrier(TQuery &query, const TCarrierRecord &carrier);
void SaveCarrier(TQuery &query, qint32 id, const TCarrierRecord &carrier);
void DeleteCarrier(TQuery &query, qint32 id);

struct TTariffRecord {
    QString Name;
    QString Notes;
    QString Formula; // the volumetric weight
};

// The tariff `id` (every column, `alsoRead` sees the row); none when it is gone.
std::optional<TTariffRecord> ReadTariff(TQuery &query, qint32 id, const TRecordRowReader &alsoRead = {});
// Adds a tariff of `carrierID` and returns its id, -1 when the database gives none back.
qint32 InsertTariff(TQuery &query, qint32 carrierID, const TTariffRecord &tariff);
void SaveTariff(TQuery &query, qint32 id, const TTariffRecord &tariff);
void DeleteTariff(TQuery &query, qint32 id);

struct TZoneRecord {
    QString Name;
    QString Notes;
    QString Laufzeit; // the transit time as entered
};

// The zone `id`; `withRules` reads the rules' columns too (a file from before them has
// none), which `alsoRead` sees on the row. None when the zone is gone.
std::optional<TZoneRecord> ReadZone(TQuery &query, qint32 id, bool withRules, const TRecordRowReader &alsoRead = {});
// Adds a zone of `tariffID` and returns its id, -1 when the database gives none back.
qint32 InsertZone(TQuery &query, qint32 tariffID, const TZoneRecord &zone);
void SaveZone(TQuery &query, qint32 id, const TZoneRecord &zone);
void DeleteZone(TQuery &query, qint32 id);

// One price point of a zone: its id, weight and price as stored.
struct TPriceRow {
    qint32 ID = -1;
    double Gewicht = 0;
    double Preis = 0;
};

// The price points of a zone, lightest first.
std::vector<TPriceRow> ReadZonePriceRows(TQuery &query, qint32 zoneID);

// What a zone charges below its first step and beyond its largest one.
struct TZoneLimits {
    double MinPrice = 0;
    double ExtraWeight = 0;
    double ExtraPrice = 0;
};

// The limits of the zone `id`; none when it is gone. Only for a file with the rules'
// columns.
std::optional<TZoneLimits> ReadZoneLimits(TQuery &query, qint32 zoneID);

} // namespace tarvio
