/*
 * Carries device-list requests to the registry and turns the byte stream that comes back into a
 * list and one success or failure report per answer. A caller connects, waits for the connect to
 * finish and then sends; engine hooks drive the connection state and feed the reader, and a timer
 * ends a wait that lasts too long. The connection fields and the answer fields have separate
 * locks. Where both are held, the answer lock is taken first, and the call-back runs with neither
 * held.
 */
#include "TCPSocket.h"

#include <chrono>
#include <cstring>

#include "ozl/ozl.h"

namespace KelvoLogic {

TCPSocket::TCPSocket() : m_pTimers(new ozl::DTimerMgr) { m_uTimerID = m_pTimers->CreateTimer(this); }

// Destroys the timer manager while the locks and fields that OnTimer uses still exist.
TCPSocket::~TCPSocket() { m_pTimers.reset(); }

// The state lock is held until Connecting is set, so an OnConnect on another thread has to wait;
// otherwise it would find Idle and drop the success. A start that fails leaves Closing, which
// refuses further connects until OnClose brings back Idle.
int TCPSocket::Connect(ozl::DNetEngine* pEngine, const char* pszAddress, int iPort, int iTimeoutMs) {
    if (!pEngine || !pszAddress) return -1;
    ozl::DMutexGuard lock(m_stateMutex);
    if (m_eState != ConnState::Idle) return -1;
    uint32_t uSocket = pEngine->CreateSocket(this);
    if (uSocket == 0) return -1;
    m_pEngine = pEngine;
    m_uSocket = uSocket;
    if (pEngine->StartTcpClient(uSocket, pszAddress, iPort, iTimeoutMs) != 0) {
        m_eState = ConnState::Closing;  // its OnClose still comes
        pEngine->CloseSocket(uSocket);
        return -1;
    }
    m_eState = ConnState::Connecting;
    return 0;
}

// The wait releases the state lock, so the hooks can change the state. Idle or Closing ends it at
// once with false; running out of time also gives false but leaves the attempt going.
bool TCPSocket::WaitConnectDone(int iMaxWaitMs) {
    std::unique_lock<ozl::DMutex> lock(m_stateMutex);
    m_stateCv.wait_for(lock, std::chrono::milliseconds(iMaxWaitMs),
                       [this] { return m_eState != ConnState::Connecting; });
    return m_eState == ConnState::Connected;
}

int TCPSocket::Send(const std::string& strText) {
    ozl::DNetEngine* pEngine = nullptr;
    uint32_t uSocket = 0;
    {
        ozl::DMutexGuard lock(m_stateMutex);
        if (m_uSocket == 0 || m_eState != ConnState::Connected) return -1;
        pEngine = m_pEngine;
        uSocket = m_uSocket;
    }
    {
        // Counted before sending: the answer may arrive before Send returns.
        ozl::DMutexGuard guard(m_mutex);
        ++m_iAwaited;
        m_pTimers->StartTimer(m_uTimerID, static_cast<uint32_t>(m_iAnswerTimeoutMs));
    }
    int iRet = pEngine->Send(uSocket, strText.data(), static_cast<int>(strText.size()));
    if (iRet != 0) {
        ozl::DMutexGuard guard(m_mutex);
        // Takes back the count of a request that never left. The count may already be 0 here,
        // because a close or the time-out can clear it during the send. One timer serves all
        // awaited answers: with two outstanding, 2 to 1 leaves it running and 1 to 0 pauses it.
        if (m_iAwaited > 0 && --m_iAwaited == 0) m_pTimers->PauseTimer(m_uTimerID);
    }
    return iRet;
}

// Forgets the awaited answers before closing, so the OnClose that follows a deliberate close
// reports no failure. The socket number outlives its connection, so -1 means that no socket was
// ever created, and closing an idle connection returns 0.
int TCPSocket::Close() {
    {
        ozl::DMutexGuard guard(m_mutex);
        m_iAwaited = 0;
        m_pTimers->PauseTimer(m_uTimerID);
    }
    {
        ozl::DMutexGuard lock(m_stateMutex);
        if (m_uSocket == 0) return -1;
        if (m_eState != ConnState::Idle) {
            m_eState = ConnState::Closing;
            m_pEngine->CloseSocket(m_uSocket);
        }
    }
    m_stateCv.notify_all();  // a connect wait ends now
    return 0;
}

// Leaves the answer fields alone because OnRecv calls it with the answer lock held. Idle and
// Closing are skipped, so a close already under way is not requested again.
void TCPSocket::CloseNow() {
    ozl::DMutexGuard lock(m_stateMutex);
    if (m_uSocket != 0 && m_eState != ConnState::Idle && m_eState != ConnState::Closing) {
        m_eState = ConnState::Closing;
        m_pEngine->CloseSocket(m_uSocket);
    }
}

bool TCPSocket::IsConnected() const {
    ozl::DMutexGuard lock(m_stateMutex);
    return m_eState == ConnState::Connected;
}

void TCPSocket::SetAnswerTimeout(int iTimeoutMs) {
    ozl::DMutexGuard guard(m_mutex);
    // Zero or less becomes 1 ms, since a negative value would turn into a huge unsigned one in
    // Send.
    m_iAnswerTimeoutMs = iTimeoutMs > 0 ? iTimeoutMs : 1;
}

int TCPSocket::GetDeviceList(std::vector<P2PDeviceEntry>& out) const {
    ozl::DMutexGuard guard(m_mutex);
    out = m_vecDevices;
    return 0;
}

void TCPSocket::SetCallback(AnswerCallback pfnCallback, void* pUser) {
    ozl::DMutexGuard guard(m_callbackLock);
    m_pfnCallback = pfnCallback;
    m_pUser = pUser;
}

void TCPSocket::ClearCallback() {
    ozl::DMutexGuard guard(m_callbackLock);
    m_pfnCallback = nullptr;
    m_pUser = nullptr;
}

void TCPSocket::Report(bool bSuccess) {
    ozl::DMutexGuard guard(m_callbackLock);
    if (m_pfnCallback) m_pfnCallback(bSuccess, m_pUser);
}

void TCPSocket::OnConnect(uint32_t uSocketID) {
    {
        ozl::DMutexGuard lock(m_stateMutex);
        // Ignores a success that belongs to an earlier socket or arrives after Close has set
        // Closing.
        if (uSocketID != m_uSocket || m_eState != ConnState::Connecting) return;
        m_eState = ConnState::Connected;
    }
    m_stateCv.notify_all();
}

// Serves failed connects as well as lost connections: Idle wakes a connect wait and permits the
// next Connect. However many answers were awaited, a cut is reported once.
void TCPSocket::OnClose() {
    {
        ozl::DMutexGuard lock(m_stateMutex);
        m_eState = ConnState::Idle;
    }
    m_stateCv.notify_all();
    bool bCut = false;
    {
        ozl::DMutexGuard guard(m_mutex);
        m_reader.Reset();  // a partial answer cannot continue on another connection
        // An answer cut off by the peer is a failure now, not after the answer time-out.
        if (m_iAwaited > 0) {
            m_iAwaited = 0;
            m_pTimers->PauseTimer(m_uTimerID);
            bCut = true;
        }
    }
    if (bCut) {
        OZL_LOG(6, "TCPSocket: the registry closed the connection before its answer was whole");
        Report(false);
    }
}

void TCPSocket::OnRecv(const char* pData, int iLen) {
    if (!pData || iLen <= 0) return;
    ozl::DMutexGuard guard(m_mutex);
    // Each received piece is read on from where the last one ended; nothing is decoded twice.
    int iTaken = m_reader.Feed(pData, static_cast<size_t>(iLen));
    for (;;) {
        if (iTaken == 0) return;
        bool bOk = false;
        if (iTaken < 0) {
            OZL_LOG(6, "TCPSocket: the registry's answer is not a framed HTTP answer within %d bytes",
                    static_cast<int>(MAX_ANSWER_BYTES));
            m_reader.Reset();
            // Clearing the count keeps the OnClose caused by this close from reporting the same
            // failure again. The previous device list stays as it was.
            m_iAwaited = 0;
            m_pTimers->PauseTimer(m_uTimerID);
            CloseNow();
        } else {
            const int iStatus = m_reader.Status();
            std::string strBody = m_reader.TakeBody();
            // Integer division accepts 200 to 299; a 302 gives 3 and is refused.
            if (iStatus / 100 == 2) {
                bOk = ParseDeviceList(strBody, m_vecDevices);
            } else {
                // An error page is no device list, whatever its body holds.
                OZL_LOG(6, "TCPSocket: the registry answered with status %d", iStatus);
                m_vecDevices.clear();
            }
            if (m_iAwaited > 0 && --m_iAwaited == 0) m_pTimers->PauseTimer(m_uTimerID);
        }
        // The call-back runs without the answer lock, so it may read the list.
        m_mutex.Unlock();
        Report(bOk);
        // The guard unlocks at scope exit, and the next Feed needs the lock as well.
        m_mutex.Lock();
        if (iTaken < 0) return;
        // One piece may hold several answers, so the bytes left over are tried without new input.
        // With one and a half answers received, this returns 0 and the half waits for the next
        // piece.
        iTaken = m_reader.Feed(nullptr, 0);
    }
}

void TCPSocket::OnTimer(uint32_t) {
    {
        ozl::DMutexGuard guard(m_mutex);
        m_pTimers->PauseTimer(m_uTimerID);
        // The last answer may have been handled while the timer was firing; then there is nothing
        // to report.
        if (m_iAwaited == 0) return;
        m_iAwaited = 0;
        m_reader.Reset();
    }
    OZL_LOG(6, "TCPSocket: no device-list answer within the time-out");
    // A late answer would arrive unframed against the next request; the next query connects anew.
    CloseNow();
    Report(false);
}

int TCPSocket::TakeAnswer(std::string& strBuffer, std::string& strBody) {
    HttpAnswerReader reader;
    int iRet = reader.Feed(strBuffer.data(), strBuffer.size());
    if (iRet != 1) return iRet;
    strBody = reader.TakeBody();
    // Erases just what the reader consumed: with 500 bytes in the buffer and 120 pending, the
    // first 380 go. For 0 or -1 the buffer is left unchanged.
    strBuffer.erase(0, strBuffer.size() - reader.Pending());
    return 1;
}

// Element names are matched with their prefixes as literal text. A missing errorCode counts as
// success, and a return element without list children gives true with an empty list.
bool TCPSocket::ParseDeviceList(const std::string& strBody, std::vector<P2PDeviceEntry>& out) {
    out.clear();
    size_t uEnvelope = strBody.find("<soap:Envelope");
    std::string strXml = uEnvelope == std::string::npos ? strBody : strBody.substr(uEnvelope);
    ozl::pugi::xml_document doc;
    if (!doc.load_buffer(strXml.data(), strXml.size())) return false;
    // In pugixml a child of a null node is again null, so one check after the chain covers every
    // missing level.
    ozl::pugi::xml_node ret =
        doc.child("soap:Envelope").child("soap:Body").child("ns2:getDeviceListResponse").child("return");
    if (!ret) return false;
    for (ozl::pugi::xml_node child = ret.first_child(); child; child = child.next_sibling()) {
        if (std::strcmp(child.name(), "errorCode") == 0) {
            if (child.text().as_int() != 0) {
                // The errorCode may follow list elements, so entries already collected are
                // dropped.
                out.clear();
                return false;
            }
        } else if (std::strcmp(child.name(), "list") == 0) {
            P2PDeviceEntry entry;
            for (ozl::pugi::xml_node field = child.first_child(); field; field = field.next_sibling()) {
                const char* pszName = field.name();
                if (std::strcmp(pszName, "devSequence") == 0) {
                    entry.uuid = field.text().get();
                } else if (std::strcmp(pszName, "port") == 0) {
                    entry.port = field.text().as_int();
                } else if (std::strcmp(pszName, "loginUserName") == 0) {
                    entry.userName = field.text().get();
                } else if (std::strcmp(pszName, "loginUserPassword") == 0) {
                    entry.password = field.text().get();
                } else if (std::strcmp(pszName, "devname") == 0) {
                    entry.name = field.text().get();
                }
            }
            out.push_back(entry);
        }
    }
    return true;
}

}  // namespace KelvoLogic
