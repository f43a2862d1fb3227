// The video wall module's construction, the requests the host posts (host threads) and the immediate
// operations that read the wall store on the caller's thread.
#include "VideoWall.h"

#include "KelvoEventCodes.h"

namespace KelvoLogic {

namespace {

// A std::string must not be built from a null pointer, so null becomes the empty text. From here
// on, an argument left out and an empty one look the same to whoever handles the event.
std::string Text(const char* psz) { return psz != nullptr ? psz : ""; }

// Works as long as the request codes form one unbroken run from the load-all-walls code to the
// enable-audio code. With limits of 100 and 160, say, both 100 and 160 would pass and 161 would
// not, so a new request needs a code inside the run or a moved limit.
bool IsRequestCode(int iCode) {
    return iCode >= EventCode::VideoWallLoadAllWall && iCode <= EventCode::VideoWallEnableAudio;
}

}  // namespace

// The wall manager and the map mutex are plain heap objects that the destructor deletes; the tour
// is held through a DRef. No callback is registered yet: that waits for Init.
VideoWall::VideoWall(KelvoLogicImpl* pOwner, const Tarsdk::ITARSDKEntity* pEntity, const char* pszConfigDir)
    : KelvoLogicBase<IVideoWall>(pOwner, pEntity, pszConfigDir),
      m_pWallManager(new VideoWallManager),
      m_pTour(new VideoWallTour(pOwner)),
      m_pMapMutex(new ozl::DMutex) {
    // Without an entity the module pointer is not fetched, and Init and UnInit leave out the
    // callback when it is null. The cast is not checked at run time, so the module id and the type
    // have to agree.
    if (m_pEntity != nullptr) {
        m_pTvWall = static_cast<Tarsdk::TvWallSubModule*>(m_pEntity->GetSubModule(Tarsdk::SDK_MODULE_TVWALL));
    }
}

// This body does not unregister the SDK callback, which carries the this pointer, so UnInit has to
// come first. The tour is given up while the wall manager still exists.
VideoWall::~VideoWall() {
    m_pTour = ozl::DRef<VideoWallTour>();
    delete m_pWallManager;
    m_pWallManager = nullptr;
    {
        // The answer types are guarded by the pending mutex, not by m_pMapMutex. The braces
        // release the guard before the teardown goes on.
        ozl::DMutexGuard guard(m_pPendingMutex);
        m_mapAnswerType.clear();
    }
    delete m_pMapMutex;
    m_pMapMutex = nullptr;
}

// The callback is registered last: the SDK may call as soon as it has the pointer, and the manager
// and the tour have to be ready by then. Without a TV wall module both are still initialised and
// the result is 0 as well.
int VideoWall::Init() {
    m_pWallManager->Init();
    m_pTour->Init(m_pTvWall, this);
    if (m_pTvWall != nullptr) m_pTvWall->RegisterCallback(&VideoWall::SdkCallback<VideoWall>, this);
    return 0;
}

// The callback goes first, before the manager and the tour that its events may need are shut down.
// Unregistering names the same function and this pointer as registering did, which is how the SDK
// can find the entry.
int VideoWall::UnInit() {
    if (m_pTvWall != nullptr) m_pTvWall->UnregisterCallback(&VideoWall::SdkCallback<VideoWall>, this);
    m_pWallManager->UnInit();
    m_pTour->UnInit();
    return 0;
}

// ---- Requests (host threads) ----

int VideoWall::LoadAllWall(const char* pszPath) {
    // The request methods from here on share one pattern: Post gets the event type and the
    // matching code, and the lambda fills in the arguments. The lambda holds them by reference, so
    // it must have run before the method returns, and what the event needs later has to be copied
    // into it. The returned int is Post's own.
    return Post<VideoWallLoadAllWallEvent>(EventCode::VideoWallLoadAllWall,
                                           [&](auto& e) { e.m_strFilePath = Text(pszPath); });
}

int VideoWall::SaveAllWall(const char* pszPath) {
    return Post<VideoWallSaveAllWallEvent>(EventCode::VideoWallSaveAllWall,
                                           [&](auto& e) { e.m_strFilePath = Text(pszPath); });
}

// Carries the device alone, without a layout, unlike the delete and enable requests, which name
// one wall by device and layout.
int VideoWall::UpdateSingleWall(int64_t i64DeviceID) {
    return Post<VideoWallUpdateSingleWallEvent>(EventCode::VideoWallUpdateSingleWall,
                                                [&](auto& e) { e.m_i64DeviceID = i64DeviceID; });
}

// There is no output parameter, so the status cannot be handed over by this call; the int is
// whatever Post returns.
int VideoWall::QuerySingleWallStatus(int64_t i64DeviceID) {
    return Post<VideoWallQuerySingleWallStatusEvent>(EventCode::VideoWallQuerySingleWallStatus,
                                                     [&](auto& e) { e.m_i64DeviceID = i64DeviceID; });
}

// The event gets its own heap copy, so the caller may change or free its wall after the call. A
// null wall is passed on as null rather than as a default wall, which keeps the two cases apart
// for the handler.
int VideoWall::AddSingleWall(int64_t i64DeviceID, const SingleWall* pWall) {
    return Post<VideoWallAddSingleWallEvent>(EventCode::VideoWallAddSingleWall, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_pSingleWall = pWall != nullptr ? new SingleWall(*pWall) : nullptr;
    });
}

