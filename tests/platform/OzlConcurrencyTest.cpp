// The base library's threaded pieces: bus order and life cycle, timers, worker threads, references.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "WaitUntil.h"
#include "ozl/ozl.h"

namespace {

using namespace std::chrono_literals;

// Puts the ozl message bus, reference counting, timers and worker thread under real concurrency
// and checks order, counts and shutdown. Messages carry a producer and a sequence number; PushMsg
// gives them to the bus, which calls a recording handler, and the test waits on that handler's
// condition variable. Timer tests do the same with a tick counter, on a manual clock or in real
// time. Both handlers run their optional hook before taking their lock, so a test can stop the
// bus, destroy a timer or block from inside a callback. The count of live messages is static, so
// leftovers from one bus test would upset another.
class SeqMsg : public ozl::DMsg {
public:
    SeqMsg(uint32_t uDst, int iProducer, int iSeq)
        : ozl::DMsg(1, ozl::NO_HANDLER_ID, uDst), m_iProducer(iProducer), m_iSeq(iSeq) {
        s_iAlive.fetch_add(1);
    }
    ~SeqMsg() override { s_iAlive.fetch_sub(1); }
    int m_iProducer;
    int m_iSeq;
    // Goes up in the constructor and down in the destructor. Zero therefore means that the bus and
    // the test have released each message made so far.
    static std::atomic<int> s_iAlive;
};
std::atomic<int> SeqMsg::s_iAlive{0};

// Records what it is handed; can run a hook inside HandleMsg.
class Recorder : public ozl::DMsgHandler {
public:
    // The hook runs first and without m_mutex, so it may block or stop the bus while the test
    // still reads the counts. The message is recorded only after the hook returns, even if the
    // hook stopped the bus.
    int HandleMsg(const ozl::DRef<ozl::DMsg>& msg) override {
        if (m_hook) m_hook(msg);
        auto* p = dynamic_cast<SeqMsg*>(msg.Get());
        std::lock_guard<std::mutex> lock(m_mutex);
        m_threads[std::this_thread::get_id()]++;
        // Other message types give a null p: they count for their thread but not towards WaitFor
        // or Count.
        if (p) m_seen.push_back({p->m_iProducer, p->m_iSeq});
        m_cv.notify_all();
        return 0;
    }
    bool WaitFor(size_t uCount, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [&] { return m_seen.size() >= uCount; });
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen.size();
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::pair<int, int>> m_seen;
    std::map<std::thread::id, int> m_threads;
    std::function<void(const ozl::DRef<ozl::DMsg>&)> m_hook;
};

TEST(DMsgBusConcurrency, OneThreadKeepsPushOrderOfEachProducer) {
    ozl::DMsgBus bus(1, 65535);
    ozl::DRef<Recorder> rec(new Recorder);
    uint32_t uID = bus.AddHandler(rec);
    ASSERT_NE(uID, ozl::NO_HANDLER_ID);
    EXPECT_EQ(rec->GetID(), uID);
    bus.Start();
    const int kProducers = 4, kEach = 5000;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i) bus.PushMsg(ozl::DRef<ozl::DMsg>(new SeqMsg(uID, p, i)), 0);
        });
    }
    for (auto& t : producers) t.join();
    ASSERT_TRUE(rec->WaitFor(kProducers * kEach));
    // Starting at -1 makes 0 the first valid sequence number. After 7 only 8 passes, so a lost,
    // repeated or reordered message of a producer fails, while different producers may mix freely.
    std::vector<int> last(kProducers, -1);
    // Read without the lock: all 4 * 5000 = 20000 messages have been recorded, so nothing more is
    // appended.
    for (auto& s : rec->m_seen) {
        EXPECT_EQ(s.second, last[s.first] + 1);
        last[s.first] = s.second;
    }
    EXPECT_EQ(rec->m_threads.size(), 1u);
    bus.Stop();
    EXPECT_EQ(SeqMsg::s_iAlive.load(), 0);
}

