#include "TCPSocket.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "ozl/ozl.h"

namespace KelvoLogic {

namespace {

constexpr size_t MAX_HEAD_BYTES = 16 * 1024;
constexpr size_t MAX_CHUNK_LINE = 1024;

bool EqualsNoCase(const std::string& a, const char* b) {
    size_t uLen = std::strlen(b);
    if (a.size() != uLen) return false;
    for (size_t i = 0; i < uLen; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The body of a chunked message starting at uPos: 1 decoded (uEnd past the trailer), 0 more needed, -1 bad.
int DecodeChunked(const std::string& strBuffer, size_t uPos, std::string& strBody, size_t& uEnd) {
    strBody.clear();
    for (;;) {
        size_t uLineEnd = strBuffer.find("\r\n", uPos);
        if (uLineEnd == std::string::npos) return strBuffer.size() - uPos > MAX_CHUNK_LINE ? -1 : 0;
        std::string strSize = strBuffer.substr(uPos, uLineEnd - uPos);
        size_t uSemi = strSize.find(';');
        if (uSemi != std::string::npos) strSize.resize(uSemi);
        strSize = Trim(strSize);
        if (strSize.empty() || strSize.size() > 8 ||
            strSize.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return -1;
        size_t uSize = std::strtoul(strSize.c_str(), nullptr, 16);
        uPos = uLineEnd + 2;
        if (uSize == 0) {
            // Trailer lines up to an empty line.
            for (;;) {
                size_t uTrailerEnd = strBuffer.find("\r\n", uPos);
                if (uTrailerEnd == std::string::npos)
                    return strBuffer.size() - uPos > MAX_HEAD_BYTES ? -1 : 0;
                bool bEmpty = uTrailerEnd == uPos;
                uPos = uTrailerEnd + 2;
                if (bEmpty) {
                    uEnd = uPos;
                    return 1;
                }
            }
        }
        if (uSize > TCPSocket::MAX_ANSWER_BYTES) return -1;
        if (strBuffer.size() < uPos + uSize + 2) return 0;
        if (strBuffer.compare(uPos + uSize, 2, "\r\n") != 0) return -1;
        strBody.append(strBuffer, uPos, uSize);
        uPos += uSize + 2;
    }
}

}  // namespace

TCPSocket::TCPSocket() : m_pTimers(new ozl::DTimerMgr) { m_uTimerID = m_pTimers->CreateTimer(this); }

TCPSocket::~TCPSocket() { m_pTimers.reset(); }

int TCPSocket::Connect(ozl::DNetEngine* pEngine, const char* pszAddress, int iPort, int iTimeoutMs) {
    if (!pEngine || !pszAddress) return -1;
    std::lock_guard<std::mutex> lock(m_stateMutex);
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

bool TCPSocket::WaitConnectDone(int iMaxWaitMs) {
    std::unique_lock<std::mutex> lock(m_stateMutex);
    m_stateCv.wait_for(lock, std::chrono::milliseconds(iMaxWaitMs),
                       [this] { return m_eState != ConnState::Connecting; });
    return m_eState == ConnState::Connected;
}

int TCPSocket::Send(const std::string& strText) {
    ozl::DNetEngine* pEngine = nullptr;
    uint32_t uSocket = 0;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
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
        if (m_iAwaited > 0 && --m_iAwaited == 0) m_pTimers->PauseTimer(m_uTimerID);
    }
    return iRet;
}

int TCPSocket::Close() {
    {
        ozl::DMutexGuard guard(m_mutex);
        m_iAwaited = 0;
        m_pTimers->PauseTimer(m_uTimerID);
    }
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_uSocket == 0) return -1;
    if (m_eState != ConnState::Idle) {
        m_eState = ConnState::Closing;
        m_pEngine->CloseSocket(m_uSocket);
    }
    return 0;
}

void TCPSocket::CloseNow() {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_uSocket != 0 && m_eState != ConnState::Idle && m_eState != ConnState::Closing) {
        m_eState = ConnState::Closing;
        m_pEngine->CloseSocket(m_uSocket);
    }
}

bool TCPSocket::IsConnected() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_eState == ConnState::Connected;
}

void TCPSocket::SetAnswerTimeout(int iTimeoutMs) {
    ozl::DMutexGuard guard(m_mutex);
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
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (uSocketID != m_uSocket || m_eState != ConnState::Connecting) return;
        m_eState = ConnState::Connected;
    }
    m_stateCv.notify_all();
}

void TCPSocket::OnClose() {
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_eState = ConnState::Idle;
    }
    m_stateCv.notify_all();
    ozl::DMutexGuard guard(m_mutex);
    m_strBuffer.clear();  // a partial answer cannot continue on another connection
}

