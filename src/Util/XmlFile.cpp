#include "XmlFile.h"

#include <boost/filesystem.hpp>
#include <boost/system/error_code.hpp>
#include <cstring>

#include "AtomicFile.h"

namespace KelvoLogic {

namespace pugi = ozl::pugi;

XmlFileLoad LoadVersionedXml(const char* pszPath, const char* pszRoot, const char* pszVersion,
                             pugi::xml_document& doc) {
    XmlFileLoad load;
    if (pszPath == nullptr || !AtomicFile::PathFits(pszPath)) {
        load.eOutcome = XmlFileLoad::kUnreadable;
        load.strReason = "path empty or too long";
        return load;
    }
    const pugi::xml_parse_result parsed = doc.load_file(pszPath);
    if (!parsed) {
        switch (parsed.status) {
            case pugi::status_file_not_found: {
                // pugixml says so for any file it cannot open, a missing one or one it may not read.
                boost::system::error_code ec;
                const bool bMissing =
                    boost::filesystem::status(pszPath, ec).type() == boost::filesystem::file_not_found;
                load.eOutcome = bMissing ? XmlFileLoad::kMissing : XmlFileLoad::kUnreadable;
                load.strReason = bMissing ? "no such file" : "cannot be opened";
                break;
            }
            case pugi::status_io_error:
            case pugi::status_out_of_memory:
            case pugi::status_internal_error:
                load.eOutcome = XmlFileLoad::kUnreadable;
                load.strReason = parsed.description();
                break;
            default:
                load.eOutcome = XmlFileLoad::kDamaged;
                load.strReason =
                    std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset);
                break;
        }
        return load;
    }
    load.root = doc.child(pszRoot);
    if (!load.root) {
        load.eOutcome = XmlFileLoad::kNoRoot;
        load.strReason = std::string("no root element ") + pszRoot;
        return load;
    }
    const char* pszFound = load.root.attribute("version").value();
    if (std::strcmp(pszFound, pszVersion) != 0) {
        load.eOutcome = XmlFileLoad::kOtherVersion;
        load.strReason = std::string("version ") + pszFound;
        return load;
    }
    load.eOutcome = XmlFileLoad::kLoaded;
    return load;
}

}  // namespace KelvoLogic
