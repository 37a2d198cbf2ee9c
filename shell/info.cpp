#include "shell/info.h"

#include "foundation/uitexts.h"
#include "shell/programicon.h"
#include "ui/plaintext.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace tarvio {

namespace {

// Left edge of the close button, which the link and the notice stop short of.
constexpr int CloseX = 239;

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

QPixmap ProgramBanner(const QSize &size, const QString &subtitle, qreal devicePixelRatio)
{
    QPixmap pm(size * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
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
    // a longer translation is made smaller rather than cut off at the banner's edges
    while (sub.pixelSize() > 7 && QFontMetrics(sub).horizontalAdvance(subtitle) > size.width())
        sub.setPixelSize(sub.pixelSize() - 1);
    p.setFont(sub);
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.drawText(QRect(0, size.height() * 62 / 100, size.width(), size.height() * 38 / 100), Qt::AlignHCenter | Qt::AlignTop,
               subtitle);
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
    // A small card with its own fixed layout: the places below are made for this font,
    // whatever size the rest of the desktop uses.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    // The card is white whatever the desktop's colours; under a dark scheme its light
    // text would vanish on it, so the text colours are fixed along with the background.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
            pal.setColor(group, role, Qt::black);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, Qt::darkGray);
    pal.setColor(QPalette::Link, Qt::blue);
    pal.setColor(QPalette::LinkVisited, Qt::blue);
    setPalette(pal);

    const qreal ratio = devicePixelRatioF();
    Icon = PlainLabel(this);
    Icon->setPixmap(ProgramIcon().pixmap(QSize(64, 64), ratio));
    Icon->setGeometry(8, 8, 64, 64);
    const QString subtitle = UiText(142);
    Banner = PlainLabel(this);
    Banner->setPixmap(ProgramBanner(QSize(235, 75), subtitle, ratio));
    Banner->setAlignment(Qt::AlignCenter);
    Banner->setGeometry(78, 8, 235, 75);
    Banner->setAccessibleName(QStringLiteral("Tarvio! - ") + subtitle);

    QFont bold = small;
    bold.setBold(true);
    auto place = [](QLabel *label, int x, int y, int width) {
        label->setGeometry(x, y, width, label->sizeHint().height());
    };
    LabelVersion = PlainLabel(QStringLiteral("Version: "), this);
    LabelVersion->setFont(bold);
    place(LabelVersion, 8, 97, 54);
    DateiVersion = PlainLabel(ProgramVersion(), this);
    place(DateiVersion, 62, 97, ClientSize.width() - 62 - 8);
    LabelWeb = PlainLabel(QStringLiteral("Web: "), this);
    LabelWeb->setFont(bold);
    place(LabelWeb, 8, 116, 37);
    LinkLabel = PlainLabel(this);
    LinkLabel->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), hostName.toHtmlEscaped()));
    LinkLabel->setTextFormat(Qt::RichText);
    LinkLabel->setOpenExternalLinks(true);
    LinkLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    place(LinkLabel, 45, 116, CloseX - 45 - 4);

    CloseButton = new QPushButton(UiText(95), this);
    CloseButton->setDefault(true);
    CloseButton->setAutoDefault(true);
    CloseButton->setGeometry(CloseX, 123, 75, 25);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

    // One line beside the close button. A longer translation or a wider font wraps it
    // onto more lines, and the card grows by them, rather than cutting the notice off.
    Notice = PlainLabel(UiText(143), this);
    Notice->setWordWrap(true);
    const int noticeWidth = CloseX - 8 - 4;
    const int noticeHeight = Notice->heightForWidth(noticeWidth);
    Notice->setGeometry(8, 135, noticeWidth, noticeHeight);
    const int oneLine = QFontMetrics(small).height();
    setFixedSize(ClientSize.width(), ClientSize.height() + std::max(0, noticeHeight - oneLine));
    CloseButton->setFocus();
}

} // namespace tarvio
