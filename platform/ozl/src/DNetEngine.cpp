// Asio's handler fences (std::atomic_thread_fence) draw GCC's -Wtsan under ThreadSanitizer; its queues
// synchronise through mutexes, which the sanitizer sees, so the warning says nothing here.
#if defined(__SANITIZE_THREAD__) && defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include "ozl/DNetEngine.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <chrono>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ozl/DPrintLog.h"

namespace ozl {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// The engine whose io_context the current thread runs (null elsewhere): StopEngine cannot join itself.
thread_local const void* t_pEngineOfThread = nullptr;

// Moves only forward; a failed connect goes from Connecting straight to Closed, and nothing leaves
// Closed, so a socket serves one connection.
enum class SockState { Created, Connecting, Connected, Closed };

}  // namespace

// One socket. Everything but the atomic flag is touched only on the socket's strand.
struct NetSocket : public std::enable_shared_from_this<NetSocket> {
    using Strand = asio::strand<asio::io_context::executor_type>;

    // The socket and timer take the strand as their executor, so their completion handlers do not
    // run at the same time even with several engine threads.
    NetSocket(asio::io_context& ioc, uint32_t uID, DSocketHandler* pHandler)
        : uID(uID), strand(asio::make_strand(ioc)), socket(strand), timer(strand), handler(pHandler) {}

    const uint32_t uID;
    Strand strand;
    tcp::socket socket;
    asio::steady_timer timer;
    DRef<DSocketHandler> handler;
    SockState state = SockState::Created;
    std::atomic<bool> bConnected{false};
    bool bStarted = false;  // under the engine's mutex: StartTcpClient was accepted
    // The front string is the one being sent while bWriting is set; it stays in the queue until
    // its write has completed.
    std::deque<std::string> writes;
    bool bWriting = false;
    // Reused for each read, so the pointer given to OnRecv holds its data only until the hook
    // returns.
    std::array<char, 16384> readBuffer{};
};

struct DNetEngine::Impl {
    std::mutex mutex;  // guards everything below; never held while a hook runs
    bool bRunning = false;
    std::unique_ptr<asio::io_context> ioc;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::vector<std::thread> threads;
    std::map<uint32_t, std::shared_ptr<NetSocket>> sockets;
    uint32_t uNextID = 1;

