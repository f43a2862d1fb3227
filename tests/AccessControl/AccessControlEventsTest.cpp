// The access-control event classes: the factory's class per code and its defaults, and copies that own
// their lists (copy, assignment, self-assignment, the source destroyed first).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "AccessControl.h"
#include "AccessControlEvents.h"
#include "AccessControlSupport.h"
#include "KelvoLogicMsg.h"
#include "tarsdk/ITARSDKEntity.h"

namespace {

using namespace KelvoLogic;

// The loop walks the codes as one unbroken integer range, so a code inside it for which the
// factory returns null stops the test at that code. Every event created must start from the same
// base values, and the recorder's copier in the support header must know its code too, which ties
// the two switch tables together.
TEST(AccessControlEventsTest, EveryCodeHasItsClassAtItsDefaults) {
    for (int iCode = EventCode::AccessControlOpenDoor; iCode <= EventCode::AccessControlNotifyQueryAccessLog;
         ++iCode) {
        SCOPED_TRACE(iCode);
        // The test takes ownership of what CreateEvent returns and deletes it through the base
        // class.
        std::unique_ptr<KelvoLogicEvent> p(KelvoLogicMsg::CreateEvent(iCode));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_iCode, iCode);
        EXPECT_EQ(p->m_iStage, 0);
        // The default result is the failure value. A response that nobody filled in therefore
        // reads as failed, and success has to be written as 0 explicitly.
        EXPECT_EQ(p->m_iResult, 1);
        EXPECT_EQ(p->m_uSequence, 0u);
        EXPECT_EQ(p->m_i64Time, 0);
        // Each has its own class: the test's copier knows it by its code.
        EXPECT_NE(actest::Recorder::CopyOf(p.get()), nullptr);
    }
    AccessControlOpenDoorEvent open;
    // The literal pins the number itself. The loop above would still pass if the whole range were
    // shifted.
    EXPECT_EQ(open.m_iCode, 1149);
    EXPECT_EQ(open.m_i64DeviceID, -1);
    // Channel 0 is a real door in the module tests, so "not set" has to be -1.
    EXPECT_EQ(open.m_iChannel, -1);
    AccessControlGetDoorStatusEvent status;
    EXPECT_EQ(status.m_iStatus, 0);
    AccessControlQueryDoorStatusEvent state;
    EXPECT_FALSE(state.m_bStatus);
    AccessControlGetRepeatEnterAlarmEvent repeat;
    EXPECT_FALSE(repeat.m_bEnable);
    AccessControlStartQueryAccessCardRecEvent rec;
    EXPECT_EQ(rec.m_i64StartTime, 0);
    EXPECT_EQ(rec.m_i64EndTime, 0);
    EXPECT_EQ(rec.m_i64DeviceID, -1);
    AccessControlSetHolidayEvent holiday;
    // A null list means that no list was delivered, which receivers must tell apart from a list
    // with no entries.
    EXPECT_EQ(holiday.m_pHolidays, nullptr);
    AccessControlGetOpenDoorRouteEvent route;
    EXPECT_EQ(route.m_pRouteGroups, nullptr);
    AccessControlNotifyQueryAccessCardEvent cards;
    EXPECT_EQ(cards.m_pRecords, nullptr);
    AccessControlCaptureFingerprintEvent capture;
    EXPECT_TRUE(capture.m_strText.empty());
    // Pins the struct's size in bytes, so a new field or a change in padding fails here.
    EXPECT_EQ(sizeof(ACRouteInfo), 28u);
}

// Builds a card with two full packets holding different bytes, uFill and uFill + 1, so a copy that
// drops or swaps a packet changes the text that the "cards" row shows.
ACCardInfo Card(const char* pszNumber, unsigned char uFill) {
    ACCardInfo c;
    c.CardNumber = pszNumber;
    c.FingerprintCount = 2;
    c.FingerprintLength = 1024;
    std::memset(c.Fingerprint[0], uFill, sizeof(c.Fingerprint[0]));
    std::memset(c.Fingerprint[1], uFill + 1, sizeof(c.Fingerprint[1]));
    return c;
}

