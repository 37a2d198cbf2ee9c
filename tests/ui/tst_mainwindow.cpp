/*
 * Starts the main window through TGuiFixture and checks that it opens the example database: the
 * title names example.dbx, ZConnection1 is open, PageControl1 holds five pages, and TMessages
 * logged nothing.
 */
#include "foundation/globals.h"
#include "foundation/languagemanager.h"
#include "foundation/settings.h"
#include "tests/support/guifixture.h"
#include "ui/messages.h"

#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QtTest>

using namespace tarvio;

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void start_opensExampleDatabase()
    {
        test::TGuiFixture f;
        TForm1 &w = f.Start();
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvio! - example.dbx"));
        QVERIFY(w.ZConnection1.isOpen());
        QCOMPARE(w.PageControl1->count(), 5);
        QVERIFY(TMessages::Log().isEmpty());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
