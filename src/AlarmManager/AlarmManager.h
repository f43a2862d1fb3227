// The module of alarms (type 3): device alarms pushed by the SDK become notifications for the host, and
// those that concern the intercom are handed to its module too. Made and owned by the module table, on
// the bus as a handler. SDK threads build and post the alarm events (reading the atomic switch only);
// the bus thread forwards them and calls the observers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "AlarmManagerEvents.h"
#include "IAlarmManager.h"
#include "KelvoLogicBase.h"
#include "tarsdk/ITARSDKEntity.h"

namespace KelvoLogic {

class AlarmManager : public KelvoLogicBase<IAlarmManager> {
public:
    AlarmManager(KelvoLogicImpl* pOwner, const Tarsdk::ITARSDKEntity* pEntity, const char* pszConfigDir);
    AlarmManager(const AlarmManager&) = delete;
    AlarmManager& operator=(const AlarmManager&) = delete;
    const char* GetName() const override { return "AlarmManager"; }

    int Init() override;
    int UnInit() override;
    int EnableAlarmNotify(int iEnable) override;

    // The alarm kind of a door station's sub-type (-1 for one it does not name).
    static int32_t AlarmKindOf(int32_t iSubType);
    // The decimal value of the leading digits of a text of at most uSize bytes (0 when there are none),
    // saturating at INT32_MAX.
    static int32_t LeadingNumber(const char* pszText, size_t uSize);
    // The time of six fields: year, month, day, hour, minute, second (local time).
    static int64_t MakeAlarmTime(const int32_t aFields[6]);
    // The record of a pushed alarm (never null; AlarmUnknown for an unknown code or no detail).
    static IAlarmBase* MakeAlarmRecord(int32_t iAlarmCode, const void* pDetail);

private:
    int OnSdkResponse(const Tarsdk::SdkMsg* pMsg) override;
    int OnSdkNotify(const Tarsdk::SdkMsg* pMsg) override;
    int HandleNotify(const ozl::DRef<KelvoLogicMsg>& msg) override;

    std::atomic<int32_t> m_bEnable{0};
    Tarsdk::AlarmSubModule* m_pAlarmModule = nullptr;
};

// The alarm module's rows of the event factory.
EventRows AlarmManagerEventRows();

}  // namespace KelvoLogic
