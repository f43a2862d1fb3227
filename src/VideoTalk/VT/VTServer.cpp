#include "VT/VTServer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "KelvoEventCodes.h"
#include "VT/VTClient.h"
#include "VTNumbers.h"
#include "VideoTalkEvents.h"
#include "VideoTalkSettings.h"
#include "ozl/DPrintLog.h"
#include "vtstack/VTStack.h"

namespace KelvoLogic {

using namespace VTStack;

namespace {

// Clears the top bit so that the code prints as a non-negative number: 0x80000005 becomes 5.
int32_t LastError() { return static_cast<int32_t>(static_cast<uint32_t>(VTS_GetLastError()) & 0x7FFFFFFFu); }

// Reads the last two characters as a decimal: "330103018000000054" gives 54. A shorter string or a
// non-numeric ending gives 0, which KindOf turns into -1.
int32_t TypeCode(const std::string& strNumber) {
    if (strNumber.size() < 2) return 0;
    return std::atoi(strNumber.substr(strNumber.size() - 2).c_str());
}

// The kind of terminal a type code names, or -1 for a code that names none.
int32_t KindOf(int32_t iTypeCode) {
    switch (iTypeCode) {
        case 51:
            return VT_TERMINAL_ROOM;
        case 52:
            return VT_TERMINAL_DOOR_STATION;
        case 53:
            return VT_TERMINAL_SERVER;
        case 54:
            return VT_TERMINAL_CLIENT;
        default:
            return -1;
    }
}

bool IsLoopback(const std::string& strAddress) {
    return strAddress.rfind("127.", 0) == 0 || strAddress == "::1";
}

// The type has to fit one byte; OnRoute passes 54 or a called type already limited to 99. A null
// target is skipped.
void FillTarget(VTPartyDesc* pTarget, int32_t iType, const std::string& strNumber) {
    if (pTarget == nullptr) return;
    pTarget->uType = static_cast<uint8_t>(iType);
    SetFieldText(pTarget->szNumber, strNumber);
}

}  // namespace

// The table owns its VTUser objects. After UnInit it is empty; no lock is taken here, so the stack
// must have stopped calling back.
VTServer::~VTServer() {
    for (auto& kv : m_mapTerminals) delete kv.second;
}

void VTServer::Init(KelvoLogicImpl* pOwner) {
    m_post.Attach(pOwner);
    int32_t iPort = VideoTalkSettings::Instance()->GetPort();
    if (VTS_InitStack() != 0) {
        OZL_LOG(6, "VTS_InitStack failed! error = %d", LastError());
        return;
    }
    // A port that does not fit the block's two bytes would listen somewhere else: refused.
    if (iPort < 0 || iPort > 65535) {
        OZL_LOG(6, "VTS_CreateInstance failed! error = %d", -1);
        return;
    }
    VTSCreateParam stParam{};
    stParam.pfnCallback = &VTServer::OnStackCallback;
    stParam.pContext = this;
    SetFieldText(stParam.szAddress, "0.0.0.0");
    stParam.uPort = static_cast<uint16_t>(iPort);
    stParam.uSecondPort = 12810;
    int32_t iInstance = 0;
    if (VTS_CreateInstance(stParam, &iInstance) != 0) {
        OZL_LOG(6, "VTS_CreateInstance failed! error = %d", LastError());
        return;
    }
    m_iInstance = iInstance;
    VTLocalInfo stLocal{};
    stLocal.iType = 53;
    SetFieldText(stLocal.szNumber, VTNumbers::kServerNumber);
    if (VTS_SetLocalInfo(iInstance, &stLocal) != 0) {
        OZL_LOG(6, "VTS_SetLocalInfo failed! error = %d", LastError());
        return;
    }
    VTKeepAliveInfo stKeepAlive{5000, 3, 5000};
    if (VTS_SetKeepAliveInfo(iInstance, &stKeepAlive) != 0) {
        OZL_LOG(6, "VTS_SetKeepAliveInfo failed! error = %d", LastError());
        return;
    }
    m_bInit = true;
}

void VTServer::UnInit() {
    m_post.Detach();
    VTS_ReleaseInstance(m_iInstance);
    VTS_CleanupStack();
    ozl::DMutexGuard guard(m_mutex);
    for (auto& kv : m_mapTerminals) delete kv.second;
    m_mapTerminals.clear();
    m_iInstance = 0;
    m_bInit = false;
}

void VTServer::GetOnlineUsers(std::vector<std::string>& vecNumbers) const {
    ozl::DMutexGuard guard(m_mutex);
    // Appends without clearing the caller's vector. A number that is online under two ids appears
    // twice.
    for (const auto& kv : m_mapTerminals)
        if (kv.second->GetOnlineState() == 1) vecNumbers.push_back(kv.second->GetNumber());
}

bool VTServer::IsOnline(const std::string& strNumber) const {
    ozl::DMutexGuard guard(m_mutex);
    return IsOnlineLocked(strNumber);
}

// For callers that already hold m_mutex, such as OnLeave and OnRoute, so that they need not take
// it a second time.
bool VTServer::IsOnlineLocked(const std::string& strNumber) const {
    // Any entry decides: a terminal that re-registered under a new id is online while either entry is.
    for (const auto& kv : m_mapTerminals)
        if (kv.second->GetNumber() == strNumber && kv.second->GetOnlineState() == 1) return true;
    return false;
}

void VTServer::SetSupervisors(const std::vector<std::string>& vecSupervisors) {
    ozl::DMutexGuard guard(m_mutex);
    // Replaces the whole list. Its order matters, because PickSupervisor tries the numbers from
    // front to back.
    m_vecSupervisors = vecSupervisors;
}

void VTServer::Post(const ozl::DRef<KelvoLogicMsg>& msg) const { m_post.Post(msg); }

// Turns the stack's plain function call into a method call. Kinds 1 and 24 share OnLeave; the flag
// tells it whether there is a payload to read. Kinds not listed are answered with 0.
int32_t VTServer::OnStackCallback(int32_t, uint32_t uID, int32_t, VTCallbackMsg* pMsg, void* pContext) {
    if (pMsg == nullptr || pContext == nullptr) return -1;
    auto* pThis = static_cast<VTServer*>(pContext);
    switch (pMsg->iKind) {
        case 1:
            return pThis->OnLeave(uID, pMsg, true);
        case 2:
            return pThis->OnRegisterRequest(uID, pMsg);
        case 3:
            return pThis->OnRegisterResult(uID, pMsg);
        case 21:
            return pThis->OnRoute(pMsg);
        case 24:
            return pThis->OnLeave(uID, pMsg, false);
        default:
            return 0;
    }
}

// Only prepares an entry; the terminal counts as online after OnRegisterResult. A refused number
// is also answered with 0, but since no entry is made for a new id, a later result for it finds
// nothing and gets -9.
int32_t VTServer::OnRegisterRequest(uint32_t uID, VTCallbackMsg* pMsg) {
    const VTPayloadRegister* p = PayloadAs<VTPayloadRegister>(pMsg);
    std::string strNumber = FieldText(p->szNumber);
    std::string strAddress = FieldText(p->szAddress);
    OZL_LOG(4, "Register Request ID = %u, %s %s", uID, strNumber.c_str(), strAddress.c_str());
    // The PC's own client number names this machine's client: from anywhere else it is refused like a
    // number of no known type (the protocol carries no credentials to check).
    if (strNumber == VTNumbers::kClientNumber && !IsLoopback(strAddress)) return 0;
    ozl::DMutexGuard guard(m_mutex);
    VTUser* pUser;
    auto it = m_mapTerminals.find(uID);
    if (it == m_mapTerminals.end()) {
        int32_t iKind = KindOf(TypeCode(strNumber));
        if (iKind < 0) return 0;
        pUser = new VTUser(iKind);
        m_mapTerminals[uID] = pUser;
    } else if (it->second->GetOnlineState() == 1) {
        OZL_LOG(4, "Register Request VT_ERROR_HAVE_REGISTERED");
        // A live entry is not overwritten by a second request on the same id; it has to leave
        // first.
        return -14;
    } else {
        pUser = it->second;
    }
    pUser->SetNumber(strNumber.c_str());
    pUser->SetDomain(strAddress.c_str());
    pUser->SetOnlineState(0);
    pUser->SetTalkState(0);
    // A client terminal other than this PC's own starts with talk state 1 instead of 0, and the
    // state goes to VTClient with the entry in OnRegisterResult.
    if (pUser->GetKind() == VT_TERMINAL_CLIENT && strNumber != VTNumbers::kClientNumber)
        pUser->SetTalkState(1);
    return 0;
}

int32_t VTServer::OnRegisterResult(uint32_t uID, VTCallbackMsg* pMsg) {
    int32_t iResult = PayloadAs<VTPayloadValue>(pMsg)->iValue;
    OZL_LOG(4, "Register Result ID = %u, Result = %d", uID, iResult);
    // A failed registration leaves the entry offline, where the next request on the same id reuses
    // it.
    if (iResult != 0) return 0;
    ozl::DMutexGuard guard(m_mutex);
    auto it = m_mapTerminals.find(uID);
    if (it == m_mapTerminals.end()) {
        OZL_LOG(4, "Register Result VT_ERROR_NOF_FOUND");
        return -9;
    }
    VTUser* pUser = it->second;
    pUser->SetOnlineState(1);
    // Called with m_mutex held. Code in VTClient that holds its users mutex must therefore not
    // call a method here that locks, or the two orders could deadlock.
    VTClient::Instance()->AddUser(*pUser);
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::VideoTalkNotifyRegister));
    if (auto* pEvent = msg->EventAs<VideoTalkNotifyRegisterEvent>()) {
        pEvent->m_strNumber = pUser->GetNumber();
        pEvent->m_strAddress = pUser->GetDomain();
        pEvent->m_iKind = pUser->GetKind();
        Post(msg);
    }
    return 0;
}

