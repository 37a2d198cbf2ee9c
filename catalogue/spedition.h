#pragma once

// The carrier editor: contact data and notes of a carrier on the first page, its fees
// on the second. The flow that opens it (TTariffPage::EditSpedition) reads and writes
// the record; the window itself writes only fees.

#include "catalogue/editorwindow.h"

class QLabel;
class QLineEdit;

namespace tarvio {

class TMemoEdit;

class TFormSpedition final : public TEditorWindow {
    Q_OBJECT
public:
    explicit TFormSpedition(QWidget *parent = nullptr);

    // The query all statements of the window run on, and the carrier's id (-1 while a
    // new carrier is entered).
    TQuery *ZQuery = nullptr;
    qint32 SpeditionID = -1;

    QLineEdit *Name = nullptr;
    QLineEdit *Telefon = nullptr;
    QLineEdit *Fax = nullptr;
    QLineEdit *EMail = nullptr;
    QLineEdit *Internet = nullptr;
    TMemoEdit *Bemerkungen = nullptr;
    QLabel *LabelName = nullptr;
    QLabel *LabelTelefon = nullptr;
    QLabel *LabelFax = nullptr;
    QLabel *LabelEMail = nullptr;
    QLabel *LabelInternet = nullptr;
    QLabel *LabelBemerkungen = nullptr;

protected:
    TQuery *EditorQuery() const override { return ZQuery; }
    qint32 EditorRecordID() const override { return SpeditionID; }
};

} // namespace tarvio
