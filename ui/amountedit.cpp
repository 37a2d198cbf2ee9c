/*
 * Implements the amount field declared in the header: the value is kept as a Fixed4 integer, and
 * all text passes through textFromValue and valueFromText. setValue and the setters clamp and
 * round the value, then rewrite the text with updateText. While the user types, textEdited updates
 * the value but leaves the text alone. validate rejects bad keystrokes, and fixup or focusOutEvent
 * puts the canonical text back.
 */
#include "ui/amountedit.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

namespace tarvio {

namespace {

// Gives 10 to the power n as a Fixed4; n of 0 or below gives 1, so the four-decimal case scales by
// 1.
Fixed4 Pow10(int n)
{
    Fixed4 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

TAmountEdit::TAmountEdit(QWidget *parent) : QAbstractSpinBox(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TAmountEdit::textEdited);
    // Shows the initial value, 0 with the default four decimals, before any setter runs.
    updateText();
}

void TAmountEdit::setValue(Fixed4 value)
{
    // keep only the places the field shows, rounded half away from zero
    const Fixed4 unit = Pow10(4 - fDecimals);
    value = std::clamp<Fixed4>(value, 0, fMaximum);
    // Integer division after adding half a unit rounds half up, which for the clamped,
    // non-negative value is half away from zero: with 2 decimals, unit 100, 12345 becomes
    // (12345+50)/100*100 = 12300, that is 1.23.
    value = (value + unit / 2) / unit * unit;
    const bool changed = value != fValue;
    fValue = value;
    updateText();
    if (changed)
        Q_EMIT valueChanged(fValue);
}

void TAmountEdit::setDecimals(int decimals)
{
    fDecimals = std::clamp(decimals, 0, 4);
    // Re-rounds the stored value to the new number of places; fewer places can change it and emit
    // valueChanged.
    setValue(fValue);
    updateText();
    updateGeometry(); // the largest value takes a different width now
}

void TAmountEdit::setSuffix(const QString &suffix)
{
    fSuffix = suffix;
    updateText();
    updateGeometry();
}

void TAmountEdit::setGroupingShown(bool on)
{
    fGrouping = on;
    updateText();
    updateGeometry();
}

void TAmountEdit::setMaximum(Fixed4 maximum)
{
    fMaximum = std::max<Fixed4>(0, maximum);
    // Pulls the current value down to the new maximum, emitting valueChanged if it moves.
    setValue(fValue);
    updateGeometry();
}

QString TAmountEdit::textFromValue(Fixed4 value) const
{
    QLocale l = locale();
    l.setNumberOptions(fGrouping ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    QString text = l.toString(qlonglong(value / Fixed4Scale));
    if (fDecimals > 0) {
        // The fraction is cut to the shown places and left-padded: 10500 with 3 decimals gives
        // 500/10 = 50, shown as "050", so "1.050".
        const Fixed4 frac = (value % Fixed4Scale) / Pow10(4 - fDecimals);
        text += l.decimalPoint() + QString::number(frac).rightJustified(fDecimals, u'0');
    }
    return text + fSuffix;
}

QString TAmountEdit::stripped(const QString &text) const
{
    QString t = text;
    if (!fSuffix.isEmpty() && t.endsWith(fSuffix))
        t.chop(fSuffix.size());
    t = t.trimmed();
    // Also strips a suffix typed without its leading space, e.g. "€" for " €".
    if (!fSuffix.trimmed().isEmpty() && t.endsWith(fSuffix.trimmed()))
        t = t.chopped(fSuffix.trimmed().size()).trimmed();
    t.remove(locale().groupSeparator());
    return t;
}

std::optional<Fixed4> TAmountEdit::valueFromText(const QString &text) const
{
    const QString t = stripped(text);
    const QString dp = locale().decimalPoint();
    const qsizetype sep = t.indexOf(dp);
    const QString intPart = sep < 0 ? t : t.left(sep);
    const QString fracPart = sep < 0 ? QString() : t.mid(sep + dp.size());
    if (intPart.isEmpty() && fracPart.isEmpty())
        return std::nullopt;
    // More places than shown are refused, so a typed value never needs rounding.
    if (fracPart.size() > fDecimals || intPart.size() > 12)
        return std::nullopt;
    for (const QChar c : QString(intPart + fracPart))
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    const Fixed4 whole = intPart.isEmpty() ? 0 : intPart.toLongLong();
    // Shorter fractions are scaled up: "1.25" gives 25 x 100 = 2500, so 12500 in all.
    const Fixed4 frac = fracPart.isEmpty() ? 0 : fracPart.toLongLong() * Pow10(4 - int(fracPart.size()));
    const Fixed4 v = whole * Fixed4Scale + frac;
    if (v > fMaximum)
        return std::nullopt;
    return v;
}

QValidator::State TAmountEdit::validate(QString &input, int &) const
{
    const QString t = stripped(input);
    // An empty field or a lone decimal point is still being typed, so it is Intermediate and not
    // refused.
    if (t.isEmpty() || t == locale().decimalPoint())
        return QValidator::Intermediate;
    return valueFromText(input) ? QValidator::Acceptable : QValidator::Invalid;
}

void TAmountEdit::fixup(QString &input) const
{
    input = textFromValue(valueFromText(input).value_or(fValue));
}

void TAmountEdit::textEdited(const QString &text)
{
    // The text is left as typed so the cursor is not disturbed; only the stored value follows it.
    // A cleared field counts as 0.
    if (const auto v = valueFromText(text); v && *v != fValue) {
        fValue = *v;
        Q_EMIT valueChanged(fValue);
    } else if (stripped(text).isEmpty() && fValue != 0) {
        fValue = 0;
        Q_EMIT valueChanged(fValue);
    }
}

void TAmountEdit::updateText()
{
    const QString text = textFromValue(fValue);
    // Setting the same text again would move the cursor, so only a different text is written.
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void TAmountEdit::focusOutEvent(QFocusEvent *event)
{
    // Puts back the canonical text on leaving, e.g. "1.5" becomes "1.50" with two decimals.
    updateText();
    QAbstractSpinBox::focusOutEvent(event);
}

void TAmountEdit::stepBy(int steps)
{
    // setValue then rounds the stepped value to the shown places.
    setValue(std::clamp<Fixed4>(fValue + steps * fStep, 0, fMaximum));
    selectAll();
}

QAbstractSpinBox::StepEnabled TAmountEdit::stepEnabled() const
{
    StepEnabled e = StepNone;
    if (fValue > 0)
        e |= StepDownEnabled;
    if (fValue < fMaximum)
        e |= StepUpEnabled;
    return e;
}

QSize TAmountEdit::sizeHint() const
{
    ensurePolished();
    const QFontMetrics fm(font());
    // Room for the largest value the field takes, as it is shown here (grouping,
    // decimals, suffix), with every digit as wide as the widest one, so that no value
    // pushes its leading digits out of sight.
    QChar widest = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d)
        if (fm.horizontalAdvance(QChar(d)) > fm.horizontalAdvance(widest))
            widest = QChar(d);
    QString largest = textFromValue(fMaximum);
    for (QChar &c : largest)
        if (c >= u'0' && c <= u'9')
            c = widest;
    // the line edit keeps 2 pixels free on either side, and the cursor needs one more
    const int w = fm.horizontalAdvance(largest) + 8;
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &opt, QSize(w, QAbstractSpinBox::sizeHint().height()), this);
}

} // namespace tarvio
