#pragma once

// The size the main window starts with where the screen has room for it. On its own so
// that what checks the manual's pictures against it needs no window.

#include <QSize>

namespace tarvio {

inline constexpr QSize MainWindowPreferredSize{760, 560};

} // namespace tarvio
