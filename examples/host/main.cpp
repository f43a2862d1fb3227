// kelvo-host: a console host that drives the library the way the client's user interface does. It starts
// a simulated device network, initialises the library with a configuration directory (a fresh temporary
// one, or the one given with --config, which a second run loads again), takes every module, prints every
// response and notification, runs the scenario of each module that is built and exits 0 only when every
// step got the result it expected.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "HostObserver.h"
#include "HostSteps.h"
#include "IDevice.h"
#include "IDeviceManager.h"
#include "KelvoEventCodes.h"
#include "KelvoLogic.h"
#include "common/CGlobalDataCenter.h"
#include "ozl/DPrintLog.h"
#include "p2p/P2PDll.h"
#include "p2p/P2PSim.h"
#include "tarsdk/SimProfiles.h"
#include "tarsdk/SimSdk.h"
#include "vtstack/VTStackSim.h"

namespace {

namespace Profiles = Tarsdk::SimProfiles;
using Clock = std::chrono::steady_clock;

const char* const kModuleNames[] = {"",          "DeviceManager", "Monitor",      "AlarmManager",
                                    "VideoWall", "VideoTalk",     "AccessControl"};
constexpr int kModuleTypes = 6;
const char* const kP2PSerial = "SN-KELVO-0001";
const char* const kRelayPassword = "relay-one-password-1";
// The address of the recorder the first organisation holds.
const char* const kFirstRecorder = "192.168.1.10";

// Prints straight to stdout and flushes each line, so output appears at once even through a pipe.
// It serves main before the journal exists too; the steps print through the journal.
void Say(const std::string& strLine) {
    std::printf("kelvo-host: %s\n", strLine.c_str());
    std::fflush(stdout);
}

// True for a directory as well as a file. A path that stat cannot reach for whatever reason counts
// as missing.
bool Exists(const std::string& strPath) {
    struct stat st;
    return stat(strPath.c_str(), &st) == 0;
}

// Set by the first Ctrl-C (or SIGTERM): the steps still to come are not run, and the host shuts the
// library down and removes its temporary directory as at a normal end. A second Ctrl-C ends it at once.
std::atomic<bool> g_bInterrupted{false};

void OnInterrupt(int) { g_bInterrupted.store(true); }

void CatchInterrupts() {
    struct sigaction stAction {};
    stAction.sa_handler = &OnInterrupt;
    stAction.sa_flags = SA_RESETHAND;
    sigemptyset(&stAction.sa_mask);
    sigaction(SIGINT, &stAction, nullptr);
    sigaction(SIGTERM, &stAction, nullptr);
}

// Writes the whole text to the file and flushes it; empty when done, else the reason.
std::string WriteFile(const std::string& strPath, const std::string& strText) {
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    if (!out) return std::string("cannot create it: ") + std::strerror(errno);
    out << strText;
    out.flush();
    if (!out) return std::string("cannot write it: ") + std::strerror(errno);
    return std::string();
}

// Writes the file only when it is missing: what the user (or an earlier run) put there stays. The word
// the host says of it: "written", "kept", or "NOT written (<reason>)".
std::string WriteIfMissing(const std::string& strPath, const std::string& strText, bool& bFailed) {
    if (Exists(strPath)) return "kept";
    const std::string strError = WriteFile(strPath, strText);
    bFailed = bFailed || !strError.empty();
    return strError.empty() ? "written" : "NOT written (" + strError + ")";
}

// Empty when the configuration directory can be used: it is made when missing, and a file can be
// created, written and removed in it. Otherwise the reason.
std::string ProbeDirectory(const std::string& strDir) {
    if (strDir.empty()) return "the name is empty";
    std::error_code ec;
    if (std::filesystem::exists(strDir, ec) && !std::filesystem::is_directory(strDir, ec))
        return "it is not a directory";
    std::filesystem::create_directories(strDir, ec);
    if (ec) return "cannot make it: " + ec.message();
    const std::string strProbe = strDir + "/.kelvo-host-probe-" + std::to_string(getpid());
    const int iFd = open(strProbe.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (iFd < 0) return std::string("cannot create a file in it: ") + std::strerror(errno);
    const char szProbe[] = "probe";
    const bool bWritten = write(iFd, szProbe, sizeof(szProbe)) == static_cast<ssize_t>(sizeof(szProbe));
    const int iWriteError = errno;
    close(iFd);
    if (unlink(strProbe.c_str()) != 0)
        return std::string("cannot remove a file in it: ") + std::strerror(errno);
    if (!bWritten) return std::string("cannot write a file in it: ") + std::strerror(iWriteError);
    return std::string();
}

// The simulated cloud registry on 127.0.0.1: answers every port lookup with the port of its one serial.
class RegistryStub {
public:
    // iPort 0 takes a free port.
    RegistryStub(std::string strSerial, int iDevicePort, int iPort)
        : m_strSerial(std::move(strSerial)), m_iDevicePort(iDevicePort) {
        // The constructor returns early when a call fails, leaving m_iPort at 0 and no thread
        // running. Port() and the destructor both rely on that.
        m_iFd = socket(AF_INET, SOCK_STREAM, 0);
        if (m_iFd < 0) return;
        const int iOn = 1;
        // A second run in the same directory binds the port kept in Installation.xml. Without this
        // option, connections of the earlier run still in TIME_WAIT could make that bind fail.
        setsockopt(m_iFd, SOL_SOCKET, SO_REUSEADDR, &iOn, sizeof(iOn));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // Bound to the loopback address, so other machines cannot reach the stub.
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(iPort));
        socklen_t uLen = sizeof(addr);
        // getsockname reads the address back, because with iPort 0 the system picks the port
        // during bind and addr still holds 0 until then.
        if (bind(m_iFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(m_iFd, 8) != 0 ||
            getsockname(m_iFd, reinterpret_cast<sockaddr*>(&addr), &uLen) != 0) {
            return;
        }
        // Set only once the socket listens, which is what makes 0 a reliable sign of failure.
        m_iPort = ntohs(addr.sin_port);
        // Started last, since Serve uses the socket and the members set above.
        m_thread = std::thread([this] { Serve(); });
    }
    // The order is fixed: raise the flag, wait for the thread, then close the socket the thread
    // polls. An idle thread notices the flag within about 50 ms; one reading a request finishes
    // that first, which can take 100 waits of 50 ms, about 5 seconds.
    ~RegistryStub() {
        m_bStop = true;
        // No thread was started when the constructor gave up early.
        if (m_thread.joinable()) m_thread.join();
        if (m_iFd >= 0) close(m_iFd);
    }
    // The object owns a descriptor and a thread that holds its this pointer, so a copy would close
    // the socket twice and leave the thread tied to the wrong object.
    RegistryStub(const RegistryStub&) = delete;
    RegistryStub& operator=(const RegistryStub&) = delete;
    // 0 when it could not listen.
    int Port() const { return m_iPort; }

private:
    // Runs on the stub's own thread and serves one connection at a time. The request is read up to
    // its end but not looked at, so any request gets the same answer.
    void Serve() {
        while (!m_bStop) {
            pollfd stPoll{m_iFd, POLLIN, 0};
            // The short timeout brings the loop back to the stop flag when nobody connects; a
            // blocking accept would leave the destructor waiting in join.
            if (poll(&stPoll, 1, 50) <= 0) continue;
            const int iConn = accept(m_iFd, nullptr, nullptr);
            if (iConn < 0) continue;
            std::string strIn;
            char szBuf[4096];
            // Collects the request until the blank line that ends an HTTP header, since it may
            // arrive in several pieces. A wait without data uses up one of the 100 rounds, so a
            // silent client cannot hold the thread for ever.
            for (int i = 0; i < 100 && strIn.find("\r\n\r\n") == std::string::npos; ++i) {
                pollfd stConn{iConn, POLLIN, 0};
                if (poll(&stConn, 1, 50) <= 0) continue;
                const ssize_t n = recv(iConn, szBuf, sizeof(szBuf), 0);
                // The client closed its side or the read failed; the answer is still tried.
                if (n <= 0) break;
                strIn.append(szBuf, static_cast<size_t>(n));
            }
            const std::string strBody = "{&quot;devSequence&quot;:&quot;" + m_strSerial +
                                        "&quot;,&quot;port&quot;:" + std::to_string(m_iDevicePort) + "}";
            // The length is taken from the finished body, so a change of serial or port keeps the
            // header right. "Connection: close" announces the close that follows the send.
            const std::string strOut =
                "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(strBody.size()) +
                "\r\nConnection: close\r\n\r\n" + strBody;
            // MSG_NOSIGNAL keeps a client that has already gone from ending the whole host with
            // SIGPIPE.
            send(iConn, strOut.data(), strOut.size(), MSG_NOSIGNAL);
            close(iConn);
        }
    }

    std::string m_strSerial;
    int m_iDevicePort;
    int m_iFd = -1;
    int m_iPort = 0;
    // Written by the thread that destroys the stub and read by the serving thread, hence atomic.
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

// The registry port an earlier run (or the user) wrote into Installation.xml; 0 when none.
int RegistryPortInSettings(const std::string& strPath) {
    // A missing or unreadable file gives 0, which the stub takes as "any free port". That is the
    // normal case on a first run.
    pugi::xml_document doc;
    if (!doc.load_file(strPath.c_str())) return 0;
    // pugixml returns a null node for a missing element, and a null node has no children, so a
    // file with another root just ends the loop.
    for (pugi::xml_node node : doc.child("Installation").children("Setting")) {
        if (std::string(node.attribute("name").as_string()) == "P2PRegistryPort")
            return node.attribute("value").as_int(0);
    }
    return 0;
}

// The P2P service's settings in the settings directory (the working directory here): the relay and the
// registry both on 127.0.0.1, the registry at the stub's port and without the long pauses. Each file is
// written only when missing; false when one could not be written.
bool WriteP2PSettings(int iRegistryPort) {
    bool bFailed = false;
    const std::string strServer =
        WriteIfMissing("P2PServer.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<P2PServer>\n  <Server "
                       "ip=\"127.0.0.1\"/>\n</P2PServer>\n",
                       bFailed);
    const std::string strFarvoy =
        WriteIfMissing("FarvoyServer.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FarvoyServer>\n  <Server "
                       "ip=\"127.0.0.1\"/>\n</FarvoyServer>\n",
                       bFailed);
    const std::string strInstallation =
        WriteIfMissing("Installation.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Installation version=\"1.0\">\n"
                       "  <Setting name=\"P2PRegistryHost1\" value=\"127.0.0.1\"/>\n"
                       "  <Setting name=\"P2PRegistryPort\" value=\"" +
                           std::to_string(iRegistryPort) +
                           "\"/>\n"
                           "  <Setting name=\"P2PRegistryPauseMs\" value=\"0\"/>\n"
                           "  <Setting name=\"P2PRegistryConnectTimeoutMs\" value=\"1000\"/>\n"
                           "  <Setting name=\"P2PRegistryAnswerWaitMs\" value=\"1000\"/>\n"
                           "</Installation>\n",
                       bFailed);
    Say("settings: P2PServer.xml " + strServer + ", FarvoyServer.xml " + strFarvoy + ", Installation.xml " +
        strInstallation);
    return !bFailed;
}

// Installation.xml as the library reads it: a file it refuses (not XML, another root or version) means
// built-in defaults for every key. The host says so, and which of its parts fall back. Empty when the
// file is taken or missing.
std::string InstallationRefusal(const std::string& strPath) {
    if (!Exists(strPath)) return std::string();
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_file(strPath.c_str());
    if (!result) return std::string("it is not XML (") + result.description() + ")";
    pugi::xml_node root = doc.child("Installation");
    if (!root) return "its root element is not \"Installation\"";
    if (std::string(root.attribute("version").as_string()) != "1.0") return "its version is not \"1.0\"";
    return std::string();
}

// The organisation a first start finds: one recorder with a camera input and an alarm input, written in
// the store's file format (no credentials: the simulated recorder takes none). Empty when every file was
// written, else what failed.
std::string WriteFirstOrganization(const std::string& strFolder) {
    if (mkdir(strFolder.c_str(), 0755) != 0 && errno != EEXIST)
        return "cannot make " + strFolder + ": " + std::strerror(errno);
    const std::pair<const char*, const char*> kFiles[] = {
        {"Organization.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Organization version=\"1.0\">"
         "<Group>OrganizationGroup.xml</Group><Region>OrganizationRegion.xml</Region>"
         "<Device>OrganizationDevice.xml</Device><Channel>OrganizationChannel.xml</Channel>"
         "<Emap>OrganizationEmap.xml</Emap></Organization>\n"},
        {"OrganizationGroup.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrganizationGroup version=\"1.0\" idCount=\"1\">"
         "<Group idUnique=\"1\" idGroup=\"-1\" name=\"All devices\"/></OrganizationGroup>\n"},
        {"OrganizationRegion.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrganizationRegion version=\"1.0\" idCount=\"1\">"
         "<Region idUnique=\"1\" idRegion=\"-1\" name=\"Site\"/></OrganizationRegion>\n"},
        {"OrganizationDevice.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrganizationDevice version=\"2.0\" idCount=\"1\">"
         "<Device idUnique=\"1\" idGroup=\"1\" name=\"Recorder\" domain=\"192.168.1.10\" port=\"37777\" "
         "username=\"\" password=\"\" protocol=\"1\" connect=\"0\" iP2PWay=\"0\"/></OrganizationDevice>\n"},
        {"OrganizationChannel.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrganizationChannel version=\"1.0\" idCount=\"2\">"
         "<Channel idUnique=\"1\" idDevice=\"1\" idRegion=\"1\" name=\"Camera 1\" no=\"0\" type=\"1\"/>"
         "<Channel idUnique=\"2\" idDevice=\"1\" idRegion=\"1\" name=\"Alarm in 1\" no=\"0\" type=\"3\"/>"
         "</OrganizationChannel>\n"},
        {"OrganizationEmap.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrganizationEmap version=\"1.0\" idCount=\"0\"/>\n"},
    };
    for (const auto& file : kFiles) {
        const std::string strError = WriteFile(strFolder + "/" + file.first, file.second);
        if (!strError.empty()) return std::string(file.first) + ": " + strError;
    }
    return std::string();
}

// The devices of the simulated network that the scenario adds (the recorder of the first organisation is
// there from the start); the last one is added, rebooted and deleted again on every run.
struct HostDevice {
    const char* pszName;
    Tarsdk::SimDeviceProfile stProfile;
    int iConnect;  // PROTOCOL_P2P: reached through the relay by its serial
};

// Called by main to fill the simulated network and by the device management part to add and await
// the same devices, so one list keeps both sides equal. The addresses must differ, as devices are
// found again by address.
std::vector<HostDevice> ScenarioDevices() {
    return {
        {"Door camera", Profiles::Ipc("192.168.1.21"), 0},
        {"Recorder 2", Profiles::Dvr("192.168.1.22", 4), 0},
        {"Door station", Profiles::Vto("192.168.1.23"), 0},
        {"Door controller", Profiles::Bsc("192.168.1.24", 2), 0},
        {"Remote recorder", Profiles::Nvr("10.99.0.1", 4), KelvoLogic::PROTOCOL_P2P},
        {"Spare camera", Profiles::Ipc("192.168.1.25"), 0},
    };
}

// The device of the organisation at that address, or ROOT_NODE_ID.
int64_t DeviceByDomain(KelvoLogic::IDeviceManager& devices, const std::string& strDomain) {
    // Searches a list fetched afresh on each call, so a device added a moment ago is found. The
    // comparison is exact text; a P2P device has its serial as its domain and is looked up by
    // that.
    std::vector<KelvoLogic::DeviceNode> vecNodes;
    devices.GetAllDevices(vecNodes);
    for (const auto& node : vecNodes) {
        if (node.domain == strDomain) return node.idUnique;
    }
    // ROOT_NODE_ID stands for "not found", so callers compare with it before they use the id.
    return KelvoLogic::ROOT_NODE_ID;
}

// The library's log lines as the host shows them: those below the chosen level are dropped; while a step
// meant to fail runs, its lines go to stdout marked as that step's, so that a passing run leaves on
// stderr only what nobody expected. Installed as the logger's sink for the life of the object; the sink
// runs on any thread under the logger's lock, the step's name is guarded by the object's own mutex.
class HostLog {
public:
    explicit HostLog(int iLevel) : m_iLevel(iLevel) {
        ozl::DPrintLog::instance()->SetSink([this](const ozl::DLogLine& line) { Print(line); });
    }
    ~HostLog() { ozl::DPrintLog::instance()->SetSink(nullptr); }
    HostLog(const HostLog&) = delete;
    HostLog& operator=(const HostLog&) = delete;

    // The step meant to fail now running; empty when none.
    void SetRefusedStep(const std::string& strWhat) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strRefusedStep = strWhat;
    }

private:
    void Print(const ozl::DLogLine& line) {
        if (line.iLevel < m_iLevel) return;
        std::string strStep;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            strStep = m_strRefusedStep;
        }
        if (strStep.empty()) {
            std::fprintf(stderr, "%s\n", ozl::DPrintLog::Format(line).c_str());
        } else {
            std::printf("kelvo-host:          library, as \"%s\" meant: %s\n", strStep.c_str(),
                        ozl::DPrintLog::Format(line).c_str());
            std::fflush(stdout);
        }
    }

    const int m_iLevel;
    std::mutex m_mutex;
    std::string m_strRefusedStep;
};

// The host's side of every step: waits on the journal, prints the verdict, counts failures and steps not
// run.
class Host final : public HostSteps {
public:
    Host(const KelvoLogic::KelvoLogic& logic, Tarsdk::SimSdk& sdk, VTStackSim::Sim& intercom,
         std::string strConfigDir, HostJournal& journal, HostLog& log)
        : m_logic(logic),
          m_sdk(sdk),
          m_intercom(intercom),
          m_strConfigDir(std::move(strConfigDir)),
          m_journal(journal),
          m_log(log) {}

