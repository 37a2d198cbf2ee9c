#pragma once

// What the carrier, tariff and zone editors have in common: a page control across the
// top whose first page holds the record's general data and whose second the fee page,
// and below a separator line the OK and "Abbrechen" buttons. A record that is not yet
// stored is entered in "Weiter" mode: tabs and frame hidden, only the general page,
// OK captioned "Weiter"; fees need a stored owner, so they come in a second window.


#include <QDialog>

class QPushButton;
class QTabWidget;

namespace tarvio {

class TFeePage;
class TQuery;
class TTreeList;

class TEditorWindow : public QDialog {
    Q_OBJECT
public:
    // `level`: the fee level word of the record kind.
    TEditorWindow(const QString &level, QWidget *parent = nullptr);

    // Only the general page, and OK reads "Weiter".
    void SetContinueMode();
    bool ContinueMode() const { return fContinueMode; }

    QTabWidget *ElPageControl1 = nullptr;
    QWidget *ElTabSheet1 = nullptr; // general data
    TFeePage *ElTabSheet2 = nullptr; // fees
    TTreeList *ElTree_Fees = nullptr;
    QPushButton *ElPopupButton1 = nullptr; // OK ("Weiter" for a new record)
    QPushButton *ElPopupButton2 = nullptr; // Abbrechen

    // The OK button; closes the window with OK unless a check of the window refuses.
    virtual void ElPopupButton1Click();

protected:
    // The keyboard starts in the first field of the page shown first.
    void showEvent(QShowEvent *event) override;
    // Puts the pages and buttons into the window; derived windows add pages first.
    void FinishLayout();
    // The query the window's statements run on, and the id of its record.
    virtual TQuery *EditorQuery() const = 0;
    virtual qint32 EditorRecordID() const = 0;

private:
    bool fContinueMode = false;
};

} // namespace tarvio
