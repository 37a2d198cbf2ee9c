#include "catalogue/editorwindow.h"

#include "catalogue/feelist.h"
#include "foundation/uitexts.h"
#include "ui/dialogs.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvio {

TEditorWindow::TEditorWindow(const QString &level, QWidget *parent) : QDialog(parent)
{
    ElPageControl1 = new QTabWidget(this);
    ElTabSheet1 = new QWidget(ElPageControl1);
    ElTabSheet2 = new TFeePage(level, ElPageControl1);
    ElTabSheet2->OwnerID = [this] { return EditorRecordID(); };
    ElTabSheet2->Query = [this] { return EditorQuery(); };
    ElTree_Fees = ElTabSheet2->ElTree_Fees;
    ElPageControl1->addTab(ElTabSheet1, UiText(101));
    ElPageControl1->addTab(ElTabSheet2, UiText(54));

    ElPopupButton1 = new QPushButton(UiText(29), this);
    ElPopupButton1->setDefault(true);
    ElPopupButton1->setMinimumWidth(90);
    ElPopupButton2 = new QPushButton(UiText(30), this);
    ElPopupButton2->setAutoDefault(false);
    ElPopupButton2->setMinimumWidth(90);
    connect(ElPopupButton1, &QPushButton::clicked, this, [this] { ElPopupButton1Click(); });
    connect(ElPopupButton2, &QPushButton::clicked, this, &QDialog::reject);
}

void TEditorWindow::FinishLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ElPageControl1, 1);
    AddOkCancelRow(layout, ElPopupButton1, ElPopupButton2);
    ElPageControl1->setCurrentIndex(0);
}

void TEditorWindow::SetContinueMode()
{
    fContinueMode = true;
    ElPageControl1->setCurrentIndex(0);
    ElPageControl1->tabBar()->hide();
    ElPageControl1->setDocumentMode(true);
    // without its tabs the page control has nothing to offer the keyboard; Tab must not
    // stop on it
    ElPageControl1->setFocusPolicy(Qt::NoFocus);
    ElPageControl1->tabBar()->setFocusPolicy(Qt::NoFocus);
    // the other pages need a stored record; they must not be reachable by keyboard either
    for (int i = 1; i < ElPageControl1->count(); ++i)
        ElPageControl1->setTabEnabled(i, false);
    ElPopupButton1->setText(UiText(53));
}

void TEditorWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QWidget *page = ElPageControl1->currentWidget();
    if (!page)
        return;
    // So that typing goes into the name at once, also when no tab holds the focus.
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TEditorWindow::ElPopupButton1Click()
{
    accept();
}

} // namespace tarvio
