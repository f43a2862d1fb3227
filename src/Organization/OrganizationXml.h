// Helpers of OrganizationManager's file code: the kinds of the index, the rules for paths and file names,
// walks over nested elements without recursion, document building, the batching of links while a file is
// read, and what differs between the nested kinds. Used only inside the store's own files, under the
// store's mutex.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AtomicFile.h"
#include "OrganizationManager.h"
#include "PathText.h"
#include "XmlFile.h"

namespace KelvoLogic {

// Links gathered while a file is read and made owner by owner afterwards: a set takes its ids together
// while it is in the cache, where ids interleaved with other owners' cost a cache miss each. Linking
// later changes nothing: no record that a link needs appears or goes while one file is read.
class LinkBatch {
public:
    void Add(int64_t idOwner, int64_t id) {
        if (m_pLast == nullptr || idOwner != m_idLast) {
            m_pLast = &Owner(idOwner);
            m_idLast = idOwner;
        }
        m_pLast->push_back(id);
    }
    // Owners in the order they first came, which for ascending files is ascending too. True when every
    // owner was found.
    template <class Map, class Member>
    bool Apply(Map& map, Member member) {
        bool bAllFound = true;
        for (auto& entry : m_vecOwners) {
            auto it = map.find(entry.first);
            if (it == map.end()) {
                bAllFound = false;
                continue;
            }
            InsertAll(it->second.*member, std::move(entry.second));
        }
        m_vecOwners.clear();
        m_mapIndex.clear();
        m_vecDirect.clear();
        m_pLast = nullptr;
        return bAllFound;
    }

private:
    // Owner ids below this (the ids a store hands out, from 1 up) find their list through a table indexed
    // by the id, at most this long; other ids through a hash.
    static constexpr int64_t kDirectIds = 1 << 16;
    static constexpr uint32_t kNoOwner = UINT32_MAX;

    std::vector<int64_t>& Owner(int64_t idOwner) {
        uint32_t* pSlot = nullptr;
        if (idOwner >= 0 && idOwner < kDirectIds) {
            const size_t uId = static_cast<size_t>(idOwner);
            if (m_vecDirect.size() <= uId) m_vecDirect.resize(uId + 1, kNoOwner);
            pSlot = &m_vecDirect[uId];
        } else {
            // try_emplace: an owner met again makes no node (emplace would make one and free it).
            pSlot = &m_mapIndex.try_emplace(idOwner, kNoOwner).first->second;
        }
        if (*pSlot == kNoOwner) {
            *pSlot = static_cast<uint32_t>(m_vecOwners.size());
            // A new owner's list starts as large as the last one's so far: the channels of one device
            // after another, all of a size, then take one block each.
            const size_t uHint = m_pLast != nullptr ? m_pLast->size() : 0;
            m_vecOwners.emplace_back(idOwner, std::vector<int64_t>());
            m_vecOwners.back().second.reserve(uHint);
        }
        return m_vecOwners[*pSlot].second;
    }
    static void InsertAll(std::set<int64_t>& setIds, std::vector<int64_t>&& vecIds) {
        for (int64_t id : vecIds) setIds.insert(setIds.end(), id);
    }
    static void InsertAll(ChannelIdList& ids, std::vector<int64_t>&& vecIds) {
        // The list keeps the block: no more room than it needs beyond its ids.
        if (vecIds.capacity() > 2 * vecIds.size() + 8) vecIds.shrink_to_fit();
        ids.insert(std::move(vecIds));
    }

