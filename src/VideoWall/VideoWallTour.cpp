/*
 * Keeps named window schemes and scheme tours by device and layout, moves them between memory, an
 * XML file and a decoder, and steps one tour at a time on a timer. Sealed passwords from a file
 * stay sealed until FindLocked hands out their scheme, and SaveXml writes the kept text back,
 * sealing only passwords that have none. The shared state is guarded by m_pMutex; helpers ending
 * in Locked expect it held. Decoder calls run on copies with the mutex released. A tour step does
 * not load a scheme itself but posts an event naming it to the video wall module.
 */
#include "VideoWallTour.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "InternalEvents.h"
#include "KelvoEventCodes.h"
#include "KelvoLogicImpl.h"
#include "KelvoLogicMsg.h"
#include "VideoWall.h"
#include "VideoWallSdk.h"
#include "VideoWallXml.h"
#include "ozl/DBase64.h"
#include "ozl/DPrintLog.h"
#include "security/KelvoSecurity.h"
#include "tarsdk/ITARSDKEntity.h"

namespace KelvoLogic {

namespace {

using namespace VideoWallXml;

// Marks a password protected under this installation's key. It is no Base64 character, so no value of
// the older files, which hold the password's plain Base64, can carry it.
constexpr char kSealMarker[] = "kv1:";
// sizeof counts the terminating zero of the literal, hence the minus one: 5 bytes, 4 characters to
// compare and to skip.
constexpr size_t kSealMarkerLen = sizeof kSealMarker - 1;

// strncmp stops at the end of the shorter text, so a stored text of fewer than four characters is
// simply not sealed and nothing past its end is read.
bool IsSealed(const char* pszStored) { return std::strncmp(pszStored, kSealMarker, kSealMarkerLen) == 0; }

// A password of an older file: the plain Base64 of its bytes, taken by the decoded length (the bytes may
// hold a zero).
std::string DecodePlain(const std::string& strStored) {
    if (strStored.empty()) return {};
    // Four Base64 characters give at most three bytes, and the spare 4 cover a length that is no
    // multiple of four: 10 characters give room for 10 / 4 * 3 + 4 = 10 bytes.
    std::vector<unsigned char> buffer(strStored.size() / 4 * 3 + 4);
    int iLen = ozl::DBase64::Decode(strStored.c_str(), strStored.size(), buffer.data(), buffer.size());
    // A decode result of zero or less gives an empty password, so a text that does not decode
    // reads the same as no password.
    std::string strClear(reinterpret_cast<const char*>(buffer.data()),
                         iLen > 0 ? static_cast<size_t>(iLen) : 0);
    std::fill(buffer.begin(), buffer.end(), 0);
    return strClear;
}

}  // namespace

using Tarsdk::SdkScene;
using Tarsdk::SdkWindow;
using VideoWallSdk::FromSdk;
using VideoWallSdk::ToSdk;
using VideoWallSdk::WindowPlaceFromSdk;

// Creates no timer and reads no key: Init makes the timer, and KeyLocked reads the key file when a
// password first needs it. With a null owner there is no bus, and tour steps then advance without
// posting anything.
VideoWallTour::VideoWallTour(KelvoLogicImpl* pOwner)
    : m_pOwner(pOwner),
      m_pBus(pOwner != nullptr ? pOwner->GetBus() : nullptr),
      m_pTvWall(nullptr),
      m_pVideoWall(nullptr),
      m_pMutex(new ozl::DMutex),
      m_uTimerID(0),
      m_pState(new TourState),
      m_strKeyPath(SchemeKeyFile::DefaultPath()),
      m_bHaveKey(false),
      m_aKey{} {}

VideoWallTour::~VideoWallTour() {
    // The timer goes first, because its ticks use the state and the mutex that are deleted below.
    if (m_uTimerID != 0) m_timerMgr.DestroyTimer(m_uTimerID);
    std::fill(std::begin(m_aKey), std::end(m_aKey), 0);
    delete m_pState;
    m_pState = nullptr;
    delete m_pMutex;
    m_pMutex = nullptr;
}

// May be called again: the two pointers are replaced and an existing timer is kept. The timer is
// only created here; EnableSchemeTour starts it. Neither pointer is deleted by this class, so both
// objects must outlive their use here.
int VideoWallTour::Init(Tarsdk::TvWallSubModule* pTvWall, VideoWall* pVideoWall) {
    ozl::DMutexGuard guard(m_pMutex);
    m_pTvWall = pTvWall;
    m_pVideoWall = pVideoWall;
    if (m_uTimerID == 0) m_uTimerID = m_timerMgr.CreateTimer(this);
    return 0;
}

int VideoWallTour::UnInit() {
    ozl::DMutexGuard guard(m_pMutex);
    if (m_uTimerID != 0) m_timerMgr.DestroyTimer(m_uTimerID);
    // With the id at 0 OnTimer drops a tick that was already waiting for the mutex, and
    // EnableSchemeTour refuses to start until Init has made a new timer. The schemes and tours
    // stay in memory.
    m_uTimerID = 0;
    m_pState->bEnable = false;
    return 0;
}

// The order matters: pending passwords are opened while the old key is still there, then the key
// and its cipher are dropped, and last the seals made under the old key are forgotten.
void VideoWallTour::SetKeyPath(const std::string& strPath) {
    ozl::DMutexGuard guard(m_pMutex);
    // What was loaded under the old key is opened under it, and what opened is sealed again under the new
    // one at the next save.
    for (auto& device : m_mapSchemes) {
        for (auto& layout : device.second) {
            for (StoredScheme& stored : layout.second) OpenPendingLocked(stored);
        }
    }
    m_strKeyPath = strPath;
    // The new path is not read here. The next KeyLocked call does it, so a path that cannot be
    // read shows only when a password is sealed or opened.
    m_bHaveKey = false;
    std::fill(std::begin(m_aKey), std::end(m_aKey), 0);
    m_pCipher.reset();
    for (auto& device : m_mapSchemes) {
        for (auto& layout : device.second) {
            for (StoredScheme& stored : layout.second) {
                for (SealedPassword& sealed : stored.vecSealed) {
                    // Resetting the entry sets its length to 0, which SealNewLocked takes as a
                    // password still to be sealed. A text that did not open keeps its entry and is
                    // written back unchanged, since its clear password is not known.
                    if (sealed.bOpened) sealed = SealedPassword();
                }
            }
        }
    }
}

// ---- The scheme file ----

bool VideoWallTour::KeyLocked(bool bCreate) {
    // Only success is remembered: after a failed read each further call tries the file again.
    if (m_bHaveKey) return true;
    // Only sealing may create the key file. Opening must not, because a fresh key could not open a
    // text sealed under another one.
    int iResult = bCreate ? SchemeKeyFile::ReadOrCreate(m_strKeyPath, m_aKey)
                          : SchemeKeyFile::Read(m_strKeyPath, m_aKey);
    m_bHaveKey = iResult == 0;
    // Built together with m_bHaveKey, so the callers below can use the cipher without a null test
    // once KeyLocked has returned true.
    if (m_bHaveKey) m_pCipher.reset(new KelvoSecurity::AesCipher(m_aKey));
    return m_bHaveKey;
}

// Turns a clear password into the text for the file. On false strStored is left as it was;
// SealNewLocked passes an empty string, so the window then simply has no sealed text.
bool VideoWallTour::ProtectLocked(const std::string& strPassword, std::string& strStored) {
    // An empty password is stored as an empty text and needs no key, so saving schemes without
    // passwords never creates a key file.
    if (strPassword.empty()) {
        strStored.clear();
        return true;
    }
    if (!KeyLocked(true)) return false;
    std::string strSealed = m_pCipher->Encrypt(strPassword.data(), strPassword.size());
    if (strSealed.empty()) return false;
    strStored = kSealMarker + strSealed;
    return true;
}

// Without the marker the text counts as one of an older file and the result is true, even when it
// decodes to nothing. False is possible only for a sealed text, when there is no key or it does
// not decrypt, and strPassword is then left unchanged.
bool VideoWallTour::UnprotectLocked(const char* pszStored, size_t uLength, std::string& strPassword) {
    if (!IsSealed(pszStored)) {
        strPassword = DecodePlain(std::string(pszStored, uLength));
        return true;
    }
    if (!KeyLocked(false)) return false;
    const char* pszSealed = pszStored + kSealMarkerLen;
    const size_t uSealedLen = uLength - kSealMarkerLen;
    // The clear text is always shorter than its seal; a short one is opened on the stack.
    unsigned char aShort[256];
    // A sealed length of 100 leaves the vector empty and uses the 256 bytes on the stack; a length
    // of 300 allocates 300 bytes.
    std::vector<unsigned char> vecLong(uSealedLen > sizeof aShort ? uSealedLen : 0);
    unsigned char* pClear = vecLong.empty() ? aShort : vecLong.data();
    // Passed in as the room available and read back as the length of the clear text.
    size_t uClearLen = vecLong.empty() ? sizeof aShort : vecLong.size();
    bool bOpened = m_pCipher->Decrypt(pszSealed, uSealedLen, pClear, &uClearLen) == 0;
    if (bOpened) {
        // Assigned by length and not as a C string, so a password holding a zero byte comes back
        // whole.
        strPassword.assign(reinterpret_cast<const char*>(pClear), uClearLen);
        // Through a volatile pointer, so that the clearing of a buffer about to go is kept; a failed open
        // writes nothing here.
        volatile unsigned char* pWipe = pClear;
        for (size_t i = 0; i < uClearLen; ++i) pWipe[i] = 0;
    }
    return bOpened;
}

// Attributes are asked for in the order SaveXml writes them, which makes each look-up one comparison.
void VideoWallTour::StoredScheme::Keep(SealedPassword& sealed, const char* pszText, size_t uLength) {
    // All texts of a scheme share one string and are found by offset, because a pointer would go
    // stale when the string grows. A first text of 60 characters lies at 0 with its zero at 60,
    // and the next starts at 61. The zero lets a text be used as a C string.
    sealed.uOffset = static_cast<uint32_t>(strSealed.size());
    sealed.uLength = static_cast<uint32_t>(uLength);
    strSealed.append(pszText, uLength);
    strSealed.push_back('\0');
}

// Gives each window that has a password a sealed text, and returns false if one could not be
// protected. The first pass counts the windows and finds out whether a text must be added; the
// second seals and, if so, lays out a new block. vecSealed runs parallel to the windows, counted
// through all scenes.
bool VideoWallTour::SealNewLocked(StoredScheme& stored) {
    size_t uWindows = 0;
    bool bNew = false;
    for (const SchemeScene& scene : stored.scheme.scenes) {
        for (const SchemeWindow& window : scene.windows) {
            // vecSealed can be shorter than the window list: a scheme fresh from SaveScheme has no
            // entries yet.
            const bool bSealed =
                uWindows < stored.vecSealed.size() && stored.vecSealed[uWindows].uLength != 0;
            bNew = bNew || (!bSealed && !window.source.address.password.empty());
            ++uWindows;
        }
    }
    // Added entries have length 0, which marks them as without a text.
    stored.vecSealed.resize(uWindows);
    // Sealed once and kept, so that the next save writes the same text. A window without a text gets one;
    // the block is made again only when a text is added, so it never holds texts no window has.
    bool bProtected = true;
    std::string strBlock;
    size_t uWindow = 0;
    for (const SchemeScene& scene : stored.scheme.scenes) {
        for (const SchemeWindow& window : scene.windows) {
            SealedPassword& sealed = stored.vecSealed[uWindow++];
            if (sealed.uLength != 0) {
                if (!bNew) continue;
                // The old offset is needed to find the text in the old block, so it is saved
                // before being overwritten. Say A (length 60) lies at 0, C (60) at 61, and a new B
                // of 80 comes between: A stays at 0, B goes to 61 and C moves to 61 + 81 = 142.
                const uint32_t uOffset = sealed.uOffset;
                sealed.uOffset = static_cast<uint32_t>(strBlock.size());
                strBlock.append(stored.strSealed, uOffset, sealed.uLength + 1);
                continue;
            }
            std::string strText;
            // After a failure the length stays 0, so the next save tries this window again; the
            // loop still goes on with the others.
            if (!ProtectLocked(window.source.address.password, strText)) bProtected = false;
            // The clear password is in memory, which is what bOpened records: it allows SetKeyPath
            // to drop this seal and have the password sealed again under another key.
            sealed.bOpened = true;
            if (strText.empty()) continue;
            sealed.uOffset = static_cast<uint32_t>(strBlock.size());
            sealed.uLength = static_cast<uint32_t>(strText.size());
            strBlock.append(strText.c_str(), strText.size() + 1);
        }
    }
    // Swapped only when something was added. Otherwise the second pass copied nothing, and
    // swapping in the empty block would lose every kept text.
    if (bNew) stored.strSealed.swap(strBlock);
    return bProtected;
}

// Adds the scheme at the end of its layout's list without looking for an equal name; FindLocked
// later returns the first one that matches.
void VideoWallTour::ReadSchemeLocked(const pugi::xml_node& xmlScheme) {
    AttributeCursor schemeAttributes(xmlScheme);
    const int64_t idDevice = schemeAttributes.Int64("idDevice");
    const int32_t idLayout = schemeAttributes.Int("idLayout");
    StoredScheme& stored = m_mapSchemes[idDevice][idLayout].emplace_back();
    WallScheme& scheme = stored.scheme;
    scheme.name = schemeAttributes.Text("name");
    // The elements are walked once, each scene's followed by its windows, so that every vector is made
    // to size.
    std::vector<pugi::xml_node>& nodes = m_vecNodes;
    std::vector<size_t>& counts = m_vecCounts;  // the windows of each scene
    nodes.clear();
    counts.clear();
    for (pugi::xml_node xmlScene = xmlScheme.first_child(); xmlScene; xmlScene = xmlScene.next_sibling()) {
        if (xmlScene.type() != pugi::node_element) continue;
        nodes.push_back(xmlScene);
        // Taken after the scene itself was added, so the count below covers its windows only.
        const size_t uFirst = nodes.size();
        for (pugi::xml_node xmlWindow = xmlScene.first_child(); xmlWindow;
             xmlWindow = xmlWindow.next_sibling()) {
            if (xmlWindow.type() == pugi::node_element) nodes.push_back(xmlWindow);
        }
        counts.push_back(nodes.size() - uFirst);
    }
    // nodes holds scenes and windows together. Two scenes with 2 and 1 windows give five nodes and
    // counts of 2 and 1, so 5 - 2 = 3 windows.
    const size_t uWindows = nodes.size() - counts.size();
    scheme.scenes.reserve(counts.size());
    stored.vecSealed.reserve(uWindows);
    size_t uNode = 0;
    for (const size_t uCount : counts) {
        // uNode stands on a scene here, because the window loop below stops exactly at the node
        // after the scene's last window.
        const pugi::xml_node xmlScene = nodes[uNode++];
        SchemeScene& scene = scheme.scenes.emplace_back();
        scene.idComposite = AttributeCursor(xmlScene).Text("idComposite");
        scene.windows.reserve(uCount);
        for (size_t uEnd = uNode + uCount; uNode < uEnd; ++uNode) {
            const pugi::xml_node xmlWindow = nodes[uNode];
            SchemeWindow& window = scene.windows.emplace_back();
            // Made for every window, with or without a source, because OpenPendingLocked and
            // SaveXml match entries to windows by counting alone.
            SealedPassword& sealed = stored.vecSealed.emplace_back();
            AttributeCursor windowAttributes(xmlWindow);
            window.idWindow = windowAttributes.Int("idWindow");
            window.zOrder = windowAttributes.Int("zOrder");
            window.left = windowAttributes.Int("left");
            window.top = windowAttributes.Int("top");
            window.right = windowAttributes.Int("right");
            window.bottom = windowAttributes.Int("bottom");
            // A null node is of type node_null, and its attributes read as missing.
            pugi::xml_node xmlSource = xmlWindow.first_child();
            for (pugi::xml_node_type eType = xmlSource.type();
                 eType != pugi::node_element && eType != pugi::node_null; eType = xmlSource.type()) {
                xmlSource = xmlSource.next_sibling();
            }
            AttributeCursor sourceAttributes(xmlSource);
            // A source that is missing or not enabled leaves the window's source at its defaults;
            // an address stored with a disabled one is not taken over.
            if (sourceAttributes.Bool("enable")) {
                WindowSource& source = window.source;
                source.enable = true;
                source.address.domain = sourceAttributes.Text("domain");
                source.address.port = sourceAttributes.Int("port");
                source.address.username = sourceAttributes.Text("username");
                const char* pszStored = sourceAttributes.Text("password");
                const size_t uStoredLen = std::strlen(pszStored);
                if (!IsSealed(pszStored)) {
                    // A text of an older file is decoded right away. Its entry keeps length 0, so
                    // the next save seals the password and the plain form is gone from the file.
                    UnprotectLocked(pszStored, uStoredLen, source.address.password);
                } else {
                    // Opened at first use, under the key read now; without one it never opens. The block
                    // takes room for the scheme's other windows at the first text.
                    if (stored.strSealed.empty()) stored.strSealed.reserve(uWindows * (uStoredLen + 1));
                    stored.Keep(sealed, pszStored, uStoredLen);
                    const bool bKey = KeyLocked(false);
                    // Without a key the text is kept but not marked pending: the password stays
                    // empty in memory, and SaveXml writes the sealed text back as it was read.
                    sealed.bPending = bKey;
                    // The scheme's flag is set if at least one window is pending, so
                    // OpenPendingLocked can skip a scheme with nothing to open.
                    stored.bPending = stored.bPending || bKey;
                }
                source.no = sourceAttributes.Int("no");
                source.stream = sourceAttributes.Int("stream");
            }
        }
    }
}

void VideoWallTour::ReadTourLocked(const pugi::xml_node& xmlTour) {
    AttributeCursor tourAttributes(xmlTour);
    const int64_t idDevice = tourAttributes.Int64("idDevice");
    const int32_t idLayout = tourAttributes.Int("idLayout");
    // Built apart and moved into place at the end, so a second tour for the same device and layout
    // replaces the first instead of adding to it.
    SchemeTour tour;
    tour.interval = tourAttributes.Int("interval");
    for (pugi::xml_node xmlName : xmlTour.children()) {
        // Each child element counts as one name, whatever the element is called. The names are not
        // checked against the stored schemes, and their order is the order of the tour.
        if (xmlName.type() == pugi::node_element) tour.schemes.push_back(Text(xmlName, "name"));
    }
    m_mapTours[idDevice][idLayout] = std::move(tour);
}

// Replaces everything in memory. The tables are emptied before the file is read, so when Load does
// not succeed there are no schemes or tours afterwards.
int VideoWallTour::LoadXml(const char* pszPath) {
    // Declared before the guard: the old schemes and the document are taken apart after its release.
    std::map<int64_t, std::map<int32_t, SchemeList>> mapOldSchemes;
    std::map<int64_t, std::map<int32_t, SchemeTour>> mapOldTours;
    pugi::xml_document doc;
    ozl::DMutexGuard guard(m_pMutex);
    mapOldSchemes.swap(m_mapSchemes);
    mapOldTours.swap(m_mapTours);
    const LoadedFile file = Load(pszPath, doc, m_foreign);
    // The lines are passed as an argument of "%s", so a percent sign in a path or message is not
    // taken as a format.
    for (const auto& line : file.vecLog) OZL_LOG(line.first, "%s", line.second.c_str());
    // Only a positive result has a root to read. Zero ends here too, and the caller gets the same
    // 0 as after a full read.
    if (file.iResult <= 0) return file.iResult;
    const pugi::xml_node root = file.root;
    for (pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        if (std::strcmp(child.name(), "Scheme") == 0) {
            ReadSchemeLocked(child);
        } else if (std::strcmp(child.name(), "Tour") == 0) {
            ReadTourLocked(child);
        }
    }
    return 0;
}

int VideoWallTour::SaveXml(const char* pszPath) {
    ozl::DMutexGuard guard(m_pMutex);
    // The texts are checked first, so a save refused for them never reaches KeepBeforeSave; both
    // checks come before any document is built.
    if (!StorableLocked() || m_foreign.KeepBeforeSave(pszPath) != 0) {
        OZL_LOG(6, "save_file %s failed.", pszPath != nullptr ? pszPath : "");
        return -1;
    }
    pugi::xml_document doc;
    pugi::xml_node root = NewDocument(doc);
    bool bProtected = true;
    for (auto& device : m_mapSchemes) {
        for (auto& layout : device.second) {
            for (StoredScheme& stored : layout.second) {
                pugi::xml_node xmlScheme = root.append_child("Scheme");
                SetInt64(xmlScheme, "idDevice", device.first);
                SetInt(xmlScheme, "idLayout", layout.first);
                SetText(xmlScheme, "name", stored.scheme.name);
                // Has to run before the windows are written: it brings vecSealed to the window
                // count and may move the texts that Text finds by offset. After a failure the
                // document is still built, but the test at the end keeps it from being saved.
                if (!SealNewLocked(stored)) bProtected = false;
                // Counts through all scenes of the scheme and is not reset for each one, as
                // vecSealed is a single flat list.
                size_t uWindow = 0;
                for (size_t i = 0; i < stored.scheme.scenes.size(); ++i) {
                    const SchemeScene& scene = stored.scheme.scenes[i];
                    pugi::xml_node xmlScene = xmlScheme.append_child("Scene");
                    SetText(xmlScene, "idComposite", scene.idComposite);
                    for (size_t j = 0; j < scene.windows.size(); ++j) {
                        const SchemeWindow& window = scene.windows[j];
                        pugi::xml_node xmlWindow = xmlScene.append_child("Window");
                        SetInt(xmlWindow, "idWindow", window.idWindow);
                        SetInt(xmlWindow, "zOrder", window.zOrder);
                        SetInt(xmlWindow, "left", window.left);
                        SetInt(xmlWindow, "top", window.top);
                        SetInt(xmlWindow, "right", window.right);
                        SetInt(xmlWindow, "bottom", window.bottom);
                        const WindowSource& source = window.source;
                        pugi::xml_node xmlSource = xmlWindow.append_child("Source");
                        SetBool(xmlSource, "enable", source.enable);
                        SetText(xmlSource, "domain", source.address.domain);
                        SetInt(xmlSource, "port", source.address.port);
                        SetText(xmlSource, "username", source.address.username);
                        const SealedPassword& sealed = stored.vecSealed[uWindow++];
                        // Writes the sealed text and never the clear password. One still pending
                        // goes back exactly as it was loaded, so saving does not need to open it.
                        xmlSource.append_attribute("password").set_value(stored.Text(sealed));
                        SetInt(xmlSource, "no", source.no);
                        SetInt(xmlSource, "stream", source.stream);
                    }
                }
            }
        }
    }
    for (const auto& device : m_mapTours) {
        for (const auto& layout : device.second) {
            pugi::xml_node xmlTour = root.append_child("Tour");
            SetInt64(xmlTour, "idDevice", device.first);
            SetInt(xmlTour, "idLayout", layout.first);
            SetInt(xmlTour, "interval", layout.second.interval);
            for (const std::string& strName : layout.second.schemes) {
                // These elements share their name with the stored schemes but lie one level
                // deeper. LoadXml looks only at the root's children and so does not mix them up.
                pugi::xml_node xmlName = xmlTour.append_child("Scheme");
                SetText(xmlName, "name", strName);
            }
        }
    }
    // A password that cannot be protected is never written in the clear: the old file stays.
    if (!bProtected || Save(doc, pszPath, true) != 0) {
        OZL_LOG(6, "save_file %s failed.", pszPath != nullptr ? pszPath : "");
        return -1;
    }
    return 0;
}

// ---- Stored schemes and tours ----

bool VideoWallTour::StorableLocked() const {
    // One text that cannot be stored refuses the whole save, not just the scheme or tour that
    // holds it.
    for (const auto& device : m_mapSchemes) {
        for (const auto& layout : device.second) {
            for (const StoredScheme& stored : layout.second) {
                if (!IsStorable(stored.scheme)) return false;
            }
        }
    }
    for (const auto& device : m_mapTours) {
        for (const auto& layout : device.second) {
            if (!std::all_of(layout.second.schemes.begin(), layout.second.schemes.end(), Storable))
                return false;
        }
    }
    return true;
}

// Covers the texts that go into the file as they are. A NUL character, which the log messages name
// as the ground for refusal, has no place in XML.
bool VideoWallTour::IsStorable(const WallScheme& scheme) {
    bool bStorable = Storable(scheme.name);
    for (const SchemeScene& scene : scheme.scenes) {
        bStorable = bStorable && Storable(scene.idComposite);
        for (const SchemeWindow& window : scene.windows) {
            // The password is written protected, which keeps every byte.
            const SourceAddress& address = window.source.address;
            bStorable = bStorable && Storable(address.domain) && Storable(address.username);
        }
    }
    return bStorable;
}

// Returns the first scheme of that name with its pending passwords opened, or null for a null name
// or no match. The pointer leads into the stored list, so it is good only while the mutex is held
// and the list is not changed.
VideoWallTour::StoredScheme* VideoWallTour::FindLocked(int64_t idDevice, int32_t idLayout,
                                                       const char* pszName) {
    if (pszName == nullptr) return nullptr;
    auto itDevice = m_mapSchemes.find(idDevice);
    if (itDevice == m_mapSchemes.end()) return nullptr;
    auto itLayout = itDevice->second.find(idLayout);
    if (itLayout == itDevice->second.end()) return nullptr;
    for (StoredScheme& stored : itLayout->second) {
        if (stored.scheme.name != pszName) continue;
        OpenPendingLocked(stored);
        return &stored;
    }
    return nullptr;
}

void VideoWallTour::OpenPendingLocked(StoredScheme& stored) {
    if (!stored.bPending) return;
    // Cleared before the attempt, so each loaded text is tried once. One that fails keeps its seal
    // for the next save, and its password stays empty.
    stored.bPending = false;
    size_t uWindow = 0;
    for (SchemeScene& scene : stored.scheme.scenes) {
        for (SchemeWindow& window : scene.windows) {
            if (uWindow >= stored.vecSealed.size()) return;
            SealedPassword& sealed = stored.vecSealed[uWindow++];
            if (!sealed.bPending) continue;
            sealed.bPending = false;
            // True lets SetKeyPath replace this seal later; false makes it keep the text, the only
            // form of the password there is.
            sealed.bOpened =
                UnprotectLocked(stored.Text(sealed), sealed.uLength, window.source.address.password);
        }
    }
}

// Returns 0 for an unknown device as well. A tour already running goes on, as it works from its
// own copy of the names.
int VideoWallTour::RemoveDevice(int64_t idDevice) {
    ozl::DMutexGuard guard(m_pMutex);
    m_mapSchemes.erase(idDevice);
    m_mapTours.erase(idDevice);
    return 0;
}

int VideoWallTour::RemoveLayout(int64_t idDevice, int32_t idLayout) {
    ozl::DMutexGuard guard(m_pMutex);
    auto itDevice = m_mapSchemes.find(idDevice);
    if (itDevice == m_mapSchemes.end()) return -1;
    auto itLayout = itDevice->second.find(idLayout);
    if (itLayout == itDevice->second.end()) return -1;
    // Only the list is emptied; the layout's entry stays. GetSchemeNames then answers 0 with no
    // names instead of -1.
    itLayout->second.clear();
    auto itTours = m_mapTours.find(idDevice);
    if (itTours != m_mapTours.end()) itTours->second.erase(idLayout);
    return 0;
}

int VideoWallTour::GetSchemeNames(int64_t idDevice, int32_t idLayout, std::vector<std::string>& vecNames) {
    ozl::DMutexGuard guard(m_pMutex);
    auto itDevice = m_mapSchemes.find(idDevice);
    if (itDevice == m_mapSchemes.end()) return -1;
    auto itLayout = itDevice->second.find(idLayout);
    if (itLayout == itDevice->second.end()) return -1;
    // Names are added to what vecNames already holds; the caller passes an empty vector to get
    // just this layout's.
    for (const StoredScheme& stored : itLayout->second) vecNames.push_back(stored.scheme.name);
    return 0;
}

int VideoWallTour::FindScheme(int64_t idDevice, int32_t idLayout, const char* pszName, WallScheme& stScheme) {
    ozl::DMutexGuard guard(m_pMutex);
    StoredScheme* pStored = FindLocked(idDevice, idLayout, pszName);
    if (pStored == nullptr) return -1;
    // A full copy made under the lock, with the passwords in the clear, since FindLocked has
    // opened them.
    stScheme = pStored->scheme;
    return 0;
}

std::string VideoWallTour::GetCurrentScheme(int64_t idDevice, int32_t idLayout) {
    ozl::DMutexGuard guard(m_pMutex);
    const TourState& state = *m_pState;
    if (!state.bEnable || state.idDevice != idDevice || state.idLayout != idLayout || state.names.empty()) {
        return {};
    }
    const int32_t n = static_cast<int32_t>(state.names.size());
    // iIndex points to the scheme of the next step, so the current one is the one before. With
    // three names and iIndex back at 0 this is (0 + 3 - 1) % 3 = 2, the last; adding n keeps the
    // value from going negative.
    return state.names[static_cast<size_t>((state.iIndex + n - 1) % n)];
}

int VideoWallTour::RenameScheme(int64_t idDevice, int32_t idLayout, const char* pszOld, const char* pszNew) {
    ozl::DMutexGuard guard(m_pMutex);
    StoredScheme* pStored = FindLocked(idDevice, idLayout, pszOld);
    // FindLocked turns a null old name into a null result, so this one test covers both names.
    if (pStored == nullptr || pszNew == nullptr) return -1;
    pStored->scheme.name = pszNew;
    return 0;
}

int VideoWallTour::DelScheme(int64_t idDevice, int32_t idLayout, const char* pszName) {
    ozl::DMutexGuard guard(m_pMutex);
    auto itDevice = m_mapSchemes.find(idDevice);
    if (itDevice == m_mapSchemes.end()) return -1;
    auto itLayout = itDevice->second.find(idLayout);
    if (itLayout == itDevice->second.end()) return -1;
    // For a known layout, a null name or one that is not stored gives 0, so deleting twice is no
    // error; -1 stands only for an unknown device or layout.
    if (pszName == nullptr) return 0;
    SchemeList& list = itLayout->second;
    auto itScheme = std::find_if(list.begin(), list.end(),
                                 [&](const StoredScheme& stored) { return stored.scheme.name == pszName; });
    if (itScheme != list.end()) list.erase(itScheme);
    // The stored tour drops the first entry of this name too. A run in progress keeps its own copy
    // of the list.
    auto itTours = m_mapTours.find(idDevice);
    if (itTours != m_mapTours.end()) {
        auto itTour = itTours->second.find(idLayout);
        if (itTour != itTours->second.end()) {
            std::vector<std::string>& names = itTour->second.schemes;
            auto itName = std::find(names.begin(), names.end(), pszName);
            if (itName != names.end()) names.erase(itName);
        }
    }
    return 0;
}

// On -1 the two outputs are left untouched. The interval is in seconds, as EnableSchemeTour
// multiplies it by 1000 for the timer.
int VideoWallTour::GetSchemeTour(int64_t idDevice, int32_t idLayout, int32_t& iInterval,
                                 std::vector<std::string>& vecNames) {
    ozl::DMutexGuard guard(m_pMutex);
    auto itDevice = m_mapTours.find(idDevice);
    if (itDevice == m_mapTours.end()) return -1;
    auto itLayout = itDevice->second.find(idLayout);
    if (itLayout == itDevice->second.end()) return -1;
    iInterval = itLayout->second.interval;
    vecNames = itLayout->second.schemes;
    return 0;
}

int VideoWallTour::SetSchemeTour(int64_t idDevice, int32_t idLayout, int32_t iInterval,
                                 const std::vector<std::string>& vecNames) {
    // Looks only at the argument, so it can run before the lock; on refusal the stored tour stays
    // as it was.
    if (!std::all_of(vecNames.begin(), vecNames.end(), Storable)) {
        OZL_LOG(6, "a scheme name holds a NUL character; the tour is refused");
        return -1;
    }
    ozl::DMutexGuard guard(m_pMutex);
    SchemeTour& tour = m_mapTours[idDevice][idLayout];
    // The interval is stored without a check; EnableSchemeTour is where one that cannot run is
    // refused. A running tour takes over neither the new names nor the new interval until it is
    // enabled again.
    tour.interval = iInterval;
    tour.schemes = vecNames;
    return 0;
}

// ---- The decoder ----

int VideoWallTour::LoadScheme(int64_t idDevice, int32_t idLayout, const char* pszName) {
    WallScheme scheme;
    Tarsdk::TvWallSubModule* pTvWall = nullptr;
    VideoWall* pVideoWall = nullptr;
    {
        ozl::DMutexGuard guard(m_pMutex);
        StoredScheme* pStored = FindLocked(idDevice, idLayout, pszName);
        if (pStored == nullptr) return -1;
        // The scheme and the two pointers are copied so that the decoder can be called without the
        // mutex. A slow decoder then holds up no other call, and the scheme may be deleted
        // meanwhile.
        scheme = pStored->scheme;
        pTvWall = m_pTvWall;
        pVideoWall = m_pVideoWall;
    }
    if (pTvWall == nullptr) return -1;
    std::vector<int32_t> vecChannels;
    std::vector<SdkScene> vecScenes;
    for (const SchemeScene& scene : scheme.scenes) {
        // An unknown composite is sent as -1 and not skipped, so each channel stays at the same
        // position as its scene.
        vecChannels.push_back(
            pVideoWall != nullptr ? pVideoWall->GetDecoderChannel(idDevice, scene.idComposite.c_str()) : -1);
        SdkScene stScene;
        stScene.idComposite = scene.idComposite;
        stScene.bExtra = scene.bExtra;
        for (const SchemeWindow& window : scene.windows) {
            SdkWindow stWindow;
            stWindow.idWindow = window.idWindow;
            stWindow.zOrder = window.zOrder;
            stWindow.left = window.left;
            stWindow.top = window.top;
            stWindow.right = window.right;
            stWindow.bottom = window.bottom;
            stWindow.source = ToSdk(window.source);
            // ToSdk has just copied both fields, so the reset has to come after it.
            stWindow.source.iExtra1 = 0;
            stWindow.source.iExtra2 = 0;
            stScene.windows.push_back(std::move(stWindow));
        }
        vecScenes.push_back(std::move(stScene));
    }
    return pTvWall->SetChannelWindows(idDevice, &vecChannels, &vecScenes);
}

// Stores what the decoder shows now on the given composites under pszName. It copies the pointers
// under the lock, asks the decoder without it, and locks again only to put the finished scheme
// into the list.
int VideoWallTour::SaveScheme(int64_t idDevice, int32_t idLayout, const char* pszName,
                              const std::vector<std::string>& vecComposites) {
    if (pszName == nullptr) return -1;
    Tarsdk::TvWallSubModule* pTvWall = nullptr;
    VideoWall* pVideoWall = nullptr;
    {
        ozl::DMutexGuard guard(m_pMutex);
        pTvWall = m_pTvWall;
        pVideoWall = m_pVideoWall;
    }
    if (pTvWall == nullptr) return -1;
    std::vector<int32_t> vecChannels;
    for (const std::string& strComposite : vecComposites) {
        vecChannels.push_back(
            pVideoWall != nullptr ? pVideoWall->GetDecoderChannel(idDevice, strComposite.c_str()) : -1);
    }
    std::vector<SdkScene> vecScenes;
    int iResult = pTvWall->GetChannelWindows(idDevice, &vecChannels, &vecScenes);
    // The decoder's own code is passed on, and a scheme stored earlier under this name is left
    // alone.
    if (iResult != 0) return iResult;
    // A decoder that answers for channels it was not asked about gives nothing to name them by: only the
    // scenes of the requested composites are kept.
    if (vecScenes.size() > vecComposites.size()) vecScenes.resize(vecComposites.size());
    StoredScheme stored;
    stored.scheme.name = pszName;
    for (size_t i = 0; i < vecScenes.size(); ++i) {
        SchemeScene scene;
        // Named by position after the request. If the decoder returns fewer scenes than were asked
        // for, only those are stored, and i stays within vecComposites.
        scene.idComposite = vecComposites[i];
        for (const SdkWindow& stWindow : vecScenes[i].windows) {
            SchemeWindow window = WindowPlaceFromSdk(stWindow);
            window.source = FromSdk(stWindow.source);
            scene.windows.push_back(std::move(window));
        }
        stored.scheme.scenes.push_back(std::move(scene));
    }
    // Checked before the list is touched, so a refused scheme does not push out the one it would
    // replace.
    if (!IsStorable(stored.scheme)) {
        OZL_LOG(6, "a text of scheme %s holds a NUL character; the scheme is refused", pszName);
        return -1;
    }
    ozl::DMutexGuard guard(m_pMutex);
    SchemeList& list = m_mapSchemes[idDevice][idLayout];
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const StoredScheme& s) { return s.scheme.name == stored.scheme.name; });
    // A replaced scheme goes to the end of the list instead of keeping its place. The new one has
    // no sealed texts yet; the first save makes them.
    if (it != list.end()) list.erase(it);
    list.push_back(std::move(stored));
    return 0;
}

