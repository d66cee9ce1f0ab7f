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
// How much a file of no known size is read at a time at first; each step doubles it.
constexpr qint64 firstChunk = qint64(64) << 10;

[[noreturn]] void fail(const QString& path, const char* what) {
    throw IOException(("UserFile: " + path + ": " + what).toStdString());
}

} // namespace

UserFile::UserFile(const QString& path) : path_(path) {
    if (path.isEmpty())
        throw ArgumentException("UserFile: the path is empty");
    platform::Descriptor file = platform::openForReading(path, reportedSize_);
    const qint64 memoryBound = fileBytesFitting(platform::allocatableMemory());
    if (reportedSize_ > memoryBound)
        fail(path, "is too large for the memory left");
    readBound_ = reportedSize_ > 0 ? memoryBound : std::min(memoryBound, sizeLessFileBound);
    file_ = std::move(file);
}

QByteArray UserFile::readAll() {
    if (!file_)
        throw ObjectDisposedException("UserFile: the file is read or closed");
    // A file that reports its size is read as far as that size, what it held when it was opened: a log
    // that is being written would otherwise be read on as long as it grows.
    qint64 capacity = std::min(reportedSize_ > 0 ? reportedSize_ : firstChunk, readBound_ + 1);
    QByteArray bytes(capacity, Qt::Uninitialized);
    qint64 size = 0;
    for (;;) {
        if (size == capacity && reportedSize_ > 0)
            break;
        if (size == capacity) {
            // The file has no size it knows of.
            if (size > readBound_)
                fail(path_, "is too large for the memory left");
            capacity = std::min(capacity * 2, readBound_ + 1);
            bytes.resize(capacity);
        }
        const qint64 got = platform::readSome(file_, bytes.data() + size, capacity - size);
        if (got == 0)
            break;
        size += got;
    }
    file_.close();
    bytes.resize(size);
    if (reportedSize_ == 0)
        bytes.squeeze();
    return bytes;
}

bool UserFile::handOver(platform::Descriptor& file, qint64& size) {
    if (!file_)
        throw ObjectDisposedException("UserFile: the file is read or closed");
    if (reportedSize_ == 0)
        return false;
    file = std::move(file_);
    size = reportedSize_;
    return true;
}

} // namespace toolkit
