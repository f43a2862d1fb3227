#include "VideoTalk.h"

#include "IDeviceManager.h"
#include "IDeviceVTO.h"
#include "InheritVideoTalkAddCardEvent.h"
#include "KelvoEventCodes.h"
#include "SettingsDirectory.h"
#include "VT/VTClient.h"
#include "VT/VTServer.h"
#include "VTNumbers.h"
#include "VideoTalkEvents.h"
#include "VideoTalkSettings.h"

namespace KelvoLogic {

namespace {

// The value between these two, 1, is the one VTServer sets when it reserves a supervisor for a
// routed call; it accepts only 0 as free.
constexpr int32_t kTalkStateIdle = 0;
constexpr int32_t kTalkStateTalking = 2;

std::string SettingsPath() { return SettingsDirectory::Instance()->GetFullPath(VideoTalk::SETTINGS_FILE); }

}  // namespace

VideoTalk::VideoTalk(KelvoLogicImpl* pOwner, const Tarsdk::ITARSDKEntity* pEntity, const char* pszConfigDir)
    : KelvoLogicBase<IVideoTalk>(pOwner, pEntity, pszConfigDir) {}

// Stops no stack and saves no settings itself; that is the work of UnInit.
VideoTalk::~VideoTalk() = default;

int VideoTalk::Init() {
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        if (!m_pDBManager) {
            m_pDBManager = std::make_shared<VideoTalkDBManager>(VideoTalkDBManager::DefaultPath());
            m_pDBManager->SetWaitBus(m_pBus);
        }
    }
    m_bDevicesChecked = false;
    DropDevicesNotHeld();
    if (m_pEntity != nullptr) {
        auto* pConfig =
            static_cast<Tarsdk::ConfigSubModule*>(m_pEntity->GetSubModule(Tarsdk::SDK_MODULE_CONFIG));
        m_pConfigModule = pConfig;
        if (pConfig != nullptr) pConfig->RegisterCallback(&VideoTalk::SdkCallback<VideoTalk>, this);
    }
    // Without a readable file the defaults stay.
    VideoTalkSettings::Instance()->Load(SettingsPath());
    // The server first: the client registers with it.
    VTServer::Instance()->Init(m_pOwner);
    VTClient::Instance()->Init(m_pOwner);
    return 0;
}

int VideoTalk::UnInit() {
    Tarsdk::ConfigSubModule* pConfig = m_pConfigModule.exchange(nullptr);
    if (pConfig != nullptr) pConfig->UnregisterCallback(&VideoTalk::SdkCallback<VideoTalk>, this);
    // Both stacks stop (each release waits for its call-backs in flight) before either wrapper goes: a
    // server call-back reaches into the client wrapper, so the client must outlive the server stack.
    VTClient::Instance()->UnInit();
    VTServer::Instance()->UnInit();
    VTClient::DestroyInstance();
    VTServer::DestroyInstance();
    VideoTalkSettings::Instance()->Save(SettingsPath());
    VideoTalkSettings::DestroyInstance();
    std::shared_ptr<VideoTalkDBManager> pStore;
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        pStore.swap(m_pDBManager);
    }
    // Closed here, or by the last call still using it.
    pStore.reset();
    return 0;
}

// ---- Requests (host threads) ----

#define KELVO_VT_NUMBER_REQUEST(Op)                             \
    if (pszNumber == nullptr) return -1;                        \
    return Post<VideoTalk##Op##Event>(EventCode::VideoTalk##Op, \
                                      [&](VideoTalk##Op##Event& e) { e.m_strNumber = pszNumber; })
#define KELVO_VT_DEVICE_REQUEST(Op, ...)                                                \
    Post<VideoTalk##Op##Event>(EventCode::VideoTalk##Op, [&](VideoTalk##Op##Event& e) { \
        e.m_i64DeviceID = i64DeviceID;                                                  \
        __VA_ARGS__;                                                                    \
    })

