// The organisation backups through the module on a real bus: the copy over the live folder at start and
// stop, the backup after saves and e-map edits, the intact and parse checks, snapshot folders from a set
// clock, damaged live files kept aside, a module that never loaded, and long paths.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "DeviceManagerTestSupport.h"
#include "FileSetCommit.h"
#include "KelvoEventCodes.h"
#include "WaitUntil.h"
#include "win/WinTestHooks.h"

namespace {

using namespace KelvoLogic;
using dmtest::World;

const char* const kKindFiles[] = {OrganizationManager::GROUP_FILE, OrganizationManager::REGION_FILE,
                                  OrganizationManager::DEVICE_FILE, OrganizationManager::CHANNEL_FILE,
                                  OrganizationManager::EMAP_FILE};

// An organisation with one named group, written at the index path.
void WriteOrganization(const std::string& strOwner, const std::string& strIndex,
                       const std::string& strGroup) {
    dmtest::OrgFiles org(strOwner);
    org->AddGroup(DEFAULT_NODE_ID, strGroup.c_str());
    org.AddDevice("Cam", "10.9.0.1", 37777);
    org.SaveTo(strIndex);
}

bool HasGroupNamed(World& w, const std::string& strName) {
    std::vector<GroupNode> vecGroups;
    w->GetAllGroups(vecGroups);
    for (const GroupNode& node : vecGroups) {
        if (node.name == strName) return true;
    }
    return false;
}

// The folder the damaged live files were kept in ("Organization.damaged-<stamp>"), or empty.
std::string KeptDamagedFolder(const std::string& strDir) {
    std::string strKept;
    boost::system::error_code ec;
    for (boost::filesystem::directory_iterator it(strDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string strName = it->path().filename().string();
        if (strName.rfind("Organization.damaged-", 0) == 0) strKept = it->path().string();
    }
    return strKept;
}

TEST(DeviceManagerBackupConcurrencyTest, AFirstStartCopiesNothingAndTheFirstBackupMakesTheRoot) {
    World w(true, false);
    WriteOrganization(w.Dir(), w.LiveIndex(), "Live");
    auto before = dmtest::FolderFiles(w.LiveFolder());
    w.Start();
    EXPECT_FALSE(orgtest::Exists(w.BackupRoot()));
    EXPECT_EQ(dmtest::FolderFiles(w.LiveFolder()), before);

    w->EnableAutoLogin(false);
    ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
    ASSERT_EQ(w.Result(w->AddEmap(ROOT_NODE_ID, DEFAULT_NODE_ID, DEFAULT_NODE_ID, "Plan", "", "plan.png")),
              0);
    auto backup = dmtest::FolderFiles(w.BackupRoot());
    ASSERT_EQ(backup.count(OrganizationManager::INDEX_FILE), 1u);
    for (const char* pszKind : kKindFiles) EXPECT_EQ(backup.count(pszKind), 1u) << pszKind;
    EXPECT_NE(backup.at(OrganizationManager::EMAP_FILE).find("plan.png"), std::string::npos);
    // The verified backup was copied over the live files.
    auto live = dmtest::FolderFiles(w.LiveFolder());
    for (const auto& file : backup) EXPECT_EQ(live[file.first], file.second) << file.first;

    // A failed e-map edit makes no backup.
    orgtest::WriteFile(w.BackupRoot() + "marker.txt", "unchanged");
    ASSERT_EQ(w.Result(w->DelEmap(4242)), 1);
    EXPECT_EQ(dmtest::FolderFiles(w.LiveFolder()).count("marker.txt"), 0u);
}

TEST(DeviceManagerBackupConcurrencyTest, AnIntactBackupReplacesTheLiveFilesBeforeTheFirstLoad) {
    World w(true, false);
    WriteOrganization(w.Dir(), w.LiveIndex(), "Live");
    WriteOrganization(w.Dir(), w.BackupRoot() + OrganizationManager::INDEX_FILE, "Backed up");
    orgtest::LogCapture log;
    w.Start();
    auto backup = dmtest::FolderFiles(w.BackupRoot());
    EXPECT_EQ(dmtest::FolderFiles(w.LiveFolder()), backup);
    for (const auto& file : backup) {
        std::string strLine =
            "CopyFile from  " + w.BackupRoot() + file.first + "  to  " + w.LiveFolder() + file.first + ".";
        EXPECT_TRUE(log.Has(ozl::LOG_TRACE, strLine)) << strLine;
    }
    w->EnableAutoLogin(false);
    ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
    EXPECT_TRUE(HasGroupNamed(w, "Backed up"));
}

TEST(DeviceManagerBackupConcurrencyTest, ABackupThatIsNotIntactOrDoesNotParseIsNotCopied) {
    const struct {
        const char* pszWhat;
        const char* pszFile;
        std::string strData;
    } kCases[] = {
        {"an empty kind file", OrganizationManager::EMAP_FILE, ""},
        {"a kind file of zero bytes", OrganizationManager::CHANNEL_FILE, std::string(16, '\0')},
        {"a kind file that does not parse", OrganizationManager::GROUP_FILE, "not xml at all"},
        {"an index that does not parse", OrganizationManager::INDEX_FILE, "<Organization version=\"1.0\">"},
        {"an index without a kind", OrganizationManager::INDEX_FILE,
         "<Organization version=\"1.0\"><Group>OrganizationGroup.xml</Group></Organization>"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        World w(true, false);
        WriteOrganization(w.Dir(), w.LiveIndex(), "Live");
        WriteOrganization(w.Dir(), w.BackupRoot() + OrganizationManager::INDEX_FILE, "Backed up");
        orgtest::WriteFile(w.BackupRoot() + c.pszFile, c.strData);
        auto live = dmtest::FolderFiles(w.LiveFolder());
        w.Start();
        EXPECT_EQ(dmtest::FolderFiles(w.LiveFolder()), live);
        w.Stop();  // the destructor's copy is refused as well
        EXPECT_EQ(dmtest::FolderFiles(w.LiveFolder()), live);
    }
}

TEST(DeviceManagerBackupConcurrencyTest, TemporaryFilesOfTheBackupAreNeverCopied) {
    World w(true, false);
    WriteOrganization(w.Dir(), w.LiveIndex(), "Live");
    WriteOrganization(w.Dir(), w.BackupRoot() + OrganizationManager::INDEX_FILE, "Backed up");
    // A write cut short: an empty temporary file beside the index.
    orgtest::WriteFile(w.BackupRoot() + OrganizationManager::INDEX_FILE + ".tmp", "");
    w.Start();
    auto live = dmtest::FolderFiles(w.LiveFolder());
    EXPECT_EQ(live.count(std::string(OrganizationManager::INDEX_FILE) + ".tmp"), 0u);
    EXPECT_EQ(live.at(OrganizationManager::INDEX_FILE),
              orgtest::ReadFile(w.BackupRoot() + OrganizationManager::INDEX_FILE));
}

TEST(DeviceManagerBackupConcurrencyTest, ASaveIsBackedUpSoTheNextStartKeepsIt) {
    std::string strDir;
    {
        World w;
        strDir = w.Dir();
        WriteOrganization(w.Dir(), w.LiveIndex(), "Live");
        w->EnableAutoLogin(false);
        ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
        // An earlier backup that the save must overtake.
        ASSERT_EQ(w.Result(w->AddEmap(ROOT_NODE_ID, DEFAULT_NODE_ID, DEFAULT_NODE_ID, "Plan", "", "")), 0);
        ASSERT_EQ(w.Result(w->AddGroup(DEFAULT_NODE_ID, "Saved group")), 0);
        ASSERT_EQ(w.Result(w->Save(w.LiveIndex().c_str())), 0);
        EXPECT_NE(orgtest::ReadFile(w.BackupRoot() + OrganizationManager::GROUP_FILE).find("Saved group"),
                  std::string::npos);
        // A module made now copies the backup over the live files: the saved group stays.
        w.Stop();
        w.Start();
        ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
        EXPECT_TRUE(HasGroupNamed(w, "Saved group"));
    }
}

TEST(DeviceManagerBackupConcurrencyTest, AModuleThatNeverLoadedBacksNothingUp) {
    World w(true, false);
    WriteOrganization(w.Dir(), w.LiveIndex(), "Live");
    auto live = dmtest::FolderFiles(w.LiveFolder());
    w.Start();
    orgtest::LogCapture log;
    w.Stop();
    EXPECT_FALSE(orgtest::Exists(w.BackupRoot()));
    EXPECT_EQ(dmtest::FolderFiles(w.LiveFolder()), live);
    bool bLogged = false;
    for (const ozl::DLogLine& line : log.Lines())
        bLogged |=
            line.iLevel == ozl::LOG_ERROR && line.strText.find("nothing backed up") != std::string::npos;
    EXPECT_TRUE(bLogged);

    // Paths that name no file: nothing is written either. (Their folders do not exist, so the loads fail
    // without reading anything.)
    for (std::string strPath :
         {std::string("missing/."), std::string("missing/.."), std::string("missing/"), std::string("")}) {
        SCOPED_TRACE(strPath);
        w.Start();
        w->EnableAutoLogin(false);
        EXPECT_EQ(w.Result(w->Load(strPath.c_str())), 1);
        EXPECT_EQ(w.Result(w->AddEmap(ROOT_NODE_ID, DEFAULT_NODE_ID, DEFAULT_NODE_ID, "Plan", "", "")), 0);
        w.Stop();
        EXPECT_FALSE(orgtest::Exists(w.BackupRoot()));
        EXPECT_EQ(dmtest::FolderFiles(w.LiveFolder()), live);
    }
}

TEST(DeviceManagerBackupConcurrencyTest, ALoadPathWithoutAFolderNamesTheBackupIndex) {
    World w;
    WriteOrganization(w.Dir(), w.Dir() + "/Plain.xml", "Plain");
    w->EnableAutoLogin(false);
    // The working directory is the configuration directory, so the bare name is found.
    ASSERT_EQ(w.Result(w->Load("Plain.xml")), 0);
    ASSERT_EQ(w.Result(w->AddEmap(ROOT_NODE_ID, DEFAULT_NODE_ID, DEFAULT_NODE_ID, "Plan", "", "")), 0);
    EXPECT_TRUE(orgtest::Exists(w.BackupRoot() + "Plain.xml"));
}

TEST(DeviceManagerBackupConcurrencyTest, ABackupFailingItsCheckIsKeptInASnapshotFolder) {
    SYSTEMTIME stMoment = {2024, 1, 3, 31, 23, 59, 59, 0};
    WinTestHooks::SetLocalTime(stMoment);
    World w;
    // An index named like a kind file is overwritten by that kind's file during the save: the save
    // succeeds, the check fails.
    std::string strIndex = w.Dir() + "/Odd/" + OrganizationManager::GROUP_FILE;
    WriteOrganization(w.Dir(), w.LiveIndex(), "Live");
    orgtest::MakeDir(w.Dir() + "/Odd");
    w->EnableAutoLogin(false);
    w.Result(w->Load(strIndex.c_str()));
    auto live = dmtest::FolderFiles(w.LiveFolder());
    // Not safely on disk, the edit is not answered as done.
    ASSERT_EQ(w.Result(w->AddEmap(ROOT_NODE_ID, DEFAULT_NODE_ID, DEFAULT_NODE_ID, "First", "", "")), 1);
    std::string strSnapshot = w.BackupRoot() + "20240131235959/";
    auto snapshot = dmtest::FolderFiles(strSnapshot);
    EXPECT_EQ(snapshot, dmtest::FolderFiles(w.BackupRoot()));
    EXPECT_NE(snapshot.at(OrganizationManager::EMAP_FILE).find("First"), std::string::npos);
    // Not parsing, it was not copied over the live files.
    EXPECT_EQ(dmtest::FolderFiles(w.LiveFolder()), live);

    // A second one in the same second overwrites the first one's copies.
    ASSERT_EQ(w.Result(w->AddEmap(ROOT_NODE_ID, DEFAULT_NODE_ID, DEFAULT_NODE_ID, "Second", "", "")), 1);
    EXPECT_NE(dmtest::FolderFiles(strSnapshot).at(OrganizationManager::EMAP_FILE).find("Second"),
              std::string::npos);
    WinTestHooks::Reset();
}

TEST(DeviceManagerBackupConcurrencyTest, ABackupPassingItsCheckMakesNoSnapshotFolder) {
    World w;
    WriteOrganization(w.Dir(), w.LiveIndex(), "Live");
    w->EnableAutoLogin(false);
    ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
    ASSERT_EQ(w.Result(w->AddEmap(ROOT_NODE_ID, DEFAULT_NODE_ID, DEFAULT_NODE_ID, "Plan", "", "")), 0);
    boost::system::error_code ec;
    for (boost::filesystem::directory_iterator it(w.BackupRoot(), ec), end; !ec && it != end;
         it.increment(ec)) {
        EXPECT_FALSE(boost::filesystem::is_directory(it->path())) << it->path();
    }
}

TEST(DeviceManagerBackupConcurrencyTest, ALiveOrganisationThatFailedToLoadIsKeptAsideFirst) {
    World w;
    orgtest::MakeDir(w.LiveFolder());
    orgtest::WriteFile(w.LiveIndex(), "<Organization version=\"1.0\"><Group>");  // cut short by a crash
    w->EnableAutoLogin(false);
    EXPECT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 1);
    EXPECT_EQ(w->GetDevice(1), nullptr);
    w.Stop();  // its last backup is copied over the live folder
    const std::string strKept = KeptDamagedFolder(w.Dir());
    ASSERT_FALSE(strKept.empty());
    EXPECT_EQ(orgtest::ReadFile(strKept + "/" + OrganizationManager::INDEX_FILE),
              "<Organization version=\"1.0\"><Group>");
    OrganizationManager check(nullptr, w.Dir().c_str());
    EXPECT_TRUE(check.CheckOrganizationXml(w.LiveIndex().c_str()));
}

// The start's copy repairs a live organisation that does not read: its files are kept aside first, and two
// warnings name the kept folder and what was restored from where. A live set that reads is replaced
// without a word (the test above).
TEST(DeviceManagerBackupConcurrencyTest, ADamagedLiveOrganisationRestoredFromTheBackupIsKeptAndTold) {
    World w(true, false);
    orgtest::MakeDir(w.LiveFolder());
    orgtest::WriteFile(w.LiveIndex(), "<Organization version=\"1.0\"><Group>");
    WriteOrganization(w.Dir(), w.BackupRoot() + OrganizationManager::INDEX_FILE, "Backed up");
    orgtest::LogCapture log;
    w.Start();
    EXPECT_EQ(dmtest::FolderFiles(w.LiveFolder()), dmtest::FolderFiles(w.BackupRoot()));
    const std::string strKept = KeptDamagedFolder(w.Dir());
    ASSERT_FALSE(strKept.empty());
    EXPECT_EQ(orgtest::ReadFile(strKept + "/" + OrganizationManager::INDEX_FILE),
              "<Organization version=\"1.0\"><Group>");
    std::string strLive = w.LiveFolder();
    strLive.pop_back();
    EXPECT_TRUE(
        log.Has(ozl::LOG_WARN, "kept the damaged organisation files of " + strLive + " in " + strKept));
    EXPECT_TRUE(log.Has(ozl::LOG_WARN, "the organisation in " + w.LiveFolder() +
                                           " could not be read; restored from the backup in " +
                                           w.BackupRoot()));
    w->EnableAutoLogin(false);
    ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
    EXPECT_TRUE(HasGroupNamed(w, "Backed up"));
}

TEST(DeviceManagerBackupConcurrencyTest, LongPathsAreUsedWholeAndTooLongOnesRefused) {
    World w(true, false);
    // A configuration directory deeper than 260 characters.
    std::string strDeep = w.Dir();
    while (strDeep.size() < 400) strDeep += "/" + std::string(60, 'd');
    orgtest::MakeDir(strDeep);
    dmtest::SetConfigDir(strDeep);
    std::string strIndex = strDeep + "/Organization/" + OrganizationManager::INDEX_FILE;
    WriteOrganization(w.Dir(), strIndex, "Deep");
    w.Start();
    w->EnableAutoLogin(false);
    ASSERT_EQ(w.Result(w->Load(strIndex.c_str())), 0);
    ASSERT_EQ(w.Result(w->AddEmap(ROOT_NODE_ID, DEFAULT_NODE_ID, DEFAULT_NODE_ID, "Plan", "", "")), 0);
    EXPECT_TRUE(orgtest::Exists(strDeep + "/OrganizationBackup/" + OrganizationManager::EMAP_FILE));
    w.Stop();

    // A folder name longer than the platform allows: refused and logged, nothing written anywhere.
    std::string strTooLong = w.Dir() + "/" + std::string(300, 'x');
    dmtest::SetConfigDir(strTooLong);
    orgtest::LogCapture log;
    w.Start();
    w->EnableAutoLogin(false);
    ASSERT_EQ(w.Result(w->Load(strIndex.c_str())), 0);
    // The backup cannot be written: the edit is not answered as done.
    ASSERT_EQ(w.Result(w->AddEmap(ROOT_NODE_ID, DEFAULT_NODE_ID, DEFAULT_NODE_ID, "Plan", "", "")), 1);
    w.Stop();
    bool bRefused = false;
    for (const ozl::DLogLine& line : log.Lines()) {
        bRefused |= line.iLevel == ozl::LOG_ERROR && line.strText.find("path too long") != std::string::npos;
    }
    EXPECT_TRUE(bRefused);
    dmtest::SetConfigDir(w.Dir());
}

// The tree in a folder as a fresh store loads it (its own dump), or "" when nothing loads.
std::string TreeIn(const World& w, const std::string& strIndex) {
    OrganizationManager store(nullptr, w.Dir().c_str());
    store.Init();
    if (store.LoadOrganizationXml(strIndex.c_str()) != 0) return "";
    std::string strDump = orgtest::Dump(store);
    store.UnInit();
    return strDump;
}

size_t DevicesIn(const World& w, const std::string& strIndex) {
    OrganizationManager store(nullptr, w.Dir().c_str());
    store.Init();
    store.LoadOrganizationXml(strIndex.c_str());
    std::vector<int64_t> vecIds;
    store.GetAllDeviceIds(vecIds);
    store.UnInit();
    return vecIds.size();
}

// What was answered is on disk at the answer, in the live folder and in the backup: a kill right after
// it (the folders as they are then) and a restart keep it.
TEST(DeviceManagerBackupConcurrencyTest, AnsweredDeletesAndRefusedAddsAreOnDiskAtTheAnswer) {
    World w;
    WriteOrganization(w.Dir(), w.LiveIndex(), "Live");
    ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
    std::vector<int64_t> vecIds;
    w->GetAllDeviceIds(vecIds);
    ASSERT_EQ(vecIds.size(), 1u);
    const std::string strBackupIndex = w.BackupRoot() + OrganizationManager::INDEX_FILE;

    // A log-in the SDK refuses: the add leaves no trace on disk.
    Tarsdk::SimScript stRefuse;
    stRefuse.iErrorCode = Tarsdk::SimSdk::kErrBadArgument;
    stRefuse.iTimes = 1;
    w.m_sim.Script("LoginDevice", Tarsdk::SimSdk::kAnyDevice, stRefuse);
    ASSERT_EQ(w.Result(w->AddDevice(DEFAULT_NODE_ID, "x", "10.2.0.9", 37777, "u", "p", 1, 0, 0)), 1);
    EXPECT_EQ(DevicesIn(w, w.LiveIndex()), 1u);
    EXPECT_EQ(DevicesIn(w, strBackupIndex), 1u);

    ASSERT_EQ(w.Result(w->DelDevice(vecIds[0])), 0);
    // The files as a kill at this moment would leave them.
    kelvotest::TempDir crash;
    for (const char* pszFolder : {"Organization", "OrganizationBackup"}) {
        orgtest::MakeDir(crash.File(pszFolder));
        for (const auto& file : dmtest::FolderFiles(w.Dir() + "/" + pszFolder)) {
            orgtest::WriteFile(crash.File(std::string(pszFolder) + "/" + file.first), file.second);
        }
    }
    EXPECT_EQ(DevicesIn(w, crash.File("Organization/Organization.xml")), 0u);
    EXPECT_EQ(DevicesIn(w, crash.File("OrganizationBackup/Organization.xml")), 0u);
    w.Stop();
    w.Start();
    ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
    vecIds.clear();
    w->GetAllDeviceIds(vecIds);
    EXPECT_TRUE(vecIds.empty()) << "the deleted device does not come back";
}

// An add refused however it is refused (no SDK at all, the SDK at once, the SDK's answer) leaves the
// device neither in the tree nor in memory nor in any file, so a restart does not bring it back.
TEST(DeviceManagerBackupConcurrencyTest, ARefusedAddLeavesNoTraceAfterARestart) {
    struct Case {
        const char* pszName;
        bool bWithSdk;
        bool bRefuseAtOnce;
    } cases[] = {
        {"no SDK", false, false}, {"the SDK at once", true, true}, {"the SDK's answer", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        World w(c.bWithSdk);
        WriteOrganization(w.Dir(), w.LiveIndex(), "Live");
        ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
        std::vector<int64_t> vecBefore;
        w->GetAllDeviceIds(vecBefore);
        ASSERT_EQ(vecBefore.size(), 1u);
        Tarsdk::SimScript stRefuse;
        if (c.bRefuseAtOnce) {
            stRefuse.bRefuse = true;
        } else {
            stRefuse.iErrorCode = Tarsdk::SimSdk::kErrBadArgument;
        }
        w.m_sim.Script("LoginDevice", Tarsdk::SimSdk::kAnyDevice, stRefuse);
        const int iAdd = w->AddDevice(DEFAULT_NODE_ID, "x", "10.2.0.9", 37777, "u", "p", 1, 0, 0);
        ASSERT_EQ(w.Result(iAdd), 1);
        const int64_t idAdded = w.m_recorder.IdOf(iAdd);
        ASSERT_GT(idAdded, vecBefore[0]) << "the store took the device before the refusal";
        std::vector<int64_t> vecAfter;
        w->GetAllDeviceIds(vecAfter);
        EXPECT_EQ(vecAfter, vecBefore) << "not in the tree";
        EXPECT_EQ(w->GetDevice(idAdded), nullptr) << "no object";
        EXPECT_EQ(DevicesIn(w, w.LiveIndex()), 1u);
        EXPECT_EQ(DevicesIn(w, w.BackupRoot() + OrganizationManager::INDEX_FILE), 1u);
        w.Stop();
        w.Start();
        ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
        vecAfter.clear();
        w->GetAllDeviceIds(vecAfter);
        EXPECT_EQ(vecAfter, vecBefore) << "the refused device does not come back";
    }
}

// A second load that fails keeps the tree and the device objects; stopping then writes the same tree.
TEST(DeviceManagerBackupConcurrencyTest, AFailedReloadChangesNothing) {
    World w;
    WriteOrganization(w.Dir(), w.LiveIndex(), "Live");
    w->EnableAutoLogin(false);
    ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
    ASSERT_EQ(w.Result(w->AddEmap(ROOT_NODE_ID, DEFAULT_NODE_ID, DEFAULT_NODE_ID, "Plan", "", "")), 0);
    const std::string strBackupIndex = w.BackupRoot() + OrganizationManager::INDEX_FILE;
    const std::string strLive = TreeIn(w, w.LiveIndex());
    ASSERT_NE(strLive, "");
    ASSERT_EQ(TreeIn(w, strBackupIndex), strLive);
    std::vector<int64_t> vecIds;
    w->GetAllDeviceIds(vecIds);
    ASSERT_EQ(vecIds.size(), 1u);

    orgtest::MakeDir(w.Dir() + "/Broken");
    orgtest::WriteFile(w.Dir() + "/Broken/Organization.xml", "<Organization version=\"1.0\"><Group>");
    for (std::string strPath :
         {w.Dir() + "/Broken/Organization.xml", w.Dir() + "/Missing/Organization.xml"}) {
        SCOPED_TRACE(strPath);
        EXPECT_EQ(w.Result(w->Load(strPath.c_str())), 1);
        IDevice* pDevice = w->GetDevice(vecIds[0]);
        EXPECT_NE(pDevice, nullptr);
        if (pDevice != nullptr) pDevice->Release();
        std::vector<EmapNode> vecEmaps;
        w->GetAllEmaps(vecEmaps);
        EXPECT_EQ(vecEmaps.size(), 2u);
    }
    w.Stop();
    EXPECT_EQ(TreeIn(w, w.LiveIndex()), strLive);
    EXPECT_EQ(TreeIn(w, strBackupIndex), strLive);
}

// The start-up copy takes only a whole backup: an interrupted backup save is finished when its commit
// record exists and dropped when it does not, and the live folder gets the result in one piece.
TEST(DeviceManagerBackupConcurrencyTest, AnInterruptedBackupIsFinishedOrDroppedBeforeItIsCopied) {
    for (bool bRecorded : {true, false}) {
        SCOPED_TRACE(bRecorded ? "with its commit record" : "without a commit record");
        World w(true, false);
        WriteOrganization(w.Dir(), w.LiveIndex(), "Live");
        const std::string strBackupIndex = w.BackupRoot() + OrganizationManager::INDEX_FILE;
        WriteOrganization(w.Dir(), strBackupIndex, "Old backup");
        const std::string strOld = TreeIn(w, strBackupIndex);
        // The new set beside the old one, as a save leaves it just before its renames.
        kelvotest::TempDir next;
        WriteOrganization(w.Dir(), next.File("Organization.xml"), "New backup");
        for (const auto& file : dmtest::FolderFiles(next.Path())) {
            orgtest::WriteFile(w.BackupRoot() + file.first + ".tmp", file.second);
        }
        if (bRecorded) {
            orgtest::WriteFile(w.BackupRoot() + FileSetCommit::RECORD_FILE,
                               FileSetCommit::RecordText(OrganizationManager::SetNamesOf(strBackupIndex)));
        }
        const std::string strExpected = TreeIn(w, next.File("Organization.xml"));
        ASSERT_NE(strExpected, strOld);
        w.Start();
        EXPECT_EQ(TreeIn(w, w.LiveIndex()), bRecorded ? strExpected : strOld);
        EXPECT_EQ(TreeIn(w, w.LiveIndex()), TreeIn(w, strBackupIndex));
        for (const auto& file : dmtest::FolderFiles(w.LiveFolder())) {
            EXPECT_EQ(file.first.find(".tmp"), std::string::npos) << file.first;
        }
        EXPECT_FALSE(orgtest::Exists(w.BackupRoot() + FileSetCommit::RECORD_FILE));
    }
}

// A successful reload whose tree no longer holds a device logs it out and detaches it, as a delete does,
// without announcing a delete.
TEST(DeviceManagerBackupConcurrencyTest, DevicesTheReloadedTreeDropsAreLoggedOutAndDetached) {
    World w;
    namespace Profiles = Tarsdk::SimProfiles;
    w.m_sim.AddDevice(Profiles::Ipc("10.2.0.7"));
    auto notified = [&](int iCode) {
        return w.m_recorder.Count([&](const kelvotest::SeenEvent& e) {
            return e.iStage == EVENT_STAGE_NOTIFY && e.iCode == iCode;
        });
    };
    EXPECT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 1);  // a fresh installation
    ASSERT_EQ(w.Result(w->AddDevice(DEFAULT_NODE_ID, "cam", "10.2.0.7", Profiles::kPort, Profiles::kUserName,
                                    Profiles::kPassword, 1, 0, 0)),
              0);
    ASSERT_TRUE(w.m_recorder.WaitFor(1, [&](const kelvotest::SeenEvent& e) {
        return e.iStage == EVENT_STAGE_NOTIFY &&
               e.iCode == KelvoLogic::EventCode::DeviceManagerNotifyUpdateFinish;
    }));
    std::vector<int64_t> vecIds;
    w->GetAllDeviceIds(vecIds);
    ASSERT_EQ(vecIds.size(), 1u);
    const int64_t id = vecIds[0];
    ASSERT_TRUE(w->IsDeviceOnline(id));
    ASSERT_NE(w.m_sim.AttachedHandle(id), 0);
    const size_t nLogouts = dmtest::CallsOf(w.m_sim, "LogoutDevice").size();
    const size_t nDeletes = notified(1017);

    const std::string strOther = w.Dir() + "/Other/Organization.xml";
    {
        // A tree without the device added above.
        dmtest::OrgFiles org(w.Dir());
        org->AddGroup(DEFAULT_NODE_ID, "Other");
        org.SaveTo(strOther);
    }
    w->EnableAutoLogin(false);
    ASSERT_EQ(w.Result(w->Load(strOther.c_str())), 0);
    EXPECT_EQ(w->GetDevice(id), nullptr);
    EXPECT_EQ(w.m_sim.AttachedHandle(id), 0);
    EXPECT_EQ(dmtest::CallsOf(w.m_sim, "LogoutDevice").size(), nLogouts + 1);
    EXPECT_EQ(notified(1017), nDeletes);
}

// Another client stopped while it holds the folders' locks does not hold the bus: an addition is answered
// as a failed backup is (undone, result 1, the reason logged) once the bounded wait ends, other requests
// are answered meanwhile, a Save fails the same way, and once the locks are let go the next addition is
// on disk in both folders.
TEST(DeviceManagerBackupConcurrencyTest, AStoppedClientHoldingTheLockDelaysAnAdditionOnlyToTheBound) {
    World w;
    WriteOrganization(w.Dir(), w.LiveIndex(), "Live");
    w->EnableAutoLogin(false);
    ASSERT_EQ(w.Result(w->Load(w.LiveIndex().c_str())), 0);
    ASSERT_EQ(w.Result(w->AddDevice(DEFAULT_NODE_ID, "first", "10.2.1.1", 37777, "u", "p", 1, 0, 0)), 0);
    const std::string strBackupIndex = w.BackupRoot() + OrganizationManager::INDEX_FILE;
    ASSERT_EQ(DevicesIn(w, strBackupIndex), 2u);

    const std::string strLock = FileSetCommit::LockPath(w.BackupRoot());
    const std::string strLiveLock = FileSetCommit::LockPath(w.LiveFolder());
    int fds[2];
    ASSERT_EQ(0, ::pipe(fds));
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (const std::string& strPath : {strLock, strLiveLock}) {
            int iFd = ::open(strPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (iFd < 0 || ::flock(iFd, LOCK_EX) != 0) _exit(1);
        }
        char c = 'h';
        if (::write(fds[1], &c, 1) != 1) _exit(1);
        ::raise(SIGSTOP);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(1, ::read(fds[0], &c, 1));
    ::close(fds[0]);
    ::close(fds[1]);
    ASSERT_TRUE(kelvotest::WaitUntil([pid] {
        int iStatus = 0;
        return ::waitpid(pid, &iStatus, WUNTRACED | WNOHANG) == pid && WIFSTOPPED(iStatus);
    }));
    {
        orgtest::LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        const int iAdd = w->AddDevice(DEFAULT_NODE_ID, "second", "10.2.1.2", 37777, "u", "p", 1, 0, 0);
        const int iOther = w->DelGroup(-12345);
        EXPECT_EQ(w.Result(iAdd), 1);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(w.Result(iOther), 0) << "the bus goes on while the client stays stopped";
        EXPECT_GE(waited, std::chrono::milliseconds(DeviceManager::BUS_LOCK_WAIT_MS - 100));
        EXPECT_LT(waited, std::chrono::milliseconds(DeviceManager::BUS_LOCK_WAIT_MS + 4000));
        EXPECT_TRUE(log.Has(6, "cannot lock " + strLock + ": another writer has held it for " +
                                   std::to_string(DeviceManager::BUS_LOCK_WAIT_MS) + " ms"));
        EXPECT_TRUE(log.Has(6, "save_file " + w.BackupRoot() + OrganizationManager::INDEX_FILE + " failed."));
    }
    std::vector<int64_t> vecIds;
    w->GetAllDeviceIds(vecIds);
    EXPECT_EQ(vecIds.size(), 2u) << "the refused addition is undone";
    {
        // The host's Save of the live folder is bounded the same way.
        orgtest::LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(w.Result(w->Save(w.LiveIndex().c_str())), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  std::chrono::milliseconds(DeviceManager::BUS_LOCK_WAIT_MS + 4000));
        EXPECT_TRUE(log.Has(6, "cannot lock " + strLiveLock + ": another writer has held it for " +
                                   std::to_string(DeviceManager::BUS_LOCK_WAIT_MS) + " ms"));
    }

    ASSERT_EQ(0, ::kill(pid, SIGKILL));
    int iStatus = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &iStatus, 0));
    ASSERT_EQ(w.Result(w->AddDevice(DEFAULT_NODE_ID, "third", "10.2.1.3", 37777, "u", "p", 1, 0, 0)), 0);
    EXPECT_EQ(DevicesIn(w, strBackupIndex), 3u);
    EXPECT_EQ(DevicesIn(w, w.LiveIndex()), 3u);
    EXPECT_EQ(TreeIn(w, w.LiveIndex()), TreeIn(w, strBackupIndex));
}

}  // namespace
