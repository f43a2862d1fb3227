// Asio's handler fences (std::atomic_thread_fence) draw GCC's -Wtsan under ThreadSanitizer; its queues
// synchronise through mutexes, which the sanitizer sees, so the warning says nothing here.
#if defined(__SANITIZE_THREAD__) && defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include "ozl/DHttp.h"

#include <strings.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "ozl/DPrintLog.h"

namespace ozl {

// ---- DHttp ----

void DHttp::SetRequestLine(const char* pszMethod, const char* pszPath, const char* pszVersion) {
    m_strMethod = pszMethod ? pszMethod : "";
    m_strPath = pszPath ? pszPath : "";
    // Only a null version gets the default; an empty one is kept, and BuildRequest refuses it.
    m_strVersion = pszVersion ? pszVersion : "HTTP/1.1";
}

// Replaces the value of the first header with this name, compared without regard to case, or
// appends a new one. Further headers of the same name, made with AddHeader, stay as they are.
void DHttp::SetHeader(const char* pszName, const char* pszValue) {
    if (!pszName || !*pszName) return;
    for (auto& h : m_headers) {
        if (strcasecmp(h.first.c_str(), pszName) == 0) {
            h.second = pszValue ? pszValue : "";
            return;
        }
    }
    m_headers.emplace_back(pszName, pszValue ? pszValue : "");
}

void DHttp::AddHeader(const char* pszName, const char* pszValue) {
    if (!pszName || !*pszName) return;
    m_headers.emplace_back(pszName, pszValue ? pszValue : "");
}

void DHttp::SetBody(const char* pBody, int iLen) {
    if (!pBody) {
        m_strBody.clear();
        return;
    }
    // A negative length means zero-terminated text; otherwise exactly iLen bytes are taken, zero
    // bytes included.
    if (iLen < 0) {
        m_strBody.assign(pBody);
    } else {
        m_strBody.assign(pBody, static_cast<size_t>(iLen));
    }
}

// Gives the first match, or null when there is none. The pointer leads into the stored header, so
// it must not be used after the headers change.
const char* DHttp::GetHeader(const char* pszName) const {
    if (!pszName) return nullptr;
    for (const auto& h : m_headers) {
        if (strcasecmp(h.first.c_str(), pszName) == 0) return h.second.c_str();
    }
    return nullptr;
}

void DHttp::Clear() { *this = DHttp(); }

// ---- the session ----

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

using Request = http::request<http::string_body>;

// Moves forward only: Connecting to Open to Ended, or straight from Connecting to Ended when the
// connect fails.
enum class HttpState { Connecting, Open, Ended };

// With 16 answers waiting unread, the next one ends the session.
constexpr size_t kMaxQueuedAnswers = 16;

// True for a non-empty name of visible ASCII characters without HTTP separators. The range test
// comes first because strchr would also match a zero byte, as the end of its list.
bool IsToken(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s) {
        if (c <= 32 || c >= 127 || std::strchr("()<>@,;:\\\"/[]?={}", c)) return false;
    }
    return true;
}

// A value holding a line break would end its header line early and turn the rest into further
// lines of the request.
bool HasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n", 0, 2) != std::string::npos || s.find('\0') != std::string::npos;
}

// The request as Beast writes it; false (with a log line, never showing the body) when malformed.
bool BuildRequest(const DHttp& in, Request& out) {
    if (!IsToken(in.GetMethod())) {
        OZL_LOG(LOG_ERROR, "SendHttp: bad method \"%s\"", in.GetMethod().c_str());
        return false;
    }
    const std::string& strPath = in.GetPath();
    // The request line is split at blanks, so a path that contains one would be read as several
    // parts.
    if (strPath.empty() || strPath.find_first_of(" \t\r\n") != std::string::npos) {
        OZL_LOG(LOG_ERROR, "SendHttp: bad path");
        return false;
    }
    if (in.GetVersion() == "HTTP/1.1") {
        out.version(11);
    } else if (in.GetVersion() == "HTTP/1.0") {
        out.version(10);
    } else {
        OZL_LOG(LOG_ERROR, "SendHttp: unsupported version \"%s\"", in.GetVersion().c_str());
        return false;
    }
    // Beast takes its unknown verb only as text, so a method outside its list is passed by name.
    // The lookup minds case: "get" is not GET and goes out as written.
    http::verb v = http::string_to_verb(in.GetMethod());
    if (v == http::verb::unknown) {
        out.method_string(in.GetMethod());
    } else {
        out.method(v);
    }
    out.target(strPath);
    bool bLength = false, bChunked = false;
    for (const auto& h : in.GetHeaders()) {
        if (!IsToken(h.first) || HasLineBreak(h.second)) {
            OZL_LOG(LOG_ERROR, "SendHttp: bad header \"%s\"", IsToken(h.first) ? h.first.c_str() : "?");
            return false;
        }
        if (strcasecmp(h.first.c_str(), "Content-Length") == 0) bLength = true;
        if (strcasecmp(h.first.c_str(), "Transfer-Encoding") == 0) bChunked = true;
        // insert adds a field without replacing an equal one, so headers repeated through
        // AddHeader all go out.
        out.insert(beast::string_view(h.first.data(), h.first.size()),
                   beast::string_view(h.second.data(), h.second.size()));
    }
    out.body() = in.GetBody();
    // The length comes from the body unless the caller chose the framing with one of the two
    // headers. An empty body gives "Content-Length: 0".
    if (!bLength && !bChunked) out.content_length(in.GetBody().size());
    return true;
}

