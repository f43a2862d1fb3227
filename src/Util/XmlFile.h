// The loading of an XML file whose root element carries a version: the file parsed into the caller's
// document, its root found and its version checked, and when the file cannot be used, why (missing,
// unreadable, damaged, without the root, of another version) for the caller's log. Stateless; any thread.
#pragma once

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

}  // namespace KelvoLogic
