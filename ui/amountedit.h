#pragma once

// An amount field: a non-negative fixed-point value with four decimal places
// (value x 10000), shown in the user's locale with an optional unit suffix (" €",
// " kg"). Money and weights never pass through a binary double on the way from the
// keyboard to the value, so what the user typed is what the program gets.

#include "foundation/numbers.h"

#include <QAbstractSpinBox>
#include <QLocale>

namespace tarvio {

class TAmountEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TAmountEdit(QWidget *parent = nullptr);

    Fixed4 value() const { return fValue; }
    double valueAsDouble() const { return FromFixed4(fValue); }
    void setValue(Fixed4 value);
    void setValueFromDouble(double value) { setValue(ToFixed4(value)); }

    // Decimal places shown and accepted (0 to 4).
    void setDecimals(int decimals);
    int decimals() const { return fDecimals; }
    void setSuffix(const QString &suffix);
    QString suffix() const { return fSuffix; }
    void setGroupingShown(bool on);
    void setMaximum(Fixed4 maximum);
    Fixed4 maximum() const { return fMaximum; }
    void setSingleStep(Fixed4 step) { fStep = step; }

    QString textFromValue(Fixed4 value) const;
    // Reads a text as typed (grouping and suffix allowed); nothing when it does not read.
    std::optional<Fixed4> valueFromText(const QString &text) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void valueChanged(tarvio::Fixed4 value);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void textEdited(const QString &text);
    void updateText();
    QString stripped(const QString &text) const;

    Fixed4 fValue = 0;
    Fixed4 fMaximum = Fixed4(999999999) * Fixed4Scale;
    Fixed4 fStep = Fixed4Scale;
    int fDecimals = 4;
    bool fGrouping = true;
    QString fSuffix;
};

} // namespace tarvio
