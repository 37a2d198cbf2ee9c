/*
 * Compares rate cards and country lists with a tariff's zones in the database and writes the
 * differences. It also exports a tariff's prices and country memberships as rows, writes delimited
 * files, and copies a whole tariff. PlanRateCard and PlanCountryList only read and count;
 * CreateUnknownCountries may then queue the countries a list named but the database lacks.
 * ApplyTariffImport takes those plans and writes in one transaction, working each difference out
 * again from the rows as they stand at that moment. MatchZone's name matching, ZonePrices'
 * one-price-per-weight view and CopyRows' column copying are shared by these steps.
 */
#include "ratecard/tariffimport.h"

#include "ratedb/countrycodes.h"
#include "ratedb/query.h"

#include <QHash>
#include <QMap>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace tarvio {

using namespace Qt::Literals::StringLiterals;

namespace {

struct TZoneRow {
    qint32 id;
    QString name;
};

// Zones come in ascending id, which fixes the column order of exported cards and which zone wins
// when two share a name.
QList<TZoneRow> TariffZones(TConnection &db, qint32 tariffId)
{
    QList<TZoneRow> zones;
    TQuery q(db);
    q.setSql(u"SELECT id, name FROM dbx_zone WHERE tarif_id = '%d' ORDER BY id"_s, {tariffId});
    q.open();
    for (; !q.eof(); q.next())
        zones.append({q.fieldAsInt(u"id"_s), q.fieldAsString(u"name"_s)});
    q.close();
    return zones;
}

// The zone of that name: the exact name first, else without regard to case and blanks.
qint32 MatchZone(const QList<TZoneRow> &zones, const QString &name)
{
    for (const TZoneRow &z : zones)
        if (z.name == name)
            return z.id;
    // Only outer blanks are trimmed, so ' zone 1 ' matches 'Zone 1' but 'Zone1' does not; 0 means
    // no zone matched.
    const QString folded = name.trimmed().toCaseFolded();
    for (const TZoneRow &z : zones)
        if (z.name.trimmed().toCaseFolded() == folded)
            return z.id;
    return 0;
}

bool TariffExists(TConnection &db, qint32 tariffId)
{
    TQuery q(db);
    q.setSql(u"SELECT id FROM dbx_tarif WHERE id = '%d'"_s, {tariffId});
    q.open();
    const bool found = !q.eof();
    q.close();
    return found;
}

// The zone's prices by weight, each weight once (the first row of a weight counts).
QMap<double, QPair<qint32, double>> ZonePrices(TConnection &db, qint32 zoneId, QList<qint32> *extraRows = nullptr)
{
    // Rows come by weight and then id, so of several rows with one weight the lowest id is kept
    // and the rest go to extraRows when it is given. Weights match by exact double equality, and
    // each value is the pair of row id and price.
    QMap<double, QPair<qint32, double>> prices;
    TQuery q(db);
    q.setSql(u"SELECT id, gewicht, preis FROM dbx_preis WHERE zone_id = '%d' ORDER BY gewicht, id"_s, {zoneId});
    q.open();
    for (; !q.eof(); q.next()) {
        const double w = q.fieldAsDouble(u"gewicht"_s);
        if (prices.contains(w)) {
            if (extraRows)
                extraRows->append(q.fieldAsInt(u"id"_s));
            continue;
        }
        prices.insert(w, {q.fieldAsInt(u"id"_s), q.fieldAsDouble(u"preis"_s)});
    }
    q.close();
    return prices;
}

QString CountryName(TConnection &db, qint32 id)
{
    TQuery q(db);
    q.setSql(u"SELECT name FROM dbx_country WHERE id = '%d'"_s, {id});
    q.open();
    const QString name = q.eof() ? QString() : q.fieldAsString(u"name"_s);
    q.close();
    return name;
}

// Number cells are written with '.' and text is trimmed, so a country or zone cell compares alike
// whether the spreadsheet stored it as a number or as text.
QString CellText(const TRateCardCell &cell)
{
    return cell.number ? FormatRateCardNumber(*cell.number, u'.') : cell.text.trimmed();
}

// The columns of a table as the file has them, the key left out.
QStringList CopyColumns(TConnection &db, const QString &table)
{
    // SQLite's table_info lists every column; primary-key columns are left out so that copies get
    // new ids. Each name is double-quoted, with inner quotes doubled.
    QStringList columns;
    TQuery q(db);
    q.setText(u"PRAGMA table_info(\"%1\")"_s.arg(table));
    q.open();
    for (; !q.eof(); q.next())
        if (q.fieldAsInt(u"pk"_s) == 0)
            columns.append(u"\""_s + q.fieldAsString(u"name"_s).replace(u'"', u"\"\""_s) + u'"');
    q.close();
    return columns;
}

// Copies the rows of `table` where `key` = from, with `key` set to `to`; returns the
// pairs of old and new ids when the table has ids.
QList<QPair<qint32, qint32>> CopyRows(TConnection &db, const QString &table, const QString &key, qint32 from,
                                      qint32 to, bool hasIds = true)
{
    // The key column's value becomes a placeholder that is later replaced by the new owner id;
    // every other column is copied as it stands.
    QList<QPair<qint32, qint32>> pairs;
    QStringList columns = CopyColumns(db, table);
    QStringList values = columns;
    const QString quotedKey = u"\""_s + key + u'"';
    const qsizetype at = columns.indexOf(quotedKey);
    if (at >= 0)
        values[at] = u"'%d'"_s; // the new owner
    TQuery q(db);
    // Without ids, one INSERT ... SELECT copies all matching rows at once, and no pairs are
    // returned.
    if (!hasIds) {
        q.setSql(u"INSERT INTO %1 ( %2 ) SELECT %3 FROM %1 WHERE %4 = '%d'"_s
                     .arg(table, columns.join(u", "_s), values.join(u", "_s).replace(u"'%d'"_s, QString::number(to)),
                          quotedKey),
                 {from});
        q.execSql();
        return pairs;
    }
    // The ids are collected before any insert, and each row is then copied on its own so that
    // lastInsertRowId pairs it with its copy. Copying zones 5 and 6 gives (5, new) and (6, new),
    // in id order.
    QList<qint32> ids;
    q.setSql(u"SELECT id FROM %1 WHERE %2 = '%d' ORDER BY id"_s.arg(table, quotedKey), {from});
    q.open();
    for (; !q.eof(); q.next())
        ids.append(q.fieldAsInt(u"id"_s));
    q.close();
    const QString select = values.join(u", "_s).replace(u"'%d'"_s, QString::number(to));
    for (const qint32 id : std::as_const(ids)) {
        q.setSql(u"INSERT INTO %1 ( %2 ) SELECT %3 FROM %1 WHERE id = '%d'"_s.arg(table, columns.join(u", "_s), select),
                 {id});
        q.execSql();
        pairs.append({id, qint32(db.lastInsertRowId())});
    }
    return pairs;
}

} // namespace

