// The intercom module's bus side: requests carried out on the bus thread (calls through the client stack,
// door-station requests parked on the device SDK), their responses with the card bookkeeping, and the
// SDK call-back that answers parked requests and turns pushed query rows into notifications.
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "IDeviceManager.h"
#include "IDeviceVTO.h"
#include "InheritVideoTalkAddCardEvent.h"
#include "KelvoEventCodes.h"
#include "RoomNumbering.h"
#include "SdkRows.h"
#include "VT/VTClient.h"
#include "VTNumbers.h"
#include "VideoTalk.h"
#include "VideoTalkEvents.h"

namespace KelvoLogic {

namespace {

bool IsRequestCode(int iCode) {
    // The test relies on the request codes forming one unbroken run from VideoTalkShout to
    // VideoTalkModifyCard. A new request code has to fall between these two ends to pass it.
    return iCode >= EventCode::VideoTalkShout && iCode <= EventCode::VideoTalkModifyCard;
}

// The field is taken as a reference to an array, so TextOf receives the array with its size N and
// not a bare pointer. Text that is no number gives 0, as ParseDecimal reads like atoi.
template <size_t N>
int32_t NumberOf(const char (&szField)[N]) {
    return RoomNumbering::ParseDecimal(TextOf(szField).c_str());
}

// The door station's alarm types as the host knows them; -1 for a type it has no name for.
int32_t AlarmTypeOf(int32_t iSdkType) {
    // Several device types fold into one host type (1, 5 and 36 all become 4), so the mapping
    // cannot be turned back into the SDK's type. The -1 for an unknown type still goes out in the
    // row; the row is not dropped.
    switch (iSdkType) {
        case 0:
            return 3;
        case 1:
        case 5:
        case 36:
            return 4;
        case 2:
            return 5;
        case 3:
            return 6;
        case 21:
            return 7;
        case 22:
            return 8;
        case 23:
            return 9;
        default:
            return -1;
    }
}

// How a door was unlocked (0 when the code names no way the host knows).
int32_t UnlockTypeOf(int32_t iCode) {
    // Codes 1 to 3 keep their value and 5 becomes 4. The device's own code 4 has no case and
    // therefore gives 0, not 4.
    switch (iCode) {
        case 1:
        case 2:
        case 3:
            return iCode;
        case 5:
            return 4;
        default:
            return 0;
    }
}

// How a door station numbers its rooms; a device that is no door station counts as one with no extensions
// and no continuous numbering.
struct RoomPlan {
    // These defaults stay in force when OnSdkNotify finds no door station for the device, so
    // RoomOf can be called without a further test.
    int32_t iExtensions = 0;
    bool bContinuous = false;

