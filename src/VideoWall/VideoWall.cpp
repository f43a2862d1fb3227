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

WindowSource FromSdk(const Tarsdk::SdkSource& stSdk) {
    WindowSource stSource;
    stSource.enable = stSdk.enable;
    stSource.address.domain = stSdk.address.domain;
    stSource.address.port = stSdk.address.port;
    stSource.address.username = stSdk.address.username;
    stSource.address.password = stSdk.address.password;
    stSource.iExtra1 = stSdk.iExtra1;
    stSource.no = stSdk.no;
    stSource.stream = stSdk.stream;
    stSource.iExtra2 = stSdk.iExtra2;
    return stSource;
}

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
    if (m_pTvWall != nullptr) m_pTvWall->RegisterCallback(&VideoWall::OnSdkCallback, this);
    return 0;
}

int VideoWall::UnInit() {
    if (m_pTvWall != nullptr) m_pTvWall->UnregisterCallback(&VideoWall::OnSdkCallback, this);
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
    ozl::DRef<KelvoLogicMsg> ref = msg.Cast<KelvoLogicMsg>();
    if (!ref || ref->m_pEvent == nullptr) return 0;
    KelvoLogicEvent* pEvent = ref->m_pEvent;
    // The handlers take the event as the class of the message's code.
    if (pEvent->m_iCode != ref->GetType()) return 0;
    switch (pEvent->m_iStage) {
        case EVENT_STAGE_REQUEST:
            return IsRequestCode(pEvent->m_iCode) ? HandleRequest(ref) : 0;
        case EVENT_STAGE_RESPONSE:
            return IsRequestCode(pEvent->m_iCode) ? HandleResponse(ref) : 0;
        case EVENT_STAGE_NOTIFY:
            return HandleNotify(ref);
        default:
            return 0;
    }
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
        default:
            // The window, scheme, replay, power and audio requests are not handled by this module yet:
            // answered as failed rather than left without an answer.
            return Refuse(msg);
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

int VideoWall::OnSdkCallback(int, const Tarsdk::SdkMsg* pMsg, void* pUser) {
    auto* pSelf = static_cast<VideoWall*>(pUser);
    if (pSelf == nullptr || pMsg == nullptr) return 0;
    switch (pMsg->iKind) {
        case Tarsdk::SDK_MSG_RESPONSE:
            return pSelf->OnSdkResponse(pMsg);
        case Tarsdk::SDK_MSG_NOTIFY:
            return pSelf->OnSdkNotify(pMsg);
        default:
            return 0;
    }
}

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
    pEvent->m_iResult = pMsg->iErrorCode != 0 ? 1 : 0;
    if (pMsg->iErrorCode == 0) {
        if (pMsg->iType == iExpected) {
            ApplyAnswer(pMsg, pEvent);
        } else {
            // Not the answer of the operation called: its payload is not read, only its outcome.
            OZL_LOG(ozl::LOG_ERROR, "video wall request %d (event %d) answered with type %d",
                    pMsg->iRequestID, pEvent->m_iCode, pMsg->iType);
        }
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
        default:
            break;  // the outcome is all these answers carry
    }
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
