/*
 * Maps a stored device type to a newly allocated object of the matching class, and an SDK device
 * class to a stored type. The two steps are separate: a log-in result has to go through
 * TypeOfSdkClass before Create can use it, because Create switches on DEVICE_TYPE_* values only.
 * Both fall back to the unknown kind instead of failing.
 */
#include "DeviceFactory.h"

#include "DeviceBSC.h"
#include "DeviceDVR.h"
#include "DeviceIPC.h"
#include "DeviceMatrix.h"
#include "DeviceNVD.h"
#include "DeviceNVR.h"
#include "DevicePCNVR.h"
#include "DevicePlainKinds.h"
#include "DeviceVTO.h"

namespace KelvoLogic {

IDevice* DeviceFactory::Create(int32_t iDeviceType, const Tarsdk::ITARSDKEntity* pEntity) {
    switch (iDeviceType) {
        case DEVICE_TYPE_IPC:
            return new DeviceIPC(pEntity);
        case DEVICE_TYPE_DVR:
            return new DeviceDVR(pEntity);
        case DEVICE_TYPE_NVR:
            return new DeviceNVR(pEntity);
        case DEVICE_TYPE_EVS:
            return new DeviceEVS(pEntity);
        case DEVICE_TYPE_NVS:
            return new DeviceNVS(pEntity);
        case DEVICE_TYPE_NVD:
            return new DeviceNVD(pEntity);
        case DEVICE_TYPE_MATRIX:
            return new DeviceMatrix(pEntity);
        case DEVICE_TYPE_DSCON:
            return new DeviceDscon(pEntity);
        case DEVICE_TYPE_VTO:
            return new DeviceVTO(pEntity);
        case DEVICE_TYPE_VTS:
            return new DeviceVTS(pEntity);
        case DEVICE_TYPE_BSC:
            return new DeviceBSC(pEntity);
        case DEVICE_TYPE_ATM:
            return new DeviceATM(pEntity);
        case DEVICE_TYPE_PCNVR:
            return new DevicePCNVR(pEntity);
        // A type without a case still gives a usable object, so callers get no null for it. A new
        // kind needs its case here, or it silently becomes DeviceUnknown.
        default:
            return new DeviceUnknown(pEntity);
    }
}

int32_t DeviceFactory::TypeOfSdkClass(int32_t iSdkClass) {
    // SDK device classes 1 to 13, in the SDK's order.
    static const int32_t kTypes[] = {
        DEVICE_TYPE_UNKNOWN, DEVICE_TYPE_IPC, DEVICE_TYPE_DVR,    DEVICE_TYPE_NVR,   DEVICE_TYPE_EVS,
        DEVICE_TYPE_NVS,     DEVICE_TYPE_NVD, DEVICE_TYPE_MATRIX, DEVICE_TYPE_DSCON, DEVICE_TYPE_VTO,
        DEVICE_TYPE_VTS,     DEVICE_TYPE_BSC, DEVICE_TYPE_ATM,    DEVICE_TYPE_PCNVR};
    // The table has 14 entries and entry 0 is only a filler that lets the class number serve as
    // the index. So 1 gives DEVICE_TYPE_IPC and 13 gives DEVICE_TYPE_PCNVR, while 0, negative
    // numbers and 14 stop here before the table is read.
    if (iSdkClass < 1 || iSdkClass >= static_cast<int32_t>(sizeof(kTypes) / sizeof(kTypes[0])))
        return DEVICE_TYPE_UNKNOWN;
    return kTypes[iSdkClass];
}

}  // namespace KelvoLogic
