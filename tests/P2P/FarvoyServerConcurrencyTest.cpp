// The registry client against a real registry played by a server on 127.0.0.1: the device-list request
// and its answers (plain and chunked, in one piece and in many, error codes, no answer, connects that
// fail), rows sharing the connection, the pause on the test clock, and the port lookup over HTTP.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FarvoyServer.h"
#include "LoopbackServer.h"
#include "P2PTestSupport.h"
#include "TempDir.h"

namespace {

using KelvoLogic::FarvoyServer;
using KelvoLogic::P2PDeviceEntry;
using KelvoLogic::P2PSettings;
using KelvoLogic::RegistryServer;
using kelvotest::LoopbackConn;
using kelvotest::LoopbackServer;
using p2ptest::DeviceListBody;
using p2ptest::RegistryDevice;

// The list is sent both whole and cut to kTwo[0], so a test can tell a list of two, one or no
// devices apart. The ports are text here and become numbers on the way through the client: "8000"
// is read back as 8000.
const std::vector<RegistryDevice> kTwo = {{"SN-A", "37777", "admin", "pw-a", "Gate"},
                                          {"SN-B", "8000", "user", "pw-b", "Hall"}};

// The answers the client's call-back reported, in order.
class Outcomes : public p2ptest::Recorder<bool> {
public:
    // pUser has to be the Outcomes object registered together with this function; the cast is
    // unchecked. The recorder must stay alive for as long as the client may report.
    static int Callback(bool bSuccess, void* pUser) {
        static_cast<Outcomes*>(pUser)->Add(bSuccess);
        return 0;
    }
};

// Both registry rows lead to the test's server; the first is enabled by the selection file.
P2PSettings Settings(int iPort) {
    // The zero pause lets a request go out without any clock being moved; the pause test puts the
    // default back. The 300 ms limits keep tests of dead or silent servers short.
    // iDeviceListTimeoutMs is left at its default, which the time-out test depends on.
    P2PSettings s;
    // Two names for the loopback host: both rows reach the same server, yet they can be told apart
    // in the selection file and in the Host header of a request.
    s.strRegistryHost[0] = "127.0.0.1";
    s.strRegistryHost[1] = "localhost";
    s.iRegistryPort = iPort;
    s.iRegistryPauseMs = 0;
    s.iRegistryConnectTimeoutMs = 300;
    s.iRegistryAnswerWaitMs = 300;
    return s;
}

class RegistryTest : public ::testing::Test {
protected:
    // Loading leaves the "localhost" row disabled, so a test that wants both rows calls
    // EnableServer itself afterwards.
    std::unique_ptr<FarvoyServer> Client(const P2PSettings& s,
                                         const std::vector<std::string>& hosts = {"127.0.0.1"}) {
        p2ptest::WriteSelection(m_dir.File("FarvoyServer.xml"), "FarvoyServer", hosts);
        std::unique_ptr<FarvoyServer> p(new FarvoyServer(s));
        // ASSERT_EQ returns void from the function it stands in, so a helper that returns a value
        // has to use EXPECT_EQ. The result is 1 even for an empty host list: it tells that the
        // root element was accepted, not that rows were found.
        EXPECT_EQ(1, p->LoadServerList(m_dir.File("FarvoyServer.xml")));
        // The recorder belongs to the fixture and the client to the test body, so the client is
        // destroyed first and its pointer stays valid.
        p->SetDeviceListCallback(&Outcomes::Callback, &m_outcomes);
        return p;
    }
    // Reading the list is expected to return 0 after a failed answer too; the failure shows as an
    // empty vector, not as an error from this call.
    std::vector<P2PDeviceEntry> List(FarvoyServer& client) {
        std::vector<P2PDeviceEntry> out;
        EXPECT_EQ(0, client.GetDeviceList(out));
        return out;
    }

