// The alarm module through the real bus and the simulated door station and VTS: the sub-type, number
// and state tables, the alarm time, forwarding of types 0 and 1 to the intercom's handler (a probe), the
// notification switch, alarms without detail or of unknown codes, and deep copies of the event.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AlarmManager.h"
#include "AlarmManagerEvents.h"
#include "IAlarmManager.h"
#include "KelvoEventCodes.h"
#include "ModuleWorld.h"
#include "TzScope.h"

namespace {

using namespace KelvoLogic;
namespace Profiles = Tarsdk::SimProfiles;

// Keeps a deep copy of every alarm notification.
class AlarmRecorder : public kelvotest::EventRecorder {
public:
    // The hook stores copies beside the base recorder's own count. Alarms waits on that count but
    // reads the vector, so an index into the vector fits only while alarms are all this recorder
    // receives.
    AlarmRecorder() {
        m_onEvent = [this](KelvoLogicEvent* p) {
            // This check has to come before the static_cast below, which does not test the type
            // itself.
            if (p->m_iCode != KelvoLogic::EventCode::AlarmManagerNotifyAlarmComing) return;
            // The copy constructor clones the alarm record as well, so a test can read the copy
            // after the hook has returned, whatever becomes of the event behind p.
            auto pCopy = std::make_shared<AlarmManagerNotifyAlarmComingEvent>(
                *static_cast<AlarmManagerNotifyAlarmComingEvent*>(p));
            std::lock_guard<std::mutex> lock(m_copyMutex);
            m_vecAlarms.push_back(pCopy);
        };
    }
    // The result of WaitFor is not passed on: when fewer than n events come, the vector is simply
    // shorter. Callers have to check its size before they index it.
    std::vector<std::shared_ptr<AlarmManagerNotifyAlarmComingEvent>> Alarms(size_t n) {
        WaitFor(n);
        std::lock_guard<std::mutex> lock(m_copyMutex);
        return m_vecAlarms;
    }

private:
    // Guards m_vecAlarms, which the hook fills while the test's thread reads it through Alarms.
    std::mutex m_copyMutex;
    std::vector<std::shared_ptr<AlarmManagerNotifyAlarmComingEvent>> m_vecAlarms;
};

// Device management also tells the intercom's handler about devices (1171): only alarms count here.
bool IsAlarm(const KelvoLogicEvent& e) {
    return e.m_iCode == KelvoLogic::EventCode::AlarmManagerNotifyAlarmComing;
}

// The library with the alarm module observed; a probe stands for the intercom's handler unless told not to.
class World : public kelvotest::ModuleWorld<IAlarmManager, LOGIC_MDL_ALARM_MANAGER, AlarmRecorder> {
public:
    explicit World(bool bProbe = true) {
        if (bProbe) m_pProbe = &ProbeFor(LOGIC_MDL_VIDEO_TALK);
    }

    // Pushes the alarm and returns its notification (null when none came).
    std::shared_ptr<AlarmManagerNotifyAlarmComingEvent> Raise(Tarsdk::SimSdk::DeviceId id,
                                                              const Tarsdk::SimAlarm& stAlarm) {
        // Taken before the push, so the new alarm is the n-th: with 2 events recorded, n is 3 and
        // the result is vec[2]. An earlier alarm still under way would be counted as this one, so
        // alarms raised directly on m_sim must have arrived or been dropped first.
        const size_t n = m_recorder.Count() + 1;
        if (!m_sim.RaiseAlarm(id, stAlarm)) return nullptr;
        auto vec = m_recorder.Alarms(n);
        return vec.size() >= n ? vec[n - 1] : nullptr;
    }

