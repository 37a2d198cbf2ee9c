#pragma once

// A container of several files in one: the language container "Tarvio.lng" is one. The
// file is a plain run of entries from offset 0 to its end, each a stream string with the
// stored file's bare name, its size as a signed 64-bit little-endian number and then its
// bytes. No header, no directory: a reader walks from entry to entry.
//
// Offsets in a container are kept below 2 GiB (they were 32-bit from the start); an
// entry that would lie beyond is not reached and Add refuses to grow a container past it.

#include <QString>
#include <QtGlobal>

#include <memory>

class QFile;
class QIODevice;

namespace tarvio {

// True when the path names an existing file; a missing path or a folder yields false.
bool IsExistingFile(const QString &path);

struct TFileSystem_FileInfo {
    QString FileName;     // empty when there is no entry
    qint64 FileSize = -1; // size of the data; -1 when there is no entry
    qint64 DataPos = -1;  // offset of the data in the container; -1 when there is no entry
};

class TFileSystem final {
    Q_DISABLE_COPY_MOVE(TFileSystem)
public:
    // The highest offset a container may use; its size stays at or below this.
    static constexpr qint64 MaxContainerSize = 0x7FFFFFFF;

    TFileSystem();
    // Opens at once; the object exists even when that fails, without an open container.
    TFileSystem(const QString &FileName, bool ReadOnly, bool CreateIfNotExists);
    ~TFileSystem();

    // Opens an existing container (closing the one open before), or creates an empty
    // one when allowed. A missing file that may not be created changes nothing.
    bool Open(const QString &FileSystemName, bool ReadOnly, bool CreateIfNotExists);
    void Close();

    // A walk: offset := FindFirst(); while offset >= 0 { ...; offset := FindNext(); }.
    // After an offset other than -1, FileStream() stands exactly on the entry's first
    // data byte and FilePosition()/FileSize() describe the entry. A damaged entry (empty
    // name, negative size) ends the walk; offsets within one walk only ever grow.
    qint64 FindFirst();
    qint64 FindNext();

    // Data offset of the first entry named exactly FileName (case matters), the stream
    // left there; -1 when there is none. The entry found last stays as it was.
    qint64 GetStartPosition(const QString &FileName);

    // Appends the file as a new entry under its bare name, also when an entry of that
    // name exists already. False when the file or the container is missing, the
    // container would outgrow MaxContainerSize, or a step fails; a failed append is
    // taken back, so the container never ends in half an entry.
    bool Add(const QString &FileName);

    // The entry found last as "name ( size )", for showing it to the user.
    QString FileInfoText() const;

    QIODevice *FileStream() const;
    qint64 FilePosition() const { return fFileInfo.DataPos; }
    qint64 FileSize() const { return fFileInfo.FileSize; }
    const TFileSystem_FileInfo &FileInfo() const { return fFileInfo; }

private:
    // Reads the entry header at `offset`; on success name and size are set and the
    // stream stands on the data.
    bool ReadHeader(qint64 offset, QString &name, qint64 &size);

    std::unique_ptr<QFile> fFileStream;
    TFileSystem_FileInfo fFileInfo;
};

} // namespace tarvio