    kelvotest::TempDir m_dir;
    Outcomes m_outcomes;
};

// Rows come from the elements whose host is one of the two in the settings, repeats included, and
// a file with another root element gives no rows at all.
TEST_F(RegistryTest, TheSelectionFilePicksBuiltInRows) {
    const P2PSettings s = Settings(80);
    struct Case {
        const char* pszName;
        const char* pszText;
        int iResult;
        std::vector<int> enabled;
    } cases[] = {
        {"other root", "<P2PServer><a ip='127.0.0.1'/></P2PServer>", 0, {}},
        {"both, an unknown host, the second twice",
         "<FarvoyServer><a ip='localhost'/><b ip='10.0.0.1'/><c ip='127.0.0.1'/><d "
         "ip='localhost'/></FarvoyServer>",
         1,
         {0, 1, 0}},
    };
    for (const Case& c : cases) {
        p2ptest::WriteFile(m_dir.File("F.xml"), c.pszText);
        FarvoyServer client(s);
        EXPECT_EQ(c.iResult, client.LoadServerList(m_dir.File("F.xml"))) << c.pszName;
        // A wrong count has to stop the test here, since the loop below fetches one row for each
        // expected flag.
        ASSERT_EQ(static_cast<int>(c.enabled.size()), client.GetServerCount()) << c.pszName;
        for (size_t i = 0; i < c.enabled.size(); ++i) {
            RegistryServer row;
            ASSERT_EQ(0, client.GetServer(static_cast<int>(i), row));
            EXPECT_EQ(c.enabled[i], row.uEnabled) << c.pszName << " " << i;
            // The file carries hosts and no ports, so the 80 can come only from the settings.
            EXPECT_EQ(80u, row.uPort);
        }
    }
    // With no rows loaded each call has its own way to refuse: 0 from loading, -1 from both
    // queries and false from enabling a host that is in the built-in settings but not in the list.
    FarvoyServer none(s);
    EXPECT_EQ(0, none.LoadServerList(m_dir.File("missing.xml")));
    EXPECT_EQ(-1, none.QueryDeviceList("a@b", "pw")) << "no rows: nothing sent";
    EXPECT_EQ(-1, none.GetP2PPort("SN1", "", -1, false));
    EXPECT_FALSE(none.EnableServer("127.0.0.1"));
}

// Each case sends a good answer and then, on the same connection, a failing one. If the first were
// reported early, twice or not at all, the recorded sequence would differ from true, false.
TEST_F(RegistryTest, AnswersArriveWholeInOnePieceOrManyPlainOrChunked) {
    const std::string strBody = DeviceListBody(0, kTwo);
    struct Case {
        const char* pszName;
        std::string strAnswer;
        // The last case uses the whole length less 4: the first send stops after the 0 of the
        // closing "0\r\n\r\n", and the second brings just the last four bytes. A client that took
        // the 0 alone for the end would leave those bytes in front of the next answer.
        size_t uPiece;  // 0: one piece
    } cases[] = {
        {"plain, one piece", p2ptest::PlainHttp(strBody), 0},
        {"plain, in pieces", p2ptest::PlainHttp(strBody), 61},
        {"chunked, one piece", p2ptest::ChunkedHttp(strBody, 100), 0},
        {"chunked, in pieces", p2ptest::ChunkedHttp(strBody, 100), 37},
        {"chunked, the end marker split", p2ptest::ChunkedHttp(strBody, 100),
         p2ptest::ChunkedHttp(strBody, 100).size() - 4},
    };
    for (const Case& c : cases) {
        // The mutex guards strRequest between the server's script and the test. Both are declared
        // before the server because the script refers to them, and locals are destroyed in reverse
        // order.
        std::mutex mutex;
        std::string strRequest;
        LoopbackServer server([&](LoopbackConn& conn) {
            std::string strIn = conn.ReadHttpRequest();
            {
                std::lock_guard<std::mutex> lock(mutex);
                strRequest = strIn;
            }
            if (c.uPiece == 0) {
                conn.Send(c.strAnswer);
            } else {
                conn.SendPieces(c.strAnswer, c.uPiece, 20);
            }
            // The marker: an error answer to a second request, read after everything before it.
            conn.ReadHttpRequest();
            conn.Send(p2ptest::PlainHttp(DeviceListBody(12, kTwo, false)));
            // The connection is held open, so the client has to find the end of an answer from its
            // length or its chunks and cannot wait for a close.
            conn.HoldUntilStop();
        });
        Outcomes outcomes;
        std::unique_ptr<FarvoyServer> client = Client(Settings(server.Port()));
        // This replaces the fixture's recorder, which would carry the reports of earlier cases
        // along and upset the counts waited for below.
        client->SetDeviceListCallback(&Outcomes::Callback, &outcomes);
        ASSERT_EQ(0, client->QueryDeviceList("me@example.org", "acct&pw")) << c.pszName;
        ASSERT_TRUE(outcomes.WaitFor(1)) << c.pszName;
        std::vector<P2PDeviceEntry> list = List(*client);
        ASSERT_EQ(2u, list.size()) << c.pszName;
        EXPECT_EQ("SN-B", list[1].uuid);
        EXPECT_EQ(8000, list[1].port);
        std::string strFirst;
        {
            std::lock_guard<std::mutex> lock(mutex);
            strFirst = strRequest;
        }
        // The second query draws the marker out of the script. Since its answer comes later on the
        // same connection, a repeated report of the first answer would already stand before it.
        ASSERT_EQ(0, client->QueryDeviceList("me@example.org", "acct&pw")) << c.pszName;
        ASSERT_TRUE(outcomes.WaitFor(2)) << c.pszName;
        EXPECT_EQ((std::vector<bool>{true, false}), outcomes.All())
            << c.pszName << ": parsed once, when whole";
        std::string strExpected;
        // The expected text comes from the client's own builder, so this compares what was sent
        // with what was built. The check for the escaped ampersand below does not depend on the
        // builder.
        ASSERT_TRUE(FarvoyServer::BuildDeviceListRequest("127.0.0.1", "me@example.org", "acct&pw",
                                                         P2PSettings().strRegistryNamespace, strExpected));
        EXPECT_EQ(strExpected, strFirst) << c.pszName;
        EXPECT_NE(std::string::npos, strFirst.find("<password>acct&amp;pw</password>"));
    }
}

// The good answer goes first so that there are two devices to lose: the empty list afterwards
// shows that a failure clears the old list and does not merely add nothing.
TEST_F(RegistryTest, ANonZeroErrorCodeReportsFailureWithAnEmptyList) {
    LoopbackServer server([](LoopbackConn& conn) {
        conn.ReadHttpRequest();
        conn.Send(p2ptest::PlainHttp(DeviceListBody(0, kTwo)));
        conn.ReadHttpRequest();
        // The failing answer is chunked while the good one was plain, so one connection has to
        // switch between the two framings.
        conn.Send(p2ptest::ChunkedHttp(DeviceListBody(12, kTwo, false), 50));
        conn.HoldUntilStop();
    });
    std::unique_ptr<FarvoyServer> client = Client(Settings(server.Port()));
    ASSERT_EQ(0, client->QueryDeviceList("a@b", "pw"));
    ASSERT_TRUE(m_outcomes.WaitFor(1));
    EXPECT_EQ(2u, List(*client).size());
    ASSERT_EQ(0, client->QueryDeviceList("a@b", "pw")) << "over the open connection";
    ASSERT_TRUE(m_outcomes.WaitFor(2));
    EXPECT_EQ((std::vector<bool>{true, false}), m_outcomes.All());
    EXPECT_TRUE(List(*client).empty());
    EXPECT_EQ(1, server.Accepted());
}

// The server holds back until it has both requests and then sends both answers with one call. The
// client must cut the first at its Content-Length and go on with the chunked one from the bytes
// left over.
TEST_F(RegistryTest, TwoAnswersInOneReadAreReportedInOrder) {
    LoopbackServer server([](LoopbackConn& conn) {
        conn.ReadHttpRequest();
        conn.ReadHttpRequest();
        conn.Send(p2ptest::PlainHttp(DeviceListBody(0, kTwo)) +
                  p2ptest::ChunkedHttp(DeviceListBody(0, {kTwo[0]}), 30));
        conn.HoldUntilStop();
    });
    // With both rows enabled a single query sends two requests, which is why two reports are
    // awaited after one call.
    std::unique_ptr<FarvoyServer> client = Client(Settings(server.Port()), {"127.0.0.1", "localhost"});
    ASSERT_TRUE(client->EnableServer("localhost"));
    ASSERT_EQ(0, client->QueryDeviceList("a@b", "pw"));
    ASSERT_TRUE(m_outcomes.WaitFor(2));
    EXPECT_EQ((std::vector<bool>{true, true}), m_outcomes.All());
    // The answers carry two devices and then one. A size of 1 shows that the later list replaces
    // the earlier one; adding them up would give 3.
    EXPECT_EQ(1u, List(*client).size()) << "the list of the last answer";
}

TEST_F(RegistryTest, TwoEnabledRowsSendOverTheSameOpenConnection) {
    std::mutex mutex;
    std::vector<std::string> requests;
    LoopbackServer server([&](LoopbackConn& conn) {
        for (int i = 0; i < 2; ++i) {
            // The blocking read comes before the lock. Taken the other way round, the script would
            // hold the mutex while waiting and the test could not look at the count.
            std::string strIn = conn.ReadHttpRequest();
            std::lock_guard<std::mutex> lock(mutex);
            requests.push_back(strIn);
        }
        conn.HoldUntilStop();
    });
    std::unique_ptr<FarvoyServer> client = Client(Settings(server.Port()), {"127.0.0.1", "localhost"});
    ASSERT_TRUE(client->EnableServer("localhost"));
    ASSERT_EQ(0, client->QueryDeviceList("a@b", "pw"));
    ASSERT_TRUE(p2ptest::WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return requests.size() == 2;
    }));
    EXPECT_EQ(1, server.Accepted());
    // This lock is the last local, so it is released before the client and the server are
    // destroyed.
    std::lock_guard<std::mutex> lock(mutex);
    // The Host header follows the row and not the connection: the second request names "localhost"
    // although it travels over the socket opened for the first row.
    EXPECT_NE(std::string::npos, requests[0].find("Host: 127.0.0.1\r\n"));
    EXPECT_NE(std::string::npos, requests[1].find("Host: localhost\r\n"));
}