// One row per list-owning class: fills an event with a list, and reads a list back as text.
struct ListCase {
    const char* pszName;
    // The caller owns the returned event. An argument of 0 yields an event whose list pointer
    // stays null.
    std::function<KelvoLogicEvent*(int)> fnMake;  // an event whose list depends on the argument; null: none
    // Turning the list into text lets one loop compare classes whose lists have different element
    // types.
    std::function<std::string(const KelvoLogicEvent&)> fnShow;
    std::function<KelvoLogicEvent*(const KelvoLogicEvent&)> fnCopy;
    std::function<void(KelvoLogicEvent&, const KelvoLogicEvent&)> fnAssign;
};

// Hides the concrete class E behind functions on the base class. E is named by the caller, while
// Fill and Show are deduced from the lambdas. The downcasts inside hold only because the events
// given to a row's functions come from that same row's fnMake or fnCopy, so never mix events
// between rows.
template <class E, class Fill, class Show>
ListCase Row(const char* pszName, Fill fnFill, Show fnShow) {
    return {
        pszName,
        [fnFill](int n) {
            auto* e = new E;
            e->m_i64DeviceID = n;
            // Skipping the fill for 0 is what makes the list-less event, shown as "0:null".
            if (n > 0) fnFill(*e, n);
            return e;
        },
        [fnShow](const KelvoLogicEvent& e) {
            const auto& own = static_cast<const E&>(e);
            // The device id in front shows that the ordinary fields were copied along with the
            // list.
            return std::to_string(own.m_i64DeviceID) + ":" + fnShow(own);
        },
        [](const KelvoLogicEvent& e) { return new E(static_cast<const E&>(e)); },
        [](KelvoLogicEvent& t, const KelvoLogicEvent& s) { static_cast<E&>(t) = static_cast<const E&>(s); }};
}

