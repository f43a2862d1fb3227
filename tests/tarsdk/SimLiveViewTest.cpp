// The simulated camera and the pushed live-view and alarm messages, seen from a plain call-back: the
// layouts the readers rely on, which sub-interface carries each type, answers and pictures in order,
// per-channel state, and alarms with and without their detail.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "tarsdk/SimProfiles.h"
#include "tarsdk/SimSdk.h"

using namespace Tarsdk;

namespace {

// What arrived, read during the call as a module reads it.
struct Seen {
    int32_t iSubModule = 0;
    int32_t iType = 0;
    int32_t iKind = 0;
    int32_t iRequestID = 0;
    int32_t iErrorCode = 0;
    int32_t iChannel = 0;
    int32_t iSnapshotID = 0;
    std::string strBytes;
    // Alarms reuse the first element for one part of their time: aTime[0] of a transmit alarm,
    // aTime[5] of a state update.
    int32_t aLocation[3] = {};
    // The name in a fisheye configuration, or the number in an alarm's detail.
    std::string strText;
    int32_t iAlarmCode = 0;
    bool bDetail = false;
    // The mode of a master-slave configuration, the sub-type of a transmit alarm or the state of a
    // state update, depending on iType and iAlarmCode.
    int32_t iValue = 0;
    int64_t llHandle = 0;  // of a log-in status push
};

// Listens on four sub-interfaces for its whole life and keeps a copy of each message in order of
// arrival. Call-backs append while the test thread reads, so m_mutex guards the list. It holds
// only a reference to the SDK, which must outlive it.
class Catcher {
public:
    explicit Catcher(SimSdk& sim) : m_sim(sim) {
        for (int32_t id : {SDK_MODULE_DEVICE, SDK_MODULE_CONFIG, SDK_MODULE_102, SDK_MODULE_ALARM})
            m_sim.GetSubModule(id)->RegisterCallback(&Catcher::Callback, this);
    }
    ~Catcher() {
        for (int32_t id : {SDK_MODULE_DEVICE, SDK_MODULE_CONFIG, SDK_MODULE_102, SDK_MODULE_ALARM})
            m_sim.GetSubModule(id)->UnregisterCallback(&Catcher::Callback, this);
    }
    std::vector<Seen> All() {
        // The wait comes before the lock because the call-back needs the same mutex to append;
        // waiting with it held would block the very deliveries being waited for.
        EXPECT_TRUE(m_sim.WaitAllDelivered());
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vecSeen;
    }
    void Clear() {
        // Without the wait, a late answer to an earlier request could land in the emptied list and
        // shift the indexes the tests use.
        EXPECT_TRUE(m_sim.WaitAllDelivered());
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecSeen.clear();
    }

private:
    // Picks the concrete message type from iType and copies out what the tests compare. Strings
    // and picture bytes are copied too, so no pointer into the message is kept after the call. The
    // lock is taken only for the final append.
    static int Callback(int iSubModule, const SdkMsg* pMsg, void* pUser) {
        Seen s;
        s.iSubModule = iSubModule;
        s.iType = pMsg->iType;
        s.iKind = pMsg->iKind;
        s.iRequestID = pMsg->iRequestID;
        s.iErrorCode = pMsg->iErrorCode;
        switch (pMsg->iType) {
            case SDK_MSG_SNAPSHOT_STARTED:
                s.iChannel = static_cast<const SdkSnapshotAnswerMsg*>(pMsg)->stPayload.iChannel;
                s.iSnapshotID = static_cast<const SdkSnapshotAnswerMsg*>(pMsg)->stPayload.iSnapshotID;
                break;
            case SDK_MSG_SNAPSHOT_DATA: {
                const auto& p = static_cast<const SdkSnapshotDataMsg*>(pMsg)->stPayload;
                s.iChannel = p.iChannel;
                s.iSnapshotID = p.iSnapshotID;
                const unsigned char* pData = SnapshotDataOf(p);
                // A missing picture or a length of zero or less leaves strBytes empty; the length
                // check also keeps a negative value from turning into a huge size.
                if (pData != nullptr && p.iLength > 0)
                    s.strBytes.assign(reinterpret_cast<const char*>(pData), p.iLength);
                break;
            }
            case SDK_MSG_PTZ_LOCATION:
                std::memcpy(s.aLocation, static_cast<const SdkPTZLocationMsg*>(pMsg)->stPayload.aLocation,
                            sizeof(s.aLocation));
                break;
            case SDK_MSG_FISHEYE_LINK_CFG:
                s.strText = static_cast<const SdkFisheyeLinkCfgMsg*>(pMsg)->stPayload.stCfg.szName;
                break;
            case SDK_MSG_MASTER_SLAVE_CFG:
                s.iValue = static_cast<const SdkMasterSlaveCfgMsg*>(pMsg)->stPayload.stCfg.iMode;
                break;
            case SDK_MSG_ALARM: {
                const auto& p = static_cast<const SdkAlarmMsg*>(pMsg)->stPayload;
                s.iAlarmCode = p.iAlarmCode;
                // What pDetail points to depends on the alarm code, so the casts below need both a
                // pointer that is not null and the matching code.
                s.bDetail = p.pDetail != nullptr;
                if (p.pDetail != nullptr && p.iAlarmCode == SDK_ALARM_PROFILE_ALARM_TRANSMIT) {
                    const auto* d = static_cast<const SdkProfileAlarmTransmitInfo*>(p.pDetail);
                    s.iValue = d->iSubType;
                    // The number may fill its field with no terminating NUL, so the length is
                    // bounded by the field: 40 digits sent arrive as the 32 that fit.
                    s.strText.assign(d->szNumber, strnlen(d->szNumber, sizeof(d->szNumber)));
                    s.aLocation[0] = d->aTime[0];
                }
                if (p.pDetail != nullptr && p.iAlarmCode == SDK_ALARM_VTS_STATE_UPDATE) {
                    const auto* d = static_cast<const SdkVtsStateUpdateInfo*>(p.pDetail);
                    s.iValue = d->iState;
                    s.strText.assign(d->szNumber, strnlen(d->szNumber, sizeof(d->szNumber)));
                    s.aLocation[0] = d->aTime[5];
                }
                break;
            }
            case SDK_MSG_DEVICE_STATUS:
                s.llHandle = static_cast<const SdkDeviceStatusMsg*>(pMsg)->llLoginHandle;
                break;
            default:
                break;
        }
        auto* pSelf = static_cast<Catcher*>(pUser);
        std::lock_guard<std::mutex> lock(pSelf->m_mutex);
        pSelf->m_vecSeen.push_back(s);
        return 0;
    }