// A connect that fails shows in the return value of the query alone; the call-back stays silent,
// as it reports the fate of requests that were sent.
TEST_F(RegistryTest, ConnectsThatFailOrTimeOutSendNothing) {
    p2ptest::LogCapture log;
    std::unique_ptr<FarvoyServer> refused = Client(Settings(LoopbackServer::UnusedPort()));
    EXPECT_EQ(-1, refused->QueryDeviceList("a@b", "acct-secret"));
    kelvotest::FullBacklogListener hanging;
    // Without a full backlog the connect could succeed at once, and the time-out would not be put
    // to the test.
    ASSERT_TRUE(hanging.Ready());
    std::unique_ptr<FarvoyServer> slow = Client(Settings(hanging.Port()));
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(-1, slow->QueryDeviceList("a@b", "acct-secret"));
    // No test clock is installed here, so this is real time. Three seconds is ten times the 300 ms
    // connect limit, which leaves room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3))
        << "bounded by the connect time-out";
    EXPECT_TRUE(m_outcomes.All().empty()) << "no answer was awaited";
    EXPECT_FALSE(log.AnyContains("acct-secret"));
}

TEST_F(RegistryTest, AnAccountTooLongForTheServiceIsRefusedWithoutConnecting) {
    LoopbackServer server([](LoopbackConn& conn) { conn.HoldUntilStop(); });
    std::unique_ptr<FarvoyServer> client = Client(Settings(server.Port()));
    // Each over-long value is tried through the call that takes it: an account of 120 characters
    // for the device list, a serial of 101 for the port lookup.
    EXPECT_EQ(-1, client->QueryDeviceList(std::string(120, 'a').c_str(), "pw"));
    EXPECT_EQ(-1, client->GetP2PPort(std::string(101, 's').c_str(), "", -1, false));
    // Both refusals returned before a query that fits connects (queries connect on their caller's thread).
    ASSERT_EQ(0, client->QueryDeviceList("a@b", "pw"));
    // The server may count a connection slightly after the client's connect has returned, so the
    // count is awaited before it is compared with exactly one.
    ASSERT_TRUE(p2ptest::WaitUntil([&] { return server.Accepted() >= 1; }));
    EXPECT_EQ(1, server.Accepted()) << "only the query that fits connected";
}