    kelvotest::ProbeHandler* m_pProbe = nullptr;
};

TEST(AlarmManagerTest, SubTypesGiveTheirAlarmKinds) {
    // The kinds form a list, not ranges: 4 lies between the known 3 and 5, and 25 and 37 follow
    // the known 24 and 36, yet all three give -1. Sub-type 0 has a kind of its own, 0, which is
    // different from the -1 of an unknown one.
    const struct {
        int32_t iSubType;
        int32_t iKind;
    } rows[] = {{0, 0},  {24, 1}, {1, 2},  {5, 2},   {36, 2},  {2, 3},          {3, 4},  {21, 5},
                {22, 6}, {23, 7}, {4, -1}, {37, -1}, {-1, -1}, {INT32_MIN, -1}, {25, -1}};
    for (const auto& row : rows)
        EXPECT_EQ(AlarmManager::AlarmKindOf(row.iSubType), row.iKind) << row.iSubType;
}

TEST(AlarmManagerTest, NumberTextsAreReadAsLeadingDigitsOnly) {
    // Reading stops at the first character that is not a digit, so "0012A" gives 12, while a blank
    // or a sign in front gives 0. Values above INT32_MAX are held at that limit and do not wrap.
    const struct {
        const char* pszName;
        std::string strText;
        int32_t iNumber;
    } rows[] = {
        {"digits then a letter", "0012A", 12},
        {"empty", "", 0},
        {"no digit first", "A12", 0},
        {"blank first", " 12", 0},
        {"sign first", "-5", 0},
        {"plus first", "+5", 0},
        {"largest", "2147483647", INT32_MAX},
        {"overflow saturates", "99999999999999", INT32_MAX},
        {"just above", "2147483648", INT32_MAX},
        {"field full, no NUL", std::string(32, '1'), INT32_MAX},
    };
    for (const auto& row : rows) {
        char szField[32] = {};
        // At most 32 bytes are copied. Shorter texts keep the zeros of the initialiser behind
        // them, but the 32 ones fill the field without a terminator, so LeadingNumber has to stop
        // at the size it is given.
        std::memcpy(szField, row.strText.data(), row.strText.size() < 32 ? row.strText.size() : 32);
        EXPECT_EQ(AlarmManager::LeadingNumber(szField, sizeof(szField)), row.iNumber) << row.pszName;
    }
    // A null field gives 0 even though the length passed is 8, so the pointer has to be tested
    // before the first read.
    EXPECT_EQ(AlarmManager::LeadingNumber(nullptr, 8), 0);
}

TEST(AlarmManagerTest, DoorStationAlarmsCarryKindNumberAndTime) {
    // The expected time further down is a fixed UTC value, so the zone is set before any alarm
    // time is converted.
    kelvotest::TzScope utc;
    World w;
    Tarsdk::SimSdk::DeviceId idVto = 0;
    const int64_t id = w.AddOnline(Profiles::Vto("10.4.0.1"), &idVto);
    ASSERT_NE(id, -1);
    EXPECT_EQ(w->EnableAlarmNotify(1), 0);
    // An unknown sub-type is not an unknown alarm: 37 and -1 still arrive as a door station record
    // with their number, and only the kind is -1. An empty number text gives 0, the same as the
    // text "0".
    const struct {
        int32_t iSubType;
        std::string strNumber;
        int32_t iKind;
        int32_t iNumber;
    } rows[] = {{24, "0012A", 1, 12}, {36, "", 2, 0}, {37, "7", -1, 7}, {-1, "101", -1, 101}, {0, "0", 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.iSubType);
        Tarsdk::SimAlarm stAlarm;
        stAlarm.iValue = row.iSubType;
        stAlarm.strNumber = row.strNumber;
        auto e = w.Raise(idVto, stAlarm);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->m_iResult, 0);
        EXPECT_EQ(e->m_i64DeviceID, id);
        ASSERT_NE(e->m_pAlarm, nullptr);
        // The type has to be asserted before the static_cast, because the assertion leaves the
        // test when the record is of another class.
        ASSERT_EQ(e->m_pAlarm->m_iType, ALARM_TYPE_PROFILE_ALARM_TRANSMIT);
        auto* pAlarm = static_cast<AlarmProfileAlarmTransmit*>(e->m_pAlarm);
        EXPECT_EQ(pAlarm->m_iAlarmKind, row.iKind);
        EXPECT_EQ(pAlarm->m_iNumber, row.iNumber);
        EXPECT_EQ(pAlarm->m_i64Time, 1706745599000LL);  // 2024-01-31 23:59:59 UTC
    }
}

