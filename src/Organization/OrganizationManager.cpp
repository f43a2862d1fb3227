// The loading of OrganizationManager: the index and the five per-kind files read through one path driven by
// each kind's row, the repair of what a load read, the old formats, the damage check, and keeping damaged
// files. The saving is in OrganizationSave.cpp.
#include "OrganizationManager.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "AtomicFile.h"
#include "FileSetCommit.h"
#include "OrganizationXml.h"

namespace KelvoLogic {

using namespace orgxml;

// A record reader's line, logged through RecordLine with its own place in the code.
#define RECORD_LOG(...) \
    RecordLine(__FILE__, __LINE__, ::ozl::DPrintLog::FunctionName(__PRETTY_FUNCTION__).c_str(), __VA_ARGS__)

// ---------------------------------------------------------------------------------------------------------
// Loading

const OrganizationManager::KindOps& OrganizationManager::KindOf(int iKind) {
    using M = OrganizationManager;
    // Callers use one kind number for this table and for kKinds, so both must list the kinds in
    // the same order: group, region, device, channel, e-map. A row moved in one table alone would
    // read a file with another kind's reader.
    static const KindOps kOps[kKindCount] = {
        {&M::m_i64GroupIdCount, &M::ReadNestedFile<GroupNode>, &M::SaveNestedFile<GroupNode>,
         "LoadGroupXml failed.", "SaveGroupXml failed."},
        {&M::m_i64RegionIdCount, &M::ReadNestedFile<RegionNode>, &M::SaveNestedFile<RegionNode>,
         "LoadRegionXml failed.", "SaveRegionXml failed."},
        {&M::m_i64DeviceIdCount, &M::ReadDeviceFile, &M::SaveDeviceFile, "LoadDeviceXml failed.",
         "SaveDeviceXml failed."},
        {&M::m_i64ChannelIdCount, &M::ReadChannelFile, &M::SaveChannelFile, "LoadChannelXml failed.",
         "SaveChannelXml failed."},
        {&M::m_i64EmapIdCount, &M::ReadNestedFile<EmapNode>, &M::SaveNestedFile<EmapNode>,
         "LoadEmapXml failed.", "SaveEmapXml failed."},
    };
    // There is no range check here: callers pass a constant, a loop counter below kKindCount, or a
    // KindIndex result whose negative values they have already turned away.
    return kOps[iKind];
}

int OrganizationManager::LoadKindFile(int iKind, const std::string& strPath) {
    // The channel file, the largest by far, is read in pieces when it is laid out as this store writes it.
    if (iKind == kChannelKind && ReadChannelFileInPieces(strPath)) return 0;
    // The channel file also arrives here when ReadChannelFileInPieces returns false. That is no
    // error: the table and the id counter are then as they were before the attempt, so the whole
    // parse starts afresh.
    pugi::xml_document doc;
    pugi::xml_node root;
    std::string strReason;
    int iParse = ParseKindFile(strPath, kKinds[iKind].pszRoot, doc, root, &strReason);
    if (iParse == PARSE_FAILED) OZL_LOG(6, "load_file %s failed", strPath.c_str());
    if (iParse == PARSE_NO_ROOT) OZL_LOG(6, "no root node.");
    if (iParse != PARSE_OK) {
        OZL_LOG(6, "%s: %s", strPath.c_str(), strReason.c_str());
        return -1;
    }
    const KindOps& ops = KindOf(iKind);
    // The counter in the root is taken before the records, because the record readers go on
    // raising that same member as they store ids.
    TakeIdCount(this->*ops.pIdCount, root);
    return (this->*ops.read)(root);
}

// Since these two records exist before any file is read, a file's own default group or region
// always reaches StoreNamed as a repeat; the m_bDefault...Read flags there exist to let its name
// through once.
void OrganizationManager::AddDefaultNodes() {
    // LoadOrganizationXml already holds this mutex when it calls here, so it has to be one that
    // the same thread may take again.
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
        // Building a std::string from a null pointer is undefined, so a parameter that is not set
        // becomes an empty name.
        group.name = pszGroup != nullptr ? pszGroup : "";
        region.name = pszRegion != nullptr ? pszRegion : "";
    }
    // Records already there keep their contents.
    if (m_mapGroupNode.emplace(DEFAULT_NODE_ID, group).second) {
        // The link is made only together with the insertion, so loading again into the same object
        // does not ask for the same child twice.
        LinkTo(m_mapGroupNode, ROOT_NODE_ID, &GroupNode::childGroupIds, DEFAULT_NODE_ID);
    }
    if (m_mapRegionNode.emplace(DEFAULT_NODE_ID, region).second) {
        LinkTo(m_mapRegionNode, ROOT_NODE_ID, &RegionNode::childRegionIds, DEFAULT_NODE_ID);
    }
}

