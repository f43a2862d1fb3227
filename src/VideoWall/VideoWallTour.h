// The scheme and tour engine of the video-wall module: the schemes and scheme tours of every decoder
// layout, the scheme file, pushing a scheme to the decoder and capturing one from it, and the one running
// scheme tour on its own timer. Held by the module through ozl::DRef; the bus thread, the timer thread
// and host threads call it, under the re-entrant tour mutex (never held across a decoder call).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SchemeKeyFile.h"
#include "VideoWallRecords.h"
#include "VideoWallXml.h"
#include "ozl/DMsgBus.h"
#include "ozl/DMutex.h"
#include "ozl/DTimer.h"
#include "ozl/ozl.h"

namespace Tarsdk {
class TvWallSubModule;
}

namespace KelvoSecurity {
class AesCipher;
}

namespace KelvoLogic {

class KelvoLogicImpl;
class VideoWall;

class VideoWallTour : public ozl::DTimerHandler {
public:
    // The one running tour.
    struct TourState {
        bool bEnable = false;
        int64_t idDevice = -1;
        int32_t idLayout = -1;
        int32_t iIndex = 0;              // position of the next step
        std::vector<std::string> names;  // copied when the tour was enabled
    };

    explicit VideoWallTour(KelvoLogicImpl* pOwner);
    ~VideoWallTour() override;
    VideoWallTour(const VideoWallTour&) = delete;
    VideoWallTour& operator=(const VideoWallTour&) = delete;

    void OnTimer(uint32_t uTimerID) override;

    int Init(Tarsdk::TvWallSubModule* pTvWall, VideoWall* pVideoWall);
    int UnInit();

    int LoadXml(const char* pszPath);
    int SaveXml(const char* pszPath);

    int RemoveDevice(int64_t idDevice);
    int RemoveLayout(int64_t idDevice, int32_t idLayout);
    int GetSchemeNames(int64_t idDevice, int32_t idLayout, std::vector<std::string>& vecNames);
    int FindScheme(int64_t idDevice, int32_t idLayout, const char* pszName, WallScheme& stScheme);
    std::string GetCurrentScheme(int64_t idDevice, int32_t idLayout);
    int LoadScheme(int64_t idDevice, int32_t idLayout, const char* pszName);
    int SaveScheme(int64_t idDevice, int32_t idLayout, const char* pszName,
                   const std::vector<std::string>& vecComposites);
    int RenameScheme(int64_t idDevice, int32_t idLayout, const char* pszOld, const char* pszNew);
    int DelScheme(int64_t idDevice, int32_t idLayout, const char* pszName);
    int GetSchemeTour(int64_t idDevice, int32_t idLayout, int32_t& iInterval,
                      std::vector<std::string>& vecNames);
    int SetSchemeTour(int64_t idDevice, int32_t idLayout, int32_t iInterval,
                      const std::vector<std::string>& vecNames);
    int EnableSchemeTour(int64_t idDevice, int32_t idLayout, bool bEnable);
    int TourStep();

    // Where the key of the file's passwords lives (the settings directory unless a caller says otherwise).
    void SetKeyPath(const std::string& strPath);

private:
    // A protected password as the file held it. One that did not open under this installation's key is
    // written back as it was read, never used as a password; one that opened is written back as it was
    // too while the scheme's passwords are not set again, so a save seals only new passwords. A loaded
    // one is opened when its scheme is first used (bPending until then), under the key it was loaded with.
    // Its text lies in its scheme's strSealed, at uOffset, uLength bytes followed by a NUL; uLength 0: none.
    struct SealedPassword {
        uint32_t uOffset = 0;
        uint32_t uLength = 0;
        bool bOpened = false;
        bool bPending = false;
    };
    // A stored scheme, with the protected password of each window in file order (scene by scene; empty
    // for a window without one, and none at all for a scheme not yet saved). The texts are kept in one
    // block per scheme: a file of thousands of windows is read without a block for each.
    struct StoredScheme {
        WallScheme scheme;
        std::vector<SealedPassword> vecSealed;
        std::string strSealed;
        bool bPending = false;  // some of vecSealed are not opened yet
        const char* Text(const SealedPassword& sealed) const {
            return sealed.uLength == 0 ? "" : strSealed.c_str() + sealed.uOffset;
        }
        // Puts a text at the end of the block and gives its place.
        void Keep(SealedPassword& sealed, const char* pszText, size_t uLength);
    };
    using SchemeList = std::vector<StoredScheme>;

    // The scheme of that name with its passwords opened; null when there is none.
    StoredScheme* FindLocked(int64_t idDevice, int32_t idLayout, const char* pszName);
    // Opens the loaded passwords of stored not opened yet into its windows.
    void OpenPendingLocked(StoredScheme& stored);
    // False when a stored name or text holds a NUL: the file would hold it cut.
    bool StorableLocked() const;
    static bool IsStorable(const WallScheme& scheme);
    void ReadSchemeLocked(const ozl::pugi::xml_node& xmlScheme);
    void ReadTourLocked(const ozl::pugi::xml_node& xmlTour);
    // The password as the file keeps it; false when it cannot be protected (no key).
    bool ProtectLocked(const std::string& strPassword, std::string& strStored);
    // The clear password of a stored value; false for a protected value that does not open here.
    bool UnprotectLocked(const char* pszStored, size_t uLength, std::string& strPassword);
    // Seals every password of stored that has no sealed text yet, keeping the others byte for byte; false
    // when one cannot be protected (no key).
    bool SealNewLocked(StoredScheme& stored);
    bool KeyLocked(bool bCreate);

    KelvoLogicImpl* m_pOwner;
    ozl::DMsgBus* m_pBus;
    Tarsdk::TvWallSubModule* m_pTvWall;
    VideoWall* m_pVideoWall;
    ozl::DMutex* m_pMutex;
    std::map<int64_t, std::map<int32_t, SchemeList>> m_mapSchemes;
    std::map<int64_t, std::map<int32_t, SchemeTour>> m_mapTours;
    VideoWallXml::ForeignFile m_foreign;  // a file of another version last loaded
    // Room for the reading of one scheme's elements, kept from one scheme to the next.
    std::vector<ozl::pugi::xml_node> m_vecNodes;
    std::vector<size_t> m_vecCounts;
    ozl::DTimerMgr m_timerMgr;
    uint32_t m_uTimerID;
    TourState* m_pState;

    std::string m_strKeyPath;
    bool m_bHaveKey;
    unsigned char m_aKey[SchemeKeyFile::kKeyLen];
    // Set up once with the key, for every password of a file that is sealed or opened.
    std::unique_ptr<KelvoSecurity::AesCipher> m_pCipher;
};

}  // namespace KelvoLogic
