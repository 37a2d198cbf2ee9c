#include "ratedb/backup.h"

#include "foundation/settings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sqlite3.h>

#include <algorithm>

namespace tarvio {

using namespace Qt::Literals::StringLiterals;

QString BackupFolder()
{
    return DocumentsFolder() + u"/Tarvio/Backups"_s;
}

QString DatabaseTag(const QString &databasePath)
{
    const QFileInfo info(databasePath);
    // the same file reached through a link or "..": one database, one tag
    const QString canonical = info.canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
}

QString BackupFileName(const QString &databasePath, QDate day)
{
    return QFileInfo(databasePath).completeBaseName() + u'-' + DatabaseTag(databasePath) + u'-' +
           day.toString(Qt::ISODate) + u".dbx"_s;
}

QDate BackupDay(const QString &fileName, const QString &databasePath)
{
    const QRegularExpression pattern(u"\\A"_s + QRegularExpression::escape(QFileInfo(databasePath).completeBaseName()) +
                                     u'-' + DatabaseTag(databasePath) +
                                     u"-([0-9]{4}-[0-9]{2}-[0-9]{2})\\.dbx\\z"_s);
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return QDate();
    return QDate::fromString(match.captured(1), Qt::ISODate);
}

QStringList PruneBackups(const QString &folder, const QString &databasePath, int keep)
{
    struct TCopy {
        QDate day;
        QFileInfo file;
    };
    QList<TCopy> copies;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            continue;
        if (const QDate day = BackupDay(entry.fileName(), databasePath); day.isValid())
            copies.append({day, entry});
    }
    std::sort(copies.begin(), copies.end(), [](const TCopy &a, const TCopy &b) { return a.day > b.day; });

    QStringList removed;
    for (qsizetype i = keep; i < copies.size(); ++i) {
        const TCopy &copy = copies.at(i);
        if (copy.file.lastModified().date() > copy.day.addDays(1))
            continue;
        if (QFile::remove(copy.file.filePath()))
            removed.append(copy.file.filePath());
    }
    return removed;
}

QString CopyBesideName(const QString &databasePath, const QString &what)
{
    const QFileInfo info(databasePath);
    const QString stem = info.absolutePath() + u'/' + info.completeBaseName() + u"-before-"_s + what + u'-' +
                         QDate::currentDate().toString(Qt::ISODate);
    QString name = stem + u".dbx"_s;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = stem + u'-' + QString::number(n) + u".dbx"_s;
    return name;
}

QStringList RemoveLeftoverCopies(const QString &folder, qint64 minimumAgeSeconds)
{
    // QTemporaryFile's names: the target's name after a dot, a dot and six characters
    static const QRegularExpression temporary(u"\\A\\..+\\.dbx\\.[A-Za-z0-9]{6}(-journal)?\\z"_s);
    QStringList removed;
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !temporary.match(entry.fileName()).hasMatch())
            continue;
        if (entry.lastModified().secsTo(now) < minimumAgeSeconds)
            continue;
        if (QFile::remove(entry.filePath()))
            removed.append(entry.filePath());
    }
    return removed;
}

TBackupCopy::TBackupCopy(TConnection &source, const QString &target, bool waitForDisk, bool replaceTarget)
    : fSource(source), fTarget(target), fReplace(replaceTarget)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        fail(TErrorKind::FolderNotWritable, QString());
    if (fReplace ? info.isDir() : (info.exists() || info.isSymLink()))
        fail(TErrorKind::Other, u"%1 exists already"_s.arg(QDir::toNativeSeparators(target)));

    // An empty file is an empty database to SQLite, so the destination is opened like
    // any other file, without leave to create one.
    QTemporaryFile temporary(folder + u"/."_s + info.fileName() + u".XXXXXX"_s);
    temporary.setAutoRemove(false);
    if (!temporary.open())
        fail(QFileInfo(folder).isWritable() ? TErrorKind::Other : TErrorKind::FolderNotWritable,
             temporary.errorString());
    fTemporary = temporary.fileName();
    // Written as a private file of the user's; it gets the database's readers once it is
    // complete (a read-only database must not make its copy unwritable half-way).
    temporary.close();

    try {
        fDestination.open(fTemporary);
        // A small cache makes every step write its pages out, instead of the last one
        // writing the whole file at once.
        fDestination.exec(u"PRAGMA cache_size = 128"_s);
        if (!waitForDisk)
            fDestination.exec(u"PRAGMA synchronous = OFF"_s);
    } catch (const DatabaseError &e) {
        abandon();
        fail(e.kind() == TErrorKind::ReadOnly ? TErrorKind::FolderNotWritable : e.kind(), e.message());
    }
    fBackup = sqlite3_backup_init(fDestination.handle(), "main", fSource.handle(), "main");
    if (!fBackup) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(fDestination.handle()));
        abandon();
        fail(TErrorKind::Other, message);
    }
}

