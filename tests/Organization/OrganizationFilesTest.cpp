// The organisation files: their exact shapes, loading every listed case, saving, round trips and the
// guards of what a file may make the store do.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <cstdio>
#include <functional>
#include <sstream>

#include "FileSetCommit.h"
#include "OrganizationTestSupport.h"
#include "PathText.h"
#include "SharedWriters.h"
#include "TempDir.h"

using namespace KelvoLogic;
using orgtest::Dump;
using orgtest::Exists;
using orgtest::ReadFile;
using orgtest::Store;
using orgtest::WriteFile;

namespace {

using Ids = std::vector<int64_t>;
namespace pugi = ozl::pugi;

// Names come back in document order, so comparing the result with a list pins the order of the
// attributes as well as their presence.
std::vector<std::string> AttributeNames(pugi::xml_node node) {
    std::vector<std::string> vec;
    for (pugi::xml_attribute a : node.attributes()) vec.push_back(a.name());
    return vec;
}

// Lists the direct children only, in document order. A text child would show up as an empty name,
// so an exact list of element names also proves that no stray text sits between them.
std::vector<std::string> ChildNames(pugi::xml_node node) {
    std::vector<std::string> vec;
    for (pugi::xml_node c : node.children()) vec.push_back(c.name());
    return vec;
}

// The index as a save lays it out, with the five kinds in the order they must be read. The load
// cases derive their variants from it with Replace, which swaps the first match only. The pattern
// version="1.0"> with its closing bracket therefore hits the root element and not the declaration,
// where a space follows the quote.
const char* const kIndex =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Organization version=\"1.0\">"
    "<Group>OrganizationGroup.xml</Group><Region>OrganizationRegion.xml</Region>"
    "<Device>OrganizationDevice.xml</Device><Channel>OrganizationChannel.xml</Channel>"
    "<Emap>OrganizationEmap.xml</Emap></Organization>";

// A folder with a store of one group, one region, one device with two channels and two e-maps.
struct SavedFolder {
    // Each kind counts its own ids. Group 1 and region 1 are the defaults, so g and r become 2,
    // while the device gets 1, the channels 1 and 2, and the e-maps 1 and 2. Many tests below
    // write these numbers out, so an added or reordered record here changes what they must expect.
    SavedFolder() {
        Store s;
        kelvotest::TempDir empty;
        // There is no folder "none", so this load finds no index. It is called for its side
        // effect: even a failed load leaves the root and the default group and region in the
        // store.
        s->LoadOrganizationXml(empty.File("none/Organization.xml").c_str());
        int64_t g = s->AddGroup(-1, "g2");
        int64_t r = s->AddRegion(-1, "r2");
        int64_t d = s->AddDevice(g, "dev", "10.0.0.1", 37777, "admin", "secret", 1, 0, 2);
        s->AddChannel(d, r, "c1", 0, 1);
        // The second channel goes to the default region 1 and the first to region 2, so each
        // region has a channel to link.
        s->AddChannel(d, 1, "c2", 1, 1);
        int64_t e = s->AddEmap(-1, g, r, "map", "http://x", "a.png");
        s->AddEmap(e, g, r, "inner", "", "");
        // ASSERT macros return from the function they stand in and cannot be used in a
        // constructor, hence EXPECT. A failed save is reported, and the test then goes on with
        // whatever the folder holds.
        EXPECT_EQ(0, s->SaveOrganizationXml(Index().c_str()));
        strDump = Dump(s.store);
    }
    std::string Index() const { return dir.File("Organization.xml"); }
    std::string File(const char* psz) const { return dir.File(psz); }
    kelvotest::TempDir dir;
    std::string strDump;
};

// A missing index makes the load answer -1, yet the store is usable afterwards: it holds the root
// (-1) and the default group and region (1). The following save creates the index and all five
// kind files even though devices, channels and e-maps have no records.
TEST(OrganizationFiles, FirstStartGivesDefaultsAndTheNextSaveWritesSixFiles) {
    kelvotest::TempDir dir;
    std::string strIndex = dir.File("Organization/Organization.xml");
    orgtest::MakeDir(dir.File("Organization"));
    orgtest::FakeModule module;
    {
        Store s("/owner", &module);
        EXPECT_EQ(-1, s->LoadOrganizationXml(strIndex.c_str()));
        std::vector<GroupNode> groups;
        s->GetAllGroups(groups);
        // The list of all groups includes the root node with id -1, ahead of the default group,
        // which is why the default one is read at index 1 below.
        ASSERT_EQ((Ids{-1, 1}), orgtest::Ids(groups));
        EXPECT_EQ("DefaultGroup", groups[1].name) << "an unset parameter answers its key";
        RegionNode region;
        s->GetRegion(1, region);
        EXPECT_EQ("DefaultRegion", region.name);
        ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
    }
    for (const char* psz : {"Organization.xml", "OrganizationGroup.xml", "OrganizationRegion.xml",
                            "OrganizationDevice.xml", "OrganizationChannel.xml", "OrganizationEmap.xml"}) {
        EXPECT_TRUE(Exists(dir.File(std::string("Organization/") + psz))) << psz;
    }
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(dir.File("Organization/OrganizationGroup.xml").c_str()));
    pugi::xml_node root = doc.child("OrganizationGroup");
    // The root group is never written as an element. It appears only as the parent id -1 of the
    // one group that is.
    ASSERT_EQ(1u, ChildNames(root).size());
    EXPECT_STREQ("1", root.child("Group").attribute("idUnique").value());
    EXPECT_STREQ("-1", root.child("Group").attribute("idGroup").value());
    EXPECT_STREQ("DefaultGroup", root.child("Group").attribute("name").value());

    // The parameter is changed only after the save, so the default node of the second store would
    // be called "Standard" if the name read from the file did not win.
    module.SetParam("DefaultGroup", "Standard");
    Store s2("/owner", &module);
    ASSERT_EQ(0, s2->LoadOrganizationXml(strIndex.c_str()));
    GroupNode group;
    s2->GetGroup(1, group);
    EXPECT_EQ("DefaultGroup", group.name) << "the name in the file replaces the parameter";
}

// The default names come from the module's parameters. With no module there is nothing to ask, and
// the nodes are still made, with empty names.
TEST(OrganizationFiles, WithoutModuleTheDefaultsHaveNoNames) {
    kelvotest::TempDir dir;
    Store s;
    s->LoadOrganizationXml(dir.File("x/Organization.xml").c_str());
    GroupNode group;
    RegionNode region;
    s->GetGroup(1, group);
    s->GetRegion(1, region);
    EXPECT_TRUE(group.name.empty());
    EXPECT_TRUE(region.name.empty());
}

// Checks the layout from three sides: the index by its children, every kind file by its raw text
// and parsed attributes, and the nesting of selected records. Other readers of these files depend
// on names and order, so a change that breaks this test changes the file format.
TEST(OrganizationFiles, ExactShapesOfTheSixFiles) {
    SavedFolder f;
    pugi::xml_document index;
    ASSERT_TRUE(index.load_file(f.Index().c_str()));
    pugi::xml_node org = index.child("Organization");
    EXPECT_EQ(std::vector<std::string>{"version"}, AttributeNames(org));
    EXPECT_STREQ("1.0", org.attribute("version").value());
    EXPECT_EQ((std::vector<std::string>{"Group", "Region", "Device", "Channel", "Emap"}), ChildNames(org));
    EXPECT_STREQ("OrganizationGroup.xml", org.child_value("Group"));
    EXPECT_STREQ("OrganizationRegion.xml", org.child_value("Region"));
    EXPECT_STREQ("OrganizationDevice.xml", org.child_value("Device"));
    EXPECT_STREQ("OrganizationChannel.xml", org.child_value("Channel"));
    EXPECT_STREQ("OrganizationEmap.xml", org.child_value("Emap"));

    // One row for each kind file. The attribute list is compared as a whole, so an added, missing
    // or reordered attribute fails.
    struct Shape {
        const char* pszFile;
        const char* pszRoot;
        const char* pszVersion;
        // The id count is the last id handed out, not the number of elements plus the root. For
        // groups it is "2": the default group took 1 and "g2" took 2.
        const char* pszIdCount;
        const char* pszElement;
        std::vector<std::string> attributes;
    };
    // The device file carries version 2.0 while the other four carry 1.0, so the version belongs
    // to each kind and is not shared with the index.
    const Shape shapes[] = {
        {"OrganizationGroup.xml", "OrganizationGroup", "1.0", "2", "Group", {"idUnique", "idGroup", "name"}},
        {"OrganizationRegion.xml",
         "OrganizationRegion",
         "1.0",
         "2",
         "Region",
         {"idUnique", "idRegion", "name"}},
        {"OrganizationDevice.xml",
         "OrganizationDevice",
         "2.0",
         "1",
         "Device",
         {"idUnique", "idGroup", "name", "domain", "port", "username", "password", "protocol", "connect",
          "iP2PWay"}},
        {"OrganizationChannel.xml",
         "OrganizationChannel",
         "1.0",
         "2",
         "Channel",
         {"idUnique", "idDevice", "idRegion", "name", "no", "type"}},
        {"OrganizationEmap.xml",
         "OrganizationEmap",
         "1.0",
         "2",
         "Emap",
         {"idUnique", "idEmap", "idGroup", "idRegion", "name", "hyperlink", "image"}},
    };
    for (const Shape& shape : shapes) {
        // The declaration and the tabs are looked for in the raw text, because a default parse
        // drops both and could not show them missing.
        std::string strText = ReadFile(f.File(shape.pszFile));
        EXPECT_EQ(0u, strText.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << shape.pszFile;
        EXPECT_NE(std::string::npos, strText.find("\n\t<")) << "tab indentation: " << shape.pszFile;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(f.File(shape.pszFile).c_str())) << shape.pszFile;
        pugi::xml_node root = doc.child(shape.pszRoot);
        ASSERT_TRUE(root) << shape.pszFile;
        EXPECT_EQ((std::vector<std::string>{"version", "idCount"}), AttributeNames(root)) << shape.pszFile;
        EXPECT_STREQ(shape.pszVersion, root.attribute("version").value()) << shape.pszFile;
        EXPECT_STREQ(shape.pszIdCount, root.attribute("idCount").value()) << shape.pszFile;
        // Walks the top-level elements only. The e-map inside its parent is checked separately
        // below.
        for (pugi::xml_node e = root.first_child(); e; e = e.next_sibling()) {
            EXPECT_STREQ(shape.pszElement, e.name());
            EXPECT_EQ(shape.attributes, AttributeNames(e)) << shape.pszFile;
            EXPECT_STREQ("", e.child_value());
        }
    }
    // Top-level groups side by side, the child e-map inside its parent; devices and channels are flat.
    pugi::xml_document groups, emaps, channels;
    // The results of these loads are not looked at. A document that failed to load is empty, and
    // the comparisons that follow then fail.
    groups.load_file(f.File("OrganizationGroup.xml").c_str());
    emaps.load_file(f.File("OrganizationEmap.xml").c_str());
    channels.load_file(f.File("OrganizationChannel.xml").c_str());
    EXPECT_EQ((std::vector<std::string>{"Group", "Group"}), ChildNames(groups.child("OrganizationGroup")));
    pugi::xml_node topMap = emaps.child("OrganizationEmap").child("Emap");
    EXPECT_STREQ("1", topMap.attribute("idUnique").value());
    EXPECT_STREQ("-1", topMap.attribute("idEmap").value());
    EXPECT_STREQ("2", topMap.child("Emap").attribute("idUnique").value());
    EXPECT_STREQ("2", channels.child("OrganizationChannel").last_child().attribute("idUnique").value());
    std::string strDevices = ReadFile(f.File("OrganizationDevice.xml"));
    // The username and password attributes exist in the file, as the shape table requires, but
    // their values must not be readable as plain text.
    EXPECT_EQ(std::string::npos, strDevices.find("admin"));
    EXPECT_EQ(std::string::npos, strDevices.find("secret"));
}

