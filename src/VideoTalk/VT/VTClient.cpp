/*
 * Places, answers and ends intercom calls and shouts over the VTC stack and keeps the talk state
 * of each known number meanwhile. Requests such as Call and Shout drive the stack and record the
 * id it gives in the call or monitor map; the stack's callback later reports by that id, which
 * leads back to the number and its user. The callback answers the stack by its return value and
 * posts messages for the host or for work to be done later. m_usersMutex guards the users and the
 * stack handles; where locks nest it is taken first, then m_groupsMutex or m_callsMutex. Init
 * comes before any call or shout, and UnInit empties the maps again.
 */
#include "VT/VTClient.h"

#include <cstdlib>

#include "InternalEvents.h"
#include "KelvoEventCodes.h"
#include "VTNumbers.h"
#include "VideoTalkEvents.h"
#include "VideoTalkSettings.h"
#include "ozl/DPrintLog.h"
#include "vtstack/VTStack.h"

namespace KelvoLogic {

using namespace VTStack;

namespace {

// The talk states of a user. An outgoing call goes 0, 4, 5, 6 and back to 0, an incoming one 0, 3,
// 6, 0, and a shout 0, 7, 8. None of the transitions below sets 1 or 2: 1 is what GetUserState
// answers for an unknown number, and 2 is what IsTalking compares with.
constexpr int32_t kStateIdle = 0;
constexpr int32_t kStateBusy = 1;
constexpr int32_t kStateTalking = 2;
constexpr int32_t kStateCallComing = 3;
constexpr int32_t kStateCalling = 4;
constexpr int32_t kStateRinging = 5;
constexpr int32_t kStateInCall = 6;
constexpr int32_t kStateMonitoring = 7;
constexpr int32_t kStateShouting = 8;

// Drops the top bit, so the result is never negative: 0x80000005 gives 5. A -1 in the log lines
// below therefore means that a check here refused before the stack was called.
int32_t LastError() { return static_cast<int32_t>(static_cast<uint32_t>(VTC_GetLastError()) & 0x7FFFFFFFu); }

// The type code of a number: its last two digits (0 for a number shorter than that).
int32_t TypeCode(const std::string& strNumber) {
    if (strNumber.size() < 2) return 0;
    // "100352" gives 52. atoi gives 0 when the two characters do not start with a number, so such
    // a number has no type rather than causing an error.
    return std::atoi(strNumber.substr(strNumber.size() - 2).c_str());
}

// False when the number does not fit its field; Shout and Call then leave that party alone instead
// of addressing it by a cut number.
bool FillParty(VTPartyDesc& stParty, const std::string& strNumber) {
    stParty = VTPartyDesc{};
    stParty.uType = static_cast<uint8_t>(TypeCode(strNumber));
    return SetFieldText(stParty.szNumber, strNumber);
}

// False when the address does not fit its field. The callers must not use the block then: Call and
// OnCallComing refuse the call, and StartShout ends the monitoring.
template <class Desc>
bool FillAudio(Desc& stAudio, int32_t iPayloadType, const std::string& strAddress, int32_t iPort) {
    stAudio.iPayloadType = iPayloadType;
    stAudio.iValue1 = 1024;
    stAudio.iValue2 = 2;
    stAudio.uPort = static_cast<uint16_t>(iPort);
    return SetFieldText(stAudio.szAddress, strAddress);
}

VideoTalkSettings* Settings() { return VideoTalkSettings::Instance(); }

}  // namespace

// The map owns its users: AddUser stores heap copies, and RemoveUser, UnInit and this destructor
// free them. The stack is not released here, so UnInit has to run first while an instance exists,
// because the instance holds this object as its callback context.
VTClient::~VTClient() {
    for (auto& kv : m_mapUsers) delete kv.second;
}

// Each step from VTC_SetLocalInfo on needs the instance made before it. The first failure is
// logged and ends the setup there, leaving m_bRegistered as it was; what was already set up is not
// undone here but stays for UnInit to release.
void VTClient::Init(KelvoLogicImpl* pOwner) {
    // Attached before the instance exists: once VTC_CreateInstance has this object, a callback may
    // come and want to post.
    m_post.Attach(pOwner);
    int32_t iPort = Settings()->GetPort();
    if (VTC_InitStack() != 0) {
        OZL_LOG(6, "VTC_InitStack failed! error = %d", LastError());
        return;
    }
    int32_t iInstance = 0;
    if (VTC_CreateInstance(&VTClient::OnStackCallback, this, &iInstance) != 0) {
        OZL_LOG(6, "VTC_CreateInstance failed! error = %d", LastError());
        return;
    }
    {
        ozl::DMutexGuard guard(m_usersMutex);
        // Stored under the mutex that requests and callbacks read it under. Shout and Call refuse
        // to start while this handle or the registration is 0.
        m_iInstance = iInstance;
    }
    VTLocalInfo stLocal{};
    stLocal.iType = 54;
    SetFieldText(stLocal.szNumber, VTNumbers::kClientNumber);
    if (VTC_SetLocalInfo(iInstance, &stLocal) != 0) {
        OZL_LOG(6, "VTC_SetLocalInfo failed! error = %d", LastError());
        return;
    }
    VTKeepAliveInfo stKeepAlive{5000, 3, 5000};
    if (VTC_SetKeepAliveInfo(iInstance, &stKeepAlive) != 0) {
        OZL_LOG(6, "VTC_SetKeepAliveInfo failed! error = %d", LastError());
        return;
    }
    // A port that does not fit the block's two bytes would register somewhere else: refused.
    if (iPort < 0 || iPort > 65535) {
        OZL_LOG(6, "VTC_Register failed! error = %d", -1);
        return;
    }
    VTRegisterBlock stBlock{};
    stBlock.iType = 54;
    SetFieldText(stBlock.szNumber, VTNumbers::kClientNumber);
    SetFieldText(stBlock.szAddress, "0.0.0.0");
    stBlock.iServerType = 53;
    SetFieldText(stBlock.szServerAddress, "127.0.0.1");
    SetFieldText(stBlock.szServerNumber, VTNumbers::kServerNumber);
    stBlock.uServerPort = static_cast<uint16_t>(iPort);
    int32_t iRegistration = 0;
    if (VTC_Register(iInstance, &iRegistration, &stBlock) != 0) {
        OZL_LOG(6, "VTC_Register failed! error = %d", LastError());
        return;
    }
    {
        ozl::DMutexGuard guard(m_usersMutex);
        m_iRegistration = iRegistration;
    }
    // Reached only when every step above succeeded.
    m_bRegistered = true;
}

void VTClient::UnInit() {
    // Detached before the stack goes down, since callbacks may still run, and post, until the
    // instance is released.
    m_post.Detach();
    int32_t iInstance;
    int32_t iRegistration;
    {
        ozl::DMutexGuard guard(m_usersMutex);
        iInstance = m_iInstance;
        iRegistration = m_iRegistration;
    }
    // Not under a lock: releasing waits for a running call-back, which takes the users mutex.
    VTC_UnRegister(iInstance, iRegistration);
    // Taken down in the reverse order of Init: the registration, the instance, then the stack
    // itself.
    VTC_ReleaseInstance(iInstance);
    VTC_CleanupStack();
    {
        ozl::DMutexGuard guard(m_usersMutex);
        // Emptied only once the stack is released. Done earlier, a callback could add a call
        // again, and the leftover entry would make the client busy after the next Init.
        for (auto& kv : m_mapUsers) delete kv.second;
        m_mapUsers.clear();
        m_iInstance = 0;
        m_iRegistration = 0;
        m_bOwnBusy = false;
    }
    {
        ozl::DMutexGuard guard(m_groupsMutex);
        m_mapGroups.clear();
    }
    {
        ozl::DMutexGuard guard(m_callsMutex);
        m_mapCalls.clear();
        m_mapMonitors.clear();
    }
    m_bRegistered = false;
}

bool VTClient::IsBusy() const {
    ozl::DMutexGuard guard(m_usersMutex);
    return BusyLocked();
}

// The caller holds m_usersMutex, which guards m_bOwnBusy. One entry in either map is enough, so a
// single call that is still ringing blocks every other call and shout. Callers decide and act
// under one hold of the mutex; checking with IsBusy first would let another thread start a call in
// between.
bool VTClient::BusyLocked() const {
    if (m_bOwnBusy) return true;
    ozl::DMutexGuard guard(m_callsMutex);
    return !m_mapCalls.empty() || !m_mapMonitors.empty();
}

// Takes no lock: the caller holds m_usersMutex and uses the pointer only while holding it, since
// RemoveUser deletes the object. Null for an unknown number, including the empty one that
// GetCallNumber and GetMonitorNumber give for an unknown id.
VTUser* VTClient::FindUser(const std::string& strNumber) const {
    auto it = m_mapUsers.find(strNumber);
    return it == m_mapUsers.end() ? nullptr : it->second;
}

// Keeps its own copy of the user. A number already present keeps its first user with its state and
// call id; the new one is logged and dropped, so changing a user means removing it first.
void VTClient::AddUser(const VTUser& user) {
    ozl::DMutexGuard guard(m_usersMutex);
    std::string strNumber = user.GetNumber();
    if (m_mapUsers.count(strNumber)) {
        OZL_LOG(4, "AddUser %s failed, already exist!", strNumber.c_str());
        return;
    }
    m_mapUsers[strNumber] = new VTUser(user);
}

void VTClient::RemoveUser(const std::string& strNumber) {
    ozl::DMutexGuard guard(m_usersMutex);
    auto it = m_mapUsers.find(strNumber);
    if (it == m_mapUsers.end()) return;
    delete it->second;
    m_mapUsers.erase(it);
}

int32_t VTClient::GetUserState(const std::string& strNumber) const {
    ozl::DMutexGuard guard(m_usersMutex);
    VTUser* pUser = FindUser(strNumber);
    // An unknown number reads as busy, so a caller looking for a free user does not pick it.
    return pUser ? pUser->GetTalkState() : kStateBusy;
}

int32_t VTClient::SetUserState(const std::string& strNumber, int32_t iState) {
    ozl::DMutexGuard guard(m_usersMutex);
    if (VTUser* pUser = FindUser(strNumber)) pUser->SetTalkState(iState);
    // The client's own number sets the busy flag even when no user of that number exists, which is
    // how the client is marked busy without a call in the maps. Any state but idle counts. An
    // unknown number is not an error: the answer is 0 either way.
    if (strNumber == VTNumbers::kClientNumber) m_bOwnBusy = iState != kStateIdle;
    return 0;
}

bool VTClient::IsIdle(const std::string& strNumber) const {
    ozl::DMutexGuard guard(m_usersMutex);
    VTUser* pUser = FindUser(strNumber);
    // False for an unknown number too, in line with GetUserState, which calls it busy.
    return pUser && pUser->GetTalkState() == kStateIdle;
}

bool VTClient::IsTalking(const std::string& strNumber) const {
    ozl::DMutexGuard guard(m_usersMutex);
    VTUser* pUser = FindUser(strNumber);
    // Compares with state 2 only; a user in a call (6) or being shouted to (8) does not count.
    return pUser && pUser->GetTalkState() == kStateTalking;
}

void VTClient::GetGroupMembers(const std::string& strGroup, std::vector<std::string>& vecMembers) const {
    ozl::DMutexGuard guard(m_groupsMutex);
    auto it = m_mapGroups.find(strGroup);
    // For an unknown group the caller's vector stays as it was, so it should be passed in empty.
    if (it != m_mapGroups.end()) vecMembers = it->second;
}

void VTClient::AddGroupMember(const std::string& strGroup, const std::string& strMember) {
    ozl::DMutexGuard guard(m_groupsMutex);
    // Makes the group on its first member. Duplicates are kept, and a member listed twice would be
    // called twice.
    m_mapGroups[strGroup].push_back(strMember);
}

void VTClient::ClearGroup(const std::string& strGroup) {
    ozl::DMutexGuard guard(m_groupsMutex);
    // The group stays in the map with no members, and an unknown one is made empty.
    m_mapGroups[strGroup].clear();
}

// The number itself comes first, then, for type 51 only, its group's members. With members A and
// B, "10151" gives "10151", A, B, while "10152" gives just itself even if a group of that name
// exists.
void VTClient::GetCallTargets(const std::string& strNumber, std::vector<std::string>& vecTargets) const {
    vecTargets.assign(1, strNumber);
    if (TypeCode(strNumber) != 51) return;
    ozl::DMutexGuard guard(m_groupsMutex);
    auto it = m_mapGroups.find(strNumber);
    if (it != m_mapGroups.end()) vecTargets.insert(vecTargets.end(), it->second.begin(), it->second.end());
}

void VTClient::SetUserCallID(const std::string& strNumber, int32_t iCallID) {
    ozl::DMutexGuard guard(m_usersMutex);
    if (VTUser* pUser = FindUser(strNumber)) pUser->SetCallID(iCallID);
}

// An empty string means that no such call is recorded; OnCallEvent relies on this to ignore
// reports about foreign or already ended calls.
std::string VTClient::GetCallNumber(int32_t iCallID) const {
    ozl::DMutexGuard guard(m_callsMutex);
    auto it = m_mapCalls.find(iCallID);
    return it == m_mapCalls.end() ? std::string() : it->second;
}

void VTClient::RemoveCall(int32_t iCallID) {
    ozl::DMutexGuard guard(m_callsMutex);
    m_mapCalls.erase(iCallID);
}

std::string VTClient::GetMonitorNumber(int32_t iMonitorID) const {
    ozl::DMutexGuard guard(m_callsMutex);
    auto it = m_mapMonitors.find(iMonitorID);
    return it == m_mapMonitors.end() ? std::string() : it->second;
}

void VTClient::RemoveMonitor(int32_t iMonitorID) {
    ozl::DMutexGuard guard(m_callsMutex);
    m_mapMonitors.erase(iMonitorID);
}

void VTClient::Post(const ozl::DRef<KelvoLogicMsg>& msg) const { m_post.Post(msg); }

// The callback sends only the monitor id, and StartShout, StopShout or InterruptShout later does
// the work for it. No stack function is thus called from inside the stack's own monitor callback.
void VTClient::PostMonitorEvent(int iCode, int32_t iMonitorID) const {
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(iCode));
    if (msg->m_pEvent == nullptr) return;
    // The three internal shout events share one layout: the monitor id.
    if (iCode == EventCode::InternalNotifyStartShout)
        msg->EventAs<InternalNotifyStartShoutEvent>()->m_iCallID = iMonitorID;
    else if (iCode == EventCode::InternalNotifyStopShout)
        msg->EventAs<InternalNotifyStopShoutEvent>()->m_iCallID = iMonitorID;
    else if (iCode == EventCode::InternalNotifyInterruptShout)
        msg->EventAs<InternalNotifyInterruptShoutEvent>()->m_iCallID = iMonitorID;
    Post(msg);
}

