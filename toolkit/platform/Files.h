#pragma once

#include <QByteArray>

#include <utility>

struct stat;

namespace toolkit {

// A file descriptor that is closed when it goes, so a failure closes what was opened.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void adopt(int fd);
    // False when closing failed: some file systems report a failed write only then.
    bool close();

private:
    int fd_ = -1;
};

// Opens a path the user picked as a plain file, or not at all. A FIFO, socket or device is refused
// before it is opened, since opening one may wait for the other end or act on the device (a tape
// rewinds, a watchdog starts); the open
// itself never waits, and the opened file is looked at once more in case the path changed meanwhile.
// Returns the descriptor, blocking as usual, and fills status when given; or -1 with errno set (EISDIR
// for a folder, ENODEV for anything else that is no plain file).
int openPlainFile(const QByteArray& path, int flags, struct stat* status = nullptr);

} // namespace toolkit
