// The intercom stack wrappers on the simulated intercom network: a library core with its bus running, a
// probe in place of the intercom module, the simulated stacks installed, the registration server and
// the PC's client started (client registered). One fixture per test; the test thread drives it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InternalEvents.h"
#include "KelvoEventCodes.h"
#include "KelvoLogicImpl.h"
#include "LibraryModules.h"
#include "ProbeHandler.h"
#include "VT/VTClient.h"
#include "VT/VTServer.h"
#include "VTNumbers.h"
#include "VideoTalkEvents.h"
#include "VideoTalkSettings.h"
#include "vtstack/VTStackSim.h"

namespace kelvotest {

constexpr const char* kDoor = "330103011010001052";
constexpr const char* kRoom1 = "330103010001020151";  // building/unit/room digits 00010201
constexpr const char* kRoom2 = "330103010001020251";
constexpr const char* kRoom3 = "330103010001020351";
constexpr const char* kOtherClient = "330103018000000154";
constexpr const char* kSupervisorB = "330103018000000254";

class VTStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        VTStack::SetApi(VTStackSim::Api());
        m_impl.Init(nullptr, "");  // no configuration directory: the stacks' tests run side by side
        m_probe = ozl::DRef<ProbeHandler>(new ProbeHandler);
        m_impl.SetHandlerIDForTest(KelvoLogic::LOGIC_MDL_VIDEO_TALK,
                                   m_impl.GetBus()->AddHandler(ozl::DRef<ozl::DMsgHandler>(m_probe.Get())));
        Server()->SetSupervisors({});  // the singleton keeps them across UnInit
        if (!m_bStart) return;
        Server()->Init(&m_impl);
        Client()->Init(&m_impl);
        ASSERT_TRUE(m_sim.WaitIdle());
        ASSERT_TRUE(Client()->IsRegistered());
        ASSERT_TRUE(m_sim.ClientRegistered());
    }
    void TearDown() override {
        Client()->UnInit();
        Server()->UnInit();
        m_impl.UnInit();
        VTStack::SetApi(nullptr);
    }

    static KelvoLogic::VTClient* Client() { return KelvoLogic::VTClient::Instance(); }
    static KelvoLogic::VTServer* Server() { return KelvoLogic::VTServer::Instance(); }
    static KelvoLogic::VideoTalkSettings* Settings() { return KelvoLogic::VideoTalkSettings::Instance(); }

    // A terminal registers and the stacks settle.
    uint32_t Register(const std::string& strNumber, const std::string& strAddress = "192.168.1.20") {
        uint32_t uConnection = m_sim.Register(strNumber, strAddress);
        EXPECT_NE(uConnection, 0u);
        // Its 1136 has reached the probe too, so a test counting what comes later does not count it.
        Settle();
        return uConnection;
    }

    // Waits until the bus handed everything posted so far to the probe.
    void Settle() {
        ASSERT_TRUE(m_sim.WaitIdle());
        // The bus keeps order: once a marker posted now arrives, everything posted before it has.
        ozl::DRef<KelvoLogic::KelvoLogicMsg> marker(
            new KelvoLogic::KelvoLogicMsg(KelvoLogic::EventCode::InternalNotifySchemeTour));
        uint32_t uMarker = ++m_uMarker;
        marker->m_pEvent->m_uSequence = uMarker;
        marker->SetDstID(m_impl.GetHandlerID(KelvoLogic::LOGIC_MDL_VIDEO_TALK));
        m_impl.GetBus()->PushMsg(marker, 0);
        ASSERT_TRUE(m_probe->WaitFor(1, [uMarker](const KelvoLogic::KelvoLogicEvent& e) {
            return e.m_iCode == KelvoLogic::EventCode::InternalNotifySchemeTour && e.m_uSequence == uMarker;
        }));
    }

    // The events of one code the probe has seen, in order (copies).
    template <class E>
    std::vector<E> Events(int iCode) {
        Settle();
        std::vector<E> vec;
        for (const auto& msg : m_probe->Messages())
            if (msg->m_pEvent != nullptr && msg->m_pEvent->m_iCode == iCode)
                vec.push_back(*msg->EventAs<E>());
        return vec;
    }
    size_t Count(int iCode) {
        Settle();
        return m_probe->Count([iCode](const KelvoLogic::KelvoLogicEvent& e) { return e.m_iCode == iCode; });
    }

    // The answer the last call-back of that side gave ("Callback" client, "ServerCallback" server).
    int32_t LastAnswer(const std::string& strSide) {
        EXPECT_TRUE(m_sim.WaitIdle());
        std::vector<VTStackSim::Block> vec = m_sim.Blocks(strSide);
        return vec.empty() ? 12345 : vec.back().iResult;
    }

    static VTStack::VTCallbackMsg Message(int32_t iKind) {
        VTStack::VTCallbackMsg stMsg{};
        stMsg.iKind = iKind;
        return stMsg;
    }

    uint32_t m_uMarker = 0;
    bool m_bStart = true;  // set false in a derived constructor to start the wrappers in the test
    VTStackSim::Sim m_sim;
    KelvoLogic::KelvoLogicImpl m_impl{KelvoLogic::LibraryModules()};
    ozl::DRef<ProbeHandler> m_probe;
};

}  // namespace kelvotest
