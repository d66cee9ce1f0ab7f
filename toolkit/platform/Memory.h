#pragma once

#include <QtGlobal>

namespace toolkit::platform {

// How many bytes the program can still allocate and use: what the system has free, and what is left
// under the process's limits.
qint64 allocatableMemory();

// Hands memory the program has freed back to the system, where the allocator would keep it for the
// process's next allocations.
void giveBackFreedMemory();

} // namespace toolkit::platform
