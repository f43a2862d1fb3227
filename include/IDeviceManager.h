// The host's interface to the module of device management (type 1): the operations every module offers,
// then the module's own, in slot order. Made and owned by the library; the host and the other modules call
// it from any of their threads (requests only post; getters take the module's device-map lock).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IKelvoLogic.h"
#include "KelvoExport.h"
#include "OrganizationNodes.h"
#include "P2PDeviceEntry.h"

namespace KelvoLogic {

class IDevice;
struct IpSettingsRecord;

// Requests return the sequence number of the posted request, or -1 when nothing was posted; their outcome
// arrives as the response of that number. Lists are appended to the caller's vector.
class KELVO_EXPORT IDeviceManager : public IKelvoLogic {
public:
    virtual int Load(const char* pszPath) = 0;
    virtual int Save(const char* pszPath) = 0;
    virtual int AddGroup(int64_t i64ParentID, const char* pszName) = 0;
    virtual int DelGroup(int64_t i64GroupID) = 0;
    virtual int ModifyGroup(int64_t i64GroupID, const char* pszName) = 0;
    virtual int MoveGroup(int64_t i64GroupID, int64_t i64ParentID) = 0;
    virtual int AddRegion(int64_t i64ParentID, const char* pszName) = 0;
    virtual int DelRegion(int64_t i64RegionID) = 0;
    virtual int ModifyRegion(int64_t i64RegionID, const char* pszName) = 0;
    virtual int MoveRegion(int64_t i64RegionID, int64_t i64ParentID) = 0;
    virtual int StartSearchDevice() = 0;
    virtual int StopSearchDevice(int64_t i64SearchHandle) = 0;
    virtual int SearchDevice(const char* pszText, const std::vector<std::string>& vecList) = 0;
    // pSettings may be null.
    virtual int ModifyDeviceIp(const char* pszText1, int iValue, const char* pszText2, const char* pszText3,
                               const IpSettingsRecord* pSettings) = 0;
    virtual int AddDevice(int64_t i64GroupID, const char* pszName, const char* pszDomain, int iPort,
                          const char* pszUserName, const char* pszPassword, int iProtocol, int iConnect,
                          int iP2PWay) = 0;
    virtual int DelDevice(int64_t i64DeviceID) = 0;
    virtual int ModifyDevice(int64_t i64DeviceID, const char* pszName, const char* pszDomain, int iPort,
                             const char* pszUserName, const char* pszPassword, int iProtocol, int iConnect,
                             int iP2PWay) = 0;
    virtual int MoveDevice(int64_t i64DeviceID, int64_t i64GroupID) = 0;
    virtual int UpdateDevice(int64_t i64DeviceID) = 0;
    virtual int RebootDevice(int64_t i64DeviceID) = 0;
    virtual int ManualLoginDevice(int64_t i64DeviceID) = 0;
    virtual int ManualLogoutDevice(int64_t i64DeviceID) = 0;
    virtual int EnableShowBinding(int64_t i64DeviceID, bool bEnable) = 0;
    virtual int SetDeviceTime(int64_t i64DeviceID, int64_t i64Time) = 0;
    virtual int SetDeviceTimeZone(int64_t i64DeviceID, int iTimeZone) = 0;
    virtual int QueryFarvoyDevice(const char* pszEmail, const char* pszPassword) = 0;
    virtual int ModifyChannel(int64_t i64ChannelID, const char* pszName) = 0;
    virtual int MoveChannel(int64_t i64ChannelID, int64_t i64RegionID) = 0;
    virtual int EnableAlarmOut(int64_t i64DeviceID, int iIndex, bool bEnable) = 0;
    virtual int AddEmap(int64_t i64ParentID, int64_t i64GroupID, int64_t i64RegionID, const char* pszName,
                        const char* pszHyperlink, const char* pszImage) = 0;
    virtual int DelEmap(int64_t i64EmapID) = 0;
    virtual int ModifyEmap(int64_t i64EmapID, const char* pszName, const char* pszHyperlink,
                           const char* pszImage) = 0;
    virtual int MoveEmapToGroup(int64_t i64EmapID, int64_t i64GroupID) = 0;
    virtual int MoveEmapToRegion(int64_t i64EmapID, int64_t i64RegionID) = 0;