// The limit is the default of 10000 ms, untouched by Settings; the 300 ms answer wait set there
// does not shorten it. Stopping at 9999 ms and then adding 1 pins the exact moment.
TEST_F(RegistryTest, AnAnswerThatNeverComesReportsFailureAfterItsTimeOut) {
    // The clock is declared first so that it is in place before the client starts any timer and is
    // still there when the client goes.
    p2ptest::ManualClock clock;
    LoopbackServer server([](LoopbackConn& conn) {
        conn.ReadHttpRequest();
        conn.WaitPeerClose(5000);
    });
    std::unique_ptr<FarvoyServer> client = Client(Settings(server.Port()));
    ASSERT_EQ(0, client->QueryDeviceList("a@b", "pw"));
    // Advance returns once every timer tick that fell due has run, the answer time-out's included.
    ozl::DClock::Advance(9999);
    EXPECT_TRUE(m_outcomes.All().empty());
    ozl::DClock::Advance(1);
    ASSERT_TRUE(m_outcomes.WaitFor(1));
    EXPECT_EQ(std::vector<bool>{false}, m_outcomes.All());
    ASSERT_TRUE(server.WaitScriptsDone(1)) << "the abandoned connection is closed";
    // Twice the time-out passes again, so a timer left running would have reported a second time.
    ozl::DClock::Advance(20000);
    EXPECT_EQ(1u, m_outcomes.All().size()) << "reported once";
}

