#pragma once

#include <QtGlobal>

namespace toolkit::platform {

// How many bytes the program can still allocate and use: what the system has free, and what is left
// under the process's limits.
qint64 allocatableMemory();

// Hands memory the program has freed back to the system, where the allocator would keep it for the
// process's next allocations.
void giveBackFreedMemory();

// Gives the pages of a large block that is about to be freed back to the system a few MiB at a time, so
// that the program's other threads can map memory meanwhile: unmapping hundreds of MiB at once holds up
// every other mapping for tens of milliseconds. The block reads as zeros afterwards.
void givePagesBack(char* data, qint64 size);

// Whether an idle thread keeps the stack it used resident: on Windows about 1 MiB of it, on Linux only the
// few pages it touched.
bool idleThreadsKeepTheirStacks();

} // namespace toolkit::platform
