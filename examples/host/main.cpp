// kelvo-host: a console host that drives the library the way the client's user interface does:
// it starts a simulated device network, initialises the library with a fresh configuration
// directory, takes every module, registers an observer on each, runs the scenario of what the
// modules offer and exits 0 only when every posted request got its response.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HostObserver.h"
#include "IDeviceManager.h"
#include "KelvoLogic.h"
#include "common/CGlobalDataCenter.h"
#include "p2p/P2PDll.h"
#include "p2p/P2PSim.h"
#include "tarsdk/SimProfiles.h"
#include "tarsdk/SimSdk.h"

namespace {

const char* const kModuleNames[] = {"",          "DeviceManager", "Monitor",      "AlarmManager",
                                    "VideoWall", "VideoTalk",     "AccessControl"};

// The organisation a first start finds: one recorder with a camera input and an alarm input, written in
// the store's file format (no credentials: the simulated recorder below takes none).
void WriteFirstOrganization(const std::string& strFolder) {
    mkdir(strFolder.c_str(), 0755);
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
    for (const auto& file : kFiles)
        std::ofstream(strFolder + "/" + file.first, std::ios::trunc) << file.second;
}

// Device management: load the organisation, add a group, a region and an e-map, rename every channel,
// save. Each request waits for its response.
void RunDeviceManagement(KelvoLogic::IDeviceManager* pDevices, HostObserver& observer, Tarsdk::SimSdk& sdk,
                         const std::string& strConfigDir, int& iPosted, int& iAnswered) {
    Tarsdk::SimDeviceProfile stRecorder = Tarsdk::SimProfiles::Nvr("192.168.1.10", 1);
    stRecorder.strUserName.clear();
    stRecorder.strPassword.clear();
    sdk.AddDevice(stRecorder);
    const std::string strFolder = strConfigDir + "/Organization";
    const std::string strIndex = strFolder + "/Organization.xml";
    if (!std::ifstream(strIndex)) WriteFirstOrganization(strFolder);

    auto step = [&](const char* pszWhat, int iSequence) {
        ++iPosted;
        bool bAnswered = observer.WaitResponse(iSequence);
        if (bAnswered) ++iAnswered;
        std::printf("kelvo-host: %s: request %d %s\n", pszWhat, iSequence,
                    bAnswered ? "answered" : "NOT answered");
    };
    step("load the organisation", pDevices->Load(strIndex.c_str()));
    step("add a group", pDevices->AddGroup(1, "Entrance"));
    step("add a region", pDevices->AddRegion(1, "Lobby"));
    step("add an e-map", pDevices->AddEmap(-1, 1, 1, "Ground floor", "", "ground.png"));
    std::vector<int64_t> vecChannels;
    pDevices->GetAllChannelIds(vecChannels);
    for (int64_t idChannel : vecChannels) {
        std::string strName = "Channel " + std::to_string(idChannel) + " (renamed)";
        step("rename a channel", pDevices->ModifyChannel(idChannel, strName.c_str()));
    }
    step("save the organisation", pDevices->Save(strIndex.c_str()));
    std::vector<int64_t> vecGroups, vecRegions, vecEmaps, vecDevices;
    pDevices->GetAllGroupIds(vecGroups);
    pDevices->GetAllRegionIds(vecRegions);
    pDevices->GetAllEmapIds(vecEmaps);
    pDevices->GetAllDeviceIds(vecDevices);
    // The counts include the virtual roots of the group, region and e-map trees.
    std::printf("kelvo-host: organisation: %zu groups, %zu regions, %zu e-maps, %zu devices, %zu channels\n",
                vecGroups.size(), vecRegions.size(), vecEmaps.size(), vecDevices.size(), vecChannels.size());
}

// The simulated cloud registry on 127.0.0.1: answers every port lookup with the port of its one serial.
class RegistryStub {
public:
    RegistryStub(std::string strSerial, int iDevicePort)
        : m_strSerial(std::move(strSerial)), m_iDevicePort(iDevicePort) {
        m_iFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t uLen = sizeof(addr);
        if (m_iFd < 0 || bind(m_iFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
            listen(m_iFd, 8) != 0 || getsockname(m_iFd, reinterpret_cast<sockaddr*>(&addr), &uLen) != 0) {
            return;
        }
        m_iPort = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~RegistryStub() {
        m_bStop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_iFd >= 0) close(m_iFd);
    }
    int Port() const { return m_iPort; }

private:
    void Serve() {
        while (!m_bStop) {
            pollfd stPoll{m_iFd, POLLIN, 0};
            if (poll(&stPoll, 1, 50) <= 0) continue;
            const int iConn = accept(m_iFd, nullptr, nullptr);
            if (iConn < 0) continue;
            std::string strIn;
            char szBuf[4096];
            // The head, then as many body bytes as it announces.
            for (int i = 0; i < 100 && strIn.find("\r\n\r\n") == std::string::npos; ++i) {
                pollfd stConn{iConn, POLLIN, 0};
                if (poll(&stConn, 1, 50) <= 0) continue;
                const ssize_t n = recv(iConn, szBuf, sizeof(szBuf), 0);
                if (n <= 0) break;
                strIn.append(szBuf, static_cast<size_t>(n));
            }
            const std::string strBody = "{&quot;devSequence&quot;:&quot;" + m_strSerial +
                                        "&quot;,&quot;port&quot;:" + std::to_string(m_iDevicePort) + "}";
            const std::string strOut =
                "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(strBody.size()) +
                "\r\nConnection: close\r\n\r\n" + strBody;
            send(iConn, strOut.data(), strOut.size(), MSG_NOSIGNAL);
            close(iConn);
        }
    }

    std::string m_strSerial;
    int m_iDevicePort;
    int m_iFd = -1;
    int m_iPort = 0;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

void WriteText(const std::string& strPath, const std::string& strText) {
    std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strText;
}

// The P2P service's settings in the settings directory (the working folder here): the relay and the
// registry both on 127.0.0.1, the registry at the stub's port and without the long pauses.
void WriteP2PSettings(int iRegistryPort) {
    WriteText("P2PServer.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<P2PServer>\n  <Server "
              "ip=\"127.0.0.1\"/>\n</P2PServer>\n");
    WriteText("FarvoyServer.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FarvoyServer>\n  <Server "
              "ip=\"127.0.0.1\"/>\n</FarvoyServer>\n");
    WriteText("Installation.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Installation version=\"1.0\">\n"
              "  <Setting name=\"P2PRegistryHost1\" value=\"127.0.0.1\"/>\n"
              "  <Setting name=\"P2PRegistryPort\" value=\"" +
                  std::to_string(iRegistryPort) +
                  "\"/>\n"
                  "  <Setting name=\"P2PRegistryPauseMs\" value=\"0\"/>\n"
                  "  <Setting name=\"P2PRegistryConnectTimeoutMs\" value=\"1000\"/>\n"
                  "  <Setting name=\"P2PRegistryAnswerWaitMs\" value=\"1000\"/>\n"
                  "</Installation>\n");
}

// Devices: a handful of kinds added directly and one through a P2P tunnel, waited for until they are
// online and updated; their channels, a LAN search, a reboot and a delete.
void RunDevices(KelvoLogic::IDeviceManager* pDevices, HostObserver& observer, Tarsdk::SimSdk& sdk,
                P2PSim::Sim& relay, int& iPosted, int& iAnswered) {
    auto step = [&](const char* pszWhat, int iSequence) {
        ++iPosted;
        bool bAnswered = observer.WaitResponse(iSequence);
        if (bAnswered) ++iAnswered;
        std::printf("kelvo-host: %s: request %d %s\n", pszWhat, iSequence,
                    bAnswered ? "answered" : "NOT answered");
    };
    namespace Profiles = Tarsdk::SimProfiles;
    const std::vector<std::pair<const char*, Tarsdk::SimDeviceProfile>> direct = {
        {"Door camera", Profiles::Ipc("192.168.1.21")},
        {"Recorder 2", Profiles::Dvr("192.168.1.22", 4)},
        {"Door station", Profiles::Vto("192.168.1.23")},
        {"Door controller", Profiles::Bsc("192.168.1.24", 2)},
    };
    for (const auto& device : direct) sdk.AddDevice(device.second);
    const char* const kSerial = "SN-KELVO-0001";
    relay.RegisterDevice(kSerial, sdk.AddDevice(Profiles::Nvr("10.99.0.1", 4)));

    std::vector<int64_t> vecBefore;
    pDevices->GetAllDeviceIds(vecBefore);
    for (const auto& device : direct) {
        step("add a device",
             pDevices->AddDevice(1, device.first, device.second.strAddress.c_str(), Profiles::kPort,
                                 Profiles::kUserName, Profiles::kPassword, 1, 0, 0));
    }
    step("add a P2P device", pDevices->AddDevice(1, "Remote recorder", kSerial, Profiles::kPort,
                                                 Profiles::kUserName, Profiles::kPassword, 1, 19, 0));
    std::vector<int64_t> vecAll;
    pDevices->GetAllDeviceIds(vecAll);
    // Online and updated: the channel records exist once the first update has been stored.
    auto ready = [&](int64_t id) {
        std::vector<int64_t> vecChannels;
        pDevices->GetDeviceChannelIds(id, vecChannels);
        return pDevices->IsDeviceOnline(id) && !vecChannels.empty();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    bool bAllReady = false;
    while (!bAllReady && std::chrono::steady_clock::now() < deadline) {
        bAllReady = true;
        for (int64_t id : vecAll) bAllReady = bAllReady && ready(id);
        if (!bAllReady) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (int64_t id : vecAll) {
        KelvoLogic::DeviceNode node;
        pDevices->GetDeviceNode(id, node);
        std::vector<int64_t> vecChannels;
        pDevices->GetDeviceChannelIds(id, vecChannels);
        std::printf("kelvo-host: device %lld \"%s\" (type %d) %s, %zu channels:", static_cast<long long>(id),
                    node.name.c_str(), pDevices->GetDeviceType(id),
                    pDevices->IsDeviceOnline(id) ? "online" : "offline", vecChannels.size());
        for (int64_t idChannel : vecChannels) {
            KelvoLogic::ChannelNode channel;
            if (pDevices->GetChannelNode(idChannel, channel) == 0) std::printf(" [%s]", channel.name.c_str());
        }
        std::printf("\n");
    }
    if (!bAllReady) std::printf("kelvo-host: not every device came online and was updated\n");

    step("start a LAN search", pDevices->StartSearchDevice());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (vecAll.size() > vecBefore.size()) {
        step("reboot a device", pDevices->RebootDevice(vecAll[vecBefore.size()]));
        step("delete a device",
             pDevices->DelDevice(vecAll.back() == vecAll[vecBefore.size()] ? vecAll.back()
                                                                           : vecAll[vecBefore.size() + 1]));
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string strConfigDir = argc > 1 ? argv[1] : "./config";
    mkdir(strConfigDir.c_str(), 0755);
    // The P2P service reads its settings from the working folder: the configuration directory here.
    char szAbsolute[PATH_MAX];
    if (realpath(strConfigDir.c_str(), szAbsolute) != nullptr) strConfigDir = szAbsolute;
    if (chdir(strConfigDir.c_str()) != 0) {
        std::fprintf(stderr, "kelvo-host: cannot enter %s\n", strConfigDir.c_str());
        return 1;
    }
    Common::CSingleton<Common::CGlobalDataCenter>::GetInstance()->SetConfigDirPath(strConfigDir);

    Tarsdk::SimSdk sdk;
    // The simulated relay (with the built-in relay's address and password) and the registry.
    P2PDll::SetApi(P2PSim::Api());
    P2PSim::Sim relay;
    P2PSim::Relay stRelay;
    stRelay.strAddress = "127.0.0.1";
    stRelay.strPassword = "relay-one-password-1";
    relay.AddRelay(stRelay);
    relay.AttachSdk(&sdk);
    RegistryStub registry("SN-KELVO-0001", Tarsdk::SimProfiles::kPort);
    WriteP2PSettings(registry.Port());
    const KelvoLogic::KelvoLogic* pLogic = KelvoLogic::KelvoLogic::Instance();
    if (pLogic == nullptr) {
        std::fprintf(stderr, "kelvo-host: the library has no facade\n");
        return 1;
    }
    pLogic->Init(&sdk, strConfigDir.c_str());
    std::printf("kelvo-host: library initialised with %s\n", strConfigDir.c_str());

    std::vector<std::unique_ptr<HostObserver>> observers(7);
    std::vector<KelvoLogic::IKelvoLogic*> modules(7, nullptr);
    for (int iType = 1; iType <= 6; ++iType) {
        // The facade hands out the module as a constant interface; its operations are the host's to call.
        modules[iType] = const_cast<KelvoLogic::IKelvoLogic*>(pLogic->GetLogicMdl(iType));
        if (modules[iType] == nullptr) {
            std::printf("kelvo-host: module %d (%s) is not available\n", iType, kModuleNames[iType]);
            continue;
        }
        observers[iType] = std::make_unique<HostObserver>(kModuleNames[iType]);
        modules[iType]->AddObserver(observers[iType].get());
        std::printf("kelvo-host: module %d (%s) ready\n", iType, kModuleNames[iType]);
    }

    int iPosted = 0, iAnswered = 0;
    // The scenario of each module's requests goes here as the modules gain them.
    if (modules[KelvoLogic::LOGIC_MDL_DEVICE_MANAGER] != nullptr) {
        RunDeviceManagement(
            static_cast<KelvoLogic::IDeviceManager*>(modules[KelvoLogic::LOGIC_MDL_DEVICE_MANAGER]),
            *observers[KelvoLogic::LOGIC_MDL_DEVICE_MANAGER], sdk, strConfigDir, iPosted, iAnswered);
        auto* pDevices =
            static_cast<KelvoLogic::IDeviceManager*>(modules[KelvoLogic::LOGIC_MDL_DEVICE_MANAGER]);
        pDevices->SetP2PServer("127.0.0.1");
        pDevices->SetFarvoyServer("127.0.0.1");
        pDevices->InitP2P();
        RunDevices(pDevices, *observers[KelvoLogic::LOGIC_MDL_DEVICE_MANAGER], sdk, relay, iPosted,
                   iAnswered);
    }

    for (int iType = 1; iType <= 6; ++iType) {
        if (modules[iType]) modules[iType]->DelObserver(observers[iType].get());
    }
    pLogic->UnInit();
    KelvoLogic::KelvoLogic::UnInstance();
    P2PDll::SetApi(nullptr);
    std::printf("kelvo-host: %d of %d requests answered\n", iAnswered, iPosted);
    return iAnswered == iPosted ? 0 : 1;
}
