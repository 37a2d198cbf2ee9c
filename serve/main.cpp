// tarvio-serve: the cost calculation as an HTTP service with JSON, for a web shop's
// checkout. It reads one published rate database read-only and takes up a new copy
// renamed into its place without a restart. See tarvio-serve(1).

#include "calc/quotejson.h"
#include "foundation/commandline.h"
#include "foundation/datafiles.h"
#include "foundation/globals.h"
#include "foundation/languagemanager.h"
#include "foundation/safetext.h"
#include "ratedb/connection.h"
#include "serve/quoteservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <httplib.h>

#include <netdb.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace tarvio;
using namespace Qt::Literals::StringLiterals;

namespace {

// Only these three are returned directly here; the usage and output statuses in ExitStatuses come
// back from the cli object's UsageError and Finish.
enum ExitCode { ExitOk = 0, ExitListen = 1, ExitDatabase = 4 };

const QString Synopsis = u"tarvio-serve --db FILE [--listen ADDR:PORT] [--token-file FILE] [--threads N]\n"
                         u"                    [--watch-interval MS] [--language NAME]"_s;
const QString Description =
    u"Answers shipping quotes over HTTP with JSON from a Tarvio rate database, which it\n"
    u"opens read-only and never writes: POST /v1/quote, GET /v1/countries, GET /healthz\n"
    u"and GET /metrics. A changed file, or a new copy renamed into its place, is taken up\n"
    u"without a restart. A file holding SQL that is not Tarvio's is not served: every\n"
    u"request is answered 503 until a repaired copy takes its place."_s;
const QString ExitStatuses =
    u"Exit status: 0 stopped by SIGTERM or SIGINT, 1 the address cannot be listened on,\n"
    u"2 usage error, 4 the database cannot be opened, 74 the output could not be written."_s;

// How long one statement may run unless TARVIO_TIME_LIMIT says otherwise: a shop's
// checkout waits for the answer, and no quote of a sound file comes near it.
constexpr int ServiceTimeLimitSeconds = 10;

// Every option, in the order --help lists them.
void DeclareOptions(QCommandLineParser &parser)
{
    // Options given a fourth element carry a default, so parser.value always has text for listen,
    // threads and watch-interval. db, token-file and language have none, so main tests isSet or an
    // empty value for them.
    parser.addOptions({
        {u"db"_s, u"The rate database to answer from (a .dbx file); it is opened read-only."_s, u"FILE"_s},
        {u"listen"_s, u"Address and port to listen on (default 127.0.0.1:8080; port 0 takes a free one)."_s,
         u"ADDR:PORT"_s, u"127.0.0.1:8080"_s},
        {u"token-file"_s, u"Require 'Authorization: Bearer TOKEN' for /v1/, the token read from FILE."_s, u"FILE"_s},
        {u"threads"_s,
         u"Worker threads, each with its own connection; also the number of connections served at once "
         u"(default 32)."_s,
         u"N"_s, u"32"_s},
        {u"watch-interval"_s, u"How often to look for a changed or replaced database, in milliseconds (default 500)."_s,
         u"MS"_s, u"500"_s},
        {u"language"_s,
         u"The language of the reasons and fee names: de_DE, en_US or fr_FR (default: the language of the "
         u"locale, else English)."_s,
         u"NAME"_s},
    });
}

// The host is held without IPv6 brackets. A port of 0 asks main to bind any free port.
struct TListenAddress {
    QString host;
    int port = 0;
};

// Splits at the last colon so an IPv6 host keeps its own colons. For example, "[::1]:8080" has its
// last colon at index 5, giving host "[::1]", then "::1" once the brackets are stripped, and port
// 8080. A colon at index 0 (":8080") or no colon at all (-1) is refused.
TListenAddress ParseListen(const QString &text)
{
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        throw TUsageError{QStringLiteral("--listen needs ADDRESS:PORT, as 127.0.0.1:8080: %1").arg(text)};
    TListenAddress a;
    a.host = text.left(colon);
    if (a.host.startsWith(u'[') && a.host.endsWith(u']'))
        a.host = a.host.mid(1, a.host.size() - 2);
    bool ok = false;
    // toInt fails on an empty or non-numeric port, as in "host:", so ok catches that case along
    // with the range check.
    a.port = text.mid(colon + 1).toInt(&ok);
    if (!ok || a.port < 0 || a.port > 65535 || a.host.isEmpty())
        throw TUsageError{QStringLiteral("--listen needs ADDRESS:PORT, as 127.0.0.1:8080: %1").arg(text)};
    return a;
}

// Reads at most 4096 bytes and trims the surrounding whitespace, so a trailing newline is
// accepted. A space or newline left inside the token means more than one token and is refused.
QByteArray ReadToken(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TUsageError{QStringLiteral("cannot read the token file %1: %2").arg(path, file.errorString())};
    const QByteArray token = file.read(4096).trimmed();
    if (token.isEmpty() || token.contains('\n') || token.contains(' '))
        throw TUsageError{QStringLiteral("the token file %1 must hold one token on one line").arg(path)};
    return token;
}

// Compares in time that does not depend on where the texts differ.
bool SameSecret(const std::string &given, const QByteArray &expected)
{
    // A length mismatch sets a bit up front, so "ab" against "abc" fails even though every
    // compared byte matches. The loop runs over the given length and indexes the expected text
    // modulo its size, so it never reads past the end. The max with 1 keeps the modulo off zero.
    unsigned char diff = given.size() == size_t(expected.size()) ? 0 : 1;
    for (size_t i = 0; i < given.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ expected[qsizetype(i % std::max<size_t>(1, expected.size()))]);
    return diff == 0;
}

// Why the address cannot be taken: the library does not say, so bind once more here.
QString ListenProblem(const TListenAddress &a)
{
    // Resolves the address as a passive listening one. It then tries bind and listen on each
    // result and reports the errno of the first one that fails. If every result binds, the general
    // message is kept.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo *info = nullptr;
    const QByteArray host = a.host.toUtf8();
    const QByteArray port = QByteArray::number(a.port);
    if (const int rc = getaddrinfo(host.constData(), port.constData(), &hints, &info); rc != 0)
        return QString::fromLocal8Bit(gai_strerror(rc));
    QString problem = QStringLiteral("the address cannot be used");
    for (addrinfo *i = info; i; i = i->ai_next) {
        const int s = ::socket(i->ai_family, i->ai_socktype, i->ai_protocol);
        if (s < 0)
            continue;
        int yes = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        const bool bound = ::bind(s, i->ai_addr, i->ai_addrlen) == 0 && ::listen(s, 1) == 0;
        // errno is saved before close, which may overwrite it.
        const int error = errno;
        ::close(s);
        if (!bound) {
            problem = QString::fromLocal8Bit(std::strerror(error));
            if (error == EADDRINUSE)
                problem += QStringLiteral(" (another program serves this port; choose another with --listen)");
            break;
        }
    }
    freeaddrinfo(info);
    return problem;
}

void SetJson(httplib::Response &res, const TServiceReply &reply)
{
    res.status = reply.fStatus;
    res.set_content(reply.fBody.constData(), size_t(reply.fBody.size()), "application/json");
}

// Routes each request, checks the bearer token and measures it. fMetrics is public because main's
// logger counts answered statuses into it.
class TServer {
public:
    TServer(TQuoteService &service, QByteArray token) : fService(service), fToken(std::move(token)) {}

