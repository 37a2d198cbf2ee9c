#pragma once

// The country dialog: one name, OK only while the name holds more than blanks.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvio {

// True when the text holds something besides blanks and control characters: the rule
// every name field of the reference dialogs uses for its OK button.
bool HasNameText(const QString &text);

class TDialog_Land : public QDialog {
    Q_OBJECT
public:
    explicit TDialog_Land(QWidget *parent = nullptr);

    // The name exactly as typed; leading and trailing blanks are part of it.
    QString Name() const;
    void SetName(const QString &name);

    QLabel *ElLabel1 = nullptr;
    QLineEdit *ElEdit1 = nullptr;
    QPushButton *ElPopupButton1 = nullptr; // OK
    QPushButton *ElPopupButton2 = nullptr; // Abbrechen

private:
    void UpdateOK();
};

} // namespace tarvio
