// The access-control event classes: the factory's class per code and its defaults, and copies that own
// their lists (copy, assignment, self-assignment, the source destroyed first).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AccessControl.h"
#include "AccessControlEvents.h"
#include "AccessControlSupport.h"
#include "EventCopies.h"
#include "KelvoLogicMsg.h"
#include "tarsdk/ITARSDKEntity.h"

namespace {

using namespace KelvoLogic;

template <class E>
void DoorDefaults(const E& e) {
    EXPECT_EQ(e.m_i64DeviceID, -1);
    EXPECT_EQ(e.m_iChannel, -1);
}
template <class E>
void DeviceDefaults(const E& e) {
    EXPECT_EQ(e.m_i64DeviceID, -1);
}

TEST(AccessControlEventsTest, EveryCodeHasItsClassAtItsDefaults) {
    using kelvotest::CheckMadeByCode;
    using namespace EventCode;
    CheckMadeByCode<AccessControlOpenDoorEvent>(AccessControlOpenDoor,
                                                DoorDefaults<AccessControlOpenDoorEvent>);
    CheckMadeByCode<AccessControlCloseDoorEvent>(AccessControlCloseDoor,
                                                 DoorDefaults<AccessControlCloseDoorEvent>);
    CheckMadeByCode<AccessControlGetDoorStatusEvent>(AccessControlGetDoorStatus, [](const auto& e) {
        DoorDefaults(e);
        EXPECT_EQ(e.m_iStatus, 0);
    });
    CheckMadeByCode<AccessControlSetDoorStatusEvent>(AccessControlSetDoorStatus, [](const auto& e) {
        DoorDefaults(e);
        EXPECT_EQ(e.m_iStatus, 0);
    });
    CheckMadeByCode<AccessControlQueryDoorStatusEvent>(AccessControlQueryDoorStatus, [](const auto& e) {
        DoorDefaults(e);
        EXPECT_FALSE(e.m_bStatus);
    });
    CheckMadeByCode<AccessControlGetRepeatEnterAlarmEvent>(AccessControlGetRepeatEnterAlarm,
                                                           [](const auto& e) {
                                                               DoorDefaults(e);
                                                               EXPECT_FALSE(e.m_bEnable);
                                                           });
    CheckMadeByCode<AccessControlSetRepeatEnterAlarmEvent>(AccessControlSetRepeatEnterAlarm,
                                                           [](const auto& e) {
                                                               DoorDefaults(e);
                                                               EXPECT_FALSE(e.m_bEnable);
                                                           });
    CheckMadeByCode<AccessControlGetOpenDoorRouteEvent>(AccessControlGetOpenDoorRoute, [](const auto& e) {
        DoorDefaults(e);
        EXPECT_EQ(e.m_pRouteGroups, nullptr);
    });
    CheckMadeByCode<AccessControlSetOpenDoorRouteEvent>(AccessControlSetOpenDoorRoute, [](const auto& e) {
        DoorDefaults(e);
        EXPECT_EQ(e.m_pRouteGroups, nullptr);
    });
    CheckMadeByCode<AccessControlSetHolidayEvent>(AccessControlSetHoliday, [](const auto& e) {
        DeviceDefaults(e);
        EXPECT_EQ(e.m_pHolidays, nullptr);
    });
    CheckMadeByCode<AccessControlCaptureFingerprintEvent>(AccessControlCaptureFingerprint, [](const auto& e) {
        DoorDefaults(e);
        EXPECT_TRUE(e.m_strText.empty());
    });
    CheckMadeByCode<AccessControlStartQueryAccessCardEvent>(
        AccessControlStartQueryAccessCard, DeviceDefaults<AccessControlStartQueryAccessCardEvent>);
    CheckMadeByCode<AccessControlStopQueryAccessCardEvent>(
        AccessControlStopQueryAccessCard, DeviceDefaults<AccessControlStopQueryAccessCardEvent>);
    CheckMadeByCode<AccessControlStartQueryAccessCardRecEvent>(AccessControlStartQueryAccessCardRec,
                                                               [](const auto& e) {
                                                                   DeviceDefaults(e);
                                                                   EXPECT_EQ(e.m_i64StartTime, 0);
                                                                   EXPECT_EQ(e.m_i64EndTime, 0);
                                                               });
    CheckMadeByCode<AccessControlStopQueryAccessCardRecEvent>(
        AccessControlStopQueryAccessCardRec, DeviceDefaults<AccessControlStopQueryAccessCardRecEvent>);
    CheckMadeByCode<AccessControlStartQueryAccessLogEvent>(
        AccessControlStartQueryAccessLog, DeviceDefaults<AccessControlStartQueryAccessLogEvent>);
    CheckMadeByCode<AccessControlStopQueryAccessLogEvent>(
        AccessControlStopQueryAccessLog, DeviceDefaults<AccessControlStopQueryAccessLogEvent>);
    CheckMadeByCode<AccessControlNotifyQueryAccessCardEvent>(AccessControlNotifyQueryAccessCard,
                                                             [](const auto& e) {
                                                                 DeviceDefaults(e);
                                                                 EXPECT_EQ(e.m_pRecords, nullptr);
                                                             });
    CheckMadeByCode<AccessControlNotifyQueryAccessCardRecEvent>(AccessControlNotifyQueryAccessCardRec,
                                                                [](const auto& e) {
                                                                    DeviceDefaults(e);
                                                                    EXPECT_EQ(e.m_pRecords, nullptr);
                                                                });
    CheckMadeByCode<AccessControlNotifyQueryAccessLogEvent>(AccessControlNotifyQueryAccessLog,
                                                            [](const auto& e) {
                                                                DeviceDefaults(e);
                                                                EXPECT_EQ(e.m_pRecords, nullptr);
                                                            });
    // The module tests' recorder keeps a copy of every one of them.
    for (int iCode = AccessControlOpenDoor; iCode <= AccessControlNotifyQueryAccessLog; ++iCode) {
        std::unique_ptr<KelvoLogicEvent> p(KelvoLogicMsg::CreateEvent(iCode));
        ASSERT_NE(p, nullptr) << iCode;
        EXPECT_NE(actest::Recorder::CopyOf(p.get()), nullptr) << iCode;
    }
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

// The copies of a list-owning class: fill(event, n) gives an event a list that depends on n, show(event)
// reads the list back as text ("null" without one). A source with list 3 (sequence 77, result 0) is
// assigned over an event with list 5; a default event copies and assigns as one without a list.
template <class E, class Fill, class Show>
void CheckListCopies(const char* pszName, Fill fill, Show show) {
    SCOPED_TRACE(pszName);
    auto text = [show](const E& e) { return std::to_string(e.m_i64DeviceID) + ":" + show(e); };
    auto source = [fill](E& e) {
        e.m_uSequence = 77;
        e.m_iResult = 0;
        e.m_i64DeviceID = 3;
        fill(e, 3);
    };
    E model;
    source(model);
    const std::string strSource = text(model);
    ASSERT_NE(show(model), "null");
    kelvotest::CheckEventCopies<E>(
        source,
        [fill](E& e) {
            e.m_i64DeviceID = 5;
            fill(e, 5);
        },
        [&](const E& copy, const E& from) {
            EXPECT_EQ(text(copy), text(from));
            EXPECT_EQ(copy.m_uSequence, 77u);
            EXPECT_EQ(copy.m_iResult, 0);
        },
        [&](const E& copy, const E& assigned) {
            EXPECT_EQ(text(copy), strSource);
            EXPECT_EQ(text(assigned), strSource);
        },
        [&](const E& blank) { EXPECT_EQ(text(blank), "-1:null"); });
}

TEST(AccessControlEventsTest, CopiesOwnTheirListsAndSelfAssignmentIsSafe) {
    CheckListCopies<AccessControlGetOpenDoorRouteEvent>(
        "route groups (get)",
        [](AccessControlGetOpenDoorRouteEvent& e, int n) {
            e.m_iChannel = n;
            e.m_pRouteGroups = new ACRouteGroups(n, std::vector<ACRouteInfo>(n));
            (*e.m_pRouteGroups)[0][0].Door = n * 10;
        },
        [](const AccessControlGetOpenDoorRouteEvent& e) {
            if (e.m_pRouteGroups == nullptr) return std::string("null");
            return std::to_string(e.m_iChannel) + "/" + std::to_string(e.m_pRouteGroups->size()) + "/" +
                   std::to_string((*e.m_pRouteGroups)[0][0].Door);
        });
    CheckListCopies<AccessControlSetOpenDoorRouteEvent>(
        "route groups (set)",
        [](AccessControlSetOpenDoorRouteEvent& e, int n) {
            e.m_pRouteGroups = new ACRouteGroups(n);
            e.m_pRouteGroups->back().resize(n);
        },
        [](const AccessControlSetOpenDoorRouteEvent& e) {
            return e.m_pRouteGroups ? std::to_string(e.m_pRouteGroups->size()) + "/" +
                                          std::to_string(e.m_pRouteGroups->back().size())
                                    : std::string("null");
        });
    CheckListCopies<AccessControlSetHolidayEvent>(
        "holidays",
        [](AccessControlSetHolidayEvent& e, int n) {
            ACHolidayInfo h;
            h.No = n;
            h.Doors.assign(n, n);
            e.m_pHolidays = new std::vector<ACHolidayInfo>{h};
        },
        [](const AccessControlSetHolidayEvent& e) {
            return e.m_pHolidays ? std::to_string((*e.m_pHolidays)[0].No) + "/" +
                                       std::to_string((*e.m_pHolidays)[0].Doors.size())
                                 : std::string("null");
        });
    CheckListCopies<AccessControlNotifyQueryAccessCardEvent>(
        "cards",
        [](AccessControlNotifyQueryAccessCardEvent& e, int n) {
            e.m_pRecords = new std::vector<ACCardInfo>{Card("a", static_cast<unsigned char>(n)),
                                                       Card("b", static_cast<unsigned char>(n + 2))};
        },
        [](const AccessControlNotifyQueryAccessCardEvent& e) {
            if (e.m_pRecords == nullptr) return std::string("null");
            std::string s;
            for (const ACCardInfo& c : *e.m_pRecords) {
                s += c.CardNumber + std::to_string(c.Fingerprint[0][0]) +
                     std::to_string(c.Fingerprint[1][1023]);
            }
            return s;
        });
    CheckListCopies<AccessControlNotifyQueryAccessCardRecEvent>(
        "card records",
        [](AccessControlNotifyQueryAccessCardRecEvent& e, int n) {
            ACCardRecInfo r;
            r.Text = std::string(static_cast<size_t>(n), 'q');
            r.Time = n;
            e.m_pRecords = new std::vector<ACCardRecInfo>{r};
        },
        [](const AccessControlNotifyQueryAccessCardRecEvent& e) {
            return e.m_pRecords ? (*e.m_pRecords)[0].Text + std::to_string((*e.m_pRecords)[0].Time)
                                : std::string("null");
        });
    CheckListCopies<AccessControlNotifyQueryAccessLogEvent>(
        "log",
        [](AccessControlNotifyQueryAccessLogEvent& e, int n) {
            e.m_pRecords = new std::vector<ACLogInfo>(static_cast<size_t>(n));
        },
        [](const AccessControlNotifyQueryAccessLogEvent& e) {
            return e.m_pRecords ? std::to_string(e.m_pRecords->size()) : std::string("null");
        });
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
