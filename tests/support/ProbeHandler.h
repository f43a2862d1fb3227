// A handler a test puts on the library's bus in place of a module (KelvoLogicImpl::SetHandlerIDForTest):
// it keeps a reference to every message posted to it, on the bus thread, and lets the test thread wait
// for them. Thread-safe.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "KelvoLogicMsg.h"
#include "ozl/DMsgBus.h"

namespace kelvotest {

class ProbeHandler : public ozl::DMsgHandler {
public:
    const char* GetName() const override { return "ProbeHandler"; }

    int HandleMsg(const ozl::DRef<ozl::DMsg>& msg) override {
        auto* pMsg = dynamic_cast<KelvoLogic::KelvoLogicMsg*>(msg.Get());
        if (pMsg == nullptr) return 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_vecMsgs.push_back(ozl::DRef<KelvoLogic::KelvoLogicMsg>(pMsg));
        }
        m_cv.notify_all();
        return 0;
    }

    // Waits until at least n messages whose event matches have come (all when no predicate is given).
    bool WaitFor(size_t n, const std::function<bool(const KelvoLogic::KelvoLogicEvent&)>& pred = nullptr,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [&] { return CountLocked(pred) >= n; });
    }
    size_t Count(const std::function<bool(const KelvoLogic::KelvoLogicEvent&)>& pred = nullptr) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return CountLocked(pred);
    }
    // The messages seen so far, in arrival order; their events stay valid while the copies live.
    std::vector<ozl::DRef<KelvoLogic::KelvoLogicMsg>> Messages() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vecMsgs;
    }

private:
    size_t CountLocked(const std::function<bool(const KelvoLogic::KelvoLogicEvent&)>& pred) const {
        size_t n = 0;
        for (const auto& msg : m_vecMsgs)
            if (msg->m_pEvent != nullptr && (!pred || pred(*msg->m_pEvent))) ++n;
        return n;
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<ozl::DRef<KelvoLogic::KelvoLogicMsg>> m_vecMsgs;
};

}  // namespace kelvotest
