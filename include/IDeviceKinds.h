// The kind interfaces of every device kind, for hosts that turn a device clone into its kind. The kinds
// declared here add nothing to IDevice; owned and threaded like every device object (see IDevice.h).
#pragma once

#include "IDevice.h"
#include "IDeviceBSC.h"
#include "IDeviceDVR.h"
#include "IDeviceIPC.h"
#include "IDeviceNVD.h"
#include "IDeviceNVR.h"
#include "IDeviceVTO.h"
#include "KelvoExport.h"

namespace KelvoLogic {

class KELVO_EXPORT IDeviceEVS : public IDevice {
protected:
    ~IDeviceEVS() override = default;
};

class KELVO_EXPORT IDeviceNVS : public IDevice {
protected:
    ~IDeviceNVS() override = default;
};

class KELVO_EXPORT IDeviceMatrix : public IDevice {
protected:
    ~IDeviceMatrix() override = default;
};

class KELVO_EXPORT IDeviceDscon : public IDevice {
protected:
    ~IDeviceDscon() override = default;
};

class KELVO_EXPORT IDeviceVTS : public IDevice {
protected:
    ~IDeviceVTS() override = default;
};

class KELVO_EXPORT IDeviceATM : public IDevice {
protected:
    ~IDeviceATM() override = default;
};

class KELVO_EXPORT IDevicePCNVR : public IDevice {
protected:
    ~IDevicePCNVR() override = default;
};

}  // namespace KelvoLogic
