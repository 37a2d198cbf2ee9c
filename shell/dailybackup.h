#pragma once

// The day's copy of the open rate database. After a database has been opened, its file
// is checked (SQLite's quick check, on a thread of its own) and, when sound, a copy goes
// to the Backups folder once a day, a few pages at a time from the event loop so that
// even a large catalogue never holds the window up; the ten newest copies of each
// database are kept. A damaged database gets no copy and never costs a good one: that
// is said once a day, naming the last good copy. A copy that cannot be written is said
// once per folder and program run, and work goes on: the database itself is open either
// way.

#include "ratedb/backup.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <memory>

class QThread;
class QWidget;

namespace tarvio {

class TDailyBackup final : public QObject {
    Q_OBJECT
public:
    explicit TDailyBackup(QWidget *window);
    ~TDailyBackup() override;

    // Starts the check and then the copy of the database open on `db` (opened from
    // `databasePath`) into `folder` for `day`, unless that day's copy is there already.
    // A copy still running for the previous database is completed first.
    void Start(TConnection &db, const QString &databasePath, const QString &folder, QDate day);
    // Completes a running check and copy at once: the connection it reads is about to
    // change. `report`: say a failure (not while the window is going away).
    void Finish(bool report = true);
    bool Running() const { return fCopy != nullptr || fCheck != nullptr; }

    // How long the copy retries while another program locks the database before it is
    // put off to the next start, and how long the check of a large file may take.
    static constexpr int LockedForMilliseconds = 3 * 60 * 1000;
    static constexpr int CheckMilliseconds = 30 * 1000;
    // The pause between attempts while the database is locked.
    static constexpr int LockedRetryMilliseconds = 250;

Q_SIGNALS:
    // The copy is complete under this name.
    void Written(const QString &file);
    // The database was found damaged; no copy was written.
    void Damaged(const QString &database);

private:
    struct TCheck;
    void CheckDone();
    void BeginCopy();
    void Step();
    void Complete();
    void Report(const TFileProblem &problem);
    void ReportDamaged();
    void StopCheck(bool wait);

    QWidget *fWindow;
    TConnection *fSource = nullptr;
    std::unique_ptr<TBackupCopy> fCopy;
    std::shared_ptr<TCheck> fCheck;
    QThread *fCheckThread = nullptr;
    QString fDatabasePath;
    QString fFolder;
    QString fTarget;
    QDate fDay;
    // Only a copy of a database that passed its check may push an old copy out.
    bool fVerified = false;
    QDeadlineTimer fLockedUntil;
    bool fLocked = false;
    QTimer fTimer;
    // Folders whose failure has been said in this run.
    QSet<QString> fReported;
    // Folders whose leftovers of stopped copies were cleared in this run.
    QSet<QString> fCleared;
};

} // namespace tarvio
