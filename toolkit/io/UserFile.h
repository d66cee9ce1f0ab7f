#pragma once

#include "toolkit/platform/Files.h"

#include <QByteArray>
#include <QString>

namespace toolkit {

// A file the user picked, read whole but bounded: the path may be a FIFO, a device or a file larger than
// the memory left, and none of them may make the program wait or run out of memory.
class UserFile {
public:
    // Opens the file without reading it and without waiting: fails at once for a path that does not exist
    // or cannot be read, for anything but a plain file (a FIFO, a socket, a device, a folder), and for a
    // file too large for the memory left.
    explicit UserFile(const QString& path);

    // Every byte, once, a byte-order mark included; fails for a read error and for more bytes than the
    // memory left holds.
    QByteArray readAll();
    bool isOpen() const { return bool(file_); }
    void Close() { file_.close(); }

private:
    QString path_;
    platform::Descriptor file_;
    qint64 reportedSize_ = 0;
    qint64 readBound_ = 0;
};

} // namespace toolkit
