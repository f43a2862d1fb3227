// The simulated camera (snapshots, I-frames, PTZ position, fisheye and master-slave configuration) and
// the pushed live-view pictures and device alarms. Runs under SimCore's mutex like every request.
#include <cstring>

#include "SimCore.h"

namespace Tarsdk {

namespace {

// A 1x1 grey baseline JFIF picture.
const unsigned char kSampleJpeg[] = {
    0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x01, 0x00, 0x48,
    0x00, 0x48, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xC2, 0x00, 0x0B, 0x08, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xC4, 0x00, 0x14,
    0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3F, 0x10, 0xFF, 0xD9,
};

// A pushed picture that owns its bytes; the payload points at them while the message lives.
struct SimSnapshotDataMsg : SdkSnapshotDataMsg {
    // Set before the payload pointer is taken. Assigning to it later may move the bytes and leave
    // the payload pointing at freed memory.
    std::string strBytes;
};

// A pushed alarm that owns its detail record.
struct SimAlarmMsg : SdkAlarmMsg {
    // PushAlarm fills at most one of the two records, chosen by the alarm code, and points the
    // payload's pDetail at it. Both are plain members, so the detail lives exactly as long as the
    // message does.
    SdkProfileAlarmTransmitInfo stProfile;
    SdkVtsStateUpdateInfo stVts;
};

// Builds one picture notification from a SimSnapshot, for PushSnapshot and for the pictures that
// follow GetSnapshot. The shared pointer is created for the derived type, so strBytes is destroyed
// correctly although callers only see the base type.
std::shared_ptr<SdkSnapshotDataMsg> SnapshotMsg(const SimSnapshot& stSnapshot) {
    auto pMsg = std::make_shared<SimSnapshotDataMsg>();
    pMsg->iType = SDK_MSG_SNAPSHOT_DATA;
    pMsg->iKind = SDK_MSG_NOTIFY;
    pMsg->llDeviceID = stSnapshot.llDeviceID;
    pMsg->stPayload.iChannel = stSnapshot.iChannel;
    pMsg->stPayload.iSnapshotID = stSnapshot.iSnapshotID;
    // The copy comes first because the length and the data pointer below are both read from the
    // message's own string, not from the caller's, which may be gone at delivery.
    pMsg->strBytes = stSnapshot.strBytes;
    // With bSetLength the announced length is taken as given and need not match the bytes. For
    // example, 3 bytes with iLength 10 announce 10; without the flag they announce 3.
    pMsg->stPayload.iLength =
        stSnapshot.bSetLength ? stSnapshot.iLength : static_cast<int32_t>(pMsg->strBytes.size());
    const auto* pData = reinterpret_cast<const unsigned char*>(pMsg->strBytes.data());
    // bNullData drops only the pointer. The length set above stays, so a message can announce
    // bytes and carry none.
    SetSnapshotData(pMsg->stPayload, stSnapshot.bNullData ? nullptr : pData);
    return pMsg;
}

// Starts an answer of the given type and puts the channel in its payload, so Msg must have
// stPayload.iChannel. The device ID is not set here. Callers keep the typed pointer and fill in
// the rest inside their command callback.
template <class Msg>
std::shared_ptr<Msg> Answer(int32_t iType, int32_t iChannel) {
    auto pMsg = AnswerOf<Msg>(iType);
    pMsg->stPayload.iChannel = iChannel;
    return pMsg;
}

// Copies a text into a fixed-size character field. The whole field is zeroed first, so "AB" in a
// field of 4 becomes A, B, 0, 0. A text of uSize characters or more is cut to uSize and fills the
// field to its last byte, with no zero after it.
void CopyText(char* pszField, size_t uSize, const std::string& strText) {
    std::memset(pszField, 0, uSize);
    std::memcpy(pszField, strText.data(), strText.size() < uSize ? strText.size() : uSize);
}

}  // namespace

// The size is passed explicitly because the picture contains zero bytes. Built from the pointer
// alone, the string would end before the fifth byte.
std::string SimSdk::SampleJpeg() {
    return std::string(reinterpret_cast<const char*>(kSampleJpeg), sizeof(kSampleJpeg));
}

// The bytes are copied into the message before it is pushed, so the caller may change or drop
// stSnapshot as soon as this returns.
bool SimSdk::PushSnapshot(const SimSnapshot& stSnapshot) { return m_pCore->Push(SnapshotMsg(stSnapshot)); }

// Pushes an alarm notification for a device ID taken as given; RaiseAlarm is the variant that
// looks the ID up from a simulated device. Alarm code 0 means no code was chosen and is refused
// with false before a message is built.
bool SimSdk::PushAlarm(int64_t llDeviceID, const SimAlarm& stAlarm) {
    if (stAlarm.iAlarmCode == 0) return false;
    auto pMsg = std::make_shared<SimAlarmMsg>();
    pMsg->iType = SDK_MSG_ALARM;
    pMsg->iKind = SDK_MSG_NOTIFY;
    pMsg->llDeviceID = llDeviceID;
    pMsg->stPayload.iAlarmCode = stAlarm.iAlarmCode;
    // A detail record is attached only when bDetail is set and the code is one of the two handled
    // here. Any other code goes out with the code alone, even with bDetail set.
    if (stAlarm.bDetail && stAlarm.iAlarmCode == SDK_ALARM_PROFILE_ALARM_TRANSMIT) {
        // The copy size is that of the source array, so the record's aTime must be at least as
        // large as SimAlarm's. The same holds for the other branch.
        std::memcpy(pMsg->stProfile.aTime, stAlarm.aTime, sizeof(stAlarm.aTime));
        // iValue has no fixed meaning of its own: it becomes iSubType in this record and iState in
        // the other.
        pMsg->stProfile.iSubType = stAlarm.iValue;
        CopyText(pMsg->stProfile.szNumber, sizeof(pMsg->stProfile.szNumber), stAlarm.strNumber);
        // Points into the message itself, which is why the message is held by shared pointer and
        // not copied on the way to the callbacks.
        pMsg->stPayload.pDetail = &pMsg->stProfile;
    } else if (stAlarm.bDetail && stAlarm.iAlarmCode == SDK_ALARM_VTS_STATE_UPDATE) {
        std::memcpy(pMsg->stVts.aTime, stAlarm.aTime, sizeof(stAlarm.aTime));
        pMsg->stVts.iState = stAlarm.iValue;
        CopyText(pMsg->stVts.szNumber, sizeof(pMsg->stVts.szNumber), stAlarm.strNumber);
        pMsg->stPayload.pDetail = &pMsg->stVts;
    }
    return m_pCore->Push(std::move(pMsg));
}

// Raises an alarm from a simulated device under the ID it is attached with. Returns false when the
// device is unknown or not attached. The lookup locks the core by itself and has released the lock
// before PushAlarm runs.
bool SimSdk::RaiseAlarm(DeviceId id, const SimAlarm& stAlarm) {
    int32_t iClass = 0;
    const int64_t llDeviceID = m_pCore->AttachedIdOf(id, &iClass);
    if (llDeviceID == 0) return false;
    // Works on a copy because the default code is filled in below and the caller's alarm is const.
    SimAlarm stOwn = stAlarm;
    // Code 0 asks for the default of the device class. Classes other than these two have no
    // default, so their code stays 0 and PushAlarm returns false. Only the code is defaulted:
    // bDetail must still be set by the caller to send a detail record.
    if (stOwn.iAlarmCode == 0 && iClass == SDK_DEVICE_CLASS_VTO)
        stOwn.iAlarmCode = SDK_ALARM_PROFILE_ALARM_TRANSMIT;
    if (stOwn.iAlarmCode == 0 && iClass == SDK_DEVICE_CLASS_VTS)
        stOwn.iAlarmCode = SDK_ALARM_VTS_STATE_UPDATE;
    return PushAlarm(llDeviceID, stOwn);
}

// Finds the device ID under which a simulated device is attached, by walking the attachments and
// following each to its session and from there to the device. Returns 0 for an unknown or
// unattached device. It takes the mutex itself, so it must not be called from code that already
// holds it, such as the Locked methods or a command callback.
int64_t SimCore::AttachedIdOf(DeviceId id, int32_t* pDeviceClass) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto itDevice = m_mapDevice.find(id);
    // Here pDeviceClass is left untouched, so callers must initialise it. For a known device it is
    // written even if the result is 0.
    if (itDevice == m_mapDevice.end()) return 0;
    *pDeviceClass = itDevice->second.stProfile.iDeviceClass;
    // The attachments are keyed by device ID, not by simulated device, so this is a linear search.
    // If several IDs lead to the same device, the first in map order wins.
    for (const auto& entry : m_mapAttach) {
        auto itSession = m_mapSession.find(entry.second);
        // An attachment whose session no longer exists is skipped and the search goes on.
        if (itSession != m_mapSession.end() && itSession->second.idDevice == id) return entry.first;
    }
    return 0;
}

