#pragma once

// What the command-line tools share about their command line and their output: GNU
// conventions through QCommandLineParser (--help and --version on standard output with
// status 0, --opt=value and --opt value, -- before arguments that start with a dash,
// errors as "prog: message" on standard error with status 2), and standard output that
// is checked when it is written and closed, so that a full disk or a closed pipe is
// never reported as success.
//
// A tool declares its options in one place (a list for QCommandLineParser), reads them
// into its own options record, and leaves everything else to its work functions.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

namespace tarvio {

// Statuses every tool shares.
constexpr int ExitSuccess = 0;
constexpr int ExitUsage = 2;
// Standard output could not be written (a full disk, say): what a script read is incomplete.
constexpr int ExitOutputFailed = 74;

// A command line that cannot be run: the message for "prog: message".
struct TUsageError {
    QString message;
};

class TCommandLine {
public:
    // `usage`: the synopsis after "Usage: ", one or more lines; `description`: the text
    // between the synopsis and the options; `epilogue`: what follows the options (the
    // exit statuses, say).
    TCommandLine(const QString &program, const QString &usage, const QString &description,
                 const QString &epilogue = QString());

    QCommandLineParser &Parser() { return fParser; }
    const QCommandLineParser &Parser() const { return fParser; }
    QString Program() const { return fProgram; }

    // Parses `arguments` (the program name first). A status when the program is done
    // already: the help or the version was printed to `out` (0), or the arguments did
    // not parse (the message is on standard error, 2). Nothing when it goes on.
    std::optional<int> Parse(const QStringList &arguments, QTextStream &out);

    // The complete --help text.
    QString HelpText() const;
    // The --version text: name, version, copyright and licence.
    QString VersionText() const;

    // Says "prog: message (--help shows the usage)" on standard error; returns 2.
    int UsageError(const QString &message) const;
    // Says "prog: message" on standard error.
    void Error(const QString &message) const;

    // Writes what is left in `out`, then flushes and closes standard output. When any
    // write to it failed, says so on standard error and returns ExitOutputFailed;
    // otherwise returns `status`.
    int Finish(QTextStream &out, int status) const;

private:
    QString fProgram;
    QString fUsage;
    QString fDescription;
    QString fEpilogue;
    QCommandLineParser fParser;
    QCommandLineOption fHelp;
    QCommandLineOption fVersion;
};

// The arguments as the program was given them, decoded as the system decodes file names.
QStringList CommandLineArguments(int argc, char **argv);

} // namespace tarvio
