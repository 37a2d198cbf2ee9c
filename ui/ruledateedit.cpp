/*
 * A line field for a date that may be empty. Its validator lets through text that is empty or
 * already a date, or that holds only digits, punctuation and spaces and so may still become one.
 * ParseDate tries the stored ISO form, then the locale's short format with a four-digit year, then
 * that format with one-letter day and month. date, isAcceptable and storedText all build on
 * ParseDate.
 */
#include "ui/ruledateedit.h"

#include "foundation/uitexts.h"

#include <QValidator>

namespace tarvio {

namespace {

// Lets anything be typed that may still become a date; the OK check says what is wrong.
class TDateValidator final : public QValidator {
public:
    TDateValidator(QObject *parent) : QValidator(parent) {}
    State validate(QString &input, int &) const override
    {
        // More than 14 characters, the field's maximum length, is never a date.
        if (input.size() > 10 + 4)
            return Invalid;
        const QString t = input.trimmed();
        if (t.isEmpty() || TRuleDateEdit::ParseDate(t, QLocale()).isValid())
            return Acceptable;
        // A letter anywhere makes the text Invalid, so it cannot be typed; an unfinished date such
        // as 31.12. stays Intermediate.
        for (const QChar c : t)
            if (!c.isDigit() && !c.isPunct() && !c.isSpace())
                return Invalid;
        return Intermediate;
    }
};

} // namespace

TRuleDateEdit::TRuleDateEdit(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new TDateValidator(this));
    setPlaceholderText(UiText(720));
    setClearButtonEnabled(true);
    setMaxLength(14);
}

QString TRuleDateEdit::DisplayFormat(const QLocale &locale)
{
    // the short form with the full year: a two-digit year is easily misread
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // For example, dd.MM.yy becomes dd.MM.yyyy; a format that already has yyyy is left alone.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

QDate TRuleDateEdit::ParseDate(const QString &text, const QLocale &locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDate();
    QDate date = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        date = locale.toDate(t, DisplayFormat(locale));
    // a one- or two-digit day and month typed without leading zeros
    if (!date.isValid()) {
        QString loose = DisplayFormat(locale);
        // With the display format dd.MM.yyyy this gives d.M.yyyy, which also reads 1.2.2026.
        loose.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
        date = locale.toDate(t, loose);
    }
    return date;
}

QDate TRuleDateEdit::date() const
{
    return ParseDate(text(), QLocale());
}

void TRuleDateEdit::setDate(const QDate &date)
{
    setText(date.isValid() ? QLocale().toString(date, DisplayFormat(QLocale())) : QString());
}

bool TRuleDateEdit::isAcceptable() const
{
    return text().trimmed().isEmpty() || date().isValid();
}

QString TRuleDateEdit::example() const
{
    // The day 31 cannot be read as a month, so the example shows the order of day and month.
    return QLocale().toString(QDate(2026, 12, 31), DisplayFormat(QLocale()));
}

std::optional<QString> TRuleDateEdit::storedText() const
{
    // Empty means open and is stored as an empty string; nullopt is only for text that is no date.
    if (text().trimmed().isEmpty())
        return QString();
    const QDate d = date();
    if (!d.isValid())
        return std::nullopt;
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace tarvio
