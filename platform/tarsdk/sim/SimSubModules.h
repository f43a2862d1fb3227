// The simulated sub-interfaces: each turns its operations into requests or queries on the SimCore that
// owns it. Owned by SimCore and alive as long as it is; callable from any thread (SimCore locks).
// A new request operation: declare it in the interface, override it here, implement it with
// SimCore::SubmitRequestLocked (or SubmitDeviceCommand) in the sub-interface's .cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarsdk/ITARSDKEntity.h"
#include "tarsdk/SimSdk.h"

namespace Tarsdk {

// A declaration is enough here because this header only stores and passes on a reference. Code
// that calls into the core belongs in a .cpp that includes SimCore.h.
class SimCore;

// Free functions, so that the template below can register callbacks without seeing inside SimCore,
// which is still incomplete at this point.
int SimRegisterCallback(SimCore& core, int32_t iSubModule, SdkCallback pfnCallback, void* pUser);
int SimUnregisterCallback(SimCore& core, int32_t iSubModule, SdkCallback pfnCallback, void* pUser);

// The part that all sub-interfaces share: the link to the core and callback registration under a
// fixed module ID. Interface is the public interface to implement, and kId is the module number.
// An interface that needs nothing more is used directly through an alias, as at the end of this
// header; the others derive from it and add their operations.
template <class Interface, int32_t kId>
class SimSubModule : public Interface {
public:
    // Stores only a reference, so nothing may be asked of the core here: the core owns this object
    // and may still be under construction.
    explicit SimSubModule(SimCore& core) : m_core(core) {}
    // Not copyable, since a copy would be a second object acting for the same core under the same
    // module ID.
    SimSubModule(const SimSubModule&) = delete;
    SimSubModule& operator=(const SimSubModule&) = delete;

    // The Reserved methods, here and in the classes below, answer -1 without reaching the core.
    int Reserved0() override { return -1; }
    // The module ID comes from the template argument, not from the caller, so a callback can only
    // be registered for the interface it is given to.
    int RegisterCallback(SdkCallback pfnCallback, void* pUser) override {
        return SimRegisterCallback(m_core, kId, pfnCallback, pUser);
    }
    // Takes the user pointer as well as the function, so one function registered with different
    // user pointers can be told apart.
    int UnregisterCallback(SdkCallback pfnCallback, void* pUser) override {
        return SimUnregisterCallback(m_core, kId, pfnCallback, pUser);
    }

protected:
    // A reference, as a sub-interface stays with one core for life. The derived classes submit
    // their requests through it.
    SimCore& m_core;
};

// Device queries and the search and login operations. The queries name the device by login handle
// and return their result through a pointer, unlike the other modules, which take a device ID. The
// two numbers are not interchangeable: AttachDevice is what ties a device ID to a login handle.
class SimDeviceSubModule final : public SimSubModule<DeviceSubModule, SDK_MODULE_DEVICE> {
public:
    using SimSubModule::SimSubModule;

