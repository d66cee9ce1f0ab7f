#include "toolkit/platform/Saving.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/platform/linux/PlainFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toolkit::platform {
namespace {

[[noreturn]] void fail(const QByteArray& path, const char* what, int error) {
    throw IOException(std::string("cannot ") + what + " " + path.toStdString() + ": " + std::strerror(error));
}

// An exclusive advisory lock on an open file, let go when it ends.
class ExclusiveLock {
public:
    explicit ExclusiveLock(int fd) : fd_(fd) {}
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;
    ~ExclusiveLock() { release(); }

    // Another instance holds the lock only while it writes one record; a holder that keeps it for
    // seconds makes a locked file, and the save fails instead of freezing the window.
    bool take() {
        using namespace std::chrono;
        const auto giveUp = steady_clock::now() + seconds(3);
        auto pause = milliseconds(1);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK || steady_clock::now() >= giveUp)
                return false;
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, milliseconds(20));
        }
        held_ = true;
        return true;
    }

    void release() {
        if (std::exchange(held_, false))
            ::flock(fd_, LOCK_UN);
    }

private:
    int fd_;
    bool held_ = false;
};

// A write may take fewer bytes than asked, and a signal may interrupt it. A negative offset writes at
// the file's position.
bool writeAll(int fd, const char* data, qint64 size, qint64 offset = -1) {
    while (size > 0) {
        const ssize_t written = offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        data += written;
        size -= written;
        if (offset >= 0)
            offset += written;
    }
    return true;
}

bool readAll(int fd, char* data, qint64 size, qint64 offset) {
    while (size > 0) {
        const ssize_t read = ::pread(fd, data, size, offset);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0) {
            if (read == 0)
                errno = EIO;
            return false;
        }
        data += read;
        size -= read;
        offset += read;
    }
    return true;
}

// A new file beside the one it will replace, so that the rename on Close stays on one file system.
Descriptor makeCopyBeside(const QByteArray& path, QByteArray& copyPath) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = path + '.';
        for (int i = 0; i < 6; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            copyPath = name;
            return Descriptor(fd);
        }
        if (errno != EEXIST)
            break;
    }
    return Descriptor();
}

// The new name outlasts a power cut only once its folder is on disk too; the file is whole either way.
void syncFolderOf(const QByteArray& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    const Descriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd)
        ::fsync(fd.get());
}

} // namespace

struct FileSave::Target {
    bool appending = false;
    QByteArray path;       // the file that takes the text, a symbolic link followed when replacing
    Descriptor file;       // the file appended to, or the old file to replace
    bool readable = false; // rewriting in place reads back the bytes it overwrites, to put them back
    QByteArray copyPath;   // the new file beside the old one that takes its place on commit
    Descriptor copy;

    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target() {
        if (!copyPath.isEmpty()) {
            copy.close();
            ::unlink(copyPath.constData());
        }
    }
};

namespace {

void openForAppending(FileSave::Target& target) {
    target.appending = true;
    target.file = openPlainFile(target.path, O_WRONLY | O_CREAT | O_APPEND);
    if (!target.file)
        fail(target.path, "open", errno);
}

void openForReplacing(FileSave::Target& target) {
    // The file a symbolic link names is replaced, not the link.
    if (char* real = ::realpath(target.path.constData(), nullptr)) {
        target.path = real;
        std::free(real);
    }
    Descriptor old = openPlainFile(target.path, O_RDWR);
    target.readable = bool(old);
    if (!old && errno == EACCES)
        old = openPlainFile(target.path, O_WRONLY);
    if (!old && errno != ENOENT)
        fail(target.path, "open", errno);
    target.file = std::move(old);

    target.copy = makeCopyBeside(target.path, target.copyPath);
    if (target.copy) {
        struct stat status {};
        // The replacement keeps the old file's permissions.
        if (target.file && (::fstat(target.file.get(), &status) != 0 ||
                            ::fchmod(target.copy.get(), status.st_mode & 07777) != 0))
            fail(target.path, "open", errno);
        return;
    }
    // A folder that takes no new files still lets an existing file be rewritten in place.
    if (target.file)
        return;
    // No copy fits beside a new file whose name is already as long as a name can be.
    target.file = openPlainFile(target.path, O_RDWR | O_CREAT | O_EXCL);
    target.readable = true;
    if (!target.file)
        fail(target.path, "create", errno);
}

void append(FileSave::Target& target, const QByteArray& pending) {
    for (int attempt = 0;; ++attempt) {
        const int fd = target.file.get();
        ExclusiveLock lock(fd);
        if (!lock.take())
            fail(target.path, "lock", EWOULDBLOCK);
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) != 0)
            fail(target.path, "write", errno);
        // A record written into a file that was removed since it was opened would be lost unseen.
        if (::stat(target.path.constData(), &named) != 0)
            fail(target.path, "write", errno);
        if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
            // Another instance replaced the file meanwhile; the record belongs in the new one.
            if (attempt == 3)
                fail(target.path, "write", ESTALE);
            lock.release();
            target.file = openPlainFile(target.path, O_WRONLY | O_APPEND);
            if (!target.file)
                fail(target.path, "open", errno);
            continue;
        }
        // Nobody else appends while the lock is held, so this writer's bytes begin at this length.
        if (!writeAll(fd, pending.constData(), pending.size()) || ::fsync(fd) != 0) {
            const int error = errno;
            // Only this writer's own bytes go; what others wrote before it stays.
            if (::ftruncate(fd, opened.st_size) == 0)
                ::fsync(fd);
            fail(target.path, "write", error);
        }
        break;
    }
    if (!target.file.close())
        fail(target.path, "close", errno);
}