// Saves a tree with awkward text in every kind of record and loads it into a second store. The
// first store is gone by then, so the dumps can agree only through the files.
TEST(OrganizationFiles, RoundTripKeepsEveryRecordAndXmlSpecialCharacters) {
    kelvotest::TempDir dir;
    std::string strIndex = dir.File("Organization.xml");
    // Mixes markup characters, both quotes, a two-byte UTF-8 letter and a tab. A raw tab in an
    // attribute value is turned into a space when XML is parsed, so it survives only if the writer
    // puts it out as a character reference.
    const char* const pszOdd = "a&b<c>d\"e'f \xC3\xA9 \t tab";
    std::string strDump;
    {
        Store s;
        s->LoadOrganizationXml(strIndex.c_str());
        s->ModifyGroup(1, pszOdd);
        // This text already looks escaped. It must come back with all its characters, which fails
        // if the writer skips the ampersand or the reader unescapes twice.
        int64_t g = s->AddGroup(1, "&amp; literally");
        int64_t g2 = s->AddGroup(g, "<deep>");
        int64_t r = s->AddRegion(1, pszOdd);
        int64_t d1 =
            s->AddDevice(g2, pszOdd, "host<1>", 80, "user&\"'<>", "pass\"word&<", 3, PROTOCOL_P2P, 1);
        // Empty credentials are a case of their own: they must come back empty, not as some
        // encoded form of nothing.
        int64_t d2 = s->AddDevice(1, "empty creds", "h", 0, "", "", 0, 0, 0);
        s->AddChannel(d1, r, pszOdd, 3, 2);
        s->AddChannel(d2, 1, "c", 0, 1);
        int64_t e = s->AddEmap(-1, g2, r, pszOdd, "http://a?b=1&c=2", "<img>");
        s->AddEmap(e, g2, r, "inner", "", "");
        ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
        strDump = Dump(s.store);
    }
    Store loaded;
    ASSERT_EQ(0, loaded->LoadOrganizationXml(strIndex.c_str()));
    EXPECT_EQ(strDump, Dump(loaded.store));
    // Two devices were saved, so the next id is 3. For groups, the default took 1 and the two
    // added ones 2 and 3, so the next is 4.
    EXPECT_EQ(3, loaded->AddDevice(1, "next", "", 0, "", "", 0, 0, 0)) << "idCount carried the counter";
    EXPECT_EQ(4, loaded->AddGroup(-1, "next"));
}

// Each case writes some files over a saved folder, loads, and checks what the store holds.
struct LoadCase {
    // Also used as the name of the generated test, so it may hold only letters, digits and
    // underscores.
    const char* pszName;
    // Runs after the folder has been saved completely, so a case states just the file it changes
    // or removes.
    std::function<void(const SavedFolder&)> prepare;
    int iResult;
    // Runs also when the load is expected to fail, because a failed load keeps what it read before
    // the failure and the store must still answer.
    std::function<void(OrganizationManager&)> check;
};

class LoadCaseTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadCaseTest, Loads) {
    const LoadCase& c = GetParam();
    // Every case gets a folder of its own, so no case sees the damage another one did.
    SavedFolder f;
    c.prepare(f);
    Store s;
    EXPECT_EQ(c.iResult, s->LoadOrganizationXml(f.Index().c_str()));
    c.check(s.store);
}

// Takes the list method as a member pointer, so one helper serves all five kinds. For groups,
// regions and e-maps the count includes the root. The saved folder gives 3 groups (-1, 1 and 2),
// but 1 device and 2 channels, which have no root.
int64_t CountOf(OrganizationManager& o, int (OrganizationManager::*list)(std::vector<int64_t>&)) {
    Ids ids;
    (o.*list)(ids);
    return static_cast<int64_t>(ids.size());
}

// Replaces the first match only and returns the text unchanged when there is none. The log test
// relies on the second point for messages without a path in them.
std::string Replace(std::string str, const std::string& from, const std::string& to) {
    size_t pos = str.find(from);
    if (pos != std::string::npos) str.replace(pos, from.size(), to);
    return str;
}

