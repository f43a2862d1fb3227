// The video-wall events: the factory's class for every code, the defaults each class starts with, and
// copies that carry every field with owned records and lists of their own.
#include <gtest/gtest.h>

#include <memory>

#include "KelvoEventCodes.h"
#include "KelvoLogicMsg.h"
#include "VideoWallEvents.h"

namespace {

using namespace KelvoLogic;

// An owned member of the test: filled so that a shallow copy would show.
template <class T>
T* Filled();
template <>
SingleWall* Filled<SingleWall>() {
    auto* p = new SingleWall;
    p->idDevice = 7;
    p->layout.name = "layout";
    p->layout.screens.resize(2);
    return p;
}
template <>
MultipleWall* Filled<MultipleWall>() {
    auto* p = new MultipleWall;
    p->id = 9;
    p->layouts.resize(3);
    return p;
}
template <>
WindowRect* Filled<WindowRect>() {
    return new WindowRect{1, 2, 3, 4};
}
template <>
WindowSource* Filled<WindowSource>() {
    auto* p = new WindowSource;
    p->enable = true;
    p->address.domain = "10.0.0.1";
    return p;
}
template <>
ReplaySource* Filled<ReplaySource>() {
    auto* p = new ReplaySource;
    p->strText = "replay";
    p->i64Value2 = 5;
    return p;
}
template <class T>
std::vector<T>* FilledList() {
    return new std::vector<T>(3);
}
template <>
std::vector<std::string>* FilledList<std::string>() {
    return new std::vector<std::string>{"A", "B", "A"};
}

template <class T>
size_t SizeOf(const T&) {
    return 1;
}
template <class T>
size_t SizeOf(const std::vector<T>& v) {
    return v.size();
}

// Every payload field of a class: its default, a changed value, and the check that a copy carries it.
struct Row {
    int iCode;
    void (*pfnCheck)();
};

#define EXPECT_OWNED_COPY(a, b, f)                 \
    do {                                           \
        ASSERT_NE((b).f, nullptr);                 \
        EXPECT_NE((b).f, (a).f);                   \
        EXPECT_EQ(SizeOf(*(b).f), SizeOf(*(a).f)); \
    } while (0)

void Check1055() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1055));
    auto* pMade = dynamic_cast<VideoWallLoadAllWallEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1055);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_TRUE(pMade->m_strFilePath.empty());
    auto pA = std::make_unique<VideoWallLoadAllWallEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_strFilePath = "text0";
    VideoWallLoadAllWallEvent b(*pA);
    VideoWallLoadAllWallEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallLoadAllWallEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1055);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_strFilePath, pA->m_strFilePath);
    }
}

void Check1056() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1056));
    auto* pMade = dynamic_cast<VideoWallSaveAllWallEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1056);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_TRUE(pMade->m_strFilePath.empty());
    auto pA = std::make_unique<VideoWallSaveAllWallEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_strFilePath = "text0";
    VideoWallSaveAllWallEvent b(*pA);
    VideoWallSaveAllWallEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallSaveAllWallEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1056);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_strFilePath, pA->m_strFilePath);
    }
}

void Check1057() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1057));
    auto* pMade = dynamic_cast<VideoWallUpdateSingleWallEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1057);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    auto pA = std::make_unique<VideoWallUpdateSingleWallEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    VideoWallUpdateSingleWallEvent b(*pA);
    VideoWallUpdateSingleWallEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallUpdateSingleWallEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1057);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
    }
}

void Check1058() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1058));
    auto* pMade = dynamic_cast<VideoWallQuerySingleWallStatusEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1058);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_pStatusList, nullptr);
    auto pA = std::make_unique<VideoWallQuerySingleWallStatusEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_pStatusList = FilledList<SingleWallStatus>();
    VideoWallQuerySingleWallStatusEvent b(*pA);
    VideoWallQuerySingleWallStatusEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallQuerySingleWallStatusEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1058);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_OWNED_COPY(*pA, *p, m_pStatusList);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pStatusList, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pStatusList), SizeOf(*c.m_pStatusList));
}

void Check1059() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1059));
    auto* pMade = dynamic_cast<VideoWallAddSingleWallEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1059);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_iLayoutID, -1);
    EXPECT_EQ(pMade->m_pSingleWall, nullptr);
    auto pA = std::make_unique<VideoWallAddSingleWallEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_iLayoutID = 101;
    pA->m_pSingleWall = Filled<SingleWall>();
    VideoWallAddSingleWallEvent b(*pA);
    VideoWallAddSingleWallEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallAddSingleWallEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1059);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_iLayoutID, pA->m_iLayoutID);
        EXPECT_OWNED_COPY(*pA, *p, m_pSingleWall);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pSingleWall, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pSingleWall), SizeOf(*c.m_pSingleWall));
}

void Check1060() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1060));
    auto* pMade = dynamic_cast<VideoWallDelSingleWallEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1060);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_iLayoutID, -1);
    auto pA = std::make_unique<VideoWallDelSingleWallEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_iLayoutID = 101;
    VideoWallDelSingleWallEvent b(*pA);
    VideoWallDelSingleWallEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallDelSingleWallEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1060);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_iLayoutID, pA->m_iLayoutID);
    }
}

void Check1061() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1061));
    auto* pMade = dynamic_cast<VideoWallModifySingleWallEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1061);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_pSingleWall, nullptr);
    EXPECT_EQ(pMade->m_bClearScheme, false);
    EXPECT_EQ(pMade->m_bSchemeCleared, true);
    auto pA = std::make_unique<VideoWallModifySingleWallEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_pSingleWall = Filled<SingleWall>();
    pA->m_bClearScheme = !pA->m_bClearScheme;
    pA->m_bSchemeCleared = !pA->m_bSchemeCleared;
    VideoWallModifySingleWallEvent b(*pA);
    VideoWallModifySingleWallEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallModifySingleWallEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1061);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_OWNED_COPY(*pA, *p, m_pSingleWall);
        EXPECT_EQ(p->m_bClearScheme, pA->m_bClearScheme);
        EXPECT_EQ(p->m_bSchemeCleared, pA->m_bSchemeCleared);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pSingleWall, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pSingleWall), SizeOf(*c.m_pSingleWall));
}

