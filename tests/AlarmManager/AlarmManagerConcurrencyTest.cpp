// The alarm module under load: alarms raised from several SDK-side threads while the host switches the
// notifications and observers come and go; every alarm that reaches the host with an intercom record
// reaches the intercom's handler too, once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "AlarmManagerEvents.h"
#include "IAlarmManager.h"
#include "KelvoEventCodes.h"
#include "LibraryFixture.h"

namespace {

using namespace KelvoLogic;
namespace Profiles = Tarsdk::SimProfiles;

bool IsAlarm(const KelvoLogicEvent& e) {
    return e.m_iCode == KelvoLogic::EventCode::AlarmManagerNotifyAlarmComing;
}

// Counts alarms by record type, on the bus thread.
class TypeCounter : public kelvotest::EventRecorder {
public:
    TypeCounter() {
        m_onEvent = [this](KelvoLogicEvent* p) {
            auto* e = static_cast<AlarmManagerNotifyAlarmComingEvent*>(p);
            if (e->m_pAlarm == nullptr) return;
            if (e->m_pAlarm->m_iType == 0 || e->m_pAlarm->m_iType == 1) ++m_nIntercom;
            const auto* pTransmit = dynamic_cast<const AlarmProfileAlarmTransmit*>(e->m_pAlarm);
            if (pTransmit != nullptr && pTransmit->m_iNumber == kLastNumber) m_bSawLast = true;
        };
    }
    static constexpr int kLastNumber = 999999;  // the number of the alarm that marks the end
    std::atomic<size_t> m_nIntercom{0};
    std::atomic<bool> m_bSawLast{false};
};

TEST(AlarmManagerConcurrencyTest, AlarmsFromManyThreadsReachTheHostAndTheIntercomAlike) {
    kelvotest::LibraryFixture w;
    kelvotest::ProbeHandler& probe = w.ProbeFor(LOGIC_MDL_VIDEO_TALK);
    auto* pAlarms = w.Module<IAlarmManager>(LOGIC_MDL_ALARM_MANAGER);
    TypeCounter counter;
    pAlarms->AddObserver(&counter);
    Tarsdk::SimSdk::DeviceId idVto = 0;
    Tarsdk::SimSdk::DeviceId idVts = 0;
    ASSERT_NE(w.AddOnline(Profiles::Vto("10.6.0.1"), &idVto), -1);
    ASSERT_NE(w.AddOnline(Profiles::Vts("10.6.0.2"), &idVts), -1);
    pAlarms->EnableAlarmNotify(1);

    constexpr int kThreads = 3;
    constexpr int kAlarms = 40;
    std::atomic<bool> bStop{false};
    kelvotest::EventRecorder extra;
    std::thread observerChurn([&] {
        while (!bStop) {
            pAlarms->AddObserver(&extra);
            std::this_thread::yield();
            pAlarms->DelObserver(&extra);
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kAlarms; ++i) {
                Tarsdk::SimAlarm stAlarm;
                stAlarm.iValue = i % 40;
                stAlarm.strNumber = std::to_string(i);
                if (t == 2) stAlarm.iAlarmCode = 4000 + i;  // unknown: the host only
                w.m_sim.RaiseAlarm(t == 1 ? idVts : idVto, stAlarm);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(counter.WaitFor(kThreads * kAlarms));
    bStop = true;
    observerChurn.join();
    EXPECT_EQ(counter.m_nIntercom.load(), static_cast<size_t>(2 * kAlarms));
    ASSERT_TRUE(probe.WaitFor(2 * kAlarms, IsAlarm));

    // Switching off while alarms come: whatever reaches the host with an intercom record reached the
    // intercom too, and nothing arrives twice.
    std::thread toggler([&] {
        for (int i = 0; i < 200; ++i) pAlarms->EnableAlarmNotify(i % 2);
    });
    for (int i = 0; i < kAlarms; ++i) {
        Tarsdk::SimAlarm stAlarm;
        w.m_sim.RaiseAlarm(idVto, stAlarm);
    }
    toggler.join();
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    // One more alarm with the switch on marks the end of what the bus still holds: the count is read
    // only once that very alarm was seen, not one of the earlier ones still queued behind the switch.
    pAlarms->EnableAlarmNotify(1);
    Tarsdk::SimAlarm stLast;
    stLast.strNumber = std::to_string(TypeCounter::kLastNumber);
    w.m_sim.RaiseAlarm(idVto, stLast);
    ASSERT_TRUE(counter.WaitFor(1, [&](const kelvotest::SeenEvent&) { return counter.m_bSawLast.load(); }));
    ASSERT_TRUE(probe.WaitFor(counter.m_nIntercom.load(), IsAlarm));
    EXPECT_EQ(probe.Count(IsAlarm), counter.m_nIntercom.load());
    EXPECT_LE(counter.m_nIntercom.load(), static_cast<size_t>(3 * kAlarms + 1));
    pAlarms->DelObserver(&counter);
}

}  // namespace