int VideoWall::DelSingleWall(int64_t i64DeviceID, int32_t iLayoutID) {
    return Post<VideoWallDelSingleWallEvent>(EventCode::VideoWallDelSingleWall, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_iLayoutID = iLayoutID;
    });
}

// The flag travels in the same event as the new wall, so no other request can come between the
// change and the clearing.
int VideoWall::ModifySingleWall(int64_t i64DeviceID, const SingleWall* pWall, bool bClearScheme) {
    return Post<VideoWallModifySingleWallEvent>(EventCode::VideoWallModifySingleWall, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_pSingleWall = pWall != nullptr ? new SingleWall(*pWall) : nullptr;
        e.m_bClearScheme = bClearScheme;
    });
}

// Enabling and disabling share one code; the bool in the event tells them apart.
int VideoWall::EnableSingleWall(int64_t i64DeviceID, int32_t iLayoutID, bool bEnable) {
    return Post<VideoWallEnableSingleWallEvent>(EventCode::VideoWallEnableSingleWall, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_iLayoutID = iLayoutID;
        e.m_bEnable = bEnable;
    });
}

int VideoWall::AddMultipleWall(const MultipleWall* pWall) {
    return Post<VideoWallAddMultipleWallEvent>(EventCode::VideoWallAddMultipleWall, [&](auto& e) {
        e.m_pMultipleWall = pWall != nullptr ? new MultipleWall(*pWall) : nullptr;
    });
}

// A multiple wall is named by its wall id, the key that GetMultipleWall takes, and not by a device
// and layout pair.
int VideoWall::DelMultipleWall(int64_t i64WallID) {
    return Post<VideoWallDelMultipleWallEvent>(EventCode::VideoWallDelMultipleWall,
                                               [&](auto& e) { e.m_i64WallID = i64WallID; });
}

// The wall is sent whole, not as a list of changes, and there is no separate id argument to say
// which wall is meant.
int VideoWall::ModifyMultipleWall(const MultipleWall* pWall) {
    return Post<VideoWallModifyMultipleWallEvent>(EventCode::VideoWallModifyMultipleWall, [&](auto& e) {
        e.m_pMultipleWall = pWall != nullptr ? new MultipleWall(*pWall) : nullptr;
    });
}

int VideoWall::EnableMultipleWall(int64_t i64WallID, bool bEnable) {
    return Post<VideoWallEnableMultipleWallEvent>(EventCode::VideoWallEnableMultipleWall, [&](auto& e) {
        e.m_i64WallID = i64WallID;
        e.m_bEnable = bEnable;
    });
}

int VideoWall::ClearScene(int64_t i64DeviceID, int32_t iLayoutID) {
    return Post<VideoWallClearSceneEvent>(EventCode::VideoWallClearScene, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_iLayoutID = iLayoutID;
    });
}

int VideoWall::GetScene(int64_t i64DeviceID, int32_t iLayoutID) {
    return Post<VideoWallGetSceneEvent>(EventCode::VideoWallGetScene, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_iLayoutID = iLayoutID;
    });
}

