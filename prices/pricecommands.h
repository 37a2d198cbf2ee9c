#pragma once

// The price list's commands: the context menu of the price list (new, edit, delete
// selected, delete all of the zone, import, export, wizard), its keys and enabled
// states. Installed once by the tariff page on its price list and menu.

namespace tarvio {

class TForm1;
class TTariffPage;

void InstallPriceCommands(TForm1 &form, TTariffPage &page);

} // namespace tarvio
