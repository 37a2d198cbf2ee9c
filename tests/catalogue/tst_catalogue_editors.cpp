// The carrier, tariff and zone flows of the tariff overview: the two-window insert,
// editing, the formula check of the tariff editor, and deletion by a single statement
// whose consequences the database takes care of.

#include "calc/calculation.h"
#include "catalogue/dlg_fee.h"
#include "catalogue/feelist.h"
#include "catalogue/memoedit.h"
#include "ui/pricelist.h"
#include "catalogue/spedition.h"
#include "catalogue/tarif.h"
#include "catalogue/tariffpage.h"
#include "catalogue/zone.h"
#include "foundation/uitexts.h"
#include "tests/support/catalogue_testsupport.h"
#include "tests/shell/guifixture.h"
#include "ui/amountedit.h"
#include "ui/messages.h"
#include "ui/plaintext.h"
#include "ui/treelist.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace tarvio;
using namespace tarvio::test;

namespace {

// Two countries, two carriers, three tariffs and four zones, with prices, countries and fees at
// each level. Tariffs 10 and 11 belong to carrier 1 and tariff 20 to carrier 2; zones 100 and 101
// belong to tariff 10, zone 110 to tariff 11 and zone 200 to tariff 20. The deletion rows rely on
// this tree: carrier 1 owns zones 100, 101 and 110, and zone 200 belongs to the other carrier, so
// it must survive every case.
const QString CatalogueSql = QStringLiteral(R"(
INSERT INTO dbx_country ( id, name ) VALUES ( 1, 'Deutschland' ), ( 2, 'Österreich' );
INSERT INTO dbx_spedition ( id, name, phone, fax, email, internet, notes ) VALUES
    ( 1, 'Nordfracht', '040 1', '040 2', 'info@nord.example', 'nord.example', 'seit 1950' ),
    ( 2, 'Südkurier', '', '', '', '', '' );
INSERT INTO dbx_tarif ( id, spedition_id, name, notes, volumengewicht ) VALUES
    ( 10, 1, 'Paket', 'bis 31,5 kg', 'L*B*H/6000' ), ( 11, 1, 'Palette', '', 'L*B*H/4000' ),
    ( 20, 2, 'Express', '', 'L*B*H/5000' );
INSERT INTO dbx_zone ( id, tarif_id, name, notes, laufzeit ) VALUES ( 100, 10, 'Inland', '', '1 Tag' ),
    ( 101, 10, 'Ausland', '', '3 Tage' ), ( 110, 11, 'Inland', '', '2 Tage' ), ( 200, 20, 'Inland', '', '1 Tag' );
INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( 100, 5, 4.5 ), ( 100, 10, 6 ), ( 101, 5, 9 ),
    ( 110, 100, 40 ), ( 200, 5, 7 );
INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES ( 100, 1 ), ( 101, 2 ), ( 110, 1 ), ( 200, 1 );
INSERT INTO dbx_spedition_has_fee ( spedition_id, name, amount, unit, basis, sort ) VALUES ( 1, 'Maut', 1, 0, 2, 1 ),
    ( 2, 'Maut', 2, 0, 2, 1 );
INSERT INTO dbx_tarif_has_fee ( tarif_id, name, amount, unit, basis, sort ) VALUES ( 10, 'Zoll', 3, 1, 1, 1 ),
    ( 20, 'Zoll', 3, 1, 1, 1 );
INSERT INTO dbx_zone_has_fee ( zone_id, name, amount, unit, basis, sort ) VALUES ( 100, 'Insel', 5, 0, 2, 1 ),
    ( 110, 'Insel', 5, 0, 2, 1 ), ( 200, 'Insel', 5, 0, 2, 1 );
)");

// Members are built in declaration order and destroyed in reverse. The fixture therefore exists
// before the window is started and outlives the script and the window and page pointers taken from
// it.
struct TPage {
    TGuiFixture fixture;
    TForm1 *window = nullptr;
    TTariffPage *page = nullptr;
    TDialogScript script;

    // Seeds the database with the given SQL, starts the main window and takes its tariff page. It
    // then installs the dialog script that answers the editor windows the tests open, one step per
    // window in the order the steps were added.
    explicit TPage(const QString &sql = CatalogueSql) : fixture(sql)
    {
        window = &fixture.Start();
        page = window->TariffPage;
        script.Install();
    }
    // The connection belongs to the main window; every count, query and statement trace in the
    // tests goes through it.
    TConnection &Db() { return window->ZConnection1; }
    // The where clause is pasted in as SQL. Count("dbx_zone", "id = 200") sends SELECT COUNT(*) AS
    // v FROM dbx_zone WHERE id = 200, and an empty clause counts the whole table.
    qint64 Count(const QString &table, const QString &where = QString())
    {
        return ScalarInt(Db(), QStringLiteral("SELECT COUNT(*) AS v FROM ") + table +
                                   (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    }
};

// What a step saw of the window it was given.
struct TSeen {
    bool shown = false;
    bool continueMode = false;
    bool tabsVisible = false;
    int page = -1;
    // The defaults differ from anything a step records. An insert window reports record ID -1
    // before its record exists, so -2 marks a step that never ran.
    qint32 recordID = -2;
    QString okCaption;
    QStringList fees;
};

// Starts the insert flow of a record of this tag kind the way the page does.
void StartInsert(TPage &p, int level)
{
    // Carrier and zone inserts go through their menu actions, while a tariff insert calls
    // EditTarif directly with no record ID. Any level other than carrier or tariff starts a zone
    // insert.
    if (level == int(TTagKind::Spedition))
        p.page->MenuItem_SpeditionInsert->trigger();
    else if (level == int(TTagKind::Tarif))
        p.page->EditTarif(TEditAction::Insert, std::nullopt);
    else
        p.page->MenuItem_ZoneInsert->trigger();
}

// Reads the window's state while the script step runs. Tab visibility comes from isHidden, which
// reflects only an explicit hide, because isVisible would be false for a window that is not on
// screen.
template <typename TWindow> TSeen See(TWindow &w, qint32 id)
{
    TSeen s;
    s.shown = true;
    s.continueMode = w.ContinueMode();
    s.tabsVisible = !w.ElPageControl1->tabBar()->isHidden();
    s.page = w.ElPageControl1->currentIndex();
    s.recordID = id;
    s.okCaption = w.ElPopupButton1->text();
    s.fees = ColumnTexts(w.ElTree_Fees);
    return s;
}

} // namespace

class TestCatalogueEditors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The German locale makes decimal commas such as "L*B*H/2,5" and German amount texts valid
    // input in every test.
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TMessages::StartScripting(); // also for the windows made without a main window
    }
    // Stops message scripting and restores the C locale after each test, so neither carries into
    // the next.
    void cleanup()
    {
        TMessages::StopScripting();
        QLocale::setDefault(QLocale::c());
    }

