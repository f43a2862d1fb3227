#include "DeviceUpdater.h"

#include <iterator>
#include <utility>

#include "DeviceFactory.h"
#include "KelvoEventCodes.h"
#include "ozl/DPrintLog.h"

namespace KelvoLogic {

namespace {

// Prepare wakes the worker, so the wait between passes only bounds how long an idle worker sleeps.
constexpr uint32_t kIdleWaitMs = 1000;

}  // namespace

UpdateFinishMsg::UpdateFinishMsg(int64_t i64DeviceID, bool bRefreshed, IDevice* pDevice)
    : KelvoLogicMsg(EventCode::DeviceManagerNotifyUpdateFinish) {
    auto* pEvent = EventAs<DeviceManagerNotifyUpdateFinishEvent>();
    if (pEvent == nullptr) {
        if (pDevice != nullptr) pDevice->Release();
        return;
    }
    pEvent->m_i64DeviceID = i64DeviceID;
    pEvent->m_bRefreshed = bRefreshed;
    pEvent->m_pDevice = pDevice;
}

UpdateFinishMsg::~UpdateFinishMsg() {
    // The event type itself never frees its device; without this a dropped update would leak it.
    auto* pEvent = EventAs<DeviceManagerNotifyUpdateFinishEvent>();
    if (pEvent != nullptr && pEvent->m_pDevice != nullptr) {
        pEvent->m_pDevice->Release();
        pEvent->m_pDevice = nullptr;
    }
}

DeviceUpdater::DeviceUpdater(KelvoLogicImpl* pOwner)
    : DeviceUpdater(pOwner, [pOwner] {
          return pOwner != nullptr ? pOwner->GetHandlerID(LOGIC_MDL_DEVICE_MANAGER) : ozl::NO_HANDLER_ID;
      }) {}

DeviceUpdater::DeviceUpdater(KelvoLogicImpl* pOwner, TargetFn fnTarget)
    : m_pOwner(pOwner),
      m_pBus(pOwner != nullptr ? pOwner->GetBus() : nullptr),
      m_bBusy(false),
      m_i64DeviceID(-1),
      m_pDevice(nullptr),
      m_fnTarget(std::move(fnTarget)) {
    SetIdleWait(kIdleWaitMs);
}

DeviceUpdater::~DeviceUpdater() {
    // The thread may be refreshing m_pDevice right now; it has to end before the copy goes.
    Stop();
    if (m_pDevice != nullptr) {
        m_pDevice->Release();
        m_pDevice = nullptr;
    }
    m_pBus = nullptr;
}

void DeviceUpdater::HandOut(std::map<int64_t, bool>& mapQueue, const std::map<int64_t, IDevice*>& mapDevice,
                            DeviceUpdater* const* ppWorkers, int iWorkers) {
    for (auto it = mapQueue.begin(); it != mapQueue.end();) {
        if (it->second) {
            auto itDevice = mapDevice.find(it->first);
            if (itDevice == mapDevice.end() || itDevice->second == nullptr) {
                it->second = false;
            } else {
                for (int i = 0; i < iWorkers && ppWorkers != nullptr; ++i) {
                    DeviceUpdater* pWorker = ppWorkers[i];
                    if (pWorker == nullptr || pWorker->IsBusy()) continue;
                    if (pWorker->Prepare(it->first, itDevice->second) == 0) it->second = false;
                    break;
                }
            }
        }
        it = it->second ? std::next(it) : mapQueue.erase(it);
    }
}

bool DeviceUpdater::IsBusy() const { return m_bBusy.load(std::memory_order_acquire); }

int DeviceUpdater::Prepare(int64_t i64DeviceID, const IDevice* pSource) {
    // Only the worker clears the flag, so an idle worker seen here stays idle until it is set below.
    if (pSource == nullptr || IsBusy()) return -1;
    if (m_pDevice != nullptr) m_pDevice->Release();
    m_i64DeviceID = i64DeviceID;
    m_pDevice =
        DeviceFactory::Create(pSource->GetType(), m_pOwner != nullptr ? m_pOwner->GetEntity() : nullptr);
    m_pDevice->SetName(pSource->GetName());
    m_pDevice->SetDomain(pSource->GetDomain());
    m_pDevice->SetPort(pSource->GetPort());
    m_pDevice->SetDevicePort(pSource->GetDevicePort());
    m_pDevice->SetUserName(pSource->GetUserName());
    m_pDevice->SetPassword(pSource->GetPassword());
    m_pDevice->SetLoginHandle(pSource->GetLoginHandle());
    m_pDevice->SetOnline(pSource->IsOnline());
    m_pDevice->SetInfoLoaded(pSource->IsInfoLoaded());
    for (int32_t iType = CHANNEL_TYPE_VIDEO_IN; iType <= CHANNEL_TYPE_DOOR; ++iType) {
        m_pDevice->SetChannelCount(iType, pSource->GetChannelCount(iType));
    }
    m_bBusy.store(true, std::memory_order_release);
    Wake();
    return 0;
}

int DeviceUpdater::OnThreadRun() {
    if (!m_bBusy.load(std::memory_order_acquire)) return 0;
    // The flag copied from the map's object may be set (an earlier update stored there); cleared first, it
    // tells the module whether this refresh succeeded. A failed copy is posted all the same.
    m_pDevice->SetInfoLoaded(false);
    m_pDevice->Refresh();
    const uint32_t uTarget = m_fnTarget ? m_fnTarget() : ozl::NO_HANDLER_ID;
    if (m_pOwner != nullptr && m_pBus != nullptr && uTarget != ozl::NO_HANDLER_ID) {
        IDevice* pClone = m_pDevice->Clone();
        if (pClone == nullptr) {
            OZL_LOG(ozl::LOG_ERROR, "no memory to post the update of device %lld.",
                    static_cast<long long>(m_i64DeviceID));
        } else {
            ozl::DRef<KelvoLogicMsg> msg(new UpdateFinishMsg(m_i64DeviceID, true, pClone));
            msg->SetSrcID(ozl::NO_HANDLER_ID);
            msg->SetDstID(uTarget);
            msg->m_pEvent->m_iStage = EVENT_STAGE_NOTIFY;
            msg->m_pEvent->m_uSequence = static_cast<uint32_t>(m_pOwner->NextSeq());
            msg->m_pEvent->m_iResult = 0;
            m_pBus->PushMsg(msg, 0);
        }
    }
    m_bBusy.store(false, std::memory_order_release);
    return 0;
}

}  // namespace KelvoLogic
