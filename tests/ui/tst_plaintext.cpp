// Text from a database, a CSV or language file or a file name never turns into markup:
// every label of every window shows its text as it is, only the deliberate links are
// rich text, and tooltips and message boxes keep hostile text as it is.

#include "catalogue/dlg_fee.h"
#include "catalogue/spedition.h"
#include "catalogue/tarif.h"
#include "catalogue/zone.h"
#include "offers/report.h"
#include "prices/dlg_import_csv.h"
#include "prices/preis.h"
#include "prices/preis_wizard.h"
#include "reference/dlg_land.h"
#include "reference/dlg_paket.h"
#include "shell/dlg_settings.h"
#include "shell/info.h"
#include "tests/shell/guifixture.h"
#include "ui/plaintext.h"

#include <QLabel>
#include <QTextDocument>
#include <QtTest>

#include <functional>
#include <memory>

using namespace tarvio;

Q_DECLARE_METATYPE(std::function<QWidget *()>)

class TestPlainText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyLabel_isPlainText_exceptTheLinks_data()
    {
        QTest::addColumn<std::function<QWidget *()>>("make");
        auto row = [](const char *name, std::function<QWidget *()> make) {
            QTest::newRow(name) << make;
        };
        row("cost report", [] { return new TDialogReport; });
        row("carrier editor", [] { return new TFormSpedition; });
        row("tariff editor", [] { return new TFormTarif; });
        row("zone editor", [] { return new TFormZone; });
        row("fee dialog", [] { return new TDialogFee; });
        row("price dialog", [] { return new TDialog_Preis; });
        row("price wizard", [] { return new TDialogPreisWizard; });
        row("price import", [] { return new TDialog_ImportCSV; });
        row("country dialog", [] { return new TDialog_Land; });
        row("package dialog", [] { return new TDialog_Paket; });
        row("preferences", [] { return new TDialog_Settings; });
        row("about", [] { return new TDialogInfo(QStringLiteral("www.x.example"), QStringLiteral("https://x.example")); });
    }
    void everyLabel_isPlainText_exceptTheLinks()
    {
        QFETCH(std::function<QWidget *()>, make);
        std::unique_ptr<QWidget> window(make());
        QList<const QLabel *> allowedRich;
        if (auto *info = qobject_cast<TDialogInfo *>(window.get()))
            allowedRich << info->LinkLabel; // the program's own web address
        const QList<QLabel *> labels = window->findChildren<QLabel *>();
        QVERIFY(!labels.isEmpty());
        for (const QLabel *label : labels) {
            if (allowedRich.contains(label))
                continue;
            // the report's link labels are rich only while they hold a checked link
            if (auto *link = qobject_cast<const TURLLabel *>(label); link && !link->Target().isEmpty())
                continue;
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
        }
    }

    void mainWindow_everyLabelIsPlainText()
    {
        test::TGuiFixture f(QStringLiteral("INSERT INTO dbx_spedition ( name ) VALUES ( '<h1>X</h1>' );"));
        TForm1 &w = f.Start();
        for (const QLabel *label : w.findChildren<QLabel *>())
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
    }

    void toolTip_showsTheTextAsItIs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ordinary") << QStringLiteral("Alpha > Standard > Zone 1");
        QTest::newRow("heading") << QStringLiteral("<h1>X</h1>");
        QTest::newRow("image") << QStringLiteral("<img src=\"/tmp/x.png\"> > Standard");
        QTest::newRow("entity") << QStringLiteral("A &amp; B");
        QTest::newRow("lone bracket") << QStringLiteral("a < b");
    }
    void toolTip_showsTheTextAsItIs()
    {
        QFETCH(QString, text);
        const QString tip = PlainToolTip(text);
        // what a tooltip shows: rich text when Qt takes it for markup, else the text
        QString shown = tip;
        if (Qt::mightBeRichText(tip)) {
            QTextDocument doc;
            doc.setHtml(tip);
            shown = doc.toPlainText();
        }
        QCOMPARE(shown, text);
    }
};

QTEST_MAIN(TestPlainText)
#include "tst_plaintext.moc"