TBackupCopy::~TBackupCopy()
{
    abandon();
}

void TBackupCopy::abandon()
{
    if (fBackup) {
        sqlite3_backup_finish(fBackup);
        fBackup = nullptr;
    }
    fDestination.close();
    if (!fDone && !fTemporary.isEmpty()) {
        QFile::remove(fTemporary);
        QFile::remove(fTemporary + u"-journal"_s);
    }
}

void TBackupCopy::fail(TErrorKind kind, const QString &message)
{
    throw TFileProblem(kind, TErrorAction::BackingUp, QFileInfo(fTarget).absolutePath(), message);
}

bool TBackupCopy::step(int pages, bool waitForLocks)
{
    if (fDone)
        return true;
    if (!fBackup)
        fail(TErrorKind::Other, u"the copy was abandoned"_s);
    // The step waits for a lock through the source connection's busy handler.
    const int busyTimeout = fSource.busyTimeout();
    if (!waitForLocks)
        fSource.setBusyTimeout(0);
    const int rc = sqlite3_backup_step(fBackup, pages);
    if (!waitForLocks)
        fSource.setBusyTimeout(busyTimeout);
    fBusy = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
    if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return false;
    // finish() leaves the step's error on the destination connection
    const int finished = sqlite3_backup_finish(fBackup);
    fBackup = nullptr;
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        const int code = rc != SQLITE_DONE ? rc : finished;
        QString message = QString::fromUtf8(sqlite3_errmsg(fDestination.handle()));
        if (message.isEmpty() || message == "not an error"_L1)
            message = QString::fromUtf8(sqlite3_errstr(code));
        abandon();
        switch (code & 0xff) {
        case SQLITE_FULL:
            fail(TErrorKind::DiskFull, message);
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            fail(TErrorKind::FolderNotWritable, message);
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            fail(TErrorKind::Damaged, message);
        default:
            fail(TErrorKind::Other, message);
        }
    }
    fDestination.close();
    // The copy is readable by whoever may read the database itself, and writable by the
    // user, who may go back to it.
    if (const QFileInfo original(fSource.path()); original.isFile())
        QFile::setPermissions(fTemporary, original.permissions() | QFile::ReadOwner | QFile::WriteOwner |
                                              QFile::ReadUser | QFile::WriteUser);
    if (fReplace) {
        // the system's rename replaces the old file in one step
        if (std::rename(QFile::encodeName(fTemporary).constData(), QFile::encodeName(fTarget).constData()) != 0) {
            const QString message = QString::fromLocal8Bit(std::strerror(errno));
            abandon();
            fail(TErrorKind::Other, message);
        }
        fDone = true;
        return true;
    }
    // QFile::rename() never replaces a file: should the day's copy have appeared
    // meanwhile, it stays as it is and this one goes.
    if (!QFile::rename(fTemporary, fTarget)) {
        const bool exists = QFileInfo::exists(fTarget);
        abandon();
        if (!exists)
            fail(TErrorKind::Other, u"could not name the copy %1"_s.arg(QDir::toNativeSeparators(fTarget)));
    }
    fDone = true;
    return true;
}

void TBackupCopy::finish()
{
    // Another program's short lock on the source makes a step wait; give up after about
    // as long as the window waits for a lock.
    for (int attempt = 0; attempt < 250; ++attempt) {
        if (step(-1))
            return;
        QThread::msleep(20);
    }
    abandon();
    fail(TErrorKind::Locked, QString::fromUtf8(sqlite3_errstr(SQLITE_BUSY)));
}

int TBackupCopy::remaining() const
{
    return fBackup ? sqlite3_backup_remaining(fBackup) : 0;
}

int TBackupCopy::pageCount() const
{
    return fBackup ? sqlite3_backup_pagecount(fBackup) : 0;
}

} // namespace tarvio