    const KelvoLogic::KelvoLogic& Logic() const override { return m_logic; }
    KelvoLogic::IKelvoLogic* Module(int iType) const override {
        // Types outside 1 to kModuleTypes give null, as does a type whose module main did not
        // find.
        return iType >= 1 && iType <= kModuleTypes ? m_aModule[iType] : nullptr;
    }
    Tarsdk::SimSdk& Sdk() override { return m_sdk; }
    VTStackSim::Sim& Intercom() override { return m_intercom; }
    const std::string& ConfigDir() const override { return m_strConfigDir; }

    bool Expect(const std::string& strWhat, int iSequence, int iExpected) override {
        if (StopIfInterrupted(strWhat)) return false;
        if (iSequence < 0) return Verdict(strWhat, false, "refused at once (the request returned -1)");
        HostJournal::Answer answer;
        bool bAnswered = false;
        for (int iSecond = 1; iSecond <= kAnswerSeconds && !bAnswered; ++iSecond) {
            if (StopIfInterrupted(strWhat)) return false;
            bAnswered =
                m_journal.WaitAnswer(static_cast<uint32_t>(iSequence), std::chrono::seconds(1), answer);
            if (!bAnswered && iSecond % 5 == 0) {
                Progress("waiting for the answer to \"" + strWhat + "\": " + std::to_string(iSecond) + " s");
            }
        }
        if (!bAnswered)
            return Verdict(strWhat, false, "no answer in " + std::to_string(kAnswerSeconds) + " s");
        std::string strDetail = answer.strEvent + " " + ResultInWords(answer.iResult);
        const bool bOk = answer.iResult == iExpected;
        if (bOk && iExpected != 0) strDetail += ", as expected";
        if (!bOk) strDetail += ", expected " + ResultInWords(iExpected);
        return Verdict(strWhat, bOk, strDetail);
    }

