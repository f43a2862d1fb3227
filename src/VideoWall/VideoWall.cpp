#include "VideoWall.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "IChannel.h"
#include "IDevice.h"
#include "IDeviceManager.h"
#include "IDeviceNVD.h"
#include "InternalEvents.h"
#include "KelvoEventCodes.h"
#include "VideoWallSdk.h"
#include "ozl/DStr.h"
#include "ozl/DTime.h"

namespace KelvoLogic {

namespace {

std::string Text(const char* psz) { return psz != nullptr ? psz : ""; }

bool IsRequestCode(int iCode) {
    return iCode >= EventCode::VideoWallLoadAllWall && iCode <= EventCode::VideoWallEnableAudio;
}

// The channel number a decoder writes as a scene's name: a decimal number after optional blanks and
// sign; text without one is channel 0. false for a number outside 32 bits, which names no channel.
bool ChannelOfText(const std::string& strText, int32_t* pChannel) {
    errno = 0;
    const long long llValue = std::strtoll(strText.c_str(), nullptr, 10);
    if (errno == ERANGE || llValue < INT32_MIN || llValue > INT32_MAX) return false;
    *pChannel = static_cast<int32_t>(llValue);
    return true;
}

std::string CompositeId(int64_t i64Value) {
    char szBuf[32] = {};
    ozl::DStr::sprintf_x(szBuf, sizeof(szBuf), "%lld", static_cast<long long>(i64Value));
    return szBuf;
}

Tarsdk::SdkWallLayout ToSdk(const WallLayout& stLayout) {
    Tarsdk::SdkWallLayout stSdk;
    stSdk.idLayout = stLayout.idLayout;
    stSdk.enable = stLayout.enable;
    stSdk.name = stLayout.name;
    stSdk.row = stLayout.row;
    stSdk.col = stLayout.col;
    for (const WallScreen& stScreen : stLayout.screens) {
        Tarsdk::SdkWallScreen stSdkScreen;
        stSdkScreen.idComposite = stScreen.idComposite;
        stSdkScreen.name = stScreen.name;
        stSdkScreen.row = stScreen.row;
        stSdkScreen.col = stScreen.col;
        stSdkScreen.left = stScreen.left;
        stSdkScreen.top = stScreen.top;
        stSdkScreen.right = stScreen.right;
        stSdkScreen.bottom = stScreen.bottom;
        for (const WallOutput& stOutput : stScreen.outputs)
            stSdkScreen.outputs.push_back({stOutput.name, stOutput.no});
        stSdk.screens.push_back(std::move(stSdkScreen));
    }
    return stSdk;
}

SingleWall FromSdk(int64_t i64DeviceID, const Tarsdk::SdkWallLayout& stSdk) {
    SingleWall stWall;
    stWall.idDevice = i64DeviceID;
    stWall.bLocal = false;
    stWall.layout.idLayout = stSdk.idLayout;
    stWall.layout.enable = stSdk.enable;
    stWall.layout.name = stSdk.name;
    stWall.layout.row = stSdk.row;
    stWall.layout.col = stSdk.col;
    for (const Tarsdk::SdkWallScreen& stSdkScreen : stSdk.screens) {
        WallScreen stScreen;
        stScreen.idComposite = stSdkScreen.idComposite;
        stScreen.name = stSdkScreen.name;
        stScreen.row = stSdkScreen.row;
        stScreen.col = stSdkScreen.col;
        stScreen.left = stSdkScreen.left;
        stScreen.top = stSdkScreen.top;
        stScreen.right = stSdkScreen.right;
        stScreen.bottom = stSdkScreen.bottom;
        for (const Tarsdk::SdkWallOutput& stOutput : stSdkScreen.outputs) {
            stScreen.outputs.push_back({stOutput.name, stOutput.no});
        }
        stWall.layout.screens.push_back(std::move(stScreen));
    }
    return stWall;
}

using VideoWallSdk::FromSdk;
using VideoWallSdk::ToSdk;

std::vector<SchemeScene>* ScenesFromSdk(const std::vector<Tarsdk::SdkScene>& vecSdk) {
    auto* pScenes = new std::vector<SchemeScene>;
    for (const Tarsdk::SdkScene& stSdk : vecSdk) {
        SchemeScene stScene;
        stScene.idComposite = stSdk.idComposite;
        stScene.bExtra = stSdk.bExtra;
        for (const Tarsdk::SdkWindow& stSdkWindow : stSdk.windows) {
            SchemeWindow stWindow;
            stWindow.idWindow = stSdkWindow.idWindow;
            stWindow.zOrder = stSdkWindow.zOrder;
            stWindow.left = stSdkWindow.left;
            stWindow.top = stSdkWindow.top;
            stWindow.right = stSdkWindow.right;
            stWindow.bottom = stSdkWindow.bottom;
            stWindow.source = FromSdk(stSdkWindow.source);
            stScene.windows.push_back(std::move(stWindow));
        }
        pScenes->push_back(std::move(stScene));
    }
    return pScenes;
}

}  // namespace

VideoWall::VideoWall(KelvoLogicImpl* pOwner, const Tarsdk::ITARSDKEntity* pEntity, const char* pszConfigDir)
    : KelvoLogicBase<IVideoWall>(pOwner, pEntity, pszConfigDir),
      m_pWallManager(new VideoWallManager),
      m_pTour(new VideoWallTour(pOwner)),
      m_pMapMutex(new ozl::DMutex) {
    if (m_pEntity != nullptr) {
        m_pTvWall = static_cast<Tarsdk::TvWallSubModule*>(m_pEntity->GetSubModule(Tarsdk::SDK_MODULE_TVWALL));
    }
}

VideoWall::~VideoWall() {
    m_pTour = ozl::DRef<VideoWallTour>();
    delete m_pWallManager;
    m_pWallManager = nullptr;
    {
        ozl::DMutexGuard guard(m_pPendingMutex);
        m_mapAnswerType.clear();
    }
    delete m_pMapMutex;
    m_pMapMutex = nullptr;
}

int VideoWall::Init() {
    m_pWallManager->Init();
    m_pTour->Init(m_pTvWall, this);
    if (m_pTvWall != nullptr) m_pTvWall->RegisterCallback(&VideoWall::SdkCallback<VideoWall>, this);
    return 0;
}

int VideoWall::UnInit() {
    if (m_pTvWall != nullptr) m_pTvWall->UnregisterCallback(&VideoWall::SdkCallback<VideoWall>, this);
    m_pWallManager->UnInit();
    m_pTour->UnInit();
    return 0;
}

// ---- Requests (host threads) ----

template <class E, class Fill>
int VideoWall::Post(int iCode, Fill&& fnFill) {
    if (m_pOwner == nullptr || m_pBus == nullptr) return -1;
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(iCode));
    if (msg->m_pEvent == nullptr) return -1;
    fnFill(*msg->EventAs<E>());
    return PostRequest(msg);
}

int VideoWall::LoadAllWall(const char* pszPath) {
    return Post<VideoWallLoadAllWallEvent>(EventCode::VideoWallLoadAllWall,
                                           [&](auto& e) { e.m_strFilePath = Text(pszPath); });
}

int VideoWall::SaveAllWall(const char* pszPath) {
    return Post<VideoWallSaveAllWallEvent>(EventCode::VideoWallSaveAllWall,
                                           [&](auto& e) { e.m_strFilePath = Text(pszPath); });
}

int VideoWall::UpdateSingleWall(int64_t i64DeviceID) {
    return Post<VideoWallUpdateSingleWallEvent>(EventCode::VideoWallUpdateSingleWall,
                                                [&](auto& e) { e.m_i64DeviceID = i64DeviceID; });
}

int VideoWall::QuerySingleWallStatus(int64_t i64DeviceID) {
    return Post<VideoWallQuerySingleWallStatusEvent>(EventCode::VideoWallQuerySingleWallStatus,
                                                     [&](auto& e) { e.m_i64DeviceID = i64DeviceID; });
}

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

int VideoWall::ModifySingleWall(int64_t i64DeviceID, const SingleWall* pWall, bool bClearScheme) {
    return Post<VideoWallModifySingleWallEvent>(EventCode::VideoWallModifySingleWall, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_pSingleWall = pWall != nullptr ? new SingleWall(*pWall) : nullptr;
        e.m_bClearScheme = bClearScheme;
    });
}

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

int VideoWall::DelMultipleWall(int64_t i64WallID) {
    return Post<VideoWallDelMultipleWallEvent>(EventCode::VideoWallDelMultipleWall,
                                               [&](auto& e) { e.m_i64WallID = i64WallID; });
}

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

int VideoWall::OpenWindows(int64_t i64DeviceID, const char* pszOutput, const std::vector<int32_t>& vecParams,
                           const std::vector<WindowRect>& vecRects) {
    return Post<VideoWallOpenWindowsEvent>(EventCode::VideoWallOpenWindows, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_pWindowParams = new std::vector<int32_t>(vecParams);
        e.m_pWindowRects = new std::vector<WindowRect>(vecRects);
    });
}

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
        e.m_pSource = pSource != nullptr ? new WindowSource(*pSource) : nullptr;
    });
}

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

int VideoWall::QueryWindowTourStatus(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) {
    return Post<VideoWallQueryWindowTourStatusEvent>(EventCode::VideoWallQueryWindowTourStatus, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_iWindow = iWindow;
    });
}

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

int VideoWall::GetReplayInstance(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) {
    return Post<VideoWallGetReplayInstanceEvent>(EventCode::VideoWallGetReplayInstance, [&](auto& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_strOutput = Text(pszOutput);
        e.m_iWindow = iWindow;
    });
}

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
    m_pDeviceManager = pDeviceManager;
    return 0;
}

// The output tables keep the device's entries: they are rebuilt when the device is asked again.
int VideoWall::RemoveDevice(int64_t i64DeviceID) {
    m_pWallManager->RemoveDevice(i64DeviceID);
    m_pTour->RemoveDevice(i64DeviceID);
    return 0;
}

