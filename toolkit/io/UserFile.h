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

    // Every byte the file held when it was opened, once, a byte-order mark included; fails for a read error
    // and for more bytes than the memory left holds. A file that reports no size is read to its end.
    QByteArray readAll();
    // Gives up the open file and the size it had when opened, for a reader of its own, where the file
    // reports its size; false, and the file stays, where it does not.
    bool handOver(platform::Descriptor& file, qint64& size);
    bool isOpen() const { return bool(file_); }
    void Close() { file_.close(); }

private:
    QString path_;
    platform::Descriptor file_;
    qint64 reportedSize_ = 0;
    qint64 readBound_ = 0;
};

} // namespace toolkit