// The mutex is held from the busy check until the monitor is recorded, so two requests cannot both
// pass the check. Success means only that monitoring has started: the audio follows in StartShout,
// once the stack reports on this monitor id.
int32_t VTClient::Shout(const std::string& strNumber) {
    ozl::DMutexGuard guard(m_usersMutex);
    if (BusyLocked() || m_iInstance == 0 || m_iRegistration == 0) {
        OZL_LOG(4, "Shout %s is busy.", strNumber.c_str());
        return -1;
    }
    VTUser* pUser = FindUser(strNumber);
    if (pUser == nullptr) {
        OZL_LOG(6, "Can not find %s.", strNumber.c_str());
        return -1;
    }
    VTVideoDesc stVideo{};
    stVideo.iPayloadType = 96;
    stVideo.aValues[0] = 800;
    stVideo.aValues[1] = 1024;
    stVideo.aValues[2] = 25;
    stVideo.aValues[3] = 2;
    stVideo.uPort = static_cast<uint16_t>(Settings()->GetVideoPort());
    VTPartyDesc stParty{};
    if (!SetFieldText(stVideo.szAddress, Settings()->GetAddress()) || !FillParty(stParty, strNumber)) {
        OZL_LOG(6, "%s VTC_StartMonitor failed! error = %d", strNumber.c_str(), -1);
        return -1;
    }
    // Replaces the type that FillParty took from the number's last two digits: a shout addresses
    // its target as type 52 whatever its number.
    stParty.uType = 52;
    int32_t iMonitorID = 0;
    if (VTC_StartMonitor(m_iInstance, m_iRegistration, &iMonitorID, &stVideo, &stParty) != 0) {
        OZL_LOG(6, "%s VTC_StartMonitor failed! error = %d", strNumber.c_str(), LastError());
        return -1;
    }
    {
        ozl::DMutexGuard calls(m_callsMutex);
        // Recorded before m_usersMutex is released, so a StartShout or StopShout waiting on
        // another thread finds the id.
        m_mapMonitors[iMonitorID] = strNumber;
    }
    pUser->SetMonitorID(iMonitorID);
    pUser->SetTalkState(kStateMonitoring);
    return 0;
}

