// The event records of device management: the values each class is built with (through the event
// factory), deep copies of the owned list and record, the 1171 event the broadcast builds, and the intact
// test of backup files.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DevicePlainKinds.h"
#include "DeviceManager.h"
#include "DeviceManagerEvents.h"
#include "InternalEvents.h"
#include "KelvoLogicMsg.h"
#include "OrganizationTestSupport.h"
#include "TempDir.h"

namespace {

using namespace KelvoLogic;

// One class: its code, its name, and a check of every payload field's built value.
struct BuiltCase {
    // The code handed to the event factory, which the built event must also carry in its own
    // m_iCode.
    int iCode;
    const char* pszClass;
    // Receives the base pointer; each check casts it to the class it expects and reads the payload
    // through that.
    std::function<void(KelvoLogicEvent*)> fnCheck;
};

// The cast checks the real class of the object, which the code alone cannot show: a factory that
// set the right code on the wrong class fails here. The failure is recorded and null is returned.
template <class E>
E* As(KelvoLogicEvent* p) {
    E* pTyped = dynamic_cast<E*>(p);
    EXPECT_NE(pTyped, nullptr);
    return pTyped;
}

// Built once, on first use, and shared by later calls. The codes run without a gap from 1002 to
// 1039, which gives 1039 - 1002 + 1 = 38 entries. A new event class needs an entry here and a new
// count in the test that walks the table.
const std::vector<BuiltCase>& BuiltCases() {
    static const std::vector<BuiltCase> vec = {
        {1002, "Load",
         [](KelvoLogicEvent* p) { EXPECT_TRUE(As<DeviceManagerLoadEvent>(p)->m_strPath.empty()); }},
        {1003, "Save",
         [](KelvoLogicEvent* p) { EXPECT_TRUE(As<DeviceManagerSaveEvent>(p)->m_strPath.empty()); }},
        {1004, "AddGroup",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerAddGroupEvent>(p);
             // Ids start at -1 throughout this table, so an event whose sender forgot to fill one
             // in does not point at id 0.
             EXPECT_EQ(e->m_i64GroupID, -1);
             EXPECT_EQ(e->m_i64ParentID, -1);
             EXPECT_TRUE(e->m_strName.empty());
         }},
        {1005, "DelGroup",
         [](KelvoLogicEvent* p) { EXPECT_EQ(As<DeviceManagerDelGroupEvent>(p)->m_i64GroupID, -1); }},
        {1006, "ModifyGroup",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerModifyGroupEvent>(p);
             EXPECT_EQ(e->m_i64GroupID, -1);
             EXPECT_TRUE(e->m_strName.empty());
         }},
        {1007, "MoveGroup",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerMoveGroupEvent>(p);
             EXPECT_EQ(e->m_i64GroupID, -1);
             EXPECT_EQ(e->m_i64ParentID, -1);
         }},
        {1008, "AddRegion",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerAddRegionEvent>(p);
             EXPECT_EQ(e->m_i64RegionID, -1);
             EXPECT_EQ(e->m_i64ParentID, -1);
             EXPECT_TRUE(e->m_strName.empty());
         }},
        {1009, "DelRegion",
         [](KelvoLogicEvent* p) { EXPECT_EQ(As<DeviceManagerDelRegionEvent>(p)->m_i64RegionID, -1); }},
        {1010, "ModifyRegion",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerModifyRegionEvent>(p);
             EXPECT_EQ(e->m_i64RegionID, -1);
             EXPECT_TRUE(e->m_strName.empty());
         }},
        {1011, "MoveRegion",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerMoveRegionEvent>(p);
             EXPECT_EQ(e->m_i64RegionID, -1);
             EXPECT_EQ(e->m_i64ParentID, -1);
         }},
        {1012, "StartSearchDevice",
         [](KelvoLogicEvent* p) {
             // Search handles start at 0, unlike the ids, which start at -1.
             EXPECT_EQ(As<DeviceManagerStartSearchDeviceEvent>(p)->m_i64SearchHandle, 0);
         }},
        {1013, "StopSearchDevice",
         [](KelvoLogicEvent* p) {
             EXPECT_EQ(As<DeviceManagerStopSearchDeviceEvent>(p)->m_i64SearchHandle, 0);
         }},
        {1014, "SearchDevice",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerSearchDeviceEvent>(p);
             EXPECT_TRUE(e->m_strSearchText.empty());
             // The event owns this list through a plain pointer; null means that it holds none.
             EXPECT_EQ(e->m_pSearchList, nullptr);
         }},
        {1015, "ModifyDeviceIp",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerModifyDeviceIpEvent>(p);
             EXPECT_TRUE(e->m_strText1.empty() && e->m_strText2.empty() && e->m_strText3.empty());
             EXPECT_EQ(e->m_iValue, 0);
             // Another owned pointer that starts null. The copy test below covers what happens
             // when it is set.
             EXPECT_EQ(e->m_pIpSettings, nullptr);
         }},
        {1016, "AddDevice",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerAddDeviceEvent>(p);
             EXPECT_EQ(e->m_i64DeviceID, -1);
             EXPECT_EQ(e->m_i64GroupID, -1);
             EXPECT_TRUE(e->m_strName.empty() && e->m_strDomain.empty() && e->m_strUserName.empty() &&
                         e->m_strPassword.empty());
             EXPECT_EQ(e->m_iPort, 0);
             // The protocol starts at 1 while the port and the connect value start at 0, so
             // clearing the whole payload to zero would not give a correct event.
             EXPECT_EQ(e->m_iProtocol, 1);
             EXPECT_EQ(e->m_iConnect, 0);
         }},
        {1017, "DelDevice",
         [](KelvoLogicEvent* p) { EXPECT_EQ(As<DeviceManagerDelDeviceEvent>(p)->m_i64DeviceID, -1); }},
        {1018, "ModifyDevice",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerModifyDeviceEvent>(p);
             EXPECT_EQ(e->m_i64DeviceID, -1);
             EXPECT_TRUE(e->m_strName.empty() && e->m_strDomain.empty() && e->m_strUserName.empty() &&
                         e->m_strPassword.empty());
             EXPECT_EQ(e->m_iPort, 0);
             // The same start values as in the add event, including the protocol of 1.
             EXPECT_EQ(e->m_iProtocol, 1);
             EXPECT_EQ(e->m_iConnect, 0);
         }},
        {1019, "MoveDevice",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerMoveDeviceEvent>(p);
             EXPECT_EQ(e->m_i64DeviceID, -1);
             EXPECT_EQ(e->m_i64GroupID, -1);
         }},
        {1020, "UpdateDevice",
         [](KelvoLogicEvent* p) { EXPECT_EQ(As<DeviceManagerUpdateDeviceEvent>(p)->m_i64DeviceID, -1); }},
        {1021, "RebootDevice",
         [](KelvoLogicEvent* p) { EXPECT_EQ(As<DeviceManagerRebootDeviceEvent>(p)->m_i64DeviceID, -1); }},
        {1022, "ManualLoginDevice",
         [](KelvoLogicEvent* p) {
             EXPECT_EQ(As<DeviceManagerManualLoginDeviceEvent>(p)->m_i64DeviceID, -1);
         }},
        {1023, "ManualLogoutDevice",
         [](KelvoLogicEvent* p) {
             EXPECT_EQ(As<DeviceManagerManualLogoutDeviceEvent>(p)->m_i64DeviceID, -1);
         }},
        {1024, "EnableShowBinding",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerEnableShowBindingEvent>(p);
             EXPECT_EQ(e->m_i64DeviceID, -1);
             // This flag starts true, whereas the one in the alarm output event starts false. A
             // sender that wants it off has to say so.
             EXPECT_TRUE(e->m_bEnable);
         }},
        {1025, "SetDeviceTime",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerSetDeviceTimeEvent>(p);
             EXPECT_EQ(e->m_i64DeviceID, -1);
             EXPECT_EQ(e->m_i64DeviceTime, 0);
         }},
        {1026, "SetDeviceTimeZone",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerSetDeviceTimeZoneEvent>(p);
             EXPECT_EQ(e->m_i64DeviceID, -1);
             EXPECT_EQ(e->m_iTimeZone, 0);
         }},
        {1027, "QueryFarvoyDevice",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerQueryFarvoyDeviceEvent>(p);
             EXPECT_TRUE(e->m_strEmail.empty() && e->m_strPassword.empty());
         }},
        {1028, "ModifyChannel",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerModifyChannelEvent>(p);
             EXPECT_EQ(e->m_i64ChannelID, -1);
             EXPECT_TRUE(e->m_strName.empty());
         }},
        {1029, "MoveChannel",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerMoveChannelEvent>(p);
             EXPECT_EQ(e->m_i64ChannelID, -1);
             EXPECT_EQ(e->m_i64RegionID, -1);
         }},
        {1030, "EnableAlarmOut",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerEnableAlarmOutEvent>(p);
             EXPECT_EQ(e->m_i64DeviceID, -1);
             // The index starts at -1 like an id, which keeps an unset index apart from index 0.
             EXPECT_EQ(e->m_iIndex, -1);
             EXPECT_FALSE(e->m_bEnable);
         }},
        {1031, "AddEmap",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerAddEmapEvent>(p);
             EXPECT_EQ(e->m_i64EmapID, -1);
             EXPECT_EQ(e->m_i64ParentID, -1);
             EXPECT_EQ(e->m_i64GroupID, -1);
             EXPECT_EQ(e->m_i64RegionID, -1);
             EXPECT_TRUE(e->m_strName.empty() && e->m_strHyperlink.empty() && e->m_strImage.empty());
         }},
        {1032, "DelEmap",
         [](KelvoLogicEvent* p) { EXPECT_EQ(As<DeviceManagerDelEmapEvent>(p)->m_i64EmapID, -1); }},
        {1033, "ModifyEmap",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerModifyEmapEvent>(p);
             EXPECT_EQ(e->m_i64EmapID, -1);
             EXPECT_TRUE(e->m_strName.empty() && e->m_strHyperlink.empty() && e->m_strImage.empty());
         }},
        {1034, "MoveEmap",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerMoveEmapEvent>(p);
             EXPECT_EQ(e->m_i64EmapID, -1);
             // Each of the two destinations has a flag and an id of its own. With both flags false
             // and both ids at -1, a fresh event names no destination.
             EXPECT_FALSE(e->m_bToGroup);
             EXPECT_EQ(e->m_i64GroupID, -1);
             EXPECT_FALSE(e->m_bToRegion);
             EXPECT_EQ(e->m_i64RegionID, -1);
         }},
        {1035, "NotifySearchDevice",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerNotifySearchDeviceEvent>(p);
             // Looping over pointers checks the seven texts without copying them. The type is
             // spelled out because the braces hold addresses of separate members.
             for (const std::string* s : {&e->m_strText1, &e->m_strText2, &e->m_strText3, &e->m_strText4,
                                          &e->m_strText5, &e->m_strText6, &e->m_strText7}) {
                 EXPECT_TRUE(s->empty());
             }
             // The two numbers start differently, at 4 and at 0, so they cannot be swapped or
             // zeroed together unnoticed.
             EXPECT_EQ(e->m_iValue1, 4);
             EXPECT_EQ(e->m_iValue2, 0);
         }},
        {1036, "NotifyConnectStatus",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerNotifyConnectStatusEvent>(p);
             EXPECT_EQ(e->m_i64DeviceID, -1);
             EXPECT_FALSE(e->m_bOnline);
             EXPECT_EQ(e->m_iStatus, 0);
         }},
        {1037, "NotifyUpdateFinish",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerNotifyUpdateFinishEvent>(p);
             EXPECT_EQ(e->m_i64DeviceID, -1);
             // Starts true, so a sender that reports a refresh that did not happen has to clear
             // it.
             EXPECT_TRUE(e->m_bRefreshed);
             // A borrowed pointer, unlike the list and the record in the events above: the event
             // does not free it.
             EXPECT_EQ(e->m_pDevice, nullptr);
         }},
        {1038, "NotifyChannelStatus",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerNotifyChannelStatusEvent>(p);
             EXPECT_EQ(e->m_i64DeviceID, -1);
             // The channel number starts at -1, but its type and both status values start at 0.
             EXPECT_EQ(e->m_iChannel, -1);
             EXPECT_EQ(e->m_iChannelType, 0);
             EXPECT_EQ(e->m_iOldStatus, 0);
             EXPECT_EQ(e->m_iNewStatus, 0);
         }},
        {1039, "NotifyDeviceLimit",
         [](KelvoLogicEvent* p) {
             auto* e = As<DeviceManagerNotifyDeviceLimitEvent>(p);
             EXPECT_EQ(e->m_i64DeviceID, -1);
             EXPECT_FALSE(e->m_bDeviceLimit);
             EXPECT_TRUE(e->m_strName.empty());
             EXPECT_EQ(e->m_iLimit, 0);
         }},
    };
    return vec;
}

