#include "foundation/safetext.h"

namespace tarvio {

namespace {

// Characters that can change the order of the text around them: right-to-left letters
// and digits, and the explicit marks, embeddings, overrides and isolates.
bool CanReorder(const QString &text)
{
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirPDF:
        case QChar::DirRLI:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

QString IsolateBidi(const QString &text)
{
    // Left-to-right text cannot reorder its neighbours: it stays as it is, and so do the
    // texts that are compared, copied or printed with it.
    if (!CanReorder(text))
        return text;
    // Inside the field, a U+2069 that closes no isolate of the field's own would close
    // the outer one early: it goes. Isolates the field opens are closed before the outer
    // one ends, and U+202C ends the embeddings and overrides opened since the last one.
    QString result;
    result.reserve(text.size() + 4);
    result += QChar(0x2068);
    qsizetype isolates = 0;
    qsizetype embeddings = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0x2066 || u == 0x2067 || u == 0x2068) {
            ++isolates;
        } else if (u == 0x2069) {
            if (isolates == 0)
                continue;
            --isolates;
        } else if (u == 0x202A || u == 0x202B || u == 0x202D || u == 0x202E) {
            ++embeddings;
        } else if (u == 0x202C && embeddings > 0) {
            --embeddings;
        }
        result += c;
    }
    for (qsizetype i = 0; i < embeddings; ++i)
        result += QChar(0x202C);
    for (qsizetype i = 0; i < isolates; ++i)
        result += QChar(0x2069);
    result += QChar(0x2069);
    return result;
}

QString TerminalField(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\') {
            result += QStringLiteral("\\\\");
        } else if (u == u'\t') {
            result += QStringLiteral("\\t");
        } else if (u == u'\n') {
            result += QStringLiteral("\\n");
        } else if (u == u'\r') {
            result += QStringLiteral("\\r");
        } else if (u < 0x20 || (u >= 0x7F && u < 0xA0)) {
            result += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        } else if (u == 0x2028 || u == 0x2029) {
            result += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace tarvio
