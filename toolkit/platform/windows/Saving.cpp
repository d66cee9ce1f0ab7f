#include "toolkit/platform/Saving.h"

#include "toolkit/platform/windows/DiskFile.h"

#include <QDir>

#include <aclapi.h>
#include <winioctl.h>

#include <algorithm>
#include <memory>
#include <string>

// Windows' side of saving: each primitive is one call of the system's or a short loop of them; what they
// are for, and the order they go in, is the save's own (toolkit/io/FileSave.cpp). Names are given by full
// path, as Windows takes them; a folder is its path.

namespace toolkit::platform {
namespace {

// The whole file, and everything past its end that an append may reach.
constexpr DWORD everyByte = MAXDWORD;
// The stream beside a file's content that holds the save's note.
const wchar_t* const noteStream = L":mensurio.save";

struct Meaning {
    DWORD error;
    Failure failure;
};

const Meaning meanings[] = {
    {ERROR_FILE_NOT_FOUND, Failure::NotFound},
    {ERROR_PATH_NOT_FOUND, Failure::NotFound},
    {ERROR_FILE_EXISTS, Failure::Exists},
    {ERROR_ALREADY_EXISTS, Failure::Exists},
    {ERROR_DIRECTORY, Failure::NotPlainFile},
    {ERROR_BAD_FILE_TYPE, Failure::NotPlainFile},
    {ERROR_ACCESS_DENIED, Failure::NoPermission},
    {ERROR_WRITE_PROTECT, Failure::NoPermission},
    {ERROR_INVALID_OWNER, Failure::NoPermission},
    {ERROR_DISK_FULL, Failure::NoRoom},
    {ERROR_HANDLE_DISK_FULL, Failure::NoRoom},
    {ERROR_LOCK_VIOLATION, Failure::HeldByAnother},
    {ERROR_SHARING_VIOLATION, Failure::InUse},
    {ERROR_USER_MAPPED_FILE, Failure::InUse},
    // ReplaceFileW could not move the old file aside, as another program keeps it open without sharing
    // its removal, or, given a name for it aside, the copy could not follow; both names are as they were.
    {ERROR_UNABLE_TO_REMOVE_REPLACED, Failure::InUse},
    {ERROR_UNABLE_TO_MOVE_REPLACEMENT, Failure::InUse},
    {ERROR_NOT_SUPPORTED, Failure::Unsupported},
    {ERROR_INVALID_FUNCTION, Failure::Unsupported},
    {ERROR_CRC, Failure::Io},
    {ERROR_IO_DEVICE, Failure::Io},
    {ERROR_HANDLE_EOF, Failure::Io},
};

Failure failureOf(DWORD error) {
    for (const Meaning& meaning : meanings)
        if (meaning.error == error)
            return meaning.failure;
    return error == ERROR_SUCCESS ? Failure::None : Failure::Other;
}

Status ok() { return {}; }
Status failed(DWORD error) { return {failureOf(error), long(error)}; }
Status lastError() { return failed(GetLastError()); }
Status checked(BOOL result) { return result ? ok() : lastError(); }

std::wstring entry(const Folder& folder, const QString& name) {
    return diskPath(QDir(folder.path).filePath(name));
}

Descriptor adopt(HANDLE handle) {
    return Descriptor(handle == INVALID_HANDLE_VALUE ? Descriptor::none
                                                     : reinterpret_cast<Descriptor::Handle>(handle));
}

// Looks at a name as it is, a link not followed, without keeping anyone else from anything.
Descriptor openToLook(const std::wstring& path) {
    return adopt(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

Status factsFrom(const Descriptor& file, FileFacts& facts) {
    BY_HANDLE_FILE_INFORMATION information {};
    if (!file || !GetFileInformationByHandle(handleOf(file), &information))
        return lastError();
    // The 128-bit id, since ReFS gives two files the same 64-bit index; older systems have only that.
    FILE_ID_INFO id {};
    if (GetFileInformationByHandleEx(handleOf(file), FileIdInfo, &id, sizeof id))
        facts.id =
            QByteArray::number(qulonglong(id.VolumeSerialNumber)) + ':' +
            QByteArray(reinterpret_cast<const char*>(id.FileId.Identifier), sizeof id.FileId.Identifier)
                .toHex();
    else
        facts.id =
            QByteArray::number(qulonglong(information.dwVolumeSerialNumber)) + ':' +
            QByteArray::number((qulonglong(information.nFileIndexHigh) << 32) | information.nFileIndexLow);
    facts.size = (qint64(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    facts.links = information.nNumberOfLinks;
    return ok();
}

OVERLAPPED at(qint64 offset) {
    OVERLAPPED position {};
    position.Offset = DWORD(offset);
    position.OffsetHigh = DWORD(offset >> 32);
    return position;
}

// At most 1 GiB a call, which a DWORD counts.
DWORD part(qint64 size) { return DWORD(std::min<qint64>(size, 1 << 30)); }

// Repeats a call that moves some of size bytes, from where the last one stopped, until all have moved;
// a call that moves none fails with atEnd.
template <typename Call>
Status moveAll(qint64 size, DWORD atEnd, Call call) {
    for (qint64 done = 0; done < size;) {
        DWORD moved = 0;
        if (!call(done, moved))
            return lastError();
        if (moved == 0)
            return failed(atEnd);
        done += moved;
    }
    return ok();
}

// A file's owner, group and who may do what to it, as GetSecurityInfo gives them.
constexpr SECURITY_INFORMATION securityParts =
    OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
struct Security {
    DWORD error = ERROR_SUCCESS;
    PSID owner = nullptr;
    PSID group = nullptr;
    PACL access = nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    std::unique_ptr<void, HLOCAL (*)(HLOCAL)> held {nullptr, LocalFree};
};

Security securityOf(HANDLE file) {
    Security security;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    security.error = GetSecurityInfo(file, SE_FILE_OBJECT, securityParts, &security.owner, &security.group,
                                     &security.access, nullptr, &descriptor);
    if (security.error)
        return security;
    security.held.reset(descriptor);
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &security.control, &revision);
    return security;
}

// The same owner, group and entries in the same order, inherited or not alike.
bool sameAccess(const Security& one, const Security& other) {
    const auto sameSid = [](PSID a, PSID b) {
        return a == b || (a && b && EqualSid(a, b));
    };
    const auto bytesInUse = [](PACL acl) {
        ACL_SIZE_INFORMATION size {};
        return acl && GetAclInformation(acl, &size, sizeof size, AclSizeInformation) ? size.AclBytesInUse
                                                                                     : DWORD(0);
    };
    const DWORD length = bytesInUse(one.access);
    return sameSid(one.owner, other.owner) && sameSid(one.group, other.group) &&
           (one.control & SE_DACL_PROTECTED) == (other.control & SE_DACL_PROTECTED) &&
           (one.access == nullptr) == (other.access == nullptr) && length == bytesInUse(other.access) &&
           (length == 0 || std::equal(reinterpret_cast<const char*>(one.access),
                                      reinterpret_cast<const char*>(one.access) + length,
                                      reinterpret_cast<const char*>(other.access)));
}

// Whether this process's user, or the owner it gives the files it makes, owns the file.
bool ownedByThisUser(HANDLE file) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR security = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &security) != ERROR_SUCCESS)
        return false;
    const std::unique_ptr<void, HLOCAL (*)(HLOCAL)> freed(security, LocalFree);
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    const Descriptor tokenHandle(reinterpret_cast<Descriptor::Handle>(token));
    alignas(TOKEN_USER) char user[256];
    alignas(TOKEN_OWNER) char defaultOwner[256];
    DWORD size = 0;
    return (GetTokenInformation(token, TokenUser, user, sizeof user, &size) &&
            EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user)->User.Sid)) ||
           (GetTokenInformation(token, TokenOwner, defaultOwner, sizeof defaultOwner, &size) &&
            EqualSid(owner, reinterpret_cast<TOKEN_OWNER*>(defaultOwner)->Owner));
}

