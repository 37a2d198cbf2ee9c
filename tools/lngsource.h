#pragma once

// The translation source of a language (data/lang/*.txt) read into a language, as
// tarvio-lng reads it to build a language file and as the tests read the sources the
// program ships: one reader, so what the tests accept is what the build accepts.
//
// A source is UTF-8 text (a byte-order mark in front is skipped). Lines starting with
// '#' are comments, blank lines are ignored. First come the header keys, each exactly
// once and in the order of LngHeaderKeys, then one line per text, "number=translation",
// kept in file order. A value is everything after the first '=', as it stands, except
// the escapes \n, \r, \t and \\.

#include <QByteArray>
#include <QString>

namespace tarvio {

class TLanguage;

// The one format version sources and language files are written and accepted in.
constexpr quint16 LngFormatVersion = 1;

constexpr int LngHeaderCount = 10;
extern const char *const LngHeaderKeys[LngHeaderCount];

// What stops a source: "<source name>:<line>: <what is wrong>".
struct TLngSourceError {
    QString message;
};

// Reads the source's header and texts into the language (its texts appended in file
// order). Throws TLngSourceError at the first line that does not fit.
void ParseLngSource(const QByteArray &bytes, const QString &sourceName, TLanguage &language);

} // namespace tarvio
