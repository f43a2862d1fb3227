// libFuzzer target: arbitrary answers and row lists as the device SDK hands them to the intercom and the
// access-control modules. Input: byte 0 picks a request, which either module posts and parks (the
// simulated SDK never answers it); byte 1 the answer's type, byte 2 its error code, then its payload;
// byte 3 a pushed row type, byte 4 whose query the rows claim to answer, byte 5 the row count, then the
// rows' bytes. Every field is filled from the input within its type (texts without their NUL, any
// integers); the answer goes to both modules as the SDK sends it, and so do the rows. The library is
// started once on the simulated SDK and intercom stacks in a temporary folder.
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AccessControl.h"
#include "FuzzBusSettle.h"
#include "KelvoLogicImpl.h"
#include "LibraryModules.h"
#include "VideoTalk.h"
#include "ozl/DPrintLog.h"
#include "tarsdk/SimSdk.h"
#include "vtstack/VTStackSim.h"

using namespace KelvoLogic;

namespace {

constexpr int64_t kDevice = 1;

// Reads the input field by field; past its end every field reads as zero.
class Reader {
public:
    Reader(const uint8_t* pData, size_t uSize) : m_pData(pData), m_uSize(uSize) {}
    void Take(void* pOut, size_t uBytes) {
        size_t uHave = m_uPos < m_uSize ? m_uSize - m_uPos : 0;
        size_t uCopy = uHave < uBytes ? uHave : uBytes;
        memset(pOut, 0, uBytes);
        if (uCopy > 0) memcpy(pOut, m_pData + m_uPos, uCopy);
        m_uPos += uBytes;
    }
    template <class T>
    T Get() {
        T value;
        Take(&value, sizeof value);
        return value;
    }
    bool Bool() { return (Get<uint8_t>() & 1) != 0; }

private:
    const uint8_t* m_pData;
    size_t m_uSize;
    size_t m_uPos = 0;
};

VTStackSim::Sim* g_pStacks = nullptr;
Tarsdk::SimSdk* g_pSdk = nullptr;
KelvoLogicImpl* g_pImpl = nullptr;
kelvofuzz::DropHandler* g_pSettle = nullptr;
VideoTalk* g_pTalk = nullptr;
AccessControl* g_pAccess = nullptr;
int g_iTalkQuery = 0;    // the intercom's running card-record query
int g_iAccessQuery = 0;  // the access control's

void Settle() { g_pSettle->Settle(g_pImpl->GetBus()); }

// The request id the SDK gave the last request (after the bus parked it).
int LastRequestID() {
    Settle();
    std::vector<Tarsdk::SimCall> vec = g_pSdk->Journal();
    g_pSdk->ClearJournal();
    for (auto it = vec.rbegin(); it != vec.rend(); ++it)
        if (it->iRequestID > 0) return it->iRequestID;
    return -1;
}

int PostRequest(uint8_t uWhich) {
    static const std::vector<int32_t> s_vecTargets = {101, 102};
    static const VTCardRecord s_card{"fuzz", 1, 0};
    switch (uWhich % 10) {
        case 0:
            return g_pTalk->Unlock(kDevice);
        case 1:
            return g_pTalk->SendAnnouncement(kDevice, "t", "c", &s_vecTargets);
        case 2:
            return g_pTalk->AddCard(kDevice, 1, "101", &s_card);
        case 3:
            return g_pTalk->StartQueryTalkLog(kDevice, 0, 1);
        case 4:
            return g_pAccess->OpenDoor(kDevice, 0);
        case 5:
            return g_pAccess->GetDoorStatus(kDevice, 1);
        case 6:
            return g_pAccess->QueryDoorStatus(kDevice, 2);
        case 7:
            return g_pAccess->GetRepeatEnterAlarm(kDevice, 3);
        case 8:
            return g_pAccess->GetOpenDoorRoute(kDevice, 4);
        default:
            return g_pAccess->StartQueryAccessCard(kDevice);
    }
}

template <class Msg>
std::shared_ptr<Msg> Answer(int32_t iType) {
    auto p = std::make_shared<Msg>();
    p->iType = iType;
    p->iKind = Tarsdk::SDK_MSG_RESPONSE;
    p->llDeviceID = kDevice;
    return p;
}

// An answer of the type byte 1 names, as the SDK lays it out for that type.
std::shared_ptr<Tarsdk::SdkDeviceMsg> BuildAnswer(uint8_t uType, Reader& in,
                                                  std::unique_ptr<Tarsdk::SdkRouteGroups>& pGroups) {
    switch (uType % 8) {
        case 0: {
            auto p = Answer<Tarsdk::SdkDoorStatusMsg>(Tarsdk::SDK_MSG_DOOR_STATUS);
            in.Take(&p->stPayload, sizeof p->stPayload);
            return p;
        }
        case 1: {
            auto p = Answer<Tarsdk::SdkDoorStateMsg>(Tarsdk::SDK_MSG_DOOR_STATE);
            p->stPayload.iChannel = in.Get<int32_t>();
            p->stPayload.bState = in.Get<uint8_t>();
            return p;
        }
        case 2: {
            auto p = Answer<Tarsdk::SdkRepeatEnterAlarmMsg>(Tarsdk::SDK_MSG_REPEAT_ENTER_ALARM);
            p->stPayload.iChannel = in.Get<int32_t>();
            p->stPayload.bEnable = in.Get<uint8_t>();
            return p;
        }
        case 3: {
            auto p = Answer<Tarsdk::SdkOpenDoorRouteMsg>(Tarsdk::SDK_MSG_OPEN_DOOR_ROUTE);
            p->stPayload.iChannel = in.Get<int32_t>();
            // The groups are the SDK's, read during the call; none at all is a null pointer.
            if (in.Bool()) {
                pGroups = std::make_unique<Tarsdk::SdkRouteGroups>(in.Get<uint8_t>() % 5);
                for (auto& group : *pGroups) {
                    group.resize(in.Get<uint8_t>() % 5);
                    for (Tarsdk::SdkRouteEntry& entry : group) in.Take(&entry, sizeof entry);
                }
            }
            Tarsdk::SetRouteGroups(p->stPayload, pGroups.get());
            return p;
        }
        case 4: {
            auto p = Answer<Tarsdk::SdkCardAddedMsg>(Tarsdk::SDK_MSG_CARD_ADDED);
            p->stPayload.iRecordNo = in.Get<int32_t>();
            return p;
        }
        case 5: {
            auto p = Answer<Tarsdk::SdkAnnouncementSentMsg>(Tarsdk::SDK_MSG_ANNOUNCEMENT_SENT);
            in.Take(&p->stPayload, sizeof p->stPayload);
            return p;
        }
        case 6:
            return Answer<Tarsdk::SdkDeviceMsg>(Tarsdk::SDK_MSG_DOOR_CONTROLLED);
        default:
            // A type neither module knows. The SDK lays every type it has out in that type's own class, so a
            // bare message is never given one of them: the SDK's types lie below 20000.
            return Answer<Tarsdk::SdkDeviceMsg>(20000 + static_cast<int32_t>(in.Get<uint16_t>()));
    }
}

template <class Record>
void FillRecord(Record& r, Reader& in);

template <>
void FillRecord(Tarsdk::SdkCardRecord& r, Reader& in) {
    in.Take(r.szCardNumber, sizeof r.szCardNumber);
    r.iType = in.Get<int32_t>();
    r.iFingerprintCount = in.Get<int32_t>();
    r.iFingerprintLength = in.Get<int32_t>();
    in.Take(r.abFingerprint, in.Bool() ? sizeof r.abFingerprint : 0);
}
template <>
void FillRecord(Tarsdk::SdkCardRecRecord& r, Reader& in) {
    in.Take(r.szText, sizeof r.szText);
    in.Take(r.szText2, sizeof r.szText2);
    r.iValue1 = in.Get<int32_t>();
    r.iValue2 = in.Get<int32_t>();
    r.llTime = in.Get<int64_t>();
    r.bFlag = in.Bool();
    r.iValue4 = in.Get<int32_t>();
    r.iValue3 = in.Get<int32_t>();
}
template <>
void FillRecord(Tarsdk::SdkLogRecord& r, Reader& in) {
    r.llTime = in.Get<int64_t>();
    in.Take(r.szText, sizeof r.szText);
}
template <>
void FillRecord(Tarsdk::SdkTalkLogRecord& r, Reader& in) {
    in.Take(r.szRoom, sizeof r.szRoom);
    r.llTime = in.Get<int64_t>();
    r.iValue = in.Get<int32_t>();
    r.bFlagA = in.Bool();
    r.bFlagB = in.Bool();
}
template <>
void FillRecord(Tarsdk::SdkAlarmRecordRecord& r, Reader& in) {
    in.Take(r.szRoom, sizeof r.szRoom);
    r.iAlarmType = in.Get<int32_t>();
    r.llTime = in.Get<int64_t>();
}

template <class Msg>
std::shared_ptr<Tarsdk::SdkDeviceMsg> Rows(int32_t iType, int iRequestID, size_t uCount, Reader& in) {
    auto p = std::make_shared<Msg>();
    p->iType = iType;
    p->iKind = Tarsdk::SDK_MSG_NOTIFY;
    p->iRequestID = iRequestID;
    p->llDeviceID = kDevice;
    p->stPayload.vecRecords.resize(uCount);
    for (auto& r : p->stPayload.vecRecords) FillRecord(r, in);
    return p;
}

std::shared_ptr<Tarsdk::SdkDeviceMsg> BuildRows(uint8_t uType, uint8_t uOwner, uint8_t uCount, Reader& in) {
    const int aOwners[] = {0, g_iTalkQuery, g_iAccessQuery, -1};
    const int iRequestID = aOwners[uOwner % 4];
    const size_t uRows = uCount % 8;
    switch (uType % 5) {
        case 0:
            return Rows<Tarsdk::SdkCardRowsMsg>(Tarsdk::SDK_MSG_CARD_ROWS, iRequestID, uRows, in);
        case 1:
            return Rows<Tarsdk::SdkCardRecRowsMsg>(Tarsdk::SDK_MSG_CARD_REC_ROWS, iRequestID, uRows, in);
        case 2:
            return Rows<Tarsdk::SdkLogRowsMsg>(Tarsdk::SDK_MSG_LOG_ROWS, iRequestID, uRows, in);
        case 3:
            return Rows<Tarsdk::SdkTalkLogRowsMsg>(Tarsdk::SDK_MSG_TALK_LOG_ROWS, iRequestID, uRows, in);
        default:
            return Rows<Tarsdk::SdkAlarmRecordRowsMsg>(Tarsdk::SDK_MSG_ALARM_RECORD_ROWS, iRequestID, uRows,
                                                       in);
    }
}

void Deliver(const Tarsdk::SdkMsg* pMsg) {
    VideoTalk::SdkCallback<VideoTalk>(0, pMsg, g_pTalk);
    AccessControl::SdkCallback<AccessControl>(0, pMsg, g_pAccess);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    // The modules open their files in the working folder when they start: a fresh one, left again
    // afterwards so that libFuzzer finds the corpus folders it was given.
    char szDir[] = "/tmp/sdk-handlers-fuzz-XXXXXX";
    char szHere[4096];
    if (getcwd(szHere, sizeof szHere) == nullptr || mkdtemp(szDir) == nullptr || chdir(szDir) != 0) abort();
    // Made once and kept for the whole run: the simulations call back on their own threads until exit.
    g_pStacks = new VTStackSim::Sim;
    VTStack::SetApi(VTStackSim::Api());
    g_pSdk = new Tarsdk::SimSdk;
    // Every request stays parked until the fuzzer answers it.
    Tarsdk::SimScript stNever;
    stNever.bNoAnswer = true;
    for (const char* pszOperation : {"ControlDoor", "SendAnnouncement", "AddCard", "StartQueryTalkLog",
                                     "GetDoorStatus", "QueryDoorStatus", "GetRepeatEnterAlarm",
                                     "GetOpenDoorRoute", "StartQueryAccessCard", "StartQueryAccessCardRec"})
        g_pSdk->Script(pszOperation, Tarsdk::SimSdk::kAnyDevice, stNever);
    g_pImpl = new KelvoLogicImpl(LibraryModules());
    g_pImpl->Init(g_pSdk, ".");
    g_pSettle = new kelvofuzz::DropHandler;
    g_pImpl->GetBus()->AddHandler(ozl::DRef<ozl::DMsgHandler>(g_pSettle));
    g_pTalk = dynamic_cast<VideoTalk*>(g_pImpl->GetLogicMdl(LOGIC_MDL_VIDEO_TALK));
    g_pAccess = dynamic_cast<AccessControl*>(g_pImpl->GetLogicMdl(LOGIC_MDL_ACCESS_CONTROL));
    if (g_pTalk == nullptr || g_pAccess == nullptr) abort();
    g_pTalk->StartQueryUnlockLog(kDevice, 0, 1);
    g_iTalkQuery = LastRequestID();
    g_pAccess->StartQueryAccessCardRec(kDevice, 0, 1);
    g_iAccessQuery = LastRequestID();
    if (g_iTalkQuery <= 0 || g_iAccessQuery <= 0) abort();
    if (chdir(szHere) != 0) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
    if (uSize < 6) return 0;
    Reader in(pData + 6, uSize - 6);
    if (PostRequest(pData[0]) < 0) abort();
    const int iRequestID = LastRequestID();
    if (iRequestID <= 0) abort();
    std::unique_ptr<Tarsdk::SdkRouteGroups> pGroups;
    std::shared_ptr<Tarsdk::SdkDeviceMsg> pAnswer = BuildAnswer(pData[1], in, pGroups);
    pAnswer->iRequestID = iRequestID;
    pAnswer->iErrorCode = static_cast<int8_t>(pData[2]);
    Deliver(pAnswer.get());
    // Every request is answered once: nothing stays parked.
    if (g_pTalk->PendingRequests() + g_pAccess->PendingRequests() != 2) abort();
    Deliver(BuildRows(pData[3], pData[4], pData[5], in).get());
    Settle();
    return 0;
}
