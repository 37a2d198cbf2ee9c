// tarvio-bench-backup DB.dbx [RUNS]
//
// Times the day's copy of a database as the window writes it: the whole copy at once,
// and the copy in slices of at most 15 ms as the window's event loop runs it, with the
// longest slice (what the window is held up by at most) and the number of slices; the
// whole copy waits for the disk as tarvio-db does, the sliced one leaves that to the
// system as the window does. The
// copies go to a temporary folder and are removed.

#include "bench/timing.h"
#include "ratedb/backup.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarvio;
using tarvio::bench::Median;

namespace {

double Milliseconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tarvio-bench-backup DB.dbx [RUNS]\n");
        return 2;
    }
    const int runs = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 5;
    QTemporaryDir dir;
    try {
        TConnection db;
        db.open(args.at(1), /*readOnly=*/true);
        std::vector<double> whole, sliced, longest, slices;
        for (int run = 0; run < runs; ++run) {
            const QString target = dir.filePath(QStringLiteral("whole-%1.dbx").arg(run));
            QElapsedTimer t;
            t.start();
            TBackupCopy copy(db, target); // as tarvio-db upgrade: waits for the disk
            copy.finish();
            whole.push_back(Milliseconds(t));

            // As the window does it: 64 pages a step, a slice ends after 15 ms.
            const QString target2 = dir.filePath(QStringLiteral("sliced-%1.dbx").arg(run));
            QElapsedTimer all;
            all.start();
            TBackupCopy stepped(db, target2, /*waitForDisk=*/false);
            double maxSlice = Milliseconds(all);
            int count = 0;
            bool complete = false;
            while (!complete) {
                QElapsedTimer slice;
                slice.start();
                while (!(complete = stepped.step(64)) && slice.elapsed() < 15) {
                }
                maxSlice = std::max(maxSlice, Milliseconds(slice));
                if (qEnvironmentVariableIsSet("TARVIO_BENCH_SLICES"))
                    std::printf("slice %d: %.1f ms\n", count, Milliseconds(slice));
                ++count;
            }
            sliced.push_back(Milliseconds(all));
            longest.push_back(maxSlice);
            slices.push_back(count);
            QFile::remove(target);
            QFile::remove(target2);
        }
        std::printf("database            %s (%.1f MB)\n", qPrintable(args.at(1)),
                    double(QFileInfo(args.at(1)).size()) / 1e6);
        std::printf("whole copy          %8.1f ms (median of %d)\n", Median(whole), runs);
        std::printf("copy in slices      %8.1f ms in %.0f slices\n", Median(sliced), Median(slices));
        std::printf("longest slice       %8.1f ms\n", Median(longest));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tarvio-bench-backup: %s\n", e.what());
        return 4;
    }
    return 0;
}
