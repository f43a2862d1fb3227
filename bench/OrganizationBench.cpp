// Times LoadOrganizationXml and SaveOrganizationXml on a large tree beside pugixml alone parsing and saving
// the same six files (plainly, and as the store writes: each to a temporary file, flushed, renamed, the
// folder flushed), for the tree and for one four times as large, and prints the ratios; then a first load in
// a fresh process (this program started again) with the load's own peak memory, beside a bare parse in a
// fresh process (median of three each, interleaved). Run by hand:
// OrganizationBench [folder] (default: a fresh folder under the system temp folder).
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "OrganizationManager.h"

using KelvoLogic::OrganizationManager;
namespace fs = boost::filesystem;

namespace {

// Builds each tree once, saves it to a source folder and times every later step on those files.
// Measure runs the steps in a fixed order: pugixml parses the six files, the parsed documents feed
// both pugixml saves, and a second store then loads the same files and saves what it loaded last.
// The first-load figures come from a child process, which prints two numbers that the parent reads
// from a pipe. Figures carries the results to Print, and main calls Measure for scale 1 and then
// scale 4, so that the growth can be compared. A step that fails aborts the program.
const char* const kFiles[] = {"Organization.xml",       "OrganizationGroup.xml",   "OrganizationRegion.xml",
                              "OrganizationDevice.xml", "OrganizationChannel.xml", "OrganizationEmap.xml"};
constexpr int kRepeats = 5;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Times a single run, for work that needs untimed preparation before each run or that can happen
// only once in a process.
template <class F>
double Best1(F f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return Seconds(std::chrono::steady_clock::now() - start);
}

// 10,000 devices with 32 channels each, 200 groups, 200 regions and 1,000 e-maps, times the scale.
void BuildTree(OrganizationManager& store, int iScale) {
    // The fixed seed gives the same random numbers on each run, so figures from repeated runs of
    // one build describe the same tree.
    std::mt19937 rng(42);
    store.AddDefaultNodes();  // adds need their parents: the default group and region exist
    // groups and regions start with one id, so the modulo by their size below never divides by
    // zero.
    std::vector<int64_t> groups{1}, regions{1}, emaps;
    // The default group and region count towards the total: scale 1 adds 199 of each, scale 4 adds
    // 799.
    for (int i = 0; i < 200 * iScale - 1; ++i) {
        // The first 20 get the parent -1. Later ones pick from ids already returned, so a parent
        // exists before its child.
        int64_t idParent = i < 20 ? -1 : groups[rng() % groups.size()];
        groups.push_back(store.AddGroup(idParent, ("Group " + std::to_string(i)).c_str()));
        idParent = i < 20 ? -1 : regions[rng() % regions.size()];
        regions.push_back(store.AddRegion(idParent, ("Region " + std::to_string(i)).c_str()));
    }
    for (int i = 0; i < 10000 * iScale; ++i) {
        std::string strName = "Camera " + std::to_string(i);
        // Spreads i over three octets, so each device gets its own host: 39999 gives 0, 156 and
        // 63, thus 10.0.156.63.
        std::string strHost = "10." + std::to_string(i / 65536 % 256) + "." + std::to_string(i / 256 % 256) +
                              "." + std::to_string(i % 256);
        int64_t idDevice = store.AddDevice(groups[rng() % groups.size()], strName.c_str(), strHost.c_str(),
                                           37777, "admin", ("pass" + std::to_string(i)).c_str(), 1, 0, 0);
        for (int c = 0; c < 32; ++c) {
            store.AddChannel(idDevice, regions[rng() % regions.size()],
                             ("Channel " + std::to_string(c + 1)).c_str(), c, 1);
        }
    }
    for (int i = 0; i < 1000 * iScale; ++i) {
        // The first 200 * iScale e-maps take the parent -1, which also fills emaps before its size
        // is used as a divisor.
        int64_t idParent = i < 200 * iScale ? -1 : emaps[rng() % emaps.size()];
        emaps.push_back(store.AddEmap(idParent, groups[rng() % groups.size()],
                                      regions[rng() % regions.size()], ("Map " + std::to_string(i)).c_str(),
                                      "http://maps/x", "map.png"));
    }
}

struct Figures {
    double dParse, dBareSave, dSyncedSave, dLoad, dSave;
    uintmax_t uBytes;
    double dFirstLoad, dFirstParse, dFirstLoadPeakMb;
};

// Opening read-only serves for a folder as well as a file. A failed flush aborts, since its time
// would mean nothing.
void Flush(const std::string& strPath) {
    const int iFd = open(strPath.c_str(), O_RDONLY);
    if (iFd < 0 || fsync(iFd) != 0) std::abort();
    close(iFd);
}

// A value of /proc/self/status in kB ("VmRSS", "VmHWM").
double StatusKb(const char* pszKey) {
    std::ifstream in("/proc/self/status");
    std::string strLine;
    while (std::getline(in, strLine)) {
        // The colon must follow the key directly, so a longer field name that merely starts with
        // the key does not match.
        if (strLine.compare(0, std::strlen(pszKey), pszKey) == 0 && strLine[std::strlen(pszKey)] == ':')
            return std::atof(strLine.c_str() + std::strlen(pszKey) + 1);
    }
    return 0;
}

// In the fresh process: one load, its time and how far it raised the peak resident memory.
int FirstLoad(const char* pszIndex) {
    // main branches here before it sets its own sink, so the child has to set one itself.
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    OrganizationManager store(nullptr, "/bench-owner");
    store.Init();
    // Read after Init, so that memory taken by starting the store is not charged to the load.
    const double dBefore = StatusKb("VmRSS");
    const double dSeconds = Best1([&] {
        if (store.LoadOrganizationXml(pszIndex) != 0) std::abort();
    });
    // The parent scans standard output for exactly these two numbers. With 20480 kB before and a
    // peak of 225280 kB, the second is 200.0.
    std::printf("%f %f\n", dSeconds, (StatusKb("VmHWM") - dBefore) / 1024.0);
    return 0;
}

// In the fresh process: pugixml alone parsing the six files of the index's folder once, kept alive as the
// store's records are.
int FirstParse(const char* pszIndex) {
    const std::string strIndex(pszIndex);
    const std::string strFolder = strIndex.substr(0, strIndex.find_last_of('/') + 1);
    std::vector<ozl::pugi::xml_document> docs(6);
    const double dSeconds = Best1([&] {
        for (int i = 0; i < 6; ++i) {
            if (!docs[i].load_file((strFolder + kFiles[i]).c_str())) std::abort();
        }
    });
    std::printf("%f 0\n", dSeconds);
    return 0;
}

void RunFresh(const char* pszMode, const std::string& strIndex, double& dSeconds, double& dPeakMb) {
    const std::string strCommand =
        "/proc/" + std::to_string(getpid()) + "/exe " + pszMode + " '" + strIndex + "'";
    FILE* pPipe = popen(strCommand.c_str(), "r");
    if (pPipe == nullptr || std::fscanf(pPipe, "%lf %lf", &dSeconds, &dPeakMb) != 2) std::abort();
    if (pclose(pPipe) != 0) std::abort();
}

// The load and the bare parse each in a fresh process, interleaved, the median of three of each.
void MeasureFirstLoad(const std::string& strIndex, Figures& f) {
    std::vector<double> vecLoad, vecParse, vecPeak;
    for (int i = 0; i < 3; ++i) {
        double dSeconds = 0, dPeak = 0, dUnused = 0;
        RunFresh("--first-parse", strIndex, dSeconds, dUnused);
        vecParse.push_back(dSeconds);
        RunFresh("--first-load", strIndex, dSeconds, dPeak);
        vecLoad.push_back(dSeconds);
        vecPeak.push_back(dPeak);
    }
    for (std::vector<double>* pvec : {&vecLoad, &vecParse, &vecPeak}) std::sort(pvec->begin(), pvec->end());
    f.dFirstLoad = vecLoad[1];
    f.dFirstParse = vecParse[1];
    f.dFirstLoadPeakMb = vecPeak[1];
}

Figures Measure(const std::string& strRoot, int iScale) {
    std::string strSrc = strRoot + "/src" + std::to_string(iScale);
    std::string strBare = strRoot + "/bare" + std::to_string(iScale);
    std::string strSynced = strRoot + "/synced" + std::to_string(iScale);
    std::string strOut = strRoot + "/out" + std::to_string(iScale);
    for (const std::string& str : {strSrc, strBare, strSynced, strOut}) fs::create_directories(str);
    {
        OrganizationManager store(nullptr, "/bench-owner");
        store.Init();
        BuildTree(store, iScale);
        if (store.SaveOrganizationXml((strSrc + "/Organization.xml").c_str()) != 0) std::abort();
        store.UnInit();
    }
    Figures f{};
    for (const char* psz : kFiles) f.uBytes += fs::file_size(strSrc + "/" + psz);

    // Each figure beside its baseline, taken in turn in the same rounds: the page cache and the disk are
    // in the same state for both (a save after a hundred megabytes of writes is slower than the first).
    std::vector<ozl::pugi::xml_document> docs(6);
    auto parse = [&] {
        for (int i = 0; i < 6; ++i) {
            if (!docs[i].load_file((strSrc + "/" + kFiles[i]).c_str())) std::abort();
        }
    };
    parse();
    // Each load gets a fresh store; freeing the previous tree is not part of the load.
    OrganizationManager loaded(nullptr, "/bench-owner");
    f.dParse = f.dLoad = 1e30;
    for (int i = 0; i < kRepeats; ++i) {
        f.dParse = std::min(f.dParse, Best1(parse));
        loaded.UnInit();
        loaded.Init();
        f.dLoad = std::min(f.dLoad, Best1([&] {
                               if (loaded.LoadOrganizationXml((strSrc + "/Organization.xml").c_str()) != 0)
                                   std::abort();
                           }));
    }
    // Each save is the first of a freshly loaded store into an empty folder: every file is made and
    // written (a later save of an unchanged tree leaves its files alone).
    f.dBareSave = f.dSyncedSave = f.dSave = 1e30;
    for (int i = 0; i < kRepeats; ++i) {
        loaded.UnInit();
        loaded.Init();
        if (loaded.LoadOrganizationXml((strSrc + "/Organization.xml").c_str()) != 0) std::abort();
        f.dBareSave = std::min(f.dBareSave, Best1([&] {
                                   for (int k = 0; k < 6; ++k) {
                                       if (!docs[k].save_file((strBare + "/" + kFiles[k]).c_str(), "\t",
                                                              ozl::pugi::format_indent))
                                           std::abort();
                                   }
                               }));
        f.dSyncedSave =
            std::min(f.dSyncedSave, Best1([&] {
                         for (int k = 0; k < 6; ++k) {
                             const std::string strFinal = strSynced + "/" + kFiles[k];
                             const std::string strTmp = strFinal + ".tmp";
                             if (!docs[k].save_file(strTmp.c_str(), "\t", ozl::pugi::format_indent))
                                 std::abort();
                             Flush(strTmp);
                             if (std::rename(strTmp.c_str(), strFinal.c_str()) != 0) std::abort();
                         }
                         Flush(strSynced);
                     }));
        const std::string strFolder = strOut + "/" + std::to_string(i);
        fs::create_directories(strFolder);
        f.dSave = std::min(f.dSave, Best1([&] {
                               if (loaded.SaveOrganizationXml((strFolder + "/Organization.xml").c_str()) != 0)
                                   std::abort();
                           }));
    }
    docs.clear();
    loaded.UnInit();
    MeasureFirstLoad(strSrc + "/Organization.xml", f);
    return f;
}

void Print(const char* pszWhat, const Figures& f) {
    std::printf("%s: %.1f MB in six files\n", pszWhat, static_cast<double>(f.uBytes) / 1e6);
    std::printf("  pugixml parse     %8.1f ms   LoadOrganizationXml %8.1f ms   ratio %.2f (goal <= 3)\n",
                f.dParse * 1e3, f.dLoad * 1e3, f.dLoad / f.dParse);
    std::printf("  pugixml save      %8.1f ms   SaveOrganizationXml %8.1f ms   ratio %.2f (goal <= 3)\n",
                f.dBareSave * 1e3, f.dSave * 1e3, f.dSave / f.dBareSave);
    std::printf(
        "  pugixml save + flush + rename %8.1f ms   ratio of SaveOrganizationXml %.2f (goal <= 1.2)\n",
        f.dSyncedSave * 1e3, f.dSave / f.dSyncedSave);
    std::printf("  first load in a fresh process %8.1f ms   the load's own peak memory %.1f MB\n",
                f.dFirstLoad * 1e3, f.dFirstLoadPeakMb);
    std::printf("  pugixml parse in a fresh process %8.1f ms   ratio of the first load %.2f (goal <= 2)\n",
                f.dFirstParse * 1e3, f.dFirstLoad / f.dFirstParse);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--first-load") == 0) return FirstLoad(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--first-parse") == 0) return FirstParse(argv[2]);
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    std::string strRoot =
        argc > 1 ? argv[1] : (fs::temp_directory_path() / fs::unique_path("kelvo-org-bench-%%%%%%")).string();
    fs::create_directories(strRoot);
    Figures one = Measure(strRoot, 1);
    Print("tree (10,000 devices x 32 channels, 200 groups, 200 regions, 1,000 e-maps)", one);
    Figures four = Measure(strRoot, 4);
    Print("tree x4", four);
    std::printf("x4 tree / tree: load %.2f, save %.2f (goal <= 5)\n", four.dLoad / one.dLoad,
                four.dSave / one.dSave);
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory of this process (max RSS, tree building included): %.1f MB\n",
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    if (argc <= 1) fs::remove_all(strRoot);
    return 0;
}
