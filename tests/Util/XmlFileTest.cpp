/*
 * Checks two ways of reading an XML file whose root element is known by name. The first test loads
 * small files through LoadVersionedXml and compares the outcome, the reason text and whether a
 * root node is given. The second writes a table of well-formed and odd files, parses each as a
 * whole and again in pieces of several sizes, and compares the two readings. Reading in pieces may
 * decline a file, but it must never accept one that the whole parse refuses or give other content.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "XmlFile.h"
#include "XmlPieceReading.h"

namespace KelvoLogic {
namespace {

TEST(XmlFile, TellsEachReasonAFileCannotBeUsed) {
    struct Case {
        const char* pszName;
        const char* pszText;  // null: no file
        XmlFileLoad::Outcome eOutcome;
        const char* pszReason;  // the start of the reason
    };
    // A root without a version attribute counts as another version, not as damage, and its reason
    // ends in an empty version.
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
        // A new folder for each case, so that the file of the case before cannot turn up in the
        // missing one.
        kelvotest::TempDir dir;
        const std::string strPath = dir.File("file.xml");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is loaded. Binary mode keeps the bytes as written.
        if (c.pszText != nullptr) std::ofstream(strPath, std::ios::binary) << c.pszText;
        // Owns the parsed tree. The root in the result is just a handle into it, so the document
        // has to outlive the result.
        ozl::pugi::xml_document doc;
        const XmlFileLoad load = LoadVersionedXml(strPath.c_str(), "Root", "1.0", doc);
        EXPECT_EQ(load.eOutcome, c.eOutcome);
        // Compares just the start, because some reasons go on with an offset. An empty expected
        // reason matches any text, which is why the next check demands that the reason is empty
        // exactly when the file was loaded.
        EXPECT_EQ(load.strReason.compare(0, std::strlen(c.pszReason), c.pszReason), 0) << load.strReason;
        EXPECT_EQ(load.strReason.empty(), c.eOutcome == XmlFileLoad::kLoaded) << load.strReason;
        // The root is also given when the version differs, so a caller can still look into such a
        // file. For a missing or damaged file, or another root name, it is an empty node.
        const bool bRoot = c.eOutcome == XmlFileLoad::kLoaded || c.eOutcome == XmlFileLoad::kOtherVersion;
        EXPECT_EQ(static_cast<bool>(load.root), bRoot);
        if (c.eOutcome == XmlFileLoad::kLoaded) {
            EXPECT_TRUE(load.root.child("A"));
        }
    }
    ozl::pugi::xml_document doc;
    // A null path and one of 5000 characters are told apart from a file that is merely missing.
    EXPECT_EQ(LoadVersionedXml(nullptr, "Root", "1.0", doc).eOutcome, XmlFileLoad::kUnreadable);
    EXPECT_EQ(LoadVersionedXml(std::string(5000, 'x').c_str(), "Root", "1.0", doc).eOutcome,
              XmlFileLoad::kUnreadable);
}

using namespace std::string_literals;
using kelvotest::ReadXmlPieces;
using kelvotest::ReadXmlWhole;
using kelvotest::XmlReading;

// Read in pieces of any size, a file gives exactly what a whole parse gives; anything the pieces cannot
// stand for (damage, a cut inside a comment or a child's children, a file laid out otherwise) is left to
// the whole parse.
TEST(XmlFile, PiecesGiveWhatTheWholeParseGives) {
    const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // Packs what a cut could split: entities and a character reference, a '>' inside a value, a
    // double quote within single quotes, raw tabs and line breaks, and a 300-character name that
    // is longer than the four small piece sizes.
    const std::string kFlat =
        "<Root version=\"1.0\" idCount=\"9\">\n\t<C id=\"1\" name=\"a &amp; &quot;b&quot; &#9;&lt;\" />\n"
        "\t<C id=\"2\" name=\"x > y\" other='q\"' />\r\n\t<C id=\"3\" name=\"tab\there\nline\"/>"
        "<C id=\"4\" name=\"" +
        std::string(300, 'n') + "\"/>\n</Root>\n\n";
    struct Case {
        const char* pszName;
        std::string strText;
        bool bPieces;    // read in pieces when one piece holds the whole file
        bool bEveryCut;  // and when cut anywhere
    };
    // The texts with a NUL carry the s suffix: built from a plain literal, the string would end at
    // the NUL and the case would test a shorter file.
    const Case cases[] = {
        {"flat children", kDecl + "\n" + kFlat, true, true},
        {"no children", kDecl + "<Root a=\"1\"></Root>", true, true},
        {"text between children", kDecl + "<Root>one &amp; two<C/>three<C/>  </Root>", true, true},
        {"a child with children", kDecl + "<Root><C a=\"1\"><D/><D/></C><C/></Root>", true, false},
        {"a comment holding children", kDecl + "<Root><C/><!-- <C id=\"8\"/> <C/> --><C/></Root>", true,
         false},
        {"a CDATA section holding children", kDecl + "<Root><C/><![CDATA[ <C/> <C/> ]]><C/></Root>", true,
         false},
        {"an instruction holding children", kDecl + "<Root><C/><?pi <C/> <C/> ?><C/></Root>", true, false},
        {"a '<' in a value", kDecl + "<Root><C a=\"1<2\" b=\"<C/>\"/><C/></Root>", true, false},
        {"a DOCTYPE inside the root", kDecl + "<Root><C/><!DOCTYPE x><C/></Root>", false, false},
        {"cut short", kDecl + "<Root><C/><C", false, false},
        {"no end tag", kDecl + "<Root><C/><C/>", false, false},
        {"an end tag too many", kDecl + "<Root><C/></C><C/></Root>", false, false},
        {"the stand-in's tags", kDecl + "<Root><C/></p><p><C/></Root>", false, false},
        {"the stand-in's end tag", kDecl + "<Root><C/></p>text<C/></Root>", false, false},
        {"crossed tags", kDecl + "<Root><C><D></C></D></Root>", false, false},
        {"a NUL inside", kDecl + "<Root><C/>\0<C/></Root>"s, false, false},
        {"a NUL after the stand-in's end tag", kDecl + "<Root><C/></p\0<D/></Root>"s, false, false},
        {"a NUL in the root tag", kDecl + "<Root a=\"1\"\0><C/></Root>"s, false, false},
        {"a comment after the root", kDecl + "<Root><C/></Root><!-- c -->", false, false},
        {"text after the root", kDecl + "<Root><C/></Root>x", false, false},
        {"a space in the end tag", kDecl + "<Root><C/></Root >", false, false},
        {"an empty root", kDecl + "<Root a=\"1\"/>", false, false},
        {"another root", kDecl + "<Other><C/></Other>", false, false},
        {"a root whose name goes on", kDecl + "<RootX><C/></RootX>", false, false},
        {"a comment before the root", kDecl + "<!-- c --><Root><C/></Root>", false, false},
        {"no declaration", "<Root><C/></Root>", false, false},
        {"another declaration", "<?xml version='1.0'?><Root><C/></Root>", false, false},
        {"a byte order mark", "\xEF\xBB\xBF" + kDecl + "<Root><C/></Root>", false, false},
        {"a root tag cut short", kDecl + "<Root a=\"1>", false, false},
        {"a damaged root tag", kDecl + "<Root a=1><C/></Root>", false, false},
        {"empty", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        kelvotest::TempDir dir;
        const std::string strPath = dir.File("file.xml");
        std::ofstream(strPath, std::ios::binary) << c.strText;
        // Parsed once for each case, as the reference for all piece sizes.
        const XmlReading whole = ReadXmlWhole(strPath, "Root");
        // One byte at a time puts a cut at every position; the sizes up to 50 cut inside tags and
        // values; 1 << 20 bytes holds any of these files in one piece.
        for (size_t uPiece : {size_t{1}, size_t{5}, size_t{16}, size_t{50}, size_t{1} << 20}) {
            SCOPED_TRACE(uPiece);
            const XmlReading pieces = ReadXmlPieces(strPath, "Root", uPiece);
            // Expected for refused files as well, hence outside the check of bRead.
            EXPECT_TRUE(pieces.bBareRoot);
            // The check runs one way. A refusal by the pieces is allowed here, since the whole
            // parse then takes over; an acceptance must agree with it in the root and in the
            // nodes.
            if (pieces.bRead) {
                ASSERT_TRUE(whole.bRead) << "read in pieces, refused whole";
                EXPECT_EQ(whole.strRoot, pieces.strRoot);
                EXPECT_EQ(whole.strNodes, pieces.strNodes);
            }
            // With small pieces a case without bEveryCut may be read or declined, depending on
            // where the cuts fall, so its answer is pinned only for the single large piece.
            if (uPiece == size_t{1} << 20 || c.bEveryCut) {
                EXPECT_EQ(c.bPieces, pieces.bRead);
            }
        }
    }
    kelvotest::TempDir dir;
    const std::string strPath = dir.File("file.xml");
    std::ofstream(strPath, std::ios::binary) << kDecl + kFlat;
    // The same file is read in pieces when its root is accepted; with false as the last argument
    // the root is turned down, and the reading must fail as a whole.
    EXPECT_FALSE(ReadXmlPieces(strPath, "Root", 16, false).bRead) << "the root declined";
    // A path that cannot be read must give a failed reading, not an empty one that looks like
    // success.
    EXPECT_FALSE(ReadXmlPieces(dir.File("missing.xml"), "Root", 16).bRead);
    EXPECT_FALSE(ReadXmlPieces(dir.Path(), "Root", 16).bRead) << "a folder";
}

}  // namespace
}  // namespace KelvoLogic
