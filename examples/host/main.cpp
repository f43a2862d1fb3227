// kelvo-host: a console host that drives the library the way the client's user interface does:
// it starts a simulated device network, initialises the library with a fresh configuration
// directory, takes every module, registers an observer on each, runs the scenario of what the
// modules offer and exits 0 only when every posted request got its response.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HostObserver.h"
#include "IDeviceManager.h"
#include "KelvoLogic.h"
#include "common/CGlobalDataCenter.h"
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

}  // namespace

int main(int argc, char** argv) {
    std::string strConfigDir = argc > 1 ? argv[1] : "./config";
    mkdir(strConfigDir.c_str(), 0755);
    Common::CSingleton<Common::CGlobalDataCenter>::GetInstance()->SetConfigDirPath(strConfigDir);

    Tarsdk::SimSdk sdk;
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
    }

    for (int iType = 1; iType <= 6; ++iType) {
        if (modules[iType]) modules[iType]->DelObserver(observers[iType].get());
    }
    pLogic->UnInit();
    KelvoLogic::KelvoLogic::UnInstance();
    std::printf("kelvo-host: %d of %d requests answered\n", iAnswered, iPosted);
    return iAnswered == iPosted ? 0 : 1;
}
