// The host's record of what the library answered: one HostObserver per module prints each response and
// notification as one line (the event's class name and its result in words) and files it in the shared
// HostJournal, where the scenario's steps wait for it. Observers run on the library's bus thread; the
// journal's own mutex guards its maps, and the printing is done under it so lines never interleave.
#pragma once

#include <cxxabi.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <typeinfo>

#include "IKelvoLogicObserver.h"
#include "KelvoLogicEvent.h"

// "0 success", "1 failed", any other value "error N".
inline std::string ResultInWords(int iResult) {
    if (iResult == 0) return "success";
    if (iResult == 1) return "failed";
    return "error " + std::to_string(iResult);
}

// The dynamic class name of the event, without its namespace ("DeviceManagerLoadEvent").
inline std::string EventName(const KelvoLogic::KelvoLogicEvent& event) {
    const char* pszMangled = typeid(event).name();
    int iStatus = 0;
    char* pszDemangled = abi::__cxa_demangle(pszMangled, nullptr, nullptr, &iStatus);
    std::string strName = iStatus == 0 && pszDemangled != nullptr ? pszDemangled : pszMangled;
    std::free(pszDemangled);
    const size_t uColon = strName.rfind("::");
    return uColon == std::string::npos ? strName : strName.substr(uColon + 2);
}

class HostJournal {
public:
    struct Answer {
        std::string strEvent;
        int iResult = 0;
    };

    void Record(const char* pszModule, bool bResponse, const KelvoLogic::KelvoLogicEvent& event) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::string strEvent = EventName(event);
        std::printf("  [%s] %s %s (code %d, seq %u): %s\n", pszModule, bResponse ? "response" : "notify",
                    strEvent.c_str(), event.m_iCode, event.m_uSequence,
                    ResultInWords(event.m_iResult).c_str());
        std::fflush(stdout);
        if (bResponse) {
            m_mapAnswer[event.m_uSequence] = Answer{strEvent, event.m_iResult};
        } else {
            ++m_mapNotifyCount[event.m_iCode];
        }
        m_cv.notify_all();
    }

    // The response to the request of that sequence number; false when none came in time.
    bool WaitAnswer(uint32_t uSequence, std::chrono::milliseconds timeout, Answer& answer) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cv.wait_for(lock, timeout, [&] { return m_mapAnswer.count(uSequence) != 0; })) return false;
        answer = m_mapAnswer[uSequence];
        return true;
    }

    // How many notifications of the code have come, after waiting up to the time-out for iCount of them.
    int WaitNotify(int iCode, int iCount, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, timeout, [&] { return m_mapNotifyCount[iCode] >= iCount; });
        return m_mapNotifyCount[iCode];
    }

    // Prints a line of the host's own under the same lock as the observers' lines.
    void Print(const std::string& strLine) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::printf("%s\n", strLine.c_str());
        std::fflush(stdout);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<uint32_t, Answer> m_mapAnswer;
    std::map<int, int> m_mapNotifyCount;
};

class HostObserver final : public KelvoLogic::IKelvoLogicObserver {
public:
    HostObserver(std::string strModule, HostJournal& journal)
        : m_strModule(std::move(strModule)), m_journal(journal) {}

    void OnResponse(KelvoLogic::KelvoLogicEvent* pEvent) override {
        m_journal.Record(m_strModule.c_str(), true, *pEvent);
    }
    void OnNotify(KelvoLogic::KelvoLogicEvent* pEvent) override {
        m_journal.Record(m_strModule.c_str(), false, *pEvent);
    }

private:
    std::string m_strModule;
    HostJournal& m_journal;
};