void FillResponse(const http::response<http::string_body>& msg, DHttp& out) {
    out.Clear();
    out.SetStatus(static_cast<int>(msg.result_int()));
    out.SetVersion(msg.version() == 10 ? "HTTP/1.0" : "HTTP/1.1");
    for (const auto& f : msg) {
        // Beast's views are not zero-terminated, so both parts are copied before they are passed
        // as C strings. AddHeader keeps repeated fields, such as several Set-Cookie lines, where
        // SetHeader would keep just the last.
        std::string strName(f.name_string().data(), f.name_string().size());
        std::string strValue(f.value().data(), f.value().size());
        out.AddHeader(strName.c_str(), strValue.c_str());
    }
    out.SetBody(msg.body());
}

// The connection and its I/O thread. The I/O objects are touched only on that thread; the fields under
// "mutex" are shared with the callers. The thread's function holds a reference, so the core outlives it.
struct HttpCore : public std::enable_shared_from_this<HttpCore> {
    HttpCore() : work(ioc.get_executor()), socket(ioc), timer(ioc) {}

    // Must stay the first member: the guard, socket and timer are built from it and have to be
    // destroyed before it.
    asio::io_context ioc;
    // Keeps ioc.run() from returning while no operation is pending, as before the connect is
    // posted; Shutdown drops it so that the thread can end.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    tcp::socket socket;
    asio::steady_timer timer;
    // Room for the largest header the parser takes, with space for the next read.
    beast::flat_buffer buffer{DHttp::MAX_ANSWER_HEADER + 64 * 1024};
    std::unique_ptr<http::response_parser<http::string_body>> parser;
    std::deque<std::shared_ptr<Request>> writes;
    bool bFailed = false;  // I/O thread only: the end was reported
    // Set before the thread starts and afterwards used on the I/O thread alone, so it needs no
    // lock. It may be empty.
    DRef<DHttpHandler> handler;
    std::string strPeer;

    std::mutex mutex;
    // Signalled on the connect's outcome, on a new answer and at the end; Connect and WaitHttp
    // wait on it.
    std::condition_variable cv;
    HttpState state = HttpState::Connecting;
    bool bClosing = false;  // Close was called: nothing more is posted
    // -1 is a plain end, a local Close or a failed connect, and -2 is any other error. The first
    // code set after the connect stays: Fail and Shutdown write it only while it is 0.
    int iEndCode = 0;       // below 0 once the connection ended
    std::deque<DHttp> answers;
    std::thread thread;

    // An exception that leaves a completion handler comes out of ioc.run(). The loop calls run()
    // again so that the remaining operations still complete; a normal return means no work is
    // left.
    void Run() {
        for (;;) {
            try {
                ioc.run();
                return;
            } catch (const std::exception& e) {
                OZL_LOG(LOG_ERROR, "HTTP session thread: %s", e.what());
            }
        }
    }

