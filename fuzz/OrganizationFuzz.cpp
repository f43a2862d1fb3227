// libFuzzer target: arbitrary bytes loaded as each of the six organisation files in turn (the other five
// being the store's own) and as the old one-file store "device1.xml"; a tree that loads is then edited,
// saved, checked and loaded again. Single-threaded, as libFuzzer runs it.
#include <stdlib.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "OrganizationManager.h"
#include "OrganizationFuzzTree.h"

using KelvoLogic::OrganizationManager;

namespace {

const char* const kFiles[] = {"Organization.xml",       "OrganizationGroup.xml",   "OrganizationRegion.xml",
                              "OrganizationDevice.xml", "OrganizationChannel.xml", "OrganizationEmap.xml"};
constexpr int kFileCount = sizeof(kFiles) / sizeof(kFiles[0]);

struct Folders {
    std::string strRoot;
    std::string strStore;    // a store written by OrganizationManager, one file replaced per run
    std::string strOld;      // a configuration directory with an empty "Organization" folder
    std::string strScratch;  // where a loaded tree is saved again
    std::string astrBase[kFileCount];
};
Folders* g_pFolders = nullptr;

void WriteBytes(const std::string& strPath, const void* pData, size_t uLen) {
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(pData), static_cast<std::streamsize>(uLen));
}

std::string ReadBytes(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void RemoveFolders() {
    if (g_pFolders == nullptr) return;
    boost::system::error_code ec;
    boost::filesystem::remove_all(g_pFolders->strRoot, ec);
}

// Edits that walk the tree read from the input: moves (parent walks), deletions, an addition.
void Exercise(OrganizationManager& store) {
    std::vector<int64_t> groups, regions, devices, emaps;
    store.GetAllGroupIds(groups);
    store.GetAllRegionIds(regions);
    store.GetAllDeviceIds(devices);
    store.GetAllEmapIds(emaps);
    for (size_t i = 0; i < groups.size() && i < 16; ++i) {
        store.MoveGroup(groups[i], groups[(i * 7 + 3) % groups.size()]);
        store.MoveRegion(regions[i % regions.size()], regions[(i * 5 + 1) % regions.size()]);
    }
    for (size_t i = 0; i < devices.size() && i < 8; ++i) store.MoveDevice(devices[i], groups.back());
    for (size_t i = 0; i < emaps.size() && i < 8; ++i) store.MoveEmapToGroup(emaps[i], groups.back());
    if (!devices.empty()) store.DelDevice(devices.front());
    if (emaps.size() > 1) store.DelEmap(emaps[1]);
    store.AddGroup(groups.back(), "added");
    store.AddEmap(-1, groups.back(), regions.back(), "added", "", "");
}

void LoadOne(const std::string& strIndex, bool bSaveAgain) {
    OrganizationManager store(nullptr, "/fuzz-owner");
    store.Init();
    if (store.LoadOrganizationXml(strIndex.c_str()) == 0 && bSaveAgain) {
        Exercise(store);
        std::string strScratch = g_pFolders->strScratch + "/Organization.xml";
        if (store.SaveOrganizationXml(strScratch.c_str()) == 0) {
            store.CheckOrganizationXml(strScratch.c_str());
            OrganizationManager again(nullptr, "/fuzz-owner");
            again.Init();
            if (again.LoadOrganizationXml(strScratch.c_str()) != 0)
                abort();  // the store must read its own files
            again.UnInit();
        }
    }
    store.CheckOrganizationXml(strIndex.c_str());
    store.UnInit();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    std::string strBase =
        access("/dev/shm", W_OK) == 0 ? "/dev/shm" : boost::filesystem::temp_directory_path().string();
    std::string strTemplate = strBase + "/kelvo-org-fuzz-XXXXXX";
    if (mkdtemp(strTemplate.data()) == nullptr) abort();
    g_pFolders = new Folders;
    g_pFolders->strRoot = strTemplate;
    g_pFolders->strStore = strTemplate + "/store";
    g_pFolders->strOld = strTemplate + "/old";
    g_pFolders->strScratch = strTemplate + "/scratch";
    for (const std::string& str :
         {g_pFolders->strStore, g_pFolders->strOld + "/Organization", g_pFolders->strScratch}) {
        boost::filesystem::create_directories(str);
    }
    atexit(RemoveFolders);
    OrganizationManager store(nullptr, "/fuzz-owner");
    store.Init();
    kelvofuzz::FillTree(store);
    if (store.SaveOrganizationXml((g_pFolders->strStore + "/Organization.xml").c_str()) != 0) abort();
    store.UnInit();
    for (int i = 0; i < kFileCount; ++i)
        g_pFolders->astrBase[i] = ReadBytes(g_pFolders->strStore + "/" + kFiles[i]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
    const Folders& f = *g_pFolders;
    // One of the seven loads also saves, edits and reloads, chosen by the input so all get their turn.
    int iSaveAgain = static_cast<int>(uSize % (kFileCount + 1));
    for (int i = 0; i < kFileCount; ++i) {
        std::string strFile = f.strStore + "/" + kFiles[i];
        WriteBytes(strFile, pData, uSize);
        LoadOne(f.strStore + "/Organization.xml", iSaveAgain == i);
        WriteBytes(strFile, f.astrBase[i].data(), f.astrBase[i].size());
    }
    WriteBytes(f.strOld + "/device1.xml", pData, uSize);
    LoadOne(f.strOld + "/Organization/Organization.xml", iSaveAgain == kFileCount);
    return 0;
}