class WindowsFiles final : public FilePrimitives {
public:
    // A handle with the right to append alone writes at the end whatever the offset, as O_APPEND does.
    Status open(const QString& path, Opening how, Descriptor& file, FileFacts& facts) override {
        const std::wstring name = diskPath(path);
        const DWORD attributes =
            how == Opening::ThroughLink || how == Opening::AppendOnly ? GetFileAttributesW(name.c_str()) : 0;
        if (how == Opening::ThroughLink &&
            (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)))
            return failed(ERROR_FILE_NOT_FOUND);
        // A read-only file takes no appends either, which Wine would let such a handle make.
        if (how == Opening::AppendOnly && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_READONLY))
            return failed(ERROR_ACCESS_DENIED);
        const DWORD access = how == Opening::WriteOnly ? GENERIC_WRITE
                             : how == Opening::AppendOnly
                                 ? FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE
                                 : GENERIC_READ | GENERIC_WRITE;
        file = openDiskFile(name, access, how == Opening::ThroughLink ? OPEN_ALWAYS : OPEN_EXISTING);
        return file ? factsFrom(file, facts) : lastError();
    }

    Status pathOf(const Descriptor& file, QString& path) override {
        std::wstring found(MAX_PATH, L'\0');
        for (;;) {
            const DWORD length = GetFinalPathNameByHandleW(handleOf(file), found.data(), DWORD(found.size()),
                                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
            if (length == 0)
                return lastError();
            const bool fits = length < found.size();
            found.resize(length);
            if (fits)
                break;
        }
        path = QString::fromStdWString(found);
        if (path.startsWith(R"(\\?\UNC\)"))
            path = R"(\\)" + path.mid(8);
        else if (path.startsWith(R"(\\?\)"))
            path = path.mid(4);
        path = QDir::fromNativeSeparators(path);
        return ok();
    }

    Status openFolder(const QString& path, Folder& folder) override {
        folder.path = path;
        folder.syncable = false;
        const DWORD attributes = GetFileAttributesW(diskPath(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return lastError();
        return attributes & FILE_ATTRIBUTE_DIRECTORY ? ok() : failed(ERROR_DIRECTORY);
    }

    Abilities abilities(const Folder&) override { return {false, false, true, {255, true}}; }

    QStringList namesIn(const Folder& folder, const QString& prefix) override {
        QStringList names;
        WIN32_FIND_DATAW found {};
        const HANDLE search = FindFirstFileW((entry(folder, prefix) + L'*').c_str(), &found);
        for (bool more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found))
            names << QString::fromWCharArray(found.cFileName);
        if (search != INVALID_HANDLE_VALUE)
            FindClose(search);
        return names;
    }

    // Windows makes no file without a name, and its abilities say so.
    Status makeCopy(const Folder& folder, const QString& name, Descriptor& copy) override {
        // Shared with nobody, so that no other save takes it for one a killed save left; hidden, since
        // Explorer shows a name that starts with a dot.
        copy = adopt(CreateFileW(entry(folder, name).c_str(),
                                 GENERIC_READ | GENERIC_WRITE | WRITE_DAC | WRITE_OWNER, 0, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
        return copy ? ok() : lastError();
    }

    Status openLeftCopy(const Folder& folder, const QString& name, Descriptor& copy) override {
        copy = adopt(CreateFileW(entry(folder, name).c_str(), GENERIC_READ | READ_CONTROL,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!copy)
            return lastError();
        BY_HANDLE_FILE_INFORMATION information {};
        if (copy &&
            (GetFileType(handleOf(copy)) != FILE_TYPE_DISK ||
             !GetFileInformationByHandle(handleOf(copy), &information) ||
             (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
             !ownedByThisUser(handleOf(copy))))
            copy.close();
        return copy ? ok() : failed(ERROR_ACCESS_DENIED);
    }

    Status carryAccess(const Descriptor& old, const FileFacts&, const Descriptor& copy) override {
        FILE_BASIC_INFO basic {};
        if (!GetFileInformationByHandleEx(handleOf(old), FileBasicInfo, &basic, sizeof basic))
            return lastError();
        // Read-only would keep the copy from being written; a read-only file is never replaced anyway.
        basic.FileAttributes &= FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        if (basic.FileAttributes == 0)
            basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        basic.LastAccessTime.QuadPart = basic.LastWriteTime.QuadPart = basic.ChangeTime.QuadPart = 0;
        if (!SetFileInformationByHandle(handleOf(copy), FileBasicInfo, &basic, sizeof basic))
            return lastError();
        const Security was = securityOf(handleOf(old));
        if (was.error)
            return failed(was.error);
        // A copy that already has the old file's access is left alone: Wine reads a file's permissions
        // as a descriptor that lets every reader run it too, and writing that back made the copy
        // executable for everyone.
        if (const Security has = securityOf(handleOf(copy)); !has.error && sameAccess(was, has))
            return ok();
        const SECURITY_INFORMATION inherit = was.control & SE_DACL_PROTECTED
                                                 ? PROTECTED_DACL_SECURITY_INFORMATION
                                                 : UNPROTECTED_DACL_SECURITY_INFORMATION;
        return failed(SetSecurityInfo(handleOf(copy), SE_FILE_OBJECT, securityParts | inherit, was.owner,
                                      was.group, was.access, nullptr));
    }

    // Only a lock another handle holds is worth waiting for; a file system without locks (WebDAV, some
    // cloud and FUSE drives) says so in one of three ways, and the save goes on without one there.
    Status lock(const Descriptor& file, bool take) override {
        OVERLAPPED whole {};
        if (!take)
            return checked(UnlockFileEx(handleOf(file), 0, everyByte, everyByte, &whole));
        if (LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, everyByte,
                       everyByte, &whole))
            return ok();
        const DWORD error = GetLastError();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION)
            return {Failure::HeldByAnother, long(error)};
        if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
            error == ERROR_CALL_NOT_IMPLEMENTED)
            return {Failure::NoLocks, long(error)};
        const Status refused = failed(error);
        return refused.failure == Failure::HeldByAnother ? Status {Failure::Other, long(error)} : refused;
    }

    Status writeAt(const Descriptor& file, qint64 offset, const char* data, qint64 size) override {
        return moveAll(size, ERROR_DISK_FULL, [&](qint64 done, DWORD& written) {
            OVERLAPPED position = at(offset + done);
            return WriteFile(handleOf(file), data + done, part(size - done), &written, &position);
        });
    }

    Status readAt(const Descriptor& file, qint64 offset, char* data, qint64 size) override {
        return moveAll(size, ERROR_HANDLE_EOF, [&](qint64 done, DWORD& read) {
            OVERLAPPED position = at(offset + done);
            return ReadFile(handleOf(file), data + done, part(size - done), &read, &position);
        });
    }

    Status cut(const Descriptor& file, qint64 size) override {
        LARGE_INTEGER to {};
        to.QuadPart = size;
        return checked(SetFilePointerEx(handleOf(file), to, nullptr, FILE_BEGIN) &&
                       SetEndOfFile(handleOf(file)));
    }

    // Zeroing a range of a sparse file gives its blocks back.
    Status allocate(const Descriptor& file, const Range& range, bool take) override {
        if (!take) {
            FILE_ZERO_DATA_INFORMATION zero {};
            zero.FileOffset.QuadPart = range.start;
            zero.BeyondFinalZero.QuadPart = range.end;
            DWORD size = 0;
            return checked(DeviceIoControl(handleOf(file), FSCTL_SET_ZERO_DATA, &zero, sizeof zero, nullptr,
                                           0, &size, nullptr));
        }
        const qint64 size = range.end;
        FileFacts now;
        if (const Status looked = facts(file, now); !looked || size <= now.size)
            return looked;
        // An allocation below the file's length would cut it, so only a file that grows reserves.
        FILE_ALLOCATION_INFO allocation {};
        allocation.AllocationSize.QuadPart = size;
        if (SetFileInformationByHandle(handleOf(file), FileAllocationInfo, &allocation, sizeof allocation))
            return ok();
        const Status refused = lastError();
        return refused.failure == Failure::NoRoom ? refused : Status {Failure::Unsupported, refused.code};
    }

    // Only a sparse file has ranges without blocks; Windows lists the ones with blocks.
    QList<Range> holes(const Descriptor& file, qint64 end) override {
        // Zeroing a range of any other file writes zeros over it.
        BY_HANDLE_FILE_INFORMATION information {};
        if (!GetFileInformationByHandle(handleOf(file), &information) ||
            !(information.dwFileAttributes & FILE_ATTRIBUTE_SPARSE_FILE))
            return {};
        QList<Range> found;
        FILE_ALLOCATED_RANGE_BUFFER asked {};
        asked.Length.QuadPart = end;
        qint64 at = 0;
        for (bool more = end > 0; more;) {
            FILE_ALLOCATED_RANGE_BUFFER ranges[64];
            DWORD size = 0;
            more = !DeviceIoControl(handleOf(file), FSCTL_QUERY_ALLOCATED_RANGES, &asked, sizeof asked,
                                    ranges, sizeof ranges, &size, nullptr);
            if (more && GetLastError() != ERROR_MORE_DATA)
                return {};
            const DWORD count = size / sizeof *ranges;
            for (DWORD i = 0; i < count; ++i) {
                const qint64 start = ranges[i].FileOffset.QuadPart;
                if (start > at)
                    found.append({at, std::min(start, end)});
                at = std::max(at, start + ranges[i].Length.QuadPart);
            }
            if (count == 0)
                break;
            asked.FileOffset.QuadPart = at;
            asked.Length.QuadPart = end - at;
            more = more && at < end;
        }
        if (at < end)
            found.append({at, end});
        return found;
    }

    // A folder is never synced: every name moves with MOVEFILE_WRITE_THROUGH, on the disk once the move
    // returns, and the folder says so.
    Status sync(const Descriptor& file) override { return checked(FlushFileBuffers(handleOf(file))); }

    Status facts(const Descriptor& file, FileFacts& facts) override { return factsFrom(file, facts); }

    Status factsOf(const QString& path, FileFacts& facts) override {
        return factsFrom(openDiskFile(diskPath(path), FILE_READ_ATTRIBUTES, OPEN_EXISTING), facts);
    }

    Status factsIn(const Folder& folder, const QString& name, FileFacts& facts) override {
        return factsFrom(openToLook(entry(folder, name)), facts);
    }

    // A file open without sharing cannot be moved, so the copy is closed first. It was synced: a failing
    // close cannot take its bytes back. In its place it is hidden no more. Every copy has a name, as the
    // abilities say.
    Status placeNew(const Folder& folder, const QString& from, const QString& to, Descriptor& copy) override {
        copy.close();
        const std::wstring path = entry(folder, to);
        if (!MoveFileExW(entry(folder, from).c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH))
            return lastError();
        if (const DWORD attributes = GetFileAttributesW(path.c_str());
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN))
            SetFileAttributesW(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_HIDDEN));
        return ok();
    }

    // ReplaceFileW, unlike a move over it, takes the place of a file that is open, as the locked old one is.
    // The copy carries the old file's access already; merging it again is what shares that cannot take a
    // file's permissions refuse. Without a name aside, a copy that cannot follow the old file's removal
    // leaves no file at the name at all (ERROR_UNABLE_TO_MOVE_REPLACEMENT); with one, both names stay as
    // they were, or the old file waits aside (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) for the save to decide.
    Status replace(const Folder& folder, const QString& from, const QString& to, const QString& kept,
                   Descriptor& copy) override {
        copy.close();
        const std::wstring old = entry(folder, to);
        const std::wstring away = entry(folder, kept);
        if (ReplaceFileW(old.c_str(), entry(folder, from).c_str(), away.c_str(),
                         REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
            // Should the removal fail, the next save removes the old file as a copy left behind.
            DeleteFileW(away.c_str());
            return ok();
        }
        return lastError();
    }

    Status remove(const Folder& folder, const QString& name) override {
        return checked(DeleteFileW(entry(folder, name).c_str()));
    }

    Status readNote(const Descriptor& file, QByteArray& note) override {
        std::wstring stream;
        if (const Status named = noteOf(file, stream); !named)
            return named;
        const Descriptor opened = adopt(CreateFileW(stream.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        char text[1024];
        DWORD read = 0;
        if (!opened)
            return failed(ERROR_FILE_NOT_FOUND);
        if (!ReadFile(handleOf(opened), text, sizeof text, &read, nullptr))
            return lastError();
        note = QByteArray(text, int(read));
        return ok();
    }

    Status writeNote(const Descriptor& file, const QByteArray& note) override {
        std::wstring stream;
        if (const Status named = noteOf(file, stream); !named)
            return named;
        if (note.isEmpty())
            return DeleteFileW(stream.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND ? ok() : lastError();
        const Descriptor opened = adopt(CreateFileW(stream.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!opened)
            return {Failure::Unsupported, long(GetLastError())};
        return writeAt(opened, 0, note.constData(), note.size());
    }

private:
    // The note's stream of the file, where its volume keeps named streams; without them the note would be a
    // file of its own beside the records.
    Status noteOf(const Descriptor& file, std::wstring& stream) {
        DWORD features = 0;
        if (!GetVolumeInformationByHandleW(handleOf(file), nullptr, 0, nullptr, nullptr, &features, nullptr,
                                           0) ||
            !(features & FILE_NAMED_STREAMS))
            return failed(ERROR_NOT_SUPPORTED);
        QString path;
        if (const Status found = pathOf(file, path); !found)
            return found;
        stream = diskPath(path) + noteStream;
        return ok();
    }
};

} // namespace

QString Status::text() const { return errorText(DWORD(code)); }

FilePrimitives& systemFiles() {
    static WindowsFiles files;
    return files;
}

} // namespace toolkit::platform