int32_t VTServer::OnLeave(uint32_t uID, VTCallbackMsg* pMsg, bool bDisconnect) {
    if (bDisconnect)
        OZL_LOG(4, "Disconnect %u", uID);
    else
        OZL_LOG(4, "UnRegister %u %d", uID, PayloadAs<VTPayloadUnRegister>(pMsg)->iValue);
    ozl::DMutexGuard guard(m_mutex);
    auto it = m_mapTerminals.find(uID);
    if (it == m_mapTerminals.end()) {
        if (bDisconnect)
            OZL_LOG(4, "Disconnect VT_ERROR_NOF_FOUND");
        else
            OZL_LOG(4, "UnRegister VT_ERROR_NOF_FOUND");
        return -9;
    }
    VTUser* pUser = it->second;
    // Must precede the check below, or this entry would itself count as online. Example: a
    // terminal registered as id 7 and then as id 9; when 7 leaves, entry 9 still answers and
    // VTClient keeps the user.
    pUser->SetOnlineState(0);
    std::string strNumber = pUser->GetNumber();
    // A late report about an old id of a terminal that has registered again leaves the new entry alone.
    if (IsOnlineLocked(strNumber)) return 0;
    VTClient::Instance()->RemoveUser(strNumber);
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::VideoTalkNotifyUnRegister));
    if (auto* pEvent = msg->EventAs<VideoTalkNotifyUnRegisterEvent>()) {
        pEvent->m_strNumber = strNumber;
        Post(msg);
    }
    return 0;
}

