/*
 * Drives the formula evaluator TExpressionEval through Qt Test data tables and through scenario
 * slots. Each *_data slot fills the five columns declared by columns(). It uses row() for rows
 * expected to succeed with a value and bad() for rows expected to fail with an error. The matching
 * slot calls check(), which evaluates the row on a fresh evaluator for its locale. The remaining
 * slots reuse one evaluator across calls to pin down its state: kept expression text, variable
 * binding, locale switches, error precedence, the nesting limit and handling of megabyte-sized
 * input.
 */
#include "calc/formula.h"

#include <QLocale>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace tarvio;

// Registers TEvalError with Qt's meta-type system so it can serve as a QTest column type and be
// read back with QFETCH.
Q_DECLARE_METATYPE(tarvio::TEvalError)

namespace {

// German uses a comma as the decimal separator; the tests rely on this for literals and variable
// values.
const QLocale German(QLocale::German, QLocale::Germany);
// English uses a point as the decimal separator, so a comma there is never decimal.
const QLocale English(QLocale::English, QLocale::UnitedStates);

// Only the exact text "de" selects German; any other locale column falls back to English.
const QLocale &LocaleNamed(const QString &name) { return name == u"de" ? German : English; }

const char *ErrorName(TEvalError e)
{
    switch (e) {
    case TEvalError::None: return "None";
    case TEvalError::DivisionByZero: return "DivisionByZero";
    case TEvalError::Syntax: return "Syntax";
    case TEvalError::UnknownName: return "UnknownName";
    case TEvalError::BadValue: return "BadValue";
    case TEvalError::Arithmetic: return "Arithmetic";
    }
    // Reached only for a value outside the listed enumerators, since the switch has no default.
    return "?";
}

// The sequence both callers use: expression, clear, add, result.
TEvalResult Eval(TExpressionEval &e, const QString &expr, const QStringList &vars)
{
    // Clearing after setting the text means each call binds only the given variables, even on a
    // reused evaluator.
    e.setExpression(expr);
    e.clearVariables();
    for (const QString &v : vars)
        e.addVariable(v);
    return e.result();
}

// A throwaway evaluator carries no state from earlier calls, which makes it the reference in
// calculationPatternIsConsistent.
TEvalResult Eval(const QLocale &locale, const QString &expr, const QStringList &vars = {})
{
    TExpressionEval e(locale);
    return Eval(e, expr, vars);
}

// With all four measures 1, any difference of two measures is 0, so a formula dividing by one
// fails with DivisionByZero.
const QStringList Ones = {QStringLiteral("L=1"), QStringLiteral("B=1"), QStringLiteral("H=1"), QStringLiteral("W=1")};

// The width goes into both B and W, so Measures("10","20","30") yields L=10, B=20, W=20, H=30.
QStringList Measures(const QString &l, const QString &w, const QString &h)
{
    return {QStringLiteral("L=") + l, QStringLiteral("B=") + w, QStringLiteral("W=") + w, QStringLiteral("H=") + h};
}

} // namespace

// Qt Test runs each private slot and feeds the rows of a *_data slot to the slot of the same name.
class TestFormula : public QObject {
    Q_OBJECT

    // Rows: locale ("de" / "en"), expression, variables, expected error, expected value.
    void columns()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QStringList>("vars");
        // The value column is compared only when this expected error is None.
        QTest::addColumn<TEvalError>("error");
        QTest::addColumn<double>("value");
    }

    // Adds a row that must succeed with the given value.
    static void row(const char *name, const char *locale, const QString &expr, const QStringList &vars,
                    double value)
    {
        QTest::newRow(name) << QString::fromLatin1(locale) << expr << vars << TEvalError::None << value;
    }
    // Adds a row that must fail with the given error; check() never reads its value column.
    static void bad(const char *name, const char *locale, const QString &expr, const QStringList &vars,
                    TEvalError error)
    {
        QTest::newRow(name) << QString::fromLatin1(locale) << expr << vars << error << 0.0;
    }

    // It reads the current row's columns, so it only works inside a slot whose _data function
    // called columns().
    void check()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expr);
        QFETCH(QStringList, vars);
        QFETCH(TEvalError, error);
        QFETCH(double, value);
        // A fresh evaluator per row keeps rows independent of each other.
        const TEvalResult r = Eval(LocaleNamed(locale), expr, vars);
        // On mismatch the message names both errors and adds the evaluator's own message text.
        QVERIFY2(r.error == error, qPrintable(QStringLiteral("expected %1, got %2 (%3)")
                                                  .arg(QLatin1StringView(ErrorName(error)),
                                                       QLatin1StringView(ErrorName(r.error)), r.message)));
        if (error == TEvalError::None) {
            // A success must carry a finite value; this gives a clear message for infinity or NaN.
            QVERIFY2(std::isfinite(r.value), "result must be finite");
            // Tolerance is 1e-12 relative to the expected value, with a floor of 1e-12 below
            // magnitude 1; for 1024, results within about 1.0e-9 pass.
            QVERIFY2(std::abs(r.value - value) <= 1e-12 * std::max(1.0, std::abs(value)),
                     qPrintable(QStringLiteral("expected %1, got %2").arg(value, 0, 'g', 17).arg(r.value, 0, 'g', 17)));
        } else {
            // A failure must also report not ok and carry a non-empty message for the user.
            QVERIFY(!r.ok());
            QVERIFY(!r.message.isEmpty());
        }
    }