    bool ExpectRefused(const std::string& strWhat, const std::function<int()>& fnRequest,
                       int iExpected) override {
        if (StopIfInterrupted(strWhat)) return false;
        m_log.SetRefusedStep(strWhat);
        const bool bOk = Expect(strWhat, fnRequest(), iExpected);
        m_log.SetRefusedStep(std::string());
        return bOk;
    }

    bool ExpectNotify(const std::string& strWhat, int iCode, int iCount, int iTimeoutMs) override {
        if (StopIfInterrupted(strWhat)) return false;
        const auto tEnd = Clock::now() + std::chrono::milliseconds(iTimeoutMs);
        int iSeen = 0;
        while (true) {
            if (StopIfInterrupted(strWhat)) return false;
            const auto tLeft = std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - Clock::now());
            iSeen = m_journal.WaitNotify(iCode, iCount, std::min(tLeft, std::chrono::milliseconds(2000)));
            if (iSeen >= iCount || Clock::now() >= tEnd) break;
            Progress("waiting for " + strWhat + ": " + std::to_string(iSeen) + " of " +
                     std::to_string(iCount));
        }
        return Verdict(strWhat, iSeen >= iCount,
                       std::to_string(iSeen) + " notification(s) of code " + std::to_string(iCode) +
                           ", wanted at least " + std::to_string(iCount));
    }

