/*
 * Implements the camera kind around one stored record. QueryKindInfo fills it from the SDK after
 * the base's own step, and the getters only read that copy, so they never call the device.
 */
#include "DeviceIPC.h"

#include "CopyOrNull.h"

namespace KelvoLogic {

DeviceIPC::DeviceIPC(const Tarsdk::ITARSDKEntity* pEntity) : DeviceBase(DEVICE_TYPE_IPC, pEntity) {}

IDevice* DeviceIPC::Clone() const { return NewCopyOrNull(*this); }

int32_t DeviceIPC::GetIpcValue() const { return m_stIpcInfo.iValue1; }
bool DeviceIPC::GetIpcFlag1() const { return m_stIpcInfo.bFlag1; }
bool DeviceIPC::GetIpcFlag2() const { return m_stIpcInfo.bFlag2; }
bool DeviceIPC::GetIpcFlag3() const { return m_stIpcInfo.bFlag3; }
bool DeviceIPC::GetIpcFlag4() const { return m_stIpcInfo.bFlag4; }
bool DeviceIPC::GetIpcFlag5() const { return m_stIpcInfo.bFlag5; }
int32_t DeviceIPC::GetIpcValue2() const { return m_stIpcInfo.iValue2; }

int32_t DeviceIPC::QueryKindInfo() {
    if (DeviceBase::QueryKindInfo() != 0) return -1;
    if (m_pDeviceModule == nullptr) return -1;
    // Read into a local record and copied only on success, so a failed read leaves the values of
    // the last good refresh in place.
    Tarsdk::IpcInfoRecord stRecord;
    if (m_pDeviceModule->GetIpcInfo(m_llLoginHandle, &stRecord) != 0) return -1;
    m_stIpcInfo = stRecord;
    return 0;
}

}  // namespace KelvoLogic
