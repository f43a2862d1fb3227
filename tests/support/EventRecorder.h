// An observer that records every response and notification it gets (on the bus thread) and lets the
// test thread wait for them. Thread-safe.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "IKelvoLogicObserver.h"
#include "KelvoLogicEvent.h"

namespace kelvotest {

struct SeenEvent {
    int iStage;
    int iCode;
    uint32_t uSequence;
    int iResult;
};

class EventRecorder : public KelvoLogic::IKelvoLogicObserver {
public:
    void OnResponse(KelvoLogic::KelvoLogicEvent* pEvent) override { Record(pEvent); }
    void OnNotify(KelvoLogic::KelvoLogicEvent* pEvent) override { Record(pEvent); }

    // Waits until at least n events matching the predicate have been seen.
    bool WaitFor(size_t n, const std::function<bool(const SeenEvent&)>& pred = nullptr,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [&] { return CountLocked(pred) >= n; });
    }
    size_t Count(const std::function<bool(const SeenEvent&)>& pred = nullptr) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return CountLocked(pred);
    }
    std::vector<SeenEvent> Events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    // Runs inside the call-back before the event is recorded (bus thread, observer mutex held), so a
    // waiter that saw the event knows the hook has finished.
    std::function<void(KelvoLogic::KelvoLogicEvent*)> m_onEvent;

private:
    void Record(KelvoLogic::KelvoLogicEvent* pEvent) {
        if (m_onEvent) m_onEvent(pEvent);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back({pEvent->m_iStage, pEvent->m_iCode, pEvent->m_uSequence, pEvent->m_iResult});
        }
        m_cv.notify_all();
    }
    size_t CountLocked(const std::function<bool(const SeenEvent&)>& pred) const {
        size_t n = 0;
        for (const auto& e : m_events) n += (!pred || pred(e)) ? 1 : 0;
        return n;
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<SeenEvent> m_events;
};

}  // namespace kelvotest