// Only counts and the card's prices go into the plan; nothing is written. tariffFound, when given,
// reports whether the tariff exists, and an unknown tariff gives a plan without zones.
TRateCardPlan PlanRateCard(TConnection &db, qint32 tariffId, const TRateCard &card, TRateCardMode mode,
                           bool *tariffFound)
{
    TRateCardPlan plan;
    plan.tariffId = tariffId;
    plan.mode = mode;
    const bool found = TariffExists(db, tariffId);
    if (tariffFound)
        *tariffFound = found;
    if (!found)
        return plan;
    const QList<TZoneRow> zones = TariffZones(db, tariffId);
    for (const TRateCardZone &cz : card.zones) {
        TZonePlan zp;
        zp.name = cz.name;
        // A card zone that matches none of the tariff's gets id 0 and no existing prices, so every
        // one of its prices counts as added.
        zp.zoneId = MatchZone(zones, cz.name);
        zp.rowsRead = int(cz.prices.size());
        zp.prices = cz.prices;
        const auto existing = zp.zoneId ? ZonePrices(db, zp.zoneId) : QMap<double, QPair<qint32, double>>();
        QSet<double> inCard;
        // A weight missing from the zone counts as added, a same price as unchanged, and any other
        // price as replaced. Existing 1→5, 2→7, 5→9 against card 1→5, 2→8, 10→12 gives 1
        // unchanged, 1 replaced and 1 added. In Replace mode weight 5 also counts as 1 removed.
        for (const TRateCardPrice &p : cz.prices) {
            inCard.insert(p.weight);
            const auto it = existing.constFind(p.weight);
            if (it == existing.cend())
                ++zp.added;
            else if (it->second == p.price)
                ++zp.unchanged;
            else
                ++zp.replaced;
        }
        if (mode == TRateCardMode::Replace)
            for (auto it = existing.cbegin(); it != existing.cend(); ++it)
                zp.removed += inCard.contains(it.key()) ? 0 : 1;
        plan.zones.append(zp);
    }
    return plan;
}

