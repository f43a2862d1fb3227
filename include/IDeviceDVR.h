// A digital video recorder: its channel information (read at refresh and on demand) and single values
// asked of the device SDK by key. Owned and threaded like every device object (see IDevice.h); the
// queries call the SDK synchronously on the caller's thread.
#pragma once

#include <cstdint>

#include "IDevice.h"
#include "KelvoExport.h"

namespace KelvoLogic {

class KELVO_EXPORT IDeviceDVR : public IDevice {
public:
    // Asks the SDK now and keeps the answer; the stored flag, or false when the query fails.
    virtual bool QueryChannelInfo() = 0;
    // The count as the device reported it (it may exceed the 36 values kept).
    virtual int32_t GetChannelInfoCount() const = 0;
    // The stored value at 0..35; 0 for any other index.
    virtual int32_t GetChannelInfoValue(int32_t iIndex) const = 0;
    // The SDK's value for the key, 0 when the query fails; nothing is kept.
    virtual int32_t QueryValue(int32_t iKey) = 0;

protected:
    ~IDeviceDVR() override = default;
};

}  // namespace KelvoLogic
