#include "foundation/commandline.h"

#include <QFile>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace tarvio {

namespace {

void WriteError(const QString &line)
{
    const QByteArray bytes = (line + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

TCommandLine::TCommandLine(const QString &program, const QString &usage, const QString &description,
                           const QString &epilogue)
    : fProgram(program), fUsage(usage), fDescription(description), fEpilogue(epilogue),
      fHelp(QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit.")),
      fVersion(QStringLiteral("version"), QStringLiteral("Show the version and exit."))
{
    // --db FILE and --db=FILE alike; a single dash never bundles several letters.
    fParser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    fParser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    fParser.setApplicationDescription(description);
    fParser.addOption(fHelp);
    fParser.addOption(fVersion);
}

std::optional<int> TCommandLine::Parse(const QStringList &arguments, QTextStream &out)
{
    const bool parsed = fParser.parse(arguments);
    // --help and --version answer even beside a mistake elsewhere on the line.
    if (fParser.isSet(fHelp)) {
        out << HelpText();
        return Finish(out, ExitSuccess);
    }
    if (fParser.isSet(fVersion)) {
        out << VersionText();
        return Finish(out, ExitSuccess);
    }
    if (!parsed)
        return UsageError(fParser.errorText());
    return std::nullopt;
}

QString TCommandLine::HelpText() const
{
    // The parser's own first line names the program by the path it was started with;
    // ours names it as the manual page does.
    QString text = fParser.helpText();
    const qsizetype firstLineEnd = text.indexOf(u'\n');
    text = QStringLiteral("Usage: ") + fUsage + u'\n' + (firstLineEnd < 0 ? QString() : text.mid(firstLineEnd));
    if (!fEpilogue.isEmpty())
        text += u'\n' + fEpilogue + u'\n';
    return text;
}

QString TCommandLine::VersionText() const
{
    return fProgram + QStringLiteral(" (Tarvio) " TARVIO_VERSION "\n"
                                     "Copyright (C) 2026 The Tarvio authors\n"
                                     "License GPL-3.0-or-later: GNU GPL version 3 or later "
                                     "<https://gnu.org/licenses/gpl.html>.\n"
                                     "This is free software: you are free to change and redistribute it.\n"
                                     "There is NO WARRANTY, to the extent permitted by law.\n");
}

int TCommandLine::UsageError(const QString &message) const
{
    Error(message + QStringLiteral(" (--help shows the usage)"));
    return ExitUsage;
}

void TCommandLine::Error(const QString &message) const
{
    WriteError(fProgram + QStringLiteral(": ") + message);
}

int TCommandLine::Finish(QTextStream &out, int status) const
{
    out.flush();
    bool written = out.status() == QTextStream::Ok;
    QString problem;
    if (const auto *file = qobject_cast<const QFileDevice *>(out.device()); file && file->error() != QFileDevice::NoError)
        problem = file->errorString();
    // The stream's buffer is gone; the C library's own may still fail on flushing, and
    // the system on closing (a full disk or a network file system reports only then).
    // The descriptor is closed, not the FILE: the stream's device still holds that and
    // flushes it once more when it goes.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        written = false;
        if (problem.isEmpty() && errno != 0)
            problem = QString::fromLocal8Bit(std::strerror(errno));
    }
    errno = 0;
    if (::close(STDOUT_FILENO) != 0) {
        written = false;
        if (problem.isEmpty())
            problem = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (written)
        return status;
    Error(QStringLiteral("cannot write the output: ") + (problem.isEmpty() ? QStringLiteral("write error") : problem));
    return ExitOutputFailed;
}

QStringList CommandLineArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    return arguments;
}

} // namespace tarvio
