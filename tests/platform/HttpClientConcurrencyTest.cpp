// The HTTP client through a real server on 127.0.0.1: the request as written, answers with a
// Content-Length, chunked or in many pieces, time-outs, closed connections, refused connects, Close from
// another thread, parallel sessions; and the DHttp record itself.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "ozl/DHttp.h"
#include "ozl/DPrintLog.h"

namespace {

using kelvotest::FullBacklogListener;
using kelvotest::LoopbackConn;
using kelvotest::LoopbackServer;
using Clock = std::chrono::steady_clock;

// Whole milliseconds, rounded down, from a steady clock, so a change of the system time cannot
// disturb the bounds tested below.
long long MsSince(Clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

// The registry client's request: request line, three headers in this order, a body.
ozl::DHttp RegistryRequest(const char* pszBody, bool bLength = true) {
    // With bLength false the Content-Length header is left out, which leaves it to SendHttp to add
    // one.
    ozl::DHttp req;
    req.SetRequestLine("POST", "/webservice/GetDeviceInterface?wsdl", "HTTP/1.1");
    req.SetHeader("Content-Type", "text/xml; charset=UTF-8");
    req.SetHeader("Host", "registry.example");
    if (bLength) req.SetHeader("Content-Length", std::to_string(strlen(pszBody)).c_str());
    // A length of -1 takes the text up to its terminating zero, so pszBody must be a C string.
    req.SetBody(pszBody, -1);
    return req;
}

// A server whose every connection reads one request, keeps it, and runs the answer script.
class OneShotServer {
public:
    explicit OneShotServer(std::function<void(LoopbackConn&)> answer)
        : m_server([this, answer](LoopbackConn& c) {
              std::string req = c.ReadHttpRequest();
              {
                  // The lock covers only the store. The answer script runs after it is released,
                  // so a script that holds its connection does not block Requests().
                  std::lock_guard<std::mutex> lock(m_mutex);
                  m_requests.push_back(req);
              }
              // When no request was read there is nothing to answer and the connection's handler
              // just returns.
              if (!req.empty()) answer(c);
          }) {}
    int Port() const { return m_server.Port(); }
    // Returns a copy made under the lock. A request is stored before its answer is sent, so a test
    // that has received the answer will find the request here.
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    LoopbackServer& Server() { return m_server; }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    // Being last also means the mutex and the list exist before the first connection can run the
    // handler.
    LoopbackServer m_server;  // last: its threads stop before the fields above go
};

// Counts close callbacks. The counter is atomic, so a test may read it while another thread calls
// in.
class CloseCounter : public ozl::DHttpHandler {
public:
    void OnHttpClose() override { ++iCloses; }
    std::atomic<int> iCloses{0};
};

// The client keeps company with the engine whose address it is given, so engine is declared first:
// it is built before the client and destroyed after it.
struct Client {
    ozl::DNetEngine engine;
    ozl::DHttpClient client{&engine};
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns from its function and
    // cannot be used in a constructor.
    Client() { EXPECT_EQ(0, engine.StartEngine(1, 2048, 4)); }
};

TEST(HttpClientTest, RequestIsWrittenAsSetAndContentLengthAnswerArrives) {
    OneShotServer server([](LoopbackConn& c) {
        c.Send(
            "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nX-Two: a\r\nX-Two: b\r\nContent-Length: 11\r\n\r\n"
            "hello world");
        // The connection stays open after the answer, so the client has to end the body by its
        // Content-Length of 11.
        c.WaitPeerClose();
    });
    Client cl;
    ozl::DRef<ozl::DHttpSession> s = cl.client.Connect("127.0.0.1", server.Port(), nullptr, 3000);
    ASSERT_TRUE(s);
    ASSERT_EQ(0, s->SendHttp(RegistryRequest("<a>body</a>")));
    ozl::DHttp resp;
    ASSERT_EQ(1, s->WaitHttp(resp, 6000));
    EXPECT_EQ(200, resp.GetStatus());
    EXPECT_EQ("hello world", resp.GetBody());
    ASSERT_NE(nullptr, resp.GetHeader("content-type"));
    EXPECT_STREQ("text/xml", resp.GetHeader("content-type"));
    // Of two headers with the same name GetHeader gives the first. The second is reached through
    // the list, where the order is Content-Type, X-Two, X-Two, Content-Length, hence index 2
    // below.
    EXPECT_STREQ("a", resp.GetHeader("X-Two"));
    ASSERT_EQ(4u, resp.GetHeaders().size());
    EXPECT_EQ("b", resp.GetHeaders()[2].second);
    EXPECT_EQ(nullptr, resp.GetHeader("X-None"));
    s->Close();
    ASSERT_EQ(1u, server.Requests().size());
    // Compared byte for byte: headers go out in the order they were set, and the length of 11 is 3
    // + 4 + 4 for the tags and the text.
    EXPECT_EQ(
        "POST /webservice/GetDeviceInterface?wsdl HTTP/1.1\r\n"
        "Content-Type: text/xml; charset=UTF-8\r\n"
        "Host: registry.example\r\n"
        "Content-Length: 11\r\n"
        "\r\n"
        "<a>body</a>",
        server.Requests()[0]);
}

TEST(HttpClientTest, ContentLengthIsAddedWhenNotSet) {
    OneShotServer server([](LoopbackConn& c) {
        // A 204 has no body, so the answer is complete at the blank line although no length is
        // given.
        c.Send("HTTP/1.1 204 No Content\r\n\r\n");
        c.WaitPeerClose();
    });
    Client cl;
    auto s = cl.client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(s);
    ASSERT_EQ(0, s->SendHttp(RegistryRequest("body", false)));
    ozl::DHttp resp;
    ASSERT_EQ(1, s->WaitHttp(resp, 6000));
    EXPECT_EQ(204, resp.GetStatus());
    EXPECT_EQ("", resp.GetBody());
    s->Close();
    ASSERT_EQ(1u, server.Requests().size());
    // The added header comes after the ones the caller set, with the 4 bytes of "body" as its
    // value.
    EXPECT_EQ(
        "POST /webservice/GetDeviceInterface?wsdl HTTP/1.1\r\n"
        "Content-Type: text/xml; charset=UTF-8\r\n"
        "Host: registry.example\r\n"
        "Content-Length: 4\r\n"
        "\r\n"
        "body",
        server.Requests()[0]);
}

// One scripted answer and what the client must make of it. The same bytes can appear twice with
// different uPiece values, to show that the split does not change the result.
struct AnswerCase {
    const char* pszName;
    std::string strAnswer;
    size_t uPiece;  // 0: one write
    int iStatus;
    std::string strBody;
};

class HttpAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(HttpAnswerTest, WholeAnswerArrives) {
    const AnswerCase& tc = GetParam();
    // Capturing tc by reference works because the parameter outlives the test body, and so the
    // server in it.
    OneShotServer server([&](LoopbackConn& c) {
        if (tc.uPiece == 0) {
            c.Send(tc.strAnswer);
        } else {
            c.SendPieces(tc.strAnswer, tc.uPiece, 10);
        }
        c.WaitPeerClose();
    });
    Client cl;
    auto s = cl.client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(s);
    ASSERT_EQ(0, s->SendHttp(RegistryRequest("<x/>")));
    ozl::DHttp resp;
    ASSERT_EQ(1, s->WaitHttp(resp, 6000));
    EXPECT_EQ(tc.iStatus, resp.GetStatus());
    EXPECT_EQ(tc.strBody, resp.GetBody());
}

// Chunks of 5 and 6 bytes join to the 11 bytes "hello world", and the chunk of size 0 ends the
// body. The headers take 47 bytes, so in pieces of 3 one piece ends with the digit 5 and the next
// begins with its line break: a size line has to be put together across reads.
const std::string kChunked =
    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n";
const std::string kPortBody = "<return>{&quot;id&quot;:1,&quot;port&quot;:37777,}</return>";

// In the last case the 100 answer is passed over and a single WaitHttp returns the 500 that
// follows. Each pszName becomes part of a test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Answers, HttpAnswerTest,
    ::testing::Values(AnswerCase{"ContentLength",
                                 "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kPortBody.size()) +
                                     "\r\n\r\n" + kPortBody,
                                 0, 200, kPortBody},
                      AnswerCase{"ContentLengthInPieces",
                                 "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kPortBody.size()) +
                                     "\r\n\r\n" + kPortBody,
                                 7, 200, kPortBody},
                      AnswerCase{"Chunked", kChunked, 0, 200, "hello world"},
                      AnswerCase{"ChunkedInPieces", kChunked, 3, 200, "hello world"},
                      AnswerCase{
                          "InterimThenAnswer",
                          "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 500 Oops\r\nContent-Length: 2\r\n\r\nno", 0,
                          500, "no"}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.pszName); });

