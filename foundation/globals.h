#pragma once

// Program-wide state: the unit labels, the settings object, the language manager and
// the one text lookup. (Work in progress: the settings and language parts fill this in.)

#include <QString>

namespace tarvio {

class TLanguageManager;
class TGlobalSettings;

// Null until the main window creates it; every text lookup then yields its default.
extern TLanguageManager *LanguageManager;
extern TGlobalSettings *GlobalSettings;

// Unit labels; replaced from the open database's dbx_config row. Labels only: no value
// is ever converted between units.
extern QString UnitCurrency;
extern QString UnitWeight;
extern QString UnitDimension;

// The translation of text `index` in the active language, else aDefault.
QString GetLanguageString(int index, const QString &aDefault);

} // namespace tarvio
