#pragma once

// The language catalogue: the translations of the user-interface texts. A language is a
// table from text number to translation plus a few descriptive strings, stored as one
// language file; the manager holds every loaded language, keeps one of them active and
// reports when the active one changes.
//
// Language file: version (u16, written as 1), reading direction (u8, non-zero = left to
// right), eight stream strings (NameInEnglish, NameInTranslation, language symbol,
// decimal separator, thousands separator, currency symbol, short date format, short time
// format), then entries up to the end: text number (u32) and translation (stream string).
// All little-endian. The same bytes stand alone in a .lng file or as a container entry.

#include <QLocale>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class QIODevice;

namespace tarvio {

class TLanguageItem final {
public:
    TLanguageItem() = default;
    TLanguageItem(quint32 aID, const QString &aTranslation)
        : fID(aID)
        , fTranslatedText(aTranslation)
    {
    }

    quint32 ID() const { return fID; }
    void SetID(quint32 value) { fID = value; }
    // The source text and where it is used: kept in memory for editing, never stored.
    QString Text() const { return fOriginalText; }
    void SetText(const QString &value) { fOriginalText = value; }
    QString Description() const { return fOriginalContext; }
    void SetDescription(const QString &value) { fOriginalContext = value; }
    QString Translation() const { return fTranslatedText; }
    void SetTranslation(const QString &value) { fTranslatedText = value; }

    // ID (4 bytes) and Translation (stream string). False without a stream or when a
    // write fails.
    bool WriteToFileStream(QIODevice *aFileStream) const;
    // Reads them back. False without a stream or when the ID is cut short; a translation
    // that cannot be read stays empty and is not a failure.
    bool ReadFromFileStream(QIODevice *aFileStream);

private:
    quint32 fID = 0;
    QString fOriginalText;
    QString fOriginalContext;
    QString fTranslatedText;
};

// Owning, ordered lists. Clear frees from the last element to the first.
template <typename T> class TOwningList {
public:
    TOwningList() = default;
    TOwningList(const TOwningList &) = delete;
    TOwningList &operator=(const TOwningList &) = delete;
    ~TOwningList() { Clear(); }

    // Takes ownership; returns the element.
    T *Add(std::unique_ptr<T> item)
    {
        fItems.push_back(std::move(item));
        return fItems.back().get();
    }
    T *Add(T *item) { return Add(std::unique_ptr<T>(item)); }
    // Frees and removes one element; an index outside the list is ignored.
    void Delete(int index)
    {
        if (index >= 0 && index < Count())
            fItems.erase(fItems.begin() + index);
    }
    void Clear()
    {
        while (!fItems.empty())
            fItems.pop_back();
    }
    int Count() const { return int(fItems.size()); }
    // Null for an index outside the list.
    T *Items(int index) const { return index >= 0 && index < Count() ? fItems[size_t(index)].get() : nullptr; }
    T *operator[](int index) const { return Items(index); }

private:
    std::vector<std::unique_ptr<T>> fItems;
};

class TLanguageItemList final : public TOwningList<TLanguageItem> {};

class TLanguage final {
    Q_DISABLE_COPY_MOVE(TLanguage)
public:
    TLanguage();
    ~TLanguage();

    QString FileName() const { return fFileName; }
    TLanguageItemList &Items() { return *fItems; }
    const TLanguageItemList &Items() const { return *fItems; }
    bool LeftToRight() const { return fLeftToRight; }
    void SetLeftToRight(bool value) { fLeftToRight = value; }
    QString NameInEnglish() const { return fLanguageNameInEnglish; }
    void SetNameInEnglish(const QString &value) { fLanguageNameInEnglish = value; }
    QString NameInTranslation() const { return fLanguageNameInTranslation; }
    void SetNameInTranslation(const QString &value) { fLanguageNameInTranslation = value; }
    QString LanguageSymbol() const { return fLanguageSymbol; }
    void SetLanguageSymbol(const QString &value) { fLanguageSymbol = value; }
    QString CurrencySymbol() const { return fCurrencySymbol; }
    void SetCurrencySymbol(const QString &value) { fCurrencySymbol = value; }
    QString ShortDateFormat() const { return fShortDateFormat; }
    void SetShortDateFormat(const QString &value) { fShortDateFormat = value; }
    QString ShortTimeFormat() const { return fShortTimeFormat; }
    void SetShortTimeFormat(const QString &value) { fShortTimeFormat = value; }
    QString DecimalSeparator() const { return fDecimalSeparator; }
    void SetDecimalSeparator(const QString &value) { fDecimalSeparator = value; }
    QString ThousendSeparator() const { return fThousendSeparator; }
    void SetThousendSeparator(const QString &value) { fThousendSeparator = value; }

