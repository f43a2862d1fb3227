// ImportData: one configuration directory's organisation store into another, for another owner.
#include <gtest/gtest.h>

#include "OrganizationTestSupport.h"
#include "TempDir.h"

using namespace KelvoLogic;
using orgtest::Dump;
using orgtest::Exists;
using orgtest::ReadFile;
using orgtest::Store;
using orgtest::WriteFile;

namespace {

// The index sits in an Organization subfolder of the configuration directory. ImportData gets only
// the directory, so the tests use this path to look at what it read or wrote.
std::string IndexOf(const kelvotest::TempDir& dir) { return dir.File("Organization/Organization.xml"); }

// Saves a store with one added record of each kind below dir and returns its dump, which a test
// compares with the dump of the imported copy. The owner given to Store decides whose key protects
// the saved credentials.
std::string MakeStore(const kelvotest::TempDir& dir, const char* pszOwner) {
    orgtest::MakeDir(dir.File("Organization"));
    Store s(pszOwner);
    // The directory holds no files yet, so the result is ignored. The call still matters: it
    // creates default region 1, the parent that AddRegion(1, ...) below needs.
    s->LoadOrganizationXml(IndexOf(dir).c_str());
    int64_t g = s->AddGroup(-1, "site");
    int64_t r = s->AddRegion(1, "hall");
    // This is the first device of a new store, so it gets id 1, the id the tests look up later.
    int64_t d = s->AddDevice(g, "cam", "10.0.0.2", 80, "admin", "s3cret", 1, 0, 0);
    s->AddChannel(d, r, "ch1", 0, 1);
    s->AddEmap(-1, g, r, "plan", "", "plan.png");
    EXPECT_EQ(0, s->SaveOrganizationXml(IndexOf(dir).c_str()));
    return Dump(s.store);
}

// A missing folder sets ec and gives an empty list instead of an exception, so a target without a
// store can be compared like any other. The names are sorted because directory order is
// unspecified.
std::vector<std::string> FilesOf(const std::string& strFolder) {
    std::vector<std::string> vec;
    boost::system::error_code ec;
    for (boost::filesystem::directory_iterator it(strFolder, ec), end; !ec && it != end; it.increment(ec)) {
        vec.push_back(it->path().filename().string());
    }
    std::sort(vec.begin(), vec.end());
    return vec;
}

TEST(OrganizationImport, CopiesTheStoreAndReprotectsForTheTarget) {
    kelvotest::TempDir src, dst;
    std::string strDump = MakeStore(src, "owner-A");
    ASSERT_EQ(0,
              OrganizationManager::ImportData(src.Path().c_str(), "owner-A", dst.Path().c_str(), "owner-B"));
    Store b("owner-B");
    ASSERT_EQ(0, b->LoadOrganizationXml(IndexOf(dst).c_str()));
    EXPECT_EQ(strDump, Dump(b.store)) << "same records, same ids, credentials in clear for owner B";
    Store a("owner-A");
    // Loading with the wrong owner still returns 0. Only the credentials come out unreadable, so
    // the test has to look at the password and not at the result code.
    ASSERT_EQ(0, a->LoadOrganizationXml(IndexOf(dst).c_str()));
    DeviceNode node;
    a->GetDevice(1, node);
    EXPECT_NE("s3cret", node.password) << "the target's files are keyed for owner B only";
    EXPECT_EQ(std::string::npos, ReadFile(dst.File("Organization/OrganizationDevice.xml")).find("admin"));
}

// A source without a store is no error as long as the target has none either. The import then
// writes the full set of six files with the default records.
TEST(OrganizationImport, EmptySourceAndEmptyTargetGiveTheDefaults) {
    kelvotest::TempDir src, dst;
    ASSERT_EQ(0, OrganizationManager::ImportData(src.Path().c_str(), "a", dst.Path().c_str(), "b"));
    EXPECT_EQ(
        (std::vector<std::string>{"Organization.xml", "OrganizationChannel.xml", "OrganizationDevice.xml",
                                  "OrganizationEmap.xml", "OrganizationGroup.xml", "OrganizationRegion.xml"}),
        FilesOf(dst.File("Organization")));
    Store s("b");
    ASSERT_EQ(0, s->LoadOrganizationXml(IndexOf(dst).c_str()));
    std::vector<GroupNode> groups;
    std::vector<RegionNode> regions;
    s->GetAllGroups(groups);
    s->GetAllRegions(regions);
    // The two entries are the root -1 and the default record 1, and the default has no name.
    ASSERT_EQ(2u, groups.size());
    ASSERT_EQ(2u, regions.size());
    EXPECT_TRUE(groups[1].name.empty());
    EXPECT_TRUE(regions[1].name.empty());
}

TEST(OrganizationImport, OldOneFileSourceIsImported) {
    kelvotest::TempDir src, dst;
    // The old layout is a single device1.xml directly in the configuration directory, not in the
    // Organization folder. The device keeps its id 7 from that file.
    WriteFile(
        src.File("device1.xml"),
        "<Organization><Department><Device id=\"7\" ip=\"1.1.1.1\" user=\"u\"/></Department></Organization>");
    ASSERT_EQ(0, OrganizationManager::ImportData(src.Path().c_str(), "a", dst.Path().c_str(), "b"));
    Store s("b");
    ASSERT_EQ(0, s->LoadOrganizationXml(IndexOf(dst).c_str()));
    DeviceNode node;
    ASSERT_EQ(0, s->GetDevice(7, node));
    EXPECT_EQ("u", node.username);
}

// The target never loses a store it holds.
TEST(OrganizationImport, RefusalsWriteNothing) {
    struct Case {
        const char* pszName;
        bool bSourceDamaged;
        bool bTargetHolds;
        bool bTargetOld;
    };
    const Case cases[] = {
        {"damaged source, empty target", true, false, false},
        {"damaged source, target with a store", true, true, false},
        {"no source store, target with a store", false, true, false},
        {"no source store, target with an old store", false, false, true},
    };
    for (const Case& c : cases) {
        kelvotest::TempDir src, dst;
        if (c.bSourceDamaged) {
            MakeStore(src, "a");
            // Only one of the source's files is broken, while its index and the other files stay
            // readable. That alone must stop the whole import.
            WriteFile(src.File("Organization/OrganizationGroup.xml"), "<broken");
        }
        if (c.bTargetHolds) MakeStore(dst, "b");
        if (c.bTargetOld) WriteFile(dst.File("device1.xml"), "<Organization><Department/></Organization>");
        std::vector<std::string> before = FilesOf(dst.File("Organization"));
        // The file names alone would not show a rewrite, because a new store uses the same names.
        // The device file's content is therefore compared too.
        std::string strDevicesBefore = ReadFile(dst.File("Organization/OrganizationDevice.xml"));
        // Created after the setup, so that the lines searched below belong to the import.
        orgtest::LogCapture log;
        EXPECT_EQ(-1, OrganizationManager::ImportData(src.Path().c_str(), "a", dst.Path().c_str(), "b"))
            << c.pszName;
        EXPECT_EQ(before, FilesOf(dst.File("Organization"))) << c.pszName;
        EXPECT_EQ(strDevicesBefore, ReadFile(dst.File("Organization/OrganizationDevice.xml"))) << c.pszName;
        bool bLogged = false;
        for (const ozl::DLogLine& line : log.Lines()) {
            bLogged |= line.iLevel == 6 && line.strText.find("nothing imported") != std::string::npos;
        }
        EXPECT_TRUE(bLogged) << c.pszName;
    }
    EXPECT_EQ(-1, OrganizationManager::ImportData(nullptr, "a", "/tmp", "b"));
}

TEST(OrganizationImport, ATargetStoreIsReplacedByAGoodSource) {
    kelvotest::TempDir src, dst;
    std::string strDump = MakeStore(src, "a");
    {
        orgtest::MakeDir(dst.File("Organization"));
        Store s("b");
        // Its own scope ends this store before the import runs. The equal dumps at the end show
        // that the group is gone, so the import replaces the target and does not merge into it.
        s->AddGroup(-1, "to be replaced");
        ASSERT_EQ(0, s->SaveOrganizationXml(IndexOf(dst).c_str()));
    }
    ASSERT_EQ(0, OrganizationManager::ImportData(src.Path().c_str(), "a", dst.Path().c_str(), "b"));
    Store s("b");
    ASSERT_EQ(0, s->LoadOrganizationXml(IndexOf(dst).c_str()));
    EXPECT_EQ(strDump, Dump(s.store));
}

}  // namespace
