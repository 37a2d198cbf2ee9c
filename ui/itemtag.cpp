#include "ui/itemtag.h"

#include <QCollator>

namespace tarvio {

bool CollatedLess(const QString &a, const QString &b)
{
    // one collator per locale; creating it per comparison would dominate large sorts
    static thread_local QCollator collator;
    static thread_local QLocale collatorLocale = QLocale::c();
    if (collatorLocale != QLocale()) {
        collatorLocale = QLocale();
        collator = QCollator(collatorLocale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    return collator.compare(a, b) < 0;
}

bool TTaggedItem::operator<(const QTreeWidgetItem &other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return CollatedLess(text(column), other.text(column));
}

} // namespace tarvio