    SimSdk& m_sim;
    std::mutex m_mutex;
    std::vector<Seen> m_vecSeen;
};

class SimLiveViewTest : public ::testing::Test {
protected:
    // Logs the simulated device in and attaches it under the library id.
    void Attach(SimSdk::DeviceId id, int64_t llDeviceID) {
        SimDeviceProfile stProfile;
        // A failed ASSERT leaves only this helper, not the calling test, which would carry on with
        // a device that is not attached.
        ASSERT_TRUE(m_sim.GetDevice(id, &stProfile));
        auto* pDevice = static_cast<DeviceSubModule*>(m_sim.GetSubModule(SDK_MODULE_DEVICE));
        ASSERT_GT(pDevice->LoginDevice(stProfile.strAddress.c_str(), stProfile.iPort,
                                       stProfile.strUserName.c_str(), stProfile.strPassword.c_str(), 0, 0),
                  0);
        ASSERT_TRUE(m_sim.WaitAllDelivered());
        int64_t llHandle = 0;
        // Keeps the handle of the last status push. The list is cleared at the end of each Attach,
        // so a second device in the same test does not pick up the first one's handle.
        for (const Seen& seen : m_catcher.All())
            if (seen.iType == SDK_MSG_DEVICE_STATUS) llHandle = seen.llHandle;
        ASSERT_NE(llHandle, 0);
        m_sim.AttachDevice(llDeviceID, 0, llHandle, 1, stProfile.strAddress.c_str(), stProfile.iPort, "", "",
                           0, 0);
        // Drops the log-in messages so that tests can count and index from their own first
        // request.
        m_catcher.Clear();
    }
    ConfigSubModule& Config() {
        return *static_cast<ConfigSubModule*>(m_sim.GetSubModule(SDK_MODULE_CONFIG));
    }

