// libFuzzer target: arbitrary bytes as the commit record of a folder (FileSetCommit): the reader must
// take only plain names of the folder, and Recover must end without touching anything outside it.
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "FileSetCommit.h"
#include "ozl/ozl.h"

using KelvoLogic::FileSetCommit;

namespace {

std::string* g_pFolder = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ozl::DPrintLog::instance()->SetSink([](const ozl::DLogLine&) {});
    char szTemplate[] = "/tmp/kelvo-fuzz-commit-XXXXXX";
    if (mkdtemp(szTemplate) == nullptr) abort();
    g_pFolder = new std::string(szTemplate);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
    std::string strText(reinterpret_cast<const char*>(pData), uSize);
    std::vector<std::string> vecNames;
    if (FileSetCommit::ParseRecord(strText, vecNames)) {
        for (const std::string& strName : vecNames) {
            if (!FileSetCommit::IsSetName(strName)) abort();
        }
        std::vector<std::string> vecAgain;
        if (!FileSetCommit::ParseRecord(FileSetCommit::RecordText(vecNames), vecAgain) ||
            vecAgain != vecNames) {
            abort();
        }
    }
    // The same bytes as a record on disk, with one new file beside its target.
    const std::string& strFolder = *g_pFolder;
    {
        std::ofstream(strFolder + "/" + FileSetCommit::RECORD_FILE, std::ios::binary) << strText;
        std::ofstream(strFolder + "/a.xml.tmp") << "new";
    }
    FileSetCommit::Recover(strFolder, {"a.xml"});
    if (FileSetCommit::Pending(strFolder)) abort();
    // Nothing may appear outside the folder: every name the record can make is a plain one inside it.
    boost::system::error_code ec;
    for (boost::filesystem::directory_iterator it(strFolder, ec), end; !ec && it != end; it.increment(ec)) {
        boost::filesystem::remove(it->path(), ec);
    }
    return 0;
}
