// Helpers of OrganizationManager's file code: the kinds of the index, the rules for paths and file names,
// walks over nested elements without recursion, document building, and the batching of links while a
// file is read. Used only inside the store's own files, under the store's mutex.
#pragma once

#include <boost/filesystem.hpp>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AtomicFile.h"
#include "OrganizationManager.h"
#include "PathText.h"

namespace KelvoLogic {

// Links gathered while a file is read and made owner by owner afterwards: a set takes its ids together
// while it is in the cache, where ids interleaved with other owners' cost a cache miss each. Linking
// later changes nothing: no record that a link needs appears or goes while one file is read.
class LinkBatch {
public:
    void Add(int64_t idOwner, int64_t id) {
        if (m_pLast == nullptr || idOwner != m_idLast) {
            auto result = m_mapIndex.emplace(idOwner, m_vecOwners.size());
            if (result.second) m_vecOwners.emplace_back(idOwner, std::vector<int64_t>());
            m_pLast = &m_vecOwners[result.first->second].second;
            m_idLast = idOwner;
        }
        m_pLast->push_back(id);
    }
    // Owners in the order they first came, which for ascending files is ascending too.
    template <class Map, class Member>
    void Apply(Map& map, Member member) {
        for (auto& entry : m_vecOwners) {
            auto it = map.find(entry.first);
            if (it == map.end()) continue;
            std::set<int64_t>& setIds = it->second.*member;
            for (int64_t id : entry.second) setIds.insert(setIds.end(), id);
        }
        m_vecOwners.clear();
        m_mapIndex.clear();
        m_pLast = nullptr;
    }

private:
    std::vector<std::pair<int64_t, std::vector<int64_t>>> m_vecOwners;
    std::unordered_map<int64_t, size_t> m_mapIndex;
    std::vector<int64_t>* m_pLast = nullptr;
    int64_t m_idLast = 0;
};

namespace orgxml {

namespace pugi = ozl::pugi;

const char* const kDefaultGroupParam = "DefaultGroup";
const char* const kDefaultRegionParam = "DefaultRegion";
const char* const kIndexVersion = "1.0";
const char* const kKindVersion = "1.0";
const char* const kDeviceVersion = "2.0";
const char* const kOldDeviceVersion = "1.0";

// The five kinds as the index lists them, with their files' root elements.
struct KindFile {
    const char* pszElement;
    const char* pszRoot;
    const char* pszFile;
};
const KindFile kKinds[] = {
    {"Group", "OrganizationGroup", OrganizationManager::GROUP_FILE},
    {"Region", "OrganizationRegion", OrganizationManager::REGION_FILE},
    {"Device", "OrganizationDevice", OrganizationManager::DEVICE_FILE},
    {"Channel", "OrganizationChannel", OrganizationManager::CHANNEL_FILE},
    {"Emap", "OrganizationEmap", OrganizationManager::EMAP_FILE},
};
constexpr size_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

inline int KindIndex(const char* pszElement) {
    for (size_t i = 0; i < kKindCount; ++i) {
        if (std::strcmp(kKinds[i].pszElement, pszElement) == 0) return static_cast<int>(i);
    }
    return -1;
}

// The path up to and including its last '/', empty for a bare file name.
inline std::string FolderPrefix(const std::string& strPath) {
    size_t uSlash = strPath.find_last_of('/');
    return uSlash == std::string::npos ? std::string() : strPath.substr(0, uSlash + 1);
}

// The absolute, normalised folder without a trailing separator: two spellings of one folder compare equal.
inline std::string NormalFolder(const std::string& strFolder) {
    boost::system::error_code ec;
    std::string str = boost::filesystem::absolute(strFolder, ec).lexically_normal().string();
    if (ec) str = strFolder;
    for (;;) {
        if (str.size() > 1 && str.back() == '/') {
            str.pop_back();
        } else if (str.size() > 2 && str.compare(str.size() - 2, 2, "/.") == 0) {
            str.resize(str.size() - 2);
        } else {
            break;
        }
    }
    return str.empty() ? std::string("/") : str;
}

// The old one-file store lies in the folder above the index's folder.
inline std::string OldFilePath(const std::string& strIndexPath) {
    boost::filesystem::path folder = NormalFolder(FolderOf(strIndexPath));
    boost::filesystem::path parent = folder.has_parent_path() ? folder.parent_path() : folder;
    std::string str = parent.string();
    if (str.empty() || str.back() != '/') str += '/';
    return str + OrganizationManager::OLD_FILE;
}

// Only the file's own name counts: a '.' in a folder name must not cut the path.
inline std::string BakPath(const std::string& strPath) {
    size_t uSlash = strPath.find_last_of('/');
    size_t uNameStart = uSlash == std::string::npos ? 0 : uSlash + 1;
    size_t uDot = strPath.find_last_of('.');
    if (uDot == std::string::npos || uDot < uNameStart) return strPath + "_bak.xml";
    return strPath.substr(0, uDot) + "_bak.xml";
}

// A per-kind file named by the index must lie in the index's own folder.
inline bool IsPlainFileName(const char* pszName) {
    std::string str(pszName);
    return !str.empty() && str != "." && str.find('/') == std::string::npos &&
           str.find('\\') == std::string::npos && str.find("..") == std::string::npos;
}

inline pugi::xml_node FirstChildElement(pugi::xml_node node) {
    pugi::xml_node child = node.first_child();
    while (child && child.type() != pugi::node_element) child = child.next_sibling();
    return child;
}

inline pugi::xml_node NextSiblingElement(pugi::xml_node node) {
    pugi::xml_node sibling = node.next_sibling();
    while (sibling && sibling.type() != pugi::node_element) sibling = sibling.next_sibling();
    return sibling;
}

// The next element of top's subtree in document order, without recursion (deeply nested files must not
// overflow the stack); null after the last.
inline pugi::xml_node NextInSubtree(pugi::xml_node node, pugi::xml_node top) {
    pugi::xml_node child = FirstChildElement(node);
    if (child) return child;
    while (node && node != top) {
        pugi::xml_node sibling = NextSiblingElement(node);
        if (sibling) return sibling;
        node = node.parent();
    }
    return pugi::xml_node();
}

// A record id read from a file: false (the record is skipped) when it does not fit in 64 bits or lies
// below the roots' -1. An absent or non-numeric id reads as 0, as every number does.
inline bool ReadRecordId(pugi::xml_attribute attr, int64_t& id) {
    id = attr.as_llong();
    if (id == INT64_MAX || id == INT64_MIN) {
        // pugixml saturates: only the exact text of the limit is the limit.
        const char* psz = attr.value();
        while (*psz == ' ' || *psz == '\t' || *psz == '\r' || *psz == '\n') ++psz;
        errno = 0;
        char* pEnd = nullptr;
        long long ll = std::strtoll(psz, &pEnd, 10);
        if (errno == ERANGE || pEnd == psz || ll != id) return false;
    }
    return id >= ROOT_NODE_ID;
}

inline void RaiseCounter(int64_t& i64Counter, int64_t id) {
    if (id > i64Counter) i64Counter = id;
}

// The counter after a load is the largest of its value, the file's idCount and every id read.
inline void TakeIdCount(int64_t& i64Counter, pugi::xml_node root) {
    RaiseCounter(i64Counter, root.attribute("idCount").as_llong());
}

inline bool HasVersion(pugi::xml_node root, const char* pszVersion) {
    return std::strcmp(root.attribute("version").value(), pszVersion) == 0;
}

inline void AddDeclaration(pugi::xml_document& doc) {
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
}

inline pugi::xml_node AddKindRoot(pugi::xml_document& doc, const char* pszRoot, const char* pszVersion,
                                  int64_t i64IdCount) {
    AddDeclaration(doc);
    pugi::xml_node root = doc.append_child(pszRoot);
    root.append_attribute("version") = pszVersion;
    root.append_attribute("idCount").set_value(static_cast<long long>(i64IdCount));
    return root;
}

inline void SetId(pugi::xml_node node, const char* pszName, int64_t id) {
    node.append_attribute(pszName).set_value(static_cast<long long>(id));
}

// Results of ParseKindFile.
enum { PARSE_OK, PARSE_FAILED, PARSE_NO_ROOT };

inline int ParseKindFile(const std::string& strPath, const char* pszRoot, pugi::xml_document& doc,
                         pugi::xml_node& root) {
    if (!AtomicFile::PathFits(strPath) || !doc.load_file(strPath.c_str())) return PARSE_FAILED;
    root = doc.child(pszRoot);
    return root ? PARSE_OK : PARSE_NO_ROOT;
}

// Feeds pugixml's output to one AtomicFile, or the same bytes to two, in large blocks. Indentation stops
// growing past kMaxIndent tabs, so a deep tree is saved in a size linear in its records (the elements carry
// no text, and pugixml escapes line feeds inside attribute values, so every line feed it writes starts an
// indent).
class AtomicFileWriter : public pugi::xml_writer {
public:
    static constexpr size_t kMaxIndent = 32;
    explicit AtomicFileWriter(AtomicFile* pFile, AtomicFile* pCopy = nullptr)
        : m_pFile(pFile), m_pCopy(pCopy) {
        m_strBuffer.reserve(kBlock + 1024);
    }
    void write(const void* pData, size_t uSize) override {
        const char* p = static_cast<const char*>(pData);
        const char* pEnd = p + uSize;
        while (p < pEnd) {
            if (m_uTabs != kNotIndenting) {
                if (*p == '\t') {
                    if (m_uTabs++ < kMaxIndent) m_strBuffer.push_back('\t');
                    ++p;
                    continue;
                }
                m_uTabs = kNotIndenting;
            }
            const char* pFeed = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(pEnd - p)));
            const char* pStop = pFeed != nullptr ? pFeed + 1 : pEnd;
            m_strBuffer.append(p, static_cast<size_t>(pStop - p));
            if (pFeed != nullptr) m_uTabs = 0;
            p = pStop;
        }
        if (m_strBuffer.size() >= kBlock) Flush();
    }
    int Flush() {
        int iRet = m_pFile->Write(m_strBuffer.data(), m_strBuffer.size());
        if (m_pCopy != nullptr && m_pCopy->Write(m_strBuffer.data(), m_strBuffer.size()) != 0) iRet = -1;
        m_strBuffer.clear();
        return iRet;
    }

private:
    static constexpr size_t kBlock = 1 << 18;
    static constexpr size_t kNotIndenting = static_cast<size_t>(-1);
    AtomicFile* m_pFile;
    AtomicFile* m_pCopy;
    std::string m_strBuffer;
    size_t m_uTabs = kNotIndenting;
};

