// Writes the seed corpus of organization_fuzz into the folder given as the only argument: the six files
// the store writes for a small tree, the old one-file store and a version 1.0 device file.
#include <boost/filesystem.hpp>
#include <cstdio>
#include <fstream>

#include "OrganizationManager.h"
#include "OrganizationFuzzTree.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    std::string strCorpus = argv[1];
    boost::filesystem::create_directories(strCorpus + "/store");
    KelvoLogic::OrganizationManager store(nullptr, "/fuzz-owner");
    store.Init();
    kelvofuzz::FillTree(store);
    if (store.SaveOrganizationXml((strCorpus + "/store/Organization.xml").c_str()) != 0) return 1;
    store.UnInit();
    for (boost::filesystem::directory_iterator it(strCorpus + "/store"), end; it != end; ++it) {
        boost::filesystem::copy_file(it->path(), strCorpus + "/" + it->path().filename().string(),
                                     boost::filesystem::copy_options::overwrite_existing);
    }
    boost::filesystem::remove_all(strCorpus + "/store");
    std::ofstream(strCorpus + "/device1.xml") << kelvofuzz::OldStore();
    std::ofstream(strCorpus + "/OrganizationDeviceV1.xml") << kelvofuzz::VersionOneDeviceFile();
    return 0;
}
