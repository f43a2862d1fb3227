// The video wall module's answers and pushes: responses and notifications on the bus thread, and the SDK
// call-backs (SDK threads) that copy a parked request's answer into its event or post a push.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>

#include "IDevice.h"
#include "IDeviceManager.h"
#include "InternalEvents.h"
#include "KelvoEventCodes.h"
#include "VideoWall.h"
#include "VideoWallSdk.h"

namespace KelvoLogic {

using VideoWallSdk::FromSdk;
using VideoWallSdk::ScenesFromSdk;
using VideoWallSdk::WindowPlaceFromSdk;

namespace {

// The channel number a decoder writes as a scene's name: a decimal number after optional blanks and
// sign; text without one is channel 0. false for a number outside 32 bits, which names no channel.
bool ChannelOfText(const std::string& strText, int32_t* pChannel) {
    errno = 0;
    const long long llValue = std::strtoll(strText.c_str(), nullptr, 10);
    if (errno == ERANGE || llValue < INT32_MIN || llValue > INT32_MAX) return false;
    *pChannel = static_cast<int32_t>(llValue);
    return true;
}

template <class M>
const M& As(const Tarsdk::SdkMsg* pMsg) {
    return *static_cast<const M*>(pMsg);
}

std::vector<WindowOrderPair> OrderOf(const Tarsdk::SdkMsg* pMsg) {
    std::vector<WindowOrderPair> vecOrder;
    for (const Tarsdk::SdkWindowOrderPair& stPair : As<Tarsdk::SdkWindowOrderMsg>(pMsg).vecOrder)
        vecOrder.push_back({stPair.iValue1, stPair.iValue2});
    return vecOrder;
}

std::vector<WindowSource> SourcesOf(const Tarsdk::SdkMsg* pMsg) {
    std::vector<WindowSource> vecSources;
    for (const Tarsdk::SdkSource& stSdk : As<Tarsdk::SdkSourcesMsg>(pMsg).vecSources)
        vecSources.push_back(FromSdk(stSdk));
    return vecSources;
}

bool FlagOf(const Tarsdk::SdkMsg* pMsg) { return As<Tarsdk::SdkFlagMsg>(pMsg).bFlag; }

}  // namespace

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
                std::vector<SingleWallStatus> vecStatus;
                for (const SingleWall& stWall : vecWalls)
                    vecStatus.push_back({stWall.layout.idLayout, stWall.layout.enable});
                ReplaceOwned(e->m_pStatusList, std::move(vecStatus));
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

// An answer type missing from the table carries only its outcome.
void VideoWall::ApplyAnswer(const Tarsdk::SdkMsg* pMsg, KelvoLogicEvent* pEvent) {
    using Msg = const Tarsdk::SdkMsg*;
    using Event = KelvoLogicEvent*;
    using Apply = void (*)(VideoWall & self, Msg p, Event e, int64_t i64DeviceID);
    struct Row {
        int32_t iType;
        Apply fnApply;
    };
    // A window's tour, by channel and window or by a decoder's window id.
    static const Apply fnTourSources = [](VideoWall&, Msg p, Event e, int64_t) {
        ReplaceOwned(static_cast<VideoWallGetWindowTourEvent*>(e)->m_pSources, SourcesOf(p));
    };
    static const Apply fnTourRunning = [](VideoWall&, Msg p, Event e, int64_t) {
        static_cast<VideoWallQueryWindowTourStatusEvent*>(e)->m_bRunning = FlagOf(p);
    };
    static const Row kRows[] = {
        {Tarsdk::SDK_MSG_TVWALL_WALLS,
         [](VideoWall& self, Msg p, Event, int64_t i64DeviceID) {
             std::vector<SingleWall> vecWalls;
             for (const Tarsdk::SdkWallLayout& stLayout : As<Tarsdk::SdkWallLayoutsMsg>(p).vecLayouts)
                 vecWalls.push_back(FromSdk(i64DeviceID, stLayout));
             self.m_pWallManager->SetDeviceWalls(i64DeviceID, vecWalls);
         }},
        {Tarsdk::SDK_MSG_TVWALL_WALL_STATUS,
         [](VideoWall& self, Msg p, Event, int64_t i64DeviceID) {
             for (const Tarsdk::SdkWallStatus& stStatus : As<Tarsdk::SdkWallStatusMsg>(p).vecStatus)
                 self.m_pWallManager->EnableSingleWallByName(i64DeviceID, stStatus.name.c_str(),
                                                             stStatus.enable);
         }},
        {Tarsdk::SDK_MSG_TVWALL_WALL_ADDED,
         [](VideoWall& self, Msg p, Event e, int64_t i64DeviceID) {
             const auto& stAnswer = As<Tarsdk::SdkWallAddedMsg>(p);
             if (stAnswer.pLayout == nullptr) return;
             static_cast<VideoWallAddSingleWallEvent*>(e)->m_iLayoutID = stAnswer.iLayoutID;
             SingleWall stWall = FromSdk(i64DeviceID, *stAnswer.pLayout);
             stWall.layout.idLayout = stAnswer.iLayoutID;
             self.m_pWallManager->AddSingleWall(i64DeviceID, stWall);
         }},
        {Tarsdk::SDK_MSG_TVWALL_WALL_DELETED,
         [](VideoWall& self, Msg p, Event, int64_t i64DeviceID) {
             self.m_pWallManager->DelSingleWallByName(i64DeviceID,
                                                      As<Tarsdk::SdkWallNameMsg>(p).strName.c_str());
         }},
        {Tarsdk::SDK_MSG_TVWALL_WALL_MODIFIED,
         [](VideoWall& self, Msg p, Event e, int64_t i64DeviceID) {
             const auto& stAnswer = As<Tarsdk::SdkWallModifiedMsg>(p);
             if (stAnswer.pLayout == nullptr) return;
             static_cast<VideoWallModifySingleWallEvent*>(e)->m_bClearScheme = stAnswer.bSchemesCleared;
             self.m_pWallManager->DelSingleWall(i64DeviceID, stAnswer.pLayout->idLayout);
             self.m_pWallManager->AddSingleWall(i64DeviceID, FromSdk(i64DeviceID, *stAnswer.pLayout));
         }},
        {Tarsdk::SDK_MSG_TVWALL_WALL_ENABLED,
         [](VideoWall& self, Msg p, Event, int64_t i64DeviceID) {
             const auto& stAnswer = As<Tarsdk::SdkWallEnabledMsg>(p);
             self.m_pWallManager->EnableSingleWallByName(i64DeviceID, stAnswer.strName.c_str(),
                                                         stAnswer.bEnable);
         }},
        {Tarsdk::SDK_MSG_TVWALL_SCENE,
         [](VideoWall&, Msg p, Event e, int64_t) {
             ReplaceOwned(static_cast<VideoWallGetSceneEvent*>(e)->m_pSceneList,
                          ScenesFromSdk(As<Tarsdk::SdkScenesMsg>(p).vecScenes));
         }},
        // A decoder names a scene by its channel number; the host knows the output by name.
        {Tarsdk::SDK_MSG_TVWALL_DECODER_SCENE,
         [](VideoWall& self, Msg p, Event e, int64_t) {
             auto* pScene = static_cast<VideoWallGetSceneEvent*>(e);
             std::vector<SchemeScene> vecScenes = ScenesFromSdk(As<Tarsdk::SdkScenesMsg>(p).vecScenes);
             for (SchemeScene& stScene : vecScenes) {
                 int32_t iChannel = 0;
                 stScene.idComposite = ChannelOfText(stScene.idComposite, &iChannel)
                                           ? self.GetOutputName(pScene->m_i64DeviceID, iChannel)
                                           : std::string();
             }
             ReplaceOwned(pScene->m_pSceneList, std::move(vecScenes));
         }},
        {Tarsdk::SDK_MSG_TVWALL_SPLIT_CAP,
         [](VideoWall&, Msg p, Event e, int64_t) {
             ReplaceOwned(static_cast<VideoWallGetSplitCapEvent*>(e)->m_pSplitModes,
                          As<Tarsdk::SdkIntListMsg>(p).vecValues);
         }},
        {Tarsdk::SDK_MSG_TVWALL_WINDOWS_OPENED,
         [](VideoWall&, Msg p, Event e, int64_t) {
             std::vector<SchemeWindow> vecWindows;
             for (const Tarsdk::SdkWindow& stSdk : As<Tarsdk::SdkWindowsMsg>(p).vecWindows)
                 vecWindows.push_back(WindowPlaceFromSdk(stSdk));
             ReplaceOwned(static_cast<VideoWallOpenWindowsEvent*>(e)->m_pWindows, std::move(vecWindows));
         }},
        {Tarsdk::SDK_MSG_TVWALL_WINDOW_MOVED,
         [](VideoWall&, Msg p, Event e, int64_t) { CopyMovedRect(p, e); }},
        {Tarsdk::SDK_MSG_TVWALL_WINDOW_TOP,
         [](VideoWall&, Msg p, Event e, int64_t) {
             ReplaceOwned(static_cast<VideoWallSetWindowTopEvent*>(e)->m_pOrderList, OrderOf(p));
         }},
        {Tarsdk::SDK_MSG_TVWALL_WINDOW_BOTTOM,
         [](VideoWall&, Msg p, Event e, int64_t) {
             ReplaceOwned(static_cast<VideoWallSetWindowBottomEvent*>(e)->m_pOrderList, OrderOf(p));
         }},
        {Tarsdk::SDK_MSG_TVWALL_WINDOW_TOUR_GOT, fnTourSources},
        {Tarsdk::SDK_MSG_TVWALL_DECODER_TOUR_GOT, fnTourSources},
        {Tarsdk::SDK_MSG_TVWALL_WINDOW_TOUR_STATUS, fnTourRunning},
        {Tarsdk::SDK_MSG_TVWALL_DECODER_TOUR_STATUS, fnTourRunning},
        {Tarsdk::SDK_MSG_TVWALL_SCHEME_NAMES,
         [](VideoWall&, Msg p, Event e, int64_t) {
             ReplaceOwned(static_cast<VideoWallGetSchemeNamesEvent*>(e)->m_pNames,
                          As<Tarsdk::SdkNamesMsg>(p).vecNames);
         }},
        {Tarsdk::SDK_MSG_TVWALL_CURRENT_SCHEME,
         [](VideoWall&, Msg p, Event e, int64_t) {
             auto* pScheme = static_cast<VideoWallGetCurrentSchemeEvent*>(e);
             const auto& stAnswer = As<Tarsdk::SdkCurrentSchemeMsg>(p);
             pScheme->m_strScheme = stAnswer.strScheme;
             pScheme->m_bTourRunning = stAnswer.bTourRunning;
         }},
        {Tarsdk::SDK_MSG_TVWALL_SCHEME_TOUR_GOT,
         [](VideoWall&, Msg p, Event e, int64_t) {
             auto* pTour = static_cast<VideoWallGetSchemeTourEvent*>(e);
             const auto& stAnswer = As<Tarsdk::SdkSchemeTourAnswerMsg>(p);
             pTour->m_iInterval = stAnswer.iInterval;
             ReplaceOwned(pTour->m_pNames, stAnswer.vecNames);
         }},
        {Tarsdk::SDK_MSG_TVWALL_WORK_MODE,
         [](VideoWall&, Msg p, Event e, int64_t) {
             static_cast<VideoWallGetWindowWorkModeEvent*>(e)->m_iWorkMode =
                 As<Tarsdk::SdkValueMsg>(p).iValue;
         }},
        {Tarsdk::SDK_MSG_TVWALL_REPLAY_INSTANCE,
         [](VideoWall&, Msg p, Event e, int64_t) {
             static_cast<VideoWallGetReplayInstanceEvent*>(e)->m_i64ReplayID =
                 As<Tarsdk::SdkInt64Msg>(p).llValue;
         }},
        {Tarsdk::SDK_MSG_TVWALL_REPLAY_LIST,
         [](VideoWall&, Msg p, Event e, int64_t) {
             std::vector<ReplayListEntry> vecList;
             for (const Tarsdk::SdkReplayListEntry& stSdk : As<Tarsdk::SdkReplayListMsg>(p).vecEntries) {
                 vecList.push_back({stSdk.iValue1, stSdk.iValue2, stSdk.iValue3, stSdk.iValue4, stSdk.iValue5,
                                    stSdk.iValue6, stSdk.iValue7});
             }
             ReplaceOwned(static_cast<VideoWallGetReplayListEvent*>(e)->m_pReplayList, std::move(vecList));
         }},
        {Tarsdk::SDK_MSG_TVWALL_REPLAY_TIME,
         [](VideoWall&, Msg p, Event e, int64_t) {
             static_cast<VideoWallGetReplayTimeEvent*>(e)->m_i64PlayTime = As<Tarsdk::SdkInt64Msg>(p).llValue;
         }},
        {Tarsdk::SDK_MSG_TVWALL_REPLAY_STATUS,
         [](VideoWall&, Msg p, Event e, int64_t) {
             static_cast<VideoWallGetReplayStatusEvent*>(e)->m_iReplayStatus =
                 As<Tarsdk::SdkValueMsg>(p).iValue;
         }},
        {Tarsdk::SDK_MSG_TVWALL_REPLAY_SPEED,
         [](VideoWall&, Msg p, Event e, int64_t) {
             static_cast<VideoWallGetReplaySpeedEvent*>(e)->m_fSpeed = As<Tarsdk::SdkFloatMsg>(p).fValue;
         }},
        {Tarsdk::SDK_MSG_TVWALL_REPLAY_VOLUME,
         [](VideoWall&, Msg p, Event e, int64_t) {
             static_cast<VideoWallGetReplayVolumeEvent*>(e)->m_iVolume = As<Tarsdk::SdkValueMsg>(p).iValue;
         }},
        {Tarsdk::SDK_MSG_TVWALL_AUDIO_STATUS,
         [](VideoWall&, Msg p, Event e, int64_t) {
             std::vector<AudioStatus> vecList;
             for (const Tarsdk::SdkAudioStatus& stSdk : As<Tarsdk::SdkAudioStatusMsg>(p).vecStatus)
                 vecList.push_back({stSdk.iValue, stSdk.bEnable});
             ReplaceOwned(static_cast<VideoWallQueryAudioStatusEvent*>(e)->m_pAudioList, std::move(vecList));
         }},
    };
    for (const Row& stRow : kRows) {
        if (stRow.iType == pMsg->iType) {
            stRow.fnApply(*this, pMsg, pEvent, static_cast<const Tarsdk::SdkDeviceMsg*>(pMsg)->llDeviceID);
            return;
        }
    }
}

// The place a decoder reports for a moved window, also when the move failed.
void VideoWall::CopyMovedRect(const Tarsdk::SdkMsg* pMsg, KelvoLogicEvent* pEvent) {
    const auto* pAnswer = static_cast<const Tarsdk::SdkWindowRectMsg*>(pMsg);
    if (pAnswer->pRect == nullptr) return;
    ReplaceOwned(static_cast<VideoWallMoveWindowEvent*>(pEvent)->m_pNewRect, FromSdk(*pAnswer->pRect));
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
