/*
 * Turns a calculation's result into JSON and resolves a typed destination to a country id.
 * OfferJson, NotOfferedJson and SkippedLineJson each build one object, and the three list
 * functions map the result's vectors to arrays in their original order, so an empty vector gives
 * an empty array. ReadCountries reads the country table. ResolveCountry calls it on each lookup,
 * so every call reads the whole table again. ActivateOutputLanguage loads a language container and
 * picks the language either by the name it is given or by the user's locale.
 */
#include "calc/quotejson.h"

#include "foundation/languagemanager.h"
#include "ratedb/connection.h"
#include "ratedb/countrycodes.h"
#include "ratedb/query.h"
#include "ratedb/sql.h"

#include <QLocale>
#include <QStringList>

namespace tarvio {

QJsonObject OfferJson(const TOffer &o, const QDate &date)
{
    // The offer must carry its data record, because it is dereferenced here without a check.
    const TOfferData &d = *o.Data;
    QJsonArray fees;
    for (const TFee &f : d.fFees)
        fees.append(QJsonObject{{QStringLiteral("name"), f.fName}, {QStringLiteral("value"), f.fValue}});
    QJsonObject offer{
        {QStringLiteral("carrier"), o.SpeditionName}, {QStringLiteral("tariff"), o.TarifName},
        {QStringLiteral("zone"), o.ZoneName},         {QStringLiteral("spedition_id"), d.fSpeditionID},
        {QStringLiteral("tarif_id"), d.fTarifID},     {QStringLiteral("zone_id"), d.fZoneID},
        {QStringLiteral("real_weight"), d.fRealWeight}, {QStringLiteral("volume_weight"), d.fVolumeWeight},
        {QStringLiteral("list_price"), d.fListPrice}, {QStringLiteral("total"), d.fTotal},
        {QStringLiteral("fees"), fees},
    };
    // what the tariff's pricing rules made of the consignment
    offer.insert(QStringLiteral("chargeable_weight"), d.fChargedWeight);
    offer.insert(QStringLiteral("pieces"), d.fPieces);
    // Written as an ISO date (year-month-day). An invalid QDate gives an empty string here.
    offer.insert(QStringLiteral("date"), date.toString(Qt::ISODate));
    // The "lines" key is present only for per-piece pricing. Other tariffs leave it out entirely
    // rather than writing an empty array, so a reader has to test whether the key exists.
    if (d.fPricing == PricingEachPiece) {
        QJsonArray lines;
        for (const TLineCharge &line : d.fLines)
            lines.append(QJsonObject{{QStringLiteral("line"), line.fLine},
                                     {QStringLiteral("count"), line.fCount},
                                     {QStringLiteral("weight"), line.fWeight},
                                     {QStringLiteral("price"), line.fPrice}});
        offer.insert(QStringLiteral("lines"), lines);
    }
    return offer;
}

QJsonObject NotOfferedJson(const TNotOffered &zone)
{
    return QJsonObject{{QStringLiteral("carrier"), zone.SpeditionName},
                       {QStringLiteral("tariff"), zone.TarifName},
                       {QStringLiteral("zone"), zone.ZoneName},
                       {QStringLiteral("reason"), ReasonKeyword(zone.fReason)},
                       {QStringLiteral("reason_text"), NotOfferedReasonText(zone)}};
}

QJsonObject SkippedLineJson(const TSkippedLine &line)
{
    return QJsonObject{{QStringLiteral("line"), line.fLine},
                       {QStringLiteral("reason"), ReasonKeyword(line.fReason)},
                       {QStringLiteral("reason_text"), SkippedLineReasonText(line)}};
}

// Every offer of the list is stamped with the same date.
QJsonArray OffersJson(const TCalcResult &result, const QDate &date)
{
    QJsonArray list;
    for (const TOffer &offer : result.fOffers)
        list.append(OfferJson(offer, date));
    return list;
}

QJsonArray NotOfferedListJson(const TCalcResult &result)
{
    QJsonArray list;
    for (const TNotOffered &zone : result.fNotOffered)
        list.append(NotOfferedJson(zone));
    return list;
}

QJsonArray SkippedLinesJson(const TCalcResult &result)
{
    QJsonArray list;
    for (const TSkippedLine &line : result.fSkipped)
        list.append(SkippedLineJson(line));
    return list;
}

std::vector<TCountryEntry> ReadCountries(TConnection &db)
{
    // The column is checked once, and this one flag both picks the SELECT and guards the read of
    // iso_code below. The two must agree, or the loop would ask for a column the query never
    // selected.
    const bool codes = HasIsoCodeColumn(db);
    TQuery q(db);
    // The code column is named only where it exists, so older files read as before.
    q.setText(codes ? QStringLiteral("SELECT id, name, iso_code FROM dbx_country ORDER BY id")
                    : QStringLiteral("SELECT id, name FROM dbx_country ORDER BY id"));
    q.open();
    std::vector<TCountryEntry> list;
    while (!q.eof()) {
        TCountryEntry c;
        c.fID = q.fieldAsInt(QStringLiteral("id"));
        c.fName = q.fieldAsString(QStringLiteral("name"));
        if (codes)
            c.fCode = q.fieldAsString(QStringLiteral("iso_code")).trimmed();
        list.push_back(std::move(c));
        q.next();
    }
    q.close();
    return list;
}

namespace {

// For example, what "named", text "Ost" and ids {3, 7} give: several countries named "Ost": ids 3,
// 7.
QString SeveralProblem(const QString &what, const QString &text, const QList<qint32> &ids)
{
    QStringList list;
    for (qint32 id : ids)
        list << QString::number(id);
    return QStringLiteral("several countries %1 \"%2\": ids %3").arg(what, text, list.join(QStringLiteral(", ")));
}

} // namespace

std::optional<qint32> ResolveCountry(TConnection &db, const QString &text, QString &problem)
{
    const std::vector<TCountryEntry> countries = ReadCountries(db);
    // Entries without a code are skipped, so a database that keeps no codes yields no code hits.
    // With no hit, the lookup falls through to the names, so a two-letter country name is still
    // found.
    if (LooksLikeIsoCode(text)) {
        QList<qint32> codeHits;
        for (const TCountryEntry &c : countries)
            if (!c.fCode.isEmpty() && c.fCode.compare(text, Qt::CaseInsensitive) == 0)
                codeHits.append(c.fID);
        if (codeHits.size() == 1)
            return codeHits.first();
        if (codeHits.size() > 1) {
            problem = SeveralProblem(QStringLiteral("with the code"), text, codeHits);
            return std::nullopt;
        }
    }
    QList<qint32> exact, folded;
    // Each country lands in at most one list: exact when the spelling is identical, folded when
    // only the letter case differs.
    for (const TCountryEntry &c : countries) {
        if (c.fName == text)
            exact.append(c.fID);
        else if (c.fName.compare(text, Qt::CaseInsensitive) == 0)
            folded.append(c.fID);
    }
    // An exact match wins over case-folded ones. With countries "Ost" (id 3) and "OST" (id 7), the
    // text "Ost" gives 3 and no ambiguity; the text "ost" gives two folded hits, which is reported
    // as ambiguous.
    const QList<qint32> &hits = exact.isEmpty() ? folded : exact;
    if (hits.size() == 1)
        return hits.first();
    // The problem text is written only on failure; on success the caller's string is left as it
    // was.
    if (hits.isEmpty())
        problem = QStringLiteral("no country named \"%1\"").arg(text);
    else
        problem = SeveralProblem(QStringLiteral("named"), text, hits);
    return std::nullopt;
}

bool ActivateOutputLanguage(TLanguageManager &manager, const QString &containerPath, const QString &asked)
{
    manager.LoadFromFileSystem(containerPath, QString());
    const TLanguageList &languages = manager.Languages();
    QString name;
    if (asked.isEmpty()) {
        name = LanguageNameForLocale(languages, QLocale());
    } else {
        // The loop does not stop at a match, so the last matching language wins. The name kept is
        // the language's own spelling, not the text that was asked for.
        for (int i = 0; i < languages.Count(); ++i)
            if (languages.Items(i)->NameInEnglish().compare(asked, Qt::CaseInsensitive) == 0)
                name = languages.Items(i)->NameInEnglish();
    }
    // When nothing is asked and the locale matches no language, the result is true and the
    // built-in texts stay. When a language was asked for but not found, the result is false.
    // Neither case activates anything.
    if (name.isEmpty())
        return asked.isEmpty();
    manager.SetActiveLanguageName(name);
    return true;
}

} // namespace tarvio
