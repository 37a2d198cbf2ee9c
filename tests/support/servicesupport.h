#pragma once

// The quote service as a black box for tests: the built tarvio-serve started on a port
// of the system's choosing, and one request to it over HTTP with the answer read as
// JSON.

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace tarvio::test {

// One running tarvio-serve; stopped when it goes.
class TRunningService {
public:
    ~TRunningService() { Stop(); }

    // Starts the program with `args` (listening on 127.0.0.1, port 0) and waits for the
    // line that names its port. False, with the program's last words in Errors(), when
    // it does not come up.
    bool Start(const QStringList &args);
    void Stop();

    int Port() const { return fPort; }
    QString Errors() const { return fErrors; }

private:
    QProcess fProcess;
    int fPort = 0;
    QString fErrors;
};

struct TAnswer {
    int status = 0; // 0: no answer at all
    QJsonObject body;
    std::string raw;
};

// Sends one request (GET, POST, PUT or DELETE) to the service on `port`, with the bearer
// token when one is given.
TAnswer Ask(int port, const QString &method, const QString &path, const QByteArray &body = {},
            const QString &token = QString());

} // namespace tarvio::test