int VideoWall::GetAllWall(std::vector<SingleWall>& vecSingle, std::vector<MultipleWall>& vecMultiple) {
    m_pWallManager->GetAllSingleWall(vecSingle);
    m_pWallManager->GetAllMultipleWall(vecMultiple);
    return 0;
}

int VideoWall::GetSingleWall(int64_t i64DeviceID, int32_t iLayoutID, SingleWall& stWall) {
    return m_pWallManager->GetSingleWall(i64DeviceID, iLayoutID, stWall);
}

int VideoWall::GetDeviceWalls(int64_t i64DeviceID, std::vector<SingleWall>& vecWalls) {
    return m_pWallManager->GetDeviceWalls(i64DeviceID, vecWalls);
}

int VideoWall::GetMultipleWall(int64_t i64WallID, MultipleWall& stWall) {
    return m_pWallManager->GetMultipleWall(i64WallID, stWall);
}

// ---- Tables ----

int32_t VideoWall::GetDecoderChannel(int64_t i64DeviceID, const char* pszOutput) {
    if (pszOutput == nullptr) return -1;
    ozl::DMutexGuard guard(m_pMapMutex);
    auto itDevice = m_mapOutputChannel.find(i64DeviceID);
    if (itDevice == m_mapOutputChannel.end()) return -1;
    auto it = itDevice->second.find(pszOutput);
    return it != itDevice->second.end() ? it->second : -1;
}

std::string VideoWall::GetOutputName(int64_t i64DeviceID, int32_t iChannel) {
    ozl::DMutexGuard guard(m_pMapMutex);
    auto itDevice = m_mapChannelOutput.find(i64DeviceID);
    if (itDevice == m_mapChannelOutput.end()) return std::string();
    auto it = itDevice->second.find(iChannel);
    return it != itDevice->second.end() ? it->second : std::string();
}

int32_t VideoWall::GetOutputValue(int64_t i64DeviceID, int32_t iChannel, int32_t iWindow) {
    ozl::DMutexGuard guard(m_pMapMutex);
    auto itDevice = m_mapWindowIds.find(i64DeviceID);
    if (itDevice == m_mapWindowIds.end()) return -1;
    for (const DecoderWindowId& stId : itDevice->second) {
        if (stId.iChannel == iChannel && stId.iWindow == iWindow) return stId.iWindowID;
    }
    return -1;
}

int32_t VideoWall::FindWallByName(int64_t i64DeviceID, const char* pszOutput) {
    SingleWall stWall;
    if (pszOutput == nullptr || m_pWallManager->GetSingleWall(i64DeviceID, 0, stWall) != 0) return -1;
    for (const WallScreen& stScreen : stWall.layout.screens) {
        if (stScreen.idComposite == pszOutput && !stScreen.outputs.empty())
            return stScreen.outputs.front().no;
    }
    return -1;
}

int VideoWall::RebuildSingleWall(int64_t i64DeviceID) {
    DeviceKind stKind;
    if (!TestDevice(i64DeviceID, stKind)) return -1;
    std::vector<std::pair<std::string, int32_t>> vecPairs;
    if (stKind.bLocal) {
        SingleWall stWall;
        if (m_pWallManager->GetSingleWall(i64DeviceID, 0, stWall) != 0) return -1;
        for (const WallScreen& stScreen : stWall.layout.screens) {
            if (!stScreen.outputs.empty())
                vecPairs.emplace_back(stScreen.idComposite, stScreen.outputs.front().no);
        }
    } else {
        std::vector<Tarsdk::SdkWallOutput> vecOutputs;
        if (m_pTvWall == nullptr || m_pTvWall->GetOutputs(i64DeviceID, &vecOutputs) != 0) return 0;
        for (const Tarsdk::SdkWallOutput& stOutput : vecOutputs)
            vecPairs.emplace_back(stOutput.name, stOutput.no);
    }
    ozl::DMutexGuard guard(m_pMapMutex);
    std::map<std::string, int32_t>& mapOutputs = m_mapOutputChannel[i64DeviceID];
    std::map<int32_t, std::string>& mapChannels = m_mapChannelOutput[i64DeviceID];
    mapOutputs.clear();
    mapChannels.clear();
    for (const auto& pair : vecPairs) {
        mapOutputs[pair.first] = pair.second;
        mapChannels[pair.second] = pair.first;
    }
    return 0;
}

int VideoWall::RefreshWindowIds(int64_t i64DeviceID) {
    IDeviceManager* pDeviceManager = m_pDeviceManager;
    if (pDeviceManager == nullptr) return -1;
    if (pDeviceManager->GetDeviceType(i64DeviceID) != DEVICE_TYPE_NVD || m_pTvWall == nullptr) return 0;
    std::vector<Tarsdk::SdkWindowId> vecSdk;
    if (m_pTvWall->GetWindowIds(i64DeviceID, &vecSdk) != 0) return 0;
    std::vector<DecoderWindowId> vecIds;
    for (const Tarsdk::SdkWindowId& stSdk : vecSdk) vecIds.push_back({stSdk.channel, stSdk.window, stSdk.id});
    ozl::DMutexGuard guard(m_pMapMutex);
    m_mapWindowIds[i64DeviceID] = std::move(vecIds);
    return 0;
}

// ---- Bus thread: requests ----

int VideoWall::HandleMsg(const ozl::DRef<ozl::DMsg>& msg) {
    return DispatchByStage(
        msg, &IsRequestCode, [this](const ozl::DRef<KelvoLogicMsg>& m) { return HandleRequest(m); },
        [this](const ozl::DRef<KelvoLogicMsg>& m) { return HandleResponse(m); },
        [this](const ozl::DRef<KelvoLogicMsg>& m) { return HandleNotify(m); });
}

bool VideoWall::TestDevice(int64_t i64DeviceID, DeviceKind& stKind) {
    IDeviceManager* pDeviceManager = m_pDeviceManager;
    if (pDeviceManager == nullptr) return false;
    stKind = DeviceKind();
    stKind.bDecoder = pDeviceManager->GetDeviceType(i64DeviceID) == DEVICE_TYPE_NVD;
    if (!stKind.bDecoder) return true;
    IDevice* pDevice = pDeviceManager->GetDevice(i64DeviceID);
    if (pDevice == nullptr) return true;
    auto* pDecoder = dynamic_cast<IDeviceNVD*>(pDevice);
    stKind.bLocal = pDecoder != nullptr && !pDecoder->GetModelFlag();
    stKind.iOutputs = pDevice->GetChannelCount(CHANNEL_TYPE_VIDEO_OUT);
    pDevice->Release();
    return true;
}

int VideoWall::AnswerNow(const ozl::DRef<KelvoLogicMsg>& msg, int iReturn) {
    PostResponse(msg);
    return iReturn;
}

int VideoWall::Refuse(const ozl::DRef<KelvoLogicMsg>& msg) {
    msg->m_pEvent->m_iResult = 1;
    return AnswerNow(msg, -1);
}

template <class Call>
int VideoWall::Park(const ozl::DRef<KelvoLogicMsg>& msg, int32_t iAnswerType, Call&& fnCall) {
    Tarsdk::TvWallSubModule* pTvWall = m_pTvWall;
    if (pTvWall == nullptr) return Refuse(msg);
    return ParkRequest(msg, [&] {
        const int iRequestID = fnCall(pTvWall);
        if (iRequestID >= 0) m_mapAnswerType[iRequestID] = iAnswerType;  // the pending mutex is held
        return iRequestID;
    });
}

int64_t VideoWall::FreshCompositeBase(size_t nScreens) {
    int64_t i64Base = ozl::DTime::Now();
    if (i64Base < m_i64LastCompositeBase + m_i64LastCompositeCount) {
        i64Base = m_i64LastCompositeBase + m_i64LastCompositeCount;
    }
    m_i64LastCompositeBase = i64Base;
    m_i64LastCompositeCount = static_cast<int64_t>(nScreens);
    return i64Base;
}

std::vector<int32_t> VideoWall::ChannelsOf(int64_t i64DeviceID, const SingleWall& stWall) {
    std::vector<int32_t> vecChannels;
    for (const WallScreen& stScreen : stWall.layout.screens) {
        vecChannels.push_back(GetDecoderChannel(i64DeviceID, stScreen.idComposite.c_str()));
    }
    return vecChannels;
}

