#include "toolkit/platform/Saving.h"

#include "toolkit/platform/linux/PlainFile.h"

#include <QFile>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

// Linux's side of saving: each primitive is one system call or a short loop of them; what they are for,
// and the order they go in, is the save's own (toolkit/io/FileSave.cpp).

namespace toolkit::platform {
namespace {

// The save's note on a file is an extended attribute of this name, and every one under its prefix is the
// save's own (an earlier one noted extensions alone), never carried over.
const QByteArray notePrefix = "user.mensurio.";
const char* const saveNote = "user.mensurio.save";

struct Meaning {
    int error;
    Failure failure;
};

const Meaning meanings[] = {
    {ENOENT, Failure::NotFound},        {EEXIST, Failure::Exists},      {EISDIR, Failure::NotPlainFile},
    {ENODEV, Failure::NotPlainFile},    {ENXIO, Failure::NotPlainFile}, {EACCES, Failure::NoPermission},
    {EPERM, Failure::NoPermission},     {EROFS, Failure::NoPermission}, {ENOSPC, Failure::NoRoom},
    {EDQUOT, Failure::NoRoom},          {EFBIG, Failure::NoRoom},       {EIO, Failure::Io},
    {EINTR, Failure::Interrupted},      {ENOLCK, Failure::NoLocks},     {EWOULDBLOCK, Failure::HeldByAnother},
    {EOPNOTSUPP, Failure::Unsupported}, {ENOSYS, Failure::Unsupported},
};

Failure failureOf(int error) {
    for (const Meaning& meaning : meanings)
        if (meaning.error == error)
            return meaning.failure;
    return error == 0 ? Failure::None : Failure::Other;
}

Status ok() { return {}; }
Status lastError() { return {failureOf(errno), errno}; }
Status checked(long result) { return result < 0 ? lastError() : ok(); }
// The calls that made the system fail with the answer a plain file system gives for "cannot".
Status unsupportedUnless(long result, std::initializer_list<int> unsupported) {
    if (result >= 0)
        return ok();
    for (const int error : unsupported)
        if (errno == error)
            return {Failure::Unsupported, errno};
    return lastError();
}

int fdOf(const Descriptor& file) { return int(file.get()); }

// Repeats a call that moves some of size bytes, from where the last one stopped, until all have moved; a
// call that moves none fails with atEnd, and one that a signal interrupted is made again.
template <typename Call>
Status moveAll(qint64 size, Status atEnd, Call call) {
    for (qint64 done = 0; done < size;) {
        const ssize_t moved = call(done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            return moved == 0 ? atEnd : lastError();
        done += moved;
    }
    return ok();
}

QByteArray nameBytes(const QString& name) { return QFile::encodeName(name); }

Status factsFrom(int result, const struct stat& status, FileFacts& facts) {
    if (result != 0)
        return lastError();
    facts.id =
        QByteArray::number(qulonglong(status.st_dev)) + ':' + QByteArray::number(qulonglong(status.st_ino));
    facts.size = status.st_size;
    facts.links = qint64(status.st_nlink);
    facts.owner = status.st_uid;
    facts.group = status.st_gid;
    facts.permissions = status.st_mode & 07777;
    return ok();
}

QByteArray procPathOf(const Descriptor& file) { return "/proc/self/fd/" + QByteArray::number(fdOf(file)); }

// The names of a file's extended attributes, none where its file system keeps none; false where they
// cannot be read.
bool attributeNames(int fd, QList<QByteArray>& names) {
    // One call where the names fit a small list, as a file's few usually do.
    QByteArray list(1024, '\0');
    ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got < 0 && errno == ERANGE) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return false;
        list.resize(size);
        got = ::flistxattr(fd, list.data(), list.size());
    }
    if (got < 0)
        return errno == EOPNOTSUPP;
    list.truncate(got);
    names = list.split('\0');
    names.removeAll(QByteArray());
    return true;
}

// One call where the value fits a small buffer, as the save's own notes do.
bool attribute(int fd, const char* name, QByteArray& value) {
    value.resize(256);
    ssize_t got = ::fgetxattr(fd, name, value.data(), value.size());
    if (got < 0 && errno == ERANGE) {
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0)
            return false;
        value.resize(size);
        got = ::fgetxattr(fd, name, value.data(), value.size());
    }
    value.truncate(std::max<ssize_t>(got, 0));
    return got >= 0;
}