TEST(AlarmManagerTest, VtsStateUpdatesCarryNumberAndState) {
    World w;
    Tarsdk::SimSdk::DeviceId idVts = 0;
    ASSERT_NE(w.AddOnline(Profiles::Vts("10.4.0.2"), &idVts), -1);
    w->EnableAlarmNotify(1);
    // Only state 2 counts as true; 0, 1 and 3 give false. The number stays a text, since its 18
    // digits would not fit the int32 used for door stations, and 40 nines are cut to the 32
    // characters of the field.
    const struct {
        int32_t iState;
        std::string strNumber;
        bool bState;
        std::string strExpected;
    } rows[] = {{2, "330103011012010151", true, "330103011012010151"},
                {0, "1", false, "1"},
                {1, "", false, ""},
                {3, std::string(40, '9'), false, std::string(32, '9')}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.iState);
        Tarsdk::SimAlarm stAlarm;
        stAlarm.iValue = row.iState;
        stAlarm.strNumber = row.strNumber;
        stAlarm.aTime[0] = 2023;
        auto e = w.Raise(idVts, stAlarm);
        ASSERT_TRUE(e);
        ASSERT_NE(e->m_pAlarm, nullptr);
        ASSERT_EQ(e->m_pAlarm->m_iType, ALARM_TYPE_VTS_STATE_UPDATE);
        auto* pAlarm = static_cast<AlarmVtsStateUpdate*>(e->m_pAlarm);
        EXPECT_EQ(pAlarm->m_bState, row.bState);
        EXPECT_EQ(pAlarm->m_strNumber, row.strExpected);
        // The time zone is not fixed in this test, so the exact value is left open and only a
        // filled-in time is required.
        EXPECT_NE(pAlarm->m_i64Time, 0);
    }
}

