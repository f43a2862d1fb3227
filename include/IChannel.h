// A channel: one input or output of a device (video in/out, alarm in/out, a room behind a door station, a
// door). The device owns its channels; others hold clones and free them with Release. No lock: used by
// one thread at a time, under whatever guards the owning device.
#pragma once

#include <cstdint>

#include "KelvoExport.h"

namespace KelvoLogic {

// Selects one of a device's seven channel maps and counts; stored as the type of a channel record.
enum ChannelType : int32_t {
    CHANNEL_TYPE_UNKNOWN = 0,
    CHANNEL_TYPE_VIDEO_IN = 1,
    CHANNEL_TYPE_VIDEO_OUT = 2,
    CHANNEL_TYPE_ALARM_IN = 3,
    CHANNEL_TYPE_ALARM_OUT = 4,
    CHANNEL_TYPE_VTH = 5,
    CHANNEL_TYPE_DOOR = 6,
};

class KELVO_EXPORT IChannel {
public:
    virtual int32_t GetType() const = 0;
    virtual int32_t GetIndex() const = 0;
    // Valid until the name is changed or the object is released.
    virtual const char* GetName() const = 0;
    // Null is taken as the empty name.
    virtual void SetName(const char* pszName) = 0;
    virtual bool IsOnline() const = 0;
    virtual void SetOnline(bool bOnline) = 0;
    // A new object of the same kind, owned by the caller; null when memory runs out.
    virtual IChannel* Clone() const = 0;
    virtual void Release() = 0;

protected:
    virtual ~IChannel() = default;
};

class KELVO_EXPORT IChannelVideoIn : public IChannel {
public:
    virtual bool IsFlagA() const = 0;
    virtual void SetFlagA(bool bFlag) = 0;
    virtual bool IsFlagB() const = 0;
    virtual void SetFlagB(bool bFlag) = 0;
    virtual const char* GetText() const = 0;
    // Null is taken as the empty text.
    virtual void SetText(const char* pszText) = 0;
    virtual int32_t GetValue() const = 0;
    virtual void SetValue(int32_t iValue) = 0;
    // The two run-time states read true only while the channel is online.
    virtual bool IsStateA() const = 0;
    virtual void SetStateA(bool bState) = 0;
    virtual bool IsStateB() const = 0;
    virtual void SetStateB(bool bState) = 0;

protected:
    ~IChannelVideoIn() override = default;
};

class KELVO_EXPORT IChannelVideoOut : public IChannel {
public:
    virtual int32_t GetValueA() const = 0;
    virtual void SetValueA(int32_t iValue) = 0;
    virtual int32_t GetValueB() const = 0;
    virtual void SetValueB(int32_t iValue) = 0;

protected:
    ~IChannelVideoOut() override = default;
};

class KELVO_EXPORT IChannelAlarmIn : public IChannel {
protected:
    ~IChannelAlarmIn() override = default;
};

class KELVO_EXPORT IChannelAlarmOut : public IChannel {
public:
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool bEnabled) = 0;

protected:
    ~IChannelAlarmOut() override = default;
};

class KELVO_EXPORT IChannelVth : public IChannel {
protected:
    ~IChannelVth() override = default;
};

class KELVO_EXPORT IChannelDoor : public IChannel {
protected:
    ~IChannelDoor() override = default;
};

}  // namespace KelvoLogic