void Check1062() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1062));
    auto* pMade = dynamic_cast<VideoWallEnableSingleWallEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1062);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_iLayoutID, -1);
    EXPECT_EQ(pMade->m_bEnable, false);
    auto pA = std::make_unique<VideoWallEnableSingleWallEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_iLayoutID = 101;
    pA->m_bEnable = !pA->m_bEnable;
    VideoWallEnableSingleWallEvent b(*pA);
    VideoWallEnableSingleWallEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallEnableSingleWallEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1062);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_iLayoutID, pA->m_iLayoutID);
        EXPECT_EQ(p->m_bEnable, pA->m_bEnable);
    }
}

void Check1063() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1063));
    auto* pMade = dynamic_cast<VideoWallAddMultipleWallEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1063);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64WallID, -1);
    EXPECT_EQ(pMade->m_pMultipleWall, nullptr);
    auto pA = std::make_unique<VideoWallAddMultipleWallEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64WallID = 1000LL;
    pA->m_pMultipleWall = Filled<MultipleWall>();
    VideoWallAddMultipleWallEvent b(*pA);
    VideoWallAddMultipleWallEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallAddMultipleWallEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1063);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64WallID, pA->m_i64WallID);
        EXPECT_OWNED_COPY(*pA, *p, m_pMultipleWall);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pMultipleWall, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pMultipleWall), SizeOf(*c.m_pMultipleWall));
}

void Check1064() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1064));
    auto* pMade = dynamic_cast<VideoWallDelMultipleWallEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1064);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64WallID, -1);
    auto pA = std::make_unique<VideoWallDelMultipleWallEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64WallID = 1000LL;
    VideoWallDelMultipleWallEvent b(*pA);
    VideoWallDelMultipleWallEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallDelMultipleWallEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1064);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64WallID, pA->m_i64WallID);
    }
}

void Check1065() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1065));
    auto* pMade = dynamic_cast<VideoWallModifyMultipleWallEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1065);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_pMultipleWall, nullptr);
    auto pA = std::make_unique<VideoWallModifyMultipleWallEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_pMultipleWall = Filled<MultipleWall>();
    VideoWallModifyMultipleWallEvent b(*pA);
    VideoWallModifyMultipleWallEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallModifyMultipleWallEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1065);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_OWNED_COPY(*pA, *p, m_pMultipleWall);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pMultipleWall, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pMultipleWall), SizeOf(*c.m_pMultipleWall));
}

void Check1066() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1066));
    auto* pMade = dynamic_cast<VideoWallEnableMultipleWallEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1066);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64WallID, -1);
    EXPECT_EQ(pMade->m_bEnable, false);
    auto pA = std::make_unique<VideoWallEnableMultipleWallEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64WallID = 1000LL;
    pA->m_bEnable = !pA->m_bEnable;
    VideoWallEnableMultipleWallEvent b(*pA);
    VideoWallEnableMultipleWallEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallEnableMultipleWallEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1066);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64WallID, pA->m_i64WallID);
        EXPECT_EQ(p->m_bEnable, pA->m_bEnable);
    }
}

void Check1067() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1067));
    auto* pMade = dynamic_cast<VideoWallClearSceneEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1067);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_iLayoutID, -1);
    auto pA = std::make_unique<VideoWallClearSceneEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_iLayoutID = 101;
    VideoWallClearSceneEvent b(*pA);
    VideoWallClearSceneEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallClearSceneEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1067);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_iLayoutID, pA->m_iLayoutID);
    }
}

void Check1068() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1068));
    auto* pMade = dynamic_cast<VideoWallGetSceneEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1068);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_iLayoutID, -1);
    EXPECT_EQ(pMade->m_pSceneList, nullptr);
    auto pA = std::make_unique<VideoWallGetSceneEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_iLayoutID = 101;
    pA->m_pSceneList = FilledList<SchemeScene>();
    VideoWallGetSceneEvent b(*pA);
    VideoWallGetSceneEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallGetSceneEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1068);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_iLayoutID, pA->m_iLayoutID);
        EXPECT_OWNED_COPY(*pA, *p, m_pSceneList);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pSceneList, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pSceneList), SizeOf(*c.m_pSceneList));
}

void Check1069() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1069));
    auto* pMade = dynamic_cast<VideoWallGetSplitCapEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1069);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_pSplitModes, nullptr);
    auto pA = std::make_unique<VideoWallGetSplitCapEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_pSplitModes = FilledList<int32_t>();
    VideoWallGetSplitCapEvent b(*pA);
    VideoWallGetSplitCapEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallGetSplitCapEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1069);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_OWNED_COPY(*pA, *p, m_pSplitModes);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pSplitModes, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pSplitModes), SizeOf(*c.m_pSplitModes));
}

void Check1070() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1070));
    auto* pMade = dynamic_cast<VideoWallSetSplitModeEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1070);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_iSplitMode, 0);
    auto pA = std::make_unique<VideoWallSetSplitModeEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_iSplitMode = 102;
    VideoWallSetSplitModeEvent b(*pA);
    VideoWallSetSplitModeEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallSetSplitModeEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1070);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_EQ(p->m_iSplitMode, pA->m_iSplitMode);
    }
}

void Check1071() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1071));
    auto* pMade = dynamic_cast<VideoWallOpenWindowsEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1071);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_pWindowParams, nullptr);
    EXPECT_EQ(pMade->m_pWindowRects, nullptr);
    EXPECT_EQ(pMade->m_pWindows, nullptr);
    auto pA = std::make_unique<VideoWallOpenWindowsEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_pWindowParams = FilledList<int32_t>();
    pA->m_pWindowRects = FilledList<WindowRect>();
    pA->m_pWindows = FilledList<SchemeWindow>();
    VideoWallOpenWindowsEvent b(*pA);
    VideoWallOpenWindowsEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallOpenWindowsEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1071);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_OWNED_COPY(*pA, *p, m_pWindowParams);
        EXPECT_OWNED_COPY(*pA, *p, m_pWindowRects);
        EXPECT_OWNED_COPY(*pA, *p, m_pWindows);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pWindowParams, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pWindowParams), SizeOf(*c.m_pWindowParams));
    ASSERT_NE(b.m_pWindowRects, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pWindowRects), SizeOf(*c.m_pWindowRects));
    ASSERT_NE(b.m_pWindows, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pWindows), SizeOf(*c.m_pWindows));
}

