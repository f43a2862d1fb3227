// The logger: one process-wide instance. Lines go to stderr (level filter, default: warnings and errors,
// level 5 and up) unless a sink is installed; tests and hosts install one to read each line's fields.
// Thread-safe; a sink is called under the logger's lock, so it must not log.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace ozl {

enum DLogLevel { LOG_TRACE = 2, LOG_DEBUG = 3, LOG_INFO = 4, LOG_WARN = 5, LOG_ERROR = 6 };

struct DLogLine {
    std::string strFile;
    int iLine = 0;
    std::string strFunction;
    std::string strTag;
    int iLevel = 0;
    std::string strText;
};

class DPrintLog {
public:
    using Sink = std::function<void(const DLogLine&)>;

    static DPrintLog* instance();

    void Log(const char* pszFile, int iLine, const char* pszFunction, const char* pszTag, int iLevel,
             const char* pszFormat, ...) __attribute__((format(printf, 7, 8)));
    void LogV(const char* pszFile, int iLine, const char* pszFunction, const char* pszTag, int iLevel,
              const char* pszFormat, va_list args);

    // Lines below this level are dropped by the default stderr output (a sink sees every line).
    void SetLevel(int iLevel);
    int GetLevel() const;
    // Installs a sink in place of stderr; an empty function restores stderr.
    void SetSink(Sink sink);
    // The line as stderr shows it: "[6] File.cpp:12 A::B::F: text". A text's own trailing line breaks are
    // left out, so a text that ends in a newline never prints an empty line.
    static std::string Format(const DLogLine& line);
    // "int A::B::F(int)" -> "A::B::F": the qualified name the log lines carry.
    static std::string FunctionName(const char* pszPrettyFunction);

private:
    DPrintLog();
};

}  // namespace ozl

// Convenience for the library's own code: file, line and function of the call site, empty tag.
#define OZL_LOG(level, ...)                                                                            \
    ::ozl::DPrintLog::instance()->Log(__FILE__, __LINE__,                                              \
                                      ::ozl::DPrintLog::FunctionName(__PRETTY_FUNCTION__).c_str(), "", \
                                      (level), __VA_ARGS__)
