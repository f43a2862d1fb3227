// The intercom module's notifications: what the stack wrappers, the SDK call-back and other modules post
// to it, and the upkeep that keeps the registration server's supervisors, the directory's rooms and the
// client's call groups in step with the devices. Bus thread (NotifyUpdateSupervisor also on the host's).
#include <map>
#include <string>

#include "AlarmManagerEvents.h"
#include "IDeviceManager.h"
#include "IDeviceVTO.h"
#include "InternalEvents.h"
#include "KelvoEventCodes.h"
#include "OrganizationNodes.h"
#include "RoomNumbering.h"
#include "VT/VTClient.h"
#include "VT/VTServer.h"
#include "VTNumbers.h"
#include "VideoTalk.h"
#include "VideoTalkEvents.h"

namespace KelvoLogic {

namespace {

// Talk states as VTClient's GetUserState and SetUserState use them in OnAlarm.
constexpr int32_t kTalkStateIdle = 0;
constexpr int32_t kTalkStateBusy = 1;
// Values for VTRoomRecord::Type: the station's own row gets 2, the row of an indoor monitor 3.
constexpr int kRoomTypeDoorStation = 2;
constexpr int kRoomTypeRoom = 3;

// Relies on the order of the EventCode values: the module's codes have to lie between these two,
// both included. A new code placed outside the range would be handled but not passed to
// FireNotify.
bool IsModuleCode(int iCode) {
    return iCode >= EventCode::VideoTalkShout && iCode <= EventCode::VideoTalkNotifyQueryUnlockLog;
}

}  // namespace

int VideoTalk::HandleNotify(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    switch (pEvent->m_iCode) {
        case EventCode::AlarmManagerNotifyAlarmComing:
            OnAlarm(pEvent);
            break;
        case EventCode::VideoTalkNotifyRegister: {
            auto* e = static_cast<VideoTalkNotifyRegisterEvent*>(pEvent);
            if (e->m_iKind == VT_TERMINAL_CLIENT) {
                const std::string strDomain = e->m_strAddress;
                const std::string strNumber = e->m_strNumber;
                const bool bMaster = strNumber == VTNumbers::kClientNumber;
                WithStore(-1, [&](VideoTalkDBManager& s) {
                    return s.WriteOrKeep("supervisor number of " + strDomain, [=](VideoTalkDBManager& t) {
                        return t.SetSupervisorNumber(strDomain, strNumber, bMaster);
                    });
                });
                NotifyUpdateSupervisor();
            }
            break;
        }
        case EventCode::InternalNotifyDeviceChanged:
            OnDeviceChanged(pEvent);
            break;
        case EventCode::InternalNotifyStartShout:
            VTClient::Instance()->StartShout(static_cast<InternalNotifyStartShoutEvent*>(pEvent)->m_iCallID);
            break;
        case EventCode::InternalNotifyStopShout:
            VTClient::Instance()->StopShout(static_cast<InternalNotifyStopShoutEvent*>(pEvent)->m_iCallID);
            break;
        case EventCode::InternalNotifyInterruptShout:
            VTClient::Instance()->InterruptShout(
                static_cast<InternalNotifyInterruptShoutEvent*>(pEvent)->m_iCallID);
            break;
        case EventCode::InternalNotifyHangupCallGroup:
            VTClient::Instance()->HangupCalls(
                static_cast<InternalNotifyHangupCallGroupEvent*>(pEvent)->m_vecMembers);
            break;
        default:
            break;
    }
    return IsModuleCode(pEvent->m_iCode) ? FireNotify(pEvent) : 0;
}

// Handles two alarm types and ignores the rest: a transmitted profile alarm goes into the alarm
// history, a VTS state update adjusts the client's talk state.
void VideoTalk::OnAlarm(KelvoLogicEvent* pEvent) {
    auto* e = static_cast<AlarmManagerNotifyAlarmComingEvent*>(pEvent);
    if (e->m_pAlarm == nullptr) return;
    if (e->m_pAlarm->m_iType == ALARM_TYPE_PROFILE_ALARM_TRANSMIT) {
        auto* pAlarm = dynamic_cast<AlarmProfileAlarmTransmit*>(e->m_pAlarm);
        // The type field alone does not prove the class, hence the checked cast. Only alarms with
        // number 0 and kind 0 or 1 are stored.
        if (pAlarm == nullptr || pAlarm->m_iNumber != 0) return;
        if (pAlarm->m_iAlarmKind != 0 && pAlarm->m_iAlarmKind != 1) return;
        VTAlarmRecord stAlarm;
        stAlarm.AlarmTime = pAlarm->m_i64Time;
        stAlarm.AlarmType = pAlarm->m_iAlarmKind;
        WithStore(-1, [&](VideoTalkDBManager& s) { return s.AddVtoAlarm(e->m_i64DeviceID, stAlarm); });
    } else if (e->m_pAlarm->m_iType == ALARM_TYPE_VTS_STATE_UPDATE) {
        auto* pAlarm = dynamic_cast<AlarmVtsStateUpdate*>(e->m_pAlarm);
        // A state is kept only for numbers that are online at the registration server.
        if (pAlarm == nullptr || !VTServer::Instance()->IsOnline(pAlarm->m_strNumber)) return;
        VTClient* pClient = VTClient::Instance();
        const int32_t iState = pClient->GetUserState(pAlarm->m_strNumber);
        // Acts only on a real change: a true m_bState turns busy into idle, a false one idle into
        // busy. States other than these two are left alone.
        if (pAlarm->m_bState && iState == kTalkStateBusy) {
            pClient->SetUserState(pAlarm->m_strNumber, kTalkStateIdle);
        } else if (!pAlarm->m_bState && iState == kTalkStateIdle) {
            pClient->SetUserState(pAlarm->m_strNumber, kTalkStateBusy);
        }
    }
}

void VideoTalk::OnDeviceChanged(KelvoLogicEvent* pEvent) {
    auto* e = static_cast<InternalNotifyDeviceChangedEvent*>(pEvent);
    const int64_t id = e->m_i64DeviceID;
    DropDevicesNotHeld();
    if (e->m_iChangeType == DEVICE_CHANGE_DELETED) {
        const std::string strDevice = std::to_string(id);
        if (e->m_iDeviceType == 0 || e->m_iDeviceType == DEVICE_TYPE_VTO) {
            WithStore(-1, [&](VideoTalkDBManager& s) {
                return s.WriteOrKeep("rooms of device " + strDevice,
                                     [id](VideoTalkDBManager& t) { return t.DelRoomsOfDevice(id); });
            });
        }
        if (e->m_iDeviceType == 0 || e->m_iDeviceType == DEVICE_TYPE_VTS) {
            WithStore(-1, [&](VideoTalkDBManager& s) {
                return s.WriteOrKeep("supervisor of device " + strDevice,
                                     [id](VideoTalkDBManager& t) { return t.ReleaseSupervisorDevice(id); });
            });
            NotifyUpdateSupervisor();
        }
    } else if (e->m_iChangeType == DEVICE_CHANGE_UPDATED) {
        if (e->m_iDeviceType == DEVICE_TYPE_VTO) {
            NotifyUpdateContacts(id);
        } else if (e->m_iDeviceType == DEVICE_TYPE_VTS) {
            IDeviceManager* pDevices = m_pDeviceManager;
            DeviceNode node;
            if (pDevices == nullptr || pDevices->GetDeviceNode(id, node) != 0) return;
            WithStore(-1, [&](VideoTalkDBManager& s) { return s.SetSupervisorDevice(node.domain, id); });
            NotifyUpdateSupervisor();
        }
    }
}

void VideoTalk::DropDevicesNotHeld() {
    if (m_bDevicesChecked) return;
    IDeviceManager* pDevices = m_pDeviceManager;
    std::shared_ptr<VideoTalkDBManager> pStore = Store();
    if (pDevices == nullptr || !pStore) return;
    std::vector<int64_t> vecIds;
    // An organisation without a device may not be loaded yet: nothing is dropped on its word.
    if (pDevices->GetAllDeviceIds(vecIds) != 0 || vecIds.empty()) return;
    if (pStore->DropDevicesNotIn(vecIds) == 0) m_bDevicesChecked = true;
}

int VideoTalk::NotifyUpdateSupervisor() {
    std::vector<VTSupervisorRecord> vecSupervisors;
    // A directory that cannot be read now (locked by another process) leaves the server's list as it was,
    // rather than emptying it.
    if (WithStore(-1, [&](VideoTalkDBManager& s) { return s.GetSupervisors(vecSupervisors); }) == 0) {
        std::vector<std::string> vecNumbers;
        for (const VTSupervisorRecord& r : vecSupervisors) vecNumbers.push_back(r.Number);
        VTServer::Instance()->SetSupervisors(vecNumbers);
    }
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::VideoTalkNotifyUpdateSupervisor));
    if (msg->m_pEvent != nullptr) PostNotifyToSelf(msg);
    return 0;
}