TEST(HttpClientTest, BodyEndingWithTheConnectionArrives) {
    // With neither a length nor chunks, only the end of the connection marks the end of the body.
    // The script returns right after sending, which brings that about.
    OneShotServer server(
        [](LoopbackConn& c) { c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nto the end"); });
    Client cl;
    auto s = cl.client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(s);
    ASSERT_EQ(0, s->SendHttp(RegistryRequest("<x/>")));
    ozl::DHttp resp;
    ASSERT_EQ(1, s->WaitHttp(resp, 6000));
    EXPECT_EQ("to the end", resp.GetBody());
    EXPECT_LT(s->WaitHttp(resp, 2000), 0);  // then the connection is gone
}

TEST(HttpClientTest, NoAnswerTimesOut) {
    OneShotServer server([](LoopbackConn& c) { c.HoldUntilStop(); });
    Client cl;
    auto s = cl.client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(s);
    ASSERT_EQ(0, s->SendHttp(RegistryRequest("<x/>")));
    ozl::DHttp resp;
    auto t0 = Clock::now();
    // 0 means the time ran out with the session still usable. Errors are negative and a received
    // answer is 1.
    EXPECT_EQ(0, s->WaitHttp(resp, 300));
    // The lower bound leaves 20 ms for clock rounding, and the upper one only shows that the wait
    // did not hang.
    EXPECT_GE(MsSince(t0), 280);
    EXPECT_LT(MsSince(t0), 3000);
    s->Close();
    // Releases the script from HoldUntilStop.
    server.Server().Stop();
}

TEST(HttpClientTest, LateAnswerComesWithTheNextWait) {
    OneShotServer server([](LoopbackConn& c) {
        c.SleepMs(500);
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nlate");
        c.WaitPeerClose();
    });
    Client cl;
    auto s = cl.client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(s);
    ASSERT_EQ(0, s->SendHttp(RegistryRequest("<x/>")));
    ozl::DHttp resp;
    // The answer comes after about 500 ms, so this 50 ms wait runs out. It must not drop the
    // pending exchange: the next wait gets the answer without the request being sent again.
    EXPECT_EQ(0, s->WaitHttp(resp, 50));
    ASSERT_EQ(1, s->WaitHttp(resp, 6000));
    EXPECT_EQ("late", resp.GetBody());
}

TEST(HttpClientTest, ServerClosingGivesAnErrorAndOneOnHttpClose) {
    OneShotServer server([](LoopbackConn&) {});  // reads the request, closes
    Client cl;
    // The reference held here keeps the counter alive until it is read at the end, after the
    // session is closed.
    ozl::DRef<CloseCounter> h(new CloseCounter);
    auto s = cl.client.Connect("127.0.0.1", server.Port(), h.Get());
    ASSERT_TRUE(s);
    ASSERT_EQ(0, s->SendHttp(RegistryRequest("<x/>")));
    ozl::DHttp resp;
    auto t0 = Clock::now();
    // The close has to end the wait early. A plain time-out would give 0 after 6 seconds and fail
    // both this check and the next.
    EXPECT_LT(s->WaitHttp(resp, 6000), 0);
    EXPECT_LT(MsSince(t0), 3000);
    // The error is lasting: later waits also fail, and sending gives -1.
    EXPECT_LT(s->WaitHttp(resp, 100), 0);
    EXPECT_EQ(-1, s->SendHttp(RegistryRequest("<x/>")));
    s->Close();
    // The connection ended first and Close was called afterwards, yet the handler is told only
    // once.
    EXPECT_EQ(1, h->iCloses.load());
}

TEST(HttpClientTest, ServerClosingInsideTheAnswerGivesAnError) {
    OneShotServer server(
        [](LoopbackConn& c) { c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten.."); });
    Client cl;
    auto s = cl.client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(s);
    ASSERT_EQ(0, s->SendHttp(RegistryRequest("<x/>")));
    ozl::DHttp resp;
    EXPECT_LT(s->WaitHttp(resp, 6000), 0);
}

TEST(HttpClientTest, GarbageAnswerGivesAnError) {
    OneShotServer server([](LoopbackConn& c) {
        // The first line is no status line. The server does not close here, so the error must come
        // from reading the text and not from a lost connection.
        c.Send("this is not HTTP\r\n\r\n");
        c.WaitPeerClose();
    });
    Client cl;
    auto s = cl.client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(s);
    ASSERT_EQ(0, s->SendHttp(RegistryRequest("<x/>")));
    ozl::DHttp resp;
    EXPECT_LT(s->WaitHttp(resp, 6000), 0);
}

TEST(HttpClientTest, RefusedConnectGivesNoSession) {
    Client cl;
    auto t0 = Clock::now();
    EXPECT_FALSE(cl.client.Connect("127.0.0.1", LoopbackServer::UnusedPort(), nullptr, 3000));
    EXPECT_LT(MsSince(t0), 2000);
    // Port 0 and a null host are turned down as well, with an empty reference as the result.
    EXPECT_FALSE(cl.client.Connect("127.0.0.1", 0));
    EXPECT_FALSE(cl.client.Connect(nullptr, 80));
}

TEST(HttpClientTest, ConnectTimeOutGivesNoSession) {
    FullBacklogListener listener;
    // The test needs a connect that stays pending. Where the system does not provide one it is
    // skipped, not failed.
    if (!listener.Ready()) GTEST_SKIP() << "this kernel does not hold connects to a full accept queue";
    Client cl;
    auto t0 = Clock::now();
    EXPECT_FALSE(cl.client.Connect("127.0.0.1", listener.Port(), nullptr, 300));
    EXPECT_GE(MsSince(t0), 250);
    EXPECT_LT(MsSince(t0), 3000);
}

TEST(HttpClientTest, TwoRequestsOnOneSession) {
    // Uses LoopbackServer directly, because OneShotServer reads a single request per connection.
    LoopbackServer server([](LoopbackConn& c) {
        for (int i = 0; i < 2; ++i) {
            if (c.ReadHttpRequest().empty()) return;
            std::string body = "answer" + std::to_string(i);
            c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        }
        c.WaitPeerClose();
    });
    Client cl;
    auto s = cl.client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(s);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(0, s->SendHttp(RegistryRequest("<x/>")));
        ozl::DHttp resp;
        ASSERT_EQ(1, s->WaitHttp(resp, 6000));
        // The number in the body ties each answer to its own request, so a leftover of the first
        // answer cannot pass for the second.
        EXPECT_EQ("answer" + std::to_string(i), resp.GetBody());
    }
}

TEST(HttpClientTest, CloseFromAnotherThreadEndsAWait) {
    OneShotServer server([](LoopbackConn& c) { c.HoldUntilStop(); });
    Client cl;
    auto s = cl.client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(s);
    ASSERT_EQ(0, s->SendHttp(RegistryRequest("<x/>")));
    std::thread closer([&] {
        // The pause gives the main thread time to enter WaitHttp, so that Close meets a wait in
        // progress.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        s->Close();
    });
    ozl::DHttp resp;
    auto t0 = Clock::now();
    // The result must be negative and come within 3 seconds, well before the 10 second limit,
    // which would give 0.
    EXPECT_LT(s->WaitHttp(resp, 10000), 0);
    EXPECT_LT(MsSince(t0), 3000);
    // Joined before s goes out of scope, since the thread uses it by reference.
    closer.join();
    s->Close();  // again: nothing happens
    EXPECT_EQ(-1, s->SendHttp(RegistryRequest("<x/>")));
    server.Server().Stop();
}

TEST(HttpClientTest, SessionsInParallel) {
    LoopbackServer server([](LoopbackConn& c) {
        std::string req = c.ReadHttpRequest();
        size_t pos = req.find("\r\n\r\n");
        if (pos == std::string::npos) return;
        // The answer repeats the request body, found 4 bytes past the start of the blank line:
        // "t2k1" comes back as "t2k1-ok". An answer that reached the wrong session would not
        // match.
        std::string body = req.substr(pos + 4) + "-ok";
        c.SendPieces("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
                     9, 2);
    });
    Client cl;
    std::vector<std::thread> threads;
    std::atomic<int> iGood{0};
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            for (int k = 0; k < 3; ++k) {
                auto s = cl.client.Connect("127.0.0.1", server.Port());
                // A failed step skips to the next round without an assertion. It shows up as a
                // total below 8 threads times 3 rounds, which is 24.
                if (!s) continue;
                std::string body = "t" + std::to_string(i) + "k" + std::to_string(k);
                if (s->SendHttp(RegistryRequest(body.c_str())) != 0) continue;
                ozl::DHttp resp;
                if (s->WaitHttp(resp, 6000) == 1 && resp.GetBody() == body + "-ok") ++iGood;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(24, iGood.load());
}

TEST(HttpClientTest, MalformedRequestsAreRefused) {
    OneShotServer server([](LoopbackConn& c) { c.HoldUntilStop(); });
    Client cl;
    auto s = cl.client.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(s);
    ozl::DHttp bad = RegistryRequest("<x/>");
    // Written as it is, the line break would end the Host line and turn the rest into a header of
    // its own.
    bad.SetHeader("Host", "evil\r\nX-Injected: 1");
    EXPECT_EQ(-1, s->SendHttp(bad));
    ozl::DHttp noMethod = RegistryRequest("<x/>");
    noMethod.SetRequestLine("", "/", "HTTP/1.1");
    EXPECT_EQ(-1, s->SendHttp(noMethod));
    ozl::DHttp badVersion = RegistryRequest("<x/>");
    badVersion.SetRequestLine("GET", "/", "HTTP/9");
    EXPECT_EQ(-1, s->SendHttp(badVersion));
    ozl::DHttp badPath = RegistryRequest("<x/>");
    // Spaces separate the parts of a request line, so one inside the path would make four parts
    // out of three. The same session is used throughout, as a refused request is not sent.
    badPath.SetRequestLine("GET", "/a b", "HTTP/1.1");
    EXPECT_EQ(-1, s->SendHttp(badPath));
    s->Close();
    server.Server().Stop();
}

TEST(HttpClientTest, RequestBodiesAreNeverLogged) {
    std::mutex mu;
    std::vector<std::string> lines;
    // The sink may be called from several threads, so the mutex guards the list. It refers to
    // local variables and has to be removed before they go.
    ozl::DPrintLog::instance()->SetSink([&](const ozl::DLogLine& l) {
        std::lock_guard<std::mutex> lock(mu);
        lines.push_back(l.strText);
    });
    {
        OneShotServer server(
            [](LoopbackConn& c) { c.Send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nshort"); });
        Client cl;
        auto s = cl.client.Connect("127.0.0.1", server.Port());
        ASSERT_TRUE(s);
        ASSERT_EQ(0, s->SendHttp(RegistryRequest("<password>hunter2-secret</password>")));
        ozl::DHttp resp;
        EXPECT_LT(s->WaitHttp(resp, 6000), 0);
        ozl::DHttp bad = RegistryRequest("<password>hunter2-secret</password>");
        bad.SetHeader("Bad Name", "v");
        EXPECT_EQ(-1, s->SendHttp(bad));
        EXPECT_EQ(-1, s->SendHttp(RegistryRequest("<password>hunter2-secret</password>")));
        s->Close();
    }
    // Client and server are already gone at this point, so lines logged during their shutdown were
    // collected too.
    ozl::DPrintLog::instance()->SetSink(nullptr);
    std::lock_guard<std::mutex> lock(mu);
    // Without at least one line the search below would pass without having checked anything.
    EXPECT_FALSE(lines.empty());
    for (const auto& l : lines) EXPECT_EQ(std::string::npos, l.find("hunter2")) << l;
}

TEST(HttpRecordTest, FieldsHeadersAndBody) {
    ozl::DHttp h;
    EXPECT_EQ("HTTP/1.1", h.GetVersion());
    EXPECT_EQ(0, h.GetStatus());
    // A null version selects HTTP/1.1.
    h.SetRequestLine("GET", "/p", nullptr);
    EXPECT_EQ("GET", h.GetMethod());
    EXPECT_EQ("/p", h.GetPath());
    EXPECT_EQ("HTTP/1.1", h.GetVersion());
    h.SetHeader("Host", "a");
    h.SetHeader("X-Y", "1");
    h.SetHeader("host", "b");  // replaces in place
    ASSERT_EQ(2u, h.GetHeaders().size());
    EXPECT_EQ("Host", h.GetHeaders()[0].first);
    EXPECT_STREQ("b", h.GetHeader("HOST"));
    // Unlike SetHeader, this appends even if the name exists. The list grows to 3 and GetHeader
    // still finds the earlier value "1".
    h.AddHeader("X-Y", "2");
    EXPECT_EQ(3u, h.GetHeaders().size());
    EXPECT_STREQ("1", h.GetHeader("x-y"));
    EXPECT_EQ(nullptr, h.GetHeader("missing"));
    EXPECT_EQ(nullptr, h.GetHeader(nullptr));
    h.SetBody("text", -1);
    EXPECT_EQ("text", h.GetBody());
    // With an explicit length the zero byte is kept. A length of -1 would have stopped after "a".
    h.SetBody("a\0b", 3);
    EXPECT_EQ(std::string("a\0b", 3), h.GetBody());
    // A null pointer empties the body, whatever length comes with it.
    h.SetBody(nullptr, 5);
    EXPECT_EQ("", h.GetBody());
    h.SetStatus(404);
    // Back to the state of a new record, where the version is HTTP/1.1 and not empty.
    h.Clear();
    EXPECT_EQ(0, h.GetStatus());
    EXPECT_TRUE(h.GetHeaders().empty());
    EXPECT_EQ("", h.GetMethod());
    EXPECT_EQ("HTTP/1.1", h.GetVersion());
}

}  // namespace