int VideoTalk::Shout(const char* pszNumber) { KELVO_VT_NUMBER_REQUEST(Shout); }
int VideoTalk::Call(const char* pszNumber) { KELVO_VT_NUMBER_REQUEST(Call); }
int VideoTalk::AcceptCall(const char* pszNumber) { KELVO_VT_NUMBER_REQUEST(AcceptCall); }
int VideoTalk::HangupCall(const char* pszNumber) { KELVO_VT_NUMBER_REQUEST(HangupCall); }

int VideoTalk::Unlock(int64_t i64DeviceID) { return KELVO_VT_DEVICE_REQUEST(Unlock); }

int VideoTalk::SendAnnouncement(int64_t i64DeviceID, const char* pszTitle, const char* pszContent,
                                const std::vector<int32_t>* pTargets) {
    if (pszTitle == nullptr || pszContent == nullptr) return -1;
    // The event gets its own copy of the targets, because it may be handled after the caller's
    // vector is gone. A null list becomes an empty one, so the handler finds a vector either way.
    return KELVO_VT_DEVICE_REQUEST(
        SendAnnouncement, e.m_strTitle = pszTitle, e.m_strContent = pszContent,
        e.m_pTargets = pTargets ? new std::vector<int32_t>(*pTargets) : new std::vector<int32_t>());
}

// The times are passed on as given; a range whose end lies before its start is not refused here.
int VideoTalk::StartQueryTalkLog(int64_t i64DeviceID, int64_t i64StartTime, int64_t i64EndTime) {
    return KELVO_VT_DEVICE_REQUEST(StartQueryTalkLog, e.m_i64StartTime = i64StartTime,
                                   e.m_i64EndTime = i64EndTime);
}
// Carries only the device id, so a stop request cannot tell two queries on the same device apart.
int VideoTalk::StopQueryTalkLog(int64_t i64DeviceID) { return KELVO_VT_DEVICE_REQUEST(StopQueryTalkLog); }
int VideoTalk::StartQueryAlarmRecord(int64_t i64DeviceID, int64_t i64StartTime, int64_t i64EndTime) {
    return KELVO_VT_DEVICE_REQUEST(StartQueryAlarmRecord, e.m_i64StartTime = i64StartTime,
                                   e.m_i64EndTime = i64EndTime);
}
int VideoTalk::StopQueryAlarmRecord(int64_t i64DeviceID) {
    return KELVO_VT_DEVICE_REQUEST(StopQueryAlarmRecord);
}
int VideoTalk::StartQueryUnlockLog(int64_t i64DeviceID, int64_t i64StartTime, int64_t i64EndTime) {
    return KELVO_VT_DEVICE_REQUEST(StartQueryUnlockLog, e.m_i64StartTime = i64StartTime,
                                   e.m_i64EndTime = i64EndTime);
}
int VideoTalk::StopQueryUnlockLog(int64_t i64DeviceID) { return KELVO_VT_DEVICE_REQUEST(StopQueryUnlockLog); }

// The card is required and is copied to the heap for the event, so the caller may free its own at
// once. A missing room is allowed and becomes an empty text.
int VideoTalk::AddCard(int64_t i64DeviceID, int64_t i64PersonID, const char* pszRoom,
                       const VTCardRecord* pCard) {
    if (pCard == nullptr) return -1;
    return KELVO_VT_DEVICE_REQUEST(AddCard, e.m_i64PersonID = i64PersonID,
                                   e.m_strRoom = pszRoom ? pszRoom : "",
                                   e.m_pCard = new VTCardRecord(*pCard));
}

// The person id alone selects what to delete; neither a card nor a room is sent.
int VideoTalk::DelCard(int64_t i64DeviceID, int64_t i64PersonID) {
    return KELVO_VT_DEVICE_REQUEST(DelCard, e.m_i64PersonID = i64PersonID);
}