    int Reserved3() override { return -1; }
    // The result is written through the pointer, so the int returned by this and the following
    // queries is left for the status.
    int GetDeviceModel(int64_t llLoginHandle, std::string* pModel) override;
    int GetDeviceInfo(int64_t llLoginHandle, DeviceInfoRecord* pInfo) override;
    int GetIntPairs(int64_t llLoginHandle, std::map<int32_t, int32_t>* pPairs) override;
    int GetIpcInfo(int64_t llLoginHandle, IpcInfoRecord* pInfo) override;
    int GetChannelInfo(int64_t llLoginHandle, ChannelInfoRecord* pInfo) override;
    int QueryValue(int64_t llLoginHandle, ValueQueryRecord* pQuery) override;
    int GetVideoInputs(int64_t llLoginHandle, int32_t iDeviceType, int32_t iCount,
                       std::vector<VideoInputRecord>* pInputs) override;
    int GetVideoOutputs(int64_t llLoginHandle, std::vector<VideoOutputRecord>* pOutputs) override;
    int GetDecoderInputs(int64_t llLoginHandle, std::vector<VideoInputRecord>* pInputs) override;
    int GetDecoderOutputs(int64_t llLoginHandle, std::vector<VideoOutputRecord>* pOutputs) override;
    int GetAlarmOutputs(int64_t llLoginHandle, std::vector<AlarmOutputRecord>* pOutputs) override;
    int GetVtoInfo(int64_t llLoginHandle, VtoInfoRecord* pInfo) override;
    int GetVtoRooms(int64_t llLoginHandle, std::vector<VtoRoomRecord>* pRooms) override;
    int GetDoorInfo(int64_t llLoginHandle, DoorInfoRecord* pInfo) override;
    int FinishRefresh(int64_t llLoginHandle) override;
    int StartSearchDevice() override;
    int StopSearchDevice(int64_t llSearchHandle) override;
    int SearchDevice(const char* pszText, const std::vector<std::string>* pTexts) override;
    int ModifyDeviceIp(const char* pszText1, int32_t iValue, const char* pszText2, const char* pszText3,
                       const SdkIpSettingsRecord* pSettings) override;
    // Names the device by address and port, not by handle, which is why LogoutDevice takes that
    // same pair.
    int LoginDevice(const char* pszAddress, int32_t iPort, const char* pszUserName, const char* pszPassword,
                    int32_t iProtocol, int32_t iConnect) override;
    int LogoutDevice(const char* pszAddress, int32_t iPort) override;
};

class SimConfigSubModule final : public SimSubModule<ConfigSubModule, SDK_MODULE_CONFIG> {
public:
    using SimSubModule::SimSubModule;

