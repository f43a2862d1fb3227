/*
 * Writes C strings into caller-supplied buffers without passing their end, cutting what does not
 * fit and terminating the result. The functions that return int give the number of characters now
 * in the buffer, not the length wanted, and -1 for a null or zero-size buffer; a result of uSize -
 * 1 can therefore mean a cut.
 */
#include "ozl/DStr.h"

#include <cstdio>
#include <cstring>

namespace ozl {

int DStr::sprintf_x(char* pszBuf, size_t uSize, const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    int iRet = vsprintf_x(pszBuf, uSize, pszFormat, args);
    va_end(args);
    return iRet;
}

int DStr::vsprintf_x(char* pszBuf, size_t uSize, const char* pszFormat, va_list args) {
    if (pszBuf == nullptr || uSize == 0) return -1;
    if (pszFormat == nullptr) {
        pszBuf[0] = '\0';
        return -1;
    }
    int iLen = std::vsnprintf(pszBuf, uSize, pszFormat, args);
    if (iLen < 0) {
        pszBuf[0] = '\0';
        return -1;
    }
    // vsnprintf reports the length it wanted: 10 characters for 8 bytes give 10, but 7 were
    // stored.
    if (static_cast<size_t>(iLen) >= uSize) return static_cast<int>(uSize - 1);
    return iLen;
}

int DStr::strcpy_x(char* pszDst, size_t uSize, const char* pszSrc) {
    if (pszDst == nullptr || uSize == 0) return -1;
    if (pszSrc == nullptr) pszSrc = "";
    size_t uLen = strnlen(pszSrc, uSize - 1);
    // memmove allows source and destination to overlap.
    std::memmove(pszDst, pszSrc, uLen);
    pszDst[uLen] = '\0';
    return static_cast<int>(uLen);
}

int DStr::strcat_x(char* pszDst, size_t uSize, const char* pszSrc) {
    if (pszDst == nullptr || uSize == 0) return -1;
    size_t uHave = strnlen(pszDst, uSize);
    if (uHave >= uSize) {  // not terminated inside the buffer: terminate at the edge
        pszDst[uSize - 1] = '\0';
        return static_cast<int>(uSize - 1);
    }
    if (pszSrc == nullptr) return static_cast<int>(uHave);
    // One byte is kept for the terminator: 5 characters in an 8-byte buffer leave room for 2.
    size_t uAdd = strnlen(pszSrc, uSize - 1 - uHave);
    std::memmove(pszDst + uHave, pszSrc, uAdd);
    pszDst[uHave + uAdd] = '\0';
    return static_cast<int>(uHave + uAdd);
}

char* DStr::itoa(int64_t iValue, char* pszBuf, size_t uSize, int iRadix) {
    if (pszBuf == nullptr || uSize == 0) return pszBuf;
    if (iRadix < 2 || iRadix > 36) iRadix = 10;
    // Base 2 is the longest case, with 64 digits and a sign.
    char szTmp[72];
    size_t uPos = 0;
    bool bNeg = iValue < 0;
    // Work on the unsigned magnitude so INT64_MIN has no overflow.
    uint64_t uValue = bNeg ? (~static_cast<uint64_t>(iValue) + 1u) : static_cast<uint64_t>(iValue);
    do {
        unsigned uDigit = static_cast<unsigned>(uValue % static_cast<unsigned>(iRadix));
        szTmp[uPos++] = static_cast<char>(uDigit < 10 ? '0' + uDigit : 'a' + (uDigit - 10));
        uValue /= static_cast<unsigned>(iRadix);
    } while (uValue != 0);
    if (bNeg) szTmp[uPos++] = '-';
    // The digits were produced last first and are copied back in reverse; -1234 in 4 bytes gives
    // "-12".
    size_t uOut = 0;
    while (uPos > 0 && uOut + 1 < uSize) pszBuf[uOut++] = szTmp[--uPos];
    pszBuf[uOut] = '\0';
    return pszBuf;
}

}  // namespace ozl
