// The network engine through real sockets on 127.0.0.1: connect, send and receive, refused and timed-out
// connects, closing, stopping with open sockets, hooks that call back into the engine, address lookup.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "ozl/DNetEngine.h"

namespace {

using kelvotest::FullBacklogListener;
using kelvotest::LoopbackConn;
using kelvotest::LoopbackServer;
using Clock = std::chrono::steady_clock;

// Runs ozl::DNetEngine against real loopback sockets and checks what its handlers are told and
// what its calls return. A Recorder handed to CreateSocket collects the hooks under a mutex, and
// the test body waits on its condition variable until the count it needs is reached. The order of
// calls is to start the engine, create a socket, start the connect, then send or close. Tests with
// a server declare it before the engine, so the engine is destroyed first. This thread id is taken
// during static initialisation and lets Recorder notice a hook that runs on the test's own thread.
const std::thread::id g_testThread = std::this_thread::get_id();

// Records every hook; flags a hook that runs on the test's thread or overlaps another of the same socket.
class Recorder : public ozl::DSocketHandler {
public:
    explicit Recorder(std::atomic<bool>* pDestroyed = nullptr) : m_pDestroyed(pDestroyed) {}
    // The flag lives outside the object, so a test can still read it once the last reference has
    // gone. A null pointer means nothing is reported.
    ~Recorder() override {
        if (m_pDestroyed) m_pDestroyed->store(true);
    }

    // The count and the id are stored before AfterConnect runs, so a waiter can see iConnects == 1
    // while that call is still busy. A test that needs results from AfterConnect has to wait for
    // something later, such as the close.
    void OnConnect(uint32_t uSocketID) override {
        Enter();
        {
            std::lock_guard<std::mutex> lock(m);
            ++iConnects;
            uConnectID = uSocketID;
            events.push_back("connect");
        }
        AfterConnect(uSocketID);
        Leave();
    }
    void OnRecv(const char* pData, int iLen) override {
        Enter();
        {
            std::lock_guard<std::mutex> lock(m);
            strData.append(pData, static_cast<size_t>(iLen));
            ++iPieces;
            // TCP may split the data into any number of pieces, so neighbouring pieces share one
            // "recv" event. Three pieces between connect and close still give connect, recv,
            // close, while iPieces becomes 3.
            if (events.empty() || events.back() != "recv") events.push_back("recv");
        }
        // Runs after m is released, because an override may call Data(), which takes the same
        // non-recursive mutex.
        AfterRecv();
        Leave();
    }
    void OnClose() override {
        Enter();
        {
            std::lock_guard<std::mutex> lock(m);
            ++iCloses;
            events.push_back("close");
        }
        Leave();
    }

    virtual void AfterConnect(uint32_t) {}
    virtual void AfterRecv() {}

    // The predicate runs with m held, so it must read the fields directly; calling Closes(),
    // Connects() or Data() from it would lock m a second time. The result is false if the time
    // runs out first.
    template <class Pred>
    bool WaitFor(Pred pred, int iMs = 5000) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::milliseconds(iMs), [&] { return pred(); });
    }
    int Closes() {
        std::lock_guard<std::mutex> lock(m);
        return iCloses;
    }
    int Connects() {
        std::lock_guard<std::mutex> lock(m);
        return iConnects;
    }
    std::string Data() {
        std::lock_guard<std::mutex> lock(m);
        return strData;
    }

    // Guards the counters, the id, the data and the event list. The two flags are atomic instead,
    // so Enter can set them without the lock.
    std::mutex m;
    std::condition_variable cv;
    int iConnects = 0;
    int iCloses = 0;
    int iPieces = 0;
    uint32_t uConnectID = 0;
    std::string strData;
    std::vector<std::string> events;
    std::atomic<bool> bOnTestThread{false};
    std::atomic<bool> bOverlap{false};

private:
    // fetch_add returns the old value: a hook running alone gets 0, and one that enters before the
    // other's Leave gets 1 and sets bOverlap. The flags are never cleared, so one bad hook stays
    // visible until the test ends.
    void Enter() {
        if (std::this_thread::get_id() == g_testThread) bOnTestThread = true;
        if (m_iInHook.fetch_add(1) != 0) bOverlap = true;
    }
    // Wakes the waiters once the hook's work, the After call included, is finished. The hook's own
    // lock scope has ended by then, so m can be taken here.
    void Leave() {
        m_iInHook.fetch_sub(1);
        std::lock_guard<std::mutex> lock(m);
        cv.notify_all();
    }
    std::atomic<int> m_iInHook{0};
    std::atomic<bool>* m_pDestroyed;
};

