#include "shell/singleinstance.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <cerrno>
#include <csignal>

namespace tarvio {

namespace {

// A second start sends one line "open <file URL>" when it was given a database (the
// URL's percent-encoding keeps any character of a file name, line breaks included, off
// the line), then "raise", and waits for the running instance to hang up.
const QByteArray OpenCommand = "open ";
const QByteArray RaiseMessage = "raise\n";
// More than a handed-over request can hold: a peer that sends more is not a second start.
constexpr qsizetype MessageLimit = 64 * 1024;

// Whether the process that holds `lock` still runs this program. A live owner may be
// just starting and not listening yet, or may have failed to listen: either way it is
// the one instance, and its lock must not be taken from it.
bool OwnerAlive(const QLockFile &lock)
{
    qint64 pid = 0;
    QString host, application;
    if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0)
        return false; // nothing to attribute it to
    if (host != QSysInfo::machineHostName())
        return false; // the lock lies in this machine's runtime folder: a foreign host's is left over
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    // The number may have been given to another program since a crash.
    const QString executable = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    return executable.isEmpty() || executable == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

} // namespace

TSingleInstance::TSingleInstance(const QString &name, const QString &folder, QObject *parent) : QObject(parent)
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    // A full path keeps the guard per user: two people on one machine each get their own.
    fSocketPath = QDir(dir).filePath(name);
    fLock = std::make_unique<QLockFile>(fSocketPath + QStringLiteral(".lock"));
    fLock->setStaleLockTime(0); // only the owner's death makes a lock stale, never its age
}

TSingleInstance::~TSingleInstance()
{
    if (fServer)
        fServer->close();
}

bool TSingleInstance::Claim()
{
    if (!fLock->tryLock(100)) {
        if (fLock->error() != QLockFile::LockFailedError)
            return true; // cannot even write a lock file: better run than refuse to start
        // The lock's owner may be a crashed instance: a dead process, or a lock the
        // system cannot attribute. Ask it; if nobody answers, take the lock over.
        QLocalSocket probe;
        probe.connectToServer(fSocketPath);
        if (probe.waitForConnected(500))
            return false;
        if (OwnerAlive(*fLock))
            return false;
        if (!fLock->removeStaleLockFile() || !fLock->tryLock(100))
            return false;
    }
    QLocalServer::removeServer(fSocketPath);
    fServer = new QLocalServer(this);
    fServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!fServer->listen(fSocketPath))
        return true; // we hold the lock; without the socket a second start just cannot raise us
    connect(fServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = fServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // The lines may come in pieces: read complete ones, keep the rest.
                QByteArray pending = socket->property("pending").toByteArray() + socket->readAll();
                for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                    const QByteArray line = pending.left(end);
                    pending.remove(0, end + 1);
                    if (line.startsWith(OpenCommand)) {
                        const QString database = QUrl::fromEncoded(line.mid(OpenCommand.size())).toLocalFile();
                        if (!database.isEmpty())
                            Q_EMIT OpenRequested(database);
                    } else if (line == RaiseMessage.chopped(1)) {
                        Q_EMIT RaiseRequested();
                        socket->disconnectFromServer();
                        return;
                    }
                }
                if (pending.size() > MessageLimit) {
                    socket->disconnectFromServer();
                    return;
                }
                socket->setProperty("pending", pending);
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

bool TSingleInstance::ActivateRunning(const QString &database, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(fSocketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (!database.isEmpty())
        socket.write(OpenCommand + QUrl::fromLocalFile(database).toEncoded() + '\n');
    socket.write(RaiseMessage);
    socket.waitForBytesWritten(timeoutMs);
    socket.waitForDisconnected(timeoutMs);
    return true;
}

void BringToFront(QWidget *window)
{
    QWidget *target = QApplication::activeModalWidget();
    if (!target)
        target = window;
    if (window->isMinimized())
        window->showNormal();
    target->show();
    target->raise();
    target->activateWindow();
}

} // namespace tarvio