int VideoWall::HandleRequest(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    switch (pEvent->m_iCode) {
        case EventCode::VideoWallLoadAllWall: {
            auto* e = static_cast<VideoWallLoadAllWallEvent*>(pEvent);
            e->m_iResult = m_pWallManager->LoadXml(e->m_strFilePath.c_str()) != 0 ? 1 : 0;
            return AnswerNow(msg);
        }
        case EventCode::VideoWallSaveAllWall: {
            auto* e = static_cast<VideoWallSaveAllWallEvent*>(pEvent);
            e->m_iResult = m_pWallManager->SaveXml(e->m_strFilePath.c_str()) != 0 ? 1 : 0;
            return AnswerNow(msg);
        }
        case EventCode::VideoWallUpdateSingleWall:
            return OnRequestUpdateSingleWall(msg, static_cast<VideoWallUpdateSingleWallEvent*>(pEvent));
        case EventCode::VideoWallQuerySingleWallStatus: {
            auto* e = static_cast<VideoWallQuerySingleWallStatusEvent*>(pEvent);
            DeviceKind stKind;
            if (!TestDevice(e->m_i64DeviceID, stKind)) return Refuse(msg);
            if (stKind.bLocal) {
                e->m_iResult = 0;
                return AnswerNow(msg);
            }
            const int64_t i64DeviceID = e->m_i64DeviceID;
            return Park(msg, Tarsdk::SDK_MSG_TVWALL_WALL_STATUS,
                        [&](Tarsdk::TvWallSubModule* p) { return p->QuerySingleWallStatus(i64DeviceID); });
        }
        case EventCode::VideoWallAddSingleWall:
            return OnRequestAddSingleWall(msg, static_cast<VideoWallAddSingleWallEvent*>(pEvent));
        case EventCode::VideoWallDelSingleWall:
            return OnRequestDelSingleWall(msg, static_cast<VideoWallDelSingleWallEvent*>(pEvent));
        case EventCode::VideoWallModifySingleWall:
            return OnRequestModifySingleWall(msg, static_cast<VideoWallModifySingleWallEvent*>(pEvent));
        case EventCode::VideoWallEnableSingleWall:
            return OnRequestEnableSingleWall(msg, static_cast<VideoWallEnableSingleWallEvent*>(pEvent));
        case EventCode::VideoWallAddMultipleWall: {
            auto* e = static_cast<VideoWallAddMultipleWallEvent*>(pEvent);
            if (e->m_pMultipleWall == nullptr) return Refuse(msg);
            e->m_i64WallID = m_pWallManager->AddMultipleWall(*e->m_pMultipleWall);
            e->m_iResult = e->m_i64WallID == -1 ? 1 : 0;
            return AnswerNow(msg);
        }
        case EventCode::VideoWallDelMultipleWall: {
            auto* e = static_cast<VideoWallDelMultipleWallEvent*>(pEvent);
            e->m_iResult = m_pWallManager->DelMultipleWall(e->m_i64WallID) != 0 ? 1 : 0;
            return AnswerNow(msg);
        }
        case EventCode::VideoWallModifyMultipleWall: {
            auto* e = static_cast<VideoWallModifyMultipleWallEvent*>(pEvent);
            if (e->m_pMultipleWall == nullptr) return Refuse(msg);
            e->m_iResult = m_pWallManager->ModifyMultipleWall(*e->m_pMultipleWall) != 0 ? 1 : 0;
            return AnswerNow(msg);
        }
        case EventCode::VideoWallEnableMultipleWall: {
            auto* e = static_cast<VideoWallEnableMultipleWallEvent*>(pEvent);
            e->m_iResult = m_pWallManager->EnableMultipleWall(e->m_i64WallID, e->m_bEnable) != 0 ? 1 : 0;
            return AnswerNow(msg);
        }
        case EventCode::VideoWallClearScene:
            return OnRequestClearScene(msg, static_cast<VideoWallClearSceneEvent*>(pEvent));
        case EventCode::VideoWallGetScene:
            return OnRequestGetScene(msg, static_cast<VideoWallGetSceneEvent*>(pEvent));
        case EventCode::VideoWallGetSplitCap:
        case EventCode::VideoWallSetSplitMode:
        case EventCode::VideoWallOpenWindows:
        case EventCode::VideoWallCloseWindow:
        case EventCode::VideoWallMoveWindow:
        case EventCode::VideoWallSetWindowTop:
        case EventCode::VideoWallSetWindowBottom:
        case EventCode::VideoWallSetWindowSource:
        case EventCode::VideoWallGetWindowWorkMode:
        case EventCode::VideoWallSetWindowWorkMode:
            return OnRequestWindow(msg);
        case EventCode::VideoWallClearWindowTour:
        case EventCode::VideoWallGetWindowTour:
        case EventCode::VideoWallSetWindowTour:
        case EventCode::VideoWallEnableWindowTour:
        case EventCode::VideoWallQueryWindowTourStatus:
            return OnRequestWindowTour(msg);
        case EventCode::VideoWallLoadAllScheme: {
            auto* e = static_cast<VideoWallLoadAllSchemeEvent*>(pEvent);
            e->m_iResult = m_pTour->LoadXml(e->m_strFilePath.c_str()) != 0 ? 1 : 0;
            return AnswerNow(msg);
        }
        case EventCode::VideoWallSaveAllScheme: {
            auto* e = static_cast<VideoWallSaveAllSchemeEvent*>(pEvent);
            e->m_iResult = m_pTour->SaveXml(e->m_strFilePath.c_str()) != 0 ? 1 : 0;
            return AnswerNow(msg);
        }
        default:
            if (pEvent->m_iCode >= EventCode::VideoWallGetSchemeNames &&
                pEvent->m_iCode <= EventCode::VideoWallEnableSchemeTour) {
                return OnRequestScheme(msg);
            }
            return OnRequestReplay(msg);  // 1095-1114
    }
}

namespace {

// The answer type of the TV-wall operation in a slot: its request is matched to nothing else.
constexpr int32_t AnswerTypeOf(int iSlot) {
    return iSlot <= 29 ? 13002 + (iSlot - 4) : iSlot <= 38 ? 13029 + (iSlot - 30) : 13039 + (iSlot - 39);
}

}  // namespace

// Windows on a decoder output, named by the output's channel (-1 when the tables do not know the name).
// No device test: the device judges the channel.
int VideoWall::OnRequestWindow(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    using Tv = Tarsdk::TvWallSubModule;
    auto addressOf = [this](auto* e, int64_t* pDevice, int32_t* pChannel) {
        *pDevice = e->m_i64DeviceID;
        *pChannel = GetDecoderChannel(e->m_i64DeviceID, e->m_strOutput.c_str());
    };
    int64_t i64DeviceID = -1;
    int32_t iChannel = -1;
    switch (pEvent->m_iCode) {
        case EventCode::VideoWallGetSplitCap: {
            addressOf(static_cast<VideoWallGetSplitCapEvent*>(pEvent), &i64DeviceID, &iChannel);
            return Park(msg, AnswerTypeOf(14), [&](Tv* p) { return p->GetSplitCap(i64DeviceID, iChannel); });
        }
        case EventCode::VideoWallSetSplitMode: {
            auto* e = static_cast<VideoWallSetSplitModeEvent*>(pEvent);
            addressOf(e, &i64DeviceID, &iChannel);
            const int32_t iMode = e->m_iSplitMode;
            return Park(msg, AnswerTypeOf(15),
                        [&](Tv* p) { return p->SetSplitMode(i64DeviceID, iChannel, iMode); });
        }
        case EventCode::VideoWallOpenWindows: {
            auto* e = static_cast<VideoWallOpenWindowsEvent*>(pEvent);
            if (e->m_pWindowParams == nullptr || e->m_pWindowRects == nullptr) return Refuse(msg);
            addressOf(e, &i64DeviceID, &iChannel);
            const std::vector<int32_t> vecParams = *e->m_pWindowParams;
            std::vector<Tarsdk::SdkWindowRect> vecRects;
            for (const WindowRect& stRect : *e->m_pWindowRects) vecRects.push_back(ToSdk(stRect));
            return Park(msg, AnswerTypeOf(16),
                        [&](Tv* p) { return p->OpenWindows(i64DeviceID, iChannel, &vecParams, &vecRects); });
        }
        case EventCode::VideoWallCloseWindow: {
            auto* e = static_cast<VideoWallCloseWindowEvent*>(pEvent);
            addressOf(e, &i64DeviceID, &iChannel);
            const int32_t iWindow = e->m_iWindow;
            return Park(msg, AnswerTypeOf(17),
                        [&](Tv* p) { return p->CloseWindow(i64DeviceID, iChannel, iWindow); });
        }
        case EventCode::VideoWallMoveWindow: {
            auto* e = static_cast<VideoWallMoveWindowEvent*>(pEvent);
            if (e->m_pRect == nullptr) return Refuse(msg);
            addressOf(e, &i64DeviceID, &iChannel);
            const int32_t iWindow = e->m_iWindow;
            const Tarsdk::SdkWindowRect stRect = ToSdk(*e->m_pRect);
            return Park(msg, AnswerTypeOf(18),
                        [&](Tv* p) { return p->MoveWindow(i64DeviceID, iChannel, iWindow, &stRect); });
        }
        case EventCode::VideoWallSetWindowTop: {
            auto* e = static_cast<VideoWallSetWindowTopEvent*>(pEvent);
            addressOf(e, &i64DeviceID, &iChannel);
            const int32_t iWindow = e->m_iWindow;
            return Park(msg, AnswerTypeOf(19),
                        [&](Tv* p) { return p->SetWindowTop(i64DeviceID, iChannel, iWindow); });
        }
        case EventCode::VideoWallSetWindowBottom: {
            auto* e = static_cast<VideoWallSetWindowBottomEvent*>(pEvent);
            addressOf(e, &i64DeviceID, &iChannel);
            const int32_t iWindow = e->m_iWindow;
            return Park(msg, AnswerTypeOf(20),
                        [&](Tv* p) { return p->SetWindowBottom(i64DeviceID, iChannel, iWindow); });
        }
        case EventCode::VideoWallSetWindowSource: {
            auto* e = static_cast<VideoWallSetWindowSourceEvent*>(pEvent);
            if (e->m_pSource == nullptr) return Refuse(msg);
            addressOf(e, &i64DeviceID, &iChannel);
            const int32_t iWindow = e->m_iWindow;
            const Tarsdk::SdkSource stSource = ToSdk(*e->m_pSource);
            return Park(msg, AnswerTypeOf(21),
                        [&](Tv* p) { return p->SetWindowSource(i64DeviceID, iChannel, iWindow, &stSource); });
        }
        case EventCode::VideoWallGetWindowWorkMode: {
            auto* e = static_cast<VideoWallGetWindowWorkModeEvent*>(pEvent);
            addressOf(e, &i64DeviceID, &iChannel);
            const int32_t iWindow = e->m_iWindow;
            return Park(msg, AnswerTypeOf(39),
                        [&](Tv* p) { return p->GetWindowWorkMode(i64DeviceID, iChannel, iWindow); });
        }
        default: {  // 1094
            auto* e = static_cast<VideoWallSetWindowWorkModeEvent*>(pEvent);
            addressOf(e, &i64DeviceID, &iChannel);
            const int32_t iWindow = e->m_iWindow;
            const int32_t iMode = e->m_iWorkMode;
            return Park(msg, AnswerTypeOf(40),
                        [&](Tv* p) { return p->SetWindowWorkMode(i64DeviceID, iChannel, iWindow, iMode); });
        }
    }
}

