// What a file read in pieces gives beside what a whole parse of it gives, in a form two readings can be
// compared in: the root's attributes, then every node under the root, each printed raw. Used by the tests
// and the fuzzer of the reading in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "XmlFile.h"

namespace kelvotest {

struct XmlReading {
    bool bRead = false;
    bool bBareRoot = true;  // the root handed over held no children
    std::string strRoot;
    std::string strNodes;
    bool operator==(const XmlReading& o) const {
        return bRead == o.bRead && strRoot == o.strRoot && strNodes == o.strNodes;
    }
};

inline std::string RawXml(ozl::pugi::xml_node node) {
    std::ostringstream out;
    node.print(out, "", ozl::pugi::format_raw);
    return out.str() + "|";
}

inline std::string XmlAttributes(ozl::pugi::xml_node node) {
    std::string str;
    for (ozl::pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        str += std::string(a.name()) + "=" + a.value() + ";";
    return str;
}

inline XmlReading ReadXmlPieces(const std::string& strPath, const char* pszRoot, size_t uPiece,
                                bool bTakeRoot = true) {
    XmlReading r;
    r.bRead = KelvoLogic::ReadXmlInPieces(
        strPath.c_str(), pszRoot,
        [&](ozl::pugi::xml_node root, uint64_t) {
            r.strRoot = XmlAttributes(root);
            r.bBareRoot = !root.first_child();
            return bTakeRoot;
        },
        [&](ozl::pugi::xml_node piece, size_t) {
            for (ozl::pugi::xml_node node = piece.first_child(); node; node = node.next_sibling())
                r.strNodes += RawXml(node);
        },
        uPiece);
    return r;
}

inline XmlReading ReadXmlWhole(const std::string& strPath, const char* pszRoot) {
    XmlReading r;
    ozl::pugi::xml_document doc;
    ozl::pugi::xml_node root;
    r.bRead = doc.load_file(strPath.c_str()) && (root = doc.child(pszRoot));
    if (!r.bRead) return r;
    r.strRoot = XmlAttributes(root);
    for (ozl::pugi::xml_node node = root.first_child(); node; node = node.next_sibling())
        r.strNodes += RawXml(node);
    return r;
}

}  // namespace kelvotest