// Returns the camera state of a channel, or null if no video input of the profile has that index.
// Callers turn null into kErrBadArgument. The pointer leads into the device's own profile, so it
// may be used only while the mutex is held.
SimCameraChannel* SimCore::CameraChannelLocked(Device& stDevice, int32_t iChannel) {
    for (const VideoInputRecord& stInput : stDevice.stProfile.vecVideoInputs) {
        // The index operator creates a default camera record on first use, so even a read-only
        // request can add an entry. The check before it keeps unknown channel numbers out of the
        // map.
        if (stInput.iIndex == iChannel) return &stDevice.stProfile.mapCamera[iChannel];
    }
    return nullptr;
}

// Builds the pictures for one snapshot request without queueing them; GetSnapshot decides when
// they go out. All carry the same snapshot ID, and an empty strSnapshotJpeg in the profile selects
// the built-in sample.
SimMsgList SimCore::SnapshotPicturesLocked(const SimDeviceProfile& stProfile, int64_t llDeviceID,
                                           int32_t iChannel, int32_t iSnapshotID) {
    SimMsgList vecMsgs;
    SimSnapshot stSnapshot;
    stSnapshot.llDeviceID = llDeviceID;
    stSnapshot.iChannel = iChannel;
    stSnapshot.iSnapshotID = iSnapshotID;
    stSnapshot.strBytes =
        stProfile.strSnapshotJpeg.empty() ? SimSdk::SampleJpeg() : stProfile.strSnapshotJpeg;
    // Each pass makes a separate message with its own copy of the bytes. A count of 0 or less
    // gives an empty list, so the request is answered but no picture follows.
    for (int32_t i = 0; i < stProfile.iSnapshotPictures; ++i) vecMsgs.push_back(SnapshotMsg(stSnapshot));
    return vecMsgs;
}

