// The simulated door controller: door commands and settings, holidays, fingerprint capture, and the card,
// card-record and log queries whose rows follow the start's answer while the query runs. Runs under
// SimCore's mutex like every request.
#include <algorithm>

#include "SimCore.h"
#include "SimRows.h"

namespace Tarsdk {

namespace {

// For commands whose answer carries no payload filled in here, just the message type.
std::shared_ptr<SdkDeviceMsg> Plain(int32_t iType) { return AnswerOf<SdkDeviceMsg>(iType); }

// The door of that number, or null when the device has no such door.
SimDoor* DoorOf(SimDeviceProfile& stProfile, int32_t iChannel) {
    // Doors are numbered from 0: with a door count of 2, channels 0 and 1 are valid while -1 and 2
    // give null.
    if (iChannel < 0 || iChannel >= stProfile.stDoorInfo.iDoorCount) return nullptr;
    // Indexing the map creates a default door on first use, so a valid channel never gives null.
    // The range check above has to come first, or bad channel numbers would add doors.
    return &stProfile.mapDoors[iChannel];
}

// The route groups an answer points at; kept alive with the answer.
struct SimOpenDoorRouteMsg : SdkOpenDoorRouteMsg {
    // The payload refers to this vector, so it has to live in the message itself; a local of
    // GetOpenDoorRoute would be gone when the answer is read.
    SdkRouteGroups vecGroups;
};

}  // namespace

// The handler captures the parameters by reference, as do the other handlers here that queue no
// follow-up. It therefore has to run before SubmitDeviceCommand returns and must not be stored.
int SimConfigSubModule::ControlDoor(int64_t llDeviceID, int32_t iChannel, int32_t iOpen) {
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "ControlDoor", llDeviceID, {std::to_string(iChannel), std::to_string(iOpen)},
        Plain(SDK_MSG_DOOR_CONTROLLED),
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            // A door station has one lock, which channel -1 opens.
            if (iChannel == -1 && stDevice.stProfile.iDeviceClass == SDK_DEVICE_CLASS_VTO) {
                // iOpen is not looked at on this path: each such command adds one to the count. On
                // any other device class channel -1 falls through to DoorOf and is rejected.
                ++stDevice.stProfile.iUnlockCount;
                return 0;
            }
            SimDoor* pDoor = DoorOf(stDevice.stProfile, iChannel);
            if (pDoor == nullptr) return SimSdk::kErrBadArgument;
            // Any non-zero iOpen sets the state, so 1 and 5 have the same effect and 0 clears it.
            pDoor->bState = iOpen != 0;
            return 0;
        });
}

// Reports iStatus, the value stored by SetDoorStatus. The state that ControlDoor changes is a
// separate field, read by QueryDoorStatus.
int SimConfigSubModule::GetDoorStatus(int64_t llDeviceID, int32_t iChannel) {
    auto pAnswer = AnswerOf<SdkDoorStatusMsg>(SDK_MSG_DOOR_STATUS);
    // Set before the request is submitted, so the answer names its channel even if the handler
    // rejects it.
    pAnswer->stPayload.iChannel = iChannel;
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "GetDoorStatus", llDeviceID, {std::to_string(iChannel)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDoor* pDoor = DoorOf(stDevice.stProfile, iChannel);
            if (pDoor == nullptr) return SimSdk::kErrBadArgument;
            // The captured pointer refers to the message already handed to the request, so writing
            // here fills in that answer.
            pAnswer->stPayload.iStatus = pDoor->iStatus;
            return 0;
        });
}

int SimConfigSubModule::SetDoorStatus(int64_t llDeviceID, int32_t iChannel, int32_t iStatus) {
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "SetDoorStatus", llDeviceID, {std::to_string(iChannel), std::to_string(iStatus)},
        Plain(SDK_MSG_DOOR_STATUS_SET),
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDoor* pDoor = DoorOf(stDevice.stProfile, iChannel);
            if (pDoor == nullptr) return SimSdk::kErrBadArgument;
            // The status is stored as given, with no range check, and bState stays as it was.
            pDoor->iStatus = iStatus;
            return 0;
        });
}

// Reads back what ControlDoor last set for this door; SetDoorStatus has no influence on it.
int SimConfigSubModule::QueryDoorStatus(int64_t llDeviceID, int32_t iChannel) {
    auto pAnswer = AnswerOf<SdkDoorStateMsg>(SDK_MSG_DOOR_STATE);
    pAnswer->stPayload.iChannel = iChannel;
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "QueryDoorStatus", llDeviceID, {std::to_string(iChannel)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDoor* pDoor = DoorOf(stDevice.stProfile, iChannel);
            if (pDoor == nullptr) return SimSdk::kErrBadArgument;
            // The payload field is numeric, so the bool is written out as 1 or 0.
            pAnswer->stPayload.bState = pDoor->bState ? 1 : 0;
            return 0;
        });
}

