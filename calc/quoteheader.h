#pragma once

// What makes a printed quote one that a customer can be given: who sends it (the
// sender block of the preferences, kept in the settings file), to whom and under which
// reference and number, and how long it holds. The window and tarvio-quote read the
// sender from the same settings, so both print the same letterhead. GUI-free.

#include <QDate>
#include <QString>

namespace tarvio {

class TGlobalSettings;

struct TQuoteSender {
    QString fCompany;
    QString fAddress; // one line per address line
    QString fPhone;
    QString fEmail;
    QString fLogoFile; // an image file; empty: no logo
    bool IsEmpty() const;
};

// How long a quote holds when the preferences say nothing else, and the longest span
// they take.
constexpr int DefaultQuoteValidDays = 14;
constexpr int MaxQuoteValidDays = 365;

TQuoteSender ReadQuoteSender(const TGlobalSettings &settings);
void StoreQuoteSender(TGlobalSettings &settings, const TQuoteSender &sender);
// The days a quote holds: the stored number when it is one from 1 to
// MaxQuoteValidDays, else the default.
int ReadQuoteValidDays(const TGlobalSettings &settings);
void StoreQuoteValidDays(TGlobalSettings &settings, int days);

// Everything a quote page shows above the consignment.
struct TQuoteHeader {
    TQuoteSender fSender;
    QString fCustomer;
    QString fReference;
    QString fNumber;
    QDate fDate;
    int fValidDays = DefaultQuoteValidDays; // 0: no "valid until" line
    // The carrier's notes and contact data are for the clerk; the customer's page
    // carries them only when asked.
    bool fInternal = false;

    QDate ValidUntil() const { return fValidDays > 0 ? fDate.addDays(fValidDays) : QDate(); }
};

// A header with the sender and validity of the settings (none: no sender, the default
// validity) for the given date.
TQuoteHeader MakeQuoteHeader(const TGlobalSettings *settings, const QDate &date);

} // namespace tarvio
