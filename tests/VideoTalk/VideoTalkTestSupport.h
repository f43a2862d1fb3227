// Helpers of the intercom module tests: the library on the simulated SDK and the simulated intercom network
// (installed before the module starts), device management wired in, the intercom module observed by a
// recorder that keeps a copy of every intercom event it gets. One test body at a time.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CopyingRecorder.h"
#include "IAlarmManager.h"
#include "IVideoTalk.h"
#include "InheritVideoTalkAddCardEvent.h"
#include "KelvoEventCodes.h"
#include "ModuleWorld.h"
#include "VideoTalk.h"
#include "VideoTalkEvents.h"
#include "WaitUntil.h"
#include "vtstack/VTStackSim.h"

namespace vttest {

using namespace KelvoLogic;

using kelvotest::WaitUntil;

// Keeps a copy of each intercom event as its own class, in arrival order.
class Recorder : public kelvotest::CopyingRecorder {
public:
    Recorder() : CopyingRecorder(&CopyOf) {}

    static std::shared_ptr<KelvoLogicEvent> CopyOf(KelvoLogicEvent* p) {
        if (auto* pCard = dynamic_cast<InheritVideoTalkAddCardEvent*>(p))
            return std::make_shared<InheritVideoTalkAddCardEvent>(*pCard);
#define KELVO_VT_ROW(Op) Row<VideoTalk##Op##Event>(EventCode::VideoTalk##Op)
        static const std::vector<CopyRow> vecRows = {
            KELVO_VT_ROW(Shout),
            KELVO_VT_ROW(Call),
            KELVO_VT_ROW(AcceptCall),
            KELVO_VT_ROW(HangupCall),
            KELVO_VT_ROW(Unlock),
            KELVO_VT_ROW(SendAnnouncement),
            KELVO_VT_ROW(StartQueryTalkLog),
            KELVO_VT_ROW(StopQueryTalkLog),
            KELVO_VT_ROW(StartQueryAlarmRecord),
            KELVO_VT_ROW(StopQueryAlarmRecord),
            KELVO_VT_ROW(StartQueryUnlockLog),
            KELVO_VT_ROW(StopQueryUnlockLog),
            KELVO_VT_ROW(DelCard),
            KELVO_VT_ROW(ModifyCard),
            KELVO_VT_ROW(NotifyUpdateSupervisor),
            KELVO_VT_ROW(NotifyUpdateContacts),
            KELVO_VT_ROW(NotifyRegister),
            KELVO_VT_ROW(NotifyUnRegister),
            KELVO_VT_ROW(NotifyStartShout),
            KELVO_VT_ROW(NotifyStopShout),
            KELVO_VT_ROW(NotifyCallComing),
            KELVO_VT_ROW(NotifyCallRinging),
            KELVO_VT_ROW(NotifyCallAccept),
            KELVO_VT_ROW(NotifyCallHangup),
            KELVO_VT_ROW(NotifyQueryTalkLog),
            KELVO_VT_ROW(NotifyQueryAlarmLog),
            KELVO_VT_ROW(NotifyQueryUnlockLog),
        };
#undef KELVO_VT_ROW
        return CopyByCode(vecRows, p);
    }
};

// The simulated intercom network, installed as the stacks' interface before the module starts its stacks
// on it, and taken out after the library stopped.
class IntercomNet {
public:
    IntercomNet() { VTStack::SetApi(VTStackSim::Api()); }
    ~IntercomNet() { VTStack::SetApi(nullptr); }
    IntercomNet(const IntercomNet&) = delete;
    IntercomNet& operator=(const IntercomNet&) = delete;

    VTStackSim::Sim m_net;
};

// The library with the intercom module started on the simulated network, observed and wired to device
// management.
class World : public IntercomNet, public kelvotest::ModuleWorld<IVideoTalk, LOGIC_MDL_VIDEO_TALK, Recorder> {
public:
    World() { EXPECT_TRUE(m_net.WaitIdle()); }

    VideoTalk& Talk() const { return *dynamic_cast<VideoTalk*>(m_pModule); }

    // A door station on the network, added through device management; waits for the 1135 of its first
    // update (its rooms written). Its library id.
    int64_t AddDoorStation(const Tarsdk::SimDeviceProfile& stProfile,
                           Tarsdk::SimSdk::DeviceId* pSimID = nullptr) {
        const size_t n = m_recorder.NotifyCount(EventCode::VideoTalkNotifyUpdateContacts);
        const int64_t id = AddOnline(stProfile, pSimID);
        EXPECT_GE(id, 0);
        m_recorder.WaitFor(n + 1, [](const kelvotest::SeenEvent& e) {
            return e.iStage == EVENT_STAGE_NOTIFY && e.iCode == EventCode::VideoTalkNotifyUpdateContacts;
        });
        return id;
    }

    // Changes the simulated device in place.
    void Change(Tarsdk::SimSdk::DeviceId id, const std::function<void(Tarsdk::SimDeviceProfile&)>& fn) {
        ASSERT_TRUE(m_sim.UpdateDevice(id, fn));
    }
    Tarsdk::SimDeviceProfile Profile(Tarsdk::SimSdk::DeviceId id) {
        Tarsdk::SimDeviceProfile st;
        EXPECT_TRUE(m_sim.GetDevice(id, &st));
        return st;
    }
    // The SDK calls of one operation, in order.
    std::vector<Tarsdk::SimCall> Calls(const std::string& strOperation) {
        std::vector<Tarsdk::SimCall> vec;
        for (const Tarsdk::SimCall& c : m_sim.Journal())
            if (c.strOperation == strOperation) vec.push_back(c);
        return vec;
    }
};

}  // namespace vttest
