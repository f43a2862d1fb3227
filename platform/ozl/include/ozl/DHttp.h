// HTTP/1.1 client on Boost.Beast: DHttp is a request or a response; DHttpClient opens a session to a
// server; the session sends requests and waits for their answers. Each session runs its connection on
// its own I/O thread (the engine argument is kept for the callers' interface); a session may be used
// from any thread, and Close may be called from another thread to end a wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ozl/DNetEngine.h"
#include "ozl/DRef.h"

namespace ozl {

class DHttp {
public:
    // What a client takes of one answer: its header and its body each at most this many bytes; a larger
    // answer fails its session.
    static constexpr size_t MAX_ANSWER_HEADER = 1 << 20;
    static constexpr size_t MAX_ANSWER_BODY = 1 << 20;

    void SetRequestLine(const char* pszMethod, const char* pszPath, const char* pszVersion);
    // Replaces the value of the first header of that name (names compared without case), else appends.
    void SetHeader(const char* pszName, const char* pszValue);
    // Appends a header even when one of that name exists (responses may repeat a header).
    void AddHeader(const char* pszName, const char* pszValue);
    // iLen -1: a C text.
    void SetBody(const char* pBody, int iLen);
    void SetBody(std::string strBody) { m_strBody = std::move(strBody); }
    const std::string& GetBody() const { return m_strBody; }
    const char* GetHeader(const char* pszName) const;  // null when absent (names compared without case)
    int GetStatus() const { return m_iStatus; }

    const std::string& GetMethod() const { return m_strMethod; }
    const std::string& GetPath() const { return m_strPath; }
    const std::string& GetVersion() const { return m_strVersion; }
    const std::vector<std::pair<std::string, std::string>>& GetHeaders() const { return m_headers; }

    // Used by the client to fill a response.
    void SetStatus(int iStatus) { m_iStatus = iStatus; }
    void SetVersion(const char* pszVersion) { m_strVersion = pszVersion ? pszVersion : ""; }
    void Clear();

private:
    std::string m_strMethod;
    std::string m_strPath;
    std::string m_strVersion = "HTTP/1.1";
    std::vector<std::pair<std::string, std::string>> m_headers;
    std::string m_strBody;
    int m_iStatus = 0;
};

class DHttpHandler : public virtual DRefObj {
public:
    ~DHttpHandler() override = default;
    // The server closed the connection or it failed; called once, on the session's own thread.
    virtual void OnHttpClose() {}
};

class DHttpSession : public virtual DRefObj {
public:
    ~DHttpSession() override = default;
    // Writes the request (request line, headers in the order set, a Content-Length when none was set,
    // body); 0 when queued, -1 for a closed session or a malformed request.
    virtual int SendHttp(const DHttp& request) = 0;
    // 1 an answer arrived, 0 time-out, below 0 error (connection closed, bad or oversized answer).
    // Answers are kept in arrival order; one that comes after a time-out is given by the next wait.
    virtual int WaitHttp(DHttp& response, int iTimeoutMs) = 0;
    // Closes the connection (idempotent; the handler's OnHttpClose is not called for it).
    virtual void Close() = 0;
};

class DHttpClient {
public:
    explicit DHttpClient(DNetEngine* pEngine);
    ~DHttpClient();

    // Connects (waiting at most iTimeoutMs); an empty reference when it fails.
    DRef<DHttpSession> Connect(const char* pszAddress, int iPort, DHttpHandler* pHandler = nullptr,
                               int iTimeoutMs = 5000);

private:
    DNetEngine* m_pEngine;
};

}  // namespace ozl