    // Only requests that reach a route handler are timed here. Statuses are counted separately by
    // the logger, including answers the library makes itself.
    void Dispatch(const httplib::Request &req, httplib::Response &res)
    {
        QElapsedTimer timer;
        timer.start();
        Route(req, res);
        fMetrics.Observe(double(timer.nsecsElapsed()) / 1e9);
    }

    TServiceMetrics fMetrics;

private:
    void Route(const httplib::Request &req, httplib::Response &res)
    {
        // HEAD is accepted wherever GET is.
        const bool get = req.method == "GET" || req.method == "HEAD";
        // On a disallowed method it answers 405 with an Allow header and returns false, so the
        // route does nothing more.
        auto only = [&](bool allowed, const char *methods) {
            if (allowed)
                return true;
            res.set_header("Allow", methods);
            SetJson(res, ErrorReply(405, QStringLiteral("%1 is not allowed here; use %2")
                                             .arg(QString::fromStdString(req.method), QLatin1String(methods))));
            return false;
        };
        // The method is checked before the token, so a GET to /v1/quote gets 405 even without
        // authorisation. /healthz and /metrics never ask for a token.
        if (req.path == "/healthz") {
            if (only(get, "GET, HEAD"))
                SetJson(res, fService.Health());
        } else if (req.path == "/metrics") {
            if (only(get, "GET, HEAD")) {
                const QByteArray text = fMetrics.Text(fService.Reloads());
                res.set_content(text.constData(), size_t(text.size()), "text/plain; version=0.0.4");
            }
        } else if (req.path == "/v1/quote") {
            if (only(req.method == "POST", "POST") && Authorised(req, res))
                SetJson(res, fService.Quote(QByteArray::fromStdString(req.body)));
        } else if (req.path == "/v1/countries") {
            if (only(get, "GET, HEAD") && Authorised(req, res))
                SetJson(res, fService.Countries());
        } else {
            // Any other path gets 404 whatever the method.
            SetJson(res, ErrorReply(404, QStringLiteral("no such resource: %1").arg(QString::fromStdString(req.path))));
        }
    }