// The plan holds every zone of the tariff, then each new zone name that matches none of them. For
// each it lists the countries the file assigns and what that adds and removes against current
// memberships. Rows that cannot be used become problems, numbered from 1.
TCountryListPlan PlanCountryList(TConnection &db, qint32 tariffId, const TRateCardTable &list,
                                 const QStringList &newZones)
{
    using P = TCountryListProblem::Kind;
    TCountryListPlan plan;
    plan.tariffId = tariffId;
    const QList<TZoneRow> zones = TariffZones(db, tariffId);
    for (const TZoneRow &z : zones)
        plan.zones.append({z.name, z.id, {}, {}, {}});
    for (const QString &name : newZones)
        if (!MatchZone(zones, name))
            plan.zones.append({name, 0, {}, {}, {}});

    // Looks a name up among the planned zones, including the new ones: the exact name first, then
    // case-folded with outer blanks trimmed; -1 when none matches.
    auto zoneIndex = [&](const QString &name) -> int {
        for (int i = 0; i < plan.zones.size(); ++i)
            if (plan.zones[i].zoneName == name)
                return i;
        const QString folded = name.trimmed().toCaseFolded();
        for (int i = 0; i < plan.zones.size(); ++i)
            if (plan.zones[i].zoneName.trimmed().toCaseFolded() == folded)
                return i;
        return -1;
    };

    // the file's countries: by id, code and name
    QHash<QString, qint32> byName, byFolded;
    TQuery q(db);
    q.setText(u"SELECT id, name FROM dbx_country ORDER BY id"_s);
    q.open();
    // With the query ordered by id, a name held by several countries keeps the lowest id.
    for (; !q.eof(); q.next()) {
        const qint32 id = q.fieldAsInt(u"id"_s);
        const QString name = q.fieldAsString(u"name"_s);
        if (!byName.contains(name))
            byName.insert(name, id);
        if (!byFolded.contains(name.trimmed().toCaseFolded()))
            byFolded.insert(name.trimmed().toCaseFolded(), id);
    }
    q.close();
    // Tries an ISO code, then the exact name, then the folded name, then the code that
    // IsoCodeForName gives for a name in another language; 0 when all of these fail.
    auto findCountry = [&](const QString &text) -> qint32 {
        if (LooksLikeIsoCode(text))
            if (const std::optional<qint32> id = FindCountryByCode(db, text))
                return *id;
        if (byName.contains(text))
            return byName.value(text);
        if (byFolded.contains(text.trimmed().toCaseFolded()))
            return byFolded.value(text.trimmed().toCaseFolded());
        // a name in another language: through its ISO code
        const QString code = IsoCodeForName(text);
        if (!code.isEmpty())
            if (const std::optional<qint32> id = FindCountryByCode(db, code))
                return *id;
        return 0;
    };

    QHash<qint32, int> assignedRow;
    bool first = true;
    for (int r = 0; r < list.rows.size(); ++r) {
        const QList<TRateCardCell> &row = list.rows[r];
        const QString country = CellText(row.value(0));
        const QString zone = CellText(row.value(1));
        // Rows with both cells blank are skipped and do not count as the first row.
        if (country.isEmpty() && zone.isEmpty())
            continue;
        const int zi = zoneIndex(zone);
        // Only the first non-blank row can be a header, and only when its zone cell names no zone;
        // any later row with an unknown zone becomes a problem.
        if (first) {
            first = false;
            if (zi < 0)
                continue; // a header
        }
        if (zi < 0) {
            plan.problems.append({P::UnknownZone, r + 1, country, zone});
            continue;
        }
        const qint32 id = findCountry(country);
        if (!id) {
            plan.problems.append({P::UnknownCountry, r + 1, country, zone});
            continue;
        }
        // a country may belong to several zones of a tariff, but not twice to one
        if (plan.zones[zi].countries.contains(id)) {
            plan.problems.append({P::CountryTwice, r + 1, country, zone});
            continue;
        }
        plan.zones[zi].countries.append(id);
        assignedRow.insert(id, r);
    }

    // Every existing zone is in the plan, so a zone the file never names has all its countries
    // listed as removed. Both lists give country names.
    for (TCountryZonePlan &zp : plan.zones) {
        QList<qint32> before;
        if (zp.zoneId) {
            q.setSql(u"SELECT country_id FROM dbx_zone_has_country WHERE zone_id = '%d' ORDER BY country_id"_s,
                     {zp.zoneId});
            q.open();
            for (; !q.eof(); q.next())
                before.append(q.fieldAsInt(u"country_id"_s));
            q.close();
        }
        for (const qint32 id : std::as_const(zp.countries))
            if (!before.contains(id))
                zp.added.append(CountryName(db, id));
        for (const qint32 id : std::as_const(before))
            if (!zp.countries.contains(id))
                zp.removed.append(CountryName(db, id));
    }
    return plan;
}

