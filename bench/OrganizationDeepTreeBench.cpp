// Times SaveOrganizationXml on chains of 25,000, 50,000, 100,000 and 200,000 nested groups (each group the
// only child of the one before), median of 3, and prints each beside the 25,000 one as a ratio; beside
// them a durable write of the same six files' bytes. Run by hand: OrganizationDeepTreeBench [folder]
// (default: a fresh folder under the system temp folder).
#include <algorithm>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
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

template <class F>
double Median3(F f) {
    std::vector<double> vec;
    for (int i = 0; i < 3; ++i) {
        auto start = std::chrono::steady_clock::now();
        f();
        vec.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(vec.begin(), vec.end());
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
    double dFirst = 0;
    for (int iDepth : {25000, 50000, 100000, 200000}) {
        OrganizationManager store(nullptr, "/bench-owner");
        store.Init();
        store.AddDefaultNodes();
        int64_t idParent = DEFAULT_NODE_ID;
        for (int i = 0; i < iDepth; ++i) idParent = store.AddGroup(idParent, "Group");
        const std::string strFolder = strRoot + "/depth" + std::to_string(iDepth);
        fs::create_directories(strFolder);
        const std::string strIndex = strFolder + "/Organization.xml";
        double dSave = Median3([&] { store.SaveOrganizationXml(strIndex.c_str()); });
        std::vector<std::string> vecData;
        for (const char* pszFile : kFiles) vecData.push_back(ReadFile(strFolder + "/" + pszFile));
        double dBare = Median3([&] {
            for (size_t i = 0; i < vecData.size(); ++i)
                AtomicFile::Replace(strFolder + "/" + kFiles[i], vecData[i].data(), vecData[i].size());
        });
        if (dFirst == 0) dFirst = dSave;
        std::printf(
            "%6d nested groups: save %8.1f ms (ratio to 25k %.2f; goal at 100k <= 4); durable bare "
            "write of its bytes %8.1f ms (save / bare %.2f)\n",
            iDepth, dSave * 1e3, dSave / dFirst, dBare * 1e3, dSave / dBare);
        store.UnInit();
    }
    if (argc <= 1) fs::remove_all(strRoot);
    return 0;
}
