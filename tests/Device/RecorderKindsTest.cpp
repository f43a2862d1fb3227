/*
 * Runs the camera, DVR and NVR classes against a simulated SDK and checks which queries they send,
 * in which order, and what they keep when an answer is shorter, out of range or missing. A device
 * is usually prepared from a profile and refreshed, then the profile is changed or an operation
 * made to fail, and the getters are read again. Steps inside a test build on each other, because
 * the device carries its state along. A failed query for its own record ends a camera's refresh,
 * while a recorder's refresh survives a failed channel query.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceTestSupport.h"

using namespace KelvoLogic;
using devicetest::DeviceQueries;
using devicetest::Indexes;
using devicetest::Owned;
using Ops = std::vector<std::string>;

namespace {

class RecorderKindsTest : public devicetest::SimDeviceTest {
protected:
    // DVR and NVR answer the recorder operations alike; every case runs on both.
    template <class Recorder>
    void CheckRecorder(Recorder& recorder);
};

TEST_F(RecorderKindsTest, NewCameraAndRecordersAnswerZero) {
    DeviceIPC camera(&m_sim);
    EXPECT_EQ(camera.GetIpcValue(), 0);
    EXPECT_EQ(camera.GetIpcValue2(), 0);
    for (bool b : {camera.GetIpcFlag1(), camera.GetIpcFlag2(), camera.GetIpcFlag3(), camera.GetIpcFlag4(),
                   camera.GetIpcFlag5()}) {
        EXPECT_FALSE(b);
    }
    DeviceDVR dvr(&m_sim);
    DeviceNVR nvr(&m_sim);
    EXPECT_EQ(dvr.GetChannelInfoCount(), 0);
    EXPECT_EQ(nvr.GetChannelInfoCount(), 0);
    // The channel information has 36 entries, indexes 0 to 35, and each must start at zero on both
    // recorders.
    for (int32_t i = 0; i < 36; ++i) {
        EXPECT_EQ(dvr.GetChannelInfoValue(i), 0);
        EXPECT_EQ(nvr.GetChannelInfoValue(i), 0);
    }
    EXPECT_TRUE(nvr.GetIntPairs().empty());
}

TEST_F(RecorderKindsTest, CameraRefreshReadsItsRecord) {
    auto pCamera = Prepare<DeviceIPC>(Tarsdk::SimProfiles::Ipc("10.0.1.1", 2));
    ASSERT_EQ(pCamera->Refresh(), 0);
    // The comparison is exact: a query that is added, dropped or moved fails here. The camera's
    // own record comes second, before the channels.
    EXPECT_EQ(DeviceQueries(m_sim),
              (Ops{"GetDeviceInfo", "GetIpcInfo", "GetVideoInputs", "GetAlarmOutputs", "FinishRefresh"}));
    EXPECT_EQ(pCamera->GetIpcValue(), 7);
    EXPECT_TRUE(pCamera->GetIpcFlag1());
    EXPECT_FALSE(pCamera->GetIpcFlag2());
    EXPECT_TRUE(pCamera->GetIpcFlag3());
    EXPECT_FALSE(pCamera->GetIpcFlag4());
    EXPECT_TRUE(pCamera->GetIpcFlag5());
    EXPECT_EQ(pCamera->GetIpcValue2(), 42);
    EXPECT_EQ(Indexes(*pCamera, CHANNEL_TYPE_VIDEO_IN), (std::vector<int32_t>{0, 1}));

    Owned<IDevice> pClone(pCamera->Clone());
    auto* pCameraClone = dynamic_cast<IDeviceIPC*>(pClone.get());
    ASSERT_NE(pCameraClone, nullptr);
    EXPECT_EQ(pCameraClone->GetIpcValue2(), 42);
    EXPECT_TRUE(pCameraClone->GetIpcFlag5());
}

TEST_F(RecorderKindsTest, CameraWhoseRecordFailsFailsItsRefresh) {
    auto pCamera = Prepare<DeviceIPC>(Tarsdk::SimProfiles::Ipc("10.0.1.2"));
    Fail("GetIpcInfo");
    EXPECT_EQ(pCamera->Refresh(), -1);
    // The refresh stops at the failed query: no inputs or outputs are asked for and FinishRefresh
    // is not reached.
    EXPECT_EQ(DeviceQueries(m_sim), (Ops{"GetDeviceInfo", "GetIpcInfo"}));
    EXPECT_FALSE(pCamera->IsInfoLoaded());
    EXPECT_EQ(pCamera->GetIpcValue(), 0);
    EXPECT_STREQ(pCamera->GetInfo1(), "IPC");
}

template <class Recorder>
void RecorderKindsTest::CheckRecorder(Recorder& recorder) {
    ASSERT_EQ(recorder.Refresh(), 0);
    EXPECT_EQ(DeviceQueries(m_sim),
              (Ops{"GetDeviceInfo", "GetChannelInfo", "GetVideoInputs", "GetAlarmOutputs", "FinishRefresh"}));
    EXPECT_EQ(recorder.GetChannelInfoCount(), 10);
    EXPECT_EQ(recorder.GetChannelInfoValue(9), 109);

    // A later, shorter answer keeps the entries from its count on.
    Change([](Tarsdk::SimDeviceProfile& stDevice) {
        stDevice.stChannelInfo.bFlag = false;
        stDevice.stChannelInfo.iCount = 4;
        for (int32_t& iValue : stDevice.stChannelInfo.iValue) iValue = -1;
    });
    // The result is the answer's flag, so false here is not a failure: the next lines show that
    // the count and values were taken.
    EXPECT_FALSE(recorder.QueryChannelInfo());
    EXPECT_EQ(recorder.GetChannelInfoCount(), 4);
    EXPECT_EQ(recorder.GetChannelInfoValue(3), -1);
    // Only indexes 0 to 3 were overwritten with -1; index 4 still holds 104 from the refresh.
    EXPECT_EQ(recorder.GetChannelInfoValue(4), 104);
    EXPECT_EQ(recorder.GetChannelInfoValue(9), 109);

    // A count past the 36 entries is kept as reported; only the 36 are copied, others read 0.
    Change([](Tarsdk::SimDeviceProfile& stDevice) {
        stDevice.stChannelInfo.bFlag = true;
        stDevice.stChannelInfo.iCount = 50;
        for (int32_t i = 0; i < 36; ++i) stDevice.stChannelInfo.iValue[i] = 500 + i;
    });
    EXPECT_TRUE(recorder.QueryChannelInfo());
    EXPECT_EQ(recorder.GetChannelInfoCount(), 50);
    EXPECT_EQ(recorder.GetChannelInfoValue(35), 535);
    // The reported count of 50 does not widen the valid range: 36 and 49 lie below it but have no
    // entry, and negative indexes read 0 as well.
    for (int32_t iIndex : {36, 49, -1, INT32_MIN, INT32_MAX})
        EXPECT_EQ(recorder.GetChannelInfoValue(iIndex), 0);
    Change([](Tarsdk::SimDeviceProfile& stDevice) {
        stDevice.stChannelInfo.iCount = -3;
        stDevice.stChannelInfo.iValue[0] = 0;
    });
    EXPECT_TRUE(recorder.QueryChannelInfo());
    EXPECT_EQ(recorder.GetChannelInfoCount(), -3);
    // With a count of -3 no entry is copied: the profile now has 0 at index 0, but the 500 from
    // the previous answer stays.
    EXPECT_EQ(recorder.GetChannelInfoValue(0), 500);

    // A failing channel query neither fails the refresh nor changes what is kept.
    Fail("GetChannelInfo");
    // The profile's flag is still true, so false can only come from the failed call.
    EXPECT_FALSE(recorder.QueryChannelInfo());
    EXPECT_EQ(recorder.Refresh(), 0);
    EXPECT_EQ(recorder.GetChannelInfoCount(), -3);

    // Values by key; a failing query gives 0 and keeps nothing.
    EXPECT_EQ(recorder.QueryValue(1), 25);
    EXPECT_EQ(recorder.QueryValue(2), 1);
    EXPECT_EQ(recorder.QueryValue(77), 0);
}

TEST_F(RecorderKindsTest, DvrRecorderOperations) {
    auto pDvr = Prepare<DeviceDVR>(Tarsdk::SimProfiles::Dvr("10.0.1.3", 10));
    CheckRecorder(*pDvr);
}

TEST_F(RecorderKindsTest, NvrRecorderOperations) {
    auto pNvr = Prepare<DeviceNVR>(Tarsdk::SimProfiles::Nvr("10.0.1.4", 10));
    CheckRecorder(*pNvr);
}

TEST_F(RecorderKindsTest, NvrPairsAreLoadedOnlyOnDemandAndReplacedWhole) {
    auto pNvr = Prepare<DeviceNVR>(Tarsdk::SimProfiles::Nvr("10.0.1.5", 2));
    ASSERT_EQ(pNvr->Refresh(), 0);
    for (const std::string& strOp : DeviceQueries(m_sim)) EXPECT_NE(strOp, "GetIntPairs");
    EXPECT_TRUE(pNvr->GetIntPairs().empty());

    ASSERT_EQ(pNvr->LoadIntPairs(), 0);
    EXPECT_EQ(pNvr->GetIntPairs(), (std::map<int32_t, int32_t>{{1, 10}, {2, 20}, {3, 30}}));
    Change([](Tarsdk::SimDeviceProfile& stDevice) { stDevice.mapIntPairs = {{9, 90}}; });
    ASSERT_EQ(pNvr->LoadIntPairs(), 0);
    std::map<int32_t, int32_t> mapPairs = pNvr->GetIntPairs();
    // Pairs 1 to 3 are gone, so a load replaces the map and does not merge into it.
    EXPECT_EQ(mapPairs, (std::map<int32_t, int32_t>{{9, 90}}));
    mapPairs[5] = 5;
    EXPECT_EQ(pNvr->GetIntPairs().size(), 1u);

    // The clone holds its own pairs and channel information.
    Owned<IDevice> pClone(pNvr->Clone());
    auto* pNvrClone = dynamic_cast<IDeviceNVR*>(pClone.get());
    ASSERT_NE(pNvrClone, nullptr);
    Fail("GetIntPairs");
    EXPECT_EQ(pNvr->LoadIntPairs(), -1);
    // A failed load empties the pairs, unlike a failed channel query, which leaves the earlier
    // answer in place. The clone was made before, so it still has {9, 90}.
    EXPECT_TRUE(pNvr->GetIntPairs().empty());
    EXPECT_EQ(pNvrClone->GetIntPairs(), (std::map<int32_t, int32_t>{{9, 90}}));
    EXPECT_EQ(pNvrClone->GetChannelInfoCount(), 2);
    // The original is destroyed first, so the read below shows that the clone does not depend on
    // it.
    pNvr.reset();
    EXPECT_EQ(pNvrClone->GetChannelInfoValue(1), 101);
}

TEST_F(RecorderKindsTest, WithoutSdkTheQueriesFailAsIfTheSdkHadFailed) {
    DeviceNVR nvr(nullptr);
    EXPECT_FALSE(nvr.QueryChannelInfo());
    EXPECT_EQ(nvr.QueryValue(1), 0);
    EXPECT_EQ(nvr.LoadIntPairs(), -1);
    // A recorder tolerates a missing channel answer and returns 0, while the camera below needs
    // its record and returns -1, matching how their refreshes treat the failure.
    EXPECT_EQ(nvr.QueryKindInfo(), 0);
    DeviceIPC camera(nullptr);
    EXPECT_EQ(camera.QueryKindInfo(), -1);
}

}  // namespace
