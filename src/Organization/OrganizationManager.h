// The organisation store: the tree of groups, regions, devices, channels and e-maps in memory, and its
// index file with the five per-kind XML files. Owned by the device-management module, or made for one run
// by ImportData. Any thread may call it: each public operation holds the store's one re-entrant mutex,
// except CheckOrganizationXml, which only reads files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AtomicFile.h"
#include "ChannelTable.h"
#include "IKelvoLogic.h"
#include "OrganizationNodes.h"
#include "ozl/ozl.h"

namespace KelvoSecurity {
class AesCipher;
}  // namespace KelvoSecurity

namespace KelvoLogic {

class LinkBatch;
class FileSetCommit;

// The ids of a device's or a region's channels, ascending, in one block: a large tree holds far more
// channels than anything else, and a set would make a node for each channel twice. Set-like where the
// store's helpers use it.
class ChannelIdList {
public:
    using const_iterator = std::vector<int64_t>::const_iterator;
    const_iterator begin() const { return m_vecIds.begin(); }
    const_iterator end() const { return m_vecIds.end(); }
    bool empty() const { return m_vecIds.empty(); }
    size_t size() const { return m_vecIds.size(); }
    // Ids mostly come in ascending order: the end is tried first, the hint is not needed.
    void insert(const_iterator, int64_t id) { insert(id); }
    void insert(int64_t id) {
        if (m_vecIds.empty() || m_vecIds.back() < id) {
            m_vecIds.push_back(id);
            return;
        }
        auto it = std::lower_bound(m_vecIds.begin(), m_vecIds.end(), id);
        if (*it != id) m_vecIds.insert(it, id);
    }
    void erase(int64_t id) {
        auto it = std::lower_bound(m_vecIds.begin(), m_vecIds.end(), id);
        if (it != m_vecIds.end() && *it == id) m_vecIds.erase(it);
    }
    // Adds the ids of vecIds; an empty list takes an ascending vector as it is.
    void insert(std::vector<int64_t>&& vecIds) {
        if (m_vecIds.empty() &&
            std::adjacent_find(vecIds.begin(), vecIds.end(), std::greater_equal<int64_t>()) == vecIds.end()) {
            m_vecIds = std::move(vecIds);
            return;
        }
        for (int64_t id : vecIds) insert(id);
    }
    std::set<int64_t> ToSet() const { return std::set<int64_t>(m_vecIds.begin(), m_vecIds.end()); }

private:
    std::vector<int64_t> m_vecIds;
};

// A device and a region as the store keeps them: the record with its channel set left empty and the
// channel ids beside it; the copies the store hands out have the set filled.
struct DeviceRecord : DeviceNode {
    DeviceRecord() = default;
    DeviceRecord(const DeviceNode& node) : DeviceNode(node) {}
    DeviceRecord(DeviceNode&& node) : DeviceNode(std::move(node)) {}
    ChannelIdList channels;
};

struct RegionRecord : RegionNode {
    RegionRecord() = default;
    RegionRecord(const RegionNode& node) : RegionNode(node) {}
    RegionRecord(RegionNode&& node) : RegionNode(std::move(node)) {}
    ChannelIdList channels;
};
namespace orgxml {
class XmlStream;
}  // namespace orgxml

class OrganizationManager {
public:
    // Names of the files inside the organisation folder; the store keeps its index as
    // "Organization/Organization.xml" below the configuration directory.
    static constexpr const char* INDEX_FILE = "Organization.xml";
    static constexpr const char* GROUP_FILE = "OrganizationGroup.xml";
    static constexpr const char* REGION_FILE = "OrganizationRegion.xml";
    static constexpr const char* DEVICE_FILE = "OrganizationDevice.xml";
    static constexpr const char* CHANNEL_FILE = "OrganizationChannel.xml";
    static constexpr const char* EMAP_FILE = "OrganizationEmap.xml";
    static constexpr const char* OLD_FILE = "device1.xml";

    // The label words that key the protected credentials are installation settings (InstallationSettings)
    // with these keys and these values as defaults.
    static constexpr const char* USERNAME_LABEL_KEY = "OrganizationUserNameLabel";
    static constexpr const char* USERNAME_LABEL_DEFAULT = "KelvoUsr";
    static constexpr const char* PASSWORD_LABEL_KEY = "OrganizationPasswordLabel";
    static constexpr const char* PASSWORD_LABEL_DEFAULT = "KelvoPwd";

