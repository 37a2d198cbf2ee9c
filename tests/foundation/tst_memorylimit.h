#pragma once

// Caps the address space of the test process for a scope, so that a reader that trusts
// a size field and allocates gigabytes for it fails right there (std::bad_alloc) rather
// than getting away with it thanks to lazy allocation.

#include <QFile>
#include <QtGlobal>

#include <sys/resource.h>

namespace tarvio::test {

class TMemoryLimit final {
    Q_DISABLE_COPY_MOVE(TMemoryLimit)
public:
    // Allows `headroomMiB` beyond what the process has mapped now.
    explicit TMemoryLimit(qint64 headroomMiB = 512)
    {
        fActive = getrlimit(RLIMIT_AS, &fSaved) == 0;
        if (!fActive)
            return;
        rlimit capped = fSaved;
        const rlim_t wanted = rlim_t(MappedBytes() + headroomMiB * 1024 * 1024);
        if (capped.rlim_max != RLIM_INFINITY && wanted > capped.rlim_max)
            return;
        capped.rlim_cur = wanted;
        fActive = setrlimit(RLIMIT_AS, &capped) == 0;
    }
    ~TMemoryLimit()
    {
        if (fActive)
            setrlimit(RLIMIT_AS, &fSaved);
    }
    bool IsActive() const { return fActive; }

private:
    static qint64 MappedBytes()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmSize:"))
                    return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
            }
        }
        return qint64(4) * 1024 * 1024 * 1024; // unknown: a cap that still catches 2 GiB claims twice over
    }

    rlimit fSaved{};
    bool fActive = false;
};

} // namespace tarvio::test
