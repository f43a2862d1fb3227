// Shared pieces of the P2P tests: the simulated library installed, the manual clock, log lines, settings
// files and registry answers. Owned by each test body; recorders and the log capture lock their own state.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "InstallationSettings.h"
#include "ManualClock.h"
#include "WaitUntil.h"
#include "ozl/DPrintLog.h"
#include "ozl/DTime.h"
#include "p2p/P2PDll.h"
#include "p2p/P2PSim.h"

namespace p2ptest {

// All four are loopback addresses, so nothing sent to them leaves the machine. SimInstalled adds
// only the two relays to the simulation; the registry addresses are for the test to use.
constexpr const char* kRelay1 = "127.0.0.1";
constexpr const char* kRelay2 = "127.0.0.2";
constexpr const char* kRegistry1 = "127.0.0.3";
constexpr const char* kRegistry2 = "127.0.0.4";
constexpr const char* kRelayPassword1 = "relay-one-password-1";
constexpr const char* kRelayPassword2 = "relay-two-pass-2";

// The simulation, installed as the P2P library for the test's length, with both built-in relays.
class SimInstalled {
public:
    // The member sim is complete before this body runs and is destroyed after the destructor's
    // body, so the API is installed only while a Sim exists.
    SimInstalled() {
        P2PDll::SetApi(P2PSim::Api());
        P2PSim::Relay r1;
        r1.strAddress = kRelay1;
        r1.strPassword = kRelayPassword1;
        sim.AddRelay(r1);
        P2PSim::Relay r2;
        r2.strAddress = kRelay2;
        r2.strPassword = kRelayPassword2;
        sim.AddRelay(r2);
    }
    ~SimInstalled() { P2PDll::SetApi(nullptr); }
    P2PSim::Sim sim;
};

using ManualClock = kelvotest::ManualClock;

class LogCapture {
public:
    LogCapture() {
        ozl::DPrintLog::instance()->SetSink([this](const ozl::DLogLine& line) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
        });
    }
    // Clears the sink before m_lines and m_mutex go, since the lambda uses both through this.
    ~LogCapture() { ozl::DPrintLog::instance()->SetSink(nullptr); }
    std::vector<ozl::DLogLine> Lines() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // Compares the whole text; a negative level means any level. Count("x") takes in every "x",
    // Count("x", 2) only those of level 2. Lines does the locking, so this must not hold m_mutex
    // itself.
    int Count(const std::string& strText, int iLevel = -1) const {
        int n = 0;
        for (const ozl::DLogLine& l : Lines()) {
            if (l.strText == strText && (iLevel < 0 || l.iLevel == iLevel)) ++n;
        }
        return n;
    }
    // Looks for a part of the text where Count wants all of it. The loop runs over a snapshot, so
    // lines logged meanwhile are not seen.
    bool AnyContains(const std::string& strPart) const {
        for (const ozl::DLogLine& l : Lines()) {
            if (l.strText.find(strPart) != std::string::npos) return true;
        }
        return false;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<ozl::DLogLine> m_lines;
};

// What a call-back received, in order; filled on any thread.
template <class T>
class Recorder {
public:
    void Add(const T& value) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_values.push_back(value);
        }
        // Notified after the inner block has released the mutex, so a woken waiter does not run
        // straight into a lock still held here.
        m_cv.notify_all();
    }
    // uCount is the total since construction, because nothing is ever removed: after WaitFor(1),
    // wait for one more with WaitFor(2). Values that came before the call count, so an early
    // call-back is not missed. False means the time ran out.
    bool WaitFor(size_t uCount, int iTimeoutMs = 5000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(iTimeoutMs),
                             [&] { return m_values.size() >= uCount; });
    }
    std::vector<T> All() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_values;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<T> m_values;
};

// Replaces an existing file, and the stream is flushed and closed on return, so code under test
// can load the file at once.
inline void WriteFile(const std::string& strPath, const std::string& strText) {
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out << strText;
}

