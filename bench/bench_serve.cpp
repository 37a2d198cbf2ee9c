// tarvio-bench-serve [--connections 16] [--seconds 3] [--examples DIR] [--generated DB.dbx]
//
// Drives tarvio-serve (beside this program) with concurrent keep-alive connections and
// prints requests per second and the median and 99th-percentile latency, for the example
// database (Germany, one package line) and for the generated database (Benchland, served
// by 1,000 zones, fifteen lines). Beside each, the same requests answered in-process by
// as many threads as the machine has cores, without HTTP: the most the service could
// reach on this machine. Without --generated the generator (tarvio-bench-gen, beside
// this program) writes one into a temporary folder.

#include "ratedb/connection.h"
#include "serve/quoteservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace tarvio;

namespace {

// The outcome of one Drive: requests per second over the measuring window, median and
// 99th-percentile latency in milliseconds, and the failed requests counted while measuring; a run
// with no recorded request stays all zeros.
struct TRun {
    double perSecond = 0;
    double p50 = 0;
    double p99 = 0;
    long failures = 0;
};

// Runs `threads` loops of `ask` for `seconds` after a short warm-up; each call returns
// whether it succeeded. Latencies in milliseconds.
template <typename Ask>
TRun Drive(int threads, double seconds, Ask ask)
{
    // Workers read measuring and stop without a lock. Each worker appends only to its own
    // latencies entry, indexed by t, so the vectors need no lock and are merged after the join.
    std::atomic<bool> measuring{false}, stop{false};
    std::vector<std::vector<double>> latencies(static_cast<size_t>(threads));
    std::atomic<long> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // Each worker gets its own state from Begin. For HTTP this is a keep-alive client per
            // worker; the in-process ask returns an unused int.
            auto state = ask.Begin();
            while (!stop) {
                QElapsedTimer timer;
                timer.start();
                const bool ok = ask(state);
                const double ms = double(timer.nsecsElapsed()) / 1e6;
                // Requests that end during the warm-up or after measuring is cleared are timed but
                // dropped. A request that starts before the window and ends inside it is counted.
                if (measuring) {
                    latencies[size_t(t)].push_back(ms);
                    if (!ok)
                        ++failures;
                }
            }
        });
    // The 300 ms warm-up lets connections open and caches fill before anything is counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QElapsedTimer window;
    measuring = true;
    window.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(qint64(seconds * 1000)));
    measuring = false;
    // The elapsed time is read before the workers are stopped and joined. Throughput therefore
    // divides by the measuring window only, not by the time the last requests take to finish.
    const double elapsed = double(window.nsecsElapsed()) / 1e9;
    stop = true;
    for (auto &w : workers)
        w.join();
    std::vector<double> all;
    for (const auto &l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    TRun run;
    // Returning early here also keeps all.size() - 1 below from wrapping around on an empty
    // vector.
    if (all.empty())
        return run;
    std::sort(all.begin(), all.end());
    run.perSecond = double(all.size()) / elapsed;
    run.p50 = all[all.size() / 2];
    // With 1,000 latencies the index is 990, the 991st smallest. With one latency it is 0, and min
    // keeps the index inside the vector.
    run.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    run.failures = failures;
    return run;
}

struct THttpAsk {
    int port;
    std::string body;
    std::unique_ptr<httplib::Client> Begin() const
    {
        auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_keep_alive(true);
        client->set_tcp_nodelay(true);
        return client;
    }
    // Only a response with status 200 counts as success; a failed connection leaves r empty and
    // counts as a failure.
    bool operator()(std::unique_ptr<httplib::Client> &client) const
    {
        auto r = client->Post("/v1/quote", body, "application/json");
        return r && r->status == 200;
    }
};

struct TLocalAsk {
    TQuoteService *service;
    QByteArray body;
    int Begin() const { return 0; }
    // The same JSON body goes straight to the service, with no socket or HTTP in between. All
    // threads share one service.
    bool operator()(int &) const { return service->Quote(body).fStatus == 200; }
};

QByteArray Request(const QString &country, int lines)
{
    QJsonArray packages;
    for (int i = 0; i < lines; ++i)
        packages.append(QJsonObject{{"count", 1 + i % 3}, {"length", 20 + i}, {"width", 15 + i % 5},
                                    {"height", 10 + i % 7}, {"weight", 0.5 + i * 0.25}});
    return QJsonDocument(QJsonObject{{"country", country}, {"goods_value", 1250}, {"packages", packages}})
        .toJson(QJsonDocument::Compact);
}

