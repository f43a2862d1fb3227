// The one place that turns a device kind into a new device object: by the stored device type
// (DEVICE_TYPE_*), or by the device class the SDK reports at log-in. Stateless; any thread.
#pragma once

#include <cstdint>

#include "IDevice.h"

namespace Tarsdk {
class ITARSDKEntity;
}

namespace KelvoLogic {

class DeviceFactory {
public:
    // A new object of the kind (DeviceUnknown for a type that names none); the caller owns it and frees it
    // with Release.
    static IDevice* Create(int32_t iDeviceType, const Tarsdk::ITARSDKEntity* pEntity);
    // The stored device type of an SDK device class (DEVICE_TYPE_UNKNOWN for a class that names none).
    static int32_t TypeOfSdkClass(int32_t iSdkClass);
};

}  // namespace KelvoLogic