// Walks a nested kind's child sets from one record down, appending one element per record inside its
// parent's element, without recursion.
template <class Map, class Fill>
int WriteNested(Map& map, pugi::xml_node parent, int64_t id, std::set<int64_t> Map::mapped_type::*children,
                Fill fill) {
    auto it = map.find(id);
    if (it == map.end()) return -1;
    struct Frame {
        pugi::xml_node xml;
        std::set<int64_t>::const_iterator next;
        std::set<int64_t>::const_iterator end;
    };
    pugi::xml_node top = parent;
    if (id != ROOT_NODE_ID) top = fill(parent, it->second);
    std::vector<Frame> stack;
    stack.push_back({top, (it->second.*children).begin(), (it->second.*children).end()});
    // No tree holds more records than its map: a longer walk can only come from a cycle.
    size_t uBudget = map.size();
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.end) {
            stack.pop_back();
            continue;
        }
        int64_t idChild = *frame.next++;
        auto child = map.find(idChild);
        if (child == map.end()) continue;
        if (uBudget-- == 0) break;
        pugi::xml_node xml = fill(frame.xml, child->second);
        const std::set<int64_t>& setChildren = child->second.*children;
        stack.push_back({xml, setChildren.begin(), setChildren.end()});
    }
    return 0;
}