// ---- The tour ----

int VideoWallTour::EnableSchemeTour(int64_t idDevice, int32_t idLayout, bool bEnable) {
    ozl::DMutexGuard guard(m_pMutex);
    // There is one tour state for all devices, so switching off stops whichever tour is running,
    // whatever device and layout are given.
    if (!bEnable) {
        m_pState->bEnable = false;
        if (m_uTimerID != 0) m_timerMgr.PauseTimer(m_uTimerID);
        return 0;
    }
    auto itDevice = m_mapTours.find(idDevice);
    if (itDevice == m_mapTours.end()) return -1;
    auto itLayout = itDevice->second.find(idLayout);
    if (itLayout == itDevice->second.end()) return -1;
    const SchemeTour& tour = itLayout->second;
    // A period the timer cannot run (none, or past its unsigned milliseconds) leaves the running tour be.
    if (tour.schemes.empty() || m_uTimerID == 0 || tour.interval <= 0 ||
        static_cast<uint64_t>(tour.interval) * 1000u > std::numeric_limits<uint32_t>::max()) {
        // The product is formed in 64 bits so that it cannot wrap before the comparison: 4294967
        // seconds give 4294967000 ms and fit into 32 bits, 4294968 do not.
        return -1;
    }
    m_pState->bEnable = true;
    m_pState->idDevice = idDevice;
    m_pState->idLayout = idLayout;
    m_pState->iIndex = 0;
    // A copy, so that later changes to the stored tour do not shift the index of the running one.
    m_pState->names = tour.schemes;
    // Every run ticks on a timer of its own: a tick of the earlier run already waiting for the mutex
    // carries the earlier timer's id, and OnTimer drops it instead of advancing this run at once.
    m_timerMgr.DestroyTimer(m_uTimerID);
    m_uTimerID = m_timerMgr.CreateTimer(this);
    // Announces the first scheme at once; the timer brings the following ones. TourStep takes
    // m_pMutex again, so the mutex has to allow the same thread to lock it twice.
    TourStep();
    return m_timerMgr.StartTimer(m_uTimerID, static_cast<uint32_t>(tour.interval) * 1000u) == 0 ? 0 : -1;
}

