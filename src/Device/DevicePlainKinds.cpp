/*
 * Defines the kinds that add no data or refresh steps of their own, so each constructor only
 * passes its device type to the base, which does the rest. Clone is still written out per class,
 * because the copy has to be made from the concrete type.
 */
#include "DevicePlainKinds.h"

#include "CopyOrNull.h"

namespace KelvoLogic {

DeviceUnknown::DeviceUnknown(const Tarsdk::ITARSDKEntity* pEntity)
    : DeviceBase(DEVICE_TYPE_UNKNOWN, pEntity) {}
IDevice* DeviceUnknown::Clone() const { return NewCopyOrNull(*this); }

DeviceEVS::DeviceEVS(const Tarsdk::ITARSDKEntity* pEntity) : DeviceBase(DEVICE_TYPE_EVS, pEntity) {}
IDevice* DeviceEVS::Clone() const { return NewCopyOrNull(*this); }

DeviceNVS::DeviceNVS(const Tarsdk::ITARSDKEntity* pEntity) : DeviceBase(DEVICE_TYPE_NVS, pEntity) {}
IDevice* DeviceNVS::Clone() const { return NewCopyOrNull(*this); }

DeviceVTS::DeviceVTS(const Tarsdk::ITARSDKEntity* pEntity) : DeviceBase(DEVICE_TYPE_VTS, pEntity) {}
IDevice* DeviceVTS::Clone() const { return NewCopyOrNull(*this); }

DeviceATM::DeviceATM(const Tarsdk::ITARSDKEntity* pEntity) : DeviceBase(DEVICE_TYPE_ATM, pEntity) {}
IDevice* DeviceATM::Clone() const { return NewCopyOrNull(*this); }

}  // namespace KelvoLogic