struct Engine {
    explicit Engine(uint32_t uThreads = 1) { EXPECT_EQ(0, engine.StartEngine(uThreads, 2048, 4)); }
    // A marker: one more connect refused, reported once the engine's thread is past what it had to
    // report before (with one engine thread).
    void RefusedConnectReported() {
        ozl::DRef<Recorder> marker(new Recorder);
        uint32_t id = engine.CreateSocket(marker.Get());
        ASSERT_EQ(0, engine.StartTcpClient(id, "127.0.0.1", LoopbackServer::UnusedPort(), 3000));
        ASSERT_TRUE(marker->WaitFor([&] { return marker->iCloses == 1; }));
    }
    ozl::DNetEngine engine;
};

TEST(NetEngineTest, ConnectSendReceiveInPiecesThenPeerClose) {
    std::mutex mu;
    std::string strGot;
    LoopbackServer server([&](LoopbackConn& c) {
        std::string req = c.ReadUntil("ping\n");
        {
            std::lock_guard<std::mutex> lock(mu);
            strGot = req;
        }
        // Once the script has sent its answer it returns, and the test expects the connection to
        // end with it; that is what brings OnClose on the client side.
        c.SendPieces("abcdefghijkl", 3, 40);
    });
    Engine e;
    ozl::DRef<Recorder> h(new Recorder);
    uint32_t id = e.engine.CreateSocket(h.Get());
    ASSERT_NE(0u, id);
    ASSERT_EQ(0, e.engine.StartTcpClient(id, "127.0.0.1", server.Port(), 3000));
    EXPECT_EQ(-1, e.engine.StartTcpClient(id, "127.0.0.1", server.Port(), 3000));  // already started
    ASSERT_TRUE(h->WaitFor([&] { return h->iConnects == 1; }));
    EXPECT_EQ(id, h->uConnectID);
    EXPECT_TRUE(e.engine.IsConnected(id));
    // The request goes out in two sends. The script answers only after "ping\n" has arrived, so
    // the parts must join up in order.
    ASSERT_EQ(0, e.engine.Send(id, "pi", 2));
    ASSERT_EQ(0, e.engine.Send(id, "ng\n", 3));
    ASSERT_TRUE(h->WaitFor([&] { return h->iCloses == 1; }));
    EXPECT_EQ("abcdefghijkl", h->Data());
    EXPECT_GE(h->iPieces, 2);  // the pieces came with pauses between them
    EXPECT_EQ((std::vector<std::string>{"connect", "recv", "close"}), h->events);
    // The peer's close alone ends the connection: the id stops counting as connected and Send is
    // refused, although CloseSocket was never called.
    EXPECT_FALSE(e.engine.IsConnected(id));
    EXPECT_EQ(-1, e.engine.Send(id, "x", 1));
    EXPECT_FALSE(h->bOnTestThread.load());
    EXPECT_FALSE(h->bOverlap.load());
    std::lock_guard<std::mutex> lock(mu);
    EXPECT_EQ("ping\n", strGot);
}

