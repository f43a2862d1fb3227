// Event classes of the intercom module (codes 1119-1146).
#pragma once

#include "KelvoExport.h"
#include "KelvoLogicEvent.h"

namespace KelvoLogic {

// 1131: write a card to a door station.
class KELVO_EXPORT VideoTalkAddCardEvent : public KelvoLogicEvent {
public:
    VideoTalkAddCardEvent();
    VideoTalkAddCardEvent(const VideoTalkAddCardEvent& other);
    VideoTalkAddCardEvent& operator=(const VideoTalkAddCardEvent& other);
    ~VideoTalkAddCardEvent() override;
};

}  // namespace KelvoLogic
