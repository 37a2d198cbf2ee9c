// Tarvio: compares shipping costs over the user's rate database.

#include "foundation/globals.h"
#include "foundation/settings.h"
#include "shell/info.h"
#include "shell/mainwindow.h"
#include "shell/programicon.h"
#include "shell/singleinstance.h"
#include "ui/guard.h"
#include "ui/messages.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvio"));
    QApplication::setApplicationVersion(tarvio::ProgramVersion());
    QApplication::setWindowIcon(tarvio::ProgramIcon());
    // Ties the window to the installed desktop entry (its icon and name in task bars).
    QGuiApplication::setDesktopFileName(QString::fromLatin1(tarvio::ProgramAppId));

    tarvio::TSingleInstance guard;
    if (!guard.Claim()) {
        guard.ActivateRunning();
        return 0;
    }

    // The settings exist before any window and are saved after the last one has gone.
    try {
        tarvio::GlobalsStart();
    } catch (const std::exception &e) {
        tarvio::TMessages::Error(nullptr, tarvio::ErrorText(e));
    }

    int result = 0;
    {
        QStringList arguments = app.arguments();
        arguments.removeFirst();
        tarvio::TForm1 window(arguments);
        QObject::connect(&guard, &tarvio::TSingleInstance::RaiseRequested, &window,
                         [&window] { tarvio::BringToFront(&window); });
        window.show();
        result = app.exec();
    }

    try {
        tarvio::GlobalsEnd();
    } catch (const std::exception &e) {
        tarvio::TMessages::Error(nullptr, tarvio::ErrorText(e));
    }
    return result;
}
