// The records of the video wall: decoder layouts and composed walls (kept by the wall store), schemes
// and scheme tours (kept by the scheme and tour engine), and the small records only events carry.
// Plain copyable values (every copy is deep); no lock: whoever holds a record owns it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KelvoExport.h"

namespace KelvoLogic {

// ---- Walls ----

// One decoder output that drives a composite screen.
struct KELVO_EXPORT WallOutput {
    std::string name;
    int32_t no = 0;  // decoder output channel number
};

// One composite screen of a layout.
struct KELVO_EXPORT WallScreen {
    std::string idComposite;
    std::string name;
    int32_t row = 0;
    int32_t col = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    std::vector<WallOutput> outputs;
};

// The part of a single wall that is also exchanged with the decoder.
struct KELVO_EXPORT WallLayout {
    int32_t idLayout = 0;  // 0 for layouts kept only by the client
    bool enable = false;
    std::string name;
    int32_t row = 0;
    int32_t col = 0;
    std::vector<WallScreen> screens;
};

// One layout of one decoder.
struct KELVO_EXPORT SingleWall {
    int64_t idDevice = 0;
    bool bLocal = false;  // kept by the client: only these are written to the wall file
    WallLayout layout;
};

// Which layout of which decoder covers which rectangle of a composed wall; idDevice -1 once the device
// was removed.
struct KELVO_EXPORT MultipleWallLayout {
    int64_t idDevice = 0;
    int32_t idLayout = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// One composed wall.
struct KELVO_EXPORT MultipleWall {
    int64_t id = 0;
    bool enable = false;
    std::string name;
    int32_t row = 0;
    int32_t col = 0;
    std::vector<MultipleWallLayout> layouts;
};

// ---- Schemes ----

struct KELVO_EXPORT SourceAddress {
    std::string domain;  // IP address or domain name
    int32_t port = 0;
    std::string username;
    std::string password;
};

// The video source a window shows.
struct KELVO_EXPORT WindowSource {
    bool enable = false;
    SourceAddress address;
    int32_t iExtra1 = 0;
    int32_t no = 0;  // channel on the source device
    int32_t stream = 0;
    int32_t iExtra2 = 0;
};

struct KELVO_EXPORT SchemeWindow {
    int32_t idWindow = 0;
    int32_t zOrder = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    WindowSource source;
};

// The windows of one composite screen.
struct KELVO_EXPORT SchemeScene {
    std::string idComposite;
    bool bExtra = false;
    std::vector<SchemeWindow> windows;
};

// A named snapshot of what one layout shows.
struct KELVO_EXPORT WallScheme {
    std::string name;
    std::vector<SchemeScene> scenes;
};

struct KELVO_EXPORT SchemeTour {
    int32_t interval = 0;              // seconds between steps
    std::vector<std::string> schemes;  // scheme names in tour order; names may repeat
};

// ---- Carried only by events; the decoder gives the unnamed values their meaning ----

struct KELVO_EXPORT SingleWallStatus {
    int32_t idLayout = 0;
    bool enable = false;
};

struct KELVO_EXPORT WindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct KELVO_EXPORT WindowOrderPair {
    int32_t iValue1 = 0;
    int32_t iValue2 = 0;
};

struct KELVO_EXPORT AudioStatus {
    int32_t iValue = 0;
    bool bEnable = false;  // audio enabled
};

struct KELVO_EXPORT ReplayListEntry {
    int32_t iValue1 = 0;
    int32_t iValue2 = 0;
    int32_t iValue3 = 0;
    int32_t iValue4 = 0;
    int32_t iValue5 = 0;
    int32_t iValue6 = 0;
    int32_t iValue7 = 0;
};

struct KELVO_EXPORT ReplaySource {
    bool bFlag = false;
    std::string strText;
    int32_t iValue1 = 0;
    SourceAddress address;
    int32_t iValue2 = 0;
    int32_t iValue3 = 0;
    int64_t i64Value1 = 0;
    int64_t i64Value2 = 0;
};

}  // namespace KelvoLogic