void Check1072() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1072));
    auto* pMade = dynamic_cast<VideoWallCloseWindowEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1072);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_iWindow, -1);
    auto pA = std::make_unique<VideoWallCloseWindowEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_iWindow = 102;
    VideoWallCloseWindowEvent b(*pA);
    VideoWallCloseWindowEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallCloseWindowEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1072);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_EQ(p->m_iWindow, pA->m_iWindow);
    }
}

void Check1073() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1073));
    auto* pMade = dynamic_cast<VideoWallMoveWindowEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1073);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_iWindow, -1);
    EXPECT_EQ(pMade->m_pRect, nullptr);
    EXPECT_EQ(pMade->m_pNewRect, nullptr);
    auto pA = std::make_unique<VideoWallMoveWindowEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_iWindow = 102;
    pA->m_pRect = Filled<WindowRect>();
    pA->m_pNewRect = Filled<WindowRect>();
    VideoWallMoveWindowEvent b(*pA);
    VideoWallMoveWindowEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallMoveWindowEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1073);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_EQ(p->m_iWindow, pA->m_iWindow);
        EXPECT_OWNED_COPY(*pA, *p, m_pRect);
        EXPECT_OWNED_COPY(*pA, *p, m_pNewRect);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pRect, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pRect), SizeOf(*c.m_pRect));
    ASSERT_NE(b.m_pNewRect, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pNewRect), SizeOf(*c.m_pNewRect));
}

void Check1074() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1074));
    auto* pMade = dynamic_cast<VideoWallSetWindowTopEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1074);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_iWindow, -1);
    EXPECT_EQ(pMade->m_pOrderList, nullptr);
    auto pA = std::make_unique<VideoWallSetWindowTopEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_iWindow = 102;
    pA->m_pOrderList = FilledList<WindowOrderPair>();
    VideoWallSetWindowTopEvent b(*pA);
    VideoWallSetWindowTopEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallSetWindowTopEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1074);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_EQ(p->m_iWindow, pA->m_iWindow);
        EXPECT_OWNED_COPY(*pA, *p, m_pOrderList);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pOrderList, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pOrderList), SizeOf(*c.m_pOrderList));
}

void Check1075() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1075));
    auto* pMade = dynamic_cast<VideoWallSetWindowBottomEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1075);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_iWindow, -1);
    EXPECT_EQ(pMade->m_pOrderList, nullptr);
    auto pA = std::make_unique<VideoWallSetWindowBottomEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_iWindow = 102;
    pA->m_pOrderList = FilledList<WindowOrderPair>();
    VideoWallSetWindowBottomEvent b(*pA);
    VideoWallSetWindowBottomEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallSetWindowBottomEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1075);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_EQ(p->m_iWindow, pA->m_iWindow);
        EXPECT_OWNED_COPY(*pA, *p, m_pOrderList);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pOrderList, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pOrderList), SizeOf(*c.m_pOrderList));
}

void Check1076() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1076));
    auto* pMade = dynamic_cast<VideoWallSetWindowSourceEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1076);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_iWindow, -1);
    EXPECT_EQ(pMade->m_pSource, nullptr);
    auto pA = std::make_unique<VideoWallSetWindowSourceEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_iWindow = 102;
    pA->m_pSource = Filled<WindowSource>();
    VideoWallSetWindowSourceEvent b(*pA);
    VideoWallSetWindowSourceEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallSetWindowSourceEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1076);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_EQ(p->m_iWindow, pA->m_iWindow);
        EXPECT_OWNED_COPY(*pA, *p, m_pSource);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pSource, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pSource), SizeOf(*c.m_pSource));
}

void Check1077() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1077));
    auto* pMade = dynamic_cast<VideoWallClearWindowTourEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1077);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_iWindow, -1);
    auto pA = std::make_unique<VideoWallClearWindowTourEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_iWindow = 102;
    VideoWallClearWindowTourEvent b(*pA);
    VideoWallClearWindowTourEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallClearWindowTourEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1077);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_EQ(p->m_iWindow, pA->m_iWindow);
    }
}

void Check1078() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1078));
    auto* pMade = dynamic_cast<VideoWallGetWindowTourEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1078);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_iWindow, -1);
    EXPECT_EQ(pMade->m_pSources, nullptr);
    auto pA = std::make_unique<VideoWallGetWindowTourEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_iWindow = 102;
    pA->m_pSources = FilledList<WindowSource>();
    VideoWallGetWindowTourEvent b(*pA);
    VideoWallGetWindowTourEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallGetWindowTourEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1078);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_EQ(p->m_iWindow, pA->m_iWindow);
        EXPECT_OWNED_COPY(*pA, *p, m_pSources);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pSources, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pSources), SizeOf(*c.m_pSources));
}

void Check1079() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1079));
    auto* pMade = dynamic_cast<VideoWallSetWindowTourEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1079);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_iWindow, -1);
    EXPECT_EQ(pMade->m_pSources, nullptr);
    auto pA = std::make_unique<VideoWallSetWindowTourEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_iWindow = 102;
    pA->m_pSources = FilledList<WindowSource>();
    VideoWallSetWindowTourEvent b(*pA);
    VideoWallSetWindowTourEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallSetWindowTourEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1079);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_EQ(p->m_iWindow, pA->m_iWindow);
        EXPECT_OWNED_COPY(*pA, *p, m_pSources);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pSources, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pSources), SizeOf(*c.m_pSources));
}

void Check1080() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1080));
    auto* pMade = dynamic_cast<VideoWallEnableWindowTourEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1080);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_iWindow, -1);
    EXPECT_EQ(pMade->m_bEnable, false);
    auto pA = std::make_unique<VideoWallEnableWindowTourEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_iWindow = 102;
    pA->m_bEnable = !pA->m_bEnable;
    VideoWallEnableWindowTourEvent b(*pA);
    VideoWallEnableWindowTourEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallEnableWindowTourEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1080);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_EQ(p->m_iWindow, pA->m_iWindow);
        EXPECT_EQ(p->m_bEnable, pA->m_bEnable);
    }
}

