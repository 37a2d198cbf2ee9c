#pragma once

// The JSON form of a calculation's result, shared by tarvio-quote --json and the quote
// service so that a script reads the same keys from both, and the one lookup of a
// destination country from what a user or a shop typed.

#include "calc/calculation.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace tarvio {

class TConnection;
class TLanguageManager;

// "carrier", "tariff", "zone", "spedition_id", "tarif_id", "zone_id", "real_weight",
// "volume_weight", "list_price", "total", "fees" (each {"name", "value"}); what the
// tariff's pricing rules made of the consignment: "chargeable_weight", "pieces", the
// ship `date` it was priced for, and for a tariff that prices each piece "lines" (each
// {"line", "count", "weight", "price"}).
QJsonObject OfferJson(const TOffer &offer, const QDate &date);
// "carrier", "tariff", "zone", "reason" (the fixed keyword), "reason_text".
QJsonObject NotOfferedJson(const TNotOffered &zone);
// "line", "reason" (the fixed keyword), "reason_text".
QJsonObject SkippedLineJson(const TSkippedLine &line);

QJsonArray OffersJson(const TCalcResult &result, const QDate &date);
QJsonArray NotOfferedListJson(const TCalcResult &result);
QJsonArray SkippedLinesJson(const TCalcResult &result);

// A country as the database knows it, for lists offered to a shop.
struct TCountryEntry {
    qint32 fID = 0;
    QString fName;
    QString fCode; // empty when the database keeps no codes or this country has none
};

// Every country, in the order of their ids.
std::vector<TCountryEntry> ReadCountries(TConnection &db);

// The country meant by `text`: where the database keeps codes, a two-letter text is
// tried as a code first (any letter case); then the exact name, failing that the same
// name without regard to case. None, with `problem` saying why ("no country named
// "Atlantis"", or the ids when several countries carry the name).
std::optional<qint32> ResolveCountry(TConnection &db, const QString &text, QString &problem);

// Activates the output language from the language container `containerPath`: the one
// asked for by its English name (any letter case; false when the container lacks it),
// else the one the window would take for the user's locale. Without the container
// none is active and the built-in texts apply.
bool ActivateOutputLanguage(TLanguageManager &manager, const QString &containerPath, const QString &asked);

} // namespace tarvio
