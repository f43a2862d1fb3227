// The live-view module through the real bus, device management and the simulated camera: every request
// with success, SDK error and refusal; snapshot files (exact name and bytes, directory, replaced
// characters); pictures before the answer and twice under one id; bad pictures and paths; answers of
// another type.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "KelvoEventCodes.h"
#include "Monitor.h"
#include "MonitorSupport.h"
#include "TzScope.h"
#include "WaitUntil.h"
#include "ozl/DTime.h"

namespace {

using namespace KelvoLogic;
using montest::World;
namespace Profiles = Tarsdk::SimProfiles;

// strncpy writes at most size - 1 bytes here and never touches the last one, so a name that fills
// the field ends properly only if that last byte was zero beforehand.
void SetName(Tarsdk::FisheyeLinkCfgInfo& cfg, const char* psz) {
    std::strncpy(cfg.szName, psz, sizeof(cfg.szName) - 1);
}

// Success runs with no script at all; SdkError scripts an error code into the answer, and Refused
// makes the SDK turn the call down. Only the first gives result 0, the other two both give 1.
enum class Outcome { Success, SdkError, Refused };

// One row of the request table. fnRequest returns the sequence number that fnCheck later uses to
// find the response.
struct RequestCase {
    // Separate from the operation because MasterSlaveCfg has two rows, a read and a change, which
    // share one journal name.
    const char* pszName;
    const char* pszOperation;  // as the SDK's journal names it
    std::function<int(IMonitor*, int64_t)> fnRequest;
    // Checks the response's payload after a success.
    std::function<void(World&, int)> fnCheck;
};

// Runs seven rows with three outcomes each, 21 requests, over one camera with the channels 0 and
// 1, then checks what the successful set left behind.
TEST(MonitorTest, EveryRequestWithSuccessSdkErrorAndRefusal) {
    World w;
    Tarsdk::SimSdk::DeviceId idSim = 0;
    const int64_t id = w.AddOnline(Profiles::Ipc("10.3.0.1", 2), &idSim);
    ASSERT_NE(id, -1);
    // Channel 1 gets values that stand out, so a response that merely held defaults, or data of
    // channel 0, would not pass the read rows.
    w.m_sim.UpdateDevice(idSim, [](Tarsdk::SimDeviceProfile& p) {
        p.mapCamera[1].aPTZLocation[0] = 11;
        p.mapCamera[1].aPTZLocation[1] = -22;
        p.mapCamera[1].aPTZLocation[2] = 33;
        SetName(p.mapCamera[1].stFisheyeLink, "stored");
        p.mapCamera[1].stMasterSlave.iMode = 5;
    });
    // The order of rows matters: the fisheye read expects "stored" and so has to come before the
    // row that writes "set", and the master/slave read expects mode 5 before the change to 9.
    const std::vector<RequestCase> cases = {
        {"GetSnapshot", "GetSnapshot", [](IMonitor* p, int64_t i) { return p->GetSnapshot(i, 1); },
         [](World& w, int s) {
             auto e = w.m_recorder.Response<MonitorGetSnapshotEvent>(s);
             ASSERT_TRUE(e);
             // The simulator picks the number, so the test asks only for a positive one.
             EXPECT_GT(e->m_iSnapshotID, 0);
             EXPECT_EQ(e->m_iChannel, 1);
         }},
        {"MakeIFrame", "MakeIFrame", [](IMonitor* p, int64_t i) { return p->MakeIFrame(i, 1, 2); },
         [](World& w, int s) {
             auto e = w.m_recorder.Response<MonitorMakeIFrameEvent>(s);
             ASSERT_TRUE(e);
             EXPECT_EQ(e->m_iStream, 2);
         }},
        {"GetPTZLocationInfo", "GetPTZLocationInfo",
         [](IMonitor* p, int64_t i) { return p->GetPTZLocationInfo(i, 1); },
         [](World& w, int s) {
             auto e = w.m_recorder.Response<MonitorGetPTZLocationInfo>(s);
             ASSERT_TRUE(e);
             EXPECT_EQ(e->m_iPTZLocation[0], 11);
             EXPECT_EQ(e->m_iPTZLocation[1], -22);
             EXPECT_EQ(e->m_iPTZLocation[2], 33);
         }},
        {"GetFisheyeLinkCfg", "GetFisheyeLinkCfg",
         [](IMonitor* p, int64_t i) { return p->GetFisheyeLinkCfg(i, 1); },
         [](World& w, int s) {
             auto e = w.m_recorder.Response<MonitorGetFisheyeLinkCfg>(s);
             ASSERT_TRUE(e);
             EXPECT_STREQ(e->m_cfgFisheyeLink.szName, "stored");
         }},
        {"SetFisheyeLinkCfg", "SetFisheyeLinkCfg",
         [](IMonitor* p, int64_t i) {
             // The name and the zoom of link 0 are read back after the loop; the row's own check
             // sees no more than the result.
             Tarsdk::FisheyeLinkCfgInfo cfg;
             SetName(cfg, "set");
             cfg.iLinkCount = 1;
             cfg.aLinks[0].iZoom = 4;
             return p->SetFisheyeLinkCfg(i, 1, cfg);
         },
         [](World& w, int s) { EXPECT_EQ(w.m_recorder.Result(s), 0); }},
        {"MasterSlaveCfg (read)", "MasterSlaveCfg",
         [](IMonitor* p, int64_t i) { return p->MasterSlaveCfg(i, 1); },
         [](World& w, int s) {
             auto e = w.m_recorder.Response<MonitorMasterSlaveCfg>(s);
             ASSERT_TRUE(e);
             EXPECT_EQ(e->m_iOperation, 0);
             EXPECT_EQ(e->m_cfgMasterSlave.iMode, 5);
         }},
        {"MasterSlaveCfg (change)", "MasterSlaveCfg",
         [](IMonitor* p, int64_t i) {
             Tarsdk::MasterSlaveCfgInfo cfg;
             cfg.iMode = 9;
             // A byte far into the block, so that a copy which stopped short of it would show in
             // the response.
             cfg.abBlock[255] = 0xAB;
             // The third argument comes back as m_iOperation: 1 here, 0 for the two-argument read
             // form.
             return p->MasterSlaveCfg(i, 1, 1, cfg);
         },
         [](World& w, int s) {
             auto e = w.m_recorder.Response<MonitorMasterSlaveCfg>(s);
             ASSERT_TRUE(e);
             EXPECT_EQ(e->m_iOperation, 1);
             EXPECT_EQ(e->m_cfgMasterSlave.iMode, 9);
             EXPECT_EQ(e->m_cfgMasterSlave.abBlock[255], 0xAB);
         }},
    };
    for (const RequestCase& c : cases) {
        for (Outcome outcome : {Outcome::Success, Outcome::SdkError, Outcome::Refused}) {
            SCOPED_TRACE(std::string(c.pszName) + (outcome == Outcome::Success    ? " success"
                                                   : outcome == Outcome::SdkError ? " SDK error"
                                                                                  : " refused"));
            // Scripts and journal are emptied on each pass, so no failure carries over and
            // journal.front() below is the call of this very request.
            w.m_sim.ClearScripts();
            w.m_sim.ClearJournal();
            Tarsdk::SimScript stScript;
            stScript.iTimes = 1;
            if (outcome == Outcome::SdkError) stScript.iErrorCode = Tarsdk::SimSdk::kErrOffline;
            if (outcome == Outcome::Refused) stScript.bRefuse = true;
            if (outcome != Outcome::Success)
                w.m_sim.Script(c.pszOperation, Tarsdk::SimSdk::kAnyDevice, stScript);
            const int iSequence = c.fnRequest(w.m_pModule, id);
            // The sequence number is positive even when the SDK refuses: the failure arrives as a
            // response with result 1, not as the return value.
            ASSERT_GT(iSequence, 0);
            EXPECT_EQ(w.m_recorder.Result(iSequence), outcome == Outcome::Success ? 0 : 1);
            // Exactly one response for each request, whichever way it ended.
            EXPECT_EQ(w.m_recorder.ResponsesTo(iSequence), 1u);
            if (outcome == Outcome::Success) c.fnCheck(w, iSequence);
            const auto journal = w.m_sim.Journal();
            ASSERT_FALSE(journal.empty());
            EXPECT_EQ(journal.front().strOperation, c.pszOperation);
            // The journal shows the device ID of the library, id, and not the simulator's own
            // idSim.
            EXPECT_EQ(journal.front().llTarget, id);
        }
    }
    // A set shows in the next get, on that channel only.
    auto e = w.m_recorder.Response<MonitorGetFisheyeLinkCfg>(w->GetFisheyeLinkCfg(id, 1));
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->m_cfgFisheyeLink.szName, "set");
    EXPECT_EQ(e->m_cfgFisheyeLink.aLinks[0].iZoom, 4);
    e = w.m_recorder.Response<MonitorGetFisheyeLinkCfg>(w->GetFisheyeLinkCfg(id, 0));
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->m_cfgFisheyeLink.szName, "");
    // A channel the camera does not have: the SDK's error.
    EXPECT_EQ(w.m_recorder.Result(w->GetPTZLocationInfo(id, 7)), 1);
    // id + 1000 belongs to no device; the request is still answered, with result 1.
    EXPECT_EQ(w.m_recorder.Result(w->GetSnapshot(id + 1000, 0)), 1);
}

