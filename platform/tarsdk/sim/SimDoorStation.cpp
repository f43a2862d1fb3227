// The simulated door station: card writes by record number, announcements with their acknowledgements,
// and the talk-log and alarm-record queries whose rows follow the start's answer while the query runs.
// Runs under SimCore's mutex like every request.
#include <string>

#include "SimCore.h"
#include "SimRows.h"

namespace Tarsdk {

namespace {

// The handlers below call this before anything else, so another class of device gets
// kErrNotSupported even when the arguments are wrong too.
bool IsDoorStation(const SimDeviceProfile& stProfile) {
    return stProfile.iDeviceClass == SDK_DEVICE_CLASS_VTO;
}

// The rows of vecRows (a profile member) whose time lies in [llStart, llEnd].
template <class Record>
std::vector<Record> InRange(const std::vector<Record>& vecRows, int64_t llStart, int64_t llEnd) {
    // The matches are copied in their stored order, with no sorting by time.
    std::vector<Record> vecIn;
    for (const Record& r : vecRows) {
        // With a range of 50 to 60, rows at 50 and 60 are kept and one at 61 is left out. A start
        // after the end gives an empty list.
        if (r.llTime >= llStart && r.llTime <= llEnd) vecIn.push_back(r);
    }
    return vecIn;
}

}  // namespace

// A query on the door station: the start sets the running flag and queues the rows (as they are when
// they fall due, and only while the flag is still set); the stop clears it.
template <class Msg, class Record>
int SimConfigSubModule::StartDoorStationQuery(const char* pszOperation, int64_t llDeviceID, int64_t llStart,
                                              int64_t llEnd, int32_t iAnswerType, int32_t iRowType,
                                              bool SimDeviceProfile::*pbRunning,
                                              std::vector<Record> SimDeviceProfile::*pvecRows) {
    SimCore* pCore = &m_core;
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, pszOperation, llDeviceID, {std::to_string(llStart), std::to_string(llEnd)},
        AnswerOf<SdkDeviceMsg>(iAnswerType),
        [=](SimCore::DeviceId id, SimCore::Device& stDevice, std::vector<SimFollowUp>& vecFollowUps) {
            if (!IsDoorStation(stDevice.stProfile)) return SimSdk::kErrNotSupported;
            stDevice.stProfile.*pbRunning = true;
            vecFollowUps.push_back(
                {0,
                 [=] {
                     auto it = pCore->m_mapDevice.find(id);
                     if (it == pCore->m_mapDevice.end() || !(it->second.stProfile.*pbRunning))
                         return SimMsgList();
                     const SimDeviceProfile& st = it->second.stProfile;
                     return RowMessages<Msg>(llDeviceID, iRowType, InRange(st.*pvecRows, llStart, llEnd),
                                             st.iQueryBatch);
                 },
                 true});
            return 0;
        });
}

// pbRunning must be the same member the matching start was given, otherwise the queued rows would
// still be sent. Stopping an idle query gives 0.
int SimConfigSubModule::StopDoorStationQuery(const char* pszOperation, int64_t llDeviceID,
                                             int32_t iAnswerType, bool SimDeviceProfile::*pbRunning) {
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, pszOperation, llDeviceID, {}, AnswerOf<SdkDeviceMsg>(iAnswerType),
        [=](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (!IsDoorStation(stDevice.stProfile)) return SimSdk::kErrNotSupported;
            stDevice.stProfile.*pbRunning = false;
            return 0;
        });
}

// Only the row message type is named; the record type is deduced from the vector member passed
// last.
int SimConfigSubModule::StartQueryTalkLog(int64_t llDeviceID, int64_t llStartTime, int64_t llEndTime) {
    return StartDoorStationQuery<SdkTalkLogRowsMsg>(
        "StartQueryTalkLog", llDeviceID, llStartTime, llEndTime, SDK_MSG_TALK_LOG_QUERY_STARTED,
        SDK_MSG_TALK_LOG_ROWS, &SimDeviceProfile::bTalkLogQuery, &SimDeviceProfile::vecTalkLogs);
}

int SimConfigSubModule::StopQueryTalkLog(int64_t llDeviceID) {
    return StopDoorStationQuery("StopQueryTalkLog", llDeviceID, SDK_MSG_TALK_LOG_QUERY_STOPPED,
                                &SimDeviceProfile::bTalkLogQuery);
}

// The flag and the vector have to belong together: the flag decides whether rows are sent and the
// vector supplies them.
int SimConfigSubModule::StartQueryAlarmRecord(int64_t llDeviceID, int64_t llStartTime, int64_t llEndTime) {
    return StartDoorStationQuery<SdkAlarmRecordRowsMsg>(
        "StartQueryAlarmRecord", llDeviceID, llStartTime, llEndTime, SDK_MSG_ALARM_RECORD_QUERY_STARTED,
        SDK_MSG_ALARM_RECORD_ROWS, &SimDeviceProfile::bAlarmRecordQuery, &SimDeviceProfile::vecAlarmRecords);
}

int SimConfigSubModule::StopQueryAlarmRecord(int64_t llDeviceID) {
    return StopDoorStationQuery("StopQueryAlarmRecord", llDeviceID, SDK_MSG_ALARM_RECORD_QUERY_STOPPED,
                                &SimDeviceProfile::bAlarmRecordQuery);
}