// Returns 0 or -1. A failure part way does not undo the kinds already read: their records stay in
// the maps. ReloadOrganizationXml loads into a separate object for that reason.
int OrganizationManager::LoadOrganizationXml(const char* pszPath) {
    ozl::DMutexGuard guard(m_pMutex.get());
    // Counted before anything can fail, because even a load that ends in -1 may have changed the
    // tree.
    ++m_u64ChannelEdits;
    // Done ahead of the path checks, so the default group and region are there even when the path
    // is null or empty.
    AddDefaultNodes();

    if (pszPath == nullptr || *pszPath == '\0') {
        OZL_LOG(6, "load_file %s failed.", "");
        return -1;
    }
    std::string strPath(pszPath);
    if (!AtomicFile::PathFits(strPath)) return -1;
    // A save cut short is finished or dropped before anything is read; the set's lock stays held while the
    // files are read, so another process's save never gives a mix of two sets.
    FileLock setLock;
    if (FileSetCommit::Recover(FolderOf(strPath), SetNamesOf(strPath), &setLock) != 0) {
        OZL_LOG(6, "load_file %s failed.", strPath.c_str());
        return -1;
    }

    {
        // A folder is not an index: pugixml would try to read it as a file of absurd size.
        boost::system::error_code ec;
        // The error_code form does not throw. For a path that does not exist it gives false, and
        // the load below then reports the index as missing.
        if (boost::filesystem::is_directory(strPath, ec)) {
            OZL_LOG(6, "load_file %s failed.", strPath.c_str());
            return -1;
        }
    }
    // Must outlive root and the strings read through it: pugixml nodes are only handles into this
    // document, and loading it again for the old file ends the earlier ones.
    pugi::xml_document doc;
    // The old store is the fallback of a missing index only: an index that exists but cannot be parsed
    // is damage, and reading the old file in its place would hide it and let the next save overwrite it.
    std::string strRead = strPath;
    XmlFileLoad load = LoadVersionedXml(strRead.c_str(), "Organization", kIndexVersion, doc);
    if (load.eOutcome == XmlFileLoad::kMissing) {
        OZL_LOG(6, "load_file %s failed.", strRead.c_str());
        OZL_LOG(6, "%s: %s", strRead.c_str(), load.strReason.c_str());
        strRead = OldFilePath(strPath);
        load = LoadVersionedXml(strRead.c_str(), "Organization", "", doc);
    }
    pugi::xml_node root = load.root;
    if (!root) {
        if (load.eOutcome == XmlFileLoad::kNoRoot) {
            OZL_LOG(6, "no root node.");
        } else {
            OZL_LOG(6, "load_file %s failed.", strRead.c_str());
        }
        OZL_LOG(6, "%s: %s", strRead.c_str(), load.strReason.c_str());
        // The mark is made for the index path asked for, not for strRead. With the index missing
        // but a kind file still in the folder, the folder is marked and the next save there copies
        // the files aside first.
        MarkDamagedIfPresent(strPath);
        return -1;
    }
    // pugixml returns an empty string, not null, for an absent attribute, so the tests below can
    // read it directly. An empty version selects the old format.
    const char* pszVersion = root.attribute("version").value();
    // These flags describe one load. Left over from an earlier one, they would keep the default
    // records from taking their names from this file, or vouch for channel links that this load
    // did not make.
    m_bDefaultGroupRead = false;
    m_bDefaultRegionRead = false;
    m_bChannelsLinked = false;
    if (*pszVersion == '\0') {
        // A root whose version is neither empty nor kIndexVersion enters neither branch: no
        // records are read, and the load goes on to the repair and returns 0.
        V_1_13_0(root);
    } else if (std::strcmp(pszVersion, kIndexVersion) == 0) {
        std::string strPrefix = FolderPrefix(strPath);
        // Only a repeated kind is refused here. A kind that the index does not list is just not
        // loaded, while CheckOrganizationXml requires all of them.
        bool abSeen[kKindCount] = {false};
        for (pugi::xml_node child = FirstChildElement(root); child; child = NextSiblingElement(child)) {
            int iKind = KindIndex(child.name());
            // Elements with unknown names are passed over, so extra entries in the index do not
            // fail the load.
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
                OZL_LOG(6, "%s", KindOf(iKind).pszLoadFailed);
                MarkDamagedIfPresent(strPath);
                return -1;
            }
        }
    }
    if (RepairTree()) {
        // Something read was left out: the files as loaded are kept aside before the next save replaces them.
        m_strDamagedFolder = NormalFolder(FolderOf(strPath));
    } else if (!m_strDamagedFolder.empty() && m_strDamagedFolder == NormalFolder(FolderOf(strPath))) {
        // A complete load of the same folder withdraws its mark. A mark that belongs to another
        // folder stays, since this load says nothing about the files there.
        m_strDamagedFolder.clear();
    }
    return 0;
}

// Loads into a second manager, so a failed load cannot spoil a tree in use. The return value and
// bTaken are separate answers: with -1 returned, bTaken is still true when the present tree held
// nothing worth keeping, and the result of the failed load is then taken over.
int OrganizationManager::ReloadOrganizationXml(const char* pszPath, bool& bTaken) {
    ozl::DMutexGuard guard(m_pMutex.get());
    // Built on the same device manager, so AddDefaultNodes finds the same default names for the
    // new tree.
    OrganizationManager fresh(m_pDeviceManager, m_strOwner.c_str());
    fresh.Init();
    int iRet = fresh.LoadOrganizationXml(pszPath);
    // Nothing a failed load could lose: the roots and at most the default group and region, bare.
    auto bare = [](const auto& map, auto children) {
        // A default group with even one child group makes the tree worth keeping. Devices placed
        // in it need no test here, because the check below also requires the device map to be
        // empty.
        for (const auto& entry : map) {
            if (entry.first != ROOT_NODE_ID && entry.first != DEFAULT_NODE_ID) return false;
            if (entry.first == DEFAULT_NODE_ID && !(entry.second.*children).empty()) return false;
        }
        return true;
    };
    // The e-map map may hold one entry, its virtual root; a second entry is a real e-map and
    // counts as content.
    bool bOnlyRoots = bare(m_mapGroupNode, &GroupNode::childGroupIds) &&
                      bare(m_mapRegionNode, &RegionNode::childRegionIds) && m_mapDeviceNode.empty() &&
                      m_channelTable.empty() && m_mapEmapNode.size() <= 1;
    bTaken = iRet == 0 || bOnlyRoots;
    if (bTaken) SwapTree(fresh);
    // The mark is passed on even when the tree was not taken: the files are damaged whichever tree
    // is in memory, and a save from the old tree would replace them.
    if (!fresh.m_strDamagedFolder.empty()) {
        m_strDamagedFolder = fresh.m_strDamagedFolder;
    } else if (iRet == 0 && pszPath != nullptr && !m_strDamagedFolder.empty() &&
               m_strDamagedFolder == NormalFolder(FolderOf(pszPath))) {
        m_strDamagedFolder.clear();
    }
    fresh.UnInit();
    return iRet;
}

