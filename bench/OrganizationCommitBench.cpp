// The organisation store's durability costs, measured side by side in one run:
// (a) a save of a 10,000-device tree as one commit beside the same six files each replaced on its own;
// (b) device additions through the module (auto-login off) to trees of 0, 2,500, 5,000 and 10,000 devices
//     x 32 channels, one at a time (each answered before the next), beside one durable write of the same
//     six files (each replaced atomically); and 1,000 additions posted at once to the 10,000-device tree
//     until the last answer, beside the same write;
// (c) the first load of that tree in a fresh process beside a bare parse of its six files.
// Run by hand: OrganizationCommitBench [folder on the disk to measure] (default: the system temp folder).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../tests/DeviceManager/DeviceManagerTestSupport.h"
#include "AtomicFile.h"
#include "FileSetCommit.h"
#include "OrganizationManager.h"

using namespace KelvoLogic;
namespace fs = boost::filesystem;

namespace {

const char* const kFiles[] = {"Organization.xml",       "OrganizationGroup.xml",   "OrganizationRegion.xml",
                              "OrganizationDevice.xml", "OrganizationChannel.xml", "OrganizationEmap.xml"};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <class F>
double Best(int iRepeats, F f) {
    double dBest = 1e30;
    for (int i = 0; i < iRepeats; ++i) {
        auto start = std::chrono::steady_clock::now();
        f();
        dBest = std::min(dBest, Seconds(std::chrono::steady_clock::now() - start));
    }
    return dBest;
}

std::string ReadFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

template <class F>
double Median3(F f) {
    std::vector<double> vec;
    for (int i = 0; i < 3; ++i) {
        auto start = std::chrono::steady_clock::now();
        f();
        vec.push_back(Seconds(std::chrono::steady_clock::now() - start));
    }
    std::sort(vec.begin(), vec.end());
    return vec[1];
}

// iDevices devices (10,000 by default) with 32 channels each, 200 groups, 200 regions, 1,000 e-maps.
void BuildTree(OrganizationManager& store, int iDevices = 10000) {
    std::mt19937 rng(42);
    store.AddDefaultNodes();
    std::vector<int64_t> groups{1}, regions{1}, emaps;
    for (int i = 0; i < 199; ++i) {
        groups.push_back(store.AddGroup(i < 20 ? -1 : groups[rng() % groups.size()], "Group"));
        regions.push_back(store.AddRegion(i < 20 ? -1 : regions[rng() % regions.size()], "Region"));
    }
    for (int i = 0; i < iDevices; ++i) {
        int64_t idDevice =
            store.AddDevice(groups[rng() % groups.size()], ("Camera " + std::to_string(i)).c_str(),
                            "10.0.0.1", 37777, "admin", ("pass" + std::to_string(i)).c_str(), 1, 0, 0);
        for (int c = 0; c < 32; ++c)
            store.AddChannel(idDevice, regions[rng() % regions.size()], "Channel", c, 1);
    }
    for (int i = 0; i < 1000; ++i) {
        int64_t idParent = i < 200 ? -1 : emaps[rng() % emaps.size()];
        emaps.push_back(store.AddEmap(idParent, groups[rng() % groups.size()],
                                      regions[rng() % regions.size()], "Map", "http://maps/x", "map.png"));
    }
}

// The six files of a folder, each replaced on its own through AtomicFile (the index also copied through
// its "_bak" file with write-through), as a save did before the commit.
void ReplaceEachFile(const std::string& strFolder, const std::vector<std::string>& vecData) {
    for (size_t i = 0; i < vecData.size(); ++i) {
        AtomicFile::Replace(strFolder + "/" + kFiles[i], vecData[i].data(), vecData[i].size());
    }
    std::string strBak = strFolder + "/Organization_bak.xml";
    AtomicFile::WriteThrough(strBak, vecData[0].data(), vecData[0].size());
    ::unlink(strBak.c_str());
}

// The same six files written as one commit.
void CommitEachFile(const std::string& strFolder, const std::vector<std::string>& vecData) {
    FileSetCommit commit(strFolder);
    for (size_t i = 0; i < vecData.size(); ++i)
        commit.Open(kFiles[i])->Write(vecData[i].data(), vecData[i].size());
    commit.Commit();
}

// Counts the answers to additions (and those that were not successes), for waiting on a burst without
// looking through every event seen.
class AddCounter : public IKelvoLogicObserver {
public:
    void OnResponse(KelvoLogicEvent* pEvent) override {
        if (pEvent->m_iCode != EventCode::DeviceManagerAddDevice) return;
        if (pEvent->m_iResult != 0) ++m_iFailed;
        ++m_iAnswered;
    }
    void OnNotify(KelvoLogicEvent*) override {}
    void WaitFor(int iAnswers) {
        while (m_iAnswered < iAnswers) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    std::atomic<int> m_iAnswered{0};
    std::atomic<int> m_iFailed{0};
};

// Runs f in a fresh process and gives back what it measured.
template <class F>
double InChild(F f) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        double d = f();
        if (write(fds[1], &d, sizeof(d)) != sizeof(d)) _exit(1);
        _exit(0);
    }
    double d = -1;
    if (read(fds[0], &d, sizeof(d)) != sizeof(d)) d = -1;
    waitpid(pid, nullptr, 0);
    close(fds[0]);
    close(fds[1]);
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    std::string strRoot = argc > 1 ? argv[1] : (fs::temp_directory_path() / fs::unique_path()).string();
    fs::create_directories(strRoot);
    const std::string strDisk = strRoot + "/disk";
    const std::string strShm = "/dev/shm/kelvo-commit-bench-" + std::to_string(getpid());
    fs::create_directories(strDisk);
    fs::create_directories(strShm);

