#include "foundation/languagemanager.h"

#include "foundation/filesystem.h"
#include "foundation/globals.h"
#include "foundation/streamstring.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtNumeric>

#include <limits>

namespace tarvio {

// ---- TLanguageItem ----------------------------------------------------------------

bool TLanguageItem::WriteToFileStream(QIODevice *aFileStream) const
{
    if (!aFileStream)
        return false;
    return WriteUInt32(aFileStream, fID) && WriteStreamString(aFileStream, fTranslatedText);
}

bool TLanguageItem::ReadFromFileStream(QIODevice *aFileStream)
{
    if (!aFileStream)
        return false;
    if (!ReadUInt32(aFileStream, fID))
        return false;
    // A damaged translation leaves the entry without text, which lookups treat as
    // missing; the number itself was read fine. The result tells the caller that the
    // bytes behind it cannot be trusted.
    if (!ReadStreamString(aFileStream, fTranslatedText)) {
        fTranslatedText.clear();
        return false;
    }
    return true;
}

// ---- TLanguage --------------------------------------------------------------------

TLanguage::TLanguage()
    : fItems(std::make_unique<TLanguageItemList>())
{
}

TLanguage::~TLanguage() = default;

QString TLanguage::GetString(qint64 aIndex, const QString &aDefault) const
{
    QString result = aDefault;
    for (int i = 0; i < fItems->Count(); ++i) {
        const TLanguageItem *item = fItems->Items(i);
        if (qint64(item->ID()) == aIndex) {
            result = item->Translation();
            break;
        }
    }
    // Translators leave texts empty (or a lone NUL from older editors) when they have no
    // translation yet: the default reads better than nothing.
    if (result.isEmpty() || result == QString(QChar(u'\0')))
        result = aDefault;
    return result;
}

void TLanguage::SetString(quint32 aIndex, const QString &aString, bool Create)
{
    for (int i = 0; i < fItems->Count(); ++i) {
        TLanguageItem *item = fItems->Items(i);
        if (item->ID() == aIndex) {
            item->SetTranslation(aString);
            return;
        }
    }
    if (Create)
        fItems->Add(std::make_unique<TLanguageItem>(aIndex, aString));
}

bool TLanguage::LoadFromStream(QIODevice *FileStream, qint64 Position, qint64 Count)
{
    if (!FileStream)
        return false;
    // The region ends at Position + Count; the stream stands at Position (or wherever
    // the caller left it). Only what lies before that end is read, and only as much as
    // the stream really holds, so a size claimed far beyond the data allocates nothing.
    qint64 end = 0;
    qint64 limit = 0;
    if (Count > 0) {
        if (qAddOverflow(Position, Count, &end))
            end = std::numeric_limits<qint64>::max();
        if (qSubOverflow(end, FileStream->pos(), &limit))
            limit = 0;
    }
    QByteArray region = ReadAtMost(FileStream, limit);
    QBuffer in(&region);
    in.open(QIODevice::ReadOnly);

    char head[3];
    if (in.read(head, 3) != 3)
        return false;
    // head[0..1] is the format version: every version so far has the same layout.
    fLeftToRight = head[2] != 0;

    // The file order, which is not the order of the fields. A string that cannot be read
    // keeps its value and the next one is tried.
    ReadStreamString(&in, fLanguageNameInEnglish);
    ReadStreamString(&in, fLanguageNameInTranslation);
    ReadStreamString(&in, fLanguageSymbol);
    ReadStreamString(&in, fDecimalSeparator);
    ReadStreamString(&in, fThousendSeparator);
    ReadStreamString(&in, fCurrencySymbol);
    ReadStreamString(&in, fShortDateFormat);
    ReadStreamString(&in, fShortTimeFormat);

    fItems->Clear();
    while (!in.atEnd()) {
        auto item = std::make_unique<TLanguageItem>();
        const qint64 start = in.pos();
        const bool whole = item->ReadFromFileStream(&in);
        // An entry cut inside its number is dropped: there is nothing to key it by.
        if (in.pos() - start < 4)
            return false;
        fItems->Add(std::move(item));
        // Behind a damaged translation lie its own text bytes, not entries: read as
        // entries they would show texts that no translator wrote.
        if (!whole)
            break;
    }
    return true;
}

bool TLanguage::LoadFromFile(const QString &aFileName)
{
    if (!IsExistingFile(aFileName))
        return false;
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A damaged file still counts as loaded: what could be read is kept.
    LoadFromStream(&file, 0, file.size());
    fFileName = aFileName;
    return true;
}

bool TLanguage::WriteToStream(QIODevice *aStream) const
{
    if (!aStream)
        return false;
    const char head[3] = {1, 0, char(fLeftToRight ? 1 : 0)};
    if (aStream->write(head, 3) != 3)
        return false;
    bool ok = WriteStreamString(aStream, fLanguageNameInEnglish) &&
              WriteStreamString(aStream, fLanguageNameInTranslation) && WriteStreamString(aStream, fLanguageSymbol) &&
              WriteStreamString(aStream, fDecimalSeparator) && WriteStreamString(aStream, fThousendSeparator) &&
              WriteStreamString(aStream, fCurrencySymbol) && WriteStreamString(aStream, fShortDateFormat) &&
              WriteStreamString(aStream, fShortTimeFormat);
    for (int i = 0; ok && i < fItems->Count(); ++i)
        ok = fItems->Items(i)->WriteToFileStream(aStream);
    return ok;
}

bool TLanguage::WriteToFile(const QString &aFileName)
{
    // Replaced in one step: a failed write leaves the previous file, not a cut one.
    QSaveFile file(aFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!WriteToStream(&file)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    fFileName = aFileName;
    return true;
}

// ---- TLanguageList ----------------------------------------------------------------

int TLanguageList::FindLanguage(const QString &aLanguageName) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->NameInEnglish() == aLanguageName)
            return i;
    return -1;
}

