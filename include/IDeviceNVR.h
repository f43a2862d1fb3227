// A network video recorder: the recorder operations of a DVR (it does not derive from IDeviceDVR) and a
// map of integer pairs loaded on demand. Owned and threaded like every device object (see IDevice.h);
// the queries call the SDK synchronously on the caller's thread.
#pragma once

#include <cstdint>
#include <map>

#include "IDevice.h"
#include "KelvoExport.h"

namespace KelvoLogic {

class KELVO_EXPORT IDeviceNVR : public IDevice {
public:
    // As IDeviceDVR.
    virtual bool QueryChannelInfo() = 0;
    virtual int32_t GetChannelInfoCount() const = 0;
    virtual int32_t GetChannelInfoValue(int32_t iIndex) const = 0;
    virtual int32_t QueryValue(int32_t iKey) = 0;
    // Replaces the pairs with the SDK's; 0, or -1 when the query fails.
    virtual int32_t LoadIntPairs() = 0;
    // A copy of what the last LoadIntPairs left (empty before the first).
    virtual std::map<int32_t, int32_t> GetIntPairs() const = 0;

protected:
    ~IDeviceNVR() override = default;
};

}  // namespace KelvoLogic
