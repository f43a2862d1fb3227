// The module of the video wall (type 4): decoder walls, composed walls, scenes, windows and window tours,
// schemes and scheme tours, replay, output screens, power and audio, kept in the wall store and the scheme
// engine it owns or asked of decoders through the SDK's TV-wall sub-interface. Made and
// owned by the module table, on the bus as a handler. Host threads post requests and call the immediate
// operations; the bus thread runs HandleMsg; SDK threads deliver answers (pending mutex) and pushes; the
// scheme engine asks for decoder channels. m_pMapMutex guards the output and window tables only, and is
// never held across a call out of the module.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "IVideoWall.h"
#include "KelvoLogicBase.h"
#include "ModuleCatalog.h"
#include "VideoWallEvents.h"
#include "VideoWallManager.h"
#include "VideoWallTour.h"
#include "ozl/DMutex.h"
#include "tarsdk/ITARSDKEntity.h"

namespace KelvoLogic {

// The id a decoder uses for the window of that number on that channel.
struct DecoderWindowId {
    int32_t iChannel = 0;
    int32_t iWindow = 0;
    int32_t iWindowID = 0;
};

class VideoWall : public KelvoLogicBase<IVideoWall> {
public:
    VideoWall(KelvoLogicImpl* pOwner, const Tarsdk::ITARSDKEntity* pEntity, const char* pszConfigDir);
    ~VideoWall() override;
    VideoWall(const VideoWall&) = delete;
    VideoWall& operator=(const VideoWall&) = delete;
    const char* GetName() const override { return "VideoWall"; }

    int Init() override;
    int UnInit() override;

    int LoadAllWall(const char* pszPath) override;
    int SaveAllWall(const char* pszPath) override;
    int UpdateSingleWall(int64_t i64DeviceID) override;
    int QuerySingleWallStatus(int64_t i64DeviceID) override;
    int AddSingleWall(int64_t i64DeviceID, const SingleWall* pWall) override;
    int DelSingleWall(int64_t i64DeviceID, int32_t iLayoutID) override;
    int ModifySingleWall(int64_t i64DeviceID, const SingleWall* pWall, bool bClearScheme) override;
    int EnableSingleWall(int64_t i64DeviceID, int32_t iLayoutID, bool bEnable) override;
    int AddMultipleWall(const MultipleWall* pWall) override;
    int DelMultipleWall(int64_t i64WallID) override;
    int ModifyMultipleWall(const MultipleWall* pWall) override;
    int EnableMultipleWall(int64_t i64WallID, bool bEnable) override;
    int ClearScene(int64_t i64DeviceID, int32_t iLayoutID) override;
    int GetScene(int64_t i64DeviceID, int32_t iLayoutID) override;
    int GetSplitCap(int64_t i64DeviceID, const char* pszOutput) override;
    int SetSplitMode(int64_t i64DeviceID, const char* pszOutput, int32_t iSplitMode) override;
    int OpenWindows(int64_t i64DeviceID, const char* pszOutput, const std::vector<int32_t>& vecParams,
                    const std::vector<WindowRect>& vecRects) override;
    int CloseWindow(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) override;
    int MoveWindow(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow,
                   const WindowRect* pRect) override;
    int SetWindowTop(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) override;
    int SetWindowBottom(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) override;
    int SetWindowSource(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow,
                        const WindowSource* pSource) override;
    int ClearWindowTour(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) override;
    int GetWindowTour(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) override;
    int SetWindowTour(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow,
                      const std::vector<WindowSource>& vecSources) override;
    int EnableWindowTour(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow, bool bEnable) override;
    int QueryWindowTourStatus(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) override;
    int LoadAllScheme(const char* pszPath) override;
    int SaveAllScheme(const char* pszPath) override;
    int GetSchemeNames(int64_t i64DeviceID, int32_t iLayoutID) override;
    int GetCurrentScheme(int64_t i64DeviceID, int32_t iLayoutID) override;
    int LoadScheme(int64_t i64DeviceID, int32_t iLayoutID, const char* pszScheme) override;
    int SaveScheme(int64_t i64DeviceID, int32_t iLayoutID, const char* pszScheme) override;
    int RenameScheme(int64_t i64DeviceID, int32_t iLayoutID, const char* pszOld, const char* pszNew) override;
    int DelScheme(int64_t i64DeviceID, int32_t iLayoutID, const char* pszScheme) override;
    int GetSchemeTour(int64_t i64DeviceID, int32_t iLayoutID) override;
    int SetSchemeTour(int64_t i64DeviceID, int32_t iLayoutID, int32_t iInterval,
                      const std::vector<std::string>& vecNames) override;
    int EnableSchemeTour(int64_t i64DeviceID, int32_t iLayoutID, bool bEnable) override;
    int GetWindowWorkMode(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) override;
    int SetWindowWorkMode(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow,
                          int32_t iMode) override;
    int GetReplayInstance(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) override;
    int OpenReplay(int64_t i64DeviceID, int64_t i64ReplayID, const ReplaySource* pSource) override;
    int CloseReplay(int64_t i64DeviceID, int64_t i64ReplayID) override;
    int GetReplayList(int64_t i64DeviceID, int64_t i64ReplayID) override;
    int StartReplay(int64_t i64DeviceID, int64_t i64ReplayID) override;
    int StopReplay(int64_t i64DeviceID, int64_t i64ReplayID) override;
    int PauseReplay(int64_t i64DeviceID, int64_t i64ReplayID) override;
    int ResumeReplay(int64_t i64DeviceID, int64_t i64ReplayID) override;
    int SeekReplay(int64_t i64DeviceID, int64_t i64ReplayID, int64_t i64Position) override;
    int StepReplay(int64_t i64DeviceID, int64_t i64ReplayID, bool bFlag) override;
    int GetReplayTime(int64_t i64DeviceID, int64_t i64ReplayID) override;
    int GetReplayStatus(int64_t i64DeviceID, int64_t i64ReplayID) override;
    int GetReplaySpeed(int64_t i64DeviceID, int64_t i64ReplayID) override;
    int SetReplaySpeed(int64_t i64DeviceID, int64_t i64ReplayID, float fSpeed) override;
    int GetReplayVolume(int64_t i64DeviceID, int64_t i64ReplayID) override;
    int SetReplayVolume(int64_t i64DeviceID, int64_t i64ReplayID, int32_t iVolume) override;
    int DisplayOutputScreen(int64_t i64DeviceID, bool bDisplay) override;
    int ControlPower(int64_t i64DeviceID, int32_t iParam1, const char* pszParam, int32_t iParam2,
                     bool bFlag) override;
    int QueryAudioStatus(int64_t i64DeviceID, const char* pszOutput) override;
    int EnableAudio(int64_t i64DeviceID, const char* pszOutput, int32_t iParam, bool bEnable) override;