// The output is named by text, which is copied into the event, so the caller's buffer may go after
// the call. A null name is sent as an empty one.
int VideoWall::GetSplitCap(int64_t i64DeviceID, const char* pszOutput) {
    return Post<VideoWallGetSplitCapEvent>(EventCode::VideoWallGetSplitCap, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
    });
}

int VideoWall::SetSplitMode(int64_t i64DeviceID, const char* pszOutput, int32_t iSplitMode) {
    return Post<VideoWallSetSplitModeEvent>(EventCode::VideoWallSetSplitMode, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_iSplitMode = iSplitMode;
    });
}

// The lists come by reference, so unlike the struct pointers they cannot be null: an empty list
// becomes a pointer to an empty vector, not a null pointer. Their lengths are not compared here;
// three params with two rectangles would be copied as they are.
int VideoWall::OpenWindows(int64_t i64DeviceID, const char* pszOutput, const std::vector<int32_t>& vecParams,
                           const std::vector<WindowRect>& vecRects) {
    return Post<VideoWallOpenWindowsEvent>(EventCode::VideoWallOpenWindows, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_pWindowParams = new std::vector<int32_t>(vecParams);
        e.m_pWindowRects = new std::vector<WindowRect>(vecRects);
    });
}

// A window is named by three values together: device, output and window number. The same three
// name it in the tour and work mode requests further down.
int VideoWall::CloseWindow(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) {
    return Post<VideoWallCloseWindowEvent>(EventCode::VideoWallCloseWindow, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_iWindow = iWindow;
    });
}

int VideoWall::MoveWindow(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow,
                          const WindowRect* pRect) {
    return Post<VideoWallMoveWindowEvent>(EventCode::VideoWallMoveWindow, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_iWindow = iWindow;
        // Null stays null: the event then holds no rectangle, which is not the same as holding one
        // of zero size.
        e.m_pRect = pRect != nullptr ? new WindowRect(*pRect) : nullptr;
    });
}

int VideoWall::SetWindowTop(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) {
    return Post<VideoWallSetWindowTopEvent>(EventCode::VideoWallSetWindowTop, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_iWindow = iWindow;
    });
}

int VideoWall::SetWindowBottom(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) {
    return Post<VideoWallSetWindowBottomEvent>(EventCode::VideoWallSetWindowBottom, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_iWindow = iWindow;
    });
}

int VideoWall::SetWindowSource(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow,
                               const WindowSource* pSource) {
    return Post<VideoWallSetWindowSourceEvent>(EventCode::VideoWallSetWindowSource, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_iWindow = iWindow;
        // Copied while the caller's pointer is still good; a null source is kept as null, so the
        // handler has to test m_pSource before using it.
        e.m_pSource = pSource != nullptr ? new WindowSource(*pSource) : nullptr;
    });
}

// Has a code of its own and is not the same request as SetWindowTour with an empty list, which
// still carries a vector.
int VideoWall::ClearWindowTour(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) {
    return Post<VideoWallClearWindowTourEvent>(EventCode::VideoWallClearWindowTour, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_iWindow = iWindow;
    });
}

int VideoWall::GetWindowTour(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) {
    return Post<VideoWallGetWindowTourEvent>(EventCode::VideoWallGetWindowTour, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_iWindow = iWindow;
    });
}

int VideoWall::SetWindowTour(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow,
                             const std::vector<WindowSource>& vecSources) {
    return Post<VideoWallSetWindowTourEvent>(EventCode::VideoWallSetWindowTour, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_iWindow = iWindow;
        // The copy keeps the sources in the caller's order, and later changes to the caller's
        // vector do not reach the event.
        e.m_pSources = new std::vector<WindowSource>(vecSources);
    });
}

int VideoWall::EnableWindowTour(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow, bool bEnable) {
    return Post<VideoWallEnableWindowTourEvent>(EventCode::VideoWallEnableWindowTour, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_iWindow = iWindow;
        e.m_bEnable = bEnable;
    });
}

// Asks through an event, like GetWindowTour: this method does not read the tour object itself.
int VideoWall::QueryWindowTourStatus(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) {
    return Post<VideoWallQueryWindowTourStatusEvent>(EventCode::VideoWallQueryWindowTourStatus, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_iWindow = iWindow;
    });
}

// The file is not opened in this method. A null path travels as an empty one, so the handler
// decides what an empty path means.
int VideoWall::LoadAllScheme(const char* pszPath) {
    return Post<VideoWallLoadAllSchemeEvent>(EventCode::VideoWallLoadAllScheme,
                                             [&](auto& e) { e.m_strFilePath = Text(pszPath); });
}

