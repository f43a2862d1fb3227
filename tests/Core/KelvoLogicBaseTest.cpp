// The module base's parameters: the latest value of a key, pointers that stay valid, and one stored copy
// per distinct value of a key however often it is set. Its road: the poster, parking on a sub-interface,
// answering at once, the dispatch by stage, and the bus-thread rule at the dispatch entry.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "EventRecorder.h"
#include "InternalEvents.h"
#include "KelvoLogicImpl.h"
#include "TestModule.h"
#include "tarsdk/SimSdk.h"

namespace {

using namespace KelvoLogic;
using kelvotest::EventRecorder;
using kelvotest::SeenEvent;
using kelvotest::TestModule;

// A module that leaves the bus entry to the base: the scheme-tour code is a request answered at once
// with the result it carries, the start-shout code one parked on the device sub-interface (present or
// not), and a notification goes to the observers.
class RoadModule : public KelvoLogicBase<IKelvoLogic> {
public:
    static constexpr int kLocalCode = EventCode::InternalNotifySchemeTour;
    static constexpr int kDeviceCode = EventCode::InternalNotifyStartShout;

    RoadModule(KelvoLogicImpl* pOwner, const Tarsdk::ITARSDKEntity* pEntity, bool bWithDevice)
        : KelvoLogicBase(pOwner, pEntity, "") {
        if (bWithDevice && pEntity != nullptr) {
            m_pDevice =
                static_cast<Tarsdk::DeviceSubModule*>(pEntity->GetSubModule(Tarsdk::SDK_MODULE_DEVICE));
        }
    }
    int Init() override {
        if (m_pDevice != nullptr) m_pDevice->RegisterCallback(&SdkCallback<RoadModule>, this);
        return 0;
    }
    int UnInit() override {
        if (m_pDevice != nullptr) m_pDevice->UnregisterCallback(&SdkCallback<RoadModule>, this);
        return 0;
    }

    int Local(int32_t iScheme) {
        return Post<InternalNotifySchemeTourEvent>(
            kLocalCode, [&](InternalNotifySchemeTourEvent& e) { e.m_iLayoutID = iScheme; });
    }
    int Device() {
        return Post<InternalNotifyStartShoutEvent>(kDeviceCode, [](InternalNotifyStartShoutEvent&) {});
    }
    // A code whose event is of another class is not posted.
    int Mismatched() {
        return Post<InternalNotifyStartShoutEvent>(kLocalCode, [](auto&) {});
    }
    int Notify() { return PostNotifyToSelf(ozl::DRef<KelvoLogicMsg>(new KelvoLogicMsg(kDeviceCode))); }
    size_t Parked() const { return PendingCount(); }

protected:
    bool IsOwnRequest(int iCode) const override { return iCode == kLocalCode || iCode == kDeviceCode; }
    int HandleRequest(const ozl::DRef<KelvoLogicMsg>& msg) override {
        if (msg->m_pEvent->m_iCode == kLocalCode) {
            return AnswerNow(msg, msg->EventAs<InternalNotifySchemeTourEvent>()->m_iLayoutID);
        }
        return ParkOn(msg, m_pDevice, [](Tarsdk::DeviceSubModule* p) { return p->StartSearchDevice(); });
    }
    int HandleNotify(const ozl::DRef<KelvoLogicMsg>& msg) override { return FireNotify(msg->m_pEvent); }
    int OnSdkResponse(const Tarsdk::SdkMsg* pMsg) override {
        ozl::DRef<KelvoLogicMsg> msg = TakePending(pMsg->iRequestID);
        if (!msg) return -1;
        AnswerNow(msg, pMsg->iErrorCode != 0 ? 1 : 0);
        return 0;
    }

private:
    Tarsdk::DeviceSubModule* m_pDevice = nullptr;
};

class ModuleRoad : public ::testing::Test {
protected:
    void SetUp() override { m_impl.Init(&m_sdk, ""); }
    void TearDown() override {
        m_impl.GetBus()->Stop();
        for (auto& module : m_modules) {
            m_impl.GetBus()->DelHandler(module->GetID());
            module->UnInit();
        }
    }
    RoadModule* Add(bool bWithDevice) {
        ozl::DRef<RoadModule> module(new RoadModule(&m_impl, &m_sdk, bWithDevice));
        m_impl.GetBus()->AddHandler(module);
        module->Init();
        module->AddObserver(&m_rec);
        m_modules.push_back(module);
        return module.Get();
    }
    static std::function<bool(const SeenEvent&)> Seq(int iSeq) {
        return [iSeq](const SeenEvent& e) { return e.uSequence == static_cast<uint32_t>(iSeq); };
    }

