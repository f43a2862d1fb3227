// Pins the process's time zone for a scope (names and times built from local time then read the same
// everywhere), and puts the old one back. Test thread only; not for tests that run threads reading the
// zone while it changes.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace kelvotest {

class TzScope {
public:
    explicit TzScope(const char* pszZone = "UTC0") {
        const char* psz = std::getenv("TZ");
        m_bHad = psz != nullptr;
        if (m_bHad) m_strOld = psz;
        setenv("TZ", pszZone, 1);
        tzset();
    }
    ~TzScope() {
        if (m_bHad) {
            setenv("TZ", m_strOld.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    TzScope(const TzScope&) = delete;
    TzScope& operator=(const TzScope&) = delete;

private:
    bool m_bHad = false;
    std::string m_strOld;
};

}  // namespace kelvotest
