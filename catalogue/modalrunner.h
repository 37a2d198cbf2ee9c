#pragma once

// How the catalogue shows its modal windows (the three editors and the fee dialog).
// Normally exec(); a test puts its own runner in place that fills the window, presses
// its buttons and answers for the user, so no test ever waits in a modal loop.

#include <QDialog>

#include <functional>

namespace tarvio {

using TModalRunner = std::function<int(QDialog &dialog)>;

inline int RunModal(QDialog &dialog)
{
    return dialog.exec();
}

} // namespace tarvio