// Window tours: other devices by channel and window number, decoders by their own window id (a decoder
// keeping its walls takes the channel from the stored layout 0, as its outputs are named by composite).
int VideoWall::OnRequestWindowTour(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    IDeviceManager* pDeviceManager = m_pDeviceManager;
    if (pDeviceManager == nullptr) return Refuse(msg);
    int64_t i64DeviceID = -1;
    std::string strOutput;
    int32_t iWindow = -1;
    bool bEnable = false;
    std::vector<Tarsdk::SdkSource> vecSources;
    auto read = [&](auto* e) {
        i64DeviceID = e->m_i64DeviceID;
        strOutput = e->m_strOutput;
        iWindow = e->m_iWindow;
    };
    const int iCode = pEvent->m_iCode;
    switch (iCode) {
        case EventCode::VideoWallClearWindowTour:
            read(static_cast<VideoWallClearWindowTourEvent*>(pEvent));
            break;
        case EventCode::VideoWallGetWindowTour:
            read(static_cast<VideoWallGetWindowTourEvent*>(pEvent));
            break;
        case EventCode::VideoWallSetWindowTour: {
            auto* e = static_cast<VideoWallSetWindowTourEvent*>(pEvent);
            if (e->m_pSources == nullptr) return Refuse(msg);
            read(e);
            for (const WindowSource& stSource : *e->m_pSources) vecSources.push_back(ToSdk(stSource));
            break;
        }
        case EventCode::VideoWallEnableWindowTour: {
            auto* e = static_cast<VideoWallEnableWindowTourEvent*>(pEvent);
            read(e);
            bEnable = e->m_bEnable;
            break;
        }
        default:
            read(static_cast<VideoWallQueryWindowTourStatusEvent*>(pEvent));
            break;
    }
    int32_t iChannel = GetDecoderChannel(i64DeviceID, strOutput.c_str());
    using Tv = Tarsdk::TvWallSubModule;
    const bool bClearOrSet =
        iCode == EventCode::VideoWallClearWindowTour || iCode == EventCode::VideoWallSetWindowTour;
    if (pDeviceManager->GetDeviceType(i64DeviceID) != DEVICE_TYPE_NVD) {
        if (bClearOrSet) {
            return Park(msg, AnswerTypeOf(23),
                        [&](Tv* p) { return p->SetWindowTour(i64DeviceID, iChannel, iWindow, &vecSources); });
        }
        if (iCode == EventCode::VideoWallGetWindowTour) {
            return Park(msg, AnswerTypeOf(22),
                        [&](Tv* p) { return p->GetWindowTour(i64DeviceID, iChannel, iWindow); });
        }
        if (iCode == EventCode::VideoWallEnableWindowTour) {
            return Park(msg, AnswerTypeOf(24),
                        [&](Tv* p) { return p->EnableWindowTour(i64DeviceID, iChannel, iWindow, bEnable); });
        }
        return Park(msg, AnswerTypeOf(25),
                    [&](Tv* p) { return p->QueryWindowTourStatus(i64DeviceID, iChannel, iWindow); });
    }
    IDevice* pDevice = pDeviceManager->GetDevice(i64DeviceID);
    if (pDevice != nullptr) {
        auto* pDecoder = dynamic_cast<IDeviceNVD*>(pDevice);
        const bool bModelFlag = pDecoder != nullptr && pDecoder->GetModelFlag();
        pDevice->Release();
        if (bModelFlag) iChannel = FindWallByName(i64DeviceID, strOutput.c_str());
    }
    const int32_t iWindowID = GetOutputValue(i64DeviceID, iChannel, iWindow);
    if (iWindowID == -1) return Refuse(msg);
    if (bClearOrSet) {
        return Park(msg, AnswerTypeOf(27),
                    [&](Tv* p) { return p->SetDecoderWindowTour(i64DeviceID, iWindowID, &vecSources); });
    }
    if (iCode == EventCode::VideoWallGetWindowTour) {
        return Park(msg, AnswerTypeOf(26),
                    [&](Tv* p) { return p->GetDecoderWindowTour(i64DeviceID, iWindowID); });
    }
    if (iCode == EventCode::VideoWallEnableWindowTour) {
        return Park(msg, AnswerTypeOf(28),
                    [&](Tv* p) { return p->EnableDecoderWindowTour(i64DeviceID, iWindowID, bEnable); });
    }
    return Park(msg, AnswerTypeOf(29),
                [&](Tv* p) { return p->QueryDecoderWindowTourStatus(i64DeviceID, iWindowID); });
}

// Schemes: the scheme store keeps those of a local decoder, any other device keeps its own.
int VideoWall::OnRequestScheme(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    using Tv = Tarsdk::TvWallSubModule;
    int64_t i64DeviceID = -1;
    int32_t iLayoutID = -1;
    auto read = [&](auto* e) {
        i64DeviceID = e->m_i64DeviceID;
        iLayoutID = e->m_iLayoutID;
        return e;
    };
    DeviceKind stKind;
    switch (pEvent->m_iCode) {
        case EventCode::VideoWallGetSchemeNames: {
            auto* e = read(static_cast<VideoWallGetSchemeNamesEvent*>(pEvent));
            if (!TestDevice(i64DeviceID, stKind)) return Refuse(msg);
            if (!stKind.bLocal) {
                return Park(msg, AnswerTypeOf(30),
                            [&](Tv* p) { return p->GetSchemeNames(i64DeviceID, iLayoutID); });
            }
            delete e->m_pNames;
            e->m_pNames = new std::vector<std::string>;
            m_pTour->GetSchemeNames(i64DeviceID, iLayoutID, *e->m_pNames);
            e->m_iResult = 0;
            return AnswerNow(msg);
        }
        case EventCode::VideoWallGetCurrentScheme: {
            auto* e = read(static_cast<VideoWallGetCurrentSchemeEvent*>(pEvent));
            if (!TestDevice(i64DeviceID, stKind)) return Refuse(msg);
            if (!stKind.bLocal) {
                return Park(msg, AnswerTypeOf(31),
                            [&](Tv* p) { return p->GetCurrentScheme(i64DeviceID, iLayoutID); });
            }
            e->m_strScheme = m_pTour->GetCurrentScheme(i64DeviceID, iLayoutID);
            e->m_bTourRunning = !e->m_strScheme.empty();
            e->m_iResult = 0;
            return AnswerNow(msg);
        }
        case EventCode::VideoWallLoadScheme: {
            auto* e = read(static_cast<VideoWallLoadSchemeEvent*>(pEvent));
            if (!TestDevice(i64DeviceID, stKind)) return Refuse(msg);
            const std::string strName = e->m_strScheme;
            if (!stKind.bLocal) {
                return Park(msg, AnswerTypeOf(32),
                            [&](Tv* p) { return p->LoadScheme(i64DeviceID, iLayoutID, strName.c_str()); });
            }
            e->m_iResult = m_pTour->LoadScheme(i64DeviceID, iLayoutID, strName.c_str()) != 0 ? 1 : 0;
            return AnswerNow(msg);
        }
        case EventCode::VideoWallSaveScheme: {
            auto* e = read(static_cast<VideoWallSaveSchemeEvent*>(pEvent));
            if (!TestDevice(i64DeviceID, stKind)) return Refuse(msg);
            const std::string strName = e->m_strScheme;
            if (!stKind.bLocal) {
                return Park(msg, AnswerTypeOf(33),
                            [&](Tv* p) { return p->SaveScheme(i64DeviceID, iLayoutID, strName.c_str()); });
            }
            SingleWall stStored;
            if (m_pWallManager->GetSingleWall(i64DeviceID, iLayoutID, stStored) != 0) return Refuse(msg);
            std::vector<std::string> vecComposites;
            for (const WallScreen& stScreen : stStored.layout.screens)
                vecComposites.push_back(stScreen.idComposite);
            e->m_iResult =
                m_pTour->SaveScheme(i64DeviceID, iLayoutID, strName.c_str(), vecComposites) != 0 ? 1 : 0;
            return AnswerNow(msg);
        }
        case EventCode::VideoWallRenameScheme: {
            auto* e = read(static_cast<VideoWallRenameSchemeEvent*>(pEvent));
            if (!TestDevice(i64DeviceID, stKind)) return Refuse(msg);
            const std::string strOld = e->m_strScheme;
            const std::string strNew = e->m_strNewScheme;
            if (!stKind.bLocal) {
                return Park(msg, AnswerTypeOf(34), [&](Tv* p) {
                    return p->RenameScheme(i64DeviceID, iLayoutID, strOld.c_str(), strNew.c_str());
                });
            }
            e->m_iResult =
                m_pTour->RenameScheme(i64DeviceID, iLayoutID, strOld.c_str(), strNew.c_str()) != 0 ? 1 : 0;
            return AnswerNow(msg);
        }
        case EventCode::VideoWallDelScheme: {
            auto* e = read(static_cast<VideoWallDelSchemeEvent*>(pEvent));
            if (!TestDevice(i64DeviceID, stKind)) return Refuse(msg);
            const std::string strName = e->m_strScheme;
            if (!stKind.bLocal) {
                return Park(msg, AnswerTypeOf(35),
                            [&](Tv* p) { return p->DelScheme(i64DeviceID, iLayoutID, strName.c_str()); });
            }
            e->m_iResult = m_pTour->DelScheme(i64DeviceID, iLayoutID, strName.c_str()) != 0 ? 1 : 0;
            return AnswerNow(msg);
        }
        case EventCode::VideoWallGetSchemeTour: {
            auto* e = read(static_cast<VideoWallGetSchemeTourEvent*>(pEvent));
            if (!TestDevice(i64DeviceID, stKind)) return Refuse(msg);
            if (!stKind.bLocal) {
                return Park(msg, AnswerTypeOf(36),
                            [&](Tv* p) { return p->GetSchemeTour(i64DeviceID, iLayoutID); });
            }
            delete e->m_pNames;
            e->m_pNames = new std::vector<std::string>;
            m_pTour->GetSchemeTour(i64DeviceID, iLayoutID, e->m_iInterval, *e->m_pNames);
            e->m_iResult = 0;
            return AnswerNow(msg);
        }
        case EventCode::VideoWallSetSchemeTour: {
            auto* e = read(static_cast<VideoWallSetSchemeTourEvent*>(pEvent));
            if (!TestDevice(i64DeviceID, stKind) || e->m_pNames == nullptr) return Refuse(msg);
            const int32_t iInterval = e->m_iInterval;
            const std::vector<std::string>* pNames = e->m_pNames;
            if (!stKind.bLocal) {
                return Park(msg, AnswerTypeOf(37), [&](Tv* p) {
                    return p->SetSchemeTour(i64DeviceID, iLayoutID, iInterval, pNames);
                });
            }
            e->m_iResult = m_pTour->SetSchemeTour(i64DeviceID, iLayoutID, iInterval, *pNames) != 0 ? 1 : 0;
            return AnswerNow(msg);
        }
        default: {  // 1092
            auto* e = read(static_cast<VideoWallEnableSchemeTourEvent*>(pEvent));
            if (!TestDevice(i64DeviceID, stKind)) return Refuse(msg);
            const bool bEnable = e->m_bEnable;
            if (!stKind.bLocal) {
                return Park(msg, AnswerTypeOf(38),
                            [&](Tv* p) { return p->EnableSchemeTour(i64DeviceID, iLayoutID, bEnable); });
            }
            e->m_iResult = m_pTour->EnableSchemeTour(i64DeviceID, iLayoutID, bEnable) != 0 ? 1 : 0;
            return AnswerNow(msg);
        }
    }
}

