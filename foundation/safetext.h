#pragma once

// Names from a rate database joined into one line of text. A name may carry direction
// marks or control characters, and neither may change how the rest of the line reads.

#include <QString>

namespace tarvio {

// One untrusted field set apart (U+2068 ... U+2069) for a text that joins several: the
// direction marks inside it then cannot reorder what follows, as a right-to-left
// override in a tariff name would otherwise reverse the zone name after it. Embeddings
// and overrides the field leaves open are closed before the isolate ends. A field of
// left-to-right text only comes back as it is.
QString IsolateBidi(const QString &text);

// A field for one tab-separated line on a terminal: a tab, a line break or any other
// control character (C0, DEL, C1, and the line and paragraph separators) is written as
// an escape, so that one record stays one line of its columns and no terminal control
// sequence reaches the terminal. A backslash is doubled, so the escapes read back
// unambiguously: tab "\t", line feed "\n", carriage return "\r", backslash "\\", any
// other as "\xHH" (below U+0100) or "\uHHHH".
QString TerminalField(const QString &text);

} // namespace tarvio
