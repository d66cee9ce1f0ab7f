#include "toolkit/platform/Process.h"

#include <csignal>
#include <thread>

namespace toolkit::platform {

void keepRunningAtFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

// A QThread would make an event loop's descriptor for each thread, which a thread stuck in a read
// would hold for as long as it is stuck.
void runDetached(std::function<void()> work) { std::thread(std::move(work)).detach(); }

} // namespace toolkit::platform
