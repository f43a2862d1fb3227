// DeviceManager: what the device SDK hands back (answers to parked requests and its own pushes, on SDK
// threads), the device object of the reported kind, and the stage-2 handling of the module's
// notifications on the bus thread.
#include <utility>

#include "DeviceFactory.h"
#include "DeviceManager.h"
#include "DeviceUpdater.h"
#include "KelvoEventCodes.h"
#include "ozl/DPrintLog.h"

namespace KelvoLogic {

namespace {

// ApplyChannelStatus reads these four values as old/new pairs built by OnSdkChannelStatus, so both
// ends must agree on them. The first two mirror the device's online flag; the other two stand for
// states A and B.
constexpr int32_t kStatusOffline = 0;
constexpr int32_t kStatusOnline = 1;
constexpr int32_t kStatusA = 2;
constexpr int32_t kStatusB = 3;

// The values a P2P hand-over needs, read under the device-map mutex and used after it is released.
struct HandOver {
    // Stays false unless a P2P device reconnects without its object being replaced; the two P2P
    // steps in OnSdkDeviceStatus depend on it.
    bool bNeeded = false;
    int64_t i64DeviceID = -1;
    // Own copies, not pointers into the device object: once the mutex is free, another thread may
    // release that object.
    std::string strDomain;
    // The port from GetDevicePort, not the one from GetPort, which for P2P is the local tunnel
    // port the SDK reports.
    int32_t iDevicePort = 0;
    std::string strUserName;
    std::string strPassword;
};

}  // namespace

// Completes a parked request: TakePending finds the message by request id, the result is written
// into its own event, and that same message goes back as the response. An id with nothing parked
// gives -1 and posts nothing.
int DeviceManager::OnSdkResponse(const Tarsdk::SdkMsg* pMsg) {
    ozl::DRef<KelvoLogicMsg> msg = TakePending(pMsg->iRequestID);
    if (!msg) return -1;
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    // SDK error codes are folded into 0 for success and 1 for any failure, so the requester
    // doesn't see the original code.
    pEvent->m_iResult = pMsg->iErrorCode != 0 ? 1 : 0;
    // The handle goes only into the event that asked for a search: no other event has such a field.
    if (pMsg->iErrorCode == 0 && pMsg->iType == Tarsdk::SDK_MSG_SEARCH_STARTED &&
        pEvent->m_iCode == EventCode::DeviceManagerStartSearchDevice) {
        static_cast<DeviceManagerStartSearchDeviceEvent*>(pEvent)->m_i64SearchHandle =
            static_cast<const Tarsdk::SdkSearchStartedMsg*>(pMsg)->llSearchHandle;
    }
    // Reached on failure as well, so the requester gets an answer either way.
    PostResponse(msg);
    return 0;
}

// Turns SDK pushes into module messages. Nothing is handled for observers here: PostNotifyToSelf
// queues the message, and HandleNotify picks it up on the bus thread. Unknown types are ignored
// with 0.
int DeviceManager::OnSdkNotify(const Tarsdk::SdkMsg* pMsg) {
    switch (pMsg->iType) {
        case Tarsdk::SDK_MSG_SEARCH_RESULT: {
            auto* pHit = static_cast<const Tarsdk::SdkSearchResultMsg*>(pMsg);
            ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::DeviceManagerNotifySearchDevice));
            auto* pEvent = msg->EventAs<DeviceManagerNotifySearchDeviceEvent>();
            if (pEvent == nullptr) return 0;
            pEvent->m_strText1 = pHit->strText1;
            pEvent->m_strText2 = pHit->strText2;
            pEvent->m_strText3 = pHit->strText3;
            pEvent->m_iValue1 = pHit->iValue1;
            pEvent->m_strText4 = pHit->strText4;
            pEvent->m_iValue2 = pHit->iValue2;
            pEvent->m_strText5 = pHit->strText5;
            pEvent->m_strText6 = pHit->strText6;
            pEvent->m_strText7 = pHit->strText7;
            PostNotifyToSelf(msg);
            return 0;
        }
        case Tarsdk::SDK_MSG_DEVICE_STATUS:
            return OnSdkDeviceStatus(static_cast<const Tarsdk::SdkDeviceStatusMsg*>(pMsg));
        // All four share one message layout; OnSdkChannelStatus tells them apart by iType.
        case Tarsdk::SDK_MSG_STATE_A_ON:
        case Tarsdk::SDK_MSG_STATE_A_OFF:
        case Tarsdk::SDK_MSG_STATE_B_ON:
        case Tarsdk::SDK_MSG_STATE_B_OFF:
            OnSdkChannelStatus(static_cast<const Tarsdk::SdkChannelStatusMsg*>(pMsg));
            return 0;
        default:
            return 0;
    }
}