void Check1081() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1081));
    auto* pMade = dynamic_cast<VideoWallQueryWindowTourStatusEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1081);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_iWindow, -1);
    EXPECT_EQ(pMade->m_bRunning, false);
    auto pA = std::make_unique<VideoWallQueryWindowTourStatusEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_iWindow = 102;
    pA->m_bRunning = !pA->m_bRunning;
    VideoWallQueryWindowTourStatusEvent b(*pA);
    VideoWallQueryWindowTourStatusEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallQueryWindowTourStatusEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1081);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_EQ(p->m_iWindow, pA->m_iWindow);
        EXPECT_EQ(p->m_bRunning, pA->m_bRunning);
    }
}

void Check1082() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1082));
    auto* pMade = dynamic_cast<VideoWallLoadAllSchemeEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1082);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_TRUE(pMade->m_strFilePath.empty());
    auto pA = std::make_unique<VideoWallLoadAllSchemeEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_strFilePath = "text0";
    VideoWallLoadAllSchemeEvent b(*pA);
    VideoWallLoadAllSchemeEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallLoadAllSchemeEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1082);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_strFilePath, pA->m_strFilePath);
    }
}

void Check1083() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1083));
    auto* pMade = dynamic_cast<VideoWallSaveAllSchemeEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1083);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_TRUE(pMade->m_strFilePath.empty());
    auto pA = std::make_unique<VideoWallSaveAllSchemeEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_strFilePath = "text0";
    VideoWallSaveAllSchemeEvent b(*pA);
    VideoWallSaveAllSchemeEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallSaveAllSchemeEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1083);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_strFilePath, pA->m_strFilePath);
    }
}

void Check1084() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1084));
    auto* pMade = dynamic_cast<VideoWallGetSchemeNamesEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1084);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_iLayoutID, -1);
    EXPECT_EQ(pMade->m_pNames, nullptr);
    auto pA = std::make_unique<VideoWallGetSchemeNamesEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_iLayoutID = 101;
    pA->m_pNames = FilledList<std::string>();
    VideoWallGetSchemeNamesEvent b(*pA);
    VideoWallGetSchemeNamesEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallGetSchemeNamesEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1084);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_iLayoutID, pA->m_iLayoutID);
        EXPECT_OWNED_COPY(*pA, *p, m_pNames);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pNames, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pNames), SizeOf(*c.m_pNames));
}

void Check1085() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1085));
    auto* pMade = dynamic_cast<VideoWallGetCurrentSchemeEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1085);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_iLayoutID, -1);
    EXPECT_TRUE(pMade->m_strScheme.empty());
    EXPECT_EQ(pMade->m_bTourRunning, false);
    auto pA = std::make_unique<VideoWallGetCurrentSchemeEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_iLayoutID = 101;
    pA->m_strScheme = "text2";
    pA->m_bTourRunning = !pA->m_bTourRunning;
    VideoWallGetCurrentSchemeEvent b(*pA);
    VideoWallGetCurrentSchemeEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallGetCurrentSchemeEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1085);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_iLayoutID, pA->m_iLayoutID);
        EXPECT_EQ(p->m_strScheme, pA->m_strScheme);
        EXPECT_EQ(p->m_bTourRunning, pA->m_bTourRunning);
    }
}

void Check1086() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1086));
    auto* pMade = dynamic_cast<VideoWallLoadSchemeEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1086);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_iLayoutID, -1);
    EXPECT_TRUE(pMade->m_strScheme.empty());
    auto pA = std::make_unique<VideoWallLoadSchemeEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_iLayoutID = 101;
    pA->m_strScheme = "text2";
    VideoWallLoadSchemeEvent b(*pA);
    VideoWallLoadSchemeEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallLoadSchemeEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1086);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_iLayoutID, pA->m_iLayoutID);
        EXPECT_EQ(p->m_strScheme, pA->m_strScheme);
    }
}

void Check1087() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1087));
    auto* pMade = dynamic_cast<VideoWallSaveSchemeEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1087);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_iLayoutID, -1);
    EXPECT_TRUE(pMade->m_strScheme.empty());
    auto pA = std::make_unique<VideoWallSaveSchemeEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_iLayoutID = 101;
    pA->m_strScheme = "text2";
    VideoWallSaveSchemeEvent b(*pA);
    VideoWallSaveSchemeEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallSaveSchemeEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1087);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_iLayoutID, pA->m_iLayoutID);
        EXPECT_EQ(p->m_strScheme, pA->m_strScheme);
    }
}

void Check1088() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1088));
    auto* pMade = dynamic_cast<VideoWallRenameSchemeEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1088);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_iLayoutID, -1);
    EXPECT_TRUE(pMade->m_strScheme.empty());
    EXPECT_TRUE(pMade->m_strNewScheme.empty());
    auto pA = std::make_unique<VideoWallRenameSchemeEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_iLayoutID = 101;
    pA->m_strScheme = "text2";
    pA->m_strNewScheme = "text3";
    VideoWallRenameSchemeEvent b(*pA);
    VideoWallRenameSchemeEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallRenameSchemeEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1088);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_iLayoutID, pA->m_iLayoutID);
        EXPECT_EQ(p->m_strScheme, pA->m_strScheme);
        EXPECT_EQ(p->m_strNewScheme, pA->m_strNewScheme);
    }
}

void Check1089() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1089));
    auto* pMade = dynamic_cast<VideoWallDelSchemeEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1089);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_iLayoutID, -1);
    EXPECT_TRUE(pMade->m_strScheme.empty());
    auto pA = std::make_unique<VideoWallDelSchemeEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_iLayoutID = 101;
    pA->m_strScheme = "text2";
    VideoWallDelSchemeEvent b(*pA);
    VideoWallDelSchemeEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallDelSchemeEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1089);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_iLayoutID, pA->m_iLayoutID);
        EXPECT_EQ(p->m_strScheme, pA->m_strScheme);
    }
}