    std::vector<std::pair<int64_t, std::vector<int64_t>>> m_vecOwners;
    std::unordered_map<int64_t, uint32_t> m_mapIndex;
    std::vector<uint32_t> m_vecDirect;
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
constexpr int kChannelKind = 3;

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

// Results of ParseKindFile.
enum { PARSE_OK, PARSE_FAILED, PARSE_NO_ROOT };

// Parses a kind file and finds its root, of any version (its reader tells the versions apart); *pstrReason
// (when given) says why the file could not be used.
inline int ParseKindFile(const std::string& strPath, const char* pszRoot, pugi::xml_document& doc,
                         pugi::xml_node& root, std::string* pstrReason = nullptr) {
    XmlFileLoad load = LoadVersionedXml(strPath.c_str(), pszRoot, kKindVersion, doc);
    root = load.root;
    if (pstrReason != nullptr) *pstrReason = std::move(load.strReason);
    if (root) return PARSE_OK;
    return load.eOutcome == XmlFileLoad::kNoRoot ? PARSE_NO_ROOT : PARSE_FAILED;
}

// Builds the text of an organisation file as pugixml's indented output would print the same document,
// straight from the records (no document is built). An element's indent stops growing past kMaxIndent
// tabs, so a deep tree is saved in time and size linear in its records. Texts end at their first NUL, as
// pugixml's do.
class XmlStream {
public:
    static constexpr size_t kMaxIndent = 32;

    XmlStream() : m_pBlock(new char[kBlock]), m_pEnd(m_pBlock.get()) {}
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    void Reserve(size_t uBytes) { m_strText.reserve(uBytes); }
    void Declaration() {
        Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        m_bStarted = true;
    }
    // Starts an element inside the open one (or at the top); its attributes follow, then its children.
    void Open(const char* pszName) {
        EndStartTag();
        if (m_bStarted) PutChar('\n');
        m_bStarted = true;
        PutTabs(std::min(m_vecOpen.size(), kMaxIndent));
        PutChar('<');
        Put(pszName);
        m_vecOpen.push_back(pszName);
        m_bStartTag = true;
    }
    void Attr(const char* pszName, const char* pszValue) {
        AttrStart(pszName);
        Escape(pszValue, kEscapeAttribute);
        PutChar('"');
    }
    void Attr(const char* pszName, const std::string& strValue) { Attr(pszName, strValue.c_str()); }
    void Attr(const char* pszName, long long llValue) {
        AttrStart(pszName);
        Room(24);
        m_pEnd = std::to_chars(m_pEnd, m_pEnd + 24, llValue).ptr;
        PutChar('"');
    }
    // The open element's only content: a text on its line.
    void Text(const char* pszText) {
        EndStartTag();
        Escape(pszText, kEscapeText);
        m_bTextElement = true;
    }
    void Close() {
        if (m_vecOpen.empty()) return;
        const char* pszName = m_vecOpen.back();
        m_vecOpen.pop_back();
        if (m_bStartTag && !m_bTextElement) {
            Put(" />", 3);
            m_bStartTag = false;
        } else {
            if (!m_bTextElement) {
                PutChar('\n');
                PutTabs(std::min(m_vecOpen.size(), kMaxIndent));
            }
            Put("</", 2);
            Put(pszName);
            PutChar('>');
        }
        m_bTextElement = false;
    }
    // Closes what is open, ends the last line and gives the whole text.
    std::string Finish() {
        while (!m_vecOpen.empty()) Close();
        if (m_bStarted) PutChar('\n');
        Drain();
        return std::move(m_strText);
    }

private:
    enum : unsigned char { kEscapeAttribute = 1, kEscapeText = 2 };
    // The text gathers in a block of its own and goes into m_strText a block at a time: a write of a few
    // bytes is then a copy, not a call that checks the string's room.
    static constexpr size_t kBlock = 64 * 1024;