void OrganizationManager::TakeCredentialPrefixes() {
    // ReadDeviceElement decrypts with these two members, so ReadDeviceFile has them filled before
    // its first element.
    m_strUserPrefix = UsernamePrefix();
    m_strPasswordPrefix = PasswordPrefix();
    // Texts made for another owner text or other label words cannot be reused.
    if (m_strUserPrefix != m_strStoredUserPrefix || m_strPasswordPrefix != m_strStoredPasswordPrefix) {
        m_mapStoredCredentials.clear();
        m_strStoredUserPrefix = m_strUserPrefix;
        m_strStoredPasswordPrefix = m_strPasswordPrefix;
    }
}

template <class Node>
int OrganizationManager::ReadNestedFile(pugi::xml_node root) {
    // A file of another version counts as read without records. Returning -1 instead would make
    // LoadOrganizationXml stop and mark the folder as damaged.
    if (!HasVersion(root, kKindVersion)) return 0;
    for (pugi::xml_node child = FirstChildElement(root); child; child = NextSiblingElement(child)) {
        // Nested elements are reached in one loop, without recursion. The nesting does not decide
        // the parent: the store functions take it from the record's own attribute.
        for (pugi::xml_node node = child; node; node = NextInSubtree(node, child)) {
            // With if constexpr the branch not chosen is never instantiated, so StoreNamed is not
            // built for EmapNode by this call.
            if constexpr (std::is_same<Node, EmapNode>::value) {
                StoreEmap(node);
            } else {
                StoreNamed<Node>(node);
            }
        }
    }
    return 0;
}

int OrganizationManager::ReadDeviceFile(pugi::xml_node root) {
    // Two versions are accepted, and bV2 then decides for each record whether its credentials are
    // decrypted or read the old way.
    bool bV2 = HasVersion(root, kDeviceVersion);
    if (!bV2 && !HasVersion(root, kOldDeviceVersion)) return 0;
    TakeCredentialPrefixes();
    LinkBatch groupLinks;
    // StoreDevice collects links here while the pointer is set. It points at a local object, so it
    // must be null again before this method returns; a later StoreDevice would otherwise write
    // into a batch that is gone.
    m_pGroupDeviceLinks = &groupLinks;
    int iRet = 0;
    for (pugi::xml_node child = FirstChildElement(root); child && iRet == 0;
         child = NextSiblingElement(child)) {
        iRet = ReadDeviceElement(child, bV2);
    }
    m_pGroupDeviceLinks = nullptr;
    DropCredentialCipher();
    // Applied after the loop whether or not it ended early, so the devices already stored are
    // linked to their groups in either case.
    groupLinks.Apply(m_mapGroupNode, &GroupNode::deviceIds);
    return iRet == 0 ? 0 : -1;
}

int OrganizationManager::ReadChannelFile(pugi::xml_node root) {
    if (!HasVersion(root, kKindVersion)) return 0;
    // Noted before the first insertion, because LinkChannelsRead may vouch for the whole table
    // only when all of its channels came from this file.
    const bool bNoChannels = m_channelTable.empty();
    if (bNoChannels) {
        // One block for the whole file: the table is not copied as it grows.
        size_t uCount = 0;
        // This counts comments and other nodes besides elements, so it may reserve a little too
        // much but not too little for this file.
        for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) ++uCount;
        m_channelTable.reserve(uCount);
    }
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
    LinkChannelsRead(deviceLinks, regionLinks, bNoChannels);
    return iRet == 0 ? 0 : -1;
}

// Turns the collected pairs into links once all channels are stored. m_bChannelsLinked becomes
// true only if the table was empty at the start and both batches found their parents. If the index
// lists the channel file ahead of the device file, devices may not be found, the flag stays false
// and the repair still looks at the channels.
void OrganizationManager::LinkChannelsRead(LinkBatch& deviceLinks, LinkBatch& regionLinks, bool bNoChannels) {
    const bool bDevicesFound = deviceLinks.Apply(m_mapDeviceNode, &DeviceRecord::channels);
    const bool bRegionsFound = regionLinks.Apply(m_mapRegionNode, &RegionRecord::channels);
    // No device or region goes while a load runs: the repair need not look at these channels again.
    m_bChannelsLinked = bNoChannels && bDevicesFound && bRegionsFound;
}

