// The registry requests as texts (exact SOAP bodies, XML escaping, texts too long for the service) and
// the port lookup's answer formats.
#include <gtest/gtest.h>

#include <string>

#include "FarvoyServer.h"
#include "P2PTestSupport.h"

namespace {

using KelvoLogic::FarvoyServer;

const std::string kNs = "http://webservice/";

// The payload goes in as given, so a caller must write it already escaped. The expected text
// therefore doesn't depend on the escaping that the tests check.
std::string Envelope(const std::string& strOp, const std::string& strPayload) {
    return "<soap:Envelope xmlns:soap='http://schemas.xmlsoap.org/soap/envelope/'><soap:Body><ns2:" + strOp +
           " xmlns:ns2='" + kNs + "'>" + strPayload + "</ns2:" + strOp + "></soap:Body></soap:Envelope>";
}

TEST(FarvoyServerTest, TheDeviceListRequestIsFramedAsTheServiceExpects) {
    std::string strRequest;
    ASSERT_TRUE(FarvoyServer::BuildDeviceListRequest("127.0.0.3", "me@example.org", "pw", kNs, strRequest));
    const std::string strBody =
        Envelope("getDeviceList", "<email>me@example.org</email><password>pw</password>");
    // The whole request is compared, so the order of the header fields, the CRLF line ends and the
    // empty line before the body all count. Content-Length is the size of the body alone, without
    // the header.
    EXPECT_EQ("POST /webservice/GetDeviceInterface?wsdl HTTP/1.1\r\nContent-Length: " +
                  std::to_string(strBody.size()) +
                  "\r\nContent-Type: text/xml; charset=UTF-8\r\nHost: 127.0.0.3\r\n\r\n" + strBody,
              strRequest);
}

// An empty value still gives its pair of tags, and a value that looks like a closing tag comes out
// as text, so it can't end its element early.
TEST(FarvoyServerTest, BodiesEscapeEveryValue) {
    struct Case {
        const char* pszOp;
        const char* pszField;
        std::string strValue;
        std::string strPayload;
    } cases[] = {
        {"getDeviceByDevSequence", "devSequence", "SN-1", "<devSequence>SN-1</devSequence>"},
        {"getDeviceByDevSequence", "devSequence", "", "<devSequence></devSequence>"},
        {"getDeviceByDomainName", "domainName", "a<b>&c", "<domainName>a&lt;b&gt;&amp;c</domainName>"},
        {"getDeviceByDevSequence", "devSequence", "</devSequence><x>",
         "<devSequence>&lt;/devSequence&gt;&lt;x&gt;</devSequence>"},
    };
    for (const Case& c : cases) {
        std::string strBody;
        ASSERT_TRUE(FarvoyServer::BuildSoapBody(c.pszOp, {{c.pszField, c.strValue}}, kNs, strBody))
            << c.strValue;
        EXPECT_EQ(Envelope(c.pszOp, c.strPayload), strBody);
    }
    std::string strBody;
    // The two kinds of place differ: a double quote stays as it is in element text, while an
    // apostrophe in the namespace becomes &apos; because the attribute is itself quoted with
    // apostrophes.
    ASSERT_TRUE(FarvoyServer::BuildSoapBody("getDeviceList", {{"email", "o'neil@x"}, {"password", "p\"w&<"}},
                                            "urn:a'b", strBody));
    EXPECT_NE(std::string::npos, strBody.find("<password>p\"w&amp;&lt;</password>"));
    EXPECT_NE(std::string::npos, strBody.find("xmlns:ns2='urn:a&apos;b'")) << strBody;
}

TEST(FarvoyServerTest, TextsTooLongForTheServiceAreRefusedNotCut) {
    // The payload takes 127 bytes: the tags of getDeviceList take 36 of them.
    struct Case {
        const char* pszName;
        std::string strEmail;
        std::string strPassword;
        bool bOk;
    } cases[] = {
        {"exactly full", std::string(89, 'a'), "pw", true},
        {"one over", std::string(90, 'a'), "pw", false},
        {"fits raw, not escaped", std::string(85, 'a') + "&", "pw", false},
        {"long password", "e", std::string(91, 'p'), false},
    };
    for (const Case& c : cases) {
        std::string strRequest;
        EXPECT_EQ(c.bOk, FarvoyServer::BuildDeviceListRequest("127.0.0.3", c.strEmail, c.strPassword, kNs,
                                                              strRequest))
            << c.pszName;
    }
    std::string strBody;
    // One devSequence element takes 27 bytes of tags, so 100 bytes of value reach 127 exactly and
    // 101 are refused.
    EXPECT_TRUE(FarvoyServer::BuildSoapBody("getDeviceByDevSequence",
                                            {{"devSequence", std::string(100, 's')}}, kNs, strBody));
    EXPECT_FALSE(FarvoyServer::BuildSoapBody("getDeviceByDevSequence",
                                             {{"devSequence", std::string(101, 's')}}, kNs, strBody));
    // The payload is only 28 bytes here, so the refusal comes from the second limit: 120 bytes of
    // envelope stand before the namespace, and with its 400 bytes the body is already past 511.
    EXPECT_FALSE(FarvoyServer::BuildSoapBody("getDeviceByDevSequence", {{"devSequence", "s"}},
                                             std::string(400, 'n'), strBody))
        << "the whole body takes 511 bytes";
}

// Two results must stay apart: -1 means that the marker was not found, 0 that it was found with no
// digit behind it. At most six digits are taken, so 1234567 gives 123456. The marker must lie
// wholly within the first 999 characters: after 990 spaces its 18 characters end at 1008. Text
// behind a NUL is not searched.
TEST(FarvoyServerTest, ThePortIsReadAfterTheEscapedPortMarker) {
    p2ptest::LogCapture log;
    struct Case {
        const char* pszName;
        std::string strBody;
        int32_t iPort;
    } cases[] = {
        {"port and comma", "{&quot;id&quot;:4,&quot;port&quot;:37777,&quot;x&quot;:1}", 37777},
        {"seven digits", ",&quot;port&quot;:1234567", 123456},
        {"no digit", "a,&quot;port&quot;:x", 0},
        {"marker at the end", ",&quot;port&quot;:", 0},
        {"no marker", "{\"port\":37777}", -1},
        {"marker past the first 999 characters", std::string(990, ' ') + ",&quot;port&quot;:80", -1},
        {"marker after a NUL", std::string("a\0b", 3) + ",&quot;port&quot;:80", -1},
    };
    for (const Case& c : cases) {
        ozl::DHttp response;
        // The size is passed along with the data so that the body with the NUL arrives whole; its
        // length of 3 is given in the table for the same reason.
        response.SetBody(c.strBody.data(), static_cast<int>(c.strBody.size()));
        EXPECT_EQ(c.iPort, FarvoyServer::ParserHttpBodyForDDNS(response)) << c.pszName;
    }
    // Just the three cases that give -1 log this line; a marker without digits does not.
    EXPECT_EQ(3, log.Count("Temp Pos is NULL", 6));
}

}  // namespace
