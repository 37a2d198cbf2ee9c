/*
 * Compiles and evaluates formula texts with named variables. setExpression compiles the text into
 * a Program through the Parser, or reuses a recent compilation. addVariable keeps "name=value"
 * texts and binds each one to the program's slot of that name. Binding happens both when a
 * variable is added and when a program is selected, so the expression and the variables may be set
 * in either order. result converts the bound values with the locale and runs the code on a stack.
 * The locale sets which character a literal may use as a decimal separator and how variable values
 * are read.
 */
#include "calc/formula.h"

#include "foundation/numbers.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

// The text is compiled once into postfix code (one instruction per number, variable
// and operation) over a value stack whose size is known after parsing; variables are
// numbered slots resolved at parse time. Evaluation walks the code with preallocated
// stack and slot arrays and allocates nothing unless it fails (the message) or meets a
// variable text it has not converted recently (ParseNumber).
//
// The parser is recursive descent, but only parentheses and calls recurse, and they
// are limited to MaxNesting levels; operator chains ("1+1+...", "2^2^...", "----1")
// are loops. Every character is looked at a bounded number of times, so time and
// memory are linear in the length of the text.

namespace tarvio {

namespace {

// Const and Var push one value. Neg and the one-argument functions replace the top value. The
// two-operand operations, Log and Power among them, pop one value and replace the new top.
enum class Op : std::uint8_t {
    Const, // push consts[arg]
    Var,   // push slot value arg
    Neg,
    Add,
    Sub,
    Mul,
    Div,
    Pow,
    Sin,
    Cos,
    Tan,
    Cot,
    Asin,
    Acos,
    Atan,
    Ln,
    Log10,
    Exp,
    Sqrt,
    Log,   // (base, number)
    Power, // (base, power)
};

// arg indexes consts for Const and is a slot number for Var; every other operation ignores it.
struct Instr {
    Op op;
    std::uint32_t arg;
};

struct Function {
    const char *name;
    Op op;
    int arity;
};

// Names match without regard to case, and arity is the exact argument count parseCall accepts. LOG
// takes the base first, so LOG(2, 8) is 3.
constexpr Function kFunctions[] = {
    {"SIN", Op::Sin, 1},   {"COS", Op::Cos, 1},     {"TAN", Op::Tan, 1},     {"COT", Op::Cot, 1},
    {"ASIN", Op::Asin, 1}, {"ACOS", Op::Acos, 1},   {"ATAN", Op::Atan, 1},   {"LN", Op::Ln, 1},
    {"LOG10", Op::Log10, 1}, {"LOG", Op::Log, 2},   {"EXP", Op::Exp, 1},     {"POWER", Op::Power, 2},
    {"SQRT", Op::Sqrt, 1},
};

// A linear search of the thirteen names. A name not found here becomes a variable in parseName,
// unless a "(" follows it.
const Function *FindFunction(QStringView name)
{
    for (const Function &f : kFunctions) {
        if (name.compare(QLatin1StringView(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

// The compiled form of one expression text under one decimal separator.
struct Program {
    // Together with decimalSep this is the key that select compares when it looks for a cached
    // program.
    QString text;
    QChar decimalSep; // the locale's separator the text was parsed with ('.' if none)
    // Empty after a failed parse; evaluate reports error and message before it looks at the code.
    std::vector<Instr> code;
    std::vector<double> consts;
    std::vector<QString> slotNames;     // spelling of the first appearance
    QHash<QString, int> slotByFolded;   // case-folded name -> slot
    // The most values on the stack at once. A stack of this size (at least 1) lets evaluate push
    // without bounds checks.
    std::size_t maxStack = 0;
    // None on success; otherwise the kind of the first parse error, with message giving its
    // position and text.
    TEvalError error = TEvalError::None;
    QString message;
};

// Thrown inside the Parser to unwind all recursion at the first error; run catches it and records
// it in the Program.
struct ParseError {
    TEvalError kind;
    QString message;
};

// The locale's decimal separator if it can serve in a literal, else '.'.
QChar DecimalSeparatorOf(const QLocale &locale)
{
    const QString dp = locale.decimalPoint();
    // A separator of more than one character cannot be matched by parseNumber's single-character
    // test.
    if (dp.size() != 1)
        return QLatin1Char('.');
    const QChar c = dp.at(0);
    // A character that already means something in a formula would make literals ambiguous, so '.'
    // is used in its place.
    if (c.isDigit() || c.isLetter() || c.isSpace() || c == u';' || c == u'(' || c == u')' || c == u'+'
        || c == u'-' || c == u'*' || c == u'/' || c == u'^' || c == u'!' || c == u'_')
        return QLatin1Char('.');
    return c;
}

// Only ASCII digits start or continue a literal, because from_chars reads only those.
inline bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
inline bool IsNameStart(QChar c) { return c.isLetter() || c == u'_'; }
inline bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Used once per Program: it writes code and constants while parsing and counts stack depth to size
// the evaluation stack.
class Parser {
public:
    Parser(Program &out) : p(out), s(out.text.constData()), n(out.text.size())
    {
        // '.' always marks a decimal point. sep adds the locale's separator, and when that is ','
        // the context decides.
        sep = out.decimalSep;
        commaDecimal = sep == u',';
    }

    void run()
    {
        try {
            // The ';' scan has to come first, because parseCall must know at its "(" how the
            // arguments are delimited before it reads any of them.
            if (commaDecimal)
                markSemicolonCalls();
            skipSpace();
            if (pos == n)
                throw ParseError{TEvalError::Syntax, QStringLiteral("empty expression")};
            parseExpr(Ctx::Plain);
            skipSpace();
            if (pos < n) {
                // A stray ")" gets its own message, since it is the usual cause of leftover text.
                if (s[pos] == u')')
                    fail(QStringLiteral("\")\" without \"(\""));
                fail(QStringLiteral("unexpected %1 after a complete expression").arg(describe(pos)));
            }
            // Only reached on success, so a failed Program keeps maxStack at 0.
            p.maxStack = maxDepth;
        } catch (const ParseError &e) {
            p.error = e.kind;
            p.message = e.message;
            // Partial code and constants are dropped so that a failed Program sitting in the cache
            // holds little memory.
            p.code.clear();
            p.code.shrink_to_fit();
            p.consts.clear();
            p.consts.shrink_to_fit();
        }
    }

private:
    // Where a comma may be a decimal comma (see the comma rule in formula.h).
    enum class Ctx : std::uint8_t {
        Plain,         // top level or plain parentheses: decimal comma
        CallComma,     // argument list delimited by ',' (or ';'): no decimal comma
        CallSemicolon, // argument list with a ';' at its level: decimal comma, ';' delimits
    };

    Program &p;
    const QChar *s;
    qsizetype n;
    qsizetype pos = 0;
    QChar sep;
    bool commaDecimal = false;
    int nesting = 0;
    std::size_t depth = 0;    // values on the stack at this point of the code
    std::size_t maxDepth = 0;
    std::vector<bool> semicolonCall; // per text position of a "(": a ';' at its level
    std::vector<bool> negations;     // pending prefixes of a "^" chain
    // A reused buffer for a literal's ASCII form, so reading numbers does not allocate for each
    // one.
    std::string digits;

    // The message starts with the position where parsing stopped. For example, "1+)" gives
    // "position 2: operand expected, found ")"".
    [[noreturn]] void fail(const QString &what, TEvalError kind = TEvalError::Syntax)
    {
        throw ParseError{kind, QStringLiteral("position %1: %2").arg(pos).arg(what)};
    }

    QString describe(qsizetype at) const
    {
        if (at >= n)
            return QStringLiteral("end of text");
        const QChar c = s[at];
        // A non-printing character is shown as its code point, for example "character U+0007", so
        // a message never holds an invisible character.
        if (c.isPrint())
            return QStringLiteral("\"%1\"").arg(c);
        return QStringLiteral("character U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }

    // One pass with a stack of open parentheses: which "(" has a ';' at its level.
    void markSemicolonCalls()
    {
        // Only positions holding a "(" are ever set. A ')' without a '(' and a ';' outside
        // parentheses are ignored here and rejected later as unexpected text.
        semicolonCall.assign(std::size_t(n), false);
        std::vector<qsizetype> open;
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = s[i];
            if (c == u'(')
                open.push_back(i);
            else if (c == u')') {
                if (!open.empty())
                    open.pop_back();
            } else if (c == u';' && !open.empty())
                semicolonCall[std::size_t(open.back())] = true;
        }
    }

    void skipSpace()
    {
        while (pos < n && s[pos].isSpace())
            ++pos;
    }

    // Keeps depth in step with the code: pushes add one, two-operand operations remove one, and
    // Neg and the one-argument functions leave it as it is.
    void append(Op op, std::uint32_t arg = 0)
    {
        switch (op) {
        case Op::Const:
        case Op::Var:
            ++depth;
            maxDepth = std::max(maxDepth, depth);
            break;
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
        case Op::Pow:
        case Op::Log:
        case Op::Power:
            --depth;
            break;
        default:
            break;
        }
        p.code.push_back(Instr{op, arg});
    }

    void enter()
    {
        // The limit makes deep nesting fail as a Syntax error instead of exhausting the call
        // stack. Each closed "(" lowers nesting again.
        if (++nesting > TExpressionEval::MaxNesting)
            fail(QStringLiteral("parentheses nested deeper than %1 levels").arg(TExpressionEval::MaxNesting));
    }

    // Left-associative: "8-3-2" emits 8 3 - 2 -, which gives 3.
    void parseExpr(Ctx ctx)
    {
        parseTerm(ctx);
        for (;;) {
            skipSpace();
            if (pos < n && (s[pos] == u'+' || s[pos] == u'-')) {
                const Op op = s[pos] == u'+' ? Op::Add : Op::Sub;
                ++pos;
                parseTerm(ctx);
                append(op);
            } else {
                return;
            }
        }
    }

    // Binds tighter than + and -, so "1+2*3" emits 1 2 3 * +.
    void parseTerm(Ctx ctx)
    {
        parseFactor(ctx);
        for (;;) {
            skipSpace();
            if (pos < n && (s[pos] == u'*' || s[pos] == u'/')) {
                const Op op = s[pos] == u'*' ? Op::Mul : Op::Div;
                ++pos;
                parseFactor(ctx);
                append(op);
            } else {
                return;
            }
        }
    }

    // prefixes, primary, and a right-associative "^" chain, as a loop: the operands
    // are pushed left to right, then the powers and negations are applied from the
    // right: -a^-b^c is a b c ^ - ^ -.
    void parseFactor(Ctx ctx)
    {
        // negations is shared with nested factors, and base marks where this factor's entries
        // begin. Factors inside parentheses push above base and trim back to their own base.
        const std::size_t base = negations.size();
        for (;;) {
            bool negate = false;
            for (;;) {
                skipSpace();
                // '+' and '!' are accepted and ignored; each '-' flips the sign, so "--2" is 2.
                if (pos < n && (s[pos] == u'-' || s[pos] == u'+' || s[pos] == u'!')) {
                    if (s[pos] == u'-')
                        negate = !negate;
                    ++pos;
                } else {
                    break;
                }
            }
            parsePrimary(ctx);
            negations.push_back(negate);
            skipSpace();
            if (pos < n && s[pos] == u'^') {
                ++pos;
                continue;
            }
            break;
        }
        // The Pow for each level comes before its Neg. "2^3^2" emits 2 3 2 ^ ^, which is 2^9 =
        // 512, and "-2^2" emits 2 2 ^ -, which is -4.
        for (std::size_t i = negations.size(); i-- > base;) {
            if (i + 1 < negations.size())
                append(Op::Pow);
            if (negations[i])
                append(Op::Neg);
        }
        negations.resize(base);
    }

    void parsePrimary(Ctx ctx)
    {
        skipSpace();
        if (pos >= n)
            fail(QStringLiteral("operand expected at the end of the text"));
        const QChar c = s[pos];
        if (IsAsciiDigit(c)) {
            parseNumber(ctx);
        } else if (IsNameStart(c)) {
            parseName();
        } else if (c == u'(') {
            enter();
            ++pos;
            parseExpr(Ctx::Plain);
            skipSpace();
            if (pos >= n || s[pos] != u')')
                fail(QStringLiteral("\")\" expected, found %1").arg(describe(pos)));
            ++pos;
            --nesting;
        } else {
            fail(QStringLiteral("operand expected, found %1").arg(describe(pos)));
        }
    }

    void parseNumber(Ctx ctx)
    {
        digits.clear();
        while (pos < n && IsAsciiDigit(s[pos]))
            digits.push_back(char(s[pos++].unicode()));
        // A fraction is read only when a digit follows the separator. In "2." the '.' is left
        // unread and then fails as unexpected text after the expression.
        if (pos + 1 < n && IsAsciiDigit(s[pos + 1])) {
            const QChar c = s[pos];
            bool decimal = c == u'.';
            // In a comma locale "2,5*2" is 5. In POWER(2,5) the comma instead splits two
            // arguments, because that call has no ';'.
            if (!decimal && c == sep)
                decimal = !commaDecimal || ctx != Ctx::CallComma;
            if (decimal) {
                digits.push_back('.');
                ++pos;
                while (pos < n && IsAsciiDigit(s[pos]))
                    digits.push_back(char(s[pos++].unicode()));
            }
        }
        double v = 0.0;
        const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (res.ec == std::errc::result_out_of_range) {
            // too large, or so small that it is zero
            const bool large = digits.find_first_of("123456789") < digits.find('.');
            if (large)
                fail(QStringLiteral("number too large"), TEvalError::Arithmetic);
            v = 0.0;
        } else if (res.ec != std::errc() || res.ptr != digits.data() + digits.size() || !std::isfinite(v)) {
            fail(QStringLiteral("number too large"), TEvalError::Arithmetic);
        }
        // The constant's index must fit the 32-bit arg of its instruction.
        if (p.consts.size() >= UINT32_MAX)
            fail(QStringLiteral("too many numbers"));
        p.consts.push_back(v);
        append(Op::Const, std::uint32_t(p.consts.size() - 1));
    }

    // A name followed by "(" must be a function, and a function name without "(" is an error. Any
    // other name is a variable with one slot per name regardless of case, so "Weight*weight" uses
    // a single slot.
    void parseName()
    {
        const qsizetype start = pos;
        while (pos < n && IsNameChar(s[pos]))
            ++pos;
        const QStringView name(s + start, pos - start);
        skipSpace();
        const Function *f = FindFunction(name);
        if (pos < n && s[pos] == u'(') {
            if (!f) {
                // Moves pos back so that the message points at the start of the unknown name.
                pos = start;
                fail(QStringLiteral("unknown function %1").arg(name), TEvalError::UnknownName);
            }
            parseCall(*f);
            return;
        }
        if (f)
            fail(QStringLiteral("\"(\" expected after %1").arg(name));
        const QString folded = name.toString().toCaseFolded();
        auto it = p.slotByFolded.constFind(folded);
        int slot;
        if (it != p.slotByFolded.constEnd()) {
            slot = it.value();
        } else {
            slot = int(p.slotNames.size());
            p.slotNames.push_back(name.toString());
            p.slotByFolded.insert(folded, slot);
        }
        append(Op::Var, std::uint32_t(slot));
    }

    void parseCall(const Function &f)
    {
        // semicolonCall is filled only when commaDecimal is set, and the short-circuit reads it
        // only then; pos is at the "(" here.
        const Ctx ctx = commaDecimal && semicolonCall[std::size_t(pos)] ? Ctx::CallSemicolon : Ctx::CallComma;
        enter();
        ++pos; // "("
        int args = 0;
        for (;;) {
            parseExpr(ctx);
            ++args;
            skipSpace();
            if (pos >= n)
                fail(QStringLiteral("\")\" expected after the arguments of %1").arg(QLatin1StringView(f.name)));
            const QChar c = s[pos];
            // In a ';' call the comma stays inside numbers, so in a comma locale POWER(2,5;2) is
            // 2.5 squared, 6.25.
            if (c == u';' || (c == u',' && ctx != Ctx::CallSemicolon)) {
                // One delimiter too many fails at that delimiter; too few arguments are caught at
                // ")".
                if (args >= f.arity)
                    fail(QStringLiteral("%1 takes %2 argument(s)").arg(QLatin1StringView(f.name)).arg(f.arity));
                ++pos;
                continue;
            }
            if (c == u')') {
                if (args != f.arity)
                    fail(QStringLiteral("%1 takes %2 arguments").arg(QLatin1StringView(f.name)).arg(f.arity));
                ++pos;
                break;
            }
            fail(QStringLiteral("argument delimiter or \")\" expected, found %1").arg(describe(pos)));
        }
        --nesting;
        // The function's instruction follows the code of all its arguments, which is postfix
        // order.
        append(f.op);
    }
};

// Always returns a Program. A failed parse is recorded in it rather than thrown, so a failing text
// is cached and not parsed again.
std::shared_ptr<const Program> Compile(const QString &text, QChar sep)
{
    auto p = std::make_shared<Program>();
    p->text = text;
    p->decimalSep = sep;
    Parser(*p).run();
    return p;
}

// Programs kept besides the current one; longer texts are not kept.
constexpr std::size_t kCacheSize = 8;
// The current program is kept whatever its length; only the programs kept besides it must be this
// short.
constexpr qsizetype kCacheMaxText = 4096;
// Recent conversions of variable texts, two-way set-associative by hash: a tariff
// calculation has at most 15 lines of 4 measures, which come back for every zone.
constexpr std::size_t kValueCacheSets = 128;

// One remembered ParseNumber outcome. ok is false for a text that did not read, and that failure
// is remembered too.
struct ConvertedValue {
    QString text;
    std::size_t hash = 0;
    double value = 0.0;
    bool ok = false;
    bool used = false;
};

} // namespace

struct TExpressionEval::Impl {
    QLocale locale;
    QChar sep;
    QString expression;
    std::shared_ptr<const Program> prog;             // null until an expression is set
    std::vector<std::shared_ptr<const Program>> cache; // most recent first: prog, then kept ones
    std::vector<QString> vars;                        // as added
    std::vector<int> slotVar;                         // per slot: index in vars, -1 none
    // Mutable because evaluate is const yet fills in slot values and the stack on each call.
    mutable std::vector<double> slotValue;
    mutable std::vector<double> stack;
    mutable ConvertedValue converted[kValueCacheSets][2];
    // Per set, the way hit or filled last; a miss overwrites the other way.
    mutable std::uint8_t mostRecent[kValueCacheSets] = {};

    // The part before the first '=', trimmed. A text with no '=' is all name and has an empty
    // value.
    static QStringView nameOf(const QString &var)
    {
        const qsizetype eq = var.indexOf(u'=');
        return QStringView(var).left(eq < 0 ? var.size() : eq).trimmed();
    }

    static QStringView valueOf(const QString &var)
    {
        const qsizetype eq = var.indexOf(u'=');
        // Not trimmed, so any blanks around the value are passed on to ParseNumber.
        return eq < 0 ? QStringView() : QStringView(var).mid(eq + 1);
    }

    // When several added variables share a name, the last one bound wins, because each bind
    // overwrites the slot.
    void bind(std::size_t index)
    {
        if (!prog || prog->slotNames.empty())
            return;
        const QStringView name = nameOf(vars[index]);
        if (name.isEmpty())
            return;
        const std::vector<QString> &names = prog->slotNames;
        // Up to eight slots, a case-insensitive scan avoids folding and hashing the name; beyond
        // that the folded map is used.
        if (names.size() <= 8) {
            for (std::size_t k = 0; k < names.size(); ++k) {
                if (name.compare(names[k], Qt::CaseInsensitive) == 0) {
                    slotVar[k] = int(index);
                    return;
                }
            }
            return;
        }
        auto it = prog->slotByFolded.constFind(name.toString().toCaseFolded());
        if (it != prog->slotByFolded.constEnd())
            slotVar[std::size_t(it.value())] = int(index);
    }

    // All per-program arrays are sized here, which is the only place evaluation storage is
    // allocated.
    void use(std::shared_ptr<const Program> program)
    {
        prog = std::move(program);
        slotVar.assign(prog->slotNames.size(), -1);
        for (std::size_t i = 0; i < vars.size(); ++i)
            bind(i);
        slotValue.assign(prog->slotNames.size(), 0.0);
        stack.assign(std::max<std::size_t>(prog->maxStack, 1), 0.0);
    }

    void select(const QString &text)
    {
        expression = text;
        bool found = false;
        for (std::size_t i = 0; i < cache.size() && !found; ++i) {
            if (cache[i]->decimalSep == sep && cache[i]->text == text) {
                // A hit is rotated to the front, so the cache stays ordered from the most recently
                // selected.
                std::rotate(cache.begin(), cache.begin() + std::ptrdiff_t(i), cache.begin() + std::ptrdiff_t(i) + 1);
                found = true;
            }
        }
        if (!found)
            cache.insert(cache.begin(), Compile(text, sep));
        // besides the current program only small ones stay, and only a few
        cache.erase(std::remove_if(cache.begin() + 1, cache.end(),
                                   [](const auto &p) { return p->text.size() > kCacheMaxText; }),
                    cache.end());
        // At most the current program and kCacheSize others stay; the least recently selected fall
        // off the end.
        if (cache.size() > kCacheSize + 1)
            cache.resize(kCacheSize + 1);
        use(cache.front());
    }

    // ParseNumber with a memory of recent texts: the same package measures come back
    // for every zone, and a hit costs neither ParseNumber nor an allocation.
    bool convert(QStringView text, double &out) const
    {
        // Both ways of the set are tried, most recent first. Only when both miss is ParseNumber
        // called and the less recent way replaced.
        const std::size_t hash = qHash(text);
        const std::size_t set = hash % kValueCacheSets;
        auto hit = [&](const ConvertedValue &c) { return c.used && c.hash == hash && c.text == text; };
        int way = mostRecent[set];
        if (!hit(converted[set][way])) {
            way = 1 - way;
            if (!hit(converted[set][way])) {
                ConvertedValue &c = converted[set][way]; // the less recent one goes
                c.text = text.toString();
                const std::optional<double> v = ParseNumber(c.text, locale);
                c.hash = hash;
                c.used = true;
                c.ok = v.has_value();
                c.value = v.value_or(0.0);
            }
            mostRecent[set] = std::uint8_t(way);
        }
        const ConvertedValue &c = converted[set][way];
        out = c.value;
        return c.ok;
    }

    TEvalResult fault(TEvalError kind, const char *what) const
    {
        // The variable name field stays empty, because these faults come from arithmetic and not
        // from a variable.
        return TEvalResult{0.0, kind, QString::fromLatin1(what), QString()};
    }

    TEvalResult evaluate() const;
};

TEvalResult TExpressionEval::Impl::evaluate() const
{
    if (!prog)
        return fault(TEvalError::Syntax, "empty expression");
    const Program &pr = *prog;
    if (pr.error != TEvalError::None)
        return TEvalResult{0.0, pr.error, pr.message, QString()};

    // Slots are checked in order, so the first unbound or unreadable variable decides the error
    // and is named in the result.
    for (std::size_t k = 0; k < pr.slotNames.size(); ++k) {
        if (slotVar[k] < 0)
            return TEvalResult{0.0, TEvalError::UnknownName,
                               QStringLiteral("unknown variable %1").arg(pr.slotNames[k]), pr.slotNames[k]};
        if (!convert(valueOf(vars[std::size_t(slotVar[k])]), slotValue[k]))
            return TEvalResult{0.0, TEvalError::BadValue,
                               QStringLiteral("variable %1 is not a number: \"%2\"")
                                   .arg(pr.slotNames[k], valueOf(vars[std::size_t(slotVar[k])])),
                               pr.slotNames[k]};
    }

    const double *consts = pr.consts.data();
    const double *values = slotValue.data();
    double *sp = stack.data(); // next free place
    double r = 0.0;
    for (const Instr &in : pr.code) {
        switch (in.op) {
        // Const, Var and Neg continue past the finiteness check and the write-back below; every
        // other case leaves its value in r.
        case Op::Const:
            *sp++ = consts[in.arg];
            continue;
        case Op::Var:
            *sp++ = values[in.arg];
            continue;
        case Op::Neg:
            sp[-1] = -sp[-1];
            continue;
        case Op::Add:
            --sp;
            r = sp[-1] + sp[0];
            break;
        case Op::Sub:
            --sp;
            r = sp[-1] - sp[0];
            break;
        case Op::Mul:
            --sp;
            r = sp[-1] * sp[0];
            break;
        case Op::Div:
            --sp;
            // Only an exact zero divisor is reported; a tiny divisor that overflows the result
            // fails the finiteness check instead.
            if (sp[0] == 0.0)
                return fault(TEvalError::DivisionByZero, "division by zero");
            r = sp[-1] / sp[0];
            break;
        case Op::Pow:
        case Op::Power:
            --sp;
            // Zero to a negative power is reported as division by zero. Other bad powers, such as
            // (-8)^0.5, give NaN and fail below.
            if (sp[-1] == 0.0 && sp[0] < 0.0)
                return fault(TEvalError::DivisionByZero, "zero raised to a negative power");
            r = std::pow(sp[-1], sp[0]);
            break;
        case Op::Sin:
            r = std::sin(sp[-1]);
            break;
        case Op::Cos:
            r = std::cos(sp[-1]);
            break;
        case Op::Tan:
            r = std::tan(sp[-1]);
            break;
        case Op::Cot: {
            const double sn = std::sin(sp[-1]);
            if (sn == 0.0)
                return fault(TEvalError::DivisionByZero, "COT where SIN is zero");
            r = std::cos(sp[-1]) / sn;
            break;
        }
        case Op::Asin:
            r = std::asin(sp[-1]);
            break;
        case Op::Acos:
            r = std::acos(sp[-1]);
            break;
        case Op::Atan:
            r = std::atan(sp[-1]);
            break;
        case Op::Ln:
            r = std::log(sp[-1]);
            break;
        case Op::Log10:
            r = std::log10(sp[-1]);
            break;
        case Op::Exp:
            r = std::exp(sp[-1]);
            break;
        case Op::Sqrt:
            r = std::sqrt(sp[-1]);
            break;
        case Op::Log: {
            --sp;
            const double b = sp[-1], x = sp[0];
            // The negated tests also reject a NaN base or number.
            if (!(b > 0.0) || !(x > 0.0))
                return fault(TEvalError::Arithmetic, "LOG of a base or number not above zero");
            if (b == 1.0)
                return fault(TEvalError::DivisionByZero, "LOG to the base 1");
            r = std::log(x) / std::log(b);
            break;
        }
        }
        // Every result is checked, so SQRT(-1) or EXP(1000) stops at once instead of carrying NaN
        // or infinity on.
        if (!std::isfinite(r))
            return fault(TEvalError::Arithmetic, "result is not a finite number");
        sp[-1] = r;
    }
    // A complete program leaves exactly one value, at the bottom of the stack.
    r = stack[0];
    // A negative zero is returned as 0.
    return TEvalResult{r == 0.0 ? 0.0 : r, TEvalError::None, QString(), QString()};
}

TExpressionEval::TExpressionEval(const QLocale &locale) : d(std::make_unique<Impl>())
{
    d->locale = locale;
    d->sep = DecimalSeparatorOf(locale);
}

TExpressionEval::~TExpressionEval() = default;

void TExpressionEval::setExpression(const QString &expression)
{
    // The same text with a program already in place keeps the current bindings and skips the cache
    // lookup.
    if (d->prog && d->expression == expression)
        return;
    d->select(expression);
}

QString TExpressionEval::expression() const { return d->expression; }

void TExpressionEval::setLocale(const QLocale &locale)
{
    d->locale = locale;
    // The value memory is cleared on every call, since how values read depends on the whole locale
    // and not only on its separator.
    for (auto &set : d->converted)
        set[0] = set[1] = ConvertedValue();
    const QChar sep = DecimalSeparatorOf(locale);
    if (sep == d->sep)
        return;
    d->sep = sep;
    // Recompiles only when the separator changed and an expression was set, because literals may
    // read differently under the new separator.
    if (d->prog)
        d->select(d->expression);
}

QLocale TExpressionEval::locale() const { return d->locale; }

void TExpressionEval::clearVariables()
{
    d->vars.clear();
    // The slots stay but are unbound, so evaluate reports an unknown variable until a variable of
    // that name is added again.
    std::fill(d->slotVar.begin(), d->slotVar.end(), -1);
}

void TExpressionEval::addVariable(const QString &nameEqualsValue)
{
    d->vars.push_back(nameEqualsValue);
    // Binds at once, so a variable added after setExpression needs no new selection.
    d->bind(d->vars.size() - 1);
}

TEvalResult TExpressionEval::result() const
{
    // Any exception during evaluation comes back as an Arithmetic error with an empty message.
    try {
        return d->evaluate();
    } catch (...) {
        return TEvalResult{0.0, TEvalError::Arithmetic, QString(), QString()};
    }
}

} // namespace tarvio
