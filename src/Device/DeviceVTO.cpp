/*
 * Turns a door station's SDK records into its numbering settings and its Vth channels.
 * QueryKindInfoEx stores the settings through QueryVtoInfo; LoadChannels drops the old channels,
 * asks for the rooms and names each new channel from the stored settings. QueryKindInfoEx
 * therefore has to come before LoadChannels, or the names are built from stale or default values.
 */
#include "DeviceVTO.h"

#include <vector>

#include "Channels.h"
#include "CopyOrNull.h"
#include "RoomNumbering.h"

namespace KelvoLogic {

DeviceVTO::DeviceVTO(const Tarsdk::ITARSDKEntity* pEntity) : DeviceBase(DEVICE_TYPE_VTO, pEntity) {}

IDevice* DeviceVTO::Clone() const { return NewCopyOrNull(*this); }

std::string DeviceVTO::GetBuilding() const { return m_strBuilding; }
std::string DeviceVTO::GetUnit() const { return m_strUnit; }
std::string DeviceVTO::GetRoom() const { return m_strRoom; }
int32_t DeviceVTO::GetExtensionsPerRoom() const { return m_iExtensionsPerRoom; }
bool DeviceVTO::IsRoomNumberContinuous() const { return m_bRoomNumberContinuous; }

int32_t DeviceVTO::QueryKindInfoEx() {
    if (DeviceBase::QueryKindInfoEx() != 0) return -1;
    if (m_pDeviceModule == nullptr) return -1;
    // The result is dropped: when this query fails, the settings keep their last values and the
    // hook still reports success.
    QueryVtoInfo();
    return 0;
}

int32_t DeviceVTO::QueryVtoInfo() {
    Tarsdk::VtoInfoRecord stRecord;
    const int32_t iResult = m_pDeviceModule->GetVtoInfo(m_llLoginHandle, &stRecord);
    if (iResult != 0) return iResult;
    m_strBuilding = stRecord.strBuilding;
    m_strUnit = stRecord.strUnit;
    m_strRoom = stRecord.strRoom;
    m_iExtensionsPerRoom = stRecord.iExtensionsPerRoom;
    m_bRoomNumberContinuous = stRecord.bRoomNumberContinuous;
    return 0;
}

int32_t DeviceVTO::LoadChannels() {
    ClearChannels();
    ZeroChannelCountsExcept(kKeepNoCount);
    if (m_pDeviceModule == nullptr) return -1;
    std::vector<Tarsdk::VtoRoomRecord> vecRooms;
    // A failed room query also returns 0, but after the clearing above and with no Vth channel
    // stored.
    if (m_pDeviceModule->GetVtoRooms(m_llLoginHandle, &vecRooms) != 0) return 0;
    m_iChannelCount[CHANNEL_TYPE_VTH] = CountOf(vecRooms.size());
    for (const Tarsdk::VtoRoomRecord& stRoom : vecRooms) {
        // With one extension per room and numbering by floor, "199" becomes index 199 and the name
        // 101-1.
        const int32_t iIndex = RoomNumbering::ParseDecimal(stRoom.strRoom.c_str());
        auto pChannel = MakeChannel<ChannelVth>(iIndex);
        pChannel->SetName(MakeRoomName(iIndex).c_str());
        StoreChannel(m_mapChannel[CHANNEL_TYPE_VTH], iIndex, std::move(pChannel));
    }
    return 0;
}

std::string DeviceVTO::MakeRoomName(int32_t iIndex) const {
    return RoomNumbering::MakeRoomName(iIndex, m_iExtensionsPerRoom, m_bRoomNumberContinuous);
}

}  // namespace KelvoLogic