    SimSdk m_sim;
    // Declared after m_sim, so it is built once the SDK exists and unregisters while the SDK is
    // still alive.
    Catcher m_catcher{m_sim};
};

// Pins byte offsets, measured from the start of each message through char pointers. Moving or
// resizing an earlier member fails here, where code that reads at fixed positions would otherwise
// pick up wrong data.
TEST(SimLiveViewLayout, MessagesLieWhereTheReadersLookForThem) {
    SdkAlarmMsg stAlarm;
    const char* pBase = reinterpret_cast<const char*>(&stAlarm);
    EXPECT_EQ(reinterpret_cast<const char*>(&stAlarm.stPayload.iAlarmCode) - pBase, 608);
    EXPECT_EQ(reinterpret_cast<const char*>(&stAlarm.stPayload.pDetail) - pBase, 5888);
    SdkSnapshotDataMsg stData;
    pBase = reinterpret_cast<const char*>(&stData);
    EXPECT_EQ(reinterpret_cast<const char*>(&stData.llDeviceID) - pBase, 24);
    EXPECT_EQ(reinterpret_cast<const char*>(&stData.stPayload.iLength) - pBase, 40);
    // 44 is not a multiple of 8, so an 8-byte pointer kept here is not aligned; the address is
    // written and read through SetSnapshotData and SnapshotDataOf.
    EXPECT_EQ(reinterpret_cast<const char*>(&stData.stPayload.abData) - pBase, 44);
    SdkFisheyeLinkCfgMsg stFisheye;
    pBase = reinterpret_cast<const char*>(&stFisheye);
    EXPECT_EQ(reinterpret_cast<const char*>(&stFisheye.stPayload.stCfg) - pBase, 36);
    const unsigned char abBytes[] = {1, 2, 3};
    SetSnapshotData(stData.stPayload, abBytes);
    // Compares addresses, not contents: the payload refers to the caller's bytes, which must stay
    // alive until they have been read.
    EXPECT_EQ(SnapshotDataOf(stData.stPayload), abBytes);
}

TEST_F(SimLiveViewTest, ASnapshotIsAnsweredWithItsIdAndThePicturesFollowOnTheConfigInterface) {
    const SimSdk::DeviceId id = m_sim.AddDevice(SimProfiles::Ipc("10.7.0.1", 2));
    Attach(id, 42);
    m_sim.UpdateDevice(id, [](SimDeviceProfile& p) {
        p.strSnapshotJpeg = "jpeg";
        p.iSnapshotPictures = 2;
    });
    const int iRequest = Config().GetSnapshot(42, 1);
    ASSERT_GT(iRequest, 0);
    std::vector<Seen> vec = m_catcher.All();
    // One answer plus the two pictures set in the profile.
    ASSERT_EQ(vec.size(), 3u);
    EXPECT_EQ(vec[0].iSubModule, SDK_MODULE_CONFIG);
    EXPECT_EQ(vec[0].iType, SDK_MSG_SNAPSHOT_STARTED);
    EXPECT_EQ(vec[0].iKind, SDK_MSG_RESPONSE);
    EXPECT_EQ(vec[0].iRequestID, iRequest);
    EXPECT_EQ(vec[0].iErrorCode, 0);
    EXPECT_EQ(vec[0].iChannel, 1);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(vec[i].iSubModule, SDK_MODULE_CONFIG);
        EXPECT_EQ(vec[i].iType, SDK_MSG_SNAPSHOT_DATA);
        EXPECT_EQ(vec[i].iKind, SDK_MSG_NOTIFY);
        // The snapshot id is what ties a picture to its request; the pictures are notifications,
        // not responses.
        EXPECT_EQ(vec[i].iSnapshotID, vec[0].iSnapshotID);
        EXPECT_EQ(vec[i].strBytes, "jpeg");
    }
    // Before the answer, when the camera says so; a missing channel is the SDK's error, no picture.
    m_catcher.Clear();
    m_sim.UpdateDevice(id, [](SimDeviceProfile& p) {
        p.iSnapshotPictures = 1;
        p.bSnapshotPictureFirst = true;
    });
    Config().GetSnapshot(42, 0);
    // The camera was made with two channels, 0 and 1, so channel 5 does not exist.
    Config().GetSnapshot(42, 5);
    vec = m_catcher.All();
    ASSERT_EQ(vec.size(), 3u);
    EXPECT_EQ(vec[0].iType, SDK_MSG_SNAPSHOT_DATA);
    EXPECT_EQ(vec[1].iType, SDK_MSG_SNAPSHOT_STARTED);
    // The ids match in this order too, so a reader has to cope with a picture whose id it has not
    // yet been told.
    EXPECT_EQ(vec[0].iSnapshotID, vec[1].iSnapshotID);
    EXPECT_EQ(vec[2].iType, SDK_MSG_SNAPSHOT_STARTED);
    EXPECT_EQ(vec[2].iErrorCode, SimSdk::kErrBadArgument);
}