void DeviceManager::IndexDeviceAddress(int64_t i64DeviceID) {
    auto itOld = m_mapAddressOfDevice.find(i64DeviceID);
    if (itOld != m_mapAddressOfDevice.end()) {
        auto itKey = m_mapDeviceByAddress.find(itOld->second);
        if (itKey != m_mapDeviceByAddress.end()) {
            itKey->second.erase(i64DeviceID);
            if (itKey->second.empty()) m_mapDeviceByAddress.erase(itKey);
        }
        m_mapAddressOfDevice.erase(itOld);
    }
    auto it = m_mapDevice.find(i64DeviceID);
    if (it == m_mapDevice.end() || it->second == nullptr) return;
    std::pair<std::string, int32_t> key(it->second->GetDomain(), it->second->GetPort());
    m_mapDeviceByAddress[key].insert(i64DeviceID);
    m_mapAddressOfDevice.emplace(i64DeviceID, std::move(key));
}

int DeviceManager::OnSdkDeviceStatus(const Tarsdk::SdkDeviceStatusMsg* pMsg) {
    const bool bP2P = pMsg->iConnect == PROTOCOL_P2P;
    std::string strAddress = pMsg->strAddress;
    if (bP2P) {
        ozl::DMutexGuard guard(m_pPortMutex);
        auto it = m_mapP2PPort.find(pMsg->iPort);
        if (it == m_mapP2PPort.end() || it->second.empty()) return -1;
        strAddress = it->second;
    }
    int64_t i64Matched = -1;
    HandOver stHandOver;
    {
        ozl::DMutexGuard guard(m_pDeviceMutex);
        // A local port can serve one tunnel after another, so the serial is matched with it. The first
        // device in id order at the address and port is the one.
        auto itKey = m_mapDeviceByAddress.find(std::make_pair(strAddress, pMsg->iPort));
        auto itFound = m_mapDevice.end();
        if (itKey != m_mapDeviceByAddress.end()) {
            for (int64_t id : itKey->second) {
                auto itDevice = m_mapDevice.find(id);
                if (itDevice != m_mapDevice.end() && itDevice->second != nullptr) {
                    itFound = itDevice;
                    break;
                }
            }
        }
        if (itFound != m_mapDevice.end()) {
            auto& entry = *itFound;
            IDevice*& pDevice = entry.second;
            i64Matched = entry.first;
            if (pMsg->bOnline && !pMsg->bKeep) {
                IDevice* pKind =
                    DeviceFactory::Create(DeviceFactory::TypeOfSdkClass(pMsg->iDeviceClass), m_pEntity);
                pKind->SetName(pDevice->GetName());
                pKind->SetDomain(pDevice->GetDomain());
                pKind->SetPort(pDevice->GetPort());
                pKind->SetDevicePort(pDevice->GetDevicePort());
                pKind->SetUserName(pDevice->GetUserName());
                pKind->SetPassword(pDevice->GetPassword());
                pKind->SetChannelCount(CHANNEL_TYPE_VIDEO_IN, pMsg->iVideoInCount);
                pKind->SetChannelCount(CHANNEL_TYPE_VIDEO_OUT, pMsg->iVideoOutCount);
                pKind->SetChannelCount(CHANNEL_TYPE_ALARM_IN, pMsg->iAlarmInCount);
                pKind->SetChannelCount(CHANNEL_TYPE_ALARM_OUT, pMsg->iAlarmOutCount);
                pKind->SetChannelCount(CHANNEL_TYPE_VTH, 0);
                pKind->SetChannelCount(CHANNEL_TYPE_DOOR, 0);
                pDevice->Release();
                pDevice = pKind;
            } else if (pMsg->bReconnect && bP2P) {
                stHandOver.bNeeded = true;
                stHandOver.i64DeviceID = entry.first;
                stHandOver.strDomain = pDevice->GetDomain();
                stHandOver.iDevicePort = pDevice->GetDevicePort();
                stHandOver.strUserName = pDevice->GetUserName();
                stHandOver.strPassword = pDevice->GetPassword();
            }
            pDevice->SetLoginHandle(pMsg->llLoginHandle);
            pDevice->SetOnline(pMsg->bOnline);
            pDevice->SetInfoLoaded(false);
            pDevice->SetStateA(false);
            pDevice->SetStateB(false);
            m_mapUpdateQueue[entry.first] = pMsg->bOnline;
        }
    }
    // The P2P object is called only now: its tunnel thread calls back into the module under its own lock.
    if (stHandOver.bNeeded && m_refP2PLogin)
        m_refP2PLogin->RemoveDevice(stHandOver.strDomain.c_str(), stHandOver.iDevicePort);
    if (i64Matched != -1) {
        ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::DeviceManagerNotifyConnectStatus));
        if (auto* pEvent = msg->EventAs<DeviceManagerNotifyConnectStatusEvent>()) {
            pEvent->m_i64DeviceID = i64Matched;
            pEvent->m_bOnline = pMsg->bOnline;
            pEvent->m_iStatus = pMsg->iStatus;
            PostNotifyToSelf(msg);
        }
    }
    if (stHandOver.bNeeded && m_refP2PLogin) {
        DeviceNode node;
        const int32_t iWay = GetDeviceNode(stHandOver.i64DeviceID, node) == 0 ? node.iP2PWay : -1;
        m_refP2PLogin->AddDevice(stHandOver.strDomain.c_str(), stHandOver.iDevicePort, stHandOver.strUserName,
                                 stHandOver.strPassword, iWay);
    }
    return 0;
}