    // Turns a position in the device's numbering into the host's room number. RoomToExtension
    // reports the room and the extension together through its last two arguments; the extension is
    // dropped here because the rows sent to the host carry a room alone.
    int32_t RoomOf(int32_t iPosition) const {
        int32_t iRoom = 0;
        int32_t iExtension = 0;
        VTNumbers::RoomToExtension(iPosition, iExtensions, bContinuous, iRoom, iExtension);
        return iRoom;
    }
};

}  // namespace

// Callers have to test the result for null and call Release on it once they are done, as
// DeviceRoom and OnSdkNotify do.
IDeviceVTO* VideoTalk::DoorStation(int64_t i64DeviceID) const {
    return VTNumbers::DoorStation(m_pDeviceManager, i64DeviceID);
}

// The opposite direction of RoomPlan::RoomOf: the host's room text becomes the number under which
// the door station files it. For a device that is no door station the text is returned untouched,
// so it need not even be a number there.
std::string VideoTalk::DeviceRoom(int64_t i64DeviceID, const std::string& strRoom) const {
    IDeviceVTO* pStation = DoorStation(i64DeviceID);
    if (pStation == nullptr) return strRoom;
    // Both values are read before Release, because the station must not be used through this
    // pointer afterwards.
    const int32_t iExtensions = pStation->GetExtensionsPerRoom();
    const bool bContinuous = pStation->IsRoomNumberContinuous();
    pStation->Release();
    return std::to_string(
        VTNumbers::ExtensionToRoom(RoomNumbering::ParseDecimal(strRoom.c_str()), iExtensions, bContinuous));
}

// ---- Bus thread ----

bool VideoTalk::IsOwnRequest(int iCode) const { return IsRequestCode(iCode); }

int VideoTalk::HandleRequest(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    Tarsdk::ConfigSubModule* pConfig = m_pConfigModule;
    VTClient* pClient = VTClient::Instance();
    switch (pEvent->m_iCode) {
        case EventCode::VideoTalkShout:
            return AnswerNow(
                msg, pClient->Shout(static_cast<VideoTalkShoutEvent*>(pEvent)->m_strNumber) == 0 ? 0 : 1);
        case EventCode::VideoTalkCall:
            return AnswerNow(
                msg, pClient->Call(static_cast<VideoTalkCallEvent*>(pEvent)->m_strNumber) == 0 ? 0 : 1);
        case EventCode::VideoTalkAcceptCall:
            return AnswerNow(
                msg, pClient->AccpetCall(static_cast<VideoTalkAcceptCallEvent*>(pEvent)->m_strNumber) == 0
                         ? 0
                         : 1);
        case EventCode::VideoTalkHangupCall:
            return AnswerNow(
                msg, pClient->HangupCall(static_cast<VideoTalkHangupCallEvent*>(pEvent)->m_strNumber) == 0
                         ? 0
                         : 1);
        case EventCode::VideoTalkUnlock: {
            auto* e = static_cast<VideoTalkUnlockEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->ControlDoor(e->m_i64DeviceID, -1, 1);
            });
        }
        case EventCode::VideoTalkSendAnnouncement: {
            auto* e = static_cast<VideoTalkSendAnnouncementEvent*>(pEvent);
            std::vector<std::string> vecTargets;
            if (e->m_pTargets != nullptr) {
                for (int32_t iTarget : *e->m_pTargets) vecTargets.push_back(std::to_string(iTarget));
            }
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->SendAnnouncement(e->m_i64DeviceID, e->m_strTitle.c_str(), e->m_strContent.c_str(),
                                           &vecTargets);
            });
        }
        case EventCode::VideoTalkStartQueryTalkLog: {
            auto* e = static_cast<VideoTalkStartQueryTalkLogEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->StartQueryTalkLog(e->m_i64DeviceID, e->m_i64StartTime, e->m_i64EndTime);
            });
        }
        case EventCode::VideoTalkStopQueryTalkLog: {
            auto* e = static_cast<VideoTalkStopQueryTalkLogEvent*>(pEvent);
            return ParkOn(msg, pConfig,
                          [&](Tarsdk::ConfigSubModule* p) { return p->StopQueryTalkLog(e->m_i64DeviceID); });
        }
        case EventCode::VideoTalkStartQueryAlarmRecord: {
            auto* e = static_cast<VideoTalkStartQueryAlarmRecordEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->StartQueryAlarmRecord(e->m_i64DeviceID, e->m_i64StartTime, e->m_i64EndTime);
            });
        }
        case EventCode::VideoTalkStopQueryAlarmRecord: {
            auto* e = static_cast<VideoTalkStopQueryAlarmRecordEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->StopQueryAlarmRecord(e->m_i64DeviceID);
            });
        }
        case EventCode::VideoTalkStartQueryUnlockLog: {
            auto* e = static_cast<VideoTalkStartQueryUnlockLogEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                const int iRequestID =
                    p->StartQueryAccessCardRec(e->m_i64DeviceID, e->m_i64StartTime, e->m_i64EndTime);
                m_unlockLogQueries.Started(e->m_i64DeviceID, iRequestID);
                return iRequestID;
            });
        }
        case EventCode::VideoTalkStopQueryUnlockLog: {
            auto* e = static_cast<VideoTalkStopQueryUnlockLogEvent*>(pEvent);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->StopQueryAccessCardRec(e->m_i64DeviceID);
            });
        }
        case EventCode::VideoTalkAddCard: {
            auto* e = static_cast<VideoTalkAddCardEvent*>(pEvent);
            Tarsdk::SdkCardInfo stCard;
            stCard.RecordNo = 0;
            if (e->m_pCard != nullptr) {
                stCard.CardNumber = e->m_pCard->CardNumber;
                stCard.Type = e->m_pCard->Type;
                stCard.Status = e->m_pCard->Status;
            }
            stCard.Room = DeviceRoom(e->m_i64DeviceID, e->m_strRoom);
            return ParkOn(msg, pConfig,
                          [&](Tarsdk::ConfigSubModule* p) { return p->AddCard(e->m_i64DeviceID, &stCard); });
        }
        case EventCode::VideoTalkDelCard: {
            auto* e = static_cast<VideoTalkDelCardEvent*>(pEvent);
            const int iRecord = WithStore(-1, [&](VideoTalkDBManager& s) {
                return s.GetPersonDeviceRecordID(e->m_i64PersonID, e->m_i64DeviceID);
            });
            if (iRecord == -1) return AnswerNow(msg, 3);
            return ParkOn(msg, pConfig,
                          [&](Tarsdk::ConfigSubModule* p) { return p->DelCard(e->m_i64DeviceID, iRecord); });
        }
        case EventCode::VideoTalkModifyCard: {
            auto* e = static_cast<VideoTalkModifyCardEvent*>(pEvent);
            const int iRecord = WithStore(-1, [&](VideoTalkDBManager& s) {
                return s.GetPersonDeviceRecordID(e->m_i64PersonID, e->m_i64DeviceID);
            });
            if (iRecord == -1) return AnswerNow(msg, 3);
            Tarsdk::SdkCardInfo stCard;
            stCard.RecordNo = iRecord;
            if (e->m_pCard != nullptr) {
                stCard.CardNumber = e->m_pCard->CardNumber;
                stCard.Type = e->m_pCard->Type;
                stCard.Status = e->m_pCard->Status;
            }
            stCard.Room = DeviceRoom(e->m_i64DeviceID, e->m_strRoom);
            return ParkOn(msg, pConfig, [&](Tarsdk::ConfigSubModule* p) {
                return p->ModifyCard(e->m_i64DeviceID, &stCard);
            });
        }
        default:
            return 0;
    }
}