TEST(DMsgBusConcurrency, StopStartAndMessagesThatCannotBeDelivered) {
    ozl::DMsgBus bus(1, 4);  // a tiny high-water mark only warns
    ozl::DRef<Recorder> rec(new Recorder);
    uint32_t uID = bus.AddHandler(rec);
    // Pushed while stopped: released, never dispatched later.
    bus.PushMsg(ozl::DRef<ozl::DMsg>(new SeqMsg(uID, 0, 0)), 0);
    EXPECT_EQ(SeqMsg::s_iAlive.load(), 0);
    bus.Start();
    // To an unknown id: released.
    bus.PushMsg(ozl::DRef<ozl::DMsg>(new SeqMsg(uID + 100, 0, 0)), 0);
    for (int i = 0; i < 10; ++i) bus.PushMsg(ozl::DRef<ozl::DMsg>(new SeqMsg(uID, 0, i)), 0);
    ASSERT_TRUE(rec->WaitFor(10));
    bus.Stop();
    bus.Stop();  // twice is harmless
    bus.Start();
    // The eleventh delivery after the ten above shows that the bus still works after a stop and a
    // restart, with the handler still registered.
    bus.PushMsg(ozl::DRef<ozl::DMsg>(new SeqMsg(uID, 0, 10)), 0);
    ASSERT_TRUE(rec->WaitFor(11));
    bus.Stop();
    EXPECT_EQ(SeqMsg::s_iAlive.load(), 0);
}

TEST(DMsgBusConcurrency, HandlerIdsAreUniqueAndRemovalIsSeen) {
    ozl::DMsgBus bus(1, 65535);
    ozl::DRef<Recorder> a(new Recorder), b(new Recorder);
    EXPECT_EQ(a->GetID(), ozl::NO_HANDLER_ID);
    uint32_t uA = bus.AddHandler(a);
    EXPECT_EQ(bus.DelHandler(uA), 0);
    EXPECT_EQ(a->GetID(), ozl::NO_HANDLER_ID);
    uint32_t uB = bus.AddHandler(b);
    EXPECT_NE(uA, uB) << "ids are never reused";
    EXPECT_EQ(bus.DelHandler(uA), -1);
    bus.Start();
    // The message for the removed handler is pushed first. When b has received the second one, the
    // bus has already passed the first, so the zero count for a is meaningful.
    bus.PushMsg(ozl::DRef<ozl::DMsg>(new SeqMsg(uA, 0, 0)), 0);
    bus.PushMsg(ozl::DRef<ozl::DMsg>(new SeqMsg(uB, 0, 0)), 0);
    ASSERT_TRUE(b->WaitFor(1));
    bus.Stop();
    EXPECT_EQ(a->Count(), 0u);
}

TEST(DMsgBusConcurrency, StopFromInsideHandleMsgDoesNotDeadlockAndNothingFollows) {
    ozl::DMsgBus bus(1, 65535);
    ozl::DRef<Recorder> rec(new Recorder);
    uint32_t uID = bus.AddHandler(rec);
    rec->m_hook = [&](const ozl::DRef<ozl::DMsg>& m) {
        if (dynamic_cast<SeqMsg*>(m.Get())->m_iSeq == 0) bus.Stop();
    };
    bus.Start();
    for (int i = 0; i < 5; ++i) bus.PushMsg(ozl::DRef<ozl::DMsg>(new SeqMsg(uID, 0, i)), 0);
    ASSERT_TRUE(rec->WaitFor(1));
    EXPECT_FALSE(bus.IsRunning());
    rec->m_hook = nullptr;
    bus.Start();  // joins the old dispatch thread: whatever it dispatched came before this
    bus.PushMsg(ozl::DRef<ozl::DMsg>(new SeqMsg(uID, 0, 9)), 0);
    ASSERT_TRUE(rec->WaitFor(2));
    std::lock_guard<std::mutex> lock(rec->m_mutex);
    EXPECT_EQ(rec->m_seen, (std::vector<std::pair<int, int>>{{0, 0}, {0, 9}}))
        << "the queued four were dropped";
}

TEST(DMsgBusConcurrency, StopWaitsForTheMessageInFlight) {
    ozl::DMsgBus bus(1, 65535);
    ozl::DRef<Recorder> rec(new Recorder);
    uint32_t uID = bus.AddHandler(rec);
    std::atomic<bool> bInside{false}, bDone{false};
    // bInside tells the test that the message is being handled, and bDone is set only 100 ms
    // later. If Stop returned without waiting, bDone would still be false.
    rec->m_hook = [&](const ozl::DRef<ozl::DMsg>&) {
        bInside = true;
        std::this_thread::sleep_for(100ms);
        bDone = true;
    };
    bus.Start();
    bus.PushMsg(ozl::DRef<ozl::DMsg>(new SeqMsg(uID, 0, 0)), 0);
    while (!bInside) std::this_thread::yield();
    bus.Stop();
    EXPECT_TRUE(bDone.load());
}

