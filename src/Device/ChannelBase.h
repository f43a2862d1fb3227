// What every channel kind shares: type, index, name and online flag, over the kind interface I (or
// IChannel itself); the concrete kind adds its fields and Clone. Owned by one device or one clone
// holder; no lock (used by one thread at a time, under whatever guards the owner).
#pragma once

#include <cstdint>
#include <string>

#include "IChannel.h"

namespace KelvoLogic {

template <class I>
class ChannelBase : public I {
public:
    int32_t GetType() const override { return m_iType; }
    int32_t GetIndex() const override { return m_iIndex; }
    const char* GetName() const override { return m_strName.c_str(); }
    void SetName(const char* pszName) override { m_strName = pszName != nullptr ? pszName : ""; }
    bool IsOnline() const override { return m_bOnline; }
    void SetOnline(bool bOnline) override { m_bOnline = bOnline; }
    void Release() override { delete this; }

protected:
    ChannelBase(int32_t iType, int32_t iIndex) : m_iType(iType), m_iIndex(iIndex) {}
    ChannelBase(const ChannelBase&) = default;
    ChannelBase& operator=(const ChannelBase&) = delete;
    ~ChannelBase() override = default;

    int32_t m_iType;
    int32_t m_iIndex;
    std::string m_strName;
    bool m_bOnline = true;
};

}  // namespace KelvoLogic
