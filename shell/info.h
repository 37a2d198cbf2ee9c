#pragma once

// The About dialog, and the program's own pictures.

#include <QDialog>
#include <QIcon>

class QLabel;
class QPushButton;

namespace tarvio {

QIcon ProgramIcon();
QPixmap ProgramBanner(const QSize &size);

// The version compiled into the program.
QString ProgramVersion();

class TDialogInfo : public QDialog {
    Q_OBJECT
public:
    TDialogInfo(const QString &hostName, const QString &address, QWidget *parent = nullptr);

    QLabel *DateiVersion = nullptr;
    QLabel *LinkLabel = nullptr;
    QPushButton *CloseButton = nullptr;
};

} // namespace tarvio
