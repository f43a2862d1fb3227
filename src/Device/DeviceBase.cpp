/*
 * Holds what device kinds share: address and login fields, state flags, four info texts, and per
 * channel type a reported count and a map of owned channels. Refresh drives the loading and stops
 * at the first step that fails. GetChannel hands out clones, while the per-index getters and
 * setters reach the device's own channels through FindVideoIn and FindAlarmOut. The template
 * members are defined here, so the instantiations at the end decide which interfaces can be used.
 */
#include "DeviceBase.h"

#include <new>

#include "Channels.h"
#include "ozl/DPrintLog.h"

namespace KelvoLogic {

namespace {

// Building a std::string from a null pointer is undefined, so the text setters pass their argument
// through here and store null as an empty text.
const char* TextOrEmpty(const char* psz) { return psz != nullptr ? psz : ""; }

// Guards the per-type arrays against a caller's index; valid types are 0 to 6, and a rejected one
// is logged.
bool CheckChannelType(int32_t iChannelType) {
    if (IsChannelType(iChannelType)) return true;
    OZL_LOG(6, "channel type %d out of range.", iChannelType);
    return false;
}

}  // namespace

// Without an entity the module pointer stays null, and Refresh then fails at its first step.
// Neither pointer is owned: the destructor leaves both alone. The static_cast does no check, so
// SDK_MODULE_DEVICE must name a DeviceSubModule.
template <class I>
DeviceBase<I>::DeviceBase(int32_t iType, const Tarsdk::ITARSDKEntity* pEntity)
    : m_pEntity(pEntity),
      m_pDeviceModule(pEntity != nullptr ? static_cast<Tarsdk::DeviceSubModule*>(
                                               pEntity->GetSubModule(Tarsdk::SDK_MODULE_DEVICE))
                                         : nullptr),
      m_iType(iType) {}

// Copies the channels deeply, while the SDK pointers and the login handle are the same as in the
// source. The members are listed by hand, so a new field needs a line here or clones silently lose
// it.
template <class I>
DeviceBase<I>::DeviceBase(const DeviceBase& other)
    : I(other),
      ChannelLoaders(other),
      m_pEntity(other.m_pEntity),
      m_pDeviceModule(other.m_pDeviceModule),
      m_iType(other.m_iType),
      m_strName(other.m_strName),
      m_strDomain(other.m_strDomain),
      m_iPort(other.m_iPort),
      m_iDevicePort(other.m_iDevicePort),
      m_strUserName(other.m_strUserName),
      m_strPassword(other.m_strPassword),
      m_llLoginHandle(other.m_llLoginHandle),
      m_bOnline(other.m_bOnline),
      m_bInfoLoaded(other.m_bInfoLoaded),
      m_bShowBinding(other.m_bShowBinding),
      m_bStateA(other.m_bStateA),
      m_bStateB(other.m_bStateB),
      m_strInfo1(other.m_strInfo1),
      m_strInfo2(other.m_strInfo2),
      m_strInfo3(other.m_strInfo3),
      m_strInfo4(other.m_strInfo4) {
    // Counts are copied on their own because they can differ from the map sizes, for instance when
    // a reported count was cut at 1024.
    for (int32_t t = 0; t < kChannelTypeCount; ++t) m_iChannelCount[t] = other.m_iChannelCount[t];
    try {
        for (int32_t t = 0; t < kChannelTypeCount; ++t) {
            for (const auto& entry : other.m_mapChannel[t]) {
                ChannelPtr<IChannel> pCopy(entry.second->Clone());
                // Clone reports lack of memory as null. Turning it into bad_alloc lets
                // NewCopyOrNull give null for the whole device rather than a copy with channels
                // left out.
                if (!pCopy) throw std::bad_alloc();
                StoreChannel(m_mapChannel[t], entry.first, std::move(pCopy));
            }
        }
    } catch (...) {
        // The destructor does not run for a constructor that throws.
        ClearChannels();
        throw;
    }
}

template <class I>
DeviceBase<I>::~DeviceBase() {
    ClearChannels();
}

template <class I>
int32_t DeviceBase<I>::GetType() const {
    return m_iType;
}
// As with the other text getters, the pointer refers to the device's own string and ends when that
// text is set again or the device is released.
template <class I>
const char* DeviceBase<I>::GetName() const {
    return m_strName.c_str();
}
template <class I>
void DeviceBase<I>::SetName(const char* pszName) {
    m_strName = TextOrEmpty(pszName);
}
template <class I>
const char* DeviceBase<I>::GetDomain() const {
    return m_strDomain.c_str();
}
template <class I>
void DeviceBase<I>::SetDomain(const char* pszDomain) {
    m_strDomain = TextOrEmpty(pszDomain);
}
template <class I>
int32_t DeviceBase<I>::GetPort() const {
    return m_iPort;
}
template <class I>
void DeviceBase<I>::SetPort(int32_t iPort) {
    m_iPort = iPort;
}
template <class I>
int32_t DeviceBase<I>::GetDevicePort() const {
    return m_iDevicePort;
}
template <class I>
void DeviceBase<I>::SetDevicePort(int32_t iPort) {
    m_iDevicePort = iPort;
}
template <class I>
const char* DeviceBase<I>::GetUserName() const {
    return m_strUserName.c_str();
}
template <class I>
void DeviceBase<I>::SetUserName(const char* pszUserName) {
    m_strUserName = TextOrEmpty(pszUserName);
}
template <class I>
const char* DeviceBase<I>::GetPassword() const {
    return m_strPassword.c_str();
}
template <class I>
void DeviceBase<I>::SetPassword(const char* pszPassword) {
    m_strPassword = TextOrEmpty(pszPassword);
}
template <class I>
int64_t DeviceBase<I>::GetLoginHandle() const {
    return m_llLoginHandle;
}
template <class I>
void DeviceBase<I>::SetLoginHandle(int64_t llLoginHandle) {
    m_llLoginHandle = llLoginHandle;
}
template <class I>
bool DeviceBase<I>::IsOnline() const {
    return m_bOnline;
}
// Passes the flag on to the channels present now, since video inputs mask their states with their
// own copy of it. Channels loaded later start online until the next call.
template <class I>
void DeviceBase<I>::SetOnline(bool bOnline) {
    m_bOnline = bOnline;
    for (ChannelMap& mapChannel : m_mapChannel) {
        for (auto& entry : mapChannel) entry.second->SetOnline(bOnline);
    }
}
template <class I>
bool DeviceBase<I>::IsInfoLoaded() const {
    return m_bInfoLoaded;
}
template <class I>
void DeviceBase<I>::SetInfoLoaded(bool bLoaded) {
    m_bInfoLoaded = bLoaded;
}
// Gives the stored count, which may exceed the number of channels held; GetChannelIndexes tells
// which ones exist. A type out of range gives 0.
template <class I>
int32_t DeviceBase<I>::GetChannelCount(int32_t iChannelType) const {
    if (!CheckChannelType(iChannelType)) return 0;
    return m_iChannelCount[iChannelType];
}
// Changes the number only, not the map. For alarm inputs it is also what the next load works from:
// a count of 4 makes channels 0 to 3.
template <class I>
void DeviceBase<I>::SetChannelCount(int32_t iChannelType, int32_t iCount) {
    if (!CheckChannelType(iChannelType)) return;
    m_iChannelCount[iChannelType] = iCount;
}
template <class I>
bool DeviceBase<I>::IsShowBinding() const {
    return m_bShowBinding;
}
template <class I>
void DeviceBase<I>::SetShowBinding(bool bShow) {
    m_bShowBinding = bShow;
}

// Appends to the vector without clearing it, in ascending order because the map is sorted. A type
// out of range returns -1 and leaves the vector untouched.
template <class I>
int32_t DeviceBase<I>::GetChannelIndexes(int32_t iChannelType, std::vector<int32_t>& vecIndexes) const {
    if (!CheckChannelType(iChannelType)) return -1;
    for (const auto& entry : m_mapChannel[iChannelType]) vecIndexes.push_back(entry.first);
    return 0;
}

// The caller owns the returned clone and must Release it; changes to it do not reach the device.
// Null means a bad type, an index not present, or no memory for the copy.
template <class I>
IChannel* DeviceBase<I>::GetChannel(int32_t iChannelType, int32_t iIndex) const {
    if (!CheckChannelType(iChannelType)) return nullptr;
    const ChannelMap& mapChannel = m_mapChannel[iChannelType];
    auto it = mapChannel.find(iIndex);
    return it != mapChannel.end() ? it->second->Clone() : nullptr;
}

// False while the device is offline whatever is stored, so a state set earlier shows again once
// the device is back online. State B works alike.
template <class I>
bool DeviceBase<I>::GetStateA() const {
    return m_bOnline && m_bStateA;
}
template <class I>
void DeviceBase<I>::SetStateA(bool bState) {
    m_bStateA = bState;
}
template <class I>
bool DeviceBase<I>::GetStateB() const {
    return m_bOnline && m_bStateB;
}
template <class I>
void DeviceBase<I>::SetStateB(bool bState) {
    m_bStateB = bState;
}

// Only the video-input loaders put channels into that map, so every entry is a video input (likewise
// alarm outputs).
template <class I>
IChannelVideoIn* DeviceBase<I>::FindVideoIn(int32_t iIndex) const {
    // Returns the device's own channel, not a clone: callers must not Release it, nor keep it
    // across LoadChannels, which frees it.
    const ChannelMap& mapChannel = m_mapChannel[CHANNEL_TYPE_VIDEO_IN];
    auto it = mapChannel.find(iIndex);
    // The static_cast is unchecked and relies on the map holding nothing but video inputs; storing
    // another kind under this type would break it.
    return it != mapChannel.end() ? static_cast<IChannelVideoIn*>(it->second) : nullptr;
}
template <class I>
IChannelAlarmOut* DeviceBase<I>::FindAlarmOut(int32_t iIndex) const {
    const ChannelMap& mapChannel = m_mapChannel[CHANNEL_TYPE_ALARM_OUT];
    auto it = mapChannel.find(iIndex);
    return it != mapChannel.end() ? static_cast<IChannelAlarmOut*>(it->second) : nullptr;
}

// This and the other per-index getters answer false for an index without a channel, so false does
// not prove that the channel exists.
template <class I>
bool DeviceBase<I>::GetVideoInFlagA(int32_t iIndex) const {
    const IChannelVideoIn* pChannel = FindVideoIn(iIndex);
    return pChannel != nullptr && pChannel->IsFlagA();
}
template <class I>
bool DeviceBase<I>::GetVideoInFlagB(int32_t iIndex) const {
    const IChannelVideoIn* pChannel = FindVideoIn(iIndex);
    return pChannel != nullptr && pChannel->IsFlagB();
}
// True needs three things: the channel exists, it is online and its state is set.
template <class I>
bool DeviceBase<I>::GetVideoInStateA(int32_t iIndex) const {
    const IChannelVideoIn* pChannel = FindVideoIn(iIndex);
    return pChannel != nullptr && pChannel->IsStateA();
}
// Writes into the device's own channel; an index without a channel is ignored with no log and no
// error.
template <class I>
void DeviceBase<I>::SetVideoInStateA(int32_t iIndex, bool bState) {
    if (IChannelVideoIn* pChannel = FindVideoIn(iIndex)) pChannel->SetStateA(bState);
}
template <class I>
bool DeviceBase<I>::GetVideoInStateB(int32_t iIndex) const {
    const IChannelVideoIn* pChannel = FindVideoIn(iIndex);
    return pChannel != nullptr && pChannel->IsStateB();
}
template <class I>
void DeviceBase<I>::SetVideoInStateB(int32_t iIndex, bool bState) {
    if (IChannelVideoIn* pChannel = FindVideoIn(iIndex)) pChannel->SetStateB(bState);
}
template <class I>
bool DeviceBase<I>::IsAlarmOutEnabled(int32_t iIndex) const {
    const IChannelAlarmOut* pChannel = FindAlarmOut(iIndex);
    return pChannel != nullptr && pChannel->IsEnabled();
}
// Updates only the stored flag; no SDK call is made from here.
template <class I>
void DeviceBase<I>::SetAlarmOutEnabled(int32_t iIndex, bool bEnabled) {
    if (IChannelAlarmOut* pChannel = FindAlarmOut(iIndex)) pChannel->SetEnabled(bEnabled);
}

// The four info texts are empty until QueryDeviceInfo first succeeds, and each later success
// replaces them.
template <class I>
const char* DeviceBase<I>::GetInfo1() const {
    return m_strInfo1.c_str();
}
template <class I>
const char* DeviceBase<I>::GetInfo2() const {
    return m_strInfo2.c_str();
}
template <class I>
const char* DeviceBase<I>::GetInfo3() const {
    return m_strInfo3.c_str();
}
template <class I>
const char* DeviceBase<I>::GetInfo4() const {
    return m_strInfo4.c_str();
}

// Ends the object, so it must have been created with new and must not be touched afterwards.
template <class I>
void DeviceBase<I>::Release() {
    delete this;
}

// Runs the steps in a fixed order and turns any failure into -1. There is no rollback: what
// earlier steps stored stays, so a failure in FinishRefresh leaves the new texts and channels in
// place.
template <class I>
int32_t DeviceBase<I>::Refresh() {
    try {
        if (QueryDeviceInfo() != 0) return -1;
        // The kind queries come before LoadChannels, so what they store is already there when
        // channels are built.
        if (QueryKindInfo() != 0) return -1;
        if (QueryKindInfoEx() != 0) return -1;
        if (LoadChannels() != 0) return -1;
        if (FinishRefresh() != 0) return -1;
    } catch (const std::bad_alloc&) {
        // Refresh is an interface operation: no exception may leave it.
        OZL_LOG(6, "out of memory while refreshing device type %d.", m_iType);
        return -1;
    }
    // Reached only when all five steps returned 0. A failed refresh leaves the flag as it was, so
    // it stays true after an earlier success.
    m_bInfoLoaded = true;
    return 0;
}

template <class I>
int32_t DeviceBase<I>::QueryDeviceInfo() {
    if (m_pDeviceModule == nullptr) return -1;
    Tarsdk::DeviceInfoRecord stRecord;
    const int32_t iResult = m_pDeviceModule->GetDeviceInfo(m_llLoginHandle, &stRecord);
    // The texts change only on success; a failed query keeps those of the last good one.
    if (iResult == 0) {
        m_strInfo1 = stRecord.strInfo1;
        m_strInfo2 = stRecord.strInfo2;
        m_strInfo3 = stRecord.strInfo3;
        m_strInfo4 = stRecord.strInfo4;
    }
    return iResult;
}

// The base version has nothing to ask and returns 0, which lets Refresh go on; a nonzero result
// would stop it before the channels are loaded.
template <class I>
int32_t DeviceBase<I>::QueryKindInfo() {
    return 0;
}

template <class I>
int32_t DeviceBase<I>::QueryKindInfoEx() {
    return 0;
}

// Rebuilds the channels of six types through the shared loaders. Their results are not looked at,
// as each returns 0; a type whose SDK query brings no records just ends up empty.
template <class I>
int32_t DeviceBase<I>::LoadChannels() {
    // Checked before clearing, so without a module the existing channels survive.
    if (m_pDeviceModule == nullptr) return -1;
    // StoreChannel replaces only matching indexes, so without this a channel that the SDK no
    // longer lists would stay in the map.
    ClearChannels();
    LoadVideoInputs(m_pDeviceModule, m_llLoginHandle, m_iType, m_iChannelCount[CHANNEL_TYPE_VIDEO_IN],
                    m_mapChannel[CHANNEL_TYPE_VIDEO_IN]);
    LoadVideoOutputs(m_pDeviceModule, m_llLoginHandle, m_iChannelCount[CHANNEL_TYPE_VIDEO_OUT],
                     m_mapChannel[CHANNEL_TYPE_VIDEO_OUT]);
    // The count passed here is read, not produced: it must already hold the number of alarm
    // inputs, which is why ClearChannels leaves counts alone.
    LoadAlarmInputs(m_pDeviceModule, m_llLoginHandle, m_iChannelCount[CHANNEL_TYPE_ALARM_IN],
                    m_mapChannel[CHANNEL_TYPE_ALARM_IN]);
    LoadAlarmOutputs(m_pDeviceModule, m_llLoginHandle, m_iChannelCount[CHANNEL_TYPE_ALARM_OUT],
                     m_mapChannel[CHANNEL_TYPE_ALARM_OUT]);
    LoadVthChannels(m_pDeviceModule, m_llLoginHandle, m_iChannelCount[CHANNEL_TYPE_VTH],
                    m_mapChannel[CHANNEL_TYPE_VTH]);
    LoadDoors(m_pDeviceModule, m_llLoginHandle, m_iChannelCount[CHANNEL_TYPE_DOOR],
              m_mapChannel[CHANNEL_TYPE_DOOR]);
    return 0;
}

// Hands back the SDK's own result; Refresh treats anything but 0 as failure.
template <class I>
int32_t DeviceBase<I>::FinishRefresh() {
    if (m_pDeviceModule == nullptr) return -1;
    return m_pDeviceModule->FinishRefresh(m_llLoginHandle);
}

// Empties the maps but not the counts. Pointers from FindVideoIn or FindAlarmOut dangle
// afterwards, while clones given out by GetChannel live on.
template <class I>
void DeviceBase<I>::ClearChannels() {
    for (ChannelMap& mapChannel : m_mapChannel) ReleaseChannels(mapChannel);
}

// For kinds that load only some types, so that counts of the others do not linger. The kept type
// is one whose loader needs its old count, such as alarm inputs in DeviceBSC.
template <class I>
void DeviceBase<I>::ZeroChannelCountsExcept(int32_t iKeptType) {
    for (int32_t t = 0; t < kChannelTypeCount; ++t) {
        if (t != iKeptType) m_iChannelCount[t] = 0;
    }
}

// A device class over a new interface needs its own line here; without it the members defined in
// this file are not generated for that interface and linking fails.
template class DeviceBase<IDevice>;
template class DeviceBase<IDeviceIPC>;
template class DeviceBase<IDeviceDVR>;
template class DeviceBase<IDeviceNVR>;
template class DeviceBase<IDeviceEVS>;
template class DeviceBase<IDeviceNVS>;
template class DeviceBase<IDeviceNVD>;
template class DeviceBase<IDeviceMatrix>;
template class DeviceBase<IDeviceDscon>;
template class DeviceBase<IDeviceVTO>;
template class DeviceBase<IDeviceVTS>;
template class DeviceBase<IDeviceBSC>;
template class DeviceBase<IDeviceATM>;
template class DeviceBase<IDevicePCNVR>;

}  // namespace KelvoLogic
