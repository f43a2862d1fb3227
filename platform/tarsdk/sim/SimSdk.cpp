#include "tarsdk/SimSdk.h"

#include "SimCore.h"

namespace Tarsdk {

SimSdk::SimSdk() : m_pCore(std::make_unique<SimCore>()) {}

// Defined here, where SimCore is a complete type, because destroying the owned core needs its full
// definition.
SimSdk::~SimSdk() = default;

int SimSdk::Reserved0() const { return -1; }

int SimSdk::Reserved1() const { return -1; }

// The sub-interface belongs to the core, so the pointer is usable only while this SimSdk exists.
// The caller must not delete it.
ISubModule* SimSdk::GetSubModule(int32_t iId) const { return m_pCore->GetSubModule(iId); }

// Const although it changes the attachments: the state sits behind m_pCore, and constness does not
// extend through that pointer. The same goes for DetachDevice.
int SimSdk::AttachDevice(int64_t llDeviceID, int32_t iType, int64_t llLoginHandle, int32_t iVideoInCount,
                         const char* pszAddress, int32_t iPort, const char* pszUserName,
                         const char* pszPassword, int32_t iProtocol, int32_t iConnect) const {
    return m_pCore->AttachDevice(llDeviceID, iType, llLoginHandle, iVideoInCount, pszAddress, iPort,
                                 pszUserName, pszPassword, iProtocol, iConnect);
}

int SimSdk::DetachDevice(int64_t llDeviceID) const { return m_pCore->DetachDevice(llDeviceID); }

SimSdk::DeviceId SimSdk::AddDevice(const SimDeviceProfile& stProfile) {
    return m_pCore->AddDevice(stProfile);
}

bool SimSdk::RemoveDevice(DeviceId id) { return m_pCore->RemoveDevice(id); }

bool SimSdk::GetDevice(DeviceId id, SimDeviceProfile* pProfile) const {
    return m_pCore->GetDevice(id, pProfile);
}

bool SimSdk::UpdateDevice(DeviceId id, const std::function<void(SimDeviceProfile&)>& fnChange) {
    return m_pCore->UpdateDevice(id, fnChange);
}

SimSdk::DeviceId SimSdk::FindDevice(const std::string& strAddress, int32_t iPort) const {
    return m_pCore->FindDevice(strAddress, iPort);
}

bool SimSdk::AddAlias(DeviceId id, const std::string& strAddress, int32_t iPort) {
    return m_pCore->AddAlias(id, strAddress, iPort);
}

bool SimSdk::RemoveAlias(const std::string& strAddress, int32_t iPort) {
    return m_pCore->RemoveAlias(strAddress, iPort);
}

bool SimSdk::SetReachable(DeviceId id, bool bReachable) { return m_pCore->SetReachable(id, bReachable); }

int64_t SimSdk::AttachedHandle(int64_t llDeviceID) const { return m_pCore->AttachedHandle(llDeviceID); }

void SimSdk::Script(const std::string& strOperation, DeviceId id, const SimScript& stScript) {
    m_pCore->Script(strOperation, id, stScript);
}

void SimSdk::ClearScripts() { m_pCore->ClearScripts(); }

void SimSdk::SetQueryLatency(std::chrono::microseconds latency) { m_pCore->SetQueryLatency(latency); }

// Takes a message the caller has built, with type, kind and device ID already set; nothing is
// filled in here.
bool SimSdk::Push(std::shared_ptr<SdkMsg> pMsg) { return m_pCore->Push(std::move(pMsg)); }

// Pushes a channel state change. Only the four state types are accepted; any other type returns
// false and nothing is queued. The channel number is not checked against the device, so a status
// for a channel it does not have can also be pushed.
bool SimSdk::PushChannelStatus(int64_t llDeviceID, int32_t iType, int32_t iChannel) {
    if (iType != SDK_MSG_STATE_A_ON && iType != SDK_MSG_STATE_A_OFF && iType != SDK_MSG_STATE_B_ON &&
        iType != SDK_MSG_STATE_B_OFF) {
        return false;
    }
    auto pMsg = std::make_shared<SdkChannelStatusMsg>();
    pMsg->iType = iType;
    pMsg->iKind = SDK_MSG_NOTIFY;
    pMsg->llDeviceID = llDeviceID;
    // This message holds the channel directly, not in a payload as the request answers do.
    pMsg->iChannel = iChannel;
    return m_pCore->Push(std::move(pMsg));
}

bool SimSdk::WaitAllDelivered(std::chrono::milliseconds timeout) const {
    return m_pCore->WaitAllDelivered(timeout);
}

std::vector<SimCall> SimSdk::Journal() const { return m_pCore->Journal(); }

void SimSdk::ClearJournal() { m_pCore->ClearJournal(); }

void SimSdk::SetJournalLimit(size_t uCalls) { m_pCore->SetJournalLimit(uCalls); }

}  // namespace Tarsdk
