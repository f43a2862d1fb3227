/*
 * Tests the simulated SDK's door station: unlocking, card records, log queries and announcements.
 * Requests go through the config sub-interface; the tests then wait for delivery and compare the
 * recorded answers and the device profile with what is expected. The fixture logs in and attaches
 * a station and a controller before each test, and empties the recorder after each attach so that
 * log-in traffic is not counted. Within a test messages pile up, so answers are picked by request
 * id and pushes by type.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "SdkRecorder.h"
#include "tarsdk/SimProfiles.h"
#include "tarsdk/SimSdk.h"

using namespace Tarsdk;
using tarsdktest::Received;
using tarsdktest::SdkRecorder;

namespace {

constexpr int64_t kStation = 701;
constexpr int64_t kController = 702;

// A door station and a door controller, logged in and attached under library ids.
class SimDoorStationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The recorder has to listen before the first Attach, which takes the log-in handle from a
        // recorded status push.
        m_recorder.RegisterOn(m_sim, {SDK_MODULE_DEVICE, SDK_MODULE_CONFIG});
        m_idStation = Attach(SimProfiles::Vto("10.7.0.1"), kStation);
        Attach(SimProfiles::Bsc("10.7.0.2", 2), kController);
    }
    // m_recorder is declared after m_sim and so destroyed first; without this the SDK would still
    // hold a pointer to it.
    void TearDown() override { m_recorder.UnregisterFrom(m_sim, {SDK_MODULE_DEVICE, SDK_MODULE_CONFIG}); }

    SimSdk::DeviceId Attach(const SimDeviceProfile& stProfile, int64_t llDeviceID) {
        const SimSdk::DeviceId id = m_sim.AddDevice(stProfile);
        auto& device = *static_cast<DeviceSubModule*>(m_sim.GetSubModule(SDK_MODULE_DEVICE));
        EXPECT_GT(device.LoginDevice(stProfile.strAddress.c_str(), stProfile.iPort,
                                     stProfile.strUserName.c_str(), stProfile.strPassword.c_str(), 0, 0),
                  0);
        EXPECT_TRUE(m_sim.WaitAllDelivered());
        const std::vector<Received> vecStatus = m_recorder.OfType(SDK_MSG_DEVICE_STATUS);
        // An ASSERT cannot be used in a function that returns a value, so the empty case is
        // reported here and left by hand on the next line; back() on an empty vector would be
        // undefined.
        EXPECT_FALSE(vecStatus.empty());
        if (vecStatus.empty()) return id;
        // The recorder was cleared after the previous attach, so the newest status push is the one
        // from this log-in.
        m_sim.AttachDevice(llDeviceID, 10, vecStatus.back().As<SdkDeviceStatusMsg>().llLoginHandle, 0,
                           stProfile.strAddress.c_str(), stProfile.iPort, stProfile.strUserName.c_str(),
                           stProfile.strPassword.c_str(), 0, 0);
        m_recorder.Clear();
        return id;
    }
    ConfigSubModule& Config() {
        return *static_cast<ConfigSubModule*>(m_sim.GetSubModule(SDK_MODULE_CONFIG));
    }
    // Every answer to the request, after everything was delivered.
    std::vector<Received> Answers(int iRequestID) {
        EXPECT_TRUE(m_sim.WaitAllDelivered());
        return m_recorder.AnswersTo(iRequestID);
    }
    // Expects exactly one answer and returns its error code. With no answer the size check fails
    // and -1 comes back, so the caller's comparison can still run.
    int32_t Error(int iRequestID) {
        const std::vector<Received> vec = Answers(iRequestID);
        EXPECT_EQ(vec.size(), 1u);
        return vec.empty() ? -1 : vec[0].pMsg->iErrorCode;
    }
    // Returns a copy of the device's present state; changing it does not change the device, which
    // takes UpdateDevice.
    SimDeviceProfile Profile() {
        SimDeviceProfile st;
        EXPECT_TRUE(m_sim.GetDevice(m_idStation, &st));
        return st;
    }

    SimSdk m_sim;
    SdkRecorder m_recorder;
    SimSdk::DeviceId m_idStation = 0;
};

TEST_F(SimDoorStationTest, UnlocksOnChannelMinusOneOnly) {
    EXPECT_EQ(Error(Config().ControlDoor(kStation, -1, 1)), 0);
    EXPECT_EQ(Error(Config().ControlDoor(kStation, -1, 1)), 0);
    // Both unlocks are counted, although they were identical requests. Error waited for delivery,
    // so the count is already final here.
    EXPECT_EQ(Profile().iUnlockCount, 2);
    EXPECT_EQ(Error(Config().ControlDoor(kStation, 0, 1)), SimSdk::kErrBadArgument);
    EXPECT_EQ(Error(Config().ControlDoor(kController, -1, 1)), SimSdk::kErrBadArgument);
    // 999 was never attached, which is a different error from a known device refusing the channel.
    EXPECT_EQ(Error(Config().ControlDoor(999, -1, 1)), SimSdk::kErrUnknownTarget);
}

TEST_F(SimDoorStationTest, KeepsCardsByRecordNumber) {
    // Sets the number the next card will get, so the two adds below must return 17 and then 18,
    // even though they carry the same card.
    ASSERT_TRUE(m_sim.UpdateDevice(m_idStation, [](SimDeviceProfile& st) { st.iNextCardRecord = 17; }));
    SdkCardInfo stCard;
    stCard.CardNumber = "C-9";
    stCard.Room = "101";
    std::vector<Received> vec = Answers(Config().AddCard(kStation, &stCard));
    ASSERT_EQ(vec.size(), 1u);
    EXPECT_EQ(vec[0].pMsg->iType, SDK_MSG_CARD_ADDED);
    EXPECT_EQ(vec[0].As<SdkCardAddedMsg>().stPayload.iRecordNo, 17);
    vec = Answers(Config().AddCard(kStation, &stCard));
    ASSERT_EQ(vec.size(), 1u);
    EXPECT_EQ(vec[0].As<SdkCardAddedMsg>().stPayload.iRecordNo, 18);
    // A change finds its card by RecordNo, so the number the station gave has to be filled in
    // first.
    stCard.RecordNo = 17;
    stCard.Room = "102";
    EXPECT_EQ(Error(Config().ModifyCard(kStation, &stCard)), 0);
    EXPECT_EQ(Profile().mapVtoCards[17].Room, "102");
    EXPECT_EQ(Error(Config().DelCard(kStation, 18)), 0);
    SdkCardInfo stUnknown = stCard;
    stUnknown.RecordNo = 5;
    // The requests are sent while the table is being built, in row order, and their answers are
    // checked afterwards. Record 18 was deleted just above, so deleting it again is an unknown
    // number.
    const struct {
        const char* pszName;
        int iRequestID;
        int32_t iError;
    } rows[] = {
        {"delete an unknown number", Config().DelCard(kStation, 18), SimSdk::kErrBadArgument},
        {"modify an unknown number", Config().ModifyCard(kStation, &stUnknown), SimSdk::kErrBadArgument},
        {"add without a card", Config().AddCard(kStation, nullptr), SimSdk::kErrBadArgument},
        {"add on a door controller", Config().AddCard(kController, &stCard), SimSdk::kErrNotSupported},
    };
    for (const auto& row : rows) EXPECT_EQ(Error(row.iRequestID), row.iError) << row.pszName;
    // Of the two added cards only 17 is left, so the refused requests neither added nor removed
    // one.
    EXPECT_EQ(Profile().mapVtoCards.size(), 1u);
}

TEST_F(SimDoorStationTest, QueriesPushBatchesOnlyWhileTheyRun) {
    // With batches of two and a query from 0 to 10, the rows at 1 and 2 form the first batch and
    // the row at 3 the second; the row at 50 lies outside the range.
    ASSERT_TRUE(m_sim.UpdateDevice(m_idStation, [](SimDeviceProfile& st) {
        st.iQueryBatch = 2;
        for (int64_t t : {1, 2, 3, 50}) {
            SdkTalkLogRecord r;
            std::strcpy(r.szRoom, "101");
            r.llTime = t;
            st.vecTalkLogs.push_back(r);
        }
    }));
    EXPECT_EQ(Error(Config().StartQueryTalkLog(kStation, 0, 10)), 0);
    std::vector<Received> vec = m_recorder.OfType(SDK_MSG_TALK_LOG_ROWS);
    ASSERT_EQ(vec.size(), 2u);
    EXPECT_EQ(vec[0].As<SdkTalkLogRowsMsg>().stPayload.vecRecords.size(), 2u);
    EXPECT_EQ(vec[1].As<SdkTalkLogRowsMsg>().stPayload.vecRecords.size(), 1u);
    EXPECT_EQ(vec[0].pMsg->iKind, SDK_MSG_NOTIFY);
    // Sending the last row does not end the query; it counts as running until it is stopped.
    EXPECT_TRUE(Profile().bTalkLogQuery);
    EXPECT_EQ(Error(Config().StopQueryTalkLog(kStation)), 0);
    EXPECT_FALSE(Profile().bTalkLogQuery);
    // A start whose rows are due after its stop sends nothing; one without rows sends one empty batch.
    SimScript stLate;
    // The delay leaves time for the stop to arrive before the rows are due. It applies to one
    // call, so the later start is answered normally.
    stLate.iDelayMs = 50;
    stLate.iTimes = 1;
    m_sim.Script("StartQueryAlarmRecord", SimSdk::kAnyDevice, stLate);
    const int iLate = Config().StartQueryAlarmRecord(kStation, 0, 10);
    EXPECT_EQ(Error(Config().StopQueryAlarmRecord(kStation)), 0);
    EXPECT_EQ(Error(iLate), 0);
    EXPECT_TRUE(m_recorder.OfType(SDK_MSG_ALARM_RECORD_ROWS).empty());
    EXPECT_EQ(Error(Config().StartQueryAlarmRecord(kStation, 0, 10)), 0);
    vec = m_recorder.OfType(SDK_MSG_ALARM_RECORD_ROWS);
    ASSERT_EQ(vec.size(), 1u);
    EXPECT_TRUE(vec[0].As<SdkAlarmRecordRowsMsg>().stPayload.vecRecords.empty());
    EXPECT_EQ(Error(Config().StartQueryTalkLog(kController, 0, 10)), SimSdk::kErrNotSupported);
}

TEST_F(SimDoorStationTest, AnnouncementsAreAcknowledgedAsTheProfileSays) {
    const std::vector<std::string> vecTargets{"101", "102", "201"};
    const struct {
        const char* pszName;
        int32_t iAcks;
        bool bDuplicate;
        int32_t iExpected;
        // An acknowledgement setting of -1 stands for all three targets, while 1 gives a count of
        // 1. The last row has the answer delivered twice, each copy with the full count of 3.
        size_t uAnswers;
    } rows[] = {{"every target", -1, false, 3, 1}, {"partial", 1, false, 1, 1}, {"repeated", -1, true, 3, 2}};
    for (const auto& row : rows) {
        ASSERT_TRUE(
            m_sim.UpdateDevice(m_idStation, [&](SimDeviceProfile& st) { st.iAnnouncementAcks = row.iAcks; }));
        if (row.bDuplicate) {
            SimScript st;
            st.bDuplicate = true;
            st.iTimes = 1;
            m_sim.Script("SendAnnouncement", SimSdk::kAnyDevice, st);
        }
        const std::vector<Received> vec = Answers(Config().SendAnnouncement(kStation, "T", "C", &vecTargets));
        ASSERT_EQ(vec.size(), row.uAnswers) << row.pszName;
        for (const Received& r : vec) {
            EXPECT_EQ(r.pMsg->iType, SDK_MSG_ANNOUNCEMENT_SENT) << row.pszName;
            EXPECT_EQ(r.As<SdkAnnouncementSentMsg>().stPayload.iAckCount, row.iExpected) << row.pszName;
        }
    }
    // Four answers came in but only three announcements are stored: the duplicate repeats the
    // answer, not the request.
    EXPECT_EQ(Profile().vecAnnouncements.size(), 3u);
    EXPECT_EQ(Error(Config().SendAnnouncement(kStation, "T", "C", nullptr)), SimSdk::kErrBadArgument);
}

}  // namespace