// Copies its arguments as AddCard does; only the event type and code differ.
int VideoTalk::ModifyCard(int64_t i64DeviceID, int64_t i64PersonID, const char* pszRoom,
                          const VTCardRecord* pCard) {
    if (pCard == nullptr) return -1;
    return KELVO_VT_DEVICE_REQUEST(ModifyCard, e.m_i64PersonID = i64PersonID,
                                   e.m_strRoom = pszRoom ? pszRoom : "",
                                   e.m_pCard = new VTCardRecord(*pCard));
}

#undef KELVO_VT_NUMBER_REQUEST
#undef KELVO_VT_DEVICE_REQUEST

// ---- Synchronous operations (caller's thread) ----

int VideoTalk::SetDeviceManager(IDeviceManager* pDeviceManager) {
    m_pDeviceManager = pDeviceManager;
    DropDevicesNotHeld();
    return 0;
}

// Both halves are needed: the server must have completed its start, and this PC's client must have
// registered.
bool VideoTalk::IsReady() { return VTServer::Instance()->IsInit() && VTClient::Instance()->IsRegistered(); }

std::string VideoTalk::GetAddress() { return VideoTalkSettings::Instance()->GetAddress(); }

int VideoTalk::SetAddress(const char* pszAddress) {
    if (pszAddress == nullptr) return -1;
    // Changes the settings only; no stack is restarted here.
    VideoTalkSettings::Instance()->SetAddress(pszAddress);
    return 0;
}

int32_t VideoTalk::GetMaxRingTime() { return VideoTalkSettings::Instance()->GetMaxRingTime(); }
int32_t VideoTalk::GetMaxTalkTime() { return VideoTalkSettings::Instance()->GetMaxTalkTime(); }
std::string VideoTalk::GetCallSound() { return VideoTalkSettings::Instance()->GetCallSound(); }
std::string VideoTalk::GetRingSound() { return VideoTalkSettings::Instance()->GetRingSound(); }

std::string VideoTalk::GetDeviceNumber(int64_t i64DeviceID) {
    return VTNumbers::GetDeviceNumber(m_pDeviceManager, i64DeviceID);
}

int VideoTalk::GetOnlineUsers(std::vector<std::string>* pNumbers) {
    if (pNumbers == nullptr) return -1;
    // The numbers are added behind whatever the vector already holds, so a caller that reuses it
    // has to clear it first.
    VTServer::Instance()->GetOnlineUsers(*pNumbers);
    return 0;
}

int VideoTalk::GetRoomNumberInfo(int64_t i64DeviceID, int32_t iIndex, VTNumberInfo* pInfo) {
    return VTNumbers::GetRoomNumberInfo(m_pDeviceManager, i64DeviceID, iIndex, pInfo);
}

int VideoTalk::ParseNumber(const char* pszNumber, VTNumberInfo* pInfo) {
    // The local copy keeps the directory open for the whole call. If there is none, room numbers
    // give -1, while door station, server and client numbers can still be taken apart.
    std::shared_ptr<VideoTalkDBManager> pStore = Store();
    return VTNumbers::ParseNumber(m_pDeviceManager, pStore.get(), pszNumber, pInfo);
}

bool VideoTalk::IsOnline(const char* pszNumber) {
    return pszNumber != nullptr && VTServer::Instance()->IsOnline(pszNumber);
}

// True as soon as the number itself or one member of its group is online. Each IsOnline locks on
// its own, so the answer is not a single snapshot: a terminal may come or go between two checks.
// With no members the first check decides.
bool VideoTalk::IsGroupOnline(const char* pszNumber) {
    if (pszNumber == nullptr) return false;
    VTServer* pServer = VTServer::Instance();
    if (pServer->IsOnline(pszNumber)) return true;
    std::vector<std::string> vecMembers;
    VTClient::Instance()->GetGroupMembers(pszNumber, vecMembers);
    for (const std::string& strMember : vecMembers) {
        if (pServer->IsOnline(strMember)) return true;
    }
    return false;
}

