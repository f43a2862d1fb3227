// A simulated device SDK: the entity over a store of simulated devices, a LAN, log-in sessions and
// aliases, answering every request on its own delivery thread. Owned by the test or host (outliving every
// module using it); thread-safe throughout, but never destroyed or waited on from inside its call-backs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tarsdk/ITARSDKEntity.h"

namespace Tarsdk {

class SimCore;

// The nine fields a LAN search reports for a device (SDK_MSG_SEARCH_RESULT), in order.
struct SimSearchHit {
    std::string strText1;
    std::string strText2;
    std::string strText3;
    int32_t iValue1 = 0;
    std::string strText4;
    int32_t iValue2 = 0;
    std::string strText5;
    std::string strText6;
    std::string strText7;
};

// One camera channel's live-view state; a set shows in the next get.
struct SimCameraChannel {
    int32_t aPTZLocation[3] = {};
    FisheyeLinkCfgInfo stFisheyeLink;
    MasterSlaveCfgInfo stMasterSlave;
};

// One door of a door controller; a set shows in the next get.
struct SimDoor {
    int32_t iStatus = 1;  // what GetDoorStatus answers (a test may set any value)
    bool bState = false;  // the state flag QueryDoorStatus answers; ControlDoor sets it (open: true)
    bool bRepeatEnter = false;
    SdkRouteGroups vecRouteGroups;
};

// A decoder window's tour: the sources it cycles through and, while it runs, the next one to show.
struct SimWindowTour {
    std::vector<SdkSource> vecSources;
    bool bRunning = false;
    size_t iNext = 0;
};

// A scheme a decoder keeps itself: the windows of each channel of the layout when it was saved.
struct SimScheme {
    std::string strName;
    std::map<int32_t, SdkScene> mapChannelWindows;
};

// A decoder's own scheme tour of one layout; strCurrent is the scheme of the latest step.
struct SimSchemeTour {
    int32_t iInterval = 0;  // seconds
    std::vector<std::string> vecNames;
    bool bRunning = false;
    size_t iNext = 0;
    std::string strCurrent;
};

// A replay instance of a decoder window: closed until opened; then stopped, playing or paused.
enum SimReplayState : int32_t {
    SIM_REPLAY_CLOSED = 0,
    SIM_REPLAY_STOPPED = 1,
    SIM_REPLAY_PLAYING = 2,
    SIM_REPLAY_PAUSED = 3,
};
struct SimReplay {
    int32_t iChannel = 0;
    int32_t iWindow = 0;
    int32_t iState = SIM_REPLAY_CLOSED;
    SdkReplaySource stSource;
    int64_t llPosition = 0;
    float fSpeed = 1.0f;
    int32_t iVolume = 50;
};

// The operands of the decoder's last power command.
struct SimPower {
    int32_t iParam1 = -1;
    std::string strParam;
    int32_t iParam2 = -1;
    bool bFlag = false;
    int32_t iCommands = 0;  // power commands received
};

// One announcement a door station was sent, as it got it.
struct SimAnnouncement {
    std::string strTitle;
    std::string strContent;
    std::vector<std::string> vecTargets;
};

// One simulated device: how it is reached, what it reports and what its commands have changed.
struct SimDeviceProfile {
    std::string strAddress;
    int32_t iPort = 37777;
    std::string strUserName = "admin";
    std::string strPassword;
    int32_t iDeviceClass = 0;  // SdkDeviceClass
    // Reported with the log-in (SDK_MSG_DEVICE_STATUS).
    int32_t iVideoInCount = 0;
    int32_t iVideoOutCount = 0;
    int32_t iAlarmInCount = 0;
    int32_t iAlarmOutCount = 0;
    // Answers of the direct queries.
    std::string strModel;
    DeviceInfoRecord stInfo;
    std::map<int32_t, int32_t> mapIntPairs;
    IpcInfoRecord stIpcInfo;
    ChannelInfoRecord stChannelInfo;
    std::map<int32_t, int32_t> mapValues;  // QueryValue: key -> value; an absent key fails the query
    std::vector<VideoInputRecord> vecVideoInputs;
    std::vector<VideoOutputRecord> vecVideoOutputs;
    std::vector<VideoInputRecord> vecDecoderInputs;
    std::vector<VideoOutputRecord> vecDecoderOutputs;
    std::vector<AlarmOutputRecord> vecAlarmOutputs;
    VtoInfoRecord stVtoInfo;
    std::vector<VtoRoomRecord> vecVtoRooms;
    DoorInfoRecord stDoorInfo;
    // The LAN.
    bool bOnLan = true;
    SimSearchHit stSearchHit;  // all fields empty and 0: text 1 is the address and value 1 the port
    int32_t iRebootMs = 20;    // how long a reboot keeps the device offline
    // Changed by commands.
    int64_t llDeviceTime = 0;
    int32_t iTimeZone = 0;
    SdkIpSettingsRecord stIpSettings;
    // A decoder's windows per output channel: TV-wall SetChannelWindows and the window requests set them,
    // GetChannelWindows and the scene requests read them back (a channel never set shows no windows).
    std::map<int32_t, SdkScene> mapChannelWindows;
    // A decoder that keeps its own walls (bKeepsWalls) answers the wall and scene-by-layout requests from
    // these; any other device refuses them with kErrNotSupported. Every decoder answers the scene
    // requests by channel, and its window ids.
    bool bKeepsWalls = false;
    std::vector<SdkWallLayout> vecWallLayouts;
    std::vector<SdkWindowId> vecWindowIds;
    // A decoder's windows and what drives them (TV-wall slots 14-29, 39-60). Opening a window gives it the
    // lowest free number on its channel and, unless the number has one already, a window id from
    // iNextWindowId; closing it drops its id. A running window tour shows its next source every
    // iWindowTourMs of the base library's clock and pushes SDK_MSG_TVWALL_WINDOW_TOUR; a running scheme
    // tour loads its next scheme every interval and pushes SDK_MSG_TVWALL_SCHEME_TOUR. The schemes and
    // scheme tours are those of a decoder keeping its walls (bKeepsWalls); others refuse them.
    std::vector<int32_t> vecSplitCaps = {1, 4, 9, 16};
    std::map<int32_t, int32_t> mapSplitMode;  // by channel
    int32_t iNextWindowId = 2000;
    std::map<std::pair<int32_t, int32_t>, int32_t> mapWorkMode;           // by (channel, window)
    std::map<std::pair<int32_t, int32_t>, SimWindowTour> mapWindowTours;  // by (channel, window)
    int32_t iWindowTourMs = 5000;
    std::map<int32_t, std::vector<SimScheme>> mapSchemes;  // by layout id
    std::map<int32_t, SimSchemeTour> mapSchemeTours;       // by layout id
    std::map<int64_t, SimReplay> mapReplays;               // by replay instance
    int64_t llNextReplay = 0x300000001LL;                  // needs all 64 bits
    bool bOutputsShown = true;
    SimPower stPower;
    std::map<int32_t, SdkAudioStatus> mapAudio;  // by channel
    // The camera: live-view state by video input index (made on first use), and what a snapshot of
    // any of its video inputs sends: iSnapshotPictures pictures of these bytes (empty: SampleJpeg()),
    // all under the answer's snapshot id, after the answer or, with bSnapshotPictureFirst, before it.
    std::map<int32_t, SimCameraChannel> mapCamera;
    std::string strSnapshotJpeg;
    int32_t iSnapshotPictures = 1;
    bool bSnapshotPictureFirst = false;
    // A door controller: its doors 0..stDoorInfo.iDoorCount-1 (made on first use), what SetHoliday and
    // CaptureFingerprint gave it, and the rows its queries push, iQueryBatch rows a message (a query
    // without rows pushes one empty message). Card records go out when their time lies in the range.
    std::map<int32_t, SimDoor> mapDoors;
    std::vector<SdkHolidayRecord> vecHolidays;
    std::vector<std::string> vecFingerprintTexts;
    std::vector<SdkCardRecord> vecCards;
    std::vector<SdkCardRecRecord> vecCardRecs;
    std::vector<SdkLogRecord> vecLogs;
    int32_t iQueryBatch = 2;
    // The queries running now: set by a start, cleared by its stop; rows are pushed only while it runs.
    bool bCardQuery = false;
    bool bCardRecQuery = false;
    bool bLogQuery = false;
    // A door station: how often it was unlocked (ControlDoor on channel -1); its cards by record number
    // (AddCard gives iNextCardRecord and counts it up; DelCard and ModifyCard of a number it does not hold
    // fail with kErrBadArgument); the announcements it was sent, each acknowledged by iAnnouncementAcks
    // targets (-1: by all of them); and the rows its talk-log and alarm-record queries push while they
    // run (those whose time lies in the range, iQueryBatch a message, one empty message when none). Its
    // unlock log is vecCardRecs, queried like a door controller's card records. Other devices refuse
    // these operations with kErrNotSupported.
    int32_t iUnlockCount = 0;
    std::map<int32_t, SdkCardInfo> mapVtoCards;
    int32_t iNextCardRecord = 1;
    std::vector<SimAnnouncement> vecAnnouncements;
    int32_t iAnnouncementAcks = -1;
    std::vector<SdkTalkLogRecord> vecTalkLogs;
    std::vector<SdkAlarmRecordRecord> vecAlarmRecords;
    bool bTalkLogQuery = false;
    bool bAlarmRecordQuery = false;
};

// A device alarm (SDK_MSG_ALARM). The detail record is the door station's (SdkProfileAlarmTransmitInfo)
// for code 12709, the VTS's (SdkVtsStateUpdateInfo) for 12791, and none for other codes or without
// bDetail.
struct SimAlarm {
    int32_t iAlarmCode = 0;  // 0: by the raising device's class (door station 12709, VTS 12791)
    bool bDetail = true;
    int32_t aTime[6] = {2024, 1, 31, 23, 59, 59};  // year, month, day, hour, minute, second
    int32_t iValue = 0;                            // the sub-type (12709) or the state (12791)
    std::string strNumber;  // copied into the 32-byte text field; 32 or more bytes leave no NUL
};

// One pushed picture (SDK_MSG_SNAPSHOT_DATA) as a test makes it, faults included.
struct SimSnapshot {
    int64_t llDeviceID = 0;
    int32_t iChannel = 0;
    int32_t iSnapshotID = 0;
    std::string strBytes;
    bool bNullData = false;   // the data pointer is null
    bool bSetLength = false;  // send iLength instead of the size of strBytes
    int32_t iLength = 0;
};

// What a scripted operation does instead of its normal answer. For a direct query only iErrorCode
// (returned instead of the records) and iDelayMs (added latency) apply.
struct SimScript {
    int32_t iErrorCode = 0;   // non-zero: the answer carries it and the operation has no effect
    int32_t iDelayMs = 0;     // the answer (and what follows it) goes out this much later
    bool bNoAnswer = false;   // the request takes effect but its answer is never delivered
    bool bDuplicate = false;  // the answer is delivered twice
    bool bRefuse = false;     // the request returns a negative id; nothing happens
    int32_t iTimes = -1;      // calls it applies to; -1 until ClearScripts
};

// One call into the SDK, as the journal keeps it.
struct SimCall {
    std::string strOperation;          // the operation's name, e.g. "LoginDevice", "AttachDevice"
    int32_t iSubModule = 0;            // SdkModuleId; 0 for the entity's own operations
    int64_t llTarget = 0;              // login handle, library device id or search handle; 0 when none
    std::vector<std::string> vecArgs;  // the other arguments as text, in order; passwords as "***"
    int32_t iRequestID = 0;            // what a request returned; 0 for direct operations
};

class SimSdk final : public ITARSDKEntity {
public:
    using DeviceId = int32_t;
    static constexpr DeviceId kAnyDevice = 0;