TEST(DeviceManagerEventsTest, EveryClassIsBuiltByTheFactoryWithItsValues) {
    // Catches an entry dropped from the table, which the loop by itself would pass over silently.
    ASSERT_EQ(BuiltCases().size(), 38u);
    for (const BuiltCase& c : BuiltCases()) {
        SCOPED_TRACE(c.pszClass);
        // The factory hands over a raw pointer that the caller must delete. Here that happens
        // through the base class at the end of each turn.
        std::unique_ptr<KelvoLogicEvent> p(KelvoLogicMsg::CreateEvent(c.iCode));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_iCode, c.iCode);
        EXPECT_EQ(p->m_iStage, EVENT_STAGE_REQUEST);
        EXPECT_EQ(p->m_uSequence, 0u);
        // The result starts at 1, not at the 0 that stands for success, so an event nobody has
        // handled does not look like one that worked.
        EXPECT_EQ(p->m_iResult, 1);
        EXPECT_EQ(p->m_i64Time, 0);
        c.fnCheck(p.get());
    }
    // The codes just outside the range, 1001 below and 1040 and 1041 above, give null and not a
    // generic event.
    for (int iCode : {1001, 1040, 1041}) EXPECT_EQ(KelvoLogicMsg::CreateEvent(iCode), nullptr) << iCode;
}

