#pragma once

// Preferences: the three unit labels of the open database, and the sender block and
// validity that every printed quote carries (kept in the settings file).

#include "calc/quoteheader.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace tarvio {

class TDialog_Settings : public QDialog {
    Q_OBJECT
public:
    explicit TDialog_Settings(QWidget *parent = nullptr);

    void SetUnits(const QString &currency, const QString &weight, const QString &dimension);
    QString Currency() const;
    QString Weight() const;
    QString Dimension() const;

    void SetSender(const TQuoteSender &sender);
    TQuoteSender Sender() const;
    void SetValidDays(int days);
    int ValidDays() const;

    // OK refuses a logo that cannot be read as a picture, with a message, so that no
    // quote is printed without the logo the user thinks it has.
    void accept() override;

    // Seam: how the logo file is chosen (empty: cancelled), so no test waits on a file
    // dialog. Starts in the folder of the current logo, else the documents folder.
    static std::function<QString(QWidget *parent, const QString &current)> ChooseLogoFile;

    QComboBox *ElComboBox_Currency = nullptr;
    QComboBox *ElComboBox_Weight = nullptr;
    QComboBox *ElComboBox_Dimension = nullptr;
    QLineEdit *Edit_Company = nullptr;
    QPlainTextEdit *Edit_Address = nullptr;
    QLineEdit *Edit_Phone = nullptr;
    QLineEdit *Edit_Email = nullptr;
    QLineEdit *Edit_Logo = nullptr;
    QPushButton *Button_Logo = nullptr; // "..."
    QSpinBox *Spin_ValidDays = nullptr;
};

} // namespace tarvio