// Rebuilds the rooms and call groups of one door station from its current settings. Returns -1
// when there is no such station, otherwise the result of storing the rooms.
int VideoTalk::NotifyUpdateContacts(int64_t i64DeviceID) {
    IDeviceVTO* pStation = DoorStation(i64DeviceID);
    if (pStation == nullptr) return -1;
    const int32_t iExtensions = pStation->GetExtensionsPerRoom();
    const bool bContinuous = pStation->IsRoomNumberContinuous();
    const int32_t iBuilding = RoomNumbering::ParseDecimal(pStation->GetBuilding().c_str());
    const int32_t iUnit = RoomNumbering::ParseDecimal(pStation->GetUnit().c_str());
    const int32_t iOwnRoom = RoomNumbering::ParseDecimal(pStation->GetRoom().c_str());

    std::vector<VTRoomRecord> vecRooms;
    std::map<int32_t, std::vector<std::string>> mapGroups;  // room -> its indoor monitors' numbers
    auto record = [&](const std::string& strNumber, int iType, int32_t iRoom, int32_t iExtension) {
        VTRoomRecord r;
        r.Number = strNumber;
        r.DeviceID = i64DeviceID;
        r.Type = iType;
        r.Building = iBuilding;
        r.Unit = iUnit;
        r.Room = iRoom;
        r.Extension = iExtension;
        vecRooms.push_back(std::move(r));
    };
    // Room 0 counts as no room of its own. The station's row has extension 0 and stays out of
    // mapGroups, so it never joins a call group.
    if (iOwnRoom != 0)
        record(VTNumbers::DoorStationNumber(iBuilding, iUnit, iOwnRoom), kRoomTypeDoorStation, iOwnRoom, 0);
    // Monitor numbers are built from building and unit, so without both no monitors are recorded.
    if (iBuilding != 0 && iUnit != 0) {
        std::vector<int32_t> vecIndexes;
        pStation->GetChannelIndexes(CHANNEL_TYPE_VTH, vecIndexes);
        for (int32_t iIndex : vecIndexes) {
            const std::string strNumber = VTNumbers::RoomNumber(iBuilding, iUnit, iIndex);
            int32_t iRoom = 0;
            int32_t iExtension = 0;
            // The number comes from the raw channel index, while room and extension are worked out
            // from it. Several indexes can thus fall into the same room, and their numbers form
            // one group.
            VTNumbers::RoomToExtension(iIndex, iExtensions, bContinuous, iRoom, iExtension);
            record(strNumber, kRoomTypeRoom, iRoom, iExtension);
            mapGroups[iRoom].push_back(strNumber);
        }
    }
    // Ends the use of the station taken at the top; everything needed from it has to be read
    // before this line.
    pStation->Release();

    for (const auto& kv : mapGroups) UpdateCallGroups(kv.second);
    const int iResult = WithStore(-1, [&](VideoTalkDBManager& s) { return s.ReplaceRooms(vecRooms); });
    // Posted after the store was updated, so a receiver that reads the directory finds the new
    // rooms.
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::VideoTalkNotifyUpdateContacts));
    if (msg->m_pEvent != nullptr) {
        msg->EventAs<VideoTalkNotifyUpdateContactsEvent>()->m_i64DeviceID = i64DeviceID;
        PostNotifyToSelf(msg);
    }
    return iResult;
}

// Makes the numbers of one room ring together by giving each the others as members. For A, B and
// C, A gets B and C, B gets A and C, C gets A and B: six additions. A single number ends up with
// an empty group.
int VideoTalk::UpdateCallGroups(const std::vector<std::string>& vecNumbers) {
    VTClient* pClient = VTClient::Instance();
    for (size_t a = 0; a < vecNumbers.size(); ++a) {
        // Clearing first drops members left from an earlier layout of the room.
        pClient->ClearGroup(vecNumbers[a]);
        for (size_t b = 0; b < vecNumbers.size(); ++b) {
            if (b != a) pClient->AddGroupMember(vecNumbers[a], vecNumbers[b]);
        }
    }
    return 0;
}

}  // namespace KelvoLogic
