// The reading of a large XML file in pieces on arbitrary bytes, cut at a size the input picks: whenever it
// reads the file, a whole parse must read it too and give the same root attributes and the same nodes.
// The input's second byte may put the declaration and a root start tag in front and the root's end tag
// after, so that most inputs get past the head. Single-threaded, as libFuzzer runs it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "XmlPieceReading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
    if (uSize < 2) return 0;
    static const std::string s_strPath = "/tmp/xml_pieces_fuzz-" + std::to_string(getpid()) + ".xml";
    const size_t uPiece = 1 + pData[0];
    std::string strText;
    if (pData[1] & 1) strText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root a=\"1\">";
    strText.append(reinterpret_cast<const char*>(pData + 2), uSize - 2);
    if (pData[1] & 2) strText += "</Root>\n";
    FILE* pFile = std::fopen(s_strPath.c_str(), "wb");
    if (pFile == nullptr) return 0;
    std::fwrite(strText.data(), 1, strText.size(), pFile);
    std::fclose(pFile);

    const kelvotest::XmlReading pieces = kelvotest::ReadXmlPieces(s_strPath, "Root", uPiece);
    if (!pieces.bBareRoot) std::abort();
    // Read in pieces, it must read whole alike.
    if (pieces.bRead && !(pieces == kelvotest::ReadXmlWhole(s_strPath, "Root"))) std::abort();
    return 0;
}