    // Takes the mutex itself, so callers must not hold it. The pointer is compared as well as the
    // id, because CloseSocket may have freed the id already and a new socket could hold it by now.
    void Forget(const std::shared_ptr<NetSocket>& s) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = sockets.find(s->uID);
        if (it != sockets.end() && it->second == s) sockets.erase(it);
    }

    // The caller holds the mutex; the shared pointer it gets keeps the socket usable after the map
    // entry is gone.
    std::shared_ptr<NetSocket> Find(uint32_t uID) {
        auto it = sockets.find(uID);
        return it == sockets.end() ? nullptr : it->second;
    }

    // Strand only. Ends the socket: one OnClose, then the handler reference goes.
    void DoClose(const std::shared_ptr<NetSocket>& s) {
        // A close can be asked for by CloseSocket, StopEngine, a timeout and an I/O error; the
        // first to arrive wins and OnClose runs once.
        if (s->state == SockState::Closed) return;
        s->state = SockState::Closed;
        s->bConnected.store(false, std::memory_order_release);
        boost::system::error_code ec;
        // Cancelled operations still complete later on the strand, and their handlers leave at
        // once when they find the state Closed.
        s->timer.cancel();
        s->socket.shutdown(tcp::socket::shutdown_both, ec);
        // The close comes before the clear, because a write under way still points at the front
        // string.
        s->socket.close(ec);
        s->writes.clear();
        // With the id forgotten and the mutex free again, OnClose may call the engine, and there
        // the old id is unknown.
        Forget(s);
        DRef<DSocketHandler> handler;
        // The swap empties the socket's reference, and the local one keeps the handler alive until
        // OnClose has returned.
        handler.Swap(s->handler);
        if (handler) {
            try {
                handler->OnClose();
            } catch (const std::exception& e) {
                OZL_LOG(LOG_ERROR, "socket %u: OnClose threw: %s", s->uID, e.what());
            } catch (...) {
                OZL_LOG(LOG_ERROR, "socket %u: OnClose threw", s->uID);
            }
        }
    }

    void StartConnect(const std::shared_ptr<NetSocket>& s, tcp::endpoint ep, int iTimeoutMs) {
        if (s->state != SockState::Created) return;  // closed before the connect got its turn
        s->state = SockState::Connecting;
        if (iTimeoutMs > 0) {
            s->timer.expires_after(std::chrono::milliseconds(iTimeoutMs));
            // Cancelling cannot recall a timeout that is already queued, so the handler checks the
            // state too: if the connect finished first, it finds Connected and does nothing. With
            // iTimeoutMs zero or below no timer runs and the operating system's own limit applies.
            s->timer.async_wait(
                asio::bind_executor(s->strand, [this, s, ep](const boost::system::error_code& ec) {
                    if (ec || s->state != SockState::Connecting) return;
                    OZL_LOG(LOG_ERROR, "socket %u: connect to %s:%u timed out", s->uID,
                            ep.address().to_string().c_str(), ep.port());
                    DoClose(s);
                }));
        }
        s->socket.async_connect(
            ep, asio::bind_executor(s->strand, [this, s, ep](const boost::system::error_code& ec) {
                if (s->state != SockState::Connecting) return;
                s->timer.cancel();
                if (ec) {
                    OZL_LOG(LOG_ERROR, "socket %u: connect to %s:%u failed: %s", s->uID,
                            ep.address().to_string().c_str(), ep.port(), ec.message().c_str());
                    DoClose(s);
                    return;
                }
                boost::system::error_code ignored;
                s->socket.set_option(tcp::no_delay(true), ignored);
                s->state = SockState::Connected;
                // Set before OnConnect so that the hook can call Send; the bytes are posted and go
                // out after this handler returns.
                s->bConnected.store(true, std::memory_order_release);
                CallHook(s, [&](DSocketHandler& h) { h.OnConnect(s->uID); });
                if (s->state != SockState::Connected) return;
                StartRead(s);
                if (!s->writes.empty() && !s->bWriting) StartWrite(s);
            }));
    }

    template <class F>
    void CallHook(const std::shared_ptr<NetSocket>& s, F&& f) {
        DRef<DSocketHandler> handler = s->handler;  // the hook may close the socket and so drop it
        if (!handler) return;
        try {
            f(*handler);
        } catch (const std::exception& e) {
            OZL_LOG(LOG_ERROR, "socket %u: handler threw: %s", s->uID, e.what());
        } catch (...) {
            OZL_LOG(LOG_ERROR, "socket %u: handler threw", s->uID);
        }
    }

    void StartRead(const std::shared_ptr<NetSocket>& s) {
        // One read is pending at a time, which keeps OnRecv calls in stream order. A call gets
        // whatever has arrived, at most 16384 bytes, so 40000 bytes need at least three calls and
        // the handler must reassemble its own messages.
        s->socket.async_read_some(
            asio::buffer(s->readBuffer),
            asio::bind_executor(s->strand, [this, s](const boost::system::error_code& ec, std::size_t n) {
                if (s->state != SockState::Connected) return;
                if (n > 0) {
                    CallHook(s,
                             [&](DSocketHandler& h) { h.OnRecv(s->readBuffer.data(), static_cast<int>(n)); });
                    if (s->state != SockState::Connected) return;
                }
                if (ec) {
                    // The peer ending the connection is an ordinary close and is not logged; other
                    // errors are, and either way the socket ends.
                    if (ec != asio::error::eof && ec != asio::error::connection_reset)
                        OZL_LOG(LOG_ERROR, "socket %u: receive failed: %s", s->uID, ec.message().c_str());
                    DoClose(s);
                    return;
                }
                StartRead(s);
            }));
    }

    void StartWrite(const std::shared_ptr<NetSocket>& s) {
        // async_write may take several partial writes, so a second one started meanwhile could mix
        // its bytes into the first; the flag allows one at a time. writes must not be empty here.
        s->bWriting = true;
        // A deque keeps the front element in place while later sends are appended.
        asio::async_write(
            s->socket, asio::buffer(s->writes.front()),
            asio::bind_executor(s->strand, [this, s](const boost::system::error_code& ec, std::size_t) {
                s->bWriting = false;
                // Once the socket is closed the queue is empty, and pop_front on it would be
                // undefined.
                if (s->state != SockState::Connected) return;
                if (ec) {
                    OZL_LOG(LOG_ERROR, "socket %u: send failed: %s", s->uID, ec.message().c_str());
                    DoClose(s);
                    return;
                }
                s->writes.pop_front();
                if (!s->writes.empty()) StartWrite(s);
            }));
    }

    void QueueWrite(const std::shared_ptr<NetSocket>& s, std::string bytes) {
        if (s->state == SockState::Closed) return;
        s->writes.push_back(std::move(bytes));
        if (s->state == SockState::Connected && !s->bWriting) StartWrite(s);
    }
};