    // pDeviceManager: the owning module, read for "DefaultGroup" and "DefaultRegion"; null without one.
    OrganizationManager(IKelvoLogic* pDeviceManager, const char* pszOwner);
    ~OrganizationManager();
    OrganizationManager(const OrganizationManager&) = delete;
    OrganizationManager& operator=(const OrganizationManager&) = delete;

    int Init();
    int UnInit();
    // The default group and region (id 1) under their roots, named by the module's parameters
    // "DefaultGroup" and "DefaultRegion", unless they exist already; every load starts with this step.
    void AddDefaultNodes();
    int SetOwner(const char* pszOwner);

    // Lists append to the caller's vector, in ascending id order.
    int GetAllGroupIds(std::vector<int64_t>& vecIds);
    int GetAllRegionIds(std::vector<int64_t>& vecIds);
    int GetAllDeviceIds(std::vector<int64_t>& vecIds);
    int GetAllChannelIds(std::vector<int64_t>& vecIds);
    int GetAllEmapIds(std::vector<int64_t>& vecIds);
    int GetAllGroups(std::vector<GroupNode>& vecNodes);
    int GetAllRegions(std::vector<RegionNode>& vecNodes);
    int GetAllDevices(std::vector<DeviceNode>& vecNodes);
    int GetAllChannels(std::vector<ChannelNode>& vecNodes);
    int GetAllEmaps(std::vector<EmapNode>& vecNodes);
    int GetGroup(int64_t idGroup, GroupNode& node);
    int GetRegion(int64_t idRegion, RegionNode& node);
    int GetDevice(int64_t idDevice, DeviceNode& node);
    int GetChannel(int64_t idChannel, ChannelNode& node);
    int GetEmap(int64_t idEmap, EmapNode& node);
    int GetChildGroupIds(int64_t idGroup, std::vector<int64_t>& vecIds);
    int GetGroupDeviceIds(int64_t idGroup, std::vector<int64_t>& vecIds);
    int GetGroupEmapIds(int64_t idGroup, std::vector<int64_t>& vecIds);
    int GetChildRegionIds(int64_t idRegion, std::vector<int64_t>& vecIds);
    int GetRegionChannelIds(int64_t idRegion, std::vector<int64_t>& vecIds);
    int GetRegionEmapIds(int64_t idRegion, std::vector<int64_t>& vecIds);
    int GetDeviceChannelIds(int64_t idDevice, std::vector<int64_t>& vecIds);

    // Adds give the new id, or ADD_REFUSED when the parent (group, region, parent e-map, and for a
    // top-level e-map its group and region) does not exist; nothing is stored then.
    static constexpr int64_t ADD_REFUSED = -1;
    int64_t AddGroup(int64_t idParent, const char* pszName);
    int64_t AddRegion(int64_t idParent, const char* pszName);
    int64_t AddDevice(int64_t idGroup, const char* pszName, const char* pszDomain, int32_t iPort,
                      const char* pszUsername, const char* pszPassword, int32_t iProtocol, int32_t iConnect,
                      int32_t iP2PWay);
    int64_t AddChannel(int64_t idDevice, int64_t idRegion, const char* pszName, int32_t iNo, int32_t iType);
    int64_t AddEmap(int64_t idParent, int64_t idGroup, int64_t idRegion, const char* pszName,
                    const char* pszHyperlink, const char* pszImage);

    int DelGroup(int64_t idGroup);
    int DelRegion(int64_t idRegion);
    int DelDevice(int64_t idDevice);
    int DelChannel(int64_t idChannel);
    int DelEmap(int64_t idEmap);

    int ModifyGroup(int64_t idGroup, const char* pszName);
    int ModifyRegion(int64_t idRegion, const char* pszName);
    int ModifyDevice(int64_t idDevice, const char* pszName, const char* pszDomain, int32_t iPort,
                     const char* pszUsername, const char* pszPassword, int32_t iProtocol, int32_t iConnect,
                     int32_t iP2PWay);
    int ModifyChannel(int64_t idChannel, const char* pszName);
    int ModifyEmap(int64_t idEmap, const char* pszName, const char* pszHyperlink, const char* pszImage);

