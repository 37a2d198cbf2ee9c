#pragma once

// One running Tarvio per user. The first start holds a lock file and listens on a local
// socket named "TARVIOMAP"; a second start finds the lock taken, asks the first to come
// to the front through the socket, handing over the database it was given, and ends. A lock left behind by a crashed instance
// belongs to a process that no longer exists and is taken over; a stale socket file is
// removed before listening.

#include <QLockFile>
#include <QObject>

#include <memory>

class QLocalServer;

namespace tarvio {

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // `folder`: where lock and socket live (empty: the user's runtime folder).
    explicit TSingleInstance(const QString &name = QStringLiteral("TARVIOMAP"), const QString &folder = QString(),
                             QObject *parent = nullptr);
    ~TSingleInstance() override;

    // True when this is the first instance (it now holds the guard).
    bool Claim();
    // For a second start: asks the running instance to open `database` (when given) and
    // to show itself. True when it answered.
    bool ActivateRunning(const QString &database = QString(), int timeoutMs = 2000);

    QString SocketPath() const { return fSocketPath; }

Q_SIGNALS:
    // A second start handed over the rate database it was given (a full path).
    void OpenRequested(const QString &database);
    // The running instance was asked to come to the front.
    void RaiseRequested();

private:
    QString fSocketPath;
    std::unique_ptr<QLockFile> fLock;
    QLocalServer *fServer = nullptr;
};

// Brings a window to the front: restored from minimised, raised and activated; while a
// modal dialog is open, the dialog.
void BringToFront(class QWidget *window);

} // namespace tarvio
