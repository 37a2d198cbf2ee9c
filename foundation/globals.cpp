#include "foundation/globals.h"

namespace tarvio {

TLanguageManager *LanguageManager = nullptr;
TGlobalSettings *GlobalSettings = nullptr;

QString UnitCurrency = QStringLiteral("€");
QString UnitWeight = QStringLiteral("kg");
QString UnitDimension = QStringLiteral("cm");

QString GetLanguageString(int index, const QString &aDefault)
{
    Q_UNUSED(index);
    return aDefault; // until the language catalogue plugs in
}

} // namespace tarvio