// A null number is neither idle nor talking: this and IsTalking both answer false.
bool VideoTalk::IsIdle(const char* pszNumber) {
    return pszNumber != nullptr && VTClient::Instance()->IsIdle(pszNumber);
}

bool VideoTalk::IsTalking(const char* pszNumber) {
    return pszNumber != nullptr && VTClient::Instance()->IsTalking(pszNumber);
}

// Ending a talk writes 0, which replaces a reservation of 1 as well as a talking state of 2.
int32_t VideoTalk::SetTalking(const char* pszNumber, bool bTalking) {
    if (pszNumber == nullptr) return -1;
    return VTClient::Instance()->SetUserState(pszNumber, bTalking ? kTalkStateTalking : kTalkStateIdle);
}

// ---- Directory (caller's thread; the directory locks itself) ----

std::shared_ptr<VideoTalkDBManager> VideoTalk::Store() {
    // The lock covers only the copying of the pointer, not the use of the directory. The result is
    // null before Init and after UnInit.
    std::lock_guard<std::mutex> lock(m_storeMutex);
    return m_pDBManager;
}

// Wraps one directory call in a lambda. The first argument is the failure value, and its type has
// to suit the method's return type.
#define KELVO_VT_STORE(failure, ...) WithStore(failure, [&](VideoTalkDBManager& s) { return s.__VA_ARGS__; })
// Tests the output pointer first. The *p in the arguments sits inside the lambda, so it is not
// evaluated for a null pointer. The conditional has no outer parentheses and is meant to stand
// directly after return.
#define KELVO_VT_STORE_OUT(pOut, ...) \
    (pOut) == nullptr ? -1 : WithStore(-1, [&](VideoTalkDBManager& s) { return s.__VA_ARGS__; })

int64_t VideoTalk::GetDeviceIdByNumber(int32_t iKind, const char* pszNumber) {
    if (pszNumber == nullptr) return -1;
    return KELVO_VT_STORE(int64_t{-1}, GetDeviceIdByNumber(iKind, pszNumber));
}

int32_t VideoTalk::GetSupervisors(std::vector<VTSupervisorRecord>* p) {
    return KELVO_VT_STORE_OUT(p, GetSupervisors(*p));
}

int32_t VideoTalk::SetSupervisorPriority(const std::vector<std::string>& vecNumbers) {
    const int iResult = KELVO_VT_STORE(-1, SetSupervisorPriority(vecNumbers));
    // Sent only after the new order was stored, so a failed change triggers no update.
    if (iResult == 0) NotifyUpdateSupervisor();
    return iResult;
}

