#pragma once

// The volumetric-weight formula of a tariff: a small arithmetic language over the
// package measures L, B, W, H. Used the way the windows use an expression evaluator:
// set the expression, clear the variables, add "name=value" texts, ask for the result.
// Variable values stay texts until the formula uses them; they are then read with the
// locale's number syntax, so a formula that uses only L does not care what the width
// cell holds. Parsing happens once per expression text, evaluation many times.
//
// The language, with every choice it leaves open fixed here:
//
//   expr    := term   { ("+" | "-") term }            left to right
//   term    := factor { ("*" | "/") factor }          left to right
//   factor  := { "-" | "+" | "!" } power              "-" negates, "+" and "!" do nothing
//   power   := primary [ "^" factor ]                 right-associative: 2^3^2 = 2^9
//   primary := number | variable | function "(" expr { delim expr } ")" | "(" expr ")"
//
//   - A prefix applies to the whole power: -2^2 = -(2^2) = -4; 2^-1 = 0.5.
//   - White space may stand between any two tokens. Text after a complete expression
//     ("2 3", "L)", "2!") is a syntax error; there is no implicit multiplication.
//   - Names (variables and functions) are letters, digits and "_", not starting with a
//     digit, and are matched without regard to case. A name directly followed by "("
//     is a function call; a function name not followed by "(" is a syntax error, so a
//     variable cannot be called SIN. Functions: SIN COS TAN COT ASIN ACOS ATAN (radians)
//     LN LOG10 EXP SQRT with one argument, LOG(Base; Number) and POWER(Base; Power).
//   - Numbers are plain decimals: ASCII digits, optionally a decimal separator and more
//     digits ("12", "12.5", "12,5"); no sign (that is the prefix "-"), no exponent, no
//     digit grouping, no ".5" or "5.". The decimal separator is '.' in every locale
//     (a database moved between locales keeps working) and also the locale's own
//     decimal separator. So in German "1.000" is one, not a thousand.
//
// The comma rule, for locales whose decimal separator is ',' (German):
//   - Outside function calls (at the top level and inside plain parentheses) a comma
//     between digits is a decimal comma: "L*2,5" and "SQRT((2,5))" read 2.5.
//   - Inside the argument list of a call, the call's own delimiters decide. A call that
//     has a ';' directly in its argument list (not inside nested parentheses) uses ';'
//     as its delimiter and a comma between digits there is a decimal comma, as in a
//     German spreadsheet: "POWER(2,5;2)" = 6.25. A call without such a ';' uses ',' as
//     its delimiter: "POWER(2,3)" = 8 and "LOG(2,8)" = 3 in every locale, and
//     "SQRT(2,5)" is a syntax error (two arguments), never a silent 1.58.
//   So the arguments of a call are split the same way in every locale, and a formula
//   that is valid in English means the same in German. In other locales ',' is only
//   ever an argument delimiter and ';' always is one.
//
// Errors (TEvalError) and their order:
//   - Found when the text is parsed (the first one wins): Syntax: empty or blank
//     expression, unexpected character or end, missing "(" or ")", missing delimiter,
//     wrong number of arguments, parentheses and calls nested deeper than MaxNesting.
//     UnknownName: a function that does not exist. Arithmetic: a literal too large
//     for a double (a literal too small for one reads as 0).
//   - Then, before any arithmetic, the variables the formula uses, in the order of
//     their first appearance: one that nobody added gives UnknownName; one whose text
//     does not convert with ParseNumber (locale decimal separator, no grouping, blanks
//     ignored) gives BadValue. Variables the formula does not use are never looked at.
//   - Then the arithmetic, left to right in evaluation order; the first fault wins.
//     DivisionByZero: x/0 and 0/0; 0 raised to a negative power (it is 1/0^n), by "^"
//     or POWER; COT where SIN is exactly 0 (COT(0)); LOG with base 1 (ln x / ln 1).
//     Arithmetic: any other result that is not a finite number: SQRT(-1), LN(0), LN(-1),
//     LOG with base or number <= 0, ASIN(2), (-8)^(1/3), 10^400, EXP(1000). 0^0 is 1.
//   A result of -0 is returned as 0.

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
    // UnknownName of a variable and BadValue: the variable as the formula spells it,
    // so a caller can point at the cell that did not read.
    QString variable;
    bool ok() const { return error == TEvalError::None; }
};

class TExpressionEval final {
public:
    // Parentheses and function calls nested deeper than this are a syntax error.
    static constexpr int MaxNesting = 256;

    explicit TExpressionEval(const QLocale &locale = QLocale());
    ~TExpressionEval();
    TExpressionEval(const TExpressionEval &) = delete;
    TExpressionEval &operator=(const TExpressionEval &) = delete;

    // Parses only when the text differs from the current one. The last few parsed
    // texts are kept, so switching between the formulas of a handful of tariffs does
    // not parse again either. Time and memory are linear in the length of the text.
    void setExpression(const QString &expression);
    QString expression() const;
    // Literals depend on the locale's decimal separator, variables on its number
    // syntax; a new separator parses the current expression again.
    void setLocale(const QLocale &locale);
    QLocale locale() const;

    void clearVariables();
    // "L=12,5": name, "=", value text. The name is matched without regard to case and
    // blanks around it are ignored; the value text is kept as it is until used. A
    // later variable of the same name wins. A text without "=" is a variable of that
    // name whose value is empty (BadValue when used).
    void addVariable(const QString &nameEqualsValue);

    // Never throws. Not reentrant: one evaluator serves one thread.
    TEvalResult result() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tarvio