    // Runs a timer against the connect: if the timer wins, it closes the socket, and that makes
    // the connect's handler run with an error. Either way the connect's handler alone sets the
    // state that Connect waits for.
    void StartConnect(const tcp::endpoint& ep, int iTimeoutMs) {
        auto self = shared_from_this();
        timer.expires_after(std::chrono::milliseconds(iTimeoutMs));
        timer.async_wait([self](const boost::system::error_code& ec) {
            if (ec) return;
            boost::system::error_code ignored;
            self->socket.close(ignored);  // the connect ends with operation_aborted
        });
        socket.async_connect(ep, [self](const boost::system::error_code& ec) {
            self->timer.cancel();
            // The timer's handler can run when the connect has succeeded but its own handler is
            // still queued. Then ec is clear although the socket is closed, so both must be
            // tested.
            bool bOk = !ec && self->socket.is_open();
            {
                std::lock_guard<std::mutex> lock(self->mutex);
                self->state = bOk ? HttpState::Open : HttpState::Ended;
                if (!bOk) self->iEndCode = -1;
                self->cv.notify_all();
            }
            if (!bOk) {
                OZL_LOG(LOG_ERROR, "HTTP connect to %s failed: %s", self->strPeer.c_str(),
                        (!ec || ec == asio::error::operation_aborted) ? "timed out" : ec.message().c_str());
                // OnHttpClose is not called here; the caller learns of a failed connect from the
                // empty reference Connect returns.
                return;
            }
            boost::system::error_code ignored;
            // Without this a small request could be held back until earlier data is acknowledged.
            self->socket.set_option(tcp::no_delay(true), ignored);
            self->StartRead();
        });
    }

    // Reads one answer and hands it to OnAnswer, which calls back here for the next, so a read is
    // pending for as long as the session is open. A Beast parser serves a single message, hence
    // the new one each time.
    void StartRead() {
        auto self = shared_from_this();
        parser = std::make_unique<http::response_parser<http::string_body>>();
        // Set here, not left to the library's defaults: an answer larger than this fails the session
        // instead of growing the process.
        parser->body_limit(static_cast<std::uint64_t>(DHttp::MAX_ANSWER_BODY));
        parser->header_limit(static_cast<std::uint32_t>(DHttp::MAX_ANSWER_HEADER));
        // The head first: a declared length beyond the bound fails the session before any body is read.
        http::async_read_header(
            socket, buffer, *parser, [self](const boost::system::error_code& ec, std::size_t) {
                if (ec) {
                    self->Fail(ec, "receive");
                    return;
                }
                // Read from the field itself (the parser has checked it is one decimal length).
                const auto& head = self->parser->get();
                auto itLength = head.find(http::field::content_length);
                const std::string strLength =
                    itLength == head.end() ? std::string() : std::string(itLength->value());
                // At most 18 digits always fit in 64 bits, so strtoull cannot overflow on what
                // passes the first test; a longer text is refused by its length alone.
                if (!strLength.empty() &&
                    (strLength.size() > 18 ||
                     std::strtoull(strLength.c_str(), nullptr, 10) > DHttp::MAX_ANSWER_BODY)) {
                    self->Fail(http::error::body_limit, "receive");
                    return;
                }
                // An answer without a body, such as one with "Content-Length: 0", is already whole
                // after its header.
                if (self->parser->is_done()) {
                    self->OnAnswer();
                    return;
                }
                // Goes on with the same buffer, because the header read may already have taken in
                // part of the body. Bytes past this answer stay there for the next StartRead.
                http::async_read(self->socket, self->buffer, *self->parser,
                                 [self](const boost::system::error_code& ecBody, std::size_t) {
                                     if (ecBody) {
                                         self->Fail(ecBody, "receive");
                                         return;
                                     }
                                     self->OnAnswer();
                                 });
            });
    }