private Q_SLOTS:
    void grammar_data()
    {
        columns();
        // Binds L=10, B=20, W=20, H=30 for the variable rows below.
        const QStringList v = Measures(QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"));
        row("number", "en", QStringLiteral("42"), {}, 42);
        row("leading zeros", "en", QStringLiteral("007"), {}, 7);
        row("variable", "en", QStringLiteral("L"), v, 10);
        row("plus minus left to right", "en", QStringLiteral("10-4-3"), {}, 3);
        row("mul div left to right", "en", QStringLiteral("100/10/5"), {}, 2);
        row("mul before plus", "en", QStringLiteral("2+3*4"), {}, 14);
        row("div before minus", "en", QStringLiteral("20-8/4"), {}, 18);
        row("parentheses", "en", QStringLiteral("(2+3)*4"), {}, 20);
        row("nested parentheses", "en", QStringLiteral("((2+3)*(4-1))/5"), {}, 3);
        row("power", "en", QStringLiteral("2^10"), {}, 1024);
        row("power before mul", "en", QStringLiteral("3*2^2"), {}, 12);
        // Power is right associative: 2^(3^2) = 2^9 = 512, while (2^3)^2 is 64, as the next row
        // shows.
        row("power right assoc", "en", QStringLiteral("2^3^2"), {}, 512);
        row("power of parenthesis", "en", QStringLiteral("(2^3)^2"), {}, 64);
        row("negate", "en", QStringLiteral("-5"), {}, -5);
        row("negate twice", "en", QStringLiteral("--5"), {}, 5);
        row("negate after operator", "en", QStringLiteral("2*-3"), {}, -6);
        row("minus minus", "en", QStringLiteral("2--3"), {}, 5);
        row("prefix plus", "en", QStringLiteral("+5"), {}, 5);
        // ! is accepted only as a prefix and leaves the value unchanged: !5 is 5 and !-5 is -5.
        row("prefix bang", "en", QStringLiteral("!5"), {}, 5);
        row("prefix bang minus", "en", QStringLiteral("!-5"), {}, -5);
        row("prefix mixed", "en", QStringLiteral("-+!-5"), {}, 5);
        // The power binds tighter than a prefix minus: -(2^2) = -4.
        row("prefix binds weaker than power", "en", QStringLiteral("-2^2"), {}, -4);
        row("negative exponent", "en", QStringLiteral("2^-1"), {}, 0.5);
        row("chained negative exponents", "en", QStringLiteral("-2^-1^2"), {}, -0.5); // -(2^(-(1^2)))
        row("negated parenthesis", "en", QStringLiteral("-(2+3)"), {}, -5);
        // Spaces, tabs and newlines between tokens are ignored: (10+2)*3 = 36.
        row("white space everywhere", "en", QStringLiteral(" \t( L +\n2 ) * 3 "), v, 36);
        // W equals B here: 10*20*30/1000 = 6.
        row("W is the width: L*W*H/1000", "en", QStringLiteral("L*W*H/1000"), v, 6);
        // 10+20+20+30 = 80, with the width counted as both B and W.
        row("L+B+W+H", "en", QStringLiteral("L+B+W+H"), v, 80);
        // Variable names ignore case: 10*20*20*30 = 120000.
        row("variables ignore case", "en", QStringLiteral("l*b*w*h"), v, 120000);
        row("zero result is positive", "en", QStringLiteral("-0"), {}, 0);
        // 1e-401 lies below the smallest double and must evaluate to 0 rather than fail.
        row("underflowing literal is zero", "en", QStringLiteral("0.") + QString(400, u'0') + u'1', {}, 0);
        // Both an empty and an all-blank text count as syntax errors.
        bad("empty", "en", QString(), {}, TEvalError::Syntax);
        bad("blank", "en", QStringLiteral("   "), {}, TEvalError::Syntax);
        bad("trailing text", "en", QStringLiteral("2 3"), {}, TEvalError::Syntax);
        // Writing operands side by side does not multiply: 2L fails even though L is bound.
        bad("no implicit multiplication", "en", QStringLiteral("2L"), v, TEvalError::Syntax);
        bad("postfix bang", "en", QStringLiteral("2!"), {}, TEvalError::Syntax);
        bad("missing )", "en", QStringLiteral("(2+3"), {}, TEvalError::Syntax);
        bad("missing (", "en", QStringLiteral("2+3)"), {}, TEvalError::Syntax);
        bad("empty parentheses", "en", QStringLiteral("()"), {}, TEvalError::Syntax);
        bad("dangling operator", "en", QStringLiteral("2+"), {}, TEvalError::Syntax);
        bad("double operator", "en", QStringLiteral("2**3"), {}, TEvalError::Syntax);
        bad("prefix only", "en", QStringLiteral("-"), {}, TEvalError::Syntax);
        // A literal needs digits on both sides of its separator, so .5 and 5. both fail.
        bad("leading dot", "en", QStringLiteral(".5"), {}, TEvalError::Syntax);
        bad("trailing dot", "en", QStringLiteral("5."), {}, TEvalError::Syntax);
        bad("two separators", "en", QStringLiteral("1.2.3"), {}, TEvalError::Syntax);
        // 1e3 is rejected, so exponent notation is not part of literal syntax.
        bad("no exponent notation", "en", QStringLiteral("1e3"), {}, TEvalError::Syntax);
        bad("unknown character", "en", QStringLiteral("2 % 3"), {}, TEvalError::Syntax);
        // An unbound name is UnknownName, also when no variables are given.
        bad("unknown variable", "en", QStringLiteral("L*X"), v, TEvalError::UnknownName);
        bad("no variables at all", "en", QStringLiteral("L"), {}, TEvalError::UnknownName);
        bad("unknown function", "en", QStringLiteral("FOO(1)"), {}, TEvalError::UnknownName);
        // A bound variable followed by parentheses is not a call; it fails as an unknown name.
        bad("variable called like a function", "en", QStringLiteral("L(2)"), v, TEvalError::UnknownName);
        // Four hundred nines exceed the double range; this is reported as Arithmetic, not Syntax.
        bad("literal too large", "en", QString(400, u'9'), {}, TEvalError::Arithmetic);
    }
    void grammar() { check(); }

    void functions_data()
    {
        columns();
        // Used for ATAN(1), which equals pi/4.
        const double pi = 3.14159265358979323846;
        row("SIN", "en", QStringLiteral("SIN(0.5)"), {}, std::sin(0.5));
        row("COS", "en", QStringLiteral("COS(0.5)"), {}, std::cos(0.5));
        row("TAN", "en", QStringLiteral("TAN(0.5)"), {}, std::tan(0.5));
        // COT is checked as cos/sin of the same argument.
        row("COT", "en", QStringLiteral("COT(0.5)"), {}, std::cos(0.5) / std::sin(0.5));
        row("ASIN", "en", QStringLiteral("ASIN(0.5)"), {}, std::asin(0.5));
        row("ACOS", "en", QStringLiteral("ACOS(0.5)"), {}, std::acos(0.5));
        row("ATAN", "en", QStringLiteral("ATAN(1)"), {}, pi / 4);
        row("LN", "en", QStringLiteral("LN(10)"), {}, std::log(10.0));
        row("LOG10", "en", QStringLiteral("LOG10(1000)"), {}, 3);
        // The base comes first: LOG(2,8) = 3 because 2^3 = 8.
        row("LOG comma", "en", QStringLiteral("LOG(2,8)"), {}, 3);
        // In English both comma and semicolon delimit arguments.
        row("LOG semicolon", "en", QStringLiteral("LOG(2;8)"), {}, 3);
        row("EXP", "en", QStringLiteral("EXP(1)"), {}, std::exp(1.0));
        row("POWER comma", "en", QStringLiteral("POWER(2,3)"), {}, 8);
        row("POWER semicolon", "en", QStringLiteral("POWER(2;3)"), {}, 8);
        row("SQRT", "en", QStringLiteral("SQRT(16)"), {}, 4);
        // Function names ignore case: 4 + 2 + 4 = 10.
        row("lower case", "en", QStringLiteral("sqrt(16)+log10(100)+power(2;2)"), {}, 10);
        row("mixed case", "en", QStringLiteral("SqRt(16)*Log(2,4)"), {}, 8);
        row("blank before (", "en", QStringLiteral("SQRT (16)"), {}, 4);
        row("blanks in arguments", "en", QStringLiteral("POWER( 2 , 3 )"), {}, 8);
        // Arguments are full expressions: with L=10 this is POWER(2;2) = 4.
        row("expression arguments", "en", QStringLiteral("POWER(1+1;L/5)"), Measures("10", "1", "1"), 4);
        row("nested calls", "en", QStringLiteral("SQRT(POWER(3,2)+POWER(4,2))"), {}, 5);
        row("call in power", "en", QStringLiteral("SQRT(4)^3"), {}, 8);
        row("negated call", "en", QStringLiteral("-SQRT(4)"), {}, -2);
        // 0^0 is defined as 1 rather than an error.
        row("0^0", "en", QStringLiteral("0^0"), {}, 1);
        // The root of negative zero gives 0, not Arithmetic.
        row("SQRT(-0)", "en", QStringLiteral("SQRT(-0)"), {}, 0);
        // A function name must be followed by parentheses; otherwise the error is Syntax, not
        // UnknownName.
        bad("SIN without (", "en", QStringLiteral("SIN 1"), {}, TEvalError::Syntax);
        bad("function name alone", "en", QStringLiteral("SQRT"), {}, TEvalError::Syntax);
        bad("no arguments", "en", QStringLiteral("SQRT()"), {}, TEvalError::Syntax);
        // Wrong argument counts are syntax errors, not unknown names.
        bad("too many arguments", "en", QStringLiteral("SQRT(1,2)"), {}, TEvalError::Syntax);
        bad("too few arguments", "en", QStringLiteral("POWER(2)"), {}, TEvalError::Syntax);
        bad("missing delimiter", "en", QStringLiteral("POWER(2 3)"), {}, TEvalError::Syntax);
        bad("empty argument", "en", QStringLiteral("POWER(2,)"), {}, TEvalError::Syntax);
        bad("missing ) of call", "en", QStringLiteral("POWER(2,3"), {}, TEvalError::Syntax);
        bad("missing ) of call at end", "en", QStringLiteral("SQRT(4"), {}, TEvalError::Syntax);
        // Delimiters are only valid inside a call's argument list, even within parentheses.
        bad("delimiter outside a call", "en", QStringLiteral("2;3"), {}, TEvalError::Syntax);
        bad("comma outside a call", "en", QStringLiteral("(2,3)"), {}, TEvalError::Syntax);
        // LOG1 is not split into LOG followed by 1; the whole name must match.
        bad("function names are whole", "en", QStringLiteral("LOG1(2)"), {}, TEvalError::UnknownName);
    }
    void functions() { check(); }

    void errors_data()
    {
        columns();
        bad("x/0", "en", QStringLiteral("1/0"), {}, TEvalError::DivisionByZero);
        // 0/0 is reported as DivisionByZero too, not as Arithmetic.
        bad("0/0", "en", QStringLiteral("0/0"), {}, TEvalError::DivisionByZero);
        // A negative zero divisor counts as zero.
        bad("x/-0", "en", QStringLiteral("1/-0"), {}, TEvalError::DivisionByZero);
        // With Ones, H-W is 0.
        bad("division by a difference at ones", "en", QStringLiteral("L*B/(H-W)"), Ones, TEvalError::DivisionByZero);
        // Zero raised to a negative power counts as division by zero, both with ^ and with POWER.
        bad("0^-1", "en", QStringLiteral("0^-1"), {}, TEvalError::DivisionByZero);
        bad("POWER(0,-2)", "en", QStringLiteral("POWER(0,-2)"), {}, TEvalError::DivisionByZero);
        // COT at 0 is a division by zero, since sin(0) = 0.
        bad("COT(0)", "en", QStringLiteral("COT(0)"), {}, TEvalError::DivisionByZero);
        // A base of 1 is reported as DivisionByZero, even when the number is 1 as well.
        bad("LOG base 1", "en", QStringLiteral("LOG(1,5)"), {}, TEvalError::DivisionByZero);
        bad("LOG(1,1)", "en", QStringLiteral("LOG(1,1)"), {}, TEvalError::DivisionByZero);
        // Arguments outside a function's domain give Arithmetic.
        bad("SQRT(-1)", "en", QStringLiteral("SQRT(-1)"), {}, TEvalError::Arithmetic);
        bad("LN(0)", "en", QStringLiteral("LN(0)"), {}, TEvalError::Arithmetic);
        bad("LN(-1)", "en", QStringLiteral("LN(-1)"), {}, TEvalError::Arithmetic);
        bad("LOG10(0)", "en", QStringLiteral("LOG10(0)"), {}, TEvalError::Arithmetic);
        bad("LOG number 0", "en", QStringLiteral("LOG(2,0)"), {}, TEvalError::Arithmetic);
        bad("LOG base 0", "en", QStringLiteral("LOG(0,5)"), {}, TEvalError::Arithmetic);
        bad("LOG base negative", "en", QStringLiteral("LOG(-2,5)"), {}, TEvalError::Arithmetic);
        bad("ASIN(2)", "en", QStringLiteral("ASIN(2)"), {}, TEvalError::Arithmetic);
        bad("ACOS(-2)", "en", QStringLiteral("ACOS(-2)"), {}, TEvalError::Arithmetic);
        // Results beyond the double range give Arithmetic, whether from ^, POWER, EXP or an
        // operator.
        bad("10^400", "en", QStringLiteral("10^400"), {}, TEvalError::Arithmetic);
        bad("POWER overflow", "en", QStringLiteral("POWER(10,400)"), {}, TEvalError::Arithmetic);
        bad("EXP(1000)", "en", QStringLiteral("EXP(1000)"), {}, TEvalError::Arithmetic);
        bad("product overflow", "en", QStringLiteral("10^300*10^300"), {}, TEvalError::Arithmetic);
        bad("sum overflow", "en", QStringLiteral("10^308*9+10^308*9"), {}, TEvalError::Arithmetic);
        // 10^300 divided by 10^-300 is 10^600, beyond the double range.
        bad("quotient overflow", "en", QStringLiteral("10^300/10^-300"), {}, TEvalError::Arithmetic);
        // A negative base with a fractional exponent has no real result, so this fails instead of
        // giving -2.
        bad("root of negative", "en", QStringLiteral("(-8)^(1/3)"), {}, TEvalError::Arithmetic);
        bad("bad variable", "en", QStringLiteral("L*2"), {QStringLiteral("L=abc")}, TEvalError::BadValue);
        bad("empty variable", "en", QStringLiteral("L*2"), {QStringLiteral("L=")}, TEvalError::BadValue);
        bad("blank variable", "en", QStringLiteral("L*2"), {QStringLiteral("L=  ")}, TEvalError::BadValue);
        bad("variable without =", "en", QStringLiteral("L*2"), {QStringLiteral("L")}, TEvalError::BadValue);
        // Grouping separators are refused: 1,000 is not a valid English value.
        bad("grouped variable", "en", QStringLiteral("L*2"), {QStringLiteral("L=1,000")}, TEvalError::BadValue);
        // inf, nan and the overflowing 1e400 are all refused, so every bound value is finite.
        bad("infinite variable", "en", QStringLiteral("L*2"), {QStringLiteral("L=inf")}, TEvalError::BadValue);
        bad("nan variable", "en", QStringLiteral("L*2"), {QStringLiteral("L=nan")}, TEvalError::BadValue);
        bad("huge variable", "en", QStringLiteral("L*2"), {QStringLiteral("L=1e400")}, TEvalError::BadValue);
        // order: parse errors, then variables, then arithmetic
        bad("syntax before variables", "en", QStringLiteral("L/0+"), {QStringLiteral("L=x")}, TEvalError::Syntax);
        // FOO is reported although L's value is bad, so names are resolved before values are read.
        bad("unknown function before variables", "en", QStringLiteral("FOO(L)"), {QStringLiteral("L=x")},
            TEvalError::UnknownName);
        // L's bad value wins over 1/0, which comes earlier in the text, so variables are read
        // before any arithmetic.
        bad("bad value before division", "en", QStringLiteral("1/0+L"), {QStringLiteral("L=x")}, TEvalError::BadValue);
        // Among arithmetic faults, the first one met left to right is reported.
        bad("first fault wins", "en", QStringLiteral("SQRT(-1)+1/0"), {}, TEvalError::Arithmetic);
        bad("first fault wins too", "en", QStringLiteral("1/0+SQRT(-1)"), {}, TEvalError::DivisionByZero);
    }
    void errors() { check(); }

    void variables_data()
    {
        columns();
        row("width counts twice", "en", QStringLiteral("L+B+W+H"),
            Measures(QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")), 80);
        // Only variables the expression uses are read, so B=W=abc does not matter for L*2.
        row("only L used, width not a number", "en", QStringLiteral("L*2"),
            Measures(QStringLiteral("10"), QStringLiteral("abc"), QStringLiteral("30")), 20);
        // B has an empty value but is never read, so no error arises.
        row("unused variable never read", "de", QStringLiteral("L"), {QStringLiteral("L=5"), QStringLiteral("B=")}, 5);
        // Names ignore case and a later assignment replaces an earlier one, so l=2 overrides L=1.
        row("later variable wins", "en", QStringLiteral("L"), {QStringLiteral("L=1"), QStringLiteral("l=2")}, 2);
        // Blanks around both name and value are trimmed.
        row("blanks around name and value", "en", QStringLiteral("L"), {QStringLiteral(" L = 12.5 ")}, 12.5);
        // the value is everything after the first "=", here "=": not a number
        bad("value with =", "en", QStringLiteral("L"), {QStringLiteral("L==")}, TEvalError::BadValue);
        // Names may be longer than one letter and contain digits and underscores; matching ignores
        // case.
        row("long names", "en", QStringLiteral("Laenge_1*Breite"),
            {QStringLiteral("laenge_1=2"), QStringLiteral("BREITE=3")}, 6);
        // Case folding covers non-ASCII letters: Länge matches LÄNGE, and 2,5*2 = 5.
        row("non-ASCII names", "de", QStringLiteral("Länge*2"), {QStringLiteral("LÄNGE=2,5")}, 5);
        // W is not used: 12.5*40*30 = 15000, and 15000/5000 = 3.
        row("German variable", "de", QStringLiteral("L*B*H/5000"),
            Measures(QStringLiteral("12,5"), QStringLiteral("40"), QStringLiteral("30")), 3);
        row("English variable", "en", QStringLiteral("L*B*H/5000"),
            Measures(QStringLiteral("12.5"), QStringLiteral("40"), QStringLiteral("30")), 3);
        // Variable values follow the locale strictly; the wrong separator or grouping gives
        // BadValue.
        bad("German variable with point", "de", QStringLiteral("L"), {QStringLiteral("L=12.5")}, TEvalError::BadValue);
        bad("English variable with comma", "en", QStringLiteral("L"), {QStringLiteral("L=12,5")}, TEvalError::BadValue);
        bad("German grouping refused", "de", QStringLiteral("L"), {QStringLiteral("L=1.000,5")}, TEvalError::BadValue);
        row("negative variable", "de", QStringLiteral("L"), {QStringLiteral("L=-2,5")}, -2.5);
    }
    void variables() { check(); }

    // The comma rule of formula.h, pinned for both locales.
    void decimalSeparators_data()
    {
        columns();
        row("point in English", "en", QStringLiteral("2.5*2"), {}, 5);
        // A point stays a decimal separator in German literals.
        row("point in German", "de", QStringLiteral("2.5*2"), {}, 5);
        row("comma in German", "de", QStringLiteral("2,5*2"), {}, 5);
        // In English a comma outside a call is a syntax error.
        bad("comma in English", "en", QStringLiteral("2,5*2"), {}, TEvalError::Syntax);
        // In German a point in a literal is decimal and never grouping, so 1.000 is 1.
        row("German no grouping in literals", "de", QStringLiteral("1.000"), {}, 1);
        row("comma in German parentheses", "de", QStringLiteral("(2,5+0,5)*2"), {}, 6);
        // In a German call without a semicolon, commas delimit arguments: POWER(2,3) is 8.
        row("German: comma call delimits", "de", QStringLiteral("POWER(2,3)"), {}, 8);
        row("German: LOG comma delimits", "de", QStringLiteral("LOG(2,8)"), {}, 3);
        row("German: point inside a comma call", "de", QStringLiteral("POWER(2.5,2)"), {}, 6.25);
        // Once a semicolon delimits a call's arguments, its commas are decimal: 2.5^2 = 6.25.
        row("German: semicolon call has decimal commas", "de", QStringLiteral("POWER(2,5;2)"), {}, 6.25);
        row("German: both arguments decimal", "de", QStringLiteral("LOG(0,5;0,25)"), {}, 2);
        // Inside its own parentheses a comma is decimal even in a comma call.
        row("German: parentheses make a decimal comma", "de", QStringLiteral("POWER((2,5),2)"), {}, 6.25);
        row("German: SQRT of parenthesised decimal", "de", QStringLiteral("SQRT((6,25))"), {}, 2.5);
        // Each call decides for itself: the inner POWER(2,2) is 4, the outer semicolon makes 1,5
        // decimal, and 4^1.5 = 8.
        row("German: nested call decides itself", "de", QStringLiteral("POWER(POWER(2,2);1,5)"), {}, 8);
        row("German: inner comma call in semicolon call", "de", QStringLiteral("POWER(LOG(2,4);1,5)"),
            {}, std::pow(2.0, 1.5));
        // The inner semicolon does not make the outer comma decimal: the inner call is 1.5^1 =
        // 1.5, giving 2^1.5.
        row("German: semicolon in nested parentheses does not count", "de",
            QStringLiteral("POWER(2,(POWER(1,5;1)))"), {}, std::pow(2.0, 1.5));
        // Without a semicolon, 2,5 is two arguments, too many for SQRT.
        bad("German: SQRT(2,5) is two arguments", "de", QStringLiteral("SQRT(2,5)"), {}, TEvalError::Syntax);
        // A decimal comma needs digits on both sides with nothing between.
        bad("German: comma not between digits", "de", QStringLiteral("2, 5"), {}, TEvalError::Syntax);
        // In a semicolon call, a comma after a name cannot be decimal and fails.
        bad("German: stray comma in semicolon call", "de", QStringLiteral("POWER(L,2;2)"),
            {QStringLiteral("L=1")}, TEvalError::Syntax);
        bad("German: three arguments", "de", QStringLiteral("POWER(2,5,2)"), {}, TEvalError::Syntax);
        // A semicolon does not make English commas decimal.
        bad("English: semicolon call has no decimal comma", "en", QStringLiteral("POWER(2,5;2)"), {},
            TEvalError::Syntax);
        row("English: POWER(2,3)", "en", QStringLiteral("POWER(2,3)"), {}, 8);
        // Variable values and literals follow the locale each on their own: 2.5*0.5 = 1.25.
        row("German variable, point literal", "de", QStringLiteral("L*0.5"), {QStringLiteral("L=2,5")}, 1.25);
        row("German variable, comma literal", "de", QStringLiteral("L*0,5"), {QStringLiteral("L=2,5")}, 1.25);
    }
    void decimalSeparators() { check(); }

    // The tariff editor's check: all four variables 1, in its order.
    void editorCheck()
    {
        // One German evaluator for all four checks; Eval clears the variables each time.
        TExpressionEval e(German);
        // With Ones, L-W is 0.
        QCOMPARE(Eval(e, QStringLiteral("L*B*H/(L-W)"), Ones).error, TEvalError::DivisionByZero);
        QCOMPARE(Eval(e, QString(), Ones).error, TEvalError::Syntax);
        // QCOMPARE compares doubles with Qt's fuzzy comparison; 1*1*1/5000 = 0.0002.
        QCOMPARE(Eval(e, QStringLiteral("L*B*H/5000"), Ones).value, 1.0 / 5000);
        QCOMPARE(Eval(e, QStringLiteral("0-1"), Ones).value, -1.0); // exactly -1 passes
    }

    void sameTextIsNotParsedAgain()
    {
        TExpressionEval e(English);
        e.setExpression(QStringLiteral("L*2"));
        e.clearVariables();
        e.addVariable(QStringLiteral("L=3"));
        QCOMPARE(e.result().value, 6.0);
        // setting the same text keeps the variables bound and the result the same
        e.setExpression(QStringLiteral("L*2"));
        QCOMPARE(e.result().value, 6.0);
        QCOMPARE(e.expression(), QStringLiteral("L*2"));
        // variables added before the expression are bound to it as well
        e.clearVariables();
        e.addVariable(QStringLiteral("B=4"));
        e.setExpression(QStringLiteral("B+1"));
        QCOMPARE(e.result().value, 5.0);
        // switching between formulas (the evaluator keeps a few parsed ones)
        for (int i = 0; i < 20; ++i) {
            // i % 12 cycles through twelve texts, each seen again; the last, i = 19, gives B*7.
            const QString expr = QStringLiteral("B*%1").arg(i % 12);
            e.setExpression(expr);
            // B=4 stays bound across every text change, so each result is 4 times the multiplier.
            QCOMPARE(e.result().value, 4.0 * (i % 12));
        }
        QCOMPARE(e.expression(), QStringLiteral("B*7"));
        // an error stays until the text changes
        e.setExpression(QStringLiteral("B*"));
        QCOMPARE(e.result().error, TEvalError::Syntax);
        QCOMPARE(e.result().error, TEvalError::Syntax);
        e.setExpression(QStringLiteral("B"));
        QVERIFY(e.result().ok());
    }

    void noExpressionIsEmpty()
    {
        TExpressionEval e(English);
        // A new evaluator has an empty expression and reports Syntax, as an empty text does.
        QCOMPARE(e.result().error, TEvalError::Syntax);
        QCOMPARE(e.expression(), QString());
    }

    void clearVariablesUnbinds()
    {
        TExpressionEval e(English);
        QCOMPARE(Eval(e, QStringLiteral("L"), {QStringLiteral("L=1")}).value, 1.0);
        // The expression stays but the bindings go, so L becomes unknown.
        e.clearVariables();
        QCOMPARE(e.result().error, TEvalError::UnknownName);
        // Variables added after the text take effect on the next result without another
        // setExpression.
        e.addVariable(QStringLiteral("L=2"));
        QCOMPARE(e.result().value, 2.0);
        // A later bad value replaces the good one, and a later good value restores a result.
        e.addVariable(QStringLiteral("L=x"));
        QCOMPARE(e.result().error, TEvalError::BadValue);
        e.addVariable(QStringLiteral("L=3"));
        QCOMPARE(e.result().value, 3.0);
    }

    void setLocaleChangesLiteralsAndVariables()
    {
        TExpressionEval e(English);
        // In English the literal 2,5 is a syntax error, which is reported before the variable
        // value is read.
        e.setExpression(QStringLiteral("2,5*L"));
        e.addVariable(QStringLiteral("L=2,0"));
        QCOMPARE(e.result().error, TEvalError::Syntax);
        // Switching the locale re-reads both the literal and the value: 2.5*2.0 = 5, with no new
        // setExpression.
        e.setLocale(German);
        QCOMPARE(e.locale(), German);
        QCOMPARE(e.result().value, 5.0);
        e.setExpression(QStringLiteral("L"));
        QCOMPARE(e.result().value, 2.0);
        e.setLocale(English);
        QCOMPARE(e.result().error, TEvalError::BadValue); // "2,0" is not an English number
    }

    // The calculation's pattern: one evaluator, formulas of alternating tariffs, the
    // same few lines again and again; results must not leak from one to the next.
    void calculationPatternIsConsistent()
    {
        const QStringList formulas = {QStringLiteral("L*W*H/5000"), QStringLiteral("L*B*H/6000"),
                                      QStringLiteral("L+1/(W-20)"), QStringLiteral("SQRT(L)")};
        // The lines mix outcomes: successes, BadValue where B or W is x, and DivisionByZero where
        // W is 20 in L+1/(W-20).
        const QList<QStringList> lines = {Measures("40", "30", "20"), Measures("10", "20", "30"),
                                          Measures("12,5", "x", "3"), Measures("1", "1", "1")};
        // One evaluator is reused for every formula and line, three rounds over.
        TExpressionEval shared(German);
        for (int round = 0; round < 3; ++round) {
            for (const QString &f : formulas) {
                for (const QStringList &line : lines) {
                    const TEvalResult a = Eval(shared, f, line);
                    // A fresh evaluator gives the reference result for the same formula and line.
                    const TEvalResult b = Eval(German, f, line);
                    QCOMPARE(a.error, b.error);
                    // Values are compared for errors too, so whatever value an error carries must
                    // not depend on earlier calls.
                    QCOMPARE(a.value, b.value);
                }
            }
        }
    }

    // --- hostile input: must end with an error, quickly, without a crash -------------

    void nestingLimit()
    {
        // Exactly MaxNesting levels of parentheses or of calls are accepted; one level more is a
        // syntax error.
        const int max = TExpressionEval::MaxNesting;
        QCOMPARE(Eval(English, QString(max, u'(') + u'1' + QString(max, u')')).value, 1.0);
        QCOMPARE(Eval(English, QString(max + 1, u'(') + u'1' + QString(max + 1, u')')).error, TEvalError::Syntax);
        QString calls;
        for (int i = 0; i < max; ++i)
            calls += QStringLiteral("SQRT(");
        QCOMPARE(Eval(English, calls + u'1' + QString(max, u')')).value, 1.0);
        // MaxNesting copies of SQRT( plus one more give max+1 nested calls.
        QCOMPARE(Eval(English, calls + QStringLiteral("SQRT(1") + QString(max + 1, u')')).error, TEvalError::Syntax);
    }

    void deepNestingFails_data()
    {
        QTest::addColumn<QString>("expr");
        // 100000 levels lie far above the nesting limit; each row must fail with Syntax in both
        // locales.
        const int n = 100000;
        QTest::newRow("parentheses") << QString(n, u'(') + u'1' + QString(n, u')');
        // Unbalanced runs of only opening or only closing parentheses must fail the same way.
        QTest::newRow("open parentheses only") << QString(n, u'(');
        QTest::newRow("close parentheses only") << QString(n, u')');
        QString calls;
        for (int i = 0; i < n; ++i)
            calls += QStringLiteral("sin(");
        QTest::newRow("calls") << calls + u'1' + QString(n, u')');
        QString negParens;
        for (int i = 0; i < n; ++i)
            negParens += QStringLiteral("-(");
        QTest::newRow("negated parentheses") << negParens + u'1' + QString(n, u')');
        QString semis;
        for (int i = 0; i < n; ++i)
            semis += QStringLiteral("POWER(1;");
        // Unclosed nested semicolon calls, whose semicolons also bear on the German comma rule.
        QTest::newRow("semicolon calls") << semis;
    }
    void deepNestingFails()
    {
        QFETCH(QString, expr);
        QCOMPARE(Eval(German, expr).error, TEvalError::Syntax);
        QCOMPARE(Eval(English, expr).error, TEvalError::Syntax);
    }

    // About 1 MB of text each; every one must finish in linear time. A quadratic
    // parser would need minutes here; the bound is generous for slow machines.
    void longInput_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<TEvalError>("error");
        QTest::addColumn<double>("value");
        // 1 << 20 = 1048576 characters per repeated pattern.
        const int n = 1 << 20;
        auto repeat = [](const QString &s, int times) {
            QString r;
            r.reserve(s.size() * times);
            for (int i = 0; i < times; ++i)
                r += s;
            return r;
        };
        // n/2 = 524288 terms of +1 after a leading 1 give 524289.
        QTest::newRow("sum") << QStringLiteral("1") + repeat(QStringLiteral("+1"), n / 2) << TEvalError::None
                             << double(n / 2 + 1);
        // The closing parenthesis has no opening one, after half a million terms.
        QTest::newRow("sum with trailing junk") << repeat(QStringLiteral("1+"), n / 2) + u')' << TEvalError::Syntax
                                                << 0.0;
        // A million prefix operators succeed, so prefix chains are not limited like parentheses;
        // an even count of minus signs leaves 1.
        QTest::newRow("negations") << QString(n, u'-') + u'1' << TEvalError::None << 1.0;
        QTest::newRow("prefixes") << QString(n, u'!') + u'1' << TEvalError::None << 1.0;
        // A right-associative chain of exponent 1 leaves 2 unchanged.
        QTest::newRow("power chain") << QStringLiteral("2") + repeat(QStringLiteral("^1"), n / 2) << TEvalError::None
                                     << 2.0;
        // The inner tower 2^(2^(2^...)) overflows, and this is reported although 1 to any power is
        // 1.
        QTest::newRow("overflowing power chain") << QStringLiteral("1") + repeat(QStringLiteral("^2"), n / 2)
                                                 << TEvalError::Arithmetic << 0.0;
        // Each ^-1 is three characters, hence n/3; every level is 1 or -1, so the result is 1.
        QTest::newRow("negated power chain") << QStringLiteral("1") + repeat(QStringLiteral("^-1"), n / 3)
                                             << TEvalError::None << 1.0;
        // A million-digit integer exceeds the double range.
        QTest::newRow("digits") << QString(n, u'1') << TEvalError::Arithmetic << 0.0;
        // A million fraction digits must round to the double nearest 1/3.
        QTest::newRow("fraction digits") << QStringLiteral("0.") + QString(n, u'3') << TEvalError::None << 1.0 / 3;
        QTest::newRow("long name") << QString(n, u'x') << TEvalError::UnknownName << 0.0;
        // A long name followed by an opening parenthesis is an unknown function.
        QTest::newRow("long function name") << QString(n, u'x') + u'(' << TEvalError::UnknownName << 0.0;
        QString names;
        // Distinct names v0, v1, … are appended until at least n characters; none is bound.
        for (int i = 0; names.size() < n; ++i)
            names += QStringLiteral("+v%1").arg(i);
        QTest::newRow("many distinct names") << QStringLiteral("0") + names << TEvalError::UnknownName << 0.0;
        // Half a million arguments to SQRT fail as too many, not by running out of resources.
        QTest::newRow("many arguments") << QStringLiteral("SQRT(1") + repeat(QStringLiteral(",1"), n / 2) + u')'
                                        << TEvalError::Syntax << 0.0;
        QTest::newRow("blanks") << QString(n, u' ') + u'7' + QString(n, u' ') << TEvalError::None << 7.0;
        QTest::newRow("parenthesised terms") << QStringLiteral("0") + repeat(QStringLiteral("+(1)"), n / 4)
                                             << TEvalError::None << double(n / 4);
        // The German evaluator reads 1,5 as 1.5: 262144 terms give 393216.
        QTest::newRow("German commas") << QStringLiteral("0") + repeat(QStringLiteral("+1,5"), n / 4)
                                       << TEvalError::None << 1.5 * (n / 4);
        // Each +POWER(1,5;2) is 13 characters and adds 1.5^2 = 2.25; n/13 = 80659 terms.
        QTest::newRow("German semicolon calls")
            << QStringLiteral("0") + repeat(QStringLiteral("+POWER(1,5;2)"), n / 13) << TEvalError::None
            << 2.25 * (n / 13);
        QTest::newRow("binary junk") << QString(n, QChar(0xFFFD)) << TEvalError::Syntax << 0.0;
        QTest::newRow("nul characters") << QString(n, QChar(0)) << TEvalError::Syntax << 0.0;
    }
    void longInput()
    {
        QFETCH(QString, expr);
        QFETCH(TEvalError, error);
        QFETCH(double, value);
        // a hang shows as the test's time-out, never as a figure here
        TExpressionEval e(German);
        const TEvalResult r = Eval(e, expr, {});
        QCOMPARE(r.error, error);
        if (error == TEvalError::None)
            QVERIFY(std::abs(r.value - value) <= 1e-9 * std::max(1.0, std::abs(value)));
        // evaluating again without parsing again
        const TEvalResult again = e.result();
        // Calling result() again with no change must report the same error.
        QCOMPARE(again.error, r.error);
    }

    void manyVariablesBindByName()
    {
        QString expr = QStringLiteral("0");
        QStringList vars;
        for (int i = 0; i < 200; ++i) {
            expr += QStringLiteral("+V%1").arg(i);
            // Names are bound in lower case and used in upper case, with vi = i, so binding
            // ignores case across 200 names.
            vars << QStringLiteral("v%1=%2").arg(i).arg(i);
        }
        // 0 + 1 + … + 199 = 199*200/2 = 19900.
        QCOMPARE(Eval(English, expr, vars).value, 199.0 * 200 / 2);
    }
};

// Runs the test object without a GUI application; the moc include supplies the meta-object for the
// Q_OBJECT class in this file.
QTEST_GUILESS_MAIN(TestFormula)
#include "tst_formula.moc"
