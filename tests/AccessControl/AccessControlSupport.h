// Helpers of the access-control module tests: the library with device management and the access-control
// module on the simulated SDK, and an observer that keeps a copy of every access-control event it gets.
// One test body at a time.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "AccessControlEvents.h"
#include "CopyingRecorder.h"
#include "IAccessControl.h"
#include "KelvoEventCodes.h"
#include "ModuleWorld.h"

namespace actest {

using namespace KelvoLogic;

// Keeps a copy of each access-control event as its own class, in arrival order.
class Recorder : public kelvotest::CopyingRecorder {
public:
    Recorder() : CopyingRecorder(&CopyOf) {}

    // A copy of the event as the class of its code (null for a code of another module).
    static std::shared_ptr<KelvoLogicEvent> CopyOf(KelvoLogicEvent* p) {
        switch (p->m_iCode) {
#define KELVO_AC_COPY(Op)              \
    case EventCode::AccessControl##Op: \
        return std::make_shared<AccessControl##Op##Event>(*static_cast<AccessControl##Op##Event*>(p));
            KELVO_AC_COPY(OpenDoor)
            KELVO_AC_COPY(CloseDoor)
            KELVO_AC_COPY(GetDoorStatus)
            KELVO_AC_COPY(SetDoorStatus)
            KELVO_AC_COPY(QueryDoorStatus)
            KELVO_AC_COPY(GetRepeatEnterAlarm)
            KELVO_AC_COPY(SetRepeatEnterAlarm)
            KELVO_AC_COPY(GetOpenDoorRoute)
            KELVO_AC_COPY(SetOpenDoorRoute)
            KELVO_AC_COPY(SetHoliday)
            KELVO_AC_COPY(CaptureFingerprint)
            KELVO_AC_COPY(StartQueryAccessCard)
            KELVO_AC_COPY(StopQueryAccessCard)
            KELVO_AC_COPY(StartQueryAccessCardRec)
            KELVO_AC_COPY(StopQueryAccessCardRec)
            KELVO_AC_COPY(StartQueryAccessLog)
            KELVO_AC_COPY(StopQueryAccessLog)
            KELVO_AC_COPY(NotifyQueryAccessCard)
            KELVO_AC_COPY(NotifyQueryAccessCardRec)
            KELVO_AC_COPY(NotifyQueryAccessLog)
#undef KELVO_AC_COPY
            default:
                return nullptr;
        }
    }
};

// The library with the access-control module observed and wired to device management.
using World = kelvotest::ModuleWorld<IAccessControl, LOGIC_MDL_ACCESS_CONTROL, Recorder>;

}  // namespace actest
