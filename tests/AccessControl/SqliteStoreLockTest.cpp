// The three SQLite stores (attendance, intercom directory, door events) against files they cannot use as
// they are: another process holding the file locked for less and for more than the wait, a read-only file,
// a read-only folder, random bytes, a table of another shape. For each: what the open, a write and a read
// answer, what is stored once the obstacle is gone, and that nothing stored before changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "AccessControlDBManager.h"
#include "DoorEventStore.h"
#include "DoorEventTestSupport.h"
#include "SqliteLockHolder.h"
#include "TempDir.h"
#include "VideoTalkDBManager.h"
#include "ozl/DPrintLog.h"

using namespace KelvoLogic;

namespace {

// One store through the same few calls: Write(n) stores the item numbered n, Read gives the numbers of
// the items stored (sorted), -1 when the store answered failure.
class StoreProbe {
public:
    virtual ~StoreProbe() = default;
    virtual int Open() = 0;
    // What a host does to try again after mending the file: nothing for the stores that retry by themselves.
    virtual int OpenAgain() { return 0; }
    virtual int Write(int n) = 0;
    virtual int Read(std::vector<int>& vecOut) = 0;
};

class AttendanceProbe : public StoreProbe {
public:
    explicit AttendanceProbe(const std::string& strDir) : m_strPath(strDir + "/AccessControl.db") {}
    int Open() override {
        m_pStore = std::make_unique<AccessControlDBManager>(m_strPath);
        return m_pStore->IsOpen() ? 0 : -1;
    }
    int Write(int n) override {
        ATNDPointRecord point;
        point.DeviceID = n;
        point.Channel = 0;
        point.Enable = true;
        return m_pStore->SetATNDPoint(point);
    }
    int Read(std::vector<int>& vecOut) override {
        std::vector<ATNDPointRecord> vec;
        if (m_pStore->GetATNDPoints(vec) != 0) return -1;
        for (const ATNDPointRecord& p : vec) vecOut.push_back(static_cast<int>(p.DeviceID));
        return 0;
    }

private:
    std::string m_strPath;
    std::unique_ptr<AccessControlDBManager> m_pStore;
};

class DirectoryProbe : public StoreProbe {
public:
    explicit DirectoryProbe(const std::string& strDir) : m_strPath(strDir + "/VideoTalk.db") {}
    int Open() override {
        m_pStore = std::make_unique<VideoTalkDBManager>(m_strPath);
        return m_pStore->IsOpen() ? 0 : -1;
    }
    int Write(int n) override {
        VTAlarmRecord alarm;
        alarm.AlarmTime = n;
        alarm.AlarmType = 0;
        return m_pStore->AddVtoAlarm(7, alarm);
    }
    int Read(std::vector<int>& vecOut) override {
        std::vector<VTAlarmRecord> vec;
        if (m_pStore->GetVtoAlarms(7, 0, INT64_MAX, vec) != 0) return -1;
        for (const VTAlarmRecord& a : vec) vecOut.push_back(static_cast<int>(a.AlarmTime));
        return 0;
    }

private:
    std::string m_strPath;
    std::unique_ptr<VideoTalkDBManager> m_pStore;
};

class DoorEventProbe : public StoreProbe {
public:
    explicit DoorEventProbe(const std::string& strDir) : m_strDir(strDir) {}
    int Open() override { return m_store.OpenEventInfoDB(m_strDir); }
    int OpenAgain() override { return Open(); }
    int Write(int n) override {
        return m_store.InsertEventInfoTable({acstest::Item(5, std::to_string(n), acstest::TimeText(n))});
    }
    int Read(std::vector<int>& vecOut) override {
        int32_t iTotal = -7;  // left alone by a search that failed
        std::vector<ACSEventInfo> vec;
        m_store.QueryEventInfoTable(ACSEventInfo(), iTotal, 0, vec);
        if (iTotal == -7) return -1;
        for (const ACSEventInfo& e : vec) vecOut.push_back(std::stoi(e.CardNumber));
        return 0;
    }

private:
    std::string m_strDir;
    DoorEventStore m_store;
};

struct StoreKind {
    const char* pszName;
    const char* pszFile;
    const char* pszTable;  // one of the store's tables
    std::function<std::unique_ptr<StoreProbe>(const std::string&)> fnMake;
};

const StoreKind kStores[] = {
    {"Attendance", "AccessControl.db", "ATNDPoint",
     [](const std::string& d) { return std::unique_ptr<StoreProbe>(new AttendanceProbe(d)); }},
    {"Directory", "VideoTalk.db", "VtoAlarm",
     [](const std::string& d) { return std::unique_ptr<StoreProbe>(new DirectoryProbe(d)); }},
    {"DoorEvents", "ACSEventInfo.db", "ACS_EventInfoTable",
     [](const std::string& d) { return std::unique_ptr<StoreProbe>(new DoorEventProbe(d)); }},
};

std::vector<int> Items(StoreProbe& probe) {
    std::vector<int> vec;
    if (probe.Read(vec) != 0) return {-1};
    std::sort(vec.begin(), vec.end());
    return vec;
}

std::string Bytes(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int64_t MsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t)
        .count();
}

class SqliteStoreLockTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
        strPath = dir.File(GetParam().pszFile);
    }
    void TearDown() override { ozl::DPrintLog::instance()->SetSink(ozl::DPrintLog::Sink()); }
    // A store file holding item 1, made by the store itself and closed.
    void Seed() {
        auto probe = GetParam().fnMake(dir.Path());
        ASSERT_EQ(probe->Open(), 0);
        ASSERT_EQ(probe->Write(1), 0);
    }

    kelvotest::SqliteLockHolder holder;  // forked before anything else runs
    kelvotest::TempDir dir;
    std::string strPath;
};

TEST_P(SqliteStoreLockTest, ALockShorterThanTheWaitIsWaitedFor) {
    Seed();
    auto probe = GetParam().fnMake(dir.Path());
    ASSERT_EQ(probe->Open(), 0);
    ASSERT_TRUE(holder.Lock(strPath, 400));
    const auto tStart = std::chrono::steady_clock::now();
    EXPECT_EQ(probe->Write(2), 0);
    EXPECT_GE(MsSince(tStart), 300);
    EXPECT_EQ(Items(*probe), (std::vector<int>{1, 2}));
    ASSERT_TRUE(holder.Release());
}

TEST_P(SqliteStoreLockTest, ALockLongerThanTheWaitFailsTheCallsAndChangesNothing) {
    Seed();
    auto probe = GetParam().fnMake(dir.Path());
    ASSERT_EQ(probe->Open(), 0);
    const std::string strBefore = Bytes(strPath);
    ASSERT_TRUE(holder.Lock(strPath, 20000));
    auto tStart = std::chrono::steady_clock::now();
    EXPECT_EQ(probe->Write(2), -1);
    const int64_t i64Waited = MsSince(tStart);
    EXPECT_GE(i64Waited, SqliteDatabase::kHostWaitMs - 100);
    EXPECT_LT(i64Waited, SqliteDatabase::kHostWaitMs + 1500);
    EXPECT_EQ(Items(*probe), std::vector<int>{-1});  // reads wait and fail too: the lock is exclusive
    ASSERT_TRUE(holder.Release());
    EXPECT_EQ(Bytes(strPath), strBefore);
    EXPECT_EQ(Items(*probe), std::vector<int>{1});
    EXPECT_EQ(probe->Write(2), 0);
    EXPECT_EQ(Items(*probe), (std::vector<int>{1, 2}));
}

TEST_P(SqliteStoreLockTest, AnOpenWhileTheFileIsLockedIsRefusedAndTriedAgain) {
    Seed();
    const std::string strBefore = Bytes(strPath);
    auto probe = GetParam().fnMake(dir.Path());
    ASSERT_TRUE(holder.Lock(strPath, 20000));
    EXPECT_EQ(probe->Open(), -1);
    ASSERT_TRUE(holder.Release());
    EXPECT_EQ(Bytes(strPath), strBefore);
    EXPECT_EQ(probe->OpenAgain(), 0);
    EXPECT_EQ(probe->Write(2), 0);
    EXPECT_EQ(Items(*probe), (std::vector<int>{1, 2}));
}

