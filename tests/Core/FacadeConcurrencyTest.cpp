// The facade and the module table: module creation by type, handler ids, shut-down, re-initialisation,
// and the modules' filtering of notifications. Each test runs in its own process (CTest), so the
// process-wide singleton may be taken down by one of them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "EventRecorder.h"
#include "IVideoTalk.h"
#include "InternalEvents.h"
#include "KelvoLogic.h"
#include "KelvoLogicBase.h"
#include "KelvoLogicImpl.h"
#include "KelvoLogicMsg.h"
#include "LibraryModules.h"
#include "TempDir.h"
#include "tarsdk/SimSdk.h"

namespace {

using namespace KelvoLogic;

// A module whose Init takes a while and, from inside, asks the table for its own type.
class SlowStartModule : public KelvoLogicBase<IKelvoLogic> {
public:
    using KelvoLogicBase::KelvoLogicBase;
    static std::atomic<int> s_iMade;
    static std::atomic<bool> s_bAskedItself;
    static std::atomic<IKelvoLogic*> s_pSelfAnswer;
    const char* GetName() const override { return "SlowStartModule"; }
    int Init() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        s_pSelfAnswer = m_pOwner->GetLogicMdl(LOGIC_MDL_MONITOR);
        s_bAskedItself = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_bStarted = true;
        return 0;
    }
    int UnInit() override { return 0; }
    std::atomic<bool> m_bStarted{false};
};
std::atomic<int> SlowStartModule::s_iMade{0};
std::atomic<bool> SlowStartModule::s_bAskedItself{false};
std::atomic<IKelvoLogic*> SlowStartModule::s_pSelfAnswer{nullptr};

void MakeSlowStart(KelvoLogicImpl* pOwner, const Tarsdk::ITARSDKEntity* pEntity, const char* pszDir,
                   ozl::DRef<ozl::DMsgHandler>& refHandler, IKelvoLogic*& pModule) {
    ++SlowStartModule::s_iMade;
    MakeModule<SlowStartModule>(pOwner, pEntity, pszDir, refHandler, pModule);
}

TEST(FacadeConcurrency, AModuleIsHandedOutOnlyAfterItsInitEnded) {
    ModuleCatalog catalog;
    catalog.aMakers[LOGIC_MDL_MONITOR] = &MakeSlowStart;
    KelvoLogicImpl impl{catalog};
    impl.Init(nullptr, "");
    constexpr int kThreads = 16;
    std::atomic<bool> bGo{false};
    std::vector<IKelvoLogic*> seen(kThreads, nullptr);
    std::vector<int> startedWhenSeen(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            while (!bGo) std::this_thread::yield();
            // Keep asking while the first caller's Init runs: any answer must be a started module.
            for (;;) {
                IKelvoLogic* p = impl.GetLogicMdl(LOGIC_MDL_MONITOR);
                if (p != nullptr) {
                    seen[i] = p;
                    startedWhenSeen[i] = static_cast<SlowStartModule*>(p)->m_bStarted ? 1 : 0;
                    return;
                }
            }
        });
    }
    bGo = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(SlowStartModule::s_iMade.load(), 1);
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(seen[i], seen[0]) << i;
        EXPECT_EQ(startedWhenSeen[i], 1) << "thread " << i << " got the module before its Init ended";
    }
    // Asked from inside its own Init, the table gives no module rather than a second one.
    EXPECT_TRUE(SlowStartModule::s_bAskedItself.load());
    EXPECT_EQ(SlowStartModule::s_pSelfAnswer.load(), nullptr);
    impl.UnInit();
}