DNetEngine::DNetEngine() : m_pImpl(new Impl) {}

DNetEngine::~DNetEngine() {
    if (t_pEngineOfThread == m_pImpl) {
        // Destroyed by one of its own hooks: the threads cannot be joined from here. They are let go and
        // the engine's state is left to them rather than freed under their feet.
        OZL_LOG(LOG_ERROR, "network engine destroyed on its own thread; its state is left to its threads");
        std::lock_guard<std::mutex> lock(m_pImpl->mutex);
        m_pImpl->bRunning = false;
        if (m_pImpl->ioc) m_pImpl->ioc->stop();
        for (auto& t : m_pImpl->threads) t.detach();
        m_pImpl->threads.clear();
        return;
    }
    StopEngine();
    delete m_pImpl;
}

// uThreads is held to 1 through 64, so 0 gives one thread and 200 gives 64. The other two
// arguments have no effect.
int DNetEngine::StartEngine(uint32_t uThreads, uint32_t uMaxSockets, uint32_t uBuffers) {
    (void)uMaxSockets;
    (void)uBuffers;
    Impl* p = m_pImpl;
    std::lock_guard<std::mutex> lock(p->mutex);
    if (p->bRunning || !p->threads.empty()) {
        OZL_LOG(LOG_ERROR, "network engine already started");
        return -1;
    }
    if (uThreads == 0) uThreads = 1;
    if (uThreads > 64) uThreads = 64;
    p->ioc = std::make_unique<asio::io_context>(static_cast<int>(uThreads));
    p->work.emplace(p->ioc->get_executor());
    try {
        for (uint32_t i = 0; i < uThreads; ++i) {
            p->threads.emplace_back([p] {
                t_pEngineOfThread = p;
                for (;;) {
                    try {
                        // run() may be entered again after an exception without a restart, so one
                        // throwing task does not cost the engine a thread.
                        p->ioc->run();
                        break;
                    } catch (const std::exception& e) {
                        OZL_LOG(LOG_ERROR, "network engine thread: %s", e.what());
                    }
                }
                t_pEngineOfThread = nullptr;
            });
        }
    } catch (const std::exception& e) {
        OZL_LOG(LOG_ERROR, "network engine: cannot start threads: %s", e.what());
        p->work.reset();
        p->ioc->stop();
        // Joined under the mutex, which is possible only because no socket exists yet: these
        // threads have nothing to run that would take it.
        for (auto& t : p->threads) t.join();
        p->threads.clear();
        p->ioc.reset();
        return -1;
    }
    p->bRunning = true;
    return 0;
}

