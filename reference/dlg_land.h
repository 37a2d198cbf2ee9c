#pragma once

// The country dialog: a name and its ISO code. OK only while the name holds more than
// blanks and the code is empty or two letters that no other country of the file has.
// The name field offers the ISO names in the user's language as they are typed.

#include <QDialog>

#include <functional>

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
    // Upper case, two letters or empty.
    QString Code() const;
    void SetCode(const QString &code);
    // The file's other country that has the code already (its name), or empty; the
    // dialog asks this as the code is typed. Unset: no code is taken.
    std::function<QString(const QString &code)> CodeOwner;
    // Files made before codes existed have no place for one: the field is hidden.
    void SetCodeAvailable(bool available);

    QLabel *ElLabel1 = nullptr;
    QLineEdit *ElEdit1 = nullptr;
    QLabel *ElLabel2 = nullptr; // the code's caption
    QLineEdit *ElEdit2 = nullptr; // the code
    QLabel *ElLabel3 = nullptr; // why the code is refused
    QPushButton *ElPopupButton1 = nullptr; // OK
    QPushButton *ElPopupButton2 = nullptr; // Abbrechen

private:
    void UpdateOK();
    void NamePicked(const QString &name);
    bool fCodeAvailable = true;
};

} // namespace tarvio
