#pragma once

// The volumetric-weight formula of a tariff: a small arithmetic language over the
// package measures L, B, W, H. Used the way the windows use an expression evaluator:
// set the expression, clear the variables, add "name=value" texts, ask for the result.
// Variable values stay texts until the formula uses them; they are then read with the
// locale's number syntax, so a formula that uses only L does not care what the width
// cell holds. Parsing happens once per expression text, evaluation many times.

#include <QLocale>
#include <QString>

#include <memory>
#include <vector>

namespace tarvio {

enum class TEvalError {
    None,
    DivisionByZero, // told apart: the tariff editor shows its own message for it
    Syntax,         // malformed text, missing "(" / ")" / delimiter, empty expression, too deep
    UnknownName,    // unknown variable or function
    BadValue,       // a used variable's text is not a number
    Arithmetic,     // a result that is not a finite number (SQRT(-1), LN(0), overflow)
};

struct TEvalResult {
    double value = 0.0;
    TEvalError error = TEvalError::None;
    QString message; // for developers; never shown to the user
    bool ok() const { return error == TEvalError::None; }
};

class TExpressionEval final {
public:
    explicit TExpressionEval(const QLocale &locale = QLocale());
    ~TExpressionEval();
    TExpressionEval(const TExpressionEval &) = delete;
    TExpressionEval &operator=(const TExpressionEval &) = delete;

    // Parses only when the text differs from the current one.
    void setExpression(const QString &expression);
    QString expression() const;
    void setLocale(const QLocale &locale);

    void clearVariables();
    // "L=12,5": name, "=", value text. A later variable of the same name wins.
    void addVariable(const QString &nameEqualsValue);

    TEvalResult result() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tarvio