int32_t VideoTalk::GetRoomsByUnit(int32_t iBuilding, int32_t iUnit, std::vector<VTRoomRecord>* p) {
    return KELVO_VT_STORE_OUT(p, GetRoomsByUnit(iBuilding, iUnit, *p));
}
int32_t VideoTalk::GetRoomsByDevice(int64_t i64DeviceID, std::vector<VTRoomRecord>* p) {
    return KELVO_VT_STORE_OUT(p, GetRoomsByDevice(i64DeviceID, *p));
}
int32_t VideoTalk::SetContact(const char* pszNumber, const char* pszUsername, const char* pszContactWay) {
    // Only null is refused; empty texts go through to the directory.
    if (pszNumber == nullptr || pszUsername == nullptr || pszContactWay == nullptr) return -1;
    return KELVO_VT_STORE(-1, SetContact(pszNumber, pszUsername, pszContactWay));
}
int32_t VideoTalk::GetRightGroups(int64_t i64ID, std::vector<VTRightGroupRecord>* p) {
    return KELVO_VT_STORE_OUT(p, GetRightGroups(i64ID, *p));
}
// Returns 64 bits where the edits and deletions return 32, so the failure value is written as
// int64_t{-1}.
int64_t VideoTalk::AddRightGroup(const VTRightGroupRecord& r) {
    return KELVO_VT_STORE(int64_t{-1}, AddRightGroup(r));
}
int32_t VideoTalk::DelRightGroup(int64_t i64ID) { return KELVO_VT_STORE(-1, DelRightGroup(i64ID)); }
int32_t VideoTalk::ModifyRightGroup(const VTRightGroupRecord& r) {
    return KELVO_VT_STORE(-1, ModifyRightGroup(r));
}
int32_t VideoTalk::GetDepartments(int64_t i64ID, std::vector<VTDepartmentRecord>* p) {
    return KELVO_VT_STORE_OUT(p, GetDepartments(i64ID, *p));
}
int64_t VideoTalk::AddDepartment(const VTDepartmentRecord& r) {
    return KELVO_VT_STORE(int64_t{-1}, AddDepartment(r));
}
int32_t VideoTalk::DelDepartment(int64_t i64ID) { return KELVO_VT_STORE(-1, DelDepartment(i64ID)); }
int32_t VideoTalk::ModifyDepartment(const VTDepartmentRecord& r) {
    return KELVO_VT_STORE(-1, ModifyDepartment(r));
}
int32_t VideoTalk::GetPersonByCard(const char* pszCardNumber, VTPersonRecord* p) {
    // The macro below checks only the output pointer, so the card number needs its own test.
    if (pszCardNumber == nullptr) return -1;
    return KELVO_VT_STORE_OUT(p, GetPersonByCard(pszCardNumber, *p));
}
int32_t VideoTalk::GetPersons(int64_t i64ID, std::vector<VTPersonRecord>* p) {
    return KELVO_VT_STORE_OUT(p, GetPersons(i64ID, *p));
}
// Offset and count go to the directory unchecked.
int32_t VideoTalk::GetPersonsPaged(int32_t iOffset, int32_t iCount, std::vector<VTPersonRecord>* p) {
    return KELVO_VT_STORE_OUT(p, GetPersonsPaged(iOffset, iCount, *p));
}
int64_t VideoTalk::AddPerson(const VTPersonRecord& r) { return KELVO_VT_STORE(int64_t{-1}, AddPerson(r)); }
int32_t VideoTalk::DelPerson(int64_t i64ID) { return KELVO_VT_STORE(-1, DelPerson(i64ID)); }
int32_t VideoTalk::ModifyPerson(const VTPersonRecord& r) { return KELVO_VT_STORE(-1, ModifyPerson(r)); }
int32_t VideoTalk::GetAbnormalRights(std::vector<VTAbnormalRightRecord>* p) {
    return KELVO_VT_STORE_OUT(p, GetAbnormalRights(*p));
}
int32_t VideoTalk::GetAbnormalPersons(std::vector<VTAbnormalPersonRecord>* p) {
    return KELVO_VT_STORE_OUT(p, GetAbnormalPersons(*p));
}
int32_t VideoTalk::SetAbnormalPerson(int64_t i64PersonID, int32_t iOperation) {
    return KELVO_VT_STORE(-1, SetAbnormalPerson(i64PersonID, iOperation));
}
int32_t VideoTalk::DelAbnormalPerson(int64_t i64PersonID) {
    return KELVO_VT_STORE(-1, DelAbnormalPerson(i64PersonID));
}
bool VideoTalk::IsCardNumberUsed(const char* pszCardNumber) {
    if (pszCardNumber == nullptr) return false;
    // False is also the failure value, so it does not prove that the card number is free.
    return KELVO_VT_STORE(false, IsCardNumberUsed(pszCardNumber));
}
int32_t VideoTalk::GetVtoAlarms(int64_t i64DeviceID, int64_t i64From, int64_t i64To,
                                std::vector<VTAlarmRecord>* p) {
    // A null vector gives -1 before the directory is asked; the time range is passed on as given.
    return KELVO_VT_STORE_OUT(p, GetVtoAlarms(i64DeviceID, i64From, i64To, *p));
}

#undef KELVO_VT_STORE
#undef KELVO_VT_STORE_OUT

}  // namespace KelvoLogic