// The setting is held per door, so the channel must name an existing door just as for the status
// calls.
int SimConfigSubModule::GetRepeatEnterAlarm(int64_t llDeviceID, int32_t iChannel) {
    auto pAnswer = AnswerOf<SdkRepeatEnterAlarmMsg>(SDK_MSG_REPEAT_ENTER_ALARM);
    pAnswer->stPayload.iChannel = iChannel;
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "GetRepeatEnterAlarm", llDeviceID, {std::to_string(iChannel)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDoor* pDoor = DoorOf(stDevice.stProfile, iChannel);
            if (pDoor == nullptr) return SimSdk::kErrBadArgument;
            pAnswer->stPayload.bEnable = pDoor->bRepeatEnter ? 1 : 0;
            return 0;
        });
}

int SimConfigSubModule::SetRepeatEnterAlarm(int64_t llDeviceID, int32_t iChannel, bool bEnable) {
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "SetRepeatEnterAlarm", llDeviceID, {std::to_string(iChannel), bEnable ? "1" : "0"},
        Plain(SDK_MSG_REPEAT_ENTER_SET),
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDoor* pDoor = DoorOf(stDevice.stProfile, iChannel);
            if (pDoor == nullptr) return SimSdk::kErrBadArgument;
            // Takes effect for this door only; the next GetRepeatEnterAlarm on the same channel
            // reports it.
            pDoor->bRepeatEnter = bEnable;
            return 0;
        });
}

int SimConfigSubModule::GetOpenDoorRoute(int64_t llDeviceID, int32_t iChannel) {
    auto pAnswer = AnswerOf<SimOpenDoorRouteMsg>(SDK_MSG_OPEN_DOOR_ROUTE);
    pAnswer->stPayload.iChannel = iChannel;
    // The payload is tied to the vector while that is still empty. The handler later assigns into
    // the same vector object, so the connection holds; replacing the object would break it.
    SetRouteGroups(pAnswer->stPayload, &pAnswer->vecGroups);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "GetOpenDoorRoute", llDeviceID, {std::to_string(iChannel)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDoor* pDoor = DoorOf(stDevice.stProfile, iChannel);
            if (pDoor == nullptr) return SimSdk::kErrBadArgument;
            // Copies the groups, so a later SetOpenDoorRoute does not alter an answer already
            // made.
            pAnswer->vecGroups = pDoor->vecRouteGroups;
            return 0;
        });
}

// Replaces the door's whole route. The argument text shows 0 for both a null and an empty list,
// but the handler treats them differently: null is rejected, while an empty list clears the route.
int SimConfigSubModule::SetOpenDoorRoute(int64_t llDeviceID, int32_t iChannel,
                                         const SdkRouteGroups* pGroups) {
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "SetOpenDoorRoute", llDeviceID,
        {std::to_string(iChannel), std::to_string(pGroups != nullptr ? pGroups->size() : 0)},
        Plain(SDK_MSG_OPEN_DOOR_ROUTE_SET),
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimDoor* pDoor = DoorOf(stDevice.stProfile, iChannel);
            if (pDoor == nullptr || pGroups == nullptr) return SimSdk::kErrBadArgument;
            pDoor->vecRouteGroups = *pGroups;
            return 0;
        });
}

// Holidays belong to the device and not to a door, so there is no channel to check. As with
// routes, the new list replaces the old one, an empty list clears it and null is refused.
int SimConfigSubModule::SetHoliday(int64_t llDeviceID, const std::vector<SdkHolidayRecord>* pHolidays) {
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "SetHoliday", llDeviceID,
        {std::to_string(pHolidays != nullptr ? pHolidays->size() : 0)}, Plain(SDK_MSG_HOLIDAY_SET),
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (pHolidays == nullptr) return SimSdk::kErrBadArgument;
            stDevice.stProfile.vecHolidays = *pHolidays;
            return 0;
        });
}

int SimConfigSubModule::CaptureFingerprint(int64_t llDeviceID, int32_t iChannel, const char* pszText) {
    // The argument list needs a string even for null. The handler tests the original pointer, so
    // null is still refused while an empty text is accepted.
    const std::string strText = pszText != nullptr ? pszText : "";
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "CaptureFingerprint", llDeviceID, {std::to_string(iChannel), strText},
        Plain(SDK_MSG_FINGERPRINT_CAPTURED),
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (pszText == nullptr || DoorOf(stDevice.stProfile, iChannel) == nullptr)
                return SimSdk::kErrBadArgument;
            // The channel is only validated. The texts of all doors go into one device-wide list
            // in order of arrival, duplicates included.
            stDevice.stProfile.vecFingerprintTexts.push_back(strText);
            return 0;
        });
}

