// The keys every list of rows answers alike, on the item list of the pages and on the
// model list of the prices: the menu keys open the list's menu beside the current row
// (at the top without one, never while the list offers no menu), Enter edits the
// current row, Insert asks for a new one, Delete deletes the selected ones.

#include "ui/pricelist.h"
#include "ui/treelist.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace tarvio;

namespace {

// Two rows, shown, with the keyboard in the list.
std::unique_ptr<QTreeView> MakeList(const QString &kind)
{
    if (kind == QLatin1String("items")) {
        auto list = std::make_unique<TTreeList>();
        list->setHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
        for (int i = 0; i < 2; ++i)
            list->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("row %1").arg(i), QStringLiteral("x")}));
        return list;
    }
    auto list = std::make_unique<TPriceList>();
    list->setHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
    list->SetRows({{1, 1.0, 2.0}, {2, 3.0, 4.0}});
    return list;
}

} // namespace

class TestRowLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keys_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("withCurrentRow");
        QTest::addColumn<QString>("expected"); // the signal the key sends, or none
        for (const char *kind : {"items", "prices"}) {
            QTest::addRow("%s: menu key beside the row", kind) << kind << int(Qt::Key_Menu) << 0 << true << "menu";
            QTest::addRow("%s: Shift+F10 at the top", kind)
                << kind << int(Qt::Key_F10) << int(Qt::ShiftModifier) << false << "menu";
            QTest::addRow("%s: F10 alone", kind) << kind << int(Qt::Key_F10) << 0 << true << "";
            QTest::addRow("%s: Enter edits", kind) << kind << int(Qt::Key_Return) << 0 << true << "edit";
            QTest::addRow("%s: Enter without a row", kind) << kind << int(Qt::Key_Enter) << 0 << false << "";
            QTest::addRow("%s: Insert", kind) << kind << int(Qt::Key_Insert) << 0 << false << "insert";
            QTest::addRow("%s: Delete the selection", kind) << kind << int(Qt::Key_Delete) << 0 << true << "delete";
            QTest::addRow("%s: Delete without one", kind) << kind << int(Qt::Key_Delete) << 0 << false << "";
        }
    }
    void keys()
    {
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, withCurrentRow);
        QFETCH(QString, expected);
        std::unique_ptr<QTreeView> list = MakeList(kind);
        list->resize(300, 200);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        if (withCurrentRow)
            list->setCurrentIndex(list->model()->index(1, 0));
        else
            list->selectionModel()->clear();

        QSignalSpy menu(list.get(), &QWidget::customContextMenuRequested);
        QSignalSpy edit(list.get(), SIGNAL(editRequested()));
        QSignalSpy insert(list.get(), SIGNAL(insertRequested()));
        QSignalSpy remove(list.get(), SIGNAL(deleteRequested()));
        QTest::keyClick(list.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(menu.count(), expected == QLatin1String("menu") ? 1 : 0);
        QCOMPARE(edit.count(), expected == QLatin1String("edit") ? 1 : 0);
        QCOMPARE(insert.count(), expected == QLatin1String("insert") ? 1 : 0);
        QCOMPARE(remove.count(), expected == QLatin1String("delete") ? 1 : 0);
        if (expected == QLatin1String("menu")) {
            const QRect row = list->visualRect(list->model()->index(1, 0));
            const QPoint at = menu.first().first().toPoint();
            QCOMPARE(at, withCurrentRow ? row.bottomLeft() + QPoint(8, 0) : QPoint(4, 4));
        }
    }

    // A list that offers no menu at the moment swallows the menu keys without one.
    void menuKeys_withoutAMenu()
    {
        for (const char *kind : {"items", "prices"}) {
            std::unique_ptr<QTreeView> list = MakeList(QString::fromLatin1(kind));
            list->setContextMenuPolicy(Qt::PreventContextMenu);
            list->show();
            QVERIFY(QTest::qWaitForWindowExposed(list.get()));
            list->setCurrentIndex(list->model()->index(0, 0));
            QSignalSpy menu(list.get(), &QWidget::customContextMenuRequested);
            QTest::keyClick(list.get(), Qt::Key_Menu);
            QCOMPARE(menu.count(), 0);
        }
    }
};

QTEST_MAIN(TestRowLists)
#include "tst_rowlists.moc"
