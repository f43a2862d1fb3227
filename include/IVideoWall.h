// The host's interface to the module of the video wall (type 4): the operations every module offers, then
// the module's own, in slot order. Made and owned by the library; the host calls it from any of its
// threads. Requests return the sequence number of the posted request, or -1 when nothing was posted; a
// record passed by pointer may be null (the event then carries none, and a request that needs it is
// refused), lists are always copied. Every request is answered once: result 0, or 1 when it failed or
// was refused. A "local decoder" is a decoder whose walls and schemes the library keeps itself; any
// other device keeps its own and is asked through the SDK's TV-wall sub-interface (refused without it).
// A request that tells the two apart is refused without device management.
// An output is named by text and sent as the decoder channel the output tables give it (-1 when they do
// not know it; the device then judges).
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
    // Empties the wall store and fills it from that wall file; 1 when the file cannot be read.
    virtual int LoadAllWall(const char* pszPath) = 0;
    // Writes the local decoders' layouts and the composed walls to that wall file; 1 when a wall cannot be
    // stored or the file not written.
    virtual int SaveAllWall(const char* pszPath) = 0;
    // Stores the layouts a device reports in place of its own (a local decoder without layout 0 gets one
    // screen per video output); on 0 its output tables and window ids are rebuilt.
    virtual int UpdateSingleWall(int64_t i64DeviceID) = 0;
    // Marks the device's stored layouts enabled as it reports (a local decoder answers at once); on 0 the
    // answer lists each stored layout's id and enabled flag.
    virtual int QuerySingleWallStatus(int64_t i64DeviceID) = 0;
    // Adds the layout with fresh composite ids: a local decoder's as layout 0 in the store, another device's
    // on the device and then in the store under the id it gives (carried by the answer).
    virtual int AddSingleWall(int64_t i64DeviceID, const SingleWall* pWall) = 0;
    // Deletes the layout: a local decoder's layout 0 and the schemes of the named layout; another device's on
    // the device by its stored name (refused when not stored), then from the store.
    virtual int DelSingleWall(int64_t i64DeviceID, int32_t iLayoutID) = 0;
    // Replaces the layout with fresh composite ids (a local decoder's layout 0 in the store, another
    // device's on the device, then in the store); bClearScheme also deletes its schemes, the answer telling
    // whether they went.
    virtual int ModifySingleWall(int64_t i64DeviceID, const SingleWall* pWall, bool bClearScheme) = 0;
    // Enables or disables the layout: a local decoder's layout 0 in the store, another device's on the device
    // by its stored name (refused when not stored).
    virtual int EnableSingleWall(int64_t i64DeviceID, int32_t iLayoutID, bool bEnable) = 0;
    // Stores a composed wall under a new id carried by the answer; 1 when the store refuses the wall.
    virtual int AddMultipleWall(const MultipleWall* pWall) = 0;
    // Deletes that composed wall from the store; 0 also when there is none.
    virtual int DelMultipleWall(int64_t i64WallID) = 0;
    // Replaces the stored composed wall of the same id (adds it when absent); 1 when the store refuses it.
    virtual int ModifyMultipleWall(const MultipleWall* pWall) = 0;
    // Enables or disables that composed wall in the store; 0 also when there is none.
    virtual int EnableMultipleWall(int64_t i64WallID, bool bEnable) = 0;
    // Clears the scenes of a stored layout's screens on the device (a decoder by their channels); refused
    // when the layout is not stored.
    virtual int ClearScene(int64_t i64DeviceID, int32_t iLayoutID) = 0;
    // Reads the layout's scenes from the device (a local decoder by the channels of its stored layout, scenes
    // named by output); on 0 the device is asked to bring its state up to date.
    virtual int GetScene(int64_t i64DeviceID, int32_t iLayoutID) = 0;
    // Asks the device for the split modes of the output; the answer carries them.
    virtual int GetSplitCap(int64_t i64DeviceID, const char* pszOutput) = 0;
    // Sets the split mode of the output on the device.
    virtual int SetSplitMode(int64_t i64DeviceID, const char* pszOutput, int32_t iSplitMode) = 0;
    // Opens windows on the output at those places; the answer carries the windows the device opened.
    virtual int OpenWindows(int64_t i64DeviceID, const char* pszOutput, const std::vector<int32_t>& vecParams,
                            const std::vector<WindowRect>& vecRects) = 0;
    // Closes the window of that number on the output.
    virtual int CloseWindow(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) = 0;
    // Moves the window to the place (refused when null); the answer carries the place the device reports,
    // also on failure.
    virtual int MoveWindow(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow,
                           const WindowRect* pRect) = 0;
    // Brings the window to the front; the answer carries the new order of the windows.
    virtual int SetWindowTop(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) = 0;
    // Sends the window to the back; the answer carries the new order of the windows.
    virtual int SetWindowBottom(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) = 0;
    // Shows that source in the window (refused when null).
    virtual int SetWindowSource(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow,
                                const WindowSource* pSource) = 0;
    // Sets the window's tour to no sources. Window tours are refused without device management; a decoder's
    // window goes by its own window id (refused when unknown).
    virtual int ClearWindowTour(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) = 0;
    // Asks for the sources of the window's tour; the answer carries them.
    virtual int GetWindowTour(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) = 0;
    // Sets the sources the window's tour steps through.
    virtual int SetWindowTour(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow,
                              const std::vector<WindowSource>& vecSources) = 0;
    // Starts or stops the window's tour.
    virtual int EnableWindowTour(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow,
                                 bool bEnable) = 0;
    // Asks whether the window's tour runs; the answer carries the flag.
    virtual int QueryWindowTourStatus(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) = 0;
    // Empties the scheme store and fills it from that scheme file; 1 when the file cannot be read.
    virtual int LoadAllScheme(const char* pszPath) = 0;
    // Writes the scheme store to that scheme file; 1 when it cannot be written.
    virtual int SaveAllScheme(const char* pszPath) = 0;
    // The names of the layout's schemes, carried by the answer. Scheme requests: a local decoder's in the
    // scheme store, another device's on the device; refused without device management.
    virtual int GetSchemeNames(int64_t i64DeviceID, int32_t iLayoutID) = 0;
    // The layout's current scheme and whether its scheme tour runs, carried by the answer.
    virtual int GetCurrentScheme(int64_t i64DeviceID, int32_t iLayoutID) = 0;
    // Shows the named scheme on the layout.
    virtual int LoadScheme(int64_t i64DeviceID, int32_t iLayoutID, const char* pszScheme) = 0;
    // Saves what the layout shows as the named scheme (a local decoder: refused when the layout is not
    // stored).
    virtual int SaveScheme(int64_t i64DeviceID, int32_t iLayoutID, const char* pszScheme) = 0;
    // Renames the layout's scheme pszOld to pszNew.
    virtual int RenameScheme(int64_t i64DeviceID, int32_t iLayoutID, const char* pszOld,
                             const char* pszNew) = 0;
    // Deletes the layout's named scheme.
    virtual int DelScheme(int64_t i64DeviceID, int32_t iLayoutID, const char* pszScheme) = 0;
    // The layout's scheme tour (interval and scheme names), carried by the answer.
    virtual int GetSchemeTour(int64_t i64DeviceID, int32_t iLayoutID) = 0;
    // Sets the layout's scheme tour: the schemes in order, stepped every iInterval seconds.
    virtual int SetSchemeTour(int64_t i64DeviceID, int32_t iLayoutID, int32_t iInterval,
                              const std::vector<std::string>& vecNames) = 0;
    // Starts or stops the layout's scheme tour.
    virtual int EnableSchemeTour(int64_t i64DeviceID, int32_t iLayoutID, bool bEnable) = 0;
    // Asks for the window's work mode; the answer carries it.
    virtual int GetWindowWorkMode(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) = 0;
    // Sets the window's work mode on the device.
    virtual int SetWindowWorkMode(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow,
                                  int32_t iMode) = 0;
    // Asks for the replay instance of the window; the answer carries its id. The replay requests, output
    // screen, power and audio go to the device.
    virtual int GetReplayInstance(int64_t i64DeviceID, const char* pszOutput, int32_t iWindow) = 0;
    // Opens that source in the replay instance (refused when null).
    virtual int OpenReplay(int64_t i64DeviceID, int64_t i64ReplayID, const ReplaySource* pSource) = 0;
    // Closes the replay instance.
    virtual int CloseReplay(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    // Asks for the replay instance's list; the answer carries it.
    virtual int GetReplayList(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    // Starts the replay.
    virtual int StartReplay(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    // Stops the replay.
    virtual int StopReplay(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    // Pauses the replay.
    virtual int PauseReplay(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    // Resumes a paused replay.
    virtual int ResumeReplay(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    // Moves the replay to the position.
    virtual int SeekReplay(int64_t i64DeviceID, int64_t i64ReplayID, int64_t i64Position) = 0;
    // Steps the replay, the flag sent as given.
    virtual int StepReplay(int64_t i64DeviceID, int64_t i64ReplayID, bool bFlag) = 0;
    // Asks for the replay's play time; the answer carries it.
    virtual int GetReplayTime(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    // Asks for the replay's status; the answer carries it.
    virtual int GetReplayStatus(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    // Asks for the replay's speed; the answer carries it.
    virtual int GetReplaySpeed(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    // Sets the replay's speed.
    virtual int SetReplaySpeed(int64_t i64DeviceID, int64_t i64ReplayID, float fSpeed) = 0;
    // Asks for the replay's volume; the answer carries it.
    virtual int GetReplayVolume(int64_t i64DeviceID, int64_t i64ReplayID) = 0;
    // Sets the replay's volume.
    virtual int SetReplayVolume(int64_t i64DeviceID, int64_t i64ReplayID, int32_t iVolume) = 0;
    // Sends the display flag of the output screens to the device.
    virtual int DisplayOutputScreen(int64_t i64DeviceID, bool bDisplay) = 0;
    // Sends the power control with its parameters to the device.
    virtual int ControlPower(int64_t i64DeviceID, int32_t iParam1, const char* pszParam, int32_t iParam2,
                             bool bFlag) = 0;
    // Asks for the audio status of the output; the answer carries it.
    virtual int QueryAudioStatus(int64_t i64DeviceID, const char* pszOutput) = 0;
    // Turns the audio of the output on or off.
    virtual int EnableAudio(int64_t i64DeviceID, const char* pszOutput, int32_t iParam, bool bEnable) = 0;

    // ---- Immediate, on the caller's thread ----
    // Where decoders are looked up; not owned. 0.
    virtual int SetDeviceManager(IDeviceManager* pDeviceManager) = 0;
    // Drops the device's layouts and schemes from both stores (its places in composed walls are left with
    // device -1). 0.
    virtual int RemoveDevice(int64_t i64DeviceID) = 0;
    // Copies appended to the caller's lists. 0.
    virtual int GetAllWall(std::vector<SingleWall>& vecSingle, std::vector<MultipleWall>& vecMultiple) = 0;
    // 0, or -1 when no such wall is stored.
    virtual int GetSingleWall(int64_t i64DeviceID, int32_t iLayoutID, SingleWall& stWall) = 0;
    // Copies of the device's stored layouts appended to the caller's list. 0.
    virtual int GetDeviceWalls(int64_t i64DeviceID, std::vector<SingleWall>& vecWalls) = 0;
    // 0, or -1 when no such composed wall is stored.
    virtual int GetMultipleWall(int64_t i64WallID, MultipleWall& stWall) = 0;

protected:
    // Protected and not virtual: deleting through an IVideoWall pointer does not compile for a
    // host, which keeps the module's lifetime with the library's reference count.
    ~IVideoWall() = default;
};

}  // namespace KelvoLogic
