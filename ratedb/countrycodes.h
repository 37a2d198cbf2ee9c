#pragma once

// Country codes: the two-letter ISO 3166-1 codes and the country names in English,
// German and French as the system's iso-codes data holds them, and the rate database's
// column dbx_country.iso_code that carries a country's code. Files made before the
// column existed are read as if every code were empty.

#include "ratedb/connection.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarvio {

struct TIsoCountry {
    QString code;    // "DE"
    QString english; // "Germany"
    QString german;  // "Deutschland"
    QString french;  // "Allemagne"
    // Further English names that mean the same country ("Federal Republic of Germany",
    // the common name) with their translations, for matching only.
    QStringList otherNames;
};

// Where the iso-codes data lies; the tests point it at a folder of their own.
QString IsoCodesDataFolder();
void SetIsoCodesDataFolder(const QString &folder);

// Every country of the iso-codes data, in the order of the data; empty (never an error)
// when the data is not installed, so that only the matching by name is lost.
const QList<TIsoCountry> &IsoCountries();

// The country's name in the language named like "de_DE", "fr_FR" (English otherwise).
QString IsoCountryName(const TIsoCountry &country, const QString &language);

// The code of the ISO country whose name in any of the three languages (official and
// common names included) is `name`, letter case and surrounding blanks aside; empty
// when none is.
QString IsoCodeForName(const QString &name);

// Whether `code` is two ASCII letters (either case): the only form a code can take.
bool LooksLikeIsoCode(const QString &code);

// Whether the file has the column (files made before it lack it). Asks the engine's
// schema, sends no statement.
bool HasIsoCodeColumn(TConnection &db);

// The country with this code (letter case aside); nothing when the file lacks the
// column or no country has the code.
std::optional<qint32> FindCountryByCode(TConnection &db, const QString &code);

// Another country of the file that has the code already, or nothing.
std::optional<qint32> CountryWithCode(TConnection &db, const QString &code, qint32 exceptId);

// Gives every country of the file that has no code the code of the ISO country whose
// name it bears, unless another country of the file has that code already (codes stay
// unique). Runs inside the caller's transaction, if any. Returns how many got a code.
int FillIsoCodesFromNames(TConnection &db);

} // namespace tarvio
