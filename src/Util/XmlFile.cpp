#include "XmlFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/system/error_code.hpp>
#include <cerrno>
#include <cstring>
#include <vector>

#include "AtomicFile.h"

namespace KelvoLogic {

namespace pugi = ozl::pugi;

XmlFileLoad LoadVersionedXml(const char* pszPath, const char* pszRoot, const char* pszVersion,
                             pugi::xml_document& doc) {
    XmlFileLoad load;
    if (pszPath == nullptr || !AtomicFile::PathFits(pszPath)) {
        load.eOutcome = XmlFileLoad::kUnreadable;
        load.strReason = "path empty or too long";
        return load;
    }
    const pugi::xml_parse_result parsed = doc.load_file(pszPath);
    if (!parsed) {
        switch (parsed.status) {
            case pugi::status_file_not_found: {
                // pugixml says so for any file it cannot open, a missing one or one it may not read.
                boost::system::error_code ec;
                const bool bMissing =
                    boost::filesystem::status(pszPath, ec).type() == boost::filesystem::file_not_found;
                load.eOutcome = bMissing ? XmlFileLoad::kMissing : XmlFileLoad::kUnreadable;
                load.strReason = bMissing ? "no such file" : "cannot be opened";
                break;
            }
            case pugi::status_io_error:
            case pugi::status_out_of_memory:
            case pugi::status_internal_error:
                load.eOutcome = XmlFileLoad::kUnreadable;
                load.strReason = parsed.description();
                break;
            default:
                load.eOutcome = XmlFileLoad::kDamaged;
                load.strReason =
                    std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset);
                break;
        }
        return load;
    }
    load.root = doc.child(pszRoot);
    if (!load.root) {
        load.eOutcome = XmlFileLoad::kNoRoot;
        load.strReason = std::string("no root element ") + pszRoot;
        return load;
    }
    const char* pszFound = load.root.attribute("version").value();
    if (std::strcmp(pszFound, pszVersion) != 0) {
        load.eOutcome = XmlFileLoad::kOtherVersion;
        load.strReason = std::string("version ") + pszFound;
        return load;
    }
    load.eOutcome = XmlFileLoad::kLoaded;
    return load;
}

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// The stand-in element around each piece.
const char kPieceOpen[] = "<p>";
const char kPieceClose[] = "</p>";
constexpr size_t kOpenLen = sizeof(kPieceOpen) - 1;
constexpr size_t kCloseLen = sizeof(kPieceClose) - 1;

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where the last start tag of [pData, pData + uLen) begins, not counting one at pData itself: a '<' not
// followed by '/', '!' or '?'. Zero when there is none. A '<' in a comment, a CDATA section, an
// instruction or an attribute value may be taken too: the piece before it then does not parse.
size_t LastStartTag(const char* pData, size_t uLen) {
    size_t uEnd = uLen;
    while (uEnd > 1) {
        const void* pFound = memrchr(pData + 1, '<', uEnd - 2);
        if (pFound == nullptr) return 0;
        const size_t uAt = static_cast<size_t>(static_cast<const char*>(pFound) - pData);
        const char cNext = pData[uAt + 1];
        if (cNext != '/' && cNext != '!' && cNext != '?') return uAt;
        uEnd = uAt + 1;
    }
    return 0;
}

