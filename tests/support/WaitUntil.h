// Polling a condition the test cannot wait on directly.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace kelvotest {

// Polls (real time) until the predicate holds; false on time-out.
inline bool WaitUntil(const std::function<bool()>& fnDone, int iTimeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (!fnDone()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace kelvotest