int SimConfigSubModule::StartQueryAccessCard(int64_t llDeviceID) {
    SimCore* pCore = &m_core;
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "StartQueryAccessCard", llDeviceID, {}, Plain(SDK_MSG_CARD_QUERY_STARTED),
        [pCore, llDeviceID](SimCore::DeviceId id, SimCore::Device& stDevice,
                            std::vector<SimFollowUp>& vecFollowUps) {
            stDevice.stProfile.bCardQuery = true;
            vecFollowUps.push_back({0,
                                    [pCore, id, llDeviceID] {
                                        auto it = pCore->m_mapDevice.find(id);
                                        if (it == pCore->m_mapDevice.end() ||
                                            !it->second.stProfile.bCardQuery)
                                            return SimMsgList();
                                        const SimDeviceProfile& st = it->second.stProfile;
                                        return RowMessages<SdkCardRowsMsg>(llDeviceID, SDK_MSG_CARD_ROWS,
                                                                           st.vecCards, st.iQueryBatch);
                                    },
                                    true});
            return 0;
        });
}

// Clearing the flag is enough to cancel rows still queued. Stopping when no query is running also
// gives 0.
int SimConfigSubModule::StopQueryAccessCard(int64_t llDeviceID) {
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "StopQueryAccessCard", llDeviceID, {}, Plain(SDK_MSG_CARD_QUERY_STOPPED),
        [](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            stDevice.stProfile.bCardQuery = false;
            return 0;
        });
}

int SimConfigSubModule::StartQueryAccessCardRec(int64_t llDeviceID, int64_t llStartTime, int64_t llEndTime) {
    SimCore* pCore = &m_core;
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "StartQueryAccessCardRec", llDeviceID,
        {std::to_string(llStartTime), std::to_string(llEndTime)}, Plain(SDK_MSG_CARD_REC_QUERY_STARTED),
        [=](SimCore::DeviceId id, SimCore::Device& stDevice, std::vector<SimFollowUp>& vecFollowUps) {
            stDevice.stProfile.bCardRecQuery = true;
            vecFollowUps.push_back({0,
                                    [=] {
                                        auto it = pCore->m_mapDevice.find(id);
                                        if (it == pCore->m_mapDevice.end() ||
                                            !it->second.stProfile.bCardRecQuery)
                                            return SimMsgList();
                                        const SimDeviceProfile& st = it->second.stProfile;
                                        std::vector<SdkCardRecRecord> vecRows;
                                        for (const SdkCardRecRecord& r : st.vecCardRecs) {
                                            if (r.llTime >= llStartTime && r.llTime <= llEndTime)
                                                vecRows.push_back(r);
                                        }
                                        return RowMessages<SdkCardRecRowsMsg>(
                                            llDeviceID, SDK_MSG_CARD_REC_ROWS, vecRows, st.iQueryBatch);
                                    },
                                    true});
            return 0;
        });
}

// Ends just the card-record query; rows already turned into messages are not recalled.
int SimConfigSubModule::StopQueryAccessCardRec(int64_t llDeviceID) {
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "StopQueryAccessCardRec", llDeviceID, {}, Plain(SDK_MSG_CARD_REC_QUERY_STOPPED),
        [](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            stDevice.stProfile.bCardRecQuery = false;
            return 0;
        });
}

int SimConfigSubModule::StartQueryAccessLog(int64_t llDeviceID) {
    SimCore* pCore = &m_core;
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "StartQueryAccessLog", llDeviceID, {}, Plain(SDK_MSG_LOG_QUERY_STARTED),
        [pCore, llDeviceID](SimCore::DeviceId id, SimCore::Device& stDevice,
                            std::vector<SimFollowUp>& vecFollowUps) {
            stDevice.stProfile.bLogQuery = true;
            vecFollowUps.push_back({0,
                                    [pCore, id, llDeviceID] {
                                        auto it = pCore->m_mapDevice.find(id);
                                        if (it == pCore->m_mapDevice.end() || !it->second.stProfile.bLogQuery)
                                            return SimMsgList();
                                        const SimDeviceProfile& st = it->second.stProfile;
                                        return RowMessages<SdkLogRowsMsg>(llDeviceID, SDK_MSG_LOG_ROWS,
                                                                          st.vecLogs, st.iQueryBatch);
                                    },
                                    true});
            return 0;
        });
}

int SimConfigSubModule::StopQueryAccessLog(int64_t llDeviceID) {
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "StopQueryAccessLog", llDeviceID, {}, Plain(SDK_MSG_LOG_QUERY_STOPPED),
        [](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            // Only the flag changes. The log entries stay in the profile for the next query.
            stDevice.stProfile.bLogQuery = false;
            return 0;
        });
}

}  // namespace Tarsdk