// The id is compared under the mutex because EnableSchemeTour and UnInit change m_uTimerID under
// it.
void VideoWallTour::OnTimer(uint32_t uTimerID) {
    ozl::DMutexGuard guard(m_pMutex);
    if (uTimerID != m_uTimerID || m_uTimerID == 0) return;  // a tick of an earlier run, or after UnInit
    TourStep();
}

// Returns -1 only when no tour is on. If the event cannot be posted, the step still counts and the
// index moves on.
int VideoWallTour::TourStep() {
    ozl::DMutexGuard guard(m_pMutex);
    TourState& state = *m_pState;
    if (!state.bEnable || state.names.empty()) return -1;
    const size_t uIndex = static_cast<size_t>(state.iIndex) % state.names.size();
    ozl::DRef<KelvoLogicMsg> msg(new KelvoLogicMsg(EventCode::InternalNotifySchemeTour));
    auto* pEvent = msg->EventAs<InternalNotifySchemeTourEvent>();
    const uint32_t uDst =
        m_pOwner != nullptr ? m_pOwner->GetHandlerID(LOGIC_MDL_VIDEO_WALL) : ozl::NO_HANDLER_ID;
    // A valid uDst also proves that m_pOwner is not null, which the NextSeq call below relies on.
    if (pEvent != nullptr && m_pBus != nullptr && uDst != ozl::NO_HANDLER_ID) {
        pEvent->m_i64DeviceID = state.idDevice;
        pEvent->m_iLayoutID = state.idLayout;
        pEvent->m_strSchemeName = state.names[uIndex];
        msg->SetSrcID(ozl::NO_HANDLER_ID);
        msg->SetDstID(uDst);
        pEvent->m_iStage = EVENT_STAGE_NOTIFY;
        pEvent->m_uSequence = static_cast<uint32_t>(m_pOwner->NextSeq());
        pEvent->m_iResult = 0;
        // Pushed last, when every field is set, because the message then belongs to its receiver
        // as well.
        m_pBus->PushMsg(msg, 0);
    }
    // Wraps at the end of the list: with three names, index 2 is followed by 0.
    state.iIndex = static_cast<int32_t>((uIndex + 1) % state.names.size());
    return 0;
}

}  // namespace KelvoLogic