TEST(DRefConcurrency, CopiesOnManyThreadsFreeOnce) {
    std::atomic<int> iDeleted{0};
    struct Obj : ozl::DRefObj {
        explicit Obj(std::atomic<int>* p) : pDeleted(p) {}
        ~Obj() override { pDeleted->fetch_add(1); }
        std::atomic<int>* pDeleted;
    };
    for (int round = 0; round < 20; ++round) {
        ozl::DRef<Obj> ref(new Obj(&iDeleted));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // ref is captured by value, so each thread owns a reference of its own before the test
            // gives up its own.
            threads.emplace_back([ref] {
                for (int i = 0; i < 2000; ++i) {
                    ozl::DRef<Obj> copy = ref;
                    // A reference to the base type must share the same count; a separate one would
                    // free the object twice.
                    ozl::DRef<ozl::DRefObj> base = copy;
                }
            });
        }
        // The test lets go while the threads are still copying, so the last release can fall on
        // one of them. One object per round gives 20 deletions in the end.
        ref.Reset();
        for (auto& t : threads) t.join();
    }
    EXPECT_EQ(iDeleted.load(), 20);
}

class TickCounter : public ozl::DTimerHandler {
public:
    // The hook runs unlocked and before the count goes up, so a tick held up inside its hook is
    // not yet visible to Ticks or WaitTicks.
    void OnTimer(uint32_t uID) override {
        if (m_onTick) m_onTick(uID);
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_ticks[uID];
        m_cv.notify_all();
    }
    int Ticks(uint32_t uID) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // operator[] inserts a zero for an id that has not ticked yet, so even this read changes
        // the map and needs the lock.
        return m_ticks[uID];
    }
    bool WaitTicks(uint32_t uID, int n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, 5s, [&] { return m_ticks[uID] >= n; });
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<uint32_t, int> m_ticks;
    std::function<void(uint32_t)> m_onTick;
};

// The manual clock is process-wide: every timer test puts it back.
class TimerConcurrency : public ::testing::Test {
protected:
    // gtest runs TearDown even after a failed ASSERT, so a manual clock cannot leak into the next
    // test.
    void TearDown() override { ozl::DClock::UseReal(); }
};

TEST_F(TimerConcurrency, ManualClockTicksOncePerPeriodAndPauseStops) {
    ozl::DClock::UseManual(0);
    ozl::DRef<TickCounter> h(new TickCounter);
    ozl::DTimerMgr mgr;
    uint32_t uID = mgr.CreateTimer(h.Get());
    ASSERT_NE(uID, 0u);
    EXPECT_EQ(mgr.StartTimer(uID + 50, 10), -1);
    ASSERT_EQ(mgr.StartTimer(uID, 10000), 0);
    // One unit short of the 10000 period, so no tick yet; the next Advance(1) completes it. A
    // further 30000 adds three ticks, which makes 4. The counts are read at once, so Advance must
    // have delivered the ticks before it returns.
    ozl::DClock::Advance(9999);
    EXPECT_EQ(h->Ticks(uID), 0);
    ozl::DClock::Advance(1);
    EXPECT_EQ(h->Ticks(uID), 1);
    ozl::DClock::Advance(30000);
    EXPECT_EQ(h->Ticks(uID), 4);
    mgr.PauseTimer(uID);
    // Five periods pass while paused, and they must not be made up for later.
    ozl::DClock::Advance(50000);
    EXPECT_EQ(h->Ticks(uID), 4);
    mgr.StartTimer(uID, 500);  // restart with a new period
    // 1000 at the new period of 500 adds two ticks: 4 + 2 = 6.
    ozl::DClock::Advance(1000);
    EXPECT_EQ(h->Ticks(uID), 6);
    mgr.DestroyTimer(uID);
    ozl::DClock::Advance(1000);
    EXPECT_EQ(h->Ticks(uID), 6);
}

