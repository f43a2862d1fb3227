// The registry socket's answer handling on its own: HTTP framing (Content-Length, chunked, incomplete,
// not framed) and the SOAP device list (entries, error codes, missing elements).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TCPSocket.h"
#include "P2PTestSupport.h"

namespace {

using KelvoLogic::P2PDeviceEntry;
using KelvoLogic::TCPSocket;
using p2ptest::DeviceListBody;
using p2ptest::RegistryDevice;

// The second device has an empty port and an ampersand in its password, so the list tests also
// cover a missing port element and escaped text.
const std::vector<RegistryDevice> kTwo = {{"SN-A", "37777", "admin", "pw-a", "Gate"},
                                          {"SN-B", "", "user", "pw&b", "Hall"}};

// TakeAnswer returns 1 when it has cut a whole answer from the front of the buffer, 0 when more
// bytes are needed, and -1 when the bytes cannot be framed.
TEST(TCPSocketTest, AnswersAreTakenOnlyWhenTheirWholeBodyIsIn) {
    // The body holds line breaks around "12", which looks like a chunk size line, so a reader that
    // searches for breaks instead of counting bytes would stop too early.
    const std::string strBody = "<soap:Envelope>body\r\n12\r\nmore</soap:Envelope>";
    const std::string strPlain = p2ptest::PlainHttp(strBody);
    // Chunked data ends in "0\r\n\r\n": dropping the last 5 characters removes the whole zero
    // chunk, dropping 2 removes only the closing line break.
    const std::string strChunked = p2ptest::ChunkedHttp(strBody, 7);
    struct Case {
        const char* pszName;
        std::string strBuffer;
        int iResult;
        // Compared only for result 1. The "=" in the other rows marks a buffer expected to stay as
        // it was.
        std::string strRest;  // what stays in the buffer
    } cases[] = {
        {"plain, whole", strPlain, 1, ""},
        {"plain, header only", strPlain.substr(0, strPlain.find("\r\n\r\n") + 4), 0, "="},
        {"plain, body cut", strPlain.substr(0, strPlain.size() - 1), 0, "="},
        {"plain, then the next answer's start", strPlain + "HTTP/1.1 2", 1, "HTTP/1.1 2"},
        {"chunked, whole", strChunked, 1, ""},
        {"chunked, zero chunk missing", strChunked.substr(0, strChunked.size() - 5), 0, "="},
        {"chunked, final line break missing", strChunked.substr(0, strChunked.size() - 2), 0, "="},
        {"chunked with extension and trailer",
         "HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\n\r\n5;x=1\r\n<soap\r\n0\r\nX-T: 1\r\n\r\n", 1, ""},
        {"status line only", "HTTP/1.1 200 OK\r\n", 0, "="},
        {"no length, not chunked", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nabc", -1, "="},
        {"not HTTP", "<soap:Envelope/>\r\n\r\n", -1, "="},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n", -1,
         "="},
        {"chunk without its line break", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcd\r\n",
         -1, "="},
        {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: 12x\r\n\r\n", -1, "="},
    };
    for (const Case& c : cases) {
        // TakeAnswer changes the buffer it is given, so each row works on a copy and keeps its
        // input for the comparison below.
        std::string strBuffer = c.strBuffer, strOut;
        EXPECT_EQ(c.iResult, TCPSocket::TakeAnswer(strBuffer, strOut)) << c.pszName;
        if (c.iResult == 1) {
            EXPECT_EQ(c.strRest, strBuffer) << c.pszName;
            // The row with the chunk extension carries its own body, the 5 bytes "<soap", and is
            // recognised by its "5;x=1" text. The other complete rows carry strBody.
            EXPECT_EQ(c.strRest.empty() && c.strBuffer.find("5;x=1") != std::string::npos ? "<soap" : strBody,
                      strOut)
                << c.pszName;
        } else if (c.iResult == 0) {
            // An incomplete answer has to stay byte for byte, because the bytes that arrive next
            // are appended to it before the next try.
            EXPECT_EQ(c.strBuffer, strBuffer) << c.pszName << ": nothing taken";
        }
    }
}

TEST(TCPSocketTest, TheDeviceListIsReadFromTheSoapAnswer) {
    std::vector<P2PDeviceEntry> out;
    ASSERT_TRUE(TCPSocket::ParseDeviceList(DeviceListBody(0, kTwo), out));
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ("SN-A", out[0].uuid);
    EXPECT_EQ(37777, out[0].port);
    EXPECT_EQ("admin", out[0].userName);
    EXPECT_EQ("pw-a", out[0].password);
    EXPECT_EQ("Gate", out[0].name);
    // The fixture gives no value for localPort or iP2pWay, and both read 0 after parsing.
    EXPECT_EQ(0, out[0].localPort);
    EXPECT_EQ(0, out[0].iP2pWay);
    EXPECT_EQ("SN-B", out[1].uuid);
    EXPECT_EQ(0, out[1].port) << "no port element";
    EXPECT_EQ("pw&b", out[1].password) << "escaped text is read back";
}

TEST(TCPSocketTest, FailedAnswersLeaveAnEmptyList) {
    // Left open on purpose: the rows add the closing tags, so "no error code" and "no return"
    // differ only in the empty return element.
    const std::string strEnvelope =
        "<soap:Envelope xmlns:soap='s'><soap:Body><ns2:getDeviceListResponse xmlns:ns2='n'>";
    struct Case {
        const char* pszName;
        std::string strBody;
        bool bOk;
        size_t uCount;
    } cases[] = {
        {"error code 0", DeviceListBody(0, kTwo), true, 2},
        {"no error code", strEnvelope + "<return/></ns2:getDeviceListResponse></soap:Body></soap:Envelope>",
         true, 0},
        {"junk before the envelope", "garbage" + DeviceListBody(0, kTwo), true, 2},
        {"non-zero error code", DeviceListBody(3, kTwo), false, 0},
        {"entries before a non-zero error code", DeviceListBody(7, kTwo, false), false, 0},
        {"not XML", "<soap:Envelope><soap:Body>", false, 0},
        {"no envelope", "<Envelope><Body/></Envelope>", false, 0},
        {"no return", strEnvelope + "</ns2:getDeviceListResponse></soap:Body></soap:Envelope>", false, 0},
    };
    for (const Case& c : cases) {
        // Starting with three entries shows that a failure clears the list and a success replaces
        // it: two parsed devices must give 2, not 5.
        std::vector<P2PDeviceEntry> out(3);
        EXPECT_EQ(c.bOk, TCPSocket::ParseDeviceList(c.strBody, out)) << c.pszName;
        EXPECT_EQ(c.uCount, out.size()) << c.pszName;
    }
}

}  // namespace