void VTClient::StartShout(int32_t iMonitorID) {
    ozl::DMutexGuard guard(m_usersMutex);
    std::string strNumber = GetMonitorNumber(iMonitorID);
    VTUser* pUser = FindUser(strNumber);
    if (pUser == nullptr) {
        OZL_LOG(6, "Can not find %s.", strNumber.c_str());
        return;
    }
    VTAudioDesc stAudio{};
    bool bFits = FillAudio(stAudio, 1, Settings()->GetAddress(), Settings()->GetAudioPort());
    if (bFits && VTC_StartShout(m_iInstance, m_iRegistration, iMonitorID, &stAudio) == 0) {
        pUser->SetTalkState(kStateShouting);
        return;
    }
    // The error is read before StopShout runs, whose own stack call could replace it.
    OZL_LOG(6, "%s VTC_StartShout failed! error = %d", strNumber.c_str(), bFits ? LastError() : -1);
    // A shout without audio is not left half open: the monitoring is ended too, which frees the
    // client for the next call. StopShout locks m_usersMutex again on this thread, so that mutex
    // has to allow nested locking.
    StopShout(iMonitorID);
}

void VTClient::StopShout(int32_t iMonitorID) {
    ozl::DMutexGuard guard(m_usersMutex);
    std::string strNumber = GetMonitorNumber(iMonitorID);
    VTUser* pUser = FindUser(strNumber);
    if (pUser == nullptr) {
        OZL_LOG(6, "Can not find %s.", strNumber.c_str());
        return;
    }
    // When the stack refuses, the state and the map entry stay, so the client still counts as busy
    // and HangupCall can try again.
    if (VTC_StopMonitor(m_iInstance, m_iRegistration, iMonitorID, 1) != 0) {
        OZL_LOG(6, "%s VTC_StopMonitor failed! error = %d", strNumber.c_str(), LastError());
        return;
    }
    pUser->SetTalkState(kStateIdle);
    RemoveMonitor(iMonitorID);
}

