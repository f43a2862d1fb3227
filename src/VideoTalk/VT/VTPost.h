// How both stack wrappers hand an event to the intercom module: a notification (stage 2, result 0, a
// fresh sequence number) queued on the owner's bus for module type 5, dropped when that module is not on
// the bus. Owned by each wrapper, attached by its Init and detached by its UnInit; any thread. A post and
// Detach exclude each other under a leaf mutex (the push only queues), so callers may hold their locks,
// nothing is posted once Detach returned, and nothing is posted to a bus that has stopped: the library
// stops the bus before the modules, and the stacks still report while they shut down.
#pragma once

#include <mutex>

#include "KelvoLogicImpl.h"
#include "KelvoLogicMsg.h"
#include "ozl/DMsgBus.h"
#include "ozl/DPrintLog.h"

namespace KelvoLogic {

class IntercomPost {
public:
    void Attach(KelvoLogicImpl* pOwner) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pOwner = pOwner;
    }
    void Detach() { Attach(nullptr); }

    void Post(const ozl::DRef<KelvoLogicMsg>& msg) const {
        if (!msg || msg->m_pEvent == nullptr) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        ozl::DMsgBus* pBus = m_pOwner != nullptr ? m_pOwner->GetBus() : nullptr;
        if (pBus == nullptr || !pBus->IsRunning()) {
            OZL_LOG(2, "intercom event %d not posted: the module has stopped", msg->m_pEvent->m_iCode);
            return;
        }
        uint32_t uDst = m_pOwner->GetHandlerID(LOGIC_MDL_VIDEO_TALK);
        if (uDst == ozl::NO_HANDLER_ID) return;
        msg->SetSrcID(ozl::NO_HANDLER_ID);
        msg->SetDstID(uDst);
        msg->m_pEvent->m_iStage = EVENT_STAGE_NOTIFY;
        msg->m_pEvent->m_iResult = 0;
        msg->m_pEvent->m_uSequence = static_cast<uint32_t>(m_pOwner->NextSeq());
        pBus->PushMsg(msg, 0);
    }

private:
    mutable std::mutex m_mutex;
    KelvoLogicImpl* m_pOwner = nullptr;
};

}  // namespace KelvoLogic