// Answers with a snapshot ID and sends the pictures separately as notifications with that ID. The
// profile decides whether they go before or after the answer, so a receiver has to match them by
// ID and not by arrival order.
int SimConfigSubModule::GetSnapshot(int64_t llDeviceID, int32_t iChannel) {
    SimCore* pCore = &m_core;
    // Created outside the callback so that the callback can write the ID into the same object that
    // is passed along as the answer.
    auto pAnswer = Answer<SdkSnapshotAnswerMsg>(SDK_MSG_SNAPSHOT_STARTED, iChannel);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "GetSnapshot", llDeviceID, {std::to_string(iChannel)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>& vecFollowUps) {
            // Checked before the counter is raised, so a refused channel uses up no snapshot ID.
            if (SimCore::CameraChannelLocked(stDevice, iChannel) == nullptr) return SimSdk::kErrBadArgument;
            // The counter belongs to the core, so IDs run on across devices and channels: after 7,
            // the next snapshot gets 8 whichever camera it is for.
            const int32_t iSnapshotID = ++pCore->m_iLastSnapshotID;
            pAnswer->stPayload.iSnapshotID = iSnapshotID;
            SimMsgList vecPictures =
                pCore->SnapshotPicturesLocked(stDevice.stProfile, llDeviceID, iChannel, iSnapshotID);
            if (stDevice.stProfile.bSnapshotPictureFirst) {
                // Queued now, so they go out ahead of the answer queued after this returns.
                for (auto& pMsg : vecPictures) {
                    SimCore::Delivery stDelivery;
                    stDelivery.iSubModule = SDK_MODULE_CONFIG;
                    stDelivery.pMsg = std::move(pMsg);
                    pCore->EnqueueLocked(SimCore::Clock::now(), std::move(stDelivery));
                }
            } else {
                // The list is captured by value because the outer callback's locals are gone once
                // it returns. The pictures are already built, so later profile changes do not
                // alter them.
                vecFollowUps.push_back({0, [vecPictures] { return vecPictures; }});
            }
            return 0;
        });
}