    int MoveGroup(int64_t idGroup, int64_t idParent);
    int MoveRegion(int64_t idRegion, int64_t idParent);
    int MoveDevice(int64_t idDevice, int64_t idGroup);
    int MoveChannel(int64_t idChannel, int64_t idRegion);
    int MoveEmapToGroup(int64_t idEmap, int64_t idGroup);
    int MoveEmapToRegion(int64_t idEmap, int64_t idRegion);

    // pszPath: the index file; the per-kind files lie in its folder.
    int LoadOrganizationXml(const char* pszPath);
    // Loads pszPath into a fresh tree and puts it in place of this one only when the load succeeded, or
    // when this tree held nothing but its roots (bTaken tells which). The load's result.
    int ReloadOrganizationXml(const char* pszPath, bool& bTaken);
    int SaveOrganizationXml(const char* pszPath);
    // Saves the set at pszPath and the same bytes under the same names into the folder pszMirror (made one
    // level deep when missing; its damaged files kept aside first): the tree is written out once for both.
    // pszPath's folder is committed first. 0 when both sets are on disk.
    int SaveOrganizationXml(const char* pszPath, const char* pszMirror);
    bool CheckOrganizationXml(const char* pszPath);

    // A load that found the organisation files of a folder but could not read them marks that folder; the
    // first write over it (a save here, or the caller's own copy into it, which calls this first) copies
    // its files into the sibling folder "<folder>.damaged-YYYYMMDDhhmmss". 0 when nothing had to be kept
    // or the copy succeeded, -1 (logged) when the copy failed: the folder must then not be overwritten.
    int PreserveDamagedFiles(const char* pszFolder);
    // Marks the index's folder as a failed load does when its files are there but do not pass
    // CheckOrganizationXml (a save cut short is no damage: its commit is finished at the next write). True
    // when the folder is now marked.
    bool MarkDamagedIfUnreadable(const std::string& strIndexPath);

    // Copies the store of configuration directory pszSrcDir (credentials keyed by pszSrcOwner) into
    // pszDstDir, keyed by pszDstOwner. 0, or -1 (logged, nothing written) when the source's files exist but
    // cannot be loaded, when the source holds no store while the target holds one, or for a bad argument.
    static int ImportData(const char* pszSrcDir, const char* pszSrcOwner, const char* pszDstDir,
                          const char* pszDstOwner);

    // The names of the set an index path heads: the index's own name and the five per-kind files.
    static std::vector<std::string> SetNamesOf(const std::string& strIndexPath);

private:
    friend struct OrganizationManagerTestAccess;

    bool CanMoveGroup(int64_t idGroup, int64_t idTarget);
    bool CanMoveRegion(int64_t idRegion, int64_t idTarget);
    bool CanMoveDevice(int64_t idDevice, int64_t idGroup);
    bool CanMoveChannel(int64_t idChannel, int64_t idRegion);
    bool CanMoveEmapToGroup(int64_t idEmap, int64_t idGroup);
    bool CanMoveEmapToRegion(int64_t idEmap, int64_t idRegion);

    // One kind's file as the load and the save treat it: a row per kind, by the kind's place in the index
    // order (groups, regions, devices, channels, e-maps).
    struct KindOps {
        int64_t OrganizationManager::*pIdCount;
        // Reads the records of a parsed file whose counter is taken already: 0 / -1.
        int (OrganizationManager::*read)(ozl::pugi::xml_node root);
        // Writes the kind's file: 0 / -1.
        int (OrganizationManager::*save)(const std::string& strPath);
        const char* pszLoadFailed;
        const char* pszSaveFailed;
    };
    static const KindOps& KindOf(int iKind);
    // The traits of a nested kind (groups, regions, e-maps), in OrganizationXml.h.
    template <class Node>
    struct NestedKind;