TEST(MonitorTest, ASnapshotIsWrittenUnderItsExactNameAndBytes) {
    // The file name expected below spells the time in UTC, so the time zone is fixed for as long
    // as the test runs.
    kelvotest::TzScope utc;
    World w;
    const int64_t id = w.AddOnline(Profiles::Ipc("10.3.0.2", 2));
    ASSERT_NE(id, -1);
    // A colon and a slash in the channel name become underscores; the directory's slashes stay.
    const int64_t idChannel = w.ChannelID(id, CHANNEL_TYPE_VIDEO_IN, 1);
    ASSERT_NE(idChannel, -1);
    // The init-capture sends ModifyChannel once, when the lambda is built; the predicate may then
    // run for many events and only compares. The rename has to be answered before the snapshot, or
    // the file would carry the old channel name.
    ASSERT_EQ(w.m_deviceEvents.WaitFor(1,
                                       [&, s = w.m_pDeviceManager->ModifyChannel(idChannel, "Cam:1/a*b")](
                                           const kelvotest::SeenEvent& e) {
                                           return e.iStage == EVENT_STAGE_RESPONSE &&
                                                  e.uSequence == static_cast<uint32_t>(s) && e.iResult == 0;
                                       }),
              true);
    const std::string strDir = w.m_dir.Path() + "/shots";
    // The folder must exist first, since a picture for a missing folder is not written. The quotes
    // keep the shell from splitting the path.
    ASSERT_EQ(std::system(("mkdir -p '" + strDir + "'").c_str()), 0);
    EXPECT_EQ(w->SetSnapshotDir(strDir.c_str()), 0);

    // 31 January 2024, 23:59:59.123 UTC.
    ozl::DClock::UseManual(1706745599123LL);
    // Taken with the clock standing still, so the time in the file name is known to the
    // millisecond.
    auto e = w.m_recorder.Response<MonitorGetSnapshotEvent>(w->GetSnapshot(id, 1));
    ASSERT_TRUE(e);
    ASSERT_EQ(e->m_iResult, 0);
    // Waits for the picture's notification before the real clock returns; switching back earlier
    // could put another time into the name.
    auto shots = w.m_recorder.Snapshots(1);
    ozl::DClock::UseReal();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->m_iResult, 0);
    // The ID is what ties the notification to the answer of its request.
    EXPECT_EQ(shots[0]->m_iSnapshotID, e->m_iSnapshotID);
    EXPECT_EQ(shots[0]->m_i64DeviceID, id);
    EXPECT_EQ(shots[0]->m_iChannel, 1);
    // "Cam:1/a*b" turns into "Cam_1_a_b", the asterisk being replaced too. Then follow date
    // 20240131, time 235959, milliseconds 123, and the device ID after the @.
    const std::string strName = "10.3.0.2_Cam_1_a_b_20240131235959123@" + std::to_string(id) + ".jpg";
    EXPECT_EQ(shots[0]->m_strFilePath, strDir + "/" + strName);
    // ReadFile gives "<missing>" for a file it cannot open, so an absent file fails this
    // comparison as well.
    EXPECT_EQ(montest::ReadFile(strDir + "/" + strName), Tarsdk::SimSdk::SampleJpeg());
}

