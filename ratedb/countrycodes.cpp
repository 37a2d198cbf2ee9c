/*
 * Loads the system's iso-codes country list and its German and French message catalogues once,
 * builds a lookup from folded names to codes, and keeps both in static data guarded by one mutex.
 * Changing the data folder reloads everything at once. The database side checks for the optional
 * iso_code column before any statement uses it, looks up a code while skipping one id, and fills
 * in missing codes by name. The fill reads every row first and writes afterwards, so one query
 * object serves both passes.
 */
#include "ratedb/countrycodes.h"

#include "ratedb/query.h"
#include "ratedb/schema.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>

#include <sqlite3.h>

namespace tarvio {

using namespace Qt::Literals::StringLiterals;

namespace {

QString &DataFolder()
{
    // Static local, read and written only under IsoDataMutex by the public functions below.
    static QString folder = u"/usr/share"_s;
    return folder;
}

// A compiled message catalogue (.mo): a header, then two tables of (length, offset)
// pairs for the original and the translated texts. Anything that does not fit gives an
// empty catalogue; the names then stay untranslated.
QHash<QString, QString> ReadMessageCatalogue(const QString &path)
{
    QHash<QString, QString> messages;
    QFile file(path);
    // Files above 16 MiB are not read at all, and an empty catalogue comes back instead.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 16 * 1024 * 1024)
        return messages;
    const QByteArray data = file.readAll();
    if (data.size() < 20)
        return messages;
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const quint32 magic = quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
    // The magic word is read little-endian; a match means the file is little-endian, and the
    // byte-swapped value means big-endian. Every later word is read in that order.
    const bool little = magic == 0x950412deU;
    if (!little && magic != 0xde120495U)
        return messages;
    auto word = [&](qint64 at, quint32 &out) {
        // Every read is bounds-checked against the data, so a corrupt offset ends parsing instead
        // of reading past the buffer.
        if (at < 0 || at + 4 > data.size())
            return false;
        const uchar *p = bytes + at;
        out = little ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24
                     : quint32(p[3]) | quint32(p[2]) << 8 | quint32(p[1]) << 16 | quint32(p[0]) << 24;
        return true;
    };
    auto text = [&](qint64 entry, QString &out) {
        quint32 length = 0, offset = 0;
        // offset + length is computed in 64 bits, so two large 32-bit values cannot wrap around to
        // a sum that passes the check.
        if (!word(entry, length) || !word(entry + 4, offset) || qint64(offset) + length > data.size())
            return false;
        out = QString::fromUtf8(data.constData() + offset, length);
        return true;
    };
    quint32 count = 0, originals = 0, translations = 0;
    // The entry count is capped at 100000 so that a corrupt header cannot drive a huge loop.
    if (!word(8, count) || !word(12, originals) || !word(16, translations) || count > 100000)
        return messages;
    for (quint32 i = 0; i < count; ++i) {
        QString original, translated;
        // Entry i of either table lies 8 bytes (a length and an offset word) past entry i-1. The
        // first entry that does not fit stops the loop, and the pairs read before it are kept.
        if (!text(qint64(originals) + 8 * qint64(i), original) ||
            !text(qint64(translations) + 8 * qint64(i), translated))
            break;
        if (!original.isEmpty() && !translated.isEmpty())
            messages.insert(original, translated);
    }
    return messages;
}

QList<TIsoCountry> ReadIsoCountries()
{
    QList<TIsoCountry> countries;
    QFile file(DataFolder() + u"/iso-codes/json/iso_3166-1.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return countries;
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value(u"3166-1"_s).toArray();
    const QHash<QString, QString> german =
        ReadMessageCatalogue(DataFolder() + u"/locale/de/LC_MESSAGES/iso_3166-1.mo"_s);
    const QHash<QString, QString> french =
        ReadMessageCatalogue(DataFolder() + u"/locale/fr/LC_MESSAGES/iso_3166-1.mo"_s);
    for (const QJsonValue &value : list) {
        const QJsonObject entry = value.toObject();
        TIsoCountry country;
        country.code = entry.value(u"alpha_2"_s).toString().toUpper();
        // the common name is the one people use ("Taiwan", "Bolivia")
        const QString name = entry.value(u"name"_s).toString();
        const QString common = entry.value(u"common_name"_s).toString();
        country.english = common.isEmpty() ? name : common;
        // Catalogues are keyed by the English text, so the name chosen above is looked up. A
        // missing translation falls back to English, so german and french are never empty when
        // english is not.
        country.german = german.value(country.english, country.english);
        country.french = french.value(country.english, country.english);
        for (const QString &other : {name, common, entry.value(u"official_name"_s).toString()}) {
            if (other.isEmpty())
                continue;
            // value() on a missing key gives an empty string; such forms and repeated forms are
            // skipped, so otherNames holds each spelling once.
            for (const QString &form : {other, german.value(other), french.value(other)})
                if (!form.isEmpty() && !country.otherNames.contains(form))
                    country.otherNames.append(form);
        }
        // Entries without a two-letter code or a name are dropped, so every listed country can be
        // matched and shown.
        if (LooksLikeIsoCode(country.code) && !country.english.isEmpty())
            countries.append(country);
    }
    return countries;
}

struct TIsoData {
    QList<TIsoCountry> countries;
    QHash<QString, QString> codeByFoldedName;
};

QMutex IsoDataMutex;

QString FoldName(const QString &name)
{
    // Trims blanks and case-folds, so "  GERMANY " and "germany" become the same key.
    return name.trimmed().toCaseFolded();
}

TIsoData &IsoData(bool reload = false)
{
    static TIsoData data;
    static bool loaded = false;
    if (!loaded || reload) {
        data.countries = ReadIsoCountries();
        data.codeByFoldedName.clear();
        for (const TIsoCountry &c : data.countries)
            for (const QString &n : QStringList{c.english, c.german, c.french} + c.otherNames)
                data.codeByFoldedName.insert(FoldName(n), c.code);
        loaded = true;
    }
    return data;
}

} // namespace

QString IsoCodesDataFolder()
{
    QMutexLocker lock(&IsoDataMutex);
    return DataFolder();
}

void SetIsoCodesDataFolder(const QString &folder)
{
    QMutexLocker lock(&IsoDataMutex);
    DataFolder() = folder;
    // Reloads at once, under the same lock, so no caller sees countries from the old folder after
    // the change.
    IsoData(true);
}

const QList<TIsoCountry> &IsoCountries()
{
    QMutexLocker lock(&IsoDataMutex);
    return IsoData().countries;
}

QString IsoCountryName(const TIsoCountry &country, const QString &language)
{
    if (language.startsWith("de"_L1, Qt::CaseInsensitive))
        return country.german;
    if (language.startsWith("fr"_L1, Qt::CaseInsensitive))
        return country.french;
    return country.english;
}

QString IsoCodeForName(const QString &name)
{
    QMutexLocker lock(&IsoDataMutex);
    return IsoData().codeByFoldedName.value(FoldName(name));
}

bool LooksLikeIsoCode(const QString &code)
{
    if (code.size() != 2)
        return false;
    for (QChar c : code)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

bool HasIsoCodeColumn(TConnection &db)
{
    return HasOptionalColumns(db, "dbx_country"_L1);
}

std::optional<qint32> FindCountryByCode(TConnection &db, const QString &code)
{
    // 0 is passed as the id to skip.
    return CountryWithCode(db, code, 0);
}

std::optional<qint32> CountryWithCode(TConnection &db, const QString &code, qint32 exceptId)
{
    if (!LooksLikeIsoCode(code) || !HasIsoCodeColumn(db))
        return std::nullopt;
    TQuery q(db);
    // upper() on the stored code, together with the uppercased argument, makes the match ignore
    // letter case. ORDER BY id LIMIT 1 picks the lowest matching id when several rows share a
    // code.
    q.setSql(u"SELECT id FROM dbx_country WHERE upper(iso_code) = '%s' AND id <> '%d' ORDER BY id LIMIT 1"_s,
             {code.toUpper(), exceptId});
    q.open();
    std::optional<qint32> id;
    if (!q.eof())
        id = q.fieldAsInt(u"id"_s);
    q.close();
    return id;
}

int FillIsoCodesFromNames(TConnection &db)
{
    if (!HasIsoCodeColumn(db))
        return 0;
    TQuery q(db);
    // Rows are taken in id order, and codes are handed out in that order below, so the lower id
    // wins a contested code.
    q.setText(u"SELECT id, name, iso_code FROM dbx_country ORDER BY id"_s);
    q.open();
    QSet<QString> taken;
    QList<QPair<qint32, QString>> wanted;
    for (; !q.eof(); q.next()) {
        // Existing codes are collected in upper case so that a stored "de" still blocks giving
        // "DE" to another row.
        const QString code = q.fieldAsString(u"iso_code"_s).toUpper();
        if (!code.isEmpty()) {
            taken.insert(code);
            continue;
        }
        const QString found = IsoCodeForName(q.fieldAsString(u"name"_s));
        if (!found.isEmpty())
            wanted.append({q.fieldAsInt(u"id"_s), found});
    }
    // The SELECT is closed before the same query object is reused for the UPDATEs.
    q.close();
    int filled = 0;
    for (const auto &[id, code] : std::as_const(wanted)) {
        // two countries of one name (or of two names of one country) would share a code
        if (taken.contains(code))
            continue;
        taken.insert(code);
        q.setSql(u"UPDATE dbx_country SET iso_code = '%s' WHERE id = '%d'"_s, {code, id});
        q.execSql();
        ++filled;
    }
    return filled;
}

} // namespace tarvio