    // An empty fToken means no --token-file was given, and every request passes. The scheme must
    // match "Bearer " exactly, including case. The header must be longer than the scheme, so a
    // bare "Bearer " with nothing after it is rejected. The 401 text tells a missing header apart
    // from a wrong one.
    bool Authorised(const httplib::Request &req, httplib::Response &res)
    {
        if (fToken.isEmpty())
            return true;
        const std::string header = req.get_header_value("Authorization");
        const std::string scheme = "Bearer ";
        if (header.size() > scheme.size() && header.compare(0, scheme.size(), scheme) == 0 &&
            SameSecret(header.substr(scheme.size()), fToken))
            return true;
        res.set_header("WWW-Authenticate", "Bearer");
        SetJson(res, ErrorReply(401, header.empty() ? QStringLiteral("an Authorization: Bearer token is needed")
                                                    : QStringLiteral("the token is not valid")));
        return false;
    }

    TQuoteService &fService;
    QByteArray fToken;
};

} // namespace

int main(int argc, char **argv)
{
    // SIGINT and SIGTERM are taken by one thread of their own (below), so every thread
    // started from here on must leave them blocked.
    sigset_t stopSignals;
    // The mask must be set before any thread exists: the pool, the watcher and the signal thread
    // inherit it. Otherwise a stop signal could land on a worker and end the process without
    // stopping the server.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // With SIGPIPE ignored, writing to a client that has hung up yields an error instead of
    // killing the service.
    signal(SIGPIPE, SIG_IGN);

    const QStringList arguments = CommandLineArguments(argc, argv);
    TCommandLine cli(u"tarvio-serve"_s, Synopsis, Description, ExitStatuses);
    DeclareOptions(cli.Parser());
    QTextStream out(stdout);
    // A value from Parse means it has already finished (help, or a parse error), and its status is
    // returned without serving.
    if (const std::optional<int> done = cli.Parse(arguments, out))
        return *done;
    if (!SetTimeLimitFromEnvironment(ServiceTimeLimitSeconds))
        return cli.UsageError(u"TARVIO_TIME_LIMIT is not a whole number of seconds"_s);
    QCoreApplication app(argc, argv);
    const QCommandLineParser &parser = cli.Parser();

    TListenAddress address;
    QByteArray token;
    // These repeat the option defaults; the parsed values replace them.
    int threads = 32;
    int watchMs = 500;
    try {
        if (!parser.positionalArguments().isEmpty())
            throw TUsageError{u"unexpected argument: %1"_s.arg(parser.positionalArguments().first())};
        if (!parser.isSet(u"db"_s) || parser.value(u"db"_s).isEmpty())
            throw TUsageError{u"--db is missing"_s};
        address = ParseListen(parser.value(u"listen"_s));
        if (parser.isSet(u"token-file"_s))
            token = ReadToken(parser.value(u"token-file"_s));
        bool ok = false;
        threads = parser.value(u"threads"_s).toInt(&ok);
        // Each thread holds its own database connection, which bounds how many connections can be
        // open.
        if (!ok || threads < 1 || threads > 1024)
            throw TUsageError{u"--threads must be a number from 1 to 1024"_s};
        watchMs = parser.value(u"watch-interval"_s).toInt(&ok);
        if (!ok || watchMs < 10)
            throw TUsageError{u"--watch-interval must be at least 10 milliseconds"_s};
    } catch (const TUsageError &e) {
        return cli.UsageError(e.message);
    }

    TLanguageManager languages;
    // The global points at a local that lives until main returns, which outlasts every request.
    LanguageManager = &languages;
    const QString container = FindDataFile(u"Tarvio.lng"_s);
    const QString language = parser.value(u"language"_s);
    if (!ActivateOutputLanguage(languages, container, language))
        return cli.UsageError(u"no language named \"%1\" in %2"_s.arg(language, QDir::toNativeSeparators(container)));

    const QString dbPath = parser.value(u"db"_s);
    // A refusal from Start still lets the service run, answering 503 until the watcher takes up a
    // sound copy. Only a DatabaseError stops it, with status 4.
    TQuoteService service(dbPath);
    try {
        const QString refusal = service.Start();
        if (!refusal.isEmpty())
            cli.Error(u"%1: %2. It is not served: every request is answered 503 until a repaired copy takes its "
                      u"place."_s.arg(QDir::toNativeSeparators(dbPath), TerminalField(refusal)));
    } catch (const DatabaseError &e) {
        const QString file = QDir::toNativeSeparators(dbPath);
        // The file name is added only when the message does not already carry it.
        cli.Error(e.message().contains(file) ? e.message() : file + u": "_s + e.message());
        return ExitDatabase;
    }

    TServer handler(service, token);
    httplib::Server server;
    // One pool thread per worker matches the service's per-thread connections: each pool thread
    // keeps its own thread-local connection.
    server.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    // Answers are small: without this each one waits for the client's delayed
    // acknowledgement of the headers, some 40 ms.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(100000);
    server.set_payload_max_length(size_t(MaxRequestBody));
    // The library's own options add SO_REUSEPORT, under which a second service on the
    // same port would share it silently with the first: a port in use must be refused.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Every method is routed to Route, so a wrong method gets a JSON 405 with an Allow header.
    auto dispatch = [&handler](const httplib::Request &req, httplib::Response &res) { handler.Dispatch(req, res); };
    server.Get(".*", dispatch);
    server.Post(".*", dispatch);
    server.Put(".*", dispatch);
    server.Patch(".*", dispatch);
    server.Delete(".*", dispatch);
    server.Options(".*", dispatch);
    // What the library answers itself (a body over the limit, a request it cannot
    // read) still comes as JSON.
    server.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        // A body already set by a handler is kept. Only the library's own bare answers are
        // replaced, and the 413 text matches the one Quote gives.
        if (!res.body.empty())
            return;
        const QString message = res.status == 413 ? QStringLiteral("the request is larger than 64 KiB")
                                                  : QStringLiteral("the request cannot be read");
        SetJson(res, ErrorReply(res.status, message));
    });
    // Runs for every answer, so statuses from the error handler are counted too.
    server.set_logger([&handler](const httplib::Request &, const httplib::Response &res) {
        handler.fMetrics.Count(res.status);
    });

    const std::string host = address.host.toStdString();
    int port = address.port;
    // For port 0, bind_to_any_port returns the port it chose. A negative value from either branch
    // marks a failure, and ListenProblem then binds again to find out why.
    if (port == 0)
        port = server.bind_to_any_port(host);
    else if (!server.bind_to_port(host, port))
        port = -1;
    if (port < 0) {
        cli.Error(u"cannot listen on %1: %2"_s.arg(parser.value(u"listen"_s), ListenProblem(address)));
        return ExitListen;
    }
    const bool bracketed = address.host.contains(u':');
    cli.Error(u"listening on http://%1%2%3:%4"_s.arg(bracketed ? u"["_s : QString(), address.host,
                                                      bracketed ? u"]"_s : QString(), QString::number(port)));

    std::mutex stopMutex;
    std::condition_variable stopWake;
    bool stopping = false;
    // wait_for with the predicate returns true once stopping is set, which ends the loop.
    // Otherwise it returns false after watchMs and the file is checked. The lock is released
    // during CheckForChange so main can set stopping while a probe runs.
    std::thread watcher([&] {
        std::unique_lock lock(stopMutex);
        while (!stopWake.wait_for(lock, std::chrono::milliseconds(watchMs), [&] { return stopping; })) {
            lock.unlock();
            // True only when a change was taken up, whether it is now served or refused; the
            // message tells which.
            if (service.CheckForChange()) {
                const QString refusal = service.Refusal();
                const QString file = QDir::toNativeSeparators(service.Path());
                cli.Error(refusal.isEmpty() ? u"took up the changed database %1"_s.arg(file)
                                            : u"the changed database %1 is not served: %2"_s.arg(
                                                  file, TerminalField(refusal)));
            }
            lock.lock();
        }
    });
    // sigwait takes the blocked SIGINT or SIGTERM, and server.stop makes listen_after_bind return.
    // The thread is detached because it stays in sigwait until a signal arrives.
    std::thread signals([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    signals.detach();

    // Blocks, serving, until the signal thread stops the server.
    server.listen_after_bind();
    {
        // stopping is set under the mutex and then notified, so the watcher wakes at once instead
        // of after its interval. It is joined before service goes out of scope.
        std::lock_guard lock(stopMutex);
        stopping = true;
    }
    stopWake.notify_all();
    watcher.join();
    return cli.Finish(out, ExitOk);
}
