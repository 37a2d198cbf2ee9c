/*
 * Turns a translation source's bytes into a TLanguage. The ten header keys, in the fixed order of
 * LngHeaderKeys, set the language's properties, and then each "number=translation" line adds an
 * item in file order. Unescape resolves the four escapes in header values and in translations
 * alike. Every problem throws a TLngSourceError that names the source and line, so the first error
 * ends the parse, and the language may already hold what the earlier lines set.
 */
#include "tools/lngsource.h"

#include "foundation/languagemanager.h"

#include <QHash>
#include <QStringDecoder>

#include <memory>
#include <optional>

namespace tarvio {

// ParseLngSource demands the keys in exactly this order; its counter `header` indexes this array
// and picks the setter in the switch.
const char *const LngHeaderKeys[LngHeaderCount] = {
    "Version",          "LeftToRight",       "NameInEnglish",  "NameInTranslation", "LanguageSymbol",
    "DecimalSeparator", "ThousendSeparator", "CurrencySymbol", "ShortDateFormat",   "ShortTimeFormat",
};

namespace {

// The value of a line with its escapes resolved; nothing when an escape is unknown.
std::optional<QString> Unescape(QStringView value, QString &error)
{
    QString out;
    out.reserve(value.size());
    // Example: `a\tb` gives a, TAB, b, and `\\` gives one backslash. A lone backslash at the end,
    // or `\q`, makes the whole line fail.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (i + 1 == value.size()) {
            error = QStringLiteral("a backslash at the end of the line (write \\\\ for a backslash)");
            return std::nullopt;
        }
        const QChar next = value[++i];
        if (next == u'n')
            out += u'\n';
        else if (next == u'r')
            out += u'\r';
        else if (next == u't')
            out += u'\t';
        else if (next == u'\\')
            out += u'\\';
        else {
            error = QStringLiteral("unknown escape \\%1 (known: \\n \\r \\t \\\\)").arg(next);
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

void ParseLngSource(const QByteArray &bytes, const QString &sourceName, TLanguage &language)
{
    // fail always throws, so the code after each check can rely on it; for example, `*value` below
    // is reached only when Unescape succeeded.
    auto fail = [&](int line, const QString &message) {
        throw TLngSourceError{QStringLiteral("%1:%2: %3").arg(sourceName).arg(line).arg(message)};
    };

    QByteArrayView text(bytes);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3); // a byte-order mark some editors put in front

    int header = 0;
    // Keyed by the 32-bit id, so "007" and "7" count as the same number and the second is
    // reported.
    QHash<quint32, int> seen; // text number -> line of its first appearance
    int lineNo = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView raw = text.sliced(start, end - start);
        // Skips past the newline. A last line with no newline ends at text.size(), and the loop
        // then stops.
        start = end + 1;
        ++lineNo;
        if (raw.endsWith('\r'))
            raw.chop(1); // written on Windows; a carriage return inside a value is \r

        // Each line gets a fresh decoder, so a bad byte sequence is reported on the line where it
        // sits and cannot spill into the next one.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = decoder(raw);
        if (decoder.hasError())
            fail(lineNo, QStringLiteral("not valid UTF-8"));
        // Comment and blank lines still advance lineNo, so error positions match the file. Only a
        // '#' in the very first column marks a comment.
        if (line.startsWith(u'#') || line.trimmed().isEmpty())
            continue;

        const qsizetype eq = line.indexOf(u'=');
        if (header < LngHeaderCount) {
            const QString expected = QLatin1StringView(LngHeaderKeys[header]);
            // The key must match exactly, with no spaces, so "Version =1" fails here.
            if (eq < 0 || QStringView(line).first(eq) != expected)
                fail(lineNo, QStringLiteral("expected \"%1=...\" here (the header keys come first, once each, in "
                                            "the order Version, LeftToRight, NameInEnglish, NameInTranslation, "
                                            "LanguageSymbol, DecimalSeparator, ThousendSeparator, CurrencySymbol, "
                                            "ShortDateFormat, ShortTimeFormat)")
                                 .arg(expected));
            QString error;
            const std::optional<QString> value = Unescape(QStringView(line).sliced(eq + 1), error);
            if (!value)
                fail(lineNo, error);
            switch (header) {
            case 0:
                // The version is compared as text, so "01" or "1 " is refused even though it is
                // numerically 1.
                if (*value != QString::number(LngFormatVersion))
                    fail(lineNo,
                         QStringLiteral("unsupported version \"%1\" (only %2 is known)")
                             .arg(*value)
                             .arg(LngFormatVersion));
                break;
            case 1:
                if (*value != u"0" && *value != u"1")
                    fail(lineNo, QStringLiteral("LeftToRight must be 0 or 1, not \"%1\"").arg(*value));
                language.SetLeftToRight(*value == u"1");
                break;
            case 2: language.SetNameInEnglish(*value); break;
            case 3: language.SetNameInTranslation(*value); break;
            case 4: language.SetLanguageSymbol(*value); break;
            case 5: language.SetDecimalSeparator(*value); break;
            case 6: language.SetThousendSeparator(*value); break;
            case 7: language.SetCurrencySymbol(*value); break;
            case 8: language.SetShortDateFormat(*value); break;
            case 9: language.SetShortTimeFormat(*value); break;
            }
            ++header;
            continue;
        }

        // An entry: decimal digits, '=', the translation.
        const QStringView number = eq < 0 ? QStringView() : QStringView(line).first(eq);
        // Only the digits 0 to 9 pass, so "+5", " 5" or an empty number (a line such as "=x") is
        // rejected before the conversion.
        bool digitsOnly = !number.isEmpty();
        for (QChar c : number)
            digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
        bool fits = false;
        const qulonglong id = digitsOnly ? number.toULongLong(&fits) : 0;
        if (!digitsOnly)
            fail(lineNo, QStringLiteral("expected \"number=translation\""));
        // Example: 4294967295 is accepted, while 4294967296 does not fit in quint32 and fails.
        if (!fits || id > 0xFFFFFFFFull)
            fail(lineNo, QStringLiteral("text number %1 is too large").arg(number));
        // The first of two equal numbers would hide the second for good: surely a slip.
        if (const auto it = seen.constFind(quint32(id)); it != seen.cend())
            fail(lineNo, QStringLiteral("text number %1 appears a second time (first on line %2)").arg(id).arg(*it));
        seen.insert(quint32(id), lineNo);
        QString error;
        const std::optional<QString> value = Unescape(QStringView(line).sliced(eq + 1), error);
        if (!value)
            fail(lineNo, error);
        language.Items().Add(std::make_unique<TLanguageItem>(quint32(id), *value));
    }
    // Also covers an empty source: lineNo is then 0 and "Version" is reported missing.
    if (header < LngHeaderCount)
        fail(lineNo, QStringLiteral("the header key \"%1\" is missing").arg(QLatin1StringView(LngHeaderKeys[header])));
}

} // namespace tarvio
