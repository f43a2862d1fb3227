// The site's registration server: drives the server stack, keeps the table of terminals that asked to
// register (by the stack's connection id), tells the intercom module when one registers or leaves and
// routes calls to the management centre to a free supervisor. A heap singleton built when the library is
// loaded; the stack calls it on its own threads, the module on the bus and host threads; one mutex
// guards the table and the supervisors, taken before the client wrapper's users mutex.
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

class VTServer {
public:
    static VTServer* Instance();
    static void DestroyInstance();
    virtual ~VTServer();

    // Starts the server stack (before VTClient::Init).
    void Init(KelvoLogicImpl* pOwner);
    void UnInit();
    bool IsInit() const { return m_bInit.load(); }
    void GetOnlineUsers(std::vector<std::string>& vecNumbers) const;
    // True while any entry of that number is registered.
    bool IsOnline(const std::string& strNumber) const;
    void SetSupervisors(const std::vector<std::string>& vecSupervisors);

    // The function given to the stack (context: this object).
    static int32_t OnStackCallback(int32_t iA, uint32_t uID, int32_t iB, VTStack::VTCallbackMsg* pMsg,
                                   void* pContext);

private:
    VTServer() = default;
    VTServer(const VTServer&) = delete;
    VTServer& operator=(const VTServer&) = delete;

    int32_t OnRegisterRequest(uint32_t uID, VTStack::VTCallbackMsg* pMsg);
    int32_t OnRegisterResult(uint32_t uID, VTStack::VTCallbackMsg* pMsg);
    int32_t OnLeave(uint32_t uID, VTStack::VTCallbackMsg* pMsg, bool bDisconnect);
    int32_t OnRoute(VTStack::VTCallbackMsg* pMsg);
    // Under the mutex.
    bool IsOnlineLocked(const std::string& strNumber) const;
    std::string PickSupervisor();
    void Post(const ozl::DRef<KelvoLogicMsg>& msg) const;

    IntercomPost m_post;
    std::atomic<int32_t> m_iInstance{0};
    std::atomic<bool> m_bInit{false};
    mutable ozl::DMutex m_mutex;
    std::map<uint32_t, VTUser*> m_mapTerminals;
    std::vector<std::string> m_vecSupervisors;
};

}  // namespace KelvoLogic
