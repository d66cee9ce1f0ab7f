#include "toolkit/platform/Saving.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/platform/LockWait.h"
#include "toolkit/platform/linux/PlainFile.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// How a save meets the disk. A new content is written into a copy beside the file, unnamed (O_TMPFILE)
// where the file system allows it, and takes the file's place in one exchange of names, so that a kill
// or a failure at any step leaves the old file whole. The file is rewritten in place only where no copy
// can keep what the file is: a folder that takes no new files, an owner the copy cannot be given, or a
// second hard link; that rewrite keeps only the bytes it overwrites and gives back the blocks it took.

namespace toolkit::platform {
namespace {

[[noreturn]] void fail(const QByteArray& path, const char* what, int error) {
    throw IOException(std::string("cannot ") + what + " " + path.toStdString() + ": " + std::strerror(error));
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// NFS without a lock service and some user-space file systems have no flock; saving there goes on
// without it, as other programs there do.
bool locksUnsupported(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS; }

// An exclusive advisory lock on an open file, let go when it ends.
class ExclusiveLock {
public:
    explicit ExclusiveLock(int fd) : fd_(fd) {}
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;
    ~ExclusiveLock() { release(); }

    // False with errno set. Where the file system has no flock, the save goes on without it.
    bool take() {
        bool unsupported = false;
        const bool taken = takeWithinThreeSeconds([this, &unsupported] {
            int result;
            do
                result = ::flock(fd_, LOCK_EX | LOCK_NB);
            while (result != 0 && errno == EINTR);
            if (result == 0)
                return LockTry::Taken;
            if (locksUnsupported(errno)) {
                unsupported = true;
                return LockTry::Taken;
            }
            return errno == EWOULDBLOCK ? LockTry::HeldByAnother : LockTry::Failed;
        });
        held_ = taken && !unsupported;
        return taken;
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

bool syncFile(int fd) {
    while (::fsync(fd) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// The file a path names at the end of its symbolic links, a link that points to nothing included: that
// is where the file goes. Throws IOException.
QByteArray linkTarget(const QByteArray& path) {
    QByteArray name = path;
    for (int links = 0; links <= 40; ++links) {
        char target[PATH_MAX];
        const ssize_t size = ::readlink(name.constData(), target, sizeof target);
        if (size < 0 && (errno == EINVAL || errno == ENOENT))
            return name;
        if (size < 0)
            fail(path, "open", errno);
        if (size == sizeof target)
            fail(path, "open", ENAMETOOLONG);
        name = target[0] == '/' ? QByteArray(target, size) : folderOf(name) + '/' + QByteArray(target, size);
    }
    fail(path, "open", ELOOP);
}

// The hidden name a copy takes in the moment before it takes the file's place: short enough for any
// name, and the same for every save of that file, so that the copy of a save killed in that moment is
// found and removed by the next save.
QByteArray copyNameOf(const QByteArray& name, int folder) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ std::uint8_t(c)) * 16777619u;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "~%08x", unsigned(hash));
    const long longest = ::fpathconf(folder, _PC_NAME_MAX);
    const qsizetype room = (longest > 0 ? longest : NAME_MAX) - 1 - qsizetype(std::strlen(suffix));
    return '.' + name.left(std::max<qsizetype>(room, 1)) + suffix;
}

// A copy that a save left behind when it was killed holds no lock any more; one that another instance
// is putting in place right now holds its lock until it is done, and is waited for.
void removeLeftCopy(int folder, const QByteArray& copyName) {
    const Descriptor left(
        ::openat(folder, copyName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (!left || ::fstat(left.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return;
    ExclusiveLock lock(left.get());
    struct stat named {};
    if (lock.take() && ::fstatat(folder, copyName.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(named, opened))
        ::unlinkat(folder, copyName.constData(), 0);
}

struct Hole {
    qint64 start;
    qint64 end;
};

// The ranges of the file that begin before end and take no blocks on the disk, each to its own end; a
// file system that cannot tell reports none.
QList<Hole> holesBefore(int fd, qint64 end, qint64 size) {
    QList<Hole> holes;
    for (qint64 at = 0; at < end;) {
        const off_t hole = ::lseek(fd, at, SEEK_HOLE);
        if (hole < 0 || hole >= end)
            break;
        off_t data = ::lseek(fd, hole, SEEK_DATA);
        if (data < 0)
            data = size;
        holes.append({hole, data});
        at = data;
    }
    return holes;
}

} // namespace

struct FileSave::Target {
    bool appending = false;
    QByteArray path;             // the path the user picked
    QByteArray name;             // the file's own name in its folder, where a link points
    Descriptor folder;           // the folder of that name
    bool folderReadable = false; // a folder that may only be searched cannot be synced
    Descriptor file;             // the file appended to or replaced; none while there is no file
    bool readable = false;       // rewriting in place reads back the bytes it overwrites, to put them back
    Descriptor copy;             // the new content before it takes the file's place
    QByteArray copyName;         // the copy's hidden name in the folder
    bool copyNamed = false;      // whether that name is in the folder

    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target() {
        if (copyNamed)
            ::unlinkat(folder.get(), copyName.constData(), 0);
    }
};

namespace {

// Opens the user's path itself, as a shell's > does, so that the kernel's rules for links in shared
// folders apply; then finds the folder and the name of the file it opened, or would create.
void openPath(FileSave::Target& target, int flags) {
    target.file = openPlainFile(target.path, flags);
    target.readable = (flags & O_ACCMODE) == O_RDWR;
    if (!target.file && errno == EACCES && target.readable) {
        target.file = openPlainFile(target.path, O_WRONLY);
        target.readable = false;
    }
    if (!target.file && errno != ENOENT)
        fail(target.path, "open", errno);

    const QByteArray real = linkTarget(target.path);
    const QByteArray folder = folderOf(real);
    target.name = real.mid(real.lastIndexOf('/') + 1);
    target.folder.adopt(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    target.folderReadable = bool(target.folder);
    // A folder that may be searched but not read still takes names; only its entries cannot be synced.
    if (!target.folder && errno == EACCES)
        target.folder.adopt(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!target.folder)
        fail(target.path, "open", errno);

    struct stat opened {};
    struct stat named {};
    if (target.file &&
        (::fstat(target.file.get(), &opened) != 0 ||
         ::fstatat(target.folder.get(), target.name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0))
        fail(target.path, "open", errno);
    // The links changed between the open and the look at them.
    if (target.file && !sameFile(opened, named))
        fail(target.path, "open", ESTALE);

    target.copyName = copyNameOf(target.name, target.folder.get());
    removeLeftCopy(target.folder.get(), target.copyName);
}

// The copy the new content goes into, in the file's folder so that it takes the file's place without
// moving, locked so that no other save takes it for a left one. False with errno set where the folder
// takes no new files.
bool makeCopy(FileSave::Target& target) {
    const int folder = target.folder.get();
    target.copy.adopt(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!target.copy && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // Where the file system has no unnamed files, the copy has its hidden name from the start.
        for (int attempt = 0; !target.copy && attempt < 2; ++attempt) {
            target.copy.adopt(
                ::openat(folder, target.copyName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (!target.copy && errno == EEXIST && attempt == 0)
                removeLeftCopy(folder, target.copyName);
        }
        target.copyNamed = bool(target.copy);
    }
    if (!target.copy)
        return false;
    ::flock(target.copy.get(), LOCK_EX | LOCK_NB);
    return true;
}

void dropCopy(FileSave::Target& target) {
    if (std::exchange(target.copyNamed, false))
        ::unlinkat(target.folder.get(), target.copyName.constData(), 0);
    target.copy.close();
}

// The copy becomes the old file's owner, group and permissions where this process may give them; a
// replacement that changed the owner would lock its owner out.
bool copyTakesOver(FileSave::Target& target) {
    struct stat old {};
    struct stat copy {};
    if (::fstat(target.file.get(), &old) != 0 || ::fstat(target.copy.get(), &copy) != 0)
        return false;
    if ((old.st_uid != copy.st_uid || old.st_gid != copy.st_gid) &&
        ::fchown(target.copy.get(), old.st_uid, old.st_gid) != 0)
        return false;
    return ::fchmod(target.copy.get(), old.st_mode & 07777) == 0;
}

void openForAppending(FileSave::Target& target) {
    target.appending = true;
    openPath(target, O_WRONLY | O_APPEND);
    // A file that does not exist yet is made whole on commit, like a new one.
    if (!target.file && !makeCopy(target))
        fail(target.path, "create", errno);
}

void openForReplacing(FileSave::Target& target) {
    openPath(target, O_RDWR);
    struct stat old {};
    if (target.file && ::fstat(target.file.get(), &old) != 0)
        fail(target.path, "open", errno);
    // Every name of a file with other hard links sees the new record only when it is rewritten in place.
    if (target.file && old.st_nlink > 1)
        return;
    if (makeCopy(target)) {
        if (target.file && !copyTakesOver(target))
            dropCopy(target);
        return;
    }
    // A folder that takes no new files still lets an existing file be rewritten in place.
    if (!target.file)
        fail(target.path, "create", errno);
}

// Links the unnamed copy under its hidden name.
bool nameCopy(FileSave::Target& target) {
    if (target.copyNamed)
        return true;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(qlonglong(target.copy.get()));
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::linkat(AT_FDCWD, self.constData(), target.folder.get(), target.copyName.constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            target.copyNamed = true;
            return true;
        }
        if (errno != EEXIST)
            return false;
        removeLeftCopy(target.folder.get(), target.copyName);
    }
    return false;
}

// The new name is on the disk only once its folder is; a file system that cannot sync a folder, or a
// folder that may not be read, keeps its entries as the system keeps them.
bool syncFolder(FileSave::Target& target) {
    return !target.folderReadable || syncFile(target.folder.get()) || errno == EINVAL;
}

// Puts a complete copy where no file is. False, nothing changed, where another program created the file
// meanwhile.
bool placeNewFile(FileSave::Target& target) {
    const int folder = target.folder.get();
    const char* const name = target.name.constData();
    if (target.copyNamed) {
        if (::renameat2(folder, target.copyName.constData(), folder, name, RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST)
                return false;
            if (errno != EINVAL || ::renameat(folder, target.copyName.constData(), folder, name) != 0)
                fail(target.path, "create", errno);
        }
        target.copyNamed = false;
    } else {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(qlonglong(target.copy.get()));
        if (::linkat(AT_FDCWD, self.constData(), folder, name, AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                return false;
            fail(target.path, "create", errno);
        }
    }
    if (!syncFolder(target)) {
        const int error = errno;
        struct stat named {};
        struct stat copy {};
        if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            ::fstat(target.copy.get(), &copy) == 0 && sameFile(named, copy))
            ::unlinkat(folder, name, 0);
        fail(target.path, "sync the folder of", error);
    }
    return true;
}

// Puts a complete copy in the old file's place. Exchanged, the old file keeps the hidden name until the
// folder is on the disk, so that a folder that cannot be synced gets the old file back.
void placeOverOldFile(FileSave::Target& target) {
    const int folder = target.folder.get();
    const char* const name = target.name.constData();
    const char* const copyName = target.copyName.constData();
    // An instance appending to the old file finishes first; one that comes later finds the new file.
    ExclusiveLock lock(target.file.get());
    if (!lock.take())
        fail(target.path, "lock", errno);
    if (!nameCopy(target))
        fail(target.path, "replace", errno);
    bool exchanged = ::renameat2(folder, copyName, folder, name, RENAME_EXCHANGE) == 0;
    if (!exchanged) {
        if (errno != EINVAL || ::renameat(folder, copyName, folder, name) != 0)
            fail(target.path, "replace", errno);
        target.copyNamed = false;
    }
    if (!syncFolder(target)) {
        const int error = errno;
        if (exchanged && ::renameat2(folder, copyName, folder, name, RENAME_EXCHANGE) != 0)
            target.copyNamed = false;
        fail(target.path, "sync the folder of", error);
    }
    // The old file under the hidden name goes; should that fail, the destructor tries once more.
    if (exchanged && ::unlinkat(folder, copyName, 0) == 0)
        target.copyNamed = false;
}

void append(FileSave::Target& target, const QByteArray& pending) {
    for (int attempt = 0;; ++attempt) {
        const int fd = target.file.get();
        ExclusiveLock lock(fd);
        if (!lock.take())
            fail(target.path, "lock", errno);
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) != 0)
            fail(target.path, "write", errno);
        // A record written into a file that was removed since it was opened would be lost unseen.
        if (::stat(target.path.constData(), &named) != 0)
            fail(target.path, "write", errno);
        if (!sameFile(named, opened)) {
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
        if (!writeAll(fd, pending.constData(), pending.size()) || !syncFile(fd)) {
            const int error = errno;
            // Only this writer's own bytes go; what others wrote before it stays.
            if (::ftruncate(fd, opened.st_size) == 0)
                syncFile(fd);
            fail(target.path, "write", error);
        }
        break;
    }
    // The record is on the disk: a failing close cannot take it back, and saying otherwise would make the
    // user save it twice.
    target.file.close();
}

void replaceWithCopy(FileSave::Target& target, const QByteArray& pending) {
    if (!writeAll(target.copy.get(), pending.constData(), pending.size()) || !syncFile(target.copy.get()))
        fail(target.path, "write", errno);
    if (target.file) {
        placeOverOldFile(target);
    } else if (!placeNewFile(target)) {
        // Another instance created the file since it was looked for.
        if (!target.appending)
            fail(target.path, "create", EEXIST);
        target.file = openPlainFile(target.path, O_WRONLY | O_APPEND);
        if (!target.file)
            fail(target.path, "open", errno);
        append(target, pending);
    }
}

void replaceInPlace(FileSave::Target& target, const QByteArray& pending) {
    const int fd = target.file.get();
    ExclusiveLock lock(fd);
    if (!lock.take())
        fail(target.path, "lock", errno);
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

    // Only the bytes the new content covers are kept to put back: a record is small, the file may not be.
    const qint64 covered = std::min(oldSize, newSize);
    QByteArray old(covered, Qt::Uninitialized);
    if (!readAll(fd, old.data(), covered, 0))
        fail(target.path, "read", errno);
    const QList<Hole> holes = holesBefore(fd, covered, oldSize);
    // Blocks taken for a hole or past the old end go back to the file system. An undo that fails too
    // leaves the first failure as the one to report.
    const auto giveBack = [&] {
        for (const Hole& hole : holes)
            ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, hole.start, hole.end - hole.start);
        std::ignore = ::ftruncate(fd, oldSize);
        syncFile(fd);
    };

    // Room for the new bytes comes first, so that no write below runs out of disk; the file keeps its
    // length until they are written.
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, newSize) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
        const int error = errno;
        giveBack();
        fail(target.path, "make room in", error);
    }
    // The new bytes are on the disk before the file is cut to their length.
    if (!writeAll(fd, pending.constData(), newSize, 0) || !syncFile(fd) ||
        (newSize < oldSize && ::ftruncate(fd, newSize) != 0)) {
        const int error = errno;
        writeAll(fd, old.constData(), covered, 0);
        giveBack();
        fail(target.path, "write", error);
    }
    // Past the cut the old tail is gone, and a failing sync cannot bring it back: the cut is the file's
    // length alone, which a second sync writes again.
    if (newSize < oldSize && !syncFile(fd) && !syncFile(fd))
        fail(target.path, "write", errno);
    lock.release();
    // The record is on the disk; a failing close cannot take it back.
    target.file.close();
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
    if (target->appending && target->file)
        append(*target, bytes);
    else if (target->copy)
        replaceWithCopy(*target, bytes);
    else
        replaceInPlace(*target, bytes);
}

} // namespace toolkit::platform
