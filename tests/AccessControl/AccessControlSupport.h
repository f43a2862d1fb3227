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
#define KELVO_AC_ROW(Op) Row<AccessControl##Op##Event>(EventCode::AccessControl##Op)
        static const std::vector<CopyRow> vecRows = {
            KELVO_AC_ROW(OpenDoor),
            KELVO_AC_ROW(CloseDoor),
            KELVO_AC_ROW(GetDoorStatus),
            KELVO_AC_ROW(SetDoorStatus),
            KELVO_AC_ROW(QueryDoorStatus),
            KELVO_AC_ROW(GetRepeatEnterAlarm),
            KELVO_AC_ROW(SetRepeatEnterAlarm),
            KELVO_AC_ROW(GetOpenDoorRoute),
            KELVO_AC_ROW(SetOpenDoorRoute),
            KELVO_AC_ROW(SetHoliday),
            KELVO_AC_ROW(CaptureFingerprint),
            KELVO_AC_ROW(StartQueryAccessCard),
            KELVO_AC_ROW(StopQueryAccessCard),
            KELVO_AC_ROW(StartQueryAccessCardRec),
            KELVO_AC_ROW(StopQueryAccessCardRec),
            KELVO_AC_ROW(StartQueryAccessLog),
            KELVO_AC_ROW(StopQueryAccessLog),
            KELVO_AC_ROW(NotifyQueryAccessCard),
            KELVO_AC_ROW(NotifyQueryAccessCardRec),
            KELVO_AC_ROW(NotifyQueryAccessLog),
        };
#undef KELVO_AC_ROW
        return CopyByCode(vecRows, p);
    }
};

// The library with the access-control module observed and wired to device management.
using World = kelvotest::ModuleWorld<IAccessControl, LOGIC_MDL_ACCESS_CONTROL, Recorder>;

}  // namespace actest