    // (a) The save as one commit, beside serialising (measured where flushes cost nothing) plus six
    // separate atomic replacements of the same bytes on the disk.
    OrganizationManager store(nullptr, "/bench-owner");
    store.Init();
    BuildTree(store);
    const std::string strIndex = strDisk + "/Organization.xml";
    const std::string strShmIndex = strShm + "/Organization.xml";
    store.SaveOrganizationXml(strIndex.c_str());
    std::vector<std::string> vecData;
    for (const char* pszFile : kFiles) vecData.push_back(ReadFile(strDisk + "/" + pszFile));
    double dCommit = Best(5, [&] { store.SaveOrganizationXml(strIndex.c_str()); });
    double dSerialise = Best(5, [&] { store.SaveOrganizationXml(strShmIndex.c_str()); });
    double dEach = Best(5, [&] { ReplaceEachFile(strDisk, vecData); });
    double dCommitBytes = Best(5, [&] { CommitEachFile(strDisk, vecData); });
    std::printf(
        "(a) save of 10,000 devices: commit %.1f ms; per-file replacement %.1f ms (serialise %.1f + six "
        "replacements %.1f); ratio %.2f\n",
        dCommit * 1e3, (dSerialise + dEach) * 1e3, dSerialise * 1e3, dEach * 1e3,
        dCommit / (dSerialise + dEach));
    std::printf("    the same bytes only: one commit %.1f ms, six replacements %.1f ms; ratio %.2f\n",
                dCommitBytes * 1e3, dEach * 1e3, dCommitBytes / dEach);

    // (c) First load in a fresh process, beside a bare parse of the six files in another fresh process.
    double dLoad = InChild([&] {
        OrganizationManager fresh(nullptr, "/bench-owner");
        fresh.Init();
        auto start = std::chrono::steady_clock::now();
        fresh.LoadOrganizationXml(strIndex.c_str());
        return Seconds(std::chrono::steady_clock::now() - start);
    });
    double dParse = InChild([&] {
        auto start = std::chrono::steady_clock::now();
        for (const char* pszFile : kFiles) {
            ozl::pugi::xml_document doc;
            doc.load_file((strDisk + "/" + pszFile).c_str());
        }
        return Seconds(std::chrono::steady_clock::now() - start);
    });
    std::printf("(c) first load of 10,000 devices: load %.1f ms; bare parse %.1f ms; ratio %.2f\n",
                dLoad * 1e3, dParse * 1e3, dLoad / dParse);