    int LoadKindFile(int iKind, const std::string& strPath);
    template <class Node>
    int ReadNestedFile(ozl::pugi::xml_node root);
    int ReadDeviceFile(ozl::pugi::xml_node root);
    int ReadChannelFile(ozl::pugi::xml_node root);
    // The channel file read in pieces (see ReadXmlInPieces) into an empty table; false when it must be
    // parsed whole, with nothing of the pieces kept.
    bool ReadChannelFileInPieces(const std::string& strPath);
    // Links the channels of the file just read to their devices and regions.
    void LinkChannelsRead(LinkBatch& deviceLinks, LinkBatch& regionLinks, bool bNoChannels);
    // A record reader's log line: held while a file is read in pieces, logged at once otherwise.
    void RecordLine(const char* pszFile, int iLine, const char* pszFunction, const char* pszFormat, ...)
        __attribute__((format(printf, 5, 6)));
    template <class Node>
    int SaveNestedFile(const std::string& strPath);
    int SaveDeviceFile(const std::string& strPath);
    int SaveChannelFile(const std::string& strPath);
    int ReadDeviceElement(ozl::pugi::xml_node element, bool bV2);
    int ReadChannelElement(ozl::pugi::xml_node element);
    void WriteChannelElement(orgxml::XmlStream& out, const ChannelNode& node);
    // One record of each nested kind, linked as the reader of its file links it.
    template <class Node>
    void StoreNamed(ozl::pugi::xml_node element);
    void StoreEmap(ozl::pugi::xml_node element);
    void StoreDevice(DeviceNode&& node);
    // The slot for a device read from a file; a repeat sets bFound and is logged (the first is kept).
    std::map<int64_t, DeviceRecord>::iterator DeviceSlot(int64_t id, bool& bFound);
    // The credential prefixes of the owner and label words now, for the device file read or written.
    void TakeCredentialPrefixes();

    // After a load: records that hang below nothing reachable, or name a missing group or region, are
    // attached to the default group, the default region or the e-map root (logged); a channel whose device
    // is missing is left out (logged). True when something was left out.
    bool RepairTree();

    void V_1_13_0(ozl::pugi::xml_node root);
    std::string DecodeOldPassword(const char* pszText);
    std::string Base64Decode(const char* pszText);
    std::string Base64Encode(const char* pszText);

    bool saveXMLFile(const std::function<void(orgxml::XmlStream&)>& fnWrite, const char* pszPath);
    bool SafeBackupFile(const char* pszPath);
    bool FileExists(const char* pszPath);
    bool loadXMLFile(const char* pszPath);
    // Writes a file through fnWrite into the running save's commits, or alone through AtomicFile: 0 / -1.
    int WriteDocument(const std::string& strPath, const std::function<void(orgxml::XmlStream&)>& fnWrite);
    int WriteBytes(const std::string& strPath, const std::shared_ptr<const std::string>& pBytes);
    // The index and the five per-kind files into the running commits.
    int SaveFileSet(const std::string& strPath);
    // Moves other's records and counters into this store (other is left with this store's old ones).
    void SwapTree(OrganizationManager& other);
    void MarkDamagedIfPresent(const std::string& strIndexPath);

    // The label word followed by the owner text, for user names and for passwords.
    std::string UsernamePrefix() const;
    std::string PasswordPrefix() const;
    void MakeCredentialKey(const std::string& strPrefix, int64_t id, unsigned char* pKey);
    std::string EncryptCredential(const std::string& strPrefix, int64_t id, const std::string& strClear);
    // *pbOk (when given): false when the stored text could not be decrypted (an empty one can).
    std::string DecryptCredential(const std::string& strPrefix, int64_t id, const std::string& strStored,
                                  bool* pbOk = nullptr);
    // Each credential has a key of its own: one cipher, its key changed per value, serves a whole device
    // file; it goes when the file is read or written.
    std::unique_ptr<KelvoSecurity::AesCipher> m_pCipher;
    KelvoSecurity::AesCipher& CredentialCipher(const unsigned char* pKey);
    // No credential key stays in memory after a device file.
    void DropCredentialCipher();
    // Reads one protected attribute of a device; a text that cannot be decrypted is logged and kept.
    std::string ReadCredential(int64_t id, const char* pszWhat, const std::string& strPrefix,
                               const char* pszStored, bool bUser);

