#include "toolkit/io/UserFile.h"

#include "toolkit/base/Exceptions.h"
#include "toolkit/platform/Memory.h"

#include <algorithm>

namespace toolkit {
namespace {

// A reader keeps the bytes it read, and the viewer's line index takes up to a sixth as much again at its
// peak, while it grows (measured for a file of nothing but line ends, one start kept per 64 lines): a
// quarter leaves a margin.
qint64 fileBytesFitting(qint64 memory) { return memory / 5 * 4; }
// A plain file that reports no size is made by the kernel as it is read (/proc, /sys), and some never end:
// /proc/self/pagemap gives 8 bytes for each page of the address space. The largest such text in use, a big
// process's smaps, takes some tens of MiB.
constexpr qint64 sizeLessFileBound = qint64(256) << 20;

} // namespace

UserFile::UserFile(const QString& path) : path_(path) {
    if (path.isEmpty())
        throw ArgumentException("UserFile: the path is empty");
    qint64 reported = 0;
    platform::Descriptor file = platform::openForReading(path, reported);
    const qint64 memoryBound = fileBytesFitting(platform::allocatableMemory());
    if (reported > memoryBound)
        throw IOException(("UserFile: " + path + ": is too large for the memory left").toStdString());
    sized_ = reported > 0;
    room_ = sized_ ? reported : std::min(memoryBound, sizeLessFileBound) + 1;
    file_ = std::move(file);
}

} // namespace toolkit
