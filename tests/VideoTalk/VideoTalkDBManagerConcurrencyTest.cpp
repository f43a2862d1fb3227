// The intercom directory called from several threads at once, as the host's threads and the bus thread
// do: every new id is handed out once, every change is whole, readers see whole records.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "VideoTalkDBManager.h"
#include "VideoTalkDBTestSupport.h"

using namespace KelvoLogic;

namespace {

// Each person is written with three groups and each right group with two devices, so the reader
// can recognise a half-written or half-read record by its count alone.
TEST(VideoTalkDBManagerConcurrency, WritersAndReadersShareOneStore) {
    kelvotest::TempDir dir;
    VideoTalkDBManager store(dir.File("VideoTalk.db"));
    // The first department of a new file gets id 1, which the persons below name as theirs.
    ASSERT_EQ(1, store.AddDepartment(VTDepartmentRecord()));
    constexpr int kWriters = 4;
    constexpr int kPerWriter = 40;
    std::vector<std::vector<int64_t>> ids(kWriters);
    std::atomic<int> iWritersLeft{kWriters};
    std::atomic<int> iTornReads{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < kPerWriter; ++i) {
                // Card numbers must be unique over all writers: writer 2 at i = 5 uses "2-5".
                std::string strCard = std::to_string(w) + "-" + std::to_string(i);
                int64_t id = store.AddPerson(vttest::Person("p", 1, strCard, {1, 2, 3}));
                // A writer appends only to its own list, and the outer vector was sized
                // beforehand, so no lock is needed.
                ids[w].push_back(id);
                store.SetAbnormalRight(id, w, 1);
                VTRightGroupRecord group;
                group.Name = strCard;
                group.DeviceIDs = {7, 8};
                store.AddRightGroup(group);
            }
            // The count starts at kWriters, not 0, so the reader cannot leave before the writers
            // begin; it ends after the last one.
            --iWritersLeft;
        });
    }
    threads.emplace_back([&] {
        while (iWritersLeft > 0) {
            std::vector<VTPersonRecord> page;
            store.GetPersonsPaged(0, 50, page);
            std::vector<VTRightGroupRecord> groups;
            store.GetRightGroups(-1, groups);
            for (const VTPersonRecord& p : page) iTornReads += p.GroupIDs.size() == 3 ? 0 : 1;
            for (const VTRightGroupRecord& g : groups) iTornReads += g.DeviceIDs.size() == 2 ? 0 : 1;
        }
    });
    for (std::thread& t : threads) t.join();

    std::set<int64_t> unique;
    for (const auto& list : ids) {
        for (int64_t id : list) {
            EXPECT_GT(id, 0);
            unique.insert(id);
        }
    }
    // 4 writers with 40 persons each make 160 ids; a number handed out twice would shrink the set.
    EXPECT_EQ(static_cast<size_t>(kWriters * kPerWriter), unique.size());
    EXPECT_EQ(0, iTornReads.load());
    std::vector<VTPersonRecord> persons;
    ASSERT_EQ(0, store.GetPersons(-1, persons));
    EXPECT_EQ(static_cast<size_t>(kWriters * kPerWriter), persons.size());
    std::vector<VTRightGroupRecord> groups;
    ASSERT_EQ(0, store.GetRightGroups(-1, groups));
    EXPECT_EQ(static_cast<size_t>(kWriters * kPerWriter), groups.size());
}

}  // namespace