void TCPSocket::OnRecv(const char* pData, int iLen) {
    if (!pData || iLen <= 0) return;
    ozl::DMutexGuard guard(m_mutex);
    m_strBuffer.append(pData, static_cast<size_t>(iLen));
    for (;;) {
        bool bOk = false;
        if (m_strBuffer.size() > MAX_ANSWER_BYTES) {
            OZL_LOG(6, "TCPSocket: answer longer than %d bytes dropped", static_cast<int>(MAX_ANSWER_BYTES));
            m_strBuffer.clear();
            m_iAwaited = 0;
            m_pTimers->PauseTimer(m_uTimerID);
            CloseNow();
        } else {
            std::string strBody;
            int iTaken = TakeAnswer(m_strBuffer, strBody);
            if (iTaken == 0) return;
            if (iTaken < 0) {
                OZL_LOG(6, "TCPSocket: the registry's answer is not a framed HTTP answer");
                m_strBuffer.clear();
                m_iAwaited = 0;
                m_pTimers->PauseTimer(m_uTimerID);
                CloseNow();
            } else {
                bOk = ParseDeviceList(strBody, m_vecDevices);
                if (m_iAwaited > 0 && --m_iAwaited == 0) m_pTimers->PauseTimer(m_uTimerID);
            }
        }
        // The call-back runs without the answer lock, so it may read the list.
        bool bMore = !m_strBuffer.empty();
        m_mutex.Unlock();
        Report(bOk);
        m_mutex.Lock();
        if (!bMore || m_strBuffer.empty()) return;
    }
}

void TCPSocket::OnTimer(uint32_t) {
    {
        ozl::DMutexGuard guard(m_mutex);
        m_pTimers->PauseTimer(m_uTimerID);
        if (m_iAwaited == 0) return;
        m_iAwaited = 0;
        m_strBuffer.clear();
    }
    OZL_LOG(6, "TCPSocket: no device-list answer within the time-out");
    // A late answer would arrive unframed against the next request; the next query connects anew.
    CloseNow();
    Report(false);
}

int TCPSocket::TakeAnswer(std::string& strBuffer, std::string& strBody) {
    size_t uHeadEnd = strBuffer.find("\r\n\r\n");
    if (uHeadEnd == std::string::npos) {
        if (strBuffer.size() >= 5 && strBuffer.compare(0, 5, "HTTP/") != 0) return -1;
        return strBuffer.size() > MAX_HEAD_BYTES ? -1 : 0;
    }
    if (strBuffer.compare(0, 5, "HTTP/") != 0) return -1;
    bool bChunked = false, bLength = false;
    size_t uLength = 0;
    size_t uLineStart = strBuffer.find("\r\n") + 2;  // past the status line
    while (uLineStart < uHeadEnd + 2) {
        size_t uLineEnd = strBuffer.find("\r\n", uLineStart);
        std::string strLine = strBuffer.substr(uLineStart, uLineEnd - uLineStart);
        uLineStart = uLineEnd + 2;
        size_t uColon = strLine.find(':');
        if (uColon == std::string::npos) continue;
        std::string strName = Trim(strLine.substr(0, uColon));
        std::string strValue = Trim(strLine.substr(uColon + 1));
        if (EqualsNoCase(strName, "Transfer-Encoding")) {
            if (Lower(strValue).find("chunked") != std::string::npos) bChunked = true;
        } else if (EqualsNoCase(strName, "Content-Length")) {
            if (strValue.empty() || strValue.size() > 9 ||
                strValue.find_first_not_of("0123456789") != std::string::npos)
                return -1;
            uLength = std::strtoul(strValue.c_str(), nullptr, 10);
            bLength = true;
        }
    }
    size_t uBodyStart = uHeadEnd + 4;
    if (bChunked) {
        size_t uEnd = 0;
        int iRet = DecodeChunked(strBuffer, uBodyStart, strBody, uEnd);
        if (iRet == 1) strBuffer.erase(0, uEnd);
        return iRet;
    }
    if (!bLength || uLength > MAX_ANSWER_BYTES) return -1;
    if (strBuffer.size() < uBodyStart + uLength) return 0;
    strBody = strBuffer.substr(uBodyStart, uLength);
    strBuffer.erase(0, uBodyStart + uLength);
    return 1;
}

bool TCPSocket::ParseDeviceList(const std::string& strBody, std::vector<P2PDeviceEntry>& out) {
    out.clear();
    size_t uEnvelope = strBody.find("<soap:Envelope");
    std::string strXml = uEnvelope == std::string::npos ? strBody : strBody.substr(uEnvelope);
    ozl::pugi::xml_document doc;
    if (!doc.load_buffer(strXml.data(), strXml.size())) return false;
    ozl::pugi::xml_node ret =
        doc.child("soap:Envelope").child("soap:Body").child("ns2:getDeviceListResponse").child("return");
    if (!ret) return false;
    for (ozl::pugi::xml_node child = ret.first_child(); child; child = child.next_sibling()) {
        if (std::strcmp(child.name(), "errorCode") == 0) {
            if (child.text().as_int() != 0) {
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
