#include "shell/info.h"

#include "foundation/uitexts.h"
#include "shell/programicon.h"
#include "ui/plaintext.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace tarvio {

namespace {

QPixmap IconPixmap(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    PaintProgramIcon(p, size);
    return pm;
}

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(IconPixmap(size));
    return icon;
}

QPixmap ProgramBanner(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont title = p.font();
    title.setBold(true);
    title.setPixelSize(size.height() * 45 / 100);
    p.setFont(title);
    p.setPen(QColor(0x1f, 0x5f, 0xa8));
    p.drawText(QRect(0, 0, size.width(), size.height() * 65 / 100), Qt::AlignCenter, QStringLiteral("Tarvio!"));
    QFont sub = p.font();
    sub.setBold(false);
    sub.setPixelSize(std::max(9, size.height() * 16 / 100));
    p.setFont(sub);
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.drawText(QRect(0, size.height() * 62 / 100, size.width(), size.height() * 38 / 100), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("compare shipping costs"));
    return pm;
}

QString ProgramVersion()
{
#ifdef TARVIO_VERSION
    const QString v = QStringLiteral(TARVIO_VERSION);
    if (!v.isEmpty())
        return v;
#endif
    return QStringLiteral("1.0.0.57");
}

TDialogInfo::TDialogInfo(const QString &hostName, const QString &address, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Tarvio! - Info"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *icon = PlainLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(64, 64));
    auto *banner = PlainLabel(this);
    banner->setPixmap(ProgramBanner(QSize(235, 75)));
    banner->setAlignment(Qt::AlignCenter);

    auto bold = [this](const QString &text) {
        auto *l = PlainLabel(text, this);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    DateiVersion = PlainLabel(ProgramVersion(), this);
    LinkLabel = PlainLabel(this);
    LinkLabel->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), hostName.toHtmlEscaped()));
    LinkLabel->setTextFormat(Qt::RichText);
    LinkLabel->setOpenExternalLinks(true);
    LinkLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    auto *notice =
        PlainLabel(QStringLiteral("© Tarvio developers. Free software: GNU GPL 3 or later, no warranty."), this);

    CloseButton = new QPushButton(UiText(95), this);
    CloseButton->setDefault(true);
    CloseButton->setAutoDefault(true);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addWidget(banner, 0, 1, 1, 2);
    grid->addWidget(bold(QStringLiteral("Version: ")), 1, 0);
    grid->addWidget(DateiVersion, 1, 1, 1, 2);
    grid->addWidget(bold(QStringLiteral("Web: ")), 2, 0);
    grid->addWidget(LinkLabel, 2, 1);
    grid->addWidget(CloseButton, 2, 2, 2, 1, Qt::AlignBottom | Qt::AlignRight);
    grid->addWidget(notice, 3, 0, 1, 2);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace tarvio