const LoadCase kLoadCases[] = {
    {"OnlyGroupAndDevice",
     [](const SavedFolder& f) {
         // The region, channel and e-map files still lie in the folder but are not listed, so they
         // are not read: the regions stay at the root and the default, and there are no channels.
         WriteFile(f.Index(),
                   "<Organization version=\"1.0\"><Group>OrganizationGroup.xml</Group>"
                   "<Device>OrganizationDevice.xml</Device></Organization>");
     },
     0,
     [](OrganizationManager& o) {
         EXPECT_EQ(3, CountOf(o, &OrganizationManager::GetAllGroupIds));
         EXPECT_EQ(1, CountOf(o, &OrganizationManager::GetAllDeviceIds));
         EXPECT_EQ(2, CountOf(o, &OrganizationManager::GetAllRegionIds));
         EXPECT_EQ(0, CountOf(o, &OrganizationManager::GetAllChannelIds));
     }},
    {"IndexVersion20LoadsNothing",
     [](const SavedFolder& f) {
         // An index of another version is not an error. The load answers 0 and ignores the listed
         // files, which leaves the root and default group only.
         WriteFile(f.Index(), Replace(kIndex, "version=\"1.0\">", "version=\"2.0\">"));
     },
     0,
     [](OrganizationManager& o) {
         EXPECT_EQ(2, CountOf(o, &OrganizationManager::GetAllGroupIds));
         EXPECT_EQ(0, CountOf(o, &OrganizationManager::GetAllDeviceIds));
     }},
    {"ChannelsBeforeDevicesStayUnlinked",
     [](const SavedFolder& f) {
         // Kinds are read in the order of the index. Channels read before their device exists are
         // kept as records, but device 1 never learns of them, so the order a save writes matters.
         WriteFile(f.Index(),
                   "<Organization version=\"1.0\"><Group>OrganizationGroup.xml</Group>"
                   "<Region>OrganizationRegion.xml</Region><Channel>OrganizationChannel.xml</Channel>"
                   "<Device>OrganizationDevice.xml</Device><Emap>OrganizationEmap.xml</Emap></Organization>");
     },
     0,
     [](OrganizationManager& o) {
         EXPECT_EQ(2, CountOf(o, &OrganizationManager::GetAllChannelIds));
         Ids ids;
         EXPECT_EQ(0, o.GetDeviceChannelIds(1, ids));
         EXPECT_TRUE(ids.empty());
     }},
    {"UnknownKindVersionTakesOnlyIdCount",
     [](const SavedFolder& f) {
         // A kind file of a version the loader does not know gives up no records, but its count is
         // still honoured: after idCount 40 the next group is 41 and cannot collide with an id
         // that file may hold.
         WriteFile(f.File("OrganizationGroup.xml"),
                   "<OrganizationGroup version=\"1.1\" idCount=\"40\"><Group idUnique=\"9\" idGroup=\"-1\"/>"
                   "</OrganizationGroup>");
     },
     0,
     [](OrganizationManager& o) {
         GroupNode g;
         EXPECT_EQ(-1, o.GetGroup(9, g));
         EXPECT_EQ(41, o.AddGroup(-1, "next"));
     }},
    {"IdCountBelowAnIdRead",
     [](const SavedFolder& f) {
         // The counter ends at the larger of the count in the file and the highest id read, nested
         // records included. Here that is max(3, 12), so the next group is 13.
         WriteFile(f.File("OrganizationGroup.xml"),
                   "<OrganizationGroup version=\"1.0\" idCount=\"3\"><Group idUnique=\"7\" idGroup=\"-1\">"
                   "<Group idUnique=\"12\" idGroup=\"7\"/></Group></OrganizationGroup>");
     },
     0, [](OrganizationManager& o) { EXPECT_EQ(13, o.AddGroup(-1, "next")); }},
    {"MissingIdCountKeepsTheDefaultIdsFree",
     [](const SavedFolder& f) {
         // With no count at all, the group counter must still pass the default group and give 2.
         // The device file says 0 and holds nothing, and devices have no default record, so their
         // first id is 1.
         WriteFile(
             f.File("OrganizationGroup.xml"),
             "<OrganizationGroup version=\"1.0\"><Group idUnique=\"1\" idGroup=\"-1\"/></OrganizationGroup>");
         WriteFile(f.File("OrganizationDevice.xml"), "<OrganizationDevice version=\"2.0\" idCount=\"0\"/>");
     },
     0,
     [](OrganizationManager& o) {
         EXPECT_EQ(2, o.AddGroup(-1, "next")) << "never the default group's id";
         EXPECT_EQ(1, o.AddDevice(1, "d", "", 0, "", "", 0, 0, 0));
     }},
    {"GroupOneRenamesTheDefaultGroup",
     [](const SavedFolder& f) {
         // The default group already exists when its record is read. The file may rename it, but
         // the parent 5 named here is ignored and the group stays below the root.
         WriteFile(f.File("OrganizationGroup.xml"),
                   "<OrganizationGroup version=\"1.0\" idCount=\"1\"><Group idUnique=\"1\" idGroup=\"5\" "
                   "name=\"Mine\"/></OrganizationGroup>");
     },
     0,
     [](OrganizationManager& o) {
         GroupNode g;
         o.GetGroup(1, g);
         EXPECT_EQ("Mine", g.name);
         EXPECT_EQ(-1, g.idGroup) << "its parent stays";
     }},
    {"IndexWithoutRoot", [](const SavedFolder& f) { WriteFile(f.Index(), "<Other version=\"1.0\"/>"); }, -1,
     [](OrganizationManager& o) { EXPECT_EQ(2, CountOf(o, &OrganizationManager::GetAllGroupIds)); }},
    {"MissingKindFileStopsAfterWhatWasRead",
     [](const SavedFolder& f) { boost::filesystem::remove(f.File("OrganizationChannel.xml")); }, -1,
     [](OrganizationManager& o) {
         // Group, region and device precede the channel file in the index, so they are loaded. The
         // e-map file comes after it and is never reached, so only the e-map root is there.
         EXPECT_EQ(1, CountOf(o, &OrganizationManager::GetAllDeviceIds));
         EXPECT_EQ(0, CountOf(o, &OrganizationManager::GetAllChannelIds));
         EXPECT_EQ(1, CountOf(o, &OrganizationManager::GetAllEmapIds));
     }},
    {"KindFileWithoutRoot",
     [](const SavedFolder& f) { WriteFile(f.File("OrganizationRegion.xml"), "<Wrong version=\"1.0\"/>"); },
     -1,
     [](OrganizationManager& o) {
         // Groups were read before the bad region file and stay in the store: the root, the
         // default and "g2". Devices come after it and are missing.
         EXPECT_EQ(3, CountOf(o, &OrganizationManager::GetAllGroupIds));
         EXPECT_EQ(0, CountOf(o, &OrganizationManager::GetAllDeviceIds));
     }},
    {"KindFileNotXml", [](const SavedFolder& f) { WriteFile(f.File("OrganizationDevice.xml"), "<Organiz"); },
     -1, [](OrganizationManager& o) { EXPECT_EQ(0, CountOf(o, &OrganizationManager::GetAllDeviceIds)); }},
    {"KindFileOutsideTheFolderIsRefused",
     [](const SavedFolder& f) {
         // A valid group file is put at the place the index names, so the failure comes from the
         // subfolder in the name and not from a missing file.
         orgtest::MakeDir(f.File("sub"));
         WriteFile(f.File("sub/OrganizationGroup.xml"), ReadFile(f.File("OrganizationGroup.xml")));
         WriteFile(f.Index(),
                   Replace(kIndex, "<Group>OrganizationGroup.xml", "<Group>sub/OrganizationGroup.xml"));
     },
     -1, [](OrganizationManager& o) { EXPECT_EQ(2, CountOf(o, &OrganizationManager::GetAllGroupIds)); }},
    {"KindFileAboveTheFolderIsRefused",
     [](const SavedFolder& f) {
         WriteFile(f.Index(),
                   Replace(kIndex, "<Group>OrganizationGroup.xml", "<Group>../OrganizationGroup.xml"));
     },
     -1, [](OrganizationManager& o) { EXPECT_EQ(2, CountOf(o, &OrganizationManager::GetAllGroupIds)); }},
    {"OtherElementsOfTheIndexAreSkipped",
     [](const SavedFolder& f) { WriteFile(f.Index(), Replace(kIndex, "<Group>", "<Note>hi</Note><Group>")); },
     0, [](OrganizationManager& o) { EXPECT_EQ(2, CountOf(o, &OrganizationManager::GetAllChannelIds)); }},
};

// Uses the name from the table, so a failing case is reported by what it is about and not by its
// position.
INSTANTIATE_TEST_SUITE_P(Cases, LoadCaseTest, ::testing::ValuesIn(kLoadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) {
                             return std::string(info.param.pszName);
                         });

// Checks that each failed load says why and where: the level 6 lines, the file they come from and
// the method that logged them.
TEST(OrganizationFiles, LoadFailuresLogTheirMessages) {
    struct Case {
        const char* pszFile;
        const char* pszContent;
        // All of these must be logged. %PATH% stands for the full path of the damaged file, which
        // is known only once the temporary folder of the case exists.
        std::vector<std::string> texts;
    };
    // A bad kind file gives two lines, the cause and the loader that failed. A bad index gives the
    // cause alone.
    const Case cases[] = {
        {"OrganizationGroup.xml", "<bad", {"load_file %PATH% failed", "LoadGroupXml failed."}},
        {"OrganizationRegion.xml", "<x/>", {"no root node.", "LoadRegionXml failed."}},
        {"OrganizationDevice.xml", "<x/>", {"no root node.", "LoadDeviceXml failed."}},
        {"OrganizationChannel.xml", "<x/>", {"no root node.", "LoadChannelXml failed."}},
        {"OrganizationEmap.xml", "<x/>", {"no root node.", "LoadEmapXml failed."}},
        {"Organization.xml", "<x/>", {"no root node."}},
        {"Organization.xml", "<x", {"load_file %PATH% failed."}},
    };
    for (const Case& c : cases) {
        SavedFolder f;
        WriteFile(f.File(c.pszFile), c.pszContent);
        // Made after the folder, whose constructor loads a missing index itself, so messages from
        // that load cannot pass for the ones expected here.
        orgtest::LogCapture log;
        Store s;
        EXPECT_EQ(-1, s->LoadOrganizationXml(f.Index().c_str())) << c.pszFile;
        for (std::string strText : c.texts) {
            strText = Replace(strText, "%PATH%", f.File(c.pszFile));
            const ozl::DLogLine* pLine = log.Find(6, strText);
            // Must be an ASSERT, as the line found is dereferenced right after it.
            ASSERT_NE(nullptr, pLine) << c.pszFile << ": " << strText;
            EXPECT_NE(std::string::npos, pLine->strFile.find("OrganizationManager")) << pLine->strFile;
            EXPECT_EQ(0u, pLine->strFunction.find("KelvoLogic::OrganizationManager::Load"))
                << pLine->strFunction;
        }
    }
}

// Deleting e-map 1 leaves its child, e-map 2, with no way to be reached from the root. The save
// must then write no element at all, not a child whose parent is gone.
TEST(OrganizationFiles, SavingAfterDeletingAParentEmapDropsItsChildren) {
    SavedFolder f;
    Store s;
    ASSERT_EQ(0, s->LoadOrganizationXml(f.Index().c_str()));
    ASSERT_EQ(0, s->DelEmap(1));
    ASSERT_EQ(0, s->SaveOrganizationXml(f.Index().c_str()));
    pugi::xml_document doc;
    doc.load_file(f.File("OrganizationEmap.xml").c_str());
    EXPECT_FALSE(doc.child("OrganizationEmap").first_child());
    Store again;
    ASSERT_EQ(0, again->LoadOrganizationXml(f.Index().c_str()));
    EXPECT_EQ(1, CountOf(again.store, &OrganizationManager::GetAllEmapIds));
    // The last id given out was 2. It is saved as the count although no e-map is left, so a
    // deleted id is not used again.
    EXPECT_EQ(3, again->AddEmap(-1, 1, 1, "n", "", "")) << "the counter went on";
}

// Each add names exactly one missing node. An e-map refers to three (parent, group and region), so
// it is tried three times with one of them wrong each time.
TEST(OrganizationFiles, AddsUnderMissingParentsAreRefusedAndNothingIsWritten) {
    kelvotest::TempDir dir;
    Store s;
    s->LoadOrganizationXml(dir.File("Organization.xml").c_str());
    EXPECT_EQ(OrganizationManager::ADD_REFUSED, s->AddGroup(99, "orphan"));
    EXPECT_EQ(OrganizationManager::ADD_REFUSED, s->AddRegion(98, "orphan"));
    EXPECT_EQ(OrganizationManager::ADD_REFUSED, s->AddDevice(77, "no group", "", 0, "", "", 0, 0, 0));
    EXPECT_EQ(OrganizationManager::ADD_REFUSED, s->AddEmap(55, 1, 1, "no parent", "", ""));
    EXPECT_EQ(OrganizationManager::ADD_REFUSED, s->AddEmap(-1, 66, 1, "no group", "", ""));
    EXPECT_EQ(OrganizationManager::ADD_REFUSED, s->AddEmap(-1, 1, 66, "no region", "", ""));
    ASSERT_EQ(0, s->SaveOrganizationXml(dir.File("Organization.xml").c_str()));
    Store loaded;
    ASSERT_EQ(0, loaded->LoadOrganizationXml(dir.File("Organization.xml").c_str()));
    EXPECT_EQ(orgtest::Dump(s.store), orgtest::Dump(loaded.store));
    EXPECT_EQ(0, CountOf(loaded.store, &OrganizationManager::GetAllDeviceIds));
    // The default group has 1, so the next one is 2 only if the refused add with parent 99 left
    // the counter alone.
    EXPECT_EQ(2, s->AddGroup(-1, "first real id")) << "a refused add takes no id";
}

