// What every device kind shares over its kind interface I: the device data, the seven owned channel maps,
// deep copy and Refresh with its five hooks. Owned by device management (stored objects, under its
// device-map mutex) or a clone's one holder; no lock. The SDK entity is shared, never freed here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ChannelLoaders.h"
#include "ChannelMap.h"
#include "IDeviceKinds.h"
#include "tarsdk/ITARSDKEntity.h"

namespace KelvoLogic {

template <class I>
class DeviceBase : public I, public ChannelLoaders {
public:
    DeviceBase(int32_t iType, const Tarsdk::ITARSDKEntity* pEntity);
    // Shares the entity and sub-interface, clones every channel; throws std::bad_alloc (leaving nothing
    // behind) when memory runs out, which Clone turns into null.
    DeviceBase(const DeviceBase& other);
    DeviceBase& operator=(const DeviceBase&) = delete;
    ~DeviceBase() override;

    int32_t GetType() const override;
    const char* GetName() const override;
    void SetName(const char* pszName) override;
    const char* GetDomain() const override;
    void SetDomain(const char* pszDomain) override;
    int32_t GetPort() const override;
    void SetPort(int32_t iPort) override;
    int32_t GetDevicePort() const override;
    void SetDevicePort(int32_t iPort) override;
    const char* GetUserName() const override;
    void SetUserName(const char* pszUserName) override;
    const char* GetPassword() const override;
    void SetPassword(const char* pszPassword) override;
    int64_t GetLoginHandle() const override;
    void SetLoginHandle(int64_t llLoginHandle) override;
    bool IsOnline() const override;
    void SetOnline(bool bOnline) override;
    bool IsInfoLoaded() const override;
    void SetInfoLoaded(bool bLoaded) override;
    int32_t GetChannelCount(int32_t iChannelType) const override;
    void SetChannelCount(int32_t iChannelType, int32_t iCount) override;
    bool IsShowBinding() const override;
    void SetShowBinding(bool bShow) override;
    int32_t GetChannelIndexes(int32_t iChannelType, std::vector<int32_t>& vecIndexes) const override;
    IChannel* GetChannel(int32_t iChannelType, int32_t iIndex) const override;
    bool GetStateA() const override;
    void SetStateA(bool bState) override;
    bool GetStateB() const override;
    void SetStateB(bool bState) override;
    bool GetVideoInFlagA(int32_t iIndex) const override;
    bool GetVideoInFlagB(int32_t iIndex) const override;
    bool GetVideoInStateA(int32_t iIndex) const override;
    void SetVideoInStateA(int32_t iIndex, bool bState) override;
    bool GetVideoInStateB(int32_t iIndex) const override;
    void SetVideoInStateB(int32_t iIndex, bool bState) override;
    bool IsAlarmOutEnabled(int32_t iIndex) const override;
    void SetAlarmOutEnabled(int32_t iIndex, bool bEnabled) override;
    const char* GetInfo1() const override;
    const char* GetInfo2() const override;
    const char* GetInfo3() const override;
    const char* GetInfo4() const override;
    void Release() override;
    int32_t Refresh() override;

    // The refresh hooks, in the order Refresh runs them; each 0 for success.
    virtual int32_t QueryDeviceInfo();
    virtual int32_t QueryKindInfo();
    virtual int32_t QueryKindInfoEx();
    virtual int32_t LoadChannels();
    virtual int32_t FinishRefresh();

    // Releases every channel and empties the maps; the counts stay.
    void ClearChannels();

protected:
    // Sets every channel count to 0 but that of the one type given; kKeepNoCount keeps none.
    static constexpr int32_t kKeepNoCount = -1;
    void ZeroChannelCountsExcept(int32_t iKeptType);

    const Tarsdk::ITARSDKEntity* m_pEntity;
    Tarsdk::DeviceSubModule* m_pDeviceModule;
    int32_t m_iType;
    std::string m_strName;
    std::string m_strDomain;
    int32_t m_iPort = 0;
    int32_t m_iDevicePort = 0;
    std::string m_strUserName;
    std::string m_strPassword;
    int64_t m_llLoginHandle = 0;
    bool m_bOnline = false;
    bool m_bInfoLoaded = false;
    bool m_bShowBinding = true;
    bool m_bStateA = false;
    bool m_bStateB = false;
    std::string m_strInfo1;
    std::string m_strInfo2;
    std::string m_strInfo3;
    std::string m_strInfo4;
    int32_t m_iChannelCount[kChannelTypeCount] = {};
    ChannelMap m_mapChannel[kChannelTypeCount];

private:
    IChannelVideoIn* FindVideoIn(int32_t iIndex) const;
    IChannelAlarmOut* FindAlarmOut(int32_t iIndex) const;
};

extern template class DeviceBase<IDevice>;
extern template class DeviceBase<IDeviceIPC>;
extern template class DeviceBase<IDeviceDVR>;
extern template class DeviceBase<IDeviceNVR>;
extern template class DeviceBase<IDeviceEVS>;
extern template class DeviceBase<IDeviceNVS>;
extern template class DeviceBase<IDeviceNVD>;
extern template class DeviceBase<IDeviceMatrix>;
extern template class DeviceBase<IDeviceDscon>;
extern template class DeviceBase<IDeviceVTO>;
extern template class DeviceBase<IDeviceVTS>;
extern template class DeviceBase<IDeviceBSC>;
extern template class DeviceBase<IDeviceATM>;
extern template class DeviceBase<IDevicePCNVR>;

}  // namespace KelvoLogic
