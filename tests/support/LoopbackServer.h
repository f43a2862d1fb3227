// A real TCP server on 127.0.0.1 (a random port) for tests of network code: each accepted connection
// runs the test's script on a thread of its own (read, answer in pieces, wait, close, or never answer).
// Owned by the test body; the script runs on the server's threads, so what it shares with the test needs
// its own synchronisation. Every wait is bounded and ends early when the server stops.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvotest {

class LoopbackServer;

// One accepted connection, as the script sees it.
class LoopbackConn {
public:
    // Reads until the marker has arrived; gives the text up to and including it ("" on time-out, peer
    // close or stop). Bytes after the marker stay for the next read.
    std::string ReadUntil(const std::string& strMarker, int iTimeoutMs = 5000);
    // Reads exactly uCount bytes ("" when they do not come).
    std::string ReadBytes(size_t uCount, int iTimeoutMs = 5000);
    // Reads one HTTP request: the head and, when it has a Content-Length, that many body bytes.
    std::string ReadHttpRequest(int iTimeoutMs = 5000);
    bool Send(const std::string& strBytes);
    // Sends the bytes in pieces of uPieceSize, sleeping iDelayMs between them.
    bool SendPieces(const std::string& strBytes, size_t uPieceSize, int iDelayMs);
    // Sleeps, returning early (false) when the server stops.
    bool SleepMs(int iMs);
    // Waits until the client closes its end (true) or the time runs out / the server stops (false);
    // bytes that arrive meanwhile are kept in Received.
    bool WaitPeerClose(int iTimeoutMs = 5000);
    // Keeps the connection open, reading, until the client closes it or the server stops.
    void HoldUntilStop();
    void Close();
    // Every byte read on this connection so far.
    std::string Received() const;

private:
    friend class LoopbackServer;
    LoopbackConn(int iFd, LoopbackServer* pServer) : m_iFd(iFd), m_pServer(pServer) {}
    // Reads what is available into the pending buffer: 1 bytes came, 0 slice passed, -1 closed/stopped.
    int ReadSome(int iSliceMs);
    bool Expired(const std::chrono::steady_clock::time_point& deadline) const;

    int m_iFd;
    LoopbackServer* m_pServer;
    std::string m_strPending;  // read, not yet given to the script
    mutable std::mutex m_mutex;
    std::string m_strReceived;
};

class LoopbackServer {
public:
    using Script = std::function<void(LoopbackConn&)>;

    // Listens on 127.0.0.1 with a port chosen by the system and accepts until Stop.
    explicit LoopbackServer(Script script);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return m_iPort; }
    int Accepted() const { return m_iAccepted.load(); }
    // Waits until the scripts of iCount connections have returned.
    bool WaitScriptsDone(int iCount, int iTimeoutMs = 5000);
    // Stops accepting, ends every script's waits, joins the threads, closes the connections.
    void Stop();
    bool Stopping() const { return m_bStop.load(); }

    // A port on 127.0.0.1 where nothing listens (a connect to it is refused).
    static int UnusedPort();

private:
    void AcceptLoop();
    void Serve(std::shared_ptr<LoopbackConn> conn);

    Script m_script;
    int m_iListenFd = -1;
    int m_iPort = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_iAccepted{0};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_iDone = 0;
    std::thread m_acceptThread;
    std::vector<std::thread> m_connThreads;
};

// A listener on 127.0.0.1 whose accept queue is full, so a further connect to it stays in the handshake
// until the client gives up: the loopback way to test connect time-outs.
class FullBacklogListener {
public:
    FullBacklogListener();
    ~FullBacklogListener();
    FullBacklogListener(const FullBacklogListener&) = delete;
    FullBacklogListener& operator=(const FullBacklogListener&) = delete;
    int Port() const { return m_iPort; }
    // True when a probe connect indeed hangs.
    bool Ready() const { return m_bReady; }

private:
    int m_iListenFd = -1;
    int m_iPort = 0;
    bool m_bReady = false;
    std::vector<int> m_fillers;
};

}  // namespace kelvotest
