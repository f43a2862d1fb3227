// The key that protects the source passwords of the scheme file: 16 random bytes in a file of their own
// in the settings directory, readable by the owner only. Made once and never replaced: two processes that
// start together both end up with the first one's key, and no key bytes are left in any other file.
// Stateless; any thread (the key's writer lock arbitrates).
#pragma once

#include <cstddef>
#include <string>

namespace KelvoLogic {

class SchemeKeyFile {
public:
    static constexpr size_t kKeyLen = 16;
    static constexpr const char* kFileName = "VideoWallScheme.key";

    // The key file's path in the settings directory.
    static std::string DefaultPath();
    // Reads the key: 0, -1 when the file is missing, or -2 when it exists but holds no key of the
    // right length (it is then left alone).
    static int Read(const std::string& strPath, unsigned char* pKey);
    // Reads the key, making the file first when there is none. 0, or -1 (logged at level 6).
    static int ReadOrCreate(const std::string& strPath, unsigned char* pKey);

private:
    static void RemoveLeftovers(const std::string& strPath);
};

}  // namespace KelvoLogic
