// Helpers of the organisation store's tests: a log sink that keeps every line, a stand-in module that
// answers GetParam, the store's private steps, and small file helpers. Used by one test body at a time.
#pragma once

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "OrganizationManager.h"
#include "ozl/ozl.h"

namespace KelvoLogic {

// Reaches the store's private steps that have no public road.
struct OrganizationManagerTestAccess {
    // No length goes with pKey, so the caller must hand in a buffer that holds the whole key.
    static void MakeCredentialKey(OrganizationManager& store, const std::string& strPrefix, int64_t id,
                                  unsigned char* pKey) {
        store.MakeCredentialKey(strPrefix, id, pKey);
    }
    // Takes the same prefix and id as MakeCredentialKey, so a test can vary either one and compare
    // the stored texts. DecryptCredential takes them again for the way back.
    static std::string EncryptCredential(OrganizationManager& store, const std::string& strPrefix, int64_t id,
                                         const std::string& strClear) {
        return store.EncryptCredential(strPrefix, id, strClear);
    }
    static std::string DecryptCredential(OrganizationManager& store, const std::string& strPrefix, int64_t id,
                                         const std::string& strStored) {
        return store.DecryptCredential(strPrefix, id, strStored);
    }
    static std::string Base64Encode(OrganizationManager& store, const char* psz) {
        return store.Base64Encode(psz);
    }
    static std::string Base64Decode(OrganizationManager& store, const char* psz) {
        return store.Base64Decode(psz);
    }
    static std::string DecodeOldPassword(OrganizationManager& store, const char* psz) {
        return store.DecodeOldPassword(psz);
    }
    // Gives the store's own verdict on the path, whereas orgtest::Exists asks the file system
    // directly.
    static bool FileExists(OrganizationManager& store, const char* psz) { return store.FileExists(psz); }
    static bool LoadXmlFile(OrganizationManager& store, const char* psz) { return store.loadXMLFile(psz); }
};

}  // namespace KelvoLogic

namespace orgtest {

using KelvoLogic::OrganizationManager;

// Keeps every log line while it lives.
class LogCapture {
public:
    // The sink holds this, so the capture must stay at one address while it is installed; the
    // mutex member already rules out copying it.
    LogCapture() {
        ozl::DPrintLog::instance()->SetSink([this](const ozl::DLogLine& line) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
        });
    }
    // Puts back an empty sink, not the one that was set before, so captures are not meant to be
    // nested. It runs before the members are destroyed, so the sink is replaced while the mutex
    // and the vector still exist.
    ~LogCapture() { ozl::DPrintLog::instance()->SetSink(ozl::DPrintLog::Sink()); }
    // Hands out a copy made under the lock, so the test can walk through it while other threads go
    // on logging.
    std::vector<ozl::DLogLine> Lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }
    // The first line with this level and text, or null.
    const ozl::DLogLine* Find(int iLevel, const std::string& strText) {
        // The text must be equal as a whole, unlike in Mentions. The result points into m_lines
        // and the lock ends with the call, so use it before another line is logged or Clear is
        // called.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const ozl::DLogLine& line : m_lines) {
            if (line.iLevel == iLevel && line.strText == strText) return &line;
        }
        return nullptr;
    }
    // Find takes the lock itself. Taking it here too would block, because std::mutex is not
    // recursive.
    bool Has(int iLevel, const std::string& strText) { return Find(iLevel, strText) != nullptr; }
    // Texts of the lines of one function, in order.
    std::vector<std::string> TextsOf(const std::string& strFunction) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> vec;
        for (const ozl::DLogLine& line : m_lines) {
            if (line.strFunction == strFunction) vec.push_back(line.strText);
        }
        return vec;
    }
    // Whether any line holds the text anywhere (for secrets that must never appear).
    bool Mentions(const std::string& strText) {
        // Searches for the text as a part of strText only; the function name and the level are not
        // looked at. An empty strText matches as soon as one line was kept.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const ozl::DLogLine& line : m_lines) {
            if (line.strText.find(strText) != std::string::npos) return true;
        }
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<ozl::DLogLine> m_lines;
};

// The device-management module as the store sees it: parameters only.
class FakeModule : public KelvoLogic::IKelvoLogic {
public:
    // These four report success and do nothing else: an observer handed in is not kept and gets no
    // events from this module.
    int Init() override { return 0; }
    int UnInit() override { return 0; }
    int AddObserver(KelvoLogic::IKelvoLogicObserver*) override { return 0; }
    int DelObserver(KelvoLogic::IKelvoLogicObserver*) override { return 0; }
    // Key and value are copied into the map, so the caller's buffers may go afterwards. Neither
    // may be null, since both become std::string. A second call with the same key replaces the
    // value.
    int SetParam(const char* pszKey, const char* pszValue) override {
        m_mapParams[pszKey] = pszValue;
        return 0;
    }
    // An unset key comes back as its own name, not as null or "": with nothing set,
    // GetParam("abc") gives "abc". A stored value's pointer refers into the map and holds until
    // that key is set again.
    const char* GetParam(const char* pszKey) override {
        auto it = m_mapParams.find(pszKey);
        return it == m_mapParams.end() ? pszKey : it->second.c_str();
    }

private:
    std::map<std::string, std::string> m_mapParams;
};

