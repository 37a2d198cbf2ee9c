#include "shell/dailybackup.h"

#include "foundation/errors.h"
#include "foundation/uitexts.h"
#include "ratedb/care.h"
#include "ui/messages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QWidget>

#include <sqlite3.h>

namespace tarvio {

using namespace Qt::Literals::StringLiterals;

namespace {

// One slice of copying per turn of the event loop: short enough that typing and
// repainting go on unhindered, long enough that a 40 MB file is copied in well under
// a second of its own time.
constexpr qint64 SliceMilliseconds = 15;
constexpr int PagesPerStep = 64;

// The check waits this long for another program's lock; after that the copy goes ahead
// unchecked (and then pushes no older copy out).
constexpr int CheckBusyMilliseconds = 1000;

// Beside the day's copy, the sign that the database was found damaged that day: the
// message is said once a day, not at every start.
QString DamagedMarker(const QString &target)
{
    const QFileInfo info(target);
    return info.absolutePath() + u"/."_s + info.fileName() + u".damaged"_s;
}

// The newest daily copy of the database in the folder; empty when there is none.
QString LastCopy(const QString &folder, const QString &databasePath)
{
    QString newest;
    QDate newestDay;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo &entry : entries) {
        const QDate day = BackupDay(entry.fileName(), databasePath);
        if (day.isValid() && (!newestDay.isValid() || day > newestDay)) {
            newestDay = day;
            newest = entry.filePath();
        }
    }
    return newest;
}

} // namespace

// What the check thread and the window share. The thread writes the result before it
// ends; the window reads it only after that.
struct TDailyBackup::TCheck {
    enum class Result { Sound, Damaged, Unchecked };
    QString path;
    Result result = Result::Unchecked;
    QMutex mutex;
    sqlite3 *handle = nullptr;
    bool cancelled = false;

    void Run()
    {
        TConnection db;
        db.setTimeLimit(CheckMilliseconds);
        db.setBusyTimeout(CheckBusyMilliseconds);
        try {
            db.open(path, /*readOnly=*/true);
            db.setTriggersEnabled(false);
            {
                QMutexLocker lock(&mutex);
                if (cancelled)
                    return;
                handle = db.handle();
            }
            result = QuickCheckProblems(db) == QStringList{u"ok"_s} ? Result::Sound : Result::Damaged;
        } catch (const DatabaseError &e) {
            result = e.kind() == TErrorKind::Damaged || e.kind() == TErrorKind::NotADatabase ? Result::Damaged
                                                                                               : Result::Unchecked;
        }
        QMutexLocker lock(&mutex);
        handle = nullptr;
    }
};

TDailyBackup::TDailyBackup(QWidget *window) : QObject(window), fWindow(window)
{
    fTimer.setInterval(0);
    connect(&fTimer, &QTimer::timeout, this, &TDailyBackup::Step);
}

TDailyBackup::~TDailyBackup()
{
    fTimer.stop();
    StopCheck(/*wait=*/true);
}

void TDailyBackup::StopCheck(bool wait)
{
    if (!fCheckThread)
        return;
    {
        QMutexLocker lock(&fCheck->mutex);
        fCheck->cancelled = true;
        if (fCheck->handle)
            sqlite3_interrupt(fCheck->handle);
    }
    if (wait)
        fCheckThread->wait();
    disconnect(fCheckThread, nullptr, this, nullptr);
    delete fCheckThread;
    fCheckThread = nullptr;
    fCheck.reset();
}

void TDailyBackup::Start(TConnection &db, const QString &databasePath, const QString &folder, QDate day)
{
    Finish();
    // Copies that a stopped program left half-written; a younger one may be another
    // running program's.
    if (!fCleared.contains(folder)) {
        fCleared.insert(folder);
        RemoveLeftoverCopies(folder);
    }
    const QString target = QDir(folder).filePath(BackupFileName(databasePath, day));
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return; // the day's copy is there; it is never overwritten
    if (QFileInfo::exists(DamagedMarker(target)))
        return; // found damaged today, and said so
    fSource = &db;
    fDatabasePath = databasePath;
    fFolder = folder;
    fTarget = target;
    fDay = day;
    fVerified = false;

    fCheck = std::make_shared<TCheck>();
    fCheck->path = databasePath;
    std::shared_ptr<TCheck> check = fCheck;
    fCheckThread = QThread::create([check] { check->Run(); });
    connect(fCheckThread, &QThread::finished, this, &TDailyBackup::CheckDone);
    fCheckThread->start(QThread::LowPriority);
}