    // Error codes of answers and direct queries.
    static constexpr int32_t kErrUnknownTarget = 1;  // no such device, login handle or search
    static constexpr int32_t kErrOffline = 2;        // the device is not connected (or logged out)
    static constexpr int32_t kErrBadArgument = 3;    // missing argument, no such channel or key
    static constexpr int32_t kErrBadCredentials = 4;
    static constexpr int32_t kErrNotSupported = 5;  // the device does not offer the operation
    static constexpr int32_t kErrWrongState = 6;    // a replay not opened, or not in a state for it
    // Status codes of SDK_MSG_DEVICE_STATUS.
    static constexpr int32_t kStatusOk = 0;
    static constexpr int32_t kStatusBadCredentials = 1;
    static constexpr int32_t kStatusUnreachable = 2;

    SimSdk();
    ~SimSdk();
    SimSdk(const SimSdk&) = delete;
    SimSdk& operator=(const SimSdk&) = delete;

    // ITARSDKEntity
    int Reserved0() const override;
    int Reserved1() const override;
    ISubModule* GetSubModule(int32_t iId) const override;
    int AttachDevice(int64_t llDeviceID, int32_t iType, int64_t llLoginHandle, int32_t iVideoInCount,
                     const char* pszAddress, int32_t iPort, const char* pszUserName, const char* pszPassword,
                     int32_t iProtocol, int32_t iConnect) const override;
    int DetachDevice(int64_t llDeviceID) const override;