TEST_F(TimerConcurrency, DestroyInsideTickAndNoWaitForARunningTick) {
    ozl::DRef<TickCounter> h(new TickCounter);
    ozl::DTimerMgr mgr;
    uint32_t uSelf = mgr.CreateTimer(h.Get());
    std::mutex handlerLock;  // the lock a real handler's tick takes
    std::atomic<bool> bInTick{false}, bRelease{false};
    h->m_onTick = [&](uint32_t uID) {
        if (uID == uSelf) {
            mgr.DestroyTimer(uID);
            return;
        }
        bInTick = true;
        std::lock_guard<std::mutex> lock(handlerLock);
    };
    // A timer of the same period started later ticks twice: the manager's thread went past a tick of
    // the destroyed one.
    ozl::DRef<TickCounter> witness(new TickCounter);
    auto witnessTicksTwice = [&] {
        const uint32_t uWitness = mgr.CreateTimer(witness.Get());
        mgr.StartTimer(uWitness, 5);
        EXPECT_TRUE(witness->WaitTicks(uWitness, 2));
        mgr.DestroyTimer(uWitness);
    };
    mgr.StartTimer(uSelf, 5);
    ASSERT_TRUE(h->WaitTicks(uSelf, 1));
    witnessTicksTwice();
    EXPECT_EQ(h->Ticks(uSelf), 1) << "destroyed from its own tick";

    uint32_t uOther = mgr.CreateTimer(h.Get());
    {
        std::lock_guard<std::mutex> lock(handlerLock);
        mgr.StartTimer(uOther, 5);
        while (!bInTick) std::this_thread::yield();
        // The tick is blocked on our lock: these must return without waiting for it.
        EXPECT_EQ(mgr.PauseTimer(uOther), 0);
        EXPECT_EQ(mgr.DestroyTimer(uOther), 0);
        bRelease = true;
    }
    ASSERT_TRUE(h->WaitTicks(uOther, 1));
    witnessTicksTwice();
    EXPECT_EQ(h->Ticks(uOther), 1) << "no tick after destroy returned";
}

TEST_F(TimerConcurrency, HandlerReferenceHeldDuringTickAndManagerDestroyedFromItsThread) {
    // A handler whose only owner drops it while its tick runs lives until the tick ends.
    struct Owner : ozl::DTimerHandler {
        std::atomic<bool>* pAlive;
        ozl::DTimerMgr* pMgr = nullptr;
        std::atomic<bool> bTicked{false};
        std::atomic<bool> bStarted{false};
        explicit Owner(std::atomic<bool>* p) : pAlive(p) { *pAlive = true; }
        ~Owner() override { *pAlive = false; }
        void OnTimer(uint32_t) override {
            while (!bStarted) std::this_thread::yield();  // the test is done with the manager
            std::this_thread::sleep_for(30ms);
            bTicked = true;
            EXPECT_TRUE(pAlive->load());
            delete pMgr;  // the manager may be destroyed from its own thread
        }
    };
    std::atomic<bool> bAlive{false};
    ozl::DRef<Owner> owner(new Owner(&bAlive));
    owner->pMgr = new ozl::DTimerMgr;
    uint32_t uID = owner->pMgr->CreateTimer(owner.Get());
    owner->pMgr->StartTimer(uID, 1);
    owner->bStarted = true;
    Owner* pRaw = owner.Get();
    while (pRaw->GetRefCount() < 2) std::this_thread::yield();  // tick running, holding a reference
    owner.Reset();
    EXPECT_TRUE(kelvotest::WaitUntil([&] { return !bAlive.load(); }, 1000));
}

class Worker : public ozl::DThread {
public:
    // Does one short pass and returns. The thread calls it again after the idle wait, until it is
    // stopped.
    int ThreadBody() override {
        m_iPasses.fetch_add(1);
        return 0;
    }
    // Stops the thread while the Worker part still exists. In the base destructor m_iPasses would
    // be gone and ThreadBody could no longer be reached.
    ~Worker() override { Stop(); }
    std::atomic<int> m_iPasses{0};
};

TEST(DThreadConcurrency, RunsUntilStoppedWaitsBetweenPassesAndRestarts) {
    Worker w;
    w.SetIdleWait(20);
    ASSERT_EQ(w.Start(), 0);
    EXPECT_EQ(w.Start(), -1);
    std::this_thread::sleep_for(200ms);
    w.Stop();
    int iPasses = w.m_iPasses.load();
    EXPECT_GE(iPasses, 2);
    EXPECT_LE(iPasses, 30) << "an idle worker must not spin";
    EXPECT_FALSE(w.IsRunning()) << "joined: no pass can follow";
    EXPECT_EQ(w.m_iPasses.load(), iPasses);
    w.SetIdleWait(10000);
    ASSERT_EQ(w.Start(), 0);
    while (w.m_iPasses.load() == iPasses) std::this_thread::yield();
    w.Wake();  // ends the long wait early
    EXPECT_TRUE(kelvotest::WaitUntil([&] { return w.m_iPasses.load() >= iPasses + 2; }, 500));
    auto t0 = std::chrono::steady_clock::now();
    w.Stop();  // interrupts the 10 s wait
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
}

}  // namespace
