#pragma once

// Bringing a whole rate card and a country list into one tariff, and sending them back
// out. The import is planned first (what each zone gets, loses and keeps), shown, and
// then applied in one transaction; Cancel through the progress, or any error, rolls it
// back so that the file is as it was.

#include "ratecard/ratecardreader.h"
#include "ratedb/connection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tarvio {

enum class TRateCardMode {
    Replace, // a zone's price list becomes the card's
    Merge,   // the card's weights get its prices, other weights stay
};

struct TZonePlan {
    QString name;
    qint32 zoneId = 0; // 0: a new zone
    int rowsRead = 0;  // prices of the card for the zone
    int replaced = 0;  // existing weights whose price changes
    int unchanged = 0; // existing weights with the same price
    int added = 0;     // weights the zone does not have yet
    int removed = 0;   // weights the zone loses (replace only)
    QList<TRateCardPrice> prices;
    bool isNew() const { return zoneId == 0; }
};

struct TRateCardPlan {
    qint32 tariffId = 0;
    TRateCardMode mode = TRateCardMode::Replace;
    QList<TZonePlan> zones;
};

// Zones are matched by name within the tariff: the exact name first, else the same
// name without regard to case and surrounding blanks. Throws DatabaseError; a tariff
// that does not exist is a TRateCardPlan without zones and `tariffFound` false.
TRateCardPlan PlanRateCard(TConnection &db, qint32 tariffId, const TRateCard &card, TRateCardMode mode,
                           bool *tariffFound = nullptr);

// One line of a country list that could not be taken.
struct TCountryListProblem {
    enum class Kind { UnknownCountry, UnknownZone, CountryTwice };
    Kind kind;
    int row = 0; // of the file, from 1
    QString country;
    QString zone;
};

struct TCountryZonePlan {
    QString zoneName;
    qint32 zoneId = 0; // 0: a zone the rate card creates
    QList<qint32> countries; // the zone's countries afterwards
    QStringList added;   // names of the countries it gains
    QStringList removed; // names of the countries it loses
};

struct TCountryListPlan {
    qint32 tariffId = 0;
    QList<TCountryZonePlan> zones; // every zone of the tariff, and the card's new ones
    QList<TCountryListProblem> problems;
    // Unknown countries to be created (filled by the caller from the problems when the
    // user says so): name and, when the name is an ISO name, its code.
    QList<QPair<QString, QString>> create;
};

// Reads a country list: two columns, a country (ISO code, or a name as the file has it
// or in English, German or French) and a zone name of the tariff (or of `newZones`, the
// zones a rate card imported alongside creates). A first row whose zone cell names no
// zone is a header. Every zone of the tariff gets exactly the countries the list gives
// it.
TCountryListPlan PlanCountryList(TConnection &db, qint32 tariffId, const TRateCardTable &list,
                                 const QStringList &newZones = {});

// Adds the unknown countries of the plan to `create` (with their ISO codes where the
// name is an ISO name), so that applying the plan creates and assigns them.
void CreateUnknownCountries(TCountryListPlan &plan);

// Done and total steps; returning false cancels.
using TTariffImportProgress = std::function<bool(qint64 done, qint64 total)>;

// Applies the rate card plan and/or the country list plan (either may be null) in one
// transaction. Returns false when cancelled (nothing changed); throws DatabaseError
// after rolling back.
bool ApplyTariffImport(TConnection &db, const TRateCardPlan *prices, const TCountryListPlan *countries,
                       const TTariffImportProgress &progress = {});

// The tariff's price lists in the rate card layout: a title, then one column per zone
// (in the order of their ids), one row per weight any zone has, empty where a zone has
// no price at that weight.
QList<QStringList> RateCardRows(TConnection &db, qint32 tariffId, const QString &title, QChar decimal);
// The tariff's country list: a header, then country and zone per assignment.
QList<QStringList> CountryListRows(TConnection &db, qint32 tariffId, const QString &countryTitle,
                                   const QString &zoneTitle);

// Writes rows as delimited text (UTF-8, fields quoted where they hold the separator,
// start with a quote or have surrounding blanks) to `path`, replacing it only once it is completely
// written. Throws TFileProblem.
void WriteDelimitedFile(const QString &path, const QList<QStringList> &rows, QChar separator);

// Copies the tariff with its fees, zones, price lists, zone fees and country
// assignments under a new name, every column of each row (whatever columns the file
// has), in one transaction. Returns the new tariff's id; throws DatabaseError after
// rolling back.
qint32 DuplicateTariff(TConnection &db, qint32 tariffId, const QString &newName);

} // namespace tarvio
