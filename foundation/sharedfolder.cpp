#include "foundation/sharedfolder.h"

#include <QFile>
#include <QFileInfo>

#include <sys/vfs.h>

namespace tarvio {

quint64 FileSystemType(const QString &path)
{
    const QFileInfo info(path);
    const QString existing = info.exists() ? info.absoluteFilePath() : info.absolutePath();
    struct statfs fs {};
    if (::statfs(QFile::encodeName(existing).constData(), &fs) != 0)
        return 0;
    return quint64(static_cast<unsigned long>(fs.f_type));
}

QString NetworkFileSystemName(quint64 type)
{
    // The magic numbers of linux/magic.h and the file systems' own headers, for the
    // shares an office meets; a FUSE mount may be local or remote and is not named.
    struct TKnown {
        quint64 type;
        const char *name;
    };
    static constexpr TKnown Known[] = {
        {0x6969, "NFS"},
        {0x517B, "SMB/CIFS"},
        {0xFF534D42, "SMB/CIFS"},
        {0xFE534D42, "SMB/CIFS"},
        {0x01021997, "9P"},
        {0x5346414F, "AFS"},
        {0x6B414653, "AFS"},
        {0x73757245, "Coda"},
        {0x564C, "NCP"},
        {0x00C36400, "Ceph"},
        {0x01161970, "GFS2"},
        {0x7461636F, "OCFS2"},
        {0x47504653, "GPFS"},
        {0x0BD00BD0, "Lustre"},
    };
    for (const TKnown &k : Known)
        if (k.type == type)
            return QString::fromLatin1(k.name);
    return QString();
}

} // namespace tarvio
