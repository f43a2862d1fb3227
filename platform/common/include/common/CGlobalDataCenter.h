// The host client's process-wide data; here only the configuration directory, which holds the
// organisation folder and its backups. One object, owned by CSingleton; any thread may call it.
#pragma once

#include <mutex>
#include <string>

#include "common/CSingleton.h"

namespace Common {

class CGlobalDataCenter {
public:
    CGlobalDataCenter(const CGlobalDataCenter&) = delete;
    CGlobalDataCenter& operator=(const CGlobalDataCenter&) = delete;

    // Empty until the host sets it.
    std::string GetConfigDirPath() const;
    void SetConfigDirPath(const std::string& strPath);

private:
    friend class CSingleton<CGlobalDataCenter>;
    CGlobalDataCenter() = default;

    mutable std::mutex m_mutex;
    std::string m_strConfigDirPath;
};

template <>
CGlobalDataCenter* CSingleton<CGlobalDataCenter>::GetInstance();

}  // namespace Common
