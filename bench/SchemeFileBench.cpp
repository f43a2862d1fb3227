// Times VideoWallTour::LoadXml and SaveXml on a scheme file of 1,000 schemes of 16 windows each beside
// pugixml alone parsing the same file and saving it durably (a temporary beside it, flushed, renamed,
// the folder flushed), interleaved, and prints the medians of three runs and their ratios. The bare parse
// reads no attribute value, which LoadXml must; a second baseline parses and also reads every attribute
// value once (as a number and as text), and is printed beside it. The passwords are protected: the
// engine opens a scheme's passwords at its first use, so a third figure is a load followed by a use of
// every scheme (16,000 passwords opened); its save seals only what was set again.
// Run by hand: SchemeFileBench [folder] (default: a fresh folder under the system temp folder).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "VideoWallTour.h"
#include "ozl/ozl.h"

using KelvoLogic::VideoWallTour;
namespace fs = boost::filesystem;

namespace {

constexpr int kSchemes = 1000;
constexpr int kWindows = 16;
constexpr int kRepeats = 3;

template <class F>
double Ms(F f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Flush(const std::string& strPath, int iFlags) {
    int fd = ::open(strPath.c_str(), iFlags);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Keeps the attribute reading of the second baseline from being left out.
volatile size_t g_uSink = 0;

// Every attribute value of the tree under node read once, as a number and as text.
size_t ReadAttributes(const ozl::pugi::xml_node& node) {
    size_t uSum = 0;
    for (ozl::pugi::xml_attribute attr : node.attributes()) {
        uSum += static_cast<size_t>(attr.as_int()) + std::strlen(attr.value());
    }
    for (ozl::pugi::xml_node child : node.children()) uSum += ReadAttributes(child);
    return uSum;
}

// pugixml's save made durable the way the library's own writer is.
void DurableSave(ozl::pugi::xml_document& doc, const std::string& strDir, const std::string& strPath) {
    const std::string strTemp = strPath + ".tmp";
    doc.save_file(strTemp.c_str(), "\t", ozl::pugi::format_indent);
    Flush(strTemp, O_RDONLY);
    ::rename(strTemp.c_str(), strPath.c_str());
    Flush(strDir, O_RDONLY | O_DIRECTORY);
}

// The file an older installation wrote (plain Base64 passwords): loaded once and saved, it becomes the
// engine's own file with protected passwords.
void WriteLegacyFile(const std::string& strPath) {
    ozl::pugi::xml_document doc;
    ozl::pugi::xml_node decl = doc.append_child(ozl::pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    ozl::pugi::xml_node root = doc.append_child("VideoWall");
    root.append_attribute("version") = "1.0";
    for (int i = 0; i < kSchemes; ++i) {
        ozl::pugi::xml_node scheme = root.append_child("Scheme");
        scheme.append_attribute("idDevice") = 1000 + i / 100;
        scheme.append_attribute("idLayout") = i % 100 / 10;
        scheme.append_attribute("name") = ("scheme " + std::to_string(i)).c_str();
        for (int s = 0; s < 4; ++s) {
            ozl::pugi::xml_node scene = scheme.append_child("Scene");
            scene.append_attribute("idComposite") = ("S" + std::to_string(s + 1)).c_str();
            for (int w = 0; w < kWindows / 4; ++w) {
                ozl::pugi::xml_node window = scene.append_child("Window");
                for (const char* pszName : {"idWindow", "zOrder", "left", "top", "right", "bottom"}) {
                    window.append_attribute(pszName) = w * 480;
                }
                ozl::pugi::xml_node source = window.append_child("Source");
                source.append_attribute("enable") = "true";
                source.append_attribute("domain") = ("192.168.1." + std::to_string(w + 10)).c_str();
                source.append_attribute("port") = 37777;
                source.append_attribute("username") = "admin";
                source.append_attribute("password") = "c2VjcmV0LXBhc3N3b3Jk";
                source.append_attribute("no") = w;
                source.append_attribute("stream") = 0;
            }
        }
    }
    doc.save_file(strPath.c_str(), "\t", ozl::pugi::format_indent);
}

}  // namespace

int main(int argc, char** argv) {
    std::string strDir;
    if (argc > 1) {
        strDir = argv[1];
        fs::create_directories(strDir);
    } else {
        std::string strTemplate = (fs::temp_directory_path() / "kelvo-bench-XXXXXX").string();
        if (mkdtemp(strTemplate.data()) == nullptr) return 1;
        strDir = strTemplate;
    }
    const std::string strLegacy = strDir + "/legacy.xml";
    const std::string strFile = strDir + "/scheme.xml";
    WriteLegacyFile(strLegacy);
    ozl::DRef<VideoWallTour> tour(new VideoWallTour(nullptr));
    tour->SetKeyPath(strDir + "/scheme.key");
    if (tour->LoadXml(strLegacy.c_str()) != 0 || tour->SaveXml(strFile.c_str()) != 0) return 1;
    const double dBytes = static_cast<double>(fs::file_size(strFile));

    ozl::pugi::xml_document doc;
    doc.load_file(strFile.c_str());
    const std::string strBare = strDir + "/bare.xml";
    std::vector<double> parse, walk, load, loadUse, save, engineSave;
    size_t uRead = 0;
    for (int i = 0; i < kRepeats; ++i) {
        parse.push_back(Ms([&] {
            ozl::pugi::xml_document d;
            d.load_file(strFile.c_str());
        }));
        walk.push_back(Ms([&] {
            ozl::pugi::xml_document d;
            d.load_file(strFile.c_str());
            uRead += ReadAttributes(d);
        }));
        load.push_back(Ms([&] { tour->LoadXml(strFile.c_str()); }));
        loadUse.push_back(Ms([&] {
            tour->LoadXml(strFile.c_str());
            KelvoLogic::WallScheme scheme;
            for (int s = 0; s < kSchemes; ++s) {
                tour->FindScheme(1000 + s / 100, s % 100 / 10, ("scheme " + std::to_string(s)).c_str(),
                                 scheme);
                uRead += scheme.scenes.size();
            }
        }));
        save.push_back(Ms([&] { DurableSave(doc, strDir, strBare); }));
        engineSave.push_back(Ms([&] { tour->SaveXml(strFile.c_str()); }));
    }
    const double dParse = Median(parse), dWalk = Median(walk), dLoad = Median(load),
                 dLoadUse = Median(loadUse), dSave = Median(save), dEngineSave = Median(engineSave);

    std::printf("scheme file: %d schemes of %d windows, %.1f MB\n", kSchemes, kWindows, dBytes / 1e6);
    std::printf("  pugixml parse %8.1f ms   LoadXml %8.1f ms   ratio %.2f\n", dParse, dLoad, dLoad / dParse);
    std::printf("  parse + read every attribute %8.1f ms   ratio %.2f\n", dWalk, dLoad / dWalk);
    std::printf("  LoadXml and every scheme used once %8.1f ms   ratio %.2f to the parse\n", dLoadUse,
                dLoadUse / dParse);
    g_uSink = uRead;
    std::printf("  durable save  %8.1f ms   SaveXml %8.1f ms   ratio %.2f\n", dSave, dEngineSave,
                dEngineSave / dSave);
    boost::system::error_code ec;
    if (argc <= 1) fs::remove_all(strDir, ec);
    return 0;
}