TEST_F(RegistryTest, AnAnswerOverTheBoundIsDroppedAsAFailure) {
    LoopbackServer server([](LoopbackConn& conn) {
        conn.ReadHttpRequest();
        // The body is 10 bytes over the bound. Being chunked, it announces no total length in its
        // head, so the client has to notice the excess while it gathers the chunks.
        conn.SendPieces(
            p2ptest::ChunkedHttp(std::string(KelvoLogic::TCPSocket::MAX_ANSWER_BYTES + 10, 'x'), 65536),
            65536, 0);
        conn.HoldUntilStop();
    });
    std::unique_ptr<FarvoyServer> client = Client(Settings(server.Port()));
    ASSERT_EQ(0, client->QueryDeviceList("a@b", "pw"));
    ASSERT_TRUE(m_outcomes.WaitFor(1));
    EXPECT_EQ(std::vector<bool>{false}, m_outcomes.All());
}

TEST_F(RegistryTest, ThePauseBeforeEachRequestRunsOnTheTestClock) {
    p2ptest::ManualClock clock;
    LoopbackServer server([](LoopbackConn& conn) {
        conn.ReadHttpRequest();
        conn.Send(p2ptest::PlainHttp(DeviceListBody(0, kTwo)));
        conn.HoldUntilStop();
    });
    P2PSettings s = Settings(server.Port());
    // A default-made P2PSettings supplies the real pause, while the short time-outs of Settings
    // stay in force.
    s.iRegistryPauseMs = P2PSettings().iRegistryPauseMs;
    std::unique_ptr<FarvoyServer> client = Client(s);
    // 99 stands for "not returned yet", as the query itself gives 0 or -1 in these tests.
    std::atomic<int> iResult{99};
    // The pause blocks the thread that calls the query, so the query needs a thread of its own
    // while this one moves the clock.
    std::thread query([&] { iResult.store(client->QueryDeviceList("a@b", "pw")); });
    ASSERT_TRUE(p2ptest::WaitUntil([&] { return client->PauseSlices() > 0; })) << "the pause began";
    EXPECT_EQ(99, iResult.load()) << "paused until the clock moves 5000 ms";
    int64_t i64Moved = 0;
    EXPECT_TRUE(p2ptest::WaitUntil([&] {
        // Each try moves the clock by 100 ms, so 50 tries make up the 5000 ms. The clock may run a
        // few steps further before the query thread stores its result, hence the check for at
        // least 5000 and not for equality.
        ozl::DClock::Advance(100);
        i64Moved += 100;
        return iResult.load() != 99;
    }));
    EXPECT_GE(i64Moved, 5000);
    query.join();
    EXPECT_EQ(0, iResult.load());
    EXPECT_TRUE(m_outcomes.WaitFor(1));
}