// ---- system language ----------------------------------------------------------------

QString LanguageSymbolForLocale(const QLocale &locale, const QString &aDefault)
{
    switch (locale.language()) {
    case QLocale::Arabic:
        return QStringLiteral("ar");
    case QLocale::Chinese:
        // Mainland China gets the simplified symbol; every other Chinese territory
        // (Taiwan, Hong Kong, Singapore, Macao) the traditional one.
        return locale.territory() == QLocale::China ? QStringLiteral("cn_sm") : QStringLiteral("cn_td");
    case QLocale::German:
        return QStringLiteral("de");
    case QLocale::English:
        return QStringLiteral("en");
    case QLocale::Spanish:
        return QStringLiteral("es");
    case QLocale::French:
        return QStringLiteral("fr");
    case QLocale::Japanese:
        return QStringLiteral("jp");
    case QLocale::Russian:
        return QStringLiteral("ru");
    case QLocale::Persian:
        return QStringLiteral("fa");
    default:
        return aDefault;
    }
}

QString LanguageNameForLocale(const TLanguageList &languages, const QLocale &locale)
{
    const QString symbol = LanguageSymbolForLocale(locale, QString());
    QString byLanguage;
    for (int i = 0; i < languages.Count(); ++i) {
        const QString name = languages.Items(i)->NameInEnglish();
        if (name == locale.name())
            return name;
        if (byLanguage.isEmpty() && !symbol.isEmpty() &&
            name.section(u'_', 0, 0).compare(symbol, Qt::CaseInsensitive) == 0)
            byLanguage = name;
    }
    if (!byLanguage.isEmpty())
        return byLanguage;
    const QString fallback = QStringLiteral("en_US");
    return languages.FindLanguage(fallback) >= 0 ? fallback : QString();
}

// ---- TLanguageManager -----------------------------------------------------------------

TLanguageManager::TLanguageManager(QObject *AOwner)
    : QObject(AOwner)
{
}

TLanguageManager::~TLanguageManager()
{
    // The global lookup must not keep asking a manager that is gone.
    if (LanguageManager == this)
        LanguageManager = nullptr;
}

TLanguage *TLanguageManager::GetActiveLanguage() const
{
    return fLanguages.Items(fActiveLanguageIndex);
}

bool TLanguageManager::LoadFromFileSystem(const QString &FileSystemName, const QString &aDefaultLanguage)
{
    fDefaultLanguage.clear();
    if (!IsExistingFile(FileSystemName))
        return false;
    TFileSystem container(FileSystemName, fReadOnly, false);
    for (qint64 offset = container.FindFirst(); offset >= 0; offset = container.FindNext()) {
        // Every entry is taken for a language, whatever it is called; one that does not
        // load completely still keeps what could be read.
        auto language = std::make_unique<TLanguage>();
        language->LoadFromStream(container.FileStream(), container.FilePosition(), container.FileSize());
        fLanguages.Add(std::move(language));
    }
    fDefaultLanguage = aDefaultLanguage;
    return true;
}

bool TLanguageManager::LoadLanguages(const QString &aFolderName)
{
    const QDir folder(aFolderName);
    const QStringList names = folder.entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        auto language = std::make_unique<TLanguage>();
        language->LoadFromFile(folder.filePath(name));
        fLanguages.Add(std::move(language));
    }
    return !names.isEmpty();
}

void TLanguageManager::SetActiveLanguageName(const QString &Value)
{
    if (Value == fActiveLanguageName)
        return;
    int i = fLanguages.FindLanguage(Value);
    fActiveLanguageIndex = i;
    if (i >= 0) {
        fActiveLanguageName = Value;
        Activated();
        return;
    }
    if (!fDefaultLanguage.isEmpty() && fDefaultLanguage != Value) {
        i = fLanguages.FindLanguage(fDefaultLanguage);
        fActiveLanguageIndex = i;
        if (i >= 0) {
            fActiveLanguageName = fDefaultLanguage;
            Activated();
            return;
        }
    }
    // The index is -1 by now, so this always takes the first language when there is one.
    SetActiveLanguageIndex(0);
}

void TLanguageManager::SetActiveLanguageIndex(int Value)
{
    if (Value == fActiveLanguageIndex || Value < 0 || Value >= fLanguages.Count())
        return;
    fActiveLanguageIndex = Value;
    fActiveLanguageName = fLanguages.Items(Value)->NameInEnglish();
    Activated();
}

void TLanguageManager::Activated()
{
    Q_EMIT OnChange(ActiveLanguage());
}

QString TLanguageManager::GetString(qint64 aIndex, const QString &aDefault) const
{
    const TLanguage *language = ActiveLanguage();
    return language ? language->GetString(aIndex, aDefault) : aDefault;
}

QString TLanguageManager::GetWindowsLanguage() const
{
    return LanguageSymbolForLocale(QLocale::system(), fDefaultLanguage);
}

} // namespace tarvio
