#include "toolkit/platform/Files.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/platform/BackOff.h"
#include "toolkit/platform/windows/DiskFile.h"

#include <algorithm>
#include <chrono>

namespace toolkit::platform {
namespace {

// A colon in a file's own name names a stream of another file (records.txt:x), which the user never sees.
bool namesAStream(const QString& path) {
    const QString last = path.section('\\', -1);
    return last.contains(':');
}

std::wstring wide(const QString& text) { return text.toStdWString(); }

} // namespace

bool mayCreateFilesIn(const QString& folder) {
    // A folder opened for adding files only succeeds where its ACL grants that right.
    const std::wstring path = wide(QString(folder).replace('/', '\\'));
    const HANDLE handle =
        CreateFileW(path.c_str(), FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
}

// The handle is forgotten before it is closed, so a second call closes nothing and returns true.
bool Descriptor::close() {
    const Handle handle = std::exchange(handle_, none);
    return handle == none || CloseHandle(reinterpret_cast<HANDLE>(handle));
}

std::wstring diskPath(const QString& path) {
    const QString given = QString(path).replace('/', '\\');
    if (namesAStream(given))
        return {};
    if (given.startsWith(R"(\\?\)")) {
        // Already in the long form: only a drive's or a share's.
        const QString rest = given.mid(4);
        const bool drive = rest.size() >= 3 && rest[0].isLetter() && rest[1] == ':' && rest[2] == '\\';
        return drive || rest.startsWith(R"(UNC\)", Qt::CaseInsensitive) ? wide(given) : std::wstring();
    }
    if (given.startsWith(R"(\\.\)"))
        return {};
    const std::wstring relative = wide(given);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(relative.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (length == 0)
            return {};
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    // The system says which names are devices: it resolves CON, NUL.txt and the like to \\.\ on the
    // versions that keep them in every folder.
    const QString resolved = QString::fromStdWString(full);
    if (resolved.startsWith(R"(\\.\)") || resolved.startsWith(R"(\\?\)"))
        return {};
    if (resolved.startsWith(R"(\\)")) {
        const QString share = resolved.section('\\', 3, 3);
        if (share.compare("pipe", Qt::CaseInsensitive) == 0 ||
            share.compare("mailslot", Qt::CaseInsensitive) == 0)
            return {};
        return LR"(\\?\UNC\)" + full.substr(2);
    }
    if (resolved.size() >= 3 && resolved[1] == ':' && resolved[2] == '\\')
        return LR"(\\?\)" + full;
    return {};
}

Descriptor openDiskFile(const std::wstring& path, DWORD access, DWORD disposition) {
    if (path.empty()) {
        SetLastError(ERROR_BAD_FILE_TYPE);
        return Descriptor();
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_DIRECTORY);
        return Descriptor();
    }
    // Windows opens a read-only file for reading only; Wine run by root would open it for writing too.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        (access & GENERIC_WRITE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return Descriptor();
    }
    const HANDLE handle =
        CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return Descriptor();
    Descriptor file(reinterpret_cast<Descriptor::Handle>(handle));
    // The path may have changed between the look and the open.
    BY_HANDLE_FILE_INFORMATION information {};
    DWORD error = ERROR_SUCCESS;
    if (GetFileType(handle) != FILE_TYPE_DISK)
        error = ERROR_BAD_FILE_TYPE;
    else if (!GetFileInformationByHandle(handle, &information))
        error = GetLastError();
    else if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        error = ERROR_DIRECTORY;
    if (error != ERROR_SUCCESS) {
        file.close();
        SetLastError(error);
    }
    return file;
}

QString errorText(DWORD error) {
    wchar_t* text = nullptr;
    // No arguments are passed, so placeholders in the system's messages must stay unexpanded.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const QString words =
        length ? QString::fromWCharArray(text, length).trimmed() : QString("error %1").arg(error);
    // The system allocated this buffer; after a failure it is still null, which LocalFree accepts.
    LocalFree(text);
    return words;
}

Descriptor openForReading(const QString& path, qint64& size) {
    Descriptor file = openDiskFile(diskPath(path), GENERIC_READ, OPEN_EXISTING);
    LARGE_INTEGER length {};
    if (file && !GetFileSizeEx(handleOf(file), &length))
        file.close();
    if (!file) {
        const DWORD error = GetLastError();
        const QString reason = error == ERROR_DIRECTORY       ? QString("is a folder")
                               : error == ERROR_BAD_FILE_TYPE ? QString("is not a plain file")
                                                              : "cannot open: " + errorText(error);
        throw IOException((path + ": " + reason).toStdString());
    }
    size = length.QuadPart;
    return file;
}

// Windows refuses to read a range another handle has locked, as an extension locks the whole file for
// the milliseconds of one record: the read is tried again for as long as a save waits for a lock.
qint64 readSome(const Descriptor& file, char* data, qint64 size) {
    DWORD got = 0;
    const DWORD error = backOff(
        std::chrono::seconds(3),
        [&] {
            return ReadFile(handleOf(file), data, DWORD(std::min<qint64>(size, 1 << 30)), &got, nullptr)
                       ? DWORD(ERROR_SUCCESS)
                       : GetLastError();
        },
        [](DWORD error) {
            return error == ERROR_LOCK_VIOLATION;
        });
    if (error != ERROR_SUCCESS)
        throw IOException(("cannot read: " + errorText(error)).toStdString());
    return got;
}

qint64 readWithoutWaiting(const Descriptor&, char*, qint64) {
    // Windows reads a file without waiting only through overlapped handles, which the user's files are not
    // opened as: every read may wait, so every read is the reading thread's.
    return -1;
}

} // namespace toolkit::platform