TEST_P(SqliteStoreLockTest, AReadOnlyFileIsReadAndNeverWritten) {
    Seed();
    const std::string strBefore = Bytes(strPath);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(strPath.c_str(), 0444), 0);
    EXPECT_TRUE(kelvotest::RunWithoutRoot([&] {
        auto probe = GetParam().fnMake(dir.Path());
        EXPECT_EQ(probe->Open(), 0);
        EXPECT_EQ(Items(*probe), std::vector<int>{1});
        EXPECT_EQ(probe->Write(2), -1);
        EXPECT_EQ(Items(*probe), std::vector<int>{1});
    }));
    EXPECT_EQ(Bytes(strPath), strBefore);
    ASSERT_EQ(chmod(strPath.c_str(), 0644), 0);
}

TEST_P(SqliteStoreLockTest, AReadOnlyFolderIsReadAndNeverWritten) {
    Seed();
    const std::string strBefore = Bytes(strPath);
    ASSERT_EQ(chmod(strPath.c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    EXPECT_TRUE(kelvotest::RunWithoutRoot([&] {
        auto probe = GetParam().fnMake(dir.Path());
        EXPECT_EQ(probe->Open(), 0);
        EXPECT_EQ(Items(*probe), std::vector<int>{1});
        EXPECT_EQ(probe->Write(2), -1);  // no journal can be made beside the file
        EXPECT_EQ(Items(*probe), std::vector<int>{1});
    }));
    EXPECT_EQ(Bytes(strPath), strBefore);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
}

TEST_P(SqliteStoreLockTest, RandomBytesAreRefusedUntilTheFileIsRemoved) {
    std::mt19937 rng(29);
    std::string strNoise(8192, '\0');
    for (char& c : strNoise) c = static_cast<char>(rng());
    std::ofstream(strPath, std::ios::binary) << strNoise;
    auto probe = GetParam().fnMake(dir.Path());
    EXPECT_EQ(probe->Open(), -1);
    EXPECT_EQ(probe->Write(2), -1);
    EXPECT_EQ(Items(*probe), std::vector<int>{-1});
    EXPECT_EQ(Bytes(strPath), strNoise);
    ASSERT_EQ(std::remove(strPath.c_str()), 0);
    EXPECT_EQ(probe->OpenAgain(), 0);
    EXPECT_EQ(probe->Write(2), 0);
    EXPECT_EQ(Items(*probe), std::vector<int>{2});
}

TEST_P(SqliteStoreLockTest, ATableOfAnotherShapeIsRefusedAndNeverAltered) {
    {
        SqliteDatabase db;
        ASSERT_EQ(db.Open(strPath), 0);
        const std::string strSql = std::string("CREATE TABLE ") + GetParam().pszTable + " (Other text)";
        ASSERT_EQ(db.Execute(strSql.c_str()), 0);
        const std::string strInsert = std::string("INSERT INTO ") + GetParam().pszTable + " VALUES ('kept')";
        ASSERT_EQ(db.Execute(strInsert.c_str()), 0);
    }
    const std::string strBefore = Bytes(strPath);
    auto probe = GetParam().fnMake(dir.Path());
    EXPECT_EQ(probe->Open(), -1);
    EXPECT_EQ(probe->Write(2), -1);
    EXPECT_EQ(Items(*probe), std::vector<int>{-1});
    EXPECT_EQ(Bytes(strPath), strBefore);
}

INSTANTIATE_TEST_SUITE_P(Stores, SqliteStoreLockTest, ::testing::ValuesIn(kStores),
                         [](const ::testing::TestParamInfo<StoreKind>& info) { return info.param.pszName; });

}  // namespace
