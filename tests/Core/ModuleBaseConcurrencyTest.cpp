// The module base: observers, parameters, and the request road through the bus and the simulated SDK
// (local answers, device answers, errors, duplicates, refusals, requests never answered).
#include <gtest/gtest.h>

#include <thread>

#include "EventRecorder.h"
#include "KelvoLogicImpl.h"
#include "TestModule.h"
#include "tarsdk/SimSdk.h"

namespace {

using namespace KelvoLogic;
using kelvotest::EventRecorder;
using kelvotest::SeenEvent;
using kelvotest::TestModule;

// Each test gets its own simulated SDK, core and module. The module is built by hand and put on
// the bus instead of being requested from the core's table, so a test can also take it off and
// destroy it. Requests go out from the test thread, and their outcome is read back from m_rec, the
// observer registered in SetUp.
class ModuleBaseConcurrency : public ::testing::Test {
protected:
    void SetUp() override {
        m_impl.Init(&m_sdk, "");
        m_module = ozl::DRef<TestModule>(new TestModule(&m_impl, &m_sdk, ""));
        // The module must be on the bus before a test posts anything: a request from a module
        // without a handler id gives -1.
        m_impl.GetBus()->AddHandler(m_module);
        m_module->Init();
        m_module->AddObserver(&m_rec);
    }
    void TearDown() override {
        // The bus stops first, so no message is being handled while the module is taken off and
        // shut down.
        m_impl.GetBus()->Stop();
        // The reference is already empty when a test has destroyed the module itself, as the
        // unanswered-request test does.
        if (m_module) {
            m_impl.GetBus()->DelHandler(m_module->GetID());
            m_module->UnInit();
        }
        m_module.Reset();
    }
    // Matches the events of one request. A request returns its sequence number as an int and the
    // event carries it unsigned, hence the cast; the number is captured by value, so the predicate
    // does not depend on the caller's variable.
    static std::function<bool(const SeenEvent&)> Seq(int iSeq) {
        return [iSeq](const SeenEvent& e) { return e.uSequence == static_cast<uint32_t>(iSeq); };
    }