// Replay on a window, output screens, power and audio: all sent to the device (no device test).
int VideoWall::OnRequestReplay(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    using Tv = Tarsdk::TvWallSubModule;
    int64_t i64DeviceID = -1;
    int64_t i64ReplayID = -1;
    auto read = [&](auto* e) {
        i64DeviceID = e->m_i64DeviceID;
        i64ReplayID = e->m_i64ReplayID;
        return e;
    };
    // The replay operations that carry only the instance.
    auto replayOnly = [&](auto* e, int iSlot, int (Tv::*pfnOp)(int64_t, int64_t)) {
        read(e);
        return Park(msg, AnswerTypeOf(iSlot), [&](Tv* p) { return (p->*pfnOp)(i64DeviceID, i64ReplayID); });
    };
    switch (pEvent->m_iCode) {
        case EventCode::VideoWallGetReplayInstance: {
            auto* e = static_cast<VideoWallGetReplayInstanceEvent*>(pEvent);
            i64DeviceID = e->m_i64DeviceID;
            const int32_t iChannel = GetDecoderChannel(i64DeviceID, e->m_strOutput.c_str());
            const int32_t iWindow = e->m_iWindow;
            return Park(msg, AnswerTypeOf(41),
                        [&](Tv* p) { return p->GetReplayInstance(i64DeviceID, iChannel, iWindow); });
        }
        case EventCode::VideoWallOpenReplay: {
            auto* e = read(static_cast<VideoWallOpenReplayEvent*>(pEvent));
            if (e->m_pReplaySource == nullptr) return Refuse(msg);
            const Tarsdk::SdkReplaySource stSource = ToSdk(*e->m_pReplaySource);
            return Park(msg, AnswerTypeOf(42),
                        [&](Tv* p) { return p->OpenReplay(i64DeviceID, i64ReplayID, &stSource); });
        }
        case EventCode::VideoWallCloseReplay:
            return replayOnly(static_cast<VideoWallCloseReplayEvent*>(pEvent), 43, &Tv::CloseReplay);
        case EventCode::VideoWallGetReplayList:
            return replayOnly(static_cast<VideoWallGetReplayListEvent*>(pEvent), 44, &Tv::GetReplayList);
        case EventCode::VideoWallStartReplay:
            return replayOnly(static_cast<VideoWallStartReplayEvent*>(pEvent), 45, &Tv::StartReplay);
        case EventCode::VideoWallStopReplay:
            return replayOnly(static_cast<VideoWallStopReplayEvent*>(pEvent), 46, &Tv::StopReplay);
        case EventCode::VideoWallPauseReplay:
            return replayOnly(static_cast<VideoWallPauseReplayEvent*>(pEvent), 47, &Tv::PauseReplay);
        case EventCode::VideoWallResumeReplay:
            return replayOnly(static_cast<VideoWallResumeReplayEvent*>(pEvent), 48, &Tv::ResumeReplay);
        case EventCode::VideoWallSeekReplay: {
            const int64_t i64Position = read(static_cast<VideoWallSeekReplayEvent*>(pEvent))->m_i64Position;
            return Park(msg, AnswerTypeOf(49),
                        [&](Tv* p) { return p->SeekReplay(i64DeviceID, i64ReplayID, i64Position); });
        }
        case EventCode::VideoWallStepReplay: {
            const bool bFlag = read(static_cast<VideoWallStepReplayEvent*>(pEvent))->m_bStepFlag;
            return Park(msg, AnswerTypeOf(50),
                        [&](Tv* p) { return p->StepReplay(i64DeviceID, i64ReplayID, bFlag); });
        }
        case EventCode::VideoWallGetReplayTime:
            return replayOnly(static_cast<VideoWallGetReplayTimeEvent*>(pEvent), 51, &Tv::GetReplayTime);
        case EventCode::VideoWallGetReplayStatus:
            return replayOnly(static_cast<VideoWallGetReplayStatusEvent*>(pEvent), 52, &Tv::GetReplayStatus);
        case EventCode::VideoWallGetReplaySpeed:
            return replayOnly(static_cast<VideoWallGetReplaySpeedEvent*>(pEvent), 53, &Tv::GetReplaySpeed);
        case EventCode::VideoWallSetReplaySpeed: {
            const float fSpeed = read(static_cast<VideoWallSetReplaySpeedEvent*>(pEvent))->m_fSpeed;
            return Park(msg, AnswerTypeOf(54),
                        [&](Tv* p) { return p->SetReplaySpeed(i64DeviceID, i64ReplayID, fSpeed); });
        }
        case EventCode::VideoWallGetReplayVolume:
            return replayOnly(static_cast<VideoWallGetReplayVolumeEvent*>(pEvent), 55, &Tv::GetReplayVolume);
        case EventCode::VideoWallSetReplayVolume: {
            const int32_t iVolume = read(static_cast<VideoWallSetReplayVolumeEvent*>(pEvent))->m_iVolume;
            return Park(msg, AnswerTypeOf(56),
                        [&](Tv* p) { return p->SetReplayVolume(i64DeviceID, i64ReplayID, iVolume); });
        }
        case EventCode::VideoWallDisplayOutputScreen: {
            auto* e = static_cast<VideoWallDisplayOutputScreenEvent*>(pEvent);
            i64DeviceID = e->m_i64DeviceID;
            const bool bDisplay = e->m_bDisplay;
            return Park(msg, AnswerTypeOf(57),
                        [&](Tv* p) { return p->DisplayOutputScreen(i64DeviceID, bDisplay); });
        }
        case EventCode::VideoWallControlPower: {
            auto* e = static_cast<VideoWallControlPowerEvent*>(pEvent);
            i64DeviceID = e->m_i64DeviceID;
            const int32_t iParam1 = e->m_iPowerParam1;
            const std::string strParam = e->m_strPowerParam;
            const int32_t iParam2 = e->m_iPowerParam2;
            const bool bFlag = e->m_bPowerFlag;
            return Park(msg, AnswerTypeOf(58), [&](Tv* p) {
                return p->ControlPower(i64DeviceID, iParam1, strParam.c_str(), iParam2, bFlag);
            });
        }
        case EventCode::VideoWallQueryAudioStatus: {
            auto* e = static_cast<VideoWallQueryAudioStatusEvent*>(pEvent);
            i64DeviceID = e->m_i64DeviceID;
            const int32_t iChannel = GetDecoderChannel(i64DeviceID, e->m_strOutput.c_str());
            return Park(msg, AnswerTypeOf(59),
                        [&](Tv* p) { return p->QueryAudioStatus(i64DeviceID, iChannel); });
        }
        default: {  // 1114
            auto* e = static_cast<VideoWallEnableAudioEvent*>(pEvent);
            i64DeviceID = e->m_i64DeviceID;
            const int32_t iChannel = GetDecoderChannel(i64DeviceID, e->m_strOutput.c_str());
            const int32_t iParam = e->m_iAudioParam;
            const bool bEnable = e->m_bEnable;
            return Park(msg, AnswerTypeOf(60),
                        [&](Tv* p) { return p->EnableAudio(i64DeviceID, iChannel, iParam, bEnable); });
        }
    }
}

int VideoWall::OnRequestUpdateSingleWall(const ozl::DRef<KelvoLogicMsg>& msg,
                                         VideoWallUpdateSingleWallEvent* e) {
    DeviceKind stKind;
    const int64_t i64DeviceID = e->m_i64DeviceID;
    if (!TestDevice(i64DeviceID, stKind)) return Refuse(msg);
    if (!stKind.bLocal) {
        return Park(msg, Tarsdk::SDK_MSG_TVWALL_WALLS,
                    [&](Tarsdk::TvWallSubModule* p) { return p->UpdateSingleWall(i64DeviceID); });
    }
    SingleWall stStored;
    if (m_pWallManager->GetSingleWall(i64DeviceID, 0, stStored) != 0) {
        // The default layout: one screen per video output, side by side.
        const int32_t n = stKind.iOutputs > 0 ? stKind.iOutputs : 0;
        const int64_t i64Base = FreshCompositeBase(static_cast<size_t>(n));
        SingleWall stWall;
        stWall.idDevice = i64DeviceID;
        stWall.bLocal = true;
        stWall.layout.idLayout = 0;
        stWall.layout.enable = true;
        stWall.layout.name = "MonitorWall";
        stWall.layout.row = 24;
        stWall.layout.col = 24;
        for (int32_t i = 0; i < n; ++i) {
            WallScreen stScreen;
            stScreen.idComposite = CompositeId(i64Base + i);
            stScreen.name = "Screen";
            stScreen.row = 1;
            stScreen.col = 1;
            stScreen.left = i;
            stScreen.top = 0;
            stScreen.right = i;
            stScreen.bottom = 0;
            stScreen.outputs.push_back({"Screen", i});
            stWall.layout.screens.push_back(std::move(stScreen));
        }
        m_pWallManager->AddSingleWall(i64DeviceID, stWall);
    }
    e->m_iResult = 0;
    return AnswerNow(msg);
}