// For a monitor that the stack has reported as interrupted: only the records are cleared, and no
// stack function is called.
void VTClient::InterruptShout(int32_t iMonitorID) {
    ozl::DMutexGuard guard(m_usersMutex);
    std::string strNumber = GetMonitorNumber(iMonitorID);
    VTUser* pUser = FindUser(strNumber);
    if (pUser == nullptr) {
        OZL_LOG(6, "Can not find %s.", strNumber.c_str());
        return;
    }
    pUser->SetTalkState(kStateIdle);
    RemoveMonitor(iMonitorID);
}

// Busy is checked once, before the first target. A check per target would refuse the second one,
// because the first has by then put its call in the map.
int32_t VTClient::Call(const std::string& strNumber) {
    ozl::DMutexGuard guard(m_usersMutex);
    if (BusyLocked() || m_iInstance == 0 || m_iRegistration == 0) {
        OZL_LOG(4, "Call %s is busy", strNumber.c_str());
        return -1;
    }
    std::vector<std::string> vecTargets;
    GetCallTargets(strNumber, vecTargets);
    VTCallMedia stMedia{};
    stMedia.stCallingVideo.iPayloadType = 96;
    stMedia.stCallingVideo.uPort = static_cast<uint16_t>(Settings()->GetVideoPort());
    if (!FillAudio(stMedia.stCallingAudio, 97, Settings()->GetAddress(), Settings()->GetAudioPort())) {
        OZL_LOG(6, "%s VTC_Call failed! error = %d", strNumber.c_str(), -1);
        return -1;
    }
    int iPlaced = 0;
    // A target that is unknown, does not fit or is refused by the stack is skipped and the others
    // are still called. With three targets, one unknown and one refused, iPlaced ends at 1 and the
    // result is 0.
    for (const std::string& strTarget : vecTargets) {
        VTUser* pUser = FindUser(strTarget);
        if (pUser == nullptr) {
            OZL_LOG(6, "Can not find %s.", strTarget.c_str());
            continue;
        }
        VTPartyDesc stParty{};
        int32_t iCallID = 0;
        if (!FillParty(stParty, strTarget)) {
            OZL_LOG(6, "%s VTC_Call failed! error = %d", strTarget.c_str(), -1);
            continue;
        }
        if (VTC_Call(m_iInstance, m_iRegistration, &iCallID, &stMedia, &stParty) != 0) {
            OZL_LOG(6, "%s VTC_Call failed! error = %d", strTarget.c_str(), LastError());
            continue;
        }
        {
            ozl::DMutexGuard calls(m_callsMutex);
            // m_usersMutex is still held here, so a ringing report on another thread waits and
            // then finds both the call and the state kStateCalling, without which it would be
            // turned down.
            m_mapCalls[iCallID] = strTarget;
        }
        pUser->SetCallID(iCallID);
        pUser->SetTalkState(kStateCalling);
        ++iPlaced;
    }
    // Success only when some call was really placed.
    return iPlaced > 0 ? 0 : -1;
}

