// Two clients on one intercom directory file: two processes adding persons, right groups or departments
// at the same moment each get ids of their own, and every addition answered is stored under its id.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TwoAdders.h"
#include "VideoTalkDBManager.h"
#include "VideoTalkDBTestSupport.h"

using namespace KelvoLogic;

namespace {

// Both sides must agree on this count, so it is handed to the shared check instead of being
// repeated in the table below.
constexpr int kRows = 200;
// The department every person and every new department refers to.
constexpr int64_t kBaseDepartment = 1;

using Kind = kelvotest::AddedKind<VideoTalkDBManager>;

// Each row gives a name, an adder that returns the id the store answered and a reader that returns
// the stored names by id. One shared check can therefore serve three record types that have
// different calls.
const Kind kKinds[] = {
    {"Persons",
     [](VideoTalkDBManager& store, const std::string& strName) {
         // The card number is built from the name, so two different names never share a card: "a1"
         // gets "card-a1".
         return store.AddPerson(vttest::Person(strName, kBaseDepartment, "card-" + strName));
     },
     [](VideoTalkDBManager& store) {
         std::vector<VTPersonRecord> persons;
         // EXPECT and not ASSERT, because this lambda returns a value and ASSERT only works in a
         // void function.
         EXPECT_EQ(0, store.GetPersons(-1, persons));
         return kelvotest::NamesByID(persons);
     }},
    {"RightGroups",
     [](VideoTalkDBManager& store, const std::string& strName) {
         VTRightGroupRecord group;
         group.Name = strName;
         group.DeviceIDs = {7, 8};
         return store.AddRightGroup(group);
     },
     [](VideoTalkDBManager& store) {
         std::vector<VTRightGroupRecord> groups;
         EXPECT_EQ(0, store.GetRightGroups(-1, groups));
         return kelvotest::NamesByID(groups);
     }},
    {"Departments",
     [](VideoTalkDBManager& store, const std::string& strName) {
         VTDepartmentRecord department;
         department.ParentID = kBaseDepartment;
         department.Name = strName;
         return store.AddDepartment(department);
     },
     [](VideoTalkDBManager& store) {
         std::vector<VTDepartmentRecord> departments;
         EXPECT_EQ(0, store.GetDepartments(-1, departments));
         std::map<int64_t, std::string> mapStored = kelvotest::NamesByID(departments);
         // The base department was stored before the adders ran, so it must not be compared as one
         // of their additions.
         mapStored.erase(kBaseDepartment);
         return mapStored;
     }},
};

class VideoTalkDBTwoClients : public ::testing::TestWithParam<Kind> {};

TEST_P(VideoTalkDBTwoClients, AddingAtOnceGivesEveryRowItsOwnId) {
    kelvotest::TempDir dir;
    const std::string strPath = dir.File("VideoTalk.db");
    {
        // The first department in a new file must get id 1, the id the adders' rows refer to. The
        // block destroys this store before the adders open the file.
        VideoTalkDBManager store(strPath);
        VTDepartmentRecord base;
        base.Name = "base";
        ASSERT_EQ(kBaseDepartment, store.AddDepartment(base));
    }
    kelvotest::ExpectTwoAddersGetOwnIds(strPath, kRows, GetParam());
}

// pszName ends the name of each generated test, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Kinds, VideoTalkDBTwoClients, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return info.param.pszName; });

}  // namespace