    int Reserved3() override { return -1; }
    int RebootDevice(int64_t llDeviceID) override;
    int SetDeviceTime(int64_t llDeviceID, int64_t llTime) override;
    int SetDeviceTimeZone(int64_t llDeviceID, int32_t iTimeZone) override;
    int Reserved7() override { return -1; }
    int Reserved8() override { return -1; }
    int SetChannelName(int64_t llDeviceID, int32_t iChannel, const char* pszName) override;
    int EnableAlarmOut(int64_t llDeviceID, int32_t iIndex, bool bOn) override;
    // One call leads to several messages: an answer with a snapshot ID, and picture notifications
    // that carry the same ID and may arrive before it.
    int GetSnapshot(int64_t llDeviceID, int32_t iChannel) override;
    int ControlDoor(int64_t llDeviceID, int32_t iChannel, int32_t iOpen) override;
    int GetDoorStatus(int64_t llDeviceID, int32_t iChannel) override;
    int SetDoorStatus(int64_t llDeviceID, int32_t iChannel, int32_t iStatus) override;
    int QueryDoorStatus(int64_t llDeviceID, int32_t iChannel) override;
    int GetRepeatEnterAlarm(int64_t llDeviceID, int32_t iChannel) override;
    int SetRepeatEnterAlarm(int64_t llDeviceID, int32_t iChannel, bool bEnable) override;
    int GetOpenDoorRoute(int64_t llDeviceID, int32_t iChannel) override;
    int SetOpenDoorRoute(int64_t llDeviceID, int32_t iChannel, const SdkRouteGroups* pGroups) override;
    // The time-limited and unlimited queries below come in Start and Stop pairs. Stop receives
    // only the device ID, so a running query is identified by its device and kind, not by a handle
    // of its own.
    int StartQueryTalkLog(int64_t llDeviceID, int64_t llStartTime, int64_t llEndTime) override;
    int StopQueryTalkLog(int64_t llDeviceID) override;
    int StartQueryAlarmRecord(int64_t llDeviceID, int64_t llStartTime, int64_t llEndTime) override;
    int StopQueryAlarmRecord(int64_t llDeviceID) override;
    int StartQueryAccessCard(int64_t llDeviceID) override;
    int StopQueryAccessCard(int64_t llDeviceID) override;
    int AddCard(int64_t llDeviceID, const SdkCardInfo* pCard) override;
    // Takes the record number alone, whereas AddCard and ModifyCard take a whole card.
    int DelCard(int64_t llDeviceID, int32_t iRecordNo) override;
    int ModifyCard(int64_t llDeviceID, const SdkCardInfo* pCard) override;
    int StartQueryAccessCardRec(int64_t llDeviceID, int64_t llStartTime, int64_t llEndTime) override;
    int StopQueryAccessCardRec(int64_t llDeviceID) override;
    int StartQueryAccessLog(int64_t llDeviceID) override;
    int StopQueryAccessLog(int64_t llDeviceID) override;
    int SetHoliday(int64_t llDeviceID, const std::vector<SdkHolidayRecord>* pHolidays) override;
    int CaptureFingerprint(int64_t llDeviceID, int32_t iChannel, const char* pszText) override;
    int SendAnnouncement(int64_t llDeviceID, const char* pszTitle, const char* pszContent,
                         const std::vector<std::string>* pTargets) override;
    // Accepts only channels that are video inputs of the device, as do the fisheye, master-slave
    // and snapshot operations.
    int GetPTZLocationInfo(int64_t llDeviceID, int32_t iChannel) override;
    int GetFisheyeLinkCfg(int64_t llDeviceID, int32_t iChannel) override;
    // Takes the configuration by value, so there is no null case to handle, unlike the pointer in
    // MasterSlaveCfg.
    int SetFisheyeLinkCfg(int64_t llDeviceID, int32_t iChannel, FisheyeLinkCfgInfo stCfg) override;
    int Reserved39() override { return -1; }
    // Operation 0 reads, and pCfg may then be null. Any other operation stores *pCfg, and null is
    // refused. Both are answered with the configuration stored afterwards.
    int MasterSlaveCfg(int64_t llDeviceID, int32_t iChannel, int32_t iOperation,
                       const MasterSlaveCfgInfo* pCfg) override;

private:
    // The door station's talk-log and alarm-record queries (SimDoorStation.cpp).
    template <class Msg, class Record>
    int StartDoorStationQuery(const char* pszOperation, int64_t llDeviceID, int64_t llStart, int64_t llEnd,
                              int32_t iAnswerType, int32_t iRowType, bool SimDeviceProfile::*pbRunning,
                              std::vector<Record> SimDeviceProfile::*pvecRows);
    // The member pointer selects which running flag of the profile is meant, so one method can
    // serve both query kinds. It must be the same flag that was given to the matching start. No
    // template is needed because stopping does not involve the rows.
    int StopDoorStationQuery(const char* pszOperation, int64_t llDeviceID, int32_t iAnswerType,
                             bool SimDeviceProfile::*pbRunning);
};

// The stream module, with a single working operation. It follows the same command pattern as the
// configuration module but under its own module ID, so its callbacks are registered separately.
class SimSubModule102 final : public SimSubModule<SubModule102, SDK_MODULE_102> {
public:
    using SimSubModule::SimSubModule;

    int Reserved3() override { return -1; }
    int Reserved4() override { return -1; }
    int Reserved5() override { return -1; }
    // Fails for a channel that is not a video input of the device. The stream number is not
    // checked.
    int MakeIFrame(int64_t llDeviceID, int32_t iChannel, int32_t iStream) override;
};

// Video wall operations on a device named by device ID. What is acted on is named in different
// ways: layouts by ID or name, windows by channel and window or by window ID, replays by replay
// ID. Vector and record pointers are input when const. The non-const ones, in GetOutputs,
// GetWindowIds and GetChannelWindows, receive results.
class SimTvWallSubModule final : public SimSubModule<TvWallSubModule, SDK_MODULE_TVWALL> {
public:
    using SimSubModule::SimSubModule;