    int SetDeviceManager(IDeviceManager* pDeviceManager) override;
    int RemoveDevice(int64_t i64DeviceID) override;
    int GetAllWall(std::vector<SingleWall>& vecSingle, std::vector<MultipleWall>& vecMultiple) override;
    int GetSingleWall(int64_t i64DeviceID, int32_t iLayoutID, SingleWall& stWall) override;
    int GetDeviceWalls(int64_t i64DeviceID, std::vector<SingleWall>& vecWalls) override;
    int GetMultipleWall(int64_t i64WallID, MultipleWall& stWall) override;

    // The decoder channel that shows an output (for a local decoder: a composite screen) of a device; -1
    // when the tables do not know it.
    virtual int32_t GetDecoderChannel(int64_t i64DeviceID, const char* pszOutput);
    // The output name of a decoder channel; empty when unknown.
    std::string GetOutputName(int64_t i64DeviceID, int32_t iChannel);
    // The decoder's id of the window on that channel; -1 when unknown.
    int32_t GetOutputValue(int64_t i64DeviceID, int32_t iChannel, int32_t iWindow);
    // The channel of the first output of the stored layout 0's screen with that composite id; -1 when none.
    int32_t FindWallByName(int64_t i64DeviceID, const char* pszOutput);
    // Rebuilds both output tables of the device (from layout 0 for a local decoder, else from the
    // decoder's outputs); -1 without device management or, for a local decoder, without layout 0.
    int RebuildSingleWall(int64_t i64DeviceID);
    // Replaces the window ids of a decoder with what it reports; -1 without device management.
    int RefreshWindowIds(int64_t i64DeviceID);
    // The scheme and tour engine the module owns (alive as long as the module).
    VideoWallTour* GetTour() const { return m_pTour.Get(); }

private:
    struct DeviceKind {
        bool bDecoder = false;  // device type 7
        bool bLocal = false;    // a decoder whose wall the library composes
        int32_t iOutputs = 0;   // its video outputs (read for a decoder only)
    };

