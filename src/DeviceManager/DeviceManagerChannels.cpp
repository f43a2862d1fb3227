// DeviceManager: telling the other modules that a device changed, and keeping a device's channel nodes in
// line with its channels. Bus thread; only the organisation store's own lock is taken.
#include <algorithm>
#include <set>

#include "DeviceManager.h"
#include "InternalEvents.h"
#include "KelvoEventCodes.h"
#include "OrganizationManager.h"

namespace KelvoLogic {

namespace {

int32_t ChangeKindOf(int32_t iCode) {
    switch (iCode) {
        case EventCode::DeviceManagerAddDevice:
            return DEVICE_CHANGE_ADDED;
        case EventCode::DeviceManagerDelDevice:
            return DEVICE_CHANGE_DELETED;
        case EventCode::DeviceManagerNotifyUpdateFinish:
            return DEVICE_CHANGE_UPDATED;
        default:
            return 0;
    }
}

}  // namespace

ozl::DRef<KelvoLogicMsg> DeviceManager::NewDeviceChangedMsg(int32_t iCode, int64_t i64DeviceID,
                                                            int32_t iDeviceType) {
    int32_t iKind = ChangeKindOf(iCode);
    if (iKind == 0) return ozl::DRef<KelvoLogicMsg>();
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::InternalNotifyDeviceChanged));
    auto* pEvent = msg->EventAs<InternalNotifyDeviceChangedEvent>();
    pEvent->m_i64DeviceID = i64DeviceID;
    pEvent->m_iDeviceType = iDeviceType;
    pEvent->m_iChangeType = iKind;
    return msg;
}

void DeviceManager::NotifyDeviceChanged(int32_t iCode, int64_t i64DeviceID, int32_t iDeviceType) {
    for (int iType = LOGIC_MDL_MONITOR; iType <= LOGIC_MDL_ACCESS_CONTROL; ++iType) {
        ozl::DRef<KelvoLogicMsg> msg = NewDeviceChangedMsg(iCode, i64DeviceID, iDeviceType);
        if (!msg) return;
        PostNotifyToModule(msg, iType);
    }
}

std::string DeviceManager::ChannelNodeName(int32_t iChannelType, int32_t iIndex,
                                           const std::string& strReported) {
    const char* pszLabelKey = nullptr;
    switch (iChannelType) {
        case CHANNEL_TYPE_VIDEO_OUT:
            return strReported.empty() ? std::to_string(iIndex + 1) : strReported;
        case CHANNEL_TYPE_ALARM_IN:
            pszLabelKey = "Alarm in";
            break;
        case CHANNEL_TYPE_ALARM_OUT:
            pszLabelKey = "Alarm out";
            break;
        case CHANNEL_TYPE_DOOR:
            pszLabelKey = "Door";
            break;
        default:
            return strReported;
    }
    // The label is the host's text: it is joined to the number, never used as a format.
    const char* pszLabel = GetParam(pszLabelKey);
    return std::string(pszLabel != nullptr ? pszLabel : pszLabelKey) + " " + std::to_string(iIndex + 1);
}

int DeviceManager::SyncChannelNodes(int64_t i64DeviceID, int32_t iChannelType, const IDevice* pDevice) {
    if (pDevice == nullptr) return -1;
    std::vector<int64_t> vecNodeIds;
    if (GetDeviceChannelIds(i64DeviceID, vecNodeIds) != 0) return -1;
    std::vector<int32_t> vecIndexes;
    if (pDevice->GetChannelIndexes(iChannelType, vecIndexes) != 0) return -1;
    std::sort(vecIndexes.begin(), vecIndexes.end());
    const std::set<int32_t> setReported(vecIndexes.begin(), vecIndexes.end());
    const bool bDeviceNames = iChannelType == CHANNEL_TYPE_VIDEO_IN || iChannelType == CHANNEL_TYPE_VTH;

    std::set<int32_t> setPresent;
    for (int64_t idNode : vecNodeIds) {
        ChannelNode node;
        if (m_pOrganizationManager->GetChannel(idNode, node) != 0 || node.type != iChannelType) continue;
        setPresent.insert(node.no);
        if (setReported.count(node.no) == 0) {
            m_pOrganizationManager->DelChannel(idNode);
            continue;
        }
        if (!bDeviceNames) continue;
        IChannel* pChannel = pDevice->GetChannel(iChannelType, node.no);
        if (pChannel == nullptr) continue;
        if (node.name != pChannel->GetName())
            m_pOrganizationManager->ModifyChannel(idNode, pChannel->GetName());
        pChannel->Release();
    }

    for (int32_t iIndex : vecIndexes) {
        if (setPresent.count(iIndex) != 0) continue;
        IChannel* pChannel = pDevice->GetChannel(iChannelType, iIndex);
        if (pChannel == nullptr) continue;
        std::string strReported = pChannel->GetName();
        pChannel->Release();
        std::string strName = ChannelNodeName(iChannelType, iIndex, strReported);
        m_pOrganizationManager->AddChannel(i64DeviceID, DEFAULT_NODE_ID, strName.c_str(), iIndex,
                                           iChannelType);
    }
    return 0;
}

}  // namespace KelvoLogic
