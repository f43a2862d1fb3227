// A module that so far only stands on the bus: it hands the host the notifications of its own code
// block [kFirstCode, kEndCode) and ignores everything else, the internal events included. Its own
// requests come with the module's own work.
#pragma once

#include "KelvoLogicBase.h"

namespace KelvoLogic {

template <class I, int kFirstCode, int kEndCode>
class ModuleShell : public KelvoLogicBase<I> {
public:
    using KelvoLogicBase<I>::KelvoLogicBase;

    int Init() override { return 0; }
    int UnInit() override { return 0; }

    int HandleMsg(const ozl::DRef<ozl::DMsg>& msg) override {
        KelvoLogicEvent* pEvent = this->EventOf(msg);
        if (pEvent == nullptr || pEvent->m_iStage != EVENT_STAGE_NOTIFY) return 0;
        if (pEvent->m_iCode >= kFirstCode && pEvent->m_iCode < kEndCode) return this->FireNotify(pEvent);
        return 0;
    }
};

}  // namespace KelvoLogic
