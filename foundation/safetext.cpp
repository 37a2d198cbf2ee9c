#include "foundation/safetext.h"

namespace tarvio {

QString IsolateBidi(const QString &text)
{
    // U+202C ends the embeddings and overrides opened inside the field, one each; the
    // isolate pair keeps the field's own direction from the text around it.
    qsizetype open = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0x202A || u == 0x202B || u == 0x202D || u == 0x202E)
            ++open;
        else if (u == 0x202C && open > 0)
            --open;
    }
    QString result;
    result.reserve(text.size() + open + 2);
    result += QChar(0x2068);
    result += text;
    for (qsizetype i = 0; i < open; ++i)
        result += QChar(0x202C);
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