// The region file fails: the save is one commit, so none of the six files changes.
TEST(OrganizationFiles, AFailedKindFileLeavesEveryFileAsItWas) {
    SavedFolder f;
    std::string strIndex = ReadFile(f.Index());
    std::string strGroups = ReadFile(f.File("OrganizationGroup.xml"));
    std::string strDevices = ReadFile(f.File("OrganizationDevice.xml"));
    std::string strChannels = ReadFile(f.File("OrganizationChannel.xml"));
    std::string strEmaps = ReadFile(f.File("OrganizationEmap.xml"));
    std::string strRegions = ReadFile(f.File("OrganizationRegion.xml"));
    Store s;
    ASSERT_EQ(0, s->LoadOrganizationXml(f.Index().c_str()));
    // The new group and device make those two files differ from what is on disk. Without such
    // changes the comparisons below could not tell an early write from none.
    s->AddGroup(-1, "new group");
    s->AddDevice(1, "new device", "", 0, "", "", 0, 0, 0);
    // A folder in the region file's place cannot be replaced by a file.
    ASSERT_EQ(0, std::remove(f.File("OrganizationRegion.xml").c_str()));
    // The entry inside keeps the folder from being empty, so a plain remove cannot clear the way
    // either.
    orgtest::MakeDir(f.File("OrganizationRegion.xml/blocker"));
    orgtest::LogCapture log;
    EXPECT_EQ(-1, s->SaveOrganizationXml(f.Index().c_str()));
    EXPECT_TRUE(log.Has(6, "SaveRegionXml failed."));
    EXPECT_EQ(strIndex, ReadFile(f.Index()));
    EXPECT_EQ(strGroups, ReadFile(f.File("OrganizationGroup.xml")));
    boost::system::error_code ec;
    // Looks for leftovers of the abandoned commit: a name outside the set or a work file counts as
    // one. The blocking folder passes, since it has the region file's name. The error_code forms
    // do not throw, and an error ends the scan.
    for (boost::filesystem::directory_iterator it(f.File(""), ec), end; !ec && it != end; it.increment(ec)) {
        EXPECT_TRUE(FileSetCommit::IsSetName(it->path().filename().string()) &&
                    !FileSetCommit::IsWorkFile(it->path().filename().string()))
            << "left behind: " << it->path();
    }
    // The region file was taken away by the test itself, so it is put back. The closing load then
    // shows that the other five still form a readable set with it.
    boost::filesystem::remove_all(f.File("OrganizationRegion.xml"), ec);
    orgtest::WriteFile(f.File("OrganizationRegion.xml"), strRegions);
    EXPECT_EQ(strDevices, ReadFile(f.File("OrganizationDevice.xml")));
    EXPECT_EQ(strChannels, ReadFile(f.File("OrganizationChannel.xml")));
    EXPECT_EQ(strEmaps, ReadFile(f.File("OrganizationEmap.xml")));
    Store loaded;
    EXPECT_EQ(0, loaded->LoadOrganizationXml(f.Index().c_str()));
}

// Blocks the save at two points, first the lock and then the index itself. Both times the save
// must answer -1 and leave the group file with its old bytes, although the store holds a new
// group.
TEST(OrganizationFiles, FailedIndexWriteTouchesNoKindFile) {
    SavedFolder f;
    std::string strIndex = ReadFile(f.Index());
    std::string strGroups = ReadFile(f.File("OrganizationGroup.xml"));
    Store s;
    ASSERT_EQ(0, s->LoadOrganizationXml(f.Index().c_str()));
    s->AddGroup(-1, "new group");
    // A folder in the place of the set's lock file: no writer can start.
    const std::string strLock = FileSetCommit::LockPath(FolderOf(f.Index()));
    orgtest::MakeDir(strLock + "/blocker");
    {
        orgtest::LogCapture log;
        // The store keeps its unsaved group after the failure, so the second attempt further down
        // again has something to write.
        EXPECT_EQ(-1, s->SaveOrganizationXml(f.Index().c_str()));
        EXPECT_TRUE(log.Has(6, "save_file " + f.Index() + " failed."));
    }
    EXPECT_EQ(strIndex, ReadFile(f.Index())) << "never truncated";
    EXPECT_EQ(strGroups, ReadFile(f.File("OrganizationGroup.xml")));
    boost::system::error_code ec;
    // The lock has to be free again, or the next save would stop at the same point and never get
    // to the index.
    boost::filesystem::remove_all(strLock, ec);
    // A folder in the index's place: the index write fails, and with it the set.
    ASSERT_EQ(0, std::remove(f.Index().c_str()));
    orgtest::MakeDir(f.Index() + "/blocker");
    {
        // A fresh capture, so the message of the first failure cannot satisfy the expectation for
        // this one.
        orgtest::LogCapture log;
        EXPECT_EQ(-1, s->SaveOrganizationXml(f.Index().c_str()));
        EXPECT_TRUE(log.Has(6, "OrganizationManager saveXMLFile Fail: " + f.Index()));
        EXPECT_TRUE(log.Has(6, "save_file " + f.Index() + " failed."));
    }
    EXPECT_EQ(strGroups, ReadFile(f.File("OrganizationGroup.xml")));
}

// Writer w's organisation: every kind names the writer, and there are enough records that a save takes a
// moment.
void FillAsWriter(OrganizationManager& store, int iWriter) {
    // The name goes into a record of every kind, so files of the two writers differ in every kind
    // and a mixed set is recognisable.
    const std::string strName = "writer " + std::to_string(iWriter);
    int64_t g = store.AddGroup(-1, strName.c_str());
    int64_t r = store.AddRegion(-1, strName.c_str());
    for (int i = 0; i < 150; ++i) {
        int64_t d = store.AddDevice(g, strName.c_str(), "10.0.0.1", 37777, "admin", "secret", 1, 0, 2);
        store.AddChannel(d, r, strName.c_str(), 0, 1);
    }
    store.AddEmap(-1, g, r, strName.c_str(), "", "");
}

// Two processes save different trees to one path while the files are loaded again and again.
// Whatever moment a load hits, it must see the whole save of one writer.
TEST(OrganizationFiles, TwoProcessesSavingOneOrganisationLeaveOneWholeSave) {
    kelvotest::TempDir dir;
    const std::string strIndex = dir.File("Organization/Organization.xml");
    orgtest::MakeDir(dir.File("Organization"));
    // What a load of each writer's save gives.
    std::string astrDump[2];
    // Builds the two reference dumps through the real path, by save and load. The loop also leaves
    // writer 1's save on disk, so the first load of the concurrent run already finds a complete
    // set.
    for (int iWriter = 0; iWriter < 2; ++iWriter) {
        Store s;
        s->LoadOrganizationXml(dir.File("none/Organization.xml").c_str());
        FillAsWriter(s.store, iWriter);
        ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
        Store loaded;
        ASSERT_EQ(0, loaded->LoadOrganizationXml(strIndex.c_str()));
        astrDump[iWriter] = Dump(loaded.store);
    }
    // If both dumps were equal, the check below could not tell one writer's save from the other's.
    ASSERT_NE(astrDump[0], astrDump[1]);
    kelvotest::SharedWriters writers(
        [&strIndex, &dir](int iWriter, int64_t) {
            // The store is kept between saves with its tree unchanged. By the next save the other
            // writer may have replaced the files, so this also tries a store that would like to
            // leave out what it wrote before.
            static Store* s_pStore = nullptr;  // one per writer process, made at its first save
            if (s_pStore == nullptr) {
                s_pStore = new Store;
                (*s_pStore)->LoadOrganizationXml(dir.File("none/Organization.xml").c_str());
                FillAsWriter(s_pStore->store, iWriter);
            }
            return (*s_pStore)->SaveOrganizationXml(strIndex.c_str());
        },
        [&strIndex, &astrDump] {
            Store loaded;
            // A load that fails counts as a broken state too, not just a tree that matches neither
            // writer.
            if (loaded->LoadOrganizationXml(strIndex.c_str()) != 0) return false;
            std::string strDump = Dump(loaded.store);
            return strDump == astrDump[0] || strDump == astrDump[1];
        });
    int iLoads = writers.RunConcurrent(std::chrono::milliseconds(2000));
    // These lower bounds show that loads and both writers really made progress. Without them, zero
    // failures would prove nothing.
    EXPECT_GT(iLoads, 20);
    EXPECT_GT(writers.Saves(0), 5);
    EXPECT_GT(writers.Saves(1), 5);
    EXPECT_EQ(0, writers.Failures());
    EXPECT_GE(writers.RunKills(60, std::chrono::seconds(20)), 20);
    std::printf("loads %d, saves %lld\n", iLoads, static_cast<long long>(writers.Saves()));
}