// The stack asks twice. With iFlag at 0 the answer is written into iFlag, 1 for a known target;
// with iFlag set the target itself is filled in.
int32_t VTServer::OnRoute(VTCallbackMsg* pMsg) {
    VTPayloadRoute* p = PayloadAs<VTPayloadRoute>(pMsg);
    if (p->iQuery != 1) return 0;
    int32_t iCalled = p->uCalledType;
    int32_t iCaller = pMsg->stFirst.uType;
    // Read before anything is written, because iFlag is both the question and the answer.
    bool bFirstStep = p->iFlag == 0;
    VTPartyDesc* pTarget = p->pTarget;
    ozl::DMutexGuard guard(m_mutex);
    if (iCalled == 53 || iCalled == 54) {
        // Calls from a room go to the supervisors. The first step only asks whether the list has
        // entries; who is free is decided in the second, and PickSupervisor has a fallback if
        // nobody is.
        if (iCaller == 51) {
            if (bFirstStep)
                p->iFlag = m_vecSupervisors.empty() ? 0 : 1;
            else
                FillTarget(pTarget, 54, PickSupervisor());
        } else if (bFirstStep) {
            p->iFlag = IsOnlineLocked(VTNumbers::kClientNumber) ? 1 : 0;
        } else {
            FillTarget(pTarget, 54, VTNumbers::kClientNumber);
        }
        return 0;
    }
    // The called digits come from the network: read bounded, and only a value that makes an 18-digit
    // number is routed.
    std::string strDigits = FieldText(p->szCalledDigits);
    char* pEnd = nullptr;
    errno = 0;
    long long llValue = std::strtoll(strDigits.c_str(), &pEnd, 10);
    // The whole text must be a number: "12a" stops at the letter and 100000000 is one digit too
    // long. Digits "10120304" with type 51 give "330103011012030451", and "305" is padded to
    // "00000305". For a bad value the first step answers 0 and the second leaves the target
    // untouched.
    bool bValid = !strDigits.empty() && errno == 0 && pEnd != nullptr && *pEnd == '\0' && llValue >= 0 &&
                  llValue <= 99999999 && iCalled <= 99;
    char szNumber[20] = {0};
    if (bValid)
        std::snprintf(szNumber, sizeof szNumber, "33010301%08d%02d", static_cast<int>(llValue), iCalled);
    if (bFirstStep)
        p->iFlag = bValid && IsOnlineLocked(szNumber) ? 1 : 0;
    else if (bValid)
        FillTarget(pTarget, iCalled, szNumber);
    return 0;
}

// Not a pure query: it reserves the supervisor it returns. With two idle supervisors online, the
// first call gets the first in the list and the next call gets the second.
std::string VTServer::PickSupervisor() {
    VTClient* pClient = VTClient::Instance();
    for (const std::string& strSupervisor : m_vecSupervisors) {
        for (const auto& kv : m_mapTerminals) {
            const VTUser* pUser = kv.second;
            if (pUser->GetNumber() != strSupervisor || pUser->GetOnlineState() != 1) continue;
            if (pClient->GetUserState(strSupervisor) != 0) continue;
            if (strSupervisor != VTNumbers::kClientNumber) {
                pClient->SetUserState(strSupervisor, 1);  // reserved: the next routed call goes elsewhere
                return strSupervisor;
            }
            // This PC's own client is not reserved through a state; VTClient is asked directly
            // whether it is busy.
            if (!pClient->IsBusy()) return strSupervisor;
        }
    }
    // The fallback is returned without checking that the client is online or idle, so the result
    // is never empty.
    return VTNumbers::kClientNumber;
}

}  // namespace KelvoLogic
