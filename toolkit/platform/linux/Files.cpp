#include "toolkit/platform/Files.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toolkit {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other)
        adopt(std::exchange(other.fd_, -1));
    return *this;
}

void Descriptor::adopt(int fd) {
    close();
    fd_ = fd;
}

bool Descriptor::close() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
}

int openPlainFile(const QByteArray& path, int flags, struct stat* status) {
    struct stat found {};
    if (::stat(path.constData(), &found) == 0 && !S_ISREG(found.st_mode)) {
        errno = S_ISDIR(found.st_mode) ? EISDIR : ENODEV;
        return -1;
    }
    int fd;
    do
        fd = ::open(path.constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    int error = 0;
    if (::fstat(fd, &found) != 0)
        error = errno;
    else if (!S_ISREG(found.st_mode))
        error = S_ISDIR(found.st_mode) ? EISDIR : ENODEV;
    // Its work done, O_NONBLOCK goes: a plain file on some network and user-space file systems would
    // answer a read or a write with EAGAIN under it.
    else if (const int fileFlags = ::fcntl(fd, F_GETFL);
             fileFlags < 0 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    if (status)
        *status = found;
    return fd;
}

} // namespace toolkit