TEST(NetEngineTest, SendsFromSeveralThreadsKeepEachThreadsOrder) {
    const int kThreads = 4, kMsgs = 300;
    std::string expectedAll;
    std::vector<std::vector<std::string>> msgs(kThreads);
    // Number of bytes the server must read. A line such as "t2:17\n" has 4 fixed characters plus
    // the digits of i, so one thread sends 300 * 4 + 790 = 1990 bytes and four threads send 7960.
    size_t uTotal = 0;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kMsgs; ++i) {
            msgs[t].push_back("t" + std::to_string(t) + ":" + std::to_string(i) + "\n");
            uTotal += msgs[t].back().size();
        }
    }
    std::mutex mu;
    std::string strGot;
    // uTotal is captured by reference, so it must have its final value before a connection can run
    // this script.
    LoopbackServer server([&](LoopbackConn& c) {
        std::string s = c.ReadBytes(uTotal, 10000);
        std::lock_guard<std::mutex> lock(mu);
        strGot = s;
    });
    Engine e(2);
    ozl::DRef<Recorder> h(new Recorder);
    uint32_t id = e.engine.CreateSocket(h.Get());
    ASSERT_EQ(0, e.engine.StartTcpClient(id, "127.0.0.1", server.Port(), 3000));
    ASSERT_TRUE(h->WaitFor([&] { return h->iConnects == 1; }));
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop changes it while the senders run. The rest is shared by
        // reference, and msgs is no longer modified at this point.
        senders.emplace_back([&, t] {
            for (const auto& s : msgs[t])
                EXPECT_EQ(0, e.engine.Send(id, s.data(), static_cast<int>(s.size())));
        });
    }
    for (auto& t : senders) t.join();
    ASSERT_TRUE(server.WaitScriptsDone(1, 10000));
    std::lock_guard<std::mutex> lock(mu);
    ASSERT_EQ(uTotal, strGot.size());
    // next[t] is the index expected next from thread t. Threads may interleave freely, as in t0:0,
    // t1:0, t0:1, but a skipped or swapped line within one thread fails, and so does a line torn
    // by another thread's send.
    std::vector<int> next(kThreads, 0);
    size_t pos = 0;
    while (pos < strGot.size()) {
        size_t nl = strGot.find('\n', pos);
        ASSERT_NE(std::string::npos, nl);
        std::string line = strGot.substr(pos, nl + 1 - pos);
        // The single digit after the 't' names the thread, which works only while kThreads is at
        // most 10.
        int t = line[1] - '0';
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        ASSERT_EQ(msgs[t][next[t]], line);
        ++next[t];
        pos = nl + 1;
    }
}

TEST(NetEngineTest, RefusedConnectGivesOnCloseAndNoOnConnect) {
    int iPort = LoopbackServer::UnusedPort();
    ASSERT_NE(0, iPort);
    Engine e;
    ozl::DRef<Recorder> h(new Recorder);
    uint32_t id = e.engine.CreateSocket(h.Get());
    ASSERT_EQ(0, e.engine.StartTcpClient(id, "127.0.0.1", iPort, 3000));
    ASSERT_TRUE(h->WaitFor([&] { return h->iCloses == 1; }));
    e.RefusedConnectReported();
    EXPECT_EQ(0, h->Connects());
    EXPECT_EQ(1, h->Closes());
    EXPECT_FALSE(e.engine.IsConnected(id));
}

TEST(NetEngineTest, ConnectTimeOutGivesOnClose) {
    FullBacklogListener listener;
    if (!listener.Ready()) GTEST_SKIP() << "this kernel does not hold connects to a full accept queue";
    Engine e;
    ozl::DRef<Recorder> h(new Recorder);
    uint32_t id = e.engine.CreateSocket(h.Get());
    auto t0 = Clock::now();
    ASSERT_EQ(0, e.engine.StartTcpClient(id, "127.0.0.1", listener.Port(), 300));
    ASSERT_TRUE(h->WaitFor([&] { return h->iCloses == 1; }, 5000));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    // The limit given is 300 ms. The lower bound allows 50 ms of slack but still catches a connect
    // that failed at once, and the upper one leaves room for a loaded machine.
    EXPECT_GE(ms, 250);
    EXPECT_LT(ms, 3000);
    EXPECT_EQ(0, h->Connects());
}

