// kelvo-consumer: the smallest program of one's own on the installed library. It initialises the library
// with a configuration directory, takes device management, saves and loads an empty organisation, adds a
// group, saves, loads again and checks that the group came back, then shuts the library down. It passes no
// device SDK, so no device is reached. Its intercom part installs the program's own intercom stack table
// (a real host fills it from its stack libraries) and checks that the intercom module called into it.
// Exits 0 when every answer was success, 1 otherwise.
//   kelvo-consumer [DIR]   (default: a fresh directory under /tmp, removed at the end)
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "IDeviceManager.h"
#include "IKelvoLogicObserver.h"
#include "KelvoEventCodes.h"
#include "KelvoLogic.h"
#include "KelvoLogicEvent.h"
#include "common/CGlobalDataCenter.h"
#include "vtstack/VTStack.h"

namespace {

// The intercom stack as this program provides it: it has no intercom network, so both stacks refuse to
// start (the intercom module logs that); the count shows that the library reached the program's table.
std::atomic<int> g_iStackStarts{0};
int32_t RefuseStart() {
    ++g_iStackStarts;
    return VTStack::VT_NOT_LOADED;
}
int32_t NoError() { return 0; }

// Keeps each response's code and result by sequence number; called on the library's bus thread.
class Answers final : public KelvoLogic::IKelvoLogicObserver {
public:
    void OnResponse(KelvoLogic::KelvoLogicEvent* pEvent) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mapAnswer[pEvent->m_uSequence] = {pEvent->m_iCode, pEvent->m_iResult};
        m_cv.notify_all();
    }
    void OnNotify(KelvoLogic::KelvoLogicEvent*) override {}

    // True when the request of that sequence number was answered with the code and success in 10 s.
    bool Succeeded(const char* pszWhat, int iSequence, int iCode) {
        bool bOk = false;
        if (iSequence >= 0) {
            std::unique_lock<std::mutex> lock(m_mutex);
            const auto uSeq = static_cast<uint32_t>(iSequence);
            if (m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_mapAnswer.count(uSeq) != 0; })) {
                bOk = m_mapAnswer[uSeq].first == iCode && m_mapAnswer[uSeq].second == 0;
            }
        }
        std::printf("kelvo-consumer: %s: %s\n", pszWhat, bOk ? "success" : "FAILED");
        return bOk;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<uint32_t, std::pair<int, int>> m_mapAnswer;
};

}  // namespace

int main(int argc, char** argv) {
    namespace Code = KelvoLogic::EventCode;
    const bool bTemporary = argc < 2;
    std::string strDir = argc > 1 ? argv[1] : "/tmp/kelvo-consumer-XXXXXX";
    if (bTemporary && mkdtemp(strDir.data()) == nullptr) return 1;
    strDir = std::filesystem::absolute(strDir).string();
    std::filesystem::create_directories(strDir + "/Organization");
    // The intercom module keeps its settings and directory in the settings directory, on Linux the working
    // directory: the configuration directory here, as for the example host.
    if (chdir(strDir.c_str()) != 0) return 1;
    // Backups of the organisation go under the common library's configuration directory.
    Common::CSingleton<Common::CGlobalDataCenter>::GetInstance()->SetConfigDirPath(strDir);

    VTStack::VTStackApi stStack{};
    stStack.pfnVTC_InitStack = &RefuseStart;
    stStack.pfnVTS_InitStack = &RefuseStart;
    stStack.pfnVTC_GetLastError = &NoError;
    stStack.pfnVTS_GetLastError = &NoError;
    VTStack::SetApi(&stStack);

    const KelvoLogic::KelvoLogic* pLogic = KelvoLogic::KelvoLogic::Instance();
    bool bOk = pLogic != nullptr && pLogic->Init(nullptr, strDir.c_str()) == 0;
    auto* pDevices = bOk ? static_cast<KelvoLogic::IDeviceManager*>(
                               const_cast<KelvoLogic::IKelvoLogic*>(pLogic->GetLogicMdl(1)))
                         : nullptr;
    Answers answers;
    bOk = pDevices != nullptr && pDevices->AddObserver(&answers) == 0;
    if (bOk) {
        const std::string strIndex = strDir + "/Organization/Organization.xml";
        // A fresh directory has no organisation yet: the first save writes an empty one to load.
        bOk = answers.Succeeded("save the empty organisation", pDevices->Save(strIndex.c_str()),
                                Code::DeviceManagerSave) &&
              answers.Succeeded("load it", pDevices->Load(strIndex.c_str()), Code::DeviceManagerLoad) &&
              answers.Succeeded("add a group", pDevices->AddGroup(KelvoLogic::DEFAULT_NODE_ID, "Lobby"),
                                Code::DeviceManagerAddGroup) &&
              answers.Succeeded("save", pDevices->Save(strIndex.c_str()), Code::DeviceManagerSave) &&
              answers.Succeeded("load again", pDevices->Load(strIndex.c_str()), Code::DeviceManagerLoad);
        std::vector<KelvoLogic::GroupNode> vecGroups;
        pDevices->GetAllGroups(vecGroups);
        bool bFound = false;
        for (const auto& group : vecGroups) bFound = bFound || group.name == "Lobby";
        std::printf("kelvo-consumer: the saved group is back after the load: %s\n", bFound ? "yes" : "NO");
        bOk = bOk && bFound;
        pDevices->DelObserver(&answers);
    }
    if (bOk) {
        const bool bIntercom = pLogic->GetLogicMdl(KelvoLogic::LOGIC_MDL_VIDEO_TALK) != nullptr;
        std::printf("kelvo-consumer: the intercom module started on the program's stack table: %s\n",
                    bIntercom && g_iStackStarts > 0 ? "yes" : "NO");
        bOk = bIntercom && g_iStackStarts > 0;
    }
    if (pLogic != nullptr) bOk = pLogic->UnInit() == 0 && bOk;
    bOk = KelvoLogic::KelvoLogic::UnInstance() == 0 && bOk;
    VTStack::SetApi(nullptr);
    if (bTemporary) std::filesystem::remove_all(strDir);
    std::printf("kelvo-consumer: %s\n", bOk ? "every step succeeded" : "a step FAILED");
    return bOk ? 0 : 1;
}
