// The conversions between the video wall's records and their mirrors of the TV-wall sub-interface, field
// by field in the same order (passwords included: they travel to the decoder as the host gave them).
// Plain functions on values; any thread.
#pragma once

#include "VideoWallRecords.h"
#include "tarsdk/SdkRecords.h"

namespace KelvoLogic {
namespace VideoWallSdk {

inline Tarsdk::SdkSource ToSdk(const WindowSource& source) {
    Tarsdk::SdkSource stSdk;
    stSdk.enable = source.enable;
    stSdk.address.domain = source.address.domain;
    stSdk.address.port = source.address.port;
    stSdk.address.username = source.address.username;
    stSdk.address.password = source.address.password;
    stSdk.iExtra1 = source.iExtra1;
    stSdk.no = source.no;
    stSdk.stream = source.stream;
    stSdk.iExtra2 = source.iExtra2;
    return stSdk;
}

inline WindowSource FromSdk(const Tarsdk::SdkSource& stSdk) {
    WindowSource source;
    source.enable = stSdk.enable;
    source.address.domain = stSdk.address.domain;
    source.address.port = stSdk.address.port;
    source.address.username = stSdk.address.username;
    source.address.password = stSdk.address.password;
    source.iExtra1 = stSdk.iExtra1;
    source.no = stSdk.no;
    source.stream = stSdk.stream;
    source.iExtra2 = stSdk.iExtra2;
    return source;
}

inline Tarsdk::SdkWindowRect ToSdk(const WindowRect& stRect) {
    return {stRect.left, stRect.top, stRect.right, stRect.bottom};
}

inline WindowRect FromSdk(const Tarsdk::SdkWindowRect& stSdk) {
    WindowRect stRect;
    stRect.left = stSdk.left;
    stRect.top = stSdk.top;
    stRect.right = stSdk.right;
    stRect.bottom = stSdk.bottom;
    return stRect;
}

inline Tarsdk::SdkReplaySource ToSdk(const ReplaySource& source) {
    Tarsdk::SdkReplaySource stSdk;
    stSdk.bFlag = source.bFlag;
    stSdk.strText = source.strText;
    stSdk.iValue1 = source.iValue1;
    stSdk.address.domain = source.address.domain;
    stSdk.address.port = source.address.port;
    stSdk.address.username = source.address.username;
    stSdk.address.password = source.address.password;
    stSdk.iValue2 = source.iValue2;
    stSdk.iValue3 = source.iValue3;
    stSdk.i64Value1 = source.i64Value1;
    stSdk.i64Value2 = source.i64Value2;
    return stSdk;
}

}  // namespace VideoWallSdk
}  // namespace KelvoLogic