// Queues the country text of each UnknownCountry problem once and skips texts already queued, so a
// second call adds nothing. A text that looks like an ISO code is queued with no code; any other
// gets whatever code IsoCodeForName finds, possibly none.
void CreateUnknownCountries(TCountryListPlan &plan)
{
    QSet<QString> taken;
    for (const auto &c : std::as_const(plan.create))
        taken.insert(c.first);
    for (const TCountryListProblem &p : std::as_const(plan.problems)) {
        if (p.kind != TCountryListProblem::Kind::UnknownCountry || taken.contains(p.country))
            continue;
        taken.insert(p.country);
        const QString code = LooksLikeIsoCode(p.country) ? QString() : IsoCodeForName(p.country);
        plan.create.append({p.country, code});
    }
}

// Progress is counted in units: each price zone counts its prices plus one, and each country zone
// or country to create counts one. A callback that returns false rolls everything back and makes
// the call return false; without a callback the work runs to the end. Any exception rolls back an
// open transaction and is thrown again.
bool ApplyTariffImport(TConnection &db, const TRateCardPlan *prices, const TCountryListPlan *countries,
                       const TTariffImportProgress &progress)
{
    qint64 total = 0;
    if (prices)
        for (const TZonePlan &z : prices->zones)
            total += z.prices.size() + 1;
    if (countries)
        total += countries->zones.size() + countries->create.size();
    qint64 done = 0;
    auto step = [&](qint64 n) { return !progress || progress(done += n, total); };

    db.begin();
    try {
        TQuery q(db);
        QHash<QString, qint32> createdZones;
        if (prices) {
            for (const TZonePlan &zp : prices->zones) {
                qint32 zoneId = zp.zoneId;
                // A zone with id 0 is created here and remembered by its exact name, which is the
                // only way the country part can find it.
                if (!zoneId) {
                    q.setSql(u"INSERT INTO dbx_zone ( tarif_id, name ) VALUES ( '%d', '%s' )"_s,
                             {prices->tariffId, zp.name});
                    q.execSql();
                    zoneId = qint32(db.lastInsertRowId());
                    createdZones.insert(zp.name, zoneId);
                }
                // Only what differs is written: rows that stay keep their ids, and a
                // card that matches the file leaves it as it was.
                QList<qint32> extra;
                // Prices are compared again with the database as it is now; the plan's counts are
                // not used.
                const auto existing = ZonePrices(db, zoneId, &extra);
                QSet<double> inCard;
                for (const TRateCardPrice &p : zp.prices) {
                    inCard.insert(p.weight);
                    const auto it = existing.constFind(p.weight);
                    if (it == existing.cend()) {
                        // as text in full precision: the REAL column stores the number
                        q.setSql(u"INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( '%d', '%s', '%s' )"_s,
                                 {zoneId, QString::number(p.weight, 'g', 17), QString::number(p.price, 'g', 17)});
                        q.execSql();
                    } else if (it->second != p.price) {
                        q.setSql(u"UPDATE dbx_preis SET preis = '%s' WHERE id = '%d'"_s,
                                 {QString::number(p.price, 'g', 17), it->first});
                        q.execSql();
                    }
                }
                // Replace deletes the weights missing from the card and also the duplicate rows
                // that ZonePrices set aside; in any other mode both stay.
                if (prices->mode == TRateCardMode::Replace) {
                    for (auto it = existing.cbegin(); it != existing.cend(); ++it)
                        if (!inCard.contains(it.key()))
                            extra.append(it->first);
                    for (const qint32 id : std::as_const(extra)) {
                        q.setSql(u"DELETE FROM dbx_preis WHERE id = '%d'"_s, {id});
                        q.execSql();
                    }
                }
                if (!step(zp.prices.size() + 1)) {
                    db.rollback();
                    return false;
                }
            }
        }
        if (countries) {
            QHash<QString, qint32> createdCountries;
            for (const auto &[name, code] : countries->create) {
                q.setSql(u"INSERT INTO dbx_country ( name ) VALUES ( '%s' )"_s, {name});
                q.execSql();
                const qint32 id = qint32(db.lastInsertRowId());
                createdCountries.insert(name, id);
                // The code is stored only when there is one, the database has the column, and
                // CountryWithCode returns false for it.
                if (!code.isEmpty() && HasIsoCodeColumn(db) && !CountryWithCode(db, code, id)) {
                    q.setSql(u"UPDATE dbx_country SET iso_code = '%s' WHERE id = '%d'"_s, {code, id});
                    q.execSql();
                }
                if (!step(1)) {
                    db.rollback();
                    return false;
                }
            }
            // A planned zone with id 0 that the price part did not create is skipped.
            for (const TCountryZonePlan &zp : countries->zones) {
                qint32 zoneId = zp.zoneId ? zp.zoneId : createdZones.value(zp.zoneName);
                if (!zoneId)
                    continue;
                // Wanted means the plan's countries plus each created country whose UnknownCountry
                // problem named this zone, compared case-folded with outer blanks trimmed.
                QList<qint32> wanted = zp.countries;
                for (const TCountryListProblem &p : countries->problems)
                    if (p.kind == TCountryListProblem::Kind::UnknownCountry && createdCountries.contains(p.country) &&
                        p.zone.trimmed().toCaseFolded() == zp.zoneName.trimmed().toCaseFolded() &&
                        !wanted.contains(createdCountries.value(p.country)))
                        wanted.append(createdCountries.value(p.country));
                QList<qint32> before;
                q.setSql(u"SELECT country_id FROM dbx_zone_has_country WHERE zone_id = '%d'"_s, {zoneId});
                q.open();
                for (; !q.eof(); q.next())
                    before.append(q.fieldAsInt(u"country_id"_s));
                q.close();
                // Only the difference is written: memberships no longer wanted are deleted, new
                // ones inserted, and unchanged ones left alone.
                for (const qint32 id : std::as_const(before))
                    if (!wanted.contains(id)) {
                        q.setSql(u"DELETE FROM dbx_zone_has_country WHERE zone_id = '%d' AND country_id = '%d'"_s,
                                 {zoneId, id});
                        q.execSql();
                    }
                for (const qint32 id : std::as_const(wanted))
                    if (!before.contains(id)) {
                        q.setSql(u"INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES ( '%d', '%d' )"_s,
                                 {zoneId, id});
                        q.execSql();
                    }
                if (!step(1)) {
                    db.rollback();
                    return false;
                }
            }
        }
        db.commit();
    } catch (...) {
        if (db.inTransaction())
            db.rollback();
        throw;
    }
    return true;
}

