// The registry socket's answer reader on arbitrary bytes: fed in pieces of a size the input picks, it must
// give exactly what it gives when fed everything at once, and never a body beyond its bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "HttpAnswerReader.h"

namespace {

struct Outcome {
    std::vector<std::pair<int, std::string>> answers;  // status and body of each whole answer
    int iEnd = 0;                                      // the last result: 0 more needed, -1 failed
};

void Drain(KelvoLogic::HttpAnswerReader& reader, int iRet, Outcome& out) {
    while (iRet == 1) {
        const int iStatus = reader.Status();
        std::string strBody = reader.TakeBody();
        if (strBody.size() > KelvoLogic::HttpAnswerReader::MAX_BODY_BYTES) std::abort();
        out.answers.emplace_back(iStatus, std::move(strBody));
        iRet = reader.Feed(nullptr, 0);
    }
    out.iEnd = iRet;
}

Outcome Run(const char* pData, size_t uSize, size_t uPiece) {
    KelvoLogic::HttpAnswerReader reader;
    Outcome out;
    for (size_t uPos = 0; uPos < uSize && out.iEnd >= 0;) {
        const size_t uTake = uPiece == 0 ? uSize : std::min(uPiece, uSize - uPos);
        Drain(reader, reader.Feed(pData + uPos, uTake), out);
        uPos += uTake;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
    if (uSize < 1) return 0;
    const size_t uPiece = 1 + pData[0] % 64;
    const char* p = reinterpret_cast<const char*>(pData + 1);
    const Outcome whole = Run(p, uSize - 1, 0);
    const Outcome pieces = Run(p, uSize - 1, uPiece);
    if (whole.answers != pieces.answers || whole.iEnd != pieces.iEnd) std::abort();
    return 0;
}