    void Drain() {
        m_strText.append(m_pBlock.get(), static_cast<size_t>(m_pEnd - m_pBlock.get()));
        m_pEnd = m_pBlock.get();
    }
    // Makes room for uBytes (at most kBlock) in the block.
    void Room(size_t uBytes) {
        if (static_cast<size_t>(m_pBlock.get() + kBlock - m_pEnd) < uBytes) Drain();
    }
    void PutChar(char ch) {
        Room(1);
        *m_pEnd++ = ch;
    }
    void Put(const char* p, size_t uLen) {
        if (uLen > kBlock / 2) {
            Drain();
            m_strText.append(p, uLen);
            return;
        }
        Room(uLen);
        std::memcpy(m_pEnd, p, uLen);
        m_pEnd += uLen;
    }
    void Put(const char* psz) { Put(psz, std::strlen(psz)); }
    void PutTabs(size_t uCount) {
        Room(uCount);
        std::memset(m_pEnd, '\t', uCount);
        m_pEnd += uCount;
    }
    void AttrStart(const char* pszName) {
        PutChar(' ');
        Put(pszName);
        Put("=\"", 2);
    }
    void EndStartTag() {
        if (m_bStartTag) {
            PutChar('>');
            m_bStartTag = false;
        }
        m_bTextElement = false;
    }
    // pugixml's escapes: in attribute values &, <, " and every control character; in texts &, <, > and the
    // control characters but tab, line feed and carriage return. Control characters as "&#NN;".
    static const unsigned char* EscapeTable() {
        static const struct Table {
            unsigned char a[256] = {};
            Table() {
                for (int i = 1; i < 32; ++i) a[i] = kEscapeAttribute | kEscapeText;
                for (unsigned char ch : {'\t', '\n', '\r', '"'}) a[ch] = kEscapeAttribute;
                for (unsigned char ch : {'&', '<'}) a[ch] = kEscapeAttribute | kEscapeText;
                a[static_cast<unsigned char>('>')] = kEscapeText;
            }
        } table;
        return table.a;
    }
    void Escape(const char* psz, unsigned char uWhich) {
        const unsigned char* pTable = EscapeTable();
        const char* pRun = psz;
        for (; *psz != '\0'; ++psz) {
            const unsigned char ch = static_cast<unsigned char>(*psz);
            if ((pTable[ch] & uWhich) == 0) continue;
            Put(pRun, static_cast<size_t>(psz - pRun));
            pRun = psz + 1;
            switch (ch) {
                case '&':
                    Put("&amp;", 5);
                    break;
                case '<':
                    Put("&lt;", 4);
                    break;
                case '>':
                    Put("&gt;", 4);
                    break;
                case '"':
                    Put("&quot;", 6);
                    break;
                default: {
                    const char szCode[] = {'&', '#', static_cast<char>('0' + ch / 10),
                                           static_cast<char>('0' + ch % 10), ';'};
                    Put(szCode, sizeof(szCode));
                }
            }
        }
        Put(pRun, static_cast<size_t>(psz - pRun));
    }

    std::string m_strText;
    std::unique_ptr<char[]> m_pBlock;
    char* m_pEnd;
    std::vector<const char*> m_vecOpen;
    bool m_bStarted = false;      // something is written: the next element starts a line
    bool m_bStartTag = false;     // the last element's start tag still lacks its '>'
    bool m_bTextElement = false;  // the open element holds a text: its end tag follows on the line
};

// Walks a nested kind's child sets from one record down, writing one element per record inside its
// parent's element, without recursion. fill opens a record's element and writes its attributes.
template <class Map, class Fill>
int WriteNested(Map& map, XmlStream& out, int64_t id, std::set<int64_t> Map::mapped_type::*children,
                Fill fill) {
    auto it = map.find(id);
    if (it == map.end()) return -1;
    struct Frame {
        std::set<int64_t>::const_iterator next;
        std::set<int64_t>::const_iterator end;
        bool bElement;
    };
    const bool bTop = id != ROOT_NODE_ID;
    if (bTop) fill(out, it->second);
    std::vector<Frame> stack;
    stack.push_back({(it->second.*children).begin(), (it->second.*children).end(), bTop});
    // No tree holds more records than its map: a longer walk can only come from a cycle.
    size_t uBudget = map.size();
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.end) {
            if (frame.bElement) out.Close();
            stack.pop_back();
            continue;
        }
        int64_t idChild = *frame.next++;
        auto child = map.find(idChild);
        if (child == map.end()) continue;
        if (uBudget-- == 0) {
            for (auto itFrame = stack.rbegin(); itFrame != stack.rend(); ++itFrame) {
                if (itFrame->bElement) out.Close();
            }
            break;
        }
        fill(out, child->second);
        const std::set<int64_t>& setChildren = child->second.*children;
        stack.push_back({setChildren.begin(), setChildren.end(), true});
    }
    return 0;
}