// A header row holds the title and the zone names in id order, followed by one row per weight
// across all zones, by ascending weight; where a zone has no price at a weight its cell stays
// empty. Zones A with 1→5 and B with 1→6, 2→8 give [title, A, B], [1, 5, 6] and [2, empty, 8].
QList<QStringList> RateCardRows(TConnection &db, qint32 tariffId, const QString &title, QChar decimal)
{
    const QList<TZoneRow> zones = TariffZones(db, tariffId);
    QStringList header{title};
    QMap<double, QStringList> byWeight;
    for (int i = 0; i < zones.size(); ++i) {
        header.append(zones[i].name);
        const auto prices = ZonePrices(db, zones[i].id);
        for (auto it = prices.cbegin(); it != prices.cend(); ++it) {
            QStringList &row = byWeight[it.key()];
            if (row.isEmpty())
                row = QStringList(zones.size() + 1);
            row[i + 1] = FormatRateCardNumber(it->second, decimal);
        }
    }
    QList<QStringList> rows{header};
    for (auto it = byWeight.begin(); it != byWeight.end(); ++it) {
        it.value()[0] = FormatRateCardNumber(it.key(), decimal);
        rows.append(it.value());
    }
    return rows;
}

// After a header of the two titles come the memberships, one row each, ordered by zone id and then
// country name; a country in several zones appears once per zone.
QList<QStringList> CountryListRows(TConnection &db, qint32 tariffId, const QString &countryTitle,
                                   const QString &zoneTitle)
{
    QList<QStringList> rows{{countryTitle, zoneTitle}};
    const bool codes = HasIsoCodeColumn(db);
    TQuery q(db);
    q.setSql(u"SELECT c.name AS country, %1 AS code, z.name AS zone FROM dbx_zone z "
             "JOIN dbx_zone_has_country zc ON zc.zone_id = z.id JOIN dbx_country c ON c.id = zc.country_id "
             "WHERE z.tarif_id = '%d' ORDER BY z.id, c.name"_s.arg(codes ? u"c.iso_code"_s : u"''"_s),
             {tariffId});
    q.open();
    for (; !q.eof(); q.next()) {
        // the code where there is one: it reads back whatever the name's language
        const QString code = q.fieldAsString(u"code"_s);
        rows.append({code.isEmpty() ? q.fieldAsString(u"country"_s) : code, q.fieldAsString(u"zone"_s)});
    }
    q.close();
    return rows;
}

