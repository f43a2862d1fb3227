// The seven channel kinds, one per channel type. A device creates them while it loads its channels and
// owns them in its channel maps; clones belong to whoever received them. No lock: one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "ChannelBase.h"
#include "IChannel.h"

namespace KelvoLogic {

class ChannelUnknown final : public ChannelBase<IChannel> {
public:
    explicit ChannelUnknown(int32_t iIndex) : ChannelBase(CHANNEL_TYPE_UNKNOWN, iIndex) {}
    IChannel* Clone() const override;
};

// A camera-side channel with two flags, two states, a text and a value. MakeVideoInput fills name
// and flags, StoreDecoderInputs adds text and value, and the states arrive later through the
// owning device's SetVideoInStateA and SetVideoInStateB.
class ChannelVideoIn final : public ChannelBase<IChannelVideoIn> {
public:
    explicit ChannelVideoIn(int32_t iIndex) : ChannelBase(CHANNEL_TYPE_VIDEO_IN, iIndex) {}
    IChannel* Clone() const override;

    bool IsFlagA() const override { return m_bFlagA; }
    void SetFlagA(bool bFlag) override { m_bFlagA = bFlag; }
    bool IsFlagB() const override { return m_bFlagB; }
    void SetFlagB(bool bFlag) override { m_bFlagB = bFlag; }
    // The pointer belongs to the channel and ends with the next SetText or the channel's release.
    const char* GetText() const override { return m_strText.c_str(); }
    void SetText(const char* pszText) override { m_strText = pszText != nullptr ? pszText : ""; }
    int32_t GetValue() const override { return m_iValue; }
    void SetValue(int32_t iValue) override { m_iValue = iValue; }
    // Reads false while the channel is offline, but the stored bit is kept: set it, go offline and
    // it reads false; back online it reads true again without another SetStateA.
    bool IsStateA() const override { return m_bOnline && m_bStateA; }
    void SetStateA(bool bState) override { m_bStateA = bState; }
    bool IsStateB() const override { return m_bOnline && m_bStateB; }
    void SetStateB(bool bState) override { m_bStateB = bState; }

private:
    bool m_bFlagA = false;
    bool m_bFlagB = false;
    // DeviceBase::LoadChannels replaces the channel objects, so both states start from false again
    // after it.
    bool m_bStateA = false;
    bool m_bStateB = false;
    std::string m_strText;
    int32_t m_iValue = 0;
};

class ChannelVideoOut final : public ChannelBase<IChannelVideoOut> {
public:
    explicit ChannelVideoOut(int32_t iIndex) : ChannelBase(CHANNEL_TYPE_VIDEO_OUT, iIndex) {}
    IChannel* Clone() const override;

    int32_t GetValueA() const override { return m_iValueA; }
    void SetValueA(int32_t iValue) override { m_iValueA = iValue; }
    int32_t GetValueB() const override { return m_iValueB; }
    void SetValueB(int32_t iValue) override { m_iValueB = iValue; }

private:
    int32_t m_iValueA = 0;
    int32_t m_iValueB = 0;
};

// Has no fields of its own. LoadAlarmInputs makes these from a bare count, so the index is just
// the position and the name stays empty until someone sets it.
class ChannelAlarmIn final : public ChannelBase<IChannelAlarmIn> {
public:
    explicit ChannelAlarmIn(int32_t iIndex) : ChannelBase(CHANNEL_TYPE_ALARM_IN, iIndex) {}
    IChannel* Clone() const override;
};

// Starts with the on flag of its SDK record. Unlike the video-input states, IsEnabled does not
// depend on the online flag.
class ChannelAlarmOut final : public ChannelBase<IChannelAlarmOut> {
public:
    explicit ChannelAlarmOut(int32_t iIndex) : ChannelBase(CHANNEL_TYPE_ALARM_OUT, iIndex) {}
    IChannel* Clone() const override;

    bool IsEnabled() const override { return m_bEnabled; }
    void SetEnabled(bool bEnabled) override { m_bEnabled = bEnabled; }

private:
    bool m_bEnabled = false;
};

class ChannelVth final : public ChannelBase<IChannelVth> {
public:
    explicit ChannelVth(int32_t iIndex) : ChannelBase(CHANNEL_TYPE_VTH, iIndex) {}
    IChannel* Clone() const override;
};

class ChannelDoor final : public ChannelBase<IChannelDoor> {
public:
    explicit ChannelDoor(int32_t iIndex) : ChannelBase(CHANNEL_TYPE_DOOR, iIndex) {}
    IChannel* Clone() const override;
};

}  // namespace KelvoLogic