TEST_F(SimLiveViewTest, ChannelStateShowsInTheNextGetOfThatChannelOnly) {
    const SimSdk::DeviceId id = m_sim.AddDevice(SimProfiles::Ipc("10.7.0.2", 2));
    Attach(id, 43);
    // Sets state directly in the profile for channel 1, without a request; index 2 is the element
    // checked below.
    m_sim.UpdateDevice(id, [](SimDeviceProfile& p) { p.mapCamera[1].aPTZLocation[2] = 9; });
    FisheyeLinkCfgInfo stFisheye;
    std::strcpy(stFisheye.szName, "ring");
    MasterSlaveCfgInfo stMasterSlave;
    stMasterSlave.iMode = 3;
    Config().SetFisheyeLinkCfg(43, 1, stFisheye);
    // The third argument selects the direction: 1 stores the given configuration, 0 with a null
    // pointer below reads it back.
    Config().MasterSlaveCfg(43, 1, 1, &stMasterSlave);
    // Waits for both set requests to finish and drops their answers, so that vec[0] belongs to the
    // first get.
    m_catcher.Clear();
    Config().GetPTZLocationInfo(43, 1);
    Config().GetFisheyeLinkCfg(43, 1);
    Config().GetFisheyeLinkCfg(43, 0);
    Config().MasterSlaveCfg(43, 1, 0, nullptr);
    static_cast<SubModule102*>(m_sim.GetSubModule(SDK_MODULE_102))->MakeIFrame(43, 1, 2);
    const std::vector<Seen> vec = m_catcher.All();
    // The checks go by index and so rely on the five answers arriving in the order of the
    // requests.
    ASSERT_EQ(vec.size(), 5u);
    EXPECT_EQ(vec[0].aLocation[2], 9);
    EXPECT_EQ(vec[1].strText, "ring");
    // Channel 0 was not written, so its name is still empty although channel 1 now has one.
    EXPECT_EQ(vec[2].strText, "");
    EXPECT_EQ(vec[3].iValue, 3);
    EXPECT_EQ(vec[4].iSubModule, SDK_MODULE_102);
    EXPECT_EQ(vec[4].iType, SDK_MSG_IFRAME_MADE);
    for (const Seen& seen : vec) EXPECT_EQ(seen.iErrorCode, 0);
}

TEST_F(SimLiveViewTest, AlarmsComeOnTheAlarmInterfaceWithTheDetailOfTheirCode) {
    const SimSdk::DeviceId idVto = m_sim.AddDevice(SimProfiles::Vto("10.7.0.3"));
    const SimSdk::DeviceId idVts = m_sim.AddDevice(SimProfiles::Vts("10.7.0.4"));
    SimAlarm stAlarm;
    EXPECT_FALSE(m_sim.RaiseAlarm(idVto, stAlarm));  // not attached yet
    Attach(idVto, 50);
    Attach(idVts, 51);
    stAlarm.iValue = 24;
    // Longer than the 32-byte number field, to show that the text is cut and the field left
    // without a NUL.
    stAlarm.strNumber = std::string(40, '7');
    ASSERT_TRUE(m_sim.RaiseAlarm(idVto, stAlarm));
    stAlarm.iValue = 2;
    stAlarm.strNumber = "0101";
    // The same alarm object goes to both devices with no code set; the kind of device decides
    // which code and detail are sent.
    ASSERT_TRUE(m_sim.RaiseAlarm(idVts, stAlarm));
    SimAlarm stBare;
    stBare.bDetail = false;
    ASSERT_TRUE(m_sim.RaiseAlarm(idVto, stBare));
    SimAlarm stOther;
    // PushAlarm takes the library id and needs a code from the caller, whereas RaiseAlarm works
    // from the simulated device.
    EXPECT_FALSE(m_sim.PushAlarm(50, stOther));  // no code of its own
    stOther.iAlarmCode = 99;
    ASSERT_TRUE(m_sim.PushAlarm(50, stOther));
    const std::vector<Seen> vec = m_catcher.All();
    // Two alarms with detail, one bare and one with code 99; the two refused calls left nothing
    // behind.
    ASSERT_EQ(vec.size(), 4u);
    for (const Seen& seen : vec) {
        EXPECT_EQ(seen.iSubModule, SDK_MODULE_ALARM);
        EXPECT_EQ(seen.iType, SDK_MSG_ALARM);
        EXPECT_EQ(seen.iKind, SDK_MSG_NOTIFY);
    }
    EXPECT_EQ(vec[0].iAlarmCode, SDK_ALARM_PROFILE_ALARM_TRANSMIT);
    EXPECT_EQ(vec[0].iValue, 24);
    EXPECT_EQ(vec[0].strText, std::string(32, '7'));  // the field is full, no NUL
    EXPECT_EQ(vec[0].aLocation[0], 2024);
    EXPECT_EQ(vec[1].iAlarmCode, SDK_ALARM_VTS_STATE_UPDATE);
    EXPECT_EQ(vec[1].iValue, 2);
    EXPECT_EQ(vec[1].strText, "0101");
    EXPECT_EQ(vec[1].aLocation[0], 59);
    EXPECT_EQ(vec[2].iAlarmCode, SDK_ALARM_PROFILE_ALARM_TRANSMIT);
    EXPECT_FALSE(vec[2].bDetail);
    EXPECT_EQ(vec[3].iAlarmCode, 99);
    // A code outside the two handled kinds still arrives, with a null detail pointer, so readers
    // must check it before the cast.
    EXPECT_FALSE(vec[3].bDetail);
}

}  // namespace
