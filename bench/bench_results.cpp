// tarvio-bench-results DB.dbx [COUNTRY] [--runs N]
//
// Times what a click on "Berechnen" costs in the window for a country served by many
// zones (the generator's "Benchland" unless another country is named): the whole click
// (calculation, offer list, comparison curves and chart), the chart's series made from
// the curves, and drawing the chart. Fifteen package lines, as tarvio-bench-calc uses.
// Runs offscreen unless another platform is asked for.

#include "bench/timing.h"
#include "offers/calcpage.h"
#include "offers/comparisonchart.h"
#include "offers/resultpage.h"
#include "shell/mainwindow.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtCharts/QChartView>

#include <cstdio>

using namespace tarvio;
using tarvio::bench::Print;
using tarvio::bench::Time;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The main window reads and writes the user's documents folder; keep it away from
    // the real one.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);

    QStringList args = app.arguments().mid(1);
    const int runs = bench::TakeRuns(args, 5);
    const QString database = args.value(0);
    const QString country = args.value(1, QStringLiteral("Benchland"));
    if (!QFileInfo(database).isFile()) {
        std::fprintf(stderr, "usage: tarvio-bench-results DB.dbx [COUNTRY] [--runs N]\n");
        return 2;
    }

    TMessages::StartScripting();
    TForm1 window({}, home.path());
    window.resize(1000, 700);
    window.show();
    QCoreApplication::processEvents();
    if (!window.OpenDatabase(database)) {
        std::fprintf(stderr, "tarvio-bench-results: cannot open %s\n", qPrintable(database));
        return 1;
    }
    TCalcPage &calc = *window.CalcPage;
    const int index = calc.ComboBoxLand->findText(country);
    if (index < 0) {
        std::fprintf(stderr, "tarvio-bench-results: no country %s\n", qPrintable(country));
        return 1;
    }
    calc.ComboBoxLand->setCurrentIndex(index);
    for (int i = 0; i < calc.StringGrid1->rowCount(); ++i) {
        const QStringList line = {QString::number(1 + i % 3), QString::number(20 + i), QString::number(15 + i % 5),
                                  QString::number(10 + i % 7), QString::number(0.5 + i * 0.25, 'f', 2)};
        for (int c = 0; c < 5; ++c)
            calc.StringGrid1->item(i, c)->setText(line[c]);
    }

    TResultPage &results = *window.ResultPage;
    window.Button2Click();
    const int offers = results.CalcTable->topLevelItemCount();
    std::printf("database %s, country %s: %d offers, %zu curves\n", qPrintable(database), qPrintable(country), offers,
                results.ComparisonChart->Curves().fCurves.size());
    Print("Berechnen (offers, list, curves, chart)", Time(runs, [&] { window.Button2Click(); }));
    const TComparisonCurves curves = results.ComparisonChart->Curves();
    Print("comparison chart from its curves", Time(runs, [&] { results.ComparisonChart->ShowCurves(curves); }));
    Print("draw the comparison chart", Time(runs, [&] { results.ComparisonChart->View->grab(); }));
    return 0;
}
