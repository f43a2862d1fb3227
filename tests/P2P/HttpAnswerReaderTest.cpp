// The registry socket's answer reader: framing fed whole or in pieces, statuses, lengths that agree or
// conflict, chunk sizes that overflow, bodies over the bound, and one-byte chunks read in linear time.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "HttpAnswerReader.h"
#include "P2PTestSupport.h"

namespace {

using KelvoLogic::HttpAnswerReader;

// What Read gathers: iEnd is the last result of Feed, negative once the input is refused and 0
// while the reader waits for more. The two vectors run in step, one entry for each whole answer.
struct Seen {
    int iEnd = 0;
    std::vector<int> vecStatus;
    std::vector<std::string> vecBody;
};

// Feeds the input in steps of uPiece bytes, which must be above 0 or the position would never
// move. It stops at the first negative result, so nothing is fed to a reader that has refused its
// input.
Seen Read(const std::string& strIn, size_t uPiece) {
    HttpAnswerReader reader;
    Seen seen;
    for (size_t uPos = 0; uPos < strIn.size() && seen.iEnd >= 0; uPos += uPiece) {
        // The last piece may be shorter than uPiece, hence the smaller of the two sizes.
        int iRet = reader.Feed(strIn.data() + uPos, std::min(uPiece, strIn.size() - uPos));
        while (iRet == 1) {
            seen.vecStatus.push_back(reader.Status());
            seen.vecBody.push_back(reader.TakeBody());
            // One piece can hold several answers. Feeding nothing makes the reader go on with the
            // bytes it already has; without this, two answers fed as one piece would give only the
            // first.
            iRet = reader.Feed(nullptr, 0);
        }
        seen.iEnd = iRet;
    }
    return seen;
}

TEST(HttpAnswerReaderTest, AnswersAreFramedAlikeWholeOrInPieces) {
    // The body holds a line "12" between CRLFs that looks like a chunk size, so a reader that
    // searched for line ends instead of counting bytes would cut it wrongly.
    const std::string strBody = "<soap:Envelope>x\r\n12\r\ny</soap:Envelope>";
    const std::string strLen = std::to_string(strBody.size());
    struct Case {
        const char* pszName;
        std::string strIn;
        int iEnd;                    // after the last byte
        std::vector<int> vecStatus;  // of the whole answers, in order
    };
    // The overflow case uses the hexadecimal size 100000000, which is 4294967296: cut to 32 bits
    // it would be 0 and pass for the last chunk. The repeated length is accepted because both
    // values agree.
    const std::vector<Case> cases = {
        {"plain", p2ptest::PlainHttp(strBody), 0, {200}},
        {"chunked", p2ptest::ChunkedHttp(strBody, 5), 0, {200}},
        {"two answers back to back",
         p2ptest::PlainHttp(strBody) + p2ptest::ChunkedHttp(strBody, 3),
         0,
         {200, 200}},
        {"an error page is framed with its status",
         "HTTP/1.1 500 Oops\r\nContent-Length: " + strLen + "\r\n\r\n" + strBody,
         0,
         {500}},
        {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\n" + p2ptest::PlainHttp(strBody), 0, {200}},
        {"the same length twice",
         "HTTP/1.1 200 OK\r\nContent-Length: " + strLen + "\r\nContent-Length: " + strLen + "\r\n\r\n" +
             strBody,
         0,
         {200}},
        {"two different lengths",
         "HTTP/1.1 200 OK\r\nContent-Length: " + strLen + "\r\nContent-Length: 3\r\n\r\n" + strBody,
         -1,
         {}},
        {"chunk size overflow",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100000000\r\nab\r\n",
         -1,
         {}},
        {"chunks beyond the bound",
         p2ptest::ChunkedHttp(std::string(HttpAnswerReader::MAX_BODY_BYTES + 1, 'x'), 65536),
         -1,
         {}},
        {"length beyond the bound", "HTTP/1.1 200 OK\r\nContent-Length: 1048576000\r\n\r\nabc", -1, {}},
        {"no status code", "HTTP/1.1 OK\r\nContent-Length: 0\r\n\r\n", -1, {}},
        {"incomplete", p2ptest::PlainHttp(strBody).substr(0, 40), 0, {}},
    };
    for (const Case& c : cases) {
        // Single bytes and pieces of seven put the cuts inside status lines, header names, CRLF
        // pairs and chunk sizes, and the outcome must be the same as for the whole input.
        for (size_t uPiece : {c.strIn.size(), size_t{1}, size_t{7}}) {
            SCOPED_TRACE(std::string(c.pszName) + ", pieces of " + std::to_string(uPiece));
            const Seen seen = Read(c.strIn, uPiece);
            EXPECT_EQ(seen.iEnd, c.iEnd);
            EXPECT_EQ(seen.vecStatus, c.vecStatus);
            for (const std::string& strGot : seen.vecBody) EXPECT_EQ(strGot, strBody);
        }
    }
}

// A million one-byte chunks take at least six bytes each, so about 6 MB arrive in pieces of 1024.
// A reader that moved or searched all its buffered data again for each chunk would overrun the two
// seconds. The body must also stay within MAX_BODY_BYTES, or it would be refused.
TEST(HttpAnswerReaderTest, OneByteChunksAreReadInLinearTime) {
    const std::string strBody(1000000, 'b');
    const std::string strIn = p2ptest::ChunkedHttp(strBody, 1);
    const auto start = std::chrono::steady_clock::now();
    const Seen seen = Read(strIn, 1024);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(seen.vecBody.size(), 1u);
    EXPECT_EQ(seen.vecBody[0], strBody);
    EXPECT_LT(elapsed, std::chrono::seconds(2));
}

}  // namespace
