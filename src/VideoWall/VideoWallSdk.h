// The conversions between the video wall's records and their mirrors of the TV-wall sub-interface, field
// by field in the same order (passwords included: they travel to the decoder as the host gave them).
// Plain functions on values; any thread.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "VideoWallRecords.h"
#include "tarsdk/SdkRecords.h"

namespace KelvoLogic {
namespace VideoWallSdk {

// Copies iExtra1 and iExtra2 as they stand. VideoWallTour::LoadScheme sets both to 0 on the result
// before it sends a scheme, so a change here does not alter what a stored scheme sends in them.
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

// The inverse of ToSdk for the same record. A field added to one of the two has to be added to the
// other, or it is lost when a decoder's window is saved in a scheme and later sent back.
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
    // Filled by position, so this relies on SdkWindowRect taking left, top, right, bottom in that
    // order; edges swapped there would not show up here as an error.
    return {stRect.left, stRect.top, stRect.right, stRect.bottom};
}

// Assigned by name, so unlike the conversion above it does not depend on the order of the members.
inline WindowRect FromSdk(const Tarsdk::SdkWindowRect& stSdk) {
    WindowRect stRect;
    stRect.left = stSdk.left;
    stRect.top = stSdk.top;
    stRect.right = stSdk.right;
    stRect.bottom = stSdk.bottom;
    return stRect;
}

// Chosen by the argument's type among the ToSdk overloads. The address is copied member by member,
// since the two sides have address types of their own.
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

// Copies the whole tree of layout, screens and outputs, keeping the order at each level. A layout
// without screens gives an empty screen list, not an error.
inline Tarsdk::SdkWallLayout ToSdk(const WallLayout& stLayout) {
    Tarsdk::SdkWallLayout stSdk;
    stSdk.idLayout = stLayout.idLayout;
    stSdk.enable = stLayout.enable;
    stSdk.name = stLayout.name;
    stSdk.row = stLayout.row;
    stSdk.col = stLayout.col;
    for (const WallScreen& stScreen : stLayout.screens) {
        Tarsdk::SdkWallScreen stSdkScreen;
        stSdkScreen.idComposite = stScreen.idComposite;
        stSdkScreen.name = stScreen.name;
        stSdkScreen.row = stScreen.row;
        stSdkScreen.col = stScreen.col;
        stSdkScreen.left = stScreen.left;
        stSdkScreen.top = stScreen.top;
        stSdkScreen.right = stScreen.right;
        stSdkScreen.bottom = stScreen.bottom;
        // The order of the outputs matters: VideoWall's look-ups take a screen's channel from
        // outputs.front(). The braces fill name and number by position.
        for (const WallOutput& stOutput : stScreen.outputs)
            stSdkScreen.outputs.push_back({stOutput.name, stOutput.no});
        // The record is built anew on each pass, so its strings and outputs can be moved out
        // instead of copied.
        stSdk.screens.push_back(std::move(stSdkScreen));
    }
    return stSdk;
}

// The caller supplies the device id, which becomes the wall's idDevice; the rest of the layout
// comes from the decoder's record. The extra parameter also sets this overload apart from the
// other FromSdk functions.
inline SingleWall FromSdk(int64_t i64DeviceID, const Tarsdk::SdkWallLayout& stSdk) {
    SingleWall stWall;
    stWall.idDevice = i64DeviceID;
    // The layout was described by a decoder, so the wall is marked as not local whatever the
    // device's own kind is.
    stWall.bLocal = false;
    stWall.layout.idLayout = stSdk.idLayout;
    stWall.layout.enable = stSdk.enable;
    stWall.layout.name = stSdk.name;
    stWall.layout.row = stSdk.row;
    stWall.layout.col = stSdk.col;
    for (const Tarsdk::SdkWallScreen& stSdkScreen : stSdk.screens) {
        WallScreen stScreen;
        stScreen.idComposite = stSdkScreen.idComposite;
        stScreen.name = stSdkScreen.name;
        stScreen.row = stSdkScreen.row;
        stScreen.col = stSdkScreen.col;
        stScreen.left = stSdkScreen.left;
        stScreen.top = stSdkScreen.top;
        stScreen.right = stSdkScreen.right;
        stScreen.bottom = stSdkScreen.bottom;
        for (const Tarsdk::SdkWallOutput& stOutput : stSdkScreen.outputs) {
            stScreen.outputs.push_back({stOutput.name, stOutput.no});
        }
        stWall.layout.screens.push_back(std::move(stScreen));
    }
    return stWall;
}

// A window's id, order and place as the decoder reports them; its source stays empty.
inline SchemeWindow WindowPlaceFromSdk(const Tarsdk::SdkWindow& stSdk) {
    // A caller that wants the source too assigns it afterwards through FromSdk, as ScenesFromSdk
    // and VideoWallTour::SaveScheme do.
    SchemeWindow stWindow;
    stWindow.idWindow = stSdk.idWindow;
    stWindow.zOrder = stSdk.zOrder;
    stWindow.left = stSdk.left;
    stWindow.top = stSdk.top;
    stWindow.right = stSdk.right;
    stWindow.bottom = stSdk.bottom;
    return stWindow;
}

// Gives one scene for each scene received and one window for each window, in the same order; empty
// input gives an empty result. It keeps the decoder's idComposite and bExtra, whereas
// VideoWallTour::SaveScheme names its scenes after the composites it asked for.
inline std::vector<SchemeScene> ScenesFromSdk(const std::vector<Tarsdk::SdkScene>& vecSdk) {
    std::vector<SchemeScene> vecScenes;
    for (const Tarsdk::SdkScene& stSdk : vecSdk) {
        SchemeScene stScene;
        stScene.idComposite = stSdk.idComposite;
        stScene.bExtra = stSdk.bExtra;
        for (const Tarsdk::SdkWindow& stSdkWindow : stSdk.windows) {
            SchemeWindow stWindow = WindowPlaceFromSdk(stSdkWindow);
            stWindow.source = FromSdk(stSdkWindow.source);
            stScene.windows.push_back(std::move(stWindow));
        }
        vecScenes.push_back(std::move(stScene));
    }
    return vecScenes;
}

}  // namespace VideoWallSdk
}  // namespace KelvoLogic