int VideoWall::OnRequestAddSingleWall(const ozl::DRef<KelvoLogicMsg>& msg, VideoWallAddSingleWallEvent* e) {
    DeviceKind stKind;
    const int64_t i64DeviceID = e->m_i64DeviceID;
    if (!TestDevice(i64DeviceID, stKind) || e->m_pSingleWall == nullptr) return Refuse(msg);
    const int64_t i64Base = FreshCompositeBase(e->m_pSingleWall->layout.screens.size());
    if (stKind.bLocal) {
        e->m_iLayoutID = 0;
        SingleWall stWall = *e->m_pSingleWall;
        stWall.idDevice = i64DeviceID;
        stWall.bLocal = true;
        stWall.layout.idLayout = 0;
        for (size_t i = 0; i < stWall.layout.screens.size(); ++i) {
            stWall.layout.screens[i].idComposite = CompositeId(i64Base + static_cast<int64_t>(i));
        }
        e->m_iResult = m_pWallManager->AddSingleWall(i64DeviceID, stWall) != 0 ? 1 : 0;
        return AnswerNow(msg);
    }
    Tarsdk::SdkWallLayout stLayout = ToSdk(e->m_pSingleWall->layout);
    for (size_t i = 0; i < stLayout.screens.size(); ++i) {
        stLayout.screens[i].idComposite = CompositeId(i64Base + static_cast<int64_t>(i));
    }
    return Park(msg, Tarsdk::SDK_MSG_TVWALL_WALL_ADDED,
                [&](Tarsdk::TvWallSubModule* p) { return p->AddSingleWall(i64DeviceID, &stLayout); });
}

int VideoWall::OnRequestDelSingleWall(const ozl::DRef<KelvoLogicMsg>& msg, VideoWallDelSingleWallEvent* e) {
    DeviceKind stKind;
    const int64_t i64DeviceID = e->m_i64DeviceID;
    if (!TestDevice(i64DeviceID, stKind)) return Refuse(msg);
    if (stKind.bLocal) {
        // A local decoder has only layout 0, whatever the request names; the schemes dropped are those
        // of the layout it names.
        e->m_iResult = m_pWallManager->DelSingleWall(i64DeviceID, 0) != 0 ? 1 : 0;
        if (e->m_iResult == 0) m_pTour->RemoveLayout(i64DeviceID, e->m_iLayoutID);
        return AnswerNow(msg);
    }
    SingleWall stStored;
    if (m_pWallManager->GetSingleWall(i64DeviceID, e->m_iLayoutID, stStored) != 0) return Refuse(msg);
    const std::string strName = stStored.layout.name;
    return Park(msg, Tarsdk::SDK_MSG_TVWALL_WALL_DELETED,
                [&](Tarsdk::TvWallSubModule* p) { return p->DelSingleWall(i64DeviceID, strName.c_str()); });
}

int VideoWall::OnRequestModifySingleWall(const ozl::DRef<KelvoLogicMsg>& msg,
                                         VideoWallModifySingleWallEvent* e) {
    DeviceKind stKind;
    const int64_t i64DeviceID = e->m_i64DeviceID;
    if (!TestDevice(i64DeviceID, stKind) || e->m_pSingleWall == nullptr) return Refuse(msg);
    const int64_t i64Base = FreshCompositeBase(e->m_pSingleWall->layout.screens.size());
    if (stKind.bLocal) {
        SingleWall stWall = *e->m_pSingleWall;
        stWall.idDevice = i64DeviceID;
        stWall.bLocal = true;
        stWall.layout.idLayout = 0;
        for (size_t i = 0; i < stWall.layout.screens.size(); ++i) {
            stWall.layout.screens[i].idComposite = CompositeId(i64Base + static_cast<int64_t>(i));
        }
        m_pWallManager->DelSingleWall(i64DeviceID, 0);
        e->m_iResult = m_pWallManager->AddSingleWall(i64DeviceID, stWall) != 0 ? 1 : 0;
        if (e->m_iResult == 0 && e->m_bClearScheme) {
            std::vector<std::string> vecNames;
            m_pTour->GetSchemeNames(i64DeviceID, 0, vecNames);
            e->m_bSchemeCleared = true;
            for (const std::string& strName : vecNames) {
                if (m_pTour->DelScheme(i64DeviceID, 0, strName.c_str()) != 0) e->m_bSchemeCleared = false;
            }
        }
        return AnswerNow(msg);
    }
    Tarsdk::SdkWallLayout stLayout = ToSdk(e->m_pSingleWall->layout);
    for (size_t i = 0; i < stLayout.screens.size(); ++i) {
        stLayout.screens[i].idComposite = CompositeId(i64Base + static_cast<int64_t>(i));
    }
    const bool bClearScheme = e->m_bClearScheme;
    return Park(msg, Tarsdk::SDK_MSG_TVWALL_WALL_MODIFIED, [&](Tarsdk::TvWallSubModule* p) {
        return p->ModifySingleWall(i64DeviceID, &stLayout, bClearScheme);
    });
}

int VideoWall::OnRequestEnableSingleWall(const ozl::DRef<KelvoLogicMsg>& msg,
                                         VideoWallEnableSingleWallEvent* e) {
    DeviceKind stKind;
    const int64_t i64DeviceID = e->m_i64DeviceID;
    if (!TestDevice(i64DeviceID, stKind)) return Refuse(msg);
    if (stKind.bLocal) {
        e->m_iResult = m_pWallManager->EnableSingleWall(i64DeviceID, 0, e->m_bEnable) != 0 ? 1 : 0;
        return AnswerNow(msg);
    }
    SingleWall stStored;
    if (m_pWallManager->GetSingleWall(i64DeviceID, e->m_iLayoutID, stStored) != 0) return Refuse(msg);
    const std::string strName = stStored.layout.name;
    const bool bEnable = e->m_bEnable;
    return Park(msg, Tarsdk::SDK_MSG_TVWALL_WALL_ENABLED, [&](Tarsdk::TvWallSubModule* p) {
        return p->EnableSingleWall(i64DeviceID, strName.c_str(), bEnable);
    });
}

int VideoWall::OnRequestClearScene(const ozl::DRef<KelvoLogicMsg>& msg, VideoWallClearSceneEvent* e) {
    DeviceKind stKind;
    const int64_t i64DeviceID = e->m_i64DeviceID;
    const int32_t iLayoutID = e->m_iLayoutID;
    if (!TestDevice(i64DeviceID, stKind)) return Refuse(msg);
    SingleWall stStored;
    if (m_pWallManager->GetSingleWall(i64DeviceID, iLayoutID, stStored) != 0) return Refuse(msg);
    if (stKind.bDecoder) {
        const std::vector<int32_t> vecChannels = ChannelsOf(i64DeviceID, stStored);
        const std::vector<Tarsdk::SdkScene> vecScenes;
        return Park(msg, Tarsdk::SDK_MSG_TVWALL_DECODER_SCENE_CLEARED, [&](Tarsdk::TvWallSubModule* p) {
            return p->ClearDecoderScene(i64DeviceID, &vecChannels, &vecScenes);
        });
    }
    std::vector<Tarsdk::SdkScene> vecScenes;
    for (const WallScreen& stScreen : stStored.layout.screens) {
        Tarsdk::SdkScene stScene;
        stScene.idComposite = stScreen.idComposite;
        stScene.bExtra = false;
        vecScenes.push_back(std::move(stScene));
    }
    return Park(msg, Tarsdk::SDK_MSG_TVWALL_SCENE_CLEARED, [&](Tarsdk::TvWallSubModule* p) {
        return p->ClearScene(i64DeviceID, iLayoutID, &vecScenes);
    });
}

int VideoWall::OnRequestGetScene(const ozl::DRef<KelvoLogicMsg>& msg, VideoWallGetSceneEvent* e) {
    DeviceKind stKind;
    const int64_t i64DeviceID = e->m_i64DeviceID;
    const int32_t iLayoutID = e->m_iLayoutID;
    if (!TestDevice(i64DeviceID, stKind)) return Refuse(msg);
    if (stKind.bLocal) {
        SingleWall stStored;
        if (m_pWallManager->GetSingleWall(i64DeviceID, iLayoutID, stStored) != 0) return Refuse(msg);
        const std::vector<int32_t> vecChannels = ChannelsOf(i64DeviceID, stStored);
        return Park(msg, Tarsdk::SDK_MSG_TVWALL_DECODER_SCENE, [&](Tarsdk::TvWallSubModule* p) {
            return p->GetDecoderScene(i64DeviceID, &vecChannels);
        });
    }
    return Park(msg, Tarsdk::SDK_MSG_TVWALL_SCENE,
                [&](Tarsdk::TvWallSubModule* p) { return p->GetScene(i64DeviceID, iLayoutID); });
}

// ---- Bus thread: responses and notifications ----

