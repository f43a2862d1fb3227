// The wall store of the video-wall module: the decoder layouts (single walls) and composed walls in
// memory, and the wall file they are read from and written to. Owned by the module; the bus thread, the
// device SDK's call-back threads and host threads call it, every operation under the store mutex.
#pragma once

#include <cstdint>
#include <vector>

#include "VideoWallRecords.h"
#include "VideoWallXml.h"
#include "ozl/DMutex.h"

namespace KelvoLogic {

class VideoWallManager {
public:
    VideoWallManager();
    ~VideoWallManager();
    VideoWallManager(const VideoWallManager&) = delete;
    VideoWallManager& operator=(const VideoWallManager&) = delete;

    int Init();
    int UnInit();  // empties the store; does not save

    int LoadXml(const char* pszPath);
    int SaveXml(const char* pszPath);

    int RemoveDevice(int64_t idDevice);

    // The Get... lists append copies; the caller's list is not cleared.
    int GetAllSingleWall(std::vector<SingleWall>& vecWalls);
    int GetAllMultipleWall(std::vector<MultipleWall>& vecWalls);
    int GetDeviceWalls(int64_t idDevice, std::vector<SingleWall>& vecWalls);
    int GetSingleWall(int64_t idDevice, int32_t idLayout, SingleWall& stWall);  // -1 when absent
    int GetMultipleWall(int64_t id, MultipleWall& stWall);                      // -1 when absent

    int SetDeviceWalls(int64_t idDevice, const std::vector<SingleWall>& vecWalls);
    int AddSingleWall(int64_t idDevice, const SingleWall& stWall);
    int DelSingleWall(int64_t idDevice, int32_t idLayout);
    int DelSingleWallByName(int64_t idDevice, const char* pszName);
    int EnableSingleWall(int64_t idDevice, int32_t idLayout, bool bEnable);
    int EnableSingleWallByName(int64_t idDevice, const char* pszName, bool bEnable);

    int64_t AddMultipleWall(const MultipleWall& stWall);  // the new wall's id
    int DelMultipleWall(int64_t id);
    int ModifyMultipleWall(const MultipleWall& stWall);
    int EnableMultipleWall(int64_t id, bool bEnable);

private:
    int64_t m_i64IdCount;  // the last id given to a composed wall; only grows
    ozl::DMutex* m_pMutex;
    std::vector<SingleWall> m_vecSingle;  // insertion order; new and replaced walls go to the end
    std::vector<MultipleWall> m_vecMultiple;
    VideoWallXml::ForeignFile m_foreign;  // a file of another version last loaded
};

}  // namespace KelvoLogic