// Answers the call whose id OnCallComing stored in the user. The media block goes in empty, since
// the answering side's media was already written into the stack's payload when the call came in.
// On failure the state is kept, and HangupCall can still refuse the call.
int32_t VTClient::AccpetCall(const std::string& strNumber) {
    ozl::DMutexGuard guard(m_usersMutex);
    VTUser* pUser = FindUser(strNumber);
    if (pUser == nullptr) {
        OZL_LOG(6, "Can not find %s.", strNumber.c_str());
        return -1;
    }
    VTCallMedia stMedia{};
    if (VTC_AcceptCall(m_iInstance, m_iRegistration, pUser->GetCallID(), &stMedia) != 0) {
        OZL_LOG(6, "%s VTC_AcceptCall failed! error = %d", strNumber.c_str(), LastError());
        return -1;
    }
    pUser->SetTalkState(kStateInCall);
    return 0;
}

// The user's state selects the stack function, as each stage of a call or monitor is ended by a
// different one. Nothing is posted to the host about this number; the result is the only answer.
int32_t VTClient::HangupCall(const std::string& strNumber) {
    ozl::DMutexGuard guard(m_usersMutex);
    VTUser* pUser = FindUser(strNumber);
    if (pUser == nullptr) {
        OZL_LOG(6, "Can not find %s.", strNumber.c_str());
        return -1;
    }
    int32_t iState = pUser->GetTalkState();
    int32_t iCallID = pUser->GetCallID();
    int32_t iMonitorID = pUser->GetMonitorID();
    int32_t iResult = 0;
    const char* pszFunction = nullptr;
    switch (iState) {
        case kStateCallComing:
            pszFunction = "VTC_RefuseCall";
            iResult = VTC_RefuseCall(m_iInstance, m_iRegistration, iCallID);
            break;
        case kStateCalling:
        case kStateRinging:
            // For a room number the other members' calls go as well. Their hang-up is posted
            // before the cancel, so it happens even when the stack refuses to cancel this one.
            HangupCallGroup(strNumber);
            pszFunction = "VTC_CancelCall";
            iResult = VTC_CancelCall(m_iInstance, m_iRegistration, iCallID, 0);
            break;
        case kStateInCall:
            pszFunction = "VTC_Hangup";
            iResult = VTC_Hangup(m_iInstance, m_iRegistration, iCallID);
            break;
        case kStateMonitoring:
            pszFunction = "VTC_StopMonitor";
            iResult = VTC_StopMonitor(m_iInstance, m_iRegistration, iMonitorID, 1);
            break;
        case kStateShouting:
            pszFunction = "VTC_StopShout";
            iResult = VTC_StopShout(m_iInstance, m_iRegistration, iMonitorID);
            break;
        default:
            // Idle, busy and talking have no call or monitor here to end, which counts as success.
            return 0;
    }
    if (iResult != 0) {
        OZL_LOG(6, "%s %s failed! error = %d", strNumber.c_str(), pszFunction, LastError());
        return -1;
    }
    if (iState == kStateMonitoring) {
        pUser->SetTalkState(kStateIdle);
        RemoveMonitor(iMonitorID);
    } else if (iState == kStateShouting) {
        // Ending a shout takes two calls: the first goes from 8 to 7 and keeps the monitor entry,
        // so the client stays busy; the second stops the monitor, goes to 0 and removes it.
        pUser->SetTalkState(kStateMonitoring);  // the monitoring goes on
    } else {
        pUser->SetTalkState(kStateIdle);
        RemoveCall(iCallID);
    }
    return 0;
}