TEST(DeviceManagerEventsTest, CopiesOwnTheirListAndRecord) {
    std::vector<std::string> vecThree = {"a", "b", "c"};
    IpSettingsRecord stSettings;
    // The record and the ModifyDeviceIp event have fields of the same name. The record gets 7 and
    // an address while the event later gets 3 and "t1", so a copy that mixed up the two levels
    // would show.
    stSettings.m_iValue = 7;
    stSettings.m_strText1 = "10.0.0.9";
    stSettings.m_strText4 = "255.0.0.0";

    // Copy construction, then the source goes first.
    auto* pSearch = new DeviceManagerSearchDeviceEvent;
    pSearch->m_strSearchText = "find";
    // Allocated with new because the event takes ownership and frees the list when it is
    // destroyed.
    pSearch->m_pSearchList = new std::vector<std::string>(vecThree);
    // All four header values set here differ from the ones the constructor gives (request stage,
    // 0, 1 and 0). A copy that carried over only the payload would therefore fail the checks
    // below.
    pSearch->m_iStage = EVENT_STAGE_RESPONSE;
    pSearch->m_uSequence = 42;
    pSearch->m_iResult = 0;
    pSearch->m_i64Time = 99;
    DeviceManagerSearchDeviceEvent copied(*pSearch);
    // Assignment over an event that already owns a list frees that list (ASan would see a leak).
    DeviceManagerSearchDeviceEvent assigned;
    // Gives the target a list of its own, so the assignment has something to free before it takes
    // the new contents.
    assigned.m_pSearchList = new std::vector<std::string>{"old"};
    assigned = *pSearch;
    // The source goes before the copies are read. Had either copy merely taken over the pointer,
    // the checks below would read freed memory.
    delete pSearch;
    // Copy construction and assignment must end in the same state, so both results go through the
    // same checks.
    for (const DeviceManagerSearchDeviceEvent* p : {&copied, &assigned}) {
        ASSERT_NE(p->m_pSearchList, nullptr);
        EXPECT_EQ(*p->m_pSearchList, vecThree);
        EXPECT_EQ(p->m_strSearchText, "find");
        EXPECT_EQ(p->m_iCode, 1014);
        EXPECT_EQ(p->m_iStage, EVENT_STAGE_RESPONSE);
        EXPECT_EQ(p->m_uSequence, 42u);
        EXPECT_EQ(p->m_iResult, 0);
        EXPECT_EQ(p->m_i64Time, 99);
    }
    // Equal contents but different addresses: each event has its own list, and destroying both
    // frees each list once.
    EXPECT_NE(copied.m_pSearchList, assigned.m_pSearchList);
    // Self-assignment changes nothing.
    std::vector<std::string>* pBefore = copied.m_pSearchList;
    // Taking the address and dereferencing it keeps compilers from warning about a plain
    // self-assignment. Without a guard in the operator, the event would free its own list and then
    // copy from it.
    copied = *&copied;
    // The address is unchanged too, so the list was left in place and not copied anew.
    EXPECT_EQ(copied.m_pSearchList, pBefore);
    EXPECT_EQ(*copied.m_pSearchList, vecThree);

    // The same sequence for the other owning event: fill the source, copy it, assign it over a
    // target that already owns a record, and delete the source before reading.
    auto* pIp = new DeviceManagerModifyDeviceIpEvent;
    pIp->m_strText1 = "t1";
    pIp->m_iValue = 3;
    pIp->m_pIpSettings = new IpSettingsRecord(stSettings);
    DeviceManagerModifyDeviceIpEvent ipCopied(*pIp);
    DeviceManagerModifyDeviceIpEvent ipAssigned;
    ipAssigned.m_pIpSettings = new IpSettingsRecord;
    ipAssigned = *pIp;
    delete pIp;
    for (const DeviceManagerModifyDeviceIpEvent* p : {&ipCopied, &ipAssigned}) {
        ASSERT_NE(p->m_pIpSettings, nullptr);
        EXPECT_EQ(p->m_pIpSettings->m_iValue, 7);
        EXPECT_EQ(p->m_pIpSettings->m_strText1, "10.0.0.9");
        EXPECT_EQ(p->m_pIpSettings->m_strText4, "255.0.0.0");
        EXPECT_EQ(p->m_strText1, "t1");
        EXPECT_EQ(p->m_iValue, 3);
    }
    // A null owned pointer stays null in a copy, and assigning it frees the target's own.
    DeviceManagerModifyDeviceIpEvent empty;
    // At this point ipAssigned still owns the record copied from pIp, so this assignment has to
    // free it and leave null behind.
    ipAssigned = empty;
    EXPECT_EQ(ipAssigned.m_pIpSettings, nullptr);
    // The outer braces matter: with round brackets this line could be read as the declaration of a
    // function.
    DeviceManagerSearchDeviceEvent emptyCopy{DeviceManagerSearchDeviceEvent()};
    EXPECT_EQ(emptyCopy.m_pSearchList, nullptr);
}

