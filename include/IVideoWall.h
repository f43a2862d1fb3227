// The host's interface to the module of the video wall (type 4): the operations every module offers, then
// the module's own, in slot order. Made and owned by the library; the host calls it from any of its
// threads. Requests return the sequence number of the posted request, or -1 when nothing was posted; a
// record passed by pointer may be null (the event then carries none), lists are always copied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IKelvoLogic.h"
#include "KelvoExport.h"
#include "VideoWallRecords.h"

namespace KelvoLogic {

// A forward declaration is enough here because SetDeviceManager takes only a pointer; a file that
// calls through that pointer must include IDeviceManager.h itself.
class IDeviceManager;

// The slot order is a binary contract: a call goes through the virtual table by position, behind
// the slots inherited from IKelvoLogic. Inserting, removing or reordering a virtual function
// shifts those after it, so a host built against the previous header would reach the wrong
// operation until it is rebuilt.
class KELVO_EXPORT IVideoWall : public IKelvoLogic {
public:
    // ---- Requests ----
    virtual int LoadAllWall(const char* pszPath) = 0;
    // The requests from LoadAllWall to EnableAudio stand in the same order as the codes 1055 to
    // 1114 in KelvoEventCodes.h, so the n-th request has code 1054 + n: this second one is 1056,
    // and EnableAudio, the sixtieth, is 1114. A request inserted in the middle would break that
    // match.
    virtual int SaveAllWall(const char* pszPath) = 0;
    virtual int UpdateSingleWall(int64_t i64DeviceID) = 0;
    virtual int QuerySingleWallStatus(int64_t i64DeviceID) = 0;
    // Unlike the delete and enable requests, this one has no layout argument, so a layout the
    // caller wants to name can only travel inside the record.
    virtual int AddSingleWall(int64_t i64DeviceID, const SingleWall* pWall) = 0;
    virtual int DelSingleWall(int64_t i64DeviceID, int32_t iLayoutID) = 0;
    // The flag has no default value, so each caller must decide; schemes are held in a store apart
    // from the walls (see RemoveDevice).
    virtual int ModifySingleWall(int64_t i64DeviceID, const SingleWall* pWall, bool bClearScheme) = 0;
    virtual int EnableSingleWall(int64_t i64DeviceID, int32_t iLayoutID, bool bEnable) = 0;
    // The multiple-wall requests are not addressed by device and layout: delete and enable take a
    // wall id alone, while add and modify pass just the record.
    virtual int AddMultipleWall(const MultipleWall* pWall) = 0;
    virtual int DelMultipleWall(int64_t i64WallID) = 0;
    virtual int ModifyMultipleWall(const MultipleWall* pWall) = 0;
    virtual int EnableMultipleWall(int64_t i64WallID, bool bEnable) = 0;
    virtual int ClearScene(int64_t i64DeviceID, int32_t iLayoutID) = 0;
    // The return value is the sequence number and not the scene; the result comes with the
    // response of that number (code 1068). The other Get requests up to EnableAudio work the same
    // way, whereas GetSingleWall further down fills its argument before it returns.
    virtual int GetScene(int64_t i64DeviceID, int32_t iLayoutID) = 0;
    virtual int GetSplitCap(int64_t i64DeviceID, const char* pszOutput) = 0;
    virtual int SetSplitMode(int64_t i64DeviceID, const char* pszOutput, int32_t iSplitMode) = 0;
    // Parameters and rectangles travel as two separate lists, and the signature does not tie their
    // lengths together. Both are references, so a caller with nothing to pass gives an empty
    // vector, not null.
    virtual int OpenWindows(int64_t i64DeviceID, const char* pszOutput, const std::vector<int32_t>& vecParams,
                            const std::vector<WindowRect>& vecRects) = 0;
    virtual int CloseWindow(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) = 0;
    virtual int MoveWindow(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow,
                           const WindowRect* pRect) = 0;
    virtual int SetWindowTop(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) = 0;
    virtual int SetWindowBottom(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) = 0;
    virtual int SetWindowSource(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow,
                                const WindowSource* pSource) = 0;
    virtual int ClearWindowTour(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) = 0;
    virtual int GetWindowTour(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) = 0;
    // Setting, clearing and enabling a tour are three separate requests with their own codes
    // (1079, 1077 and 1080), so a host that sends several must match each response by its sequence
    // number.
    virtual int SetWindowTour(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow,
                              const std::vector<WindowSource>& vecSources) = 0;
    virtual int EnableWindowTour(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow,
                                 bool bEnable) = 0;
    virtual int QueryWindowTourStatus(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) = 0;
    virtual int LoadAllScheme(const char* pszPath) = 0;
    virtual int SaveAllScheme(const char* pszPath) = 0;
    virtual int GetSchemeNames(int64_t i64DeviceID, int32_t iLayoutID) = 0;
    virtual int GetCurrentScheme(int64_t i64DeviceID, int32_t iLayoutID) = 0;
    virtual int LoadScheme(int64_t i64DeviceID, int32_t iLayoutID, const char* pszScheme) = 0;
    virtual int SaveScheme(int64_t i64DeviceID, int32_t iLayoutID, const char* pszScheme) = 0;
    // Both names have the same type, so swapped arguments still compile; the old name comes first.
    virtual int RenameScheme(int64_t i64DeviceID, int32_t iLayoutID, const char* pszOld,
                             const char* pszNew) = 0;
    virtual int DelScheme(int64_t i64DeviceID, int32_t iLayoutID, const char* pszScheme) = 0;
    virtual int GetSchemeTour(int64_t i64DeviceID, int32_t iLayoutID) = 0;
    // Schemes are listed by name, as in LoadScheme and SaveScheme, not by an index.
    virtual int SetSchemeTour(int64_t i64DeviceID, int32_t iLayoutID, int32_t iInterval,
                              const std::vector<std::string>& vecNames) = 0;
    virtual int EnableSchemeTour(int64_t i64DeviceID, int32_t iLayoutID, bool bEnable) = 0;
    virtual int GetWindowWorkMode(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) = 0;
    virtual int SetWindowWorkMode(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow,
                                  int32_t iMode) = 0;
    // The last replay request addressed by output and window; from OpenReplay to SetReplayVolume
    // the requests take a replay id with the device id instead.
    virtual int GetReplayInstance(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) = 0;
    virtual int OpenReplay(int64_t i64DeviceID, int64_t i64ReplayID, const ReplaySource* pSource) = 0;
    virtual int CloseReplay(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    virtual int GetReplayList(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    virtual int StartReplay(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    virtual int StopReplay(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    virtual int PauseReplay(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    virtual int ResumeReplay(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    // The position is 64 bits wide, so a host should not narrow it to int on the way in.
    virtual int SeekReplay(int64_t i64DeviceID, int64_t i64ReplayID, int64_t i64Position) = 0;
    virtual int StepReplay(int64_t i64DeviceID, int64_t i64ReplayID, bool bFlag) = 0;
    virtual int GetReplayTime(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    virtual int GetReplayStatus(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    virtual int GetReplaySpeed(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    virtual int SetReplaySpeed(int64_t i64DeviceID, int64_t i64ReplayID, float fSpeed) = 0;
    virtual int GetReplayVolume(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    virtual int SetReplayVolume(int64_t i64DeviceID, int64_t i64ReplayID, int32_t iVolume) = 0;
    virtual int DisplayOutputScreen(int64_t i64DeviceID, bool bDisplay) = 0;
    virtual int ControlPower(int64_t i64DeviceID, int32_t iParam1, const char* pszParam, int32_t iParam2,
                             bool bFlag) = 0;
    virtual int QueryAudioStatus(int64_t i64DeviceID, const char* pszOutput) = 0;
    virtual int EnableAudio(int64_t i64DeviceID, const char* pszOutput, int32_t iParam, bool bEnable) = 0;

    // ---- Immediate, on the caller's thread ----
    // Where decoders are looked up; not owned. 0.
    virtual int SetDeviceManager(IDeviceManager* pDeviceManager) = 0;
    // Drops the device's walls and schemes from both stores. 0.
    virtual int RemoveDevice(int64_t i64DeviceID) = 0;
    // Copies appended to the caller's lists. 0.
    virtual int GetAllWall(std::vector<SingleWall>& vecSingle, std::vector<MultipleWall>& vecMultiple) = 0;
    // 0, or -1 when no such wall is stored.
    virtual int GetSingleWall(int64_t i64DeviceID, int32_t iLayoutID, SingleWall& stWall) = 0;
    // A wall is looked up by device and layout together, so one device can have several; this
    // getter takes the device alone and therefore fills a list.
    virtual int GetDeviceWalls(int64_t i64DeviceID, std::vector<SingleWall>& vecWalls) = 0;
    virtual int GetMultipleWall(int64_t i64WallID, MultipleWall& stWall) = 0;

protected:
    // Protected and not virtual: deleting through an IVideoWall pointer does not compile for a
    // host, which keeps the module's lifetime with the library's reference count.
    ~IVideoWall() = default;
};

}  // namespace KelvoLogic
