// The loading of an XML file whose root element carries a version: the file parsed into the caller's
// document, its root found and its version checked, and when the file cannot be used, why (missing,
// unreadable, damaged, without the root, of another version) for the caller's log. Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "ozl/ozl.h"

namespace KelvoLogic {

struct XmlFileLoad {
    enum Outcome {
        kLoaded,        // the root is of the version asked for
        kMissing,       // no file at the path
        kUnreadable,    // the path is too long, or the file cannot be read
        kDamaged,       // not well-formed XML
        kNoRoot,        // well-formed, without the root element
        kOtherVersion,  // the root is there, of another version
    };
    Outcome eOutcome = kMissing;
    ozl::pugi::xml_node root;  // set for kLoaded and kOtherVersion
    std::string strReason;     // what went wrong, for the log; empty for kLoaded
};

// Parses pszPath (null reads as unreadable) into doc and finds its root element pszRoot, whose "version"
// attribute must read pszVersion.
XmlFileLoad LoadVersionedXml(const char* pszPath, const char* pszRoot, const char* pszVersion,
                             ozl::pugi::xml_document& doc);

// A large file of one root element and many children, read a piece at a time instead of parsed whole:
// the root's content is cut before a child's start tag about every uPieceBytes, each piece is parsed
// alone inside a stand-in element and handed over while its nodes are still in the cache, and one
// piece's memory serves the next (a whole parse makes nodes of several times the file's size and then
// walks them again from memory). Parsing the pieces one after another gives the same nodes as parsing
// the content whole: pugixml parses an element's content alike under any element, and a piece that does
// not parse alone (a cut inside a comment, a CDATA section, an instruction or a child's own children),
// holds a NUL (pugixml would end its text there) or closes the stand-in early stops the reading.
//
// The file must begin with the UTF-8 declaration this library writes, then only white space and the
// start tag of pszRoot, and end with its end tag and white space. onRoot is handed the root with its
// attributes (no children) and the file's size, and may decline; onPiece is handed each piece's
// stand-in element, whose children are the piece's nodes, and the piece's length in bytes.
//
// True when the whole file was read this way. False when it was not (a file laid out otherwise, a piece
// that does not parse, onRoot declining, a read error): some pieces may have been handed over already,
// and the caller drops what they gave and parses the file whole, which reads it or says what is wrong.
using XmlRootReader = std::function<bool(ozl::pugi::xml_node root, uint64_t uFileBytes)>;
using XmlPieceReader = std::function<void(ozl::pugi::xml_node piece, size_t uPieceBytes)>;
constexpr size_t kXmlPieceBytes = 256 * 1024;
bool ReadXmlInPieces(const char* pszPath, const char* pszRoot, const XmlRootReader& onRoot,
                     const XmlPieceReader& onPiece, size_t uPieceBytes = kXmlPieceBytes);

}  // namespace KelvoLogic