    // I/O thread: the parser holds a whole answer.
    void OnAnswer() {
        // An answer that the server ends by closing: the connection is over. (Reading on would also
        // hang: Asio 1.74 does not complete a second read after the end of the stream.)
        bool bLast = parser->need_eof();
        http::response<http::string_body> msg = parser->release();
        int iStatus = static_cast<int>(msg.result_int());
        // 101 is left out because it is the final answer to an upgrade request, with no other to
        // follow.
        if (iStatus >= 100 && iStatus < 200 && iStatus != 101) {
            StartRead();  // an interim answer (100 Continue): the real one follows
            return;
        }
        DHttp answer;
        FillResponse(msg, answer);
        bool bTooMany;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Answers nobody waits for are kept only up to a bound; a server that keeps sending them ends
            // its session.
            bTooMany = answers.size() >= kMaxQueuedAnswers;
            if (!bTooMany) answers.push_back(std::move(answer));
            cv.notify_all();
        }
        // Fail is called after the lock is released, since it takes the same mutex. The answers
        // already queued can still be fetched with WaitHttp.
        if (bTooMany) {
            Fail(http::error::body_limit, "receive");
            return;
        }
        // The answer was queued before this, so WaitHttp first gives it with 1 and then reports
        // the end with -1.
        if (bLast) {
            Fail(http::error::end_of_stream, "receive");
            return;
        }
        StartRead();
    }

    // Runs on the I/O thread. A request posted before the end but reached after it is dropped
    // here, so a 0 from SendHttp means queued, not sent.
    void QueueWrite(std::shared_ptr<Request> req) {
        if (bFailed) return;
        writes.push_back(std::move(req));
        // Two writes at once could mix their bytes on the connection, so one is started only when
        // the queue was empty; otherwise the completion handler of the running write goes on to
        // this request.
        if (writes.size() == 1) StartWrite();
    }

    void StartWrite() {
        auto self = shared_from_this();
        http::async_write(socket, *writes.front(), [self](const boost::system::error_code& ec, std::size_t) {
            if (ec) {
                self->Fail(ec, "send");
                return;
            }
            self->writes.pop_front();
            if (!self->writes.empty()) self->StartWrite();
        });
    }

    // I/O thread: the connection ended (peer closed, error, or Close). Reports it once.
    void Fail(const boost::system::error_code& ec, const char* pszWhat) {
        // Closing the socket below makes pending operations finish with an error, and their
        // handlers come here again.
        if (bFailed) return;
        bFailed = true;
        writes.clear();
        boost::system::error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
        bool bLocal;
        {
            std::lock_guard<std::mutex> lock(mutex);
            bLocal = bClosing;
            if (iEndCode == 0) {
                // A server that closes or resets gives -1; an oversized answer or one cut off in
                // the middle gives -2.
                bool bPlainEnd = ec == http::error::end_of_stream || ec == asio::error::eof ||
                                 ec == asio::error::connection_reset;
                iEndCode = bPlainEnd ? -1 : -2;
            }
            state = HttpState::Ended;
            cv.notify_all();
        }
        // The side that called Close needs no report, so neither the log nor OnHttpClose follows.
        if (bLocal) return;
        if (ec == http::error::end_of_stream) {
            OZL_LOG(LOG_TRACE, "HTTP connection to %s closed by the server", strPeer.c_str());
        } else {
            OZL_LOG(LOG_ERROR, "HTTP %s on %s failed: %s", pszWhat, strPeer.c_str(), ec.message().c_str());
        }
        // The hook runs without the mutex, so it may call Close or SendHttp on the session. This
        // reference holds the handler for the length of the call.
        DRef<DHttpHandler> h = handler;
        if (h) {
            try {
                h->OnHttpClose();
            } catch (...) {
                OZL_LOG(LOG_ERROR, "HTTP handler's OnHttpClose threw");
            }
        }
    }

    // Any thread; idempotent. Ends the connection and the I/O thread.
    void Shutdown() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Only the first call does the work; a later one returns at once, even if the thread
            // has not ended yet.
            if (bClosing) return;
            bClosing = true;
            if (iEndCode == 0) iEndCode = -1;
            cv.notify_all();
            // Posted under the same lock in which SendHttp tests bClosing, so no request can be
            // queued behind the close. The pending handlers hold the core, and ending them here is
            // what lets it go.
            auto self = shared_from_this();
            asio::post(ioc, [self] {
                self->timer.cancel();
                self->Fail(asio::error::operation_aborted, "close");
                self->handler.Reset();
            });
            // Dropped after the post: without the guard and with nothing pending, run() could
            // return before the close was queued.
            work.reset();
        }
        if (!thread.joinable()) return;
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();  // closed from a hook: the thread ends by itself and holds the core until then
        } else {
            // The lock must be free by now, as the posted Fail takes it. This also waits for an
            // OnHttpClose in progress, so the caller must not hold a lock which that hook needs.
            thread.join();
        }
    }
};

class HttpSessionImpl : public DHttpSession {
public:
    explicit HttpSessionImpl(std::shared_ptr<HttpCore> core) : m_core(std::move(core)) {}
    // Pending reads hold the core through their handlers, so dropping m_core alone would leave the
    // connection and its thread running.
    ~HttpSessionImpl() override { m_core->Shutdown(); }
    const char* GetObjInfo() const override { return "DHttpSession"; }

