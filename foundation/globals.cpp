/*
 * Defines the program-wide pointers and unit labels, and the start and end routines that set them
 * up and tear them down; GetLanguageString reads LanguageManager on each call, so it follows
 * whichever language is active at that moment.
 */
#include "foundation/globals.h"

#include "foundation/languagemanager.h"
#include "foundation/settings.h"

#include <memory>

namespace tarvio {

TLanguageManager *LanguageManager = nullptr;
TGlobalSettings *GlobalSettings = nullptr;

namespace {

const QString DefaultUnitCurrency = QStringLiteral("€");
const QString DefaultUnitWeight = QStringLiteral("kg");
const QString DefaultUnitDimension = QStringLiteral("cm");

// Shared by start and end, so unit labels replaced from a database do not carry over into the next
// session.
void ResetUnits()
{
    UnitCurrency = DefaultUnitCurrency;
    UnitWeight = DefaultUnitWeight;
    UnitDimension = DefaultUnitDimension;
}

} // namespace

QString UnitCurrency = QStringLiteral("€");
QString UnitWeight = QStringLiteral("kg");
QString UnitDimension = QStringLiteral("cm");

QString GetLanguageString(int index, const QString &aDefault)
{
    if (LanguageManager) {
        if (const TLanguage *language = LanguageManager->ActiveLanguage())
            return language->GetString(index, aDefault);
    }
    return aDefault;
}

void GlobalsStart()
{
    ResetUnits();
    // Frees a settings object left by an earlier start, so a second GlobalsStart does not leak it.
    delete GlobalSettings;
    GlobalSettings = new TGlobalSettings();
    GlobalSettings->LoadFromFile();
}

void GlobalsEnd()
{
    // Taken out of the global first, so nothing sees a half-freed object and the
    // settings are freed even when the last save fails.
    std::unique_ptr<TGlobalSettings> settings(GlobalSettings);
    GlobalSettings = nullptr;
    if (settings)
        settings->SaveToFile();
    settings.reset();
    ResetUnits();
}

} // namespace tarvio
