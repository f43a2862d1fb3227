#include "AlarmManager.h"

#include <climits>
#include <cstring>

#include "KelvoEventCodes.h"
#include "ozl/DTime.h"

namespace KelvoLogic {

AlarmManager::AlarmManager(KelvoLogicImpl* pOwner, const Tarsdk::ITARSDKEntity* pEntity,
                           const char* pszConfigDir)
    : KelvoLogicBase<IAlarmManager>(pOwner, pEntity, pszConfigDir) {
    if (m_pEntity != nullptr) {
        m_pAlarmModule =
            static_cast<Tarsdk::AlarmSubModule*>(m_pEntity->GetSubModule(Tarsdk::SDK_MODULE_ALARM));
    }
}

// The module table puts the module on the bus before calling this, so a push arriving during
// registration can already be posted. SdkCallback casts the user pointer straight back from void*,
// so it must be an AlarmManager.
int AlarmManager::Init() {
    if (m_pAlarmModule != nullptr)
        m_pAlarmModule->RegisterCallback(&AlarmManager::SdkCallback<AlarmManager>, this);
    return 0;
}

int AlarmManager::UnInit() {
    if (m_pAlarmModule != nullptr)
        m_pAlarmModule->UnregisterCallback(&AlarmManager::SdkCallback<AlarmManager>, this);
    return 0;
}

int AlarmManager::EnableAlarmNotify(int iEnable) {
    // Pushes that arrive while this is 0 are discarded, not kept for later.
    m_bEnable = iEnable;
    return 0;
}

int32_t AlarmManager::AlarmKindOf(int32_t iSubType) {
    switch (iSubType) {
        case 0:
            return 0;
        case 24:
            return 1;
        case 1:
        case 5:
        case 36:
            return 2;
        case 2:
            return 3;
        case 3:
            return 4;
        case 21:
            return 5;
        case 22:
            return 6;
        case 23:
            return 7;
        default:
            return -1;
    }
}

int32_t AlarmManager::LeadingNumber(const char* pszText, size_t uSize) {
    int32_t iValue = 0;
    // The length is bounded because the text may fill its array with no terminator.
    const size_t uLen = pszText != nullptr ? strnlen(pszText, uSize) : 0;
    for (size_t i = 0; i < uLen && pszText[i] >= '0' && pszText[i] <= '9'; ++i) {
        const int32_t iDigit = pszText[i] - '0';
        // Tested before multiplying, since signed overflow is undefined. After 214748364, a digit
        // 7 gives the limit 2147483640 / 10 = 214748364 and passes, ending at exactly INT32_MAX; a
        // digit 8 gives 214748363 and saturates.
        if (iValue > (INT32_MAX - iDigit) / 10) return INT32_MAX;
        iValue = iValue * 10 + iDigit;
    }
    return iValue;
}

int64_t AlarmManager::MakeAlarmTime(const int32_t aFields[6]) {
    ozl::DTime stTime;
    stTime.m_nYear = aFields[0];
    stTime.m_nMonth = aFields[1];
    stTime.m_nDay = aFields[2];
    stTime.m_nHour = aFields[3];
    stTime.m_nMinute = aFields[4];
    stTime.m_nSecond = aFields[5];
    return stTime.MakeTime();
}

// The caller owns the record. The code alone decides what pDetail is cast to, so a code must
// arrive with its own detail struct.
IAlarmBase* AlarmManager::MakeAlarmRecord(int32_t iAlarmCode, const void* pDetail) {
    // An alarm of a known code without its detail record is reported as unknown rather than read.
    if (pDetail != nullptr && iAlarmCode == Tarsdk::SDK_ALARM_PROFILE_ALARM_TRANSMIT) {
        const auto* pInfo = static_cast<const Tarsdk::SdkProfileAlarmTransmitInfo*>(pDetail);
        auto* pAlarm = new AlarmProfileAlarmTransmit;
        pAlarm->m_i64Time = MakeAlarmTime(pInfo->aTime);
        pAlarm->m_iNumber = LeadingNumber(pInfo->szNumber, sizeof(pInfo->szNumber));
        pAlarm->m_iAlarmKind = AlarmKindOf(pInfo->iSubType);
        return pAlarm;
    }
    if (pDetail != nullptr && iAlarmCode == Tarsdk::SDK_ALARM_VTS_STATE_UPDATE) {
        const auto* pInfo = static_cast<const Tarsdk::SdkVtsStateUpdateInfo*>(pDetail);
        auto* pAlarm = new AlarmVtsStateUpdate;
        pAlarm->m_i64Time = MakeAlarmTime(pInfo->aTime);
        // Kept as text, so leading zeros survive: "007" stays whole here but becomes 7 through
        // LeadingNumber.
        pAlarm->m_strNumber.assign(pInfo->szNumber, strnlen(pInfo->szNumber, sizeof(pInfo->szNumber)));
        pAlarm->m_bState = pInfo->iState == 2;
        return pAlarm;
    }
    return new AlarmUnknown;
}

// ---- SDK threads ----

int AlarmManager::OnSdkResponse(const Tarsdk::SdkMsg* pMsg) {
    ozl::DRef<KelvoLogicMsg> msg = TakePending(pMsg->iRequestID);
    if (!msg) return -1;  // the module parks nothing: every answer is another module's
    msg->m_pEvent->m_iResult = pMsg->iErrorCode != 0 ? 1 : 0;
    PostResponse(msg);
    return 0;
}

int AlarmManager::OnSdkNotify(const Tarsdk::SdkMsg* pMsg) {
    if (m_bEnable.load() == 0) return -1;
    if (pMsg->iType != Tarsdk::SDK_MSG_ALARM) return 0;
    const auto* pAlarmMsg = static_cast<const Tarsdk::SdkAlarmMsg*>(pMsg);
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::AlarmManagerNotifyAlarmComing));
    auto* pEvent = msg->EventAs<AlarmManagerNotifyAlarmComingEvent>();
    if (pEvent == nullptr) return 0;
    pEvent->m_i64DeviceID = pAlarmMsg->llDeviceID;
    // The event owns the record from here and deletes it in its destructor.
    pEvent->m_pAlarm = MakeAlarmRecord(pAlarmMsg->stPayload.iAlarmCode, pAlarmMsg->stPayload.pDetail);
    PostNotifyToSelf(msg);  // off the bus: dropped with its record
    return 0;
}

// ---- Bus thread ----

int AlarmManager::HandleNotify(const ozl::DRef<KelvoLogicMsg>& msg) {
    if (msg->m_pEvent->m_iCode != EventCode::AlarmManagerNotifyAlarmComing) return 0;
    auto* pEvent = msg->EventAs<AlarmManagerNotifyAlarmComingEvent>();
    const IAlarmBase* pAlarm = pEvent->m_pAlarm;
    // Unknown alarms go to the observers only. A successful post gives the shared event a new
    // sequence number, which the observers then see; a failed one is ignored and they are still
    // told.
    if (pAlarm != nullptr && (pAlarm->m_iType == ALARM_TYPE_PROFILE_ALARM_TRANSMIT ||
                              pAlarm->m_iType == ALARM_TYPE_VTS_STATE_UPDATE)) {
        // The intercom's pass runs later on this same thread and sees this same event.
        PostNotifyToModule(msg, LOGIC_MDL_VIDEO_TALK);
    }
    return FireNotify(pEvent);
}

}  // namespace KelvoLogic