int DNetEngine::StopEngine() {
    Impl* p = m_pImpl;
    if (t_pEngineOfThread == p) {
        OZL_LOG(LOG_ERROR, "StopEngine called on an engine thread; refused");
        return -1;
    }
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(p->mutex);
        if (!p->bRunning && p->threads.empty()) return 0;
        p->bRunning = false;
        for (auto& kv : p->sockets) {
            std::shared_ptr<NetSocket> s = kv.second;
            // A posted close counts as work, so run() does not return before each of these sockets
            // has been through DoClose.
            asio::post(s->strand, [p, s] { p->DoClose(s); });
        }
        p->sockets.clear();
        p->work.reset();  // the threads return once every socket has closed and its operations ended
        threads.swap(p->threads);
    }
    // Joined with the mutex free, because DoClose takes it in Forget and OnClose hooks may call
    // the engine.
    for (auto& t : threads) t.join();
    std::lock_guard<std::mutex> lock(p->mutex);
    p->ioc.reset();
    return 0;
}

uint32_t DNetEngine::CreateSocket(DSocketHandler* pHandler) {
    if (!pHandler) {
        OZL_LOG(LOG_ERROR, "CreateSocket: null handler");
        return 0;
    }
    Impl* p = m_pImpl;
    std::lock_guard<std::mutex> lock(p->mutex);
    if (!p->bRunning) {
        OZL_LOG(LOG_ERROR, "CreateSocket: engine not started");
        return 0;
    }
    // Skips ids in use and 0, which means failure. After id 4294967295 the counter wraps to 0, and
    // the next call moves on to 1 or the first free id above it.
    uint32_t uID = p->uNextID;
    while (uID == 0 || p->sockets.count(uID)) ++uID;
    p->uNextID = uID + 1;
    p->sockets.emplace(uID, std::make_shared<NetSocket>(*p->ioc, uID, pHandler));
    return uID;
}

int DNetEngine::StartTcpClient(uint32_t uSocketID, const char* pszAddress, int iPort, int iTimeoutMs) {
    if (!pszAddress || iPort <= 0 || iPort > 65535) {
        OZL_LOG(LOG_ERROR, "StartTcpClient: socket %u: bad address or port %d", uSocketID, iPort);
        return -1;
    }
    boost::system::error_code ec;
    asio::ip::address addr = asio::ip::make_address(pszAddress, ec);
    if (ec) {
        OZL_LOG(LOG_ERROR, "StartTcpClient: socket %u: not a numeric address: %s", uSocketID, pszAddress);
        return -1;
    }
    tcp::endpoint ep(addr, static_cast<unsigned short>(iPort));
    Impl* p = m_pImpl;
    std::lock_guard<std::mutex> lock(p->mutex);
    std::shared_ptr<NetSocket> s = p->bRunning ? p->Find(uSocketID) : nullptr;
    if (!s) {
        OZL_LOG(LOG_ERROR, "StartTcpClient: unknown socket %u", uSocketID);
        return -1;
    }
    if (s->bStarted) {
        OZL_LOG(LOG_ERROR, "StartTcpClient: socket %u already started", uSocketID);
        return -1;
    }
    // Set for good, so a socket connects once; another attempt needs a new CreateSocket.
    s->bStarted = true;
    // The 0 returned says only that the attempt was accepted: the outcome arrives as OnConnect, or
    // as OnClose alone if it fails. post never runs the task inside the call, so no hook runs here
    // with the mutex held.
    asio::post(s->strand, [p, s, ep, iTimeoutMs] { p->StartConnect(s, ep, iTimeoutMs); });
    return 0;
}

