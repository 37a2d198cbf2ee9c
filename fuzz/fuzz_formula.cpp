// libFuzzer target for the volumetric-weight formula (calc/formula.h): arbitrary text
// as the formula, arbitrary "name=value" texts as variables, under German and English.
//
// Input: one control byte, then the text, split at '\n' into the formula and up to
// sixteen variables. Control bit 0: the text is raw UTF-16 (lone surrogates and all)
// instead of UTF-8. Bit 1: bind the variables before the expression is set.
//
// Checked besides "no crash, no hang, no leak": a success is a finite number and a
// failure has a kind and a message; asking twice gives the same answer; an evaluator
// that has seen other formulas before (the cached, reused one) answers exactly as a
// fresh one; and where no ',' or '.' occurs at all the two locales agree.

#include "calc/formula.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace tarvio;

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

bool Same(const TEvalResult &a, const TEvalResult &b)
{
    if (a.error != b.error)
        return false;
    return std::memcmp(&a.value, &b.value, sizeof a.value) == 0;
}

TEvalResult Run(TExpressionEval &e, const QString &formula, const QStringList &vars, bool varsFirst)
{
    if (varsFirst) {
        e.clearVariables();
        for (const QString &v : vars)
            e.addVariable(v);
        e.setExpression(formula);
    } else {
        e.setExpression(formula);
        e.clearVariables();
        for (const QString &v : vars)
            e.addVariable(v);
    }
    const TEvalResult r = e.result();
    if (r.ok())
        Require(std::isfinite(r.value));
    else
        Require(r.error != TEvalError::None && !r.message.isEmpty());
    Require(Same(r, e.result()));
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QLocale german(QLocale::German, QLocale::Germany);
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    // kept across inputs, so their caches hold the formulas of earlier inputs
    static TExpressionEval reusedGerman(german);
    static TExpressionEval reusedEnglish(english);

    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    ++data;
    --size;

    QString text;
    if (control & 1)
        text = QString::fromUtf16(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2));
    else
        text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool varsFirst = control & 2;

    QStringList parts = text.split(u'\n');
    const QString formula = parts.takeFirst();
    if (parts.size() > 16)
        parts.erase(parts.begin() + 16, parts.end());

    TExpressionEval freshGerman(german);
    TExpressionEval freshEnglish(english);
    const TEvalResult de = Run(freshGerman, formula, parts, varsFirst);
    const TEvalResult en = Run(freshEnglish, formula, parts, varsFirst);
    Require(Same(de, Run(reusedGerman, formula, parts, varsFirst)));
    Require(Same(en, Run(reusedEnglish, formula, parts, varsFirst)));

    if (!text.contains(u',') && !text.contains(u'.'))
        Require(Same(de, en));
    return 0;
}