// The caller holds m_usersMutex, which OtherInCall needs for its look at the users. The group of a
// type 51 number lists the members called along with it, not the number itself.
void VTClient::HangupCallGroup(const std::string& strNumber) {
    if (TypeCode(strNumber) != 51) return;
    // While another member holds the conversation, the group is that member's to release: a late
    // acceptance or its release must not hang up the call that was kept.
    if (OtherInCall(strNumber)) return;
    ozl::DMutexGuard guard(m_groupsMutex);
    auto it = m_mapGroups.find(strNumber);
    if (it != m_mapGroups.end()) PostHangupCalls(it->second);
}

// Carries a copy of the numbers, so a later change to the group does not alter who is hung up. The
// stack is left alone here, as this is also called from within its callback.
void VTClient::PostHangupCalls(const std::vector<std::string>& vecNumbers) const {
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::InternalNotifyHangupCallGroup));
    if (msg->m_pEvent == nullptr) return;
    msg->EventAs<InternalNotifyHangupCallGroupEvent>()->m_vecMembers = vecNumbers;
    Post(msg);
}

// Stack failures are ignored and the records cleared regardless, so no member keeps the client
// busy. Running twice for one number does no harm: the second time it is idle, no stack function
// is called and no second hang-up is posted.
void VTClient::HangupCalls(const std::vector<std::string>& vecNumbers) {
    ozl::DMutexGuard guard(m_usersMutex);
    for (const std::string& strNumber : vecNumbers) {
        VTUser* pUser = FindUser(strNumber);
        if (pUser == nullptr) continue;
        int32_t iCallID = pUser->GetCallID();
        switch (pUser->GetTalkState()) {
            case kStateCallComing:
                VTC_RefuseCall(m_iInstance, m_iRegistration, iCallID);
                break;
            case kStateCalling:
            case kStateRinging:
                VTC_CancelCall(m_iInstance, m_iRegistration, iCallID, 0);
                break;
            case kStateInCall:
                VTC_Hangup(m_iInstance, m_iRegistration, iCallID);
                break;
            default:
                break;
        }
        // Read before the state is overwritten below; afterwards every user would look idle and
        // the host would never hear of the end.
        bool bWasInCall = pUser->GetTalkState() == kStateInCall;
        pUser->SetCallID(0);
        pUser->SetTalkState(kStateIdle);
        RemoveCall(iCallID);
        // The host was told of the acceptance (or of nothing, for a late one): it learns the end too.
        if (bWasInCall) PostHangup(strNumber, 0);
    }
}

// The stack calls this with the object Init gave as context, on a thread of its choosing, so the
// handlers lock whatever they touch. The result goes back to the stack as the answer to the event.
int32_t VTClient::OnStackCallback(int32_t, uint32_t, int32_t iID, VTCallbackMsg* pMsg, void* pContext) {
    if (pMsg == nullptr || pContext == nullptr) return -1;
    auto* pThis = static_cast<VTClient*>(pContext);
    switch (pMsg->iKind) {
        case 3:
            return PayloadAs<VTPayloadValue>(pMsg)->iValue != 0 ? 1 : 0;
        case 5:
            return pThis->OnMonitorEvent(iID, pMsg);
        case 6:
            return pThis->OnCallEvent(iID, pMsg);
        default:
            return 0;
    }
}