TEST(OrganizationFiles, TheFilesAreOwnerOnlyWhateverTheyReplace) {
    SavedFolder f;
    // Opens the index and the device file, which holds the credentials, to group and others for
    // reading. The save must not carry this wider mode over.
    for (const char* psz : {"Organization.xml", "OrganizationDevice.xml"}) ::chmod(f.File(psz).c_str(), 0644);
    Store s;
    ASSERT_EQ(0, s->LoadOrganizationXml(f.Index().c_str()));
    ASSERT_EQ(0, s->SaveOrganizationXml(f.Index().c_str()));
    for (const char* psz : {"Organization.xml", "OrganizationDevice.xml"}) {
        struct stat st;
        ASSERT_EQ(0, ::stat(f.File(psz).c_str(), &st)) << psz;
        // The mask drops the file type bits of st_mode and leaves the permission bits alone.
        EXPECT_EQ(0600u, st.st_mode & 0777) << psz;
    }
}

// First reads an e-map file nested 200000 deep, then writes and rereads a chain of 3000. Code that
// calls itself once per level could use up the stack on such input.
TEST(OrganizationFiles, DeeplyNestedFilesNeedNoRecursion) {
    kelvotest::TempDir dir;
    {
        // Writes a complete set, so only the e-map file has to be replaced by the deep one and the
        // index stays valid.
        Store s;
        ASSERT_EQ(0, s->SaveOrganizationXml(dir.File("Organization.xml").c_str()));
    }
    const int kDepth = 200000;
    std::string strXml = "<OrganizationEmap version=\"1.0\" idCount=\"1\">";
    // Enough for the whole text without growing again: with six-digit ids an opening tag takes 40
    // bytes and the closing tag 7, so 47 for a level.
    strXml.reserve(kDepth * 48);
    for (int i = 1; i <= kDepth; ++i) {
        // Element i names i - 1 as its parent, which agrees with the nesting. The first names the
        // root, -1.
        strXml += "<Emap idUnique=\"" + std::to_string(i) + "\" idEmap=\"" +
                  std::to_string(i == 1 ? -1 : i - 1) + "\">";
    }
    for (int i = 0; i < kDepth; ++i) strXml += "</Emap>";
    strXml += "</OrganizationEmap>";
    WriteFile(dir.File("OrganizationEmap.xml"), strXml);
    Store s;
    ASSERT_EQ(0, s->LoadOrganizationXml(dir.File("Organization.xml").c_str()));
    // One more than the depth, because the list includes the root e-map.
    EXPECT_EQ(kDepth + 1, CountOf(s.store, &OrganizationManager::GetAllEmapIds));
    EmapNode deepest;
    ASSERT_EQ(0, s->GetEmap(kDepth, deepest));
    EXPECT_EQ(kDepth - 1, deepest.idEmap);
    // Writing a chain: the indentation stops growing at a fixed depth, and the chain reads back whole.
    Store chain;
    // The chain refers to group 1 and region 1. An e-map whose group or region does not exist is
    // refused, so the defaults must be there first.
    chain->AddDefaultNodes();
    int64_t idParent = -1;
    // Each new id becomes the parent of the next e-map. The ids run from 1 to 3000, so the last
    // one hangs below 2999.
    for (int i = 0; i < 3000; ++i) idParent = chain->AddEmap(idParent, 1, 1, "", "", "");
    ASSERT_EQ(0, chain->SaveOrganizationXml(dir.File("Organization.xml").c_str()));
    Store reread;
    ASSERT_EQ(0, reread->LoadOrganizationXml(dir.File("Organization.xml").c_str()));
    EXPECT_EQ(3001, CountOf(reread.store, &OrganizationManager::GetAllEmapIds));
    EmapNode last;
    ASSERT_EQ(0, reread->GetEmap(3000, last));
    EXPECT_EQ(2999, last.idEmap);
}

// The handwritten file has a regular e-map 1 and a second element that claims the root's own id
// -1. The load succeeds, drops that element and keeps the root as it was.
TEST(OrganizationFiles, ARootIdInTheEmapFileCannotReplaceTheRoot) {
    kelvotest::TempDir dir;
    {
        Store s;
        s->AddEmap(-1, 1, 1, "top", "", "");
        ASSERT_EQ(0, s->SaveOrganizationXml(dir.File("Organization.xml").c_str()));
    }
    WriteFile(dir.File("OrganizationEmap.xml"),
              "<OrganizationEmap version=\"1.0\" idCount=\"1\"><Emap idUnique=\"1\" idEmap=\"-1\"/>"
              "<Emap idUnique=\"-1\" idEmap=\"-1\" name=\"evil\"/></OrganizationEmap>");
    Store s;
    ASSERT_EQ(0, s->LoadOrganizationXml(dir.File("Organization.xml").c_str()));
    EmapNode root;
    s->GetEmap(-1, root);
    // If the second element had taken the root's place, the name "evil" would show, and the root,
    // named as its own parent, could appear among its children.
    EXPECT_EQ(std::set<int64_t>{1}, root.childEmapIds);
    EXPECT_TRUE(root.name.empty());
    EXPECT_EQ(0, s->SaveOrganizationXml(dir.File("Organization.xml").c_str()));
}

TEST(OrganizationFiles, PathsTooLongAreRefusedNotCut) {
    kelvotest::TempDir dir;
    struct Case {
        const char* pszWhat;
        std::string strPath;
    };
    // Linux allows 255 bytes for one name and 4096 for a path. The 260 letters of the second case
    // break the first limit alone, while the first case breaks both.
    const Case cases[] = {
        {"whole path",
         dir.Path() + "/" + std::string(300, 'a') + "/" + std::string(4000, 'b') + "/Organization.xml"},
        {"one name", dir.Path() + "/" + std::string(260, 'n') + "/Organization.xml"},
    };
    for (const Case& c : cases) {
        orgtest::LogCapture log;
        Store s;
        EXPECT_EQ(-1, s->LoadOrganizationXml(c.strPath.c_str())) << c.pszWhat;
        EXPECT_EQ(-1, s->SaveOrganizationXml(c.strPath.c_str())) << c.pszWhat;
        // Load, save and check each take a path from the caller, so each has to refuse it.
        EXPECT_FALSE(s->CheckOrganizationXml(c.strPath.c_str())) << c.pszWhat;
        bool bLogged = false;
        for (const ozl::DLogLine& line : log.Lines()) {
            bLogged |= line.iLevel == 6 && line.strText.find("too long") != std::string::npos;
        }
        EXPECT_TRUE(bLogged) << c.pszWhat;
    }
    // A path cut to fit would name some other file or folder and leave it here, so the folder must
    // still be empty after both saves.
    EXPECT_TRUE(boost::filesystem::is_empty(dir.Path()));
}

TEST(OrganizationFiles, IndexPathWithoutFolder) {
    // With true the temporary folder is also the working directory: the bare file name used below
    // ends up in it.
    kelvotest::TempDir dir(true);
    {
        Store s;
        s->AddGroup(-1, "here");
        ASSERT_EQ(0, s->SaveOrganizationXml("Organization.xml"));
    }
    EXPECT_TRUE(Exists(dir.File("OrganizationGroup.xml")));
    EXPECT_FALSE(Exists(dir.File("Organization_bak.xml")));
    Store s;
    ASSERT_EQ(0, s->LoadOrganizationXml("Organization.xml"));
    // The root, the default group and "here". A count of 3 also shows that "here" was not given
    // the default group's id 1.
    EXPECT_EQ(3, CountOf(s.store, &OrganizationManager::GetAllGroupIds));
}

}  // namespace

