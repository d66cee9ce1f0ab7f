#pragma once

#include <functional>

namespace toolkit::platform {

// Runs work on a thread of its own that nobody waits for, and that holds nothing of the system's but the
// thread itself. Throws std::system_error where no thread can be had.
void runDetached(std::function<void()> work);

// A file grown to the user's size limit fails the save with a message instead of ending the program.
void keepRunningAtFileSizeLimit();

} // namespace toolkit::platform
