#pragma once

// The About dialog, and the program's own pictures.

#include <QDialog>
#include <QIcon>

class QLabel;
class QPushButton;

namespace tarvio {

QIcon ProgramIcon();
// The product banner: the name above `subtitle`, drawn at `devicePixelRatio` so that it
// stays sharp on a scaled screen.
QPixmap ProgramBanner(const QSize &size, const QString &subtitle, qreal devicePixelRatio = 1.0);

// The version compiled into the program.
QString ProgramVersion();

class TDialogInfo : public QDialog {
    Q_OBJECT
public:
    TDialogInfo(const QString &hostName, const QString &address, QWidget *parent = nullptr);

    // The dialog's fixed size; every element has its fixed place in it.
    static constexpr QSize ClientSize{322, 157};

    QLabel *Icon = nullptr;
    // The banner picture; its accessible name carries its words (name and subtitle).
    QLabel *Banner = nullptr;
    QLabel *LabelVersion = nullptr;
    QLabel *DateiVersion = nullptr;
    QLabel *LabelWeb = nullptr;
    QLabel *LinkLabel = nullptr;
    QLabel *Notice = nullptr;
    QPushButton *CloseButton = nullptr;
};

} // namespace tarvio
