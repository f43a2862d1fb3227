// DeviceManager: what the device SDK hands back (answers to parked requests on SDK threads) and the
// stage-2 handling of the module's notifications on the bus thread.
#include "DeviceManager/DeviceManager.h"

namespace KelvoLogic {

int DeviceManager::OnSdkCallback(int, const Tarsdk::SdkMsg* pMsg, void* pUser) {
    auto* pSelf = static_cast<DeviceManager*>(pUser);
    if (pSelf == nullptr || pMsg == nullptr) return 0;
    switch (pMsg->iKind) {
        case Tarsdk::SDK_MSG_RESPONSE:
            return pSelf->OnSdkResponse(pMsg);
        case Tarsdk::SDK_MSG_NOTIFY:
            return pSelf->OnSdkNotify(pMsg);
        default:
            return 0;
    }
}

int DeviceManager::OnSdkResponse(const Tarsdk::SdkMsg* pMsg) {
    ozl::DRef<KelvoLogicMsg> msg = TakePending(pMsg->iRequestID);
    if (!msg) return -1;
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    pEvent->m_iResult = pMsg->iErrorCode != 0 ? 1 : 0;
    // The handle goes only into the event that asked for a search: no other event has such a field.
    if (pMsg->iErrorCode == 0 && pMsg->iType == Tarsdk::SDK_MSG_SEARCH_STARTED && pEvent->m_iCode == 1012) {
        static_cast<DeviceManagerStartSearchDeviceEvent*>(pEvent)->m_i64SearchHandle =
            static_cast<const Tarsdk::SdkSearchStartedMsg*>(pMsg)->llSearchHandle;
    }
    PostResponse(msg);
    return 0;
}

int DeviceManager::OnSdkNotify(const Tarsdk::SdkMsg*) {
    // Search results, device status and channel status pushes come with the devices' own road.
    return 0;
}

int DeviceManager::HandleNotify(const ozl::DRef<KelvoLogicMsg>&, KelvoLogicEvent* pEvent) {
    if (pEvent->m_iCode < 1002 || pEvent->m_iCode > 1039) return 0;
    return FireNotify(pEvent);
}

}  // namespace KelvoLogic