TEST(DeviceManagerEventsTest, AnUpdateEventNeverOwnsItsDevice) {
    // The test holds its own reference to this device until the Release() at the end.
    IDevice* pDevice = new DeviceUnknown(nullptr);
    pDevice->SetName("kept");
    {
        // The block makes the copy end before the name is read below. The original is deleted by
        // hand inside it, so both destructors have run by then.
        auto* pEvent = new DeviceManagerNotifyUpdateFinishEvent;
        pEvent->m_pDevice = pDevice;
        DeviceManagerNotifyUpdateFinishEvent copy(*pEvent);
        // The copy has the same pointer and not a second device, in contrast to the deep copies of
        // the list and the record.
        EXPECT_EQ(copy.m_pDevice, pDevice);
        delete pEvent;
    }
    EXPECT_STREQ(pDevice->GetName(), "kept");  // ASan: still alive
    // Gives up the test's own reference. If an event had released the device as well, this would
    // be one release too many.
    pDevice->Release();
}

TEST(DeviceManagerEventsTest, TheChangeEventCarriesKindIdAndType) {
    // Pairs an event code with the kind of change it is broadcast as. A kind of 0 is this table's
    // own mark for a code that must produce no message.
    const struct {
        int iCode;
        int iKind;
    } kCases[] = {{1016, DEVICE_CHANGE_ADDED},
                  {1017, DEVICE_CHANGE_DELETED},
                  {1037, DEVICE_CHANGE_UPDATED},
                  {1018, 0},
                  {1036, 0},
                  {0, 0}};
    for (const auto& c : kCases) {
        // The id 77 and the NVR type are passed unchanged for every code, so the checks below show
        // that both are carried through whatever the kind.
        ozl::DRef<KelvoLogicMsg> msg = DeviceManager::NewDeviceChangedMsg(c.iCode, 77, DEVICE_TYPE_NVR);
        // For codes such as 1018 and 1036 an empty reference is the correct outcome: modifying a
        // device or a change in its connection is not broadcast this way. There is no event to
        // look at, so the loop moves on.
        if (c.iKind == 0) {
            EXPECT_FALSE(msg) << c.iCode;
            continue;
        }
        ASSERT_TRUE(msg) << c.iCode;
        EXPECT_EQ(msg->GetType(), 1171);
        // The event is read in place and not deleted here, as it belongs to the message.
        auto* pEvent = dynamic_cast<InternalNotifyDeviceChangedEvent*>(msg->m_pEvent);
        ASSERT_NE(pEvent, nullptr);
        EXPECT_EQ(pEvent->m_i64DeviceID, 77);
        EXPECT_EQ(pEvent->m_iDeviceType, DEVICE_TYPE_NVR);
        EXPECT_EQ(pEvent->m_iChangeType, c.iKind);
    }
}