    // Gives an event's owned field a fresh copy of the value, deleting what it held.
    template <class T>
    static void ReplaceOwned(T*& pField, T value) {
        delete pField;
        pField = new T(std::move(value));
    }

    // false without device management.
    bool TestDevice(int64_t i64DeviceID, DeviceKind& stKind);
    // A TV-wall call for ParkOn that remembers, under the request id it gives, the answer type the
    // request expects (ParkOn holds the pending mutex while it runs).
    template <class Call>
    auto Expecting(int32_t iAnswerType, Call&& fnCall) {
        return [this, iAnswerType, &fnCall](Tarsdk::TvWallSubModule* pTvWall) {
            const int iRequestID = fnCall(pTvWall);
            if (iRequestID >= 0) m_mapAnswerType[iRequestID] = iAnswerType;
            return iRequestID;
        };
    }
    // The first of n consecutive composite ids that no earlier request of this module used.
    int64_t FreshCompositeBase(size_t nScreens);
    std::vector<int32_t> ChannelsOf(int64_t i64DeviceID, const SingleWall& stWall);

    bool IsOwnRequest(int iCode) const override;
    int HandleRequest(const ozl::DRef<KelvoLogicMsg>& msg) override;
    int HandleResponse(const ozl::DRef<KelvoLogicMsg>& msg) override;
    int HandleNotify(const ozl::DRef<KelvoLogicMsg>& msg) override;
    int OnRequestUpdateSingleWall(const ozl::DRef<KelvoLogicMsg>& msg, VideoWallUpdateSingleWallEvent* e);
    int OnRequestAddSingleWall(const ozl::DRef<KelvoLogicMsg>& msg, VideoWallAddSingleWallEvent* e);
    int OnRequestDelSingleWall(const ozl::DRef<KelvoLogicMsg>& msg, VideoWallDelSingleWallEvent* e);
    int OnRequestModifySingleWall(const ozl::DRef<KelvoLogicMsg>& msg, VideoWallModifySingleWallEvent* e);
    int OnRequestEnableSingleWall(const ozl::DRef<KelvoLogicMsg>& msg, VideoWallEnableSingleWallEvent* e);
    int OnRequestClearScene(const ozl::DRef<KelvoLogicMsg>& msg, VideoWallClearSceneEvent* e);
    int OnRequestGetScene(const ozl::DRef<KelvoLogicMsg>& msg, VideoWallGetSceneEvent* e);
    void SceneFollowUps(const VideoWallGetSceneEvent* e);
    int OnRequestWindow(const ozl::DRef<KelvoLogicMsg>& msg);      // 1069-1076, 1093, 1094
    int OnRequestWindowTour(const ozl::DRef<KelvoLogicMsg>& msg);  // 1077-1081
    int OnRequestScheme(const ozl::DRef<KelvoLogicMsg>& msg);      // 1084-1092
    int OnRequestReplay(const ozl::DRef<KelvoLogicMsg>& msg);      // 1095-1114

    int OnSdkResponse(const Tarsdk::SdkMsg* pMsg) override;
    int OnSdkNotify(const Tarsdk::SdkMsg* pMsg) override;
    // Copies a matched answer into the request's event (and the wall store), by a table of answer types.
    void ApplyAnswer(const Tarsdk::SdkMsg* pMsg, KelvoLogicEvent* pEvent);
    static void CopyMovedRect(const Tarsdk::SdkMsg* pMsg, KelvoLogicEvent* pEvent);

    VideoWallManager* m_pWallManager;
    ozl::DRef<VideoWallTour> m_pTour;
    std::atomic<IDeviceManager*> m_pDeviceManager{nullptr};
    Tarsdk::TvWallSubModule* m_pTvWall = nullptr;
    ozl::DMutex* m_pMapMutex;
    // Guarded by m_pMapMutex.
    std::map<int64_t, std::map<std::string, int32_t>> m_mapOutputChannel;
    std::map<int64_t, std::map<int32_t, std::string>> m_mapChannelOutput;
    std::map<int64_t, std::vector<DecoderWindowId>> m_mapWindowIds;
    // The answer type each parked request id expects; guarded by m_pPendingMutex.
    std::map<int, int32_t> m_mapAnswerType;
    // The last composite ids handed out (bus thread only).
    int64_t m_i64LastCompositeBase = 0;
    int64_t m_i64LastCompositeCount = 0;
};

// The module's rows of the event factory (codes 1055-1116).
EventRows VideoWallEventRows();

}  // namespace KelvoLogic