    // The device store. Ids are positive; 0 means none.
    DeviceId AddDevice(const SimDeviceProfile& stProfile);
    bool RemoveDevice(DeviceId id);
    bool GetDevice(DeviceId id, SimDeviceProfile* pProfile) const;
    bool UpdateDevice(DeviceId id, const std::function<void(SimDeviceProfile&)>& fnChange);
    DeviceId FindDevice(const std::string& strAddress, int32_t iPort) const;  // own address or alias
    // Another address and port at which the device answers (a local P2P tunnel, say).
    bool AddAlias(DeviceId id, const std::string& strAddress, int32_t iPort);
    bool RemoveAlias(const std::string& strAddress, int32_t iPort);
    // An unreachable device drops its sessions offline (keep flag set); reachable again, they come back
    // with the reconnect flag set, as after a reboot.
    bool SetReachable(DeviceId id, bool bReachable);
    // The library device id's current mapping to a login handle (0 when not attached).
    int64_t AttachedHandle(int64_t llDeviceID) const;

    // Scripting. A rule for a device wins over a rule for kAnyDevice; operations are named as in the
    // journal.
    void Script(const std::string& strOperation, DeviceId id, const SimScript& stScript);
    void ClearScripts();
    void SetQueryLatency(std::chrono::microseconds latency);  // every direct query takes this long