    IKelvoLogic* m_pDeviceManager;
    std::string m_strOwner;
    std::unique_ptr<ozl::DMutex> m_pMutex;
    int64_t m_i64GroupIdCount = 1;
    std::map<int64_t, GroupNode> m_mapGroupNode;
    int64_t m_i64RegionIdCount = 1;
    std::map<int64_t, RegionRecord> m_mapRegionNode;
    int64_t m_i64DeviceIdCount = 0;
    std::map<int64_t, DeviceRecord> m_mapDeviceNode;
    int64_t m_i64ChannelIdCount = 0;
    ChannelTable m_channelTable;
    int64_t m_i64EmapIdCount = 0;
    std::map<int64_t, EmapNode> m_mapEmapNode;

    // Credential prefixes for the device file being read or written.
    std::string m_strUserPrefix;
    std::string m_strPasswordPrefix;
    // While a device or channel file is read, its links to groups, devices and regions gather here.
    LinkBatch* m_pGroupDeviceLinks = nullptr;
    LinkBatch* m_pDeviceChannelLinks = nullptr;
    LinkBatch* m_pRegionChannelLinks = nullptr;
    // Set while a file is read in pieces: its records' log lines wait here until the pieces are known to
    // be the file (the whole file read again logs its own).
    std::vector<ozl::DLogLine>* m_pHeldLines = nullptr;
    // Stored texts of credentials that could not be decrypted, by device id: written back unchanged by
    // every save until the value is set again (the clear value in memory is then empty).
    struct KeptCredential {
        bool bUser = false;
        std::string strUser;
        bool bPassword = false;
        std::string strPassword;
    };
    std::map<int64_t, KeptCredential> m_mapKeptCredentials;
    // The stored texts last read or written for each device's clear values, under the prefixes below: a
    // save encrypts only the values that changed (an unchanged value keeps the text already on disk).
    struct StoredCredential {
        std::string strUser, strStoredUser, strPassword, strStoredPassword;
    };
    std::map<int64_t, StoredCredential> m_mapStoredCredentials;
    std::string m_strStoredUserPrefix;
    std::string m_strStoredPasswordPrefix;
    // The stored text of a clear value for the device file being written, reused when unchanged.
    const std::string& StoredText(StoredCredential& stored, int64_t id, const std::string& strClear,
                                  bool bUser);
    // One device's element; pStored is only read for a value pKept does not hold.
    void WriteDeviceElement(orgxml::XmlStream& out, const DeviceNode& node, const KeptCredential* pKept,
                            StoredCredential* pStored);
    // Whether the load running has read the file's record of the default group (region) already.
    bool m_bDefaultGroupRead = false;
    bool m_bDefaultRegionRead = false;
    // Whether the load running read every channel there is from its file and linked each to its device and
    // region: then no channel needs repair.
    bool m_bChannelsLinked = false;
    // The commit of the save that is running (under the mutex), and of its mirror folder when it has one;
    // null outside a save. Each with its folder (as a path prefix) and the files it took so far.
    struct RunningCommit {
        FileSetCommit* pCommit = nullptr;
        std::string strPrefix;
        std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> vecFiles;
    };
    RunningCommit m_stCommit;
    RunningCommit m_stMirror;
    // Puts a file's new bytes into a running commit, unless the file on disk is still the one this store
    // last put there with the same bytes: 0, or -1 when it could not be opened.
    int WriteInto(RunningCommit& running, const std::string& strName,
                  const std::shared_ptr<const std::string>& pBytes);
    // Commits a running commit (nothing to do when it took no file) and remembers what it put in place.
    int FinishCommit(RunningCommit& running);
    // The files this store's saves last put in place, by path: their text (also the size the next text
    // starts with) and their stamp as the commit that ended with them gave it back.
    struct WrittenFile {
        std::shared_ptr<const std::string> pBytes;
        FileStamp stamp;
        bool bStamped = false;
    };
    std::map<std::string, WrittenFile> m_mapWritten;
    // Counts the changes of the channel records and their counter (every operation that may change them
    // counts one); the channel file's text made at a count is reused while the count stays.
    uint64_t m_u64ChannelEdits = 0;
    uint64_t m_u64ChannelTextEdits = 0;
    std::shared_ptr<const std::string> m_pChannelText;
    // Makes a folder a save writes into ready: made when missing, damaged files kept, a cut commit finished.
    int PrepareFolder(const std::string& strFolder, const std::string& strIndexPath);
    // The folder whose organisation files a load found but could not read (absolute); empty when none.
    std::string m_strDamagedFolder;
};

}  // namespace KelvoLogic
