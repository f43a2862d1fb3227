#include "Monitor.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "IChannel.h"
#include "IDeviceManager.h"
#include "KelvoEventCodes.h"
#include "OrganizationNodes.h"
#include "ozl/DCharsetConv.h"
#include "ozl/DStr.h"
#include "ozl/DTime.h"

namespace KelvoLogic {

namespace {

// The answer type each request is answered with; any other type carries nothing for it.
int32_t AnswerTypeOf(int iCode) {
    // The result 0 doubles as "not a request": IsRequestCode, which HandleMsg gives to the
    // dispatcher, rests on it. A new request therefore needs a case here as well as one in
    // HandleRequest.
    switch (iCode) {
        case EventCode::MonitorGetSnapshot:
            return Tarsdk::SDK_MSG_SNAPSHOT_STARTED;
        case EventCode::MonitorMakeIFrame:
            return Tarsdk::SDK_MSG_IFRAME_MADE;
        case EventCode::MonitorGetPTZLocationInfo:
            return Tarsdk::SDK_MSG_PTZ_LOCATION;
        case EventCode::MonitorGetFisheyeLinkCfg:
            return Tarsdk::SDK_MSG_FISHEYE_LINK_CFG;
        case EventCode::MonitorSetFisheyeLinkCfg:
            return Tarsdk::SDK_MSG_FISHEYE_LINK_SET;
        case EventCode::MonitorMasterSlaveCfg:
            return Tarsdk::SDK_MSG_MASTER_SLAVE_CFG;
        default:
            return 0;
    }
}

bool IsRequestCode(int iCode) { return AnswerTypeOf(iCode) != 0; }

// Characters a file name may not hold on the systems the pictures are read on.
void ReplaceReservedCharacters(std::string& strName) {
    for (char& c : strName) {
        // strchr also finds the terminating NUL of the list, so a NUL inside the name is replaced
        // too. "Gate 1/2:A" becomes "Gate 1_2_A".
        if (std::strchr("/:*?\"\\<>|", c) != nullptr) c = '_';
    }
}

// The name (and the converted path) must fit as they are; they are refused, never cut.
constexpr size_t kPathBufferSize = 1024;

}  // namespace

Monitor::Monitor(KelvoLogicImpl* pOwner, const Tarsdk::ITARSDKEntity* pEntity, const char* pszConfigDir)
    : KelvoLogicBase<IMonitor>(pOwner, pEntity, pszConfigDir), m_pSnapshotMutex(new ozl::DMutex) {
    // Without an entity both sub-interfaces stay null; Init and UnInit then do nothing, and
    // requests end as refused instead of reaching the SDK.
    if (m_pEntity != nullptr) {
        m_pConfigModule =
            static_cast<Tarsdk::ConfigSubModule*>(m_pEntity->GetSubModule(Tarsdk::SDK_MODULE_CONFIG));
        m_pModule102 = static_cast<Tarsdk::SubModule102*>(m_pEntity->GetSubModule(Tarsdk::SDK_MODULE_102));
    }
}

Monitor::~Monitor() {
    {
        ozl::DMutexGuard guard(m_pSnapshotMutex);
        m_mapSnapshot.clear();
    }
    delete m_pSnapshotMutex;
    m_pSnapshotMutex = nullptr;
}

int Monitor::Init() {
    // The SDK is given this object's address, so the registration must be withdrawn before
    // destruction. UnInit does so with the same function and pointer pair; KelvoLogic::UnInstance
    // calls UnInit before its delete for this reason.
    if (m_pConfigModule != nullptr) m_pConfigModule->RegisterCallback(&Monitor::SdkCallback<Monitor>, this);
    if (m_pModule102 != nullptr) m_pModule102->RegisterCallback(&Monitor::SdkCallback<Monitor>, this);
    return 0;
}

int Monitor::UnInit() {
    if (m_pConfigModule != nullptr) m_pConfigModule->UnregisterCallback(&Monitor::SdkCallback<Monitor>, this);
    if (m_pModule102 != nullptr) m_pModule102->UnregisterCallback(&Monitor::SdkCallback<Monitor>, this);
    return 0;
}

// ---- Requests (host threads) ----

int Monitor::GetSnapshot(int64_t i64DeviceID, int iChannel) {
    return Post<MonitorGetSnapshotEvent>(EventCode::MonitorGetSnapshot, [&](MonitorGetSnapshotEvent& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_iChannel = iChannel;
    });
}

int Monitor::MakeIFrame(int64_t i64DeviceID, int iChannel, int iStream) {
    return Post<MonitorMakeIFrameEvent>(EventCode::MonitorMakeIFrame, [&](MonitorMakeIFrameEvent& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_iChannel = iChannel;
        e.m_iStream = iStream;
    });
}

int Monitor::SetDeviceManager(IDeviceManager* pDeviceManager) {
    // The pointer is borrowed: this class does not delete it, so the device manager has to outlive
    // its use here. It is atomic because host threads set it while the bus thread reads it in
    // SnapshotFileName. While it is null no file name can be formed, and snapshots are reported as
    // failed.
    m_pDeviceManager = pDeviceManager;
    return 0;
}

int Monitor::SetSnapshotDir(const char* pszDir) {
    ozl::DMutexGuard guard(m_pSnapshotMutex);
    // The file name is later appended directly, so the separator is added here: "/data/pics" is
    // kept as "/data/pics/". The lock is needed because SaveSnapshotFile copies the string on the
    // bus thread.
    m_strSnapshotDir = std::string(pszDir != nullptr ? pszDir : "") + "/";
    return 0;
}

int Monitor::GetPTZLocationInfo(int64_t i64DeviceID, int iChannel) {
    return Post<MonitorGetPTZLocationInfo>(EventCode::MonitorGetPTZLocationInfo,
                                           [&](MonitorGetPTZLocationInfo& e) {
                                               e.m_i64DeviceID = i64DeviceID;
                                               e.m_iChannel = iChannel;
                                           });
}

int Monitor::GetFisheyeLinkCfg(int64_t i64DeviceID, int iChannel) {
    return Post<MonitorGetFisheyeLinkCfg>(EventCode::MonitorGetFisheyeLinkCfg,
                                          [&](MonitorGetFisheyeLinkCfg& e) {
                                              e.m_i64DeviceID = i64DeviceID;
                                              e.m_iChannel = iChannel;
                                          });
}

int Monitor::SetFisheyeLinkCfg(int64_t i64DeviceID, int iChannel, Tarsdk::FisheyeLinkCfgInfo cfg) {
    return Post<MonitorSetFisheyeLinkCfg>(EventCode::MonitorSetFisheyeLinkCfg,
                                          [&](MonitorSetFisheyeLinkCfg& e) {
                                              e.m_i64DeviceID = i64DeviceID;
                                              e.m_iChannel = iChannel;
                                              e.m_cfgFisheyeLink = cfg;
                                          });
}

int Monitor::MasterSlaveCfg(int64_t i64DeviceID, int iChannel) {
    // The short form sends operation 0 with a default configuration. The local may go out of scope
    // afterwards because the event takes a copy.
    Tarsdk::MasterSlaveCfgInfo cfg;
    return MasterSlaveCfg(i64DeviceID, iChannel, 0, cfg);
}

int Monitor::MasterSlaveCfg(int64_t i64DeviceID, int iChannel, int iOperation,
                            Tarsdk::MasterSlaveCfgInfo& cfg) {
    return Post<MonitorMasterSlaveCfg>(EventCode::MonitorMasterSlaveCfg, [&](MonitorMasterSlaveCfg& e) {
        e.m_i64DeviceID = i64DeviceID;
        e.m_iChannel = iChannel;
        e.m_iOperation = iOperation;
        e.m_cfgMasterSlave = cfg;
    });
}

// ---- Bus thread ----

bool Monitor::IsOwnRequest(int iCode) const { return IsRequestCode(iCode); }

int Monitor::HandleRequest(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    switch (pEvent->m_iCode) {
        case EventCode::MonitorGetSnapshot: {
            auto* e = static_cast<MonitorGetSnapshotEvent*>(pEvent);
            return ParkOn(msg, m_pConfigModule, [&](Tarsdk::ConfigSubModule* p) {
                return p->GetSnapshot(e->m_i64DeviceID, e->m_iChannel);
            });
        }
        case EventCode::MonitorMakeIFrame: {
            auto* e = static_cast<MonitorMakeIFrameEvent*>(pEvent);
            return ParkOn(msg, m_pModule102, [&](Tarsdk::SubModule102* p) {
                return p->MakeIFrame(e->m_i64DeviceID, e->m_iChannel, e->m_iStream);
            });
        }
        case EventCode::MonitorGetPTZLocationInfo: {
            auto* e = static_cast<MonitorGetPTZLocationInfo*>(pEvent);
            return ParkOn(msg, m_pConfigModule, [&](Tarsdk::ConfigSubModule* p) {
                return p->GetPTZLocationInfo(e->m_i64DeviceID, e->m_iChannel);
            });
        }
        case EventCode::MonitorGetFisheyeLinkCfg: {
            auto* e = static_cast<MonitorGetFisheyeLinkCfg*>(pEvent);
            return ParkOn(msg, m_pConfigModule, [&](Tarsdk::ConfigSubModule* p) {
                return p->GetFisheyeLinkCfg(e->m_i64DeviceID, e->m_iChannel);
            });
        }
        case EventCode::MonitorSetFisheyeLinkCfg: {
            auto* e = static_cast<MonitorSetFisheyeLinkCfg*>(pEvent);
            return ParkOn(msg, m_pConfigModule, [&](Tarsdk::ConfigSubModule* p) {
                return p->SetFisheyeLinkCfg(e->m_i64DeviceID, e->m_iChannel, e->m_cfgFisheyeLink);
            });
        }
        case EventCode::MonitorMasterSlaveCfg: {
            auto* e = static_cast<MonitorMasterSlaveCfg*>(pEvent);
            return ParkOn(msg, m_pConfigModule, [&](Tarsdk::ConfigSubModule* p) {
                return p->MasterSlaveCfg(e->m_i64DeviceID, e->m_iChannel, e->m_iOperation,
                                         &e->m_cfgMasterSlave);
            });
        }
        default:
            return 0;
    }
}

int Monitor::HandleNotify(const ozl::DRef<KelvoLogicMsg>& msg) {
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    if (pEvent->m_iCode == EventCode::MonitorNotifySnapshot) {
        auto* e = static_cast<MonitorNotifySnapshotEvent*>(pEvent);
        int32_t iResult = 0;
        // The file is written before the event is fired, so listeners receive the final path and
        // result.
        e->m_strFilePath = SaveSnapshotFile(e->m_iSnapshotID, &iResult);
        e->m_iResult = iResult;
    }
    // The range test relies on the live view's codes lying together, from MonitorGetSnapshot up to
    // MonitorNotifySnapshot. A code outside it is dropped here without being fired.
    if (pEvent->m_iCode >= EventCode::MonitorGetSnapshot &&
        pEvent->m_iCode <= EventCode::MonitorNotifySnapshot) {
        return FireNotify(pEvent);
    }
    return 0;
}

std::string Monitor::SaveSnapshotFile(int32_t iSnapshotID, int32_t* pResult) {
    // 0 only once the file is written whole.
    *pResult = 1;
    std::unique_ptr<SnapshotRecord> pRecord;
    std::string strDir;
    {
        ozl::DMutexGuard guard(m_pSnapshotMutex);
        auto it = m_mapSnapshot.find(iSnapshotID);
        // No picture kept: it came without data, or an earlier notification of the id wrote it (a second
        // picture under one id was answered 0 with no file).
        if (it == m_mapSnapshot.end()) return std::string();
        pRecord = std::move(it->second);
        m_mapSnapshot.erase(it);
        strDir = m_strSnapshotDir;
    }
    std::string strName = SnapshotFileName(*pRecord);
    if (strName.empty()) return std::string();
    ReplaceReservedCharacters(strName);
    const std::string strPath = strDir + strName;

    // Refused rather than cut: a name longer than the platform allows, a NUL inside (open would name
    // another file than the one reported), or a path the converter cannot fit.
    char szPath[kPathBufferSize] = {};
    ozl::DCharsetConv conv(1, 2);
    conv.SetCP(1, 5);
    if (strName.size() > static_cast<size_t>(NAME_MAX) || strPath.find('\0') != std::string::npos ||
        conv.Conv(strPath.c_str(), strPath.size(), szPath, sizeof(szPath)) < 0) {
        OZL_LOG(ozl::LOG_ERROR, "snapshot %d: file path cannot be formed (%zu bytes): %.200s", iSnapshotID,
                strPath.size(), strPath.c_str());
        return std::string();
    }
    std::FILE* pFile = std::fopen(szPath, "wb");
    if (pFile == nullptr) {
        OZL_LOG(ozl::LOG_ERROR, "snapshot %d: cannot open %s", iSnapshotID, strPath.c_str());
        return strPath;
    }
    const size_t uWritten =
        std::fwrite(pRecord->pData.get(), 1, static_cast<size_t>(pRecord->iLength), pFile);
    const bool bClosed = std::fclose(pFile) == 0;
    if (uWritten == static_cast<size_t>(pRecord->iLength) && bClosed) {
        *pResult = 0;
    } else {
        OZL_LOG(ozl::LOG_ERROR, "snapshot %d: short write to %s", iSnapshotID, strPath.c_str());
    }
    return strPath;
}

std::string Monitor::SnapshotFileName(const SnapshotRecord& stRecord) {
    // The atomic is read once, so a SetDeviceManager call in between cannot swap the pointer after
    // the null check.
    IDeviceManager* pDeviceManager = m_pDeviceManager;
    DeviceNode stDevice;
    if (pDeviceManager == nullptr || pDeviceManager->GetDeviceNode(stRecord.i64DeviceID, stDevice) != 0) {
        return std::string();
    }
    // The device's video input of that number: alarm inputs and outputs share the numbers.
    const ChannelNode* pChannel = nullptr;
    // Declared outside the loop because pChannel points to it after the loop ends; the break keeps
    // a later channel from overwriting the match.
    ChannelNode stChannel;
    for (int64_t i64ChannelID : stDevice.channelIds) {
        if (pDeviceManager->GetChannelNode(i64ChannelID, stChannel) == 0 &&
            stChannel.no == stRecord.iChannel && stChannel.type == CHANNEL_TYPE_VIDEO_IN) {
            pChannel = &stChannel;
            break;
        }
    }
    if (pChannel == nullptr) return std::string();

    const ozl::DTime stTime(stRecord.i64Time);
    char szTime[32] = {};
    char szID[32] = {};
    // Fixed widths with leading zeros make names of the same device and channel sort by time:
    // month 3, day 5, hour 14 give "030514". The full stamp has 17 digits and fits the buffer.
    ozl::DStr::sprintf_x(szTime, sizeof(szTime), "%04d%02d%02d%02d%02d%02d%03d", stTime.m_nYear,
                         stTime.m_nMonth, stTime.m_nDay, stTime.m_nHour, stTime.m_nMinute, stTime.m_nSecond,
                         stTime.m_nMilliSecond);
    ozl::DStr::sprintf_x(szID, sizeof(szID), "@%lld", static_cast<long long>(stRecord.i64DeviceID));
    // Device "Hall" with id 12 and channel "Door" give "Hall_Door_", the time stamp and "@12.jpg".
    // Both names are free text, which is why the caller replaces reserved characters afterwards.
    return stDevice.name + "_" + pChannel->name + "_" + szTime + szID + ".jpg";
}

// ---- SDK threads ----

int Monitor::OnSdkResponse(const Tarsdk::SdkMsg* pMsg) {
    ozl::DRef<KelvoLogicMsg> msg = TakePending(pMsg->iRequestID);
    if (!msg) return -1;  // another module's request on the same sub-interface
    KelvoLogicEvent* pEvent = msg->m_pEvent;
    const int32_t iExpected = AnswerTypeOf(pEvent->m_iCode);
    // The type must be checked before the casts below, since iType is what tells which structure
    // pMsg really is.
    if (pMsg->iErrorCode != 0 || pMsg->iType != iExpected) {
        // An answer of another type carries nothing this request can use: a failure, nothing copied.
        if (pMsg->iErrorCode == 0) {
            OZL_LOG(ozl::LOG_ERROR, "request %d (event %d) answered with type %d", pMsg->iRequestID,
                    pEvent->m_iCode, pMsg->iType);
        }
        // The failed request is still posted, so the host gets an answer instead of waiting for
        // one; 0 tells the caller that the message was ours.
        pEvent->m_iResult = 1;
        PostResponse(msg);
        return 0;
    }
    pEvent->m_iResult = 0;
    // The I-frame and set-fisheye answers have no data to copy, so they fall to the default and
    // report just the result.
    switch (pEvent->m_iCode) {
        case EventCode::MonitorGetSnapshot:
            // The picture itself comes later through OnSdkNotify; its notification carries a
            // snapshot id too, which lets the host match the two.
            static_cast<MonitorGetSnapshotEvent*>(pEvent)->m_iSnapshotID =
                static_cast<const Tarsdk::SdkSnapshotAnswerMsg*>(pMsg)->stPayload.iSnapshotID;
            break;
        case EventCode::MonitorGetPTZLocationInfo: {
            const auto& stPayload = static_cast<const Tarsdk::SdkPTZLocationMsg*>(pMsg)->stPayload;
            auto* e = static_cast<MonitorGetPTZLocationInfo*>(pEvent);
            for (int i = 0; i < 3; ++i) e->m_iPTZLocation[i] = stPayload.aLocation[i];
            break;
        }
        case EventCode::MonitorGetFisheyeLinkCfg:
            static_cast<MonitorGetFisheyeLinkCfg*>(pEvent)->m_cfgFisheyeLink =
                static_cast<const Tarsdk::SdkFisheyeLinkCfgMsg*>(pMsg)->stPayload.stCfg;
            break;
        case EventCode::MonitorMasterSlaveCfg:
            static_cast<MonitorMasterSlaveCfg*>(pEvent)->m_cfgMasterSlave =
                static_cast<const Tarsdk::SdkMasterSlaveCfgMsg*>(pMsg)->stPayload.stCfg;
            break;
        default:
            break;
    }
    PostResponse(msg);
    return 0;
}

int Monitor::OnSdkNotify(const Tarsdk::SdkMsg* pMsg) {
    if (pMsg->iType != Tarsdk::SDK_MSG_SNAPSHOT_DATA) return 0;
    if (GetID() == ozl::NO_HANDLER_ID) return 0;
    const auto* pData = static_cast<const Tarsdk::SdkSnapshotDataMsg*>(pMsg);
    const Tarsdk::SdkSnapshotDataPayload& stPayload = pData->stPayload;
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::MonitorNotifySnapshot));
    auto* pEvent = msg->EventAs<MonitorNotifySnapshotEvent>();
    if (pEvent == nullptr) return 0;
    pEvent->m_i64DeviceID = pData->llDeviceID;
    pEvent->m_iChannel = stPayload.iChannel;
    pEvent->m_iSnapshotID = stPayload.iSnapshotID;

    const unsigned char* pBytes = Tarsdk::SnapshotDataOf(stPayload);
    const int32_t iLength = stPayload.iLength;
    if (pBytes == nullptr || iLength <= 0 || iLength > kMaxSnapshotBytes) {
        // Nothing to write; the notification still comes, failed, and a picture already kept under
        // the id stays kept.
        OZL_LOG(ozl::LOG_ERROR, "snapshot %d: picture without usable data (length %d)", stPayload.iSnapshotID,
                iLength);
    } else {
        auto pRecord = std::make_unique<SnapshotRecord>();
        pRecord->i64DeviceID = pData->llDeviceID;
        pRecord->iChannel = stPayload.iChannel;
        pRecord->i64Time = pEvent->m_i64Time;
        pRecord->iLength = iLength;
        pRecord->pData.reset(new unsigned char[static_cast<size_t>(iLength)]);
        std::memcpy(pRecord->pData.get(), pBytes, static_cast<size_t>(iLength));
        ozl::DMutexGuard guard(m_pSnapshotMutex);
        m_mapSnapshot[stPayload.iSnapshotID] = std::move(pRecord);
    }
    PostNotifyToSelf(msg);
    return 0;
}

}  // namespace KelvoLogic
