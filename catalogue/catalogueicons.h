#pragma once

// The small pictures of the rate catalogue: the tree's carrier, tariff and zone nodes,
// and the new / edit / delete / up / down commands of its menus and buttons. The
// numbers are the places these pictures have always had in the main window's image
// list, so a menu built from that list and one built from here look alike.

#include <QIcon>

namespace tarvio {

enum class TCatalogueIcon {
    New = 6,
    Edit = 7,
    Delete = 8,
    Spedition = 12,
    Tarif = 13,
    Zone = 14,
    Up = 100,
    Down = 101,
};

// Drawn once per run and then shared; needs a QGuiApplication.
QIcon CatalogueIcon(TCatalogueIcon icon);

} // namespace tarvio
