// Helpers for the device-model tests: owning pointers that Release, a log-in through the simulated SDK
// that yields the login handle, the device queries the SDK journal recorded, and one constructor per
// stored device type. Test-thread only; the simulated SDK is owned by the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DeviceBSC.h"
#include "DeviceDVR.h"
#include "DeviceIPC.h"
#include "DeviceMatrix.h"
#include "DeviceNVD.h"
#include "DeviceNVR.h"
#include "DevicePCNVR.h"
#include "DevicePlainKinds.h"
#include "DeviceVTO.h"
#include "tarsdk/SimProfiles.h"
#include "tarsdk/SimSdk.h"

namespace devicetest {

struct Releaser {
    template <class T>
    void operator()(T* p) const {
        if (p != nullptr) p->Release();
    }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser>;

// One stored device type and how to build its object.
struct KindCase {
    const char* pszName;
    int32_t iType;
    std::function<KelvoLogic::IDevice*(Tarsdk::ITARSDKEntity*)> fnMake;
};

inline const std::vector<KindCase>& AllKinds() {
    using namespace KelvoLogic;
    static const std::vector<KindCase> vecKinds = {
        {"Unknown", 0, [](Tarsdk::ITARSDKEntity* p) -> IDevice* { return new DeviceUnknown(p); }},
        {"IPC", 1, [](Tarsdk::ITARSDKEntity* p) -> IDevice* { return new DeviceIPC(p); }},
        {"DVR", 2, [](Tarsdk::ITARSDKEntity* p) -> IDevice* { return new DeviceDVR(p); }},
        {"NVR", 3, [](Tarsdk::ITARSDKEntity* p) -> IDevice* { return new DeviceNVR(p); }},
        {"EVS", 4, [](Tarsdk::ITARSDKEntity* p) -> IDevice* { return new DeviceEVS(p); }},
        {"NVS", 6, [](Tarsdk::ITARSDKEntity* p) -> IDevice* { return new DeviceNVS(p); }},
        {"NVD", 7, [](Tarsdk::ITARSDKEntity* p) -> IDevice* { return new DeviceNVD(p); }},
        {"Matrix", 8, [](Tarsdk::ITARSDKEntity* p) -> IDevice* { return new DeviceMatrix(p); }},
        {"Dscon", 9, [](Tarsdk::ITARSDKEntity* p) -> IDevice* { return new DeviceDscon(p); }},
        {"VTO", 10, [](Tarsdk::ITARSDKEntity* p) -> IDevice* { return new DeviceVTO(p); }},
        {"VTS", 11, [](Tarsdk::ITARSDKEntity* p) -> IDevice* { return new DeviceVTS(p); }},
        {"BSC", 12, [](Tarsdk::ITARSDKEntity* p) -> IDevice* { return new DeviceBSC(p); }},
        {"ATM", 13, [](Tarsdk::ITARSDKEntity* p) -> IDevice* { return new DeviceATM(p); }},
        {"PCNVR", 14, [](Tarsdk::ITARSDKEntity* p) -> IDevice* { return new DevicePCNVR(p); }},
    };
    return vecKinds;
}

// Logs the profile's device in and gives the login handle of its status push (0 when none came).
inline int64_t LogIn(Tarsdk::SimSdk& sim, const Tarsdk::SimDeviceProfile& stProfile) {
    struct Catch {
        std::mutex mutex;
        int64_t llHandle = 0;
        static int Callback(int, const Tarsdk::SdkMsg* pMsg, void* pUser) {
            if (pMsg->iType != Tarsdk::SDK_MSG_DEVICE_STATUS) return 0;
            auto* pSelf = static_cast<Catch*>(pUser);
            std::lock_guard<std::mutex> lock(pSelf->mutex);
            pSelf->llHandle = static_cast<const Tarsdk::SdkDeviceStatusMsg*>(pMsg)->llLoginHandle;
            return 0;
        }
    } stCatch;
    Tarsdk::ISubModule* pModule = sim.GetSubModule(Tarsdk::SDK_MODULE_DEVICE);
    pModule->RegisterCallback(&Catch::Callback, &stCatch);
    static_cast<Tarsdk::DeviceSubModule*>(pModule)->LoginDevice(stProfile.strAddress.c_str(), stProfile.iPort,
                                                                stProfile.strUserName.c_str(),
                                                                stProfile.strPassword.c_str(), 0, 0);
    sim.WaitAllDelivered();
    pModule->UnregisterCallback(&Catch::Callback, &stCatch);
    std::lock_guard<std::mutex> lock(stCatch.mutex);
    return stCatch.llHandle;
}

// The device sub-interface's operations in the order the journal recorded them.
inline std::vector<std::string> DeviceQueries(const Tarsdk::SimSdk& sim) {
    std::vector<std::string> vecOps;
    for (const Tarsdk::SimCall& stCall : sim.Journal()) {
        if (stCall.iSubModule == Tarsdk::SDK_MODULE_DEVICE) vecOps.push_back(stCall.strOperation);
    }
    return vecOps;
}

// The arguments of the first journal entry of that operation.
inline std::vector<std::string> ArgsOf(const Tarsdk::SimSdk& sim, const std::string& strOperation) {
    for (const Tarsdk::SimCall& stCall : sim.Journal()) {
        if (stCall.strOperation == strOperation) return stCall.vecArgs;
    }
    return {};
}

inline std::vector<int32_t> Indexes(const KelvoLogic::IDevice& device, int32_t iChannelType) {
    std::vector<int32_t> vecIndexes;
    device.GetChannelIndexes(iChannelType, vecIndexes);
    return vecIndexes;
}

inline std::string ChannelName(const KelvoLogic::IDevice& device, int32_t iChannelType, int32_t iIndex) {
    Owned<KelvoLogic::IChannel> pChannel(device.GetChannel(iChannelType, iIndex));
    return pChannel ? pChannel->GetName() : "<none>";
}

// A simulated SDK and a way to get a device object of a kind logged in to one of its devices, set up
// as device management leaves it after the log-in push: handle, the four reported counts, online.
class SimDeviceTest : public ::testing::Test {
protected:
    template <class Kind>
    Owned<Kind> Prepare(const Tarsdk::SimDeviceProfile& stProfile) {
        m_idDevice = m_sim.AddDevice(stProfile);
        const int64_t llHandle = LogIn(m_sim, stProfile);
        EXPECT_NE(llHandle, 0);
        Owned<Kind> pDevice(new Kind(&m_sim));
        pDevice->SetLoginHandle(llHandle);
        pDevice->SetChannelCount(KelvoLogic::CHANNEL_TYPE_VIDEO_IN, stProfile.iVideoInCount);
        pDevice->SetChannelCount(KelvoLogic::CHANNEL_TYPE_VIDEO_OUT, stProfile.iVideoOutCount);
        pDevice->SetChannelCount(KelvoLogic::CHANNEL_TYPE_ALARM_IN, stProfile.iAlarmInCount);
        pDevice->SetChannelCount(KelvoLogic::CHANNEL_TYPE_ALARM_OUT, stProfile.iAlarmOutCount);
        pDevice->SetOnline(true);
        m_sim.ClearJournal();
        return pDevice;
    }
    // Makes the device's next answers of that operation fail.
    void Fail(const std::string& strOperation, int32_t iTimes = -1) {
        Tarsdk::SimScript stScript;
        stScript.iErrorCode = Tarsdk::SimSdk::kErrOffline;
        stScript.iTimes = iTimes;
        m_sim.Script(strOperation, m_idDevice, stScript);
    }
    void Change(const std::function<void(Tarsdk::SimDeviceProfile&)>& fnChange) {
        m_sim.UpdateDevice(m_idDevice, fnChange);
    }

    Tarsdk::SimSdk m_sim;
    Tarsdk::SimSdk::DeviceId m_idDevice = 0;
};

}  // namespace devicetest