void Check1090() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1090));
    auto* pMade = dynamic_cast<VideoWallGetSchemeTourEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1090);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_iLayoutID, -1);
    EXPECT_EQ(pMade->m_iInterval, 0);
    EXPECT_EQ(pMade->m_pNames, nullptr);
    auto pA = std::make_unique<VideoWallGetSchemeTourEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_iLayoutID = 101;
    pA->m_iInterval = 102;
    pA->m_pNames = FilledList<std::string>();
    VideoWallGetSchemeTourEvent b(*pA);
    VideoWallGetSchemeTourEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallGetSchemeTourEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1090);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_iLayoutID, pA->m_iLayoutID);
        EXPECT_EQ(p->m_iInterval, pA->m_iInterval);
        EXPECT_OWNED_COPY(*pA, *p, m_pNames);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pNames, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pNames), SizeOf(*c.m_pNames));
}

void Check1091() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1091));
    auto* pMade = dynamic_cast<VideoWallSetSchemeTourEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1091);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_iLayoutID, -1);
    EXPECT_EQ(pMade->m_iInterval, 0);
    EXPECT_EQ(pMade->m_pNames, nullptr);
    auto pA = std::make_unique<VideoWallSetSchemeTourEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_iLayoutID = 101;
    pA->m_iInterval = 102;
    pA->m_pNames = FilledList<std::string>();
    VideoWallSetSchemeTourEvent b(*pA);
    VideoWallSetSchemeTourEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallSetSchemeTourEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1091);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_iLayoutID, pA->m_iLayoutID);
        EXPECT_EQ(p->m_iInterval, pA->m_iInterval);
        EXPECT_OWNED_COPY(*pA, *p, m_pNames);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pNames, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pNames), SizeOf(*c.m_pNames));
}

void Check1092() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1092));
    auto* pMade = dynamic_cast<VideoWallEnableSchemeTourEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1092);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_iLayoutID, -1);
    EXPECT_EQ(pMade->m_bEnable, false);
    auto pA = std::make_unique<VideoWallEnableSchemeTourEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_iLayoutID = 101;
    pA->m_bEnable = !pA->m_bEnable;
    VideoWallEnableSchemeTourEvent b(*pA);
    VideoWallEnableSchemeTourEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallEnableSchemeTourEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1092);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_iLayoutID, pA->m_iLayoutID);
        EXPECT_EQ(p->m_bEnable, pA->m_bEnable);
    }
}

void Check1093() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1093));
    auto* pMade = dynamic_cast<VideoWallGetWindowWorkModeEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1093);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_iWindow, -1);
    EXPECT_EQ(pMade->m_iWorkMode, 0);
    auto pA = std::make_unique<VideoWallGetWindowWorkModeEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_iWindow = 102;
    pA->m_iWorkMode = 103;
    VideoWallGetWindowWorkModeEvent b(*pA);
    VideoWallGetWindowWorkModeEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallGetWindowWorkModeEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1093);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_EQ(p->m_iWindow, pA->m_iWindow);
        EXPECT_EQ(p->m_iWorkMode, pA->m_iWorkMode);
    }
}

void Check1094() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1094));
    auto* pMade = dynamic_cast<VideoWallSetWindowWorkModeEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1094);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_iWindow, -1);
    EXPECT_EQ(pMade->m_iWorkMode, 0);
    auto pA = std::make_unique<VideoWallSetWindowWorkModeEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_iWindow = 102;
    pA->m_iWorkMode = 103;
    VideoWallSetWindowWorkModeEvent b(*pA);
    VideoWallSetWindowWorkModeEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallSetWindowWorkModeEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1094);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_EQ(p->m_iWindow, pA->m_iWindow);
        EXPECT_EQ(p->m_iWorkMode, pA->m_iWorkMode);
    }
}

void Check1095() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1095));
    auto* pMade = dynamic_cast<VideoWallGetReplayInstanceEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1095);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_iWindow, -1);
    EXPECT_EQ(pMade->m_i64ReplayID, -1);
    auto pA = std::make_unique<VideoWallGetReplayInstanceEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_iWindow = 102;
    pA->m_i64ReplayID = 1003LL;
    VideoWallGetReplayInstanceEvent b(*pA);
    VideoWallGetReplayInstanceEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallGetReplayInstanceEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1095);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_EQ(p->m_iWindow, pA->m_iWindow);
        EXPECT_EQ(p->m_i64ReplayID, pA->m_i64ReplayID);
    }
}

void Check1096() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1096));
    auto* pMade = dynamic_cast<VideoWallOpenReplayEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1096);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_i64ReplayID, -1);
    EXPECT_EQ(pMade->m_pReplaySource, nullptr);
    auto pA = std::make_unique<VideoWallOpenReplayEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_i64ReplayID = 1001LL;
    pA->m_pReplaySource = Filled<ReplaySource>();
    VideoWallOpenReplayEvent b(*pA);
    VideoWallOpenReplayEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallOpenReplayEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1096);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_i64ReplayID, pA->m_i64ReplayID);
        EXPECT_OWNED_COPY(*pA, *p, m_pReplaySource);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pReplaySource, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pReplaySource), SizeOf(*c.m_pReplaySource));
}

void Check1097() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1097));
    auto* pMade = dynamic_cast<VideoWallCloseReplayEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1097);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_i64ReplayID, -1);
    auto pA = std::make_unique<VideoWallCloseReplayEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_i64ReplayID = 1001LL;
    VideoWallCloseReplayEvent b(*pA);
    VideoWallCloseReplayEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallCloseReplayEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1097);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_i64ReplayID, pA->m_i64ReplayID);
    }
}

void Check1098() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1098));
    auto* pMade = dynamic_cast<VideoWallGetReplayListEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1098);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_i64ReplayID, -1);
    EXPECT_EQ(pMade->m_pReplayList, nullptr);
    auto pA = std::make_unique<VideoWallGetReplayListEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_i64ReplayID = 1001LL;
    pA->m_pReplayList = FilledList<ReplayListEntry>();
    VideoWallGetReplayListEvent b(*pA);
    VideoWallGetReplayListEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallGetReplayListEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1098);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_i64ReplayID, pA->m_i64ReplayID);
        EXPECT_OWNED_COPY(*pA, *p, m_pReplayList);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pReplayList, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pReplayList), SizeOf(*c.m_pReplayList));
}

