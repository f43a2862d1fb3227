// A device of the organisation tree: connection data, login handle, status flags, reported texts, channels.
// Device management owns the stored objects (used under its device-map mutex); the host and other
// modules get clones, each used by its one holder and freed with Release. No lock of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "IChannel.h"
#include "KelvoExport.h"

namespace KelvoLogic {

// The one numbering of device kinds in the library and towards the host; 5 is carried by no kind.
enum DeviceType : int32_t {
    DEVICE_TYPE_UNKNOWN = 0,
    DEVICE_TYPE_IPC = 1,
    DEVICE_TYPE_DVR = 2,
    DEVICE_TYPE_NVR = 3,
    DEVICE_TYPE_EVS = 4,
    DEVICE_TYPE_NVS = 6,
    DEVICE_TYPE_NVD = 7,
    DEVICE_TYPE_MATRIX = 8,
    DEVICE_TYPE_DSCON = 9,
    DEVICE_TYPE_VTO = 10,
    DEVICE_TYPE_VTS = 11,
    DEVICE_TYPE_BSC = 12,
    DEVICE_TYPE_ATM = 13,
    DEVICE_TYPE_PCNVR = 14,
};

// Text getters return a view of the stored text, valid until it changes or the object goes; text setters
// copy, and take null as the empty text. A channel type outside CHANNEL_TYPE_UNKNOWN..CHANNEL_TYPE_DOOR
// reads as no channels and count 0, and is ignored by the setters.
class KELVO_EXPORT IDevice {
public:
    virtual int32_t GetType() const = 0;
    virtual const char* GetName() const = 0;
    virtual void SetName(const char* pszName) = 0;
    virtual const char* GetDomain() const = 0;
    virtual void SetDomain(const char* pszDomain) = 0;
    virtual int32_t GetPort() const = 0;
    virtual void SetPort(int32_t iPort) = 0;
    virtual int32_t GetDevicePort() const = 0;
    virtual void SetDevicePort(int32_t iPort) = 0;
    virtual const char* GetUserName() const = 0;
    virtual void SetUserName(const char* pszUserName) = 0;
    virtual const char* GetPassword() const = 0;
    virtual void SetPassword(const char* pszPassword) = 0;
    virtual int64_t GetLoginHandle() const = 0;
    virtual void SetLoginHandle(int64_t llLoginHandle) = 0;
    virtual bool IsOnline() const = 0;
    // Sets the same value on every channel the device holds now.
    virtual void SetOnline(bool bOnline) = 0;
    virtual bool IsInfoLoaded() const = 0;
    virtual void SetInfoLoaded(bool bLoaded) = 0;
    virtual int32_t GetChannelCount(int32_t iChannelType) const = 0;
    virtual void SetChannelCount(int32_t iChannelType, int32_t iCount) = 0;
    virtual bool IsShowBinding() const = 0;
    virtual void SetShowBinding(bool bShow) = 0;
    // Appends the indexes of that type's channels, ascending, without clearing the list; 0, or -1 for a
    // channel type out of range (nothing appended).
    virtual int32_t GetChannelIndexes(int32_t iChannelType, std::vector<int32_t>& vecIndexes) const = 0;
    // A clone owned by the caller; null when there is no such channel.
    virtual IChannel* GetChannel(int32_t iChannelType, int32_t iIndex) const = 0;
    // The status flags read true only while the device is online.
    virtual bool GetStateA() const = 0;
    virtual void SetStateA(bool bState) = 0;
    virtual bool GetStateB() const = 0;
    virtual void SetStateB(bool bState) = 0;
    // Video inputs and alarm outputs by index; false or no effect when there is no such channel.
    virtual bool GetVideoInFlagA(int32_t iIndex) const = 0;
    virtual bool GetVideoInFlagB(int32_t iIndex) const = 0;
    virtual bool GetVideoInStateA(int32_t iIndex) const = 0;
    virtual void SetVideoInStateA(int32_t iIndex, bool bState) = 0;
    virtual bool GetVideoInStateB(int32_t iIndex) const = 0;
    virtual void SetVideoInStateB(int32_t iIndex, bool bState) = 0;
    virtual bool IsAlarmOutEnabled(int32_t iIndex) const = 0;
    virtual void SetAlarmOutEnabled(int32_t iIndex, bool bEnabled) = 0;
    virtual const char* GetInfo1() const = 0;
    virtual const char* GetInfo2() const = 0;
    virtual const char* GetInfo3() const = 0;
    virtual const char* GetInfo4() const = 0;
    // A deep copy of the same kind (every channel cloned), owned by the caller; null when memory runs out.
    virtual IDevice* Clone() const = 0;
    // Destroys the object and its channels.
    virtual void Release() = 0;
    // Reloads information and channels from the device SDK; 0, or -1 at the first step that fails.
    virtual int32_t Refresh() = 0;

protected:
    virtual ~IDevice() = default;
};

}  // namespace KelvoLogic