// SetSnapshotDir is not called here, so the path has to start with "./".
TEST(MonitorTest, SnapshotsGoToTheWorkingFolderUntilADirectoryIsSet) {
    World w;
    const int64_t id = w.AddOnline(Profiles::Ipc("10.3.0.3", 1));
    ASSERT_NE(id, -1);
    ASSERT_EQ(w.m_recorder.Result(w->GetSnapshot(id, 0)), 0);
    auto shots = w.m_recorder.Snapshots(1);
    ASSERT_EQ(shots.size(), 1u);
    // The reference points into the event that shots keeps alive; it is valid as long as that
    // vector is unchanged.
    const std::string& strPath = shots[0]->m_strFilePath;
    // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
    // name holds the time, which is not fixed here.
    ASSERT_EQ(strPath.rfind("./10.3.0.3_Camera 1_", 0), 0u) << strPath;
    // The working folder is the test's folder.
    EXPECT_EQ(montest::ReadFile(w.m_dir.Path() + "/" + strPath.substr(2)), Tarsdk::SimSdk::SampleJpeg());
}

// The first half has the picture overtake the answer that announces its ID; the second half holds
// the bus so that two pictures with one ID meet before either is written.
TEST(MonitorTest, APictureBeforeTheAnswerAndTwoPicturesUnderOneId) {
    World w;
    Tarsdk::SimSdk::DeviceId idSim = 0;
    const int64_t id = w.AddOnline(Profiles::Ipc("10.3.0.4", 1), &idSim);
    ASSERT_NE(id, -1);
    // The simulator now sends the picture first, so it arrives at a time when the answer has not
    // yet told anyone the snapshot ID.
    w.m_sim.UpdateDevice(idSim, [](Tarsdk::SimDeviceProfile& p) { p.bSnapshotPictureFirst = true; });
    auto e = w.m_recorder.Response<MonitorGetSnapshotEvent>(w->GetSnapshot(id, 0));
    ASSERT_TRUE(e);
    auto shots = w.m_recorder.Snapshots(1);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->m_iSnapshotID, e->m_iSnapshotID);
    EXPECT_EQ(montest::ReadFile(shots[0]->m_strFilePath), Tarsdk::SimSdk::SampleJpeg());

    // Two pictures under one id before the first is written: the first notification writes the second
    // picture, the second notification has no file and so fails. The bus is held in an observer call
    // meanwhile.
    std::promise<void> entered;
    // `entered` tells the test that the bus is held, `release` lets it go on.
    std::promise<void> release;
    // The hook captures this by value and is stored as a copyable callable, which a plain future
    // would prevent; a shared_future can be copied.
    std::shared_future<void> released = release.get_future().share();
    // Everything but the MakeIFrame response passes straight through, so only that one event stops
    // the bus.
    w.m_recorder.m_beforeCopy = [&entered, released](KelvoLogicEvent* p) {
        if (p->m_iStage != EVENT_STAGE_RESPONSE || p->m_iCode != KelvoLogic::EventCode::MonitorMakeIFrame)
            return;
        // A second set_value on the same promise would throw, so the test must send just one
        // MakeIFrame while this hook is in place.
        entered.set_value();
        released.wait();
    };
    ASSERT_GT(w->MakeIFrame(id + 1000, 0, 1), 0);  // an unknown device: answered with an error
    // Only once the bus stands inside the hook may the pictures be pushed; before that the first
    // could be written ahead of the second.
    entered.get_future().wait();
    Tarsdk::SimSnapshot stFirst;
    stFirst.llDeviceID = id;
    stFirst.iSnapshotID = 9001;
    stFirst.strBytes = "first picture";
    // Same device and same ID, so the two differ in their bytes alone.
    Tarsdk::SimSnapshot stSecond = stFirst;
    stSecond.strBytes = "second picture";
    // No ASSERT while the bus is held: a return here would leave it held.
    EXPECT_TRUE(w.m_sim.PushSnapshot(stFirst));
    EXPECT_TRUE(w.m_sim.PushSnapshot(stSecond));
    // Both pictures must have reached the module before the release, or the second might come
    // after the first was written.
    EXPECT_TRUE(w.m_sim.WaitAllDelivered());
    release.set_value();
    // The recorder counts from the start of the test: one notification from the first half plus
    // the two for 9001.
    shots = w.m_recorder.Snapshots(3);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[1]->m_iSnapshotID, 9001);
    EXPECT_EQ(shots[1]->m_iResult, 0);
    // The later picture has taken the place of the earlier one under ID 9001, so "first picture"
    // is never written.
    EXPECT_EQ(montest::ReadFile(shots[1]->m_strFilePath), "second picture");
    EXPECT_EQ(shots[2]->m_iSnapshotID, 9001);
    EXPECT_EQ(shots[2]->m_strFilePath, "");
    EXPECT_EQ(shots[2]->m_iResult, 1);
    // The hook refers to `entered`, a local that is destroyed before w, so it has to go before any
    // event of the shutdown could call it.
    w.m_recorder.m_beforeCopy = nullptr;
}

