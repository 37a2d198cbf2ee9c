#pragma once

// Copies of a rate database made with SQLite's online backup: the day's copy the window
// writes after opening a database, and the copy tarvio-db writes before it changes a
// file. A copy is an ordinary rate database; opening it is how one goes back to it.

#include "ratedb/connection.h"

#include <QDate>
#include <QString>
#include <QStringList>

struct sqlite3_backup;

namespace tarvio {

// How many daily copies of each database are kept.
constexpr int BackupsKept = 10;

// The documents folder + "/Tarvio/Backups".
QString BackupFolder();

// Eight hex digits that tell databases of the same name in different folders apart,
// derived from the database's full path.
QString DatabaseTag(const QString &databasePath);

// The day's copy of a database is named after it, its tag and the day: example.dbx on
// 24 December 2026 gives "example-3f0c9a1b-2026-12-24.dbx". Two databases of the same
// name in different folders thus each get their copy and their own ten.
QString BackupFileName(const QString &databasePath, QDate day);

// The day in the name when `fileName` is a daily copy of the database, else an invalid
// date. Only the exact pattern counts: "example-<tag>-2026-12-24.dbx" is a copy of
// example.dbx, "example-old.dbx", another tag and "example-<tag>-2026-12-24-2026-12-25.dbx"
// are not.
QDate BackupDay(const QString &fileName, const QString &databasePath);

// The copy written beside a database before it is changed: rates.dbx gives
// rates-before-upgrade-2026-12-24.dbx for `what` "upgrade", then -2, -3 on the same day;
// never a file that is there.
QString CopyBesideName(const QString &databasePath, const QString &what);

// Removes the temporary files of copies that never completed (".name.dbx.XXXXXX" and its
// "-journal", left by a program that was stopped mid-copy) once they are older than
// `minimumAgeSeconds`: a younger one may still be in the making. Returns their paths.
QStringList RemoveLeftoverCopies(const QString &folder, qint64 minimumAgeSeconds = 24 * 3600);

// Removes the daily copies of the database in `folder` beyond the `keep` newest (by the
// day in their names) and returns their paths. Nothing else is touched: not other
// files, and not a copy that was changed more than a day after its day, because then
// somebody went back to it and has been working in it since.
QStringList PruneBackups(const QString &folder, const QString &databasePath, int keep = BackupsKept);

// One copy of the database open on `source` to the file `target`, which must not exist.
// The copy is written under a temporary name beside the target and given its name only
// when complete, so an existing file is never overwritten and a copy that fails leaves
// nothing under the name. Errors are TFileProblems with the action BackingUp and the
// target's folder as their file.
class TBackupCopy final {
    Q_DISABLE_COPY_MOVE(TBackupCopy)
public:
    // `waitForDisk`: the copy is on the disk, not only handed to the system, before it
    // gets its name. Flushing 40 MB holds the caller up for a noticeable time, so the
    // window's daily copy leaves that to the system, which writes it out within seconds;
    // a copy taken before a file is changed waits for it.
    // `replaceTarget`: an existing file under the target's name is replaced, in one
    // rename, once the copy is complete; a program that has it open keeps reading the
    // old file, and one that opens the name afterwards reads the whole new one.
    TBackupCopy(TConnection &source, const QString &target, bool waitForDisk = true, bool replaceTarget = false);
    // Abandons an unfinished copy and removes its temporary file.
    ~TBackupCopy();

    // Copies up to `pages` pages (all that is left when negative); true once the copy is
    // complete and carries its name. While the window's own connection is writing, a
    // step copies nothing and returns false: the next one goes on. Changes made through
    // `source` meanwhile go into the copy as well.
    // `waitForLocks` false: a lock held by another program makes the step return false at
    // once instead of waiting for it, so that the caller can try again later.
    bool step(int pages, bool waitForLocks = true);
    // Copies the rest now, waiting out short locks of other programs.
    void finish();
    bool done() const { return fDone; }
    // The last step found the source locked by another program and copied nothing.
    bool busy() const { return fBusy; }
    QString target() const { return fTarget; }
    // Pages left and in all, as of the last step.
    int remaining() const;
    int pageCount() const;

private:
    [[noreturn]] void fail(TErrorKind kind, const QString &message);
    void abandon();

    TConnection &fSource;
    QString fTarget;
    QString fTemporary;
    TConnection fDestination;
    sqlite3_backup *fBackup = nullptr;
    bool fDone = false;
    bool fReplace = false;
    bool fBusy = false;
};

} // namespace tarvio