    // P2P service and flags.
    virtual void SetP2PServer(std::string strName) = 0;
    virtual void SetFarvoyServer(std::string strName) = 0;
    virtual void InitP2P() = 0;
    virtual int EnableAutoLogin(bool bOn) = 0;

    // 0, or -1 when the store has no such device.
    virtual int GetDeviceNode(int64_t i64DeviceID, DeviceNode& node) = 0;
    // A copy of the live device object, owned by the caller (IDevice::Release); null for an unknown id.
    virtual IDevice* GetDevice(int64_t i64DeviceID) = 0;
    // The live device object's state; 0 or false for an unknown id.
    virtual int32_t GetDeviceType(int64_t i64DeviceID) = 0;
    virtual bool IsDeviceOnline(int64_t i64DeviceID) = 0;
    virtual bool IsShowBinding(int64_t i64DeviceID) = 0;
    virtual bool GetDeviceStateA(int64_t i64DeviceID) = 0;
    virtual bool GetDeviceStateB(int64_t i64DeviceID) = 0;
    virtual bool GetVideoInFlagA(int64_t i64DeviceID, int iIndex) = 0;
    virtual bool GetVideoInFlagB(int64_t i64DeviceID, int iIndex) = 0;
    virtual bool GetVideoInStateA(int64_t i64DeviceID, int iIndex) = 0;
    virtual bool GetVideoInStateB(int64_t i64DeviceID, int iIndex) = 0;

    // The organisation store: 0, or -1 when a single record is not found.
    virtual int GetAllGroups(std::vector<GroupNode>& vecNodes) = 0;
    virtual int GetAllGroupIds(std::vector<int64_t>& vecIds) = 0;
    virtual int GetGroupNode(int64_t i64GroupID, GroupNode& node) = 0;
    virtual int GetChildGroupIds(int64_t i64GroupID, std::vector<int64_t>& vecIds) = 0;
    virtual int GetGroupDeviceIds(int64_t i64GroupID, std::vector<int64_t>& vecIds) = 0;
    virtual int GetGroupEmapIds(int64_t i64GroupID, std::vector<int64_t>& vecIds) = 0;
    virtual int GetAllRegions(std::vector<RegionNode>& vecNodes) = 0;
    virtual int GetAllRegionIds(std::vector<int64_t>& vecIds) = 0;
    virtual int GetRegionNode(int64_t i64RegionID, RegionNode& node) = 0;
    virtual int GetChildRegionIds(int64_t i64RegionID, std::vector<int64_t>& vecIds) = 0;
    virtual int GetRegionChannelIds(int64_t i64RegionID, std::vector<int64_t>& vecIds) = 0;
    virtual int GetRegionEmapIds(int64_t i64RegionID, std::vector<int64_t>& vecIds) = 0;
    virtual int GetAllDevices(std::vector<DeviceNode>& vecNodes) = 0;
    virtual int GetAllDeviceIds(std::vector<int64_t>& vecIds) = 0;
    virtual int GetDeviceChannelIds(int64_t i64DeviceID, std::vector<int64_t>& vecIds) = 0;
    virtual int GetAllChannels(std::vector<ChannelNode>& vecNodes) = 0;
    virtual int GetAllChannelIds(std::vector<int64_t>& vecIds) = 0;
    virtual int GetChannelNode(int64_t i64ChannelID, ChannelNode& node) = 0;
    virtual int GetAllEmaps(std::vector<EmapNode>& vecNodes) = 0;
    virtual int GetAllEmapIds(std::vector<int64_t>& vecIds) = 0;
    virtual int GetEmapNode(int64_t i64EmapID, EmapNode& node) = 0;

    // The registry's device list of the last query (the vector is replaced); always 0.
    virtual int GetFarvoyDeviceList(std::vector<P2PDeviceEntry>& vecDevices) = 0;
    virtual int GetP2PServerHandle() = 0;
    virtual int GetP2PServerKind() = 0;
    virtual int EnableDeviceLimit(bool bOn) = 0;

protected:
    ~IDeviceManager() = default;
};

}  // namespace KelvoLogic
