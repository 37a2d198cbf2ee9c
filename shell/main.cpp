// Tarvio: compares shipping costs over the user's rate database.

#include "foundation/commandline.h"
#include "foundation/globals.h"
#include "foundation/settings.h"
#include "shell/info.h"
#include "shell/mainwindow.h"
#include "shell/programicon.h"
#include "shell/singleinstance.h"
#include "ui/guard.h"
#include "ui/messages.h"

#include <QApplication>
#include <QTextStream>

namespace {

// --help and --version answer on standard output before anything of the window is
// touched: no display is needed, and a running Tarvio is neither asked nor raised.
std::optional<int> AnswerQuestions(int argc, char **argv)
{
    const QStringList arguments = tarvio::CommandLineArguments(argc, argv);
    bool help = false;
    bool version = false;
    for (const QString &argument : arguments.mid(1)) {
        if (argument == QLatin1String("--"))
            break;
        help = help || argument == QLatin1String("--help") || argument == QLatin1String("-h");
        version = version || argument == QLatin1String("--version");
    }
    if (!help && !version)
        return std::nullopt;
    tarvio::TCommandLine cli(
        QStringLiteral("tarvio"), QStringLiteral("tarvio [-Lde_DE | -Len_US | -Lfr_FR] [FILE]"),
        QStringLiteral("Compares the shipping costs of your carriers for a consignment. Without FILE it opens\n"
                       "the example database of its language from Tarvio/ in the documents folder. With\n"
                       "Tarvio running already, that window opens FILE and comes to the front."));
    // Shown only: the window reads its arguments as it always has (the switch first).
    cli.Parser().addOption(QCommandLineOption(
        QStringLiteral("L"),
        QStringLiteral("Start in LANGUAGE (de_DE, en_US or fr_FR), which is remembered; only as the first argument "
                       "and in one word, as in -Len_US."),
        QStringLiteral("LANGUAGE")));
    cli.Parser().addPositionalArgument(QStringLiteral("FILE"),
                                       QStringLiteral("A rate database (.dbx) to open instead of the example database."),
                                       QStringLiteral("[FILE]"));
    QTextStream out(stdout);
    out << (help ? cli.HelpText() : cli.VersionText());
    return cli.Finish(out, tarvio::ExitSuccess);
}

} // namespace

int main(int argc, char **argv)
{
    if (const std::optional<int> answered = AnswerQuestions(argc, argv))
        return *answered;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvio"));
    QApplication::setApplicationVersion(tarvio::ProgramVersion());
    QApplication::setWindowIcon(tarvio::ProgramIcon());
    // Ties the window to the installed desktop entry (its icon and name in task bars).
    QGuiApplication::setDesktopFileName(QString::fromLatin1(tarvio::ProgramAppId));

    QStringList arguments = app.arguments();
    arguments.removeFirst();

    tarvio::TSingleInstance guard;
    if (!guard.Claim()) {
        // The running window opens the database this start was given.
        guard.ActivateRunning(tarvio::DatabaseArgument(arguments));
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
        tarvio::TForm1 window(arguments);
        QObject::connect(&guard, &tarvio::TSingleInstance::OpenRequested, &window,
                         [&window](const QString &database) { window.OpenHandedOver(database); });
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
