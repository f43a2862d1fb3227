/*
 * Turns bytes into Base64 text and back, in buffers the caller owns. Both directions clear the
 * output first and work out the exact result size before writing, so a result that does not fit
 * gives 0 and an empty buffer. Empty input gives 0 as well, so the return value alone does not
 * tell the two apart.
 */
#include "ozl/DBase64.h"

#include <cstdint>
#include <cstring>

namespace ozl {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DecodeChar(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

int DBase64::Encode(const unsigned char* pSrc, size_t uLen, char* pszDst, size_t uSize) {
    if (pszDst == nullptr || uSize == 0) return 0;
    std::memset(pszDst, 0, uSize);
    if (pSrc == nullptr && uLen != 0) return 0;
    // Each started group of 3 bytes becomes 4 characters: 1 byte gives (1 + 2) / 3 * 4 = 4, and 4
    // bytes give 8. The check below adds 1 for the terminator.
    size_t uOut = (uLen + 2) / 3 * 4;
    if (uOut + 1 > uSize) return 0;
    size_t o = 0;
    for (size_t i = 0; i < uLen; i += 3) {
        uint32_t v = static_cast<uint32_t>(pSrc[i]) << 16;
        if (i + 1 < uLen) v |= static_cast<uint32_t>(pSrc[i + 1]) << 8;
        if (i + 2 < uLen) v |= pSrc[i + 2];
        pszDst[o++] = kAlphabet[(v >> 18) & 63];
        pszDst[o++] = kAlphabet[(v >> 12) & 63];
        // Input bytes that are missing from the last group become padding: the single byte 77
        // gives "TQ==".
        pszDst[o++] = i + 1 < uLen ? kAlphabet[(v >> 6) & 63] : '=';
        pszDst[o++] = i + 2 < uLen ? kAlphabet[v & 63] : '=';
    }
    return static_cast<int>(o);
}

int DBase64::Decode(const char* pszSrc, size_t uLen, unsigned char* pDst, size_t uSize) {
    if (pDst == nullptr || uSize == 0) return 0;
    std::memset(pDst, 0, uSize);
    if (pszSrc == nullptr || uLen == 0 || uLen % 4 != 0) return 0;
    size_t uPad = 0;
    if (pszSrc[uLen - 1] == '=') ++uPad;
    if (pszSrc[uLen - 2] == '=') ++uPad;
    // Each '=' means one byte less: "TQ==" gives 4 / 4 * 3 - 2 = 1.
    size_t uOut = uLen / 4 * 3 - uPad;
    if (uOut + 1 > uSize) return 0;
    size_t o = 0;
    for (size_t i = 0; i < uLen; i += 4) {
        bool bLast = i + 4 == uLen;
        int a = DecodeChar(pszSrc[i]);
        int b = DecodeChar(pszSrc[i + 1]);
        // Padding is accepted only in the last group; an '=' elsewhere reaches DecodeChar, gives
        // -1 and fails the whole text.
        int c = (bLast && uPad == 2) ? 0 : DecodeChar(pszSrc[i + 2]);
        int d = (bLast && uPad >= 1) ? 0 : DecodeChar(pszSrc[i + 3]);
        if (a < 0 || b < 0 || c < 0 || d < 0) {
            std::memset(pDst, 0, uSize);
            return 0;
        }
        uint32_t v = (static_cast<uint32_t>(a) << 18) | (static_cast<uint32_t>(b) << 12) |
                     (static_cast<uint32_t>(c) << 6) | static_cast<uint32_t>(d);
        pDst[o++] = static_cast<unsigned char>(v >> 16);
        if (!(bLast && uPad == 2)) pDst[o++] = static_cast<unsigned char>(v >> 8);
        if (!(bLast && uPad >= 1)) pDst[o++] = static_cast<unsigned char>(v);
    }
    return static_cast<int>(o);
}

}  // namespace ozl
