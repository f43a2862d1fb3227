// The video-wall module as a host drives it, for module tests: the library on the simulated SDK, the
// module with device management set and an observer that keeps what the responses and notifications
// carried. One test body at a time; observers run on the bus thread, the test reads after waiting.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "DecoderModelTable.h"
#include "EventRecorder.h"
#include "IVideoWall.h"
#include "KelvoEventCodes.h"
#include "LibraryFixture.h"
#include "ManualClock.h"
#include "ModuleWorld.h"
#include "VideoWall.h"
#include "VideoWallEvents.h"
#include "ozl/DTime.h"

namespace vwtest {

// What a response or notification carried, as far as these tests read it.
struct SeenWall {
    // The defaults mark what an event did not carry: ids and the window start at -1. Stage, code,
    // sequence and result are copied for all events, the rest only for the codes that Record
    // knows.
    int iStage = 0;
    int iCode = 0;
    uint32_t uSequence = 0;
    int iResult = 0;
    int64_t i64DeviceID = -1;
    int32_t iLayoutID = -1;
    int64_t i64WallID = -1;
    // Tells a null list from an empty one. The vector is empty in both cases, but this flag is
    // true only when the event had a list.
    bool bHasList = false;
    std::vector<KelvoLogic::SchemeScene> vecScenes;
    std::vector<KelvoLogic::SingleWallStatus> vecStatus;
    std::string strText;  // output name (1115) or scheme (1116)
    int32_t iWindow = -1;
    bool bHasSource = false;
    // Holds a value only while bHasSource is true; otherwise it is the default source and says
    // nothing about the window.
    KelvoLogic::WindowSource stSource;
    // The out fields of the window, scheme, replay and audio requests.
    std::vector<int32_t> vecValues;                    // split modes
    std::vector<KelvoLogic::SchemeWindow> vecWindows;  // opened windows
    // False means that the move response had no new place, and then stRect is just its default.
    bool bHasRect = false;
    KelvoLogic::WindowRect stRect;                      // the place a moved window got
    std::vector<KelvoLogic::WindowOrderPair> vecOrder;  // stacking after top or bottom
    std::vector<KelvoLogic::WindowSource> vecSources;   // a window tour
    bool bFlag = false;                                 // tour running
    std::vector<std::string> vecNames;                  // scheme names, tour names
    // One field serves several requests, so its meaning depends on iCode. The same holds for
    // i64Value, bFlag and strText.
    int32_t iValue = 0;                                 // work mode, interval, replay status, volume
    int64_t i64Value = 0;                               // replay instance, play time
    float fValue = 0.0f;                                // replay speed
    std::vector<KelvoLogic::ReplayListEntry> vecReplays;
    std::vector<KelvoLogic::AudioStatus> vecAudio;
};

class WallObserver : public KelvoLogic::IKelvoLogicObserver {
public:
    // Both callbacks share one path. Record tells them apart by the stage in the event, not by
    // which callback was called.
    void OnResponse(KelvoLogic::KelvoLogicEvent* pEvent) override { Record(pEvent); }
    void OnNotify(KelvoLogic::KelvoLogicEvent* pEvent) override { Record(pEvent); }

