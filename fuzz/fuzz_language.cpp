// Loads a language from arbitrary bytes. Nothing may be read beyond the region it is
// given, and a language that loaded must write and load back unchanged.

#include "foundation/languagemanager.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

bool SameLanguage(const tarvio::TLanguage &a, const tarvio::TLanguage &b)
{
    if (a.LeftToRight() != b.LeftToRight() || a.NameInEnglish() != b.NameInEnglish()
        || a.NameInTranslation() != b.NameInTranslation() || a.LanguageSymbol() != b.LanguageSymbol()
        || a.DecimalSeparator() != b.DecimalSeparator() || a.ThousendSeparator() != b.ThousendSeparator()
        || a.CurrencySymbol() != b.CurrencySymbol() || a.ShortDateFormat() != b.ShortDateFormat()
        || a.ShortTimeFormat() != b.ShortTimeFormat() || a.Items().Count() != b.Items().Count())
        return false;
    for (int i = 0; i < a.Items().Count(); ++i) {
        if (a.Items()[i]->ID() != b.Items()[i]->ID() || a.Items()[i]->Translation() != b.Items()[i]->Translation())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer in;
    in.setData(input);
    in.open(QIODevice::ReadOnly);

    tarvio::TLanguage language;
    const bool loaded = language.LoadFromStream(&in, 0, input.size());
    for (int i = 0; i < language.Items().Count() && i < 64; ++i)
        language.GetString(language.Items()[i]->ID(), QStringLiteral("default"));

    if (loaded) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        if (!language.WriteToStream(&out))
            std::abort();
        QBuffer back;
        back.setData(out.data());
        back.open(QIODevice::ReadOnly);
        tarvio::TLanguage again;
        if (!again.LoadFromStream(&back, 0, out.data().size()) || !SameLanguage(language, again))
            std::abort();
    }

    // Half the bytes as the region: the reader must stop at its end.
    in.seek(0);
    tarvio::TLanguage half;
    half.LoadFromStream(&in, 0, input.size() / 2);
    if (in.pos() > input.size() / 2)
        std::abort();
    return 0;
}