TEST(AlarmManagerTest, TypesZeroAndOneReachTheIntercomAndTheHostUnknownOnlyTheHost) {
    World w;
    Tarsdk::SimSdk::DeviceId idVto = 0;
    Tarsdk::SimSdk::DeviceId idVts = 0;
    const int64_t idStation = w.AddOnline(Profiles::Vto("10.4.0.3"), &idVto);
    ASSERT_NE(idStation, -1);
    ASSERT_NE(w.AddOnline(Profiles::Vts("10.4.0.4"), &idVts), -1);
    w->EnableAlarmNotify(1);
    // One alarm object serves both devices: iValue is read as a sub-type for the door station,
    // where 24 gives kind 1, and as a state for the VTS.
    Tarsdk::SimAlarm stAlarm;
    stAlarm.iValue = 24;
    auto e0 = w.Raise(idVto, stAlarm);
    stAlarm.iValue = 2;
    auto e1 = w.Raise(idVts, stAlarm);
    // Unknown: another code, and a known code without its detail record.
    Tarsdk::SimAlarm stOther;
    stOther.iAlarmCode = 4242;
    auto eOther = w.Raise(idVto, stOther);
    Tarsdk::SimAlarm stBare;
    stBare.bDetail = false;
    auto eBare = w.Raise(idVto, stBare);
    // Raise gives null when no notification came, so all four are checked before their records are
    // read.
    for (const auto& e : {e0, e1, eOther, eBare}) ASSERT_TRUE(e);
    EXPECT_EQ(e0->m_pAlarm->m_iType, 0);
    EXPECT_EQ(e1->m_pAlarm->m_iType, 1);
    ASSERT_NE(eOther->m_pAlarm, nullptr);
    EXPECT_EQ(eOther->m_pAlarm->m_iType, ALARM_TYPE_UNKNOWN);
    EXPECT_EQ(eOther->m_pAlarm->m_i64Time, 0);
    ASSERT_NE(eBare->m_pAlarm, nullptr);
    EXPECT_EQ(eBare->m_pAlarm->m_iType, ALARM_TYPE_UNKNOWN);

    // The probe got the two intercom alarms, before the host, as the same event: the host saw the
    // sequence number of the forwarding.
    ASSERT_TRUE(w.m_pProbe->WaitFor(2, IsAlarm));
    // The references keep the messages alive, and each message owns its event, so the event
    // pointers taken below stay valid to the end of the test.
    std::vector<ozl::DRef<KelvoLogicMsg>> msgs;
    for (const auto& msg : w.m_pProbe->Messages())
        if (IsAlarm(*msg->m_pEvent)) msgs.push_back(msg);
    ASSERT_EQ(msgs.size(), 2u);
    const std::shared_ptr<AlarmManagerNotifyAlarmComingEvent> hosts[] = {e0, e1};
    // The index is both the order of raising and the expected type: each Raise waited for its
    // notification before the next, with the door station (type 0) first and the VTS (type 1)
    // second.
    for (size_t i = 0; i < 2; ++i) {
        auto* p = msgs[i]->EventAs<AlarmManagerNotifyAlarmComingEvent>();
        EXPECT_EQ(p->m_iCode, 1052);
        EXPECT_EQ(p->m_iStage, EVENT_STAGE_NOTIFY);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_uSequence, hosts[i]->m_uSequence);
        ASSERT_NE(p->m_pAlarm, nullptr);
        EXPECT_EQ(p->m_pAlarm->m_iType, static_cast<int32_t>(i));
    }
    EXPECT_EQ(static_cast<AlarmProfileAlarmTransmit*>(
                  msgs[0]->EventAs<AlarmManagerNotifyAlarmComingEvent>()->m_pAlarm)
                  ->m_iAlarmKind,
              1);
    EXPECT_EQ(msgs[0]->EventAs<AlarmManagerNotifyAlarmComingEvent>()->m_i64DeviceID, idStation);
}

TEST(AlarmManagerTest, AlarmsAreDroppedUntilNotificationsAreOn) {
    World w;
    Tarsdk::SimSdk::DeviceId idVto = 0;
    ASSERT_NE(w.AddOnline(Profiles::Vto("10.4.0.5"), &idVto), -1);
    Tarsdk::SimAlarm stAlarm;
    stAlarm.iValue = 24;
    // Off from the start.
    ASSERT_TRUE(w.m_sim.RaiseAlarm(idVto, stAlarm));
    // Without this wait the call-back might run only after the switch is turned on, and the alarm
    // meant to be dropped would get through.
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    w->EnableAlarmNotify(1);
    auto e = w.Raise(idVto, stAlarm);
    ASSERT_TRUE(e);
    // Off again: dropped, and neither the host nor the intercom sees it. An alarm already pushed is
    // still delivered after the switch is turned off.
    w->EnableAlarmNotify(0);
    ASSERT_TRUE(w.m_sim.RaiseAlarm(idVto, stAlarm));
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    w->EnableAlarmNotify(1);
    ASSERT_TRUE(w.m_sim.RaiseAlarm(idVto, stAlarm));
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());  // its call-back has run and posted it
    w->EnableAlarmNotify(0);
    ASSERT_EQ(w.m_recorder.Alarms(2).size(), 2u);
    ASSERT_TRUE(w.m_pProbe->WaitFor(2, IsAlarm));
    // Nothing further comes.
    w->EnableAlarmNotify(1);
    // An unknown code goes to the host alone, so this last alarm adds one to the recorder's count
    // and nothing to the probe's.
    stAlarm.iAlarmCode = 4242;
    ASSERT_TRUE(w.Raise(idVto, stAlarm));
    // Five alarms were raised and two of them fell into the off periods, which leaves three for
    // the host. The probe has two, because the last one was of an unknown code.
    EXPECT_EQ(w.m_recorder.Count(), 3u);
    EXPECT_EQ(w.m_pProbe->Count(IsAlarm), 2u);
}

