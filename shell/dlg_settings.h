#pragma once

// Preferences: the three unit labels of the open database.

#include <QDialog>

class QComboBox;

namespace tarvio {

class TDialog_Settings : public QDialog {
    Q_OBJECT
public:
    explicit TDialog_Settings(QWidget *parent = nullptr);

    void SetUnits(const QString &currency, const QString &weight, const QString &dimension);
    QString Currency() const;
    QString Weight() const;
    QString Dimension() const;

    QComboBox *ElComboBox_Currency = nullptr;
    QComboBox *ElComboBox_Weight = nullptr;
    QComboBox *ElComboBox_Dimension = nullptr;
};

} // namespace tarvio