// One character above 1 among the first ten is enough. A lone "<" (60) passes though the file is
// shorter than ten. Nine zeros and then a 2 pass because the tenth character still counts, while
// ten ones followed by "A" fail because the eleventh does not.
TEST(DeviceManagerEventsTest, AFileIsIntactWhenOneOfItsFirstTenCharactersIsAboveOne) {
    kelvotest::TempDir dir;
    const struct {
        const char* pszName;
        // Held as a string and not as a C pointer because some rows contain zero characters. Those
        // rows give an explicit length, since a plain literal would end at its first zero.
        std::string strData;
        bool bIntact;
    } kCases[] = {
        {"empty", "", false},
        {"zeros", std::string(10, '\0'), false},
        {"zeros and ones", std::string("\0\1\0\1\1\0\0\1\0\1", 10), false},
        {"one angle bracket", "<", true},
        {"xml", "<?xml version=\"1.0\"?>", true},
        {"above one after nine zeros", std::string(9, '\0') + "\2", true},
        {"above one only at the eleventh", std::string(10, '\1') + "A", false},
    };
    for (const auto& c : kCases) {
        // The row's name is also its file name, so names must be unique and valid in a path.
        std::string strPath = dir.File(c.pszName);
        orgtest::WriteFile(strPath, c.strData);
        EXPECT_EQ(DeviceManager::IsFileIntact(strPath.c_str()), c.bIntact) << c.pszName;
    }
    // A file that cannot be opened and a null path both count as not intact, so callers need no
    // check of their own first.
    EXPECT_FALSE(DeviceManager::IsFileIntact(dir.File("missing").c_str()));
    EXPECT_FALSE(DeviceManager::IsFileIntact(nullptr));
}

}  // namespace
