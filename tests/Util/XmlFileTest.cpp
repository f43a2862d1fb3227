#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "TempDir.h"
#include "XmlFile.h"

namespace KelvoLogic {
namespace {

TEST(XmlFile, TellsEachReasonAFileCannotBeUsed) {
    struct Case {
        const char* pszName;
        const char* pszText;  // null: no file
        XmlFileLoad::Outcome eOutcome;
        const char* pszReason;  // the start of the reason
    };
    const Case cases[] = {
        {"loaded", "<Root version=\"1.0\"><A/></Root>", XmlFileLoad::kLoaded, ""},
        {"missing", nullptr, XmlFileLoad::kMissing, "no such file"},
        {"empty", "", XmlFileLoad::kDamaged, "No document element found at offset 0"},
        {"cut short", "<Root version=\"1.0\"><A>", XmlFileLoad::kDamaged,
         "Start-end tags mismatch at offset"},
        {"other root", "<Other version=\"1.0\"/>", XmlFileLoad::kNoRoot, "no root element Root"},
        {"other version", "<Root version=\"2.0\"/>", XmlFileLoad::kOtherVersion, "version 2.0"},
        {"no version", "<Root/>", XmlFileLoad::kOtherVersion, "version "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        kelvotest::TempDir dir;
        const std::string strPath = dir.File("file.xml");
        if (c.pszText != nullptr) std::ofstream(strPath, std::ios::binary) << c.pszText;
        ozl::pugi::xml_document doc;
        const XmlFileLoad load = LoadVersionedXml(strPath.c_str(), "Root", "1.0", doc);
        EXPECT_EQ(load.eOutcome, c.eOutcome);
        EXPECT_EQ(load.strReason.compare(0, std::strlen(c.pszReason), c.pszReason), 0) << load.strReason;
        EXPECT_EQ(load.strReason.empty(), c.eOutcome == XmlFileLoad::kLoaded) << load.strReason;
        const bool bRoot = c.eOutcome == XmlFileLoad::kLoaded || c.eOutcome == XmlFileLoad::kOtherVersion;
        EXPECT_EQ(static_cast<bool>(load.root), bRoot);
        if (c.eOutcome == XmlFileLoad::kLoaded) {
            EXPECT_TRUE(load.root.child("A"));
        }
    }
    ozl::pugi::xml_document doc;
    EXPECT_EQ(LoadVersionedXml(nullptr, "Root", "1.0", doc).eOutcome, XmlFileLoad::kUnreadable);
    EXPECT_EQ(LoadVersionedXml(std::string(5000, 'x').c_str(), "Root", "1.0", doc).eOutcome,
              XmlFileLoad::kUnreadable);
}

}  // namespace
}  // namespace KelvoLogic
