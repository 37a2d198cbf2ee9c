#pragma once

// Program-wide state: the unit labels, the settings object, the language manager and
// the one text lookup. GlobalsStart runs before the first window exists and GlobalsEnd
// after the last one has closed.

#include <QString>

namespace tarvio {

class TLanguageManager;
class TGlobalSettings;

// Null until the main window creates it; every text lookup then yields its default. The
// main window owns it; a manager that goes away unregisters itself here.
extern TLanguageManager *LanguageManager;
// Created and loaded by GlobalsStart, saved and freed by GlobalsEnd.
extern TGlobalSettings *GlobalSettings;

// Unit labels; replaced from the open database's dbx_config row. Labels only: no value
// is ever converted between units.
extern QString UnitCurrency;
extern QString UnitWeight;
extern QString UnitDimension;

// The translation of text `index` in the active language of LanguageManager, else
// aDefault (also when there is no manager or no active language).
QString GetLanguageString(int index, const QString &aDefault);

// Sets the unit labels to "€", "kg", "cm", creates GlobalSettings and reads the settings
// file (writing it when it is missing). A FileError from the settings file reaches the
// caller; GlobalSettings exists in any case afterwards.
void GlobalsStart();

// Saves the settings file once more and frees GlobalSettings, then puts the unit labels
// back to their defaults. GlobalSettings is freed even when saving throws FileError.
void GlobalsEnd();

} // namespace tarvio
