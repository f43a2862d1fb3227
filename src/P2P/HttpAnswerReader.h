// Frames HTTP answers from a byte stream as it arrives: the status, the headers and the body (plain with
// one Content-Length, or chunked), decoded incrementally so each byte is looked at once. Every part is
// bounded. Owned by TCPSocket, which calls it under its answer lock; not thread-safe on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace KelvoLogic {

class HttpAnswerReader {
public:
    static constexpr size_t MAX_HEAD_BYTES = 16 * 1024;
    static constexpr size_t MAX_BODY_BYTES = 1 << 20;
    static constexpr size_t MAX_LINE_BYTES = 1024;  // a chunk-size or trailer line

    // Appends the bytes (none: goes on with what is kept) and reads on: 1 an answer is whole (Status and
    // TakeBody give it; bytes after it stay for the next call), 0 more is needed, -1 the stream is not a
    // well-framed answer within the bounds (the reader must be Reset before further use).
    int Feed(const char* pData, size_t uLen);
    int Status() const { return m_iStatus; }
    // The whole answer's body; the reader then starts on the next answer.
    std::string TakeBody();
    // Forgets everything, kept bytes included.
    void Reset();
    // Bytes received and not yet part of a finished answer.
    size_t Pending() const { return m_strRaw.size() - m_uPos; }

private:
    enum class State { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Done, Failed };

    int ReadHead();
    int ReadChunkSize();
    int ReadTrailer();
    // Finds the next CRLF from the read position; npos when absent.
    size_t LineEnd() const;
    int Fail();

    std::string m_strRaw;  // received bytes; those before m_uPos are consumed
    size_t m_uPos = 0;
    size_t m_uScan = 0;  // where the search for the head's end resumes
    State m_eState = State::Head;
    int m_iStatus = 0;
    size_t m_uRemaining = 0;  // of the plain body or of the current chunk
    std::string m_strBody;
};

}  // namespace KelvoLogic
