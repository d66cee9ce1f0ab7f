#pragma once

#include "toolkit/platform/Files.h"

#include <QByteArray>

struct stat;

namespace toolkit::platform {

// Opens a path the user picked as a plain file, or not at all. A FIFO, socket or device is refused
// before it is opened, since opening one may wait for the other end or act on the device (a tape
// rewinds, a watchdog starts); the open itself never waits, and the opened file is looked at once more in
// case the path changed meanwhile. Returns the descriptor, blocking as usual, and fills status when given;
// or none with errno set (EISDIR for a folder, ENODEV for anything else that is no plain file).
Descriptor openPlainFile(const QByteArray& path, int flags, struct stat* status = nullptr);

} // namespace toolkit::platform
