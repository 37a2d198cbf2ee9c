#pragma once

// One catalogue, many clerks: the person who keeps the prices publishes a copy of the
// rate database into a shared folder, the clerks open that copy read-only, and their
// windows take up each new copy when it appears. Here: noticing that another program
// changed the file or renamed a new one into its place, and writing the copy.

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace tarvio {

class TConnection;

// Looks at a file once a second (a network share tells no watcher of changes made on
// another machine, so it is looked at, not listened to) and says when its contents or
// the file under its name are other than the ones accepted last.
class TFileWatch final : public QObject {
    Q_OBJECT
public:
    explicit TFileWatch(QObject *parent = nullptr);

    // Watches `path`, accepting what lies there now; an empty path stops watching.
    void Watch(const QString &path);
    QString Path() const { return fPath; }
    // Takes what lies under the name now as seen, after it was taken up.
    void Accept();
    // Looks now; emits Changed() when the file differs from the one accepted. The timer
    // calls it; tests call it directly.
    void CheckNow();

    static constexpr int IntervalMs = 1000;

Q_SIGNALS:
    // Emitted on every look that finds a difference, until Accept().
    void Changed();

private:
    struct TStamp {
        quint64 dev = 0;
        quint64 ino = 0;
        qint64 size = -1;
        qint64 mtimeNs = 0;
        bool operator==(const TStamp &) const = default;
    };
    static TStamp StampOf(const QString &path);

    QTimer fTimer;
    QString fPath;
    TStamp fAccepted;
};

// True when both paths name the same file (the same device and inode); false when either
// does not exist.
bool SameFile(const QString &a, const QString &b);

// Writes a consistent copy of the database open on `source` to `target` through SQLite's
// backup API: under a temporary name in the target's folder, then renamed over `target`
// in one step, so that a program reading the old file keeps reading it whole and one
// that opens the name reads the new file whole. `progress` (done, total pages) is asked
// after each part; false from it abandons the copy and leaves `target` as it was.
// Returns false when abandoned; errors are TFileProblems.
bool PublishCopy(TConnection &source, const QString &target, const std::function<bool(int, int)> &progress);

} // namespace tarvio
