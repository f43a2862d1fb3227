// The byte layouts the intercom stacks exchange with their callers: little-endian integers, texts
// NUL-terminated in fixed fields (a field read from the network may lack the NUL: read it bounded).
// Plain packed values; the two fields that hold pointers take 8 bytes here (64-bit processes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace VTStack {

#pragma pack(push, 1)

// One party of a call or registration.
struct VTPartyDesc {
    uint8_t uType;          // 51 room terminal, 52 door station, 53 server, 54 management client
    uint8_t aReserved[48];  // zero when the program writes one
    char szNumber[20];
};

struct VTLocalInfo {
    int32_t iType;
    uint8_t aReserved[32];
    char szNumber[20];
};

struct VTKeepAliveInfo {
    int32_t iInterval;
    int32_t iCount;
    int32_t iTimeout;
};

struct VTRegisterBlock {
    int32_t iType;
    uint8_t aReserved1[32];
    char szNumber[20];
    char szAddress[32];
    uint8_t aReserved2[180];
    int32_t iServerType;
    char szServerAddress[32];
    char szServerNumber[32];
    uint16_t uServerPort;
    uint8_t aReserved3[2];
};

struct VTVideoDesc {
    int32_t iPayloadType;
    int32_t aValues[4];
    char szAddress[32];
    uint16_t uPort;
    uint8_t aPadding[2];
};

struct VTAudioDesc {
    int32_t iPayloadType;
    int32_t iValue1;
    int32_t iValue2;
    char szAddress[32];
    uint16_t uPort;
    uint8_t aPadding[2];
};

struct VTCallMedia {
    VTVideoDesc stCallingVideo;
    VTVideoDesc stCalledVideo;
    VTAudioDesc stCallingAudio;
    VTAudioDesc stCalledAudio;
};

struct VTCallbackMsg;
// Both stacks' call-back: (a, id, b, message, context). The client stack passes its call or monitor id
// third; the server stack passes the terminal's connection id second.
using VTStackCallback = int32_t (*)(int32_t, uint32_t, int32_t, VTCallbackMsg*, void*);

// The server stack's creation parameters, passed by value.
struct VTSCreateParam {
    VTStackCallback pfnCallback;
    void* pContext;
    char szAddress[32];
    uint16_t uPort;
    uint16_t uSecondPort;
    uint8_t aPadding[4];
};

// Payloads of the call-back message (they start at offset 4 of the message).
struct VTPayloadValue {  // kind 3: registration result (server) or a value (client)
    int32_t iValue;
};

struct VTPayloadRegister {  // kind 2: registration request
    uint8_t aReserved[8];
    char szNumber[20];  // the last two of its 18 digits, at payload offset 24, are the type code
    char szAddress[32];
};

struct VTPayloadUnRegister {  // kind 24
    int32_t iReserved;
    int32_t iValue;
};

struct VTPayloadRoute {  // kind 21: routing query
    int32_t iQuery;      // 1 for a query
    uint8_t uCalledType;
    char szCalledDigits[71];
    int32_t iFlag;  // in and out
    VTPartyDesc* pTarget;
};

struct VTPayloadMonitor {  // kind 5
    int32_t iEvent;
    int32_t iReserved;
    VTAudioDesc stPeerAudio;
};

struct VTPayloadCall {  // kind 6; iReason overlays the media block for events 4 and 11
    int32_t iEvent;
    int32_t iReserved;
    union {
        int32_t iReason;
        VTCallMedia stMedia;
    };
    int32_t iMaxRingTime;
    int32_t iZero1;
    int32_t iMaxTalkTime;
    int32_t iZero2;
};

constexpr size_t kPayloadSize = 3436;

struct VTCallbackMsg {
    int32_t iKind;
    uint8_t aPayload[kPayloadSize];
    VTPartyDesc stFirst;  // the calling party
    VTPartyDesc stSecond;
};

#pragma pack(pop)

static_assert(sizeof(VTPartyDesc) == 69 && offsetof(VTPartyDesc, szNumber) == 49, "party descriptor");
static_assert(sizeof(VTLocalInfo) == 56 && offsetof(VTLocalInfo, szNumber) == 36, "local information");
static_assert(sizeof(VTKeepAliveInfo) == 12, "keep-alive information");
static_assert(sizeof(VTRegisterBlock) == 340 && offsetof(VTRegisterBlock, szAddress) == 56 &&
                  offsetof(VTRegisterBlock, iServerType) == 268 &&
                  offsetof(VTRegisterBlock, szServerAddress) == 272 &&
                  offsetof(VTRegisterBlock, szServerNumber) == 304 &&
                  offsetof(VTRegisterBlock, uServerPort) == 336,
              "registration block");
static_assert(sizeof(VTVideoDesc) == 56 && offsetof(VTVideoDesc, szAddress) == 20 &&
                  offsetof(VTVideoDesc, uPort) == 52,
              "video descriptor");
static_assert(sizeof(VTAudioDesc) == 48 && offsetof(VTAudioDesc, szAddress) == 12 &&
                  offsetof(VTAudioDesc, uPort) == 44,
              "audio descriptor");
static_assert(sizeof(VTCallMedia) == 208 && offsetof(VTCallMedia, stCallingAudio) == 112 &&
                  offsetof(VTCallMedia, stCalledAudio) == 160,
              "call media block");
static_assert(sizeof(void*) == 8, "the layouts below are those of a 64-bit process");
static_assert(sizeof(VTSCreateParam) == 56 && offsetof(VTSCreateParam, szAddress) == 16 &&
                  offsetof(VTSCreateParam, uPort) == 48 && offsetof(VTSCreateParam, uSecondPort) == 50,
              "server creation parameters");
static_assert(offsetof(VTPayloadRegister, szNumber) == 8 && offsetof(VTPayloadRegister, szAddress) == 28,
              "registration request");
static_assert(offsetof(VTPayloadRoute, uCalledType) == 4 && offsetof(VTPayloadRoute, szCalledDigits) == 5 &&
                  offsetof(VTPayloadRoute, iFlag) == 76 && offsetof(VTPayloadRoute, pTarget) == 80,
              "routing query");
static_assert(offsetof(VTPayloadMonitor, stPeerAudio) == 8, "monitoring payload");
static_assert(offsetof(VTPayloadCall, iReason) == 8 && offsetof(VTPayloadCall, iMaxRingTime) == 216 &&
                  offsetof(VTPayloadCall, iMaxTalkTime) == 224 && sizeof(VTPayloadCall) == 232,
              "call payload");
static_assert(sizeof(VTCallbackMsg) == 3578 && offsetof(VTCallbackMsg, stFirst) == 3440 &&
                  offsetof(VTCallbackMsg, stSecond) == 3509,
              "call-back message");

// The payload of a message as one of the structures above (all have alignment 1).
template <class T>
inline T* PayloadAs(VTCallbackMsg* pMsg) {
    static_assert(sizeof(T) <= kPayloadSize, "payload too large");
    return reinterpret_cast<T*>(pMsg->aPayload);
}

// A fixed field read bounded: the text up to its NUL or the field's end.
template <size_t N>
inline std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Copies a text into a fixed field only when it fits with its NUL; false (field untouched) otherwise.
template <size_t N>
inline bool SetFieldText(char (&field)[N], const std::string& strText) {
    if (strText.size() >= N || strText.find('\0') != std::string::npos) return false;
    memcpy(field, strText.c_str(), strText.size() + 1);
    return true;
}

}  // namespace VTStack