    bool Check(const std::string& strWhat, bool bOk, const std::string& strDetail) override {
        if (StopIfInterrupted(strWhat)) return false;
        return Verdict(strWhat, bOk, strDetail);
    }

    void NotRun(const std::string& strWhat, const std::string& strWhy) override {
        ++m_iNotRun;
        m_journal.Print("kelvo-host: [not run] " + strWhat + ": " + strWhy);
    }

    void Progress(const std::string& strLine) override { m_journal.Print("kelvo-host: " + strLine); }

    void SetModule(int iType, KelvoLogic::IKelvoLogic* pModule) { m_aModule[iType] = pModule; }
    int Steps() const { return m_iSteps + m_iNotRun; }
    int Failures() const { return m_iFailures; }
    int NotRunCount() const { return m_iNotRun; }

private:
    static constexpr int kAnswerSeconds = 20;

    // After a Ctrl-C every step still to come is reported as not run.
    bool StopIfInterrupted(const std::string& strWhat) {
        if (!g_bInterrupted.load()) return false;
        NotRun(strWhat, "interrupted");
        return true;
    }

    // The one place where steps are counted, so passed steps are always m_iSteps minus
    // m_iFailures. It returns bOk, which lets a caller print and branch in one expression.
    bool Verdict(const std::string& strWhat, bool bOk, const std::string& strDetail) {
        ++m_iSteps;
        if (!bOk) ++m_iFailures;
        m_journal.Print(std::string("kelvo-host: ") + (bOk ? "[ok]     " : "[FAILED] ") + strWhat +
                        (strDetail.empty() ? "" : ": " + strDetail));
        return bOk;
    }

