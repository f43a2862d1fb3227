/*
 * Puts the simulated SDK under concurrent use and checks the guarantees its callers build on:
 * unique request ids, one answer to each request, call-backs off the calling threads, and no
 * call-back once UnregisterCallback has returned. Each test registers its targets, makes requests
 * or pushes, waits with WaitAllDelivered and then compares counts. Threads started by a test are
 * joined before that wait, so nothing new can be queued while it counts. Targets live on the
 * test's stack and must be unregistered before they go.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "SdkRecorder.h"
#include "tarsdk/SimSdk.h"

using namespace Tarsdk;
using tarsdktest::Received;
using tarsdktest::SdkRecorder;

namespace {

DeviceSubModule& DeviceOf(SimSdk& sim) {
    return *static_cast<DeviceSubModule*>(sim.GetSubModule(SDK_MODULE_DEVICE));
}
ConfigSubModule& ConfigOf(SimSdk& sim) {
    return *static_cast<ConfigSubModule*>(sim.GetSubModule(SDK_MODULE_CONFIG));
}

TEST(SimSdkConcurrencyTest, RequestIdsAreUniqueAcrossSubInterfacesAndAnsweredOnSdkThreadsOnly) {
    SimSdk sim;
    SdkRecorder recorder;
    recorder.RegisterOn(sim, {SDK_MODULE_DEVICE, SDK_MODULE_CONFIG});
    constexpr int kThreads = 8;
    constexpr int kCallsPerThread = 150;
    // Sized in advance so that each thread writes only to its own slot; the outer vectors never
    // grow, and no lock is needed.
    std::vector<std::vector<int>> vecIds(kThreads);
    std::vector<std::thread::id> vecCallers(kThreads);
    std::vector<std::thread> vecThreads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop variable moves on while the thread runs.
        vecThreads.emplace_back([&, t] {
            vecCallers[t] = std::this_thread::get_id();
            for (int i = 0; i < kCallsPerThread; ++i) {
                // Takes turns between two sub-interfaces, 50 calls of each kind per thread, so ids
                // handed out separately by each of them would collide.
                switch (i % 3) {
                    case 0:
                        vecIds[t].push_back(DeviceOf(sim).LogoutDevice("10.1.1.1", i));
                        break;
                    case 1:
                        vecIds[t].push_back(ConfigOf(sim).SetDeviceTime(t * 1000 + i, i));
                        break;
                    default:
                        vecIds[t].push_back(DeviceOf(sim).StartSearchDevice());
                        break;
                }
            }
        });
    }
    for (std::thread& thread : vecThreads) thread.join();
    ASSERT_TRUE(sim.WaitAllDelivered());

    std::set<int> setIds;
    for (const std::vector<int>& vec : vecIds) {
        for (int iId : vec) {
            EXPECT_GT(iId, 0);
            EXPECT_TRUE(setIds.insert(iId).second) << "request id " << iId << " returned twice";
        }
    }
    // 8 threads with 150 calls each give 1200 distinct ids; a repeated or refused one would make
    // the set smaller.
    EXPECT_EQ(setIds.size(), static_cast<size_t>(kThreads * kCallsPerThread));

    std::map<int, int> mapAnswers;
    for (const Received& stEntry : recorder.All()) {
        // No message may arrive on a thread that made requests, nor on the test's own thread,
        // checked on the next line.
        EXPECT_EQ(std::count(vecCallers.begin(), vecCallers.end(), stEntry.idThread), 0);
        EXPECT_NE(stEntry.idThread, std::this_thread::get_id());
        // Notifications are left out, so the count for an id is the number of its answers.
        if (stEntry.pMsg->iKind == SDK_MSG_RESPONSE) ++mapAnswers[stEntry.pMsg->iRequestID];
    }
    EXPECT_EQ(mapAnswers.size(), setIds.size());
    for (const auto& entry : mapAnswers) EXPECT_EQ(entry.second, 1) << "request " << entry.first;
    recorder.UnregisterFrom(sim, {SDK_MODULE_DEVICE, SDK_MODULE_CONFIG});
}

// A call-back that is slow enough for Unregister to meet it running.
struct SlowTarget {
    // iInside is the number of calls running now and iCalls the number ever started. The sleep
    // widens the time in which Unregister can meet a running call.
    static int Callback(int, const SdkMsg*, void* pUser) {
        SlowTarget* pSelf = static_cast<SlowTarget*>(pUser);
        pSelf->iInside.fetch_add(1);
        pSelf->iCalls.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        pSelf->iInside.fetch_sub(1);
        return 0;
    }
    std::atomic<int> iInside{0};
    std::atomic<int> iCalls{0};
};

TEST(SimSdkConcurrencyTest, NoCallbackRunsOrStartsAfterUnregisterReturns) {
    SimSdk sim;
    ISubModule* pModule = sim.GetSubModule(SDK_MODULE_DEVICE);
    for (int iRound = 0; iRound < 5; ++iRound) {
        // Lives for one round only, so a call-back arriving after Unregister would touch a
        // destroyed object.
        SlowTarget target;
        pModule->RegisterCallback(&SlowTarget::Callback, &target);
        std::atomic<bool> bStop{false};
        std::thread pusher([&] {
            for (int i = 0; !bStop.load(); ++i) {
                // Pushes come about every 50 microseconds while a call takes at least 200, so a
                // backlog builds up and Unregister meets queued messages as well as a running
                // call.
                sim.PushChannelStatus(1, SDK_MSG_STATE_A_ON, i);
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
        while (target.iCalls.load() < 10) std::this_thread::yield();
        ASSERT_EQ(pModule->UnregisterCallback(&SlowTarget::Callback, &target), 0);
        // Zero shows that Unregister waited for the running call to finish and did not merely
        // remove the entry.
        EXPECT_EQ(target.iInside.load(), 0);
        // The pusher is still going at this point, so the count would rise by the end of the round
        // if the target were still being called.
        const int iCallsAtReturn = target.iCalls.load();
        bStop.store(true);
        pusher.join();
        // Allows a long time because the pushes may have left a large queue.
        ASSERT_TRUE(sim.WaitAllDelivered(std::chrono::seconds(60)));
        EXPECT_EQ(target.iCalls.load(), iCallsAtReturn);
    }
}

struct SelfRemovingTarget {
    static int Callback(int, const SdkMsg*, void* pUser) {
        SelfRemovingTarget* pSelf = static_cast<SelfRemovingTarget*>(pUser);
        pSelf->iCalls.fetch_add(1);
        // No SDK lock is held here: calling back into the SDK, even to unregister, must not block.
        ConfigOf(*pSelf->pSim).SetDeviceTime(5, 5);
        // Unregistering here cannot wait for the running call to end, as it does from another
        // thread, because that call is this one and would wait for itself.
        pSelf->pSim->GetSubModule(SDK_MODULE_DEVICE)->UnregisterCallback(&Callback, pUser);
        return 0;
    }
    SimSdk* pSim = nullptr;
    std::atomic<int> iCalls{0};
};

TEST(SimSdkConcurrencyTest, CallbackMayCallIntoTheSdkAndUnregisterItself) {
    SimSdk sim;
    SelfRemovingTarget target;
    target.pSim = &sim;
    SdkRecorder recorder;
    recorder.RegisterOn(sim, {SDK_MODULE_CONFIG});
    sim.GetSubModule(SDK_MODULE_DEVICE)->RegisterCallback(&SelfRemovingTarget::Callback, &target);
    for (int i = 0; i < 5; ++i) sim.PushChannelStatus(1, SDK_MSG_STATE_A_OFF, i);
    ASSERT_TRUE(sim.WaitAllDelivered());
    // Five messages are pushed, but the target removes itself during the first, so the other four
    // must not reach it.
    EXPECT_EQ(target.iCalls.load(), 1);
    EXPECT_EQ(recorder.OfType(SDK_MSG_TIME_SET).size(), 1u);  // the request made inside was answered too
    recorder.UnregisterFrom(sim, {SDK_MODULE_CONFIG});
}

TEST(SimSdkConcurrencyTest, EveryPairGetsEachPushOnce) {
    SimSdk sim;
    SdkRecorder first, second, third;
    ISubModule* pDevice = sim.GetSubModule(SDK_MODULE_DEVICE);
    // The same call-back with two users, another call-back with a user already seen, a pair registered
    // twice, and a pair also registered on other sub-interfaces.
    pDevice->RegisterCallback(&SdkRecorder::Callback, &first);
    pDevice->RegisterCallback(&SdkRecorder::Callback, &first);
    pDevice->RegisterCallback(&SdkRecorder::Callback, &second);
    // The pushes go out on the device sub-interface, so these registrations must add no copies.
    first.RegisterOn(sim, {SDK_MODULE_CONFIG, SDK_MODULE_ALARM, SDK_MODULE_TVWALL});
    struct Other {
        // Forwards to the recorder but has an address of its own, so with the same user it forms a
        // different pair.
        static int Callback(int iSubModule, const SdkMsg* pMsg, void* pUser) {
            return SdkRecorder::Callback(iSubModule, pMsg, pUser);
        }
    };
    pDevice->RegisterCallback(&Other::Callback, &first);
    pDevice->RegisterCallback(&Other::Callback, &third);

    constexpr int kThreads = 4;
    constexpr int kPushes = 100;
    std::vector<std::thread> vecThreads;
    for (int t = 0; t < kThreads; ++t) {
        vecThreads.emplace_back([&, t] {
            // Gives each push its own channel number from 0 to 399; thread 2 at step 5 sends 205.
            // A lost or doubled push can then be named.
            for (int i = 0; i < kPushes; ++i) sim.PushChannelStatus(t, SDK_MSG_STATE_B_OFF, t * kPushes + i);
        });
    }
    for (std::thread& thread : vecThreads) thread.join();
    ASSERT_TRUE(sim.WaitAllDelivered());

    auto Channels = [](const SdkRecorder& recorder) {
        // A multiset keeps repeats, so both a missing and a doubled channel make the comparison
        // fail, whatever order the threads ran in.
        std::multiset<int> setChannels;
        for (const Received& stEntry : recorder.All()) {
            EXPECT_EQ(stEntry.iSubModule, SDK_MODULE_DEVICE);
            setChannels.insert(stEntry.As<SdkChannelStatusMsg>().iChannel);
        }
        return setChannels;
    };
    std::multiset<int> setExpected;
    for (int i = 0; i < kThreads * kPushes; ++i) setExpected.insert(i);
    std::multiset<int> setTwice = setExpected;
    setTwice.insert(setExpected.begin(), setExpected.end());
    EXPECT_EQ(Channels(first), setTwice);  // two distinct pairs: (Callback, first) and (Other, first)
    EXPECT_EQ(Channels(second), setExpected);
    EXPECT_EQ(Channels(third), setExpected);

    // The recorders are declared after sim and so destroyed before it; each distinct pair is
    // removed while both still exist.
    pDevice->UnregisterCallback(&SdkRecorder::Callback, &first);
    pDevice->UnregisterCallback(&SdkRecorder::Callback, &second);
    pDevice->UnregisterCallback(&Other::Callback, &first);
    pDevice->UnregisterCallback(&Other::Callback, &third);
    first.UnregisterFrom(sim, {SDK_MODULE_CONFIG, SDK_MODULE_ALARM, SDK_MODULE_TVWALL});
}

}  // namespace