    Tarsdk::SimSdk m_sdk;
    KelvoLogicImpl m_impl;
    ozl::DRef<TestModule> m_module;
    EventRecorder m_rec;
};

TEST_F(ModuleBaseConcurrency, LocalAndDeviceRequestsComeBackAsResponsesWithTheirSequence) {
    int iLocal = m_module->LocalRequest();
    int iDevice = m_module->DeviceRequest();
    ASSERT_GE(iLocal, 0);
    ASSERT_GE(iDevice, 0);
    EXPECT_NE(iLocal, iDevice);
    ASSERT_TRUE(m_rec.WaitFor(1, Seq(iLocal)));
    ASSERT_TRUE(m_rec.WaitFor(1, Seq(iDevice)));
    for (const SeenEvent& e : m_rec.Events()) {
        EXPECT_EQ(e.iStage, EVENT_STAGE_RESPONSE);
        EXPECT_EQ(e.iResult, 0);
    }
    // Read straight after the responses were seen, so a request has to leave the parked table
    // before its response reaches the observers.
    EXPECT_EQ(m_module->Parked(), 0u);
}

// The module reports its own result, not the SDK's code: error 9 comes out as 1, and so does a
// call the SDK refuses outright. A duplicated answer still gives a single response with result 0.
TEST_F(ModuleBaseConcurrency, SdkErrorDuplicateAndRefusal) {
    struct Case {
        const char* pszName;
        Tarsdk::SimScript script;
        int iResult;
    };
    Tarsdk::SimScript error, duplicate, refuse;
    error.iErrorCode = 9;
    duplicate.bDuplicate = true;
    refuse.bRefuse = true;
    const Case cases[] = {{"error", error, 1}, {"duplicate", duplicate, 0}, {"refused", refuse, 1}};
    for (const Case& c : cases) {
        // Drops the previous case's script, so each case runs under its own alone.
        m_sdk.ClearScripts();
        m_sdk.Script("StartSearchDevice", Tarsdk::SimSdk::kAnyDevice, c.script);
        int iSeq = m_module->DeviceRequest();
        ASSERT_TRUE(m_rec.WaitFor(1, Seq(iSeq))) << c.pszName;
        // The first response proves nothing about a second SDK answer still on its way. Waiting
        // here, and then for the marker, makes the count below final.
        ASSERT_TRUE(m_sdk.WaitAllDelivered());
        // The marker: a local answer queued on the bus after every SDK answer delivered.
        const int iMarker = m_module->LocalRequest();
        ASSERT_TRUE(m_rec.WaitFor(1, Seq(iMarker))) << c.pszName;
        EXPECT_EQ(m_rec.Count(Seq(iSeq)), 1u) << c.pszName << ": one request, one response";
        for (const SeenEvent& e : m_rec.Events()) {
            if (e.uSequence == static_cast<uint32_t>(iSeq)) {
                EXPECT_EQ(e.iResult, c.iResult) << c.pszName;
            }
        }
        EXPECT_EQ(m_module->Parked(), 0u) << c.pszName;
    }
}

TEST_F(ModuleBaseConcurrency, UnansweredRequestStaysParkedAndIsReleasedWithTheModule) {
    Tarsdk::SimScript silent;
    silent.bNoAnswer = true;
    m_sdk.Script("StartSearchDevice", Tarsdk::SimSdk::kAnyDevice, silent);
    int iSeq = m_module->DeviceRequest();
    ASSERT_GE(iSeq, 0);
    int iLocal = m_module->LocalRequest();  // the bus handled the device request before this one
    ASSERT_TRUE(m_rec.WaitFor(1, Seq(iLocal)));
    ASSERT_TRUE(m_sdk.WaitAllDelivered());
    EXPECT_EQ(m_module->Parked(), 1u);
    EXPECT_EQ(m_rec.Count(Seq(iSeq)), 0u);
    // Destroyed with the request parked: the message is freed (ASan would report it) and no response
    // is sent.
    m_impl.GetBus()->DelHandler(m_module->GetID());
    m_module->UnInit();
    // Drops the fixture's reference, leaving m_module empty for TearDown.
    m_module.Reset();
    EXPECT_EQ(m_rec.Count(Seq(iSeq)), 0u);
}

TEST_F(ModuleBaseConcurrency, RequestsOffTheBusGiveMinusOneAndPostNothing) {
    ozl::DRef<TestModule> loose(new TestModule(&m_impl, &m_sdk, ""));
    EXPECT_EQ(loose->LocalRequest(), -1) << "not on a bus";
    ozl::DRef<TestModule> orphan(new TestModule(nullptr, &m_sdk, ""));
    EXPECT_EQ(orphan->LocalRequest(), -1) << "no owner";
    int iBefore = m_impl.NextSeq();
    EXPECT_EQ(loose->LocalRequest(), -1);
    // NextSeq itself takes a number. If iBefore is 5, this call gives 6; had the failed request
    // drawn a number, it would give 7.
    EXPECT_EQ(m_impl.NextSeq(), iBefore + 1) << "no sequence number used up";
}

TEST_F(ModuleBaseConcurrency, ObserversAddedTwiceRemovedAndChangedFromInsideACallBack) {
    EventRecorder second;
    EXPECT_EQ(m_module->AddObserver(nullptr), -1);
    EXPECT_EQ(m_module->DelObserver(nullptr), -1);
    EXPECT_EQ(m_module->AddObserver(&second), 0);
    EXPECT_EQ(m_module->AddObserver(&second), 0);
    EventRecorder never;
    // Removing an observer that was never added counts as success; only a null one is an error.
    EXPECT_EQ(m_module->DelObserver(&never), 0);
    // The first observer removes the second and adds a third from inside its call-back.
    EventRecorder third;
    // DelObserver waits for a call-back in flight when another thread calls it, so a call from
    // inside the call-back must not wait for itself, or this test would hang.
    m_rec.m_onEvent = [&](KelvoLogicEvent*) {
        m_module->DelObserver(&second);
        m_module->AddObserver(&third);
    };
    int iSeq = m_module->LocalRequest();
    ASSERT_TRUE(m_rec.WaitFor(1, Seq(iSeq)));
    m_rec.m_onEvent = nullptr;
    int iSeq2 = m_module->LocalRequest();
    ASSERT_TRUE(m_rec.WaitFor(1, Seq(iSeq2)));
    // Only the second request is checked for the third observer, since it joined while the first
    // event was being handed out.
    ASSERT_TRUE(third.WaitFor(1, Seq(iSeq2)));
    // Whether the walk in flight still reached the removed observer depends on set order; afterwards
    // it is gone, and it never saw an event twice.
    EXPECT_EQ(second.Count(Seq(iSeq2)), 0u);
    EXPECT_LE(second.Count(Seq(iSeq)), 1u);
    KelvoLogicEvent bare(1172);
    ozl::DRef<TestModule> empty(new TestModule(&m_impl, &m_sdk, ""));
    // With no observers the call still succeeds, and it marks the event as a notification.
    EXPECT_EQ(empty->FireNotify(&bare), 0);
    EXPECT_EQ(bare.m_iStage, EVENT_STAGE_NOTIFY);
    EXPECT_EQ(empty->FireResponse(nullptr), -1);
    // The third observer is a local that ends before TearDown, so the module must not keep its
    // pointer.
    m_module->DelObserver(&third);
}

// The call-back sleeps between its two flags. A DelObserver that returned without waiting would
// come back during the sleep and find bFinished still false.
TEST_F(ModuleBaseConcurrency, DelObserverWaitsForTheCallBackInFlight) {
    std::atomic<bool> bInside{false}, bFinished{false};
    m_rec.m_onEvent = [&](KelvoLogicEvent*) {
        bInside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        bFinished = true;
    };
    m_module->LocalRequest();
    while (!bInside) std::this_thread::yield();
    m_module->DelObserver(&m_rec);
    EXPECT_TRUE(bFinished.load());
}

TEST_F(ModuleBaseConcurrency, ParametersFromSeveralThreadsKeepReturnedValuesValid) {
    const char* pszKey = "DefaultGroup";
    EXPECT_EQ(m_module->GetParam(pszKey), pszKey) << "an absent key gives the key pointer itself";
    m_module->SetParam(pszKey, "first");
    const char* pszFirst = m_module->GetParam(pszKey);
    m_module->SetParam(pszKey, "second");
    EXPECT_STREQ(m_module->GetParam(pszKey), "second");
    EXPECT_STREQ(pszFirst, "first") << "an earlier value stays readable";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                // Seven keys shared by all four threads, with values that differ per thread:
                // thread 2 at i = 8 writes "2008" under "k1". Another thread may overwrite it
                // before the read, so only a non-null pointer is expected.
                std::string strKey = "k" + std::to_string(i % 7);
                m_module->SetParam(strKey.c_str(), std::to_string(t * 1000 + i).c_str());
                const char* p = m_module->GetParam(strKey.c_str());
                EXPECT_NE(p, nullptr);
            }
        });
    }
    for (auto& t : threads) t.join();
}

TEST_F(ModuleBaseConcurrency, ManyProducersEachGetTheirResponses) {
    // Sized before the threads start, and each thread appends only to its own vector, so no lock
    // is needed.
    std::vector<std::vector<int>> seqs(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                seqs[t].push_back(i % 2 ? m_module->LocalRequest() : m_module->DeviceRequest());
            }
        });
    }
    for (auto& t : threads) t.join();
    // 4 threads times 200 requests, half local and half device, with one response each.
    ASSERT_TRUE(m_rec.WaitFor(800));
    std::set<uint32_t> seen;
    for (const SeenEvent& e : m_rec.Events()) seen.insert(e.uSequence);
    for (auto& v : seqs) {
        // A request that failed with -1 would be looked up as 4294967295 and so show up here as a
        // missing response.
        for (int s : v) EXPECT_EQ(seen.count(static_cast<uint32_t>(s)), 1u);
    }
}

}  // namespace
