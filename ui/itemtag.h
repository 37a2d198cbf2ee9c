#pragma once

// What every tree node and list row standing for a database row carries: the kind of
// row and its record id. Handlers look at the kind before they use the id.

#include <QTreeWidgetItem>

namespace tarvio {

enum class TTagKind : quint8 { Fee = 0, Spedition = 1, Tarif = 2, Zone = 3, Preis = 4, Country = 5, Paket = 6 };

struct ItemTag {
    TTagKind Kind = TTagKind::Fee;
    qint32 ID = -1;
};

// A row or node that owns its tag; clearing the list releases them with the items.
// Rows sort by the text of the sort column, case-insensitively in the user's language.
class TTaggedItem : public QTreeWidgetItem {
public:
    TTaggedItem(TTagKind kind, qint32 id) : QTreeWidgetItem(UserType + 1), fTag{kind, id} {}
    const ItemTag &Tag() const { return fTag; }
    bool operator<(const QTreeWidgetItem &other) const override;

private:
    ItemTag fTag;
};

// The tag of an item when it is one of ours, else nothing.
inline const ItemTag *TagOf(const QTreeWidgetItem *item)
{
    const auto *t = dynamic_cast<const TTaggedItem *>(item);
    return t ? &t->Tag() : nullptr;
}

// Locale-aware, case-insensitive text order (the user's language, not code points).
bool CollatedLess(const QString &a, const QString &b);

} // namespace tarvio
