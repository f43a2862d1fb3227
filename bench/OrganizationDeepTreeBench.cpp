// Times SaveOrganizationXml on chains of 25,000, 50,000, 100,000 and 200,000 nested groups (each group the
// only child of the one before), median of 3, and prints each beside the 25,000 one as a ratio; beside
// them a durable write of the same six files' bytes. Run by hand: OrganizationDeepTreeBench [folder]
// (default: a fresh folder under the system temp folder).
#include <algorithm>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "OrganizationManager.h"

using namespace KelvoLogic;
namespace fs = boost::filesystem;

namespace {

const char* const kFiles[] = {"Organization.xml",       "OrganizationGroup.xml",   "OrganizationRegion.xml",
                              "OrganizationDevice.xml", "OrganizationChannel.xml", "OrganizationEmap.xml"};

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The median of three runs of f, in wall-clock seconds; *pdCpu (when given) the median CPU time.
template <class F>
double Median3(F f, double* pdCpu = nullptr) {
    std::vector<double> vec, vecCpu;
    for (int i = 0; i < 3; ++i) {
        double dCpu = CpuSeconds();
        auto start = std::chrono::steady_clock::now();
        f();
        vec.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        vecCpu.push_back(CpuSeconds() - dCpu);
    }
    std::sort(vec.begin(), vec.end());
    std::sort(vecCpu.begin(), vecCpu.end());
    if (pdCpu != nullptr) *pdCpu = vecCpu[1];
    return vec[1];
}

std::string ReadFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    std::string strRoot = argc > 1 ? argv[1] : (fs::temp_directory_path() / fs::unique_path()).string();
    fs::create_directories(strRoot);
    double dFirst = 0, dFirstCpu = 0;
    for (int iDepth : {25000, 50000, 100000, 200000}) {
        OrganizationManager store(nullptr, "/bench-owner");
        store.Init();
        store.AddDefaultNodes();
        int64_t idParent = DEFAULT_NODE_ID;
        for (int i = 0; i < iDepth; ++i) idParent = store.AddGroup(idParent, "Group");
        // Each save goes to an empty folder, so that every file is made and written (a save over files of
        // the same bytes would leave them alone).
        int iRun = 0;
        double dCpu = 0;
        std::string strFolder;
        double dSave = Median3(
            [&] {
                strFolder = strRoot + "/depth" + std::to_string(iDepth) + "-" + std::to_string(iRun++);
                fs::create_directories(strFolder);
                store.SaveOrganizationXml((strFolder + "/Organization.xml").c_str());
            },
            &dCpu);
        std::vector<std::string> vecData;
        for (const char* pszFile : kFiles) vecData.push_back(ReadFile(strFolder + "/" + pszFile));
        double dBare = Median3([&] {
            for (size_t i = 0; i < vecData.size(); ++i)
                AtomicFile::Replace(strFolder + "/" + kFiles[i], vecData[i].data(), vecData[i].size());
        });
        if (dFirst == 0) dFirst = dSave;
        if (dFirstCpu == 0) dFirstCpu = dCpu;
        std::printf(
            "%6d nested groups: save %8.1f ms (ratio to 25k %.2f; goal at 100k <= 4), CPU %7.1f ms (ratio "
            "%.2f); durable bare write of its bytes %8.1f ms (save / bare %.2f)\n",
            iDepth, dSave * 1e3, dSave / dFirst, dCpu * 1e3, dCpu / dFirstCpu, dBare * 1e3, dSave / dBare);
        store.UnInit();
    }
    if (argc <= 1) fs::remove_all(strRoot);
    return 0;
}
