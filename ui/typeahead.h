#pragma once

// A drop-down list picks an entry by the first letters typed into it. Only plain
// letters may do that: Alt+F is a menu's key or nothing, never a silent change to the
// first entry that starts with F.

class QComboBox;

namespace tarvio {

// From now on `box` and its open list ignore letters typed with Alt, Ctrl or Meta.
void TypeAheadPlainLettersOnly(QComboBox *box);

} // namespace tarvio
