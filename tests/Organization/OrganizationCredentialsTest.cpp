// Protection of the stored device credentials, through the real security library and real files.
#include <gtest/gtest.h>

#include "InstallationSettings.h"
#include "OrganizationTestSupport.h"
#include "TempDir.h"
#include "security/KelvoSecurity.h"

using namespace KelvoLogic;
using orgtest::ReadFile;
using orgtest::Store;
using orgtest::WriteFile;

namespace {

namespace pugi = ozl::pugi;

// Works out the expected key apart from the store: the MD5 of the text, taken as 32 hex digits,
// gives 16 bytes.
std::vector<unsigned char> KeyOfText(const std::string& strText) {
    std::string strDigest = KelvoSecurity::Md5Digest(strText.data(), strText.size());
    std::vector<unsigned char> key;
    // Byte i comes from the digits 2i and 2i + 1, so byte 1 is read from digits 2 and 3, and "ff"
    // gives 255. A digest that is too short or not hexadecimal would throw.
    for (size_t i = 0; i < 16; ++i)
        key.push_back(static_cast<unsigned char>(std::stoi(strDigest.substr(2 * i, 2), nullptr, 16)));
    return key;
}

// Gets the same kind of key from the store itself. The prefix already includes the owner text; the
// store adds the ID.
std::vector<unsigned char> KeyOfStore(OrganizationManager& store, const std::string& strPrefix, int64_t id) {
    unsigned char key[16];
    OrganizationManagerTestAccess::MakeCredentialKey(store, strPrefix, id, key);
    return std::vector<unsigned char>(key, key + 16);
}

// The node returned is only a handle into doc, so the caller has to keep doc alive and must not
// load it again while using the node. EXPECT is used because ASSERT needs a function that returns
// void.
pugi::xml_node DeviceElement(pugi::xml_document& doc, const std::string& strFile, const char* pszId) {
    EXPECT_TRUE(doc.load_file(strFile.c_str()));
    // The ID is compared as text. If there is no such device the node is empty, and its attributes
    // read as empty strings.
    return doc.child("OrganizationDevice").find_child_by_attribute("Device", "idUnique", pszId);
}

TEST(OrganizationCredentials, KeyTextFormatsTheIdAsSixteenHexDigits) {
    Store s("/cfg");
    s->AddDefaultNodes();
    struct Case {
        int64_t id;
        const char* pszDigits;
    };
    // -1 shows the two's complement form, 255 the padding with zeros, and the last one the order
    // of digits, highest first, in capitals.
    const Case cases[] = {{-1, "FFFFFFFFFFFFFFFF"},
                          {255, "00000000000000FF"},
                          {0, "0000000000000000"},
                          {0x123456789ABCDEF0LL, "123456789ABCDEF0"}};
    for (const Case& c : cases) {
        // For 255 the hashed text is "KelvoUsr/cfg00000000000000FF": label, owner and digits with
        // nothing in between.
        EXPECT_EQ(KeyOfText(std::string("KelvoUsr/cfg") + c.pszDigits),
                  KeyOfStore(s.store, "KelvoUsr/cfg", c.id))
            << c.id;
    }
}

// A key text cut at a fixed buffer would drop the id of a long owner text and give every device one key.
TEST(OrganizationCredentials, LongOwnerTextKeepsKeysApart) {
    // With the label the text before the ID has 308 characters, and 324 with the sixteen digits.
    std::string strOwner(300, 'o');
    Store s(strOwner.c_str());
    s->AddDefaultNodes();
    std::string strPrefix = "KelvoPwd" + strOwner;
    // The two texts differ in their very last digit, the first part that a cut would lose.
    EXPECT_NE(KeyOfStore(s.store, strPrefix, 1), KeyOfStore(s.store, strPrefix, 2));
    // Comparing with the key of the full text shows that all of it is hashed, not just that the ID
    // has some influence.
    EXPECT_EQ(KeyOfText(strPrefix + "0000000000000002"), KeyOfStore(s.store, strPrefix, 2));

    // The same owner once more through a save and a load, so that writing and reading are shown to
    // agree on the key.
    kelvotest::TempDir dir;
    s->AddDevice(1, "a", "", 0, "user", "pass", 0, 0, 0);
    ASSERT_EQ(0, s->SaveOrganizationXml(dir.File("Organization.xml").c_str()));
    Store loaded(strOwner.c_str());
    ASSERT_EQ(0, loaded->LoadOrganizationXml(dir.File("Organization.xml").c_str()));
    DeviceNode node;
    loaded->GetDevice(1, node);
    EXPECT_EQ("user", node.username);
    EXPECT_EQ("pass", node.password);
}

// Two devices share one value for user name and password, so any two equal stored texts would mean
// that the ID or the label had no part in the key.
TEST(OrganizationCredentials, NeverClearInTheFileAndNeverAlike) {
    kelvotest::TempDir dir;
    Store s;
    s->AddDefaultNodes();
    s->AddDevice(1, "a", "", 0, "same-value", "same-value", 0, 0, 0);
    s->AddDevice(1, "b", "", 0, "same-value", "same-value", 0, 0, 0);
    ASSERT_EQ(0, s->SaveOrganizationXml(dir.File("Organization.xml").c_str()));
    // The store is given the path of the index file and writes the devices to a file of their own
    // beside it.
    std::string strFile = dir.File("OrganizationDevice.xml");
    EXPECT_EQ(std::string::npos, ReadFile(strFile).find("same-value"));
    pugi::xml_document doc;
    pugi::xml_node a = DeviceElement(doc, strFile, "1");
    // Taken from the document already loaded; calling DeviceElement again would reload it and
    // leave `a` pointing at nothing.
    pugi::xml_node b = doc.child("OrganizationDevice").find_child_by_attribute("Device", "idUnique", "2");
    std::string strUserA = a.attribute("username").value();
    std::string strUserB = b.attribute("username").value();
    std::string strPassA = a.attribute("password").value();
    // Without this, attributes that are missing altogether would also have passed the search for
    // the clear text.
    EXPECT_FALSE(strUserA.empty());
    EXPECT_NE(strUserA, strUserB) << "the ids differ";
    EXPECT_NE(strUserA, strPassA) << "the label words differ";
    // The stored texts are keyed by label: each opens only with its own prefix and id.
    std::string strUserPrefix = std::string(OrganizationManager::USERNAME_LABEL_DEFAULT) + "/owner";
    std::string strPassPrefix = std::string(OrganizationManager::PASSWORD_LABEL_DEFAULT) + "/owner";
    EXPECT_EQ("same-value",
              OrganizationManagerTestAccess::DecryptCredential(s.store, strUserPrefix, 1, strUserA));
    EXPECT_EQ("same-value",
              OrganizationManagerTestAccess::DecryptCredential(s.store, strPassPrefix, 1, strPassA));
    // The right ID with the other label, and below it the right label with the other ID: a wrong
    // key gives an empty string, not garbled text.
    EXPECT_EQ("", OrganizationManagerTestAccess::DecryptCredential(s.store, strPassPrefix, 1, strUserA));
    EXPECT_EQ("", OrganizationManagerTestAccess::DecryptCredential(s.store, strUserPrefix, 2, strUserA));
}

// Saves and reloads texts that are easily damaged on the way through XML or C strings.
TEST(OrganizationCredentials, RoundTripIsByteExact) {
    // Covers empty and single-character values, XML markup, bytes that are not valid UTF-8
    // together with a control character, a long text, and outer blanks that a parser might trim.
    const std::string values[] = {"",
                                  "a",
                                  "pa&ss\"w<o>r'd",
                                  std::string("\xC3\xA9\xFF\x01 x", 6),
                                  std::string(1000, 'L'),
                                  " leading and trailing "};
    kelvotest::TempDir dir;
    {
        Store s;
        s->AddDefaultNodes();
        // The added "!" makes each password differ from its user name, so swapped fields would
        // show. It also pairs an empty user name with a password that is not empty.
        for (const std::string& v : values)
            s->AddDevice(1, "d", "", 0, v.c_str(), (v + "!").c_str(), 0, 0, 0);
        ASSERT_EQ(0, s->SaveOrganizationXml(dir.File("Organization.xml").c_str()));
    }
    Store loaded;
    ASSERT_EQ(0, loaded->LoadOrganizationXml(dir.File("Organization.xml").c_str()));
    // IDs are given out from 1 in the order of adding, so the loop meets the values in the order
    // they were stored.
    int64_t id = 1;
    for (const std::string& v : values) {
        DeviceNode node;
        ASSERT_EQ(0, loaded->GetDevice(id++, node));
        EXPECT_EQ(v, node.username);
        EXPECT_EQ(v + "!", node.password);
    }
}

// The file is written under one owner text and read under another.
TEST(OrganizationCredentials, AnotherOwnerDoesNotReadThem) {
    kelvotest::TempDir dir;
    {
        Store s("C:/cfg/a");
        s->AddDefaultNodes();
        s->AddDevice(1, "d", "", 0, "admin", "secret", 0, 0, 0);
        ASSERT_EQ(0, s->SaveOrganizationXml(dir.File("Organization.xml").c_str()));
    }
    Store other("C:/cfg/a");
    // Built with the right owner and changed before loading: the owner set last is the one that
    // counts.
    other->SetOwner("C:/cfg/b");
    // Loading still succeeds and the device is there; only its credentials stay closed.
    ASSERT_EQ(0, other->LoadOrganizationXml(dir.File("Organization.xml").c_str()));
    DeviceNode node;
    ASSERT_EQ(0, other->GetDevice(1, node));
    EXPECT_NE("admin", node.username);
    EXPECT_NE("secret", node.password);
}

TEST(OrganizationCredentials, NoCredentialIsEverLogged) {
    kelvotest::TempDir dir;
    // Started before the first store, so the lines of adding, saving and loading are all caught.
    orgtest::LogCapture log;
    {
        Store s;
        s->AddDefaultNodes();
        s->AddDevice(1, "d", "", 0, "TopSecretUser", "TopSecretPass", 0, 0, 0);
        ASSERT_EQ(0, s->SaveOrganizationXml(dir.File("Organization.xml").c_str()));
        // A broken channel file makes the load fail, which brings the error messages into the
        // check as well.
        WriteFile(dir.File("OrganizationChannel.xml"), "<broken");
    }
    Store loaded;
    EXPECT_EQ(-1, loaded->LoadOrganizationXml(dir.File("Organization.xml").c_str()));
    // An empty log would pass every check below without proving anything.
    EXPECT_FALSE(log.Lines().empty());
    // Both values begin with this text, so one search covers user name and password.
    EXPECT_FALSE(log.Mentions("TopSecret"));
    EXPECT_FALSE(log.Mentions(OrganizationManager::USERNAME_LABEL_DEFAULT));
    EXPECT_FALSE(log.Mentions(OrganizationManager::PASSWORD_LABEL_DEFAULT));
}

// The label words are installation settings; files written under other words do not open.
TEST(OrganizationCredentials, LabelWordsComeFromTheInstallationSettings) {
    // The settings have a folder of their own, apart from the files of the store.
    kelvotest::TempDir settings;
    kelvotest::TempDir dir;
    WriteFile(InstallationSettings::PathInDirectory(settings.Path()),
              "<?xml version=\"1.0\"?><Installation version=\"1.0\">"
              "<Setting name=\"OrganizationUserNameLabel\" value=\"SiteUser\"/>"
              "<Setting name=\"OrganizationPasswordLabel\" value=\"SitePass\"/></Installation>");
    // Has to come after the settings file is written and before the store is created, so that the
    // store finds the site's words.
    InstallationSettings::UseDirectory(settings.Path());
    orgtest::LogCapture log;
    {
        Store s("/owner");
        s->AddDefaultNodes();
        s->AddDevice(1, "d", "", 0, "admin", "secret", 0, 0, 0);
        ASSERT_EQ(0, s->SaveOrganizationXml(dir.File("Organization.xml").c_str()));
        pugi::xml_document doc;
        pugi::xml_node e = DeviceElement(doc, dir.File("OrganizationDevice.xml"), "1");
        // The prefix is now "SiteUser" followed by the owner, which shows that the configured word
        // really took part in the key.
        EXPECT_EQ("admin", OrganizationManagerTestAccess::DecryptCredential(s.store, "SiteUser/owner", 1,
                                                                            e.attribute("username").value()));
        EXPECT_EQ("secret", OrganizationManagerTestAccess::DecryptCredential(
                                s.store, "SitePass/owner", 1, e.attribute("password").value()));
    }
    {
        // A second store under the same settings reads the value, so the words are applied in
        // loading as well as in saving.
        Store same("/owner");
        ASSERT_EQ(0, same->LoadOrganizationXml(dir.File("Organization.xml").c_str()));
        DeviceNode node;
        same->GetDevice(1, node);
        EXPECT_EQ("admin", node.username);
    }
    EXPECT_FALSE(log.Mentions("SiteUser"));
    EXPECT_FALSE(log.Mentions("SitePass"));
    InstallationSettings::UseDirectory("");
    // The owner text is the same as before, so only the label words can be the reason that the
    // values no longer open.
    Store builtIn("/owner");
    ASSERT_EQ(0, builtIn->LoadOrganizationXml(dir.File("Organization.xml").c_str()));
    DeviceNode node;
    builtIn->GetDevice(1, node);
    EXPECT_NE("admin", node.username);
    EXPECT_NE("secret", node.password);
}

}  // namespace