    int64_t AddDevice(const std::string& strName, const Tarsdk::SimDeviceProfile& stProfile,
                      Tarsdk::SimSdk::DeviceId* pSimID) override {
        namespace Profiles = Tarsdk::SimProfiles;
        if (StopIfInterrupted("add " + strName)) return -1;
        const Tarsdk::SimSdk::DeviceId idSim = m_sdk.AddDevice(stProfile);
        if (pSimID != nullptr) *pSimID = idSim;
        auto* pDevices =
            dynamic_cast<KelvoLogic::IDeviceManager*>(Module(KelvoLogic::LOGIC_MDL_DEVICE_MANAGER));
        if (pDevices == nullptr) {
            Verdict("add " + strName, false, "no device management");
            return -1;
        }
        int64_t id = DeviceByDomain(*pDevices, stProfile.strAddress);
        if (id != KelvoLogic::ROOT_NODE_ID) {
            if (!Expect("log in " + strName + " of an earlier run", pDevices->ManualLoginDevice(id), 0))
                return -1;
        } else {
            if (!Expect("add " + strName,
                        pDevices->AddDevice(KelvoLogic::DEFAULT_NODE_ID, strName.c_str(),
                                            stProfile.strAddress.c_str(), stProfile.iPort,
                                            Profiles::kUserName, Profiles::kPassword, 1, 0, 0),
                        0)) {
                return -1;
            }
            id = DeviceByDomain(*pDevices, stProfile.strAddress);
        }
        Progress("waiting for " + strName + " to come online");
        const auto tDeadline = Clock::now() + std::chrono::seconds(20);
        bool bReady = false;
        while (id != KelvoLogic::ROOT_NODE_ID && !bReady && Clock::now() < tDeadline && !g_bInterrupted) {
            // Online and updated: the first update has loaded the device's information.
            KelvoLogic::IDevice* pDevice = pDevices->GetDevice(id);
            bReady = pDevices->IsDeviceOnline(id) && pDevice != nullptr && pDevice->IsInfoLoaded();
            if (pDevice != nullptr) pDevice->Release();
            if (!bReady) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return Verdict(strName + " online and updated", bReady, "") ? id : -1;
    }

    const KelvoLogic::KelvoLogic& m_logic;
    Tarsdk::SimSdk& m_sdk;
    VTStackSim::Sim& m_intercom;
    std::string m_strConfigDir;
    HostJournal& m_journal;
    HostLog& m_log;
    KelvoLogic::IKelvoLogic* m_aModule[kModuleTypes + 1] = {};
    int m_iSteps = 0;
    int m_iFailures = 0;
    int m_iNotRun = 0;
};

// Device management: load what the configuration directory holds, add what it lacks (a group, a region,
// an e-map, the scenario's devices), wait until every device is online and updated, rename the
// recorder's channels, search the LAN, reboot and delete the spare camera, save.
void RunDeviceManagerSteps(HostSteps& steps) {
    using namespace KelvoLogic;
    auto* pDevices = static_cast<IDeviceManager*>(steps.Module(LOGIC_MDL_DEVICE_MANAGER));
    IDeviceManager& devices = *pDevices;
    const std::string strFolder = steps.ConfigDir() + "/Organization";
    const std::string strIndex = strFolder + "/Organization.xml";
    if (Exists(strIndex)) {
        steps.Progress("loading the organisation found in " + strFolder);
    } else {
        const std::string strError = WriteFirstOrganization(strFolder);
        if (!steps.Check("first start: write an organisation of one recorder to " + strFolder,
                         strError.empty(), strError)) {
            steps.NotRun("the rest of device management", "the first organisation could not be written");
            return;
        }
    }
    // The P2P service comes first, so a P2P device of the loaded organisation logs in through it.
    devices.SetP2PServer("127.0.0.1");
    devices.SetFarvoyServer("127.0.0.1");
    devices.InitP2P();
    if (!steps.Expect("load the organisation", devices.Load(strIndex.c_str()))) {
        // Adding to a tree that did not load and saving it would put a near-empty tree in its place.
        steps.NotRun("the rest of device management", "the organisation did not load");
        return;
    }

    std::vector<GroupNode> vecGroups;
    devices.GetAllGroups(vecGroups);
    bool bGroup = false;
    for (const auto& node : vecGroups) bGroup = bGroup || node.name == "Entrance";
    if (!bGroup) steps.Expect("add the group \"Entrance\"", devices.AddGroup(DEFAULT_NODE_ID, "Entrance"));
    std::vector<RegionNode> vecRegions;
    devices.GetAllRegions(vecRegions);
    bool bRegion = false;
    for (const auto& node : vecRegions) bRegion = bRegion || node.name == "Lobby";
    if (!bRegion) steps.Expect("add the region \"Lobby\"", devices.AddRegion(DEFAULT_NODE_ID, "Lobby"));
    std::vector<EmapNode> vecEmaps;
    devices.GetAllEmaps(vecEmaps);
    bool bEmap = false;
    for (const auto& node : vecEmaps) bEmap = bEmap || node.name == "Ground floor";
    if (!bEmap) {
        steps.Expect("add the e-map \"Ground floor\"",
                     devices.AddEmap(ROOT_NODE_ID, DEFAULT_NODE_ID, DEFAULT_NODE_ID, "Ground floor", "",
                                     "ground.png"));
    }
    if (bGroup && bRegion && bEmap) steps.Progress("group, region and e-map of an earlier run are there");

    for (const HostDevice& device : ScenarioDevices()) {
        const std::string strDomain =
            device.iConnect == PROTOCOL_P2P ? std::string(kP2PSerial) : device.stProfile.strAddress;
        if (DeviceByDomain(devices, strDomain) != ROOT_NODE_ID) {
            steps.Progress(std::string("device \"") + device.pszName + "\" (" + strDomain +
                           ") is there already");
            continue;
        }
        steps.Expect(std::string("add the device \"") + device.pszName + "\" (" + strDomain + ")",
                     devices.AddDevice(DEFAULT_NODE_ID, device.pszName, strDomain.c_str(), Profiles::kPort,
                                       Profiles::kUserName, Profiles::kPassword, 1, device.iConnect, 0));
    }

    std::vector<DeviceNode> vecNodes;
    devices.GetAllDevices(vecNodes);
    std::set<std::string> setDomains;
    std::string strTwice;
    for (const auto& node : vecNodes) {
        if (!setDomains.insert(node.domain).second)
            strTwice += (strTwice.empty() ? "twice: " : ", ") + node.domain;
    }
    steps.Check("no two devices share an address (" + std::to_string(vecNodes.size()) + " devices)",
                strTwice.empty(), strTwice);

    // Online and updated: the channel records exist once the first update has been stored. The first
    // organisation's recorder and this part's devices: those the modules' parts add (in an earlier run)
    // come online with their parts.
    std::vector<std::string> vecDomains{kFirstRecorder};
    for (const HostDevice& device : ScenarioDevices()) {
        vecDomains.push_back(device.iConnect == PROTOCOL_P2P ? std::string(kP2PSerial)
                                                             : device.stProfile.strAddress);
    }
    std::vector<int64_t> vecAll;
    for (const std::string& strDomain : vecDomains) {
        const int64_t id = DeviceByDomain(devices, strDomain);
        if (id != ROOT_NODE_ID) vecAll.push_back(id);
    }
    auto ready = [&](int64_t id) {
        std::vector<int64_t> vecChannels;
        devices.GetDeviceChannelIds(id, vecChannels);
        return devices.IsDeviceOnline(id) && !vecChannels.empty();
    };
    const auto tDeadline = Clock::now() + std::chrono::seconds(60);
    auto tReport = Clock::now();
    size_t uReady = 0, uReported = SIZE_MAX;
    while (!vecAll.empty() && !g_bInterrupted) {
        uReady = 0;
        std::string strWaiting;
        for (int64_t id : vecAll) {
            if (ready(id)) {
                ++uReady;
                continue;
            }
            DeviceNode node;
            devices.GetDeviceNode(id, node);
            strWaiting += (strWaiting.empty() ? " (" : ", ") + node.name;
        }
        if (uReady == vecAll.size() || Clock::now() >= tDeadline) break;
        if (uReady != uReported || Clock::now() - tReport >= std::chrono::seconds(2)) {
            steps.Progress("waiting for devices online and updated: " + std::to_string(uReady) + " of " +
                           std::to_string(vecAll.size()) + strWaiting + ")");
            uReported = uReady;
            tReport = Clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::string strOffline;
    for (int64_t id : vecAll) {
        DeviceNode node;
        devices.GetDeviceNode(id, node);
        std::vector<int64_t> vecChannels;
        devices.GetDeviceChannelIds(id, vecChannels);
        std::string strLine = "device " + std::to_string(id) + " \"" + node.name + "\" (type " +
                              std::to_string(devices.GetDeviceType(id)) + ") " +
                              (devices.IsDeviceOnline(id) ? "online" : "offline") + ", " +
                              std::to_string(vecChannels.size()) + " channels:";
        for (int64_t idChannel : vecChannels) {
            ChannelNode channel;
            if (devices.GetChannelNode(idChannel, channel) == 0) strLine += " [" + channel.name + "]";
        }
        steps.Progress(strLine);
        if (!ready(id)) strOffline += (strOffline.empty() ? "not ready: " : ", ") + node.name;
    }
    const std::string strOnline = "every device of this part online and updated";
    if (vecAll.size() != vecDomains.size()) {
        steps.NotRun(strOnline, std::to_string(vecDomains.size() - vecAll.size()) + " of its " +
                                    std::to_string(vecDomains.size()) +
                                    " devices are not in the organisation");
    } else {
        steps.Check(strOnline + " (" + std::to_string(uReady) + " of " + std::to_string(vecAll.size()) + ")",
                    uReady == vecAll.size(), strOffline);
    }

    // A video input's name is set on the device first, so the recorder must be online for these.
    const int64_t idRecorder = DeviceByDomain(devices, kFirstRecorder);
    std::vector<int64_t> vecChannels;
    devices.GetDeviceChannelIds(idRecorder, vecChannels);
    if (idRecorder == ROOT_NODE_ID || !ready(idRecorder)) {
        steps.NotRun("rename the recorder's channels", "the recorder is not online and updated");
    }
    for (int64_t idChannel : vecChannels) {
        if (!ready(idRecorder)) break;
        const std::string strName = "Channel " + std::to_string(idChannel) + " (renamed)";
        steps.Expect("rename channel " + std::to_string(idChannel) + " to \"" + strName + "\"",
                     devices.ModifyChannel(idChannel, strName.c_str()));
    }
    std::vector<int64_t> vecChannelIds;
    devices.GetAllChannelIds(vecChannelIds);
    const int64_t idMissing = vecChannelIds.empty() ? 1000000 : vecChannelIds.back() + 1000000;
    steps.ExpectRefused("rename a channel that does not exist (refused on purpose)",
                        [&] { return devices.ModifyChannel(idMissing, "Nowhere"); });

    if (steps.Expect("start a LAN search", devices.StartSearchDevice())) {
        steps.ExpectNotify("LAN search hits", EventCode::DeviceManagerNotifySearchDevice, 1, 10000);
    } else {
        steps.NotRun("LAN search hits", "the search did not start");
    }

    const int64_t idSpare = DeviceByDomain(devices, "192.168.1.25");
    if (idSpare == ROOT_NODE_ID) {
        steps.NotRun("reboot and delete the spare camera", "it is not in the organisation");
    } else {
        steps.Expect("reboot the spare camera", devices.RebootDevice(idSpare));
        if (steps.Expect("delete the spare camera", devices.DelDevice(idSpare))) {
            DeviceNode spare;
            steps.Check("the spare camera is gone", devices.GetDeviceNode(idSpare, spare) != 0);
        } else {
            steps.NotRun("the spare camera is gone", "its delete failed");
        }
    }

    steps.Expect("save the organisation", devices.Save(strIndex.c_str()));
    std::vector<int64_t> vecGroupIds, vecRegionIds, vecEmapIds, vecDeviceIds;
    devices.GetAllGroupIds(vecGroupIds);
    devices.GetAllRegionIds(vecRegionIds);
    devices.GetAllEmapIds(vecEmapIds);
    devices.GetAllDeviceIds(vecDeviceIds);
    vecChannelIds.clear();
    devices.GetAllChannelIds(vecChannelIds);
    // The group, region and e-map trees each hang from a virtual root, which is no record of its own.
    auto records = [](const std::vector<int64_t>& vecIds) {
        return std::to_string(
            std::count_if(vecIds.begin(), vecIds.end(), [](int64_t id) { return id != ROOT_NODE_ID; }));
    };
    steps.Progress("organisation: " + records(vecGroupIds) + " groups, " + records(vecRegionIds) +
                   " regions, " + records(vecEmapIds) + " e-maps, " + std::to_string(vecDeviceIds.size()) +
                   " devices, " + std::to_string(vecChannelIds.size()) + " channels");
}

// Each module's part of the scenario, in module order; a part runs only when its module is there. A
// module's part declared at the end of HostSteps.h is one more line here, e.g.
// {KelvoLogic::LOGIC_MDL_MONITOR, &RunMonitorSteps}.
struct ModulePart {
    int iType;
    // Takes the interface and not Host, so the parts in the other files need nothing but
    // HostSteps.h.
    void (*pfnRun)(HostSteps&);
};
// Device management must come first: it loads the organisation, and the later parts add their
// devices through it. The alarm manager has no row of its own because RunMonitorSteps covers it.
const ModulePart kModuleParts[] = {
    {KelvoLogic::LOGIC_MDL_DEVICE_MANAGER, &RunDeviceManagerSteps},
    {KelvoLogic::LOGIC_MDL_MONITOR, &RunMonitorSteps},
    {KelvoLogic::LOGIC_MDL_VIDEO_WALL, &RunVideoWallSteps},
    {KelvoLogic::LOGIC_MDL_VIDEO_TALK, &RunVideoTalkSteps},
    {KelvoLogic::LOGIC_MDL_ACCESS_CONTROL, &RunAccessControlSteps},
};

void Usage(FILE* pOut) {
    std::fprintf(pOut,
                 "usage: kelvo-host [--config DIR] [-v | -vv] [-h | --help]\n"
                 "Runs the library against simulated devices and checks every answer.\n"
                 "  --config DIR, --config=DIR\n"
                 "                use DIR as the configuration directory (made when missing) and keep it:\n"
                 "                a second run loads what the first left. Without it a fresh temporary\n"
                 "                directory is used and removed at the end (also after Ctrl-C)\n"
                 "  -v            also print the library's information lines (-vv: traces too); by\n"
                 "                default only its warnings and errors\n"
                 "  -h, --help    print this and exit\n"
                 "Exit code: 0 when every step got the result it expected, 1 when any did not (or did not\n"
                 "run), 2 for bad options or a directory that cannot be used.\n");
}

struct Options {
    bool bConfigGiven = false;
    // Empty means that no directory was given and a temporary one is to be made.
    std::string strConfigDir;
    int iVerbose = 0;
};

// 0 to run, 1 to exit 0 (help printed), 2 on bad options.
int ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        if (strArg == "--help" || strArg == "-h") {
            Usage(stdout);
            return 1;
        } else if (strArg == "--config" && i + 1 < argc) {
            options.bConfigGiven = true;
            options.strConfigDir = argv[++i];
        } else if (strArg.rfind("--config=", 0) == 0) {
            options.bConfigGiven = true;
            options.strConfigDir = strArg.substr(9);
        } else if (strArg == "-v" || strArg == "--verbose") {
            options.iVerbose = std::max(options.iVerbose, 1);
        } else if (strArg == "-vv") {
            options.iVerbose = 2;
        } else {
            std::fprintf(stderr, "kelvo-host: unknown or incomplete option \"%s\"\n", strArg.c_str());
            Usage(stderr);
            return 2;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (int iParsed = ParseOptions(argc, argv, options)) return iParsed == 1 ? 0 : 2;
    HostLog log(options.iVerbose >= 2   ? ozl::LOG_TRACE
                : options.iVerbose == 1 ? ozl::LOG_INFO
                                        : ozl::LOG_WARN);

    const bool bTemporary = !options.bConfigGiven;
    std::string strConfigDir = options.strConfigDir;
    if (bTemporary) {
        const char* pszTmp = std::getenv("TMPDIR");
        std::string strTemplate = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/kelvo-host-XXXXXX";
        if (mkdtemp(strTemplate.data()) == nullptr) {
            std::fprintf(stderr, "kelvo-host: cannot make a temporary directory from \"%s\": %s\n",
                         strTemplate.c_str(), std::strerror(errno));
            return 2;
        }
        strConfigDir = strTemplate;
    }
    // Before any step: a directory the host cannot write would make every later step fail for that
    // one reason.
    std::string strProblem = ProbeDirectory(strConfigDir);
    // The P2P service reads its settings from the working directory: the configuration directory here.
    char szAbsolute[PATH_MAX];
    if (strProblem.empty() &&
        (realpath(strConfigDir.c_str(), szAbsolute) == nullptr || chdir(szAbsolute) != 0))
        strProblem = std::string("cannot enter it: ") + std::strerror(errno);
    if (!strProblem.empty()) {
        std::fprintf(stderr, "kelvo-host: cannot use \"%s\" as the configuration directory: %s\n",
                     strConfigDir.c_str(), strProblem.c_str());
        if (bTemporary) {
            std::error_code ec;
            std::filesystem::remove_all(strConfigDir, ec);
        }
        return 2;
    }
    strConfigDir = szAbsolute;
    CatchInterrupts();
    Say("configuration directory " + strConfigDir +
        (bTemporary ? " (temporary, removed at the end; --config DIR keeps one)" : " (kept)"));
    // The organisation's backups live under the common library's configuration directory.
    Common::CSingleton<Common::CGlobalDataCenter>::GetInstance()->SetConfigDirPath(strConfigDir);

    Tarsdk::SimSdk sdk;
    P2PDll::SetApi(P2PSim::Api());
    P2PSim::Sim relay;
    P2PSim::Relay stRelay;
    stRelay.strAddress = "127.0.0.1";
    stRelay.strPassword = kRelayPassword;
    relay.AddRelay(stRelay);
    relay.AttachSdk(&sdk);
    // The simulated intercom network, installed (as a real host installs its stack libraries) before the
    // library starts the intercom module.
    VTStackSim::Sim intercom;
    VTStack::SetApi(VTStackSim::Api());
    // The simulated network: the first organisation's recorder (no credentials) and the scenario's devices.
    Tarsdk::SimDeviceProfile stRecorder = Profiles::Nvr(kFirstRecorder, 1);
    stRecorder.strUserName.clear();
    stRecorder.strPassword.clear();
    sdk.AddDevice(stRecorder);
    for (const HostDevice& device : ScenarioDevices()) {
        const Tarsdk::SimSdk::DeviceId id = sdk.AddDevice(device.stProfile);
        if (device.iConnect == KelvoLogic::PROTOCOL_P2P) relay.RegisterDevice(kP2PSerial, id);
    }
    const std::string strInstallation = strConfigDir + "/Installation.xml";
    RegistryStub registry(kP2PSerial, Profiles::kPort, RegistryPortInSettings(strInstallation));
    if (registry.Port() == 0)
        Say("the simulated P2P registry could not listen: the P2P device stays offline");
    const bool bSettings = WriteP2PSettings(registry.Port());
    const std::string strRefusal = InstallationRefusal(strInstallation);
    if (!strRefusal.empty()) {
        Say("Installation.xml is refused (" + strRefusal +
            "): the library takes the built-in defaults for every key, so the P2P registry is looked for "
            "at 127.0.0.3 and 127.0.0.4 port 80, not at this host's simulated one (the P2P device stays "
            "offline), and stored device credentials are keyed with the default label words");
    }

    const KelvoLogic::KelvoLogic* pLogic = KelvoLogic::KelvoLogic::Instance();
    if (pLogic == nullptr) {
        std::fprintf(stderr, "kelvo-host: the library has no facade\n");
        return 1;
    }
    HostJournal journal;
    Host host(*pLogic, sdk, intercom, strConfigDir, journal, log);
    host.Check("write the settings files that are missing", bSettings, "");
    const bool bInit =
        host.Check("initialise the library", pLogic->Init(&sdk, strConfigDir.c_str()) == 0, "");

    std::vector<std::unique_ptr<HostObserver>> observers(kModuleTypes + 1);
    for (int iType = 1; iType <= kModuleTypes && bInit; ++iType) {
        // The facade hands out the module as a constant interface; its operations are the host's to call.
        auto* pModule = const_cast<KelvoLogic::IKelvoLogic*>(pLogic->GetLogicMdl(iType));
        if (pModule == nullptr) {
            Say("module " + std::to_string(iType) + " (" + kModuleNames[iType] + ") is not available");
            continue;
        }
        observers[iType] = std::make_unique<HostObserver>(kModuleNames[iType], journal);
        pModule->AddObserver(observers[iType].get());
        host.SetModule(iType, pModule);
        Say("module " + std::to_string(iType) + " (" + kModuleNames[iType] + ") ready");
    }

    for (const ModulePart& part : kModuleParts) {
        if (!bInit) {
            host.NotRun(std::string("the ") + kModuleNames[part.iType] + " part",
                        "the library did not initialise");
            continue;
        }
        if (host.Module(part.iType) == nullptr) continue;
        if (g_bInterrupted) {
            host.NotRun(std::string("the ") + kModuleNames[part.iType] + " part", "interrupted");
            continue;
        }
        Say(std::string("--- ") + kModuleNames[part.iType]);
        part.pfnRun(host);
    }

    for (int iType = 1; iType <= kModuleTypes; ++iType) {
        if (host.Module(iType) != nullptr) host.Module(iType)->DelObserver(observers[iType].get());
    }
    pLogic->UnInit();
    KelvoLogic::KelvoLogic::UnInstance();
    P2PDll::SetApi(nullptr);
    VTStack::SetApi(nullptr);
    if (bTemporary) {
        std::error_code ec;
        std::filesystem::remove_all(strConfigDir, ec);
    }
    Say(std::to_string(host.Steps()) +
        " steps: " + std::to_string(host.Steps() - host.Failures() - host.NotRunCount()) + " passed, " +
        std::to_string(host.Failures()) + " failed" +
        (host.NotRunCount() != 0 ? ", " + std::to_string(host.NotRunCount()) + " not run" : "") +
        (g_bInterrupted ? " (interrupted)" : ""));
    return host.Failures() == 0 && host.NotRunCount() == 0 ? 0 : 1;
}
