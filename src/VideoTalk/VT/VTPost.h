// How both stack wrappers hand an event to the intercom module: a notification (stage 2, result 0, a
// fresh sequence number) queued on the bus for module type 5, dropped when that module is not on the
// bus. Any thread; the bus only queues, so callers may hold their locks.
#pragma once

#include "KelvoLogicImpl.h"
#include "KelvoLogicMsg.h"
#include "ozl/DMsgBus.h"

namespace KelvoLogic {

inline void PostToIntercom(KelvoLogicImpl* pOwner, ozl::DMsgBus* pBus, const ozl::DRef<KelvoLogicMsg>& msg) {
    if (pOwner == nullptr || pBus == nullptr || !msg || msg->m_pEvent == nullptr) return;
    uint32_t uDst = pOwner->GetHandlerID(LOGIC_MDL_VIDEO_TALK);
    if (uDst == ozl::NO_HANDLER_ID) return;
    msg->SetSrcID(ozl::NO_HANDLER_ID);
    msg->SetDstID(uDst);
    msg->m_pEvent->m_iStage = EVENT_STAGE_NOTIFY;
    msg->m_pEvent->m_iResult = 0;
    msg->m_pEvent->m_uSequence = static_cast<uint32_t>(pOwner->NextSeq());
    pBus->PushMsg(msg, 0);
}

}  // namespace KelvoLogic
