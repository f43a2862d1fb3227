// A bus handler for fuzz targets: drops every message sent to it, and lets the target wait until the bus
// has handed over everything pushed before a marker. Used on the real bus of the library core; any thread
// may call Settle, the bus thread calls HandleMsg.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "ozl/DMsgBus.h"

namespace kelvofuzz {

// Drops what is sent to it (in place of a module, or beside the real ones), and tells when the marker
// came. The bus hands messages over in order and frees each before the next, so once the marker has come,
// everything posted before it is freed: each input ends with its allocations settled, as libFuzzer's
// leak check expects (and no full leak scan runs after every input that posted something).
class DropHandler : public ozl::DMsgHandler {
public:
    const char* GetName() const override { return "DropHandler"; }
    int HandleMsg(const ozl::DRef<ozl::DMsg>& msg) override {
        if (msg.Get() != m_marker.Get()) return 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_u64Seen;
        }
        m_cv.notify_all();
        return 0;
    }
    // Pushes the marker (kept for the whole run, so the bus never frees it) and waits until it came.
    void Settle(ozl::DMsgBus* pBus) {
        m_marker->SetDstID(GetID());
        uint64_t u64Want;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            u64Want = m_u64Seen + 1;
        }
        pBus->PushMsg(m_marker, 0);
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_u64Seen >= u64Want; })) abort();
    }

private:
    ozl::DRef<ozl::DMsg> m_marker{new ozl::DMsg(0, ozl::NO_HANDLER_ID, ozl::NO_HANDLER_ID)};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    uint64_t m_u64Seen = 0;
};

}  // namespace kelvofuzz
