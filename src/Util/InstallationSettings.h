// The one reader of the installation settings file "Installation.xml": the built-in keys, hosts and
// passwords of the library, each with a built-in default. An object is immutable once read, so any thread
// may query it; the process-wide current settings are swapped under an internal lock.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace KelvoLogic {

// The file:
//   <?xml version="1.0" encoding="UTF-8"?>
//   <Installation version="1.0">
//       <Setting name="OrganizationUserNameLabel" value="..."/>
//   </Installation>
// A missing file, one that cannot be parsed, another root or another version gives no values; a key the
// file lacks takes the caller's default. Values are never logged.
class InstallationSettings {
public:
    static constexpr const char* FILE_NAME = "Installation.xml";
    static constexpr const char* VERSION = "1.0";

    // No file: every key takes its default.
    InstallationSettings() = default;
    // Reads the file at its full path.
    explicit InstallationSettings(const std::string& strFilePath);

    // The file name inside a settings directory.
    static std::string PathInDirectory(const std::string& strDirectory);

    // The value stored under the key, or strDefault when the file holds none.
    std::string Get(const std::string& strKey, const std::string& strDefault) const;
    const std::string& GetFilePath() const { return m_strFilePath; }

    // The settings the library uses: read from the directory last given to UseDirectory (an empty text
    // goes back to the defaults), defaults only until the first call.
    static std::shared_ptr<const InstallationSettings> Current();
    static void UseDirectory(const std::string& strDirectory);

private:
    std::string m_strFilePath;
    std::map<std::string, std::string> m_mapValues;
};

}  // namespace KelvoLogic
