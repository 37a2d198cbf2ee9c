#pragma once

// The day's copy of the open rate database. After a database has been opened, a copy
// goes to the Backups folder once a day, a few pages at a time from the event loop so
// that even a large catalogue never holds the window up; the ten newest copies of each
// database are kept. A copy that cannot be written is said once per folder and program
// run, and work goes on: the database itself is open either way.

#include "ratedb/backup.h"

#include <QDate>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <memory>

class QWidget;

namespace tarvio {

class TDailyBackup final : public QObject {
    Q_OBJECT
public:
    explicit TDailyBackup(QWidget *window);
    ~TDailyBackup() override;

    // Starts the copy of the database open on `db` (opened from `databasePath`) into
    // `folder` for `day`, unless that day's copy is there already. A copy still running
    // for the previous database is completed first.
    void Start(TConnection &db, const QString &databasePath, const QString &folder, QDate day);
    // Completes a running copy at once: the connection it reads is about to change.
    // `report`: say a failure (not while the window is going away).
    void Finish(bool report = true);
    bool Running() const { return fCopy != nullptr; }

Q_SIGNALS:
    // The copy is complete under this name.
    void Written(const QString &file);

private:
    void Step();
    void Complete();
    void Report(const TFileProblem &problem);

    QWidget *fWindow;
    std::unique_ptr<TBackupCopy> fCopy;
    QString fDatabasePath;
    QString fFolder;
    QTimer fTimer;
    // Folders whose failure has been said in this run.
    QSet<QString> fReported;
};

} // namespace tarvio