TEST(FacadeConcurrency, ModulesByTypeAreMadeOnceAndHandlerIdsFollowTheirLife) {
    kelvotest::TempDir dir(true);
    Tarsdk::SimSdk sdk;
    KelvoLogicImpl impl{::KelvoLogic::LibraryModules()};
    for (int iType : {0, 7, -1, 100}) EXPECT_EQ(impl.GetLogicMdl(iType), nullptr) << iType;
    EXPECT_EQ(impl.GetHandlerID(2), ozl::NO_HANDLER_ID);
    impl.Init(&sdk, dir.Path().c_str());
    IKelvoLogic* pMonitor = impl.GetLogicMdl(2);
    ASSERT_NE(pMonitor, nullptr);
    EXPECT_EQ(impl.GetLogicMdl(2), pMonitor);
    uint32_t uMonitorID = impl.GetHandlerID(2);
    EXPECT_NE(uMonitorID, ozl::NO_HANDLER_ID);
    std::set<uint32_t> ids{uMonitorID};
    for (int iType : {1, 3, 4, 5, 6}) {
        ASSERT_NE(impl.GetLogicMdl(iType), nullptr);
        ids.insert(impl.GetHandlerID(iType));
    }
    EXPECT_EQ(ids.size(), 6u);
    impl.UnInit();
    for (int iType = 1; iType <= 6; ++iType) EXPECT_EQ(impl.GetHandlerID(iType), ozl::NO_HANDLER_ID);
    // After UnInit the table starts afresh: a new module with a new handler id.
    impl.Init(&sdk, dir.Path().c_str());
    ASSERT_NE(impl.GetLogicMdl(2), nullptr);
    EXPECT_NE(impl.GetHandlerID(2), uMonitorID);
    impl.UnInit();
}

TEST(FacadeConcurrency, ConcurrentFirstRequestsMakeOneModule) {
    KelvoLogicImpl impl{::KelvoLogic::LibraryModules()};
    impl.Init(nullptr, "");
    std::vector<IKelvoLogic*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = impl.GetLogicMdl(4); });
    for (auto& t : threads) t.join();
    for (IKelvoLogic* p : seen) EXPECT_EQ(p, seen[0]);
    impl.UnInit();
}

TEST(FacadeConcurrency, ModulesPassOnlyTheirOwnNotifications) {
    KelvoLogicImpl impl{::KelvoLogic::LibraryModules()};
    impl.Init(nullptr, "");
    IKelvoLogic* pTalk = impl.GetLogicMdl(LOGIC_MDL_VIDEO_TALK);
    IKelvoLogic* pWall = impl.GetLogicMdl(LOGIC_MDL_VIDEO_WALL);
    kelvotest::EventRecorder talk, wall;
    pTalk->AddObserver(&talk);
    pWall->AddObserver(&wall);
    auto post = [&](int iCode, int iType) {
        ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(iCode));
        msg->SetDstID(impl.GetHandlerID(iType));
        msg->m_pEvent->m_iStage = EVENT_STAGE_NOTIFY;
        msg->m_pEvent->m_iResult = 0;
        impl.GetBus()->PushMsg(msg, 0);
    };
    post(1171, LOGIC_MDL_VIDEO_TALK);  // internal: acted on, never shown
    post(1173, LOGIC_MDL_VIDEO_TALK);
    post(1131, LOGIC_MDL_VIDEO_WALL);  // the intercom block is not the wall's
    post(1131, LOGIC_MDL_VIDEO_TALK);
    ASSERT_TRUE(talk.WaitFor(1));
    impl.UnInit();  // the bus has handed out everything queued before the stop... or dropped it
    auto events = talk.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].iCode, 1131);
    EXPECT_EQ(wall.Count(), 0u);
}

TEST(FacadeConcurrency, SequenceNumbersAreUniqueAcrossThreads) {
    KelvoLogicImpl impl{::KelvoLogic::LibraryModules()};
    std::vector<std::vector<int>> got(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5000; ++i) got[t].push_back(impl.NextSeq());
        });
    }
    for (auto& t : threads) t.join();
    std::set<int> all;
    for (auto& v : got) all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), 20000u);
}

TEST(FacadeConcurrency, TheSingletonLivesUntilUnInstance) {
    kelvotest::TempDir dir(true);
    const ::KelvoLogic::KelvoLogic* pFacade = ::KelvoLogic::KelvoLogic::Instance();
    ASSERT_NE(pFacade, nullptr);
    Tarsdk::SimSdk sdk;
    EXPECT_EQ(pFacade->Init(&sdk, dir.Path().c_str()), 0);
    const IKelvoLogic* pTalk = pFacade->GetLogicMdl(LOGIC_MDL_VIDEO_TALK);
    ASSERT_NE(pTalk, nullptr);
    EXPECT_NE(dynamic_cast<const IVideoTalk*>(pTalk), nullptr);
    // UnInstance without UnInit shuts the modules down first.
    EXPECT_EQ(::KelvoLogic::KelvoLogic::UnInstance(), 0);
    EXPECT_EQ(::KelvoLogic::KelvoLogic::Instance(), nullptr);
    EXPECT_EQ(::KelvoLogic::KelvoLogic::UnInstance(), 0);
}

}  // namespace
