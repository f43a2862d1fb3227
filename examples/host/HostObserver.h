// The host's observer: prints one line per response and notification, and lets the scenario wait for
// the response of each request it posted. Called on the library's bus thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "IKelvoLogicObserver.h"
#include "KelvoLogicEvent.h"

class HostObserver : public KelvoLogic::IKelvoLogicObserver {
public:
    explicit HostObserver(std::string strModule) : m_strModule(std::move(strModule)) {}

    void OnResponse(KelvoLogic::KelvoLogicEvent* pEvent) override {
        Print("response", pEvent);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_setAnswered.insert(pEvent->m_uSequence);
        m_cv.notify_all();
    }
    void OnNotify(KelvoLogic::KelvoLogicEvent* pEvent) override { Print("notify", pEvent); }

    // Waits for the response to a posted request; false on time-out or for a request that was not posted.
    bool WaitResponse(int iSequence, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        if (iSequence < 0) return false;
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, timeout,
                             [&] { return m_setAnswered.count(static_cast<uint32_t>(iSequence)) != 0; });
    }

private:
    void Print(const char* pszWhat, const KelvoLogic::KelvoLogicEvent* pEvent) {
        std::printf("[%s] %s code=%d stage=%d seq=%u result=%d\n", m_strModule.c_str(), pszWhat,
                    pEvent->m_iCode, pEvent->m_iStage, pEvent->m_uSequence, pEvent->m_iResult);
        std::fflush(stdout);
    }

    std::string m_strModule;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::set<uint32_t> m_setAnswered;
};
