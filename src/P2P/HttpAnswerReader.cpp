/*
 * Reads an HTTP answer piece by piece from bytes fed in as they arrive, wherever the pieces are
 * cut. Feed runs a state machine from the head to a body of known length, or through chunks and a
 * trailer, and returns 1 when the answer is complete, 0 when it needs more and -1 on failure,
 * which lasts until Reset. After a 1 the caller takes the body with TakeBody before feeding again,
 * because in the Done state Feed does not take in new bytes. Bytes of a following answer stay in
 * the buffer, and m_uPos marks where the unread part starts.
 */
#include "HttpAnswerReader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace KelvoLogic {

namespace {

bool EqualsNoCase(const std::string& a, const char* b) {
    size_t uLen = std::strlen(b);
    if (a.size() != uLen) return false;
    for (size_t i = 0; i < uLen; ++i) {
        // The casts are needed because tolower is undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Finds the word anywhere in the value and in either case, so a list such as "gzip, Chunked"
// matches.
bool ContainsChunked(std::string strValue) {
    for (char& c : strValue) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return strValue.find("chunked") != std::string::npos;
}

}  // namespace

void HttpAnswerReader::Reset() {
    m_strRaw.clear();
    m_uPos = 0;
    m_uScan = 0;
    m_eState = State::Head;
    m_iStatus = 0;
    m_uRemaining = 0;
    m_strBody.clear();
}

// Returns -1 so that a reader can set the state and leave in one statement.
int HttpAnswerReader::Fail() {
    m_eState = State::Failed;
    return -1;
}

std::string HttpAnswerReader::TakeBody() {
    std::string strBody;
    strBody.swap(m_strBody);
    // Only a finished answer moves the reader on to the next head; taken earlier, the part read so
    // far is returned and reading continues. The status is cleared too, so it has to be read
    // before this call.
    if (m_eState == State::Done) {
        m_eState = State::Head;
        m_iStatus = 0;
        m_uScan = m_uPos;
    }
    return strBody;
}

size_t HttpAnswerReader::LineEnd() const { return m_strRaw.find("\r\n", m_uPos); }

int HttpAnswerReader::Feed(const char* pData, size_t uLen) {
    if (m_eState == State::Failed) return -1;
    if (m_eState == State::Done) return 1;
    // Consumed bytes are dropped once they are the larger part, so the copying stays linear overall.
    if (m_uPos > 0 && m_uPos * 2 >= m_strRaw.size()) {
        m_strRaw.erase(0, m_uPos);
        m_uScan -= std::min(m_uScan, m_uPos);
        m_uPos = 0;
    }
    // Null or no data is allowed and parses what is already held, such as an answer that came
    // along with the one before.
    if (pData != nullptr && uLen > 0) m_strRaw.append(pData, uLen);
    for (;;) {
        int iRet = 0;
        switch (m_eState) {
            case State::Head:
                iRet = ReadHead();
                break;
            case State::Body:
            case State::ChunkData: {
                // With 10 bytes due and 4 here, 4 are copied, 6 stay due and the state is kept for
                // the next call.
                size_t uTake = std::min(m_uRemaining, m_strRaw.size() - m_uPos);
                m_strBody.append(m_strRaw, m_uPos, uTake);
                m_uPos += uTake;
                m_uRemaining -= uTake;
                if (m_uRemaining != 0) return 0;
                m_eState = m_eState == State::Body ? State::Done : State::ChunkEnd;
                iRet = 1;
                break;
            }
            case State::ChunkSize:
                iRet = ReadChunkSize();
                break;
            case State::ChunkEnd:
                // The line end after a chunk may itself be split between two pieces.
                if (m_strRaw.size() - m_uPos < 2) return 0;
                if (m_strRaw.compare(m_uPos, 2, "\r\n") != 0) return Fail();
                m_uPos += 2;
                m_eState = State::ChunkSize;
                iRet = 1;
                break;
            case State::Trailer:
                iRet = ReadTrailer();
                break;
            case State::Done:
                return 1;
            case State::Failed:
                return -1;
        }
        if (iRet <= 0) return iRet;  // 0: more is needed; -1: failed
    }
}

// The status line and the headers; 1 when the head is read (the state then says what follows).
int HttpAnswerReader::ReadHead() {
    size_t uHeadEnd = m_strRaw.find("\r\n\r\n", m_uScan);
    if (uHeadEnd == std::string::npos) {
        size_t uHave = m_strRaw.size() - m_uPos;
        if (uHave >= 5 && m_strRaw.compare(m_uPos, 5, "HTTP/") != 0) return Fail();
        // Bounds what is buffered when the end of the head never comes.
        if (uHave > MAX_HEAD_BYTES) return Fail();
        // Resume the search where a "\r\n\r\n" could still begin.
        m_uScan = m_strRaw.size() >= 3 ? std::max(m_uPos, m_strRaw.size() - 3) : m_uPos;
        return 0;
    }
    if (uHeadEnd + 4 - m_uPos > MAX_HEAD_BYTES) return Fail();
    if (m_strRaw.compare(m_uPos, 5, "HTTP/") != 0) return Fail();
    size_t uLineEnd = m_strRaw.find("\r\n", m_uPos);
    std::string strStatusLine = m_strRaw.substr(m_uPos, uLineEnd - m_uPos);
    size_t uSpace = strStatusLine.find(' ');
    // In "HTTP/1.1 200 OK" the space is at 8, so the line needs at least 12 characters, the code
    // is at 9 to 11, and a character at 12 must be a space. A missing reason text is accepted, a
    // four-digit code is not.
    if (uSpace == std::string::npos || strStatusLine.size() < uSpace + 4) return Fail();
    std::string strCode = strStatusLine.substr(uSpace + 1, 3);
    if (strCode.find_first_not_of("0123456789") != std::string::npos) return Fail();
    if (strStatusLine.size() > uSpace + 4 && strStatusLine[uSpace + 4] != ' ') return Fail();
    m_iStatus = std::atoi(strCode.c_str());
    bool bChunked = false, bLength = false;
    size_t uLength = 0;
    size_t uLineStart = uLineEnd + 2;
    // The last header's line end is the first half of the blank-line mark at uHeadEnd, hence the +
    // 2. With no headers at all the loop does not run.
    while (uLineStart < uHeadEnd + 2) {
        size_t uEnd = m_strRaw.find("\r\n", uLineStart);
        std::string strLine = m_strRaw.substr(uLineStart, uEnd - uLineStart);
        uLineStart = uEnd + 2;
        size_t uColon = strLine.find(':');
        if (uColon == std::string::npos) continue;
        std::string strName = Trim(strLine.substr(0, uColon));
        std::string strValue = Trim(strLine.substr(uColon + 1));
        if (EqualsNoCase(strName, "Transfer-Encoding")) {
            if (ContainsChunked(strValue)) bChunked = true;
        } else if (EqualsNoCase(strName, "Content-Length")) {
            // Nine digits fit even a 32-bit unsigned long, so strtoul cannot overflow.
            if (strValue.empty() || strValue.size() > 9 ||
                strValue.find_first_not_of("0123456789") != std::string::npos)
                return Fail();
            size_t uValue = std::strtoul(strValue.c_str(), nullptr, 10);
            // Two lengths that differ leave the answer's end unknown: refused, not the last one taken.
            if (bLength && uValue != uLength) return Fail();
            uLength = uValue;
            bLength = true;
        }
    }
    m_uPos = uHeadEnd + 4;
    m_uScan = m_uPos;
    m_strBody.clear();
    // The state stays Head and m_uPos is past this head, so Feed's loop goes straight on to the
    // next one.
    if (m_iStatus >= 100 && m_iStatus < 200) {
        // An interim answer (100 Continue) has no body; the real one follows.
        return 1;
    }
    // Chunked coding takes precedence over a length that was also given.
    if (bChunked) {
        m_eState = State::ChunkSize;
        return 1;
    }
    // With neither chunks nor a length the end could not be told, so the answer is refused.
    if (!bLength || uLength > MAX_BODY_BYTES) return Fail();
    m_uRemaining = uLength;
    m_eState = uLength == 0 ? State::Done : State::Body;
    return 1;
}

int HttpAnswerReader::ReadChunkSize() {
    size_t uLineEnd = LineEnd();
    // Without its line end yet, the line may still be that long plus its CR.
    if (uLineEnd == std::string::npos) return m_strRaw.size() - m_uPos > MAX_LINE_BYTES + 1 ? Fail() : 0;
    if (uLineEnd - m_uPos > MAX_LINE_BYTES) return Fail();
    std::string strSize = m_strRaw.substr(m_uPos, uLineEnd - m_uPos);
    size_t uSemi = strSize.find(';');
    // An extension after the semicolon is dropped: "1A;x=1" leaves "1A", which is 26 bytes.
    if (uSemi != std::string::npos) strSize.resize(uSemi);
    strSize = Trim(strSize);
    // At most eight hex digits: a size that would overflow is refused before it is read.
    if (strSize.empty() || strSize.size() > 8 ||
        strSize.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return Fail();
    size_t uSize = std::strtoul(strSize.c_str(), nullptr, 16);
    m_uPos = uLineEnd + 2;
    if (uSize == 0) {
        m_eState = State::Trailer;
        return 1;
    }
    // Limits all chunks together. Subtracting what is already held, instead of adding the new
    // size, cannot wrap around.
    if (uSize > MAX_BODY_BYTES - m_strBody.size()) return Fail();
    m_uRemaining = uSize;
    m_eState = State::ChunkData;
    return 1;
}

int HttpAnswerReader::ReadTrailer() {
    // Trailer lines up to an empty line; together bounded like a head.
    for (;;) {
        size_t uLineEnd = LineEnd();
        if (uLineEnd == std::string::npos) return m_strRaw.size() - m_uPos > MAX_HEAD_BYTES + 1 ? Fail() : 0;
        if (uLineEnd - m_uPos > MAX_HEAD_BYTES) return Fail();
        bool bEmpty = uLineEnd == m_uPos;
        // Trailer lines are skipped, not kept. Moving past each one lets a trailer that comes in
        // pieces resume at its first unread line.
        m_uPos = uLineEnd + 2;
        if (bEmpty) {
            m_eState = State::Done;
            return 1;
        }
    }
}

}  // namespace KelvoLogic