// Takes every row through the same life: copy, destroy the source, assign over an existing list,
// assign to itself, then copy and assign an event without a list.
TEST(AccessControlEventsTest, CopiesOwnTheirListsAndSelfAssignmentIsSafe) {
    const std::vector<ListCase> cases = {
        Row<AccessControlGetOpenDoorRouteEvent>(
            "route groups (get)",
            [](AccessControlGetOpenDoorRouteEvent& e, int n) {
                e.m_iChannel = n;
                // Makes n groups of n routes and marks only the first route. For 3 the text is
                // "3:3/3/30" and for 5 it is "5:5/5/50", so a target that kept its old list is
                // noticed.
                e.m_pRouteGroups = new ACRouteGroups(n, std::vector<ACRouteInfo>(n));
                (*e.m_pRouteGroups)[0][0].Door = n * 10;
            },
            [](const AccessControlGetOpenDoorRouteEvent& e) {
                if (e.m_pRouteGroups == nullptr) return std::string("null");
                return std::to_string(e.m_iChannel) + "/" + std::to_string(e.m_pRouteGroups->size()) + "/" +
                       std::to_string((*e.m_pRouteGroups)[0][0].Door);
            }),
        Row<AccessControlSetOpenDoorRouteEvent>(
            "route groups (set)",
            [](AccessControlSetOpenDoorRouteEvent& e, int n) {
                e.m_pRouteGroups = new ACRouteGroups(n);
                // Only the last group gets routes and the ones before it stay empty, so the copy
                // has to keep the size of each inner list.
                e.m_pRouteGroups->back().resize(n);
            },
            [](const AccessControlSetOpenDoorRouteEvent& e) {
                return e.m_pRouteGroups ? std::to_string(e.m_pRouteGroups->size()) + "/" +
                                              std::to_string(e.m_pRouteGroups->back().size())
                                        : std::string("null");
            }),
        Row<AccessControlSetHolidayEvent>(
            "holidays",
            [](AccessControlSetHolidayEvent& e, int n) {
                ACHolidayInfo h;
                h.No = n;
                // Stores n doors, each numbered n. The door list is nested inside the holiday, so
                // the copy has to reach two levels deep.
                h.Doors.assign(n, n);
                e.m_pHolidays = new std::vector<ACHolidayInfo>{h};
            },
            [](const AccessControlSetHolidayEvent& e) {
                return e.m_pHolidays ? std::to_string((*e.m_pHolidays)[0].No) + "/" +
                                           std::to_string((*e.m_pHolidays)[0].Doors.size())
                                     : std::string("null");
            }),
        Row<AccessControlNotifyQueryAccessCardEvent>(
            "cards",
            [](AccessControlNotifyQueryAccessCardEvent& e, int n) {
                // For 3, card "a" holds the bytes 3 and 4 and card "b" holds 5 and 6, which gives
                // the text "3:a34b56".
                e.m_pRecords = new std::vector<ACCardInfo>{Card("a", static_cast<unsigned char>(n)),
                                                           Card("b", static_cast<unsigned char>(n + 2))};
            },
            [](const AccessControlNotifyQueryAccessCardEvent& e) {
                if (e.m_pRecords == nullptr) return std::string("null");
                std::string s;
                for (const ACCardInfo& c : *e.m_pRecords) {
                    // Reads the first byte of the first packet and the last byte of the second,
                    // the two ends of the filled area.
                    s += c.CardNumber + std::to_string(c.Fingerprint[0][0]) +
                         std::to_string(c.Fingerprint[1][1023]);
                }
                return s;
            }),
        Row<AccessControlNotifyQueryAccessCardRecEvent>(
            "card records",
            [](AccessControlNotifyQueryAccessCardRecEvent& e, int n) {
                ACCardRecInfo r;
                // The length of the text depends on n, so 3 shows as "3:qqq3" and 5 as "5:qqqqq5".
                r.Text = std::string(static_cast<size_t>(n), 'q');
                r.Time = n;
                e.m_pRecords = new std::vector<ACCardRecInfo>{r};
            },
            [](const AccessControlNotifyQueryAccessCardRecEvent& e) {
                return e.m_pRecords ? (*e.m_pRecords)[0].Text + std::to_string((*e.m_pRecords)[0].Time)
                                    : std::string("null");
            }),
        Row<AccessControlNotifyQueryAccessLogEvent>(
            "log",
            [](AccessControlNotifyQueryAccessLogEvent& e, int n) {
                e.m_pRecords = new std::vector<ACLogInfo>(static_cast<size_t>(n));
            },
            [](const AccessControlNotifyQueryAccessLogEvent& e) {
                return e.m_pRecords ? std::to_string(e.m_pRecords->size()) : std::string("null");
            }),
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::unique_ptr<KelvoLogicEvent> source(c.fnMake(3));
        // 77 and 0 differ from the defaults 0 and 1, so a copy that leaves out the base fields
        // cannot pass by chance.
        source->m_uSequence = 77;
        source->m_iResult = 0;
        // The text has to be taken now, because the source is destroyed before the comparison.
        const std::string strSource = c.fnShow(*source);
        // A copy outlives its source.
        std::unique_ptr<KelvoLogicEvent> copy(c.fnCopy(*source));
        // With the source gone, a copy that merely shared its list pointer would read freed memory
        // on the next line.
        source.reset();
        EXPECT_EQ(c.fnShow(*copy), strSource);
        EXPECT_EQ(copy->m_uSequence, 77u);
        EXPECT_EQ(copy->m_iResult, 0);
        // Assignment replaces the target's list (freed: ASan sees a leak otherwise) with a copy of its own.
        std::unique_ptr<KelvoLogicEvent> target(c.fnMake(5));
        // The target was made with 5, so it owns a different list that the assignment must
        // replace.
        c.fnAssign(*target, *copy);
        copy.reset();
        EXPECT_EQ(c.fnShow(*target), strSource);
        // Self-assignment keeps the list.
        c.fnAssign(*target, *target);
        // An operator that freed its own list before reading the other side would have nothing
        // left to copy here.
        EXPECT_EQ(c.fnShow(*target), strSource);
        // An event without a list copies and assigns as one without.
        std::unique_ptr<KelvoLogicEvent> empty(c.fnMake(0));
        std::unique_ptr<KelvoLogicEvent> emptyCopy(c.fnCopy(*empty));
        EXPECT_EQ(c.fnShow(*emptyCopy), "0:null");
        c.fnAssign(*target, *empty);
        // Assigning an event without a list has to clear the target's list, not leave the old one
        // in place.
        EXPECT_EQ(c.fnShow(*target), "0:null");
    }
}

}  // namespace