class LinuxFiles final : public FilePrimitives {
public:
    Status open(const QString& path, Opening how, Descriptor& file, FileFacts& facts) override {
        if (how == Opening::ThroughLink) {
            struct stat status {};
            if (::lstat(nameBytes(path).constData(), &status) != 0 || !S_ISLNK(status.st_mode))
                return {Failure::NotFound, ENOENT};
        }
        // Through a link the kernel follows it itself, so its rules for links in shared folders hold.
        const int flags = how == Opening::ReadWrite    ? O_RDWR
                          : how == Opening::WriteOnly  ? O_WRONLY
                          : how == Opening::AppendOnly ? O_WRONLY | O_APPEND
                                                       : O_RDWR | O_CREAT;
        struct stat status {};
        file = openPlainFile(nameBytes(path), flags, &status);
        return file ? factsFrom(0, status, facts) : lastError();
    }

    Status pathOf(const Descriptor& file, QString& path) override {
        QByteArray target(PATH_MAX, '\0');
        const ssize_t size = ::readlink(procPathOf(file).constData(), target.data(), target.size());
        if (size < 0 || size == target.size())
            return size < 0 ? lastError() : Status {Failure::Other, ENAMETOOLONG};
        path = QFile::decodeName(target.left(size));
        return ok();
    }