void DeviceManager::OnSdkChannelStatus(const Tarsdk::SdkChannelStatusMsg* pMsg) {
    // Held until after the post, so the online flag read below can't be changed by
    // OnSdkDeviceStatus before the message is queued.
    ozl::DMutexGuard guard(m_pDeviceMutex);
    auto it = m_mapDevice.find(pMsg->llDeviceID);
    if (it == m_mapDevice.end() || it->second == nullptr) return;
    // The SDK reports only that a state began or ended; the other end of the transition is taken
    // from the device's online flag.
    const int32_t iOnline = it->second->IsOnline() ? kStatusOnline : kStatusOffline;
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::DeviceManagerNotifyChannelStatus));
    auto* pEvent = msg->EventAs<DeviceManagerNotifyChannelStatusEvent>();
    if (pEvent == nullptr) return;
    pEvent->m_i64DeviceID = pMsg->llDeviceID;
    pEvent->m_iChannel = pMsg->iChannel;
    pEvent->m_iChannelType = CHANNEL_TYPE_VIDEO_IN;
    switch (pMsg->iType) {
        case Tarsdk::SDK_MSG_STATE_A_ON:
            // For an online device, A_ON gives 1 to 2 and the later A_OFF gives 2 to 1; B works
            // the same way with 3.
            pEvent->m_iOldStatus = iOnline;
            pEvent->m_iNewStatus = kStatusA;
            break;
        case Tarsdk::SDK_MSG_STATE_A_OFF:
            pEvent->m_iOldStatus = kStatusA;
            pEvent->m_iNewStatus = iOnline;
            break;
        case Tarsdk::SDK_MSG_STATE_B_ON:
            pEvent->m_iOldStatus = iOnline;
            pEvent->m_iNewStatus = kStatusB;
            break;
        // Only STATE_B_OFF lands here, since OnSdkNotify passes on just four types.
        default:
            pEvent->m_iOldStatus = kStatusB;
            pEvent->m_iNewStatus = iOnline;
            break;
    }
    PostNotifyToSelf(msg);
}

int DeviceManager::HandleNotify(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    if (pEvent->m_iCode < EventCode::DeviceManagerLoad ||
        pEvent->m_iCode > EventCode::DeviceManagerNotifyDeviceLimit)
        return 0;
    switch (pEvent->m_iCode) {
        case EventCode::DeviceManagerNotifyConnectStatus: {
            auto* pStatus = static_cast<DeviceManagerNotifyConnectStatusEvent*>(pEvent);
            if (!pStatus->m_bOnline && m_pEntity != nullptr) m_pEntity->DetachDevice(pStatus->m_i64DeviceID);
            break;
        }
        case EventCode::DeviceManagerNotifyUpdateFinish:
            ApplyUpdate(static_cast<DeviceManagerNotifyUpdateFinishEvent*>(pEvent));
            break;
        case EventCode::DeviceManagerNotifyChannelStatus:
            ApplyChannelStatus(static_cast<DeviceManagerNotifyChannelStatusEvent*>(pEvent));
            break;
        default:
            break;
    }
    return FireNotify(pEvent);
}

