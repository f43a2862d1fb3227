// The add-card event (1131) as the library builds it; not exported.
#pragma once

#include <cstdint>

#include "VideoTalkEvents.h"

namespace KelvoLogic {

// 1131 as the library builds it: the exported add-card event plus the card record id the device gives
// back, which the intercom module keeps with the person-device relation.
class InheritVideoTalkAddCardEvent : public VideoTalkAddCardEvent {
public:
    InheritVideoTalkAddCardEvent() : VideoTalkAddCardEvent(), m_iRecordID(-1) {}
    int32_t m_iRecordID;
};

}  // namespace KelvoLogic
