/*
 * Loads name and value pairs from an XML file into a map once, in the constructor, and shares the
 * result as an immutable snapshot. UseDirectory builds a new snapshot and swaps the shared
 * pointer; Current hands out a copy of that pointer. Readers therefore need the lock only to fetch
 * a snapshot, not to query it.
 */
#include "InstallationSettings.h"

#include <boost/filesystem.hpp>
#include <cstring>
#include <mutex>

#include "ozl/ozl.h"

namespace KelvoLogic {

namespace {

// Starts with an empty object rather than null, so Current can be used before any UseDirectory
// call.
struct CurrentSettings {
    std::mutex mutex;
    std::shared_ptr<const InstallationSettings> pSettings = std::make_shared<const InstallationSettings>();
};

CurrentSettings& Shared() {
    static CurrentSettings* s_pShared = new CurrentSettings;  // never freed: used during static teardown
    return *s_pShared;
}

}  // namespace

InstallationSettings::InstallationSettings(const std::string& strFilePath) : m_strFilePath(strFilePath) {
    boost::system::error_code ec;
    // The error-code form of exists returns false instead of throwing when the path cannot be
    // examined.
    if (strFilePath.empty() || !boost::filesystem::exists(strFilePath, ec)) return;
    ozl::pugi::xml_document doc;
    if (!doc.load_file(strFilePath.c_str())) {
        OZL_LOG(6, "cannot parse %s; built-in defaults apply", strFilePath.c_str());
        return;
    }
    ozl::pugi::xml_node root = doc.child("Installation");
    // pugixml returns an empty text for a missing attribute, so a root without a version is
    // refused too.
    if (!root || std::strcmp(root.attribute("version").value(), VERSION) != 0) {
        OZL_LOG(6, "%s has no Installation root of version %s; built-in defaults apply", strFilePath.c_str(),
                VERSION);
        return;
    }
    for (ozl::pugi::xml_node row = root.child("Setting"); row; row = row.next_sibling("Setting")) {
        ozl::pugi::xml_attribute name = row.attribute("name");
        ozl::pugi::xml_attribute value = row.attribute("value");
        // emplace keeps the first entry: if a name appears with "a" and then "b", Get returns "a".
        // An empty value is stored as such and does not fall back to the default.
        if (name && value) m_mapValues.emplace(name.value(), value.value());
    }
}

std::string InstallationSettings::PathInDirectory(const std::string& strDirectory) {
    if (strDirectory.empty() || strDirectory.back() == '/') return strDirectory + FILE_NAME;
    return strDirectory + "/" + FILE_NAME;
}

std::string InstallationSettings::Get(const std::string& strKey, const std::string& strDefault) const {
    auto it = m_mapValues.find(strKey);
    return it == m_mapValues.end() ? strDefault : it->second;
}

std::shared_ptr<const InstallationSettings> InstallationSettings::Current() {
    CurrentSettings& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    // The copy keeps this snapshot alive for its holder even after UseDirectory replaces it.
    return shared.pSettings;
}

void InstallationSettings::UseDirectory(const std::string& strDirectory) {
    // The file is read before the lock is taken, so callers of Current do not wait for disk access
    // or parsing.
    auto pSettings = strDirectory.empty()
                         ? std::make_shared<const InstallationSettings>()
                         : std::make_shared<const InstallationSettings>(PathInDirectory(strDirectory));
    CurrentSettings& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.pSettings = std::move(pSettings);
}

}  // namespace KelvoLogic