void Check1099() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1099));
    auto* pMade = dynamic_cast<VideoWallStartReplayEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1099);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_i64ReplayID, -1);
    auto pA = std::make_unique<VideoWallStartReplayEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_i64ReplayID = 1001LL;
    VideoWallStartReplayEvent b(*pA);
    VideoWallStartReplayEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallStartReplayEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1099);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_i64ReplayID, pA->m_i64ReplayID);
    }
}

void Check1100() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1100));
    auto* pMade = dynamic_cast<VideoWallStopReplayEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1100);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_i64ReplayID, -1);
    auto pA = std::make_unique<VideoWallStopReplayEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_i64ReplayID = 1001LL;
    VideoWallStopReplayEvent b(*pA);
    VideoWallStopReplayEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallStopReplayEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1100);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_i64ReplayID, pA->m_i64ReplayID);
    }
}

void Check1101() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1101));
    auto* pMade = dynamic_cast<VideoWallPauseReplayEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1101);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_i64ReplayID, -1);
    auto pA = std::make_unique<VideoWallPauseReplayEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_i64ReplayID = 1001LL;
    VideoWallPauseReplayEvent b(*pA);
    VideoWallPauseReplayEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallPauseReplayEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1101);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_i64ReplayID, pA->m_i64ReplayID);
    }
}

void Check1102() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1102));
    auto* pMade = dynamic_cast<VideoWallResumeReplayEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1102);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_i64ReplayID, -1);
    auto pA = std::make_unique<VideoWallResumeReplayEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_i64ReplayID = 1001LL;
    VideoWallResumeReplayEvent b(*pA);
    VideoWallResumeReplayEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallResumeReplayEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1102);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_i64ReplayID, pA->m_i64ReplayID);
    }
}

void Check1103() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1103));
    auto* pMade = dynamic_cast<VideoWallSeekReplayEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1103);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_i64ReplayID, -1);
    EXPECT_EQ(pMade->m_i64Position, 0);
    auto pA = std::make_unique<VideoWallSeekReplayEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_i64ReplayID = 1001LL;
    pA->m_i64Position = 1002LL;
    VideoWallSeekReplayEvent b(*pA);
    VideoWallSeekReplayEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallSeekReplayEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1103);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_i64ReplayID, pA->m_i64ReplayID);
        EXPECT_EQ(p->m_i64Position, pA->m_i64Position);
    }
}

void Check1104() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1104));
    auto* pMade = dynamic_cast<VideoWallStepReplayEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1104);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_i64ReplayID, -1);
    EXPECT_EQ(pMade->m_bStepFlag, true);
    auto pA = std::make_unique<VideoWallStepReplayEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_i64ReplayID = 1001LL;
    pA->m_bStepFlag = !pA->m_bStepFlag;
    VideoWallStepReplayEvent b(*pA);
    VideoWallStepReplayEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallStepReplayEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1104);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_i64ReplayID, pA->m_i64ReplayID);
        EXPECT_EQ(p->m_bStepFlag, pA->m_bStepFlag);
    }
}

void Check1105() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1105));
    auto* pMade = dynamic_cast<VideoWallGetReplayTimeEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1105);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_i64ReplayID, -1);
    EXPECT_EQ(pMade->m_i64PlayTime, 0);
    auto pA = std::make_unique<VideoWallGetReplayTimeEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_i64ReplayID = 1001LL;
    pA->m_i64PlayTime = 1002LL;
    VideoWallGetReplayTimeEvent b(*pA);
    VideoWallGetReplayTimeEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallGetReplayTimeEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1105);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_i64ReplayID, pA->m_i64ReplayID);
        EXPECT_EQ(p->m_i64PlayTime, pA->m_i64PlayTime);
    }
}

void Check1106() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1106));
    auto* pMade = dynamic_cast<VideoWallGetReplayStatusEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1106);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_i64ReplayID, -1);
    EXPECT_EQ(pMade->m_iReplayStatus, 0);
    auto pA = std::make_unique<VideoWallGetReplayStatusEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_i64ReplayID = 1001LL;
    pA->m_iReplayStatus = 102;
    VideoWallGetReplayStatusEvent b(*pA);
    VideoWallGetReplayStatusEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallGetReplayStatusEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1106);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_i64ReplayID, pA->m_i64ReplayID);
        EXPECT_EQ(p->m_iReplayStatus, pA->m_iReplayStatus);
    }
}

void Check1107() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1107));
    auto* pMade = dynamic_cast<VideoWallGetReplaySpeedEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1107);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_i64ReplayID, -1);
    EXPECT_FLOAT_EQ(pMade->m_fSpeed, 1.0f);
    auto pA = std::make_unique<VideoWallGetReplaySpeedEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_i64ReplayID = 1001LL;
    pA->m_fSpeed = 2.5f;
    VideoWallGetReplaySpeedEvent b(*pA);
    VideoWallGetReplaySpeedEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallGetReplaySpeedEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1107);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_i64ReplayID, pA->m_i64ReplayID);
        EXPECT_EQ(p->m_fSpeed, pA->m_fSpeed);
    }
}

void Check1108() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1108));
    auto* pMade = dynamic_cast<VideoWallSetReplaySpeedEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1108);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_i64ReplayID, -1);
    EXPECT_FLOAT_EQ(pMade->m_fSpeed, 1.0f);
    auto pA = std::make_unique<VideoWallSetReplaySpeedEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_i64ReplayID = 1001LL;
    pA->m_fSpeed = 2.5f;
    VideoWallSetReplaySpeedEvent b(*pA);
    VideoWallSetReplaySpeedEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallSetReplaySpeedEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1108);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_i64ReplayID, pA->m_i64ReplayID);
        EXPECT_EQ(p->m_fSpeed, pA->m_fSpeed);
    }
}

