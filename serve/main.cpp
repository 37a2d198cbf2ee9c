// tarvio-serve: the cost calculation as an HTTP service with JSON, for a web shop's
// checkout. It reads one published rate database read-only and takes up a new copy
// renamed into its place without a restart. See tarvio-serve(1).

#include "calc/quotejson.h"
#include "foundation/globals.h"
#include "foundation/languagemanager.h"
#include "ratedb/connection.h"
#include "serve/quoteservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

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

namespace {

enum ExitCode { ExitOk = 0, ExitListen = 1, ExitUsage = 2, ExitDatabase = 4 };

struct UsageError {
    QString message;
};

struct TListenAddress {
    QString host;
    int port = 0;
};

TListenAddress ParseListen(const QString &text)
{
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        throw UsageError{QStringLiteral("--listen needs ADDRESS:PORT, as 127.0.0.1:8080: %1").arg(text)};
    TListenAddress a;
    a.host = text.left(colon);
    if (a.host.startsWith(u'[') && a.host.endsWith(u']'))
        a.host = a.host.mid(1, a.host.size() - 2);
    bool ok = false;
    a.port = text.mid(colon + 1).toInt(&ok);
    if (!ok || a.port < 0 || a.port > 65535 || a.host.isEmpty())
        throw UsageError{QStringLiteral("--listen needs ADDRESS:PORT, as 127.0.0.1:8080: %1").arg(text)};
    return a;
}

QByteArray ReadToken(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UsageError{QStringLiteral("cannot read the token file %1: %2").arg(path, file.errorString())};
    const QByteArray token = file.read(4096).trimmed();
    if (token.isEmpty() || token.contains('\n') || token.contains(' '))
        throw UsageError{QStringLiteral("the token file %1 must hold one token on one line").arg(path)};
    return token;
}

// Compares in time that does not depend on where the texts differ.
bool SameSecret(const std::string &given, const QByteArray &expected)
{
    unsigned char diff = given.size() == size_t(expected.size()) ? 0 : 1;
    for (size_t i = 0; i < given.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ expected[qsizetype(i % std::max<size_t>(1, expected.size()))]);
    return diff == 0;
}

// Why the address cannot be taken: the library does not say, so bind once more here.
QString ListenProblem(const TListenAddress &a)
{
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

class TServer {
public:
    TServer(TQuoteService &service, QByteArray token) : fService(service), fToken(std::move(token)) {}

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
        const bool get = req.method == "GET" || req.method == "HEAD";
        auto only = [&](bool allowed, const char *methods) {
            if (allowed)
                return true;
            res.set_header("Allow", methods);
            SetJson(res, ErrorReply(405, QStringLiteral("%1 is not allowed here; use %2")
                                             .arg(QString::fromStdString(req.method), QLatin1String(methods))));
            return false;
        };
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
            SetJson(res, ErrorReply(404, QStringLiteral("no such resource: %1").arg(QString::fromStdString(req.path))));
        }
    }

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
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvio-serve"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVIO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Answers shipping quotes over HTTP with JSON from a Tarvio rate database, read-only."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("The rate database to answer from."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption listenOption(QStringLiteral("listen"),
                                          QStringLiteral("Address and port to listen on (default 127.0.0.1:8080; "
                                                         "port 0 takes a free one)."),
                                          QStringLiteral("ADDR:PORT"), QStringLiteral("127.0.0.1:8080"));
    const QCommandLineOption tokenOption(QStringLiteral("token-file"),
                                         QStringLiteral("Require 'Authorization: Bearer TOKEN' for /v1/, the token "
                                                        "read from FILE."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption threadsOption(QStringLiteral("threads"),
                                           QStringLiteral("Worker threads, each with its own connection; also the "
                                                          "number of connections served at once (default 32)."),
                                           QStringLiteral("N"), QStringLiteral("32"));
    const QCommandLineOption watchOption(QStringLiteral("watch-interval"),
                                         QStringLiteral("How often to look for a changed or replaced database, in "
                                                        "milliseconds (default 500)."),
                                         QStringLiteral("MS"), QStringLiteral("500"));
    const QCommandLineOption languageOption(QStringLiteral("language"),
                                            QStringLiteral("Language of the reasons and fee names (default: the "
                                                           "locale's)."),
                                            QStringLiteral("NAME"));
    parser.addOptions({dbOption, listenOption, tokenOption, threadsOption, watchOption, languageOption});

    QTextStream err(stderr);
    auto usageError = [&](const QString &message) {
        err << "tarvio-serve: " << message << " (--help shows the usage)\n";
        err.flush();
        return ExitUsage;
    };
    if (!parser.parse(app.arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(ExitOk);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first()));

    TListenAddress address;
    QByteArray token;
    int threads = 32;
    int watchMs = 500;
    try {
        if (!parser.isSet(dbOption) || parser.value(dbOption).isEmpty())
            throw UsageError{QStringLiteral("--db is missing")};
        address = ParseListen(parser.value(listenOption));
        if (parser.isSet(tokenOption))
            token = ReadToken(parser.value(tokenOption));
        bool ok = false;
        threads = parser.value(threadsOption).toInt(&ok);
        if (!ok || threads < 1 || threads > 1024)
            throw UsageError{QStringLiteral("--threads must be a number from 1 to 1024")};
        watchMs = parser.value(watchOption).toInt(&ok);
        if (!ok || watchMs < 10)
            throw UsageError{QStringLiteral("--watch-interval must be at least 10 milliseconds")};
    } catch (const UsageError &e) {
        return usageError(e.message);
    }

    TLanguageManager languages;
    LanguageManager = &languages;
    const QString container = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Tarvio.lng"));
    if (!ActivateOutputLanguage(languages, container, parser.value(languageOption)))
        return usageError(QStringLiteral("no language named \"%1\" in Tarvio.lng").arg(parser.value(languageOption)));

    TQuoteService service(parser.value(dbOption));
    try {
        service.Start();
    } catch (const DatabaseError &e) {
        err << "tarvio-serve: " << e.message() << '\n';
        return ExitDatabase;
    }

    TServer handler(service, token);
    httplib::Server server;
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
        if (!res.body.empty())
            return;
        const QString message = res.status == 413 ? QStringLiteral("the request is larger than 64 KiB")
                                                  : QStringLiteral("the request cannot be read");
        SetJson(res, ErrorReply(res.status, message));
    });
    server.set_logger([&handler](const httplib::Request &, const httplib::Response &res) {
        handler.fMetrics.Count(res.status);
    });

    const std::string host = address.host.toStdString();
    int port = address.port;
    if (port == 0)
        port = server.bind_to_any_port(host);
    else if (!server.bind_to_port(host, port))
        port = -1;
    if (port < 0) {
        err << "tarvio-serve: cannot listen on " << parser.value(listenOption) << ": " << ListenProblem(address)
            << '\n';
        return ExitListen;
    }
    err << "tarvio-serve: listening on http://" << (host.find(':') != std::string::npos ? "[" : "")
        << address.host << (host.find(':') != std::string::npos ? "]" : "") << ':' << port << '\n';
    err.flush();

    std::mutex stopMutex;
    std::condition_variable stopWake;
    bool stopping = false;
    std::thread watcher([&] {
        std::unique_lock lock(stopMutex);
        while (!stopWake.wait_for(lock, std::chrono::milliseconds(watchMs), [&] { return stopping; })) {
            lock.unlock();
            if (service.CheckForChange())
                std::fprintf(stderr, "tarvio-serve: took up the changed database %s\n",
                             qPrintable(service.Path()));
            lock.lock();
        }
    });
    std::thread signals([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    signals.detach();

    server.listen_after_bind();
    {
        std::lock_guard lock(stopMutex);
        stopping = true;
    }
    stopWake.notify_all();
    watcher.join();
    return ExitOk;
}
