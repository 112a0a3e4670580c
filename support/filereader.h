#pragma once

#include <QByteArray>
#include <QString>

namespace vqts {

// Reading files that come from outside the program (the companies file, the
// authorizer's answer, the stand-in's table). Such a path may name anything:
// a FIFO left in a shared temporary folder would block an ordinary open for
// good, and a link to /dev/zero would never end. Only an ordinary file is
// read (a symbolic link to one is fine): the path is opened without blocking,
// the open descriptor is then checked, so nothing can be swapped in between,
// and at most a given number of bytes is read.

enum class FileStatus {
    Read,        // the whole file is in `bytes`
    TooLarge,    // the file holds more than the cap; `bytes` holds its first `cap` bytes
    Missing,     // nothing at the path
    NotOrdinary, // a folder, a device, a FIFO, a socket
    Unreadable,  // no permission, or a read error
};

struct FileContents
{
    FileStatus status = FileStatus::Missing;
    QByteArray bytes;
};

// The contents of the ordinary file at `path`, at most `cap` bytes of it.
FileContents readOrdinaryFile(const QString &path, qint64 cap);

// True when `path` names an ordinary file that can be opened for reading.
bool canOpenForReading(const QString &path);

} // namespace vqts
