#pragma once

#include "toolkit/platform/Files.h"

#include <QString>

namespace toolkit {

// A file the user picked, opened for one read through it: the path may be a FIFO, a device or a file
// larger than the memory left, and none of them may make the program wait or run out of memory.
class UserFile {
public:
    // Opens the file without reading it and without waiting: fails at once for a path that does not exist
    // or cannot be read, for anything but a plain file (a FIFO, a socket, a device, a folder), and for a
    // file too large for the memory left.
    explicit UserFile(const QString& path);
    UserFile(UserFile&&) noexcept = default;
    UserFile& operator=(UserFile&&) noexcept = default;

    // How many bytes a reader makes room for: the size the file had when it was opened, what it gains
    // after that is not read; for a file the system makes as it is read, and reports no size of, the most
    // that may be read of it, and one byte more to tell that there is more.
    qint64 room() const { return room_; }
    // Whether the file reported its size; one that did not fails once it fills its room.
    bool sized() const { return sized_; }
    // Reads at most size bytes where the last read ended: how many it read, 0 at the end. Throws
    // IOException for a read error.
    qint64 read(char* data, qint64 size) const { return platform::readSome(file_, data, size); }
    // The same where the system has the bytes at hand; -1 where reading them would wait.
    qint64 readWithoutWaiting(char* data, qint64 size) const {
        return platform::readWithoutWaiting(file_, data, size);
    }
    const QString& path() const { return path_; }

private:
    QString path_;
    platform::Descriptor file_;
    qint64 room_ = 0;
    bool sized_ = false;
};

} // namespace toolkit
