#include "toolkit/platform/Memory.h"

#include <algorithm>
#include <limits>

#include <malloc.h>
#include <windows.h>

namespace toolkit::platform {

// Windows grants no more than its commit limit, physical memory and page file together, so what is left
// of that is what the program can still use, within what is left of its address space.
qint64 allocatableMemory() {
    MEMORYSTATUSEX status {};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return std::numeric_limits<qint64>::max();
    const DWORDLONG left = std::min(status.ullAvailPageFile, status.ullAvailVirtual);
    return qint64(std::min<DWORDLONG>(left, std::numeric_limits<qint64>::max()));
}

// The C runtime's heap keeps freed blocks for the process's next allocations.
void giveBackFreedMemory() { _heapmin(); }

// Not measured on Windows: the block is left to the heap, which frees it whole.
void givePagesBack(char*, qint64) {}

bool idleThreadsKeepTheirStacks() { return true; }

} // namespace toolkit::platform
