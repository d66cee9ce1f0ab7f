#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

namespace toolkit::platform {

// What one try to take a file's exclusive lock found.
enum class LockTry { Taken, HeldByAnother, Failed };

// Another instance holds a record file's lock only while it writes one record; a holder that keeps it for
// seconds makes a locked file, and the save fails instead of freezing the window. Tries again, after
// pauses growing from 1 to 20 ms, while another holds the lock, for three seconds at most; true once it is
// taken. Each system's saving brings its own try.
template <typename TryOnce>
bool takeWithinThreeSeconds(TryOnce tryOnce) {
    using namespace std::chrono;
    const auto giveUp = steady_clock::now() + seconds(3);
    for (auto pause = milliseconds(1);; pause = std::min(pause * 2, milliseconds(20))) {
        const LockTry found = tryOnce();
        if (found != LockTry::HeldByAnother)
            return found == LockTry::Taken;
        if (steady_clock::now() >= giveUp)
            return false;
        std::this_thread::sleep_for(pause);
    }
}

} // namespace toolkit::platform
