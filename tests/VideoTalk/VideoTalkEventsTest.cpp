// The intercom event classes: what the factory builds for each code and its defaults, and copies of the
// events that own a list or a record (deep, self-assignment safe).
#include <gtest/gtest.h>

#include <memory>
#include <typeindex>

#include "EventCopies.h"
#include "InheritVideoTalkAddCardEvent.h"
#include "KelvoEventCodes.h"
#include "KelvoLogicMsg.h"
#include "VideoTalkEvents.h"

namespace {

using namespace KelvoLogic;

TEST(VideoTalkEventsTest, TheFactoryBuildsEachCodeWithItsDefaults) {
    // Both ends are included, so 28 codes are built. The ASSERT stops at a code the factory does
    // not know before its null pointer is read. The default result is 1, the value a failed
    // request carries, so an event that nobody completes does not look like a success.
    for (int iCode = 1119; iCode <= 1146; ++iCode) {
        std::unique_ptr<KelvoLogicEvent> p(KelvoLogicMsg::CreateEvent(iCode));
        ASSERT_TRUE(p) << iCode;
        EXPECT_EQ(p->m_iCode, iCode);
        EXPECT_EQ(p->m_iStage, 0);
        EXPECT_EQ(p->m_iResult, 1);
    }
    std::unique_ptr<KelvoLogicEvent> unlock(KelvoLogicMsg::CreateEvent(EventCode::VideoTalkUnlock));
    EXPECT_EQ(static_cast<VideoTalkUnlockEvent*>(unlock.get())->m_i64DeviceID, -1);
    std::unique_ptr<KelvoLogicEvent> query(KelvoLogicMsg::CreateEvent(EventCode::VideoTalkStartQueryTalkLog));
    // The dynamic_cast also proves the class: an event of another type built for this code gives
    // null here, while the static_cast above would not notice it.
    auto* pQuery = dynamic_cast<VideoTalkStartQueryTalkLogEvent*>(query.get());
    ASSERT_NE(pQuery, nullptr);
    EXPECT_EQ(pQuery->m_i64DeviceID, -1);
    EXPECT_EQ(pQuery->m_i64StartTime, 0);
    EXPECT_EQ(pQuery->m_i64EndTime, 0);
    std::unique_ptr<KelvoLogicEvent> add(KelvoLogicMsg::CreateEvent(EventCode::VideoTalkAddCard));
    // The add-card code must give the derived class, because the record number that the device
    // hands out is kept in m_iRecordID. Its default of -1 means that none is known yet.
    auto* pAdd = dynamic_cast<InheritVideoTalkAddCardEvent*>(add.get());
    ASSERT_NE(pAdd, nullptr);
    EXPECT_EQ(pAdd->m_iRecordID, -1);
    EXPECT_EQ(pAdd->m_i64PersonID, -1);
    EXPECT_EQ(pAdd->m_pCard, nullptr);
    std::unique_ptr<KelvoLogicEvent> call(KelvoLogicMsg::CreateEvent(EventCode::VideoTalkNotifyCallComing));
    EXPECT_EQ(static_cast<VideoTalkNotifyCallComingEvent*>(call.get())->m_iStatus, 0);
}

// Copies of an owning event: own objects with the same content, surviving the source; self-assignment
// keeps the content.
template <class E, class Fill, class Check>
void CheckOwningCopies(const char* pszName, Fill fill, Check check) {
    // The name is added to each failure message, since the same checks run for several event
    // classes.
    SCOPED_TRACE(pszName);
    // check runs on the copy in the first callback, and on both the copy and the assigned event in
    // the second. It compares content and never addresses, so it holds for separate objects.
    kelvotest::CheckEventCopies<E>(
        fill, [&](const E& copy, const E&) { check(copy); },
        [&](const E& copy, const E& assigned) {
            check(copy);
            check(assigned);
        });
}

TEST(VideoTalkEventsTest, OwningEventsCopyDeep) {
    CheckOwningCopies<VideoTalkSendAnnouncementEvent>(
        "announcement",
        [](VideoTalkSendAnnouncementEvent& e) {
            e.m_strTitle = "fire drill";
            // The event owns what its raw pointer refers to, so fill allocates with new and
            // nothing here deletes it. A copy that took over only the pointer would leave two
            // owners of one list.
            e.m_pTargets = new std::vector<int32_t>{101, 102};
            e.m_iAckCount = 1;
        },
        [](const VideoTalkSendAnnouncementEvent& e) {
            ASSERT_NE(e.m_pTargets, nullptr);
            EXPECT_EQ(*e.m_pTargets, (std::vector<int32_t>{101, 102}));
            EXPECT_EQ(e.m_strTitle, "fire drill");
            EXPECT_EQ(e.m_iAckCount, 1);
        });
    CheckOwningCopies<InheritVideoTalkAddCardEvent>(
        "add card",
        [](InheritVideoTalkAddCardEvent& e) {
            e.m_i64DeviceID = 7;
            e.m_pCard = new VTCardRecord;
            // The quote, semicolon and dashes must come through unchanged: a copy is no place for
            // escaping.
            e.m_pCard->CardNumber = "0042'; --";
            e.m_iRecordID = 9;
        },
        [](const InheritVideoTalkAddCardEvent& e) {
            ASSERT_NE(e.m_pCard, nullptr);
            EXPECT_EQ(e.m_pCard->CardNumber, "0042'; --");
            EXPECT_EQ(e.m_i64DeviceID, 7);
            EXPECT_EQ(e.m_iRecordID, 9);
        });
    CheckOwningCopies<VideoTalkModifyCardEvent>(
        "modify card",
        [](VideoTalkModifyCardEvent& e) {
            // The values are given in member order, and the check reads the third one back as
            // Status.
            e.m_pCard = new VTCardRecord{"77", 1, 2};
        },
        [](const VideoTalkModifyCardEvent& e) {
            ASSERT_NE(e.m_pCard, nullptr);
            EXPECT_EQ(e.m_pCard->Status, 2);
        });
    CheckOwningCopies<VideoTalkNotifyQueryTalkLogEvent>(
        "talk log",
        [](VideoTalkNotifyQueryTalkLogEvent& e) {
            // Only the second of two records is filled, so a copy that took just the first one
            // would be noticed.
            e.m_pRecords = new std::vector<VTTalkLogRecord>(2);
            (*e.m_pRecords)[1].Room = "8000";
        },
        [](const VideoTalkNotifyQueryTalkLogEvent& e) {
            ASSERT_NE(e.m_pRecords, nullptr);
            // The size is asserted first because the next line reads index 1.
            ASSERT_EQ(e.m_pRecords->size(), 2u);
            EXPECT_EQ((*e.m_pRecords)[1].Room, "8000");
        });
    CheckOwningCopies<VideoTalkNotifyQueryAlarmLogEvent>(
        "alarm log",
        [](VideoTalkNotifyQueryAlarmLogEvent& e) {
            e.m_pRecords = new std::vector<VTAlarmRecord>(1);
            (*e.m_pRecords)[0].AlarmType = 3;
        },
        [](const VideoTalkNotifyQueryAlarmLogEvent& e) {
            ASSERT_NE(e.m_pRecords, nullptr);
            EXPECT_EQ((*e.m_pRecords)[0].AlarmType, 3);
        });
    CheckOwningCopies<VideoTalkNotifyQueryUnlockLogEvent>(
        "unlock log",
        [](VideoTalkNotifyQueryUnlockLogEvent& e) {
            e.m_pRecords = new std::vector<VTUnlockLogRecord>(1);
            (*e.m_pRecords)[0].Text = "card";
        },
        [](const VideoTalkNotifyQueryUnlockLogEvent& e) {
            ASSERT_NE(e.m_pRecords, nullptr);
            EXPECT_EQ((*e.m_pRecords)[0].Text, "card");
        });
}

}  // namespace