int VideoWall::HandleResponse(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    if (pEvent->m_iResult == 0) {
        switch (pEvent->m_iCode) {
            case EventCode::VideoWallUpdateSingleWall: {
                const int64_t i64DeviceID =
                    static_cast<VideoWallUpdateSingleWallEvent*>(pEvent)->m_i64DeviceID;
                RebuildSingleWall(i64DeviceID);
                RefreshWindowIds(i64DeviceID);
                break;
            }
            case EventCode::VideoWallQuerySingleWallStatus: {
                auto* e = static_cast<VideoWallQuerySingleWallStatusEvent*>(pEvent);
                std::vector<SingleWall> vecWalls;
                m_pWallManager->GetDeviceWalls(e->m_i64DeviceID, vecWalls);
                auto* pList = new std::vector<SingleWallStatus>;
                for (const SingleWall& stWall : vecWalls)
                    pList->push_back({stWall.layout.idLayout, stWall.layout.enable});
                delete e->m_pStatusList;
                e->m_pStatusList = pList;
                break;
            }
            case EventCode::VideoWallAddSingleWall:
                RebuildSingleWall(static_cast<VideoWallAddSingleWallEvent*>(pEvent)->m_i64DeviceID);
                break;
            case EventCode::VideoWallDelSingleWall:
                RebuildSingleWall(static_cast<VideoWallDelSingleWallEvent*>(pEvent)->m_i64DeviceID);
                break;
            case EventCode::VideoWallModifySingleWall:
                RebuildSingleWall(static_cast<VideoWallModifySingleWallEvent*>(pEvent)->m_i64DeviceID);
                break;
            case EventCode::VideoWallEnableSingleWall:
                RebuildSingleWall(static_cast<VideoWallEnableSingleWallEvent*>(pEvent)->m_i64DeviceID);
                break;
            case EventCode::VideoWallGetScene:
                SceneFollowUps(static_cast<VideoWallGetSceneEvent*>(pEvent));
                break;
            default:
                break;
        }
    }
    return FireResponse(pEvent);
}

// After a scene was read the decoder is told to bring its own state up to date; the outcomes are not used.
void VideoWall::SceneFollowUps(const VideoWallGetSceneEvent* e) {
    Tarsdk::TvWallSubModule* pTvWall = m_pTvWall;
    if (pTvWall == nullptr) return;
    const int64_t i64DeviceID = e->m_i64DeviceID;
    auto isDecoder = [&](bool* pKnown) {
        IDeviceManager* pDeviceManager = m_pDeviceManager;
        *pKnown = pDeviceManager != nullptr;
        return *pKnown && pDeviceManager->GetDeviceType(i64DeviceID) == DEVICE_TYPE_NVD;
    };
    auto isLocal = [&](bool* pKnown) {
        DeviceKind stKind;
        *pKnown = TestDevice(i64DeviceID, stKind);
        return stKind.bLocal;
    };
    bool bKnown = false;
    if (!isDecoder(&bKnown) && bKnown) pTvWall->RefreshDevice(i64DeviceID);
    if (!isLocal(&bKnown) && bKnown) pTvWall->RefreshWindows(i64DeviceID);
    if (e->m_pSceneList != nullptr) {
        for (const SchemeScene& stScene : *e->m_pSceneList) {
            const int32_t iChannel = GetDecoderChannel(i64DeviceID, stScene.idComposite.c_str());
            if (!isDecoder(&bKnown) && bKnown) pTvWall->RefreshChannel(i64DeviceID, iChannel);
        }
    }
    if (!isLocal(&bKnown) && bKnown) pTvWall->RefreshLayout(i64DeviceID, e->m_iLayoutID);
}

int VideoWall::HandleNotify(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    if (pEvent->m_iCode == EventCode::InternalNotifySchemeTour) {
        auto* e = static_cast<InternalNotifySchemeTourEvent*>(pEvent);
        if (m_pTour->LoadScheme(e->m_i64DeviceID, e->m_iLayoutID, e->m_strSchemeName.c_str()) == 0) {
            ozl::DRef<KelvoLogicMsg> notify(new KelvoLogicMsg(EventCode::VideoWallNotifySchemeTour));
            if (notify->m_pEvent != nullptr) {
                auto* pStep = notify->EventAs<VideoWallNotifySchemeTourEvent>();
                pStep->m_i64DeviceID = e->m_i64DeviceID;
                pStep->m_iLayoutID = e->m_iLayoutID;
                pStep->m_strScheme = e->m_strSchemeName;
                PostNotifyToSelf(notify);
            }
        }
        return 0;
    }
    if (pEvent->m_iCode >= EventCode::VideoWallLoadAllWall &&
        pEvent->m_iCode <= EventCode::VideoWallNotifySchemeTour) {
        return FireNotify(pEvent);
    }
    return 0;
}

// ---- SDK threads ----

int VideoWall::OnSdkResponse(const Tarsdk::SdkMsg* pMsg) {
    ozl::DRef<KelvoLogicMsg> msg;
    int32_t iExpected = 0;
    {
        ozl::DMutexGuard guard(m_pPendingMutex);
        msg = TakePending(pMsg->iRequestID);
        if (!msg) return -1;  // another module's request on the same sub-interface
        auto it = m_mapAnswerType.find(pMsg->iRequestID);
        if (it != m_mapAnswerType.end()) {
            iExpected = it->second;
            m_mapAnswerType.erase(it);
        }
    }
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    pEvent->m_iResult = pMsg->iErrorCode == 0 && pMsg->iType == iExpected ? 0 : 1;
    if (pMsg->iType != iExpected) {
        // Not the answer of the operation called: a failure, nothing copied (it was answered 0 with
        // empty fields).
        if (pMsg->iErrorCode == 0) {
            OZL_LOG(ozl::LOG_ERROR, "video wall request %d (event %d) answered with type %d",
                    pMsg->iRequestID, pEvent->m_iCode, pMsg->iType);
        }
    } else if (pMsg->iErrorCode != 0) {
        if (iExpected == Tarsdk::SDK_MSG_TVWALL_WINDOW_MOVED) CopyMovedRect(pMsg, pEvent);
    } else {
        ApplyAnswer(pMsg, pEvent);
    }
    PostResponse(msg);
    return 0;
}