    // The response to the request with that sequence number (waits; result -99 when none came).
    SeenWall Response(int iSequence) {
        SeenWall stSeen;
        // A result of -99 stays only if no response is found, so a test that checks for 0 or an
        // error code also fails on a lost response.
        stSeen.iResult = -99;
        // Sequence numbers are signed where a request returns them and unsigned in the event,
        // hence the cast.
        auto match = [&](const kelvotest::SeenEvent& e) {
            return e.iStage == KelvoLogic::EVENT_STAGE_RESPONSE &&
                   e.uSequence == static_cast<uint32_t>(iSequence);
        };
        // A negative number is no sequence to wait for. As unsigned, -1 would become 4294967295,
        // so this returns at once instead of sitting out the wait.
        if (iSequence < 0 || !m_recorder.WaitFor(1, match)) return stSeen;
        std::lock_guard<std::mutex> lock(m_mutex);
        // The wait looks at the recorder and the content is in m_vecSeen. The entry is already
        // there when the wait ends, because Record stores it before it tells the recorder.
        for (const SeenWall& stWall : m_vecSeen) {
            if (stWall.iStage == KelvoLogic::EVENT_STAGE_RESPONSE &&
                stWall.uSequence == static_cast<uint32_t>(iSequence))
                return stWall;
        }
        return stSeen;
    }
    // After this returns true, Notifies with the same code finds the content of those
    // notifications, again because of the order in Record.
    bool WaitNotify(int iCode, size_t n) {
        return m_recorder.WaitFor(n, [&](const kelvotest::SeenEvent& e) {
            return e.iStage == KelvoLogic::EVENT_STAGE_NOTIFY && e.iCode == iCode;
        });
    }
    // Does not wait: it returns copies of what has arrived so far, in order of arrival. Call
    // WaitNotify first when a certain number is expected.
    std::vector<SeenWall> Notifies(int iCode) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<SeenWall> vec;
        for (const SeenWall& stWall : m_vecSeen) {
            if (stWall.iStage == KelvoLogic::EVENT_STAGE_NOTIFY && stWall.iCode == iCode)
                vec.push_back(stWall);
        }
        return vec;
    }
    // Counts at this moment without waiting, which suits a check that something did not come or
    // came just once.
    size_t Count(int iStage, int iCode) {
        return m_recorder.Count(
            [&](const kelvotest::SeenEvent& e) { return e.iStage == iStage && e.iCode == iCode; });
    }

private:
    // Copies what the event carries into a plain record, so the test never has to touch the event
    // or its pointers after the callback. The casts are unchecked and rest on the code alone: a
    // case must name the event type that belongs to its code. A new code needs its own case only
    // if a test reads more than the common fields.
    void Record(KelvoLogic::KelvoLogicEvent* pEvent) {
        using namespace KelvoLogic;
        SeenWall stSeen;
        stSeen.iStage = pEvent->m_iStage;
        stSeen.iCode = pEvent->m_iCode;
        stSeen.uSequence = pEvent->m_uSequence;
        stSeen.iResult = pEvent->m_iResult;
        switch (pEvent->m_iCode) {
            case EventCode::VideoWallQuerySingleWallStatus: {
                auto* e = static_cast<VideoWallQuerySingleWallStatusEvent*>(pEvent);
                // List pointers can be null, for example when a request failed, so the flag is set
                // first and the list is copied only when there is one.
                stSeen.bHasList = e->m_pStatusList != nullptr;
                if (e->m_pStatusList != nullptr) stSeen.vecStatus = *e->m_pStatusList;
                break;
            }
            case EventCode::VideoWallAddSingleWall:
                stSeen.iLayoutID = static_cast<VideoWallAddSingleWallEvent*>(pEvent)->m_iLayoutID;
                break;
            case EventCode::VideoWallAddMultipleWall:
                stSeen.i64WallID = static_cast<VideoWallAddMultipleWallEvent*>(pEvent)->m_i64WallID;
                break;
            case EventCode::VideoWallGetScene: {
                auto* e = static_cast<VideoWallGetSceneEvent*>(pEvent);
                stSeen.bHasList = e->m_pSceneList != nullptr;
                if (e->m_pSceneList != nullptr) stSeen.vecScenes = *e->m_pSceneList;
                break;
            }
            case EventCode::VideoWallGetSplitCap: {
                auto* e = static_cast<VideoWallGetSplitCapEvent*>(pEvent);
                stSeen.bHasList = e->m_pSplitModes != nullptr;
                if (e->m_pSplitModes != nullptr) stSeen.vecValues = *e->m_pSplitModes;
                break;
            }
            case EventCode::VideoWallOpenWindows: {
                auto* e = static_cast<VideoWallOpenWindowsEvent*>(pEvent);
                stSeen.bHasList = e->m_pWindows != nullptr;
                if (e->m_pWindows != nullptr) stSeen.vecWindows = *e->m_pWindows;
                break;
            }
            case EventCode::VideoWallMoveWindow: {
                auto* e = static_cast<VideoWallMoveWindowEvent*>(pEvent);
                stSeen.bHasRect = e->m_pNewRect != nullptr;
                if (e->m_pNewRect != nullptr) stSeen.stRect = *e->m_pNewRect;
                break;
            }
            case EventCode::VideoWallSetWindowTop:
            case EventCode::VideoWallSetWindowBottom: {
                // Top and bottom have separate event types with the same list member, so the code
                // picks the cast and the copying is shared.
                std::vector<WindowOrderPair>* pList =
                    pEvent->m_iCode == EventCode::VideoWallSetWindowTop
                        ? static_cast<VideoWallSetWindowTopEvent*>(pEvent)->m_pOrderList
                        : static_cast<VideoWallSetWindowBottomEvent*>(pEvent)->m_pOrderList;
                stSeen.bHasList = pList != nullptr;
                if (pList != nullptr) stSeen.vecOrder = *pList;
                break;
            }
            case EventCode::VideoWallGetWindowTour: {
                auto* e = static_cast<VideoWallGetWindowTourEvent*>(pEvent);
                stSeen.bHasList = e->m_pSources != nullptr;
                if (e->m_pSources != nullptr) stSeen.vecSources = *e->m_pSources;
                break;
            }
            case EventCode::VideoWallQueryWindowTourStatus:
                stSeen.bFlag = static_cast<VideoWallQueryWindowTourStatusEvent*>(pEvent)->m_bRunning;
                break;
            case EventCode::VideoWallGetSchemeNames: {
                auto* e = static_cast<VideoWallGetSchemeNamesEvent*>(pEvent);
                stSeen.bHasList = e->m_pNames != nullptr;
                if (e->m_pNames != nullptr) stSeen.vecNames = *e->m_pNames;
                break;
            }
            case EventCode::VideoWallGetCurrentScheme: {
                auto* e = static_cast<VideoWallGetCurrentSchemeEvent*>(pEvent);
                stSeen.strText = e->m_strScheme;
                stSeen.bFlag = e->m_bTourRunning;
                break;
            }
            case EventCode::VideoWallGetSchemeTour: {
                auto* e = static_cast<VideoWallGetSchemeTourEvent*>(pEvent);
                // The interval is taken even if the event has no list of names.
                stSeen.iValue = e->m_iInterval;
                stSeen.bHasList = e->m_pNames != nullptr;
                if (e->m_pNames != nullptr) stSeen.vecNames = *e->m_pNames;
                break;
            }
            case EventCode::VideoWallGetWindowWorkMode:
                stSeen.iValue = static_cast<VideoWallGetWindowWorkModeEvent*>(pEvent)->m_iWorkMode;
                break;
            case EventCode::VideoWallGetReplayInstance:
                stSeen.i64Value = static_cast<VideoWallGetReplayInstanceEvent*>(pEvent)->m_i64ReplayID;
                break;
            case EventCode::VideoWallGetReplayList: {
                auto* e = static_cast<VideoWallGetReplayListEvent*>(pEvent);
                stSeen.bHasList = e->m_pReplayList != nullptr;
                if (e->m_pReplayList != nullptr) stSeen.vecReplays = *e->m_pReplayList;
                break;
            }
            case EventCode::VideoWallGetReplayTime:
                stSeen.i64Value = static_cast<VideoWallGetReplayTimeEvent*>(pEvent)->m_i64PlayTime;
                break;
            case EventCode::VideoWallGetReplayStatus:
                stSeen.iValue = static_cast<VideoWallGetReplayStatusEvent*>(pEvent)->m_iReplayStatus;
                break;
            case EventCode::VideoWallGetReplaySpeed:
                stSeen.fValue = static_cast<VideoWallGetReplaySpeedEvent*>(pEvent)->m_fSpeed;
                break;
            case EventCode::VideoWallGetReplayVolume:
                stSeen.iValue = static_cast<VideoWallGetReplayVolumeEvent*>(pEvent)->m_iVolume;
                break;
            case EventCode::VideoWallQueryAudioStatus: {
                auto* e = static_cast<VideoWallQueryAudioStatusEvent*>(pEvent);
                stSeen.bHasList = e->m_pAudioList != nullptr;
                if (e->m_pAudioList != nullptr) stSeen.vecAudio = *e->m_pAudioList;
                break;
            }
            case EventCode::VideoWallNotifyWindowTour: {
                auto* e = static_cast<VideoWallNotifyWindowTourEvent*>(pEvent);
                stSeen.i64DeviceID = e->m_i64DeviceID;
                stSeen.strText = e->m_strOutput;
                stSeen.iWindow = e->m_iWindow;
                // The source of a tour step may be missing; bHasSource keeps that apart from a
                // source with default values.
                stSeen.bHasSource = e->m_pSource != nullptr;
                if (e->m_pSource != nullptr) stSeen.stSource = *e->m_pSource;
                break;
            }
            case EventCode::VideoWallNotifySchemeTour: {
                auto* e = static_cast<VideoWallNotifySchemeTourEvent*>(pEvent);
                stSeen.i64DeviceID = e->m_i64DeviceID;
                stSeen.iLayoutID = e->m_iLayoutID;
                stSeen.strText = e->m_strScheme;
                break;
            }
            // Other codes are still recorded with their common fields, so Response and WaitNotify
            // work for them too.
            default:
                break;
        }
        {
            // The order matters. The recorder may wake a waiting test at once, and that test then
            // searches m_vecSeen, so the entry has to be in first. The lock ends with this block
            // and is not held while the recorder is called.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_vecSeen.push_back(stSeen);
        }
        // The recorder has one entry point for each stage; whatever is not a response goes in as a
        // notification.
        if (pEvent->m_iStage == KelvoLogic::EVENT_STAGE_RESPONSE) {
            m_recorder.OnResponse(pEvent);
        } else {
            m_recorder.OnNotify(pEvent);
        }
    }

