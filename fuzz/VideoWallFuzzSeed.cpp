// Writes the seed corpus of videowall_fuzz: a wall file and a scheme file as the stores write them, and
// a scheme file of an older installation with plain Base64 passwords. videowall_fuzz_seed <folder>.
#include <boost/filesystem.hpp>
#include <cstdio>
#include <fstream>
#include <string>

#include "VideoWallManager.h"
#include "VideoWallTour.h"

using namespace KelvoLogic;

// Exit status 2 means wrong usage and 1 means a store refused to load or save, so a build step can
// tell that the corpus is incomplete.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string strDir = argv[1];
    boost::filesystem::create_directories(strDir);
    VideoWallManager walls;
    SingleWall stWall;
    stWall.idDevice = 4242;
    stWall.bLocal = true;
    stWall.layout.name = "Hall";
    stWall.layout.row = 1;
    stWall.layout.col = 2;
    WallScreen screen;
    screen.idComposite = "S1";
    screen.outputs = {{"HDMI1", 3}, {"HDMI2", 4}};
    // One row by two columns gives two cells, so the list holds two screens; both are copies with
    // the same composite id and outputs.
    stWall.layout.screens = {screen, screen};
    walls.AddSingleWall(4242, stWall);
    MultipleWall stComposed;
    stComposed.name = "Composed";
    // The first entry carries the id of the wall added above, the second -1, an id no wall here
    // was added under.
    stComposed.layouts = {{4242, 0, 0, 0, 1, 1}, {-1, 2, 1, 0, 2, 1}};
    walls.AddMultipleWall(stComposed);
    if (walls.SaveXml((strDir + "/wall.xml").c_str()) != 0) return 1;

    // Both schemes share device 4242 and layout 0, and the tour refers to them by name, so a
    // renamed scheme must be renamed in the tour too. The scenes cover one with windows and one
    // with none, the sources one enabled and one disabled with empty fields.
    const char kLegacy[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VideoWall version=\"1.0\">\n"
        "\t<Scheme idDevice=\"4242\" idLayout=\"0\" name=\"morning\">\n\t\t<Scene idComposite=\"S1\">\n"
        "\t\t\t<Window idWindow=\"1\" zOrder=\"2\" left=\"0\" top=\"0\" right=\"960\" bottom=\"540\">\n"
        "\t\t\t\t<Source enable=\"true\" domain=\"10.0.0.5\" port=\"37777\" username=\"admin\" "
        "password=\"cGFzc3dvcmQ=\" no=\"1\" stream=\"0\" />\n\t\t\t</Window>\n"
        "\t\t\t<Window idWindow=\"2\" zOrder=\"1\" left=\"960\" top=\"0\" right=\"1920\" bottom=\"540\">\n"
        "\t\t\t\t<Source enable=\"false\" domain=\"\" port=\"0\" username=\"\" password=\"\" no=\"0\" "
        "stream=\"0\" />\n\t\t\t</Window>\n\t\t</Scene>\n\t</Scheme>\n"
        "\t<Scheme idDevice=\"4242\" idLayout=\"0\" name=\"evening\">\n\t\t<Scene idComposite=\"S2\" />\n"
        "\t</Scheme>\n\t<Tour idDevice=\"4242\" idLayout=\"0\" interval=\"30\">\n"
        "\t\t<Scheme name=\"morning\" />\n\t\t<Scheme name=\"evening\" />\n\t</Tour>\n</VideoWall>\n";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // LoadXml reads it below.
    std::ofstream(strDir + "/scheme-legacy.xml", std::ios::binary) << kLegacy;
    ozl::DRef<VideoWallTour> tour(new VideoWallTour(nullptr));
    // The key file sits one level above the corpus: for "out/seeds" it is "out/seed.key", so
    // libFuzzer does not take it as an input.
    tour->SetKeyPath(strDir + "/../seed.key");
    if (tour->LoadXml((strDir + "/scheme-legacy.xml").c_str()) != 0) return 1;
    if (tour->SaveXml((strDir + "/scheme.xml").c_str()) != 0) return 1;
    return 0;
}