TEST(NetEngineTest, CloseSocketGivesExactlyOneOnClose) {
    std::atomic<bool> bPeerClosed{false};
    // The script stays until the client closes, so the flag shows that the close really reached
    // the other end.
    LoopbackServer server([&](LoopbackConn& c) { bPeerClosed = c.WaitPeerClose(10000); });
    Engine e(4);
    ozl::DRef<Recorder> h(new Recorder);
    uint32_t id = e.engine.CreateSocket(h.Get());
    ASSERT_EQ(0, e.engine.StartTcpClient(id, "127.0.0.1", server.Port(), 3000));
    ASSERT_TRUE(h->WaitFor([&] { return h->iConnects == 1; }));
    std::atomic<int> iClosedOK{0};
    std::vector<std::thread> closers;
    // Four threads race to close the same id. One must get 0 and the other three a failure, which
    // makes iClosedOK exactly 1.
    for (int i = 0; i < 4; ++i) {
        closers.emplace_back([&] {
            if (e.engine.CloseSocket(id) == 0) ++iClosedOK;
        });
    }
    for (auto& t : closers) t.join();
    EXPECT_EQ(1, iClosedOK.load());
    EXPECT_FALSE(e.engine.IsConnected(id));
    EXPECT_EQ(-1, e.engine.Send(id, "x", 1));
    ASSERT_TRUE(h->WaitFor([&] { return h->iCloses == 1; }));
    ASSERT_TRUE(server.WaitScriptsDone(1));
    EXPECT_TRUE(bPeerClosed.load());
    // The count is read again after the stop, because stopping must not report a second OnClose
    // for a socket that is already closed.
    EXPECT_EQ(0, e.engine.StopEngine());
    EXPECT_EQ(1, h->Closes());
}

