#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

namespace toolkit::platform {

// Makes a step again, after pauses that grow from 1 ms to 20 ms, while its result says it may pass (as
// another program's hold on a file passes) and the patience lasts; the last result, whatever it is.
template <typename Step, typename MayPass>
auto backOff(std::chrono::milliseconds patience, Step step, MayPass mayPass) {
    using namespace std::chrono;
    const auto giveUp = steady_clock::now() + patience;
    for (auto pause = milliseconds(1);; pause = std::min(pause * 2, milliseconds(20))) {
        auto result = step();
        if (!mayPass(result) || steady_clock::now() >= giveUp)
            return result;
        std::this_thread::sleep_for(pause);
    }
}

} // namespace toolkit::platform
