// The network engine: TCP client sockets served by the engine's own threads (Boost.Asio). Every
// handler hook runs on an engine thread, never inside the caller's call and never under an engine lock;
// the hooks of one socket never overlap. OnClose comes once per socket id, also when the connect fails
// or times out, when the peer closes, when CloseSocket is called (started or not) or the engine stops.
// The engine holds a reference to each socket's handler until its OnClose has run. All calls are
// thread-safe; hooks may call the engine (but StopEngine from a hook is refused).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ozl/DRef.h"

namespace ozl {

class DSocketHandler : public virtual DRefObj {
public:
    ~DSocketHandler() override = default;
    // The connection hook: the TCP connect finished successfully.
    virtual void OnConnect(uint32_t uSocketID) { (void)uSocketID; }
    virtual void OnRecv(const char* pData, int iLen) = 0;
    virtual void OnClose() = 0;
};

class DNetEngine {
public:
    DNetEngine();
    ~DNetEngine();  // stops the engine
    DNetEngine(const DNetEngine&) = delete;
    DNetEngine& operator=(const DNetEngine&) = delete;

    // uThreads engine threads (at least 1); the other two numbers are accepted for compatibility
    // (socket capacity, buffers per socket).
    int StartEngine(uint32_t uThreads, uint32_t uMaxSockets, uint32_t uBuffers);
    // Closes every socket (each gets its OnClose before this returns) and joins the threads; the engine
    // may be started again. -1 when called on an engine thread.
    int StopEngine();

    // A socket id (never 0) for the handler, 0 for a null handler or a stopped engine.
    uint32_t CreateSocket(DSocketHandler* pHandler);
    // Starts an asynchronous connect to a numeric address (IPv4 or IPv6 text); iTimeoutMs 0 or below: no
    // time-out of its own. 0 when started, -1 for an unknown or already started socket or a bad address.
    int StartTcpClient(uint32_t uSocketID, const char* pszAddress, int iPort, int iTimeoutMs);
    // Queues bytes to send (in order of the calls); 0, or -1 when the socket is unknown or not connected.
    int Send(uint32_t uSocketID, const char* pData, int iLen);
    int CloseSocket(uint32_t uSocketID);
    bool IsConnected(uint32_t uSocketID) const;

    struct Impl;
    Impl* GetImpl() const { return m_pImpl; }

private:
    Impl* m_pImpl;
};

class DNetUtil {
public:
    // Resolves a host name or address text into numeric address text (buffer of 46 bytes);
    // 0 on success, -1 otherwise.
    static int ResolveAddr(const char* pszHost, char* pszBuffer);
};

}  // namespace ozl