void Check1109() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1109));
    auto* pMade = dynamic_cast<VideoWallGetReplayVolumeEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1109);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_i64ReplayID, -1);
    EXPECT_EQ(pMade->m_iVolume, 0);
    auto pA = std::make_unique<VideoWallGetReplayVolumeEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_i64ReplayID = 1001LL;
    pA->m_iVolume = 102;
    VideoWallGetReplayVolumeEvent b(*pA);
    VideoWallGetReplayVolumeEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallGetReplayVolumeEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1109);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_i64ReplayID, pA->m_i64ReplayID);
        EXPECT_EQ(p->m_iVolume, pA->m_iVolume);
    }
}

void Check1110() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1110));
    auto* pMade = dynamic_cast<VideoWallSetReplayVolumeEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1110);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_i64ReplayID, -1);
    EXPECT_EQ(pMade->m_iVolume, 0);
    auto pA = std::make_unique<VideoWallSetReplayVolumeEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_i64ReplayID = 1001LL;
    pA->m_iVolume = 102;
    VideoWallSetReplayVolumeEvent b(*pA);
    VideoWallSetReplayVolumeEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallSetReplayVolumeEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1110);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_i64ReplayID, pA->m_i64ReplayID);
        EXPECT_EQ(p->m_iVolume, pA->m_iVolume);
    }
}

void Check1111() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1111));
    auto* pMade = dynamic_cast<VideoWallDisplayOutputScreenEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1111);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_bDisplay, false);
    auto pA = std::make_unique<VideoWallDisplayOutputScreenEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_bDisplay = !pA->m_bDisplay;
    VideoWallDisplayOutputScreenEvent b(*pA);
    VideoWallDisplayOutputScreenEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallDisplayOutputScreenEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1111);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_bDisplay, pA->m_bDisplay);
    }
}

void Check1112() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1112));
    auto* pMade = dynamic_cast<VideoWallControlPowerEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1112);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_iPowerParam1, -1);
    EXPECT_TRUE(pMade->m_strPowerParam.empty());
    EXPECT_EQ(pMade->m_iPowerParam2, -1);
    EXPECT_EQ(pMade->m_bPowerFlag, false);
    auto pA = std::make_unique<VideoWallControlPowerEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_iPowerParam1 = 101;
    pA->m_strPowerParam = "text2";
    pA->m_iPowerParam2 = 103;
    pA->m_bPowerFlag = !pA->m_bPowerFlag;
    VideoWallControlPowerEvent b(*pA);
    VideoWallControlPowerEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallControlPowerEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1112);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_iPowerParam1, pA->m_iPowerParam1);
        EXPECT_EQ(p->m_strPowerParam, pA->m_strPowerParam);
        EXPECT_EQ(p->m_iPowerParam2, pA->m_iPowerParam2);
        EXPECT_EQ(p->m_bPowerFlag, pA->m_bPowerFlag);
    }
}

void Check1113() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1113));
    auto* pMade = dynamic_cast<VideoWallQueryAudioStatusEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1113);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_pAudioList, nullptr);
    auto pA = std::make_unique<VideoWallQueryAudioStatusEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_pAudioList = FilledList<AudioStatus>();
    VideoWallQueryAudioStatusEvent b(*pA);
    VideoWallQueryAudioStatusEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallQueryAudioStatusEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1113);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_OWNED_COPY(*pA, *p, m_pAudioList);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pAudioList, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pAudioList), SizeOf(*c.m_pAudioList));
}

void Check1114() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1114));
    auto* pMade = dynamic_cast<VideoWallEnableAudioEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1114);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_iAudioParam, -1);
    EXPECT_EQ(pMade->m_bEnable, false);
    auto pA = std::make_unique<VideoWallEnableAudioEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_iAudioParam = 102;
    pA->m_bEnable = !pA->m_bEnable;
    VideoWallEnableAudioEvent b(*pA);
    VideoWallEnableAudioEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallEnableAudioEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1114);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_EQ(p->m_iAudioParam, pA->m_iAudioParam);
        EXPECT_EQ(p->m_bEnable, pA->m_bEnable);
    }
}

void Check1115() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1115));
    auto* pMade = dynamic_cast<VideoWallNotifyWindowTourEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1115);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_TRUE(pMade->m_strOutput.empty());
    EXPECT_EQ(pMade->m_iWindow, -1);
    EXPECT_EQ(pMade->m_pSource, nullptr);
    auto pA = std::make_unique<VideoWallNotifyWindowTourEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_strOutput = "text1";
    pA->m_iWindow = 102;
    pA->m_pSource = Filled<WindowSource>();
    VideoWallNotifyWindowTourEvent b(*pA);
    VideoWallNotifyWindowTourEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallNotifyWindowTourEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1115);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_strOutput, pA->m_strOutput);
        EXPECT_EQ(p->m_iWindow, pA->m_iWindow);
        EXPECT_OWNED_COPY(*pA, *p, m_pSource);
    }
    pA.reset();  // each copy keeps its own records
    ASSERT_NE(b.m_pSource, nullptr);
    EXPECT_EQ(SizeOf(*b.m_pSource), SizeOf(*c.m_pSource));
}

void Check1116() {
    std::unique_ptr<KelvoLogicEvent> made(KelvoLogicMsg::CreateEvent(1116));
    auto* pMade = dynamic_cast<VideoWallNotifySchemeTourEvent*>(made.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->m_iCode, 1116);
    EXPECT_EQ(pMade->m_iStage, 0);
    EXPECT_EQ(pMade->m_iResult, 1);
    EXPECT_EQ(pMade->m_i64Time, 0);
    EXPECT_EQ(pMade->m_i64DeviceID, -1);
    EXPECT_EQ(pMade->m_iLayoutID, -1);
    EXPECT_TRUE(pMade->m_strScheme.empty());
    auto pA = std::make_unique<VideoWallNotifySchemeTourEvent>();
    pA->m_uSequence = 77;
    pA->m_iResult = 0;
    pA->m_i64DeviceID = 1000LL;
    pA->m_iLayoutID = 101;
    pA->m_strScheme = "text2";
    VideoWallNotifySchemeTourEvent b(*pA);
    VideoWallNotifySchemeTourEvent c;
    c = *pA;
    c = static_cast<const decltype(c)&>(c);  // self-assignment keeps the fields
    for (const VideoWallNotifySchemeTourEvent* p : {&b, &c}) {
        EXPECT_EQ(p->m_iCode, 1116);
        EXPECT_EQ(p->m_uSequence, 77u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64DeviceID, pA->m_i64DeviceID);
        EXPECT_EQ(p->m_iLayoutID, pA->m_iLayoutID);
        EXPECT_EQ(p->m_strScheme, pA->m_strScheme);
    }
}

