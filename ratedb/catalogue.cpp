/*
 * Reads and writes the catalogue's carriers, tariffs and zones, and a zone's price points, through
 * a query the caller supplies. Each call first sets the statement text, then either executes it or
 * opens the result set, walks it and closes it. Values go straight into the text: ids fill quoted
 * '%d' slots, and strings are passed through EscapeSQL into '%s' slots. ReadNodes and ReadRecord
 * share the cursor loop for the tree lists and the single-record reads. After each read the query
 * is closed, so one query can serve these calls one after another.
 */
#include "ratedb/catalogue.h"

#include "ratedb/sql.h"

namespace tarvio {

namespace {

// The statement must already be set and must yield columns named id and name. Rows are kept in the
// statement's order, and a set with no rows gives an empty list.
QList<TCatalogueNode> ReadNodes(TQuery &query)
{
    QList<TCatalogueNode> nodes;
    query.open();
    while (!query.eof()) {
        nodes.append({query.fieldAsInt(QStringLiteral("id")), query.fieldAsString(QStringLiteral("name"))});
        query.next();
    }
    query.close();
    return nodes;
}

// Opens the SELECT set on `query` and reads its first row, if any, with `read`; the
// caller's `alsoRead` sees the same row.
template <typename TRecord, typename F>
std::optional<TRecord> ReadRecord(TQuery &query, F read, const TRecordRowReader &alsoRead)
{
    // Stays empty when the set has no row, which is how the callers report a record that is gone.
    std::optional<TRecord> record;
    query.open();
    if (!query.eof()) {
        record = read(query);
        // Called before close, so the caller's reader sees the same current row that `read` just
        // used.
        if (alsoRead)
            alsoRead(query);
    }
    query.close();
    return record;
}

// The values are listed in TCarrierRecord's field order (Name, Phone, Fax, EMail, Internet,
// Notes). Moving a field in the struct means moving its value here too.
TCarrierRecord CarrierOf(const TQuery &row)
{
    return {row.fieldAsString(QStringLiteral("name")),     row.fieldAsString(QStringLiteral("phone")),
            row.fieldAsString(QStringLiteral("fax")),      row.fieldAsString(QStringLiteral("email")),
            row.fieldAsString(QStringLiteral("internet")), row.fieldAsString(QStringLiteral("notes"))};
}

TTariffRecord TariffOf(const TQuery &row)
{
    // The volumengewicht column fills Formula, the struct's third field.
    return {row.fieldAsString(QStringLiteral("name")), row.fieldAsString(QStringLiteral("notes")),
            row.fieldAsString(QStringLiteral("volumengewicht"))};
}

TZoneRecord ZoneOf(const TQuery &row)
{
    // Both column lists in ReadZone include laufzeit, so this works with or without the rules'
    // columns.
    return {row.fieldAsString(QStringLiteral("name")), row.fieldAsString(QStringLiteral("notes")),
            row.fieldAsString(QStringLiteral("laufzeit"))};
}

TZoneLimits ZoneLimitsOf(const TQuery &row)
{
    // Reads only the rules' columns. It is used by ReadZoneLimits, which selects exactly these
    // three.
    return {row.fieldAsDouble(QStringLiteral("min_price")), row.fieldAsDouble(QStringLiteral("extra_weight")),
            row.fieldAsDouble(QStringLiteral("extra_price"))};
}

void DeleteRecord(TQuery &query, const QString &statement, qint32 id)
{
    // The statement must take exactly one %d, the id. Only that row is deleted here.
    query.setSql(statement, {id});
    query.execSql();
}

} // namespace

QList<TCatalogueNode> ReadCarrierNodes(TQuery &query)
{
    query.setText(QStringLiteral("SELECT id, name FROM dbx_spedition ORDER BY name"));
    return ReadNodes(query);
}

QList<TCatalogueNode> ReadTariffNodes(TQuery &query, qint32 carrierID)
{
    query.setSql(QStringLiteral("SELECT id, name FROM dbx_tarif WHERE spedition_id = '%d' ORDER BY name"), {carrierID});
    return ReadNodes(query);
}

QList<TCatalogueNode> ReadZoneNodes(TQuery &query, qint32 tariffID)
{
    query.setSql(QStringLiteral("SELECT id, name FROM dbx_zone WHERE tarif_id = '%d' ORDER BY name"), {tariffID});
    return ReadNodes(query);
}

std::optional<TCarrierRecord> ReadCarrier(TQuery &query, qint32 id)
{
    // SELECT * makes CarrierOf's six named columns available, whatever else the table holds.
    query.setSql(QStringLiteral("SELECT * FROM dbx_spedition WHERE id = '%d';"), {id});
    return ReadRecord<TCarrierRecord>(query, CarrierOf, {});
}

qint32 InsertCarrier(TQuery &query, const TCarrierRecord &carrier)
{
    query.setSql(QStringLiteral("INSERT INTO dbx_spedition ( name, phone, fax, email, internet, notes ) "
                                "VALUES ( '%s', '%s', '%s', '%s', '%s', '%s' );"),
                 {EscapeSQL(carrier.Name), EscapeSQL(carrier.Phone), EscapeSQL(carrier.Fax), EscapeSQL(carrier.EMail),
                  EscapeSQL(carrier.Internet), EscapeSQL(carrier.Notes)});
    query.execSql();
    // Hands back the id of the row this insert just made.
    return GetLastInsertID(query);
}

void SaveCarrier(TQuery &query, qint32 id, const TCarrierRecord &carrier)
{
    query.setSql(QStringLiteral("UPDATE dbx_spedition SET name = '%s', phone = '%s', fax = '%s', "
                                "email = '%s', internet = '%s', notes = '%s' WHERE id = '%d';"),
                 {EscapeSQL(carrier.Name), EscapeSQL(carrier.Phone), EscapeSQL(carrier.Fax), EscapeSQL(carrier.EMail),
                  EscapeSQL(carrier.Internet), EscapeSQL(carrier.Notes), id});
    query.execSql();
}

void DeleteCarrier(TQuery &query, qint32 id)
{
    DeleteRecord(query, QStringLiteral("DELETE FROM dbx_spedition WHERE id = '%d';"), id);
}

std::optional<TTariffRecord> ReadTariff(TQuery &query, qint32 id, const TRecordRowReader &alsoRead)
{
    // SELECT * lets `alsoRead` find any column the caller needs, such as the rules' columns,
    // beyond the three TariffOf reads.
    query.setSql(QStringLiteral("SELECT * FROM dbx_tarif WHERE id = '%d';"), {id});
    return ReadRecord<TTariffRecord>(query, TariffOf, alsoRead);
}

qint32 InsertTariff(TQuery &query, qint32 carrierID, const TTariffRecord &tariff)
{
    query.setSql(QStringLiteral("INSERT INTO dbx_tarif ( spedition_id, name, notes, volumengewicht ) "
                                "VALUES ( '%d', '%s', '%s', '%s' )"),
                 {carrierID, EscapeSQL(tariff.Name), EscapeSQL(tariff.Notes), EscapeSQL(tariff.Formula)});
    query.execSql();
    return GetLastInsertID(query);
}

void SaveTariff(TQuery &query, qint32 id, const TTariffRecord &tariff)
{
    query.setSql(QStringLiteral("UPDATE dbx_tarif SET name = '%s', notes = '%s', "
                                "volumengewicht = '%s' WHERE id = '%d';"),
                 {EscapeSQL(tariff.Name), EscapeSQL(tariff.Notes), EscapeSQL(tariff.Formula), id});
    query.execSql();
}

void DeleteTariff(TQuery &query, qint32 id)
{
    DeleteRecord(query, QStringLiteral("DELETE FROM dbx_tarif WHERE id = '%d';"), id);
}

std::optional<TZoneRecord> ReadZone(TQuery &query, qint32 id, bool withRules, const TRecordRowReader &alsoRead)
{
    // A file from before the rules lacks min_price and the other rule columns. The narrow list
    // keeps ReadZone working on such a file. LIMIT 1 matches ReadRecord, which reads only the
    // first row anyway.
    query.setSql(withRules ? QStringLiteral("SELECT id, name, notes, laufzeit, min_price, extra_weight, "
                                            "extra_price FROM dbx_zone WHERE id = '%d' LIMIT 1;")
                           : QStringLiteral("SELECT id, name, notes, laufzeit FROM dbx_zone WHERE id = '%d' "
                                            "LIMIT 1;"),
                 {id});
    return ReadRecord<TZoneRecord>(query, ZoneOf, alsoRead);
}

qint32 InsertZone(TQuery &query, qint32 tariffID, const TZoneRecord &zone)
{
    query.setSql(QStringLiteral("INSERT INTO dbx_zone ( tarif_id, name, notes, laufzeit ) "
                                "VALUES ( '%d', '%s', '%s', '%s' )"),
                 {tariffID, EscapeSQL(zone.Name), EscapeSQL(zone.Notes), EscapeSQL(zone.Laufzeit)});
    query.execSql();
    return GetLastInsertID(query);
}

void SaveZone(TQuery &query, qint32 id, const TZoneRecord &zone)
{
    query.setSql(QStringLiteral("UPDATE dbx_zone SET name = '%s', notes = '%s', laufzeit = '%s' "
                                "WHERE id = '%d';"),
                 {EscapeSQL(zone.Name), EscapeSQL(zone.Notes), EscapeSQL(zone.Laufzeit), id});
    query.execSql();
}

void DeleteZone(TQuery &query, qint32 id)
{
    DeleteRecord(query, QStringLiteral("DELETE FROM dbx_zone WHERE id = '%d';"), id);
}

std::vector<TPriceRow> ReadZonePriceRows(TQuery &query, qint32 zoneID)
{
    // ORDER BY gewicht puts the lightest point first. Points of equal weight come back in no
    // guaranteed order.
    query.setSql(QStringLiteral("SELECT id, preis, gewicht FROM dbx_preis WHERE zone_id = '%d' ORDER BY gewicht"),
                 {zoneID});
    query.open();
    std::vector<TPriceRow> rows;
    while (!query.eof()) {
        // Fields are read by name, so preis coming before gewicht in the SELECT doesn't matter.
        // The initializer follows TPriceRow's order: ID, Gewicht, Preis.
        rows.push_back({query.fieldAsInt(QStringLiteral("id")), query.fieldAsDouble(QStringLiteral("gewicht")),
                        query.fieldAsDouble(QStringLiteral("preis"))});
        query.next();
    }
    query.close();
    return rows;
}

std::optional<TZoneLimits> ReadZoneLimits(TQuery &query, qint32 zoneID)
{
    query.setSql(QStringLiteral("SELECT min_price, extra_weight, extra_price FROM dbx_zone WHERE id = '%d'"), {zoneID});
    // An empty optional means no zone has this id.
    return ReadRecord<TZoneLimits>(query, ZoneLimitsOf, {});
}

} // namespace tarvio