// The port lookup: one HTTP exchange per row asked.
class PortLookupTest : public RegistryTest {
protected:
    // The body is captured by value because the script runs after this function has returned. A
    // second call puts a new server in place of the old one, so a client must be made afterwards,
    // from the new port.
    void Serve(const std::string& strBody) {
        m_pServer.reset(new LoopbackServer([this, strBody](LoopbackConn& conn) {
            std::string strIn = conn.ReadHttpRequest();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The request is noted before the answer goes out, so once a lookup has its answer
                // the request is already in the list. The list keeps growing over all connections;
                // tests compare against an earlier size.
                m_requests.push_back(strIn);
            }
            // The silent server stays connected for up to 3000 ms, ten times the client's answer
            // wait, so the client gives up on the wait and not on a closed connection.
            if (strBody == "<silent>") {
                conn.WaitPeerClose(3000);
                return;
            }
            conn.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(strBody.size()) + "\r\n\r\n" +
                      strBody);
            conn.WaitPeerClose(3000);
        }));
    }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    // Declared last and so destroyed first: the script uses the mutex and the list above.
    std::unique_ptr<LoopbackServer> m_pServer;
};

// Way 0 asks the row of the first host, way 1 that of the second, and -1 asks both, going on to
// the second even when the first gave a port. A way without a row sends nothing and gives -1.
TEST_F(PortLookupTest, ThePortComesFromTheAnswerOfTheRowsOfTheWay) {
    Serve("{&quot;devSequence&quot;:&quot;SN1&quot;,&quot;port&quot;:37777,&quot;x&quot;:1}");
    struct Case {
        std::vector<std::string> hosts;  // selection file; every row is enabled
        int32_t iWay;
        int32_t iPort;
        size_t uAsked;
    } cases[] = {
        {{"127.0.0.1"}, 0, 37777, 1},
        {{"127.0.0.1"}, 1, -1, 0},
        {{"localhost"}, 1, 37777, 1},
        {{"localhost"}, 0, -1, 0},
        {{"127.0.0.1", "localhost"}, -1, 37777, 2},
        {{}, -1, -1, 0},
    };
    size_t uBefore = 0;
    for (const Case& c : cases) {
        std::unique_ptr<FarvoyServer> client = Client(Settings(m_pServer->Port()), c.hosts);
        for (const std::string& h : c.hosts) client->EnableServer(h);
        EXPECT_EQ(c.iPort, client->GetP2PPort("SN1", "unused", c.iWay, false)) << "way " << c.iWay;
        // The number of requests is checked as well as the port, because a -1 alone would not show
        // that a row of the wrong way had been contacted.
        EXPECT_EQ(uBefore + c.uAsked, Requests().size()) << "way " << c.iWay;
        uBefore = Requests().size();
    }
    std::string strBody;
    ASSERT_TRUE(FarvoyServer::BuildSoapBody("getDeviceByDevSequence", {{"devSequence", "SN1"}},
                                            P2PSettings().strRegistryNamespace, strBody));
    // The first request belongs to the first case, which is why its Host is 127.0.0.1.
    const std::string strRequest = Requests()[0];
    EXPECT_EQ(0u, strRequest.find("POST /webservice/GetDeviceInterface?wsdl HTTP/1.1\r\n"));
    size_t uType = strRequest.find("Content-Type: text/xml; charset=UTF-8\r\n");
    size_t uHost = strRequest.find("Host: 127.0.0.1\r\n");
    size_t uLength = strRequest.find("Content-Length: " + std::to_string(strBody.size()) + "\r\n");
    // One check covers all three headers: find gives npos, the largest value, for a missing text,
    // so with uLength found the two comparisons below fail if either of the others is absent.
    ASSERT_NE(std::string::npos, uLength);
    EXPECT_LT(uType, uHost);
    EXPECT_LT(uHost, uLength);
    EXPECT_EQ(strBody, strRequest.substr(strRequest.size() - strBody.size()));
}

