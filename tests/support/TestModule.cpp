/*
 * Answers two request codes for a module put on a bus: one at once inside HandleMsg, the other
 * once the device SDK has replied. For the second, HandleMsg gives the message to ParkRequest with
 * a lambda that starts the search, and OnSdkCallback later takes it out by request id and posts it
 * as a response. Init registers that call-back and UnInit removes it.
 */
#include "TestModule.h"

namespace kelvotest {

using KelvoLogic::KelvoLogicMsg;

// Inside a destructor the virtual call resolves to this class's own UnInit. After an earlier
// explicit UnInit, m_pDevice is null and the second run does nothing.
TestModule::~TestModule() { UnInit(); }

int TestModule::Init() {
    if (m_pEntity != nullptr) {
        m_pDevice = static_cast<Tarsdk::DeviceSubModule*>(m_pEntity->GetSubModule(Tarsdk::SDK_MODULE_DEVICE));
        if (m_pDevice) m_pDevice->RegisterCallback(&TestModule::OnSdkCallback, this);
    }
    return 0;
}

int TestModule::UnInit() {
    if (m_pDevice) m_pDevice->UnregisterCallback(&TestModule::OnSdkCallback, this);
    m_pDevice = nullptr;
    return 0;
}

int TestModule::LocalRequest() {
    return PostRequest(ozl::DRef<KelvoLogicMsg>(new KelvoLogicMsg(kLocalCode)));
}

int TestModule::DeviceRequest() {
    return PostRequest(ozl::DRef<KelvoLogicMsg>(new KelvoLogicMsg(kDeviceCode)));
}

int TestModule::Notify(int iCode) {
    return PostNotifyToSelf(ozl::DRef<KelvoLogicMsg>(new KelvoLogicMsg(iCode)));
}

int TestModule::HandleMsg(const ozl::DRef<ozl::DMsg>& msg) {
    ozl::DRef<KelvoLogicMsg> ref = msg.Cast<KelvoLogicMsg>();
    if (!ref || ref->m_pEvent == nullptr) return 0;
    KelvoLogic::KelvoLogicEvent* pEvent = ref->m_pEvent;
    switch (pEvent->m_iStage) {
        case KelvoLogic::EVENT_STAGE_REQUEST:
            if (pEvent->m_iCode == kLocalCode) {
                pEvent->m_iResult = 0;
                PostResponse(ref);
            } else if (pEvent->m_iCode == kDeviceCode) {
                Tarsdk::DeviceSubModule* pDevice = m_pDevice;
                // The lambda holds a copy of the pointer, not the module; with no device
                // sub-interface it returns SDK_REQUEST_REFUSED.
                ParkRequest(ref, [pDevice] {
                    return pDevice ? pDevice->StartSearchDevice() : KelvoLogic::SDK_REQUEST_REFUSED;
                });
            }
            return 0;
        case KelvoLogic::EVENT_STAGE_RESPONSE:
            return FireResponse(pEvent);
        case KelvoLogic::EVENT_STAGE_NOTIFY:
            return FireNotify(pEvent);
        default:
            return 0;
    }
}

int TestModule::OnSdkCallback(int, const Tarsdk::SdkMsg* pMsg, void* pUser) {
    auto* pSelf = static_cast<TestModule*>(pUser);
    if (pMsg == nullptr || pMsg->iKind != Tarsdk::SDK_MSG_RESPONSE) return 0;
    ozl::DRef<KelvoLogicMsg> msg = pSelf->TakePending(pMsg->iRequestID);
    if (!msg) return -1;
    // The SDK's error number is reduced to failed or not: 0 stays 0, 7 becomes 1.
    msg->m_pEvent->m_iResult = pMsg->iErrorCode != 0 ? 1 : 0;
    pSelf->PostResponse(msg);
    return 0;
}

}  // namespace kelvotest
