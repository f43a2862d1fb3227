// Conversion between code pages through iconv. Code-page numbers: 1 UTF-8, 2 the local narrow code
// page (UTF-8 on Linux), 5 the file-system names' code page (UTF-8 on Linux), 3 GBK, 4 UTF-16LE.
#pragma once

#include <cstddef>

namespace ozl {

class DCharsetConv {
public:
    DCharsetConv(int iFromCP, int iToCP);
    ~DCharsetConv();
    DCharsetConv(const DCharsetConv&) = delete;
    DCharsetConv& operator=(const DCharsetConv&) = delete;

    int SetCP(int iFromCP, int iToCP);
    // Zero-fills the target, converts, gives the length written (at most size-1) or -1 on an
    // unknown code page, a bad sequence, or a result that does not fit.
    int Conv(const char* pszSrc, size_t uLen, char* pszDst, size_t uSize);

private:
    int m_iFrom;
    int m_iTo;
};

}  // namespace ozl
