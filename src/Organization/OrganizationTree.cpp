// The in-memory tree of OrganizationManager: queries, additions, deletions, changes and moves, the repair
// of a tree as a load read it, and the exchange of two trees.
#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "OrganizationManager.h"
#include "OrganizationXml.h"
#include "PathText.h"
#include "security/KelvoSecurity.h"

namespace KelvoLogic {

namespace {

using orgxml::LinkTo;

// The counter is raised past every id a load read, so the loop runs once; it only guards against a
// counter that wrapped around (signed overflow is avoided) landing on the root or an id in use.
template <class Map>
int64_t TakeNextId(int64_t& i64Counter, const Map& map) {
    // Past the largest id the count starts again at 0 (never below the roots: a load skips such ids).
    do {
        // With the counter at 7 the first try is 8, or 9 if 8 is taken. At INT64_MAX the next try
        // is 0, and a used 0 leads on to 1. The test against the maximum comes before the
        // addition, because adding first would overflow.
        i64Counter = i64Counter == INT64_MAX ? 0 : i64Counter + 1;
    } while (i64Counter == ROOT_NODE_ID || map.count(i64Counter) != 0);
    // The counter is a reference to the caller's member, so it already holds the id returned here
    // and the next call starts after it.
    return i64Counter;
}

// The record as handed out; devices and regions get their channel sets filled.
template <class Node>
const Node& Exported(const Node& node) {
    return node;
}

DeviceNode Exported(const DeviceRecord& record) {
    DeviceNode node(record);
    node.channelIds = record.channels.ToSet();
    return node;
}

RegionNode Exported(const RegionRecord& record) {
    RegionNode node(record);
    node.channelIds = record.channels.ToSet();
    return node;
}

// The ids go behind whatever the caller's vector already holds, which is why the reserve adds both
// sizes. Nothing is cleared, so a caller that reuses a vector must empty it first.
template <class Map>
void AppendKeys(const Map& map, std::vector<int64_t>& vecIds) {
    vecIds.reserve(vecIds.size() + map.size());
    for (const auto& entry : map) vecIds.push_back(entry.first);
}

template <class Map, class Node>
void AppendValues(const Map& map, std::vector<Node>& vecNodes) {
    vecNodes.reserve(vecNodes.size() + map.size());
    for (const auto& entry : map) vecNodes.push_back(Exported(entry.second));
}

template <class Map, class Node>
int CopyNode(const Map& map, int64_t id, Node& node) {
    auto it = map.find(id);
    if (it == map.end()) return -1;
    node = Exported(it->second);
    return 0;
}

// Appends the set that `member` selects of the record `id`; -1 for an unknown record.
template <class Map, class Member>
int AppendSet(const Map& map, int64_t id, Member member, std::vector<int64_t>& vecIds) {
    auto it = map.find(id);
    if (it == map.end()) return -1;
    const auto& ids = it->second.*member;
    vecIds.insert(vecIds.end(), ids.begin(), ids.end());
    return 0;
}

// The counterpart of LinkTo. A missing owner or an id that is not in the set changes nothing, so
// callers need not test for either first.
template <class Map, class Member>
void UnlinkFrom(Map& map, int64_t idOwner, Member member, int64_t id) {
    auto it = map.find(idOwner);
    if (it != map.end()) (it->second.*member).erase(id);
}

// The move itself, after its check: the record leaves its owner's set and joins the new owner's.
template <class Map, class Field, class OwnerMap, class Set>
int Relink(Map& map, int64_t id, Field field, OwnerMap& owners, Set set, int64_t idOwner) {
    auto it = map.find(id);
    if (it == map.end()) return -1;
    // The field still names the old owner here, and it must be read before the next statement
    // overwrites it, or the id would stay behind in the old set. For groups and regions `map` and
    // `owners` are the same map, but only sets inside the records change, so `it` stays valid.
    UnlinkFrom(owners, it->second.*field, set, id);
    it->second.*field = idOwner;
    // LinkTo does not report an unknown owner, so the caller must have checked that `idOwner`
    // exists. Otherwise the record would end up in no set at all.
    LinkTo(owners, idOwner, set, id);
    return 0;
}

// The walk of the group and region move checks. A cycle or a self-parent read from a file would make
// the walk endless under the mutex: no chain is longer than the map, so a longer walk is refused.
template <class Map, class Parent>
bool TargetOutsideSubtree(const Map& map, int64_t id, int64_t idTarget, Parent parent) {
    // With 1 under the root, 2 under 1 and 3 under 2, moving 1 to 3 climbs from 3 to 2, finds 1 as
    // the next parent and is refused. Moving 3 to 1 reaches the root after one step and is
    // allowed. The root as target passes at once.
    size_t uSteps = 0;
    int64_t p = idTarget;
    while (p != ROOT_NODE_ID) {
        auto it = map.find(p);
        // A target that does not exist ends here on the first step, so the group and region checks
        // need no lookup of their own for it. A break higher up the chain is refused in the same
        // way.
        if (it == map.end()) return false;
        int64_t idUp = it->second.*parent;
        // Only parents are compared with `id`, not the starting point. A target equal to `id`
        // would pass, so the callers rule that case out before the walk.
        if (idUp == id) return false;
        // The root has a record too, so a sound chain in a map of four records takes at most three
        // steps. The fifth step proves a repetition.
        if (++uSteps > map.size()) return false;
        p = idUp;
    }
    return true;
}

}  // namespace

// Only the owner text and the mutex are set up here. The root records come from Init, and until it
// has run AddGroup, AddRegion, AddDevice and AddEmap find no parent and refuse.
OrganizationManager::OrganizationManager(IKelvoLogic* pDeviceManager, const char* pszOwner)
    : m_pDeviceManager(pDeviceManager), m_strOwner(Text(pszOwner)), m_pMutex(new ozl::DMutex) {}

OrganizationManager::~OrganizationManager() = default;

// Creates the three root records that everything else hangs under. Each root names itself as its
// parent, so code that climbs must stop at ROOT_NODE_ID instead of waiting for a missing parent.
// Devices and channels have no root of their own.
int OrganizationManager::Init() {
    ozl::DMutexGuard guard(m_pMutex.get());
    GroupNode group;
    group.idUnique = ROOT_NODE_ID;
    group.idGroup = ROOT_NODE_ID;
    // The assignment replaces a root that is already there, including its child sets. Init
    // therefore belongs before the first addition or after UnInit, not in the middle of use.
    m_mapGroupNode[ROOT_NODE_ID] = group;
    RegionNode region;
    region.idUnique = ROOT_NODE_ID;
    region.idRegion = ROOT_NODE_ID;
    m_mapRegionNode[ROOT_NODE_ID] = region;
    EmapNode emap;
    emap.idUnique = ROOT_NODE_ID;
    emap.idEmap = ROOT_NODE_ID;
    emap.idGroup = ROOT_NODE_ID;
    emap.idRegion = ROOT_NODE_ID;
    m_mapEmapNode[ROOT_NODE_ID] = emap;
    return 0;
}

int OrganizationManager::UnInit() {
    ozl::DMutexGuard guard(m_pMutex.get());
    m_mapGroupNode.clear();
    m_mapRegionNode.clear();
    m_mapDeviceNode.clear();
    m_channelTable.clear();
    ++m_u64ChannelEdits;
    m_mapEmapNode.clear();
    m_mapKeptCredentials.clear();
    m_mapStoredCredentials.clear();
    return 0;
}

// Taken under the mutex (unlike a bare field write): a save on another thread reads the owner text.
int OrganizationManager::SetOwner(const char* pszOwner) {
    ozl::DMutexGuard guard(m_pMutex.get());
    m_strOwner = Text(pszOwner);
    return 0;
}

// The root's id is part of the result once Init has run, and the same holds for regions and emaps.
// A caller that wants only real entries has to skip ROOT_NODE_ID.
int OrganizationManager::GetAllGroupIds(std::vector<int64_t>& vecIds) {
    ozl::DMutexGuard guard(m_pMutex.get());
    AppendKeys(m_mapGroupNode, vecIds);
    return 0;
}

int OrganizationManager::GetAllRegionIds(std::vector<int64_t>& vecIds) {
    ozl::DMutexGuard guard(m_pMutex.get());
    AppendKeys(m_mapRegionNode, vecIds);
    return 0;
}

int OrganizationManager::GetAllDeviceIds(std::vector<int64_t>& vecIds) {
    ozl::DMutexGuard guard(m_pMutex.get());
    AppendKeys(m_mapDeviceNode, vecIds);
    return 0;
}

int OrganizationManager::GetAllChannelIds(std::vector<int64_t>& vecIds) {
    ozl::DMutexGuard guard(m_pMutex.get());
    AppendKeys(m_channelTable, vecIds);
    return 0;
}

int OrganizationManager::GetAllEmapIds(std::vector<int64_t>& vecIds) {
    ozl::DMutexGuard guard(m_pMutex.get());
    AppendKeys(m_mapEmapNode, vecIds);
    return 0;
}

int OrganizationManager::GetAllGroups(std::vector<GroupNode>& vecNodes) {
    ozl::DMutexGuard guard(m_pMutex.get());
    AppendValues(m_mapGroupNode, vecNodes);
    return 0;
}

int OrganizationManager::GetAllRegions(std::vector<RegionNode>& vecNodes) {
    ozl::DMutexGuard guard(m_pMutex.get());
    AppendValues(m_mapRegionNode, vecNodes);
    return 0;
}

int OrganizationManager::GetAllDevices(std::vector<DeviceNode>& vecNodes) {
    ozl::DMutexGuard guard(m_pMutex.get());
    AppendValues(m_mapDeviceNode, vecNodes);
    return 0;
}

int OrganizationManager::GetAllChannels(std::vector<ChannelNode>& vecNodes) {
    ozl::DMutexGuard guard(m_pMutex.get());
    AppendValues(m_channelTable, vecNodes);
    return 0;
}

int OrganizationManager::GetAllEmaps(std::vector<EmapNode>& vecNodes) {
    ozl::DMutexGuard guard(m_pMutex.get());
    AppendValues(m_mapEmapNode, vecNodes);
    return 0;
}

// The record is copied while the mutex is held, so its fields belong together even if another
// thread changes the group right afterwards.
int OrganizationManager::GetGroup(int64_t idGroup, GroupNode& node) {
    ozl::DMutexGuard guard(m_pMutex.get());
    return CopyNode(m_mapGroupNode, idGroup, node);
}

int OrganizationManager::GetRegion(int64_t idRegion, RegionNode& node) {
    ozl::DMutexGuard guard(m_pMutex.get());
    return CopyNode(m_mapRegionNode, idRegion, node);
}

int OrganizationManager::GetDevice(int64_t idDevice, DeviceNode& node) {
    ozl::DMutexGuard guard(m_pMutex.get());
    return CopyNode(m_mapDeviceNode, idDevice, node);
}

int OrganizationManager::GetChannel(int64_t idChannel, ChannelNode& node) {
    ozl::DMutexGuard guard(m_pMutex.get());
    return CopyNode(m_channelTable, idChannel, node);
}

int OrganizationManager::GetEmap(int64_t idEmap, EmapNode& node) {
    ozl::DMutexGuard guard(m_pMutex.get());
    return CopyNode(m_mapEmapNode, idEmap, node);
}

// Gives direct children only. For a whole subtree the caller repeats the call per child, and the
// tree may change between those calls because each one locks separately.
int OrganizationManager::GetChildGroupIds(int64_t idGroup, std::vector<int64_t>& vecIds) {
    ozl::DMutexGuard guard(m_pMutex.get());
    return AppendSet(m_mapGroupNode, idGroup, &GroupNode::childGroupIds, vecIds);
}

int OrganizationManager::GetGroupDeviceIds(int64_t idGroup, std::vector<int64_t>& vecIds) {
    ozl::DMutexGuard guard(m_pMutex.get());
    return AppendSet(m_mapGroupNode, idGroup, &GroupNode::deviceIds, vecIds);
}

// AddEmap enters only top-level emaps in a group's set. Nested ones are reached through their
// parent emap's childEmapIds.
int OrganizationManager::GetGroupEmapIds(int64_t idGroup, std::vector<int64_t>& vecIds) {
    ozl::DMutexGuard guard(m_pMutex.get());
    return AppendSet(m_mapGroupNode, idGroup, &GroupNode::emapIds, vecIds);
}

int OrganizationManager::GetChildRegionIds(int64_t idRegion, std::vector<int64_t>& vecIds) {
    ozl::DMutexGuard guard(m_pMutex.get());
    return AppendSet(m_mapRegionNode, idRegion, &RegionNode::childRegionIds, vecIds);
}

int OrganizationManager::GetRegionChannelIds(int64_t idRegion, std::vector<int64_t>& vecIds) {
    ozl::DMutexGuard guard(m_pMutex.get());
    return AppendSet(m_mapRegionNode, idRegion, &RegionRecord::channels, vecIds);
}

int OrganizationManager::GetRegionEmapIds(int64_t idRegion, std::vector<int64_t>& vecIds) {
    ozl::DMutexGuard guard(m_pMutex.get());
    return AppendSet(m_mapRegionNode, idRegion, &RegionNode::emapIds, vecIds);
}

int OrganizationManager::GetDeviceChannelIds(int64_t idDevice, std::vector<int64_t>& vecIds) {
    ozl::DMutexGuard guard(m_pMutex.get());
    return AppendSet(m_mapDeviceNode, idDevice, &DeviceRecord::channels, vecIds);
}

int64_t OrganizationManager::AddGroup(int64_t idParent, const char* pszName) {
    ozl::DMutexGuard guard(m_pMutex.get());
    // A record under a parent that does not exist would hang under nothing and vanish at the next save.
    if (m_mapGroupNode.count(idParent) == 0) return ADD_REFUSED;
    GroupNode node;
    // The id is taken after the parent check, so a refused call does not use one up.
    node.idUnique = TakeNextId(m_i64GroupIdCount, m_mapGroupNode);
    node.idGroup = idParent;
    node.name = Text(pszName);
    // The id is kept apart from the record because the record is moved into the map on the next
    // line, while the link and the return value still need it.
    int64_t id = node.idUnique;
    m_mapGroupNode.emplace_hint(m_mapGroupNode.end(), id, std::move(node));
    LinkTo(m_mapGroupNode, idParent, &GroupNode::childGroupIds, id);
    return id;
}

// Works like AddGroup but with its own counter and map. Ids are unique only within a kind: group 5
// and region 5 can both exist.
int64_t OrganizationManager::AddRegion(int64_t idParent, const char* pszName) {
    ozl::DMutexGuard guard(m_pMutex.get());
    if (m_mapRegionNode.count(idParent) == 0) return ADD_REFUSED;
    RegionNode node;
    node.idUnique = TakeNextId(m_i64RegionIdCount, m_mapRegionNode);
    node.idRegion = idParent;
    node.name = Text(pszName);
    int64_t id = node.idUnique;
    m_mapRegionNode.emplace_hint(m_mapRegionNode.end(), id, std::move(node));
    LinkTo(m_mapRegionNode, idParent, &RegionNode::childRegionIds, id);
    return id;
}

int64_t OrganizationManager::AddDevice(int64_t idGroup, const char* pszName, const char* pszDomain,
                                       int32_t iPort, const char* pszUsername, const char* pszPassword,
                                       int32_t iProtocol, int32_t iConnect, int32_t iP2PWay) {
    ozl::DMutexGuard guard(m_pMutex.get());
    if (m_mapGroupNode.count(idGroup) == 0) return ADD_REFUSED;
    DeviceNode node;
    node.idUnique = TakeNextId(m_i64DeviceIdCount, m_mapDeviceNode);
    node.idGroup = idGroup;
    node.name = Text(pszName);
    node.domain = Text(pszDomain);
    node.port = iPort;
    node.username = Text(pszUsername);
    node.password = Text(pszPassword);
    node.protocol = iProtocol;
    node.connect = iConnect;
    node.iP2PWay = iP2PWay;
    int64_t id = node.idUnique;
    m_mapDeviceNode.emplace_hint(m_mapDeviceNode.end(), id, std::move(node));
    // The device's idGroup and the group's deviceIds are the two halves of one link. The group was
    // checked above under the same lock, so this link cannot miss its owner.
    LinkTo(m_mapGroupNode, idGroup, &GroupNode::deviceIds, id);
    return id;
}

int64_t OrganizationManager::AddChannel(int64_t idDevice, int64_t idRegion, const char* pszName, int32_t iNo,
                                        int32_t iType) {
    ozl::DMutexGuard guard(m_pMutex.get());
    ++m_u64ChannelEdits;
    ChannelNode node;
    node.idUnique = TakeNextId(m_i64ChannelIdCount, m_channelTable);
    node.idDevice = idDevice;
    node.idRegion = idRegion;
    node.name = Text(pszName);
    node.no = iNo;
    node.type = iType;
    int64_t id = node.idUnique;
    m_channelTable.Insert(id, std::move(node));
    LinkTo(m_mapDeviceNode, idDevice, &DeviceRecord::channels, id);
    LinkTo(m_mapRegionNode, idRegion, &RegionRecord::channels, id);
    return id;
}

int64_t OrganizationManager::AddEmap(int64_t idParent, int64_t idGroup, int64_t idRegion, const char* pszName,
                                     const char* pszHyperlink, const char* pszImage) {
    ozl::DMutexGuard guard(m_pMutex.get());
    if (m_mapEmapNode.count(idParent) == 0) return ADD_REFUSED;
    // Group and region matter only for an emap directly under the root, since only such an emap is
    // entered in their sets. For a nested one the two ids are stored as given, without a check.
    if (idParent == ROOT_NODE_ID &&
        (m_mapGroupNode.count(idGroup) == 0 || m_mapRegionNode.count(idRegion) == 0)) {
        return ADD_REFUSED;
    }
    EmapNode node;
    node.idUnique = TakeNextId(m_i64EmapIdCount, m_mapEmapNode);
    node.idEmap = idParent;
    node.idGroup = idGroup;
    node.idRegion = idRegion;
    node.name = Text(pszName);
    node.hyperlink = Text(pszHyperlink);
    node.image = Text(pszImage);
    int64_t id = node.idUnique;
    m_mapEmapNode.emplace_hint(m_mapEmapNode.end(), id, std::move(node));
    LinkTo(m_mapEmapNode, idParent, &EmapNode::childEmapIds, id);
    // Must test the same condition as the check above: the ids were verified for this case alone.
    // A nested emap is listed by its parent only.
    if (idParent == ROOT_NODE_ID) {
        LinkTo(m_mapGroupNode, idGroup, &GroupNode::emapIds, id);
        LinkTo(m_mapRegionNode, idRegion, &RegionNode::emapIds, id);
    }
    return id;
}

int OrganizationManager::DelGroup(int64_t idGroup) {
    ozl::DMutexGuard guard(m_pMutex.get());
    // The root and the default group are fixed parts of the tree, and MoveGroup refuses both as
    // well.
    if (idGroup == ROOT_NODE_ID || idGroup == DEFAULT_NODE_ID) return -1;
    auto it = m_mapGroupNode.find(idGroup);
    if (it == m_mapGroupNode.end()) return -1;
    const GroupNode& node = it->second;
    // Nothing is deleted along with a group. The caller must first move or delete its subgroups,
    // devices and emaps, or their owner fields would name a group that is gone.
    if (!node.childGroupIds.empty() || !node.deviceIds.empty() || !node.emapIds.empty()) return -1;
    // `node` refers into the map, so the parent id has to be copied out before the erase destroys
    // the record.
    int64_t idParent = node.idGroup;
    m_mapGroupNode.erase(it);
    UnlinkFrom(m_mapGroupNode, idParent, &GroupNode::childGroupIds, idGroup);
    return 0;
}

int OrganizationManager::DelRegion(int64_t idRegion) {
    ozl::DMutexGuard guard(m_pMutex.get());
    if (idRegion == ROOT_NODE_ID || idRegion == DEFAULT_NODE_ID) return -1;
    auto it = m_mapRegionNode.find(idRegion);
    if (it == m_mapRegionNode.end()) return -1;
    const RegionRecord& node = it->second;
    if (!node.childRegionIds.empty() || !node.channels.empty() || !node.emapIds.empty()) return -1;
    int64_t idParent = node.idRegion;
    m_mapRegionNode.erase(it);
    UnlinkFrom(m_mapRegionNode, idParent, &RegionNode::childRegionIds, idRegion);
    return 0;
}

int OrganizationManager::DelDevice(int64_t idDevice) {
    ozl::DMutexGuard guard(m_pMutex.get());
    auto it = m_mapDeviceNode.find(idDevice);
    if (it == m_mapDeviceNode.end()) return -1;
    const ChannelIdList channels = it->second.channels;
    for (int64_t idChannel : channels) DelChannel(idChannel);
    it = m_mapDeviceNode.find(idDevice);
    if (it == m_mapDeviceNode.end()) return -1;
    int64_t idGroup = it->second.idGroup;
    m_mapDeviceNode.erase(it);
    m_mapKeptCredentials.erase(idDevice);
    m_mapStoredCredentials.erase(idDevice);
    UnlinkFrom(m_mapGroupNode, idGroup, &GroupNode::deviceIds, idDevice);
    return 0;
}

int OrganizationManager::DelChannel(int64_t idChannel) {
    ozl::DMutexGuard guard(m_pMutex.get());
    auto it = m_channelTable.find(idChannel);
    if (it == m_channelTable.end()) return -1;
    ++m_u64ChannelEdits;
    UnlinkFrom(m_mapDeviceNode, it->second.idDevice, &DeviceRecord::channels, idChannel);
    UnlinkFrom(m_mapRegionNode, it->second.idRegion, &RegionRecord::channels, idChannel);
    m_channelTable.erase(it);
    return 0;
}

int OrganizationManager::DelEmap(int64_t idEmap) {
    ozl::DMutexGuard guard(m_pMutex.get());
    if (idEmap == ROOT_NODE_ID) return -1;
    auto it = m_mapEmapNode.find(idEmap);
    if (it == m_mapEmapNode.end()) return -1;
    // Three owner ids are needed after the record is gone, so it is moved out of the map first.
    // For a nested emap that was never entered in the group and region sets, those two unlinks
    // simply do nothing.
    EmapNode node = std::move(it->second);
    m_mapEmapNode.erase(it);
    UnlinkFrom(m_mapEmapNode, node.idEmap, &EmapNode::childEmapIds, idEmap);
    UnlinkFrom(m_mapGroupNode, node.idGroup, &GroupNode::emapIds, idEmap);
    UnlinkFrom(m_mapRegionNode, node.idRegion, &RegionNode::emapIds, idEmap);
    return 0;
}

int OrganizationManager::ModifyGroup(int64_t idGroup, const char* pszName) {
    ozl::DMutexGuard guard(m_pMutex.get());
    // Only the root is refused. The default group may be renamed, although it can be neither
    // deleted nor moved.
    if (idGroup == ROOT_NODE_ID) return -1;
    auto it = m_mapGroupNode.find(idGroup);
    if (it == m_mapGroupNode.end()) return -1;
    it->second.name = Text(pszName);
    return 0;
}

int OrganizationManager::ModifyRegion(int64_t idRegion, const char* pszName) {
    ozl::DMutexGuard guard(m_pMutex.get());
    if (idRegion == ROOT_NODE_ID) return -1;
    auto it = m_mapRegionNode.find(idRegion);
    if (it == m_mapRegionNode.end()) return -1;
    it->second.name = Text(pszName);
    return 0;
}

// Replaces the device's settings but leaves its group and channels alone; MoveDevice is the way to
// change the group.
int OrganizationManager::ModifyDevice(int64_t idDevice, const char* pszName, const char* pszDomain,
                                      int32_t iPort, const char* pszUsername, const char* pszPassword,
                                      int32_t iProtocol, int32_t iConnect, int32_t iP2PWay) {
    ozl::DMutexGuard guard(m_pMutex.get());
    auto it = m_mapDeviceNode.find(idDevice);
    if (it == m_mapDeviceNode.end()) return -1;
    DeviceNode& node = it->second;
    // The new texts are held in locals because the comparisons below need the old values still in
    // the record. Assigning first would make every value look unchanged.
    std::string strUser = Text(pszUsername);
    std::string strPassword = Text(pszPassword);
    auto itKept = m_mapKeptCredentials.find(idDevice);
    if (itKept != m_mapKeptCredentials.end()) {
        // A stored text that could not be read stays until the value is set to something else.
        if (strUser != node.username) itKept->second.bUser = false;
        // User name and password are tracked separately. With both flags set, a call that changes
        // only the password clears bPassword and keeps bUser, so the entry stays. It is erased
        // once neither flag is left.
        if (strPassword != node.password) itKept->second.bPassword = false;
        if (!itKept->second.bUser && !itKept->second.bPassword) m_mapKeptCredentials.erase(itKept);
    }
    node.name = Text(pszName);
    node.domain = Text(pszDomain);
    node.port = iPort;
    node.username = std::move(strUser);
    node.password = std::move(strPassword);
    node.protocol = iProtocol;
    node.connect = iConnect;
    // A value of -1 means "leave as it is": a device with way 2 keeps 2 when -1 is passed, while
    // the other numbers are overwritten unconditionally.
    if (iP2PWay != -1) node.iP2PWay = iP2PWay;
    return 0;
}

int OrganizationManager::ModifyChannel(int64_t idChannel, const char* pszName) {
    ozl::DMutexGuard guard(m_pMutex.get());
    auto it = m_channelTable.find(idChannel);
    if (it == m_channelTable.end()) return -1;
    ++m_u64ChannelEdits;
    it->second.name = Text(pszName);
    return 0;
}

int OrganizationManager::ModifyEmap(int64_t idEmap, const char* pszName, const char* pszHyperlink,
                                    const char* pszImage) {
    ozl::DMutexGuard guard(m_pMutex.get());
    auto it = m_mapEmapNode.find(idEmap);
    if (it == m_mapEmapNode.end()) return -1;
    it->second.name = Text(pszName);
    it->second.hyperlink = Text(pszHyperlink);
    it->second.image = Text(pszImage);
    return 0;
}

// Takes no lock itself. MoveGroup holds the mutex over both this check and the relinking, so the
// answer still applies when it is acted on. A move to the present parent counts as refused, not as
// a success without effect.
bool OrganizationManager::CanMoveGroup(int64_t idGroup, int64_t idTarget) {
    if (idGroup == ROOT_NODE_ID || idGroup == DEFAULT_NODE_ID || idGroup == idTarget) return false;
    auto it = m_mapGroupNode.find(idGroup);
    if (it == m_mapGroupNode.end() || it->second.idGroup == idTarget) return false;
    return TargetOutsideSubtree(m_mapGroupNode, idGroup, idTarget, &GroupNode::idGroup);
}

bool OrganizationManager::CanMoveRegion(int64_t idRegion, int64_t idTarget) {
    if (idRegion == ROOT_NODE_ID || idRegion == DEFAULT_NODE_ID || idRegion == idTarget) return false;
    auto it = m_mapRegionNode.find(idRegion);
    if (it == m_mapRegionNode.end() || it->second.idRegion == idTarget) return false;
    return TargetOutsideSubtree(m_mapRegionNode, idRegion, idTarget, &RegionNode::idRegion);
}

bool OrganizationManager::CanMoveDevice(int64_t idDevice, int64_t idGroup) {
    // Unlike a group, a device cannot be moved directly under the root; the target has to be an
    // existing group other than its present one.
    if (idGroup == ROOT_NODE_ID) return false;
    auto it = m_mapDeviceNode.find(idDevice);
    if (it == m_mapDeviceNode.end() || it->second.idGroup == idGroup) return false;
    return m_mapGroupNode.count(idGroup) != 0;
}

bool OrganizationManager::CanMoveChannel(int64_t idChannel, int64_t idRegion) {
    if (idRegion == ROOT_NODE_ID) return false;
    auto it = m_channelTable.find(idChannel);
    if (it == m_channelTable.end() || it->second.idRegion == idRegion) return false;
    return m_mapRegionNode.count(idRegion) != 0;
}

bool OrganizationManager::CanMoveEmapToGroup(int64_t idEmap, int64_t idGroup) {
    if (idGroup == ROOT_NODE_ID) return false;
    auto it = m_mapEmapNode.find(idEmap);
    // Only a top-level emap is listed by a group, so only such an emap can change groups. The same
    // condition guards the move to another region.
    if (it == m_mapEmapNode.end() || it->second.idEmap != ROOT_NODE_ID || it->second.idGroup == idGroup) {
        return false;
    }
    return m_mapGroupNode.count(idGroup) != 0;
}

bool OrganizationManager::CanMoveEmapToRegion(int64_t idEmap, int64_t idRegion) {
    if (idRegion == ROOT_NODE_ID) return false;
    auto it = m_mapEmapNode.find(idEmap);
    if (it == m_mapEmapNode.end() || it->second.idEmap != ROOT_NODE_ID || it->second.idRegion == idRegion) {
        return false;
    }
    return m_mapRegionNode.count(idRegion) != 0;
}

int OrganizationManager::MoveGroup(int64_t idGroup, int64_t idParent) {
    ozl::DMutexGuard guard(m_pMutex.get());
    if (!CanMoveGroup(idGroup, idParent)) return -1;
    // One map serves as both records and owners, since a group's owner is a group. Subgroups and
    // devices keep pointing at the moved group, so the whole subtree follows by changing this
    // single link.
    return Relink(m_mapGroupNode, idGroup, &GroupNode::idGroup, m_mapGroupNode, &GroupNode::childGroupIds,
                  idParent);
}

int OrganizationManager::MoveRegion(int64_t idRegion, int64_t idParent) {
    ozl::DMutexGuard guard(m_pMutex.get());
    if (!CanMoveRegion(idRegion, idParent)) return -1;
    return Relink(m_mapRegionNode, idRegion, &RegionNode::idRegion, m_mapRegionNode,
                  &RegionNode::childRegionIds, idParent);
}

int OrganizationManager::MoveDevice(int64_t idDevice, int64_t idGroup) {
    ozl::DMutexGuard guard(m_pMutex.get());
    if (!CanMoveDevice(idDevice, idGroup)) return -1;
    // The device's channels need no change: they refer to the device and to their regions, not to
    // the group.
    return Relink(m_mapDeviceNode, idDevice, &DeviceNode::idGroup, m_mapGroupNode, &GroupNode::deviceIds,
                  idGroup);
}

int OrganizationManager::MoveChannel(int64_t idChannel, int64_t idRegion) {
    ozl::DMutexGuard guard(m_pMutex.get());
    if (!CanMoveChannel(idChannel, idRegion)) return -1;
    ++m_u64ChannelEdits;
    return Relink(m_channelTable, idChannel, &ChannelNode::idRegion, m_mapRegionNode, &RegionRecord::channels,
                  idRegion);
}

int OrganizationManager::MoveEmapToGroup(int64_t idEmap, int64_t idGroup) {
    ozl::DMutexGuard guard(m_pMutex.get());
    if (!CanMoveEmapToGroup(idEmap, idGroup)) return -1;
    // Group and region of an emap are independent links, so this leaves idRegion and the region's
    // set as they were. MoveEmapToRegion does the reverse.
    return Relink(m_mapEmapNode, idEmap, &EmapNode::idGroup, m_mapGroupNode, &GroupNode::emapIds, idGroup);
}

int OrganizationManager::MoveEmapToRegion(int64_t idEmap, int64_t idRegion) {
    ozl::DMutexGuard guard(m_pMutex.get());
    if (!CanMoveEmapToRegion(idEmap, idRegion)) return -1;
    return Relink(m_mapEmapNode, idEmap, &EmapNode::idRegion, m_mapRegionNode, &RegionNode::emapIds,
                  idRegion);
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

bool OrganizationManager::RepairTree() {
    // A channel belongs to its device: with the device missing it cannot be shown or used, so it is left
    // out (its region no longer lists it).
    // No region is added or removed below, so the same walk finds the channels that name a missing region;
    // they move to the default region at the end. A device's channels follow one another: its look-up is
    // made once for them. After a channel file whose every channel was linked there is nothing to find.
    bool bLeftOut = false;
    std::vector<int64_t> vecRegionIds;
    AppendKeys(m_mapRegionNode, vecRegionIds);
    std::vector<int64_t> vecNoRegion;
    bool bDeviceFound = false;
    int64_t idDeviceFound = 0;
    // A removal may sweep the table: its end is taken anew at each step.
    for (auto it = m_bChannelsLinked ? m_channelTable.end() : m_channelTable.begin();
         it != m_channelTable.end();) {
        const ChannelNode& node = it->second;
        if (!bDeviceFound || node.idDevice != idDeviceFound) {
            bDeviceFound = m_mapDeviceNode.count(node.idDevice) != 0;
            idDeviceFound = node.idDevice;
        }
        if (bDeviceFound) {
            if (!std::binary_search(vecRegionIds.begin(), vecRegionIds.end(), node.idRegion))
                vecNoRegion.push_back(it->first);
            ++it;
            continue;
        }
        OZL_LOG(6, "channel %lld named no device; it is left out", static_cast<long long>(it->first));
        auto itRegion = m_mapRegionNode.find(node.idRegion);
        if (itRegion != m_mapRegionNode.end()) itRegion->second.channels.erase(it->first);
        it = m_channelTable.erase(it);
        bLeftOut = true;
    }
    m_bChannelsLinked = false;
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
    RegionRecord& defaultRegion = m_mapRegionNode.find(DEFAULT_NODE_ID)->second;
    for (int64_t id : vecNoRegion) {
        OZL_LOG(6, "channel %lld named no region; it is now in the default region",
                static_cast<long long>(id));
        m_channelTable.find(id)->second.idRegion = DEFAULT_NODE_ID;
        defaultRegion.channels.insert(id);
    }
    return bLeftOut;
}

void OrganizationManager::SwapTree(OrganizationManager& other) {
    std::swap(m_i64GroupIdCount, other.m_i64GroupIdCount);
    std::swap(m_i64RegionIdCount, other.m_i64RegionIdCount);
    std::swap(m_i64DeviceIdCount, other.m_i64DeviceIdCount);
    std::swap(m_i64ChannelIdCount, other.m_i64ChannelIdCount);
    ++m_u64ChannelEdits;
    ++other.m_u64ChannelEdits;
    std::swap(m_i64EmapIdCount, other.m_i64EmapIdCount);
    m_mapGroupNode.swap(other.m_mapGroupNode);
    m_mapRegionNode.swap(other.m_mapRegionNode);
    m_mapDeviceNode.swap(other.m_mapDeviceNode);
    m_channelTable.swap(other.m_channelTable);
    m_mapEmapNode.swap(other.m_mapEmapNode);
    m_mapKeptCredentials.swap(other.m_mapKeptCredentials);
    m_mapStoredCredentials.swap(other.m_mapStoredCredentials);
    m_strStoredUserPrefix.swap(other.m_strStoredUserPrefix);
    m_strStoredPasswordPrefix.swap(other.m_strStoredPasswordPrefix);
}

}  // namespace KelvoLogic