int VideoWall::SaveAllScheme(const char* pszPath) {
    return Post<VideoWallSaveAllSchemeEvent>(EventCode::VideoWallSaveAllScheme,
                                             [&](auto& e) { e.m_strFilePath = Text(pszPath); });
}

int VideoWall::GetSchemeNames(int64_t i64DeviceID, int32_t iLayoutID) {
    return Post<VideoWallGetSchemeNamesEvent>(EventCode::VideoWallGetSchemeNames, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_iLayoutID = iLayoutID;
    });
}

int VideoWall::GetCurrentScheme(int64_t i64DeviceID, int32_t iLayoutID) {
    return Post<VideoWallGetCurrentSchemeEvent>(EventCode::VideoWallGetCurrentScheme, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_iLayoutID = iLayoutID;
    });
}

int VideoWall::LoadScheme(int64_t i64DeviceID, int32_t iLayoutID, const char* pszScheme) {
    return Post<VideoWallLoadSchemeEvent>(EventCode::VideoWallLoadScheme, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_iLayoutID = iLayoutID;
        e.m_strScheme = Text(pszScheme);
    });
}

int VideoWall::SaveScheme(int64_t i64DeviceID, int32_t iLayoutID, const char* pszScheme) {
    return Post<VideoWallSaveSchemeEvent>(EventCode::VideoWallSaveScheme, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_iLayoutID = iLayoutID;
        e.m_strScheme = Text(pszScheme);
    });
}

// The old name goes into m_strScheme, the field that the load, save and delete requests use as
// well, and the new one into m_strNewScheme. Both are plain texts, so the compiler would not
// notice a swap.
int VideoWall::RenameScheme(int64_t i64DeviceID, int32_t iLayoutID, const char* pszOld, const char* pszNew) {
    return Post<VideoWallRenameSchemeEvent>(EventCode::VideoWallRenameScheme, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_iLayoutID = iLayoutID;
        e.m_strScheme = Text(pszOld);
        e.m_strNewScheme = Text(pszNew);
    });
}

int VideoWall::DelScheme(int64_t i64DeviceID, int32_t iLayoutID, const char* pszScheme) {
    return Post<VideoWallDelSchemeEvent>(EventCode::VideoWallDelScheme, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_iLayoutID = iLayoutID;
        e.m_strScheme = Text(pszScheme);
    });
}

int VideoWall::GetSchemeTour(int64_t i64DeviceID, int32_t iLayoutID) {
    return Post<VideoWallGetSchemeTourEvent>(EventCode::VideoWallGetSchemeTour, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_iLayoutID = iLayoutID;
    });
}

// A scheme tour is a list of scheme names, copied in the caller's order, with one interval for the
// whole list. The interval is passed on as it comes, zero and negative values included.
int VideoWall::SetSchemeTour(int64_t i64DeviceID, int32_t iLayoutID, int32_t iInterval,
                             const std::vector<std::string>& vecNames) {
    return Post<VideoWallSetSchemeTourEvent>(EventCode::VideoWallSetSchemeTour, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_iLayoutID = iLayoutID;
        e.m_iInterval = iInterval;
        e.m_pNames = new std::vector<std::string>(vecNames);
    });
}

int VideoWall::EnableSchemeTour(int64_t i64DeviceID, int32_t iLayoutID, bool bEnable) {
    return Post<VideoWallEnableSchemeTourEvent>(EventCode::VideoWallEnableSchemeTour, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_iLayoutID = iLayoutID;
        e.m_bEnable = bEnable;
    });
}

int VideoWall::GetWindowWorkMode(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) {
    return Post<VideoWallGetWindowWorkModeEvent>(EventCode::VideoWallGetWindowWorkMode, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_iWindow = iWindow;
    });
}

int VideoWall::SetWindowWorkMode(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow, int32_t iMode) {
    return Post<VideoWallSetWindowWorkModeEvent>(EventCode::VideoWallSetWindowWorkMode, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_iWindow = iWindow;
        e.m_iWorkMode = iMode;
    });
}