// Takes the file completely or leaves no trace. On false the table is empty, the counter has its
// old value and no line was logged, so LoadKindFile can parse the same file whole.
bool OrganizationManager::ReadChannelFileInPieces(const std::string& strPath) {
    // The way back from a failed attempt is to clear the table, which would also throw away
    // channels that were there before; so only an empty table may start.
    if (!m_channelTable.empty()) return false;
    const int64_t i64IdCount = m_i64ChannelIdCount;
    // Record lines wait here until the file is known to be good. Logged at once, they would appear
    // a second time when a failed attempt is followed by the whole parse.
    std::vector<ozl::DLogLine> vecHeld;
    LinkBatch deviceLinks, regionLinks;
    bool bFirst = true;
    uint64_t uFileBytes = 0;
    auto onRoot = [&](pugi::xml_node root, uint64_t uBytes) {
        // A file of another version holds no channels this store reads; parsed whole, it is still
        // checked for damage.
        if (!HasVersion(root, kKindVersion)) return false;
        // This changes the member before any piece is read, which is why its old value was saved
        // above.
        TakeIdCount(m_i64ChannelIdCount, root);
        uFileBytes = uBytes;
        return true;
    };
    auto onPiece = [&](pugi::xml_node piece, size_t uPieceBytes) {
        if (bFirst) {
            // One block for the whole file, so that the table is not copied as it grows: its size guessed
            // from the first piece's share of the file with room to spare, never beyond what the file
            // holds as this store writes it (a channel takes over 64 bytes).
            bFirst = false;
            size_t uCount = 0;
            for (pugi::xml_node child = piece.first_child(); child; child = child.next_sibling()) ++uCount;
            // Example: a file of 6,400,000 bytes whose first piece has 64,000 bytes and 400 nodes
            // gives 100 * 400 * 1.125 = 45,000, and 45,016 places are reserved. The max with 1
            // prevents a division by zero, and working in double keeps the product from wrapping
            // around.
            const double dGuess = static_cast<double>(uFileBytes) /
                                  static_cast<double>(std::max<size_t>(uPieceBytes, 1)) * uCount * 1.125;
            // The limit matters when the first piece is unusually dense: with 1,200 nodes in that
            // same piece the guess is 135,000, but 6,400,000 / 64 = 100,000 holds it to 100,016
            // places.
            m_channelTable.reserve(
                static_cast<size_t>(std::min(dGuess, static_cast<double>(uFileBytes / 64))) + 16);
        }
        for (pugi::xml_node child = FirstChildElement(piece); child; child = NextSiblingElement(child)) {
            // The result can be ignored: ReadChannelElement returns 0 on all its paths, also for a
            // record it skips.
            ReadChannelElement(child);
        }
    };
    m_pDeviceChannelLinks = &deviceLinks;
    m_pRegionChannelLinks = &regionLinks;
    m_pHeldLines = &vecHeld;
    const bool bRead = ReadXmlInPieces(strPath.c_str(), kKinds[kChannelKind].pszRoot, onRoot, onPiece);
    // All three pointers lead to locals of this method and are cleared before the result is looked
    // at, so both ways out leave none behind. With m_pHeldLines null, RecordLine logs directly
    // again.
    m_pDeviceChannelLinks = nullptr;
    m_pRegionChannelLinks = nullptr;
    m_pHeldLines = nullptr;
    if (!bRead) {
        // Clearing the table is enough: devices and regions have not been touched yet, because the
        // links exist only in the two local batches.
        m_channelTable.clear();
        m_i64ChannelIdCount = i64IdCount;
        return false;
    }
    // The text is already formatted, so it is passed as an argument of "%s"; used as the format
    // itself, a percent sign in it would be read as a conversion. File, line and function are
    // those of the place that reported it.
    for (const ozl::DLogLine& line : vecHeld) {
        ozl::DPrintLog::instance()->Log(line.strFile.c_str(), line.iLine, line.strFunction.c_str(), "",
                                        line.iLevel, "%s", line.strText.c_str());
    }
    // The last argument is true because the table was found empty on entry.
    LinkChannelsRead(deviceLinks, regionLinks, true);
    return true;
}

void OrganizationManager::RecordLine(const char* pszFile, int iLine, const char* pszFunction,
                                     const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    // Outside a read in pieces nothing is held back and the line goes straight to the log, at the
    // same level 6 that a held line carries.
    if (m_pHeldLines == nullptr) {
        ozl::DPrintLog::instance()->LogV(pszFile, iLine, pszFunction, "", 6, pszFormat, args);
    } else {
        // vsnprintf uses up the argument list it is given, and two passes are needed, so the
        // measuring pass works on a copy.
        va_list copy;
        va_copy(copy, args);
        const int iLen = std::vsnprintf(nullptr, 0, pszFormat, copy);
        va_end(copy);
        ozl::DLogLine line;
        line.strFile = pszFile;
        line.iLine = iLine;
        line.strFunction = pszFunction;
        line.iLevel = 6;
        if (iLen > 0) {
            // iLen does not count the terminator that vsnprintf writes. For a text of 5 characters
            // the string grows to 6, receives 5 and the NUL, and is cut back to 5. A length of
            // zero or a negative error result leaves the text empty, but the line is still held.
            line.strText.resize(static_cast<size_t>(iLen) + 1);
            std::vsnprintf(&line.strText[0], line.strText.size(), pszFormat, args);
            line.strText.resize(static_cast<size_t>(iLen));
        }
        m_pHeldLines->push_back(std::move(line));
    }
    va_end(args);
}