int SimConfigSubModule::AddCard(int64_t llDeviceID, const SdkCardInfo* pCard) {
    auto pAnswer = AnswerOf<SdkCardAddedMsg>(SDK_MSG_CARD_ADDED);
    std::vector<std::string> vecArgs;
    // With a null card the argument list stays empty, and the handler then refuses the request.
    if (pCard != nullptr)
        vecArgs = {pCard->CardNumber, pCard->Room, std::to_string(pCard->Type),
                   std::to_string(pCard->Status)};
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "AddCard", llDeviceID, vecArgs, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (!IsDoorStation(stDevice.stProfile)) return SimSdk::kErrNotSupported;
            if (pCard == nullptr) return SimSdk::kErrBadArgument;
            SimDeviceProfile& st = stDevice.stProfile;
            // Runs after both checks, so a refused card uses up no number. With a counter of 7
            // this card becomes record 7 and the counter 8. DelCard does not lower it, so deleted
            // numbers are not reused.
            const int32_t iRecordNo = st.iNextCardRecord++;
            SdkCardInfo stCard = *pCard;
            // Any record number the caller supplied is overwritten in the copy. The caller's card
            // is const and stays unchanged, so the new number is returned through the answer.
            stCard.RecordNo = iRecordNo;
            st.mapVtoCards[iRecordNo] = stCard;
            pAnswer->stPayload.iRecordNo = iRecordNo;
            return 0;
        });
}

int SimConfigSubModule::DelCard(int64_t llDeviceID, int32_t iRecordNo) {
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "DelCard", llDeviceID, {std::to_string(iRecordNo)},
        AnswerOf<SdkDeviceMsg>(SDK_MSG_CARD_DELETED),
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (!IsDoorStation(stDevice.stProfile)) return SimSdk::kErrNotSupported;
            // The map holds at most one card per number, so erase gives 1 or 0; deleting the same
            // record twice fails the second time.
            return stDevice.stProfile.mapVtoCards.erase(iRecordNo) == 1 ? 0 : SimSdk::kErrBadArgument;
        });
}

int SimConfigSubModule::ModifyCard(int64_t llDeviceID, const SdkCardInfo* pCard) {
    std::vector<std::string> vecArgs;
    if (pCard != nullptr)
        vecArgs = {std::to_string(pCard->RecordNo), pCard->CardNumber, pCard->Room,
                   std::to_string(pCard->Type), std::to_string(pCard->Status)};
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "ModifyCard", llDeviceID, vecArgs, AnswerOf<SdkDeviceMsg>(SDK_MSG_CARD_MODIFIED),
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (!IsDoorStation(stDevice.stProfile)) return SimSdk::kErrNotSupported;
            if (pCard == nullptr) return SimSdk::kErrBadArgument;
            // The card is addressed by its record number, and an unknown number is an error; this
            // call does not add cards.
            auto it = stDevice.stProfile.mapVtoCards.find(pCard->RecordNo);
            if (it == stDevice.stProfile.mapVtoCards.end()) return SimSdk::kErrBadArgument;
            // Replaces every field, so the caller has to supply the complete card. The map key and
            // the stored RecordNo still agree because the lookup used that same number.
            it->second = *pCard;
            return 0;
        });
}

int SimConfigSubModule::SendAnnouncement(int64_t llDeviceID, const char* pszTitle, const char* pszContent,
                                         const std::vector<std::string>* pTargets) {
    auto pAnswer = AnswerOf<SdkAnnouncementSentMsg>(SDK_MSG_ANNOUNCEMENT_SENT);
    // Filled before the request is submitted because the argument list is taken from it. Null
    // inputs become empty here and are told apart from real empty ones in the handler.
    SimAnnouncement stAnnouncement;
    stAnnouncement.strTitle = pszTitle != nullptr ? pszTitle : "";
    stAnnouncement.strContent = pszContent != nullptr ? pszContent : "";
    if (pTargets != nullptr) stAnnouncement.vecTargets = *pTargets;
    std::vector<std::string> vecArgs = {stAnnouncement.strTitle, stAnnouncement.strContent};
    vecArgs.insert(vecArgs.end(), stAnnouncement.vecTargets.begin(), stAnnouncement.vecTargets.end());
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "SendAnnouncement", llDeviceID, vecArgs, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            if (!IsDoorStation(stDevice.stProfile)) return SimSdk::kErrNotSupported;
            // Only null is refused. Empty texts pass, and so does an empty target list.
            if (pszTitle == nullptr || pszContent == nullptr || pTargets == nullptr)
                return SimSdk::kErrBadArgument;
            SimDeviceProfile& st = stDevice.stProfile;
            const int32_t iTargets = static_cast<int32_t>(pTargets->size());
            // A negative setting means that every target acknowledges. For 3 targets, -1 gives 3,
            // 0 gives 0 and 2 gives 2; a setting of 5 gives 5, as it is not limited to the number
            // of targets.
            pAnswer->stPayload.iAckCount = st.iAnnouncementAcks < 0 ? iTargets : st.iAnnouncementAcks;
            // Stored only after the checks have passed, so the profile's list holds accepted
            // announcements in the order they were sent.
            st.vecAnnouncements.push_back(stAnnouncement);
            return 0;
        });
}

}  // namespace Tarsdk