    Tarsdk::SimSdk m_sdk;
    KelvoLogicImpl m_impl;
    std::vector<ozl::DRef<RoadModule>> m_modules;
    EventRecorder m_rec;
};

TEST_F(ModuleRoad, PostAnswerNowParkOnAndNotifyGoThroughTheBaseEntry) {
    RoadModule* pWith = Add(true);
    RoadModule* pWithout = Add(false);
    EXPECT_EQ(pWith->Mismatched(), -1);
    const int iLocal = pWith->Local(7);
    const int iParked = pWith->Device();
    const int iRefused = pWithout->Device();
    ASSERT_GE(iLocal, 0);
    ASSERT_GE(iParked, 0);
    ASSERT_GE(iRefused, 0);
    ASSERT_EQ(pWith->Notify(), 0);
    ASSERT_TRUE(m_rec.WaitFor(1, Seq(iLocal)));
    ASSERT_TRUE(m_rec.WaitFor(1, Seq(iParked)));
    ASSERT_TRUE(m_rec.WaitFor(1, Seq(iRefused)));
    ASSERT_TRUE(m_rec.WaitFor(1, [](const SeenEvent& e) { return e.iStage == EVENT_STAGE_NOTIFY; }));
    struct Case {
        int iSeq;
        int iResult;
    };
    // Cases: answered at once with its own result, answered by the SDK, refused for want of the
    // sub-interface as an SDK refusal is.
    for (const Case& c : {Case{iLocal, 7}, Case{iParked, 0}, Case{iRefused, 1}}) {
        bool bSeen = false;
        for (const SeenEvent& e : m_rec.Events()) {
            if (e.iStage != EVENT_STAGE_RESPONSE || e.uSequence != static_cast<uint32_t>(c.iSeq)) continue;
            EXPECT_FALSE(bSeen) << "answered once: " << c.iSeq;
            bSeen = true;
            EXPECT_EQ(e.iResult, c.iResult) << c.iSeq;
        }
        EXPECT_TRUE(bSeen) << c.iSeq;
    }
    EXPECT_EQ(pWith->Parked(), 0u);
    EXPECT_EQ(pWithout->Parked(), 0u);
}

#ifdef KELVO_THREAD_CHECKS
using ModuleRoadDeathTest = ModuleRoad;

TEST_F(ModuleRoadDeathTest, DispatchOffTheBusThreadIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RoadModule* pModule = Add(false);
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(RoadModule::kLocalCode));
    msg->m_pEvent->m_iStage = EVENT_STAGE_REQUEST;
    EXPECT_DEATH(pModule->HandleMsg(msg), "HandleMsg called off the bus thread");
}
#endif

TEST(KelvoLogicBase, ParameterSetInALoopKeepsOneCopyPerDistinctValue) {
    KelvoLogicImpl impl;
    ozl::DRef<TestModule> module(new TestModule(&impl, nullptr, ""));
    const char* pszKey = "SnapshotDir";
    module->SetParam(pszKey, "a");
    const char* pszA = module->GetParam(pszKey);
    module->SetParam(pszKey, "b");
    const char* pszB = module->GetParam(pszKey);
    // Cases: the same value again, values that alternate, a huge one, an empty one.
    const std::string strHuge(1 << 16, 'x');
    std::set<const char*> seen;
    for (int i = 0; i < 100000; ++i) {
        module->SetParam(pszKey, i % 2 == 0 ? "a" : "b");
        seen.insert(module->GetParam(pszKey));
        module->SetParam(pszKey, strHuge.c_str());
        seen.insert(module->GetParam(pszKey));
        module->SetParam(pszKey, "");
        seen.insert(module->GetParam(pszKey));
    }
    EXPECT_EQ(seen.size(), 4u) << "each distinct value is stored once and reused";
    EXPECT_TRUE(seen.count(pszA) == 1 && seen.count(pszB) == 1);
    // Pointers handed out earlier still read their own value.
    EXPECT_STREQ(pszA, "a");
    EXPECT_STREQ(pszB, "b");
    EXPECT_STREQ(module->GetParam(pszKey), "");
    // Keys are apart: the same value under another key is that key's own copy.
    module->SetParam("Other", "a");
    EXPECT_STREQ(module->GetParam("Other"), "a");
    EXPECT_STREQ(module->GetParam(pszKey), "");
    const char* pszAbsent = "Absent";
    EXPECT_EQ(module->GetParam(pszAbsent), pszAbsent);
}

}  // namespace
