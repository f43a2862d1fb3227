// The files of OrganizationManager: loading and saving the index and the five per-kind files, the old
// formats, the safe replacement of the index, the damage check, and keeping damaged files.
#include "OrganizationManager.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "AtomicFile.h"
#include "FileSetCommit.h"
#include "OrganizationXml.h"

namespace KelvoLogic {

using namespace orgxml;

// ---------------------------------------------------------------------------------------------------------
// Loading

namespace {

const char* const kLoadFailed[kKindCount] = {"LoadGroupXml failed.", "LoadRegionXml failed.",
                                             "LoadDeviceXml failed.", "LoadChannelXml failed.",
                                             "LoadEmapXml failed."};
const char* const kSaveFailed[kKindCount] = {"SaveGroupXml failed.", "SaveRegionXml failed.",
                                             "SaveDeviceXml failed.", "SaveChannelXml failed.",
                                             "SaveEmapXml failed."};

}  // namespace

int OrganizationManager::LoadKindFile(int iKind, const std::string& strPath) {
    switch (iKind) {
        case 0:
            return LoadGroupXml(strPath);
        case 1:
            return LoadRegionXml(strPath);
        case 2:
            return LoadDeviceXml(strPath);
        case 3:
            return LoadChannelXml(strPath);
        default:
            return LoadEmapXml(strPath);
    }
}

int OrganizationManager::SaveKindFile(int iKind, const std::string& strPath) {
    switch (iKind) {
        case 0:
            return SaveGroupXml(strPath);
        case 1:
            return SaveRegionXml(strPath);
        case 2:
            return SaveDeviceXml(strPath);
        case 3:
            return SaveChannelXml(strPath);
        default:
            return SaveEmapXml(strPath);
    }
}

void OrganizationManager::AddDefaultNodes() {
    ozl::DMutexGuard guard(m_pMutex.get());
    GroupNode group;
    group.idUnique = DEFAULT_NODE_ID;
    group.idGroup = ROOT_NODE_ID;
    RegionNode region;
    region.idUnique = DEFAULT_NODE_ID;
    region.idRegion = ROOT_NODE_ID;
    if (m_pDeviceManager != nullptr) {
        const char* pszGroup = m_pDeviceManager->GetParam(kDefaultGroupParam);
        const char* pszRegion = m_pDeviceManager->GetParam(kDefaultRegionParam);
        group.name = pszGroup != nullptr ? pszGroup : "";
        region.name = pszRegion != nullptr ? pszRegion : "";
    }
    // Records already there keep their contents.
    if (m_mapGroupNode.emplace(DEFAULT_NODE_ID, group).second) {
        LinkId(m_mapGroupNode, ROOT_NODE_ID, &GroupNode::childGroupIds, DEFAULT_NODE_ID);
    }
    if (m_mapRegionNode.emplace(DEFAULT_NODE_ID, region).second) {
        LinkId(m_mapRegionNode, ROOT_NODE_ID, &RegionNode::childRegionIds, DEFAULT_NODE_ID);
    }
}

int OrganizationManager::LoadOrganizationXml(const char* pszPath) {
    ozl::DMutexGuard guard(m_pMutex.get());
    AddDefaultNodes();

    if (pszPath == nullptr || *pszPath == '\0') {
        OZL_LOG(6, "load_file %s failed.", "");
        return -1;
    }
    std::string strPath(pszPath);
    if (!AtomicFile::PathFits(strPath)) return -1;
    // A save cut short is finished or dropped before anything is read.
    if (FileSetCommit::Recover(FolderOf(strPath), SetNamesOf(strPath)) != 0) {
        OZL_LOG(6, "load_file %s failed.", strPath.c_str());
        return -1;
    }

    {
        // A folder is not an index: pugixml would try to read it as a file of absurd size.
        boost::system::error_code ec;
        if (boost::filesystem::is_directory(strPath, ec)) {
            OZL_LOG(6, "load_file %s failed.", strPath.c_str());
            return -1;
        }
    }
    pugi::xml_document doc;
    // The old store is the fallback of a missing index only: an index that exists but cannot be parsed
    // is damage, and reading the old file in its place would hide it and let the next save overwrite it.
    if (!FileExists(strPath.c_str())) {
        OZL_LOG(6, "load_file %s failed.", strPath.c_str());
        std::string strOld = OldFilePath(strPath);
        if (!AtomicFile::PathFits(strOld) || !doc.load_file(strOld.c_str())) {
            OZL_LOG(6, "load_file %s failed.", strOld.c_str());
            MarkDamagedIfPresent(strPath);
            return -1;
        }
    } else if (!doc.load_file(strPath.c_str())) {
        OZL_LOG(6, "load_file %s failed.", strPath.c_str());
        MarkDamagedIfPresent(strPath);
        return -1;
    }

    pugi::xml_node root = doc.child("Organization");
    if (!root) {
        OZL_LOG(6, "no root node.");
        MarkDamagedIfPresent(strPath);
        return -1;
    }
    const char* pszVersion = root.attribute("version").value();
    m_bDefaultGroupRead = false;
    m_bDefaultRegionRead = false;
    if (*pszVersion == '\0') {
        V_1_13_0(root);
    } else if (std::strcmp(pszVersion, kIndexVersion) == 0) {
        std::string strPrefix = FolderPrefix(strPath);
        bool abSeen[kKindCount] = {false};
        for (pugi::xml_node child = FirstChildElement(root); child; child = NextSiblingElement(child)) {
            int iKind = KindIndex(child.name());
            if (iKind < 0) continue;
            const char* pszFile = child.child_value();
            int iRet = -1;
            if (abSeen[iKind]) {
                // As the check refuses it: a kind read twice would merge or repeat its records.
                OZL_LOG(6, "%s lists the %s file twice", strPath.c_str(), kKinds[iKind].pszElement);
            } else if (!IsPlainFileName(pszFile)) {
                OZL_LOG(6, "%s names a file outside its folder: %.200s", strPath.c_str(), pszFile);
            } else {
                abSeen[iKind] = true;
                iRet = LoadKindFile(iKind, strPrefix + pszFile);
            }
            if (iRet != 0) {
                OZL_LOG(6, "%s", kLoadFailed[iKind]);
                MarkDamagedIfPresent(strPath);
                return -1;
            }
        }
    }
    RepairTree();
    if (!m_strDamagedFolder.empty() && m_strDamagedFolder == NormalFolder(FolderOf(strPath))) {
        m_strDamagedFolder.clear();
    }
    return 0;
}

namespace {

// Hangs every record of a nested kind that the root cannot reach (its parent is missing, or it lies on
// or below a cycle) under idHome, so that nothing read is left out of the next save. The ids attached.
template <class Map, class Parent, class Children>
std::vector<int64_t> AttachUnreachable(Map& map, Parent parent, Children children, int64_t idHome) {
    std::vector<int64_t> vecAttached;
    std::unordered_set<int64_t> setReached;
    auto reach = [&](int64_t idTop) {
        std::vector<int64_t> stack{idTop};
        while (!stack.empty()) {
            int64_t id = stack.back();
            stack.pop_back();
            auto it = map.find(id);
            if (it == map.end() || !setReached.insert(id).second) continue;
            for (int64_t idChild : it->second.*children) stack.push_back(idChild);
        }
    };
    reach(ROOT_NODE_ID);
    if (setReached.size() == map.size()) return vecAttached;
    for (auto& entry : map) {
        // Each pass attaches one record of the chain above this one; the chain ends at a reached record.
        while (setReached.count(entry.first) == 0) {
            // Walk up until the chain leaves the map, meets a reached record, or closes on itself.
            std::unordered_set<int64_t> setWalk;
            int64_t id = entry.first;
            for (;;) {
                setWalk.insert(id);
                int64_t idUp = map.find(id)->second.*parent;
                auto itUp = map.find(idUp);
                if (itUp != map.end() && setReached.count(idUp) != 0) {
                    // Reached parent that does not list it (a record skipped as a repeat had its place).
                    (itUp->second.*children).insert(id);
                    reach(id);
                    break;
                }
                if (itUp == map.end() || setWalk.count(idUp) != 0) {
                    if (itUp != map.end()) (itUp->second.*children).erase(id);
                    auto& node = map.find(id)->second;
                    node.*parent = idHome;
                    (map.find(idHome)->second.*children).insert(id);
                    vecAttached.push_back(id);
                    reach(id);
                    break;
                }
                id = idUp;
            }
        }
    }
    return vecAttached;
}

}  // namespace

void OrganizationManager::RepairTree() {
    for (int64_t id :
         AttachUnreachable(m_mapGroupNode, &GroupNode::idGroup, &GroupNode::childGroupIds, DEFAULT_NODE_ID)) {
        OZL_LOG(6, "group %lld hung below no group; it is now in the default group",
                static_cast<long long>(id));
    }
    for (int64_t id : AttachUnreachable(m_mapRegionNode, &RegionNode::idRegion, &RegionNode::childRegionIds,
                                        DEFAULT_NODE_ID)) {
        OZL_LOG(6, "region %lld hung below no region; it is now in the default region",
                static_cast<long long>(id));
    }
    for (int64_t id :
         AttachUnreachable(m_mapEmapNode, &EmapNode::idEmap, &EmapNode::childEmapIds, ROOT_NODE_ID)) {
        OZL_LOG(6, "e-map %lld hung below no e-map; it is now a top-level e-map", static_cast<long long>(id));
    }
    // Top-level e-maps are listed by their group and region; devices by their group; channels by their
    // region. One that names a missing one moves to the default.
    auto emapRoot = m_mapEmapNode.find(ROOT_NODE_ID);
    if (emapRoot != m_mapEmapNode.end()) {
        for (int64_t id : emapRoot->second.childEmapIds) {
            EmapNode& node = m_mapEmapNode.find(id)->second;
            if (m_mapGroupNode.count(node.idGroup) == 0) {
                OZL_LOG(6, "e-map %lld named no group; it is now in the default group",
                        static_cast<long long>(id));
                node.idGroup = DEFAULT_NODE_ID;
            }
            if (m_mapRegionNode.count(node.idRegion) == 0) {
                OZL_LOG(6, "e-map %lld named no region; it is now in the default region",
                        static_cast<long long>(id));
                node.idRegion = DEFAULT_NODE_ID;
            }
            m_mapGroupNode.find(node.idGroup)->second.emapIds.insert(id);
            m_mapRegionNode.find(node.idRegion)->second.emapIds.insert(id);
        }
    }
    GroupNode& defaultGroup = m_mapGroupNode.find(DEFAULT_NODE_ID)->second;
    for (auto& entry : m_mapDeviceNode) {
        if (m_mapGroupNode.count(entry.second.idGroup) != 0) continue;
        OZL_LOG(6, "device %lld named no group; it is now in the default group",
                static_cast<long long>(entry.first));
        entry.second.idGroup = DEFAULT_NODE_ID;
        defaultGroup.deviceIds.insert(entry.first);
    }
    RegionNode& defaultRegion = m_mapRegionNode.find(DEFAULT_NODE_ID)->second;
    for (auto& entry : m_mapChannelNode) {
        if (m_mapRegionNode.count(entry.second.idRegion) != 0) continue;
        OZL_LOG(6, "channel %lld named no region; it is now in the default region",
                static_cast<long long>(entry.first));
        entry.second.idRegion = DEFAULT_NODE_ID;
        defaultRegion.channelIds.insert(entry.first);
    }
}

int OrganizationManager::ReloadOrganizationXml(const char* pszPath, bool& bTaken) {
    ozl::DMutexGuard guard(m_pMutex.get());
    OrganizationManager fresh(m_pDeviceManager, m_strOwner.c_str());
    fresh.Init();
    int iRet = fresh.LoadOrganizationXml(pszPath);
    // Nothing a failed load could lose: the roots and at most the default group and region, bare.
    auto bare = [](const auto& map, auto children) {
        for (const auto& entry : map) {
            if (entry.first != ROOT_NODE_ID && entry.first != DEFAULT_NODE_ID) return false;
            if (entry.first == DEFAULT_NODE_ID && !(entry.second.*children).empty()) return false;
        }
        return true;
    };
    bool bOnlyRoots = bare(m_mapGroupNode, &GroupNode::childGroupIds) &&
                      bare(m_mapRegionNode, &RegionNode::childRegionIds) && m_mapDeviceNode.empty() &&
                      m_mapChannelNode.empty() && m_mapEmapNode.size() <= 1;
    bTaken = iRet == 0 || bOnlyRoots;
    if (bTaken) SwapTree(fresh);
    if (!fresh.m_strDamagedFolder.empty()) {
        m_strDamagedFolder = fresh.m_strDamagedFolder;
    } else if (iRet == 0 && pszPath != nullptr && !m_strDamagedFolder.empty() &&
               m_strDamagedFolder == NormalFolder(FolderOf(pszPath))) {
        m_strDamagedFolder.clear();
    }
    fresh.UnInit();
    return iRet;
}

void OrganizationManager::SwapTree(OrganizationManager& other) {
    std::swap(m_i64GroupIdCount, other.m_i64GroupIdCount);
    std::swap(m_i64RegionIdCount, other.m_i64RegionIdCount);
    std::swap(m_i64DeviceIdCount, other.m_i64DeviceIdCount);
    std::swap(m_i64ChannelIdCount, other.m_i64ChannelIdCount);
    std::swap(m_i64EmapIdCount, other.m_i64EmapIdCount);
    m_mapGroupNode.swap(other.m_mapGroupNode);
    m_mapRegionNode.swap(other.m_mapRegionNode);
    m_mapDeviceNode.swap(other.m_mapDeviceNode);
    m_mapChannelNode.swap(other.m_mapChannelNode);
    m_mapEmapNode.swap(other.m_mapEmapNode);
    m_mapKeptCredentials.swap(other.m_mapKeptCredentials);
    m_mapStoredCredentials.swap(other.m_mapStoredCredentials);
    m_strStoredUserPrefix.swap(other.m_strStoredUserPrefix);
    m_strStoredPasswordPrefix.swap(other.m_strStoredPasswordPrefix);
}

int OrganizationManager::LoadGroupXml(const std::string& strPath) {
    pugi::xml_document doc;
    pugi::xml_node root;
    int iParse = ParseKindFile(strPath, "OrganizationGroup", doc, root);
    if (iParse == PARSE_FAILED) OZL_LOG(6, "load_file %s failed", strPath.c_str());
    if (iParse == PARSE_NO_ROOT) OZL_LOG(6, "no root node.");
    if (iParse != PARSE_OK) return -1;
    TakeIdCount(m_i64GroupIdCount, root);
    if (!HasVersion(root, kKindVersion)) return 0;
    for (pugi::xml_node child = FirstChildElement(root); child; child = NextSiblingElement(child)) {
        if (ReadGroupElement(child) != 0) return -1;
    }
    return 0;
}

int OrganizationManager::LoadRegionXml(const std::string& strPath) {
    pugi::xml_document doc;
    pugi::xml_node root;
    int iParse = ParseKindFile(strPath, "OrganizationRegion", doc, root);
    if (iParse == PARSE_FAILED) OZL_LOG(6, "load_file %s failed", strPath.c_str());
    if (iParse == PARSE_NO_ROOT) OZL_LOG(6, "no root node.");
    if (iParse != PARSE_OK) return -1;
    TakeIdCount(m_i64RegionIdCount, root);
    if (!HasVersion(root, kKindVersion)) return 0;
    for (pugi::xml_node child = FirstChildElement(root); child; child = NextSiblingElement(child)) {
        if (ReadRegionElement(child) != 0) return -1;
    }
    return 0;
}

int OrganizationManager::LoadDeviceXml(const std::string& strPath) {
    pugi::xml_document doc;
    pugi::xml_node root;
    int iParse = ParseKindFile(strPath, "OrganizationDevice", doc, root);
    if (iParse == PARSE_FAILED) OZL_LOG(6, "load_file %s failed", strPath.c_str());
    if (iParse == PARSE_NO_ROOT) OZL_LOG(6, "no root node.");
    if (iParse != PARSE_OK) return -1;
    TakeIdCount(m_i64DeviceIdCount, root);
    bool bV2 = HasVersion(root, kDeviceVersion);
    if (!bV2 && !HasVersion(root, kOldDeviceVersion)) return 0;
    m_strUserPrefix = UsernamePrefix();
    m_strPasswordPrefix = PasswordPrefix();
    if (m_strUserPrefix != m_strStoredUserPrefix || m_strPasswordPrefix != m_strStoredPasswordPrefix) {
        m_mapStoredCredentials.clear();
        m_strStoredUserPrefix = m_strUserPrefix;
        m_strStoredPasswordPrefix = m_strPasswordPrefix;
    }
    LinkBatch groupLinks;
    m_pGroupDeviceLinks = &groupLinks;
    int iRet = 0;
    for (pugi::xml_node child = FirstChildElement(root); child && iRet == 0;
         child = NextSiblingElement(child)) {
        iRet = bV2 ? ReadDeviceElementV2(child) : ReadDeviceElementV1(child);
    }
    m_pGroupDeviceLinks = nullptr;
    groupLinks.Apply(m_mapGroupNode, &GroupNode::deviceIds);
    return iRet == 0 ? 0 : -1;
}

int OrganizationManager::LoadChannelXml(const std::string& strPath) {
    pugi::xml_document doc;
    pugi::xml_node root;
    int iParse = ParseKindFile(strPath, "OrganizationChannel", doc, root);
    if (iParse == PARSE_FAILED) OZL_LOG(6, "load_file %s failed", strPath.c_str());
    if (iParse == PARSE_NO_ROOT) OZL_LOG(6, "no root node.");
    if (iParse != PARSE_OK) return -1;
    TakeIdCount(m_i64ChannelIdCount, root);
    if (!HasVersion(root, kKindVersion)) return 0;
    LinkBatch deviceLinks, regionLinks;
    m_pDeviceChannelLinks = &deviceLinks;
    m_pRegionChannelLinks = &regionLinks;
    int iRet = 0;
    for (pugi::xml_node child = FirstChildElement(root); child && iRet == 0;
         child = NextSiblingElement(child)) {
        iRet = ReadChannelElement(child);
    }
    m_pDeviceChannelLinks = nullptr;
    m_pRegionChannelLinks = nullptr;
    deviceLinks.Apply(m_mapDeviceNode, &DeviceNode::channelIds);
    regionLinks.Apply(m_mapRegionNode, &RegionNode::channelIds);
    return iRet == 0 ? 0 : -1;
}

int OrganizationManager::LoadEmapXml(const std::string& strPath) {
    pugi::xml_document doc;
    pugi::xml_node root;
    int iParse = ParseKindFile(strPath, "OrganizationEmap", doc, root);
    if (iParse == PARSE_FAILED) OZL_LOG(6, "load_file %s failed", strPath.c_str());
    if (iParse == PARSE_NO_ROOT) OZL_LOG(6, "no root node.");
    if (iParse != PARSE_OK) return -1;
    TakeIdCount(m_i64EmapIdCount, root);
    if (!HasVersion(root, kKindVersion)) return 0;
    for (pugi::xml_node child = FirstChildElement(root); child; child = NextSiblingElement(child)) {
        if (ReadEmapElement(child) != 0) return -1;
    }
    return 0;
}

int OrganizationManager::ReadGroupElement(pugi::xml_node element) {
    for (pugi::xml_node node = element; node; node = NextInSubtree(node, element)) StoreGroup(node);
    return 0;
}

int OrganizationManager::ReadRegionElement(pugi::xml_node element) {
    for (pugi::xml_node node = element; node; node = NextInSubtree(node, element)) StoreRegion(node);
    return 0;
}

int OrganizationManager::ReadEmapElement(pugi::xml_node element) {
    for (pugi::xml_node node = element; node; node = NextInSubtree(node, element)) StoreEmap(node);
    return 0;
}

void OrganizationManager::StoreGroup(pugi::xml_node element) {
    AttributeCursor attr(element);
    int64_t id = 0;
    if (!ReadRecordId(attr("idUnique"), id)) {
        OZL_LOG(6, "group with the id \"%.40s\" skipped: not a record id",
                element.attribute("idUnique").value());
        return;
    }
    bool bFound = false;
    auto it = FindSlot(m_mapGroupNode, id, bFound);
    int64_t idParent = attr("idGroup").as_llong();
    if (bFound) {
        // The default group takes its name from the file once; any other repeat keeps the first record.
        if (id == DEFAULT_NODE_ID && !m_bDefaultGroupRead) {
            m_bDefaultGroupRead = true;
            it->second.name = attr("name").value();
        } else {
            OZL_LOG(6, "group %lld appears twice; the first record is kept", static_cast<long long>(id));
        }
        return;
    }
    RaiseCounter(m_i64GroupIdCount, id);
    GroupNode node;
    node.idUnique = id;
    node.idGroup = idParent;
    node.name = attr("name").value();
    m_mapGroupNode.emplace_hint(it, id, std::move(node));
    LinkId(m_mapGroupNode, idParent, &GroupNode::childGroupIds, id);
}

void OrganizationManager::StoreRegion(pugi::xml_node element) {
    AttributeCursor attr(element);
    int64_t id = 0;
    if (!ReadRecordId(attr("idUnique"), id)) {
        OZL_LOG(6, "region with the id \"%.40s\" skipped: not a record id",
                element.attribute("idUnique").value());
        return;
    }
    bool bFound = false;
    auto it = FindSlot(m_mapRegionNode, id, bFound);
    int64_t idParent = attr("idRegion").as_llong();
    if (bFound) {
        if (id == DEFAULT_NODE_ID && !m_bDefaultRegionRead) {
            m_bDefaultRegionRead = true;
            it->second.name = attr("name").value();
        } else {
            OZL_LOG(6, "region %lld appears twice; the first record is kept", static_cast<long long>(id));
        }
        return;
    }
    RaiseCounter(m_i64RegionIdCount, id);
    RegionNode node;
    node.idUnique = id;
    node.idRegion = idParent;
    node.name = attr("name").value();
    m_mapRegionNode.emplace_hint(it, id, std::move(node));
    LinkId(m_mapRegionNode, idParent, &RegionNode::childRegionIds, id);
}

void OrganizationManager::StoreEmap(pugi::xml_node element) {
    AttributeCursor attr(element);
    int64_t id = 0;
    // A file's record must not replace the virtual root: the root would lose its children and could be
    // made its own child.
    if (!ReadRecordId(attr("idUnique"), id) || id == ROOT_NODE_ID) {
        OZL_LOG(6, "e-map with the id \"%.40s\" skipped: not a record id",
                element.attribute("idUnique").value());
        return;
    }
    bool bFound = false;
    auto it = FindSlot(m_mapEmapNode, id, bFound);
    if (bFound) {
        OZL_LOG(6, "e-map %lld appears twice; the first record is kept", static_cast<long long>(id));
        return;
    }
    RaiseCounter(m_i64EmapIdCount, id);
    EmapNode node;
    node.idUnique = id;
    node.idEmap = attr("idEmap").as_llong();
    node.idGroup = attr("idGroup").as_llong();
    node.idRegion = attr("idRegion").as_llong();
    node.name = attr("name").value();
    node.hyperlink = attr("hyperlink").value();
    node.image = attr("image").value();
    int64_t idParent = node.idEmap;
    int64_t idGroup = node.idGroup;
    int64_t idRegion = node.idRegion;
    m_mapEmapNode.emplace_hint(it, id, std::move(node));
    LinkId(m_mapEmapNode, idParent, &EmapNode::childEmapIds, id);
    if (idParent == ROOT_NODE_ID) {
        LinkId(m_mapGroupNode, idGroup, &GroupNode::emapIds, id);
        LinkId(m_mapRegionNode, idRegion, &RegionNode::emapIds, id);
    }
}

void OrganizationManager::StoreDevice(DeviceNode&& node) {
    int64_t id = node.idUnique;
    int64_t idGroup = node.idGroup;
    bool bFound = false;
    auto it = FindSlot(m_mapDeviceNode, id, bFound);
    if (bFound) {
        OZL_LOG(6, "device %lld appears twice; the first record is kept", static_cast<long long>(id));
        return;
    }
    RaiseCounter(m_i64DeviceIdCount, id);
    m_mapDeviceNode.emplace_hint(it, id, std::move(node));
    if (m_pGroupDeviceLinks != nullptr) {
        m_pGroupDeviceLinks->Add(idGroup, id);
    } else {
        LinkId(m_mapGroupNode, idGroup, &GroupNode::deviceIds, id);
    }
}

int OrganizationManager::ReadDeviceElementV2(pugi::xml_node element) {
    AttributeCursor attr(element);
    DeviceNode node;
    if (!ReadRecordId(attr("idUnique"), node.idUnique)) {
        OZL_LOG(6, "device with the id \"%.40s\" skipped: not a record id",
                element.attribute("idUnique").value());
        return 0;
    }
    node.idGroup = attr("idGroup").as_llong();
    node.name = attr("name").value();
    node.domain = attr("domain").value();
    node.port = attr("port").as_int();
    node.username =
        ReadCredential(node.idUnique, "user name", m_strUserPrefix, attr("username").value(), true);

    node.password =
        ReadCredential(node.idUnique, "password", m_strPasswordPrefix, attr("password").value(), false);
    node.protocol = attr("protocol").as_int();
    node.connect = attr("connect").as_int();
    node.iP2PWay = attr("iP2PWay").as_int();
    StoreDevice(std::move(node));
    return 0;
}

std::string OrganizationManager::ReadCredential(int64_t id, const char* pszWhat, const std::string& strPrefix,
                                                const char* pszStored, bool bUser) {
    bool bOk = true;
    std::string strClear = DecryptCredential(strPrefix, id, pszStored, &bOk);
    if (bOk) {
        StoredCredential& stored = m_mapStoredCredentials[id];
        (bUser ? stored.strUser : stored.strPassword) = strClear;
        (bUser ? stored.strStoredUser : stored.strStoredPassword) = pszStored;
        return strClear;
    }
    // Never the value: only that it could not be read, and why that usually happens.
    OZL_LOG(6,
            "device %lld: the stored %s cannot be decrypted (written for another configuration directory "
            "or changed); it is kept as stored",
            static_cast<long long>(id), pszWhat);
    KeptCredential& kept = m_mapKeptCredentials[id];
    (bUser ? kept.bUser : kept.bPassword) = true;
    (bUser ? kept.strUser : kept.strPassword) = pszStored;
    return std::string();
}

int OrganizationManager::ReadChannelElement(pugi::xml_node element) {
    AttributeCursor attr(element);
    ChannelNode node;
    if (!ReadRecordId(attr("idUnique"), node.idUnique)) {
        OZL_LOG(6, "channel with the id \"%.40s\" skipped: not a record id",
                element.attribute("idUnique").value());
        return 0;
    }
    node.idDevice = attr("idDevice").as_llong();
    node.idRegion = attr("idRegion").as_llong();
    node.name = attr("name").value();
    node.no = attr("no").as_int();
    node.type = attr("type").as_int();
    int64_t id = node.idUnique;
    int64_t idDevice = node.idDevice;
    int64_t idRegion = node.idRegion;
    bool bFound = false;
    auto it = FindSlot(m_mapChannelNode, id, bFound);
    if (bFound) {
        OZL_LOG(6, "channel %lld appears twice; the first record is kept", static_cast<long long>(id));
        return 0;
    }
    RaiseCounter(m_i64ChannelIdCount, id);
    m_mapChannelNode.emplace_hint(it, id, std::move(node));
    if (m_pDeviceChannelLinks != nullptr && m_pRegionChannelLinks != nullptr) {
        m_pDeviceChannelLinks->Add(idDevice, id);
        m_pRegionChannelLinks->Add(idRegion, id);
    } else {
        LinkId(m_mapDeviceNode, idDevice, &DeviceNode::channelIds, id);
        LinkId(m_mapRegionNode, idRegion, &RegionNode::channelIds, id);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// The old formats

void OrganizationManager::V_1_13_0(pugi::xml_node root) {
    pugi::xml_node department = root.child("Department");
    if (!department) {
        OZL_LOG(6, "no root node.");
        return;
    }
    for (pugi::xml_node child = FirstChildElement(department); child; child = NextSiblingElement(child)) {
        if (std::strcmp(child.name(), "Device") != 0) continue;
        DeviceNode node;
        if (!ReadRecordId(child.attribute("id"), node.idUnique)) {
            OZL_LOG(6, "device with the id \"%.40s\" skipped: not a record id",
                    child.attribute("id").value());
            continue;
        }
        node.idGroup = DEFAULT_NODE_ID;
        node.name = child.attribute("title").value();
        const char* pszUuid = child.attribute("p2pDevUuid").value();
        bool bP2P = *pszUuid != '\0';
        node.domain = bP2P ? pszUuid : child.attribute("ip").value();
        node.port = child.attribute("port").as_int();
        node.username = child.attribute("user").value();
        node.password = DecodeOldPassword(child.attribute("password").value());
        node.protocol = 1;
        node.connect = bP2P ? PROTOCOL_P2P : 0;
        node.iP2PWay = 0;
        StoreDevice(std::move(node));
    }
}

int OrganizationManager::ReadDeviceElementV1(pugi::xml_node element) {
    AttributeCursor attr(element);
    DeviceNode node;
    if (!ReadRecordId(attr("idUnique"), node.idUnique)) {
        OZL_LOG(6, "device with the id \"%.40s\" skipped: not a record id",
                element.attribute("idUnique").value());
        return 0;
    }
    node.idGroup = attr("idGroup").as_llong();
    node.name = attr("name").value();
    node.domain = attr("domain").value();
    node.port = attr("port").as_int();
    node.username = attr("username").value();
    node.password = Base64Decode(attr("password").value());
    node.protocol = attr("protocol").as_int();
    node.connect = attr("connect").as_int();
    node.iP2PWay = attr("iP2PWay").as_int();
    StoreDevice(std::move(node));
    return 0;
}

namespace {

// Decodes into a buffer of uMax bytes and reads the result as a string (cut at the first NUL).
std::string DecodeBounded(const char* pszText, size_t uMax) {
    std::vector<unsigned char> buffer(uMax + 1, 0);
    ozl::DBase64::Decode(pszText, std::strlen(pszText), buffer.data(), buffer.size());
    return std::string(reinterpret_cast<const char*>(buffer.data()));
}

std::string EvenPositions(const std::string& str) {
    std::string strOut;
    strOut.reserve(str.size() / 2 + 1);
    for (size_t i = 0; i < str.size(); i += 2) strOut += str[i];
    return strOut;
}

}  // namespace

std::string OrganizationManager::DecodeOldPassword(const char* pszText) {
    std::string strOnce = EvenPositions(DecodeBounded(pszText != nullptr ? pszText : "", 2048));
    return EvenPositions(DecodeBounded(strOnce.c_str(), 2048));
}

std::string OrganizationManager::Base64Decode(const char* pszText) {
    return DecodeBounded(pszText != nullptr ? pszText : "", 1024);
}

std::string OrganizationManager::Base64Encode(const char* pszText) {
    if (pszText == nullptr) pszText = "";
    std::vector<char> buffer(1024 + 1, 0);
    ozl::DBase64::Encode(reinterpret_cast<const unsigned char*>(pszText), std::strlen(pszText), buffer.data(),
                         buffer.size());
    return std::string(buffer.data());
}

// ---------------------------------------------------------------------------------------------------------
// Saving

int OrganizationManager::SaveOrganizationXml(const char* pszPath) {
    ozl::DMutexGuard guard(m_pMutex.get());
    if (pszPath == nullptr || *pszPath == '\0' || !AtomicFile::PathFits(pszPath)) {
        OZL_LOG(6, "save_file %s failed.", pszPath != nullptr ? pszPath : "");
        return -1;
    }
    std::string strPath(pszPath);
    std::string strFolder = FolderOf(strPath);
    {
        // A fresh installation has no organisation folder yet; one level is made, as the import does.
        boost::system::error_code ec;
        if (!boost::filesystem::exists(strFolder, ec)) boost::filesystem::create_directory(strFolder, ec);
    }
    if (PreserveDamagedFiles(strFolder.c_str()) != 0 ||
        FileSetCommit::Recover(strFolder, SetNamesOf(strPath)) != 0) {
        OZL_LOG(6, "save_file %s failed.", pszPath);
        return -1;
    }
    // The six files are one commit: a crash leaves the old set or the new one.
    FileSetCommit commit(strFolder);
    m_pCommit = &commit;
    int iRet = SaveFileSet(strPath);
    m_pCommit = nullptr;
    if (iRet != 0) return -1;
    if (commit.Commit() != 0) {
        OZL_LOG(6, "save_file %s failed.", pszPath);
        return -1;
    }
    SafeBackupFile(pszPath);
    return 0;
}

int OrganizationManager::SaveFileSet(const std::string& strPath) {
    pugi::xml_document doc;
    AddDeclaration(doc);
    pugi::xml_node root = doc.append_child("Organization");
    root.append_attribute("version") = kIndexVersion;
    for (const KindFile& kind : kKinds) root.append_child(kind.pszElement).text().set(kind.pszFile);
    if (!saveXMLFile(&doc, strPath.c_str())) {
        OZL_LOG(6, "save_file %s failed.", strPath.c_str());
        return -1;
    }
    std::string strPrefix = FolderPrefix(strPath);
    for (size_t i = 0; i < kKindCount; ++i) {
        if (SaveKindFile(static_cast<int>(i), strPrefix + kKinds[i].pszFile) != 0) {
            OZL_LOG(6, "%s", kSaveFailed[i]);
            return -1;
        }
    }
    return 0;
}

std::vector<std::string> OrganizationManager::SetNamesOf(const std::string& strIndexPath) {
    size_t uSlash = strIndexPath.find_last_of('/');
    std::vector<std::string> vecNames{uSlash == std::string::npos ? strIndexPath
                                                                  : strIndexPath.substr(uSlash + 1)};
    for (const KindFile& kind : kKinds) vecNames.push_back(kind.pszFile);
    return vecNames;
}

// The per-kind files go into the save's commit with the index: a failure anywhere leaves all six as
// they were.
int OrganizationManager::SaveGroupXml(const std::string& strPath) {
    pugi::xml_document doc;
    pugi::xml_node root = AddKindRoot(doc, "OrganizationGroup", kKindVersion, m_i64GroupIdCount);
    WriteGroupElement(root, ROOT_NODE_ID);
    return WriteDocument(doc, strPath);
}

int OrganizationManager::SaveRegionXml(const std::string& strPath) {
    pugi::xml_document doc;
    pugi::xml_node root = AddKindRoot(doc, "OrganizationRegion", kKindVersion, m_i64RegionIdCount);
    WriteRegionElement(root, ROOT_NODE_ID);
    return WriteDocument(doc, strPath);
}

int OrganizationManager::SaveDeviceXml(const std::string& strPath) {
    pugi::xml_document doc;
    pugi::xml_node root = AddKindRoot(doc, "OrganizationDevice", kDeviceVersion, m_i64DeviceIdCount);
    m_strUserPrefix = UsernamePrefix();
    m_strPasswordPrefix = PasswordPrefix();
    // Texts made for another owner text or other label words cannot be reused.
    if (m_strUserPrefix != m_strStoredUserPrefix || m_strPasswordPrefix != m_strStoredPasswordPrefix) {
        m_mapStoredCredentials.clear();
        m_strStoredUserPrefix = m_strUserPrefix;
        m_strStoredPasswordPrefix = m_strPasswordPrefix;
    }
    for (const auto& entry : m_mapDeviceNode) WriteDeviceElement(root, entry.first);
    return WriteDocument(doc, strPath);
}

int OrganizationManager::SaveChannelXml(const std::string& strPath) {
    pugi::xml_document doc;
    pugi::xml_node root = AddKindRoot(doc, "OrganizationChannel", kKindVersion, m_i64ChannelIdCount);
    for (const auto& entry : m_mapChannelNode) WriteChannelElement(root, entry.first);
    return WriteDocument(doc, strPath);
}

int OrganizationManager::SaveEmapXml(const std::string& strPath) {
    pugi::xml_document doc;
    pugi::xml_node root = AddKindRoot(doc, "OrganizationEmap", kKindVersion, m_i64EmapIdCount);
    WriteEmapElement(root, ROOT_NODE_ID);
    return WriteDocument(doc, strPath);
}

int OrganizationManager::WriteGroupElement(pugi::xml_node parent, int64_t idGroup) {
    return WriteNested(m_mapGroupNode, parent, idGroup, &GroupNode::childGroupIds,
                       [](pugi::xml_node xml, const GroupNode& node) {
                           pugi::xml_node element = xml.append_child("Group");
                           SetId(element, "idUnique", node.idUnique);
                           SetId(element, "idGroup", node.idGroup);
                           element.append_attribute("name") = node.name.c_str();
                           return element;
                       });
}

int OrganizationManager::WriteRegionElement(pugi::xml_node parent, int64_t idRegion) {
    return WriteNested(m_mapRegionNode, parent, idRegion, &RegionNode::childRegionIds,
                       [](pugi::xml_node xml, const RegionNode& node) {
                           pugi::xml_node element = xml.append_child("Region");
                           SetId(element, "idUnique", node.idUnique);
                           SetId(element, "idRegion", node.idRegion);
                           element.append_attribute("name") = node.name.c_str();
                           return element;
                       });
}

int OrganizationManager::WriteEmapElement(pugi::xml_node parent, int64_t idEmap) {
    return WriteNested(m_mapEmapNode, parent, idEmap, &EmapNode::childEmapIds,
                       [](pugi::xml_node xml, const EmapNode& node) {
                           pugi::xml_node element = xml.append_child("Emap");
                           SetId(element, "idUnique", node.idUnique);
                           SetId(element, "idEmap", node.idEmap);
                           SetId(element, "idGroup", node.idGroup);
                           SetId(element, "idRegion", node.idRegion);
                           element.append_attribute("name") = node.name.c_str();
                           element.append_attribute("hyperlink") = node.hyperlink.c_str();
                           element.append_attribute("image") = node.image.c_str();
                           return element;
                       });
}

int OrganizationManager::WriteDeviceElement(pugi::xml_node parent, int64_t idDevice) {
    auto it = m_mapDeviceNode.find(idDevice);
    if (it == m_mapDeviceNode.end()) return -1;
    const DeviceNode& node = it->second;
    pugi::xml_node element = parent.append_child("Device");
    SetId(element, "idUnique", node.idUnique);
    SetId(element, "idGroup", node.idGroup);
    element.append_attribute("name") = node.name.c_str();
    element.append_attribute("domain") = node.domain.c_str();
    element.append_attribute("port") = node.port;
    auto itKept = m_mapKeptCredentials.find(idDevice);
    const KeptCredential* pKept = itKept != m_mapKeptCredentials.end() ? &itKept->second : nullptr;
    element.append_attribute("username") = pKept != nullptr && pKept->bUser
                                               ? pKept->strUser.c_str()
                                               : StoredText(node.idUnique, node.username, true).c_str();
    element.append_attribute("password") = pKept != nullptr && pKept->bPassword
                                               ? pKept->strPassword.c_str()
                                               : StoredText(node.idUnique, node.password, false).c_str();
    element.append_attribute("protocol") = node.protocol;
    element.append_attribute("connect") = node.connect;
    element.append_attribute("iP2PWay") = node.iP2PWay;
    return 0;
}

const std::string& OrganizationManager::StoredText(int64_t id, const std::string& strClear, bool bUser) {
    StoredCredential& stored = m_mapStoredCredentials[id];
    std::string& strKnownClear = bUser ? stored.strUser : stored.strPassword;
    std::string& strKnownStored = bUser ? stored.strStoredUser : stored.strStoredPassword;
    if (strKnownStored.empty() || strKnownClear != strClear) {
        strKnownStored = EncryptCredential(bUser ? m_strUserPrefix : m_strPasswordPrefix, id, strClear);
        strKnownClear = strClear;
    }
    return strKnownStored;
}

int OrganizationManager::WriteChannelElement(pugi::xml_node parent, int64_t idChannel) {
    auto it = m_mapChannelNode.find(idChannel);
    if (it == m_mapChannelNode.end()) return -1;
    const ChannelNode& node = it->second;
    pugi::xml_node element = parent.append_child("Channel");
    SetId(element, "idUnique", node.idUnique);
    SetId(element, "idDevice", node.idDevice);
    SetId(element, "idRegion", node.idRegion);
    element.append_attribute("name") = node.name.c_str();
    element.append_attribute("no") = node.no;
    element.append_attribute("type") = node.type;
    return 0;
}

int OrganizationManager::WriteDocument(const pugi::xml_document& doc, const std::string& strPath) {
    AtomicFile single;
    AtomicFile* pFile = &single;
    if (m_pCommit != nullptr) {
        size_t uSlash = strPath.find_last_of('/');
        pFile = m_pCommit->Open(uSlash == std::string::npos ? strPath : strPath.substr(uSlash + 1));
        if (pFile == nullptr) return -1;
    } else if (single.Open(strPath) != 0) {
        return -1;
    }
    AtomicFileWriter writer(*pFile);
    doc.save(writer, "\t", pugi::format_indent, pugi::encoding_auto);
    if (writer.Flush() != 0) return -1;
    return m_pCommit != nullptr ? 0 : single.Commit();
}

// ---------------------------------------------------------------------------------------------------------
// Safe replacement of the index and the damage check

bool OrganizationManager::saveXMLFile(const pugi::xml_document* pDoc, const char* pszPath) {
    if (pDoc == nullptr || pszPath == nullptr) return false;
    if (WriteDocument(*pDoc, pszPath) != 0) {
        OZL_LOG(6, "OrganizationManager saveXMLFile Fail: %s", pszPath);
        return false;
    }
    // Inside a save the index only reaches its name with the commit, which runs SafeBackupFile then.
    if (m_pCommit == nullptr) SafeBackupFile(pszPath);
    return true;
}

// The index is already complete under its name (replaced atomically), so the "_bak" copy never takes
// the file away from its name: a crash at any step leaves the index in place.
bool OrganizationManager::SafeBackupFile(const char* pszPath) {
    OZL_LOG(2, "In filename: %s", pszPath);
    std::string strBak = BakPath(pszPath);
    int iResult = 0;
    if (FileExists(pszPath)) {
        if (FileExists(strBak.c_str())) {
            boost::system::error_code ec;
            boost::filesystem::remove(strBak, ec);
            OZL_LOG(2, "remove result:[%d]", ec ? -1 : 0);
        }
        if (SafeCopyFile(pszPath, strBak.c_str())) {
            OZL_LOG(2, "SafeCopyFile Success");
            boost::system::error_code ec;
            boost::filesystem::remove(strBak, ec);
            iResult = ec ? -1 : 0;
        } else {
            iResult = -1;
        }
    }
    OZL_LOG(2, "Out result: %d", iResult);
    return true;
}

bool OrganizationManager::SafeCopyFile(const char* pszOld, const char* pszNew) {
    OZL_LOG(4, "In Old: [%s] New: [%s]", pszOld, pszNew);
    std::ifstream in(pszOld, std::ios::binary);
    if (!in) {
        OZL_LOG(6, "Our Open file error!\n");
        return false;
    }
    std::string strData((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    int iRet = AtomicFile::WriteThrough(pszNew, strData.data(), strData.size());
    if (iRet == AtomicFile::WRITE_CREATE_FAILED) {
        OZL_LOG(6, "Out Create file error!\n");
        return false;
    }
    if (iRet != AtomicFile::WRITE_OK) return false;
    OZL_LOG(4, "Out Success!");
    return true;
}

bool OrganizationManager::FileExists(const char* pszPath) {
    if (pszPath == nullptr) return false;
    boost::system::error_code ec;
    return boost::filesystem::exists(pszPath, ec);
}

bool OrganizationManager::loadXMLFile(const char* pszPath) {
    pugi::xml_document doc;
    if (FileExists(pszPath) && AtomicFile::PathFits(pszPath) && doc.load_file(pszPath)) {
        OZL_LOG(4, "loadXMLFile %s ok.", pszPath);
        return true;
    }
    OZL_LOG(6, "load_file %s failed.", pszPath != nullptr ? pszPath : "");
    return false;
}

bool OrganizationManager::CheckOrganizationXml(const char* pszPath) {
    if (pszPath == nullptr || !AtomicFile::PathFits(pszPath)) return false;
    if (FileSetCommit::Pending(FolderOf(pszPath))) return false;
    pugi::xml_document doc;
    if (!doc.load_file(pszPath)) return false;
    pugi::xml_node root = doc.child("Organization");
    if (!root) return false;
    if (!HasVersion(root, kIndexVersion)) return true;
    std::string strPrefix = FolderPrefix(pszPath);
    bool abSeen[kKindCount] = {false};
    for (pugi::xml_node child = FirstChildElement(root); child; child = NextSiblingElement(child)) {
        int iKind = KindIndex(child.name());
        if (iKind < 0) continue;
        // Each kind exactly once: a kind listed twice would otherwise stand in for a missing one.
        if (abSeen[iKind] || !IsPlainFileName(child.child_value())) return false;
        abSeen[iKind] = true;
        pugi::xml_document kindDoc;
        pugi::xml_node kindRoot;
        if (ParseKindFile(strPrefix + child.child_value(), kKinds[iKind].pszRoot, kindDoc, kindRoot) !=
            PARSE_OK) {
            return false;
        }
    }
    return std::all_of(std::begin(abSeen), std::end(abSeen), [](bool b) { return b; });
}

// ---------------------------------------------------------------------------------------------------------
// Keeping damaged files

void OrganizationManager::MarkDamagedIfPresent(const std::string& strIndexPath) {
    bool bPresent = FileExists(strIndexPath.c_str());
    std::string strPrefix = FolderPrefix(strIndexPath);
    for (size_t i = 0; i < kKindCount && !bPresent; ++i) {
        bPresent = FileExists((strPrefix + kKinds[i].pszFile).c_str());
    }
    if (bPresent) m_strDamagedFolder = NormalFolder(FolderOf(strIndexPath));
}

bool OrganizationManager::MarkDamagedIfUnreadable(const std::string& strIndexPath) {
    ozl::DMutexGuard guard(m_pMutex.get());
    if (FileSetCommit::Pending(FolderOf(strIndexPath)) || CheckOrganizationXml(strIndexPath.c_str()))
        return false;
    MarkDamagedIfPresent(strIndexPath);
    return !m_strDamagedFolder.empty() && m_strDamagedFolder == NormalFolder(FolderOf(strIndexPath));
}

int OrganizationManager::PreserveDamagedFiles(const char* pszFolder) {
    ozl::DMutexGuard guard(m_pMutex.get());
    if (m_strDamagedFolder.empty() || pszFolder == nullptr || NormalFolder(pszFolder) != m_strDamagedFolder) {
        return 0;
    }
    ozl::DTime now(ozl::DTime::Now());
    char szStamp[32] = {0};
    ozl::DStr::sprintf_x(szStamp, sizeof(szStamp), "%04d%02d%02d%02d%02d%02d", now.m_nYear, now.m_nMonth,
                         now.m_nDay, now.m_nHour, now.m_nMinute, now.m_nSecond);
    std::string strKeep = m_strDamagedFolder + ".damaged-" + szStamp;
    namespace fs = boost::filesystem;
    boost::system::error_code ec;
    bool bOk = AtomicFile::PathFits(strKeep + "/" + CHANNEL_FILE);
    if (bOk) {
        fs::create_directory(strKeep, ec);
        bOk = !ec;
    }
    for (fs::directory_iterator it(m_strDamagedFolder, ec), end; bOk && !ec && it != end; it.increment(ec)) {
        boost::system::error_code ecFile;
        if (!fs::is_regular_file(it->status(ecFile))) continue;
        fs::copy_file(it->path(), fs::path(strKeep) / it->path().filename(),
                      fs::copy_options::overwrite_existing, ecFile);
        if (ecFile) bOk = false;
    }
    if (!bOk || ec) {
        OZL_LOG(6, "cannot keep the damaged organisation files of %s in %s", m_strDamagedFolder.c_str(),
                strKeep.c_str());
        return -1;
    }
    OZL_LOG(5, "kept the damaged organisation files of %s in %s", m_strDamagedFolder.c_str(),
            strKeep.c_str());
    m_strDamagedFolder.clear();
    return 0;
}

}  // namespace KelvoLogic