// Counts the files of a folder.
size_t FileCount(const std::string& strDir) {
    size_t n = 0;
    // With the error code a missing or unreadable folder ends the loop instead of throwing, and
    // the count so far is returned, 0 if it could not be opened. Subfolders count as entries too.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(strDir, ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
}

// Three parts share one recorder: six broken pictures, three paths that cannot be written, and
// then proof that good pictures still get through.
TEST(MonitorTest, BadPicturesAndPathsGiveAFailedNotificationAndLoseNothingElse) {
    World w;
    Tarsdk::SimDeviceProfile stProfile = Profiles::Ipc("10.3.0.5", 1);
    // Alarm inputs are numbered 0 to 2, while the only video input is 0, which makes 2 a valid
    // number of the wrong type.
    stProfile.iAlarmInCount = 3;
    const int64_t id = w.AddOnline(stProfile);
    ASSERT_NE(id, -1);
    // Number 2 is an alarm input only: a picture of "channel 2" has no video input to be named after.
    ASSERT_NE(w.ChannelID(id, CHANNEL_TYPE_ALARM_IN, 2), -1);
    ASSERT_EQ(w.ChannelID(id, CHANNEL_TYPE_VIDEO_IN, 2), -1);
    const std::string strDir = w.m_dir.Path() + "/bad";
    std::filesystem::create_directory(strDir);
    w->SetSnapshotDir(strDir.c_str());

    // fnBreak spoils one thing in a picture that is otherwise good, so each failure has a single
    // cause.
    struct Case {
        const char* pszName;
        std::function<void(Tarsdk::SimSnapshot&)> fnBreak;
    };
    const Case cases[] = {
        {"negative length", [](Tarsdk::SimSnapshot& s) { s.bSetLength = true, s.iLength = -5; }},
        {"empty picture", [](Tarsdk::SimSnapshot& s) { s.strBytes.clear(); }},
        {"null data", [](Tarsdk::SimSnapshot& s) { s.bNullData = true; }},
        {"unknown device", [id](Tarsdk::SimSnapshot& s) { s.llDeviceID = id + 1000; }},
        {"unknown channel", [](Tarsdk::SimSnapshot& s) { s.iChannel = 5; }},
        {"alarm input number", [](Tarsdk::SimSnapshot& s) { s.iChannel = 2; }},
    };
    // Running total of notifications. Snapshots(n) waits for the total since the start, so n has
    // to grow by one for every picture sent, or back() would be an older event.
    size_t n = 0;
    int32_t iSnapshotID = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        Tarsdk::SimSnapshot stSnapshot;
        stSnapshot.llDeviceID = id;
        // IDs run from 101 to 106, so no case can meet a picture kept under the ID of the one
        // before.
        stSnapshot.iSnapshotID = ++iSnapshotID;
        stSnapshot.strBytes = "picture";
        c.fnBreak(stSnapshot);
        // The push itself succeeds even for a broken picture; the failure shows in the
        // notification.
        ASSERT_TRUE(w.m_sim.PushSnapshot(stSnapshot));
        auto shots = w.m_recorder.Snapshots(++n);
        ASSERT_EQ(shots.size(), n);
        EXPECT_EQ(shots.back()->m_iSnapshotID, iSnapshotID);
        EXPECT_EQ(shots.back()->m_iResult, 1);
        EXPECT_EQ(shots.back()->m_strFilePath, "");
        EXPECT_EQ(FileCount(strDir), 0u);
    }

    // Paths: one too long for the converter, a name too long for the platform (both refused, never
    // cut), and a folder that does not exist (the path is reported, nothing written).
    const int64_t idChannel = w.ChannelID(id, CHANNEL_TYPE_VIDEO_IN, 0);
    // Sends the rename and waits for its response, so a snapshot taken afterwards finds the new
    // name. An ASSERT in here leaves only the lambda.
    auto rename = [&](const std::string& strName) {
        const int s = w.m_pDeviceManager->ModifyChannel(idChannel, strName.c_str());
        ASSERT_TRUE(w.m_deviceEvents.WaitFor(1, [s](const kelvotest::SeenEvent& e) {
            return e.iStage == EVENT_STAGE_RESPONSE && e.uSequence == static_cast<uint32_t>(s);
        }));
    };
    // bPathReported separates a path that could not be built, reported as empty, from one that was
    // built but could not be written.
    struct PathCase {
        const char* pszName;
        std::string strDir;
        std::string strChannelName;
        bool bPathReported;
    };
    // 300 letters exceed the 255 bytes that common file systems allow for one name, although the
    // folder itself exists; the 1100 letters lengthen the directory instead.
    const PathCase pathCases[] = {
        {"path too long", strDir + "/" + std::string(1100, 'd'), "Camera 1", false},
        {"name too long", strDir, std::string(300, 'n'), false},
        {"no such folder", strDir + "/missing", "Camera 1", true},
    };
    for (const PathCase& c : pathCases) {
        SCOPED_TRACE(c.pszName);
        // The name is set for every case, because otherwise the 300 letters would still be in
        // force for the third one.
        rename(c.strChannelName);
        w->SetSnapshotDir(c.strDir.c_str());
        // The request succeeds in all three cases, as the camera does take the picture; only
        // saving it fails.
        ASSERT_EQ(w.m_recorder.Result(w->GetSnapshot(id, 0)), 0);
        auto shots = w.m_recorder.Snapshots(++n);
        ASSERT_EQ(shots.size(), n);
        EXPECT_EQ(shots.back()->m_iResult, 1);
        if (c.bPathReported) {
            EXPECT_EQ(shots.back()->m_strFilePath.rfind(c.strDir + "/10.3.0.5_Camera 1_", 0), 0u);
        } else {
            EXPECT_EQ(shots.back()->m_strFilePath, "");
        }
        EXPECT_EQ(FileCount(strDir), 0u);
    }

    // Nothing else was lost: a picture kept under an id survives a bad one under the same id, and the
    // next snapshot is written.
    rename("Camera 1");
    // Both the channel name and the folder have to be good again, since the last path case left a
    // missing folder set.
    w->SetSnapshotDir(strDir.c_str());
    Tarsdk::SimSnapshot stGood;
    stGood.llDeviceID = id;
    stGood.iSnapshotID = 500;
    stGood.strBytes = "good";
    // Same device and ID 500 as the good picture, but without data.
    Tarsdk::SimSnapshot stBad = stGood;
    stBad.bNullData = true;
    ASSERT_TRUE(w.m_sim.PushSnapshot(stGood));
    ASSERT_TRUE(w.m_sim.PushSnapshot(stBad));
    // A failed picture is notified as well, so two more events are due.
    n += 2;
    auto shots = w.m_recorder.Snapshots(n);
    ASSERT_EQ(shots.size(), n);
    int iWritten = 0;
    // Looks at both notifications without relying on which of them got the file; exactly one must
    // have written "good".
    for (size_t i = n - 2; i < n; ++i) {
        EXPECT_EQ(shots[i]->m_iSnapshotID, 500);
        if (shots[i]->m_iResult == 0) {
            ++iWritten;
            EXPECT_EQ(montest::ReadFile(shots[i]->m_strFilePath), "good");
        }
    }
    EXPECT_EQ(iWritten, 1);
    // Names differ by the millisecond of arrival: the next picture arrives a millisecond later.
    ozl::DClock::UseManual(ozl::DClock::NowMs() + 1);
    ASSERT_EQ(w.m_recorder.Result(w->GetSnapshot(id, 0)), 0);
    shots = w.m_recorder.Snapshots(++n);
    // Only after the notification, so that the shifted clock still applies when the file is named.
    ozl::DClock::UseReal();
    ASSERT_EQ(shots.size(), n);
    EXPECT_EQ(shots.back()->m_iResult, 0);
    EXPECT_EQ(montest::ReadFile(shots.back()->m_strFilePath), Tarsdk::SimSdk::SampleJpeg());
    // The "good" picture and the sample just taken; none of the failures above left a file.
    EXPECT_EQ(FileCount(strDir), 2u);
}

