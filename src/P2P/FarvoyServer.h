// The cloud registry client: rows picked by "FarvoyServer.xml", the device-list query (answered later
// through TCPSocket) and the port lookup by serial over HTTP. Owned by P2PLoginThread; both queries block
// their caller (the P2P object's worker); device-list queries run one at a time, rows under their lock;
// Cancel, from any thread, ends a query in flight.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "P2PDeviceEntry.h"
#include "P2PServer.h"
#include "TCPSocket.h"
#include "ozl/DHttp.h"
#include "ozl/DMutex.h"
#include "ozl/DNetEngine.h"
#include "ozl/DRef.h"

namespace KelvoLogic {

struct RegistryServer {
    uint8_t uEnabled = 0;
    char szHost[35] = {0};
    uint32_t uPort = 0;
};

class FarvoyServer {
public:
    static constexpr const char* FILE_NAME = "FarvoyServer.xml";
    static constexpr const char* SERVICE_PATH = "/webservice/GetDeviceInterface?wsdl";
    // What the service takes: the formatted payload, body and device-list request, in bytes (without
    // the terminating NUL of the service's buffers). Longer texts are refused, never cut.
    static constexpr size_t MAX_PAYLOAD = 127;
    static constexpr size_t MAX_BODY = 511;
    static constexpr size_t MAX_REQUEST = 1023;

    explicit FarvoyServer(const P2PSettings& settings = P2PSettings());
    ~FarvoyServer();
    FarvoyServer(const FarvoyServer&) = delete;
    FarvoyServer& operator=(const FarvoyServer&) = delete;

    // Appends a copy of the built-in row for every child of root "FarvoyServer" whose "ip" is a built-in
    // registry host, in file order. 0 when the file does not load or has another root, else 1.
    int LoadServerList(const std::string& strPath);
    bool EnableServer(const std::string& strHost);
    int GetServerCount() const;
    int GetServer(int iIndex, RegistryServer& out) const;

    // Sends the device-list request to every enabled row (connecting first when needed, then pausing):
    // 0 when at least one was sent, else -1 (also for an account too long for the service).
    int32_t QueryDeviceList(const char* pszEmail, const char* pszPassword);
    int GetDeviceList(std::vector<P2PDeviceEntry>& out) const;
    void SetDeviceListCallback(TCPSocket::AnswerCallback pfnCallback, void* pUser);
    void ClearDeviceListCallback();

    // The port the registry gives for the serial (or, by domain, the domain name): the answer of the
    // last row asked, or -1 when a row cannot be reached or does not answer in time, or none is asked.
    int32_t GetP2PPort(const char* pszSerial, const char* pszSecond, int32_t iP2pWay, bool bByDomain);
    // The port after ",&quot;port&quot;:" in the answer's body (its first 999 characters), at most six
    // digits; -1 when the marker is absent.
    static int32_t ParserHttpBodyForDDNS(const ozl::DHttp& response);

    // Ends a query or look-up in flight (its pause, its connect wait, its answer wait) and fails every
    // later one at once: the client is being dropped.
    void Cancel();

    // The slices of the pauses slept so far (each found time left on the clock). For tests.
    uint64_t PauseSlices() const { return m_uPauseSlices.load(); }

    // The SOAP body of an operation with its payload fields (name, value), values XML-escaped; false when
    // the payload or body is longer than the service takes.
    static bool BuildSoapBody(const char* pszOperation,
                              const std::vector<std::pair<const char*, std::string>>& fields,
                              const std::string& strNamespace, std::string& strBody);
    // The whole getDeviceList request text for a row's host; false when too long.
    static bool BuildDeviceListRequest(const std::string& strHost, const std::string& strEmail,
                                       const std::string& strPassword, const std::string& strNamespace,
                                       std::string& strRequest);

private:
    // The pause before a device-list request, on the base library's clock; false when cancelled.
    bool Pause(int iMs);

    P2PSettings m_settings;
    RegistryServer m_builtIn[2];
    mutable ozl::DMutex m_rowLock;
    std::vector<RegistryServer> m_rows;
    ozl::DMutex m_queryLock;  // one query at a time
    ozl::DNetEngine m_engine;
    ozl::DRef<TCPSocket> m_refSocket;
    std::atomic<bool> m_bCancelled{false};
    std::atomic<uint64_t> m_uPauseSlices{0};
    ozl::DMutex m_activeLock;  // the look-up's session in flight
    ozl::DRef<ozl::DHttpSession> m_refActive;
};

}  // namespace KelvoLogic
