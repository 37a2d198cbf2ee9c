#pragma once

// tarvio-db import-rates and export-rates: a tariff's whole rate card and country list
// in and out, through the same core code as the window.

#include <QCommandLineParser>
#include <QString>
#include <QTextStream>

namespace tarvio {

// The rate-card commands' arguments, read from tarvio-db's parsed command line.
struct TRatesOptions {
    QString file;
    qint32 tariff = 0;
    // RATECARD for import-rates, OUT for export-rates
    QString card;
    QString countries;
    bool merge = false;
    int sheet = 0; // from 0
    bool skipProblems = false;
    bool createCountries = false;
    bool dryRun = false;
};

// The options only these commands take, as --help lists them.
QList<QCommandLineOption> RatesCommandOptions();

// Reads `command`'s options and its two arguments after FILE (`positional` holds the
// command, FILE and the rest); throws a TUsageError when they cannot be run, and for
// any of these options given to another command.
TRatesOptions ReadRatesOptions(const QCommandLineParser &parser, const QString &command,
                               const QStringList &positional);
bool IsRatesCommand(const QString &command);

// Both return the tool's exit status: 0 done, 1 refused (nothing changed), 4 the
// database or a file cannot be opened or written (thrown as a TFileProblem).
int ImportRates(QTextStream &out, QTextStream &err, const TRatesOptions &o);
int ExportRates(QTextStream &out, QTextStream &err, const TRatesOptions &o);

} // namespace tarvio