    // Guards m_vecSeen, which the bus thread fills while the test thread reads. The recorder is
    // used outside this lock.
    std::mutex m_mutex;
    // Only grows, so Notifies also returns what earlier steps of the same test caused.
    std::vector<SeenWall> m_vecSeen;
    kelvotest::EventRecorder m_recorder;
};

using ManualClock = kelvotest::ManualClock;

// The library with the video-wall module observed and wired to device management, and what the wall's
// tests add: simulated decoders and the calls that reached them.
class WallRig
    : public kelvotest::ModuleWorld<KelvoLogic::VideoWall, KelvoLogic::LOGIC_MDL_VIDEO_WALL, WallObserver> {
public:
    // The returned id comes from AddOnline, while m_idLastSim receives the id on the simulator's
    // side. The next add overwrites it, so a test with two decoders has to copy it in between.
    int64_t AddLocalDecoder(const std::string& strAddress, int32_t iOutputs = 4) {
        return AddOnline(
            Tarsdk::SimProfiles::LocalDecoder(strAddress, KelvoLogic::DecoderModelTable[1], iOutputs),
            &m_idLastSim);
    }
    int64_t AddNvd(const std::string& strAddress, int32_t iOutputs = 4) {
        return AddOnline(Tarsdk::SimProfiles::Nvd(strAddress, iOutputs), &m_idLastSim);
    }
    // For a profile the test has shaped itself; it sets m_idLastSim in the same way as the other
    // two.
    int64_t Add(const Tarsdk::SimDeviceProfile& stProfile) { return AddOnline(stProfile, &m_idLastSim); }
    // The simulated device as it is now.
    Tarsdk::SimDeviceProfile Sim(Tarsdk::SimSdk::DeviceId id) {
        // The profile is a copy, so changes made by later requests show only after another call.
        Tarsdk::SimDeviceProfile stProfile;
        m_sim.GetDevice(id, &stProfile);
        return stProfile;
    }
    // The operations of the TV-wall sub-interface that went out, each with its arguments.
    std::vector<std::string> TvWallCalls() {
        std::vector<std::string> vec;
        for (const Tarsdk::SimCall& stCall : m_sim.Journal()) {
            // Leaves out journal entries of other sub-modules, so that a comparison of the whole
            // list is not upset by them.
            if (stCall.iSubModule != Tarsdk::SDK_MODULE_TVWALL) continue;
            // The line is the operation followed by its arguments with one space before each: an
            // operation Op with arguments 0 and 2 gives "Op 0 2", and one without arguments is
            // just its name.
            std::string strLine = stCall.strOperation;
            for (const std::string& strArg : stCall.vecArgs) strLine += " " + strArg;
            vec.push_back(strLine);
        }
        return vec;
    }
    // Searches the journal by operation name alone, without the sub-module filter of TvWallCalls.
    // The size of the result is the number of times the operation was called.
    std::vector<int> RequestIds(const std::string& strOperation) {
        std::vector<int> vec;
        for (const Tarsdk::SimCall& stCall : m_sim.Journal()) {
            if (stCall.strOperation == strOperation) vec.push_back(stCall.iRequestID);
        }
        return vec;
    }
    // Reads from the module's store, without sending a request. If the wall is not found the
    // returned record is a default one, so pass pResult where absence matters.
    KelvoLogic::SingleWall Stored(int64_t i64DeviceID, int32_t iLayoutID, int* pResult = nullptr) {
        KelvoLogic::SingleWall stWall;
        const int iResult = m_pWall->GetSingleWall(i64DeviceID, iLayoutID, stWall);
        if (pResult != nullptr) *pResult = iResult;
        return stWall;
    }

    // The names the wall's tests use for the library, the module as its interface and the observer (the
    // rig is never restarted, so the module stays the one it was made with).
    kelvotest::LibraryFixture& m_lib = *this;
    // Base classes are constructed before members, so m_pModule has to be set by the base's
    // constructor for this copy to be of use.
    KelvoLogic::IVideoWall* m_pWall = m_pModule;
    // The observer that the base class owns under the name m_recorder; it is a different object
    // from the private recorder inside WallObserver.
    WallObserver& m_observer = m_recorder;
    // Stays 0 until the first device is added, so Sim(m_idLastSim) makes sense only after that.
    Tarsdk::SimSdk::DeviceId m_idLastSim = 0;
};

}  // namespace vwtest