// Groups and regions share this body. NestedKind supplies the map, the parent attribute, the child
// list and the default flag, so a rule changed here changes for both kinds.
template <class Node>
void OrganizationManager::StoreNamed(pugi::xml_node element) {
    using K = NestedKind<Node>;
    auto& map = this->*K::pMap;
    AttributeCursor attr(element);
    int64_t id = 0;
    // A bad id costs only this record. The load continues, and the elements nested inside it are
    // still visited by ReadNestedFile.
    if (!ReadRecordId(attr("idUnique"), id)) {
        OZL_LOG(6, "%s with the id \"%.40s\" skipped: not a record id", K::pszWord,
                element.attribute("idUnique").value());
        return;
    }
    bool bFound = false;
    // When the id is new, the iterator is the hint for emplace_hint below, so the map must not be
    // changed between the two.
    auto it = FindSlot(map, id, bFound);
    int64_t idParent = attr(K::pszParentAttr).as_llong();
    if (bFound) {
        // The default record takes its name from the file once; any other repeat keeps the first record.
        if (id == DEFAULT_NODE_ID && !(this->*K::pDefaultRead)) {
            this->*K::pDefaultRead = true;
            it->second.name = attr("name").value();
        } else {
            OZL_LOG(6, "%s %lld appears twice; the first record is kept", K::pszWord,
                    static_cast<long long>(id));
        }
        return;
    }
    // Comes after the repeat check, so a dropped record does not touch the counter.
    RaiseCounter(this->*KindOf(K::kKind).pIdCount, id);
    Node node;
    node.idUnique = id;
    node.*K::pParent = idParent;
    node.name = attr("name").value();
    map.emplace_hint(it, id, std::move(node));
    LinkTo(map, idParent, K::pChildren, id);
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
    // The ids needed for linking are copied out first, because the node is moved into the map
    // before the links are made.
    int64_t idParent = node.idEmap;
    int64_t idGroup = node.idGroup;
    int64_t idRegion = node.idRegion;
    m_mapEmapNode.emplace_hint(it, id, std::move(node));
    LinkTo(m_mapEmapNode, idParent, &EmapNode::childEmapIds, id);
    // Only top-level e-maps are listed by their group and region. A nested one is listed by its
    // parent e-map, though its record still keeps the group and region ids from the file.
    if (idParent == ROOT_NODE_ID) {
        LinkTo(m_mapGroupNode, idGroup, &GroupNode::emapIds, id);
        LinkTo(m_mapRegionNode, idRegion, &RegionNode::emapIds, id);
    }
}

// Called twice for a record of the device file: by ReadDeviceElement before the credentials are
// read, and by StoreDevice for the insertion point. A repeat stops at the first call, so it is
// logged once.
std::map<int64_t, DeviceRecord>::iterator OrganizationManager::DeviceSlot(int64_t id, bool& bFound) {
    auto it = FindSlot(m_mapDeviceNode, id, bFound);
    if (bFound) OZL_LOG(6, "device %lld appears twice; the first record is kept", static_cast<long long>(id));
    return it;
}

void OrganizationManager::StoreDevice(DeviceNode&& node) {
    int64_t id = node.idUnique;
    int64_t idGroup = node.idGroup;
    bool bFound = false;
    auto it = DeviceSlot(id, bFound);
    if (bFound) return;
    RaiseCounter(m_i64DeviceIdCount, id);
    m_mapDeviceNode.emplace_hint(it, id, std::move(node));
    // The batch exists only while ReadDeviceFile runs. Devices from the old format come here
    // without one and are linked one by one.
    if (m_pGroupDeviceLinks != nullptr) {
        m_pGroupDeviceLinks->Add(idGroup, id);
    } else {
        LinkTo(m_mapGroupNode, idGroup, &GroupNode::deviceIds, id);
    }
}

// The first device file version kept the user name in clear and the password in Base64.
int OrganizationManager::ReadDeviceElement(pugi::xml_node element, bool bV2) {
    AttributeCursor attr(element);
    DeviceNode node;
    if (!ReadRecordId(attr("idUnique"), node.idUnique)) {
        OZL_LOG(6, "device with the id \"%.40s\" skipped: not a record id",
                element.attribute("idUnique").value());
        return 0;
    }
    // A repeat is skipped before its credentials are read: they would replace the kept texts of the first
    // record, which the next save writes.
    bool bFound = false;
    DeviceSlot(node.idUnique, bFound);
    if (bFound) return 0;
    node.idGroup = attr("idGroup").as_llong();
    node.name = attr("name").value();
    node.domain = attr("domain").value();
    node.port = attr("port").as_int();
    const char* pszUser = attr("username").value();
    node.username =
        bV2 ? ReadCredential(node.idUnique, "user name", m_strUserPrefix, pszUser, true) : pszUser;
    const char* pszPassword = attr("password").value();
    node.password = bV2 ? ReadCredential(node.idUnique, "password", m_strPasswordPrefix, pszPassword, false)
                        : Base64Decode(pszPassword);
    node.protocol = attr("protocol").as_int();
    node.connect = attr("connect").as_int();
    node.iP2PWay = attr("iP2PWay").as_int();
    StoreDevice(std::move(node));
    return 0;
}

