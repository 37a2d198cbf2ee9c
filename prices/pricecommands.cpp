#include "prices/pricecommands.h"

#include "catalogue/tariffpage.h"
#include "shell/mainwindow.h"

namespace tarvio {

void InstallPriceCommands(TForm1 &, TTariffPage &)
{
}

} // namespace tarvio
