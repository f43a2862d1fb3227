// Text: DStr is a small string class usable as an ordered-map key; the static helpers write into
// fixed buffers and never past the given size, always terminating (a longer text keeps its first
// size-1 characters).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ozl {

class DStr {
public:
    DStr() = default;
    DStr(const char* psz) : m_str(psz ? psz : "") {}
    DStr(const std::string& str) : m_str(str) {}

    const char* c_str() const { return m_str.c_str(); }
    const std::string& str() const { return m_str; }
    size_t length() const { return m_str.size(); }
    bool empty() const { return m_str.empty(); }
    bool operator<(const DStr& o) const { return m_str < o.m_str; }
    bool operator==(const DStr& o) const { return m_str == o.m_str; }
    bool operator!=(const DStr& o) const { return m_str != o.m_str; }

    // Bounded formatting; gives the length written (at most size-1), or -1 for a null buffer, size 0
    // or a format error.
    static int sprintf_x(char* pszBuf, size_t uSize, const char* pszFormat, ...)
        __attribute__((format(printf, 3, 4)));
    static int vsprintf_x(char* pszBuf, size_t uSize, const char* pszFormat, va_list args);
    // Copies / appends at most what fits; give the resulting length, -1 for a null buffer or size 0.
    static int strcpy_x(char* pszDst, size_t uSize, const char* pszSrc);
    static int strcat_x(char* pszDst, size_t uSize, const char* pszSrc);
    // Decimal text of a number in the given radix (2-36) into the buffer; gives the buffer.
    static char* itoa(int64_t iValue, char* pszBuf, size_t uSize, int iRadix = 10);

private:
    std::string m_str;
};

}  // namespace ozl
