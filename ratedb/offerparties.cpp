/*
 * Reads the spedition, tarif and zone rows by id through one query, one after the other. Each part
 * is filled only when its row exists and is left empty otherwise. Every part is taken from the
 * first row, read by column name.
 */
#include "ratedb/offerparties.h"

namespace tarvio {

TOfferParties ReadOfferParties(TQuery &query, qint32 speditionID, qint32 tarifID, qint32 zoneID)
{
    TOfferParties parties;
    query.setSql(QStringLiteral("SELECT * FROM dbx_spedition WHERE id = '%d' LIMIT 1;"), {speditionID});
    query.open();
    // eof right after open means no row with that id, so this part stays empty.
    if (!query.eof())
        parties.fCarrier = TOfferCarrier{
            query.fieldAsString(QStringLiteral("name")),     query.fieldAsString(QStringLiteral("phone")),
            query.fieldAsString(QStringLiteral("fax")),      query.fieldAsString(QStringLiteral("email")),
            query.fieldAsString(QStringLiteral("internet")), query.fieldAsString(QStringLiteral("notes"))};
    query.close();

    query.setSql(QStringLiteral("SELECT * FROM dbx_tarif WHERE id = '%d' LIMIT 1;"), {tarifID});
    query.open();
    if (!query.eof())
        parties.fTariff =
            TOfferTariff{query.fieldAsString(QStringLiteral("name")), query.fieldAsString(QStringLiteral("notes"))};
    query.close();

    query.setSql(QStringLiteral("SELECT * FROM dbx_zone WHERE id = '%d' LIMIT 1;"), {zoneID});
    query.open();
    if (!query.eof())
        parties.fZone =
            TOfferZone{query.fieldAsString(QStringLiteral("name")), query.fieldAsString(QStringLiteral("laufzeit")),
                       query.fieldAsString(QStringLiteral("notes"))};
    query.close();
    return parties;
}

} // namespace tarvio