// Keeps a position request waiting by silencing the camera once, then answers it by hand with a
// message of the wrong type.
TEST(MonitorTest, AnAnswerOfAnotherTypeCopiesNothingAndFails) {
    World w;
    Tarsdk::SimSdk::DeviceId idSim = 0;
    const int64_t id = w.AddOnline(Profiles::Ipc("10.3.0.6", 1), &idSim);
    ASSERT_NE(id, -1);
    // The true position is 7, so the 0 expected in the failed response cannot be mistaken for a
    // value that was read.
    w.m_sim.UpdateDevice(idSim, [](Tarsdk::SimDeviceProfile& p) { p.mapCamera[0].aPTZLocation[0] = 7; });
    Tarsdk::SimScript stSilent;
    stSilent.bNoAnswer = true;
    // One use only: the last position request of this test has to be answered normally.
    stSilent.iTimes = 1;
    w.m_sim.Script("GetPTZLocationInfo", Tarsdk::SimSdk::kAnyDevice, stSilent);
    // Emptied before the request, so the ID found in the journal is the one of this call.
    w.m_sim.ClearJournal();
    const int iSequence = w->GetPTZLocationInfo(id, 0);
    ASSERT_GT(iSequence, 0);
    int iRequestID = 0;
    // The SDK call may be made after the request has returned, so the journal is polled; 0 stands
    // for not found yet.
    ASSERT_TRUE(kelvotest::WaitUntil([&] {
        for (const auto& call : w.m_sim.Journal())
            if (call.strOperation == "GetPTZLocationInfo") iRequestID = call.iRequestID;
        return iRequestID != 0;
    }));
    ASSERT_GT(iRequestID, 0);
    // Unanswered: still parked, no response.
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    EXPECT_EQ(w.m_recorder.ResponsesTo(iSequence), 0u);
    // A snapshot answer under its id: delivered, failed, nothing copied.
    auto pWrong = std::make_shared<Tarsdk::SdkSnapshotAnswerMsg>();
    // Kind and request ID fit the waiting request, only the type does not, so the message finds
    // its request and fails on the payload.
    pWrong->iType = Tarsdk::SDK_MSG_SNAPSHOT_STARTED;
    pWrong->iKind = Tarsdk::SDK_MSG_RESPONSE;
    pWrong->iRequestID = iRequestID;
    pWrong->llDeviceID = id;
    pWrong->stPayload.iSnapshotID = 1234;
    ASSERT_TRUE(w.m_sim.Push(pWrong));
    auto e = w.m_recorder.Response<MonitorGetPTZLocationInfo>(iSequence);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->m_iResult, 1);
    // Neither the camera's 7 nor anything of the snapshot answer has got into the position.
    EXPECT_EQ(e->m_iPTZLocation[0], 0);
    // A second answer under the same id finds nothing parked.
    ASSERT_TRUE(w.m_sim.Push(pWrong));
    ASSERT_TRUE(w.m_sim.WaitAllDelivered());
    EXPECT_EQ(w.m_recorder.Result(w->GetPTZLocationInfo(id, 0)), 0);
    // Counted after a whole further request has been answered, which gives a second response to
    // the old one time to show up.
    EXPECT_EQ(w.m_recorder.ResponsesTo(iSequence), 1u);
}

