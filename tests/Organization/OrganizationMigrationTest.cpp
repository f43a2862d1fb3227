// The old organisation formats: the one-file store "device1.xml" and the version 1.0 device file.
#include <gtest/gtest.h>

#include "OrganizationTestSupport.h"
#include "TempDir.h"

using namespace KelvoLogic;
using orgtest::Exists;
using orgtest::ReadFile;
using orgtest::Store;
using orgtest::WriteFile;

namespace {

using Ids = std::vector<int64_t>;
namespace pugi = ozl::pugi;

// A configuration directory with an "Organization" folder for the index.
struct ConfigDir {
    // The folder is the index path less its last 17 characters, "/Organization.xml". Index() can
    // be called here because dir, though declared further down, is constructed before the
    // constructor's body runs. The folder itself stays empty, so a test starts with neither an
    // index nor an old file.
    ConfigDir() { orgtest::MakeDir(Index().substr(0, Index().size() - std::strlen("/Organization.xml"))); }
    std::string Index() const { return dir.File("Organization/Organization.xml"); }
    kelvotest::TempDir dir;
};

// The old password form: Base64 of a text whose even positions hold Base64 of a text whose even positions
// hold the password.
std::string OldPassword(OrganizationManager& store, const std::string& strClear) {
    // Puts a filler after each character, so "ab" becomes "a#b#" and the real text sits at
    // positions 0, 2, 4 and so on.
    auto spread = [](const std::string& str) {
        std::string strOut;
        for (char c : str) (strOut += c) += '#';
        return strOut;
    };
    // The order matters: spread, encode, then spread and encode that result once more. "pw&1"
    // spreads to 8 characters, encodes to 12, spreads to 24 and encodes to 32. A decoder has to
    // undo the outer layer first.
    std::string strInner = OrganizationManagerTestAccess::Base64Encode(store, spread(strClear).c_str());
    return OrganizationManagerTestAccess::Base64Encode(store, spread(strInner).c_str());
}

// The old file lies beside the "Organization" folder, not in it, and no index exists, so the load
// has to fall back to it. The test then saves and loads again to show that the converted data
// lives on in the new layout.
TEST(OrganizationMigration, OldOneFileStoreLandsInTheDefaultGroup) {
    ConfigDir c;
    Store helper;
    // This store only lends its encoder; the one under test is created later, so nothing can carry
    // over between them. The '&' in the password matters for the text search after the save.
    std::string strPass = OldPassword(helper.store, "pw&1");
    WriteFile(c.dir.File("device1.xml"),
              "<?xml version=\"1.0\"?><Organization><Department>"
              "<Device id=\"5\" title=\"Door\" ip=\"10.0.0.5\" port=\"37777\" user=\"admin\" password=\"" +
                  strPass +
                  "\"/>"
                  "<Note id=\"6\"/>"
                  "<Device id=\"9\" title=\"Cloud\" ip=\"10.0.0.9\" p2pDevUuid=\"SN123\" port=\"80\"/>"
                  "</Department></Organization>");
    Store s;
    ASSERT_EQ(0, s->LoadOrganizationXml(c.Index().c_str()));
    Ids inGroup, channels;
    s->GetGroupDeviceIds(1, inGroup);
    s->GetAllChannelIds(channels);
    // Old ids are kept, not renumbered, and both devices land in group 1. The Note element between
    // them is passed over, so 6 is not in the list.
    EXPECT_EQ((Ids{5, 9}), inGroup);
    EXPECT_TRUE(channels.empty());
    DeviceNode lan, p2p;
    ASSERT_EQ(0, s->GetDevice(5, lan));
    EXPECT_EQ("Door", lan.name);
    EXPECT_EQ("10.0.0.5", lan.domain);
    EXPECT_EQ(37777, lan.port);
    EXPECT_EQ("admin", lan.username);
    EXPECT_EQ("pw&1", lan.password);
    EXPECT_EQ(1, lan.protocol);
    EXPECT_EQ(0, lan.connect);
    EXPECT_EQ(0, lan.iP2PWay);
    EXPECT_EQ(1, lan.idGroup);
    ASSERT_EQ(0, s->GetDevice(9, p2p));
    // A record with p2pDevUuid takes that value as its domain in place of its ip, and is marked as
    // a P2P connection. The first record has no such attribute and keeps its ip with connect 0.
    EXPECT_EQ("SN123", p2p.domain);
    EXPECT_EQ(PROTOCOL_P2P, p2p.connect);
    EXPECT_EQ("", p2p.username);
    // New ids continue above the highest one loaded: the old file holds 5 and 9, so the next
    // device gets 10. Starting lower could hand out an id that is already in use.
    EXPECT_EQ(10, s->AddDevice(1, "next", "", 0, "", "", 0, 0, 0));
    EXPECT_FALSE(Exists(c.Index())) << "loading writes nothing";

    ASSERT_EQ(0, s->SaveOrganizationXml(c.Index().c_str()));
    EXPECT_TRUE(Exists(c.dir.File("device1.xml"))) << "the old file stays where it is";
    std::string strDevices = ReadFile(c.dir.File("Organization/OrganizationDevice.xml"));
    EXPECT_NE(std::string::npos, strDevices.find("version=\"2.0\""));
    // A clear "pw&1" would stand in the XML as "pw&amp;1", so the escaped spelling is the one to
    // search for.
    EXPECT_EQ(std::string::npos, strDevices.find("pw&amp;1"));
    // The index exists now, so this load goes through the new files, and the password has to come
    // back unchanged from its stored form.
    Store again;
    ASSERT_EQ(0, again->LoadOrganizationXml(c.Index().c_str()));
    DeviceNode node;
    ASSERT_EQ(0, again->GetDevice(5, node));
    EXPECT_EQ("pw&1", node.password);
}

TEST(OrganizationMigration, OldFileCases) {
    // devices lists the ids expected after the load. bLogsNoRoot tells whether the "no root node."
    // line must appear, which happens for a missing Department but not for an empty one.
    struct Case {
        const char* pszName;
        const char* pszContent;
        Ids devices;
        bool bLogsNoRoot;
    };
    // A device without an id is read as id 0. Two of them therefore collide, and the expected list
    // is {0}, not {0, 0}.
    const Case cases[] = {
        {"no Department", "<Organization><Other/></Organization>", {}, true},
        {"devices without id",
         "<Organization><Department><Device title=\"a\"/><Device title=\"b\"/></Department>"
         "</Organization>",
         {0},
         false},
        {"empty Department", "<Organization><Department/></Organization>", {}, false},
    };
    // Each case has its own folder, log capture and store, so a log line or device from one case
    // can't satisfy the next. A file without usable devices still counts as loaded: the result is
    // 0 in all three cases.
    for (const Case& cs : cases) {
        ConfigDir c;
        WriteFile(c.dir.File("device1.xml"), cs.pszContent);
        orgtest::LogCapture log;
        Store s;
        ASSERT_EQ(0, s->LoadOrganizationXml(c.Index().c_str())) << cs.pszName;
        Ids ids;
        s->GetAllDeviceIds(ids);
        EXPECT_EQ(cs.devices, ids) << cs.pszName;
        EXPECT_EQ(cs.bLogsNoRoot, log.Has(6, "no root node.")) << cs.pszName;
        // The group count is the same with and without devices, so the old records bring no groups
        // of their own.
        EXPECT_EQ(2u, [&] {
            Ids g;
            s->GetAllGroupIds(g);
            return g.size();
        }()) << cs.pszName;
    }
    // The loop above shows that one of two colliding records survives; this load shows which one.
    ConfigDir c;
    WriteFile(c.dir.File("device1.xml"),
              "<Organization><Department><Device title=\"a\"/><Device title=\"b\"/>"
              "</Department></Organization>");
    Store s;
    s->LoadOrganizationXml(c.Index().c_str());
    DeviceNode first;
    s->GetDevice(0, first);
    EXPECT_EQ("a", first.name) << "a repeated id keeps the first record";
}

// The load fails with -1 only after both places were tried, and the log names both paths so that a
// reader can tell where a file was expected.
TEST(OrganizationMigration, NeitherFileLogsBothPaths) {
    ConfigDir c;
    orgtest::LogCapture log;
    Store s;
    EXPECT_EQ(-1, s->LoadOrganizationXml(c.Index().c_str()));
    EXPECT_TRUE(log.Has(6, "load_file " + c.Index() + " failed."));
    EXPECT_TRUE(log.Has(6, "load_file " + c.dir.File("device1.xml") + " failed."));
}

// The layout is chosen by the version attribute, not by the file name: the old format is accepted
// at the index path too.
TEST(OrganizationMigration, AnIndexWithoutVersionIsTheOldLayout) {
    ConfigDir c;
    WriteFile(c.Index(), "<Organization><Department><Device id=\"3\" ip=\"h\"/></Department></Organization>");
    Store s;
    ASSERT_EQ(0, s->LoadOrganizationXml(c.Index().c_str()));
    DeviceNode node;
    EXPECT_EQ(0, s->GetDevice(3, node));
}

TEST(OrganizationMigration, VersionOneDeviceFileIsReadInClearAndWrittenProtected) {
    ConfigDir c;
    {
        // This save writes a complete set of files. The inner block ends the store before the
        // device file is replaced by hand, so the later load sees a valid index with only that one
        // file in the older format.
        Store s;
        ASSERT_EQ(0, s->SaveOrganizationXml(c.Index().c_str()));
    }
    Store helper;
    // The quote and '<' would need escaping in an XML attribute. Version 1.0 holds the password as
    // a single layer of Base64 and the other values, such as the user name, as plain text.
    std::string strB64 = OrganizationManagerTestAccess::Base64Encode(helper.store, "p\"w<d");
    EXPECT_EQ("p\"w<d", OrganizationManagerTestAccess::Base64Decode(helper.store, strB64.c_str()));
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("OrganizationDevice");
    root.append_attribute("version") = "1.0";
    root.append_attribute("idCount") = "4";
    pugi::xml_node d = root.append_child("Device");
    d.append_attribute("idUnique") = "4";
    d.append_attribute("idGroup") = "1";
    d.append_attribute("name") = "v1";
    d.append_attribute("domain") = "10.1.1.1";
    d.append_attribute("port") = "554";
    d.append_attribute("username") = "operator";
    d.append_attribute("password") = strB64.c_str();
    d.append_attribute("protocol") = "2";
    d.append_attribute("connect") = "19";
    d.append_attribute("iP2PWay") = "1";
    // Overwrites the device file from the first save; the index and the other files stay as they
    // were.
    ASSERT_TRUE(doc.save_file(c.dir.File("Organization/OrganizationDevice.xml").c_str()));

    Store s;
    ASSERT_EQ(0, s->LoadOrganizationXml(c.Index().c_str()));
    DeviceNode node;
    ASSERT_EQ(0, s->GetDevice(4, node));
    EXPECT_EQ("operator", node.username);
    EXPECT_EQ("p\"w<d", node.password);
    EXPECT_EQ(2, node.protocol);
    EXPECT_EQ(19, node.connect);
    EXPECT_EQ(1, node.iP2PWay);
    Ids ids;
    s->GetGroupDeviceIds(1, ids);
    EXPECT_EQ(Ids{4}, ids);
    ASSERT_EQ(0, s->SaveOrganizationXml(c.Index().c_str()));
    std::string strText = ReadFile(c.dir.File("Organization/OrganizationDevice.xml"));
    // Saving raises the version to 2.0 while idCount stays 4, so the id counter survives the
    // conversion.
    EXPECT_NE(std::string::npos, strText.find("<OrganizationDevice version=\"2.0\" idCount=\"4\">"));
    // Neither the clear user name nor the single-layer password of version 1.0 may remain in the
    // new file.
    EXPECT_EQ(std::string::npos, strText.find("operator"));
    EXPECT_EQ(std::string::npos, strText.find(strB64));
}

TEST(OrganizationMigration, OldPasswordDecoding) {
    Store s;
    struct Case {
        const char* pszText;
        const char* pszPassword;
    };
    // The table below stores a raw pointer into strGood, so this string must stay alive and
    // unchanged until the loop ends.
    std::string strGood = OldPassword(s.store, "admin123");
    // Input that can't be decoded gives an empty password, not an error or partial text. "QQ==" is
    // valid Base64 but holds just one byte, and a single character is too short to be the inner
    // Base64 layer.
    const Case cases[] = {{strGood.c_str(), "admin123"}, {"", ""}, {"not base64!", ""}, {"QQ==", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.pszPassword, OrganizationManagerTestAccess::DecodeOldPassword(s.store, c.pszText))
            << c.pszText;
    }
}

}  // namespace