// The declaration and a kind file's open root element with its version and id counter.
inline void OpenKindRoot(XmlStream& out, const char* pszRoot, const char* pszVersion, int64_t i64IdCount) {
    out.Declaration();
    out.Open(pszRoot);
    out.Attr("version", pszVersion);
    out.Attr("idCount", static_cast<long long>(i64IdCount));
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

// Adds id to the set that `member` selects of the record idOwner, when there is one. New ids and ids read
// from ascending files are the largest so far: the end is the right place, found without a search.
template <class Map, class Member>
void LinkTo(Map& map, int64_t idOwner, Member member, int64_t id) {
    auto it = map.find(idOwner);
    if (it == map.end()) return;
    auto& ids = it->second.*member;
    ids.insert(ids.end(), id);
}

// Reads a record's attributes in the order the store writes them, one name comparison each; a file
// written in another order falls back to pugixml's search, which gives the same (first) attribute.
class AttributeCursor {
public:
    explicit AttributeCursor(pugi::xml_node node) : m_node(node), m_next(node.first_attribute()) {}
    pugi::xml_attribute operator()(const char* pszName) {
        if (m_next && SameName(m_next.name(), pszName)) {
            pugi::xml_attribute attr = m_next;
            m_next = m_next.next_attribute();
            return attr;
        }
        return m_node.attribute(pszName);
    }

private:
    // The names are a few letters long: compared here, without a call per attribute.
    static bool SameName(const char* psz, const char* pszWanted) {
        while (*psz != '\0' && *psz == *pszWanted) {
            ++psz;
            ++pszWanted;
        }
        return *psz == *pszWanted;
    }

    pugi::xml_node m_node;
    pugi::xml_attribute m_next;
};

}  // namespace orgxml

// What differs between the nested kinds (groups, regions, e-maps) where their files are read and written:
// the kind's place in the index order, its records, their parent field and child set, and how one record
// opens its element. Groups and regions also name themselves in the logs and keep whether the load read the
// default record already.
template <>
struct OrganizationManager::NestedKind<GroupNode> {
    static constexpr int kKind = 0;
    static constexpr auto pMap = &OrganizationManager::m_mapGroupNode;
    static constexpr auto pParent = &GroupNode::idGroup;
    static constexpr auto pChildren = &GroupNode::childGroupIds;
    static constexpr const char* pszWord = "group";
    static constexpr const char* pszParentAttr = "idGroup";
    static constexpr auto pDefaultRead = &OrganizationManager::m_bDefaultGroupRead;
    static void Fill(orgxml::XmlStream& out, const GroupNode& node) {
        out.Open("Group");
        out.Attr("idUnique", static_cast<long long>(node.idUnique));
        out.Attr("idGroup", static_cast<long long>(node.idGroup));
        out.Attr("name", node.name);
    }
};

template <>
struct OrganizationManager::NestedKind<RegionNode> {
    static constexpr int kKind = 1;
    static constexpr auto pMap = &OrganizationManager::m_mapRegionNode;
    static constexpr auto pParent = &RegionNode::idRegion;
    static constexpr auto pChildren = &RegionNode::childRegionIds;
    static constexpr const char* pszWord = "region";
    static constexpr const char* pszParentAttr = "idRegion";
    static constexpr auto pDefaultRead = &OrganizationManager::m_bDefaultRegionRead;
    static void Fill(orgxml::XmlStream& out, const RegionNode& node) {
        out.Open("Region");
        out.Attr("idUnique", static_cast<long long>(node.idUnique));
        out.Attr("idRegion", static_cast<long long>(node.idRegion));
        out.Attr("name", node.name);
    }
};

template <>
struct OrganizationManager::NestedKind<EmapNode> {
    static constexpr int kKind = 4;
    static constexpr auto pMap = &OrganizationManager::m_mapEmapNode;
    static constexpr auto pParent = &EmapNode::idEmap;
    static constexpr auto pChildren = &EmapNode::childEmapIds;
    static void Fill(orgxml::XmlStream& out, const EmapNode& node) {
        out.Open("Emap");
        out.Attr("idUnique", static_cast<long long>(node.idUnique));
        out.Attr("idEmap", static_cast<long long>(node.idEmap));
        out.Attr("idGroup", static_cast<long long>(node.idGroup));
        out.Attr("idRegion", static_cast<long long>(node.idRegion));
        out.Attr("name", node.name);
        out.Attr("hyperlink", node.hyperlink);
        out.Attr("image", node.image);
    }
};

}  // namespace KelvoLogic
