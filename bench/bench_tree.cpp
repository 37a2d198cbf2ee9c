// tarvio-bench-tree [DB.dbx [ZONE_ID]] [--runs N]
//
// Times the tariff overview on a large rate database: rebuilding the carrier > tariff >
// zone tree (UpdateTariffTree) and refilling the price list of one zone
// (UpdatePriceList), each alone and with the repaint that follows, with the memory the
// first fill of the price list takes, plus adding and renaming a node in the full tree.
// Without a database it writes one with tarvio-bench-gen (50 carriers, 500 tariffs,
// 10,000 zones, a zone with 100,000 price points) into a temporary folder; without a
// zone id it takes the zone with the most price points. Runs offscreen unless another
// platform is asked for.

#include "bench/timing.h"
#include "ui/pricelist.h"
#include "catalogue/tariffpage.h"
#include "catalogue/zonechart.h"
#include "ratedb/query.h"
#include "shell/mainwindow.h"
#include "ui/itemtag.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtCharts/QChartView>

#include <cstdio>

using namespace tarvio;
using tarvio::bench::Print;
using tarvio::bench::Time;

namespace {

QTreeWidgetItem *FindNode(QTreeWidget *tree, TTagKind kind, qint32 id)
{
    for (int c = 0; c < tree->topLevelItemCount(); ++c) {
        QTreeWidgetItem *carrier = tree->topLevelItem(c);
        for (int t = 0; t < carrier->childCount(); ++t) {
            QTreeWidgetItem *tariff = carrier->child(t);
            if (kind == TTagKind::Tarif && TagOf(tariff)->ID == id)
                return tariff;
            for (int z = 0; z < tariff->childCount(); ++z)
                if (TagOf(tariff->child(z))->ID == id)
                    return tariff->child(z);
        }
    }
    return nullptr;
}

// The resident memory of this process in MB, from /proc.
double ResidentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

int CountNodes(QTreeWidget *tree)
{
    int n = 0;
    for (int c = 0; c < tree->topLevelItemCount(); ++c) {
        ++n;
        QTreeWidgetItem *carrier = tree->topLevelItem(c);
        for (int t = 0; t < carrier->childCount(); ++t)
            n += 1 + carrier->child(t)->childCount();
    }
    return n;
}

} // namespace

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
    const int runs = bench::TakeRuns(args, 11);
    QString database = args.value(0);
    qint32 zone = args.size() > 1 ? args[1].toInt() : -1;

    if (database.isEmpty()) {
        database = QDir(home.path()).filePath(QStringLiteral("bench.dbx"));
        const QString generator = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tarvio-bench-gen"));
        std::printf("generating %s with %s ...\n", qPrintable(database), qPrintable(generator));
        std::fflush(stdout);
        QProcess gen;
        gen.start(generator, {database, QStringLiteral("--price-list-points"), QStringLiteral("100000")});
        if (!gen.waitForFinished(-1) || gen.exitCode() != 0) {
            std::fprintf(stderr, "tarvio-bench-tree: the generator failed: %s\n",
                         gen.readAllStandardError().constData());
            return 1;
        }
        const QString out = QString::fromUtf8(gen.readAllStandardOutput());
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("price-list zone:\\s+id (\\d+)")).match(out);
        if (m.hasMatch() && zone < 0)
            zone = m.captured(1).toInt();
    }
    if (!QFileInfo(database).isFile()) {
        std::fprintf(stderr, "usage: tarvio-bench-tree [DB.dbx [ZONE_ID]] [--runs N]\n");
        return 2;
    }

    // The window's start-up looks for an example database that is not there; its
    // message must not wait for a click.
    TMessages::StartScripting();
    TForm1 window({}, home.path());
    window.resize(1000, 700);
    window.ShowPage(1);
    window.show();
    QCoreApplication::processEvents();

    QElapsedTimer open;
    open.start();
    if (!window.OpenDatabase(database)) {
        std::fprintf(stderr, "tarvio-bench-tree: cannot open %s\n", qPrintable(database));
        return 1;
    }
    const double openMs = double(open.nsecsElapsed()) / 1e6;

    TTariffPage &page = *window.TariffPage;
    QTreeWidget *tree = page.TreeView1;
    if (zone < 0) {
        TQuery q(window.ZConnection1);
        q.setText(QStringLiteral("SELECT zone_id, COUNT(*) AS n FROM dbx_preis GROUP BY zone_id ORDER BY n DESC LIMIT 1"));
        q.open();
        zone = q.eof() ? -1 : q.fieldAsInt(QStringLiteral("zone_id"));
        q.close();
    }
    QTreeWidgetItem *zoneNode = FindNode(tree, TTagKind::Zone, zone);
    if (!zoneNode) {
        std::fprintf(stderr, "tarvio-bench-tree: zone %d is not in the tree\n", zone);
        return 1;
    }

    std::printf("database %s\n", qPrintable(database));
    std::printf("  tree: %d carriers, %d nodes; opening the database took %.1f ms\n", tree->topLevelItemCount(),
                CountNodes(tree), openMs);

    Print("UpdateTariffTree", Time(runs, [&] { page.UpdateTariffTree(); }));
    Print("UpdateTariffTree + repaint", Time(runs, [&] {
              page.UpdateTariffTree();
              tree->repaint();
          }));

    // the first fill of the price list, as a user's first click on the zone: the memory
    // the process holds more afterwards is what the list costs
    tree->setCurrentItem(tree->topLevelItem(0));
    page.PriceTable->repaint();
    const double before = ResidentMB();
    QElapsedTimer first;
    first.start();
    tree->setCurrentItem(FindNode(tree, TTagKind::Zone, zone));
    page.PriceTable->repaint();
    const double firstMs = double(first.nsecsElapsed()) / 1e6;
    const double grown = ResidentMB() - before;
    const int rows = page.PriceTable->RowCount();
    std::printf("  zone %d: %d price points\n", zone, rows);
    std::printf("  first fill of the price list + repaint: %.1f ms, memory +%.1f MB\n", firstMs, grown);
    Print("UpdatePriceList", Time(runs, [&] { page.UpdatePriceList(-1); }));
    Print("UpdatePriceList + repaint", Time(runs, [&] {
              page.UpdatePriceList(-1);
              page.PriceTable->repaint();
          }));
    Print("select the zone in the tree (path + prices)", Time(runs, [&] {
              tree->setCurrentItem(tree->topLevelItem(0));
              tree->setCurrentItem(FindNode(tree, TTagKind::Zone, zone));
          }));

    // the price chart beside the list: drawn for the zone, and marking every selected row
    tree->setCurrentItem(FindNode(tree, TTagKind::Zone, zone));
    Print("draw the zone's price chart", Time(runs, [&] { page.ZoneChart->View->grab(); }));
    Print("select every price row (marked in the chart)", Time(runs, [&] {
              page.PriceTable->clearSelection();
              page.PriceTable->selectAll();
              page.ZoneChart->View->grab();
          }));

    // the insert and edit flows patch the full tree in place
    QTreeWidgetItem *tariff = FindNode(tree, TTagKind::Zone, zone)->parent();
    qint32 next = 1'000'000;
    Print("add a zone node (sorted in, selected)", Time(runs, [&] {
              page.AddNode(tariff, QStringLiteral("Zone %1").arg(next), ItemTag{TTagKind::Zone, next});
              ++next;
              tree->topLevelItem(0); // the tree sorts lazily; ask for a node as the next step would
          }));
    int round = 0;
    Print("rename the selected node", Time(runs, [&] {
              page.SetSelectedNodeText(QStringLiteral("%1 Zone").arg(QChar(u'A' + (round++ % 26))));
              tree->topLevelItem(0);
          }));
    return 0;
}