void Print(const char *what, const TRun &r)
{
    std::printf("  %-34s %9.0f req/s   p50 %7.2f ms   p99 %7.2f ms%s\n", what, r.perSecond, r.p50, r.p99,
                r.failures ? "   FAILURES" : "");
}

bool BenchOne(const QString &db, const QString &label, const QString &country, int lines, int connections,
              double seconds)
{
    const QByteArray body = Request(country, lines);
    const QString bin = QCoreApplication::applicationDirPath();
    QProcess server;
    server.setReadChannel(QProcess::StandardError);
    // Port 0 lets the system choose a free port, which is then read from the server's "listening
    // on" line on standard error. The server gets at least 32 threads, and at least as many as
    // there are connections.
    server.start(QDir(bin).filePath("tarvio-serve"),
                 {"--db", db, "--listen", "127.0.0.1:0", "--threads", QString::number(std::max(32, connections))});
    int port = 0;
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    // Each wait for output lasts up to 10 s. The loop ends once a port is found or no output
    // arrives in time.
    while (port == 0 && server.waitForReadyRead(10000))
        while (server.canReadLine()) {
            const auto m = listening.match(QString::fromUtf8(server.readLine()));
            if (m.hasMatch())
                port = m.captured(1).toInt();
        }
    if (port == 0) {
        std::fprintf(stderr, "tarvio-bench-serve: tarvio-serve did not start on %s: %s\n", qPrintable(db),
                     server.readAllStandardError().constData());
        return false;
    }
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    std::printf("%s (%s, %d line%s), %d cores\n", qPrintable(label), qPrintable(country), lines,
                lines == 1 ? "" : "s", cores);
    // Both HTTP runs use the same server, which is stopped before the in-process run so the two do
    // not compete for cores.
    const TRun one = Drive(1, seconds, THttpAsk{port, body.toStdString()});
    const TRun many = Drive(connections, seconds, THttpAsk{port, body.toStdString()});
    server.terminate();
    server.waitForFinished(10000);

    TQuoteService local(db);
    local.Start();
    const TRun limit = Drive(cores, seconds, TLocalAsk{&local, body});
    Print("service, 1 connection", one);
    Print(qPrintable(QStringLiteral("service, %1 connections").arg(connections)), many);
    Print(qPrintable(QStringLiteral("in-process, %1 threads (the limit)").arg(cores)), limit);
    // The share of the in-process limit that HTTP reaches with many connections; it is 0 if the
    // in-process run recorded nothing.
    std::printf("  %-34s %9.2f\n", "service / in-process", limit.perSecond > 0 ? many.perSecond / limit.perSecond : 0);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // take removes an option and its value from args, so only the program name should remain. An
    // option given last with no value stays in args and triggers the usage message.
    auto take = [&](const QString &name, const QString &fallback) {
        const qsizetype at = args.indexOf(name);
        if (at < 0 || at + 1 >= args.size())
            return fallback;
        const QString v = args[at + 1];
        args.remove(at, 2);
        return v;
    };
    const int connections = std::max(1, take("--connections", "16").toInt());
    const double seconds = std::max(0.5, take("--seconds", "3").toDouble());
    const QString bin = QCoreApplication::applicationDirPath();
    const QString examples = take("--examples", QDir(bin).filePath("../examples"));
    QString generated = take("--generated", QString());
    if (args.size() > 1) {
        std::fprintf(stderr, "usage: tarvio-bench-serve [--connections N] [--seconds S] [--examples DIR] "
                             "[--generated DB.dbx]\n");
        return 2;
    }

    QTemporaryDir temp;
    if (generated.isEmpty()) {
        generated = temp.filePath("generated.dbx");
        QProcess gen;
        gen.start(QDir(bin).filePath("tarvio-bench-gen"), {generated});
        // The generator gets up to ten minutes; a timeout or a non-zero exit code aborts the run.
        if (!gen.waitForFinished(600000) || gen.exitCode() != 0) {
            std::fprintf(stderr, "tarvio-bench-serve: tarvio-bench-gen failed: %s\n",
                         gen.readAllStandardError().constData());
            return 1;
        }
    }
    try {
        // Because of the short-circuit, the generated database is benchmarked only if the example
        // database succeeded.
        if (!BenchOne(QDir(examples).filePath("example.dbx"), "example.dbx", "Germany", 1, connections, seconds) ||
            !BenchOne(generated, "generated database", "Benchland", 15, connections, seconds))
            return 1;
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "tarvio-bench-serve: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
