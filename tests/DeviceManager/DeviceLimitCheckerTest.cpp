// The device limits: the cases of each family in one table, checked against an owner holding real device
// objects (recorders with flagged inputs refreshed from the simulated SDK), and the limit notification.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "DeviceLimitChecker.h"
#include "DeviceManagerEvents.h"

namespace {

using namespace KelvoLogic;
using devicetest::Owned;
namespace Profiles = Tarsdk::SimProfiles;

// Device management's side as the checker sees it: live objects by id, handed out as clones.
class DeviceTable : public IDeviceLimitOwner {
public:
    // Appends without clearing the caller's vector; 0 reports success.
    int GetAllDeviceIds(std::vector<int64_t>& vecIds) override {
        for (const auto& entry : m_mapDevice) vecIds.push_back(entry.first);
        return 0;
    }
    // The caller receives a new clone that it has to release, never the stored object; an unknown
    // id gives nullptr.
    IDevice* GetDevice(int64_t i64DeviceID) override {
        auto it = m_mapDevice.find(i64DeviceID);
        return it != m_mapDevice.end() ? it->second->Clone() : nullptr;
    }
    // Keeps its own clone, so the argument may be a temporary and later changes to it do not show
    // here. Adding an id again replaces the earlier device.
    void Add(int64_t i64DeviceID, const IDevice& device) { m_mapDevice[i64DeviceID].reset(device.Clone()); }

private:
    std::map<int64_t, Owned<IDevice>> m_mapDevice;
};

// Several devices of one type: each with that many video inputs (for a BSC: doors), online or not.
struct Devices {
    int32_t iType;
    int iHowMany;
    int32_t iChannels;
    bool bOnline;
};

class DeviceLimitCheckerTest : public devicetest::SimDeviceTest {
protected:
    // A plain object of the type with its counted channels set through the counts.
    static Owned<IDevice> Make(int32_t iType, int32_t iChannels, bool bOnline) {
        // Stays null for a type that AllKinds does not list, and the calls below need an object,
        // so a type used in the tables must have an entry there.
        Owned<IDevice> pDevice;
        for (const auto& kind : devicetest::AllKinds()) {
            if (kind.iType == iType) pDevice.reset(kind.fnMake(nullptr));
        }
        pDevice->SetName(("type " + std::to_string(iType)).c_str());
        // Access controllers are counted by doors and the other types by video inputs, so the
        // number must go to the matching channel type.
        pDevice->SetChannelCount(iType == DEVICE_TYPE_BSC ? CHANNEL_TYPE_DOOR : CHANNEL_TYPE_VIDEO_IN,
                                 iChannels);
        pDevice->SetOnline(bOnline);
        return pDevice;
    }
    // A refreshed NVR of 16 video inputs of which only the first four have flag A set.
    Owned<IDevice> FlaggedNvr(const std::string& strAddress) {
        Tarsdk::SimDeviceProfile stProfile = Profiles::Nvr(strAddress, 16);
        for (auto& stInput : stProfile.vecVideoInputs) stInput.bFlagA = stInput.iIndex < 4;
        Owned<IDevice> pNvr = Prepare<DeviceNVR>(stProfile);
        // EXPECT is used because a fatal ASSERT needs a function returning void.
        EXPECT_EQ(pNvr->Refresh(), 0);
        return pNvr;
    }
};

// A result of 1 comes with the device limit and 2 with the channel limit. A result of 0 carries
// the channel limit where the family has one and otherwise the device limit, so an accepted camera
// reports 256 but an accepted door station 64. With -1 the type takes no part.
TEST_F(DeviceLimitCheckerTest, TheLimitCasesOfEachFamily) {
    // Others, then the device under test, then the expected result and limit (-9: left as it was).
    struct Row {
        const char* pszName;
        std::vector<Devices> vecOthers;
        int32_t iType;
        int32_t iChannels;
        int32_t iResult;
        int32_t iLimit;
    };
    // A value no limit uses, so an untouched output can be told from one that was written.
    const int32_t kUnchanged = -9;
    // The rows sit on both sides of the borders. For the device count, 16 + 16 + 16 + 8 + 8 = 64
    // others refuse the next one, while 63 leave room. For the channels, 62 * 4 + 2 = 250 plus 8
    // is 258 and too many, while 250 plus 6 is 256 and still allowed.
    const std::vector<Row> rows = {
        {"64 other cameras and recorders: the 65th is refused",
         {{DEVICE_TYPE_IPC, 16, 1, true},
          {DEVICE_TYPE_DVR, 16, 1, true},
          {DEVICE_TYPE_NVS, 16, 1, true},
          {DEVICE_TYPE_NVR, 8, 0, true},
          {DEVICE_TYPE_EVS, 8, 0, true}},
         DEVICE_TYPE_IPC,
         1,
         1,
         64},
        {"63 others are still room for one more",
         {{DEVICE_TYPE_IPC, 63, 1, true}},
         DEVICE_TYPE_NVS,
         1,
         0,
         256},
        {"offline devices of the family do not count",
         {{DEVICE_TYPE_IPC, 63, 1, true}, {DEVICE_TYPE_DVR, 5, 1, false}},
         DEVICE_TYPE_IPC,
         1,
         0,
         256},
        {"250 channels of 63 others and a DVR with 8 inputs exceed 256",
         {{DEVICE_TYPE_IPC, 62, 4, true}, {DEVICE_TYPE_DVR, 1, 2, true}},
         DEVICE_TYPE_DVR,
         8,
         2,
         256},
        {"250 channels of 63 others and a DVR with 6 inputs make exactly 256",
         {{DEVICE_TYPE_IPC, 62, 4, true}, {DEVICE_TYPE_DVR, 1, 2, true}},
         DEVICE_TYPE_DVR,
         6,
         0,
         256},
        {"other families hold no place in the cameras' limits",
         {{DEVICE_TYPE_VTO, 64, 0, true},
          {DEVICE_TYPE_VTS, 8, 0, true},
          {DEVICE_TYPE_BSC, 64, 4, true},
          {DEVICE_TYPE_NVD, 70, 0, true}},
         DEVICE_TYPE_IPC,
         256,
         0,
         256},
        {"eight other VTS: the ninth is refused", {{DEVICE_TYPE_VTS, 8, 0, true}}, DEVICE_TYPE_VTS, 0, 1, 8},
        {"seven other VTS leave room for an eighth",
         {{DEVICE_TYPE_VTS, 7, 0, true}},
         DEVICE_TYPE_VTS,
         0,
         0,
         8},
        {"64 other door stations: the next is refused",
         {{DEVICE_TYPE_VTO, 64, 0, true}},
         DEVICE_TYPE_VTO,
         0,
         1,
         64},
        {"door stations have no channel limit", {{DEVICE_TYPE_VTO, 63, 0, true}}, DEVICE_TYPE_VTO, 0, 0, 64},
        {"64 other access controllers: the next is refused",
         {{DEVICE_TYPE_BSC, 64, 1, true}},
         DEVICE_TYPE_BSC,
         1,
         1,
         64},
        {"4 doors among access controllers holding 254 exceed 256",
         {{DEVICE_TYPE_BSC, 62, 4, true}, {DEVICE_TYPE_BSC, 1, 6, true}},
         DEVICE_TYPE_BSC,
         4,
         2,
         256},
        {"2 doors among access controllers holding 254 make exactly 256",
         {{DEVICE_TYPE_BSC, 62, 4, true}, {DEVICE_TYPE_BSC, 1, 6, true}},
         DEVICE_TYPE_BSC,
         2,
         0,
         256},
        {"a decoder never takes part", {{DEVICE_TYPE_NVD, 70, 0, true}}, DEVICE_TYPE_NVD, 0, -1, kUnchanged},
        {"type 0 never takes part",
         {{DEVICE_TYPE_UNKNOWN, 70, 0, true}},
         DEVICE_TYPE_UNKNOWN,
         0,
         -1,
         kUnchanged},
        {"nor do ATM, Matrix, Dscon and PCNVR", {}, DEVICE_TYPE_ATM, 0, -1, kUnchanged},
        {"", {}, DEVICE_TYPE_MATRIX, 0, -1, kUnchanged},
        {"", {}, DEVICE_TYPE_DSCON, 0, -1, kUnchanged},
        {"", {}, DEVICE_TYPE_PCNVR, 4, -1, kUnchanged},
    };
    // Must stay above the ids given to the others, which start at 1 and reach 64 + 8 + 64 + 70 =
    // 206 in the longest row. A shared id would replace one of them.
    constexpr int64_t kSubjectID = 500;
    for (const Row& row : rows) {
        DeviceTable table;
        int64_t i64NextID = 1;
        for (const Devices& others : row.vecOthers) {
            for (int i = 0; i < others.iHowMany; ++i) {
                table.Add(i64NextID++, *Make(others.iType, others.iChannels, others.bOnline));
            }
        }
        Owned<IDevice> pSubject = Make(row.iType, row.iChannels, true);
        // The device under test is in the map already when its update is checked: it never counts itself.
        table.Add(kSubjectID, *pSubject);
        // With 63 others the table holds 64 devices including the one under test, so counting it
        // too would turn those accepted rows into refusals.
        DeviceLimitChecker checker(&table);
        int32_t iLimit = kUnchanged;
        EXPECT_EQ(checker.Check(kSubjectID, pSubject.get(), iLimit), row.iResult) << row.pszName << row.iType;
        EXPECT_EQ(iLimit, row.iLimit) << row.pszName << row.iType;
    }
}

TEST_F(DeviceLimitCheckerTest, AnNvrCountsOnlyItsInputsWithFlagA) {
    Owned<IDevice> pNvr = FlaggedNvr("10.0.7.1");
    ASSERT_EQ(pNvr->GetChannelCount(CHANNEL_TYPE_VIDEO_IN), 16);
    struct Row {
        const char* pszName;
        int32_t iOthersChannels;  // over 63 IPCs
        bool bNvrUnderTest;
        int32_t iResult;
    };
    // The NVR counts as 4: 252 + 4 = 256 fits and 253 + 4 = 257 does not. Among the others it adds
    // the same 4, so 248 + 4 + 4 = 256 fits and 249 + 4 + 4 = 257 does not. With all 16 inputs
    // counted, 252 + 16 = 268 would already be refused.
    const Row rows[] = {
        {"252 channels and the NVR under test: 256", 252, true, 0},
        {"253 channels and the NVR under test: 257", 253, true, 2},
        {"the NVR among the others, 248 channels and a DVR with 4 inputs: 256", 248, false, 0},
        {"the NVR among the others, 249 channels and a DVR with 4 inputs: 257", 249, false, 2},
    };
    for (const Row& row : rows) {
        DeviceTable table;
        // Either 63 cameras, or 62 and the NVR: there are 63 others in both cases, one below the
        // device limit, so only the channels decide.
        const int iIpcs = row.bNvrUnderTest ? 63 : 62;
        for (int i = 0; i < iIpcs; ++i) {
            // Spreads the channels without loss: 253 over 63 cameras is 4 each with 1 left over,
            // so the first camera gets 5.
            const int32_t iShare = row.iOthersChannels / iIpcs + (i < row.iOthersChannels % iIpcs ? 1 : 0);
            table.Add(i + 1, *Make(DEVICE_TYPE_IPC, iShare, true));
        }
        Owned<IDevice> pDvr = Make(DEVICE_TYPE_DVR, 4, true);
        if (!row.bNvrUnderTest) table.Add(100, *pNvr);
        const IDevice* pSubject = row.bNvrUnderTest ? pNvr.get() : pDvr.get();
        table.Add(500, *pSubject);
        DeviceLimitChecker checker(&table);
        int32_t iLimit = 0;
        EXPECT_EQ(checker.Check(500, pSubject, iLimit), row.iResult) << row.pszName;
        EXPECT_EQ(iLimit, 256) << row.pszName;
    }
}

TEST_F(DeviceLimitCheckerTest, WithoutADeviceOrAnOwnerNothingIsCounted) {
    DeviceLimitChecker orphan(nullptr);
    int32_t iLimit = 7;
    // Without a device there is no type to look up, and the limit keeps the caller's value.
    EXPECT_EQ(orphan.Check(1, nullptr, iLimit), DeviceLimitChecker::kNoCheck);
    EXPECT_EQ(iLimit, 7);
    // A missing owner counts as having no other devices: the VTS is accepted and its family's
    // limit of 8 is reported.
    EXPECT_EQ(orphan.Check(1, Make(DEVICE_TYPE_VTS, 0, true).get(), iLimit), 0);
    EXPECT_EQ(iLimit, 8);
}

TEST_F(DeviceLimitCheckerTest, FamiliesAreTheRowsOfTheTable) {
    EXPECT_TRUE(DeviceLimitChecker::IsSameFamily(DEVICE_TYPE_IPC, DEVICE_TYPE_NVS));
    EXPECT_TRUE(DeviceLimitChecker::IsSameFamily(DEVICE_TYPE_EVS, DEVICE_TYPE_DVR));
    EXPECT_TRUE(DeviceLimitChecker::IsSameFamily(DEVICE_TYPE_BSC, DEVICE_TYPE_BSC));
    EXPECT_FALSE(DeviceLimitChecker::IsSameFamily(DEVICE_TYPE_VTO, DEVICE_TYPE_VTS));
    EXPECT_FALSE(DeviceLimitChecker::IsSameFamily(DEVICE_TYPE_NVR, DEVICE_TYPE_NVD));
    // These types are in no family, so they do not even match themselves.
    for (int32_t iType : {0, 5, 7, 8, 9, 13, 14})
        EXPECT_FALSE(DeviceLimitChecker::IsSameFamily(iType, iType));
    EXPECT_EQ(DeviceLimitChecker::IsCountReached(63, 64), 0);
    // The first number is the others already there, so reaching 64 leaves no place for one more.
    // The results match the codes Check returns.
    EXPECT_EQ(DeviceLimitChecker::IsCountReached(64, 64), 1);
    // The channel sum may equal the limit: 250 + 6 = 256 passes, 250 + 7 = 257 gives 2.
    EXPECT_EQ(DeviceLimitChecker::IsChannelLimitExceeded(250, 6, 256), 0);
    EXPECT_EQ(DeviceLimitChecker::IsChannelLimitExceeded(250, 7, 256), 2);
}

TEST_F(DeviceLimitCheckerTest, TheLimitNotificationCarriesKindNameAndLimit) {
    // The second argument is a result of Check: 1 becomes a device limit, 2 a channel limit.
    ozl::DRef<KelvoLogicMsg> msg = DeviceLimitChecker::NewLimitMsg(42, 1, "gate", 64);
    ASSERT_TRUE(msg);
    auto* pEvent = msg->EventAs<DeviceManagerNotifyDeviceLimitEvent>();
    EXPECT_EQ(pEvent->m_iCode, 1039);
    EXPECT_EQ(pEvent->m_i64DeviceID, 42);
    EXPECT_TRUE(pEvent->m_bDeviceLimit);
    EXPECT_EQ(pEvent->m_strName, "gate");
    EXPECT_EQ(pEvent->m_iLimit, 64);

    msg = DeviceLimitChecker::NewLimitMsg(43, 2, nullptr, 256);
    ASSERT_TRUE(msg);
    // The event must be fetched again, since the earlier pointer belongs to the message that was
    // just replaced.
    pEvent = msg->EventAs<DeviceManagerNotifyDeviceLimitEvent>();
    EXPECT_FALSE(pEvent->m_bDeviceLimit);
    EXPECT_EQ(pEvent->m_strName, "");
    EXPECT_EQ(pEvent->m_iLimit, 256);

    // Results 0 and -1 report no exceeded limit, so there is nothing to announce and the reference
    // comes back empty.
    EXPECT_FALSE(DeviceLimitChecker::NewLimitMsg(44, 0, "x", 256));
    EXPECT_FALSE(DeviceLimitChecker::NewLimitMsg(44, -1, "x", 64));
}

}  // namespace