namespace {

// Reads the first Device element, enough for the files with a single device used here. The value
// is copied into the returned string, as the document ends with the function.
std::string DeviceAttribute(const std::string& strFile, const char* pszName) {
    ozl::pugi::xml_document doc;
    doc.load_file(strFile.c_str());
    return doc.child("OrganizationDevice").child("Device").attribute(pszName).value();
}

// A stored credential that cannot be decrypted (the directory spelled otherwise, a changed character) is
// logged without its value and written back unchanged by the next save, until the value is set again.
TEST(OrganizationCredentials, UndecryptableValuesKeepTheirStoredText) {
    // All cases save under "/cfg/dir". Two then load under another spelling of it, which closes
    // both values; the third keeps the spelling and damages only the password.
    const struct {
        const char* pszName;
        const char* pszLoadOwner;
        bool bChangeOneCharacter;
    } kCases[] = {
        {"trailing slash", "/cfg/dir/", false},
        {"relative spelling", "cfg/dir", false},
        {"one changed character", "/cfg/dir", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        kelvotest::TempDir dir;
        std::string strIndex = dir.File("Organization.xml");
        std::string strDevices = dir.File("OrganizationDevice.xml");
        {
            Store s("/cfg/dir");
            s->AddDefaultNodes();
            s->AddDevice(1, "cam", "10.0.0.1", 80, "admin", "secret-pass", 0, 0, 0);
            ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
        }
        if (c.bChangeOneCharacter) {
            std::string strXml = ReadFile(strDevices);
            std::string strStored = DeviceAttribute(strDevices, "password");
            // Points to the middle character of the stored password within the file.
            size_t uAt = strXml.find(strStored) + strStored.size() / 2;
            // An 'A' becomes 'B' and anything else becomes 'A', so the character is sure to change
            // while the length and the XML stay intact.
            strXml[uAt] = strXml[uAt] == 'A' ? 'B' : 'A';
            WriteFile(strDevices, strXml);
        }
        // Read after the damage, so in the third case it is the damaged text that has to survive
        // the save.
        std::string strUser = DeviceAttribute(strDevices, "username");
        std::string strPassword = DeviceAttribute(strDevices, "password");
        // Opened after the first store is gone, so it holds only what comes from loading and the
        // steps after it.
        orgtest::LogCapture log;
        Store s(c.pszLoadOwner);
        ASSERT_EQ(0, s->LoadOrganizationXml(strIndex.c_str()));
        DeviceNode node;
        ASSERT_EQ(0, s->GetDevice(1, node));
        EXPECT_EQ("", node.password);
        bool bLogged = false;
        // One and the same line must have both the level and the text.
        for (const ozl::DLogLine& line : log.Lines())
            bLogged |= line.iLevel == 6 && line.strText.find("cannot be decrypted") != std::string::npos;
        EXPECT_TRUE(bLogged);
        EXPECT_FALSE(log.Mentions("secret-pass"));
        // The stored text must not be logged either, although it could not be opened.
        EXPECT_FALSE(log.Mentions(strPassword));
        // A change of something else and a save keep the stored text.
        ASSERT_EQ(0, s->ModifyDevice(1, "renamed", node.domain.c_str(), node.port, node.username.c_str(),
                                     node.password.c_str(), 0, 0, -1));
        // The call above handed back the empty password that GetDevice had returned, and this must
        // not count as setting a new one.
        ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
        EXPECT_EQ(strPassword, DeviceAttribute(strDevices, "password"));
        // With one character changed in the password, the user name still opens, so the rule about
        // keeping unreadable text does not concern it.
        if (!c.bChangeOneCharacter) {
            EXPECT_EQ(strUser, DeviceAttribute(strDevices, "username"));
        }
        // The original directory text still reads the untouched value.
        if (!c.bChangeOneCharacter) {
            // The new name proves that the save took place, and the password that the kept text is
            // still whole.
            Store original("/cfg/dir");
            ASSERT_EQ(0, original->LoadOrganizationXml(strIndex.c_str()));
            ASSERT_EQ(0, original->GetDevice(1, node));
            EXPECT_EQ("secret-pass", node.password);
            EXPECT_EQ("renamed", node.name);
        }
        // Setting the value again replaces the stored text.
        ASSERT_EQ(0, s->ModifyDevice(1, "renamed", "10.0.0.1", 80, "admin", "new-pass", 0, 0, -1));
        ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
        EXPECT_NE(strPassword, DeviceAttribute(strDevices, "password"));
        // The new password was encrypted under the owner text of s, so it is read back with that
        // same spelling.
        Store reread(c.pszLoadOwner);
        ASSERT_EQ(0, reread->LoadOrganizationXml(strIndex.c_str()));
        ASSERT_EQ(0, reread->GetDevice(1, node));
        EXPECT_EQ("new-pass", node.password);
    }
}

// An id repeated further down the device file keeps the first record with the first record's credentials:
// the repeat's texts (here another device's, which do not open under this id) are neither read into it nor
// kept for the next save.
TEST(OrganizationCredentials, ARepeatedDeviceKeepsTheFirstCredentials) {
    kelvotest::TempDir dir;
    const std::string strIndex = dir.File("Organization.xml");
    const std::string strDevices = dir.File("OrganizationDevice.xml");
    // Enough devices to have untouched ones before and after numbers 5 and 6, which would show any
    // shift between records.
    const int kDevices = 8;
    {
        Store s("/cfg");
        s->AddDefaultNodes();
        for (int i = 1; i <= kDevices; ++i) {
            const std::string strN = std::to_string(i);
            // Device i gets port i, name "d" + i, user "u" + i and password "p" + i, so each value
            // tells which record it came from.
            ASSERT_EQ(i, s->AddDevice(1, ("d" + strN).c_str(), "h", i, ("u" + strN).c_str(),
                                      ("p" + strN).c_str(), 0, 0, 0));
        }
        ASSERT_EQ(0, s->SaveOrganizationXml(strIndex.c_str()));
    }
    std::string strXml = ReadFile(strDevices);
    // Device 6's element again, under id 5, at the end.
    const size_t uAt = strXml.find("<Device idUnique=\"6\"");
    ASSERT_NE(std::string::npos, uAt);
    // The + 2 takes in the "/>" itself: with the element at 100 and its end at 180 the length is
    // 82.
    std::string strRepeat = strXml.substr(uAt, strXml.find("/>", uAt) + 2 - uAt);
    // Only the ID is exchanged. The name and both encrypted texts stay those of device 6, whose
    // key was made with ID 6.
    strRepeat.replace(0, std::string("<Device idUnique=\"6\"").size(), "<Device idUnique=\"5\"");
    // Placed just before the closing tag, so the repeat is read after the real device 5.
    strXml.insert(strXml.rfind("</OrganizationDevice>"), strRepeat + "\n");
    WriteFile(strDevices, strXml);
    // Had the repeat won, device 5 would show the name "d6" and credentials that do not open.
    auto check = [&](OrganizationManager& o) {
        for (int i = 1; i <= kDevices; ++i) {
            DeviceNode node;
            ASSERT_EQ(0, o.GetDevice(i, node)) << i;
            EXPECT_EQ("d" + std::to_string(i), node.name);
            EXPECT_EQ("u" + std::to_string(i), node.username) << i;
            EXPECT_EQ("p" + std::to_string(i), node.password) << i;
        }
    };
    orgtest::LogCapture log;
    Store loaded("/cfg");
    ASSERT_EQ(0, loaded->LoadOrganizationXml(strIndex.c_str()));
    check(loaded.store);
    EXPECT_TRUE(log.Mentions("device 5 appears twice"));
    // The repeat's texts would fail under ID 5, so the absence of this message shows that nobody
    // tried to open them.
    EXPECT_FALSE(log.Mentions("cannot be decrypted"));
    // Saving and loading once more would bring to light any text of the repeat that had been kept
    // aside for device 5.
    ASSERT_EQ(0, loaded->SaveOrganizationXml(strIndex.c_str()));
    Store again("/cfg");
    ASSERT_EQ(0, again->LoadOrganizationXml(strIndex.c_str()));
    check(again.store);
}

}  // namespace
