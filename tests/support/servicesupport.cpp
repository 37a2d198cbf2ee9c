/*
 * Starts the built service as a child process on a port the system picks, and sends it single HTTP
 * requests for tests. Start reads the child's standard error line by line until a listening line
 * reveals the port, and keeps every line it reads for Errors(). Ask then connects to that port
 * with cpp-httplib and parses the reply body as a JSON object. Port() has a meaning only after
 * Start returned true, and Stop ends the child, gently first.
 */
#include "tests/support/servicesupport.h"

#include "tests/support/testdb.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>

#include <httplib.h>

namespace tarvio::test {

bool TRunningService::Start(const QStringList &args)
{
    // The listening line is expected on standard error, and canReadLine and readLine only look at
    // the current read channel.
    fProcess.setReadChannel(QProcess::StandardError);
    fProcess.start(BinaryPath(QStringLiteral("bin/tarvio-serve")),
                   args + QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    QElapsedTimer t;
    t.start();
    // The whole wait is capped at 20 seconds; each round blocks at most 200 ms, so an exit or new
    // output is noticed quickly.
    while (t.elapsed() < 20000) {
        while (fProcess.canReadLine()) {
            const QString line = QString::fromUtf8(fProcess.readLine());
            fErrors += line;
            const auto m = listening.match(line);
            if (m.hasMatch()) {
                fPort = m.captured(1).toInt();
                return true;
            }
        }
        // Checked only after the buffered lines are drained, so a listening line printed just
        // before the child died is still found.
        if (fProcess.state() == QProcess::NotRunning)
            return false;
        fProcess.waitForReadyRead(200);
    }
    return false;
}

void TRunningService::Stop()
{
    if (fProcess.state() != QProcess::NotRunning) {
        // Asks the child to quit first, and kills it only when it has not finished after 10
        // seconds.
        fProcess.terminate();
        if (!fProcess.waitForFinished(10000))
            fProcess.kill();
    }
}

TAnswer Ask(int port, const QString &method, const QString &path, const QByteArray &body, const QString &token)
{
    httplib::Client client("127.0.0.1", port);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(30);
    httplib::Headers headers;
    if (!token.isEmpty())
        headers.emplace("Authorization", "Bearer " + token.toStdString());
    const std::string p = path.toStdString();
    const std::string b = body.toStdString();
    // Any method other than GET, POST or PUT is sent as DELETE. Only POST and PUT carry the body,
    // typed as JSON.
    auto send = [&]() -> httplib::Result {
        if (method == QLatin1String("GET"))
            return client.Get(p.c_str(), headers);
        if (method == QLatin1String("POST"))
            return client.Post(p.c_str(), headers, b, "application/json");
        if (method == QLatin1String("PUT"))
            return client.Put(p.c_str(), headers, b, "application/json");
        return client.Delete(p.c_str(), headers);
    };
    const httplib::Result r = send();
    TAnswer a;
    // On a refused connection or a timeout, status stays 0 and both bodies stay empty.
    if (!r)
        return a;
    a.status = r->status;
    a.raw = r->body;
    // A body that is not a JSON object yields an empty object; raw still holds the exact bytes.
    a.body = QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object();
    return a;
}

} // namespace tarvio::test