const Row kRows[] = {
    {EventCode::VideoWallLoadAllWall, &Check1055},
    {EventCode::VideoWallSaveAllWall, &Check1056},
    {EventCode::VideoWallUpdateSingleWall, &Check1057},
    {EventCode::VideoWallQuerySingleWallStatus, &Check1058},
    {EventCode::VideoWallAddSingleWall, &Check1059},
    {EventCode::VideoWallDelSingleWall, &Check1060},
    {EventCode::VideoWallModifySingleWall, &Check1061},
    {EventCode::VideoWallEnableSingleWall, &Check1062},
    {EventCode::VideoWallAddMultipleWall, &Check1063},
    {EventCode::VideoWallDelMultipleWall, &Check1064},
    {EventCode::VideoWallModifyMultipleWall, &Check1065},
    {EventCode::VideoWallEnableMultipleWall, &Check1066},
    {EventCode::VideoWallClearScene, &Check1067},
    {EventCode::VideoWallGetScene, &Check1068},
    {EventCode::VideoWallGetSplitCap, &Check1069},
    {EventCode::VideoWallSetSplitMode, &Check1070},
    {EventCode::VideoWallOpenWindows, &Check1071},
    {EventCode::VideoWallCloseWindow, &Check1072},
    {EventCode::VideoWallMoveWindow, &Check1073},
    {EventCode::VideoWallSetWindowTop, &Check1074},
    {EventCode::VideoWallSetWindowBottom, &Check1075},
    {EventCode::VideoWallSetWindowSource, &Check1076},
    {EventCode::VideoWallClearWindowTour, &Check1077},
    {EventCode::VideoWallGetWindowTour, &Check1078},
    {EventCode::VideoWallSetWindowTour, &Check1079},
    {EventCode::VideoWallEnableWindowTour, &Check1080},
    {EventCode::VideoWallQueryWindowTourStatus, &Check1081},
    {EventCode::VideoWallLoadAllScheme, &Check1082},
    {EventCode::VideoWallSaveAllScheme, &Check1083},
    {EventCode::VideoWallGetSchemeNames, &Check1084},
    {EventCode::VideoWallGetCurrentScheme, &Check1085},
    {EventCode::VideoWallLoadScheme, &Check1086},
    {EventCode::VideoWallSaveScheme, &Check1087},
    {EventCode::VideoWallRenameScheme, &Check1088},
    {EventCode::VideoWallDelScheme, &Check1089},
    {EventCode::VideoWallGetSchemeTour, &Check1090},
    {EventCode::VideoWallSetSchemeTour, &Check1091},
    {EventCode::VideoWallEnableSchemeTour, &Check1092},
    {EventCode::VideoWallGetWindowWorkMode, &Check1093},
    {EventCode::VideoWallSetWindowWorkMode, &Check1094},
    {EventCode::VideoWallGetReplayInstance, &Check1095},
    {EventCode::VideoWallOpenReplay, &Check1096},
    {EventCode::VideoWallCloseReplay, &Check1097},
    {EventCode::VideoWallGetReplayList, &Check1098},
    {EventCode::VideoWallStartReplay, &Check1099},
    {EventCode::VideoWallStopReplay, &Check1100},
    {EventCode::VideoWallPauseReplay, &Check1101},
    {EventCode::VideoWallResumeReplay, &Check1102},
    {EventCode::VideoWallSeekReplay, &Check1103},
    {EventCode::VideoWallStepReplay, &Check1104},
    {EventCode::VideoWallGetReplayTime, &Check1105},
    {EventCode::VideoWallGetReplayStatus, &Check1106},
    {EventCode::VideoWallGetReplaySpeed, &Check1107},
    {EventCode::VideoWallSetReplaySpeed, &Check1108},
    {EventCode::VideoWallGetReplayVolume, &Check1109},
    {EventCode::VideoWallSetReplayVolume, &Check1110},
    {EventCode::VideoWallDisplayOutputScreen, &Check1111},
    {EventCode::VideoWallControlPower, &Check1112},
    {EventCode::VideoWallQueryAudioStatus, &Check1113},
    {EventCode::VideoWallEnableAudio, &Check1114},
    {EventCode::VideoWallNotifyWindowTour, &Check1115},
    {EventCode::VideoWallNotifySchemeTour, &Check1116},
};

class VideoWallEventsTest : public ::testing::TestWithParam<Row> {};

TEST_P(VideoWallEventsTest, DefaultsAndDeepCopies) { GetParam().pfnCheck(); }

INSTANTIATE_TEST_SUITE_P(AllCodes, VideoWallEventsTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return "Code" + std::to_string(info.param.iCode);
                         });

TEST(VideoWallEventsFactoryTest, EveryCodeOfTheBlockHasOneRowInOrder) {
    ASSERT_EQ(sizeof kRows / sizeof kRows[0], 62u);
    for (size_t i = 0; i < 62; ++i) EXPECT_EQ(kRows[i].iCode, static_cast<int>(1055 + i));
}

TEST(VideoWallEventsFactoryTest, ANullOptionalRecordStaysNullThroughCopies) {
    VideoWallMoveWindowEvent a;
    a.m_pNewRect = new WindowRect{5, 6, 7, 8};
    VideoWallMoveWindowEvent b(a);
    EXPECT_EQ(b.m_pRect, nullptr);
    ASSERT_NE(b.m_pNewRect, nullptr);
    EXPECT_EQ(b.m_pNewRect->bottom, 8);
    a = VideoWallMoveWindowEvent();  // assigning an empty event frees the old record
    EXPECT_EQ(a.m_pNewRect, nullptr);
    EXPECT_EQ(b.m_pNewRect->left, 5);
}

}  // namespace
