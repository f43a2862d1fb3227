// libFuzzer target: arbitrary bytes loaded as the wall file and as the scheme file. A wall file that
// loads is saved, loaded and saved again, and both saves must be the same bytes; a scheme file that
// loads is saved (its passwords protected under the run's key) and must load again with the same
// schemes and tours. Single-threaded, as libFuzzer runs it.
#include <stdlib.h>

#include <boost/filesystem.hpp>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "VideoWallManager.h"
#include "VideoWallTour.h"
#include "ozl/DPrintLog.h"

using KelvoLogic::VideoWallManager;
using KelvoLogic::VideoWallTour;

namespace {

std::string* g_pRoot = nullptr;

std::string Path(const char* pszName) { return *g_pRoot + "/" + pszName; }

void WriteBytes(const std::string& strPath, const void* pData, size_t uLen) {
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(pData), static_cast<std::streamsize>(uLen));
}

std::string ReadBytes(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void RemoveRoot() {
    boost::system::error_code ec;
    if (g_pRoot != nullptr) boost::filesystem::remove_all(*g_pRoot, ec);
}

void FuzzWalls(const std::string& strInput) {
    VideoWallManager store;
    if (store.LoadXml(strInput.c_str()) != 0) return;
    std::vector<KelvoLogic::MultipleWall> vecWalls;
    store.GetAllMultipleWall(vecWalls);
    if (store.SaveXml(Path("wall1.xml").c_str()) != 0) abort();
    VideoWallManager again;
    if (again.LoadXml(Path("wall1.xml").c_str()) != 0) abort();
    if (again.SaveXml(Path("wall2.xml").c_str()) != 0) abort();
    if (ReadBytes(Path("wall1.xml")) != ReadBytes(Path("wall2.xml"))) abort();
    store.AddMultipleWall(KelvoLogic::MultipleWall());
    store.RemoveDevice(vecWalls.empty() || vecWalls[0].layouts.empty() ? 0 : vecWalls[0].layouts[0].idDevice);
}

// Scheme names of every layout and every tour, as one comparable text.
std::string Shape(VideoWallTour& tour, const std::vector<std::pair<int64_t, int32_t>>& vecLayouts) {
    std::string strShape;
    for (const auto& layout : vecLayouts) {
        std::vector<std::string> vecNames;
        strShape += std::to_string(tour.GetSchemeNames(layout.first, layout.second, vecNames)) + ":";
        int32_t iInterval = 0;
        std::vector<std::string> vecTour;
        strShape += std::to_string(tour.GetSchemeTour(layout.first, layout.second, iInterval, vecTour)) +
                    ":" + std::to_string(iInterval) + ":";
        for (const std::string& s : vecNames) strShape += s + "\n";
        for (const std::string& s : vecTour) strShape += s + "\n";
    }
    return strShape;
}

void FuzzSchemes(const std::string& strInput) {
    ozl::DRef<VideoWallTour> tour(new VideoWallTour(nullptr));
    tour->SetKeyPath(Path("scheme.key"));
    if (tour->LoadXml(strInput.c_str()) != 0) return;
    // The layouts the input names, read back with the file's own attribute rules.
    std::vector<std::pair<int64_t, int32_t>> vecLayouts;
    {
        ozl::pugi::xml_document doc;
        doc.load_file(strInput.c_str());
        for (ozl::pugi::xml_node child : doc.child("VideoWall").children()) {
            vecLayouts.push_back(
                {child.attribute("idDevice").as_llong(), child.attribute("idLayout").as_int()});
            if (vecLayouts.size() > 64) break;
        }
    }
    if (tour->SaveXml(Path("scheme1.xml").c_str()) != 0) abort();
    ozl::DRef<VideoWallTour> again(new VideoWallTour(nullptr));
    again->SetKeyPath(Path("scheme.key"));
    if (again->LoadXml(Path("scheme1.xml").c_str()) != 0) abort();
    if (Shape(*tour, vecLayouts) != Shape(*again, vecLayouts)) abort();
    for (const auto& layout : vecLayouts) {
        KelvoLogic::WallScheme scheme;
        std::vector<std::string> vecNames;
        tour->GetSchemeNames(layout.first, layout.second, vecNames);
        if (!vecNames.empty()) {
            tour->FindScheme(layout.first, layout.second, vecNames[0].c_str(), scheme);
            tour->DelScheme(layout.first, layout.second, vecNames[0].c_str());
        }
        tour->RemoveLayout(layout.first, layout.second);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    std::string strTemplate = (boost::filesystem::temp_directory_path() / "kelvo-vwfuzz-XXXXXX").string();
    if (mkdtemp(strTemplate.data()) == nullptr) abort();
    g_pRoot = new std::string(strTemplate);
    atexit(RemoveRoot);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
    const std::string strInput = Path("input.xml");
    WriteBytes(strInput, pData, uSize);
    FuzzWalls(strInput);
    FuzzSchemes(strInput);
    return 0;
}