// Names a window, while the replay requests after this one name a replay by device and replay id.
int VideoWall::GetReplayInstance(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) {
    return Post<VideoWallGetReplayInstanceEvent>(EventCode::VideoWallGetReplayInstance, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_iWindow = iWindow;
    });
}

// The replay id is an argument here and not a result: the caller must already have one. A null
// source is passed on as null.
int VideoWall::OpenReplay(int64_t i64DeviceID, int64_t i64ReplayID, const ReplaySource* pSource) {
    return Post<VideoWallOpenReplayEvent>(EventCode::VideoWallOpenReplay, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_i64ReplayID = i64ReplayID;
        e.m_pReplaySource = pSource != nullptr ? new ReplaySource(*pSource) : nullptr;
    });
}

int VideoWall::CloseReplay(int64_t i64DeviceID, int64_t i64ReplayID) {
    return Post<VideoWallCloseReplayEvent>(EventCode::VideoWallCloseReplay, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_i64ReplayID = i64ReplayID;
    });
}

int VideoWall::GetReplayList(int64_t i64DeviceID, int64_t i64ReplayID) {
    return Post<VideoWallGetReplayListEvent>(EventCode::VideoWallGetReplayList, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_i64ReplayID = i64ReplayID;
    });
}

// Start, stop, pause and resume carry the same two ids and differ in event type and code alone. No
// replay state is checked here, so a resume without an earlier pause is posted just the same.
int VideoWall::StartReplay(int64_t i64DeviceID, int64_t i64ReplayID) {
    return Post<VideoWallStartReplayEvent>(EventCode::VideoWallStartReplay, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_i64ReplayID = i64ReplayID;
    });
}

int VideoWall::StopReplay(int64_t i64DeviceID, int64_t i64ReplayID) {
    return Post<VideoWallStopReplayEvent>(EventCode::VideoWallStopReplay, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_i64ReplayID = i64ReplayID;
    });
}

int VideoWall::PauseReplay(int64_t i64DeviceID, int64_t i64ReplayID) {
    return Post<VideoWallPauseReplayEvent>(EventCode::VideoWallPauseReplay, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_i64ReplayID = i64ReplayID;
    });
}

int VideoWall::ResumeReplay(int64_t i64DeviceID, int64_t i64ReplayID) {
    return Post<VideoWallResumeReplayEvent>(EventCode::VideoWallResumeReplay, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_i64ReplayID = i64ReplayID;
    });
}

// The position is passed on as a 64-bit value, with no range applied here.
int VideoWall::SeekReplay(int64_t i64DeviceID, int64_t i64ReplayID, int64_t i64Position) {
    return Post<VideoWallSeekReplayEvent>(EventCode::VideoWallSeekReplay, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_i64ReplayID = i64ReplayID;
        e.m_i64Position = i64Position;
    });
}

int VideoWall::StepReplay(int64_t i64DeviceID, int64_t i64ReplayID, bool bFlag) {
    return Post<VideoWallStepReplayEvent>(EventCode::VideoWallStepReplay, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_i64ReplayID = i64ReplayID;
        e.m_bStepFlag = bFlag;
    });
}

// Time, status, speed and volume are asked for one by one, so the answers to separate requests
// need not belong to the same moment.
int VideoWall::GetReplayTime(int64_t i64DeviceID, int64_t i64ReplayID) {
    return Post<VideoWallGetReplayTimeEvent>(EventCode::VideoWallGetReplayTime, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_i64ReplayID = i64ReplayID;
    });
}

int VideoWall::GetReplayStatus(int64_t i64DeviceID, int64_t i64ReplayID) {
    return Post<VideoWallGetReplayStatusEvent>(EventCode::VideoWallGetReplayStatus, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_i64ReplayID = i64ReplayID;
    });
}

int VideoWall::GetReplaySpeed(int64_t i64DeviceID, int64_t i64ReplayID) {
    return Post<VideoWallGetReplaySpeedEvent>(EventCode::VideoWallGetReplaySpeed, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_i64ReplayID = i64ReplayID;
    });
}

// The speed is not clamped or rounded here: 0.5 goes into the event as 0.5, and so would 0 or a
// negative value.
int VideoWall::SetReplaySpeed(int64_t i64DeviceID, int64_t i64ReplayID, float fSpeed) {
    return Post<VideoWallSetReplaySpeedEvent>(EventCode::VideoWallSetReplaySpeed, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_i64ReplayID = i64ReplayID;
        e.m_fSpeed = fSpeed;
    });
}

