// The host's call-back interface: responses (stage 1) and notifications (stage 2) of a module. Called
// on the library's bus thread with the module's observer mutex held; the event is valid during the
// call only.
#pragma once

#include "KelvoExport.h"

namespace KelvoLogic {

class KelvoLogicEvent;

class KELVO_EXPORT IKelvoLogicObserver {
public:
    virtual void OnResponse(KelvoLogicEvent* pEvent) = 0;
    virtual void OnNotify(KelvoLogicEvent* pEvent) = 0;

protected:
    // The library never deletes an observer: the host owns it.
    ~IKelvoLogicObserver() = default;
};

}  // namespace KelvoLogic
