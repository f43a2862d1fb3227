// The host's interface to the module of alarms (type 3): the operations every module offers, then
// the module's own, in slot order. Made and owned by the library; the host calls it from any of its
// threads.
#pragma once

#include "IKelvoLogic.h"
#include "KelvoExport.h"

namespace KelvoLogic {

class KELVO_EXPORT IAlarmManager : public IKelvoLogic {
public:
    // Non-zero: pushed device alarms reach the observers as AlarmManagerNotifyAlarmComingEvent (1052);
    // 0 (the start value): they are dropped. 0.
    virtual int EnableAlarmNotify(int iEnable) = 0;

protected:
    ~IAlarmManager() = default;
};

}  // namespace KelvoLogic
