#pragma once

// A date of validity: a day in the user's short date format (or as stored, YYYY-MM-DD),
// or nothing at all, which means open. A date picker cannot be left empty, and an open
// end is the common case; so this is a line field that accepts only real dates.

#include <QDate>
#include <QLineEdit>
#include <QLocale>

#include <optional>

namespace tarvio {

class TRuleDateEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit TRuleDateEdit(QWidget *parent = nullptr);

    // The day shown; invalid while the field is empty (open) or holds no real date.
    QDate date() const;
    void setDate(const QDate &date);
    // True for an empty field and for a real date.
    bool isAcceptable() const;
    // The form the user is asked for, with an example day.
    QString example() const;

    // The text as it is stored: "YYYY-MM-DD", or empty for open. Nothing for text that is
    // no date.
    std::optional<QString> storedText() const;

    // Reads a typed date in the locale's short form with a full year, or as stored.
    static QDate ParseDate(const QString &text, const QLocale &locale);
    static QString DisplayFormat(const QLocale &locale);
};

} // namespace tarvio