TEST_F(PortLookupTest, AnswersWithoutThePortAndSilentOrMissingServersGiveMinusOne) {
    p2ptest::LogCapture log;
    // The port is there, but between plain quotes; the answers that succeed write them as &quot;.
    Serve("{\"port\":37777}");
    std::unique_ptr<FarvoyServer> client = Client(Settings(m_pServer->Port()));
    EXPECT_EQ(-1, client->GetP2PPort("SN1", "", 0, false));
    EXPECT_EQ(1, log.Count("Temp Pos is NULL", 6));

    Serve("<silent>");
    client = Client(Settings(m_pServer->Port()));
    EXPECT_EQ(-1, client->GetP2PPort("SN1", "", 0, false)) << "no answer within the wait";
    EXPECT_EQ(1,
              log.Count("Import DDNS Device from WEB Service ,return 1 : got msg, 0 : timeout, < 0 : error, "
                        "nError ===== 0"));

    // Both rows share the dead port. The missing log line for "localhost" shows that the lookup
    // ended at the first row and did not merely fail twice.
    client = Client(Settings(LoopbackServer::UnusedPort()), {"127.0.0.1", "localhost"});
    client->EnableServer("localhost");
    EXPECT_EQ(-1, client->GetP2PPort("SN1", "", -1, false)) << "a row that cannot be reached ends the lookup";
    EXPECT_EQ(0, log.Count("FarvoyServer::GetP2PPort:szDomain:[localhost]")) << "later rows are not asked";
}