// Changes no state and takes none of the client's locks: each event becomes a message, internal
// ones for the client's own shout methods and VideoTalkNotify ones for the host. Unlisted events
// are ignored.
int32_t VTClient::OnMonitorEvent(int32_t iMonitorID, VTCallbackMsg* pMsg) {
    const VTPayloadMonitor* p = PayloadAs<VTPayloadMonitor>(pMsg);
    switch (p->iEvent) {
        case 2:
            PostMonitorEvent(EventCode::InternalNotifyStartShout, iMonitorID);
            break;
        case 3:
            // The internal message goes first, ahead of the one that tells the host of the stop.
            // Event 4 tells the host alone and leaves the monitor entry in place.
            PostMonitorEvent(EventCode::InternalNotifyInterruptShout, iMonitorID);
            Post(ozl::DRef<KelvoLogicMsg>(new KelvoLogicMsg(EventCode::VideoTalkNotifyStopShout)));
            break;
        case 4:
            Post(ozl::DRef<KelvoLogicMsg>(new KelvoLogicMsg(EventCode::VideoTalkNotifyStopShout)));
            break;
        case 6: {
            std::string strPeer = FieldText(p->stPeerAudio.szAddress);
            unsigned uPeerPort = p->stPeerAudio.uPort;
            std::string strAddress = Settings()->GetAddress();
            int32_t iAudioPort = Settings()->GetAudioPort();
            OZL_LOG(4, "Shout Accept: Recv ip = %s, port = %u, Send ip = %s, port = %u", strPeer.c_str(),
                    uPeerPort, strAddress.c_str(), static_cast<unsigned>(iAudioPort));
            ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::VideoTalkNotifyStartShout));
            if (auto* pEvent = msg->EventAs<VideoTalkNotifyStartShoutEvent>()) {
                pEvent->m_iLocalPort = iAudioPort;
                pEvent->m_strRemoteAddress = strPeer;
                pEvent->m_iRemotePort = static_cast<int32_t>(uPeerPort);
                Post(msg);
            }
            break;
        }
        case 9:
        case 10:
            PostMonitorEvent(EventCode::InternalNotifyStopShout, iMonitorID);
            break;
        default:
            break;
    }
    return 0;
}

// The payload works both ways: the caller's media is read from it and the answer is written into
// it, so both happen before returning. 0 lets the call ring, -8 means busy, -9 an unknown caller
// and -1 an address that does not fit.
int32_t VTClient::OnCallComing(int32_t iCallID, VTCallbackMsg* pMsg) {
    VTPayloadCall* p = PayloadAs<VTPayloadCall>(pMsg);
    std::string strCaller = FieldText(pMsg->stFirst.szNumber);
    std::string strRemote = FieldText(p->stMedia.stCallingAudio.szAddress);
    unsigned uRemotePort = p->stMedia.stCallingAudio.uPort;
    std::string strAddress = Settings()->GetAddress();
    int32_t iAudioPort = Settings()->GetAudioPort();
    OZL_LOG(4, "Call Coming: %s, Recv ip = %s, port = %u, Send ip = %s, port = %u", strCaller.c_str(),
            strRemote.c_str(), uRemotePort, strAddress.c_str(), static_cast<unsigned>(iAudioPort));
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::VideoTalkNotifyCallComing));
    auto* pEvent = msg->EventAs<VideoTalkNotifyCallComingEvent>();
    if (pEvent != nullptr) {
        pEvent->m_strNumber = strCaller;
        pEvent->m_iLocalPort = iAudioPort;
        pEvent->m_strRemoteAddress = strRemote;
        pEvent->m_iRemotePort = static_cast<int32_t>(uRemotePort);
    }
    ozl::DMutexGuard guard(m_usersMutex);
    if (BusyLocked()) {
        // The host still learns of a call turned away as busy, marked by the status -8. An unknown
        // caller is only logged.
        if (pEvent != nullptr) pEvent->m_iStatus = -8;
        Post(msg);
        return -8;
    }
    VTUser* pUser = FindUser(strCaller);
    if (pUser == nullptr) {
        OZL_LOG(6, "Can not find %s.", strCaller.c_str());
        return -9;
    }
    VTCallMedia& stMedia = p->stMedia;
    stMedia.stCalledVideo.iPayloadType = 96;
    stMedia.stCalledVideo.uPort = static_cast<uint16_t>(Settings()->GetVideoPort());
    // The media address goes into the answer only when it fits its field; otherwise the call is refused.
    VTAudioDesc stAudio{};
    // The payload type follows the caller's number: one ending in 52 gets 1, any other gets 97.
    if (!FillAudio(stAudio, TypeCode(strCaller) == 52 ? 1 : 97, strAddress, iAudioPort)) {
        OZL_LOG(6, "Call Coming: %s, address %s too long.", strCaller.c_str(), strAddress.c_str());
        return -1;
    }
    stMedia.stCalledAudio = stAudio;
    p->iMaxRingTime = Settings()->GetMaxRingTime();
    p->iZero1 = 0;
    p->iMaxTalkTime = Settings()->GetMaxTalkTime();
    p->iZero2 = 0;
    {
        ozl::DMutexGuard calls(m_callsMutex);
        m_mapCalls[iCallID] = strCaller;
    }
    pUser->SetCallID(iCallID);
    pUser->SetTalkState(kStateCallComing);
    // Posted after the call and the state are recorded, so a host that answers at once finds the
    // user with its call id.
    Post(msg);
    return 0;
}

// Ends a call in the records only; the stack has already ended it. The caller reads the number
// first, since the id no longer leads to it afterwards.
void VTClient::EndCall(int32_t iCallID, const std::string& strNumber) {
    SetUserCallID(strNumber, 0);
    SetUserState(strNumber, kStateIdle);
    RemoveCall(iCallID);
}