TEST(NetEngineTest, CloseRightAfterStartEndsTheConnectWithOneOnClose) {
    LoopbackServer server([](LoopbackConn& c) { c.HoldUntilStop(); });
    Engine e(2);
    ozl::DRef<Recorder> h(new Recorder);
    uint32_t id = e.engine.CreateSocket(h.Get());
    ASSERT_EQ(0, e.engine.StartTcpClient(id, "127.0.0.1", server.Port(), 3000));
    // The connect may still be in progress here. The close must be accepted all the same, and the
    // handler gets its OnClose even if it never saw OnConnect.
    ASSERT_EQ(0, e.engine.CloseSocket(id));
    ASSERT_TRUE(h->WaitFor([&] { return h->iCloses == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A loopback connect may complete on the engine's thread before the close reaches it (a loaded
    // machine): then it was reported once, before its one close.
    EXPECT_LE(h->Connects(), 1);
    EXPECT_EQ(1, h->Closes());
}

TEST(NetEngineTest, StopEngineClosesOpenSocketsBeforeItReturns) {
    LoopbackServer server([](LoopbackConn& c) { c.HoldUntilStop(); });
    Engine e(2);
    std::vector<ozl::DRef<Recorder>> handlers;
    for (int i = 0; i < 8; ++i) {
        ozl::DRef<Recorder> h(new Recorder);
        uint32_t id = e.engine.CreateSocket(h.Get());
        ASSERT_NE(0u, id);
        ASSERT_EQ(0, e.engine.StartTcpClient(id, "127.0.0.1", server.Port(), 3000));
        // When h goes out of scope at the end of the pass, the vector's copy is the test's only
        // reference. The check for a count of 1 after the stop relies on that.
        handlers.push_back(h);
    }
    for (auto& h : handlers) ASSERT_TRUE(h->WaitFor([&] { return h->iConnects == 1; }));
    ozl::DRef<Recorder> idle(new Recorder);  // created, never started
    ASSERT_NE(0u, e.engine.CreateSocket(idle.Get()));
    ASSERT_EQ(0, e.engine.StopEngine());
    // There is no waiting here on purpose: StopEngine must have delivered these OnClose calls
    // before it returned.
    for (auto& h : handlers) {
        EXPECT_EQ(1, h->Closes());
        EXPECT_EQ(1, h->GetRefCount());  // the engine let its reference go
    }
    // A socket that was created but never started still owes its handler one OnClose.
    EXPECT_EQ(1, idle->Closes());
    EXPECT_EQ(1, idle->GetRefCount());
    // The same handler is refused while the engine is stopped and accepted after the restart.
    ozl::DRef<Recorder> late(new Recorder);
    EXPECT_EQ(0u, e.engine.CreateSocket(late.Get()));
    EXPECT_EQ(0, e.engine.StopEngine());  // a second stop does nothing
    // The engine starts again after a stop.
    ASSERT_EQ(0, e.engine.StartEngine(1, 2048, 4));
    uint32_t id = e.engine.CreateSocket(late.Get());
    ASSERT_NE(0u, id);
    ASSERT_EQ(0, e.engine.StartTcpClient(id, "127.0.0.1", server.Port(), 3000));
    ASSERT_TRUE(late->WaitFor([&] { return late->iConnects == 1; }));
}

TEST(NetEngineTest, EngineHoldsTheHandlerUntilItsOnClose) {
    std::atomic<bool> bDestroyed{false};
    Engine e;
    Recorder* pRaw = new Recorder(&bDestroyed);
    uint32_t id;
    {
        // The test's only reference ends with this block. If CreateSocket had not taken one of its
        // own, the Recorder would be destroyed here and the next check would fail.
        ozl::DRef<Recorder> h(pRaw);
        id = e.engine.CreateSocket(h.Get());
        ASSERT_NE(0u, id);
    }
    EXPECT_FALSE(bDestroyed.load());
    // Connecting to an unused port is refused, which brings the OnClose after which the engine has
    // to let the handler go.
    ASSERT_EQ(0, e.engine.StartTcpClient(id, "127.0.0.1", LoopbackServer::UnusedPort(), 3000));
    // Polls for up to 250 * 20 ms = 5 s. The test holds no reference any more, so it cannot wait
    // on the Recorder's own condition variable.
    for (int i = 0; i < 250 && !bDestroyed.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(bDestroyed.load());
}

// Hooks that call the engine: a hook run under an engine lock would dead-lock here.
class ReentrantHandler : public Recorder {
public:
    explicit ReentrantHandler(ozl::DNetEngine* pEngine) : m_pEngine(pEngine) {}
    void AfterConnect(uint32_t uID) override {
        // Stored before "hello\n" is sent. The server answers only after reading that line, so
        // AfterRecv finds the id already set.
        m_uID = uID;
        iStopResult = m_pEngine->StopEngine();  // refused on an engine thread
        bConnectedInHook = m_pEngine->IsConnected(uID);
        iSendResult = m_pEngine->Send(uID, "hello\n", 6);
    }
    void AfterRecv() override {
        // Searches everything received so far and not just the latest piece, because "world\n" may
        // arrive split.
        if (Data().find("world\n") != std::string::npos) m_pEngine->CloseSocket(m_uID);
    }
    // The start values of these three differ from the expected -1, 0 and true, so a hook that
    // never ran fails the checks.
    std::atomic<int> iStopResult{0};
    std::atomic<int> iSendResult{1};
    std::atomic<bool> bConnectedInHook{false};

private:
    // Not owned: the engine has to outlive the hooks that use it.
    ozl::DNetEngine* m_pEngine;
    uint32_t m_uID = 0;
};

TEST(NetEngineTest, HooksMayCallTheEngine) {
    std::atomic<bool> bPeerClosed{false};
    LoopbackServer server([&](LoopbackConn& c) {
        if (c.ReadUntil("hello\n").empty()) return;
        c.Send("world\n");
        bPeerClosed = c.WaitPeerClose(5000);
    });
    Engine e;
    ozl::DRef<ReentrantHandler> h(new ReentrantHandler(&e.engine));
    uint32_t id = e.engine.CreateSocket(h.Get());
    ASSERT_EQ(0, e.engine.StartTcpClient(id, "127.0.0.1", server.Port(), 3000));
    ASSERT_TRUE(h->WaitFor([&] { return h->iCloses == 1; }));
    // These results were written during AfterConnect. Hooks of one socket follow each other, so
    // once the close has been seen they are final.
    EXPECT_EQ(-1, h->iStopResult.load());
    EXPECT_TRUE(h->bConnectedInHook.load());
    EXPECT_EQ(0, h->iSendResult.load());
    EXPECT_EQ("world\n", h->Data());
    ASSERT_TRUE(server.WaitScriptsDone(1));
    EXPECT_TRUE(bPeerClosed.load());
}

TEST(NetEngineTest, ManySocketsOnSeveralThreads) {
    LoopbackServer server([](LoopbackConn& c) {
        std::string line = c.ReadUntil("\n");
        if (line.empty()) return;
        // Drops the newline before adding the suffix: "sock3\n" becomes "sock3-ok\n".
        std::string answer = line.substr(0, line.size() - 1) + "-ok\n";
        c.SendPieces(answer, 2, 5);
    });
    Engine e(4);
    const int kSockets = 16;
    std::vector<ozl::DRef<Recorder>> handlers;
    std::vector<uint32_t> ids;
    for (int i = 0; i < kSockets; ++i) {
        handlers.emplace_back(new Recorder);
        ids.push_back(e.engine.CreateSocket(handlers.back().Get()));
        ASSERT_EQ(0, e.engine.StartTcpClient(ids.back(), "127.0.0.1", server.Port(), 3000));
    }
    // The connects were all started in the loop above and are awaited only here, so many sockets
    // are in progress at the same time.
    for (int i = 0; i < kSockets; ++i) {
        ASSERT_TRUE(handlers[i]->WaitFor([&] { return handlers[i]->iConnects == 1; }));
        std::string s = "sock" + std::to_string(i) + "\n";
        ASSERT_EQ(0, e.engine.Send(ids[i], s.data(), static_cast<int>(s.size())));
    }
    for (int i = 0; i < kSockets; ++i) {
        ASSERT_TRUE(handlers[i]->WaitFor([&] { return handlers[i]->iCloses == 1; }));
        // The answer carries the socket's own number, so data handed to the wrong handler would
        // show up.
        EXPECT_EQ("sock" + std::to_string(i) + "-ok\n", handlers[i]->Data());
        EXPECT_FALSE(handlers[i]->bOverlap.load());
    }
}

TEST(NetEngineTest, BadArgumentsGiveErrors) {
    ozl::DNetEngine engine;
    ozl::DRef<Recorder> h(new Recorder);
    EXPECT_EQ(0u, engine.CreateSocket(h.Get()));  // not started
    EXPECT_EQ(0, engine.StopEngine());
    ASSERT_EQ(0, engine.StartEngine(0, 0, 0));  // zero threads means one
    EXPECT_EQ(-1, engine.StartEngine(1, 2048, 4));
    EXPECT_EQ(0u, engine.CreateSocket(nullptr));
    uint32_t id = engine.CreateSocket(h.Get());
    ASSERT_NE(0u, id);
    EXPECT_EQ(-1, engine.StartTcpClient(id + 100, "127.0.0.1", 80, 1000));
    // This and the other rejected starts must leave the socket in place: CloseSocket(id) further
    // down still returns 0 and brings OnClose.
    EXPECT_EQ(-1, engine.StartTcpClient(id, "not an address", 80, 1000));
    EXPECT_EQ(-1, engine.StartTcpClient(id, nullptr, 80, 1000));
    EXPECT_EQ(-1, engine.StartTcpClient(id, "127.0.0.1", 0, 1000));
    EXPECT_EQ(-1, engine.StartTcpClient(id, "127.0.0.1", 70000, 1000));
    EXPECT_EQ(-1, engine.Send(id, "x", 1));  // not connected
    EXPECT_EQ(-1, engine.Send(id, nullptr, 3));
    EXPECT_EQ(-1, engine.CloseSocket(id + 100));
    EXPECT_FALSE(engine.IsConnected(id + 100));
    EXPECT_EQ(0, engine.CloseSocket(id));
    EXPECT_TRUE(h->WaitFor([&] { return h->iCloses == 1; }));
    // A closed id is treated like an unknown one.
    EXPECT_EQ(-1, engine.CloseSocket(id));
}

TEST(NetEngineTest, ResolveAddrGivesNumericText) {
    // ResolveAddr is not told the buffer's size, so the caller must provide enough room. 46 bytes
    // hold the longest numeric IPv6 text with its terminator.
    char buf[46];
    ASSERT_EQ(0, ozl::DNetUtil::ResolveAddr("127.0.0.1", buf));
    EXPECT_STREQ("127.0.0.1", buf);
    ASSERT_EQ(0, ozl::DNetUtil::ResolveAddr("::1", buf));
    EXPECT_STREQ("::1", buf);
    ASSERT_EQ(0, ozl::DNetUtil::ResolveAddr("localhost", buf));
    // Which address family localhost gives depends on the machine's setup, so either loopback
    // address is accepted.
    EXPECT_TRUE(std::strcmp(buf, "127.0.0.1") == 0 || std::strcmp(buf, "::1") == 0) << buf;
    EXPECT_EQ(-1, ozl::DNetUtil::ResolveAddr("", buf));
    EXPECT_EQ(-1, ozl::DNetUtil::ResolveAddr(nullptr, buf));
    EXPECT_EQ(-1, ozl::DNetUtil::ResolveAddr("127.0.0.1", nullptr));
}

}  // namespace
