#include "VideoTalkEvents.h"

#include "InheritVideoTalkAddCardEvent.h"
#include "KelvoEventCodes.h"
#include "VideoTalk.h"

namespace KelvoLogic {

VideoTalkAddCardEvent::VideoTalkAddCardEvent() : KelvoLogicEvent(EventCode::VideoTalkAddCard) {}
VideoTalkAddCardEvent::VideoTalkAddCardEvent(const VideoTalkAddCardEvent& other) = default;
VideoTalkAddCardEvent& VideoTalkAddCardEvent::operator=(const VideoTalkAddCardEvent& other) = default;
VideoTalkAddCardEvent::~VideoTalkAddCardEvent() = default;

namespace {

const EventRow kVideoTalkEventRows[] = {
    {EventCode::VideoTalkAddCard, &MakeEvent<InheritVideoTalkAddCardEvent>},
};

}  // namespace

EventRows VideoTalkEventRows() { return RowsOf(kVideoTalkEventRows); }

}  // namespace KelvoLogic