class FileReader {
public:
    explicit FileReader(const char* pszPath) : m_iFd(open(pszPath, O_RDONLY | O_CLOEXEC)) {}
    ~FileReader() {
        if (m_iFd >= 0) close(m_iFd);
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // The size of a regular file; false for anything else or an error.
    bool Size(uint64_t& uBytes) const {
        struct stat st;
        if (m_iFd < 0 || fstat(m_iFd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
        uBytes = static_cast<uint64_t>(st.st_size);
        return true;
    }
    // Reads into [pTo + uHave, pTo + uRoom) until it is full or the file ends; false on an error.
    bool Fill(char* pTo, size_t& uHave, size_t uRoom) {
        while (uHave < uRoom && !m_bEnd) {
            const ssize_t iRead = read(m_iFd, pTo + uHave, uRoom - uHave);
            if (iRead < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (iRead == 0) m_bEnd = true;
            uHave += static_cast<size_t>(iRead);
        }
        return true;
    }
    bool AtEnd() const { return m_bEnd; }

private:
    int m_iFd;
    bool m_bEnd = false;
};

constexpr size_t kNotYet = SIZE_MAX;

// The length of the root's start tag at the start of [pData, pData + uLen), its name already matched;
// kNotYet when its end is not there yet, zero when it is not one to read in pieces (an empty element holds
// no children; a '<' inside cannot parse).
size_t StartTagLength(const char* pData, size_t uLen, size_t uNameLen) {
    char cQuote = 0;
    for (size_t i = 1 + uNameLen; i < uLen; ++i) {
        const char c = pData[i];
        if (cQuote != 0) {
            if (c == cQuote) cQuote = 0;
        } else if (c == '"' || c == '\'') {
            cQuote = c;
        } else if (c == '<') {
            return 0;
        } else if (c == '>') {
            return pData[i - 1] == '/' ? 0 : i + 1;
        }
    }
    return kNotYet;
}

// The head of a file: the declaration, white space, the root's start tag.
struct Head {
    size_t uTag = 0;      // where the root's start tag begins
    size_t uContent = 0;  // where the root's content begins; kNotYet when the head is not all there yet,
                          // zero when the file does not begin so
};

Head ReadHead(const char* pData, size_t uLen, const std::string& strRoot) {
    Head head;
    const size_t uDeclaration = sizeof(kDeclaration) - 1;
    if (std::memcmp(pData, kDeclaration, std::min(uLen, uDeclaration)) != 0) return head;
    head.uTag = uDeclaration;
    while (head.uTag < uLen && IsXmlSpace(pData[head.uTag])) ++head.uTag;
    const size_t uAt = head.uTag;
    // '<', the name, and the character after it.
    if (uLen < uAt + strRoot.size() + 2) {
        head.uContent = kNotYet;
        return head;
    }
    if (pData[uAt] != '<' || std::memcmp(pData + uAt + 1, strRoot.data(), strRoot.size()) != 0) return head;
    const char cAfterName = pData[uAt + 1 + strRoot.size()];
    if (!IsXmlSpace(cAfterName) && cAfterName != '>') return head;
    const size_t uTagLen = StartTagLength(pData + uAt, uLen - uAt, strRoot.size());
    head.uContent = uTagLen == kNotYet || uTagLen == 0 ? uTagLen : uAt + uTagLen;
    return head;
}

}  // namespace

bool ReadXmlInPieces(const char* pszPath, const char* pszRoot, const XmlRootReader& onRoot,
                     const XmlPieceReader& onPiece, size_t uPieceBytes) {
    if (pszPath == nullptr || !AtomicFile::PathFits(pszPath)) return false;
    FileReader file(pszPath);
    uint64_t uFileBytes = 0;
    if (!file.Size(uFileBytes)) return false;
    const std::string strRoot(pszRoot);
    const std::string strEndTag = "</" + strRoot + ">";
    // Room for the stand-in's start tag before the data and its end tag after.
    size_t uRoom = std::max<size_t>(uPieceBytes, 64);
    std::vector<char> buffer(kOpenLen + uRoom + kCloseLen);
    auto data = [&] { return buffer.data() + kOpenLen; };
    auto grow = [&] {
        uRoom *= 2;
        buffer.resize(kOpenLen + uRoom + kCloseLen);
    };
    size_t uHave = 0;
    Head head;
    for (;;) {
        if (!file.Fill(data(), uHave, uRoom)) return false;
        head = ReadHead(data(), uHave, strRoot);
        if (head.uContent != kNotYet || file.AtEnd()) break;
        grow();
    }
    const size_t uHead = head.uContent;
    // pugixml takes a NUL for the end of its text: a piece holding one could parse without the rest.
    if (uHead == kNotYet || uHead == 0 || std::memchr(data(), '\0', uHead) != nullptr) return false;
    {
        // The root's start tag, closed, parsed alone: the root with its attributes.
        std::string strHead(data() + head.uTag, uHead - head.uTag);
        strHead += strEndTag;
        ozl::pugi::xml_document headDoc;
        if (!headDoc.load_buffer(strHead.data(), strHead.size(), ozl::pugi::parse_default,
                                 ozl::pugi::encoding_utf8)) {
            return false;
        }
        ozl::pugi::xml_node root = headDoc.first_child();
        if (root.type() != ozl::pugi::node_element || strRoot != root.name() || root.next_sibling() ||
            !onRoot(root, uFileBytes)) {
            return false;
        }
    }
    std::memmove(data(), data() + uHead, uHave - uHead);
    uHave -= uHead;

    ozl::pugi::xml_document piece;
    std::string strCarry;
    for (;;) {
        if (!file.Fill(data(), uHave, uRoom)) return false;
        size_t uCut = 0;
        if (file.AtEnd()) {
            // The last piece, then the root's end tag and white space only.
            size_t uEnd = uHave;
            while (uEnd > 0 && IsXmlSpace(data()[uEnd - 1])) --uEnd;
            if (uEnd < strEndTag.size() ||
                std::memcmp(data() + uEnd - strEndTag.size(), strEndTag.data(), strEndTag.size()) != 0) {
                return false;
            }
            uCut = uEnd - strEndTag.size();
        } else {
            uCut = LastStartTag(data(), uHave);
            if (uCut == 0) {
                // One child larger than the room: the room grows to take it.
                grow();
                continue;
            }
            strCarry.assign(data() + uCut, uHave - uCut);
        }
        char* pPiece = data() - kOpenLen;
        std::memcpy(pPiece, kPieceOpen, kOpenLen);
        std::memcpy(data() + uCut, kPieceClose, kCloseLen);
        // The stand-in must be all the piece holds: a piece that closes it early and opens another
        // parses too, as two elements, where the whole content has an end tag too many. A NUL would end
        // the piece's text there.
        if (std::memchr(data(), '\0', uCut) != nullptr ||
            !piece.load_buffer_inplace(pPiece, kOpenLen + uCut + kCloseLen, ozl::pugi::parse_default,
                                       ozl::pugi::encoding_utf8) ||
            piece.first_child() != piece.last_child()) {
            return false;
        }
        onPiece(piece.first_child(), uCut);
        if (file.AtEnd()) return true;
        std::memcpy(data(), strCarry.data(), strCarry.size());
        uHave = strCarry.size();
    }
}

}  // namespace KelvoLogic
