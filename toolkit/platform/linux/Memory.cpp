#include "toolkit/platform/Memory.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <algorithm>
#include <limits>
#include <utility>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace toolkit::platform {
namespace {

qint64 kibibytesIn(const QByteArray& meminfo, const char* field) {
    const qsizetype at = meminfo.indexOf(field);
    if (at < 0)
        return -1;
    bool ok = false;
    const qint64 value = meminfo.mid(at + qstrlen(field)).trimmed().split(' ').value(0).toLongLong(&ok);
    return ok ? value : -1;
}

// glibc gives each thread that allocates an arena of its own, and malloc_trim gives back only the main
// arena's free top: what the reading thread allocated for a text's index would stay resident after the
// viewer closed. The program allocates on two threads at most, which one arena serves as well. Set before
// main, so before any thread has taken an arena.
const int oneArena = mallopt(M_ARENA_MAX, 1);

} // namespace

// Linux grants more than it has and ends the program when that is used, so the answer is what it has.
qint64 allocatableMemory() {
    qint64 left = std::numeric_limits<qint64>::max();
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        const QByteArray text = meminfo.readAll();
        const qint64 available = kibibytesIn(text, "MemAvailable:");
        const qint64 swap = kibibytesIn(text, "SwapFree:");
        if (available >= 0)
            left = (available + std::max<qint64>(0, swap)) * 1024;
    }
    QFile statm(QStringLiteral("/proc/self/statm"));
    const QList<QByteArray> pages =
        statm.open(QIODevice::ReadOnly) ? statm.readAll().split(' ') : QList<QByteArray>();
    const qint64 pageSize = sysconf(_SC_PAGESIZE);
    for (const auto& [resource, usedField] : {std::pair(RLIMIT_AS, 0), std::pair(RLIMIT_DATA, 5)}) {
        rlimit limit {};
        if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
            continue;
        const qint64 used = pages.value(usedField).toLongLong() * pageSize;
        left = std::min(left, std::max<qint64>(0, qint64(limit.rlim_cur) - used));
    }
    return left;
}

// glibc keeps freed memory for the process's next allocations; a viewer that showed a large file would
// hold on to hundreds of MiB it no longer needs.
void giveBackFreedMemory() { malloc_trim(0); }

void givePagesBack(char* data, qint64 size) {
    constexpr qint64 step = qint64(8) << 20;
    const qint64 page = sysconf(_SC_PAGESIZE);
    const auto first =
        (reinterpret_cast<quintptr>(data) + quintptr(page) - 1) / quintptr(page) * quintptr(page);
    const auto end = (reinterpret_cast<quintptr>(data) + quintptr(size)) / quintptr(page) * quintptr(page);
    for (quintptr at = first; at < end; at += quintptr(step))
        madvise(reinterpret_cast<void*>(at), std::min<quintptr>(quintptr(step), end - at), MADV_DONTNEED);
}

bool idleThreadsKeepTheirStacks() { return false; }

} // namespace toolkit::platform