// A credential that cannot be decrypted does not fail the load. The device gets an empty string,
// and the stored text goes to m_mapKeptCredentials so that it is not lost.
std::string OrganizationManager::ReadCredential(int64_t id, const char* pszWhat, const std::string& strPrefix,
                                                const char* pszStored, bool bUser) {
    bool bOk = true;
    std::string strClear = DecryptCredential(strPrefix, id, pszStored, &bOk);
    if (bOk) {
        // The user name and the password arrive in separate calls. The first creates the entry for
        // the device and the second fills the other half. Clear text and stored text are kept as a
        // pair, so it remains known which stored text belongs to which value.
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
    // The flags tell an unreadable credential from one that is really empty, since the caller sees
    // an empty string for both. They are separate because the user name may fail while the
    // password is readable, or the reverse.
    KeptCredential& kept = m_mapKeptCredentials[id];
    (bUser ? kept.bUser : kept.bPassword) = true;
    (bUser ? kept.strUser : kept.strPassword) = pszStored;
    return std::string();
}

// Serves both the whole parse and the reading in pieces, so it must not change anything that
// ReadChannelFileInPieces cannot take back: it touches only the table, the counter and, when they
// are set, the batches.
int OrganizationManager::ReadChannelElement(pugi::xml_node element) {
    AttributeCursor attr(element);
    ChannelNode node;
    if (!ReadRecordId(attr("idUnique"), node.idUnique)) {
        // RECORD_LOG is used instead of OZL_LOG so that the line can be held while the file is
        // read in pieces.
        RECORD_LOG("channel with the id \"%.40s\" skipped: not a record id",
                element.attribute("idUnique").value());
        return 0;
    }
    node.idDevice = attr("idDevice").as_llong();
    node.idRegion = attr("idRegion").as_llong();
    node.name = attr("name").value();
    node.no = attr("no").as_int();
    node.type = attr("type").as_int();
    // Copied before the move: the ids are needed afterwards for the log line, the counter and the
    // links.
    int64_t id = node.idUnique;
    int64_t idDevice = node.idDevice;
    int64_t idRegion = node.idRegion;
    // Insert itself refuses an id already present, so no lookup comes first. The counter is raised
    // only below, for records really stored.
    if (!m_channelTable.Insert(id, std::move(node))) {
        RECORD_LOG("channel %lld appears twice; the first record is kept", static_cast<long long>(id));
        return 0;
    }
    RaiseCounter(m_i64ChannelIdCount, id);
    // The channel file readers set and clear both pointers together. Without batches, each channel
    // is linked on the spot.
    if (m_pDeviceChannelLinks != nullptr && m_pRegionChannelLinks != nullptr) {
        m_pDeviceChannelLinks->Add(idDevice, id);
        m_pRegionChannelLinks->Add(idRegion, id);
    } else {
        LinkTo(m_mapDeviceNode, idDevice, &DeviceRecord::channels, id);
        LinkTo(m_mapRegionNode, idRegion, &RegionRecord::channels, id);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// The old formats

void OrganizationManager::V_1_13_0(pugi::xml_node root) {
    // The old format is a flat list of devices under one Department element. Without that element
    // the method only logs, and the load then continues with the default nodes.
    pugi::xml_node department = root.child("Department");
    if (!department) {
        OZL_LOG(6, "no root node.");
        return;
    }
    for (pugi::xml_node child = FirstChildElement(department); child; child = NextSiblingElement(child)) {
        // Only direct children named Device are read; anything nested deeper is not visited.
        if (std::strcmp(child.name(), "Device") != 0) continue;
        DeviceNode node;
        if (!ReadRecordId(child.attribute("id"), node.idUnique)) {
            OZL_LOG(6, "device with the id \"%.40s\" skipped: not a record id",
                    child.attribute("id").value());
            continue;
        }
        // No group is read from this format, so every device goes into the default group, which
        // AddDefaultNodes has made sure exists.
        node.idGroup = DEFAULT_NODE_ID;
        node.name = child.attribute("title").value();
        const char* pszUuid = child.attribute("p2pDevUuid").value();
        // A non-empty p2pDevUuid decides two fields: it takes the place of the ip attribute in
        // domain, and connect becomes PROTOCOL_P2P instead of 0.
        bool bP2P = *pszUuid != '\0';
        node.domain = bP2P ? pszUuid : child.attribute("ip").value();
        // pugixml returns 0 for a missing number and an empty string for a missing text, so a
        // device with gaps is still loaded; only an unusable id makes it skipped.
        node.port = child.attribute("port").as_int();
        node.username = child.attribute("user").value();
        node.password = DecodeOldPassword(child.attribute("password").value());
        node.protocol = 1;
        node.connect = bP2P ? PROTOCOL_P2P : 0;
        node.iP2PWay = 0;
        StoreDevice(std::move(node));
    }
}

namespace {

// Decodes into a buffer of uMax bytes and reads the result as a string (cut at the first NUL).
std::string DecodeBounded(const char* pszText, size_t uMax) {
    std::vector<unsigned char> buffer(uMax + 1, 0);
    ozl::DBase64::Decode(pszText, std::strlen(pszText), buffer.data(), buffer.size());
    return std::string(reinterpret_cast<const char*>(buffer.data()));
}

// Keeps the characters at positions 0, 2, 4 and so on: "a1b2c" becomes "abc". An odd length keeps
// its last character, which the + 1 in the reserve allows for.
std::string EvenPositions(const std::string& str) {
    std::string strOut;
    strOut.reserve(str.size() / 2 + 1);
    for (size_t i = 0; i < str.size(); i += 2) strOut += str[i];
    return strOut;
}

}  // namespace

std::string OrganizationManager::DecodeOldPassword(const char* pszText) {
    // The old form is two rounds of Base64, each with a filler character after every real one, so
    // decoding and thinning must alternate. Example: a text that decodes to 16 characters is
    // thinned to 8, these decode to at most 6 bytes, and 3 remain.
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
    return SaveOrganizationXml(pszPath, nullptr);
}

// Must succeed for a folder before a commit is opened on it. If it fails, SaveOrganizationXml
// gives up before writing any of the new files.
int OrganizationManager::PrepareFolder(const std::string& strFolder, const std::string& strIndexPath) {
    {
        // A fresh installation has no organisation folder yet; one level is made, as the import does.
        boost::system::error_code ec;
        if (!boost::filesystem::exists(strFolder, ec)) boost::filesystem::create_directory(strFolder, ec);
    }
    // The damaged files are copied aside first, before the recovery or the new commit can replace
    // any of them.
    if (PreserveDamagedFiles(strFolder.c_str()) != 0 ||
        FileSetCommit::Recover(strFolder, SetNamesOf(strIndexPath)) != 0) {
        return -1;
    }
    return 0;
}

int OrganizationManager::SaveOrganizationXml(const char* pszPath, const char* pszMirror) {
    ozl::DMutexGuard guard(m_pMutex.get());
    if (pszPath == nullptr || *pszPath == '\0' || !AtomicFile::PathFits(pszPath)) {
        OZL_LOG(6, "save_file %s failed.", pszPath != nullptr ? pszPath : "");
        return -1;
    }
    std::string strPath(pszPath);
    std::string strFolder = FolderOf(strPath);
    std::string strMirrorIndex;
    if (pszMirror != nullptr) {
        std::string strMirror(pszMirror);
        // A mirror folder given as "backup" or "backup/" leads to the same index path, such as
        // "backup/index.xml" for an index named "index.xml".
        if (!strMirror.empty() && strMirror.back() != '/') strMirror += '/';
        strMirrorIndex = strMirror + SetNamesOf(strPath).front();
        if (!AtomicFile::PathFits(strMirrorIndex)) {
            OZL_LOG(6, "save_file %s failed.", strMirrorIndex.c_str());
            return -1;
        }
    }
    if (PrepareFolder(strFolder, strPath) != 0) {
        OZL_LOG(6, "save_file %s failed.", pszPath);
        return -1;
    }
    // The mirror is prepared before the first file of either set is written, so a mirror folder
    // that cannot be used stops the whole save early.
    if (!strMirrorIndex.empty() && PrepareFolder(FolderOf(strMirrorIndex), strMirrorIndex) != 0) {
        OZL_LOG(6, "save_file %s failed.", strMirrorIndex.c_str());
        return -1;
    }
    // The six files are one commit: a crash leaves the old set or the new one. The mirror's commit gets the
    // same bytes. A file whose bytes did not change since this store put it in place is left as it is.
    FileSetCommit commit(strFolder);
    std::unique_ptr<FileSetCommit> mirror;
    if (!strMirrorIndex.empty()) mirror.reset(new FileSetCommit(FolderOf(strMirrorIndex)));
    m_stCommit = RunningCommit();
    // The writers called from SaveFileSet are handed no commit; it is found through these members.
    // They point at locals, so they are set back before the return, on failure too.
    m_stCommit.pCommit = &commit;
    m_stCommit.strPrefix = FolderPrefix(strPath);
    m_stMirror = RunningCommit();
    m_stMirror.pCommit = mirror.get();
    m_stMirror.strPrefix = FolderPrefix(strMirrorIndex);
    int iRet = SaveFileSet(strPath);
    if (iRet == 0 && FinishCommit(m_stCommit) != 0) {
        OZL_LOG(6, "save_file %s failed.", pszPath);
        iRet = -1;
    }
    // Runs only after the commit has succeeded, since the new index has no name of its own before
    // that.
    if (iRet == 0) SafeBackupFile(pszPath);
    if (iRet == 0 && mirror) {
        // The main set is already in place here. A failing mirror turns the result into -1 but
        // does not take the main set back.
        if (FinishCommit(m_stMirror) != 0) {
            OZL_LOG(6, "save_file %s failed.", strMirrorIndex.c_str());
            iRet = -1;
        } else {
            SafeBackupFile(strMirrorIndex.c_str());
        }
    }
    m_stCommit = RunningCommit();
    m_stMirror = RunningCommit();
    return iRet;
}

int OrganizationManager::SaveFileSet(const std::string& strPath) {
    auto writeIndex = [](XmlStream& out) {
        out.Declaration();
        out.Open("Organization");
        out.Attr("version", kIndexVersion);
        // Element and file names come from the same table that SetNamesOf reads, so the index
        // lists the files that the recovery looks for.
        for (const KindFile& kind : kKinds) {
            out.Open(kind.pszElement);
            out.Text(kind.pszFile);
            out.Close();
        }
    };
    if (!saveXMLFile(writeIndex, strPath.c_str())) {
        OZL_LOG(6, "save_file %s failed.", strPath.c_str());
        return -1;
    }
    std::string strPrefix = FolderPrefix(strPath);
    // The first kind that fails ends the save; the caller then skips FinishCommit for both sets.
    for (size_t i = 0; i < kKindCount; ++i) {
        const KindOps& ops = KindOf(static_cast<int>(i));
        if ((this->*ops.save)(strPrefix + kKinds[i].pszFile) != 0) {
            OZL_LOG(6, "%s", ops.pszSaveFailed);
            return -1;
        }
    }
    return 0;
}

// The index name must stay first: SaveOrganizationXml takes front() to name the mirror's index.
// For "org/index.xml" the list is "index.xml" followed by the five kind files.
std::vector<std::string> OrganizationManager::SetNamesOf(const std::string& strIndexPath) {
    size_t uSlash = strIndexPath.find_last_of('/');
    std::vector<std::string> vecNames{uSlash == std::string::npos ? strIndexPath
                                                                  : strIndexPath.substr(uSlash + 1)};
    for (const KindFile& kind : kKinds) vecNames.push_back(kind.pszFile);
    return vecNames;
}

// ---------------------------------------------------------------------------------------------------------
// Safe replacement of the index and the damage check

bool OrganizationManager::saveXMLFile(const std::function<void(XmlStream&)>& fnWrite, const char* pszPath) {
    // Calling an empty std::function would throw, so it is refused here like a null path.
    if (!fnWrite || pszPath == nullptr) return false;
    if (WriteDocument(pszPath, fnWrite) != 0) {
        OZL_LOG(6, "OrganizationManager saveXMLFile Fail: %s", pszPath);
        return false;
    }
    // Inside a save the index only reaches its name with the commit, which runs SafeBackupFile then.
    if (m_stCommit.pCommit == nullptr) SafeBackupFile(pszPath);
    return true;
}

// The "_bak" copy of the index that earlier versions made beside it is read by nothing: one left behind
// is removed, none is written.
bool OrganizationManager::SafeBackupFile(const char* pszPath) {
    OZL_LOG(2, "In filename: %s", pszPath);
    std::string strBak = BakPath(pszPath);
    int iResult = 0;
    if (FileExists(strBak.c_str())) {
        boost::system::error_code ec;
        boost::filesystem::remove(strBak, ec);
        iResult = ec ? -1 : 0;
        OZL_LOG(2, "remove result:[%d]", iResult);
    }
    OZL_LOG(2, "Out result: %d", iResult);
    // The outcome of the removal reaches only the log. A leftover copy that cannot be removed does
    // not make a save fail.
    return true;
}

bool OrganizationManager::FileExists(const char* pszPath) {
    if (pszPath == nullptr) return false;
    boost::system::error_code ec;
    // With the error_code form, a path that cannot be examined counts as absent instead of
    // throwing.
    return boost::filesystem::exists(pszPath, ec);
}

bool OrganizationManager::loadXMLFile(const char* pszPath) {
    pugi::xml_document doc;
    // The order matters: FileExists turns a null path away before the other two calls see it. The
    // document is dropped afterwards, so this tests only that the file parses.
    if (FileExists(pszPath) && AtomicFile::PathFits(pszPath) && doc.load_file(pszPath)) {
        OZL_LOG(4, "loadXMLFile %s ok.", pszPath);
        return true;
    }
    OZL_LOG(6, "load_file %s failed.", pszPath != nullptr ? pszPath : "");
    return false;
}

// Changes nothing in the manager and repairs nothing on disk; it only parses the index and the
// files it names.
bool OrganizationManager::CheckOrganizationXml(const char* pszPath) {
    if (pszPath == nullptr || !AtomicFile::PathFits(pszPath)) return false;
    // While a commit is pending the folder may hold a mix of old and new files, so the check
    // cannot vouch for it.
    if (FileSetCommit::Pending(FolderOf(pszPath))) return false;
    pugi::xml_document doc;
    XmlFileLoad load = LoadVersionedXml(pszPath, "Organization", kIndexVersion, doc);
    pugi::xml_node root = load.root;
    if (!root) return false;
    // An index of another version has no list of kind files that could be checked here; that it
    // parsed is enough.
    if (load.eOutcome == XmlFileLoad::kOtherVersion) return true;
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
    // One existing file is enough, so the search stops at the first. With no file present, as on a
    // fresh installation, nothing is marked and an earlier mark stays unchanged.
    for (size_t i = 0; i < kKindCount && !bPresent; ++i) {
        bPresent = FileExists((strPrefix + kKinds[i].pszFile).c_str());
    }
    if (bPresent) m_strDamagedFolder = NormalFolder(FolderOf(strIndexPath));
}

bool OrganizationManager::MarkDamagedIfUnreadable(const std::string& strIndexPath) {
    ozl::DMutexGuard guard(m_pMutex.get());
    // A pending commit is not damage: the next load or save finishes or drops it.
    if (FileSetCommit::Pending(FolderOf(strIndexPath)) || CheckOrganizationXml(strIndexPath.c_str()))
        return false;
    MarkDamagedIfPresent(strIndexPath);
    // Compared instead of returning true, because MarkDamagedIfPresent may have found no file, and
    // the mark may then be empty or belong to another folder.
    return !m_strDamagedFolder.empty() && m_strDamagedFolder == NormalFolder(FolderOf(strIndexPath));
}

// Returns 0 both when there was nothing to keep and when the copy succeeded. With -1 PrepareFolder
// fails, so no save replaces files that were not kept.
int OrganizationManager::PreserveDamagedFiles(const char* pszFolder) {
    ozl::DMutexGuard guard(m_pMutex.get());
    if (m_strDamagedFolder.empty() || pszFolder == nullptr || NormalFolder(pszFolder) != m_strDamagedFolder) {
        return 0;
    }
    ozl::DTime now(ozl::DTime::Now());
    char szStamp[32] = {0};
    ozl::DStr::sprintf_x(szStamp, sizeof(szStamp), "%04d%02d%02d%02d%02d%02d", now.m_nYear, now.m_nMonth,
                         now.m_nDay, now.m_nHour, now.m_nMinute, now.m_nSecond);
    // The copy goes beside the folder, not into it, under a name ending in 14 digits of local date
    // and time.
    std::string strKeep = m_strDamagedFolder + ".damaged-" + szStamp;
    namespace fs = boost::filesystem;
    boost::system::error_code ec;
    bool bOk = AtomicFile::PathFits(strKeep + "/" + CHANNEL_FILE);
    if (bOk) {
        // A folder that already exists is not an error here. A second attempt within the same
        // second uses it again, which is why the copies below may overwrite.
        fs::create_directory(strKeep, ec);
        bOk = !ec;
    }
    // Two errors are tracked: ec for walking the folder and bOk for everything else. Opening the
    // iterator uses ec again, so a failure to create the folder is remembered only in bOk.
    for (fs::directory_iterator it(m_strDamagedFolder, ec), end; bOk && !ec && it != end; it.increment(ec)) {
        boost::system::error_code ecFile;
        // Subfolders and other special entries are left out; the organisation files lie directly
        // in the folder.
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
    // Cleared only after every file was copied. After a failure the mark remains and the next save
    // tries again; after success later saves do not copy the folder once more.
    m_strDamagedFolder.clear();
    return 0;
}

}  // namespace KelvoLogic
