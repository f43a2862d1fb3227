// Small text helpers shared by the library's folders: the folder part of a path, and a null-safe copy of
// a C string. Free functions without state; any thread.
#pragma once

#include <string>

namespace KelvoLogic {

// The folder of a path without its trailing '/': "." for a bare file name, "/" for a file at the top.
inline std::string FolderOf(const std::string& strPath) {
    size_t uSlash = strPath.find_last_of('/');
    if (uSlash == std::string::npos) return ".";
    if (uSlash == 0) return "/";
    return strPath.substr(0, uSlash);
}

// A C string as a std::string; null reads as empty.
inline std::string Text(const char* psz) { return psz != nullptr ? std::string(psz) : std::string(); }

}  // namespace KelvoLogic
