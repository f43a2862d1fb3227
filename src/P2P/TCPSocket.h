// The registry client's TCP connection: sends device-list requests and reports each whole HTTP answer,
// parsed into P2PDeviceEntry records, or its absence after a time-out, through one call-back. Owned by
// FarvoyServer (DRef); queries on the caller's thread, hooks on engine and timer threads, under its locks.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HttpAnswerReader.h"
#include "P2PDeviceEntry.h"
#include "ozl/DMutex.h"
#include "ozl/DNetEngine.h"
#include "ozl/DTimer.h"

namespace KelvoLogic {

class TCPSocket : public ozl::DSocketHandler, public ozl::DTimerHandler {
public:
    // (success, user pointer); the result is not used. Runs on the engine's or the timer's thread,
    // under the call-back lock (so it is not running once ClearCallback returns); it must only post.
    using AnswerCallback = int (*)(bool bSuccess, void* pUser);

    static constexpr size_t MAX_ANSWER_BYTES = HttpAnswerReader::MAX_BODY_BYTES;  // an answer body's bound

    TCPSocket();
    ~TCPSocket() override;

    // Starts connecting through the engine; -1 when it cannot start or a previous connection has not
    // finished closing.
    int Connect(ozl::DNetEngine* pEngine, const char* pszAddress, int iPort, int iTimeoutMs);
    // Waits (real time, at most iMaxWaitMs) until a started connect has succeeded or failed; true when
    // the connection is up.
    bool WaitConnectDone(int iMaxWaitMs);
    // Sends the text; each sent request awaits one answer, within the answer time-out.
    int Send(const std::string& strText);
    int Close();
    bool IsConnected() const;
    void SetAnswerTimeout(int iTimeoutMs);

    int GetDeviceList(std::vector<P2PDeviceEntry>& out) const;
    void SetCallback(AnswerCallback pfnCallback, void* pUser);
    void ClearCallback();

    void OnConnect(uint32_t uSocketID) override;
    void OnRecv(const char* pData, int iLen) override;
    void OnClose() override;
    void OnTimer(uint32_t uTimerID) override;

    // One SOAP device-list body into the list: false (and an empty list) for a body that does not parse,
    // lacks the answer's elements or carries a non-zero errorCode.
    static bool ParseDeviceList(const std::string& strBody, std::vector<P2PDeviceEntry>& out);
    // Takes one whole HTTP answer off the front of the buffer: 1 with its decoded body, 0 when more is
    // needed, -1 when the text is not a framed HTTP answer (whatever its status).
    static int TakeAnswer(std::string& strBuffer, std::string& strBody);

private:
    enum class ConnState { Idle, Connecting, Connected, Closing };

    void Report(bool bSuccess);
    void CloseNow();

    mutable ozl::DMutex m_stateMutex;  // the connection fields
    std::condition_variable_any m_stateCv;
    ConnState m_eState = ConnState::Idle;
    ozl::DNetEngine* m_pEngine = nullptr;
    uint32_t m_uSocket = 0;

    mutable ozl::DMutex m_mutex;  // the answer fields
    HttpAnswerReader m_reader;    // the answer being received
    std::vector<P2PDeviceEntry> m_vecDevices;
    int m_iAwaited = 0;
    int m_iAnswerTimeoutMs = 10000;

    ozl::DMutex m_callbackLock;
    AnswerCallback m_pfnCallback = nullptr;
    void* m_pUser = nullptr;

    std::unique_ptr<ozl::DTimerMgr> m_pTimers;
    uint32_t m_uTimerID = 0;
};

}  // namespace KelvoLogic
