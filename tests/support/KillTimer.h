// When a crash test kills its child: a random delay in a window that follows how long the child takes to
// finish its first write in this build, on this machine, at this moment. A round whose child finished no
// write widens the window; a round whose child finished one narrows it. About half the kills then land
// before the first write returned and half after it, on a quick plain build as on a loaded sanitizer
// build, so the counts a test asks for do not hang on the machine's load.
#pragma once

#include <algorithm>
#include <chrono>
#include <random>

namespace kelvotest {

class KillTimer {
public:
    explicit KillTimer(std::chrono::microseconds first = std::chrono::microseconds(15000))
        : m_dWindowUs(static_cast<double>(std::max<int64_t>(first.count(), kMinUs))),
          m_rng(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

    // The delay before the next kill.
    std::chrono::microseconds Next() {
        std::uniform_real_distribution<double> delay(0.0, m_dWindowUs);
        return std::chrono::microseconds(static_cast<int64_t>(delay(m_rng)));
    }

    // What the last kill found: whether the child had finished at least one write by then.
    void Landed(bool bFinishedOne) {
        m_dWindowUs = bFinishedOne ? std::max(m_dWindowUs / kStep, static_cast<double>(kMinUs))
                                   : std::min(m_dWindowUs * kStep, static_cast<double>(kMaxUs));
    }

    std::chrono::microseconds Window() const {
        return std::chrono::microseconds(static_cast<int64_t>(m_dWindowUs));
    }

private:
    static constexpr int64_t kMinUs = 1000;
    static constexpr int64_t kMaxUs = 5000000;
    static constexpr double kStep = 1.15;
    double m_dWindowUs;
    std::mt19937 m_rng;
};

}  // namespace kelvotest
