// The device SDK as the library calls it: the entity the host hands over and its sub-interfaces, on
// which modules register one call-back and call operations. The host owns them all; any thread may call
// any operation, and the SDK holds no lock of its own while it runs a call-back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tarsdk/SdkMsg.h"
#include "tarsdk/SdkRecords.h"

namespace Tarsdk {

// Sub-interface ids for GetSubModule.
enum SdkModuleId : int32_t {
    SDK_MODULE_4 = 4,
    SDK_MODULE_ALARM = 7,
    SDK_MODULE_DEVICE = 100,
    SDK_MODULE_CONFIG = 101,
    SDK_MODULE_102 = 102,
    SDK_MODULE_TVWALL = 103,
};

// Runs on an SDK thread; the message is valid only during the call. The first argument is the id of
// the sub-interface delivering the message (callers need not read it). The result is not used.
typedef int (*SdkCallback)(int iUnused, const SdkMsg* pMsg, void* pUser);

// Callers reach operations by their position, so the order is part of the interface; the Reserved
// placeholders keep the slots of operations the library does not call.

// Operations common to every sub-interface. A (call-back, user) pair is registered at most once per
// sub-interface; after UnregisterCallback returns, that pair is never called again from that sub-interface
// (so it must not be called while holding a lock the call-back takes, unless from inside the call-back).
class ISubModule {
public:
    virtual int Reserved0() = 0;
    virtual int RegisterCallback(SdkCallback pfnCallback, void* pUser) = 0;
    virtual int UnregisterCallback(SdkCallback pfnCallback, void* pUser) = 0;

protected:
    ~ISubModule() = default;
};

// Device queries and LAN-level requests. Direct queries return 0 or an error code and fill the record
// before they return; requests return a request id (negative when refused) answered later by a
// SDK_MSG_RESPONSE message with that id. Texts are copied during the call.
class DeviceSubModule : public ISubModule {
public:
    virtual int Reserved3() = 0;
    virtual int GetDeviceModel(int64_t llLoginHandle, std::string* pModel) = 0;
    virtual int GetDeviceInfo(int64_t llLoginHandle, DeviceInfoRecord* pInfo) = 0;
    virtual int GetIntPairs(int64_t llLoginHandle, std::map<int32_t, int32_t>* pPairs) = 0;
    virtual int GetIpcInfo(int64_t llLoginHandle, IpcInfoRecord* pInfo) = 0;
    virtual int GetChannelInfo(int64_t llLoginHandle, ChannelInfoRecord* pInfo) = 0;
    virtual int QueryValue(int64_t llLoginHandle, ValueQueryRecord* pQuery) = 0;
    virtual int GetVideoInputs(int64_t llLoginHandle, int32_t iDeviceType, int32_t iCount,
                               std::vector<VideoInputRecord>* pInputs) = 0;
    virtual int GetVideoOutputs(int64_t llLoginHandle, std::vector<VideoOutputRecord>* pOutputs) = 0;
    virtual int GetDecoderInputs(int64_t llLoginHandle, std::vector<VideoInputRecord>* pInputs) = 0;
    virtual int GetDecoderOutputs(int64_t llLoginHandle, std::vector<VideoOutputRecord>* pOutputs) = 0;
    virtual int GetAlarmOutputs(int64_t llLoginHandle, std::vector<AlarmOutputRecord>* pOutputs) = 0;
    virtual int GetVtoInfo(int64_t llLoginHandle, VtoInfoRecord* pInfo) = 0;
    virtual int GetVtoRooms(int64_t llLoginHandle, std::vector<VtoRoomRecord>* pRooms) = 0;
    virtual int GetDoorInfo(int64_t llLoginHandle, DoorInfoRecord* pInfo) = 0;
    virtual int FinishRefresh(int64_t llLoginHandle) = 0;
    virtual int StartSearchDevice() = 0;
    virtual int StopSearchDevice(int64_t llSearchHandle) = 0;
    virtual int SearchDevice(const char* pszText, const std::vector<std::string>* pTexts) = 0;
    virtual int ModifyDeviceIp(const char* pszText1, int32_t iValue, const char* pszText2,
                               const char* pszText3, const SdkIpSettingsRecord* pSettings) = 0;
    virtual int LoginDevice(const char* pszAddress, int32_t iPort, const char* pszUserName,
                            const char* pszPassword, int32_t iProtocol, int32_t iConnect) = 0;
    virtual int LogoutDevice(const char* pszAddress, int32_t iPort) = 0;

protected:
    ~DeviceSubModule() = default;
};

// Commands to a device named by the library's id (AttachDevice); each returns a request id.
class ConfigSubModule : public ISubModule {
public:
    virtual int Reserved3() = 0;
    virtual int RebootDevice(int64_t llDeviceID) = 0;
    virtual int SetDeviceTime(int64_t llDeviceID, int64_t llTime) = 0;
    virtual int SetDeviceTimeZone(int64_t llDeviceID, int32_t iTimeZone) = 0;
    virtual int Reserved7() = 0;
    virtual int Reserved8() = 0;
    virtual int SetChannelName(int64_t llDeviceID, int32_t iChannel, const char* pszName) = 0;
    virtual int EnableAlarmOut(int64_t llDeviceID, int32_t iIndex, bool bOn) = 0;
    // Live view: the channel is the device's video input index. GetSnapshot is answered with the
    // snapshot id (SDK_MSG_SNAPSHOT_STARTED); the picture follows as SDK_MSG_SNAPSHOT_DATA pushes.
    virtual int GetSnapshot(int64_t llDeviceID, int32_t iChannel) = 0;
    // Door controllers: the channel is the door's number on the device. Lists are read during the call
    // only; the text of CaptureFingerprint is copied during the call.
    virtual int ControlDoor(int64_t llDeviceID, int32_t iChannel, int32_t iOpen) = 0;
    virtual int GetDoorStatus(int64_t llDeviceID, int32_t iChannel) = 0;
    virtual int SetDoorStatus(int64_t llDeviceID, int32_t iChannel, int32_t iStatus) = 0;
    virtual int QueryDoorStatus(int64_t llDeviceID, int32_t iChannel) = 0;
    virtual int GetRepeatEnterAlarm(int64_t llDeviceID, int32_t iChannel) = 0;
    virtual int SetRepeatEnterAlarm(int64_t llDeviceID, int32_t iChannel, bool bEnable) = 0;
    virtual int GetOpenDoorRoute(int64_t llDeviceID, int32_t iChannel) = 0;
    virtual int SetOpenDoorRoute(int64_t llDeviceID, int32_t iChannel, const SdkRouteGroups* pGroups) = 0;
    // Door stations: talk-log and alarm-record queries; between start and stop the device pushes its rows
    // (SDK_MSG_TALK_LOG_ROWS, SDK_MSG_ALARM_RECORD_ROWS) in any number of messages.
    virtual int StartQueryTalkLog(int64_t llDeviceID, int64_t llStartTime, int64_t llEndTime) = 0;
    virtual int StopQueryTalkLog(int64_t llDeviceID) = 0;
    virtual int StartQueryAlarmRecord(int64_t llDeviceID, int64_t llStartTime, int64_t llEndTime) = 0;
    virtual int StopQueryAlarmRecord(int64_t llDeviceID) = 0;
    // Queries: between start and stop the device pushes its rows (cards SDK_MSG_CARD_ROWS, card records
    // SDK_MSG_CARD_REC_ROWS, log SDK_MSG_LOG_ROWS) in any number of messages.
    virtual int StartQueryAccessCard(int64_t llDeviceID) = 0;
    virtual int StopQueryAccessCard(int64_t llDeviceID) = 0;
    // Door stations: card writes. AddCard is answered with the record number the device gave the card
    // (SDK_MSG_CARD_ADDED); DelCard and ModifyCard name the card by that number. The record is read during
    // the call only.
    virtual int AddCard(int64_t llDeviceID, const SdkCardInfo* pCard) = 0;
    virtual int DelCard(int64_t llDeviceID, int32_t iRecordNo) = 0;
    virtual int ModifyCard(int64_t llDeviceID, const SdkCardInfo* pCard) = 0;
    virtual int StartQueryAccessCardRec(int64_t llDeviceID, int64_t llStartTime, int64_t llEndTime) = 0;
    virtual int StopQueryAccessCardRec(int64_t llDeviceID) = 0;
    virtual int StartQueryAccessLog(int64_t llDeviceID) = 0;
    virtual int StopQueryAccessLog(int64_t llDeviceID) = 0;
    virtual int SetHoliday(int64_t llDeviceID, const std::vector<SdkHolidayRecord>* pHolidays) = 0;
    virtual int CaptureFingerprint(int64_t llDeviceID, int32_t iChannel, const char* pszText) = 0;
    // Door stations: an announcement to indoor monitors (room texts); answered with the number of targets
    // that acknowledged (SDK_MSG_ANNOUNCEMENT_SENT). Texts and list are read during the call only.
    virtual int SendAnnouncement(int64_t llDeviceID, const char* pszTitle, const char* pszContent,
                                 const std::vector<std::string>* pTargets) = 0;
    virtual int GetPTZLocationInfo(int64_t llDeviceID, int32_t iChannel) = 0;
    virtual int GetFisheyeLinkCfg(int64_t llDeviceID, int32_t iChannel) = 0;
    virtual int SetFisheyeLinkCfg(int64_t llDeviceID, int32_t iChannel, FisheyeLinkCfgInfo stCfg) = 0;
    virtual int Reserved39() = 0;
    // Operation 0 reads the configuration; any other operation applies *pCfg first. The record is read
    // during the call only.
    virtual int MasterSlaveCfg(int64_t llDeviceID, int32_t iChannel, int32_t iOperation,
                               const MasterSlaveCfgInfo* pCfg) = 0;

protected:
    ~ConfigSubModule() = default;
};

class SubModule102 : public ISubModule {
public:
    virtual int Reserved3() = 0;
    virtual int Reserved4() = 0;
    virtual int Reserved5() = 0;
    // Asks the device for an I-frame on the stream; answered with SDK_MSG_IFRAME_MADE.
    virtual int MakeIFrame(int64_t llDeviceID, int32_t iChannel, int32_t iStream) = 0;

protected:
    ~SubModule102() = default;
};

// Decoder walls. GetChannelWindows and SetChannelWindows answer in the call (0 or an error code):
// the first fills one scene per requested channel, in the channel list's order, with the windows the
// channel shows now; the second makes each channel show the windows of the scene at its position.
class TvWallSubModule : public ISubModule {
public:
    virtual int Reserved3() = 0;
    // Walls the decoder keeps itself; each returns a request id, answered with the type of its slot.
    virtual int UpdateSingleWall(int64_t llDeviceID) = 0;
    virtual int QuerySingleWallStatus(int64_t llDeviceID) = 0;
    virtual int AddSingleWall(int64_t llDeviceID, const SdkWallLayout* pLayout) = 0;
    virtual int DelSingleWall(int64_t llDeviceID, const char* pszName) = 0;
    virtual int ModifySingleWall(int64_t llDeviceID, const SdkWallLayout* pLayout, bool bClearSchemes) = 0;
    virtual int EnableSingleWall(int64_t llDeviceID, const char* pszName, bool bEnable) = 0;
    // Scenes by layout id, or by decoder channel (one scene per channel, its idComposite the channel).
    virtual int GetScene(int64_t llDeviceID, int32_t iLayoutID) = 0;
    virtual int ClearScene(int64_t llDeviceID, int32_t iLayoutID, const std::vector<SdkScene>* pScenes) = 0;
    virtual int GetDecoderScene(int64_t llDeviceID, const std::vector<int32_t>* pChannels) = 0;
    virtual int ClearDecoderScene(int64_t llDeviceID, const std::vector<int32_t>* pChannels,
                                  const std::vector<SdkScene>* pScenes) = 0;
    // Windows on a decoder output channel (each returns a request id, answered with the type of its
    // slot). Lists and records are read during the call only.
    virtual int GetSplitCap(int64_t llDeviceID, int32_t iChannel) = 0;
    virtual int SetSplitMode(int64_t llDeviceID, int32_t iChannel, int32_t iSplitMode) = 0;
    virtual int OpenWindows(int64_t llDeviceID, int32_t iChannel, const std::vector<int32_t>* pParams,
                            const std::vector<SdkWindowRect>* pRects) = 0;
    virtual int CloseWindow(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) = 0;
    virtual int MoveWindow(int64_t llDeviceID, int32_t iChannel, int32_t iWindow,
                           const SdkWindowRect* pRect) = 0;
    virtual int SetWindowTop(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) = 0;
    virtual int SetWindowBottom(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) = 0;
    virtual int SetWindowSource(int64_t llDeviceID, int32_t iChannel, int32_t iWindow,
                                const SdkSource* pSource) = 0;
    // Window tours, by channel and window number or by the decoder's window id.
    virtual int GetWindowTour(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) = 0;
    virtual int SetWindowTour(int64_t llDeviceID, int32_t iChannel, int32_t iWindow,
                              const std::vector<SdkSource>* pSources) = 0;
    virtual int EnableWindowTour(int64_t llDeviceID, int32_t iChannel, int32_t iWindow, bool bEnable) = 0;
    virtual int QueryWindowTourStatus(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) = 0;
    virtual int GetDecoderWindowTour(int64_t llDeviceID, int32_t iWindowID) = 0;
    virtual int SetDecoderWindowTour(int64_t llDeviceID, int32_t iWindowID,
                                     const std::vector<SdkSource>* pSources) = 0;
    virtual int EnableDecoderWindowTour(int64_t llDeviceID, int32_t iWindowID, bool bEnable) = 0;
    virtual int QueryDecoderWindowTourStatus(int64_t llDeviceID, int32_t iWindowID) = 0;
    // Schemes and scheme tours the decoder keeps itself, by layout id.
    virtual int GetSchemeNames(int64_t llDeviceID, int32_t iLayoutID) = 0;
    virtual int GetCurrentScheme(int64_t llDeviceID, int32_t iLayoutID) = 0;
    virtual int LoadScheme(int64_t llDeviceID, int32_t iLayoutID, const char* pszName) = 0;
    virtual int SaveScheme(int64_t llDeviceID, int32_t iLayoutID, const char* pszName) = 0;
    virtual int RenameScheme(int64_t llDeviceID, int32_t iLayoutID, const char* pszOld,
                             const char* pszNew) = 0;
    virtual int DelScheme(int64_t llDeviceID, int32_t iLayoutID, const char* pszName) = 0;
    virtual int GetSchemeTour(int64_t llDeviceID, int32_t iLayoutID) = 0;
    virtual int SetSchemeTour(int64_t llDeviceID, int32_t iLayoutID, int32_t iInterval,
                              const std::vector<std::string>* pNames) = 0;
    virtual int EnableSchemeTour(int64_t llDeviceID, int32_t iLayoutID, bool bEnable) = 0;
    virtual int GetWindowWorkMode(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) = 0;
    virtual int SetWindowWorkMode(int64_t llDeviceID, int32_t iChannel, int32_t iWindow, int32_t iMode) = 0;
    // Replay of recorded video in a decoder window, by replay instance.
    virtual int GetReplayInstance(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) = 0;
    virtual int OpenReplay(int64_t llDeviceID, int64_t llReplayID, const SdkReplaySource* pSource) = 0;
    virtual int CloseReplay(int64_t llDeviceID, int64_t llReplayID) = 0;
    virtual int GetReplayList(int64_t llDeviceID, int64_t llReplayID) = 0;
    virtual int StartReplay(int64_t llDeviceID, int64_t llReplayID) = 0;
    virtual int StopReplay(int64_t llDeviceID, int64_t llReplayID) = 0;
    virtual int PauseReplay(int64_t llDeviceID, int64_t llReplayID) = 0;
    virtual int ResumeReplay(int64_t llDeviceID, int64_t llReplayID) = 0;
    virtual int SeekReplay(int64_t llDeviceID, int64_t llReplayID, int64_t llPosition) = 0;
    virtual int StepReplay(int64_t llDeviceID, int64_t llReplayID, bool bFlag) = 0;
    virtual int GetReplayTime(int64_t llDeviceID, int64_t llReplayID) = 0;
    virtual int GetReplayStatus(int64_t llDeviceID, int64_t llReplayID) = 0;
    virtual int GetReplaySpeed(int64_t llDeviceID, int64_t llReplayID) = 0;
    virtual int SetReplaySpeed(int64_t llDeviceID, int64_t llReplayID, float fSpeed) = 0;
    virtual int GetReplayVolume(int64_t llDeviceID, int64_t llReplayID) = 0;
    virtual int SetReplayVolume(int64_t llDeviceID, int64_t llReplayID, int32_t iVolume) = 0;
    // Output screens, power and audio of the decoder.
    virtual int DisplayOutputScreen(int64_t llDeviceID, bool bDisplay) = 0;
    virtual int ControlPower(int64_t llDeviceID, int32_t iParam1, const char* pszParam, int32_t iParam2,
                             bool bFlag) = 0;
    virtual int QueryAudioStatus(int64_t llDeviceID, int32_t iChannel) = 0;
    virtual int EnableAudio(int64_t llDeviceID, int32_t iChannel, int32_t iParam, bool bEnable) = 0;
    // Answered in the call (0 or an error code): the decoder's outputs and its window ids.
    virtual int GetOutputs(int64_t llDeviceID, std::vector<SdkWallOutput>* pOutputs) = 0;
    virtual int GetWindowIds(int64_t llDeviceID, std::vector<SdkWindowId>* pWindowIds) = 0;
    // Tell the decoder to bring its state up to date after a scene was read; answered in the call.
    virtual int RefreshChannel(int64_t llDeviceID, int32_t iChannel) = 0;
    virtual int RefreshDevice(int64_t llDeviceID) = 0;
    virtual int RefreshLayout(int64_t llDeviceID, int32_t iLayoutID) = 0;
    virtual int RefreshWindows(int64_t llDeviceID) = 0;
    virtual int GetChannelWindows(int64_t llDeviceID, const std::vector<int32_t>* pChannels,
                                  std::vector<SdkScene>* pScenes) = 0;
    virtual int SetChannelWindows(int64_t llDeviceID, const std::vector<int32_t>* pChannels,
                                  const std::vector<SdkScene>* pScenes) = 0;

protected:
    ~TvWallSubModule() = default;
};

class SubModule4 : public ISubModule {
protected:
    ~SubModule4() = default;
};

class AlarmSubModule : public ISubModule {
protected:
    ~AlarmSubModule() = default;
};

// The entity: sub-interfaces by id (null for an unknown id), and the library's device ids mapped to
// logged-in devices, by which ConfigSubModule commands and status pushes name devices.
class ITARSDKEntity {
public:
    virtual int Reserved0() const = 0;
    virtual int Reserved1() const = 0;
    virtual ISubModule* GetSubModule(int32_t iId) const = 0;
    virtual int AttachDevice(int64_t llDeviceID, int32_t iType, int64_t llLoginHandle, int32_t iVideoInCount,
                             const char* pszAddress, int32_t iPort, const char* pszUserName,
                             const char* pszPassword, int32_t iProtocol, int32_t iConnect) const = 0;
    virtual int DetachDevice(int64_t llDeviceID) const = 0;

protected:
    ~ITARSDKEntity() = default;
};

}  // namespace Tarsdk