void replaceWithCopy(FileSave::Target& target, const QByteArray& pending) {
    if (!writeAll(target.copy.get(), pending.constData(), pending.size()) || ::fsync(target.copy.get()) != 0)
        fail(target.path, "write", errno);
    if (!target.copy.close())
        fail(target.path, "close", errno);
    {
        // An instance appending to the old file finishes first; one that comes later finds the new file.
        ExclusiveLock lock(target.file.get());
        if (target.file && !lock.take())
            fail(target.path, "lock", EWOULDBLOCK);
        if (::rename(target.copyPath.constData(), target.path.constData()) != 0)
            fail(target.path, "replace", errno);
    }
    target.copyPath.clear();
    syncFolderOf(target.path);
    target.file.close();
}

void replaceInPlace(FileSave::Target& target, const QByteArray& pending) {
    const int fd = target.file.get();
    {
        ExclusiveLock lock(fd);
        if (!lock.take())
            fail(target.path, "lock", EWOULDBLOCK);
        struct stat status {};
        if (::fstat(fd, &status) != 0)
            fail(target.path, "write", errno);
        const qint64 oldSize = status.st_size;
        const qint64 newSize = pending.size();
        // The user's file size limit would stop the write half-way through the old content.
        rlimit sizeLimit{};
        if (::getrlimit(RLIMIT_FSIZE, &sizeLimit) == 0 && sizeLimit.rlim_cur != RLIM_INFINITY &&
            rlim_t(newSize) > sizeLimit.rlim_cur)
            fail(target.path, "write", EFBIG);
        if (!target.readable)
            fail(target.path, "rewrite", EACCES);
        // Room for the larger of both contents comes first, so that no write below runs out of disk.
        if (const qint64 room = std::max(oldSize, newSize); room > 0) {
            if (const int error = ::posix_fallocate(fd, 0, room); error != 0) {
                if (::fstat(fd, &status) == 0 && status.st_size != oldSize)
                    ::ftruncate(fd, oldSize);
                fail(target.path, "make room in", error);
            }
        }
        // The whole old content, not only what the new one covers: a failure after the file was cut short
        // would otherwise leave its tail as zeros.
        QByteArray old(oldSize, Qt::Uninitialized);
        if (!readAll(fd, old.data(), old.size(), 0)) {
            const int error = errno;
            ::ftruncate(fd, oldSize);
            fail(target.path, "read", error);
        }
        // The new bytes are on the disk before the file is cut to their length.
        if (!writeAll(fd, pending.constData(), newSize, 0) || ::fsync(fd) != 0 ||
            ::ftruncate(fd, newSize) != 0 || ::fsync(fd) != 0) {
            const int error = errno;
            // A disk that fails after its room was reserved gets the old bytes back, as far as it takes them.
            writeAll(fd, old.constData(), old.size(), 0);
            ::ftruncate(fd, oldSize);
            ::fsync(fd);
            fail(target.path, "write", error);
        }
    }
    if (!target.file.close())
        fail(target.path, "close", errno);
}

} // namespace

FileSave::FileSave(const QString& path, Mode mode) : target_(std::make_unique<Target>()) {
    target_->path = QFile::encodeName(path);
    if (mode == Mode::Append)
        openForAppending(*target_);
    else
        openForReplacing(*target_);
}

FileSave::~FileSave() = default;

void FileSave::commit(const QByteArray& bytes) {
    if (!target_)
        return;
    // Whatever happens, the save is over afterwards and an unfinished copy is gone.
    const std::unique_ptr<Target> target = std::move(target_);
    if (target->appending)
        append(*target, bytes);
    else if (target->copy)
        replaceWithCopy(*target, bytes);
    else
        replaceInPlace(*target, bytes);
}

} // namespace toolkit::platform