int VideoTalk::HandleResponse(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    // Which card write a device did not complete stays marked (1 add, 2 delete, 3 modify) until a later
    // write for the same person and device succeeds. What the directory cannot take now is written later.
    auto book = [&](int64_t i64PersonID, int64_t i64DeviceID, int iOperation,
                    std::function<int(VideoTalkDBManager&)> fnDone) {
        std::shared_ptr<VideoTalkDBManager> pStore = Store();
        if (!pStore) return;
        const std::string strKey =
            "card of person " + std::to_string(i64PersonID) + " on device " + std::to_string(i64DeviceID);
        if (pEvent->m_iResult == 0) {
            if (fnDone) pStore->WriteOrKeep(strKey + ": record", std::move(fnDone));
            pStore->WriteOrKeep(strKey + ": mark", [i64PersonID, i64DeviceID](VideoTalkDBManager& s) {
                return s.DelAbnormalRight(i64PersonID, i64DeviceID);
            });
        } else {
            pStore->WriteOrKeep(strKey + ": mark",
                                [i64PersonID, i64DeviceID, iOperation](VideoTalkDBManager& s) {
                                    return s.SetAbnormalRight(i64PersonID, i64DeviceID, iOperation);
                                });
        }
    };
    switch (pEvent->m_iCode) {
        case EventCode::VideoTalkAddCard: {
            auto* e = static_cast<VideoTalkAddCardEvent*>(pEvent);
            auto* pInherit = dynamic_cast<InheritVideoTalkAddCardEvent*>(e);
            const int iRecordID = pInherit != nullptr ? pInherit->m_iRecordID : -1;
            const int64_t i64PersonID = e->m_i64PersonID;
            const int64_t i64DeviceID = e->m_i64DeviceID;
            book(i64PersonID, i64DeviceID, 1, [=](VideoTalkDBManager& s) {
                return s.SetPersonDeviceRecordID(i64PersonID, i64DeviceID, iRecordID);
            });
            break;
        }
        case EventCode::VideoTalkDelCard: {
            auto* e = static_cast<VideoTalkDelCardEvent*>(pEvent);
            const int64_t i64PersonID = e->m_i64PersonID;
            const int64_t i64DeviceID = e->m_i64DeviceID;
            book(i64PersonID, i64DeviceID, 2,
                 [=](VideoTalkDBManager& s) { return s.DelPersonDevice(i64PersonID, i64DeviceID); });
            break;
        }
        case EventCode::VideoTalkModifyCard: {
            auto* e = static_cast<VideoTalkModifyCardEvent*>(pEvent);
            book(e->m_i64PersonID, e->m_i64DeviceID, 3, nullptr);
            break;
        }
        default:
            break;
    }
    return FireResponse(pEvent);
}

// ---- SDK threads ----

