// The PC's own intercom terminal: drives the client stack (shouts at door stations, calls, answers and
// hangs up), keeps the terminals the registration server admitted with their talk states, the call
// groups, and the stack's open calls and monitorings. A heap singleton built when the library is loaded;
// the intercom module calls it on the bus and host threads, the server wrapper and the stack on their
// own threads. Lock order: users, then groups or calls (the server wrapper's mutex comes before users).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "VT/VTPost.h"
#include "VT/VTUser.h"
#include "ozl/DMsgBus.h"
#include "ozl/DMutex.h"
#include "vtstack/VTStackTypes.h"

namespace KelvoLogic {

class VTClient {
public:
    static VTClient* Instance();
    static void DestroyInstance();
    virtual ~VTClient();

    // Starts the stack and registers at the PC's own registration server (after VTServer::Init).
    void Init(KelvoLogicImpl* pOwner);
    void UnInit();
    bool IsRegistered() const { return m_bRegistered.load(); }
    bool IsBusy() const;

    void AddUser(const VTUser& user);
    void RemoveUser(const std::string& strNumber);
    // 1 (busy) for a number not in the table.
    int32_t GetUserState(const std::string& strNumber) const;
    int32_t SetUserState(const std::string& strNumber, int32_t iState);
    bool IsIdle(const std::string& strNumber) const;
    bool IsTalking(const std::string& strNumber) const;

    void GetGroupMembers(const std::string& strGroup, std::vector<std::string>& vecMembers) const;
    void AddGroupMember(const std::string& strGroup, const std::string& strMember);
    void ClearGroup(const std::string& strGroup);

    int32_t Shout(const std::string& strNumber);
    int32_t Call(const std::string& strNumber);
    int32_t AccpetCall(const std::string& strNumber);
    int32_t HangupCall(const std::string& strNumber);
    void HangupCalls(const std::vector<std::string>& vecNumbers);
    void StartShout(int32_t iMonitorID);
    void StopShout(int32_t iMonitorID);
    void InterruptShout(int32_t iMonitorID);

    // The function given to the stack (context: this object).
    static int32_t OnStackCallback(int32_t iA, uint32_t uB, int32_t iID, VTStack::VTCallbackMsg* pMsg,
                                   void* pContext);

private:
    VTClient() = default;
    VTClient(const VTClient&) = delete;
    VTClient& operator=(const VTClient&) = delete;

    int32_t OnMonitorEvent(int32_t iMonitorID, VTStack::VTCallbackMsg* pMsg);
    int32_t OnCallEvent(int32_t iCallID, VTStack::VTCallbackMsg* pMsg);
    int32_t OnCallComing(int32_t iCallID, VTStack::VTCallbackMsg* pMsg);

    void GetCallTargets(const std::string& strNumber, std::vector<std::string>& vecTargets) const;
    void HangupCallGroup(const std::string& strNumber);
    void SetUserCallID(const std::string& strNumber, int32_t iCallID);
    std::string GetCallNumber(int32_t iCallID) const;
    void RemoveCall(int32_t iCallID);
    std::string GetMonitorNumber(int32_t iMonitorID) const;
    void RemoveMonitor(int32_t iMonitorID);
    // Clears the stack's call id and talk state of a call that ended (users mutex held).
    void EndCall(int32_t iCallID, const std::string& strNumber);
    // Users mutex held.
    bool BusyLocked() const;
    // True when a terminal other than this one is in conversation with this client (users mutex held).
    bool OtherInCall(const std::string& strNumber) const;
    void PostHangup(const std::string& strNumber, int32_t iReason) const;
    // Asks the module to run HangupCalls with these numbers on the bus thread.
    void PostHangupCalls(const std::vector<std::string>& vecNumbers) const;
    VTUser* FindUser(const std::string& strNumber) const;
    void Post(const ozl::DRef<KelvoLogicMsg>& msg) const;
    void PostMonitorEvent(int iCode, int32_t iMonitorID) const;

    IntercomPost m_post;
    std::atomic<bool> m_bRegistered{false};
    int32_t m_iInstance = 0;      // users mutex
    int32_t m_iRegistration = 0;  // users mutex
    // Set while this client's own terminal is marked busy or talking from outside (SetUserState); the
    // client is busy while that is set or it has an open call or monitoring (BusyLocked).
    bool m_bOwnBusy = false;  // users mutex

    mutable ozl::DMutex m_usersMutex;
    std::map<std::string, VTUser*> m_mapUsers;
    mutable ozl::DMutex m_groupsMutex;
    std::map<std::string, std::vector<std::string>> m_mapGroups;
    mutable ozl::DMutex m_callsMutex;
    std::map<int32_t, std::string> m_mapCalls;
    std::map<int32_t, std::string> m_mapMonitors;
};

}  // namespace KelvoLogic
