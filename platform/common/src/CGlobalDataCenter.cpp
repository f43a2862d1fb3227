/*
 * Holds the process's one data centre in a function-local static; its mutex serialises path reads
 * and writes.
 */
#include "common/CGlobalDataCenter.h"

namespace Common {

template <>
CGlobalDataCenter* CSingleton<CGlobalDataCenter>::GetInstance() {
    static CGlobalDataCenter s_instance;
    return &s_instance;
}

std::string CGlobalDataCenter::GetConfigDirPath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The returned copy is made before the lock is released, so later sets cannot change it.
    return m_strConfigDirPath;
}

void CGlobalDataCenter::SetConfigDirPath(const std::string& strPath) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strConfigDirPath = strPath;
}

}  // namespace Common