// Answers with a copy of the channel's stored position. The callback captures locals by reference,
// here and in the methods below, so it must not be kept beyond the SubmitDeviceCommand call.
int SimConfigSubModule::GetPTZLocationInfo(int64_t llDeviceID, int32_t iChannel) {
    auto pAnswer = Answer<SdkPTZLocationMsg>(SDK_MSG_PTZ_LOCATION, iChannel);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "GetPTZLocationInfo", llDeviceID, {std::to_string(iChannel)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimCameraChannel* pChannel = SimCore::CameraChannelLocked(stDevice, iChannel);
            if (pChannel == nullptr) return SimSdk::kErrBadArgument;
            // Copies as many bytes as the stored array has, so the payload's array must not be
            // smaller.
            std::memcpy(pAnswer->stPayload.aLocation, pChannel->aPTZLocation, sizeof(pChannel->aPTZLocation));
            return 0;
        });
}

// Returns what SetFisheyeLinkCfg last stored for the channel, or the record's initial value if
// nothing was stored.
int SimConfigSubModule::GetFisheyeLinkCfg(int64_t llDeviceID, int32_t iChannel) {
    auto pAnswer = Answer<SdkFisheyeLinkCfgMsg>(SDK_MSG_FISHEYE_LINK_CFG, iChannel);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "GetFisheyeLinkCfg", llDeviceID, {std::to_string(iChannel)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimCameraChannel* pChannel = SimCore::CameraChannelLocked(stDevice, iChannel);
            if (pChannel == nullptr) return SimSdk::kErrBadArgument;
            pAnswer->stPayload.stCfg = pChannel->stFisheyeLink;
            return 0;
        });
}

// Replaces the channel's whole fisheye record; there is no merging with the old one. The answer
// carries the channel but not the configuration, so GetFisheyeLinkCfg is needed to read it back.
int SimConfigSubModule::SetFisheyeLinkCfg(int64_t llDeviceID, int32_t iChannel, FisheyeLinkCfgInfo stCfg) {
    auto pAnswer = Answer<SdkChannelAnswerMsg>(SDK_MSG_FISHEYE_LINK_SET, iChannel);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "SetFisheyeLinkCfg", llDeviceID,
        {std::to_string(iChannel), std::string(stCfg.szName, strnlen(stCfg.szName, sizeof(stCfg.szName)))},
        pAnswer, [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimCameraChannel* pChannel = SimCore::CameraChannelLocked(stDevice, iChannel);
            if (pChannel == nullptr) return SimSdk::kErrBadArgument;
            pChannel->stFisheyeLink = stCfg;
            return 0;
        });
}

// Reads or writes the master-slave configuration through one operation number: 0 reads and ignores
// pCfg, any other value stores *pCfg first. The channel is checked before either.
int SimConfigSubModule::MasterSlaveCfg(int64_t llDeviceID, int32_t iChannel, int32_t iOperation,
                                       const MasterSlaveCfgInfo* pCfg) {
    auto pAnswer = Answer<SdkMasterSlaveCfgMsg>(SDK_MSG_MASTER_SLAVE_CFG, iChannel);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_CONFIG, "MasterSlaveCfg", llDeviceID,
        {std::to_string(iChannel), std::to_string(iOperation)}, pAnswer,
        [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            SimCameraChannel* pChannel = SimCore::CameraChannelLocked(stDevice, iChannel);
            if (pChannel == nullptr) return SimSdk::kErrBadArgument;
            if (iOperation != 0) {
                // pCfg is needed only for a write. A null one is refused here, before the stored
                // record is touched.
                if (pCfg == nullptr) return SimSdk::kErrBadArgument;
                pChannel->stMasterSlave = *pCfg;
            }
            // Filled after the possible write, so a write is answered with the new configuration
            // and a read with the current one.
            pAnswer->stPayload.stCfg = pChannel->stMasterSlave;
            return 0;
        });
}

// Changes no device state: the request succeeds exactly when the channel exists. iStream is passed
// along as a call argument but is not checked.
int SimSubModule102::MakeIFrame(int64_t llDeviceID, int32_t iChannel, int32_t iStream) {
    auto pAnswer = Answer<SdkChannelAnswerMsg>(SDK_MSG_IFRAME_MADE, iChannel);
    return m_core.SubmitDeviceCommand(
        SDK_MODULE_102, "MakeIFrame", llDeviceID, {std::to_string(iChannel), std::to_string(iStream)},
        pAnswer, [&](SimCore::DeviceId, SimCore::Device& stDevice, std::vector<SimFollowUp>&) {
            return SimCore::CameraChannelLocked(stDevice, iChannel) != nullptr ? 0 : SimSdk::kErrBadArgument;
        });
}

}  // namespace Tarsdk
