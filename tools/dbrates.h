#pragma once

// tarvio-db import-rates and export-rates: a tariff's whole rate card and country list
// in and out, through the same core code as the window.

#include <QStringList>
#include <QTextStream>

namespace tarvio {

// `args` are the arguments after the command's name. Both return the tool's exit
// status (0 done, 1 refused, 2 usage, 4 database or file error) and print the usage
// error themselves.
int ImportRatesCommand(QTextStream &out, QTextStream &err, const QStringList &args);
int ExportRatesCommand(QTextStream &out, QTextStream &err, const QStringList &args);

extern const char *RatesUsage;

} // namespace tarvio