    // Titles and labels come from DialogTitle and UiText by number, so the test checks which
    // numbers each editor uses rather than the words.
    void editors_showTheirTextsAndStartOnTheGeneralPage()
    {
        TFormSpedition carrier;
        QCOMPARE(carrier.windowTitle(), DialogTitle(35));
        QCOMPARE(carrier.LabelName->text(), UiText(47));
        QCOMPARE(carrier.LabelBemerkungen->text(), UiText(52));
        QCOMPARE(carrier.Name->maxLength(), 100);
        QCOMPARE(carrier.Internet->maxLength(), 250);
        QCOMPARE(carrier.Bemerkungen->maxLength(), 20000);
        TFormTarif tariff;
        QCOMPARE(tariff.windowTitle(), DialogTitle(36));
        QCOMPARE(tariff.LabelFormelGewicht->text(), UiText(65));
        QCOMPARE(tariff.FormelGewicht->maxLength(), 200);
        TFormZone zone;
        QCOMPARE(zone.windowTitle(), DialogTitle(37));
        QCOMPARE(zone.LabelLaufzeit->text(), UiText(66));
        QCOMPARE(zone.Laufzeit->maxLength(), 20);
        QCOMPARE(zone.ElPageControl1->tabText(2), UiText(67));
        // The three editors are walked through their common TEditorWindow base. Each starts on
        // page 0 and shares the same two page captions and button captions. Its ElTree_Fees is the
        // tree of its fee page.
        for (TEditorWindow *w : std::initializer_list<TEditorWindow *>{&carrier, &tariff, &zone}) {
            QCOMPARE(w->ElPageControl1->currentIndex(), 0);
            QCOMPARE(w->ElPageControl1->tabText(0), UiText(101));
            QCOMPARE(w->ElPageControl1->tabText(1), UiText(54));
            QCOMPARE(w->ElPopupButton1->text(), UiText(29));
            QCOMPARE(w->ElPopupButton2->text(), UiText(30));
            QCOMPARE(w->ElTree_Fees, w->ElTabSheet2->ElTree_Fees);
        }
        // one fee page, bound to the level of its record
        QCOMPARE(carrier.ElTabSheet2->Level(), QStringLiteral("spedition"));
        QCOMPARE(tariff.ElTabSheet2->Level(), QStringLiteral("tarif"));
        QCOMPARE(zone.ElTabSheet2->Level(), QStringLiteral("zone"));
    }

    // A usual e-mail address shows whole in the carrier editor at its opening size.
    void carrierEditor_showsTheWholeEmailAddress()
    {
        // The window is shown and exposed first, so the field has its opening width when it is
        // measured.
        TFormSpedition carrier;
        carrier.show();
        QVERIFY(QTest::qWaitForWindowExposed(&carrier));
        const QString address = QStringLiteral("kundenservice@beispiel-spedition.de");
        carrier.EMail->setText(address);
        // the text's room inside the frame: less the frame and the text margins
        const int room = carrier.EMail->contentsRect().width() - 8;
        QVERIFY2(room >= carrier.EMail->fontMetrics().horizontalAdvance(address),
                 qPrintable(QString::number(room)));
    }

    void memo_keepsNoMoreThanItsLimit()
    {
        // setPlainText with 250 characters keeps 200. Typing 300 more after the 3 of "L*B" keeps
        // 197 of them, so the limit also holds for typed text: 3 + 197 = 200.
        TFormTarif tariff;
        tariff.FormelGewicht->setPlainText(QString(250, u'1'));
        QCOMPARE(tariff.FormelGewicht->toPlainText().size(), 200);
        tariff.FormelGewicht->setPlainText(QStringLiteral("L*B"));
        tariff.FormelGewicht->moveCursor(QTextCursor::End);
        tariff.FormelGewicht->insertPlainText(QString(300, u'H'));
        QCOMPARE(tariff.FormelGewicht->toPlainText(), QStringLiteral("L*B") + QString(197, u'H'));
    }

