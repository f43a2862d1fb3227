/*
 * Loads a door controller's channels in place of the general DeviceBase sequence: doors from one
 * SDK record, then alarm inputs through the shared loader.
 */
#include "DeviceBSC.h"

#include "Channels.h"
#include "CopyOrNull.h"

namespace KelvoLogic {

DeviceBSC::DeviceBSC(const Tarsdk::ITARSDKEntity* pEntity) : DeviceBase(DEVICE_TYPE_BSC, pEntity) {}

IDevice* DeviceBSC::Clone() const { return NewCopyOrNull(*this); }

bool DeviceBSC::GetDoorFlag() const { return m_bDoorFlag; }

int32_t DeviceBSC::LoadChannels() {
    ClearChannels();
    // The alarm-input count is spared because LoadAlarmInputs takes it as its input; zeroed, it
    // would yield no alarm channels.
    ZeroChannelCountsExcept(CHANNEL_TYPE_ALARM_IN);
    if (m_pDeviceModule == nullptr) return -1;
    Tarsdk::DoorInfoRecord stRecord;
    // A failed door query does not fail the load: doors stay at 0, the flag keeps its earlier
    // value and alarm inputs still load.
    if (m_pDeviceModule->GetDoorInfo(m_llLoginHandle, &stRecord) == 0) {
        m_bDoorFlag = stRecord.bFlag;
        m_iChannelCount[CHANNEL_TYPE_DOOR] = stRecord.iDoorCount;
        const int32_t iMake = ChannelsToMake(stRecord.iDoorCount, "door");
        for (int32_t i = 0; i < iMake; ++i) {
            StoreChannel(m_mapChannel[CHANNEL_TYPE_DOOR], i, MakeChannel<ChannelDoor>(i));
        }
    }
    LoadAlarmInputs(m_pDeviceModule, m_llLoginHandle, m_iChannelCount[CHANNEL_TYPE_ALARM_IN],
                    m_mapChannel[CHANNEL_TYPE_ALARM_IN]);
    return 0;
}

}  // namespace KelvoLogic