int VideoTalk::OnSdkResponse(const Tarsdk::SdkMsg* pMsg) {
    // Runs on an SDK thread, so it does no more than fill the event and post it; store access is
    // left to HandleResponse on the bus thread. TakePending also removes the request, which is why
    // a second answer with the same id ends at the next line.
    ozl::DRef<KelvoLogicMsg> msg = TakePending(pMsg->iRequestID);
    if (!msg) return -1;  // another module's request on the same sub-interface
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    // The SDK's error codes are not passed on: the host sees 0 or 1.
    pEvent->m_iResult = pMsg->iErrorCode != 0 ? 1 : 0;
    if (pEvent->m_iResult == 0) {
        // An answer is copied only into the request it answers.
        if (pMsg->iType == Tarsdk::SDK_MSG_CARD_ADDED && pEvent->m_iCode == EventCode::VideoTalkAddCard) {
            // The message type was tested before this cast, so the payload can be read as a card
            // answer. If the event is not of the derived class, the number has no place to go and
            // HandleResponse stores -1.
            if (auto* e = dynamic_cast<InheritVideoTalkAddCardEvent*>(pEvent))
                e->m_iRecordID = static_cast<const Tarsdk::SdkCardAddedMsg*>(pMsg)->stPayload.iRecordNo;
        } else if (pMsg->iType == Tarsdk::SDK_MSG_ANNOUNCEMENT_SENT &&
                   pEvent->m_iCode == EventCode::VideoTalkSendAnnouncement) {
            // The first acknowledgement answers the request with the count so far, however many targets it
            // names: a later one finds nothing parked, so the request is answered exactly once.
            auto* e = static_cast<VideoTalkSendAnnouncementEvent*>(pEvent);
            e->m_iAckCount += static_cast<const Tarsdk::SdkAnnouncementSentMsg*>(pMsg)->stPayload.iAckCount;
            const size_t uTargets = e->m_pTargets != nullptr ? e->m_pTargets->size() : 0;
            // The negative test has to come before the cast, as a count of -1 would turn into a
            // huge unsigned value and pass for enough. A shortfall is logged and nothing else:
            // with 2 of 5 targets acknowledged the request still ends with result 0.
            if (e->m_iAckCount < 0 || static_cast<size_t>(e->m_iAckCount) < uTargets) {
                OZL_LOG(ozl::LOG_INFO, "announcement acknowledged by %d of %zu targets", e->m_iAckCount,
                        uTargets);
            }
        }
    }
    // Failed requests are posted too, so the host gets an answer and HandleResponse can mark the
    // card write.
    PostResponse(msg);
    return 0;
}

int VideoTalk::OnSdkNotify(const Tarsdk::SdkMsg* pMsg) {
    // Rooms come as positions in the door station's numbering.
    auto planOf = [&] {
        RoomPlan plan;
        if (IDeviceVTO* pStation = DoorStation(static_cast<const Tarsdk::SdkDeviceMsg*>(pMsg)->llDeviceID)) {
            plan.iExtensions = pStation->GetExtensionsPerRoom();
            plan.bContinuous = pStation->IsRoomNumberContinuous();
            pStation->Release();
        }
        return plan;
    };
    ozl::DRef<KelvoLogicMsg> msg;
    switch (pMsg->iType) {
        case Tarsdk::SDK_MSG_TALK_LOG_ROWS:
            msg = RowsNotifyMsg<VideoTalkNotifyQueryTalkLogEvent, Tarsdk::SdkTalkLogRowsMsg>(
                EventCode::VideoTalkNotifyQueryTalkLog, pMsg,
                [plan = planOf()](const Tarsdk::SdkTalkLogRecord& r) {
                    VTTalkLogRecord stLog;
                    int32_t iRoom = NumberOf(r.szRoom);
                    // 8000 is the management centre, not a room.
                    if (iRoom != 8000) iRoom = plan.RoomOf(iRoom);
                    stLog.Room = std::to_string(iRoom);
                    stLog.Time = r.llTime;
                    stLog.Value = r.iValue;
                    stLog.FlagA = r.bFlagA;
                    stLog.FlagB = r.bFlagB;
                    return stLog;
                });
            break;
        case Tarsdk::SDK_MSG_ALARM_RECORD_ROWS:
            msg = RowsNotifyMsg<VideoTalkNotifyQueryAlarmLogEvent, Tarsdk::SdkAlarmRecordRowsMsg>(
                EventCode::VideoTalkNotifyQueryAlarmLog, pMsg,
                [plan = planOf()](const Tarsdk::SdkAlarmRecordRecord& r) {
                    VTAlarmRecord stAlarm;
                    stAlarm.Room = std::to_string(plan.RoomOf(NumberOf(r.szRoom)));
                    stAlarm.AlarmTime = r.llTime;
                    stAlarm.AlarmType = AlarmTypeOf(r.iAlarmType);
                    return stAlarm;
                });
            break;
        case Tarsdk::SDK_MSG_CARD_REC_ROWS:
            // The access control queries these rows too: only those of the intercom's own query are its.
            {
                ozl::DMutexGuard guard(m_pPendingMutex);
                if (!m_unlockLogQueries.Asked(pMsg)) return 0;
            }
            msg = RowsNotifyMsg<VideoTalkNotifyQueryUnlockLogEvent, Tarsdk::SdkCardRecRowsMsg>(
                EventCode::VideoTalkNotifyQueryUnlockLog, pMsg,
                [plan = planOf()](const Tarsdk::SdkCardRecRecord& r) {
                    VTUnlockLogRecord stLog;
                    const int32_t iRoom = plan.RoomOf(NumberOf(r.szText2));
                    stLog.Text = TextOf(r.szText);
                    stLog.Room = iRoom > 0 ? std::to_string(iRoom) : std::string();
                    stLog.Time = r.llTime;
                    stLog.Type = UnlockTypeOf(r.iValue4);
                    stLog.Flag = r.bFlag;
                    return stLog;
                });
            break;
        default:
            return 0;
    }
    PostNotifyToSelf(msg);
    return 0;
}

}  // namespace KelvoLogic
