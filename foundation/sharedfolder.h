#pragma once

// Which kind of file system a file lies on. SQLite's locking is not to be relied on over
// a network share: several programs writing one rate database there can damage it, so
// the window warns before it opens such a file for writing.

#include <QString>

namespace tarvio {

// The file system's type number (statfs's f_type) of `path`, or of its folder when the
// file does not exist; 0 when it cannot be told.
quint64 FileSystemType(const QString &path);

// The name of a network file system ("NFS", "SMB/CIFS", ...) for a type number; empty
// for a local one and for 0.
QString NetworkFileSystemName(quint64 type);

} // namespace tarvio