void TDailyBackup::CheckDone()
{
    if (!fCheckThread)
        return;
    fCheckThread->wait();
    const TCheck::Result result = fCheck->result;
    disconnect(fCheckThread, nullptr, this, nullptr);
    delete fCheckThread;
    fCheckThread = nullptr;
    fCheck.reset();
    if (result == TCheck::Result::Damaged) {
        ReportDamaged();
        return;
    }
    fVerified = result == TCheck::Result::Sound;
    BeginCopy();
}

void TDailyBackup::BeginCopy()
{
    try {
        fCopy = std::make_unique<TBackupCopy>(*fSource, fTarget, /*waitForDisk=*/false);
    } catch (const TFileProblem &problem) {
        Report(problem);
        return;
    }
    fLocked = false;
    fTimer.setInterval(0);
    fTimer.start();
}

void TDailyBackup::Step()
{
    if (!fCopy) {
        fTimer.stop();
        return;
    }
    QElapsedTimer slice;
    slice.start();
    try {
        while (!fCopy->step(PagesPerStep, /*waitForLocks=*/false)) {
            if (fCopy->busy()) {
                // Another program holds a lock: try again a little later, never wait
                // for it here, and after some minutes leave the copy to the next start.
                if (!fLocked) {
                    fLocked = true;
                    fLockedUntil = QDeadlineTimer(LockedForMilliseconds);
                }
                if (fLockedUntil.hasExpired()) {
                    fCopy.reset();
                    fTimer.stop();
                    const QString text = UiText(204, QDir::toNativeSeparators(fDatabasePath));
                    QTimer::singleShot(0, this, [this, text] { TMessages::Info(fWindow, text); });
                    return;
                }
                fTimer.setInterval(LockedRetryMilliseconds);
                return;
            }
            if (fLocked) {
                fLocked = false;
                fTimer.setInterval(0);
            }
            if (slice.elapsed() >= SliceMilliseconds)
                return; // the rest on the next turn
        }
    } catch (const TFileProblem &problem) {
        fCopy.reset();
        fTimer.stop();
        Report(problem);
        return;
    }
    Complete();
}

void TDailyBackup::Finish(bool report)
{
    if (fCheckThread) {
        // the check is bounded in time; its verdict decides whether a copy is written
        fCheckThread->wait();
        CheckDone();
    }
    if (!fCopy)
        return;
    try {
        fCopy->finish();
    } catch (const TFileProblem &problem) {
        fCopy.reset();
        fTimer.stop();
        if (report)
            Report(problem);
        return;
    }
    Complete();
}

void TDailyBackup::Complete()
{
    fTimer.stop();
    const QString written = fCopy->target();
    fCopy.reset();
    // A copy of a database that could not be checked is kept, but it pushes no copy
    // out that might be the last good one.
    if (fVerified)
        PruneBackups(fFolder, fDatabasePath);
    Q_EMIT Written(written);
}

void TDailyBackup::ReportDamaged()
{
    {
        QDir().mkpath(fFolder);
        QFile marker(DamagedMarker(fTarget));
        if (marker.open(QIODevice::WriteOnly))
            marker.close();
    }
    const QString database = QDir::toNativeSeparators(fDatabasePath);
    const QString last = LastCopy(fFolder, fDatabasePath);
    const QString text = last.isEmpty() ? UiText(203, database)
                                        : FillTemplate(UiText(202), {database, QDir::toNativeSeparators(last)});
    QTimer::singleShot(0, this, [this, text] { TMessages::Error(fWindow, text); });
    Q_EMIT Damaged(fDatabasePath);
}

void TDailyBackup::Report(const TFileProblem &problem)
{
    const QString folder = QDir::cleanPath(problem.file());
    if (fReported.contains(folder))
        return;
    fReported.insert(folder);
    // Said from the event loop: at start-up the window is then on the screen and ready
    // behind the message, rather than waiting for it to be read.
    const QString text = ErrorSentence(problem);
    QTimer::singleShot(0, this, [this, text] { TMessages::Error(fWindow, text); });
}

} // namespace tarvio