    int Reserved3() override { return -1; }
    int UpdateSingleWall(int64_t llDeviceID) override;
    int QuerySingleWallStatus(int64_t llDeviceID) override;
    int AddSingleWall(int64_t llDeviceID, const SdkWallLayout* pLayout) override;
    // Names the wall by text, as EnableSingleWall does, while the scene and scheme operations use
    // the numeric layout ID.
    int DelSingleWall(int64_t llDeviceID, const char* pszName) override;
    int ModifySingleWall(int64_t llDeviceID, const SdkWallLayout* pLayout, bool bClearSchemes) override;
    int EnableSingleWall(int64_t llDeviceID, const char* pszName, bool bEnable) override;
    int GetScene(int64_t llDeviceID, int32_t iLayoutID) override;
    int ClearScene(int64_t llDeviceID, int32_t iLayoutID, const std::vector<SdkScene>* pScenes) override;
    int GetDecoderScene(int64_t llDeviceID, const std::vector<int32_t>* pChannels) override;
    int ClearDecoderScene(int64_t llDeviceID, const std::vector<int32_t>* pChannels,
                          const std::vector<SdkScene>* pScenes) override;
    int GetSplitCap(int64_t llDeviceID, int32_t iChannel) override;
    int SetSplitMode(int64_t llDeviceID, int32_t iChannel, int32_t iSplitMode) override;
    int OpenWindows(int64_t llDeviceID, int32_t iChannel, const std::vector<int32_t>* pParams,
                    const std::vector<SdkWindowRect>* pRects) override;
    int CloseWindow(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) override;
    int MoveWindow(int64_t llDeviceID, int32_t iChannel, int32_t iWindow,
                   const SdkWindowRect* pRect) override;
    int SetWindowTop(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) override;
    int SetWindowBottom(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) override;
    int SetWindowSource(int64_t llDeviceID, int32_t iChannel, int32_t iWindow,
                        const SdkSource* pSource) override;
    // The four tour operations here name a window by channel and window number. The Decoder
    // variants below do the same with one window ID, so a change in behaviour usually concerns
    // both sets.
    int GetWindowTour(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) override;
    int SetWindowTour(int64_t llDeviceID, int32_t iChannel, int32_t iWindow,
                      const std::vector<SdkSource>* pSources) override;
    int EnableWindowTour(int64_t llDeviceID, int32_t iChannel, int32_t iWindow, bool bEnable) override;
    int QueryWindowTourStatus(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) override;
    // Takes a window ID such as the 1000 + output numbers of the ready-made decoder profiles, not
    // a window number within a channel.
    int GetDecoderWindowTour(int64_t llDeviceID, int32_t iWindowID) override;
    int SetDecoderWindowTour(int64_t llDeviceID, int32_t iWindowID,
                             const std::vector<SdkSource>* pSources) override;
    int EnableDecoderWindowTour(int64_t llDeviceID, int32_t iWindowID, bool bEnable) override;
    int QueryDecoderWindowTourStatus(int64_t llDeviceID, int32_t iWindowID) override;
    // Schemes belong to a layout, so the name operations below need the layout ID as well as the
    // name.
    int GetSchemeNames(int64_t llDeviceID, int32_t iLayoutID) override;
    int GetCurrentScheme(int64_t llDeviceID, int32_t iLayoutID) override;
    int LoadScheme(int64_t llDeviceID, int32_t iLayoutID, const char* pszName) override;
    int SaveScheme(int64_t llDeviceID, int32_t iLayoutID, const char* pszName) override;
    // The old name comes first. Both are plain text pointers, so swapped arguments still compile.
    int RenameScheme(int64_t llDeviceID, int32_t iLayoutID, const char* pszOld, const char* pszNew) override;
    int DelScheme(int64_t llDeviceID, int32_t iLayoutID, const char* pszName) override;
    int GetSchemeTour(int64_t llDeviceID, int32_t iLayoutID) override;
    int SetSchemeTour(int64_t llDeviceID, int32_t iLayoutID, int32_t iInterval,
                      const std::vector<std::string>* pNames) override;
    int EnableSchemeTour(int64_t llDeviceID, int32_t iLayoutID, bool bEnable) override;
    int GetWindowWorkMode(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) override;
    int SetWindowWorkMode(int64_t llDeviceID, int32_t iChannel, int32_t iWindow, int32_t iMode) override;
    // The only replay operation that takes a channel and window. The others need a replay ID, so
    // this one comes first in the sequence.
    int GetReplayInstance(int64_t llDeviceID, int32_t iChannel, int32_t iWindow) override;
    // Has to come before the playback operations, since ReplayOp works only on an instance that is
    // already open.
    int OpenReplay(int64_t llDeviceID, int64_t llReplayID, const SdkReplaySource* pSource) override;
    int CloseReplay(int64_t llDeviceID, int64_t llReplayID) override;
    int GetReplayList(int64_t llDeviceID, int64_t llReplayID) override;
    int StartReplay(int64_t llDeviceID, int64_t llReplayID) override;
    int StopReplay(int64_t llDeviceID, int64_t llReplayID) override;
    int PauseReplay(int64_t llDeviceID, int64_t llReplayID) override;
    int ResumeReplay(int64_t llDeviceID, int64_t llReplayID) override;
    int SeekReplay(int64_t llDeviceID, int64_t llReplayID, int64_t llPosition) override;
    int StepReplay(int64_t llDeviceID, int64_t llReplayID, bool bFlag) override;
    int GetReplayTime(int64_t llDeviceID, int64_t llReplayID) override;
    int GetReplayStatus(int64_t llDeviceID, int64_t llReplayID) override;
    int GetReplaySpeed(int64_t llDeviceID, int64_t llReplayID) override;
    int SetReplaySpeed(int64_t llDeviceID, int64_t llReplayID, float fSpeed) override;
    int GetReplayVolume(int64_t llDeviceID, int64_t llReplayID) override;
    int SetReplayVolume(int64_t llDeviceID, int64_t llReplayID, int32_t iVolume) override;
    int DisplayOutputScreen(int64_t llDeviceID, bool bDisplay) override;
    int ControlPower(int64_t llDeviceID, int32_t iParam1, const char* pszParam, int32_t iParam2,
                     bool bFlag) override;
    int QueryAudioStatus(int64_t llDeviceID, int32_t iChannel) override;
    int EnableAudio(int64_t llDeviceID, int32_t iChannel, int32_t iParam, bool bEnable) override;
    // Returns the list through the pointer, like GetWindowIds below, instead of leaving the data
    // to an answer message.
    int GetOutputs(int64_t llDeviceID, std::vector<SdkWallOutput>* pOutputs) override;
    int GetWindowIds(int64_t llDeviceID, std::vector<SdkWindowId>* pWindowIds) override;
    int RefreshChannel(int64_t llDeviceID, int32_t iChannel) override;
    int RefreshDevice(int64_t llDeviceID) override;
    int RefreshLayout(int64_t llDeviceID, int32_t iLayoutID) override;
    int RefreshWindows(int64_t llDeviceID) override;
    // pChannels selects and pScenes receives. In SetChannelWindows both are input, which the const
    // on the scenes shows.
    int GetChannelWindows(int64_t llDeviceID, const std::vector<int32_t>* pChannels,
                          std::vector<SdkScene>* pScenes) override;
    int SetChannelWindows(int64_t llDeviceID, const std::vector<int32_t>* pChannels,
                          const std::vector<SdkScene>* pScenes) override;

private:
    // Window tours by (channel, window) or, with bById, by the decoder's window id (iTarget).
    int GetTour(int64_t llDeviceID, bool bById, int32_t iTarget, int32_t iWindow);
    // Takes the same key as GetTour, so the public method has to pass bById to match its own
    // parameters: true with a window ID, false with a channel and window.
    int SetTour(int64_t llDeviceID, bool bById, int32_t iTarget, int32_t iWindow,
                const std::vector<SdkSource>* pSources);
    // The key has two numbers and a flag, followed by another flag. These types convert into each
    // other silently, so check the argument order at each call.
    int EnableTour(int64_t llDeviceID, bool bById, int32_t iTarget, int32_t iWindow, bool bEnable);
    int QueryTour(int64_t llDeviceID, bool bById, int32_t iTarget, int32_t iWindow);
    // A replay operation on an instance that exists and is open; fnChange checks the state and acts.
    int ReplayOp(int64_t llDeviceID, const char* pszOperation, int64_t llReplayID,
                 std::vector<std::string> vecArgs, std::shared_ptr<SdkDeviceMsg> pAnswer,
                 const std::function<int32_t(SimReplay&)>& fnChange);
};

using SimSubModule4 = SimSubModule<SubModule4, SDK_MODULE_4>;
using SimAlarmSubModule = SimSubModule<AlarmSubModule, SDK_MODULE_ALARM>;

}  // namespace Tarsdk
