// The module of live view (type 2): snapshots written as JPEG files, and I-frame, PTZ, fisheye and
// master-slave requests relayed to the device SDK. Made and owned by the module table, on the bus as a
// handler. Host threads call its interface; the bus thread runs HandleMsg and writes the files; SDK
// threads deliver answers (pending mutex) and pictures (snapshot mutex); the two are never held together.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "IMonitor.h"
#include "KelvoLogicBase.h"
#include "MonitorEvents.h"
#include "tarsdk/ITARSDKEntity.h"

namespace KelvoLogic {

class Monitor : public KelvoLogicBase<IMonitor> {
public:
    // The largest picture kept; a larger one is dropped like a picture without data.
    static constexpr int32_t kMaxSnapshotBytes = 32 * 1024 * 1024;

    Monitor(KelvoLogicImpl* pOwner, const Tarsdk::ITARSDKEntity* pEntity, const char* pszConfigDir);
    ~Monitor() override;
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;
    const char* GetName() const override { return "Monitor"; }

    int Init() override;
    int UnInit() override;
    int GetSnapshot(int64_t i64DeviceID, int iChannel) override;
    int MakeIFrame(int64_t i64DeviceID, int iChannel, int iStream) override;
    int SetDeviceManager(IDeviceManager* pDeviceManager) override;
    int SetSnapshotDir(const char* pszDir) override;
    int GetPTZLocationInfo(int64_t i64DeviceID, int iChannel) override;
    int GetFisheyeLinkCfg(int64_t i64DeviceID, int iChannel) override;
    int SetFisheyeLinkCfg(int64_t i64DeviceID, int iChannel, Tarsdk::FisheyeLinkCfgInfo cfg) override;
    int MasterSlaveCfg(int64_t i64DeviceID, int iChannel) override;
    int MasterSlaveCfg(int64_t i64DeviceID, int iChannel, int iOperation,
                       Tarsdk::MasterSlaveCfgInfo& cfg) override;

private:
    // One pushed picture, kept until its notification writes it.
    struct SnapshotRecord {
        int64_t i64DeviceID = -1;
        int32_t iChannel = -1;
        int64_t i64Time = 0;
        int32_t iLength = 0;
        std::unique_ptr<unsigned char[]> pData;
    };

    int OnSdkResponse(const Tarsdk::SdkMsg* pMsg) override;
    int OnSdkNotify(const Tarsdk::SdkMsg* pMsg) override;  // snapshot data
    bool IsOwnRequest(int iCode) const override;
    int HandleRequest(const ozl::DRef<KelvoLogicMsg>& msg) override;
    int HandleNotify(const ozl::DRef<KelvoLogicMsg>& msg) override;
    // Writes the picture kept under the id: the path (empty when none could be formed) and, in
    // *pResult, 0 when the file was written in full, else 1.
    std::string SaveSnapshotFile(int32_t iSnapshotID, int32_t* pResult);
    // The file name for the picture, or empty when the device or its video input is not known.
    std::string SnapshotFileName(const SnapshotRecord& stRecord);

    std::atomic<IDeviceManager*> m_pDeviceManager{nullptr};
    Tarsdk::ConfigSubModule* m_pConfigModule = nullptr;
    Tarsdk::SubModule102* m_pModule102 = nullptr;
    ozl::DMutex* m_pSnapshotMutex;
    // Guarded by m_pSnapshotMutex.
    std::string m_strSnapshotDir = "./";
    std::map<int32_t, std::unique_ptr<SnapshotRecord>> m_mapSnapshot;
};

// The live view's rows of the event factory.
EventRows MonitorEventRows();

}  // namespace KelvoLogic
