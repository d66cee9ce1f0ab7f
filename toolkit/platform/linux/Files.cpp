#include "toolkit/platform/Files.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/platform/linux/PlainFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/uio.h>
#include <unistd.h>

namespace toolkit::platform {

bool mayCreateFilesIn(const QString& folder) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool Descriptor::close() {
    // Cleared before the system call, so a second close or the destructor cannot close a number
    // that another file has taken since.
    const Handle handle = std::exchange(handle_, none);
    return handle == none || ::close(int(handle)) == 0;
}

Descriptor openPlainFile(const QByteArray& path, int flags, struct stat* status) {
    struct stat found {};
    if (::stat(path.constData(), &found) == 0 && !S_ISREG(found.st_mode)) {
        errno = S_ISDIR(found.st_mode) ? EISDIR : ENODEV;
        return Descriptor();
    }
    int fd;
    do
        fd = ::open(path.constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    Descriptor file(fd < 0 ? Descriptor::none : fd);
    if (!file)
        return file;
    int error = 0;
    if (::fstat(fd, &found) != 0)
        error = errno;
    else if (!S_ISREG(found.st_mode))
        error = S_ISDIR(found.st_mode) ? EISDIR : ENODEV;
    // Its work done, O_NONBLOCK goes: a plain file on some network and user-space file systems would
    // answer a read or a write with EAGAIN under it. F_SETFL takes the flags it can change from these.
    else if (::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        file.close();
        errno = error;
        return file;
    }
    if (status)
        *status = found;
    return file;
}

Descriptor openForReading(const QString& path, qint64& size) {
    struct stat status {};
    Descriptor file = openPlainFile(QFile::encodeName(path), O_RDONLY, &status);
    if (!file) {
        const int error = errno;
        const std::string reason = error == EISDIR   ? "is a folder"
                                   : error == ENODEV ? "is not a plain file"
                                                     : std::string("cannot open: ") + std::strerror(error);
        throw IOException(path.toStdString() + ": " + reason);
    }
    size = status.st_size;
    return file;
}

qint64 readSome(const Descriptor& file, char* data, qint64 size) {
    for (;;) {
        const ssize_t got = ::read(file.get(), data, size_t(size));
        // A short read is no error: asked for 65536 bytes and given 4096, this returns 4096, and
        // StreamReader::readFile calls again until it gets 0.
        if (got >= 0)
            return got;
        if (errno != EINTR)
            throw IOException(std::string("cannot read: ") + std::strerror(errno));
    }
}

qint64 readWithoutWaiting(const Descriptor& file, char* data, qint64 size) {
    // RWF_NOWAIT keeps a read from waiting for the disk, but a network or user-space file system may still
    // ask its server or its program before it answers from memory, so only these file systems are asked.
    struct statfs system {};
    if (::fstatfs(int(file.get()), &system) != 0)
        return -1;
    switch (system.f_type) {
    case EXT4_SUPER_MAGIC: // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        break;
    default:
        return -1;
    }
    iovec part {data, size_t(size)};
    for (;;) {
        // -1 for the file's own place, which the read moves on as read does.
        const ssize_t got = ::preadv2(int(file.get()), &part, 1, -1, RWF_NOWAIT);
        if (got >= 0)
            return got;
        if (errno != EINTR)
            return -1;
    }
}

} // namespace toolkit::platform