// Binary mode keeps every byte, line ends included. A file that can't be opened gives "", the same
// as an empty one; use Exists to tell them apart.
inline std::string ReadFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the whole content. The stream closes on return, so a following ReadFile sees the data.
// The directory must exist already (see MakeDir), as a failed open is not reported.
inline void WriteFile(const std::string& strPath, const std::string& strData) {
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out << strData;
}

// The error_code overload does not throw on a file system error; such an error counts as not
// existing.
inline bool Exists(const std::string& strPath) {
    boost::system::error_code ec;
    return boost::filesystem::exists(strPath, ec);
}

// Makes missing parents too, and a directory that is already there is fine. Failure shows only in
// what the test does next.
inline void MakeDir(const std::string& strPath) {
    boost::system::error_code ec;
    boost::filesystem::create_directories(strPath, ec);
}

// A store built and initialised for one test.
struct Store {
    // The module pointer is only passed on and not owned here: a FakeModule declared before the
    // Store outlives it, UnInit included. The results of Init and UnInit are not checked.
    explicit Store(const char* pszOwner = "/owner", KelvoLogic::IKelvoLogic* pModule = nullptr)
        : store(pModule, pszOwner) {
        store.Init();
    }
    ~Store() { store.UnInit(); }
    OrganizationManager* operator->() { return &store; }
    OrganizationManager store;
};

// A std::set iterates in ascending order, so the text depends on the members alone: 3 and 1 give
// "1,3,", and an empty set gives "".
inline std::string JoinIds(const std::set<int64_t>& ids) {
    std::string str;
    for (int64_t id : ids) str += std::to_string(id) + ",";
    return str;
}

// Every record of the store with every field and set, one line per record: two stores that dump alike
// hold the same tree.
inline std::string Dump(OrganizationManager& store) {
    // Records appear in the order the store lists them and are not sorted here, so that order is
    // part of the comparison. A group 5 in group 0 named A with empty sets gives "G 5 0 [A] c d
    // e".
    std::ostringstream out;
    std::vector<KelvoLogic::GroupNode> groups;
    store.GetAllGroups(groups);
    for (const auto& n : groups) {
        out << "G " << n.idUnique << " " << n.idGroup << " [" << n.name << "] c" << JoinIds(n.childGroupIds)
            << " d" << JoinIds(n.deviceIds) << " e" << JoinIds(n.emapIds) << "\n";
    }
    std::vector<KelvoLogic::RegionNode> regions;
    store.GetAllRegions(regions);
    for (const auto& n : regions) {
        out << "R " << n.idUnique << " " << n.idRegion << " [" << n.name << "] c" << JoinIds(n.childRegionIds)
            << " ch" << JoinIds(n.channelIds) << " e" << JoinIds(n.emapIds) << "\n";
    }
    std::vector<KelvoLogic::DeviceNode> devices;
    store.GetAllDevices(devices);
    // The password is written as the node carries it, so a dump printed in a failure message shows
    // it. A new node field has to be added here, or two stores that differ in it dump alike.
    for (const auto& n : devices) {
        out << "D " << n.idUnique << " " << n.idGroup << " [" << n.name << "][" << n.domain << "] " << n.port
            << " [" << n.username << "][" << n.password << "] " << n.protocol << " " << n.connect << " "
            << n.iP2PWay << " ch" << JoinIds(n.channelIds) << "\n";
    }
    std::vector<KelvoLogic::ChannelNode> channels;
    store.GetAllChannels(channels);
    for (const auto& n : channels) {
        out << "C " << n.idUnique << " " << n.idDevice << " " << n.idRegion << " [" << n.name << "] " << n.no
            << " " << n.type << "\n";
    }
    std::vector<KelvoLogic::EmapNode> emaps;
    store.GetAllEmaps(emaps);
    for (const auto& n : emaps) {
        out << "E " << n.idUnique << " " << n.idEmap << " " << n.idGroup << " " << n.idRegion << " ["
            << n.name << "][" << n.hyperlink << "][" << n.image << "] c" << JoinIds(n.childEmapIds) << "\n";
    }
    return out.str();
}

template <class T>
std::vector<int64_t> Ids(const std::vector<T>& vec) {
    // Keeps the order and any duplicates of the input, so a test can check the listing order as
    // well as the members.
    std::vector<int64_t> ids;
    for (const T& node : vec) ids.push_back(node.idUnique);
    return ids;
}

}  // namespace orgtest