    // Pushes a message of a type that has a fixed sub-interface (false for any other type). A kind of 0
    // becomes SDK_MSG_NOTIFY; everything else goes out as given.
    bool Push(std::shared_ptr<SdkMsg> pMsg);
    bool PushChannelStatus(int64_t llDeviceID, int32_t iType, int32_t iChannel);
    // A device alarm naming the library device id, or raised by a simulated device under the library id
    // it is attached with (false when it is not attached, or has no code of its own and none is given).
    bool PushAlarm(int64_t llDeviceID, const SimAlarm& stAlarm);
    bool RaiseAlarm(DeviceId id, const SimAlarm& stAlarm);
    bool PushSnapshot(const SimSnapshot& stSnapshot);
    // A small complete JPEG picture (what a camera sends unless its profile says otherwise).
    static std::string SampleJpeg();

    // Waits until nothing is queued and no call-back runs, including what delivered call-backs queued
    // meanwhile and delayed answers; false on time-out or when called from a call-back.
    bool WaitAllDelivered(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // The journal keeps the last kJournalLimit calls or so (older ones go a batch at a time), so that a
    // long run does not grow; a test that reads the whole history asks for it with a limit of 0.
    static constexpr size_t kJournalLimit = 10000;
    std::vector<SimCall> Journal() const;
    void ClearJournal();
    void SetJournalLimit(size_t uCalls);

private:
    std::unique_ptr<SimCore> m_pCore;
};

}  // namespace Tarsdk
