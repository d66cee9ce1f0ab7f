#pragma once

#include "toolkit/platform/Files.h"

#include <QString>

#include <string>

#include <windows.h>

namespace toolkit::platform {

// The path as Windows' wide-character calls take it: full, with backslashes, in the \\?\ form that lifts
// the 260-character limit. Empty for a path that names no file on a disk: the \\.\ device namespace (a
// pipe, a console, a drive), a UNC path to a pipe or a mailslot, a name the system resolves to a device
// (CON, and on older systems NUL.txt and the like, in any folder), or a stream of a file (a colon in the
// last part).
std::wstring diskPath(const QString& path);

// Opens a file on a disk, or not at all: a folder is refused before it is opened, and anything the open
// turns out to reach that is not a file on a disk is closed again. Never waits. Returns the handle, or
// none with the reason in GetLastError (ERROR_DIRECTORY for a folder, ERROR_BAD_FILE_TYPE
// for anything else that is no file on a disk). Others may read, write and rename the file meanwhile.
Descriptor openDiskFile(const std::wstring& path, DWORD access, DWORD disposition);

inline HANDLE handleOf(const Descriptor& file) { return reinterpret_cast<HANDLE>(file.get()); }

// The system's words for an error, as the user's Windows speaks them.
QString errorText(DWORD error);

} // namespace toolkit::platform