int DNetEngine::Send(uint32_t uSocketID, const char* pData, int iLen) {
    if (iLen < 0 || (!pData && iLen > 0)) {
        OZL_LOG(LOG_ERROR, "Send: socket %u: bad buffer (length %d)", uSocketID, iLen);
        return -1;
    }
    Impl* p = m_pImpl;
    std::lock_guard<std::mutex> lock(p->mutex);
    std::shared_ptr<NetSocket> s = p->bRunning ? p->Find(uSocketID) : nullptr;
    if (!s || !s->bConnected.load(std::memory_order_acquire)) {
        OZL_LOG(LOG_ERROR, "Send: socket %u unknown or not connected", uSocketID);
        return -1;
    }
    // An empty send succeeds only on a connected socket. Other data is copied, so the caller may
    // reuse its buffer at once, and 0 means queued, not sent.
    if (iLen == 0) return 0;
    // Posted under the lock: sends of one thread keep their order on the strand.
    asio::post(s->strand, [p, s, bytes = std::string(pData, static_cast<size_t>(iLen))]() mutable {
        p->QueueWrite(s, std::move(bytes));
    });
    return 0;
}

int DNetEngine::CloseSocket(uint32_t uSocketID) {
    Impl* p = m_pImpl;
    std::lock_guard<std::mutex> lock(p->mutex);
    auto it = p->sockets.find(uSocketID);
    if (it == p->sockets.end()) return -1;
    std::shared_ptr<NetSocket> s = it->second;
    // Send and IsConnected fail from here on, but data that arrives before the posted close runs
    // can still reach OnRecv, and OnClose follows later.
    p->sockets.erase(it);
    s->bConnected.store(false, std::memory_order_release);
    asio::post(s->strand, [p, s] { p->DoClose(s); });
    return 0;
}

bool DNetEngine::IsConnected(uint32_t uSocketID) const {
    Impl* p = m_pImpl;
    std::lock_guard<std::mutex> lock(p->mutex);
    std::shared_ptr<NetSocket> s = p->Find(uSocketID);
    return s && s->bConnected.load(std::memory_order_acquire);
}

// Writes the address in the numeric text form that StartTcpClient expects; the buffer needs 46
// bytes and holds an empty string after a failure. The lookup blocks, so a call from a hook stalls
// an engine thread.
int DNetUtil::ResolveAddr(const char* pszHost, char* pszBuffer) {
    if (!pszBuffer) return -1;
    pszBuffer[0] = '\0';
    if (!pszHost || !*pszHost) {
        OZL_LOG(LOG_ERROR, "ResolveAddr: empty host");
        return -1;
    }
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* pList = nullptr;
    int iErr = getaddrinfo(pszHost, nullptr, &hints, &pList);
    if (iErr != 0 || !pList) {
        OZL_LOG(LOG_ERROR, "ResolveAddr: cannot resolve %s: %s", pszHost, gai_strerror(iErr));
        return -1;
    }
    const addrinfo* pBest = nullptr;
    // The first IPv4 entry wins: for v6, v6, v4 the loop first keeps entry one and then ends on
    // entry three. The first v6 is used if there is no v4.
    for (const addrinfo* a = pList; a; a = a->ai_next) {
        if (a->ai_family == AF_INET) {
            pBest = a;
            break;
        }
        if (a->ai_family == AF_INET6 && !pBest) pBest = a;
    }
    int iRet = -1;
    char szText[INET6_ADDRSTRLEN] = {0};  // 46 bytes, the caller's buffer size
    if (pBest && pBest->ai_family == AF_INET) {
        const auto* sin = reinterpret_cast<const sockaddr_in*>(pBest->ai_addr);
        if (inet_ntop(AF_INET, &sin->sin_addr, szText, sizeof(szText))) iRet = 0;
    } else if (pBest) {
        const auto* sin6 = reinterpret_cast<const sockaddr_in6*>(pBest->ai_addr);
        if (inet_ntop(AF_INET6, &sin6->sin6_addr, szText, sizeof(szText))) iRet = 0;
    }
    // pBest points into this list, so the text is made before the list is freed.
    freeaddrinfo(pList);
    if (iRet != 0) {
        OZL_LOG(LOG_ERROR, "ResolveAddr: no usable address for %s", pszHost);
        return -1;
    }
    std::memcpy(pszBuffer, szText, std::strlen(szText) + 1);
    return 0;
}

}  // namespace ozl