    // (b) Device additions through the module, each answered after its backup, beside one durable write of
    // the same six files; then a burst of 1,000 posted at once.
    for (int iDevices : {0, 2500, 5000, 10000}) {
        const std::string strConfig = strRoot + "/config" + std::to_string(iDevices);
        fs::create_directories(strConfig + "/Organization");
        std::string strLive = strConfig + "/Organization/Organization.xml";
        {
            OrganizationManager tree(nullptr, strConfig.c_str());
            tree.Init();
            BuildTree(tree, iDevices);
            tree.SaveOrganizationXml(strLive.c_str());
            tree.UnInit();
        }
        std::vector<std::string> vecTree;
        for (const char* pszFile : kFiles)
            vecTree.push_back(ReadFile(strConfig + "/Organization/" + pszFile));
        const std::string strBare = strRoot + "/bare" + std::to_string(iDevices);
        fs::create_directories(strBare);
        dmtest::ConfigDirScope config(strConfig);
        Tarsdk::SimSdk sim;
        KelvoLogicImpl impl{LibraryModules()};
        impl.Init(&sim, strConfig.c_str());
        auto* pModule = static_cast<DeviceManager*>(impl.GetLogicMdl(LOGIC_MDL_DEVICE_MANAGER));
        dmtest::Recorder recorder;
        pModule->AddObserver(&recorder);
        pModule->EnableAutoLogin(false);
        recorder.ResultOf(pModule->Load(strLive.c_str()));
        const int kAdds = iDevices >= 5000 ? 10 : 30;
        int iFailed = 0;
        // Interleaved: a batch of additions, then the bare write, three times; the median of each.
        std::vector<double> vecAdd, vecBare;
        for (int iRep = 0; iRep < 3; ++iRep) {
            auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kAdds; ++i) {
                iFailed += recorder.ResultOf(pModule->AddDevice(DEFAULT_NODE_ID, "cam", "10.1.0.1", 37777,
                                                                "u", "p", 1, 0, 0)) != 0;
            }
            vecAdd.push_back(Seconds(std::chrono::steady_clock::now() - start) / kAdds);
            start = std::chrono::steady_clock::now();
            for (size_t i = 0; i < vecTree.size(); ++i)
                AtomicFile::Replace(strBare + "/" + kFiles[i], vecTree[i].data(), vecTree[i].size());
            vecBare.push_back(Seconds(std::chrono::steady_clock::now() - start));
        }
        std::sort(vecAdd.begin(), vecAdd.end());
        std::sort(vecBare.begin(), vecBare.end());
        const double dAdd = vecAdd[1], dBare = vecBare[1];
        std::printf(
            "(b) %5d devices x 32: %.2f ms per answered addition (%d refused); durable write of the six "
            "files "
            "%.2f ms; ratio %.2f (goal <= 2)\n",
            iDevices, dAdd * 1e3, iFailed, dBare * 1e3, dAdd / dBare);
        if (iDevices == 10000) {
            const int kBurst = 1000;
            AddCounter counter;
            pModule->DelObserver(&recorder);
            pModule->AddObserver(&counter);
            double dBurst = Median3([&] {
                const int iTarget = counter.m_iAnswered + kBurst;
                for (int i = 0; i < kBurst; ++i)
                    pModule->AddDevice(DEFAULT_NODE_ID, "cam", "10.1.0.2", 37777, "u", "p", 1, 0, 0);
                counter.WaitFor(iTarget);
            });
            iFailed += counter.m_iFailed;
            pModule->DelObserver(&counter);
            pModule->AddObserver(&recorder);
            std::printf(
                "    %d additions posted at once: %.1f ms to the last answer (%d refused); durable write of "
                "the "
                "tree %.2f ms; ratio %.2f (goal <= 20)\n",
                kBurst, dBurst * 1e3, iFailed, dBare * 1e3, dBurst / dBare);
        }
        pModule->DelObserver(&recorder);
        impl.UnInit();
    }
    fs::remove_all(strShm);
    if (argc <= 1) fs::remove_all(strRoot);
    return 0;
}