    // The translation of the first entry with that number; aDefault when there is none
    // or it is empty or the single character U+0000.
    QString GetString(qint64 aIndex, const QString &aDefault) const;
    // Sets the first entry with that number; appends one only when Create is true.
    void SetString(quint32 aIndex, const QString &aString, bool Create);

    // Reads a language from the region [Position, Position + Count) of the stream, which
    // the caller has placed at Position. Nothing outside the region is read, so a damaged
    // language cannot swallow the next entry of a container. Strings that cannot be read
    // keep their values; the entry list is replaced by the entries read. False when the
    // region is too short for the version and direction, or ends inside an entry's number
    // (the entries before it stay).
    bool LoadFromStream(QIODevice *FileStream, qint64 Position, qint64 Count);
    // False when the file is missing or cannot be opened, else LoadFromStream's result.
    bool LoadFromFile(const QString &aFileName);
    // Writes the language file, replacing an existing one only when complete.
    bool WriteToFile(const QString &aFileName);
    // The language file's bytes, as WriteToFile writes them.
    bool WriteToStream(QIODevice *aStream) const;

private:
    QString fFileName;
    std::unique_ptr<TLanguageItemList> fItems;
    bool fLeftToRight = false;
    QString fLanguageNameInEnglish;
    QString fLanguageNameInTranslation;
    QString fLanguageSymbol;
    QString fCurrencySymbol;
    QString fShortDateFormat;
    QString fShortTimeFormat;
    QString fDecimalSeparator;
    QString fThousendSeparator;
};

class TLanguageList final : public TOwningList<TLanguage> {
public:
    // Index of the first language whose NameInEnglish equals the name exactly, or -1.
    int FindLanguage(const QString &aLanguageName) const;
};

// The symbol for a locale's language ("de", "en", "cn_sm", ...), or aDefault for a
// language the program has no symbol for.
QString LanguageSymbolForLocale(const QLocale &locale, const QString &aDefault);

// The language of the list that a user with this locale gets, by the same symbols: the
// one named like the locale ("de_AT"), else the first whose name begins with the
// locale's symbol ("de" gives "de_DE"), else "en_US" when the list holds it, else empty.
QString LanguageNameForLocale(const TLanguageList &languages, const QLocale &locale);

class TLanguageManager final : public QObject {
    Q_OBJECT
public:
    explicit TLanguageManager(QObject *AOwner = nullptr);
    ~TLanguageManager() override;

    QString DefaultLanguage() const { return fDefaultLanguage; }
    void SetDefaultLanguage(const QString &value) { fDefaultLanguage = value; }
    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool value) { fReadOnly = value; }
    QString ActiveLanguageName() const { return fActiveLanguageName; }
    int ActiveLanguageIndex() const { return fActiveLanguageIndex; }
    TLanguageList &Languages() { return fLanguages; }
    const TLanguageList &Languages() const { return fLanguages; }

    // The language at ActiveLanguageIndex, or null.
    TLanguage *ActiveLanguage() const { return GetActiveLanguage(); }
    TLanguage *GetActiveLanguage() const;

    // Appends every language of a container, whatever its entries are called, and makes
    // aDefaultLanguage the fall-back. False (and nothing changed but an empty
    // DefaultLanguage) when the container is missing. Activates nothing.
    bool LoadFromFileSystem(const QString &FileSystemName, const QString &aDefaultLanguage);
    // Appends every visible *.lng file of the folder, in name order. True when at least
    // one file matched. Activates nothing.
    bool LoadLanguages(const QString &aFolderName);

    // Activates the language of that name; when there is none, DefaultLanguage, else the
    // first language. Each activation reports once through OnChange, a fall-back even
    // when it picks the language active before.
    void SetActiveLanguageName(const QString &Value);
    // Activates the language at that position; the position already active or one
    // outside the list changes nothing and reports nothing.
    void SetActiveLanguageIndex(int Value);

    QString GetString(qint64 aIndex, const QString &aDefault) const;

    // The symbol of the system's language, DefaultLanguage when it has none.
    QString GetWindowsLanguage() const;

Q_SIGNALS:
    // After ActiveLanguageIndex and ActiveLanguageName hold the new language.
    void OnChange(tarvio::TLanguage *ActiveLanguage);

private:
    void Activated();

    QString fDefaultLanguage;
    bool fReadOnly = true;
    QString fActiveLanguageName;
    int fActiveLanguageIndex = -1;
    TLanguageList fLanguages;
};

} // namespace tarvio