void VideoWall::ApplyAnswer(const Tarsdk::SdkMsg* pMsg, KelvoLogicEvent* pEvent) {
    const int64_t i64DeviceID = static_cast<const Tarsdk::SdkDeviceMsg*>(pMsg)->llDeviceID;
    switch (pMsg->iType) {
        case Tarsdk::SDK_MSG_TVWALL_WALLS: {
            std::vector<SingleWall> vecWalls;
            for (const Tarsdk::SdkWallLayout& stLayout :
                 static_cast<const Tarsdk::SdkWallLayoutsMsg*>(pMsg)->vecLayouts) {
                vecWalls.push_back(FromSdk(i64DeviceID, stLayout));
            }
            m_pWallManager->SetDeviceWalls(i64DeviceID, vecWalls);
            break;
        }
        case Tarsdk::SDK_MSG_TVWALL_WALL_STATUS:
            for (const Tarsdk::SdkWallStatus& stStatus :
                 static_cast<const Tarsdk::SdkWallStatusMsg*>(pMsg)->vecStatus) {
                m_pWallManager->EnableSingleWallByName(i64DeviceID, stStatus.name.c_str(), stStatus.enable);
            }
            break;
        case Tarsdk::SDK_MSG_TVWALL_WALL_ADDED: {
            const auto* pAnswer = static_cast<const Tarsdk::SdkWallAddedMsg*>(pMsg);
            if (pAnswer->pLayout == nullptr) break;
            static_cast<VideoWallAddSingleWallEvent*>(pEvent)->m_iLayoutID = pAnswer->iLayoutID;
            SingleWall stWall = FromSdk(i64DeviceID, *pAnswer->pLayout);
            stWall.layout.idLayout = pAnswer->iLayoutID;
            m_pWallManager->AddSingleWall(i64DeviceID, stWall);
            break;
        }
        case Tarsdk::SDK_MSG_TVWALL_WALL_DELETED:
            m_pWallManager->DelSingleWallByName(
                i64DeviceID, static_cast<const Tarsdk::SdkWallNameMsg*>(pMsg)->strName.c_str());
            break;
        case Tarsdk::SDK_MSG_TVWALL_WALL_MODIFIED: {
            const auto* pAnswer = static_cast<const Tarsdk::SdkWallModifiedMsg*>(pMsg);
            if (pAnswer->pLayout == nullptr) break;
            static_cast<VideoWallModifySingleWallEvent*>(pEvent)->m_bClearScheme = pAnswer->bSchemesCleared;
            m_pWallManager->DelSingleWall(i64DeviceID, pAnswer->pLayout->idLayout);
            m_pWallManager->AddSingleWall(i64DeviceID, FromSdk(i64DeviceID, *pAnswer->pLayout));
            break;
        }
        case Tarsdk::SDK_MSG_TVWALL_WALL_ENABLED: {
            const auto* pAnswer = static_cast<const Tarsdk::SdkWallEnabledMsg*>(pMsg);
            m_pWallManager->EnableSingleWallByName(i64DeviceID, pAnswer->strName.c_str(), pAnswer->bEnable);
            break;
        }
        case Tarsdk::SDK_MSG_TVWALL_SCENE: {
            auto* e = static_cast<VideoWallGetSceneEvent*>(pEvent);
            delete e->m_pSceneList;
            e->m_pSceneList = ScenesFromSdk(static_cast<const Tarsdk::SdkScenesMsg*>(pMsg)->vecScenes);
            break;
        }
        case Tarsdk::SDK_MSG_TVWALL_DECODER_SCENE: {
            auto* e = static_cast<VideoWallGetSceneEvent*>(pEvent);
            std::vector<SchemeScene>* pScenes =
                ScenesFromSdk(static_cast<const Tarsdk::SdkScenesMsg*>(pMsg)->vecScenes);
            for (SchemeScene& stScene : *pScenes) {
                int32_t iChannel = 0;
                stScene.idComposite = ChannelOfText(stScene.idComposite, &iChannel)
                                          ? GetOutputName(e->m_i64DeviceID, iChannel)
                                          : std::string();
            }
            delete e->m_pSceneList;
            e->m_pSceneList = pScenes;
            break;
        }
        case Tarsdk::SDK_MSG_TVWALL_SPLIT_CAP: {
            auto* e = static_cast<VideoWallGetSplitCapEvent*>(pEvent);
            delete e->m_pSplitModes;
            e->m_pSplitModes =
                new std::vector<int32_t>(static_cast<const Tarsdk::SdkIntListMsg*>(pMsg)->vecValues);
            break;
        }
        case Tarsdk::SDK_MSG_TVWALL_WINDOWS_OPENED: {
            auto* e = static_cast<VideoWallOpenWindowsEvent*>(pEvent);
            auto* pWindows = new std::vector<SchemeWindow>;
            for (const Tarsdk::SdkWindow& stSdk :
                 static_cast<const Tarsdk::SdkWindowsMsg*>(pMsg)->vecWindows) {
                SchemeWindow stWindow;  // its source stays empty
                stWindow.idWindow = stSdk.idWindow;
                stWindow.zOrder = stSdk.zOrder;
                stWindow.left = stSdk.left;
                stWindow.top = stSdk.top;
                stWindow.right = stSdk.right;
                stWindow.bottom = stSdk.bottom;
                pWindows->push_back(stWindow);
            }
            delete e->m_pWindows;
            e->m_pWindows = pWindows;
            break;
        }
        case Tarsdk::SDK_MSG_TVWALL_WINDOW_MOVED:
            CopyMovedRect(pMsg, pEvent);
            break;
        case Tarsdk::SDK_MSG_TVWALL_WINDOW_TOP:
        case Tarsdk::SDK_MSG_TVWALL_WINDOW_BOTTOM: {
            auto* pOrder = new std::vector<WindowOrderPair>;
            for (const Tarsdk::SdkWindowOrderPair& stPair :
                 static_cast<const Tarsdk::SdkWindowOrderMsg*>(pMsg)->vecOrder) {
                pOrder->push_back({stPair.iValue1, stPair.iValue2});
            }
            std::vector<WindowOrderPair>*& pList =
                pMsg->iType == Tarsdk::SDK_MSG_TVWALL_WINDOW_TOP
                    ? static_cast<VideoWallSetWindowTopEvent*>(pEvent)->m_pOrderList
                    : static_cast<VideoWallSetWindowBottomEvent*>(pEvent)->m_pOrderList;
            delete pList;
            pList = pOrder;
            break;
        }
        case Tarsdk::SDK_MSG_TVWALL_WINDOW_TOUR_GOT:
        case Tarsdk::SDK_MSG_TVWALL_DECODER_TOUR_GOT: {
            auto* e = static_cast<VideoWallGetWindowTourEvent*>(pEvent);
            auto* pSources = new std::vector<WindowSource>;
            for (const Tarsdk::SdkSource& stSdk : static_cast<const Tarsdk::SdkSourcesMsg*>(pMsg)->vecSources)
                pSources->push_back(FromSdk(stSdk));
            delete e->m_pSources;
            e->m_pSources = pSources;
            break;
        }
        case Tarsdk::SDK_MSG_TVWALL_WINDOW_TOUR_STATUS:
        case Tarsdk::SDK_MSG_TVWALL_DECODER_TOUR_STATUS:
            static_cast<VideoWallQueryWindowTourStatusEvent*>(pEvent)->m_bRunning =
                static_cast<const Tarsdk::SdkFlagMsg*>(pMsg)->bFlag;
            break;
        case Tarsdk::SDK_MSG_TVWALL_SCHEME_NAMES: {
            auto* e = static_cast<VideoWallGetSchemeNamesEvent*>(pEvent);
            delete e->m_pNames;
            e->m_pNames =
                new std::vector<std::string>(static_cast<const Tarsdk::SdkNamesMsg*>(pMsg)->vecNames);
            break;
        }
        case Tarsdk::SDK_MSG_TVWALL_CURRENT_SCHEME: {
            auto* e = static_cast<VideoWallGetCurrentSchemeEvent*>(pEvent);
            const auto* pAnswer = static_cast<const Tarsdk::SdkCurrentSchemeMsg*>(pMsg);
            e->m_strScheme = pAnswer->strScheme;
            e->m_bTourRunning = pAnswer->bTourRunning;
            break;
        }
        case Tarsdk::SDK_MSG_TVWALL_SCHEME_TOUR_GOT: {
            auto* e = static_cast<VideoWallGetSchemeTourEvent*>(pEvent);
            const auto* pAnswer = static_cast<const Tarsdk::SdkSchemeTourAnswerMsg*>(pMsg);
            e->m_iInterval = pAnswer->iInterval;
            delete e->m_pNames;
            e->m_pNames = new std::vector<std::string>(pAnswer->vecNames);
            break;
        }
        case Tarsdk::SDK_MSG_TVWALL_WORK_MODE:
            static_cast<VideoWallGetWindowWorkModeEvent*>(pEvent)->m_iWorkMode =
                static_cast<const Tarsdk::SdkValueMsg*>(pMsg)->iValue;
            break;
        case Tarsdk::SDK_MSG_TVWALL_REPLAY_INSTANCE:
            static_cast<VideoWallGetReplayInstanceEvent*>(pEvent)->m_i64ReplayID =
                static_cast<const Tarsdk::SdkInt64Msg*>(pMsg)->llValue;
            break;
        case Tarsdk::SDK_MSG_TVWALL_REPLAY_LIST: {
            auto* e = static_cast<VideoWallGetReplayListEvent*>(pEvent);
            auto* pList = new std::vector<ReplayListEntry>;
            for (const Tarsdk::SdkReplayListEntry& stSdk :
                 static_cast<const Tarsdk::SdkReplayListMsg*>(pMsg)->vecEntries) {
                pList->push_back({stSdk.iValue1, stSdk.iValue2, stSdk.iValue3, stSdk.iValue4, stSdk.iValue5,
                                  stSdk.iValue6, stSdk.iValue7});
            }
            delete e->m_pReplayList;
            e->m_pReplayList = pList;
            break;
        }
        case Tarsdk::SDK_MSG_TVWALL_REPLAY_TIME:
            static_cast<VideoWallGetReplayTimeEvent*>(pEvent)->m_i64PlayTime =
                static_cast<const Tarsdk::SdkInt64Msg*>(pMsg)->llValue;
            break;
        case Tarsdk::SDK_MSG_TVWALL_REPLAY_STATUS:
            static_cast<VideoWallGetReplayStatusEvent*>(pEvent)->m_iReplayStatus =
                static_cast<const Tarsdk::SdkValueMsg*>(pMsg)->iValue;
            break;
        case Tarsdk::SDK_MSG_TVWALL_REPLAY_SPEED:
            static_cast<VideoWallGetReplaySpeedEvent*>(pEvent)->m_fSpeed =
                static_cast<const Tarsdk::SdkFloatMsg*>(pMsg)->fValue;
            break;
        case Tarsdk::SDK_MSG_TVWALL_REPLAY_VOLUME:
            static_cast<VideoWallGetReplayVolumeEvent*>(pEvent)->m_iVolume =
                static_cast<const Tarsdk::SdkValueMsg*>(pMsg)->iValue;
            break;
        case Tarsdk::SDK_MSG_TVWALL_AUDIO_STATUS: {
            auto* e = static_cast<VideoWallQueryAudioStatusEvent*>(pEvent);
            auto* pList = new std::vector<AudioStatus>;
            for (const Tarsdk::SdkAudioStatus& stSdk :
                 static_cast<const Tarsdk::SdkAudioStatusMsg*>(pMsg)->vecStatus)
                pList->push_back({stSdk.iValue, stSdk.bEnable});
            delete e->m_pAudioList;
            e->m_pAudioList = pList;
            break;
        }
        default:
            break;  // the outcome is all these answers carry
    }
}

// The place a decoder reports for a moved window, also when the move failed.
void VideoWall::CopyMovedRect(const Tarsdk::SdkMsg* pMsg, KelvoLogicEvent* pEvent) {
    const auto* pAnswer = static_cast<const Tarsdk::SdkWindowRectMsg*>(pMsg);
    if (pAnswer->pRect == nullptr) return;
    auto* e = static_cast<VideoWallMoveWindowEvent*>(pEvent);
    delete e->m_pNewRect;
    e->m_pNewRect = new WindowRect(FromSdk(*pAnswer->pRect));
}

int VideoWall::OnSdkNotify(const Tarsdk::SdkMsg* pMsg) {
    if (GetID() == ozl::NO_HANDLER_ID) return 0;
    const int64_t i64DeviceID = static_cast<const Tarsdk::SdkDeviceMsg*>(pMsg)->llDeviceID;
    if (pMsg->iType == Tarsdk::SDK_MSG_TVWALL_WINDOW_TOUR) {
        const auto* pPush = static_cast<const Tarsdk::SdkWindowTourMsg*>(pMsg);
        ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::VideoWallNotifyWindowTour));
        if (msg->m_pEvent == nullptr) return 0;
        auto* e = msg->EventAs<VideoWallNotifyWindowTourEvent>();
        e->m_i64DeviceID = i64DeviceID;
        e->m_strOutput = GetOutputName(i64DeviceID, pPush->iChannel);
        e->m_iWindow = pPush->iWindow;
        e->m_pSource = pPush->pSource != nullptr ? new WindowSource(FromSdk(*pPush->pSource)) : nullptr;
        PostNotifyToSelf(msg);
    } else if (pMsg->iType == Tarsdk::SDK_MSG_TVWALL_SCHEME_TOUR) {
        const auto* pPush = static_cast<const Tarsdk::SdkSchemeTourMsg*>(pMsg);
        ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::VideoWallNotifySchemeTour));
        if (msg->m_pEvent == nullptr) return 0;
        auto* e = msg->EventAs<VideoWallNotifySchemeTourEvent>();
        e->m_i64DeviceID = i64DeviceID;
        e->m_iLayoutID = pPush->iLayoutID;
        e->m_strScheme = pPush->strScheme;
        PostNotifyToSelf(msg);
    }
    return 0;
}

}  // namespace KelvoLogic