// The map puts the settings in name order. Names and values go into the attributes as given, so
// characters special to XML must come already escaped. The file name comes from
// InstallationSettings, which keeps the tests on the path the settings class gives.
inline void WriteInstallation(const std::string& strDir, const std::map<std::string, std::string>& values) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Installation version=\"1.0\">\n";
    for (const auto& kv : values) s += "  <Setting name=\"" + kv.first + "\" value=\"" + kv.second + "\"/>\n";
    s += "</Installation>\n";
    WriteFile(KelvoLogic::InstallationSettings::PathInDirectory(strDir), s);
}

// A selection file: root element and one child per host.
inline void WriteSelection(const std::string& strPath, const std::string& strRoot,
                           const std::vector<std::string>& hosts) {
    // Hosts keep their order and duplicates; an empty list gives a root element without children.
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + strRoot + ">\n";
    for (const std::string& h : hosts) s += "  <Server ip=\"" + h + "\"/>\n";
    s += "</" + strRoot + ">\n";
    WriteFile(strPath, s);
}

using kelvotest::WaitUntil;

// All fields are text, so a test can also put values into an answer that are not valid numbers.
struct RegistryDevice {
    std::string strSequence;
    std::string strPort;  // empty: no port element
    std::string strUser;
    std::string strPassword;
    std::string strName;
};

// A getDeviceList answer body.
inline std::string DeviceListBody(int iErrorCode, const std::vector<RegistryDevice>& devices,
                                  bool bErrorFirst = true) {
    // Built apart from the error code so that bErrorFirst can place the lists after it or before
    // it; a parser can thus be tested with both orders.
    std::string strLists;
    for (const RegistryDevice& d : devices) {
        strLists += "<list><devSequence>" + d.strSequence + "</devSequence>";
        // Only the port can be left out. The other fields are written even when empty, as empty
        // elements.
        if (!d.strPort.empty()) strLists += "<port>" + d.strPort + "</port>";
        strLists += "<loginUserName>" + d.strUser + "</loginUserName><loginUserPassword>" + d.strPassword +
                    "</loginUserPassword><devname>" + d.strName + "</devname><other>x</other></list>";
    }
    std::string strError = "<errorCode>" + std::to_string(iErrorCode) + "</errorCode>";
    return "<?xml version='1.0' encoding='UTF-8'?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><ns2:getDeviceListResponse "
           "xmlns:ns2=\"http://webservice/\"><return>" +
           (bErrorFirst ? strError + strLists : strLists + strError) +
           "<ignored>1</ignored></return></ns2:getDeviceListResponse></soap:Body></soap:Envelope>";
}

// The length is counted in bytes of the body alone, so the head and the blank line are not part of
// it.
inline std::string PlainHttp(const std::string& strBody) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml;charset=utf-8\r\nContent-Length: " +
           std::to_string(strBody.size()) + "\r\n\r\n" + strBody;
}

// Chunked, the body cut into chunks of at most uChunk bytes.
inline std::string ChunkedHttp(const std::string& strBody, size_t uChunk) {
    std::string s =
        "HTTP/1.1 200 OK\r\nContent-Type: text/xml;charset=utf-8\r\nTransfer-Encoding: chunked\r\n\r\n";
    // uChunk must be above 0, or the loop never advances. substr cuts the last piece short: 40
    // bytes with uChunk 16 give pieces of 16, 16 and 8.
    for (size_t i = 0; i < strBody.size(); i += uChunk) {
        std::string strPiece = strBody.substr(i, uChunk);
        char szSize[16];
        // Chunk sizes are hexadecimal in HTTP, without a prefix: a piece of 16 bytes is announced
        // as "10", one of 8 as "8".
        std::snprintf(szSize, sizeof(szSize), "%zx", strPiece.size());
        s += std::string(szSize) + "\r\n" + strPiece + "\r\n";
    }
    // The zero-sized chunk and the blank line end the body; an empty strBody gives just these
    // after the head.
    return s + "0\r\n\r\n";
}

}  // namespace p2ptest
