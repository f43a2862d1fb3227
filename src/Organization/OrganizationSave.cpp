// The writing half of OrganizationManager's saves: each per-kind file's text made straight from the records,
// and the bytes put into the running commits (or alone in place). The saves themselves are in
// OrganizationManager.cpp.
#include <memory>

#include "AtomicFile.h"
#include "FileSetCommit.h"
#include "OrganizationManager.h"
#include "OrganizationXml.h"

namespace KelvoLogic {

using namespace orgxml;

int OrganizationManager::WriteInto(RunningCommit& running, const std::string& strName,
                                   const std::shared_ptr<const std::string>& pBytes) {
    const std::string strPath = running.strPrefix + strName;
    bool bTaken = false;
    for (const auto& file : running.vecFiles) bTaken |= file.first == strPath;
    // A file whose bytes did not change is left as it is when it is still the one this store's last commit
    // put there; the commit looks at it with the folder's lock held, the lock it keeps until the set is in
    // place, so another writer's file is never taken for it.
    auto it = m_mapWritten.find(strPath);
    if (!bTaken && it != m_mapWritten.end() && it->second.bStamped &&
        (it->second.pBytes == pBytes || *it->second.pBytes == *pBytes) &&
        running.pCommit->Keep(strName, it->second.stamp)) {
        running.vecFiles.emplace_back(strPath, pBytes);
        return 0;
    }
    AtomicFile* pFile = running.pCommit->Open(strName);
    if (pFile == nullptr || pFile->Write(pBytes->data(), pBytes->size()) != 0) return -1;
    running.vecFiles.emplace_back(strPath, pBytes);
    return 0;
}

int OrganizationManager::FinishCommit(RunningCommit& running) {
    if (running.vecFiles.empty()) return 0;
    // Until the commit has ended, what is on disk under these names is not known.
    for (const auto& file : running.vecFiles) m_mapWritten.erase(file.first);
    std::map<std::string, FileStamp> mapStamps;
    if (running.pCommit->Commit(&mapStamps) != 0) return -1;
    for (const auto& file : running.vecFiles) {
        WrittenFile& written = m_mapWritten[file.first];
        written.pBytes = file.second;
        auto itStamp = mapStamps.find(file.first.substr(running.strPrefix.size()));
        written.bStamped = itStamp != mapStamps.end();
        if (written.bStamped) written.stamp = itStamp->second;
    }
    return 0;
}

// The per-kind files go into the save's commit with the index: a failure anywhere leaves all six as
// they were.
template <class Node>
int OrganizationManager::SaveNestedFile(const std::string& strPath) {
    using K = NestedKind<Node>;
    return WriteDocument(strPath, [this](XmlStream& out) {
        OpenKindRoot(out, kKinds[K::kKind].pszRoot, kKindVersion, this->*KindOf(K::kKind).pIdCount);
        WriteNested(this->*K::pMap, out, ROOT_NODE_ID, K::pChildren,
                    [](XmlStream& xml, const Node& node) { K::Fill(xml, node); });
    });
}

template int OrganizationManager::SaveNestedFile<GroupNode>(const std::string& strPath);
template int OrganizationManager::SaveNestedFile<RegionNode>(const std::string& strPath);
template int OrganizationManager::SaveNestedFile<EmapNode>(const std::string& strPath);

int OrganizationManager::SaveDeviceFile(const std::string& strPath) {
    TakeCredentialPrefixes();
    const int iRet = WriteDocument(strPath, [this](XmlStream& out) {
        OpenKindRoot(out, "OrganizationDevice", kDeviceVersion, m_i64DeviceIdCount);
        // The credential maps are keyed by device id as the device map is: a walk along each finds a
        // device's entries without a search.
        auto itKept = m_mapKeptCredentials.begin();
        auto itStored = m_mapStoredCredentials.begin();
        for (const auto& entry : m_mapDeviceNode) {
            const int64_t id = entry.first;
            while (itKept != m_mapKeptCredentials.end() && itKept->first < id) ++itKept;
            const KeptCredential* pKept =
                itKept != m_mapKeptCredentials.end() && itKept->first == id ? &itKept->second : nullptr;
            while (itStored != m_mapStoredCredentials.end() && itStored->first < id) ++itStored;
            StoredCredential* pStored = nullptr;
            if (pKept == nullptr || !pKept->bUser || !pKept->bPassword) {
                if (itStored == m_mapStoredCredentials.end() || itStored->first != id)
                    itStored = m_mapStoredCredentials.emplace_hint(itStored, id, StoredCredential());
                pStored = &itStored->second;
            }
            WriteDeviceElement(out, entry.second, pKept, pStored);
        }
    });
    DropCredentialCipher();
    return iRet;
}

// The channel file, the largest by far, is made again only after its records changed.
int OrganizationManager::SaveChannelFile(const std::string& strPath) {
    if (!m_pChannelText || m_u64ChannelTextEdits != m_u64ChannelEdits) {
        XmlStream out;
        // A channel line takes about a hundred bytes: the text is not copied as it grows.
        out.Reserve(m_pChannelText ? m_pChannelText->size() + 4096 : m_channelTable.size() * 128 + 4096);
        OpenKindRoot(out, "OrganizationChannel", kKindVersion, m_i64ChannelIdCount);
        for (const auto& entry : m_channelTable) WriteChannelElement(out, entry.second);
        m_pChannelText = std::make_shared<const std::string>(out.Finish());
        m_u64ChannelTextEdits = m_u64ChannelEdits;
    }
    return WriteBytes(strPath, m_pChannelText);
}

void OrganizationManager::WriteDeviceElement(XmlStream& out, const DeviceNode& node,
                                             const KeptCredential* pKept, StoredCredential* pStored) {
    out.Open("Device");
    out.Attr("idUnique", static_cast<long long>(node.idUnique));
    out.Attr("idGroup", static_cast<long long>(node.idGroup));
    out.Attr("name", node.name);
    out.Attr("domain", node.domain);
    out.Attr("port", static_cast<long long>(node.port));
    out.Attr("username", pKept != nullptr && pKept->bUser
                             ? pKept->strUser
                             : StoredText(*pStored, node.idUnique, node.username, true));
    out.Attr("password", pKept != nullptr && pKept->bPassword
                             ? pKept->strPassword
                             : StoredText(*pStored, node.idUnique, node.password, false));
    out.Attr("protocol", static_cast<long long>(node.protocol));
    out.Attr("connect", static_cast<long long>(node.connect));
    out.Attr("iP2PWay", static_cast<long long>(node.iP2PWay));
    out.Close();
}

const std::string& OrganizationManager::StoredText(StoredCredential& stored, int64_t id,
                                                   const std::string& strClear, bool bUser) {
    std::string& strKnownClear = bUser ? stored.strUser : stored.strPassword;
    std::string& strKnownStored = bUser ? stored.strStoredUser : stored.strStoredPassword;
    if (strKnownStored.empty() || strKnownClear != strClear) {
        strKnownStored = EncryptCredential(bUser ? m_strUserPrefix : m_strPasswordPrefix, id, strClear);
        strKnownClear = strClear;
    }
    return strKnownStored;
}

void OrganizationManager::WriteChannelElement(XmlStream& out, const ChannelNode& node) {
    out.Open("Channel");
    out.Attr("idUnique", static_cast<long long>(node.idUnique));
    out.Attr("idDevice", static_cast<long long>(node.idDevice));
    out.Attr("idRegion", static_cast<long long>(node.idRegion));
    out.Attr("name", node.name);
    out.Attr("no", static_cast<long long>(node.no));
    out.Attr("type", static_cast<long long>(node.type));
    out.Close();
}

int OrganizationManager::WriteDocument(const std::string& strPath,
                                       const std::function<void(XmlStream&)>& fnWrite) {
    XmlStream out;
    // Room for the file as large as it was last time, so that a large file is not copied as it grows.
    auto itLast = m_mapWritten.find(m_stCommit.strPrefix + strPath.substr(strPath.find_last_of('/') + 1));
    if (itLast != m_mapWritten.end()) out.Reserve(itLast->second.pBytes->size() + 4096);
    fnWrite(out);
    return WriteBytes(strPath, std::make_shared<const std::string>(out.Finish()));
}

int OrganizationManager::WriteBytes(const std::string& strPath,
                                    const std::shared_ptr<const std::string>& pBytes) {
    if (m_stCommit.pCommit == nullptr)
        return AtomicFile::Replace(strPath, pBytes->data(), pBytes->size(), true);
    size_t uSlash = strPath.find_last_of('/');
    const std::string strName = uSlash == std::string::npos ? strPath : strPath.substr(uSlash + 1);
    if (WriteInto(m_stCommit, strName, pBytes) != 0) return -1;
    if (m_stMirror.pCommit != nullptr && WriteInto(m_stMirror, strName, pBytes) != 0) return -1;
    return 0;
}

}  // namespace KelvoLogic
