// An update worker of device management: refreshes its own copy of one device from the SDK on its own
// thread and posts a clone of the result to device management as event 1037. Device management owns four;
// HandOut and Prepare run on the update timer's thread under the device-map mutex, OnThreadRun on the
// worker's own thread (no lock), IsBusy on either.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>

#include "DeviceManagerEvents.h"
#include "IDevice.h"
#include "KelvoLogicImpl.h"
#include "KelvoLogicMsg.h"
#include "ozl/DThread.h"

namespace KelvoLogic {

// The message a finished update (1037) travels in. It owns the event's device until a handler takes the
// device out by setting m_pDevice to null; a message that is dropped instead (bus stopped, no such
// handler, or a handler that declines the update) releases the device with itself.
class UpdateFinishMsg final : public KelvoLogicMsg {
public:
    UpdateFinishMsg(int64_t i64DeviceID, bool bRefreshed, IDevice* pDevice);
    ~UpdateFinishMsg() override;
    const char* GetObjInfo() const override { return "UpdateFinishMsg"; }
};

class DeviceUpdater : public ozl::DThread {
public:
    // Gives the bus handler id that finished updates are posted to; NO_HANDLER_ID drops them.
    using TargetFn = std::function<uint32_t()>;

    // Posts finished updates to the owner's device-management module. The thread is not started.
    explicit DeviceUpdater(KelvoLogicImpl* pOwner);
    DeviceUpdater(KelvoLogicImpl* pOwner, TargetFn fnTarget);
    ~DeviceUpdater() override;
    DeviceUpdater(const DeviceUpdater&) = delete;
    DeviceUpdater& operator=(const DeviceUpdater&) = delete;

    // One tick of the update timer, with the device-map mutex held: walks the queue in id order and hands
    // each pending device still in the map to the first idle worker in index order. Entries handed out,
    // cancelled (false) or whose device is gone leave the queue; the rest wait for a later tick.
    static void HandOut(std::map<int64_t, bool>& mapQueue, const std::map<int64_t, IDevice*>& mapDevice,
                        DeviceUpdater* const* ppWorkers, int iWorkers);

    bool IsBusy() const;
    // Takes a copy of the source's connection data and channel counts (not its channels) and wakes the
    // worker; device-map mutex held. -1, with nothing changed, for a null source or a busy worker.
    int Prepare(int64_t i64DeviceID, const IDevice* pSource);
    // One pass of the worker: refresh the copy and post its clone, when a device has been handed over.
    int OnThreadRun();

    int ThreadBody() override { return OnThreadRun(); }

private:
    KelvoLogicImpl* m_pOwner;
    ozl::DMsgBus* m_pBus;
    // The hand-over between the timer thread and the worker: Prepare writes the copy, then sets it
    // (release); the worker reads the copy after seeing it (acquire) and clears it after posting.
    std::atomic<bool> m_bBusy;
    int64_t m_i64DeviceID;
    IDevice* m_pDevice;
    TargetFn m_fnTarget;
};

}  // namespace KelvoLogic