    // Checks and builds the request on the caller's thread, then hands it to the I/O thread. Gives
    // 0 once it is queued and -1 when it is malformed or the session is not open.
    int SendHttp(const DHttp& request) override {
        auto req = std::make_shared<Request>();
        if (!BuildRequest(request, *req)) return -1;
        std::lock_guard<std::mutex> lock(m_core->mutex);
        if (m_core->bClosing || m_core->state != HttpState::Open) {
            OZL_LOG(LOG_ERROR, "SendHttp: session to %s is closed", m_core->strPeer.c_str());
            return -1;
        }
        auto core = m_core;
        asio::post(core->ioc, [core, req] { core->QueueWrite(req); });
        return 0;
    }

    // Gives 1 with an answer, 0 on timeout and a negative end code once the connection is over. A
    // timeout of 0 or less just looks without waiting.
    int WaitHttp(DHttp& response, int iTimeoutMs) override {
        if (iTimeoutMs < 0) iTimeoutMs = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
        std::unique_lock<std::mutex> lock(m_core->mutex);
        m_core->cv.wait_until(lock, deadline, [&] {
            return !m_core->answers.empty() || m_core->iEndCode < 0 || m_core->bClosing;
        });
        // Answers come before the end code, so those received before the server closed are still
        // delivered. After a local Close they are not.
        if (!m_core->answers.empty() && !m_core->bClosing) {
            response = std::move(m_core->answers.front());
            m_core->answers.pop_front();
            return 1;
        }
        if (m_core->iEndCode < 0) return m_core->iEndCode;
        if (m_core->bClosing) return -1;
        return 0;
    }

    void Close() override { m_core->Shutdown(); }

private:
    std::shared_ptr<HttpCore> m_core;
};

}  // namespace

DHttpClient::DHttpClient(DNetEngine* pEngine) : m_pEngine(pEngine) {}

DHttpClient::~DHttpClient() = default;

// Blocks until the connect has succeeded, failed or timed out, and gives an empty reference unless
// it succeeded. Looking up a host name comes before the timeout starts, so it can add to the wait.
DRef<DHttpSession> DHttpClient::Connect(const char* pszAddress, int iPort, DHttpHandler* pHandler,
                                        int iTimeoutMs) {
    (void)m_pEngine;  // each session runs on its own I/O thread
    if (!pszAddress || !*pszAddress || iPort <= 0 || iPort > 65535) {
        OZL_LOG(LOG_ERROR, "HTTP Connect: bad address or port %d", iPort);
        return DRef<DHttpSession>();
    }
    if (iTimeoutMs <= 0) iTimeoutMs = 5000;
    boost::system::error_code ec;
    // A numeric address is used directly; other text goes through the resolver.
    asio::ip::address addr = asio::ip::make_address(pszAddress, ec);
    if (ec) {
        char szResolved[46] = {0};
        if (DNetUtil::ResolveAddr(pszAddress, szResolved) != 0) return DRef<DHttpSession>();
        addr = asio::ip::make_address(szResolved, ec);
        if (ec) return DRef<DHttpSession>();
    }
    tcp::endpoint ep(addr, static_cast<unsigned short>(iPort));

    auto core = std::make_shared<HttpCore>();
    core->handler = pHandler;
    core->strPeer = addr.to_string() + ":" + std::to_string(iPort);
    try {
        core->thread = std::thread([core] { core->Run(); });
    } catch (const std::exception& e) {
        OZL_LOG(LOG_ERROR, "HTTP Connect: cannot start the session thread: %s", e.what());
        return DRef<DHttpSession>();
    }
    // The connect is posted, not called, because the socket and timer belong to the I/O thread.
    // The thread field is already assigned at this point, so a handler that leads to Shutdown
    // finds it set.
    asio::post(core->ioc, [core, ep, iTimeoutMs] { core->StartConnect(ep, iTimeoutMs); });
    bool bOpen;
    {
        std::unique_lock<std::mutex> lock(core->mutex);
        // The session's timer ends the connect; the margin only guards against a stuck thread.
        core->cv.wait_for(lock, std::chrono::milliseconds(iTimeoutMs + 2000),
                          [&] { return core->state != HttpState::Connecting; });
        bOpen = core->state == HttpState::Open;
    }
    if (!bOpen) {
        // Needed after a failed connect as well: the work guard would otherwise keep the thread
        // running.
        core->Shutdown();
        return DRef<DHttpSession>();
    }
    // From here the session object owns the shutdown. The I/O thread is already reading, so
    // OnHttpClose may be called before the caller has this reference.
    return DRef<DHttpSession>(new HttpSessionImpl(core));
}

}  // namespace ozl
