#pragma once

// The smallest rate database a calculation test needs, shared by the calculation's
// tests: one carrier "Alpha", one tariff "T" with a volumetric formula, one zone "Z"
// serving country 1 ("Land") with a price list.

#include <QLocale>
#include <QString>
#include <QStringList>

namespace tarvio::test {

inline const QLocale German(QLocale::German, QLocale::Germany);
inline const QLocale English(QLocale::English, QLocale::UnitedStates);

// The SQL of that database, the tariff with `formula` and the zone with the price
// points in `prices` ("gewicht:preis,...").
inline QString OneZone(const QString &formula, const QString &prices)
{
    QString sql = QStringLiteral("INSERT INTO dbx_spedition (id, name) VALUES (1, 'Alpha');"
                                 "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (1, 1, 'T', '%1');"
                                 "INSERT INTO dbx_zone (id, tarif_id, name) VALUES (1, 1, 'Z');"
                                 "INSERT INTO dbx_country (id, name) VALUES (1, 'Land');"
                                 "INSERT INTO dbx_zone_has_country VALUES (1, 1);")
                      .arg(formula);
    for (const QString &p : prices.split(u',', Qt::SkipEmptyParts)) {
        const QStringList gp = p.split(u':');
        sql += QStringLiteral("INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, %1, %2);").arg(gp[0], gp[1]);
    }
    return sql;
}

} // namespace tarvio::test