void DeviceManager::ApplyUpdate(DeviceManagerNotifyUpdateFinishEvent* pEvent) {
    // Taken out of the event, so that the message no longer releases it; the observers see no device.
    IDevice* pDevice = std::exchange(pEvent->m_pDevice, nullptr);
    if (pDevice == nullptr) return;
    const int64_t i64ID = pEvent->m_i64DeviceID;
    // An update that began before a delete, a log-out or a new log-in describes a connection that is gone.
    auto isStale = [&] {
        auto it = m_mapDevice.find(i64ID);
        return it == m_mapDevice.end() || it->second == nullptr ||
               it->second->IsOnline() != pDevice->IsOnline() ||
               it->second->GetLoginHandle() != pDevice->GetLoginHandle();
    };
    {
        ozl::DMutexGuard guard(m_pDeviceMutex);
        // A failed refresh would wipe the channels that the present object still knows.
        if (isStale() || !pDevice->IsInfoLoaded()) {
            pDevice->Release();
            return;
        }
    }
    for (int32_t iType = CHANNEL_TYPE_VIDEO_IN; iType <= CHANNEL_TYPE_DOOR; ++iType)
        SyncChannelNodes(i64ID, iType, pDevice);
    DeviceNode node;
    if (pEvent->m_bRefreshed && m_pEntity != nullptr && GetDeviceNode(i64ID, node) == 0) {
        m_pEntity->AttachDevice(i64ID, pDevice->GetType(), pDevice->GetLoginHandle(),
                                pDevice->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), pDevice->GetDomain(),
                                pDevice->GetPort(), pDevice->GetUserName(), pDevice->GetPassword(),
                                node.protocol, node.connect);
    }
    {
        ozl::DMutexGuard guard(m_pDeviceMutex);
        if (isStale()) {
            pDevice->Release();
            return;
        }
        IDevice*& pSlot = m_mapDevice[i64ID];
        if (pSlot != nullptr) pSlot->Release();
        pSlot = pDevice;
        IndexDeviceAddress(i64ID);
    }
    NotifyDeviceChanged(EventCode::DeviceManagerNotifyUpdateFinish, i64ID, GetDeviceType(i64ID));
    // The map's object may change under SDK threads; the check reads a copy of its own.
    IDevice* pCopy = GetDevice(i64ID);
    CheckDeviceLimit(i64ID, pCopy);
    if (pCopy != nullptr) pCopy->Release();
}

// Applies a queued transition to the device's flag and the channel's flag. The device is looked up
// again, as it may have gone since the message was posted.
void DeviceManager::ApplyChannelStatus(const DeviceManagerNotifyChannelStatusEvent* pEvent) {
    ozl::DMutexGuard guard(m_pDeviceMutex);
    auto it = m_mapDevice.find(pEvent->m_i64DeviceID);
    if (it == m_mapDevice.end() || it->second == nullptr) return;
    IDevice* pDevice = it->second;
    const int32_t iOld = pEvent->m_iOldStatus;
    const int32_t iNew = pEvent->m_iNewStatus;
    const int32_t iChannel = pEvent->m_iChannel;
    // Both offline and online are accepted as the old value, because OnSdkChannelStatus fills in
    // whichever the device was. A pair such as 0 to 1 matches no branch and changes nothing.
    if ((iOld == kStatusOffline || iOld == kStatusOnline) && iNew == kStatusA) {
        pDevice->SetStateA(true);
        pDevice->SetVideoInStateA(iChannel, true);
    } else if ((iOld == kStatusOffline || iOld == kStatusOnline) && iNew == kStatusB) {
        pDevice->SetStateB(true);
        pDevice->SetVideoInStateB(iChannel, true);
    } else if (iOld == kStatusA && iNew != kStatusA) {
        pDevice->SetStateA(false);
        pDevice->SetVideoInStateA(iChannel, false);
    } else if (iOld == kStatusB && iNew != kStatusB) {
        pDevice->SetStateB(false);
        pDevice->SetVideoInStateB(iChannel, false);
    }
}

}  // namespace KelvoLogic
