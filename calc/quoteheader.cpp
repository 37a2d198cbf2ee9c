/*
 * Reads and stores a quote's sender details and days of validity in the global settings under
 * fixed keys, and combines them with a date into a quote header. Values are trimmed when stored.
 * Validity days outside 1 to MaxQuoteValidDays read back as the default.
 */
#include "calc/quoteheader.h"

#include "foundation/settings.h"

namespace tarvio {

namespace {

const QString CompanyKey = QStringLiteral("QuoteSenderCompany");
const QString AddressKey = QStringLiteral("QuoteSenderAddress");
const QString PhoneKey = QStringLiteral("QuoteSenderPhone");
const QString EmailKey = QStringLiteral("QuoteSenderEmail");
const QString LogoKey = QStringLiteral("QuoteSenderLogo");
const QString ValidDaysKey = QStringLiteral("QuoteValidDays");

} // namespace

bool TQuoteSender::IsEmpty() const
{
    // Blank means empty after trimming, so a sender whose fields hold only spaces counts as empty.
    return fCompany.trimmed().isEmpty() && fAddress.trimmed().isEmpty() && fPhone.trimmed().isEmpty() &&
           fEmail.trimmed().isEmpty() && fLogoFile.trimmed().isEmpty();
}

TQuoteSender ReadQuoteSender(const TGlobalSettings &settings)
{
    // The values follow TQuoteSender's field order: company, address, phone, email, logo file.
    // Reordering those fields would mix the values up.
    return {settings.Value(CompanyKey), settings.Value(AddressKey), settings.Value(PhoneKey),
            settings.Value(EmailKey), settings.Value(LogoKey)};
}

void StoreQuoteSender(TGlobalSettings &settings, const TQuoteSender &sender)
{
    settings.SetValue(CompanyKey, sender.fCompany.trimmed());
    settings.SetValue(AddressKey, sender.fAddress.trimmed());
    settings.SetValue(PhoneKey, sender.fPhone.trimmed());
    settings.SetValue(EmailKey, sender.fEmail.trimmed());
    settings.SetValue(LogoKey, sender.fLogoFile.trimmed());
}

int ReadQuoteValidDays(const TGlobalSettings &settings)
{
    bool ok = false;
    const int days = settings.Value(ValidDaysKey).toInt(&ok);
    // Text that is non-numeric or out of range gives the default: "0", "45abc" and any value above
    // MaxQuoteValidDays all do.
    return ok && days >= 1 && days <= MaxQuoteValidDays ? days : DefaultQuoteValidDays;
}

void StoreQuoteValidDays(TGlobalSettings &settings, int days)
{
    // the default is not written, so a file of a user who never changed it stays as it was
    settings.SetValue(ValidDaysKey, days == DefaultQuoteValidDays ? QString() : QString::number(days));
}

TQuoteHeader MakeQuoteHeader(const TGlobalSettings *settings, const QDate &date)
{
    TQuoteHeader header;
    header.fDate = date;
    // Without settings, the header keeps its initial sender and days; only the date is set.
    if (settings) {
        header.fSender = ReadQuoteSender(*settings);
        header.fValidDays = ReadQuoteValidDays(*settings);
    }
    return header;
}

} // namespace tarvio
