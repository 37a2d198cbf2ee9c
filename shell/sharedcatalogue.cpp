#include "shell/sharedcatalogue.h"

#include "ratedb/backup.h"

#include <QFile>

#include <sys/stat.h>

namespace tarvio {

namespace {

// Pages copied between two looks at the progress: a few hundred kilobytes.
constexpr int PublishStepPages = 128;

} // namespace

TFileWatch::TFileWatch(QObject *parent) : QObject(parent)
{
    fTimer.setInterval(IntervalMs);
    connect(&fTimer, &QTimer::timeout, this, &TFileWatch::CheckNow);
}

TFileWatch::TStamp TFileWatch::StampOf(const QString &path)
{
    struct stat st {};
    TStamp stamp;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.dev = quint64(st.st_dev);
    stamp.ino = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

void TFileWatch::Watch(const QString &path)
{
    fPath = path;
    fAccepted = StampOf(path);
    if (path.isEmpty())
        fTimer.stop();
    else
        fTimer.start();
}

void TFileWatch::Accept()
{
    fAccepted = StampOf(fPath);
}

void TFileWatch::CheckNow()
{
    if (fPath.isEmpty())
        return;
    const TStamp now = StampOf(fPath);
    // a file that is gone for the moment (between a removal and a rename) is waited for
    if (now.size >= 0 && !(now == fAccepted))
        Q_EMIT Changed();
}

bool SameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool PublishCopy(TConnection &source, const QString &target, const std::function<bool(int, int)> &progress)
{
    TBackupCopy copy(source, target, /*waitForDisk=*/true, /*replaceTarget=*/true);
    while (!copy.step(PublishStepPages)) {
        if (copy.busy()) {
            // another program holds the file: wait for it as long as the window waits
            copy.finish();
            return true;
        }
        if (progress && !progress(copy.pageCount() - copy.remaining(), copy.pageCount()))
            return false; // the copy's destructor removes the temporary file
    }
    return true;
}

} // namespace tarvio
