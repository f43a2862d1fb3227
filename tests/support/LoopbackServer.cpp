/*
 * Plays the server side of TCP connections on the loopback interface, so a test can script what
 * its client meets. One thread accepts, and each connection gets its own thread, which runs the
 * script on the connection object and then closes it. Reads go through a single step that fills a
 * pending buffer, from which the higher-level reads cut their results. Blocking loops work in
 * short slices and check for a stop, so shutting down can join the threads without waiting for a
 * script's full time-out. A separate listener accepts nothing and fills its own queue, so that
 * further connects hang.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kelvotest {

namespace {

// Longest single poll or sleep inside a loop: a stop or a passed deadline is noticed about 20 ms
// later at most.
constexpr int kSliceMs = 20;

int ListenLoopback(int iBacklog, int* piPort) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname reads it back after the bind.
    sa.sin_port = 0;
    socklen_t len = sizeof(sa);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || ::listen(fd, iBacklog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        ::close(fd);
        return -1;
    }
    *piPort = ntohs(sa.sin_port);
    return fd;
}

// A non-blocking connect to 127.0.0.1:port; the descriptor, or -1.
int StartConnect(int iPort) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(static_cast<uint16_t>(iPort));
    // EINPROGRESS is the normal answer of a non-blocking connect; ConnectFinished then waits for
    // the outcome.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when the connect finished within iMs.
bool ConnectFinished(int fd, int iMs) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, iMs) <= 0) return false;
    // A failed connect makes the socket writable too, so only SO_ERROR tells success from failure.
    int err = 0;
    socklen_t len = sizeof(err);
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    return err == 0;
}

}  // namespace

// ---- LoopbackConn ----

bool LoopbackConn::Expired(const std::chrono::steady_clock::time_point& deadline) const {
    return m_pServer->Stopping() || std::chrono::steady_clock::now() >= deadline;
}

// Gives 1 when bytes arrived, 0 when the slice passed without any, and -1 when reading is over:
// peer closed, socket error, closed descriptor or server stopping.
int LoopbackConn::ReadSome(int iSliceMs) {
    if (m_iFd < 0 || m_pServer->Stopping()) return -1;
    pollfd p{m_iFd, POLLIN, 0};
    int r = ::poll(&p, 1, iSliceMs);
    if (r <= 0) return r < 0 && errno != EINTR ? -1 : 0;
    char buf[4096];
    ssize_t n = ::recv(m_iFd, buf, sizeof(buf), 0);
    if (n <= 0) return n < 0 && (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    // The read methods consume the pending bytes without a lock, so they belong to one thread at a
    // time. The received bytes are never consumed, and are locked so that another thread can call
    // Received.
    m_strPending.append(buf, static_cast<size_t>(n));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strReceived.append(buf, static_cast<size_t>(n));
    return 1;
}

// The result includes the marker, and later bytes stay pending: "ab\r\ncd" read up to "\r\n" gives
// "ab\r\n" and leaves "cd". On failure the result is empty and what arrived stays pending for the
// next read.
std::string LoopbackConn::ReadUntil(const std::string& strMarker, int iTimeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    for (;;) {
        size_t pos = m_strPending.find(strMarker);
        if (pos != std::string::npos) {
            std::string out = m_strPending.substr(0, pos + strMarker.size());
            m_strPending.erase(0, pos + strMarker.size());
            return out;
        }
        if (Expired(deadline) || ReadSome(kSliceMs) < 0) return std::string();
    }
}

std::string LoopbackConn::ReadBytes(size_t uCount, int iTimeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (m_strPending.size() < uCount) {
        if (Expired(deadline) || ReadSome(kSliceMs) < 0) return std::string();
    }
    std::string out = m_strPending.substr(0, uCount);
    m_strPending.erase(0, uCount);
    return out;
}

std::string LoopbackConn::ReadHttpRequest(int iTimeoutMs) {
    std::string head = ReadUntil("\r\n\r\n", iTimeoutMs);
    if (head.empty()) return head;
    size_t uLength = 0;
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t pos = lower.find("\r\ncontent-length:");
    // 17 is the length of the searched text, CR LF included, so parsing starts right after the
    // colon. Lower-casing keeps positions, so the offset also fits the original head.
    if (pos != std::string::npos) uLength = std::strtoul(head.c_str() + pos + 17, nullptr, 10);
    if (uLength == 0) return head;
    std::string body = ReadBytes(uLength, iTimeoutMs);
    if (body.size() != uLength) return std::string();
    return head + body;
}

// Has no deadline: a peer that stops reading holds it until the server stops.
bool LoopbackConn::Send(const std::string& strBytes) {
    size_t uDone = 0;
    while (uDone < strBytes.size()) {
        if (m_iFd < 0 || m_pServer->Stopping()) return false;
        pollfd p{m_iFd, POLLOUT, 0};
        if (::poll(&p, 1, kSliceMs) <= 0) continue;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the process. MSG_DONTWAIT keeps a full send buffer from blocking past a stop;
        // a partial send just advances uDone.
        ssize_t n =
            ::send(m_iFd, strBytes.data() + uDone, strBytes.size() - uDone, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return false;
        }
        uDone += static_cast<size_t>(n);
    }
    return true;
}

bool LoopbackConn::SendPieces(const std::string& strBytes, size_t uPieceSize, int iDelayMs) {
    // A step of 0 would never advance. Ten bytes in pieces of 4 go out as 4, 4 and 2, with two
    // pauses.
    if (uPieceSize == 0) uPieceSize = 1;
    for (size_t i = 0; i < strBytes.size(); i += uPieceSize) {
        if (i > 0 && !SleepMs(iDelayMs)) return false;
        if (!Send(strBytes.substr(i, uPieceSize))) return false;
    }
    return true;
}

bool LoopbackConn::SleepMs(int iMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (m_pServer->Stopping()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(iMs, kSliceMs)));
    }
    return true;
}

bool LoopbackConn::WaitPeerClose(int iTimeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    for (;;) {
        if (Expired(deadline)) return false;
        // A negative result also means a stop, which must not count as the peer closing.
        if (ReadSome(kSliceMs) < 0) return !m_pServer->Stopping();
    }
}

void LoopbackConn::HoldUntilStop() {
    while (ReadSome(kSliceMs) >= 0) {
    }
}

void LoopbackConn::Close() {
    if (m_iFd >= 0) ::close(m_iFd);
    // Makes a second Close harmless and keeps later reads and sends off a descriptor number the
    // system may have reused.
    m_iFd = -1;
}

std::string LoopbackConn::Received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strReceived;
}

// ---- LoopbackServer ----

LoopbackServer::LoopbackServer(Script script) : m_script(std::move(script)) {
    m_iListenFd = ListenLoopback(64, &m_iPort);
    if (m_iListenFd >= 0) m_acceptThread = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() { Stop(); }

void LoopbackServer::AcceptLoop() {
    while (!m_bStop.load()) {
        pollfd p{m_iListenFd, POLLIN, 0};
        if (::poll(&p, 1, kSliceMs) <= 0) continue;
        int fd = ::accept4(m_iListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Without TCP_NODELAY, small pieces could be held back and merged, undoing the splits of
        // SendPieces.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        m_iAccepted.fetch_add(1);
        std::shared_ptr<LoopbackConn> conn(new LoopbackConn(fd, this));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connThreads.emplace_back([this, conn] { Serve(conn); });
    }
}

void LoopbackServer::Serve(std::shared_ptr<LoopbackConn> conn) {
    if (m_script) m_script(*conn);
    conn->Close();
    // Counted after the close, so whoever WaitScriptsDone wakes knows that those connections are
    // closed.
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_iDone;
    m_cv.notify_all();
}

bool LoopbackServer::WaitScriptsDone(int iCount, int iTimeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(iTimeoutMs), [&] { return m_iDone >= iCount; });
}

// The accept thread is joined first, so no connection thread can be added after the swap. Must not
// be called from a script, whose thread would then join itself.
void LoopbackServer::Stop() {
    m_bStop.store(true);
    if (m_acceptThread.joinable()) m_acceptThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        threads.swap(m_connThreads);
    }
    // Joined without the mutex, because Serve needs it to finish.
    for (auto& t : threads) t.join();
    if (m_iListenFd >= 0) ::close(m_iListenFd);
    m_iListenFd = -1;
}

int LoopbackServer::UnusedPort() {
    int iPort = 0;
    int fd = ListenLoopback(1, &iPort);
    if (fd < 0) return 0;
    ::close(fd);  // nothing listens there now; the system hands out ports in turn, so it stays free
    return iPort;
}

// ---- FullBacklogListener ----

FullBacklogListener::FullBacklogListener() {
    m_iListenFd = ListenLoopback(0, &m_iPort);
    if (m_iListenFd < 0) return;
    // With backlog 0 the kernel queues one or two finished handshakes; after that it drops new SYNs, so
    // the client keeps resending them. Fill the queue until a probe connect hangs.
    for (int i = 0; i < 8 && !m_bReady; ++i) {
        int fd = StartConnect(m_iPort);
        if (fd < 0) break;
        m_fillers.push_back(fd);
        // A loopback handshake normally takes far less than 200 ms, so a connect still pending
        // then is taken as a full queue.
        if (!ConnectFinished(fd, 200)) m_bReady = true;
    }
}

FullBacklogListener::~FullBacklogListener() {
    for (int fd : m_fillers) ::close(fd);
    if (m_iListenFd >= 0) ::close(m_iListenFd);
}

}  // namespace kelvotest
