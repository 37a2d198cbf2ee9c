#pragma once

// The quote service without its transport: a request's JSON in, a status and a JSON
// answer out, each worker thread with its own read-only connection to the published
// rate database, and the switch to a new copy of that file while requests go on.
// tarvio-serve puts HTTP around it; the benchmark calls it directly for the in-process
// limit.

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace tarvio {

class TConnection;

// What a request gets back: the HTTP status and a JSON body.
struct TServiceReply {
    int fStatus = 200;
    QByteArray fBody;
};

// {"error": message, "field": field} with `status`; field empty when no field is at fault.
TServiceReply ErrorReply(int status, const QString &message, const QString &field = QString());

// The largest request body the service reads.
constexpr qsizetype MaxRequestBody = 64 * 1024;

class TQuoteService {
public:
    // Opens nothing yet: Start() checks the file.
    explicit TQuoteService(QString path);
    ~TQuoteService();

    // Checks that the file opens read-only as a rate database, holds no SQL that is not
    // the program's, and reads its unit labels. Throws DatabaseError when it does not
    // open; returns the refusal (see Refusal()) when it holds foreign SQL, else nothing.
    QString Start();

    // Why the file in place is not served: it holds SQL that is not the program's own
    // (triggers, views), which the service never runs. Empty while it is served.
    QString Refusal();

    // POST /v1/quote with its body.
    TServiceReply Quote(const QByteArray &body);
    // GET /v1/countries.
    TServiceReply Countries();
    // GET /healthz: 200 when the database answers, else 503.
    TServiceReply Health();

    // Looks at the file: when it was changed or another file was renamed into its place
    // and the new one opens, the workers answer from it from their next request on. A file
    // that does not open (a copy still being written) leaves the one in use in place. A
    // new file with foreign SQL is taken up as refused: every request is answered 503
    // until a clean one takes its place. True when it switched.
    bool CheckForChange();
    quint64 Reloads() const { return fReloads.load(); }

    QString Path() const { return fPath; }

private:
    struct TFileStamp {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        qint64 mtimeNs = 0;
        // The database's own change counter (header bytes 24..27): a change in place
        // within the file system's time step keeps size and time.
        quint32 changeCounter = 0;
        bool operator==(const TFileStamp &) const = default;
    };
    static bool Stamp(const QString &path, TFileStamp &stamp);
    // The calling thread's connection for the current generation, opened when needed.
    // Throws TRefusedFile when the file it opened holds foreign SQL.
    TConnection &WorkerConnection();
    // Takes up the unit labels of an opened, inspected file; under fSwitch held alone.
    void TakeUp(TConnection &db);
    TServiceReply Refused() const;
    // `answer` on the worker's connection, under the switch held shared; a file that
    // cannot be read or is refused answers 503.
    TServiceReply FromDatabase(const std::function<TServiceReply(TConnection &)> &answer);

    QString fPath;
    // Requests hold it shared; a switch takes it alone, so no request sees half a switch
    // and the unit labels change between requests only.
    std::shared_mutex fSwitch;
    std::atomic<quint64> fGeneration{1};
    std::atomic<quint64> fReloads{0};
    TFileStamp fStamp;
    QString fRefusal;
    QString fCurrency;
    QString fWeightUnit;
    quint64 fId; // tells this service's worker connections from another's
};

// Requests by status, a latency histogram and the database reloads, in Prometheus's
// text format.
class TServiceMetrics {
public:
    void Count(int status);
    void Observe(double seconds);
    QByteArray Text(quint64 reloads) const;

    static constexpr std::array<double, 12> Bounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                      0.05,   0.1,   0.25,   0.5,   1.0,  2.5};

private:
    static constexpr std::array<int, 8> Statuses = {200, 400, 401, 404, 405, 413, 500, 503};
    std::array<std::atomic<quint64>, Statuses.size()> fByStatus{};
    std::atomic<quint64> fOtherStatus{0};
    std::array<std::atomic<quint64>, Bounds.size() + 1> fBuckets{};
    std::atomic<quint64> fSumMicros{0};
    std::atomic<quint64> fCount{0};
};

} // namespace tarvio