int VideoWall::GetReplayVolume(int64_t i64DeviceID, int64_t i64ReplayID) {
    return Post<VideoWallGetReplayVolumeEvent>(EventCode::VideoWallGetReplayVolume, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_i64ReplayID = i64ReplayID;
    });
}

int VideoWall::SetReplayVolume(int64_t i64DeviceID, int64_t i64ReplayID, int32_t iVolume) {
    return Post<VideoWallSetReplayVolumeEvent>(EventCode::VideoWallSetReplayVolume, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_i64ReplayID = i64ReplayID;
        e.m_iVolume = iVolume;
    });
}

int VideoWall::DisplayOutputScreen(int64_t i64DeviceID, bool bDisplay) {
    return Post<VideoWallDisplayOutputScreenEvent>(EventCode::VideoWallDisplayOutputScreen, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_bDisplay = bDisplay;
    });
}

// iParam1 and iParam2 have the same type and stand on either side of the text, so the compiler
// would not notice a swap; each has a field of its own in the event.
int VideoWall::ControlPower(int64_t i64DeviceID, int32_t iParam1, const char* pszParam, int32_t iParam2,
                            bool bFlag) {
    return Post<VideoWallControlPowerEvent>(EventCode::VideoWallControlPower, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_iPowerParam1 = iParam1;
        e.m_strPowerParam = Text(pszParam);
        e.m_iPowerParam2 = iParam2;
        e.m_bPowerFlag = bFlag;
    });
}

int VideoWall::QueryAudioStatus(int64_t i64DeviceID, const char* pszOutput) {
    return Post<VideoWallQueryAudioStatusEvent>(EventCode::VideoWallQueryAudioStatus, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
    });
}

// This request's code is the upper limit in IsRequestCode, so a request added with a higher code
// must move that limit too.
int VideoWall::EnableAudio(int64_t i64DeviceID, const char* pszOutput, int32_t iParam, bool bEnable) {
    return Post<VideoWallEnableAudioEvent>(EventCode::VideoWallEnableAudio, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_iAudioParam = iParam;
        e.m_bEnable = bEnable;
    });
}

// ---- Immediate operations (host threads) ----

int VideoWall::SetDeviceManager(IDeviceManager* pDeviceManager) {
    // Takes effect at once on the caller's thread instead of going through Post. Null is stored
    // like any other pointer, and the result is still 0.
    m_pDeviceManager = pDeviceManager;
    return 0;
}

// The output tables keep the device's entries: they are rebuilt when the device is asked again.
int VideoWall::RemoveDevice(int64_t i64DeviceID) {
    // Both the wall store and the tour hold data by device, so both are told, directly and not
    // through an event. The result is 0 even when neither has anything for this device.
    m_pWallManager->RemoveDevice(i64DeviceID);
    m_pTour->RemoveDevice(i64DeviceID);
    return 0;
}

// The two lists are fetched by two calls and are not one snapshot: a wall changed in between on
// another thread may show in the second list alone.
int VideoWall::GetAllWall(std::vector<SingleWall>& vecSingle, std::vector<MultipleWall>& vecMultiple) {
    m_pWallManager->GetAllSingleWall(vecSingle);
    m_pWallManager->GetAllMultipleWall(vecMultiple);
    return 0;
}

// Returns the manager's own result, unlike GetAllWall with its fixed 0, so the caller has to look
// at it before using stWall.
int VideoWall::GetSingleWall(int64_t i64DeviceID, int32_t iLayoutID, SingleWall& stWall) {
    return m_pWallManager->GetSingleWall(i64DeviceID, iLayoutID, stWall);
}

int VideoWall::GetDeviceWalls(int64_t i64DeviceID, std::vector<SingleWall>& vecWalls) {
    return m_pWallManager->GetDeviceWalls(i64DeviceID, vecWalls);
}

int VideoWall::GetMultipleWall(int64_t i64WallID, MultipleWall& stWall) {
    return m_pWallManager->GetMultipleWall(i64WallID, stWall);
}

// The helper reads no member, so the answer depends on the code alone, whether or not Init has
// run.
bool VideoWall::IsOwnRequest(int iCode) const { return IsRequestCode(iCode); }

}  // namespace KelvoLogic