    // The formula field is two lines high: a long formula shows its first two lines
    // and no part of a third, with a scroll bar to reach the rest.
    void formulaField_showsTwoLinesAndScrolls()
    {
        TFormTarif tariff;
        tariff.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tariff));
        TMemoEdit *field = tariff.FormelGewicht;
        // A one-line formula leaves no scroll bar. processEvents lets the layout and the scroll
        // bar update before each check.
        field->setPlainText(QStringLiteral("L*B*H/5000"));
        QCoreApplication::processEvents();
        QVERIFY(!field->verticalScrollBar()->isVisible());

        field->setPlainText(QStringLiteral("L\nB\nH\n5000"));
        QCoreApplication::processEvents();
        QVERIFY(field->verticalScrollBar()->isVisible());
        const int visible = field->viewport()->height();
        // Each of the four lines is its own block, so blocks 1 and 2 are the second and third
        // lines. cursorRect of a cursor at a block's start gives that line's rectangle in viewport
        // coordinates, which is then compared with the viewport height.
        const QTextBlock second = field->document()->findBlockByNumber(1);
        const QTextBlock third = field->document()->findBlockByNumber(2);
        auto lineAt = [field](const QTextBlock &block) {
            QTextCursor cursor(block);
            return field->cursorRect(cursor);
        };
        const QRect secondLine = lineAt(second);
        const QRect thirdLine = lineAt(third);
        QVERIFY2(secondLine.bottom() < visible,
                 qPrintable(QStringLiteral("second line ends at %1 of %2").arg(secondLine.bottom()).arg(visible)));
        QVERIFY2(thirdLine.top() >= visible,
                 qPrintable(QStringLiteral("third line starts at %1 of %2").arg(thirdLine.top()).arg(visible)));
    }

    // The field says which letters a formula may use, before anything is typed and
    // when the pointer rests on it; a language file cannot turn that into markup.
    void formulaField_explainsTheVariables()
    {
        TFormTarif tariff;
        // The placeholder is text 144, checked to name the example formula and each variable. The
        // tooltip is text 145 passed through PlainToolTip.
        QCOMPARE(tariff.FormelGewicht->placeholderText(), UiText(144));
        QVERIFY(UiText(144).contains(QStringLiteral("L*B*H/5000")));
        for (const QString &variable : {QStringLiteral("L ="), QStringLiteral("B "), QStringLiteral("W ="),
                                        QStringLiteral("H =")})
            QVERIFY2(UiText(144).contains(variable), qPrintable(variable));
        QCOMPARE(tariff.FormelGewicht->toolTip(), PlainToolTip(UiText(145)));
        // the example passes the editor's own check
        tariff.FormelGewicht->setPlainText(QStringLiteral("L*B*H/5000"));
        // The example formula from the hint must itself pass FormulaCheck.
        QVERIFY(tariff.FormulaCheck());
    }

    void insertCarrier_storesItAndReopensOnItsFeePage()
    {
        // The apostrophe in the name checks that the quote survives the write and reads back
        // intact.
        TPage p;
        const QString name = QStringLiteral("O'Brien Cargo");
        TSeen first, second;
        QString secondName;
        p.script.Then([&](QDialog &d) {
            auto &w = dynamic_cast<TFormSpedition &>(d);
            first = See(w, w.SpeditionID);
            w.Name->setText(name);
            w.Telefon->setText(QStringLiteral("+353 1"));
            w.EMail->setText(QStringLiteral("cargo@obrien.example"));
            w.Bemerkungen->setPlainText(QStringLiteral("Zeile 1\nZeile 2"));
            return PressOK(w);
        });
        p.script.Then([&](QDialog &d) {
            auto &w = dynamic_cast<TFormSpedition &>(d);
            second = See(w, w.SpeditionID);
            secondName = w.Name->text();
            return int(QDialog::Rejected); // cancelling the second window keeps the record
        });
        p.page->MenuItem_SpeditionInsert->trigger();
        // Two windows are expected: the continue window, then the edit window that follows once
        // the record is stored.
        QCOMPARE(p.script.Shown(), 2);

        // The first window is in continue mode. Its fee tab is hidden, its OK caption is text 53,
        // it has no record yet (-1) and it is on the general page.
        QVERIFY(first.continueMode);
        QVERIFY(!first.tabsVisible);
        QCOMPARE(first.okCaption, UiText(53));
        QCOMPARE(first.recordID, -1);
        QCOMPARE(first.page, 0);

        // The new record is taken to be the one with the largest id. Its name and two-line notes
        // must read back as written.
        const qint64 id = ScalarInt(p.Db(), QStringLiteral("SELECT MAX(id) AS v FROM dbx_spedition"));
        QCOMPARE(ScalarText(p.Db(), QStringLiteral("SELECT name AS v FROM dbx_spedition WHERE id = %1").arg(id)), name);
        QCOMPARE(ScalarText(p.Db(), QStringLiteral("SELECT notes AS v FROM dbx_spedition WHERE id = %1").arg(id)),
                 QStringLiteral("Zeile 1\nZeile 2"));
        // The second window edits the stored record. Its tabs are shown, its OK caption is text
        // 29, and it opens on the fee page with the new ID and the name typed in the first window.
        QVERIFY(!second.continueMode);
        QVERIFY(second.tabsVisible);
        QCOMPARE(second.okCaption, UiText(29));
        QCOMPARE(second.page, 1);
        QCOMPARE(second.recordID, qint32(id));
        QCOMPARE(secondName, name);

        // The new carrier is the current top-level node, and the three carriers stay in name order
        // with it between the existing two.
        QTreeWidgetItem *node = p.page->TreeView1->currentItem();
        QVERIFY(node);
        QCOMPARE(node->text(0), name);
        QCOMPARE(TagOf(node)->Kind, TTagKind::Spedition);
        QCOMPARE(TagOf(node)->ID, qint32(id));
        QVERIFY(!node->parent());
        QCOMPARE(ChildTexts(p.page->TreeView1),
                 QStringList({QStringLiteral("Nordfracht"), name, QStringLiteral("Südkurier")}));
    }

    void cancelWeiter_storesNothing_data()
    {
        QTest::addColumn<int>("level"); // the tag kind of the record to create
        QTest::newRow("carrier") << int(TTagKind::Spedition);
        QTest::newRow("tariff") << int(TTagKind::Tarif);
        QTest::newRow("zone") << int(TTagKind::Zone);
    }
    void cancelWeiter_storesNothing()
    {
        QFETCH(int, level);
        TPage p;
        // Zone 100 is selected first so that a carrier and a tariff lie above the selection for
        // every kind of insert. It must still be selected afterwards.
        QVERIFY(SelectNode(*p.page, TTagKind::Zone, 100));
        const QStringList before = ChildTexts(p.page->TreeView1);
        TStatementTrace trace(p.Db());
        bool weiter = false;
        bool focusOnName = false;
        QString focusClass;
        QStringList tabStops;
        // The step shows the window so that focus and Tab act as on screen, then hides it before
        // answering.
        p.script.Then([&](QDialog &d) {
            auto &w = dynamic_cast<TEditorWindow &>(d);
            weiter = w.ContinueMode();
            // the keyboard starts in the name, and Tab walks only what can be seen
            QWidget *name = nullptr;
            if (auto *carrier = dynamic_cast<TFormSpedition *>(&w))
                name = carrier->Name;
            else if (auto *tariff = dynamic_cast<TFormTarif *>(&w))
                name = tariff->Bezeichnung;
            else if (auto *zone = dynamic_cast<TFormZone *>(&w))
                name = zone->Bezeichnung;
            w.show();
            focusOnName = name && w.focusWidget() == name;
            focusClass = w.focusWidget() ? QString::fromLatin1(w.focusWidget()->metaObject()->className()) : QString();
            // Up to 12 Tab presses are made, and only when focus started in the name. Any widget
            // that gets focus while not visible is recorded, and that list must stay empty.
            for (int i = 0; focusOnName && i < 12 && w.focusWidget(); ++i) {
                QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
                QWidget *now = w.focusWidget();
                if (now && !now->isVisible())
                    tabStops << QString::fromLatin1(now->metaObject()->className());
            }
            w.hide();
            // Every line edit is filled before cancelling, so the checks for no INSERT and no
            // UPDATE show that cancelling throws away typed data.
            for (QLineEdit *edit : w.findChildren<QLineEdit *>())
                edit->setText(QStringLiteral("Neu"));
            return int(QDialog::Rejected);
        });
        StartInsert(p, level);
        QCOMPARE(p.script.Shown(), 1);
        QVERIFY2(focusOnName, qPrintable(QStringLiteral("the focus is on a ") + focusClass));
        QVERIFY2(tabStops.isEmpty(), qPrintable(tabStops.join(u',')));
        QVERIFY(weiter);
        QVERIFY(trace.Starting(QStringLiteral("INSERT")).isEmpty());
        QVERIFY(trace.Starting(QStringLiteral("UPDATE")).isEmpty());
        // The counts are still as seeded: 2 carriers, 3 tariffs and 4 zones.
        QCOMPARE(p.Count(QStringLiteral("dbx_spedition")), 2);
        QCOMPARE(p.Count(QStringLiteral("dbx_tarif")), 3);
        QCOMPARE(p.Count(QStringLiteral("dbx_zone")), 4);
        QCOMPARE(ChildTexts(p.page->TreeView1), before);
        QCOMPARE(TagOf(p.page->TreeView1->currentItem())->ID, 100);
    }

    // The keyboard alone: Enter in the name presses "Weiter"; the second window, on its
    // fee page, has the keyboard in its first field, and Enter there presses OK.
    void weiterThenEnter_keyboardOnly_data() { cancelWeiter_storesNothing_data(); }
    void weiterThenEnter_keyboardOnly()
    {
        QFETCH(int, level);
        TPage p;
        QVERIFY(SelectNode(*p.page, TTagKind::Zone, 100));
        QList<int> results;
        QString secondFocus;
        // Starts true and is ANDed with each window's activation, so a window that never became
        // active is reported even if the other one did.
        bool active = true;
        p.script.Then([&](QDialog &d) {
            auto &w = dynamic_cast<TEditorWindow &>(d);
            w.show();
            active = QTest::qWaitForWindowActive(&w) && active;
            // A tariff needs a valid formula, because the check refuses an empty one and the
            // window would then stay open.
            if (auto *tariff = dynamic_cast<TFormTarif *>(&w))
                tariff->FormelGewicht->setPlainText(QStringLiteral("L*B*H/5000"));
            QTest::keyClicks(w.focusWidget(), QStringLiteral("Neu"));
            // Clearing the result first means that an Accepted read after the key press can only
            // come from that Return.
            w.setResult(0);
            QTest::keyClick(w.focusWidget(), Qt::Key_Return);
            results << w.result();
            w.hide();
            return w.result();
        });
        p.script.Then([&](QDialog &d) {
            auto &w = dynamic_cast<TEditorWindow &>(d);
            w.show();
            active = QTest::qWaitForWindowActive(&w) && active;
            QWidget *focus = QApplication::focusWidget();
            secondFocus = focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("nothing");
            // When the keyboard is not in the fee tree, the step cancels, and the class-name
            // comparison below reports which widget had focus.
            if (focus != w.ElTree_Fees)
                return int(QDialog::Rejected);
            w.setResult(0);
            QTest::keyClick(focus, Qt::Key_Return);
            results << w.result();
            w.hide();
            return w.result();
        });
        StartInsert(p, level);
        QCOMPARE(p.script.Shown(), 2);
        QVERIFY(active);
        QCOMPARE(secondFocus, QStringLiteral("tarvio::TTreeList"));
        QCOMPARE(results, (QList<int>{QDialog::Accepted, QDialog::Accepted}));
        // Exactly one row named "Neu" in the table of the inserted level shows that both Enter
        // presses went through and the record was stored once.
        const QString table = level == int(TTagKind::Spedition) ? QStringLiteral("dbx_spedition")
                              : level == int(TTagKind::Tarif)   ? QStringLiteral("dbx_tarif")
                                                                : QStringLiteral("dbx_zone");
        QCOMPARE(p.Count(table, QStringLiteral("name = 'Neu'")), 1);
    }

    void updateCarrier_loadsAndWritesAllFieldsAndMovesTheNode()
    {
        TPage p;
        // Carrier 1 has every contact field filled and one fee, so the load check covers each
        // field and the fee list in form order.
        QVERIFY(SelectNode(*p.page, TTagKind::Spedition, 1));
        QStringList loaded;
        p.script.Then([&](QDialog &d) {
            auto &w = dynamic_cast<TFormSpedition &>(d);
            loaded << w.Name->text() << w.Telefon->text() << w.Fax->text() << w.EMail->text() << w.Internet->text()
                   << w.Bemerkungen->toPlainText() << ColumnTexts(w.ElTree_Fees);
            w.Name->setText(QStringLiteral("Zander's Fracht"));
            w.Fax->setText(QStringLiteral("040 3"));
            return PressOK(w);
        });
        p.page->MenuItem_SpeditionUpdate->trigger();
        QCOMPARE(loaded, QStringList({"Nordfracht", "040 1", "040 2", "info@nord.example", "nord.example", "seit 1950",
                                      "Maut"}));
        // Only name and fax were changed. Phone and notes are read back to show that the untouched
        // fields are written as loaded.
        TQuery q(p.Db());
        q.setText(QStringLiteral("SELECT * FROM dbx_spedition WHERE id = 1"));
        q.open();
        QCOMPARE(q.fieldAsString(QStringLiteral("name")), QStringLiteral("Zander's Fracht"));
        QCOMPARE(q.fieldAsString(QStringLiteral("fax")), QStringLiteral("040 3"));
        QCOMPARE(q.fieldAsString(QStringLiteral("phone")), QStringLiteral("040 1"));
        QCOMPARE(q.fieldAsString(QStringLiteral("notes")), QStringLiteral("seit 1950"));
        q.close();
        // the renamed carrier moved behind "Südkurier" and is still the selected node
        QCOMPARE(ChildTexts(p.page->TreeView1), QStringList({"Südkurier", "Zander's Fracht"}));
        // The renamed carrier keeps ID 1 as the current node, and the path label shows its new
        // name.
        QCOMPARE(TagOf(p.page->TreeView1->currentItem())->ID, 1);
        QCOMPARE(p.page->ElLabel_STZ->text(), QStringLiteral("Zander's Fracht"));
    }

    void cancelUpdate_writesNoGeneralField()
    {
        TPage p;
        QVERIFY(SelectNode(*p.page, TTagKind::Zone, 100));
        // The trace records the statements sent from here on; cancelling after editing the name
        // must send no UPDATE.
        TStatementTrace trace(p.Db());
        p.script.Then([&](QDialog &d) {
            auto &w = dynamic_cast<TFormZone &>(d);
            w.Bezeichnung->setText(QStringLiteral("verworfen"));
            return int(QDialog::Rejected);
        });
        p.page->MenuItem_ZoneUpdate->trigger();
        QVERIFY(trace.Starting(QStringLiteral("UPDATE")).isEmpty());
        QCOMPARE(ScalarText(p.Db(), QStringLiteral("SELECT name AS v FROM dbx_zone WHERE id = 100")),
                 QStringLiteral("Inland"));
        QCOMPARE(p.page->TreeView1->currentItem()->text(0), QStringLiteral("Inland"));
    }

    // A new tariff lands under the carrier of whatever is selected.
    void insertTariff_underTheCarrierOfTheSelection_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        // Carrier 2 through the carrier menu, or its tariff 20 through the Insert key on the tree.
        // Both must put the new tariff under carrier 2.
        QTest::newRow("carrier selected, its menu") << int(TTagKind::Spedition) << 2;
        QTest::newRow("tariff selected, Insert key") << int(TTagKind::Tarif) << 20;
    }
    void insertTariff_underTheCarrierOfTheSelection()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        TPage p;
        QVERIFY(SelectNode(*p.page, TTagKind(kind), id));
        TSeen first, second;
        p.script.Then([&](QDialog &d) {
            auto &w = dynamic_cast<TFormTarif &>(d);
            first = See(w, w.TarifID);
            w.Bezeichnung->setText(QStringLiteral("Abend"));
            w.FormelGewicht->setPlainText(QStringLiteral("L*B*H/5000"));
            w.Beschreibung->setPlainText(QStringLiteral("Zustellung bis 20 Uhr"));
            return PressOK(w);
        });
        p.script.Then([&](QDialog &d) {
            auto &w = dynamic_cast<TFormTarif &>(d);
            second = See(w, w.TarifID);
            return int(QDialog::Rejected);
        });
        if (kind == int(TTagKind::Spedition))
            p.page->MenuItem_SpeditionTarifInsert->trigger();
        else
            QTest::keyClick(p.page->TreeView1, Qt::Key_Insert);
        QCOMPARE(p.script.Shown(), 2);
        QVERIFY(first.continueMode);
        QCOMPARE(first.okCaption, UiText(53));

        TQuery q(p.Db());
        q.setText(QStringLiteral("SELECT * FROM dbx_tarif WHERE name = 'Abend'"));
        q.open();
        QVERIFY(!q.eof());
        // The stored tariff carries carrier 2, the formula and the description. Its ID is the
        // record the second window must be editing.
        const qint32 newID = q.fieldAsInt(QStringLiteral("id"));
        QCOMPARE(q.fieldAsInt(QStringLiteral("spedition_id")), 2);
        QCOMPARE(q.fieldAsString(QStringLiteral("volumengewicht")), QStringLiteral("L*B*H/5000"));
        QCOMPARE(q.fieldAsString(QStringLiteral("notes")), QStringLiteral("Zustellung bis 20 Uhr"));
        q.close();

        QCOMPARE(second.recordID, newID);
        QCOMPARE(second.page, 1);
        QVERIFY(second.tabsVisible);
        QCOMPARE(second.okCaption, UiText(29));
        QTreeWidgetItem *node = p.page->TreeView1->currentItem();
        QCOMPARE(TagOf(node)->ID, newID);
        QCOMPARE(node->parent(), FindNode(p.page->TreeView1, TTagKind::Spedition, 2));
        // The new node sits under carrier 2's node, in name order before the existing tariff. The
        // path label names carrier and tariff joined by " > ".
        QCOMPARE(ChildTexts(p.page->TreeView1, node->parent()), QStringList({"Abend", "Express"}));
        QCOMPARE(p.page->ElLabel_STZ->text(), QStringLiteral("Südkurier > Abend"));
    }

    void formulaCheck_data()
    {
        QTest::addColumn<QString>("formula");
        // 0 means accepted; otherwise the value is the UiText number of the message, with 98 for a
        // division by zero and 99 for every other refusal.
        QTest::addColumn<int>("error"); // 0: accepted
        QTest::newRow("volume") << QStringLiteral("L*B*H/6000") << 0;
        QTest::newRow("German decimal comma") << QStringLiteral("L*B*H/2,5") << 0;
        // The row names show that results of zero or below are accepted. A zero divisor made from
        // the measures, as in L/(B-H), is refused like a literal zero.
        QTest::newRow("zero") << QStringLiteral("L-B") << 0;
        QTest::newRow("negative") << QStringLiteral("-L*5") << 0;
        QTest::newRow("exactly -1") << QStringLiteral("0-L") << 0;
        QTest::newRow("division by zero") << QStringLiteral("L*B*H/0") << 98;
        QTest::newRow("division by zero of the measures") << QStringLiteral("L/(B-H)") << 98;
        QTest::newRow("syntax") << QStringLiteral("L*B*(H") << 99;
        QTest::newRow("unknown name") << QStringLiteral("L*X") << 99;
        QTest::newRow("arithmetic") << QStringLiteral("SQRT(0-L)") << 99;
        QTest::newRow("empty") << QString() << 99;
        QTest::newRow("blank") << QStringLiteral("  ") << 99;
    }
    void formulaCheck()
    {
        QFETCH(QString, formula);
        QFETCH(int, error);
        TFormTarif w;
        w.FormelGewicht->setPlainText(formula);
        // PressOK on a window that the page did not open returns Accepted when the check passes
        // and 0 when it refuses.
        const int result = PressOK(w);
        if (error == 0) {
            QCOMPARE(result, int(QDialog::Accepted));
            QVERIFY(TMessages::Log().isEmpty());
        } else {
            QCOMPARE(result, 0); // still open
            // A refusal shows one error: the specific text, then CR LF, then text 100. The typed
            // formula stays in the field so it can be corrected.
            QCOMPARE(TMessages::Texts(TMessages::Kind::Error),
                     QStringList(UiText(error) + QStringLiteral("\r\n") + UiText(100)));
            QCOMPARE(w.FormelGewicht->toPlainText(), formula);
        }
    }

    void refusedFormula_keepsTheEditorOpenUntilItIsFixed()
    {
        TPage p;
        QVERIFY(SelectNode(*p.page, TTagKind::Tarif, 10));
        int firstTry = -1;
        // Within one window run, the first OK is refused and logs one error. The corrected formula
        // then saves without a second error, together with the name typed before the refusal.
        p.script.Then([&](QDialog &d) {
            auto &w = dynamic_cast<TFormTarif &>(d);
            w.Bezeichnung->setText(QStringLiteral("Paket neu"));
            w.FormelGewicht->setPlainText(QStringLiteral("L*B*H/0"));
            firstTry = PressOK(w);
            w.FormelGewicht->setPlainText(QStringLiteral("L*B*H/5000"));
            return PressOK(w);
        });
        p.page->MenuItem_TarifUpdate->trigger();
        QCOMPARE(firstTry, 0);
        QCOMPARE(TMessages::Texts(TMessages::Kind::Error).size(), 1);
        QCOMPARE(ScalarText(p.Db(), QStringLiteral("SELECT volumengewicht AS v FROM dbx_tarif WHERE id = 10")),
                 QStringLiteral("L*B*H/5000"));
        QCOMPARE(p.page->TreeView1->currentItem()->text(0), QStringLiteral("Paket neu"));
    }

    // One DELETE per deletion; the database removes what hangs on the record.
    void delete_sendsOneStatementAndLeavesNothingBehind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        // question is the UiText number of the confirmation for each kind, and statement is the
        // exact text the trace must record, with the id quoted.
        QTest::addColumn<int>("question");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("zonesGone");
        // zonesGone lists the zones owned by the deleted record: all three of carrier 1, the two
        // of tariff 10, or zone 100 alone.
        QTest::newRow("carrier") << int(TTagKind::Spedition) << 1 << 92
                                 << QStringLiteral("DELETE FROM dbx_spedition WHERE id = '1';")
                                 << QStringList({"100", "101", "110"});
        QTest::newRow("tariff") << int(TTagKind::Tarif) << 10 << 91
                                << QStringLiteral("DELETE FROM dbx_tarif WHERE id = '10';")
                                << QStringList({"100", "101"});
        QTest::newRow("zone") << int(TTagKind::Zone) << 100 << 90
                              << QStringLiteral("DELETE FROM dbx_zone WHERE id = '100';") << QStringList({"100"});
    }
    void delete_sendsOneStatementAndLeavesNothingBehind()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(int, question);
        QFETCH(QString, statement);
        QFETCH(QStringList, zonesGone);
        TPage p;
        QVERIFY(SelectNode(*p.page, TTagKind(kind), id));
        const QString zones = zonesGone.join(u',');
        // Of the five seeded prices, carrier 1 takes 4 (zones 100, 101, 110), tariff 10 takes 3
        // and zone 100 takes 2. That leaves 1, 2 or 3 rows.
        const qint64 pricesBefore = p.Count(QStringLiteral("dbx_preis"));
        const qint64 gonePrices = p.Count(QStringLiteral("dbx_preis"), QStringLiteral("zone_id IN (%1)").arg(zones));
        QVERIFY(gonePrices > 0);

        // No keeps everything
        {
            TStatementTrace trace(p.Db());
            // The first Delete is answered No. The block ends its own trace before the second,
            // recorded press.
            TMessages::SetNextAnswers({false});
            QTest::keyClick(p.page->TreeView1, Qt::Key_Delete);
            QVERIFY(trace.Starting(QStringLiteral("DELETE")).isEmpty());
        }
        TStatementTrace trace(p.Db());
        TMessages::SetNextAnswers({true});
        QTest::keyClick(p.page->TreeView1, Qt::Key_Delete);
        // The message log keeps the question from the No round, so the same question appears
        // twice.
        QCOMPARE(TMessages::Texts(TMessages::Kind::Question), QStringList({UiText(question), UiText(question)}));
        // Exactly one DELETE is sent, so the rows hanging on the record that are checked below
        // must be removed by the database alone.
        QCOMPARE(trace.Starting(QStringLiteral("DELETE")), QStringList(statement));

        QCOMPARE(p.Count(QStringLiteral("dbx_zone"), QStringLiteral("id IN (%1)").arg(zones)), 0);
        QCOMPARE(p.Count(QStringLiteral("dbx_preis"), QStringLiteral("zone_id IN (%1)").arg(zones)), 0);
        QCOMPARE(p.Count(QStringLiteral("dbx_zone_has_fee"), QStringLiteral("zone_id IN (%1)").arg(zones)), 0);
        QCOMPARE(p.Count(QStringLiteral("dbx_zone_has_country"), QStringLiteral("zone_id IN (%1)").arg(zones)), 0);
        // No tariff fee, tariff or carrier fee row may point at a record that no longer exists.
        QCOMPARE(p.Count(QStringLiteral("dbx_tarif_has_fee"), QStringLiteral("tarif_id NOT IN (SELECT id FROM dbx_tarif)")),
                 0);
        QCOMPARE(p.Count(QStringLiteral("dbx_tarif"), QStringLiteral("spedition_id NOT IN (SELECT id FROM dbx_spedition)")),
                 0);
        QCOMPARE(p.Count(QStringLiteral("dbx_spedition_has_fee"),
                         QStringLiteral("spedition_id NOT IN (SELECT id FROM dbx_spedition)")),
                 0);
        // the rest of the catalogue stays
        QCOMPARE(p.Count(QStringLiteral("dbx_preis")), pricesBefore - gonePrices);
        QCOMPARE(p.Count(QStringLiteral("dbx_zone"), QStringLiteral("id = 200")), 1);
        QCOMPARE(p.Count(QStringLiteral("dbx_country")), 2);

        // rebuilt: the record is gone, nothing is selected, no prices shown
        QVERIFY(!FindNode(p.page->TreeView1, TTagKind(kind), id));
        QVERIFY(FindNode(p.page->TreeView1, TTagKind::Zone, 200));
        QVERIFY(!p.page->TreeView1->currentItem());
        QVERIFY(p.page->ElLabel_STZ->text().isEmpty());
        QCOMPARE(p.page->PriceTable->RowCount(), 0);
    }

    void insertZone_withoutTariffAbove_storesNothing()
    {
        TPage p;
        // Only a carrier is selected, so no tariff lies above the new zone. After OK nothing is
        // stored, no message is shown and no second window follows.
        QVERIFY(SelectNode(*p.page, TTagKind::Spedition, 1));
        p.script.Then([](QDialog &d) {
            auto &w = dynamic_cast<TFormZone &>(d);
            w.Bezeichnung->setText(QStringLiteral("Nirgendwo"));
            return PressOK(w);
        });
        p.page->EditZone(TEditAction::Insert, std::nullopt);
        QCOMPARE(p.script.Shown(), 1);
        QCOMPARE(p.Count(QStringLiteral("dbx_zone")), 4);
        QVERIFY(TMessages::Log().isEmpty());
    }

    // From an empty catalogue to a priced consignment, the way a user builds it.
    void buildCatalogue_thenTheCalculationPricesWithIt()
    {
        // Only two countries are seeded, so the tree starts empty and every carrier, tariff and
        // zone comes from the editors.
        TPage p(QStringLiteral("INSERT INTO dbx_country ( id, name ) VALUES ( 7, 'Dänemark' ), ( 8, 'Polen' );"));
        QCOMPARE(p.page->TreeView1->topLevelItemCount(), 0);

        // carrier, with a fee of 2.50 in the second window
        p.script.Then([](QDialog &d) {
            auto &w = dynamic_cast<TFormSpedition &>(d);
            w.Name->setText(QStringLiteral("Baltic Freight"));
            return PressOK(w);
        });
        p.script.Then([&p](QDialog &d) {
            auto &w = dynamic_cast<TFormSpedition &>(d);
            // This step is added from inside the second window's step, ahead of the Insert click
            // that opens the fee dialog. Because the script answers windows in the order steps
            // were added, that dialog gets this step.
            p.script.Then([](QDialog &fee) {
                auto &dialog = dynamic_cast<TDialogFee &>(fee);
                dialog.SetName(QStringLiteral("Maut"));
                dialog.SetAmount(25000);
                return int(QDialog::Accepted);
            });
            w.ElTabSheet2->ElPopupButton_InsertClick();
            return PressOK(w);
        });
        p.page->MenuItem_SpeditionInsert->trigger();

        // tariff with its formula, then a zone with Denmark as its destination
        p.script.Then([](QDialog &d) {
            auto &w = dynamic_cast<TFormTarif &>(d);
            w.Bezeichnung->setText(QStringLiteral("Road"));
            w.FormelGewicht->setPlainText(QStringLiteral("L*B*H/5000"));
            return PressOK(w);
        });
        // The second tariff window is accepted unchanged.
        p.script.Then([](QDialog &d) { return PressOK(dynamic_cast<TFormTarif &>(d)); });
        p.page->MenuItem_SpeditionTarifInsert->trigger();

        p.script.Then([](QDialog &d) {
            auto &w = dynamic_cast<TFormZone &>(d);
            w.Bezeichnung->setText(QStringLiteral("Nord"));
            w.Laufzeit->setText(QStringLiteral("2 Tage"));
            return PressOK(w);
        });
        p.script.Then([](QDialog &d) {
            auto &w = dynamic_cast<TFormZone &>(d);
            // Country 7 is moved from the available list into the zone's countries, so the zone
            // serves that destination.
            w.ElTree_Available->SelectID(7);
            w.ElPopupButton_AddClick();
            return PressOK(w);
        });
        p.page->MenuItem_TarifZoneInsert->trigger();
        // Seven windows in all: two per editor level plus the fee dialog, and none of them
        // unexpected.
        QCOMPARE(p.script.Shown(), 7);
        QCOMPARE(p.script.Unexpected(), 0);
        QCOMPARE(p.page->ElLabel_STZ->text(), QStringLiteral("Baltic Freight > Road > Nord"));

        // prices come from the price commands; here straight into the database
        const qint32 zone = p.page->SelectedZoneID();
        QVERIFY(zone >= 0);
        // The new zone gets prices 20 at 10 kg and 35 at 30 kg. UpdatePriceList refreshes the
        // table, which must then list both rows.
        p.Db().exec(QStringLiteral("INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( %1, 10, 20 ), "
                                   "( %1, 30, 35 );")
                        .arg(zone));
        p.window->UpdatePriceList(-1);
        QCOMPARE(p.page->PriceTable->RowCount(), 2);

        TShipment shipment;
        // One package to country 7: quantity 1, 50 x 40 x 30 cm and 8 kg real, with the fields
        // given as text like the input rows.
        shipment.CountryID = 7;
        shipment.Rows[0] = {QStringLiteral("1"), QStringLiteral("50"), QStringLiteral("40"), QStringLiteral("30"),
                            QStringLiteral("8")};
        std::vector<TOffer> offers;
        QVERIFY(CalculateShipping(p.Db(), shipment, offers));
        // Only one zone serves country 7, so there is one offer, named after the new carrier and
        // zone.
        QCOMPARE(offers.size(), size_t(1));
        QCOMPARE(offers[0].SpeditionName, QStringLiteral("Baltic Freight"));
        QCOMPARE(offers[0].ZoneName, QStringLiteral("Nord"));
        // 50*40*30/5000 = 12 kg by volume beats 8 kg real: the 30 kg step, plus the toll
        QCOMPARE(offers[0].Data->fListPrice, 35.0);
        // The total of 37.5 is the list price of 35 plus the carrier fee of 2.50.
        QCOMPARE(offers[0].Data->fTotal, 37.5);
    }
};

// Runs the private slots as tests, with init and cleanup around each.
QTEST_MAIN(TestCatalogueEditors)
#include "tst_catalogue_editors.moc"
