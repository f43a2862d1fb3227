#include "FarvoyServer.h"

#include <cctype>
#include <cstring>
#include <sstream>

#include "ozl/ozl.h"

namespace KelvoLogic {

namespace {

constexpr const char* SOAP_ENVELOPE_NS = "http://schemas.xmlsoap.org/soap/envelope/";
// Beyond the connect's own time-out, how long the engine may take to report its end.
constexpr int CONNECT_REPORT_MARGIN_MS = 2000;
// The pause is slept in slices this long, so that Cancel ends it soon.
constexpr int64_t PAUSE_SLICE_MS = 20;

// Raw output adds no line breaks or indents, and an empty value still prints a start and an end
// tag. The size limits are measured on text in this format, so a change here also changes which
// accounts fit.
const unsigned int SOAP_FORMAT = ozl::pugi::format_raw | ozl::pugi::format_no_declaration |
                                 ozl::pugi::format_attribute_single_quote |
                                 ozl::pugi::format_no_empty_element_tags;

std::string Print(const ozl::pugi::xml_node& node) {
    std::ostringstream out;
    node.print(out, "", SOAP_FORMAT);
    return out.str();
}

}  // namespace

// Only the first built-in row starts enabled; the second is skipped by queries until EnableServer
// is called for its loaded copy. The built-in rows are not changed after this, which is why they
// are read elsewhere without the row lock.
FarvoyServer::FarvoyServer(const P2PSettings& settings) : m_settings(settings), m_refSocket(new TCPSocket) {
    for (int i = 0; i < 2; ++i) {
        m_builtIn[i].uEnabled = i == 0 ? 1 : 0;
        ozl::DStr::strcpy_x(m_builtIn[i].szHost, sizeof(m_builtIn[i].szHost),
                            settings.strRegistryHost[i].c_str());
        m_builtIn[i].uPort = static_cast<uint32_t>(settings.iRegistryPort);
    }
    m_refSocket->SetAnswerTimeout(settings.iDeviceListTimeoutMs);
    m_engine.StartEngine(1, 2048, 4);
}

FarvoyServer::~FarvoyServer() {
    // The call-back is cleared first, so that closing the socket cannot reach a user who is going
    // away. The engine is stopped after the close and before the socket reference is dropped,
    // because the engine still runs the socket's close handler.
    m_refSocket->ClearCallback();
    m_refSocket->Close();
    m_engine.StopEngine();  // the socket's OnClose has run when it returns
    m_refSocket.Reset();
}

int FarvoyServer::LoadServerList(const std::string& strPath) {
    ozl::pugi::xml_document doc;
    if (!doc.load_file(strPath.c_str())) {
        OZL_LOG(4, "load_file %s failed.", strPath.c_str());
        return 0;
    }
    ozl::pugi::xml_node root = doc.child("FarvoyServer");
    if (!root) return 0;
    ozl::DMutexGuard guard(m_rowLock);
    for (ozl::pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        // Comments and text between elements are passed over. The element's own name is not looked
        // at, only its "ip".
        if (child.type() != ozl::pugi::node_element) continue;
        const char* pszIp = child.attribute("ip").value();
        for (const RegistryServer& row : m_builtIn) {
            if (std::strcmp(pszIp, row.szHost) == 0) {
                // Rows are appended, not replaced: a host listed twice, or a file loaded twice,
                // gives two rows, and each is asked.
                m_rows.push_back(row);
                break;
            }
        }
    }
    return 1;
}

// Changes the first loaded row with this host, not the built-in one, so it has to follow
// LoadServerList; false when no loaded row has the host.
bool FarvoyServer::EnableServer(const std::string& strHost) {
    ozl::DMutexGuard guard(m_rowLock);
    for (RegistryServer& row : m_rows) {
        if (strHost == row.szHost) {
            row.uEnabled = 1;
            return true;
        }
    }
    return false;
}

int FarvoyServer::GetServerCount() const {
    ozl::DMutexGuard guard(m_rowLock);
    return static_cast<int>(m_rows.size());
}

int FarvoyServer::GetServer(int iIndex, RegistryServer& out) const {
    ozl::DMutexGuard guard(m_rowLock);
    // The sign is tested before the cast, as a negative index would turn into a huge size_t. The
    // caller's row is untouched on -1.
    if (iIndex < 0 || static_cast<size_t>(iIndex) >= m_rows.size()) return -1;
    out = m_rows[static_cast<size_t>(iIndex)];
    return 0;
}

bool FarvoyServer::BuildSoapBody(const char* pszOperation,
                                 const std::vector<std::pair<const char*, std::string>>& fields,
                                 const std::string& strNamespace, std::string& strBody) {
    // Built as a document, so every value (account, password, serial) is escaped and never cut.
    ozl::pugi::xml_document doc;
    ozl::pugi::xml_node envelope = doc.append_child("soap:Envelope");
    envelope.append_attribute("xmlns:soap") = SOAP_ENVELOPE_NS;
    ozl::pugi::xml_node op =
        envelope.append_child("soap:Body").append_child((std::string("ns2:") + pszOperation).c_str());
    op.append_attribute("xmlns:ns2") = strNamespace.c_str();
    size_t uPayload = 0;
    for (const auto& field : fields) {
        ozl::pugi::xml_node node = op.append_child(field.first);
        node.text() = field.second.c_str();
        // The payload is the sum of the printed field elements, tags and escapes included. For the
        // device list the empty email and password elements take 15 and 21 bytes, which leaves 91
        // of the 127 for both values; an ampersand in a value counts as five.
        uPayload += Print(node).size();
    }
    if (uPayload > MAX_PAYLOAD) return false;
    strBody = Print(envelope);
    // A body that is too long has already been written to strBody, so the result decides whether
    // it may be used.
    return strBody.size() <= MAX_BODY;
}

bool FarvoyServer::BuildDeviceListRequest(const std::string& strHost, const std::string& strEmail,
                                          const std::string& strPassword, const std::string& strNamespace,
                                          std::string& strRequest) {
    std::string strBody;
    if (!BuildSoapBody("getDeviceList", {{"email", strEmail}, {"password", strPassword}}, strNamespace,
                       strBody))
        return false;
    strRequest = std::string("POST ") + SERVICE_PATH + " HTTP/1.1\r\n";
    // The length is counted in bytes of the printed body, after escaping, so the body must not be
    // changed once this header is written.
    strRequest += "Content-Length: " + std::to_string(strBody.size()) + "\r\n";
    strRequest += "Content-Type: text/xml; charset=UTF-8\r\n";
    strRequest += "Host: " + strHost + "\r\n";
    strRequest += "\r\n";
    strRequest += strBody;
    return strRequest.size() <= MAX_REQUEST;
}

int32_t FarvoyServer::QueryDeviceList(const char* pszEmail, const char* pszPassword) {
    ozl::DMutexGuard queryGuard(m_queryLock);
    std::string strEmail = pszEmail ? pszEmail : "", strPassword = pszPassword ? pszPassword : "";
    std::string strBody;
    // This body is built only as a check: it does not depend on the host, so an account that does
    // not fit is refused before any row is contacted. The text that is sent is built for each row
    // below.
    if (!BuildSoapBody("getDeviceList", {{"email", strEmail}, {"password", strPassword}},
                       m_settings.strRegistryNamespace, strBody)) {
        OZL_LOG(6, "FarvoyServer::QueryDeviceList: the account is too long for the registry service");
        return -1;
    }
    std::vector<RegistryServer> rows;
    {
        ozl::DMutexGuard guard(m_rowLock);
        // Works on a copy, so the row lock is not held through connects and pauses and other
        // threads can still read or enable rows.
        rows = m_rows;
    }
    int32_t iResult = -1;
    for (const RegistryServer& row : rows) {
        if (m_bCancelled.load()) break;
        if (!row.uEnabled) continue;
        char szAddr[46] = {0};
        if (ozl::DNetUtil::ResolveAddr(row.szHost, szAddr) != 0) continue;
        if (!m_refSocket->IsConnected()) {
            m_refSocket->Connect(&m_engine, szAddr, static_cast<int>(row.uPort),
                                 m_settings.iRegistryConnectTimeoutMs);
        }
        if (!Pause(m_settings.iRegistryPauseMs)) break;
        // Sent only once the connect has ended: a connect that failed or timed out sends nothing.
        if (m_bCancelled.load() ||
            !m_refSocket->WaitConnectDone(m_settings.iRegistryConnectTimeoutMs + CONNECT_REPORT_MARGIN_MS)) {
            OZL_LOG(6, "FarvoyServer::QueryDeviceList: cannot connect to %s:%u", szAddr, row.uPort);
            // Closed so that the next row starts with a connect of its own. After a cancel the
            // loop ends at its next test.
            m_refSocket->Close();
            continue;
        }
        std::string strRequest;
        if (!BuildDeviceListRequest(row.szHost, strEmail, strPassword, m_settings.strRegistryNamespace,
                                    strRequest))
            continue;
        // One request sent is enough for 0, and a later failure does not take it back. The value
        // says nothing about the answer.
        if (m_refSocket->Send(strRequest) == 0) iResult = 0;
    }
    return iResult;
}

int FarvoyServer::GetDeviceList(std::vector<P2PDeviceEntry>& out) const {
    return m_refSocket->GetDeviceList(out);
}

void FarvoyServer::SetDeviceListCallback(TCPSocket::AnswerCallback pfnCallback, void* pUser) {
    m_refSocket->SetCallback(pfnCallback, pUser);
}

void FarvoyServer::ClearDeviceListCallback() { m_refSocket->ClearCallback(); }

// Way 0 asks only the first built-in host, way 1 only the second, and other values ask each
// enabled row. The row must also be loaded and enabled: way 1 gives -1 as long as the second host
// is disabled.
int32_t FarvoyServer::GetP2PPort(const char* pszSerial, const char* pszSecond, int32_t iP2pWay,
                                 bool bByDomain) {
    (void)pszSecond;
    std::string strBody;
    std::string strValue = pszSerial ? pszSerial : "";
    bool bBuilt = bByDomain ? BuildSoapBody("getDeviceByDomainName", {{"domainName", strValue}},
                                            m_settings.strRegistryNamespace, strBody)
                            : BuildSoapBody("getDeviceByDevSequence", {{"devSequence", strValue}},
                                            m_settings.strRegistryNamespace, strBody);
    if (!bBuilt) {
        OZL_LOG(6, "FarvoyServer::GetP2PPort: the serial is too long for the registry service");
        return -1;
    }
    int32_t iResult = -1;
    // An engine for this call alone; each return from here on stops it first.
    ozl::DNetEngine engine;
    engine.StartEngine(1, 2048, 4);
    OZL_LOG(4, "FarvoyServer::GetP2PPort:iP2pWay[%d]", iP2pWay);
    std::vector<RegistryServer> rows;
    {
        ozl::DMutexGuard guard(m_rowLock);
        rows = m_rows;
    }
    const char* pszFirst = m_builtIn[0].szHost;
    const char* pszSecondHost = m_builtIn[1].szHost;
    for (size_t i = 0; i < rows.size(); ++i) {
        const RegistryServer& row = rows[i];
        if (m_bCancelled.load()) {
            engine.StopEngine();
            return -1;
        }
        if (!row.uEnabled) continue;
        if (iP2pWay == 0 || iP2pWay == 1) {
            OZL_LOG(4, "FarvoyServer::GetP2PPort:i[%d], szDomain[0] = %s , szDomain:[%s]",
                    static_cast<int>(i), pszFirst, row.szHost);
            if (std::strcmp(row.szHost, iP2pWay == 0 ? pszFirst : pszSecondHost) != 0) continue;
        }
        OZL_LOG(4, "FarvoyServer::GetP2PPort:szDomain:[%s]", row.szHost);
        char szAddr[46] = {0};
        ozl::DNetUtil::ResolveAddr(row.szHost, szAddr);
        ozl::DHttp request;
        request.SetRequestLine("POST", SERVICE_PATH, "HTTP/1.1");
        request.SetHeader("Content-Type", "text/xml; charset=UTF-8");
        request.SetHeader("Host", row.szHost);
        request.SetHeader("Content-Length", std::to_string(strBody.size()).c_str());
        request.SetBody(strBody.c_str(), -1);
        ozl::DHttpClient client(&engine);
        ozl::DRef<ozl::DHttpSession> session = client.Connect(szAddr, static_cast<int>(row.uPort), nullptr,
                                                              m_settings.iRegistryConnectTimeoutMs);
        if (!session) {
            engine.StopEngine();
            return -1;
        }
        {
            // Kept where Cancel finds it: closing the session ends the wait below.
            ozl::DMutexGuard guard(m_activeLock);
            m_refActive = session;
        }
        ozl::DHttp response;
        // The flag is tested after the session has been stored. A Cancel that came too early to
        // find the session has already set the flag, which is seen here; one that comes later
        // finds the session and closes it, so neither leaves the full wait running.
        int iWait = !m_bCancelled.load() && session->SendHttp(request) == 0
                        ? session->WaitHttp(response, m_settings.iRegistryAnswerWaitMs)
                        : -1;
        {
            ozl::DMutexGuard guard(m_activeLock);
            m_refActive.Reset();
        }
        // A cancel wins over an answer that arrived at the same moment.
        if (m_bCancelled.load()) iWait = -1;
        OZL_LOG(4,
                "Import DDNS Device from WEB Service ,return 1 : got msg, 0 : timeout, < 0 : error, nError "
                "===== %d",
                iWait);
        // An error page (a status other than 2xx) is no answer, whatever its body holds.
        if (iWait == 1 && response.GetStatus() / 100 != 2) {
            OZL_LOG(6, "FarvoyServer::GetP2PPort: the registry answered with status %d",
                    response.GetStatus());
            iWait = -1;
        }
        // One row that fails ends the whole look-up, even if an earlier row gave a port.
        if (iWait != 1) {
            session->Close();
            engine.StopEngine();
            return -1;
        }
        // An answer without a port sets -1 but does not end the loop, so a later row can still
        // give one; equally, a later row replaces a port found before.
        iResult = ParserHttpBodyForDDNS(response);
        OZL_LOG(4, "FarvoyServer::GetP2PPort:nRet[%d]", iResult);
        session->Close();
    }
    engine.StopEngine();
    return iResult;
}

// The flag is set before the session is looked for, which GetP2PPort's test after storing its
// session relies on. Nothing clears it again, so later queries return -1 without asking a row.
void FarvoyServer::Cancel() {
    m_bCancelled.store(true);
    {
        ozl::DMutexGuard guard(m_activeLock);
        if (m_refActive) m_refActive->Close();
    }
    // Ends a connect wait of the device-list query; a later query connects anew.
    m_refSocket->Close();
}

bool FarvoyServer::Pause(int iMs) {
    const int64_t i64Until = ozl::DClock::NowMs() + iMs;
    for (;;) {
        if (m_bCancelled.load()) return false;
        const int64_t i64Left = i64Until - ozl::DClock::NowMs();
        if (i64Left <= 0) return true;
        m_uPauseSlices.fetch_add(1);
        ozl::DClock::SleepMs(i64Left < PAUSE_SLICE_MS ? i64Left : PAUSE_SLICE_MS);
    }
}

int32_t FarvoyServer::ParserHttpBodyForDDNS(const ozl::DHttp& response) {
    std::string strBody = response.GetBody().substr(0, 999);
    strBody = strBody.c_str();  // up to the first NUL
    // The data stands in the answer as escaped text, so the marker is matched in its escaped form
    // and nothing is decoded first. The first match counts.
    static const char* const MARKER = ",&quot;port&quot;:";
    size_t uPos = strBody.find(MARKER);
    if (uPos == std::string::npos) {
        OZL_LOG(6, "Temp Pos is NULL");
        return -1;
    }
    uPos += std::strlen(MARKER);
    int32_t iPort = 0;
    // Reading stops at the first character that is not a digit: "8000," runs through 8, 80, 800
    // and 8000. If no digit follows the marker the result is 0, not -1. Six digits keep the value
    // at 999999 or less, so it cannot overflow.
    for (int i = 0; i < 6 && uPos < strBody.size() && std::isdigit(static_cast<unsigned char>(strBody[uPos]));
         ++i, ++uPos) {
        iPort = iPort * 10 + (strBody[uPos] - '0');
    }
    return iPort;
}

}  // namespace KelvoLogic
