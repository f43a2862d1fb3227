// Base64 of RFC 4648 (standard alphabet, '=' padding). Both calls zero-fill the target first, write at
// most size-1 bytes (so the target reads as a string), and give the length written: 0 when the input
// is bad or the result does not fit.
#pragma once

#include <cstddef>

namespace ozl {

class DBase64 {
public:
    static int Encode(const unsigned char* pSrc, size_t uLen, char* pszDst, size_t uSize);
    static int Decode(const char* pszSrc, size_t uLen, unsigned char* pDst, size_t uSize);
};

}  // namespace ozl
