#include "shell/dailybackup.h"

#include "foundation/errors.h"
#include "ui/messages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QWidget>

namespace tarvio {

namespace {

// One slice of copying per turn of the event loop: short enough that typing and
// repainting go on unhindered, long enough that a 40 MB file is copied in well under
// a second of its own time.
constexpr qint64 SliceMilliseconds = 15;
constexpr int PagesPerStep = 64;

} // namespace

TDailyBackup::TDailyBackup(QWidget *window) : QObject(window), fWindow(window)
{
    fTimer.setInterval(0);
    connect(&fTimer, &QTimer::timeout, this, &TDailyBackup::Step);
}

TDailyBackup::~TDailyBackup()
{
    fTimer.stop();
}

void TDailyBackup::Start(TConnection &db, const QString &databasePath, const QString &folder, QDate day)
{
    Finish();
    const QString target = QDir(folder).filePath(BackupFileName(databasePath, day));
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return; // the day's copy is there; it is never overwritten
    fDatabasePath = databasePath;
    fFolder = folder;
    try {
        fCopy = std::make_unique<TBackupCopy>(db, target, /*waitForDisk=*/false);
    } catch (const TFileProblem &problem) {
        Report(problem);
        return;
    }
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
        while (!fCopy->step(PagesPerStep)) {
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
    PruneBackups(fFolder, fDatabasePath);
    Q_EMIT Written(written);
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