// The caller holds m_usersMutex. Only calls of other numbers count, and only accepted ones: with
// "10151" in a call and A ringing, the answer is true for A and false for "10151".
bool VTClient::OtherInCall(const std::string& strNumber) const {
    std::vector<std::string> vecNumbers;
    {
        // The numbers are copied out so that m_callsMutex is free again before the users are
        // looked at.
        ozl::DMutexGuard calls(m_callsMutex);
        for (const auto& kv : m_mapCalls)
            if (kv.second != strNumber) vecNumbers.push_back(kv.second);
    }
    for (const std::string& strOther : vecNumbers) {
        VTUser* pUser = FindUser(strOther);
        if (pUser != nullptr && pUser->GetTalkState() == kStateInCall) return true;
    }
    return false;
}

// iReason is the stack's own reason when the stack ended the call, and 0 when HangupCalls did.
void VTClient::PostHangup(const std::string& strNumber, int32_t iReason) const {
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::VideoTalkNotifyCallHangup));
    if (auto* pEvent = msg->EventAs<VideoTalkNotifyCallHangupEvent>()) {
        pEvent->m_strNumber = strNumber;
        pEvent->m_iReason = iReason;
        Post(msg);
    }
}

int32_t VTClient::OnCallEvent(int32_t iCallID, VTCallbackMsg* pMsg) {
    VTPayloadCall* p = PayloadAs<VTPayloadCall>(pMsg);
    switch (p->iEvent) {
        case 1:
            return OnCallComing(iCallID, pMsg);
        case 2: {
            ozl::DMutexGuard guard(m_usersMutex);
            std::string strNumber = GetCallNumber(iCallID);
            VTUser* pUser = FindUser(strNumber);
            if (pUser == nullptr) {
                OZL_LOG(6, "Can not find %s.", strNumber.c_str());
                return -9;
            }
            // Ringing is taken only straight after calling. A repeated or late report would
            // otherwise set a user already in a call back to ringing.
            if (pUser->GetTalkState() != kStateCalling) return -16;
            pUser->SetTalkState(kStateRinging);
            ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::VideoTalkNotifyCallRinging));
            if (auto* pEvent = msg->EventAs<VideoTalkNotifyCallRingingEvent>()) {
                pEvent->m_strNumber = strNumber;
                pEvent->m_iMaxRingTime = p->iMaxRingTime;
                pEvent->m_iMaxTalkTime = p->iMaxTalkTime;
                Post(msg);
            }
            return 0;
        }
        case 4:
        case 11: {
            int32_t iReason = p->iReason;
            // With these reasons event 4 does not end the call, so its records stay. Event 11
            // always ends it: reason -7 is ignored with event 4 but hangs up with event 11.
            if (p->iEvent == 4 && (iReason == -10001 || iReason == -7 || iReason == -4)) return 0;
            ozl::DMutexGuard guard(m_usersMutex);
            std::string strNumber = GetCallNumber(iCallID);
            // A report about a call this client does not have changes nothing.
            if (strNumber.empty()) return 0;
            // Only event 11 takes the rest of the room along; after event 4 the other members go
            // on ringing.
            if (p->iEvent == 11) HangupCallGroup(strNumber);
            EndCall(iCallID, strNumber);
            PostHangup(strNumber, iReason);
            return 0;
        }
        case 5: {
            std::string strRemote = FieldText(p->stMedia.stCalledAudio.szAddress);
            unsigned uRemotePort = p->stMedia.stCalledAudio.uPort;
            std::string strAddress = Settings()->GetAddress();
            int32_t iAudioPort = Settings()->GetAudioPort();
            OZL_LOG(4, "Call Accept: Recv ip = %s, port = %u, Send ip = %s, port = %u", strRemote.c_str(),
                    uRemotePort, strAddress.c_str(), static_cast<unsigned>(iAudioPort));
            ozl::DMutexGuard guard(m_usersMutex);
            std::string strNumber = GetCallNumber(iCallID);
            // An acceptance of a call this client does not have would leave it busy for ever.
            if (strNumber.empty()) return 0;
            // Another member of the room accepted first and keeps the conversation: this one is hung up
            // on the bus thread (the module's HangupCalls), which tells the host.
            if (OtherInCall(strNumber)) {
                // Marked as in a call although it is not kept: HangupCalls then uses VTC_Hangup,
                // which fits an accepted call, and reports the end to the host. Left as ringing,
                // it would be cancelled without a word.
                SetUserState(strNumber, kStateInCall);
                PostHangupCalls({strNumber});
                return 0;
            }
            // The first acceptance wins. When "10151" accepts, its members A and B are posted for
            // hanging up; if A accepts before that message is handled, OtherInCall finds "10151"
            // in its call and A takes the branch above.
            HangupCallGroup(strNumber);
            SetUserState(strNumber, kStateInCall);
            ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::VideoTalkNotifyCallAccept));
            if (auto* pEvent = msg->EventAs<VideoTalkNotifyCallAcceptEvent>()) {
                pEvent->m_strNumber = strNumber;
                pEvent->m_iLocalPort = iAudioPort;
                pEvent->m_strRemoteAddress = strRemote;
                pEvent->m_iRemotePort = static_cast<int32_t>(uRemotePort);
                Post(msg);
            }
            return 0;
        }
        default:
            return 0;
    }
}

}  // namespace KelvoLogic
