#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <utility>

namespace toolkit::platform {

// An open file of the system's, closed when it goes, so a failure closes what was opened.
class Descriptor {
public:
    // Wide enough for a descriptor number and for a handle alike.
    using Handle = std::intptr_t;
    static constexpr Handle none = -1;

    Descriptor() = default;
    explicit Descriptor(Handle handle) : handle_(handle) {}
    Descriptor(Descriptor&& other) noexcept : handle_(std::exchange(other.handle_, none)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other)
            adopt(std::exchange(other.handle_, none));
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != none; }
    void adopt(Handle handle) {
        close();
        handle_ = handle;
    }
    // False when closing failed: some file systems report a failed write only then. Each system's own.
    bool close();

private:
    Handle handle_ = none;
};

// Opens a path the user picked as a plain file for reading, or not at all: a FIFO, a socket, a device or
// a folder is refused at once, since opening one may wait for the other end or act on the device, and
// nothing here waits. size is what the file reports, 0 for one the system makes as it is read. Throws
// IOException saying why it failed.
Descriptor openForReading(const QString& path, qint64& size);

// Reads at most size bytes from where the file stands: how many it read, 0 at its end. Throws
// IOException on a read error.
qint64 readSome(const Descriptor& file, char* data, qint64 size);
// The same, but only what the system holds in memory already, on a local disk's file system: -1 where
// reading would wait for a disk, a server or a program, or where the system cannot promise it would not.
// A read error gives -1 too, so that the read that may wait meets it again and reports it.
qint64 readWithoutWaiting(const Descriptor& file, char* data, qint64 size);

// Whether the user may make a file in the folder, as the system's own rights say: on Windows the folder's
// ACL, which Qt's writability ignores. Creates nothing.
bool mayCreateFilesIn(const QString& folder);

} // namespace toolkit::platform
