// A device deleted through device management while another process holds a module's SQLite file locked,
// and a watch on the log lines that tell what the module kept for later. One test body at a time.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <utility>

#include "LibraryFixture.h"
#include "SqliteLockHolder.h"
#include "WaitUntil.h"
#include "ozl/DPrintLog.h"

namespace kelvotest {

// Counts the log lines that contain a text, for the scope's length.
class LogWatch {
public:
    explicit LogWatch(std::string strText) : m_strText(std::move(strText)) {
        ozl::DPrintLog::instance()->SetSink([this](const ozl::DLogLine& line) {
            if (line.strText.find(m_strText) == std::string::npos) return;
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_uCount;
        });
    }
    ~LogWatch() { ozl::DPrintLog::instance()->SetSink(ozl::DPrintLog::Sink()); }
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;
    size_t Count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_uCount;
    }

private:
    std::string m_strText;
    std::mutex m_mutex;
    size_t m_uCount = 0;
};

// Locks strFile through holder and deletes the device; true once the module logged strKeptText once
// (within iKeptWithinMs of the request: the bus's short wait, not a host's) and device management
// answered. The lock stays held.
inline bool DeleteWhileLocked(LibraryFixture& w, SqliteLockHolder& holder, const std::string& strFile,
                              int64_t i64DeviceID, const std::string& strKeptText, int iKeptWithinMs) {
    LogWatch kept(strKeptText);
    if (!holder.Lock(strFile, 60000)) return false;
    const auto tDelete = std::chrono::steady_clock::now();
    const int iSequence = w.m_pDeviceManager->DelDevice(i64DeviceID);
    if (!WaitUntil([&] { return kept.Count() == 1; })) return false;
    EXPECT_LT(std::chrono::steady_clock::now() - tDelete, std::chrono::milliseconds(iKeptWithinMs));
    return w.m_deviceEvents.WaitFor(1, [&](const SeenEvent& e) {
        return e.iStage == KelvoLogic::EVENT_STAGE_RESPONSE &&
               e.uSequence == static_cast<uint32_t>(iSequence);
    });
}

}  // namespace kelvotest