// The slot for a record read from a file; files hold ascending ids, so the end is tried first.
template <class Map>
typename Map::iterator FindSlot(Map& map, int64_t id, bool& bFound) {
    if (map.empty() || std::prev(map.end())->first < id) {
        bFound = false;
        return map.end();
    }
    auto it = map.lower_bound(id);
    bFound = it != map.end() && it->first == id;
    return it;
}

template <class Map, class Member>
void LinkId(Map& map, int64_t idOwner, Member member, int64_t id) {
    auto it = map.find(idOwner);
    if (it != map.end()) (it->second.*member).insert((it->second.*member).end(), id);
}

// Reads a record's attributes in the order the store writes them, one name comparison each; a file
// written in another order falls back to pugixml's search, which gives the same (first) attribute.
class AttributeCursor {
public:
    explicit AttributeCursor(pugi::xml_node node) : m_node(node), m_next(node.first_attribute()) {}
    pugi::xml_attribute operator()(const char* pszName) {
        if (m_next && std::strcmp(m_next.name(), pszName) == 0) {
            pugi::xml_attribute attr = m_next;
            m_next = m_next.next_attribute();
            return attr;
        }
        return m_node.attribute(pszName);
    }

private:
    pugi::xml_node m_node;
    pugi::xml_attribute m_next;
};

}  // namespace orgxml
}  // namespace KelvoLogic