TEST(AlarmManagerTest, WithoutAnIntercomTheAlarmReachesOnlyTheHost) {
    World w(false);
    Tarsdk::SimSdk::DeviceId idVto = 0;
    ASSERT_NE(w.AddOnline(Profiles::Vto("10.4.0.6"), &idVto), -1);
    w->EnableAlarmNotify(1);
    Tarsdk::SimAlarm stAlarm;
    // The default alarm of the door station gives type 0, one of the two types that are forwarded,
    // so this shows that a missing intercom handler does not hold up the host's notification.
    auto e = w.Raise(idVto, stAlarm);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->m_pAlarm->m_iType, 0);
}

TEST(AlarmManagerTest, CopiesOfTheEventOwnTheirOwnRecord) {
    // Gives a new record that the event it is put into will own and free. Type 99 gives null,
    // which covers copies of an event without a record.
    auto make = [](int iType) -> IAlarmBase* {
        switch (iType) {
            case 0: {
                auto* p = new AlarmProfileAlarmTransmit;
                p->m_iAlarmKind = 3;
                p->m_iNumber = 12;
                p->m_i64Time = 5;
                return p;
            }
            case 1: {
                auto* p = new AlarmVtsStateUpdate;
                p->m_strNumber = "0101";
                p->m_bState = true;
                return p;
            }
            case -1:
                return new AlarmUnknown;
            default:
                return nullptr;
        }
    };
    for (int iType : {0, 1, -1, 99}) {
        SCOPED_TRACE(iType);
        AlarmManagerNotifyAlarmComingEvent a;
        EXPECT_EQ(a.m_i64DeviceID, -1);
        EXPECT_EQ(a.m_pAlarm, nullptr);
        a.m_i64DeviceID = 8;
        a.m_pAlarm = make(iType);
        AlarmManagerNotifyAlarmComingEvent b(a);
        AlarmManagerNotifyAlarmComingEvent c;
        c.m_pAlarm = new AlarmUnknown;  // replaced (and freed) by the assignment
        c = a;
        AlarmManagerNotifyAlarmComingEvent& self = c;
        // Self-assignment has to keep the record: freeing the old one before cloning the source
        // would read freed memory, as both are the same object here.
        c = self;
        for (const auto* p : {&b, &c}) {
            EXPECT_EQ(p->m_i64DeviceID, 8);
            if (a.m_pAlarm == nullptr) {
                EXPECT_EQ(p->m_pAlarm, nullptr);
                continue;
            }
            ASSERT_NE(p->m_pAlarm, nullptr);
            // Different pointers show that the record was cloned. With a shared one, both
            // destructors would free the same object.
            EXPECT_NE(p->m_pAlarm, a.m_pAlarm);
            EXPECT_EQ(p->m_pAlarm->m_iType, iType);
        }
        if (iType == 0) {
            // The dynamic_cast shows that the clone has the full derived class and not just the
            // base part. Type 0 is checked on the copy-constructed b, type 1 on the assigned c.
            auto* p = dynamic_cast<AlarmProfileAlarmTransmit*>(b.m_pAlarm);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->m_iNumber, 12);
            EXPECT_EQ(p->m_iAlarmKind, 3);
        }
        if (iType == 1) {
            auto* p = dynamic_cast<AlarmVtsStateUpdate*>(c.m_pAlarm);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->m_strNumber, "0101");
            EXPECT_TRUE(p->m_bState);
        }
    }  // ASan reports a double free or a leak here
}

}  // namespace
