/*
 * Turns printf-style log calls into a DLogLine and delivers it either to an installed sink or to
 * stderr. Log only packs its arguments for LogV, which formats the text before taking the lock and
 * then picks the destination under it. The sink and the level sit in one process-wide state, and
 * its mutex also guards the setters. Format and FunctionName work on their arguments alone and
 * take no lock.
 */
#include "ozl/DPrintLog.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace ozl {

namespace {

struct LogState {
    std::mutex mutex;
    DPrintLog::Sink sink;
    int iLevel = LOG_WARN;
};

LogState& State() {
    static LogState* s_pState = new LogState;  // never freed: logging may run during static teardown
    return *s_pState;
}

std::string FormatV(const char* pszFormat, va_list args) {
    if (pszFormat == nullptr) return std::string();
    va_list copy;
    // The first pass consumes the copy, so args is still unread for the second pass; a va_list
    // cannot be walked twice.
    va_copy(copy, args);
    char szSmall[512];
    int iLen = std::vsnprintf(szSmall, sizeof(szSmall), pszFormat, copy);
    va_end(copy);
    if (iLen < 0) return std::string();
    // The count leaves out the NUL, so 511 characters still fit here and 512 take the second pass.
    if (static_cast<size_t>(iLen) < sizeof(szSmall)) return std::string(szSmall, static_cast<size_t>(iLen));
    std::string str(static_cast<size_t>(iLen) + 1, '\0');
    std::vsnprintf(str.data(), str.size(), pszFormat, args);
    str.resize(static_cast<size_t>(iLen));
    return str;
}

}  // namespace

DPrintLog::DPrintLog() = default;

DPrintLog* DPrintLog::instance() {
    static DPrintLog* s_pLog = new DPrintLog;
    return s_pLog;
}

void DPrintLog::Log(const char* pszFile, int iLine, const char* pszFunction, const char* pszTag, int iLevel,
                    const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    LogV(pszFile, iLine, pszFunction, pszTag, iLevel, pszFormat, args);
    va_end(args);
}

void DPrintLog::LogV(const char* pszFile, int iLine, const char* pszFunction, const char* pszTag, int iLevel,
                     const char* pszFormat, va_list args) {
    DLogLine line;
    line.strFile = pszFile ? pszFile : "";
    line.iLine = iLine;
    line.strFunction = pszFunction ? pszFunction : "";
    line.strTag = pszTag ? pszTag : "";
    line.iLevel = iLevel;
    line.strText = FormatV(pszFormat, args);

    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.sink) {
        // Runs with the mutex held: calls to the sink never overlap, and a sink must not log or
        // call the setters, since the mutex is not recursive.
        state.sink(line);
        return;
    }
    // The level filters stderr output only; a sink has already received its line whatever the
    // level.
    if (iLevel < state.iLevel) return;
    std::fprintf(stderr, "%s\n", Format(line).c_str());
}

std::string DPrintLog::Format(const DLogLine& line) {
    const size_t uSlash = line.strFile.rfind('/');
    std::string strText = line.strText;
    while (!strText.empty() && (strText.back() == '\n' || strText.back() == '\r')) strText.pop_back();
    return "[" + std::to_string(line.iLevel) + "] " +
           (uSlash == std::string::npos ? line.strFile : line.strFile.substr(uSlash + 1)) + ":" +
           std::to_string(line.iLine) + " " + line.strFunction + ": " + strText;
}

void DPrintLog::SetLevel(int iLevel) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().iLevel = iLevel;
}

int DPrintLog::GetLevel() const {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().iLevel;
}

// An empty sink brings back stderr output. Once this returns, the previous sink is no longer
// running, because LogV calls it under the same mutex.
void DPrintLog::SetSink(Sink sink) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().sink = std::move(sink);
}

std::string DPrintLog::FunctionName(const char* pszPretty) {
    if (pszPretty == nullptr) return std::string();
    std::string str(pszPretty);
    // clang spells a nameless namespace "(anonymous namespace)", g++ "{anonymous}": one spelling, so
    // that its parenthesis and space are not taken for the parameter list and the return type.
    static const std::string kClangAnonymous = "(anonymous namespace)";
    for (size_t uAt = str.find(kClangAnonymous); uAt != std::string::npos;
         uAt = str.find(kClangAnonymous, uAt))
        str.replace(uAt, kClangAnonymous.size(), "{anonymous}");
    // The parameter list starts at the first '(' outside template brackets.
    int iDepth = 0;
    size_t uParen = std::string::npos;
    for (size_t i = 0; i < str.size(); ++i) {
        char c = str[i];
        if (c == '<') {
            ++iDepth;
        } else if (c == '>') {
            --iDepth;
        } else if (c == '(' && iDepth == 0) {
            uParen = i;
            break;
        }
    }
    if (uParen == std::string::npos) return str;
    // The name starts after the last space outside template brackets before it (the return type).
    size_t uStart = 0;
    iDepth = 0;
    // Walking backwards, '>' opens a bracket and '<' closes it. In "void A<int, int>::f(int)" the
    // space after the comma is at depth 1 and is passed over; the one after "void" stops the scan,
    // leaving "A<int, int>::f".
    for (size_t i = uParen; i-- > 0;) {
        char c = str[i];
        if (c == '>') {
            ++iDepth;
        } else if (c == '<') {
            --iDepth;
        } else if ((c == ' ' || c == '*' || c == '&') && iDepth == 0) {
            uStart = i + 1;
            break;
        }
    }
    return str.substr(uStart, uParen - uStart);
}

}  // namespace ozl