namespace {

// Bad files: what loads, what is logged, and that the next save writes the same tree back.
struct BadFileCase {
    const char* pszName;
    // Only this file is replaced. The others may then name records that no longer exist, for
    // example device 1 naming group 2 after a new group file without it, and the load has to cope
    // with that as well.
    const char* pszFile;
    const char* pszXml;
    int iLoad;
    const char* pszLogged;  // a piece of a level 6 line, or null
    // May be null. It is called only for a load that succeeded, after the save and reload
    // comparison.
    std::function<void(OrganizationManager&)> check;
};

// Returns a value, so it cannot use ASSERT. For a missing id it reports a failure and hands back
// an empty node, and the caller's own checks go on.
GroupNode GroupOf(OrganizationManager& o, int64_t id) {
    GroupNode node;
    EXPECT_EQ(0, o.GetGroup(id, node)) << id;
    return node;
}

// For each damaged file the table fixes the repair: the first of two equal ids wins, ids that
// cannot be used are skipped, and a record with no usable parent moves to a default place. These
// loads still answer 0. Just the index that lists a kind twice is refused.
const BadFileCase kBadFiles[] = {
    {"DuplicateGroupKeepsTheFirst", "OrganizationGroup.xml",
     "<OrganizationGroup version=\"1.0\" idCount=\"6\"><Group idUnique=\"5\" idGroup=\"-1\" name=\"first\"/>"
     "<Group idUnique=\"6\" idGroup=\"-1\" name=\"other\"/>"
     "<Group idUnique=\"5\" idGroup=\"6\" name=\"second\"/></OrganizationGroup>",
     0, "group 5 appears twice",
     [](OrganizationManager& o) {
         EXPECT_EQ("first", GroupOf(o, 5).name);
         // The repeated element names group 6 as its parent. Had it been linked before it was
         // dropped, group 6 would list 5 as a child.
         EXPECT_TRUE(GroupOf(o, 6).childGroupIds.empty());
         EXPECT_EQ(0, o.DelGroup(5));
         EXPECT_EQ(0, o.DelGroup(6)) << "no second link keeps a group from being deleted";
     }},
    // Ids out of order, a repeat of an id read in order (5) and of one read out of order (7).
    {"ChannelsInAnyOrderKeepTheFirstOfEachId", "OrganizationChannel.xml",
     "<OrganizationChannel version=\"1.0\" idCount=\"2\">"
     "<Channel idUnique=\"5\" idDevice=\"1\" idRegion=\"2\" name=\"first5\" no=\"0\" type=\"1\"/>"
     "<Channel idUnique=\"9\" idDevice=\"1\" idRegion=\"1\" name=\"first9\" no=\"1\" type=\"1\"/>"
     "<Channel idUnique=\"7\" idDevice=\"1\" idRegion=\"2\" name=\"first7\" no=\"2\" type=\"1\"/>"
     "<Channel idUnique=\"5\" idDevice=\"1\" idRegion=\"1\" name=\"second5\" no=\"3\" type=\"1\"/>"
     "<Channel idUnique=\"7\" idDevice=\"1\" idRegion=\"1\" name=\"second7\" no=\"4\" type=\"1\"/>"
     "<Channel idUnique=\"3\" idDevice=\"1\" idRegion=\"1\" name=\"first3\" no=\"5\" type=\"1\"/>"
     "</OrganizationChannel>",
     0, "channel 7 appears twice",
     [](OrganizationManager& o) {
         std::vector<int64_t> ids;
         ASSERT_EQ(0, o.GetAllChannelIds(ids));
         EXPECT_EQ((std::vector<int64_t>{3, 5, 7, 9}), ids);
         std::vector<ChannelNode> nodes;
         ASSERT_EQ(0, o.GetAllChannels(nodes));
         ASSERT_EQ(4u, nodes.size());
         // Each repeat has a name beginning with "second", so the names show which of two records
         // stayed.
         for (const ChannelNode& node : nodes) EXPECT_EQ("first" + std::to_string(node.idUnique), node.name);
         RegionNode region;
         ASSERT_EQ(0, o.GetRegion(2, region));
         // The first records of 5 and 7 name region 2 and their repeats region 1, so a repeat that
         // was taken would change this set.
         EXPECT_EQ((std::set<int64_t>{5, 7}), region.channelIds);
         DeviceNode device;
         ASSERT_EQ(0, o.GetDevice(1, device));
         EXPECT_EQ((std::set<int64_t>{3, 5, 7, 9}), device.channelIds);
         // The file claims a count of 2, but the highest id read is 9 and it was not the last one
         // in the file.
         EXPECT_EQ(10, o.AddChannel(1, 1, "new", 6, 1)) << "the counter passed every id read";
     }},
    {"DuplicateDeviceKeepsTheFirst", "OrganizationDevice.xml",
     "<OrganizationDevice version=\"2.0\" idCount=\"3\"><Device idUnique=\"3\" idGroup=\"1\" name=\"first\"/>"
     "<Device idUnique=\"3\" idGroup=\"2\" name=\"second\"/></OrganizationDevice>",
     0, "device 3 appears twice",
     [](OrganizationManager& o) {
         DeviceNode node;
         ASSERT_EQ(0, o.GetDevice(3, node));
         EXPECT_EQ("first", node.name);
         // The first record is in group 1 and the repeat in group 2. The link must exist on the
         // winning side only.
         EXPECT_EQ(std::set<int64_t>{3}, GroupOf(o, 1).deviceIds);
         EXPECT_TRUE(GroupOf(o, 2).deviceIds.empty());
     }},
    {"IdsBeyond64BitsAreSkipped", "OrganizationGroup.xml",
     "<OrganizationGroup version=\"1.0\" idCount=\"2\">"
     "<Group idUnique=\"99999999999999999999\" idGroup=\"-1\" name=\"huge\"/>"
     "<Group idUnique=\"-9223372036854775809\" idGroup=\"-1\" name=\"tiny\"/>"
     "<Group idUnique=\"9223372036854775807\" idGroup=\"-1\" name=\"largest\"/></OrganizationGroup>",
     0, "not a record id",
     [](OrganizationManager& o) {
         std::vector<GroupNode> groups;
         o.GetAllGroups(groups);
         // Two of the numbers do not fit in 64 signed bits: the first is larger than
         // 9223372036854775807 and the second is one below the smallest value. The third is
         // exactly the largest and is accepted.
         EXPECT_EQ(3u, groups.size()) << "the root, the default group and the largest id";
         EXPECT_EQ("largest", GroupOf(o, INT64_MAX).name);
         // No id can follow INT64_MAX, as adding one would overflow. The counter must not pass
         // into negative numbers, where -1 is the root.
         EXPECT_EQ(0, o.AddGroup(-1, "next")) << "the count starts again at 0, never below the roots";
     }},
    {"IdsBelowTheRootsAreSkipped", "OrganizationRegion.xml",
     "<OrganizationRegion version=\"1.0\" idCount=\"1\"><Region idUnique=\"-5\" idRegion=\"-1\"/>"
     "<Region idUnique=\"-1\" idRegion=\"-1\" name=\"root\"/></OrganizationRegion>",
     0, "skipped",
     [](OrganizationManager& o) {
         RegionNode node;
         // The two elements fare differently: -5 leaves no record, while -1 exists anyway as the
         // root and keeps its empty name.
         EXPECT_EQ(-1, o.GetRegion(-5, node));
         ASSERT_EQ(0, o.GetRegion(-1, node));
         EXPECT_EQ("", node.name);
     }},
    {"SelfParentHangsBelowTheDefault", "OrganizationGroup.xml",
     "<OrganizationGroup version=\"1.0\" idCount=\"5\"><Group idUnique=\"5\" idGroup=\"5\" name=\"self\"/>"
     "</OrganizationGroup>",
     0, "group 5 hung below no group",
     [](OrganizationManager& o) {
         // A group that is its own parent would never be reached from the root. It moves below the
         // default group 1 and must not stay in its own list of children.
         EXPECT_EQ(1, GroupOf(o, 5).idGroup);
         EXPECT_TRUE(GroupOf(o, 5).childGroupIds.empty());
     }},
    {"RegionCycleHangsBelowTheDefault", "OrganizationRegion.xml",
     "<OrganizationRegion version=\"1.0\" idCount=\"6\"><Region idUnique=\"5\" idRegion=\"6\"/>"
     "<Region idUnique=\"6\" idRegion=\"5\"/></OrganizationRegion>",
     0, "hung below no region",
     [](OrganizationManager& o) {
         RegionNode r5, r6;
         o.GetRegion(5, r5);
         o.GetRegion(6, r6);
         // Cutting one link is enough to open the circle. Either region may be the one moved below
         // region 1, as long as the other keeps its parent, so both outcomes are accepted.
         EXPECT_TRUE((r5.idRegion == 1 && r6.idRegion == 5) || (r6.idRegion == 1 && r5.idRegion == 6));
     }},
    {"OrphanEmapBecomesTopLevel", "OrganizationEmap.xml",
     "<OrganizationEmap version=\"1.0\" idCount=\"4\"><Emap idUnique=\"4\" idEmap=\"99\" idGroup=\"77\" "
     "idRegion=\"78\" name=\"lost\"/></OrganizationEmap>",
     0, "e-map 4 hung below no e-map",
     [](OrganizationManager& o) {
         EmapNode node;
         ASSERT_EQ(0, o.GetEmap(4, node));
         // An e-map with a missing parent goes to the top level, below -1, unlike groups and
         // regions, which go below 1. Its missing group is replaced by the default group.
         EXPECT_EQ(-1, node.idEmap);
         EXPECT_EQ(1, node.idGroup);
         EXPECT_EQ(1u, GroupOf(o, 1).emapIds.count(4));
     }},
    {"OrphanDeviceAndChannelMoveToTheDefaults", "OrganizationDevice.xml",
     "<OrganizationDevice version=\"2.0\" idCount=\"1\"><Device idUnique=\"1\" idGroup=\"42\" name=\"lost\"/>"
     "</OrganizationDevice>",
     0, "device 1 named no group",
     [](OrganizationManager& o) {
         DeviceNode node;
         ASSERT_EQ(0, o.GetDevice(1, node));
         EXPECT_EQ(1, node.idGroup);
         // Moving the device is done on both sides: it names group 1, and group 1 lists it.
         EXPECT_EQ(1u, GroupOf(o, 1).deviceIds.count(1));
     }},
    {"AKindListedTwiceIsRefused", "Organization.xml",
     "<Organization version=\"1.0\"><Group>OrganizationGroup.xml</Group><Group>OrganizationGroup.xml</Group>"
     "<Region>OrganizationRegion.xml</Region><Device>OrganizationDevice.xml</Device>"
     "<Channel>OrganizationChannel.xml</Channel><Emap>OrganizationEmap.xml</Emap></Organization>",
     -1, "lists the Group file twice", nullptr},
};

class BadFileTest : public ::testing::TestWithParam<BadFileCase> {};

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Each file as given and with the declaration the store writes in front (a large file that begins so is
// read in pieces).
TEST_P(BadFileTest, LoadsSafelyAndSavesWhatLoaded) {
    const BadFileCase& c = GetParam();
    // Each case runs twice, because the text at the start of a file decides how it is read and
    // both ways must repair the same damage.
    for (const std::string& strHead : {std::string(), std::string(kDeclaration)}) {
        SCOPED_TRACE(strHead);
        SavedFolder f;
        WriteFile(f.File(c.pszFile), strHead + c.pszXml);
        orgtest::LogCapture log;
        Store s;
        ASSERT_EQ(c.iLoad, s->LoadOrganizationXml(f.Index().c_str()));
        if (c.pszLogged != nullptr) {
            bool bLogged = false;
            // Any matching level 6 line will do, since one damaged file can cause several messages
            // about other records.
            for (const ozl::DLogLine& line : log.Lines())
                bLogged |= line.iLevel == 6 && line.strText.find(c.pszLogged) != std::string::npos;
            EXPECT_TRUE(bLogged) << c.pszLogged;
        }
        // After a refused load there is no tree to save back, so this goes on to the next heading.
        if (c.iLoad != 0) continue;
        std::string strLoaded = Dump(s.store);
        ASSERT_EQ(0, s->SaveOrganizationXml(f.Index().c_str()));
        Store again;
        ASSERT_EQ(0, again->LoadOrganizationXml(f.Index().c_str()));
        // The first load repaired the tree in memory. The save must put the repaired tree into the
        // files, so that loading them gives the same dump again.
        EXPECT_EQ(strLoaded, Dump(again.store)) << "the next save writes everything that loaded";
        // Runs last, because several checks add or delete records and would spoil the comparison
        // above.
        if (c.check) c.check(s.store);
    }
}

// A channel file of many pieces reads as a whole parse reads it (the same file without the declaration):
// the same records, each repeat logged once; a comment holding channels, long enough to be cut inside,
// stays a comment; damage past the first pieces fails the load with no line of what the pieces read.
TEST(OrganizationFiles, ALargeChannelFileReadsAsAWholeParseWould) {
    // One element of about 100 bytes, so 6000 of them make some 600 KB. The region alternates
    // between 2 for odd ids and 1 for even ones, and both exist in the saved folder.
    auto channel = [](int id, const std::string& strName) {
        return "\t<Channel idUnique=\"" + std::to_string(id) + "\" idDevice=\"1\" idRegion=\"" +
               std::to_string(id % 2 + 1) + "\" name=\"" + strName + "\" no=\"" + std::to_string(id % 32) +
               "\" type=\"1\" />\n";
    };
    std::string strFirst, strSecond;
    // The records are kept in two halves so that the long comment can be put between them.
    for (int i = 1; i <= 6000; ++i) {
        (i <= 3000 ? strFirst : strSecond) += channel(i, "c &amp; &quot;" + std::to_string(i) + "&quot;");
        // This repeat follows its first record closely. The one of 5990 comes near the end of the
        // file, so repeats are tried at both ends.
        if (i == 10) strFirst += channel(5, "again");
    }
    strSecond += channel(5990, "again");
    // Filled with well-formed channel elements of an id used nowhere else. If reading resumed
    // inside the comment, a channel 77777 would appear and the count would no longer be 6000.
    std::string strComment = "\t<!-- ";
    while (strComment.size() < 400 * 1024) strComment += channel(77777, "in a comment");
    strComment += " -->\n";
    const std::string strHead = "<OrganizationChannel version=\"1.0\" idCount=\"6000\">\n";
    const std::string strTail = "</OrganizationChannel>\n";
    struct Case {
        const char* pszName;
        std::string strText;
        int iLoad;
    };
    const Case cases[] = {
        {"plain", strHead + strFirst + strSecond + strTail, 0},
        {"a long comment", strHead + strFirst + strComment + strSecond + strTail, 0},
        {"damaged at the end", strHead + strFirst + strSecond + "\t<Channel idUnique=\"6001\"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::string astrDump[2];
        for (int iDeclared = 0; iDeclared < 2; ++iDeclared) {
            SavedFolder f;
            WriteFile(f.File("OrganizationChannel.xml"), (iDeclared ? kDeclaration : "") + c.strText);
            orgtest::LogCapture log;
            Store s;
            ASSERT_EQ(c.iLoad, s->LoadOrganizationXml(f.Index().c_str()));
            int iRepeats = 0;
            for (const ozl::DLogLine& line : log.Lines())
                iRepeats += line.strText.find("appears twice") != std::string::npos;
            // Two repeats were planted, 5 and 5990, and each is reported once. A damaged file must
            // report none, although the first repeat was read long before the damage.
            EXPECT_EQ(c.iLoad == 0 ? 2 : 0, iRepeats) << iDeclared;
            astrDump[iDeclared] = Dump(s.store);
            if (c.iLoad == 0) {
                EXPECT_EQ(6000, CountOf(s.store, &OrganizationManager::GetAllChannelIds));
            }
        }
        // Compares inside EXPECT_TRUE, so a difference does not print two dumps of 6000 channels.
        EXPECT_TRUE(astrDump[0] == astrDump[1]) << "the same tree read whole and in pieces";
    }
}

INSTANTIATE_TEST_SUITE_P(OrganizationFiles, BadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFileCase>& info) {
                             return info.param.pszName;
                         });

// A deep chain is saved in a size linear in its depth: the indentation stops growing.
TEST(OrganizationFiles, ADeepChainSavesInLinearSize) {
    kelvotest::TempDir dir;
    Store s;
    s->AddDefaultNodes();
    int64_t idParent = DEFAULT_NODE_ID;
    for (int i = 0; i < 20000; ++i) idParent = s->AddGroup(idParent, "g");
    ASSERT_EQ(0, s->SaveOrganizationXml(dir.File("Organization.xml").c_str()));
    size_t uSize = ReadFile(dir.File("OrganizationGroup.xml")).size();
    // The limit is 4 million bytes. With one more tab at every level, the opening and closing
    // lines would need about 2 x (1 + 2 + ... + 20000) tabs, some 400 million.
    EXPECT_LT(uSize, 20000u * 200u) << "two lines of at most a fixed indent per group";
    Store again;
    ASSERT_EQ(0, again->LoadOrganizationXml(dir.File("Organization.xml").c_str()));
    EXPECT_EQ(Dump(s.store), Dump(again.store));
}

// pugixml's indented output of a file as read back, with every line's indent cut to 32 tabs.
std::string PugixmlIndented(const std::string& strPath) {
    pugi::xml_document doc;
    // The default flags leave the declaration out of the tree, and saving would then print
    // pugixml's own shorter one without the encoding.
    EXPECT_TRUE(doc.load_file(strPath.c_str(), pugi::parse_default | pugi::parse_declaration)) << strPath;
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_indent, pugi::encoding_auto);
    std::string strText = out.str(), strCut;
    size_t uTabs = 0;
    bool bLineStart = true;
    // Tabs are counted only until the first other character of a line, so a tab further on is
    // copied as it is. A line indented by 45 tabs comes out with 32.
    for (char ch : strText) {
        if (bLineStart && ch == '\t') {
            if (uTabs++ < 32) strCut.push_back(ch);
            continue;
        }
        bLineStart = ch == '\n';
        uTabs = 0;
        strCut.push_back(ch);
    }
    return strCut;
}

// The files are written byte for byte as pugixml prints the same documents indented (cut at 32 tabs):
// every byte in names and credentials, empty and nested elements, a chain deeper than the cut.
TEST(OrganizationFiles, SavedBytesAreThoseOfPugixmlsIndentedOutput) {
    // Leaves out byte 0, which would end the C string. The rest includes control characters and
    // bytes that are not valid UTF-8.
    std::string strAllBytes;
    for (int i = 1; i < 256; ++i) strAllBytes.push_back(static_cast<char>(i));
    const std::string kNames[] = {strAllBytes, "", "a/>b", "\"'<&>", " lead and trail ", "tab\tline\ncr\r"};
    // Depth 1 uses only the name made of all bytes and depth 3 the first three names. Depth 45
    // goes through all six and passes the cut at 32 tabs.
    for (int iDepth : {1, 3, 45}) {
        SCOPED_TRACE(iDepth);
        kelvotest::TempDir dir;
        Store s;
        s->AddDefaultNodes();
        // Groups and regions start below their default node, e-maps directly below the root, so
        // the chains begin at different indents.
        int64_t idGroup = DEFAULT_NODE_ID, idRegion = DEFAULT_NODE_ID, idEmap = ROOT_NODE_ID;
        for (int i = 0; i < iDepth; ++i) {
            const std::string& strName = kNames[static_cast<size_t>(i) % 6];
            idGroup = s->AddGroup(idGroup, strName.c_str());
            // Gives every level an empty element beside the nested one, as the two are printed
            // differently.
            s->AddGroup(idGroup, "leaf");
            idRegion = s->AddRegion(idRegion, strName.c_str());
            idEmap =
                s->AddEmap(idEmap, DEFAULT_NODE_ID, DEFAULT_NODE_ID, strName.c_str(), strName.c_str(), "i");
            int64_t idDevice = s->AddDevice(idGroup, strName.c_str(), strName.c_str(), 37777 + i,
                                            strName.c_str(), strName.c_str(), 1, 0, -1);
            s->AddChannel(idDevice, idRegion, strName.c_str(), i, 1);
        }
        ASSERT_EQ(0, s->SaveOrganizationXml(dir.File("Organization.xml").c_str()));
        for (const char* pszFile :
             {"Organization.xml", "OrganizationGroup.xml", "OrganizationRegion.xml", "OrganizationDevice.xml",
              "OrganizationChannel.xml", "OrganizationEmap.xml"}) {
            // The expected text is made from the saved file itself, so this compares layout and
            // escaping. Whether the records are right is for the round trip tests to say.
            EXPECT_EQ(PugixmlIndented(dir.File(pszFile)), ReadFile(dir.File(pszFile))) << pszFile;
        }
    }
}

// A save leaves out a file whose bytes did not change only while it is the file this store's last save put
// there; one that another writer replaced (also with the same bytes), changed or removed meanwhile is this
// store's again after the next save.
TEST(OrganizationFiles, UnchangedFilesAreKeptButEveryFileAnotherWriterReplacedIsWrittenAgain) {
    kelvotest::TempDir dir;
    Store s;
    s->AddDefaultNodes();
    int64_t idDevice = s->AddDevice(DEFAULT_NODE_ID, "cam", "10.0.0.1", 37777, "u", "p", 1, 0, 0);
    s->AddChannel(idDevice, DEFAULT_NODE_ID, "ch", 0, 1);
    const std::string strIndex = dir.File("Organization.xml");
    ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
    // A file put in place by a commit is a new one with a new inode, so an equal number means the
    // save left the file alone. A missing file gives -1.
    auto inode = [&](const char* pszFile) {
        struct stat st;
        return ::stat(dir.File(pszFile).c_str(), &st) == 0 ? static_cast<long long>(st.st_ino) : -1LL;
    };
    const long long llChannels = inode("OrganizationChannel.xml");
    const long long llDevices = inode("OrganizationDevice.xml");
    // Adds to the device file only. No channel changes, so this save has a reason to keep the
    // channel file.
    s->AddDevice(DEFAULT_NODE_ID, "second", "10.0.0.2", 37777, "u", "p", 1, 0, 0);
    ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
    EXPECT_EQ(llChannels, inode("OrganizationChannel.xml")) << "unchanged bytes: kept";
    EXPECT_NE(llDevices, inode("OrganizationDevice.xml"));
    const std::string strChannels = ReadFile(dir.File("OrganizationChannel.xml"));
    const std::string strGroups = ReadFile(dir.File("OrganizationGroup.xml"));
    const std::string strEmaps = ReadFile(dir.File("OrganizationEmap.xml"));
    const std::string strRegions = ReadFile(dir.File("OrganizationRegion.xml"));
    const long long llRegions = inode("OrganizationRegion.xml");

    // Another writer's files: replaced with other bytes, rewritten in place, removed, replaced with the
    // same bytes.
    const std::string strOther = strChannels + "<!-- another writer -->\n";
    WriteFile(dir.File("OrganizationChannel.xml.other"), strOther);
    ASSERT_EQ(0, std::rename(dir.File("OrganizationChannel.xml.other").c_str(),
                             dir.File("OrganizationChannel.xml").c_str()));
    // Overwritten with blanks of the same length, so neither the size nor the name gives the
    // change away.
    WriteFile(dir.File("OrganizationGroup.xml"), std::string(strGroups.size(), ' '));
    ASSERT_EQ(0, std::remove(dir.File("OrganizationEmap.xml").c_str()));
    // The bytes stay the same and only the file is another, which the inode check below confirms
    // before the save is tried.
    ASSERT_EQ(0,
              AtomicFile::Replace(dir.File("OrganizationRegion.xml"), strRegions.data(), strRegions.size()));
    const long long llOtherRegions = inode("OrganizationRegion.xml");
    ASSERT_NE(llRegions, llOtherRegions);
    // Nothing in the store has changed since its last save. Whatever is written now is written
    // because of what the store finds in the folder.
    ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
    EXPECT_EQ(strChannels, ReadFile(dir.File("OrganizationChannel.xml")));
    EXPECT_EQ(strGroups, ReadFile(dir.File("OrganizationGroup.xml")));
    EXPECT_EQ(strEmaps, ReadFile(dir.File("OrganizationEmap.xml")));
    EXPECT_EQ(strRegions, ReadFile(dir.File("OrganizationRegion.xml")));
    EXPECT_NE(llOtherRegions, inode("OrganizationRegion.xml")) << "the same bytes, another writer's file";
    Store loaded;
    ASSERT_EQ(0, loaded->LoadOrganizationXml(strIndex.c_str()));
    EXPECT_EQ(Dump(s.store), Dump(loaded.store));
}

// Another client replaces files this store would leave out (their bytes did not change) between two of
// its saves, through its own commit in another process: after the next save the folder holds that save
// whole.
TEST(OrganizationFiles, FilesAnotherProcessReplacedBetweenTwoSavesAreWrittenAgain) {
    const struct {
        const char* pszName;
        bool bWholeSave;  // the other client saves its whole tree; else it replaces the group file only
    } kCases[] = {{"another client's whole save", true}, {"one file of another client", false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        kelvotest::TempDir dir;
        orgtest::MakeDir(dir.File("Organization"));
        const std::string strIndex = dir.File("Organization/Organization.xml");
        Store s;
        s->LoadOrganizationXml(dir.File("none/Organization.xml").c_str());
        FillAsWriter(s.store, 0);
        ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
        // A real second process is needed, since the other client must share nothing with this
        // store except the folder.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Store other;
            other->LoadOrganizationXml(dir.File("none/Organization.xml").c_str());
            FillAsWriter(other.store, 1);
            // The child always leaves through _exit, so it never returns into the test run and
            // does not flush output buffers copied from the parent. Its exit status is its only
            // report.
            if (c.bWholeSave) _exit(other->SaveOrganizationXml(strIndex.c_str()) == 0 ? 0 : 1);
            // The other tree is first saved to a folder of its own. From there only its group file
            // goes into the shared folder, through a commit of one file.
            if (other->SaveOrganizationXml(dir.File("other/Organization.xml").c_str()) != 0) _exit(1);
            const std::string strGroups = ReadFile(dir.File("other/OrganizationGroup.xml"));
            FileSetCommit commit(dir.File("Organization"));
            AtomicFile* pFile = commit.Open("OrganizationGroup.xml");
            if (pFile == nullptr || pFile->Write(strGroups.data(), strGroups.size()) != 0) _exit(1);
            _exit(commit.Commit() == 0 ? 0 : 1);
        }
        int iStatus = 0;
        // Waits for the child, so its commit lies entirely between the two saves of this store.
        ASSERT_EQ(pid, waitpid(pid, &iStatus, 0));
        ASSERT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
        // Makes sure the group file really is the other writer's by now. Otherwise the last check
        // would pass without testing anything.
        ASSERT_NE(ReadFile(dir.File("Organization/OrganizationGroup.xml")).find("writer 1"),
                  std::string::npos);
        // Only the device file changes.
        s->AddDevice(DEFAULT_NODE_ID, "writer 0", "10.0.0.9", 37777, "admin", "secret", 1, 0, 2);
        ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
        Store loaded;
        ASSERT_EQ(0, loaded->LoadOrganizationXml(strIndex.c_str()));
        // The groups did not change in memory, so a store that trusted its own record of the last
        // save would leave writer 1's file there and load a mixed tree.
        EXPECT_EQ(Dump(s.store), Dump(loaded.store));
        EXPECT_EQ(std::string::npos,
                  ReadFile(dir.File("Organization/OrganizationGroup.xml")).find("writer 1"));
    }
}

// The channel file is made again after every kind of change to the channels: each save, loaded back, is
// the tree in memory.
TEST(OrganizationFiles, EveryChannelChangeReachesTheNextSave) {
    kelvotest::TempDir dir;
    const std::string strIndex = dir.File("Organization.xml");
    const std::string strOther = dir.File("other/Organization.xml");
    {
        // Prepares a second tree with a channel of its own, which the reload step below takes
        // over.
        Store other;
        other->AddDefaultNodes();
        int64_t idDevice = other->AddDevice(DEFAULT_NODE_ID, "elsewhere", "10.0.0.9", 1, "u", "p", 1, 0, 0);
        other->AddChannel(idDevice, DEFAULT_NODE_ID, "other channel", 0, 1);
        orgtest::MakeDir(dir.File("other"));
        ASSERT_EQ(0, other->SaveOrganizationXml(strOther.c_str()));
    }
    Store s;
    s->AddDefaultNodes();
    int64_t idRegion = s->AddRegion(DEFAULT_NODE_ID, "r");
    int64_t idDevice = s->AddDevice(DEFAULT_NODE_ID, "cam", "10.0.0.1", 37777, "u", "p", 1, 0, 0);
    int64_t idChannel = s->AddChannel(idDevice, DEFAULT_NODE_ID, "ch", 0, 1);
    // The steps run in this order on one store and build on each other: the channel is renamed and
    // moved before it is deleted, and the device still has "second" when it goes. Reordering them
    // would leave later steps with nothing to change.
    const struct {
        const char* pszWhat;
        std::function<void()> fnChange;
    } kChanges[] = {
        {"add", [&] { s->AddChannel(idDevice, idRegion, "second", 1, 1); }},
        {"modify", [&] { s->ModifyChannel(idChannel, "renamed"); }},
        {"move", [&] { s->MoveChannel(idChannel, idRegion); }},
        {"delete", [&] { s->DelChannel(idChannel); }},
        {"delete its device", [&] { s->DelDevice(idDevice); }},
        {"reload another tree",
         [&] {
             bool bTaken = false;
             s->ReloadOrganizationXml(strOther.c_str(), bTaken);
         }},
        {"load over it", [&] { s->LoadOrganizationXml(strIndex.c_str()); }},
        {"empty it",
         [&] {
             // Empties the store and gives it back its default nodes. The channels disappear
             // without any delete call, and the next save has to notice that too.
             s->UnInit();
             s->Init();
             s->AddDefaultNodes();
         }},
    };
    // The first save gives the store files it could keep. From here on, a change that went
    // unnoticed would leave an outdated channel file behind.
    ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
    for (const auto& change : kChanges) {
        SCOPED_TRACE(change.pszWhat);
        change.fnChange();
        ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
        // A new store each time, so it holds nothing but what the files of this step say.
        Store loaded;
        ASSERT_EQ(0, loaded->LoadOrganizationXml(strIndex.c_str()));
        EXPECT_EQ(Dump(s.store), Dump(loaded.store));
    }
}

// A fresh installation: the folder of the index is made by the save (one level).
TEST(OrganizationFiles, ASaveMakesAMissingOrganizationFolder) {
    kelvotest::TempDir dir;
    Store s;
    s->AddDefaultNodes();
    EXPECT_EQ(0, s->SaveOrganizationXml(dir.File("Organization/Organization.xml").c_str()));
    EXPECT_TRUE(Exists(dir.File("Organization/OrganizationEmap.xml")));
    // Here "two" and "levels" are both missing. The save makes no more than one level, so it fails
    // and does not build a whole path.
    EXPECT_EQ(-1, s->SaveOrganizationXml(dir.File("two/levels/Organization.xml").c_str()));
}

}  // namespace