// Two set-ups: a module on its own, which can post nothing, and one inside the library without an
// SDK, which posts and has every request refused.
TEST(MonitorTest, WithoutABusOrAnSdkNothingIsPostedOrEverythingIsRefused) {
    Monitor alone(nullptr, nullptr, "");
    // -1 in place of a sequence number means that no response will follow. Init and UnInit still
    // report 0.
    EXPECT_EQ(alone.GetSnapshot(1, 0), -1);
    EXPECT_EQ(alone.MasterSlaveCfg(1, 0), -1);
    EXPECT_EQ(alone.Init(), 0);
    EXPECT_EQ(alone.UnInit(), 0);

    kelvotest::TempDir dir(true);
    KelvoLogicImpl impl{LibraryModules()};
    impl.Init(nullptr, dir.Path().c_str());
    auto* pMonitor = dynamic_cast<IMonitor*>(impl.GetLogicMdl(LOGIC_MDL_MONITOR));
    // The cast gives null if the module does not offer this interface, so it is checked before the
    // first use.
    ASSERT_NE(pMonitor, nullptr);
    montest::Recorder recorder;
    pMonitor->AddObserver(&recorder);
    Tarsdk::FisheyeLinkCfgInfo cfg;
    // The list is built before the loop starts, so all six requests are sent first and their
    // results are then collected by sequence number.
    for (int iSequence : {pMonitor->GetSnapshot(1, 0), pMonitor->MakeIFrame(1, 0, 1),
                          pMonitor->GetPTZLocationInfo(1, 0), pMonitor->GetFisheyeLinkCfg(1, 0),
                          pMonitor->SetFisheyeLinkCfg(1, 0, cfg), pMonitor->MasterSlaveCfg(1, 0)}) {
        ASSERT_GT(iSequence, 0);
        EXPECT_EQ(recorder.Result(iSequence), 1);
    }
    // The recorder is declared after impl and so is destroyed before it; the module must drop its
    // pointer first.
    pMonitor->DelObserver(&recorder);
    impl.UnInit();
}

}  // namespace
