// tarvio-icons: writes the installed program's icons at build time, from the same
// drawing as the window icon.
//
//   tarvio-icons OUTDIR
//
// OUTDIR/scalable/apps/<id>.svg and OUTDIR/<n>x<n>/apps/<id>.png for the sizes a desktop
// looks for, laid out as the hicolor icon theme expects them.
//
// Exit status: 0 success, 1 a file could not be written, 2 usage error.

#include "shell/programicon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <cstdio>

namespace {

bool WriteSvg(const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(tarvio::ProgramIconSvg().toUtf8());
    return file.commit();
}

bool WritePng(const QString &path, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        tarvio::PaintProgramIcon(painter, size);
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        std::fputs("usage: tarvio-icons OUTDIR\n", stderr);
        return 2;
    }
    const QDir out(args.at(1));
    const QString name = QString::fromLatin1(tarvio::ProgramAppId);
    bool ok = out.mkpath(QStringLiteral("scalable/apps"))
        && WriteSvg(out.filePath(QStringLiteral("scalable/apps/%1.svg").arg(name)));
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        ok = ok && out.mkpath(folder) && WritePng(out.filePath(folder + QStringLiteral("/%1.png").arg(name)), size);
    }
    if (!ok) {
        std::fprintf(stderr, "tarvio-icons: cannot write the icons into %s\n", qPrintable(out.path()));
        return 1;
    }
    return 0;
}