    Status openFolder(const QString& path, Folder& folder) override {
        folder.path = path;
        folder.handle.adopt(::open(nameBytes(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        folder.syncable = bool(folder.handle);
        // A folder that may be searched but not read still takes names; only its entries cannot be synced.
        if (!folder.handle && errno == EACCES)
            folder.handle.adopt(::open(nameBytes(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        return folder.handle ? ok() : lastError();
    }

    // A file system in user space may take the exchange of two names badly: Debian 13's exfat-fuse ends its
    // mount on it, and every later call there fails. The plain rename serves there. Unnamed files are
    // tried, and a file system without them says so then.
    Abilities abilities(const Folder& folder) override {
        struct statfs system {};
        if (::fstatfs(fdOf(folder.handle), &system) != 0)
            return {true, true, false, {NAME_MAX, false}};
        const bool utf16 = system.f_type == MSDOS_SUPER_MAGIC || system.f_type == EXFAT_SUPER_MAGIC;
        const int longest = utf16 ? 255 : system.f_namelen > 0 ? int(system.f_namelen) : NAME_MAX;
        return {true, system.f_type != FUSE_SUPER_MAGIC, false, {longest, utf16}};
    }

    QStringList namesIn(const Folder& folder, const QString& prefix) override {
        QStringList names;
        const int fd = ::openat(fdOf(folder.handle), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const std::unique_ptr<DIR, int (*)(DIR*)> entries(fd < 0 ? nullptr : ::fdopendir(fd), ::closedir);
        if (fd >= 0 && !entries)
            ::close(fd);
        while (entries) {
            const dirent* entry = ::readdir(entries.get());
            if (!entry)
                break;
            if (const QString name = QFile::decodeName(entry->d_name); name.startsWith(prefix))
                names << name;
        }
        return names;
    }

    Status makeCopy(const Folder& folder, const QString& name, Descriptor& copy) override {
        if (name.isEmpty()) {
            copy.adopt(::openat(fdOf(folder.handle), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
            return unsupportedUnless(copy ? 0 : -1, {EOPNOTSUPP, EISDIR, EINVAL});
        }
        copy.adopt(::openat(fdOf(folder.handle), nameBytes(name).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
        return copy ? ok() : lastError();
    }

    // Another user's file is looked at, never opened.
    Status openLeftCopy(const Folder& folder, const QString& name, Descriptor& copy) override {
        const auto ours = [](const struct stat& status) {
            return S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
        };
        struct stat named {};
        if (::fstatat(fdOf(folder.handle), nameBytes(name).constData(), &named, AT_SYMLINK_NOFOLLOW) != 0)
            return lastError();
        if (!ours(named))
            return {Failure::NoPermission, EPERM};
        copy.adopt(::openat(fdOf(folder.handle), nameBytes(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        if (!copy)
            return lastError();
        if (::fstat(fdOf(copy), &opened) != 0 || !ours(opened))
            copy.close();
        return copy ? ok() : Status {Failure::NoPermission, EPERM};
    }

    Status carryAccess(const Descriptor& old, const FileFacts& was, const Descriptor& copy) override {
        struct stat is {};
        if (::fstat(fdOf(copy), &is) != 0)
            return lastError();
        if ((was.owner != is.st_uid || was.group != is.st_gid) &&
            ::fchown(fdOf(copy), was.owner, was.group) != 0)
            return lastError();
        // The ACL is an extended attribute too; one the folder's default gave the copy goes if the old
        // file has none.
        QList<QByteArray> oldNames;
        QList<QByteArray> copyNames;
        if (!attributeNames(fdOf(old), oldNames) || !attributeNames(fdOf(copy), copyNames))
            return {Failure::NoPermission, errno};
        for (const QByteArray& name : copyNames)
            if (!oldNames.contains(name) && !name.startsWith(notePrefix) &&
                ::fremovexattr(fdOf(copy), name.constData()) != 0)
                return lastError();
        for (const QByteArray& name : oldNames) {
            QByteArray value;
            QByteArray copyValue;
            if (name.startsWith(notePrefix))
                continue;
            if (!attribute(fdOf(old), name.constData(), value))
                return {Failure::NoPermission, errno};
            if ((!attribute(fdOf(copy), name.constData(), copyValue) || value != copyValue) &&
                ::fsetxattr(fdOf(copy), name.constData(), value.constData(), value.size(), 0) != 0)
                return lastError();
        }
        int wasFlags = 0;
        int isFlags = 0;
        if (::ioctl(fdOf(old), FS_IOC_GETFLAGS, &wasFlags) == 0 &&
            ::ioctl(fdOf(copy), FS_IOC_GETFLAGS, &isFlags) == 0 && wasFlags != isFlags &&
            ::ioctl(fdOf(copy), FS_IOC_SETFLAGS, &wasFlags) != 0)
            return lastError();
        return checked(::fchmod(fdOf(copy), was.permissions));
    }

    Status lock(const Descriptor& file, bool take) override {
        int result;
        do
            result = ::flock(fdOf(file), take ? LOCK_EX | LOCK_NB : LOCK_UN);
        while (result != 0 && errno == EINTR);
        if (result != 0 && (errno == EOPNOTSUPP || errno == ENOSYS))
            return {Failure::NoLocks, errno};
        return checked(result);
    }

    Status writeAt(const Descriptor& file, qint64 at, const char* data, qint64 size) override {
        return moveAll(size, {Failure::NoRoom, ENOSPC}, [&](qint64 done) {
            return ::pwrite(fdOf(file), data + done, size_t(size - done), at + done);
        });
    }

    Status readAt(const Descriptor& file, qint64 at, char* data, qint64 size) override {
        return moveAll(size, {Failure::Io, EIO}, [&](qint64 done) {
            return ::pread(fdOf(file), data + done, size_t(size - done), at + done);
        });
    }

    Status cut(const Descriptor& file, qint64 size) override {
        return checked(::ftruncate(fdOf(file), size));
    }

    Status allocate(const Descriptor& file, const Range& range, bool take) override {
        // The user's limit on file sizes would stop a write half-way; fallocate does not look at it.
        rlimit limit {};
        if (take && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
            rlim_t(range.end) > limit.rlim_cur)
            return {Failure::NoRoom, EFBIG};
        const int mode = take ? FALLOC_FL_KEEP_SIZE : FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE;
        return unsupportedUnless(::fallocate(fdOf(file), mode, range.start, range.end - range.start),
                                 {EOPNOTSUPP, ENOSYS});
    }

    QList<Range> holes(const Descriptor& file, qint64 end) override {
        QList<Range> found;
        struct stat status {};
        if (::fstat(fdOf(file), &status) != 0)
            return found;
        for (qint64 at = 0; at < end;) {
            const off_t hole = ::lseek(fdOf(file), at, SEEK_HOLE);
            if (hole < 0 || hole >= end)
                break;
            const off_t data = ::lseek(fdOf(file), hole, SEEK_DATA);
            found.append({hole, data < 0 ? status.st_size : data});
            at = found.last().end;
        }
        return found;
    }

    // EINVAL is how a file system says it cannot sync such a thing.
    Status sync(const Descriptor& file) override {
        int result;
        do
            result = ::fsync(fdOf(file));
        while (result != 0 && errno == EINTR);
        return unsupportedUnless(result, {EINVAL});
    }

    Status facts(const Descriptor& file, FileFacts& facts) override {
        struct stat status {};
        return factsFrom(::fstat(fdOf(file), &status), status, facts);
    }

    Status factsOf(const QString& path, FileFacts& facts) override {
        struct stat status {};
        return factsFrom(::stat(nameBytes(path).constData(), &status), status, facts);
    }

    Status factsIn(const Folder& folder, const QString& name, FileFacts& facts) override {
        struct stat status {};
        return factsFrom(
            ::fstatat(fdOf(folder.handle), nameBytes(name).constData(), &status, AT_SYMLINK_NOFOLLOW), status,
            facts);
    }

    Status placeNew(const Folder& folder, const QString& from, const QString& to, Descriptor& copy) override {
        const int fd = fdOf(folder.handle);
        if (from.isEmpty())
            return checked(::linkat(AT_FDCWD, procPathOf(copy).constData(), fd, nameBytes(to).constData(),
                                    AT_SYMLINK_FOLLOW));
        return unsupportedUnless(
            ::renameat2(fd, nameBytes(from).constData(), fd, nameBytes(to).constData(), RENAME_NOREPLACE),
            {EINVAL});
    }

    // A rename replaces in one step, so nothing goes aside; an exchange keeps the old file under from.
    Status replace(const Folder& folder, const QString& from, const QString& to, const QString& kept,
                   Descriptor&) override {
        const int fd = fdOf(folder.handle);
        if (kept != from)
            return checked(::renameat(fd, nameBytes(from).constData(), fd, nameBytes(to).constData()));
        return unsupportedUnless(
            ::renameat2(fd, nameBytes(from).constData(), fd, nameBytes(to).constData(), RENAME_EXCHANGE),
            {EINVAL});
    }

    Status remove(const Folder& folder, const QString& name) override {
        return checked(::unlinkat(fdOf(folder.handle), nameBytes(name).constData(), 0));
    }

    Status readNote(const Descriptor& file, QByteArray& note) override {
        if (attribute(fdOf(file), saveNote, note))
            return ok();
        return errno == ENODATA ? Status {Failure::NotFound, ENODATA}
                                : unsupportedUnless(-1, {EOPNOTSUPP, ENOSYS});
    }

    // A file that only takes appends, or one this user may not note on, is as a file system without notes.
    Status writeNote(const Descriptor& file, const QByteArray& note) override {
        const int result = note.isEmpty()
                               ? ::fremovexattr(fdOf(file), saveNote)
                               : ::fsetxattr(fdOf(file), saveNote, note.constData(), note.size(), 0);
        if (result != 0 && note.isEmpty() && errno == ENODATA)
            return ok();
        return unsupportedUnless(result, {EOPNOTSUPP, ENOSYS, EPERM});
    }
};

} // namespace

QString Status::text() const { return QString::fromLocal8Bit(std::strerror(int(code))); }

FilePrimitives& systemFiles() {
    static LinuxFiles files;
    return files;
}

} // namespace toolkit::platform