namespace {

// Callers reach interface operations by position. A virtual member's pointer holds 1 + its vtable offset.
template <class F>
size_t SlotOf(F pmf) {
    // An Itanium member pointer is two words, the function word and an adjustment of the object
    // pointer. The check keeps the copy below from reading past the argument, and only the first
    // word is used.
    static_assert(sizeof(F) >= sizeof(uintptr_t), "Itanium member pointer");
    uintptr_t uRaw = 0;
    std::memcpy(&uRaw, &pmf, sizeof uRaw);
    // With 8-byte pointers a raw value of 89 gives (89 - 1) / 8 = slot 11. The result means
    // nothing for a member that is not virtual, whose pointer holds a plain address.
    return (uRaw - 1) / sizeof(void*);
}

// Inserting, removing or reordering a virtual member moves those after it, which breaks callers
// that use the old positions. Slots count from 0.
TEST(AccessControlEventsTest, OperationsSitInTheirSlots) {
    using C = Tarsdk::ConfigSubModule;
    EXPECT_EQ(SlotOf(&C::GetSnapshot), 11u);
    EXPECT_EQ(SlotOf(&C::ControlDoor), 12u);
    EXPECT_EQ(SlotOf(&C::GetDoorStatus), 13u);
    EXPECT_EQ(SlotOf(&C::SetDoorStatus), 14u);
    EXPECT_EQ(SlotOf(&C::QueryDoorStatus), 15u);
    EXPECT_EQ(SlotOf(&C::GetRepeatEnterAlarm), 16u);
    EXPECT_EQ(SlotOf(&C::SetRepeatEnterAlarm), 17u);
    EXPECT_EQ(SlotOf(&C::GetOpenDoorRoute), 18u);
    EXPECT_EQ(SlotOf(&C::SetOpenDoorRoute), 19u);
    // The jump from 19 to 24 is intended. Slots 20 to 23 are taken by entries that are not checked
    // here, and they must stay in place for the later numbers to hold.
    EXPECT_EQ(SlotOf(&C::StartQueryAccessCard), 24u);
    EXPECT_EQ(SlotOf(&C::StopQueryAccessCard), 25u);
    EXPECT_EQ(SlotOf(&C::StartQueryAccessCardRec), 29u);
    EXPECT_EQ(SlotOf(&C::StopQueryAccessCardRec), 30u);
    EXPECT_EQ(SlotOf(&C::StartQueryAccessLog), 31u);
    EXPECT_EQ(SlotOf(&C::StopQueryAccessLog), 32u);
    EXPECT_EQ(SlotOf(&C::SetHoliday), 33u);
    EXPECT_EQ(SlotOf(&C::CaptureFingerprint), 34u);
    EXPECT_EQ(SlotOf(&C::GetPTZLocationInfo), 36u);

    using I = IAccessControl;
    EXPECT_EQ(SlotOf(&I::GetParam), 5u);
    EXPECT_EQ(SlotOf(&I::OpenDoor), 6u);
    EXPECT_EQ(SlotOf(&I::StopQueryAccessLog), 22u);
    EXPECT_EQ(SlotOf(&I::SetDeviceManager), 23u);
    EXPECT_EQ(SlotOf(&I::GetATNDPoints), 24u);
    EXPECT_EQ(SlotOf(&I::AddATNDData), 58u);
    EXPECT_EQ(SlotOf(&I::CalcAttendance), 59u);
    EXPECT_EQ(SlotOf(&I::OpenEventInfoDB), 60u);
    // The cast names the exact signature, because an overloaded member's address alone does not
    // tell the template which one is meant.
    EXPECT_EQ(SlotOf(static_cast<void (I::*)(ACSEventItem, bool)>(&I::InsertEventInfoTable)), 62u);
    EXPECT_EQ(SlotOf(&I::QueryEventInfoTable), 66u);
    EXPECT_EQ(SlotOf(&I::QueryMonitorInfoTable), 68u);
    EXPECT_EQ(SlotOf(&I::UpdateEventCache), 71u);
    // The module base's own operations follow the interface's.
    EXPECT_GT(SlotOf(&AccessControl::FireResponse), 71u);
    // Only the order and the adjacency of these two are fixed, not their absolute numbers.
    EXPECT_EQ(SlotOf(&AccessControl::FireNotify), SlotOf(&AccessControl::FireResponse) + 1);
}

}  // namespace
