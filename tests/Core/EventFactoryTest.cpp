// The event factory and the bus message: which codes give which class, the values events start with,
// copies, and the message's time stamp.
#include <gtest/gtest.h>

#include "AlarmManagerEvents.h"
#include "InheritVideoTalkAddCardEvent.h"
#include "InternalEvents.h"
#include "KelvoLogicMsg.h"
#include "MonitorEvents.h"
#include "ozl/DTime.h"

namespace {

using namespace KelvoLogic;

TEST(EventFactoryTest, CodesWithoutAClassGiveNull) {
    // Outside the range, the thirteen gap codes, and (for now) the codes whose modules are not built.
    for (int iCode :
         {0, 1001, 1177, -5, 1040, 1041, 1045, 1050, 1051, 1053, 1054, 1117, 1118, 1147, 1148, 1169, 1170}) {
        KelvoLogicEvent* p = KelvoLogicMsg::CreateEvent(iCode);
        EXPECT_EQ(p, nullptr) << iCode;
        // Deleting null does nothing, so this frees memory only when a code unexpectedly gave an
        // event.
        delete p;
    }
}

TEST(EventFactoryTest, EveryBuiltClassStartsAtItsDefaults) {
    // With the two loops below this makes 15 + 62 + 20 = 97 codes.
    std::vector<int> vecCodes = {1042, 1043, 1044, 1046, 1047, 1048, 1049, 1052, 1131, 1171, 1172, 1173, 1174, 1175, 1176};
    for (int iCode = 1055; iCode <= 1116; ++iCode) vecCodes.push_back(iCode);  // the video wall
    for (int iCode = 1149; iCode <= 1168; ++iCode) vecCodes.push_back(iCode);  // the access control
    for (int iCode : vecCodes) {
        KelvoLogicEvent* p = KelvoLogicMsg::CreateEvent(iCode);
        ASSERT_NE(p, nullptr) << iCode;
        EXPECT_EQ(p->m_iCode, iCode);
        EXPECT_EQ(p->m_iStage, 0);
        EXPECT_EQ(p->m_uSequence, 0u);
        // The result starts at 1 and not 0, so an event that was never filled in differs from the
        // alarm notifications, which arrive with 0.
        EXPECT_EQ(p->m_iResult, 1);
        // The factory leaves the time at 0; it is the KelvoLogicMsg constructor that stamps it.
        EXPECT_EQ(p->m_i64Time, 0);
        // The caller owns what CreateEvent returns. Deleting a derived event through the base
        // pointer needs a virtual destructor in KelvoLogicEvent.
        delete p;
    }
    // Held by a unique_ptr, the event is freed even when an ASSERT leaves the test early.
    std::unique_ptr<KelvoLogicEvent> changed(KelvoLogicMsg::CreateEvent(1171));
    auto* pChanged = dynamic_cast<InternalNotifyDeviceChangedEvent*>(changed.get());
    ASSERT_NE(pChanged, nullptr);
    EXPECT_EQ(pChanged->m_i64DeviceID, -1);
    EXPECT_EQ(pChanged->m_iDeviceType, 0);
    EXPECT_EQ(pChanged->m_iChangeType, 0);
    std::unique_ptr<KelvoLogicEvent> tour(KelvoLogicMsg::CreateEvent(1172));
    auto* pTour = dynamic_cast<InternalNotifySchemeTourEvent*>(tour.get());
    ASSERT_NE(pTour, nullptr);
    EXPECT_EQ(pTour->m_i64DeviceID, -1);
    EXPECT_EQ(pTour->m_iLayoutID, -1);
    EXPECT_TRUE(pTour->m_strSchemeName.empty());
    std::unique_ptr<KelvoLogicEvent> hangup(KelvoLogicMsg::CreateEvent(1176));
    EXPECT_NE(dynamic_cast<InternalNotifyHangupCallGroupEvent*>(hangup.get()), nullptr);
}

TEST(EventFactoryTest, LiveViewAndAlarmClassesStartAtTheirDefaults) {
    std::unique_ptr<KelvoLogicEvent> p(KelvoLogicMsg::CreateEvent(1042));
    auto* pSnapshot = dynamic_cast<MonitorGetSnapshotEvent*>(p.get());
    ASSERT_NE(pSnapshot, nullptr);
    EXPECT_EQ(pSnapshot->m_i64DeviceID, -1);
    EXPECT_EQ(pSnapshot->m_iChannel, -1);
    EXPECT_EQ(pSnapshot->m_iSnapshotID, 0);
    // reset frees the previous event, so pSnapshot dangles from here on. Each typed pointer below
    // may be used only until the next reset.
    p.reset(KelvoLogicMsg::CreateEvent(1043));
    auto* pIFrame = dynamic_cast<MonitorMakeIFrameEvent*>(p.get());
    ASSERT_NE(pIFrame, nullptr);
    EXPECT_EQ(pIFrame->m_iChannel, -1);
    EXPECT_EQ(pIFrame->m_iStream, 1);
    p.reset(KelvoLogicMsg::CreateEvent(1044));
    ASSERT_NE(dynamic_cast<MonitorGetPTZLocationInfo*>(p.get()), nullptr);
    p.reset(KelvoLogicMsg::CreateEvent(1046));
    auto* pFisheye = dynamic_cast<MonitorGetFisheyeLinkCfg*>(p.get());
    ASSERT_NE(pFisheye, nullptr);
    EXPECT_EQ(pFisheye->m_i64DeviceID, -1);
    // The channel starts at 0 here and in the master/slave event, but at -1 in the snapshot and
    // I-frame events, so one test for an unset channel does not fit them all.
    EXPECT_EQ(pFisheye->m_iChannel, 0);
    p.reset(KelvoLogicMsg::CreateEvent(1047));
    ASSERT_NE(dynamic_cast<MonitorSetFisheyeLinkCfg*>(p.get()), nullptr);
    p.reset(KelvoLogicMsg::CreateEvent(1048));
    auto* pMasterSlave = dynamic_cast<MonitorMasterSlaveCfg*>(p.get());
    ASSERT_NE(pMasterSlave, nullptr);
    EXPECT_EQ(pMasterSlave->m_iChannel, 0);
    p.reset(KelvoLogicMsg::CreateEvent(1049));
    auto* pNotify = dynamic_cast<MonitorNotifySnapshotEvent*>(p.get());
    ASSERT_NE(pNotify, nullptr);
    EXPECT_EQ(pNotify->m_iChannel, -1);
    EXPECT_TRUE(pNotify->m_strFilePath.empty());
    p.reset(KelvoLogicMsg::CreateEvent(1052));
    auto* pAlarm = dynamic_cast<AlarmManagerNotifyAlarmComingEvent*>(p.get());
    ASSERT_NE(pAlarm, nullptr);
    EXPECT_EQ(pAlarm->m_i64DeviceID, -1);
    EXPECT_EQ(pAlarm->m_pAlarm, nullptr);
}

TEST(EventFactoryTest, LiveViewCopiesCarryTheWholeConfiguration) {
    MonitorMasterSlaveCfg a;
    a.m_uSequence = 9;
    a.m_iOperation = 2;
    // Marks set far into the arrays, at index 255 and 7: a copy that carried only the first
    // elements would miss them.
    a.m_cfgMasterSlave.abBlock[255] = 0x5A;
    a.m_cfgMasterSlave.aItems[7].iValue = 77;
    MonitorMasterSlaveCfg b(a);
    // Built with defaults first, so that the next line runs the assignment operator and not the
    // copy constructor.
    MonitorMasterSlaveCfg c;
    c = a;
    for (const auto* q : {&b, &c}) {
        EXPECT_EQ(q->m_uSequence, 9u);
        EXPECT_EQ(q->m_iOperation, 2);
        EXPECT_EQ(q->m_cfgMasterSlave.abBlock[255], 0x5A);
        EXPECT_EQ(q->m_cfgMasterSlave.aItems[7].iValue, 77);
    }
    MonitorNotifySnapshotEvent n;
    n.m_strFilePath = "./a.jpg";
    MonitorNotifySnapshotEvent m(n);
    EXPECT_EQ(m.m_strFilePath, "./a.jpg");
}

TEST(EventFactoryTest, AddCardIsTheLibrarysSubclassUsableAsTheExportedClass) {
    std::unique_ptr<KelvoLogicEvent> p(KelvoLogicMsg::CreateEvent(1131));
    auto* pInherit = dynamic_cast<InheritVideoTalkAddCardEvent*>(p.get());
    ASSERT_NE(pInherit, nullptr);
    EXPECT_EQ(pInherit->m_iRecordID, -1);
    // The conversion needs no cast, and compiles only while the library's class derives publicly
    // from the exported one.
    VideoTalkAddCardEvent* pExported = pInherit;
    EXPECT_EQ(pExported->m_iCode, 1131);
}

TEST(EventFactoryTest, CopiesCarryTheBaseFieldsAndThePayload) {
    InternalNotifyDeviceChangedEvent a;
    // The base fields set here all get values other than their defaults, the result 0 in place of
    // 1, so a field that a copy leaves out shows up below. The code is not set, as the constructor
    // gives it.
    a.m_iStage = 2;
    a.m_uSequence = 77;
    a.m_iResult = 0;
    a.m_i64Time = 123456789;
    a.m_i64DeviceID = 42;
    a.m_iChangeType = DEVICE_CHANGE_UPDATED;
    InternalNotifyDeviceChangedEvent b(a);
    InternalNotifyDeviceChangedEvent c;
    c = a;
    for (const auto* p : {&b, &c}) {
        EXPECT_EQ(p->m_iStage, 2);
        EXPECT_EQ(p->m_iCode, 1171);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64Time, 123456789);
        EXPECT_EQ(p->m_i64DeviceID, 42);
        // Compared with the plain number, so a changed value of DEVICE_CHANGE_UPDATED fails here
        // too.
        EXPECT_EQ(p->m_iChangeType, 3);
    }
    InternalNotifyHangupCallGroupEvent h1;
    h1.m_vecMembers = {"010101", "010102"};
    InternalNotifyHangupCallGroupEvent h2(h1);
    // Emptying the source after the copy shows that h2 has its own vector: it still holds both
    // members.
    h1.m_vecMembers.clear();
    EXPECT_EQ(h2.m_vecMembers.size(), 2u);
}

TEST(KelvoLogicMsgTest, StampsTheTimeAndOwnsTheEvent) {
    // A fixed clock lets the stamp be compared exactly. The setting outlives this test's objects,
    // so the real clock has to be put back at the end.
    ozl::DClock::UseManual(1700000000123LL);
    {
        ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(1173));
        EXPECT_EQ(msg->GetType(), 1173);
        // A new message has neither sender nor receiver; both read NO_HANDLER_ID until they are
        // set.
        EXPECT_EQ(msg->GetSrcID(), ozl::NO_HANDLER_ID);
        EXPECT_EQ(msg->GetDstID(), ozl::NO_HANDLER_ID);
        ASSERT_NE(msg->m_pEvent, nullptr);
        EXPECT_EQ(msg->m_pEvent->m_i64Time, 1700000000123LL);
        // 1040 is a code without a class. The message is still made, with a null event, so the
        // constructor must not stamp the time unchecked, and readers have to test m_pEvent.
        ozl::DRef<KelvoLogicMsg> none(new KelvoLogicMsg(1040));
        EXPECT_EQ(none->m_pEvent, nullptr);
    }  // ASan reports a leak or a double free of the event here
    ozl::DClock::UseReal();
}

}  // namespace
