#include "toolkit/platform/Saving.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/platform/LockWait.h"
#include "toolkit/platform/windows/DiskFile.h"

#include <QRandomGenerator>

#include <algorithm>
#include <string>
#include <utility>

namespace toolkit::platform {
namespace {

[[noreturn]] void fail(const QString& path, const char* what, DWORD error) {
    throw IOException(QString("cannot %1 %2: %3").arg(what, path, errorText(error)).toStdString());
}

// The whole file, and everything past its end that an append may reach.
constexpr DWORD everyByte = MAXDWORD;

// An exclusive lock on every byte of an open file, let go when it ends. Windows' locks bind every
// program, so another program reading the file waits out the few milliseconds a record takes.
class ExclusiveLock {
public:
    explicit ExclusiveLock(HANDLE file) : file_(file) {}
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;
    ~ExclusiveLock() { release(); }

    bool take() {
        held_ = takeWithinThreeSeconds([this] {
            OVERLAPPED whole{};
            if (LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, everyByte,
                           everyByte, &whole))
                return LockTry::Taken;
            return GetLastError() == ERROR_LOCK_VIOLATION ? LockTry::HeldByAnother : LockTry::Failed;
        });
        return held_;
    }

    void release() {
        OVERLAPPED whole{};
        if (std::exchange(held_, false))
            UnlockFileEx(file_, 0, everyByte, everyByte, &whole);
    }

private:
    HANDLE file_;
    bool held_ = false;
};

bool writeAll(HANDLE file, const char* data, qint64 size, qint64 offset) {
    while (size > 0) {
        OVERLAPPED at{};
        at.Offset = DWORD(offset);
        at.OffsetHigh = DWORD(offset >> 32);
        DWORD written = 0;
        if (!WriteFile(file, data, DWORD(std::min<qint64>(size, 1 << 30)), &written, &at))
            return false;
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        data += written;
        size -= written;
        offset += written;
    }
    return true;
}

bool readAll(HANDLE file, char* data, qint64 size, qint64 offset) {
    while (size > 0) {
        OVERLAPPED at{};
        at.Offset = DWORD(offset);
        at.OffsetHigh = DWORD(offset >> 32);
        DWORD read = 0;
        if (!ReadFile(file, data, DWORD(std::min<qint64>(size, 1 << 30)), &read, &at))
            return false;
        if (read == 0) {
            SetLastError(ERROR_HANDLE_EOF);
            return false;
        }
        data += read;
        size -= read;
        offset += read;
    }
    return true;
}

qint64 sizeOf(HANDLE file) {
    LARGE_INTEGER size{};
    return GetFileSizeEx(file, &size) ? size.QuadPart : -1;
}

bool cutTo(HANDLE file, qint64 size) {
    LARGE_INTEGER at{};
    at.QuadPart = size;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// A new file beside the one it will replace, so that putting it in place stays on one volume, with the
// attributes given.
Descriptor makeCopyBeside(const std::wstring& path, DWORD attributes, std::wstring& copyPath) {
    static const wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = path + L'.';
        for (int i = 0; i < 6; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(std::size(letters) - 1))];
        const HANDLE handle =
            CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            copyPath = name;
            return Descriptor(reinterpret_cast<Descriptor::Handle>(handle));
        }
        if (GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    return Descriptor();
}

// The file a symbolic link or junction leads to, in the \\?\ form.
std::wstring finalPath(HANDLE file) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(file, path.data(), DWORD(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
}

} // namespace

struct FileSave::Target {
    bool appending = false;
    QString shownPath;     // as the user gave it, for the messages
    std::wstring path;     // the file that takes the text, a symbolic link followed when replacing
    Descriptor file;       // the file appended to, or the old file to replace
    bool readable = false; // rewriting in place reads back the bytes it overwrites, to put them back
    std::wstring copyPath; // the new file beside the old one that takes its place on commit
    Descriptor copy;

    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target() {
        if (!copyPath.empty()) {
            copy.close();
            DeleteFileW(copyPath.c_str());
        }
    }
};

namespace {

[[noreturn]] void fail(const FileSave::Target& target, const char* what, DWORD error) {
    fail(target.shownPath, what, error);
}

void openForAppending(FileSave::Target& target) {
    target.appending = true;
    target.file = openDiskFile(target.path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (!target.file)
        fail(target, "open", GetLastError());
}

void openForReplacing(FileSave::Target& target) {
    // A read-only file, like one the user may not write, is not replaced.
    Descriptor old = openDiskFile(target.path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    target.readable = bool(old);
    if (!old && GetLastError() == ERROR_ACCESS_DENIED)
        old = openDiskFile(target.path, GENERIC_WRITE, OPEN_EXISTING);
    if (!old && GetLastError() != ERROR_FILE_NOT_FOUND)
        fail(target, "open", GetLastError());
    target.file = std::move(old);
    // The file a symbolic link names is replaced, not the link.
    if (target.file) {
        if (const std::wstring real = finalPath(handleOf(target.file)); !real.empty())
            target.path = real;
    }

    // The replacement keeps the old file's attributes; ReplaceFileW would carry them over on Windows, but
    // Wine's does not.
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    BY_HANDLE_FILE_INFORMATION information{};
    if (target.file && GetFileInformationByHandle(handleOf(target.file), &information))
        attributes =
            information.dwFileAttributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                            FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    target.copy =
        makeCopyBeside(target.path, attributes ? attributes : FILE_ATTRIBUTE_NORMAL, target.copyPath);
    if (target.copy)
        return;
    // A folder that takes no new files still lets an existing file be rewritten in place.
    if (target.file)
        return;
    // No copy fits beside a new file whose name is already as long as a name can be.
    target.file = openDiskFile(target.path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    target.readable = true;
    if (!target.file)
        fail(target, "create", GetLastError());
}

void append(FileSave::Target& target, const QByteArray& pending) {
    for (int attempt = 0;; ++attempt) {
        const HANDLE file = handleOf(target.file);
        ExclusiveLock lock(file);
        if (!lock.take())
            fail(target, "lock", ERROR_LOCK_VIOLATION);
        BY_HANDLE_FILE_INFORMATION opened{};
        if (!GetFileInformationByHandle(file, &opened))
            fail(target, "write", GetLastError());
        // A record written into a file that was removed since it was opened would be lost unseen.
        const Descriptor named = openDiskFile(target.path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
        BY_HANDLE_FILE_INFORMATION found{};
        if (!named || !GetFileInformationByHandle(handleOf(named), &found))
            fail(target, "write", GetLastError());
        if (!sameFile(opened, found)) {
            // Another instance replaced the file meanwhile; the record belongs in the new one.
            if (attempt == 3)
                fail(target, "write", ERROR_FILE_INVALID);
            lock.release();
            target.file = openDiskFile(target.path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
            if (!target.file)
                fail(target, "open", GetLastError());
            continue;
        }
        // Nobody else appends while the lock is held, so this writer's bytes begin at this length.
        const qint64 length = sizeOf(file);
        if (length < 0)
            fail(target, "write", GetLastError());
        if (!writeAll(file, pending.constData(), pending.size(), length) || !FlushFileBuffers(file)) {
            const DWORD error = GetLastError();
            // Only this writer's own bytes go; what others wrote before it stays.
            if (cutTo(file, length))
                FlushFileBuffers(file);
            fail(target, "write", error);
        }
        break;
    }
    if (!target.file.close())
        fail(target, "close", GetLastError());
}

void replaceWithCopy(FileSave::Target& target, const QByteArray& pending) {
    const HANDLE copy = handleOf(target.copy);
    if (!writeAll(copy, pending.constData(), pending.size(), 0) || !FlushFileBuffers(copy))
        fail(target, "write", GetLastError());
    if (!target.copy.close())
        fail(target, "close", GetLastError());
    if (!target.file) {
        if (!MoveFileExW(target.copyPath.c_str(), target.path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            fail(target, "create", GetLastError());
        target.copyPath.clear();
        return;
    }
    {
        // An instance appending to the old file finishes first; one that comes later finds the new file.
        ExclusiveLock lock(handleOf(target.file));
        if (!lock.take())
            fail(target, "lock", ERROR_LOCK_VIOLATION);
        // ReplaceFileW gives the new file the old one's attributes, security and creation time.
        if (!ReplaceFileW(target.path.c_str(), target.copyPath.c_str(), nullptr, 0, nullptr, nullptr)) {
            const DWORD error = GetLastError();
            if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT)
                fail(target, "replace", error);
            // The old file is gone already and the copy holds the only text: it goes in place as it is, or
            // stays where it is.
            if (!MoveFileExW(target.copyPath.c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH)) {
                const DWORD moveError = GetLastError();
                const QString kept = QString::fromStdWString(target.copyPath);
                target.copyPath.clear();
                fail(target.shownPath + " (the text is kept in " + kept + ")", "replace", moveError);
            }
        }
    }
    target.copyPath.clear();
    target.file.close();
}

void replaceInPlace(FileSave::Target& target, const QByteArray& pending) {
    const HANDLE file = handleOf(target.file);
    {
        ExclusiveLock lock(file);
        if (!lock.take())
            fail(target, "lock", ERROR_LOCK_VIOLATION);
        const qint64 oldSize = sizeOf(file);
        const qint64 newSize = pending.size();
        if (oldSize < 0)
            fail(target, "write", GetLastError());
        if (!target.readable)
            fail(target, "rewrite", ERROR_ACCESS_DENIED);
        // Room for the larger of both contents comes first, so that no write below runs out of disk.
        if (newSize > oldSize && !cutTo(file, newSize)) {
            const DWORD error = GetLastError();
            cutTo(file, oldSize);
            fail(target, "make room in", error);
        }
        // The whole old content, not only what the new one covers: a failure after the file was cut short
        // would otherwise leave its tail as zeros.
        QByteArray old(oldSize, Qt::Uninitialized);
        if (!readAll(file, old.data(), old.size(), 0)) {
            const DWORD error = GetLastError();
            cutTo(file, oldSize);
            fail(target, "read", error);
        }
        // The new bytes are on the disk before the file is cut to their length.
        if (!writeAll(file, pending.constData(), newSize, 0) || !FlushFileBuffers(file) ||
            !cutTo(file, newSize) || !FlushFileBuffers(file)) {
            const DWORD error = GetLastError();
            // A disk that fails after its room was reserved gets the old bytes back, as far as it takes them.
            writeAll(file, old.constData(), old.size(), 0);
            cutTo(file, oldSize);
            FlushFileBuffers(file);
            fail(target, "write", error);
        }
    }
    if (!target.file.close())
        fail(target, "close", GetLastError());
}

} // namespace

FileSave::FileSave(const QString& path, Mode mode) : target_(std::make_unique<Target>()) {
    target_->shownPath = path;
    target_->path = diskPath(path);
    if (target_->path.empty())
        fail(path, "open", ERROR_BAD_FILE_TYPE);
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