// A registry that answers badly, on both roads (the device list over the raw socket, the port lookup over
// HTTP): every case fails cleanly and soon, never counting as an answer, never growing without bound.
TEST_F(RegistryTest, BadAnswersFailCleanlyOnBothRoads) {
    const std::string strListBody = DeviceListBody(0, kTwo);
    const std::string strPortBody = "{&quot;devSequence&quot;:&quot;SN1&quot;,&quot;port&quot;:37777}";
    const std::string strHead = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n";
    struct Case {
        const char* pszName;
        // The answer for a body that would otherwise be accepted; empty: the script streams instead.
        std::function<std::string(const std::string&)> fnAnswer;
        bool bEndless;      // after the answer, keep sending filler until the client closes
        bool bCloseMidway;  // send half the answer, then close
        bool bSucceeds;     // a sound answer that must still be taken
    };
    const std::string strFiller(64 * 1024, 'x');
    const std::vector<Case> cases = {
        {"huge Content-Length",
         [&](const std::string&) { return strHead + "Content-Length: 1048576000\r\n\r\n"; }, true, false,
         false},
        {"endless chunked body",
         [&](const std::string&) { return strHead + "Transfer-Encoding: chunked\r\n\r\n"; }, true, false,
         false},
        {"status 500 with a body",
         [&](const std::string& b) {
             // The body is one that would be accepted under status 200, so the status alone must
             // lead to the failure.
             return "HTTP/1.1 500 Internal Server Error\r\nContent-Length: " + std::to_string(b.size()) +
                    "\r\n\r\n" + b;
         },
         false, false, false},
        {"two different Content-Lengths",
         [&](const std::string& b) {
             // Ten spaces follow the body, so enough bytes arrive for either length. The client
             // cannot fail by waiting for more; it has to refuse the contradiction itself.
             return strHead + "Content-Length: " + std::to_string(b.size()) +
                    "\r\nContent-Length: " + std::to_string(b.size() + 10) + "\r\n\r\n" + b +
                    std::string(10, ' ');
         },
         false, false, false},
        {"chunk size overflow",
         [&](const std::string&) {
             // Twenty hex digits make 80 bits, more than a 64-bit size can hold. A value that
             // wrapped round could pass for a real chunk size.
             return strHead + "Transfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\nabc\r\n0\r\n\r\n";
         },
         false, false, false},
        {"reset mid-answer", [&](const std::string& b) { return p2ptest::PlainHttp(b); }, false, true, false},
        {"one-byte chunks of a 1 MB answer",
         [&](const std::string& b) {
             // The body is padded with spaces to 1000000 bytes, and each byte travels as "1\r\n",
             // the byte and "\r\n": six bytes on the wire, about 6 MB in all. Decoding again from
             // the start at every read would not keep within the five seconds below.
             return p2ptest::ChunkedHttp(b + std::string(1000000 - b.size(), ' '), 1);
         },
         false, false, true},
    };
    for (const Case& c : cases) {
        for (bool bList : {true, false}) {
            SCOPED_TRACE(std::string(c.pszName) + (bList ? ", device list" : ", port lookup"));
            std::atomic<size_t> uSent{0};
            const std::string strAnswer = c.fnAnswer(bList ? strListBody : strPortBody);
            LoopbackServer server([&](LoopbackConn& conn) {
                conn.ReadHttpRequest();
                if (c.bCloseMidway) {
                    conn.Send(strAnswer.substr(0, strAnswer.size() / 2));
                    conn.SleepMs(50);
                    conn.Close();
                    return;
                }
                // Small pieces, as a slow network delivers them: each must be read on, not from the start.
                if (!conn.SendPieces(strAnswer, 4096, 0)) return;
                uSent += strAnswer.size();
                if (c.bEndless) {
                    // Filler that continues the answer as it began: whole chunks, or plain bytes.
                    const bool bChunked = strAnswer.find("chunked") != std::string::npos;
                    // The size line is hexadecimal: 10000 is 65536, the length of strFiller. The
                    // two must change together.
                    const std::string strChunk = bChunked ? "10000\r\n" + strFiller + "\r\n" : strFiller;
                    while (uSent < (64u << 20) && conn.Send(strChunk)) uSent += strChunk.size();
                }
                conn.HoldUntilStop();
            });
            P2PSettings s = Settings(server.Port());
            // Both waits are set to 10 s, twice the limit checked below, so a client that merely
            // sat out its time-out would not pass.
            s.iRegistryAnswerWaitMs = 10000;
            s.iDeviceListTimeoutMs = 10000;
            Outcomes outcomes;
            std::unique_ptr<FarvoyServer> client = Client(s);
            client->SetDeviceListCallback(&Outcomes::Callback, &outcomes);
            const auto start = std::chrono::steady_clock::now();
            if (bList) {
                ASSERT_EQ(0, client->QueryDeviceList("a@b", "pw"));
                ASSERT_TRUE(outcomes.WaitFor(1, 8000));
                EXPECT_EQ(std::vector<bool>{c.bSucceeds}, outcomes.All());
                EXPECT_EQ(c.bSucceeds ? 2u : 0u, List(*client).size());
            } else {
                EXPECT_EQ(c.bSucceeds ? 37777 : -1, client->GetP2PPort("SN1", "", -1, false));
            }
            const auto elapsed = std::chrono::steady_clock::now() - start;
            EXPECT_LT(elapsed, std::chrono::seconds(5)) << "failed at once, not after a time-out";
            // The client stopped reading a stream it could not take, long before the filler ran out.
            EXPECT_LT(uSent.load(), 32u << 20);
            // The client goes first, which closes its connection and frees a script still sending;
            // then the server is stopped, before the locals its script refers to are destroyed.
            client.reset();
            server.Stop();
        }
    }
}

}  // namespace
