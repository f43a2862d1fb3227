/*
 * Converts text between numbered code pages with iconv, all or nothing: output that does not fit,
 * or input that is malformed or cut inside a character, gives -1 and a cleared buffer. Each call
 * opens its own iconv descriptor, so only the pair of page numbers is kept between calls.
 */
#include "ozl/DCharsetConv.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace ozl {

namespace {

const char* CodePageName(int iCP) {
    switch (iCP) {
        case 1:
            return "UTF-8";
        case 2:  // the local narrow code page: UTF-8 on this platform
            return "UTF-8";
        case 3:
            return "GBK";
        case 4:
            return "UTF-16LE";
        case 5:  // file-system names
            return "UTF-8";
        default:
            return nullptr;
    }
}

}  // namespace

DCharsetConv::DCharsetConv(int iFromCP, int iToCP) : m_iFrom(iFromCP), m_iTo(iToCP) {}

DCharsetConv::~DCharsetConv() = default;

int DCharsetConv::SetCP(int iFromCP, int iToCP) {
    // Both numbers are checked before either is stored, so a refused pair leaves the old one in
    // use. The constructor does not check, so Conv must handle unknown numbers too.
    if (CodePageName(iFromCP) == nullptr || CodePageName(iToCP) == nullptr) return -1;
    m_iFrom = iFromCP;
    m_iTo = iToCP;
    return 0;
}

int DCharsetConv::Conv(const char* pszSrc, size_t uLen, char* pszDst, size_t uSize) {
    if (pszDst == nullptr || uSize == 0) return -1;
    std::memset(pszDst, 0, uSize);
    const char* pszFrom = CodePageName(m_iFrom);
    const char* pszTo = CodePageName(m_iTo);
    if (pszSrc == nullptr || pszFrom == nullptr || pszTo == nullptr) return -1;
    iconv_t cd = iconv_open(pszTo, pszFrom);
    if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
    char* pIn = const_cast<char*>(pszSrc);
    size_t uInLeft = uLen;
    char* pOut = pszDst;
    size_t uOutLeft = uSize - 1;
    size_t uRet = iconv(cd, &pIn, &uInLeft, &pOut, &uOutLeft);
    // Called without input, iconv writes any closing shift sequence the target encoding needs.
    if (uRet != static_cast<size_t>(-1)) uRet = iconv(cd, nullptr, nullptr, &pOut, &uOutLeft);
    iconv_close(cd);
    if (uRet == static_cast<size_t>(-1) || uInLeft != 0) {
        std::memset(pszDst, 0, uSize);
        return -1;
    }
    return static_cast<int>(uSize - 1 - uOutLeft);
}

}  // namespace ozl