void WriteDelimitedFile(const QString &path, const QList<QStringList> &rows, QChar separator)
{
    // Writes UTF-8, each row ended by CR LF. With ';', the field ' a' is written as " a" and the
    // field 'x;y' as "x;y".
    QByteArray out;
    for (const QStringList &row : rows) {
        QStringList fields;
        for (QString f : row) {
            // The reader takes quotes inside a plain field as they are; only a field that
            // holds the separator, starts with a quote or has surrounding blanks is quoted.
            if (f.contains(separator) || f.startsWith(u'"') || f != f.trimmed())
                f = u'"' + f.replace(u'"', u"\"\""_s) + u'"';
            // a field holds no line break: the reader ends a line there, quotes or not
            f.replace(u'\n', u' ').replace(u'\r', u' ');
            fields.append(f);
        }
        out += fields.join(separator).toUtf8() + "\r\n";
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        throw TFileProblem(TErrorKind::Other, TErrorAction::Writing, path, file.errorString());
}

// Copies the tariff row under a new id and the new name, then its fees and zones, and for each
// zone its prices, fees and country memberships. All of it runs in one transaction, rolled back on
// any exception, and the new tariff's id is returned. An unknown id throws before anything is
// written.
qint32 DuplicateTariff(TConnection &db, qint32 tariffId, const QString &newName)
{
    db.begin();
    try {
        TQuery q(db);
        if (!TariffExists(db, tariffId))
            throw DatabaseError(TErrorKind::Other, TErrorAction::Writing, db.path(),
                                u"no tariff with id %1"_s.arg(tariffId));
        // Primary-key columns are left out, so the copy gets a new id.
        const QStringList columns = CopyColumns(db, u"dbx_tarif"_s);
        q.setSql(u"INSERT INTO dbx_tarif ( %1 ) SELECT %1 FROM dbx_tarif WHERE id = '%d'"_s.arg(columns.join(u", "_s)),
                 {tariffId});
        q.execSql();
        const qint32 newTariff = qint32(db.lastInsertRowId());
        q.setSql(u"UPDATE dbx_tarif SET name = '%s' WHERE id = '%d'"_s, {newName, newTariff});
        q.execSql();
        CopyRows(db, u"dbx_tarif_has_fee"_s, u"tarif_id"_s, tariffId, newTariff);
        for (const auto &[oldZone, newZone] : CopyRows(db, u"dbx_zone"_s, u"tarif_id"_s, tariffId, newTariff)) {
            CopyRows(db, u"dbx_preis"_s, u"zone_id"_s, oldZone, newZone);
            CopyRows(db, u"dbx_zone_has_fee"_s, u"zone_id"_s, oldZone, newZone);
            CopyRows(db, u"dbx_zone_has_country"_s, u"zone_id"_s, oldZone, newZone, false);
        }
        db.commit();
        return newTariff;
    } catch (...) {
        if (db.inTransaction())
            db.rollback();
        throw;
    }
}

} // namespace tarvio
